// The text page of step 2 ("step2_2"): a 250 x 407 face with the button
// strips below it, grouped by the value each button reports (the page
// dispatches on the value first, then on the id); the colour box and the
// swatches are hot areas over the face, the font list a combo box.
#pragma once

#include <array>
#include <vector>

#include "app/layouts/ButtonTable.h"
#include "screens/step2/Step2PageLayout.h"

namespace step2_text_layout {

constexpr const char* kPicture = step2_layout::kSubPagePicture[step2_layout::kTextPage];
constexpr const char* kTitlePicture = step2_layout::kSubPageTitle[step2_layout::kTextPage];
constexpr RECT kFace = step2_page::kPageFace;

constexpr int kEnterTextId = 1281;
constexpr int kFirstSlotId = 1282;    // 1282..1288: rows 12..18
constexpr int kNormalId = 1289;
constexpr int kBoldId = 1290;
constexpr int kItalicId = 1291;
constexpr int kOutlineId = 1292;      // outline of an effect text, shadow of a plain text
constexpr int kShadowEdgeId = 1293;
constexpr int kReliefEdgeId = 1294;
constexpr int kFirstShapeId = 1295;   // 1295..1302: shapes 1..8
constexpr int kTextColourId = 1303;
constexpr int kSecondColourId = 1304;
constexpr int kColourBoxId = 1306;
constexpr int kDeleteId = 1307;
constexpr int kFirstSwatchId = 1380;  // 1380..1395

// Values the buttons report.
constexpr int kValuePlain = 0;        // enter, delete, slot radios, colour box
constexpr int kValueShape = 1;
constexpr int kValueSwatch = 2;
constexpr int kValueColourChoice = 3;
constexpr int kValueStyle = 4;
constexpr int kValueEdge = 5;

constexpr int kSlotCount = 7;
constexpr int kFirstRow = 12;
constexpr int kFirstPlainRow = 14;
constexpr int kShapeCount = 8;

constexpr int kToggle = BTN_FLAG_TOGGLE;
constexpr int kToggleDisabled = BTN_FLAG_TOGGLE | BTN_FLAG_DISABLED_FRAME;

constexpr std::array<ButtonSpec, 2> kPlainButtons { {
    { kEnterTextId, BTN_FLAG_STANDARD, { 24, 45 }, MakeRect(0, 408, 72, 21), "Enter text" },
    { kDeleteId, BTN_FLAG_STANDARD, { 52, 374 }, MakeRect(0, 547, 72, 21), "Delete" },
} };

constexpr std::array<ButtonSpec, kSlotCount> kSlotButtons { {
    { 1282, BTN_FLAG_RADIO, { 130, 88 }, MakeRect(73, 408, 32, 16), "E1" },
    { 1283, BTN_FLAG_RADIO, { 178, 88 }, MakeRect(106, 408, 32, 16), "E2" },
    { 1284, BTN_FLAG_RADIO, { 106, 118 }, MakeRect(139, 408, 32, 16), "1" },
    { 1285, BTN_FLAG_RADIO, { 130, 118 }, MakeRect(172, 408, 32, 16), "2" },
    { 1286, BTN_FLAG_RADIO, { 154, 118 }, MakeRect(205, 408, 32, 16), "3" },
    { 1287, BTN_FLAG_RADIO, { 178, 118 }, MakeRect(73, 425, 32, 16), "4" },
    { 1288, BTN_FLAG_RADIO, { 202, 118 }, MakeRect(106, 425, 32, 16), "5" },
} };

// The normal button and the text-colour radio share one strip, so they share a label.
constexpr std::array<ButtonSpec, 3> kStyleButtons { {
    { kNormalId, kToggle, { 54, 211 }, MakeRect(0, 442, 40, 20), "A" },
    { kBoldId, kToggle, { 78, 211 }, MakeRect(61, 442, 40, 20), "B" },
    { kItalicId, kToggle, { 102, 211 }, MakeRect(122, 442, 40, 20), "I" },
} };

constexpr std::array<ButtonSpec, 3> kEdgeButtons { {
    { kOutlineId, kToggle, { 126, 211 }, MakeRect(183, 442, 40, 20), "O" },
    { kShadowEdgeId, kToggleDisabled, { 150, 211 }, MakeRect(0, 463, 60, 20), "S" },
    { kReliefEdgeId, kToggleDisabled, { 174, 211 }, MakeRect(81, 463, 60, 20), "R" },
} };

constexpr std::array<ButtonSpec, kShapeCount> kShapeButtons { {
    { 1295, kToggleDisabled, { 30, 243 }, MakeRect(0, 484, 60, 20), "T1" },
    { 1296, kToggleDisabled, { 54, 243 }, MakeRect(81, 484, 60, 20), "T2" },
    { 1297, kToggleDisabled, { 78, 243 }, MakeRect(162, 484, 60, 20), "T3" },
    { 1298, kToggleDisabled, { 102, 243 }, MakeRect(0, 505, 60, 20), "T4" },
    { 1299, kToggleDisabled, { 126, 243 }, MakeRect(81, 505, 60, 20), "A1" },
    { 1300, kToggleDisabled, { 150, 243 }, MakeRect(162, 505, 60, 20), "A2" },
    { 1301, kToggleDisabled, { 174, 243 }, MakeRect(0, 526, 60, 20), "C1" },
    { 1302, kToggleDisabled, { 198, 243 }, MakeRect(81, 526, 60, 20), "C2" },
} };

constexpr std::array<ButtonSpec, 2> kColourChoiceButtons { {
    { kTextColourId, BTN_FLAG_RADIO, { 103, 296 }, MakeRect(0, 442, 40, 20), "A" },
    { kSecondColourId, BTN_FLAG_RADIO, { 127, 296 }, MakeRect(162, 526, 40, 20), "E" },
} };

constexpr POINT kColourBoxAt { 41, 327 };
constexpr RECT kColourBox = step2_page::ColourBoxRect(kColourBoxAt);

// The font list: its place with the dropped list's height.
constexpr RECT kFontBox = MakeRect(25, 163, 200, 174);
constexpr int kFontBoxId = 1;
constexpr int kMaxFaces = 1024;

inline std::vector<PictureCut> Cuts()
{
    return step2_page::PageCuts(kPicture, kTitlePicture, { kPlainButtons, kSlotButtons, kStyleButtons, kEdgeButtons,
                                                           kShapeButtons, kColourChoiceButtons });
}

}  // namespace step2_text_layout
