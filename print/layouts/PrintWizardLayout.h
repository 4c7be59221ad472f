// The print wizard's pictures and where everything lies: the screen ("pw_bas"
// behind, buttons, place frames and the empty place from "pw_bot"), the sheet
// of eight places, and the three panels at (50, 20) with their own pictures
// ("pw_sty", "pw_lay", "pw_pri"). The wizard's code and the data generator read
// the same tables, so a strip and its button cannot drift apart.
#pragma once

#include <array>
#include <vector>

#include "app/layouts/ButtonTable.h"

namespace print_wizard_layout {

// ---- the screen ----

constexpr const char* kBackground = "pw_bas";
constexpr const char* kStrip = "pw_bot";
constexpr SIZE kScreenSize { 800, 567 };  // the main frame's working area

constexpr int kStyleTab = 1280;
constexpr int kArrangeTab = 1281;
constexpr int kPrintTab = 1282;
constexpr int kQuit = 1283;
constexpr int kMainMenu = 1284;
constexpr int kClear = 1285;

constexpr std::array<ButtonSpec, 6> kButtons { {
    { kStyleTab, BTN_FLAG_RADIO, { 0, 39 }, MakeRect(0, 0, 90, 108), "Style" },
    { kArrangeTab, BTN_FLAG_RADIO, { 0, 157 }, MakeRect(90, 0, 90, 108), "Arrange" },
    { kPrintTab, BTN_FLAG_RADIO, { 0, 275 }, MakeRect(0, 108, 90, 108), "Print" },
    { kQuit, BTN_FLAG_STANDARD, { 62, 530 }, MakeRect(0, 216, 200, 30), "Quit" },
    { kMainMenu, BTN_FLAG_STANDARD, { 182, 530 }, MakeRect(0, 246, 200, 30), "Main menu" },
    { kClear, BTN_FLAG_STANDARD | BTN_FLAG_DISABLED_FRAME, { 465, 536 }, MakeRect(0, 276, 186, 23), "Clear" },
} };
constexpr int kTabCount = 3;

// The sheet: place i in column i mod 2 and row i div 2.
constexpr int kPlaceCount = 8;
constexpr RECT kSelectedFrame = MakeRect(180, 0, 146, 90);
constexpr RECT kPlainFrame = MakeRect(180, 90, 146, 90);
constexpr RECT kEmptyPlace = MakeRect(183, 3, 140, 84);  // inside the selected frame
constexpr SIZE kThumbnailSize { 140, 84 };

constexpr POINT FrameAt(int place)
{
    return POINT { 467 + 154 * (place % 2), 104 + 100 * (place / 2) };
}
constexpr RECT ThumbnailRect(int place)
{
    return MakeRect(470 + 154 * (place % 2), 107 + 100 * (place / 2), kThumbnailSize.cx, kThumbnailSize.cy);
}
// Everything the sheet draws, frames included.
constexpr RECT kSheetArea { 467, 104, 467 + 154 + 146, 104 + 300 + 90 };

// Styles: one card in every place, four cards each twice along its row, eight cards.
constexpr int kStyleOne = 0;
constexpr int kStyleFour = 1;
constexpr int kStyleEight = 2;
constexpr int kStyleCount = 3;
// The place whose card prints at sheet position k (column by column: 0-3 the
// left column from the top, 4-7 the right one), per style.
constexpr std::array<std::array<int, kPlaceCount>, kStyleCount> kPlaceOfPosition { {
    { 0, 0, 0, 0, 0, 0, 0, 0 },
    { 0, 1, 2, 3, 0, 1, 2, 3 },
    { 0, 2, 4, 6, 1, 3, 5, 7 },
} };
// How many places a style fills before the next card wraps to the first.
constexpr std::array<int, kStyleCount> kPlacesOfStyle { 1, 4, 8 };

// ---- the panels ----

constexpr POINT kPanelAt { 50, 20 };
constexpr RECT kPanelFace = MakeRect(0, 0, 380, 500);

// Style panel. Its face is the panel's rectangle of the picture: the strips lie
// to its right, so the whole picture would reach over the sheet.
constexpr const char* kStylePicture = "pw_sty";
constexpr std::array<ButtonSpec, 3> kStyleButtons { {
    { 1280, BTN_FLAG_RADIO, { 46, 230 }, MakeRect(380, 0, 184, 125), "One card" },
    { 1281, BTN_FLAG_RADIO, { 143, 320 }, MakeRect(380, 125, 184, 125), "Four cards" },
    { 1282, BTN_FLAG_RADIO, { 240, 230 }, MakeRect(380, 250, 184, 125), "Eight cards" },
} };

// Arrange panel.
constexpr const char* kArrangePicture = "pw_lay";
constexpr int kPreviousPage = 1280;
constexpr int kNextPage = 1281;
constexpr int kPutCard = 1286;
constexpr std::array<ButtonSpec, 3> kArrangeButtons { {
    { kPreviousPage, BTN_FLAG_STANDARD, { 59, 428 }, MakeRect(0, 500, 84, 16), "<" },
    { kNextPage, BTN_FLAG_STANDARD, { 204, 428 }, MakeRect(84, 500, 84, 16), ">" },
    { kPutCard, BTN_FLAG_STANDARD, { 262, 421 }, MakeRect(0, 516, 130, 28), "Put on sheet" },
} };
constexpr RECT Digit(int d)
{
    return MakeRect(168 + 9 * d, 500, 9, 13);
}
constexpr RECT kDigitSeparator = MakeRect(258, 500, 7, 13);
constexpr int kDigitY = 430;
// Current page tens, units; separator; page count tens, units.
constexpr std::array<int, 5> kDigitX { 153, 162, 171, 178, 187 };
constexpr RECT kDigitArea { 153, 430, 196, 443 };

constexpr int kCellsPerPage = 4;
constexpr std::array<POINT, kCellsPerPage> kCellAt { { { 54, 144 }, { 194, 144 }, { 54, 284 }, { 194, 284 } } };
constexpr SIZE kCellSize { 130, 130 };
constexpr POINT kWideThumbnailAt { 5, 29 };
constexpr POINT kTallThumbnailAt { 29, 5 };
constexpr RECT kWideSelection { 3, 27, 127, 103 };
constexpr RECT kTallSelection { 27, 3, 103, 127 };
constexpr UINT kFirstLoadMs = 100;

// Print panel.
constexpr const char* kPrintPicture = "pw_pri";
constexpr int kLayoutDialog = 1281;
constexpr int kCropMarks = 1282;
constexpr int kPrinterSetup = 1283;
constexpr int kPrintSheet = 1284;
constexpr std::array<ButtonSpec, 4> kPrintButtons { {
    { kLayoutDialog, BTN_FLAG_STANDARD, { 67, 226 }, MakeRect(380, 24, 80, 24), "Layout" },
    { kCropMarks, BTN_FLAG_STANDARD, { 67, 278 }, MakeRect(380, 48, 80, 24), "On/Off" },
    { kPrinterSetup, BTN_FLAG_STANDARD, { 67, 338 }, MakeRect(0, 500, 488, 35), "Printer set-up" },
    { kPrintSheet, BTN_FLAG_STANDARD, { 67, 388 }, MakeRect(0, 535, 488, 35), "Print the sheet" },
} };
constexpr RECT kPaperLabel = MakeRect(380, 72, 55, 25);
constexpr POINT kPaperLabelAt { 258, 173 };
constexpr RECT kMarksOnPicture = MakeRect(380, 97, 55, 25);
constexpr RECT kMarksOffPicture = MakeRect(435, 97, 55, 25);
constexpr POINT kMarksPictureAt { 258, 277 };

// ---- what the code cuts ----

inline std::vector<PictureCut> Cuts()
{
    std::vector<PictureCut> cuts { { DataFolder::Screen, kBackground, MakeRect(0, 0, kScreenSize.cx, kScreenSize.cy) },
                                   { DataFolder::Screen, kStrip, kSelectedFrame },
                                   { DataFolder::Screen, kStrip, kPlainFrame },
                                   { DataFolder::Screen, kStrip, kEmptyPlace } };
    for (const ButtonSpec& b : kButtons)
        cuts.push_back({ DataFolder::Screen, kStrip, b.strip });
    for (const PictureCut& c : CutsOf(DataFolder::Screen, kStylePicture, kPanelFace, kStyleButtons))
        cuts.push_back(c);
    for (const PictureCut& c : CutsOf(DataFolder::Screen, kArrangePicture, kPanelFace, kArrangeButtons))
        cuts.push_back(c);
    for (int d = 0; d < 10; ++d)
        cuts.push_back({ DataFolder::Screen, kArrangePicture, Digit(d) });
    cuts.push_back({ DataFolder::Screen, kArrangePicture, kDigitSeparator });
    for (const PictureCut& c : CutsOf(DataFolder::Screen, kPrintPicture, kPanelFace, kPrintButtons))
        cuts.push_back(c);
    for (const RECT& r : { kPaperLabel, kMarksOnPicture, kMarksOffPicture })
        cuts.push_back({ DataFolder::Screen, kPrintPicture, r });
    return cuts;
}

}  // namespace print_wizard_layout
