// Saved cards for the wizard's tests: each a single colour of its own, with
// the thumbnail, preview and print composite the lists and the sheet read.
#pragma once

#include <memory>

#include "tests/print/PrintTestCards.h"

namespace wizardfix {

using namespace printfix;

// A colour per card that no other card has (0xRRGGBB).
inline std::uint32_t CardColour(int k)
{
    return static_cast<std::uint32_t>(((40 + 23 * k) << 16) | ((230 - 21 * k) << 8) | (15 * k + 10));
}

// A saved card of one colour; `orientation` as the header holds it.
inline fs::path WriteColourCard(const fs::path& folder, const std::string& name, std::uint32_t colour,
                                int orientation = 0)
{
    const bool tall = orientation != 0;
    SavedCardHeader header;
    header.orientation = orientation;
    std::vector<char> files;
    auto add = [&](PictureRecord& record, int w, int h) {
        std::unique_ptr<CGvDib24> picture(SolidPicture(tall ? h : w, tall ? w : h, colour));
        const fs::path scratch = folder / (name + ".part");
        CGvImageFile file;
        file.Save(picture.get(), scratch.c_str(), GV_FILE_CBMP);
        const std::vector<char> bytes = FileBytes(scratch);
        fs::remove(scratch);
        record.present = 1;
        record.offset = static_cast<std::uint32_t>(kSavedCardHeaderBytes + files.size());
        record.size = static_cast<std::uint32_t>(bytes.size());
        files.insert(files.end(), bytes.begin(), bytes.end());
    };
    add(header.thumbnail, 120, 72);
    add(header.preview, 300, 180);
    add(header.composite, 440, 264);
    std::vector<BYTE> bytes(kSavedCardHeaderBytes);
    EncodeSavedCardHeader(header, bytes.data());
    const fs::path path = folder / (name + ".DAT");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.write(files.data(), static_cast<std::streamsize>(files.size()));
    return path;
}

}  // namespace wizardfix
