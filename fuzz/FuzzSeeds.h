// Seed corpus for a fuzz target, written by the target itself: started with
// "--write-seeds <folder>" it writes the inputs `make` returns and exits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using FuzzSeeds = std::vector<std::vector<std::uint8_t>>;

// `start` (a function taking argc and argv) then prepares a normal run.
#define TESSERA_FUZZ_SEEDS_THEN(make, start)                                                  \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)                              \
    {                                                                                         \
        for (int i = 1; i + 1 < *argc; ++i) {                                                 \
            if (std::strcmp((*argv)[i], "--write-seeds") == 0) {                              \
                FuzzSeeds seeds = make();                                                     \
                for (std::size_t n = 0; n < seeds.size(); ++n) {                              \
                    std::string path = std::string((*argv)[i + 1]) + "/seed" + std::to_string(n); \
                    if (FILE* f = std::fopen(path.c_str(), "wb")) {                           \
                        std::fwrite(seeds[n].data(), 1, seeds[n].size(), f);                  \
                        std::fclose(f);                                                       \
                    }                                                                         \
                }                                                                             \
                std::exit(0);                                                                 \
            }                                                                                 \
        }                                                                                     \
        start(argc, argv);                                                                    \
        return 0;                                                                             \
    }

// For a target that needs no preparation: the empty lambda fills the place of `start`, so a normal
// run goes straight on to the inputs. libFuzzer calls the LLVMFuzzerInitialize defined here once,
// before the first input. The flag counts only when another argument follows it, since the loop
// stops at i + 1 < argc; the seeds then go to seed0, seed1 and so on in that folder, which must
// exist because fopen creates no folders. A target uses either this macro or the THEN form, once
// and at file scope, as both define the same extern "C" function.
#define TESSERA_FUZZ_SEEDS(make) TESSERA_FUZZ_SEEDS_THEN(make, [](int*, char***) {})
