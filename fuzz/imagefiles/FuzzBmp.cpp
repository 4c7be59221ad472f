// Windows bitmap files, plain or LZ-compressed, through CGvImageFile::LoadBmp.
#include "fuzz/imagefiles/FuzzImageFile.h"
#include "tests/imagefiles/SzddEncoder.h"

namespace {
// Seeds the bitmap loader with three picture sizes, each plain and SZDD-encoded, plus a saved
// mask, so both routes into LoadBmp start from valid files; a run then needs only a loader result
// that is null or passes CheckBlock.
FuzzSeeds Seeds()
{
    FuzzSeeds seeds;
    for (auto [w, h] : { std::pair { 1, 1 }, { 7, 3 }, { 16, 9 } }) {
        std::vector<std::uint8_t> bmp = fuzz_imagefile::SeedFile(GV_FILE_BMP, w, h);
        seeds.push_back(bmp);
        seeds.push_back(testing_szdd::Encode(bmp));
    }
    CGvDibMask mask;
    mask.Create(5, 4, 77u);
    std::string path = GetTempFolder() + "fuzz-seed";
    CGvImageFile file;
    // ReadFile also deletes the temporary file.
    if (file.Save(&mask, path.c_str(), GV_FILE_BMP))
        seeds.push_back(fuzz_imagefile::ReadFile(path));
    return seeds;
}
}  // namespace

TESSERA_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!fuzz_imagefile::WriteInput(data, size))
        return 0;
    CGvImageFile file;
    fuzz_imagefile::CheckBlock(file.LoadBmp(fuzz_imagefile::InputPath().c_str()));
    return 0;
}
