// What the text, clip art and drawing pages of step 2 share: the part of their
// title pictures the card editor shows, their cuts, and the sixteen colour
// swatches of the text and drawing pages (Windows colour values) with where
// each page's picture shows them, two rows of eight small boxes beside a
// larger box for the current colour.
#pragma once

#include <array>
#include <initializer_list>
#include <span>
#include <vector>

#include "app/layouts/ButtonTable.h"
#include "screens/step2/Step2Layout.h"

namespace step2_page {

constexpr RECT kPageFace = step2_layout::kSubPageFace;
constexpr RECT kTitleSource { 0, 0, 470, 60 };

constexpr int kSwatchCount = 16;

constexpr std::array<COLORREF, kSwatchCount> kSwatchColours {
    0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0xFFFFFF, 0x000000,
    0x000080, 0x008080, 0x008000, 0x808000, 0x800000, 0x800080, 0xC0C0C0, 0x404040,
};

constexpr SIZE kSwatchSize { 12, 11 };
constexpr SIZE kColourBoxSize { 36, 26 };

// Swatch i of a page whose colour box has its top-left corner at `box`:
// eight per row, 16 pixels apart, starting 44 pixels right of the box; the
// second row 15 pixels below the first.
constexpr RECT SwatchRect(POINT box, int i)
{
    const int x = box.x + 44 + 16 * (i % 8);
    const int y = box.y + 15 * (i / 8);
    return RECT { x, y, x + kSwatchSize.cx, y + kSwatchSize.cy };
}

constexpr RECT ColourBoxRect(POINT box)
{
    return RECT { box.x, box.y, box.x + kColourBoxSize.cx, box.y + kColourBoxSize.cy };
}

// The face of `picture`, every strip of `groups` and the title picture's part.
inline std::vector<PictureCut> PageCuts(const char* picture, const char* titlePicture,
                                        std::initializer_list<std::span<const ButtonSpec>> groups)
{
    std::vector<PictureCut> cuts { { DataFolder::Screen, picture, kPageFace } };
    for (std::span<const ButtonSpec> group : groups)
        for (const ButtonSpec& b : group)
            cuts.push_back({ DataFolder::Screen, picture, b.strip });
    cuts.push_back({ DataFolder::Screen, titlePicture, kTitleSource });
    return cuts;
}

}  // namespace step2_page
