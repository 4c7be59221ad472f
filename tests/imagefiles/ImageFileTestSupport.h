// Shared by the picture-file tests: files in the private temporary folder,
// pictures made through the image classes, and the check that no "Gvl"
// temporary file is left behind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <vector>

#include "imaging/GvDib.h"
#include "imaging/GvLibBase.h"
#include "platform/system/Paths.h"
#include "tests/imagefiles/FileSizeLimit.h"

namespace imagefile_test {

inline std::string TempPath(const std::string& name) { return GetTempFolder() + name; }

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::vector<std::uint8_t> out;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF)
            out.push_back(static_cast<std::uint8_t>(c));
        std::fclose(f);
    }
    return out;
}

inline bool FileExists(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f)
        std::fclose(f);
    return f != nullptr;
}

inline int GvlFileCount()
{
    int n = 0;
    if (DIR* d = opendir(GetTempFolder().c_str())) {
        while (dirent* e = readdir(d))
            n += std::string(e->d_name).rfind("Gvl", 0) == 0;
        closedir(d);
    }
    return n;
}

inline std::vector<std::uint8_t> BlockBytes(const PackedDib* block)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(block);
    return std::vector<std::uint8_t>(p, p + PackedDibByteSize(block));
}

// A busy picture: gradients, a flat area and noise, so every packet kind and
// every codec path is used.
inline std::uint32_t Colour(int x, int y)
{
    if (y < 4)
        return 0xFF336699u;
    std::uint32_t noise = (static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(y) * 19349663u);
    return 0xFF000000u | ((x * 5) & 0xFF) << 16 | ((y * 7) & 0xFF) << 8 | (noise & 0x07);
}

}  // namespace imagefile_test

