// The template screen ("ten_bas" behind; buttons, digits, card-kind pictures
// and marks from "ten_bot"), its eight cells, and the two previews ("zoom"
// with OK and cancel, "zoom_te" with a button per text set).
#pragma once

#include "app/layouts/ScreenButton.h"

namespace template_layout {

constexpr const char* kBackground = "ten_bas";
constexpr const char* kStrip = "ten_bot";

constexpr int kOk = 1280;
constexpr int kBack = 1281;
constexpr int kPrevious = 1282;
constexpr int kNext = 1283;

constexpr ScreenButton kButtons[] = {
    { kOk, BTN_FLAG_STANDARD, { 91, 480 }, MakeRect(0, 0, 200, 30), "OK" },
    { kBack, BTN_FLAG_STANDARD, { 610, 480 }, MakeRect(0, 30, 200, 30), "Back" },
    { kPrevious, BTN_FLAG_STANDARD, { 322, 488 }, MakeRect(0, 60, 84, 16), "<" },
    { kNext, BTN_FLAG_STANDARD, { 436, 488 }, MakeRect(84, 60, 84, 16), ">" },
};

// Digit i (0..9) and the separator as picture 10, all 10 x 15 at (10 i, 76).
constexpr DigitStrip kDigits { { 0, 76 }, { 10, 15 }, MakeRect(100, 76, 10, 15) };
constexpr int kPageDigitY = 489;
constexpr int kPageDigitX[5] = { 377, 387, 397, 404, 414 };  // tens, units, separator, tens, units

constexpr RECT kKindPicture[2] = { MakeRect(0, 91, 200, 28), MakeRect(0, 120, 200, 28) };
constexpr POINT kKindAt { 458, 225 };

// Mark k (0..5) is the 20 x 20 rectangle at (20 k, 148); a seventh place
// follows at (120, 148) that no cell cuts.
constexpr int kMarkCount = 6;
constexpr RECT Mark(int k) { return MakeRect(20 * k, 148, 20, 20); }
constexpr POINT kMarkAt { 0, 104 };

constexpr int kCellsPerPage = 8;
constexpr SIZE kCellSize { 124, 124 };
constexpr POINT kCellAt[kCellsPerPage] = {
    { 101, 82 }, { 259, 82 }, { 417, 82 }, { 575, 82 }, { 101, 320 }, { 259, 320 }, { 417, 320 }, { 575, 320 },
};
// Thumbnail and red highlight in a cell, by orientation.
constexpr POINT kWideThumbAt { 2, 24 };
constexpr RECT kWideHighlight { 0, 22, 124, 98 };
constexpr POINT kTallThumbAt { 24, 2 };
constexpr RECT kTallHighlight { 22, 0, 98, 124 };

constexpr UINT kScanTimerMs = 100;

// The previews: (0, 0)-(425, 460) of their picture, the preview drawn at
// (62, 104) when wide and (122, 44) when tall.
constexpr const char* kZoomPicture = "zoom";
constexpr const char* kTextZoomPicture = "zoom_te";
constexpr RECT kZoomFace = MakeRect(0, 0, 425, 460);
constexpr POINT kWidePreviewAt { 62, 104 };
constexpr POINT kTallPreviewAt { 122, 44 };
constexpr RECT kPreviewArea { 50, 32, 374, 356 };
constexpr UINT kPreviewTimerMs = 100;

constexpr int kZoomOk = 1280;
constexpr int kZoomCancel = 1281;
constexpr ScreenButton kZoomButtons[] = {
    { kZoomOk, BTN_FLAG_STANDARD, { 138, 375 }, MakeRect(0, 460, 294, 23), "OK" },
    { kZoomCancel, BTN_FLAG_STANDARD, { 138, 425 }, MakeRect(0, 483, 294, 23), "Cancel" },
};

constexpr int kTextSetA = 1281;
constexpr int kTextSetB = 1282;
constexpr int kTextZoomCancel = 1280;
constexpr ScreenButton kTextZoomButtons[] = {
    { kTextSetA, BTN_FLAG_STANDARD, { 57, 385 }, MakeRect(0, 460, 292, 23), "Texts A" },
    { kTextSetB, BTN_FLAG_STANDARD, { 220, 385 }, MakeRect(0, 483, 292, 23), "Texts B" },
    { kTextZoomCancel, BTN_FLAG_STANDARD, { 138, 425 }, MakeRect(0, 506, 294, 23), "Cancel" },
};

inline std::vector<PictureCut> Cuts()
{
    std::vector<PictureCut> cuts {
        { DataFolder::Screen, kBackground, MakeRect(0, 0, kStageScreenSize.cx, kStageScreenSize.cy) },
        { DataFolder::Screen, kStrip, kKindPicture[0] },
        { DataFolder::Screen, kStrip, kKindPicture[1] },
        { DataFolder::Screen, kZoomPicture, kZoomFace },
        { DataFolder::Screen, kTextZoomPicture, kZoomFace },
    };
    AppendButtonCuts(cuts, kStrip, kButtons);
    AppendDigitCuts(cuts, kStrip, kDigits);
    for (int k = 0; k < kMarkCount; ++k)
        cuts.push_back({ DataFolder::Screen, kStrip, Mark(k) });
    AppendButtonCuts(cuts, kZoomPicture, kZoomButtons);
    AppendButtonCuts(cuts, kTextZoomPicture, kTextZoomButtons);
    return cuts;
}

}  // namespace template_layout
