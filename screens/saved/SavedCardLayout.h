// The saved-card screen ("sai_bas" behind; buttons and both digit sizes from
// "sai_bot"), its four cells and the preview ("zoom", the same picture and
// rectangles as the template preview's).
#pragma once

#include "app/layouts/ScreenButton.h"
#include "screens/templates/TemplateLayout.h"

namespace saved_card_layout {

constexpr const char* kBackground = "sai_bas";
constexpr const char* kStrip = "sai_bot";

constexpr int kOpen = 1280;
constexpr int kBack = 1281;
constexpr int kChangeFolder = 1282;
constexpr int kDelete = 1283;
constexpr int kPrevious = 1284;
constexpr int kNext = 1285;

constexpr ScreenButton kButtons[] = {
    { kOpen, BTN_FLAG_STANDARD, { 49, 488 }, MakeRect(0, 0, 200, 30), "Open" },
    { kBack, BTN_FLAG_STANDARD, { 652, 488 }, MakeRect(0, 30, 200, 30), "Main menu" },
    { kChangeFolder, BTN_FLAG_STANDARD, { 220, 489 }, MakeRect(0, 60, 340, 28), "Change folder" },
    { kDelete, BTN_FLAG_STANDARD, { 409, 489 }, MakeRect(0, 88, 340, 28), "Delete card" },
    { kPrevious, BTN_FLAG_STANDARD, { 319, 449 }, MakeRect(0, 116, 84, 16), "<" },
    { kNext, BTN_FLAG_STANDARD, { 439, 449 }, MakeRect(84, 116, 84, 16), ">" },
};

// Page digits of the screen: 10 x 15 at (10 d, 145), separator 7 x 15.
constexpr DigitStrip kScreenDigits { { 0, 145 }, { 10, 15 }, MakeRect(100, 145, 7, 15) };
constexpr int kPageDigitY = 450;
constexpr int kPageDigitX[5] = { 377, 387, 397, 404, 414 };
constexpr RECT kPageDigitArea { 374, 448, 426, 466 };

// Date digits of a cell: 9 x 13 at (9 d, 132), separator 7 x 13.
constexpr DigitStrip kCellDigits { { 0, 132 }, { 9, 13 }, MakeRect(90, 132, 7, 13) };
constexpr int kDateY = 13;
constexpr int kYearX[4] = { 240, 249, 258, 267 };
constexpr int kDateSeparatorX[2] = { 276, 301 };
constexpr int kMonthX[2] = { 283, 292 };
constexpr int kDayX[2] = { 308, 317 };

constexpr int kCellsPerPage = 4;
constexpr POINT kCellAt[kCellsPerPage] = { { 51, 48 }, { 405, 48 }, { 51, 256 }, { 405, 256 } };
// The first is one pixel narrower and lower than the others.
constexpr RECT kCellSource[kCellsPerPage] = {
    { 51, 48, 392, 209 }, { 405, 48, 747, 210 }, { 51, 256, 393, 418 }, { 405, 256, 747, 418 },
};
constexpr POINT kWideThumbAt { 20, 44 };
constexpr RECT kWideHighlight { 18, 42, 142, 118 };
constexpr POINT kTallThumbAt { 44, 20 };
constexpr RECT kTallHighlight { 42, 18, 118, 142 };
constexpr RECT kTitleBox { 168, 47, 334, 156 };

constexpr UINT kScanTimerMs = 100;

// The preview dialog shares the template preview's picture.
constexpr const char* kZoomPicture = template_layout::kZoomPicture;
constexpr RECT kZoomFace = template_layout::kZoomFace;
constexpr int kZoomOk = template_layout::kZoomOk;
constexpr int kZoomCancel = template_layout::kZoomCancel;

// Folders longer than this are refused: a card's name must still fit the
// 260-byte paths of the catalogue ("Card" + 14 digits + "-nnn.DAT").
constexpr int kMaxFolderBytes = 259 - 32;

inline std::vector<PictureCut> Cuts()
{
    std::vector<PictureCut> cuts {
        { DataFolder::Screen, kBackground, MakeRect(0, 0, kStageScreenSize.cx, kStageScreenSize.cy) },
    };
    AppendButtonCuts(cuts, kStrip, kButtons);
    AppendDigitCuts(cuts, kStrip, kScreenDigits);
    AppendDigitCuts(cuts, kStrip, kCellDigits);
    return cuts;
}

}  // namespace saved_card_layout
