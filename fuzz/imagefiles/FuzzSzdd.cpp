// The LZ expansion layer on arbitrary bytes: open, seek to the end, read all.
#include <vector>

#include "fuzz/imagefiles/FuzzImageFile.h"
#include "platform/lzfile/LzFile.h"
#include "tests/imagefiles/SzddEncoder.h"

namespace {
// Checks that the length found by seeking to the end equals the number of bytes reading delivers,
// with seeds for repetitive text in both encoder modes and for empty content.
FuzzSeeds Seeds()
{
    FuzzSeeds seeds;
    std::vector<std::uint8_t> text(300);
    // The 9-byte pattern repeats but shifts by one every 50 bytes: index 50 gives 'c' + 1 = 'd'.
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<std::uint8_t>("abcabcabd"[i % 9] + i / 50);
    seeds.push_back(testing_szdd::Encode(text));
    seeds.push_back(testing_szdd::Encode(text, false));
    seeds.push_back(testing_szdd::Encode({}));
    return seeds;
}
}  // namespace

TESSERA_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!fuzz_imagefile::WriteInput(data, size))
        return 0;
    int handle = LZOpenFileA(fuzz_imagefile::InputPath().c_str(), OF_READ);
    if (handle < 0)
        return 0;
    LONG length = LZSeek(handle, 0, LZ_SEEK_END);
    LZSeek(handle, 0, LZ_SEEK_SET);
    std::vector<char> buffer(4096);
    long long total = 0;
    int n;
    while ((n = LZRead(handle, buffer.data(), static_cast<int>(buffer.size()))) > 0)
        total += n;
    // A file that opened must read through to its end without an error.
    if (n < 0 || total != length)
        __builtin_trap();
    LZClose(handle);
    return 0;
}
