// Shared by the picture-file fuzz targets: the input goes to a file in the
// private temporary folder (the loaders read by path), message boxes are
// answered at once, and every block a loader returns is checked against its
// header and read in full through the 24-bit image class, so a block shorter
// than its header says shows up as an overread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz/FuzzSeeds.h"
#include "imaging/GvDib24.h"
#include "imaging/GvDib32.h"
#include "imaging/GvDibMask.h"
#include "imaging/files/GvImageFile.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/system/Paths.h"

namespace fuzz_imagefile {

inline const std::string& InputPath()
{
    static const std::string path = [] {
        SetMessageBoxHookForTesting([](const MessageBoxCall&) { return IDOK; });
        return GetTempFolder() + "fuzz-input-" + std::to_string(getpid());
    }();
    return path;
}

inline bool WriteInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(InputPath().c_str(), "wb");
    if (!f)
        return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// The block must be a picture that fits its allocation; then every pixel is read.
inline void CheckBlock(PackedDib* block)
{
    if (!block)
        return;
    if (ValidatePackedDib(block, malloc_usable_size(block)) != PackedDibCheck::Ok)
        __builtin_trap();
    CGvDib24 image;
    if (image.Attach(block, 1)) {
        std::uint32_t sum = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                sum += image.GetPixel(x, y);
        volatile std::uint32_t keep = sum;
        (void)keep;
    }
}

// Seeds: the files of a small picture in every format the library writes.
inline std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::vector<std::uint8_t> out;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF)
            out.push_back(static_cast<std::uint8_t>(c));
        std::fclose(f);
    }
    std::remove(path.c_str());
    return out;
}

inline std::vector<std::uint8_t> SeedFile(int type, int width, int height)
{
    InputPath();
    CGvDib32 picture;
    picture.Create(width, height, 0u);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y, static_cast<std::uint32_t>((x * 40) ^ (y * 25)) * 0x01030507u);
    std::string path = GetTempFolder() + "fuzz-seed";
    CGvImageFile file;
    if (!file.Save(&picture, path.c_str(), type))
        return {};
    return ReadFile(path);
}

}  // namespace fuzz_imagefile
