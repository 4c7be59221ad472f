// Where the acquisition screens find their parts in their pictures: the two
// scanner screens ("step1_2", "step1_3") and the camera screen ("step1_1").
// Shared by the screens and by the data generator that draws the pictures.
#pragma once

#include <array>
#include <initializer_list>
#include <vector>

#include "app/layouts/PictureCut.h"

namespace acquire_layout {

struct ButtonSpec {
    int id;
    POINT at;     // in the dialog
    RECT strip;   // normal and pressed frames side by side
    const char* label;
};

// What a screen cuts from its picture: the face, every button strip and the
// further rectangles given; and the step title it names.
template <class Buttons>
std::vector<PictureCut> CutsOf(const char* picture, const RECT& face, const Buttons& buttons,
                               std::initializer_list<RECT> more, const char* title, const RECT& titleFace)
{
    std::vector<PictureCut> cuts { { DataFolder::Screen, picture, face } };
    for (const auto& b : buttons)
        cuts.push_back({ DataFolder::Screen, picture, b.strip });
    for (const RECT& r : more)
        cuts.push_back({ DataFolder::Screen, picture, r });
    cuts.push_back({ DataFolder::Screen, title, titleFace });
    return cuts;
}

// The step title pictures the screens name to their owner.
constexpr const char* kScanSizeTitle = "step1_2t";
constexpr const char* kScanDriverTitle = "step1_3t";
constexpr const char* kCameraTitle = "step1_1t";
constexpr RECT kTitleFace = MakeRect(0, 0, 470, 60);

}  // namespace acquire_layout

namespace scan_size_layout {

using acquire_layout::ButtonSpec;

constexpr const char* kPicture = "step1_2";
constexpr RECT kFace = MakeRect(0, 0, 250, 400);

constexpr int kChooseId = 1282;
constexpr int kUnitsId = 1283;
constexpr int kSwapId = 1284;
constexpr int kScanId = 1285;
constexpr int kCancelId = 1287;

constexpr std::array<ButtonSpec, 5> kButtons { {
    { kChooseId, { 29, 47 }, MakeRect(0, 401, 72, 21), "Scanner" },
    { kUnitsId, { 172, 137 }, MakeRect(73, 401, 72, 21), "cm/in" },
    { kSwapId, { 29, 268 }, MakeRect(0, 423, 112, 21), "Swap" },
    { kScanId, { 49, 313 }, MakeRect(146, 401, 72, 21), "Scan" },
    { kCancelId, { 14, 365 }, MakeRect(113, 423, 42, 21), "X" },
} };

constexpr int kWidthEditId = 1;
constexpr int kHeightEditId = 2;
constexpr RECT kWidthEdit { 77, 211, 157, 243 };
constexpr RECT kHeightEdit { 77, 167, 157, 199 };

constexpr RECT kInchLabel = MakeRect(0, 445, 50, 32);
constexpr RECT kCentimetreLabel = MakeRect(51, 445, 50, 32);
constexpr POINT kLabelAt[2] { { 165, 167 }, { 165, 211 } };

inline std::vector<PictureCut> Cuts()
{
    return acquire_layout::CutsOf(kPicture, kFace, kButtons, { kInchLabel, kCentimetreLabel },
                                  acquire_layout::kScanSizeTitle, acquire_layout::kTitleFace);
}

}  // namespace scan_size_layout

namespace scan_driver_layout {

using acquire_layout::ButtonSpec;

constexpr const char* kPicture = "step1_3";
constexpr RECT kFace = MakeRect(0, 0, 250, 400);

constexpr int kChooseId = 1282;
constexpr int kScanId = 1283;
constexpr int kCancelId = 1287;

constexpr std::array<ButtonSpec, 3> kButtons { {
    { kChooseId, { 92, 132 }, MakeRect(0, 401, 132, 26), "Scanner" },
    { kScanId, { 92, 273 }, MakeRect(0, 428, 132, 26), "Scan..." },
    { kCancelId, { 14, 365 }, MakeRect(133, 423, 42, 21), "X" },
} };

inline std::vector<PictureCut> Cuts()
{
    return acquire_layout::CutsOf(kPicture, kFace, kButtons, {}, acquire_layout::kScanDriverTitle,
                                  acquire_layout::kTitleFace);
}

}  // namespace scan_driver_layout

namespace camera_layout {

using acquire_layout::ButtonSpec;

constexpr const char* kPicture = "step1_1";
constexpr RECT kFace = MakeRect(0, 0, 506, 320);

constexpr int kPreviousId = 1281;
constexpr int kNextId = 1282;
constexpr int kTakeId = 1283;
constexpr int kCancelId = 1284;

constexpr std::array<ButtonSpec, 4> kButtons { {
    { kPreviousId, { 464, 99 }, MakeRect(0, 321, 28, 40), "<" },
    { kNextId, { 464, 151 }, MakeRect(28, 321, 28, 40), ">" },
    { kTakeId, { 175, 246 }, MakeRect(57, 321, 92, 26), "Take" },
    { kCancelId, { 255, 290 }, MakeRect(150, 321, 92, 20), "Cancel" },
} };

constexpr int kCellCount = 10;
constexpr int kCellWidth = 82;
constexpr int kCellHeight = 78;
constexpr int kCellX[5] { 28, 115, 202, 289, 376 };
constexpr int kCellY[2] { 64, 149 };

constexpr POINT CellAt(int i)
{
    return POINT { kCellX[i % 5], kCellY[i < 5 ? 0 : 1] };
}

constexpr RECT CellRect(int i)
{
    return MakeRect(CellAt(i).x, CellAt(i).y, kCellWidth, kCellHeight);
}

// The selection frame and the thumbnail inside a cell.
constexpr RECT kSelection { 0, 0, 82, 62 };
constexpr POINT kThumbnailAt { 1, 1 };
constexpr int kThumbnailWidth = 80;
constexpr int kThumbnailHeight = 60;

// Digits 8 x 11: "1" to "9" from x = 336 in steps of 8, then "0"; the separator 5 x 11.
constexpr int kDigitWidth = 8;
constexpr int kDigitHeight = 11;
constexpr int kDigitY = 321;
constexpr RECT DigitRect(int digit)
{
    return MakeRect(digit == 0 ? 408 : 336 + 8 * (digit - 1), kDigitY, kDigitWidth, kDigitHeight);
}
constexpr RECT kSeparator = MakeRect(416, 321, 5, 11);

// Date positions in a cell.
constexpr int kDateY = 66;
constexpr int kYearX[4] { 2, 10, 18, 26 };
constexpr int kFirstSeparatorX = 34;
constexpr int kMonthX[2] { 41, 49 };
constexpr int kSecondSeparatorX = 57;
constexpr int kDayX[2] { 64, 72 };

inline std::vector<PictureCut> Cuts()
{
    // The digits and the separator lie side by side.
    return acquire_layout::CutsOf(kPicture, kFace, kButtons, { MakeRect(336, 321, 85, 11) },
                                  acquire_layout::kCameraTitle, acquire_layout::kTitleFace);
}

}  // namespace camera_layout
