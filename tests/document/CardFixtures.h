// Test fixtures for the card tests: pictures, template containers and saved
// card files written byte by byte from the container layouts, so the tests
// depend on no data set and on no writer of the code under test.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/GvDib24.h"
#include "imaging/GvDib32.h"
#include "imaging/files/GvImageFile.h"

namespace cardfix {

namespace fs = std::filesystem;

inline void Put32(std::vector<char>& bytes, std::size_t offset, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline void PutText(std::vector<char>& bytes, std::size_t offset, const char* text)
{
    std::memcpy(bytes.data() + offset, text, std::strlen(text));
}

inline std::vector<char> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const fs::path& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A picture whose pixel (x, y) is a function of its seed, so pictures can be
// told apart and compared after turning.
inline CGvDib24* Photo(int w, int h, int seed)
{
    auto* d = new CGvDib24;
    d->Create(w, h, 0u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d->SetPixel(x, y, 0xFF000000u | (static_cast<std::uint32_t>((x * 7 + seed) & 0xFF) << 16) |
                                  (static_cast<std::uint32_t>((y * 5 + seed) & 0xFF) << 8) |
                                  static_cast<std::uint32_t>((x + y + seed) & 0xFF));
    return d;
}

inline CGvDib32* Clip(int w, int h, std::uint32_t colour)
{
    auto* d = new CGvDib32;
    d->Create(w, h, colour);
    return d;
}

// The bytes of a picture file of the given type.
inline std::vector<char> PictureBytes(CGvDib* image, const fs::path& scratch, int type = GV_FILE_BMP)
{
    CGvImageFile file;
    file.Save(image, scratch.c_str(), type);
    std::vector<char> bytes = ReadAll(scratch);
    fs::remove(scratch);
    return bytes;
}

struct Picture {
    bool present { false };
    int x { 0 }, y { 0 }, w { 0 }, h { 0 };
    std::vector<char> bytes;
    bool damaged { false };  // the record's size runs past the file's end
};

inline void PutRecord(std::vector<char>& file, std::size_t at, const Picture& p)
{
    if (!p.present)
        return;
    file[at] = 1;
    Put32(file, at + 8, p.x);
    Put32(file, at + 12, p.y);
    Put32(file, at + 16, p.w);
    Put32(file, at + 20, p.h);
    Put32(file, at + 24, static_cast<std::int32_t>(file.size()));
    Put32(file, at + 28, static_cast<std::int32_t>(p.bytes.size() + (p.damaged ? 100000 : 0)));
    file.insert(file.end(), p.bytes.begin(), p.bytes.end());
}

constexpr std::size_t kTemplateHeader = 18312;
constexpr std::size_t kSavedHeader = 13728;

// A template container: rows 0..9 (coordinates doubled, as templates keep them).
inline void WriteTemplate(const fs::path& path, const std::vector<Picture>& rows, int orientation = 0)
{
    std::vector<char> file(kTemplateHeader, 0);
    PutText(file, 0, "J6-CCardTemplate");
    Put32(file, 20, orientation);
    for (std::size_t i = 0; i < rows.size() && i < 10; ++i)
        PutRecord(file, 32 + 288 * i, rows[i]);
    WriteAll(path, file);
}

struct SavedCard {
    int orientation { 0 };
    std::string title;
    int year { 0 }, month { 0 }, day { 0 };
    Picture thumbnail, preview;
    std::vector<Picture> rows;  // rows 0..11, canvas units
    std::int32_t crop[2][4] { { INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN }, { INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN } };
    struct Effect {
        std::int32_t enabled { 0 }, p1 { 0 }, p2 { 255 };
    } effects[2][13];
    int swapped { 0 };
    const char* magic { "J6-CCardSaveData" };
};

inline void WriteSavedCard(const fs::path& path, const SavedCard& card)
{
    std::vector<char> file(kSavedHeader, 0);
    PutText(file, 0, card.magic);
    Put32(file, 20, card.orientation);
    Put32(file, 24, card.year);
    Put32(file, 28, card.month);
    Put32(file, 32, card.day);
    PutText(file, 36, card.title.c_str());
    PutRecord(file, 1360, card.thumbnail);
    PutRecord(file, 1648, card.preview);
    for (std::size_t r = 0; r < card.rows.size() && r < 12; ++r)
        PutRecord(file, 2224 + 288 * r, card.rows[r]);
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < 4; ++i)
            Put32(file, 13380 + 16 * p + 4 * i, card.crop[p][i]);
        for (int e = 0; e < 13; ++e) {
            const std::size_t at = 13412 + 156 * p + 12 * e;
            Put32(file, at, card.effects[p][e].enabled);
            Put32(file, at + 4, card.effects[p][e].p1);
            Put32(file, at + 8, card.effects[p][e].p2);
        }
    }
    file[13724] = static_cast<char>(card.swapped);
    WriteAll(path, file);
}

// A fresh empty folder under the test binary folder.
inline fs::path ScratchFolder(const std::string& name)
{
    const char* base = std::getenv("TESSERA_BINARY_DIR");
    fs::path folder = fs::path(base ? base : "/tmp") / "tests" / "scratch" / (name + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

}  // namespace cardfix
