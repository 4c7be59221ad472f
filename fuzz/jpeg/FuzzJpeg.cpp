// The JPEG reader on arbitrary bytes (without the end-marker test of the load
// dispatch, so damaged streams reach the codec). Every picture it returns must
// be a 24-bit block that fits its allocation.
#include <malloc.h>

#include "fuzz/imagefiles/FuzzImageFile.h"
#include "imaging/jpeg/PLOMJpegReader.h"

namespace {
FuzzSeeds Seeds()
{
    FuzzSeeds seeds;
    for (auto [w, h] : { std::pair { 1, 1 }, { 17, 9 }, { 64, 48 } })
        seeds.push_back(fuzz_imagefile::SeedFile(GV_FILE_JPEG, w, h));
    return seeds;
}
}  // namespace

TESSERA_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!fuzz_imagefile::WriteInput(data, size))
        return 0;
    PLOMJpegReader reader;
    BITMAPINFOHEADER* picture = reader.Load(fuzz_imagefile::InputPath().c_str(), nullptr);
    if (picture) {
        if (picture->biBitCount != 24 || ValidatePackedDib(picture, malloc_usable_size(picture)) != PackedDibCheck::Ok)
            __builtin_trap();
        CGvLibBase::RegisterBlock(picture);
        fuzz_imagefile::CheckBlock(picture);
    } else if (reader.GetStatus() < JPEG_STATUS_NO_THREAD) {
        __builtin_trap();  // a failure must say why
    }
    return 0;
}
