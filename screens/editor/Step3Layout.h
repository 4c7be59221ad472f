// The step-3 decoration-frame page ("step3_1"): its 280 x 500 face, four
// buttons from the strips below it and six thumbnail cells in two columns of
// three. The decoration frames themselves: a 90 x 54 thumbnail (".dfs") for
// both orientations and a body for each (base + "h.dfr" or "v.dfr").
#pragma once

#include <array>
#include <vector>

#include "app/layouts/ButtonTable.h"

namespace step3_layout {

constexpr const char* kPicture = "step3_1";
constexpr const char* kTitle = "step3_1t";
constexpr RECT kFace = MakeRect(0, 0, 280, 500);
constexpr POINT kPageAt { 50, 20 };

constexpr int kBackId = 1280;
constexpr int kOnId = 1281;
constexpr int kRemoveId = 1282;
constexpr int kApplyId = 1283;

constexpr std::array<ButtonSpec, 4> kButtons { {
    { kBackId, BTN_FLAG_STANDARD, { 92, 335 }, MakeRect(0, 500, 84, 16), "<" },
    { kOnId, BTN_FLAG_STANDARD, { 144, 335 }, MakeRect(84, 500, 84, 16), ">" },
    { kRemoveId, BTN_FLAG_STANDARD, { 85, 423 }, MakeRect(168, 500, 50, 25), "X" },
    { kApplyId, BTN_FLAG_STANDARD, { 42, 374 }, MakeRect(0, 516, 80, 24), "Apply" },
} };

constexpr int kCellCount = 6;
constexpr int kColumnStep = 3;   // a scroll moves by one column of three
constexpr SIZE kCellSize { 94, 58 };
constexpr std::array<POINT, kCellCount> kCells { {
    { 43, 122 }, { 43, 193 }, { 43, 264 }, { 141, 122 }, { 141, 193 }, { 141, 264 },
} };
constexpr POINT kThumbnailOffset { 2, 2 };
constexpr RECT CellRect(int i)
{
    return MakeRect(kCells[static_cast<size_t>(i)].x, kCells[static_cast<size_t>(i)].y, kCellSize.cx, kCellSize.cy);
}

constexpr int kMaxFrames = 99;
constexpr SIZE kThumbnailSize { 90, 54 };
constexpr SIZE kLandscapeBody { 440, 264 };
constexpr const char* kThumbnailExtension = ".dfs";
constexpr const char* kBodyExtension = ".dfr";

inline std::vector<PictureCut> Cuts() { return CutsOf(DataFolder::Screen, kPicture, kFace, kButtons); }

}  // namespace step3_layout
