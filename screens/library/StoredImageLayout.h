// The stored-image library ("im_m"): a 594 x 392 face with ten cells of
// 100 x 116 whose backgrounds are cut from the face, six buttons and the
// date digits of the cells (8 x 11, in the order 1 to 9 then 0) below it.
#pragma once

#include <array>
#include <vector>

#include "app/layouts/ButtonTable.h"

namespace stored_image_layout {

constexpr const char* kPicture = "im_m";
constexpr RECT kFace = MakeRect(0, 0, 594, 392);

constexpr int kAddId = 1280;
constexpr int kDeleteId = 1281;
constexpr int kUseId = 1282;
constexpr int kCloseId = 1283;
constexpr int kPreviousId = 1284;
constexpr int kNextId = 1285;

constexpr std::array<ButtonSpec, 6> kButtons { {
    { kAddId, BTN_FLAG_STANDARD, { 22, 344 }, MakeRect(82, 393, 92, 26), "Add" },
    { kDeleteId, BTN_FLAG_STANDARD, { 184, 344 }, MakeRect(82, 420, 92, 26), "Delete" },
    { kUseId, BTN_FLAG_DISABLED_FRAME, { 385, 318 }, MakeRect(175, 393, 138, 26), "Use" },
    { kCloseId, BTN_FLAG_STANDARD, { 385, 361 }, MakeRect(175, 420, 72, 20), "Close" },
    { kPreviousId, BTN_FLAG_STANDARD, { 544, 101 }, MakeRect(0, 393, 40, 60), "<" },
    { kNextId, BTN_FLAG_STANDARD, { 544, 202 }, MakeRect(41, 393, 40, 60), ">" },
} };

constexpr int kCellsPerPage = 10;
constexpr SIZE kCellSize { 100, 116 };
constexpr std::array<POINT, kCellsPerPage> kCells { {
    { 27, 63 }, { 130, 63 }, { 233, 63 }, { 336, 63 }, { 439, 63 },
    { 27, 184 }, { 130, 184 }, { 233, 184 }, { 336, 184 }, { 439, 184 },
} };
constexpr RECT CellRect(int i)
{
    return MakeRect(kCells[static_cast<size_t>(i)].x, kCells[static_cast<size_t>(i)].y, kCellSize.cx, kCellSize.cy);
}

// Inside a cell: the thumbnail, the red highlight behind it, the date.
constexpr int kThumbnailSide = 96;
constexpr POINT kThumbnailAt { 2, 2 };
constexpr RECT kHighlight { 0, 0, 100, 100 };
constexpr SIZE kDigitSize { 8, 11 };
constexpr RECT DigitRect(int d)  // 0 at 386, 1..9 from 314
{
    return MakeRect(d == 0 ? 386 : 314 + kDigitSize.cx * (d - 1), 393, kDigitSize.cx, kDigitSize.cy);
}
constexpr RECT kSeparator = MakeRect(394, 393, 5, 11);
constexpr int kDateY = 103;
constexpr std::array<int, 4> kYearX { 11, 19, 27, 35 };
constexpr int kFirstSeparatorX = 43;
constexpr std::array<int, 2> kMonthX { 50, 58 };
constexpr int kSecondSeparatorX = 66;
constexpr std::array<int, 2> kDayX { 73, 81 };

inline std::vector<PictureCut> Cuts()
{
    std::vector<PictureCut> cuts = CutsOf(DataFolder::Screen, kPicture, kFace, kButtons);
    for (int i = 0; i < kCellsPerPage; ++i)
        cuts.push_back({ DataFolder::Screen, kPicture, CellRect(i) });
    for (int d = 0; d < 10; ++d)
        cuts.push_back({ DataFolder::Screen, kPicture, DigitRect(d) });
    cuts.push_back({ DataFolder::Screen, kPicture, kSeparator });
    return cuts;
}

}  // namespace stored_image_layout
