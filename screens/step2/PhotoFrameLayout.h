// The photo-frame dialog's picture "s2d_p": the face, the frame tool's place,
// the nine thumbnail cells and the button strips below the face; and the
// size of a frame thumbnail.
#pragma once

#include <array>
#include <vector>

#include "app/layouts/ScreenButton.h"

namespace photo_frame_layout {

constexpr const char* kPicture = "s2d_p";
constexpr RECT kFace { 0, 0, 658, 431 };
constexpr POINT kToolAt { 46, 76 };

constexpr int kPreviousId = 1281;
constexpr int kNextId = 1282;
constexpr int kOkId = 1283;
constexpr int kPreviewId = 1284;
constexpr int kClearId = 1285;
constexpr int kCancelId = 1286;

constexpr std::array<ScreenButton, 6> kButtons { {
    { kPreviousId, BTN_FLAG_STANDARD, { 605, 114 }, MakeRect(0, 432, 50, 70), "<" },
    { kNextId, BTN_FLAG_STANDARD, { 605, 208 }, MakeRect(51, 432, 50, 70), ">" },
    { kOkId, BTN_FLAG_STANDARD, { 60, 361 }, MakeRect(102, 432, 120, 30), "OK" },
    { kPreviewId, BTN_FLAG_STANDARD, { 321, 344 }, MakeRect(223, 432, 80, 20), "Try on" },
    { kClearId, BTN_FLAG_STANDARD, { 376, 394 }, MakeRect(304, 432, 40, 20), "X" },
    { kCancelId, BTN_FLAG_STANDARD, { 510, 394 }, MakeRect(304, 432, 40, 20), "X" },
} };

// Cell i = 3 r + c: its rectangle and where its thumbnail is drawn.
constexpr int kCellsPerPage = 9;
constexpr int kColumns = 3;
constexpr int kCellStep = 90;
constexpr RECT kCellArea { 320, 60, 594, 332 };
constexpr SIZE kThumbnailSize { 80, 60 };

constexpr RECT CellRect(int i)
{
    const int c = i % kColumns, r = i / kColumns;
    return RECT { 325 + kCellStep * c, 74 + kCellStep * r, 409 + kCellStep * c, 138 + kCellStep * r };
}

constexpr POINT ThumbnailAt(int i)
{
    return POINT { 327 + kCellStep * (i % kColumns), 76 + kCellStep * (i / kColumns) };
}

constexpr int kMaxFrames = 100;

inline std::vector<PictureCut> Cuts()
{
    std::vector<PictureCut> cuts { { DataFolder::Screen, kPicture, kFace } };
    AppendButtonCuts(cuts, kPicture, kButtons);
    return cuts;
}

}  // namespace photo_frame_layout
