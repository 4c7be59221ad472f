// The library's own formats, one target each: "RunL" files, "JPG@" and "Imc@"
// containers. FUZZ_FILE_TYPE is the file type whose files seed the target and
// FUZZ_LOADER the CGvImageFile reader it feeds.
#include "fuzz/imagefiles/FuzzImageFile.h"

namespace {
FuzzSeeds Seeds()
{
    FuzzSeeds seeds;
    for (auto [w, h] : { std::pair { 1, 1 }, { 7, 3 }, { 33, 17 } })
        seeds.push_back(fuzz_imagefile::SeedFile(FUZZ_FILE_TYPE, w, h));
    return seeds;
}
}  // namespace

TESSERA_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!fuzz_imagefile::WriteInput(data, size))
        return 0;
    CGvImageFile file;
    fuzz_imagefile::CheckBlock(file.FUZZ_LOADER(fuzz_imagefile::InputPath().c_str()));
    return 0;
}
