// The step-4 save-and-print page ("step4_1"): its 280 x 500 face, five
// buttons, the date digits (9 x 13) and separator, the two crop-mark pictures
// and the place of the memo.
#pragma once

#include <array>
#include <vector>

#include "app/layouts/ButtonTable.h"

namespace step4_layout {

constexpr const char* kPicture = "step4_1";
constexpr const char* kTitle = "step4_1t";
constexpr RECT kFace = MakeRect(0, 0, 280, 500);
constexpr POINT kPageAt { 50, 20 };

constexpr int kSaveId = 1280;
constexpr int kPrinterId = 1281;
constexpr int kPrintId = 1282;
constexpr int kLayoutId = 1284;
constexpr int kCropMarksId = 1285;

constexpr std::array<ButtonSpec, 5> kButtons { {
    { kSaveId, BTN_FLAG_STANDARD, { 38, 190 }, MakeRect(0, 500, 408, 30), "Save the card" },
    { kPrinterId, BTN_FLAG_STANDARD, { 38, 397 }, MakeRect(0, 530, 408, 30), "Printer" },
    { kPrintId, BTN_FLAG_STANDARD, { 38, 431 }, MakeRect(0, 560, 408, 30), "Print" },
    { kLayoutId, BTN_FLAG_STANDARD, { 38, 297 }, MakeRect(280, 24, 80, 24), "Layout" },
    { kCropMarksId, BTN_FLAG_STANDARD, { 38, 347 }, MakeRect(280, 48, 80, 24), "Marks" },
} };

constexpr SIZE kDigitSize { 9, 13 };
// Ten digits, each 9 wide, fill x 280 to 369 of the picture, so the separator's strip starts at
// 370.
constexpr DigitStrip kDigits { { 280, 122 }, kDigitSize, MakeRect(370, 122, 7, 13) };
constexpr RECT DigitRect(int d) { return kDigits.Digit(d); }
constexpr RECT kSeparator = kDigits.separator;
constexpr int kDateY = 56;
// The date is laid out without gaps: the last year digit at 184 is 9 wide, so the separator stands
// at 193; that is 7 wide, so the month starts at 200. The day follows the same way at 218 + 7 =
// 225.
constexpr std::array<int, 4> kYearX { 157, 166, 175, 184 };
constexpr int kFirstSeparatorX = 193;
constexpr std::array<int, 2> kMonthX { 200, 209 };
constexpr int kSecondSeparatorX = 218;
constexpr std::array<int, 2> kDayX { 225, 234 };

// The two mark pictures have the same size, so either one drawn at kCropMarksAt covers the other
// completely.
constexpr RECT kCropMarksOn = MakeRect(280, 97, 55, 25);
constexpr RECT kCropMarksOff = MakeRect(335, 97, 55, 25);
constexpr POINT kCropMarksAt { 189, 347 };

constexpr int kMemoId = 40000;
// Given as left, top, right and bottom, unlike the MakeRect values above: the memo is 206 wide and
// 80 high.
constexpr RECT kMemo { 37, 79, 243, 159 };
// Counted in the memo's own text, where a line break is one character; in the stored title it
// takes two.
constexpr int kMemoLimit = 255;

inline std::vector<PictureCut> Cuts()
{
    // The table covers the buttons only, so the digits, the separator and both mark pictures are
    // added by hand.
    std::vector<PictureCut> cuts = CutsOf(DataFolder::Screen, kPicture, kFace, kButtons);
    AppendDigitCuts(cuts, kPicture, kDigits);
    cuts.push_back({ DataFolder::Screen, kPicture, kCropMarksOn });
    cuts.push_back({ DataFolder::Screen, kPicture, kCropMarksOff });
    return cuts;
}

}  // namespace step4_layout
