// The drawing page of step 2 ("step2_4"): tool, shape and width radios, undo
// and clear, the colour box and swatches as hot areas and the opacity slider,
// whose track is part of the face.
#pragma once

#include <array>
#include <vector>

#include "app/layouts/ButtonTable.h"
#include "screens/step2/Step2PageLayout.h"

namespace step2_draw_layout {

// Constants that place the page's controls and tie them to the handlers of the drawing page.
// Button ids run consecutively within a group, because the page subtracts the group's first id to
// get an index. The group values travel with the button messages and tell the page which kind of
// control spoke. Cuts lists the picture parts needed, with the slider's two rectangles added to
// the common ones.
constexpr const char* kPicture = step2_layout::kSubPagePicture[step2_layout::kDrawingPage];
constexpr const char* kTitlePicture = step2_layout::kSubPageTitle[step2_layout::kDrawingPage];
constexpr RECT kFace = step2_page::kPageFace;

// Ids need to be unique only inside this page: the container's tabs also use 1282 to 1285, but
// report to their own parent window.
constexpr int kPenId = 1281;
constexpr int kEraserId = 1282;
constexpr int kFillId = 1283;
constexpr int kFirstShapeId = 1284;   // 1284..1287: freehand, line, box, ellipse
constexpr int kFirstWidthId = 1288;   // 1288..1291: widths 1, 4, 8, 16
constexpr int kUndoId = 1292;
constexpr int kClearId = 1293;
constexpr int kColourBoxId = 1294;
constexpr int kFirstSwatchId = 1295;  // 1295..1310

// The undo and clear buttons are created with value 0 as well; they are told from the tools by
// their ids.
constexpr int kValueTool = 0;
constexpr int kValueShape = 1;
constexpr int kValueWidth = 2;
constexpr int kValueSwatch = 3;

// Indexed by width id minus kFirstWidthId: 1290 gives index 2, a width of 8. Order and length must
// match kWidthButtons.
constexpr std::array<int, 4> kWidths { 1, 4, 8, 16 };

// Shapes and widths are switched off while filling, so their strips carry a disabled frame; the
// tools never are.
constexpr int kRadioDisabled = BTN_FLAG_RADIO | BTN_FLAG_DISABLED_FRAME;

constexpr std::array<ButtonSpec, 3> kToolButtons { {
    { kPenId, BTN_FLAG_RADIO, { 55, 57 }, MakeRect(0, 408, 72, 26), "Pen" },
    { kEraserId, BTN_FLAG_RADIO, { 99, 57 }, MakeRect(0, 435, 72, 26), "Eraser" },
    { kFillId, BTN_FLAG_RADIO, { 159, 57 }, MakeRect(0, 462, 72, 26), "Fill" },
} };

constexpr std::array<ButtonSpec, 4> kShapeButtons { {
    { 1284, kRadioDisabled, { 41, 159 }, MakeRect(109, 408, 108, 26), "Free" },
    { 1285, kRadioDisabled, { 85, 159 }, MakeRect(109, 435, 108, 26), "Line" },
    { 1286, kRadioDisabled, { 129, 159 }, MakeRect(109, 462, 108, 26), "Box" },
    { 1287, kRadioDisabled, { 173, 159 }, MakeRect(109, 489, 108, 26), "Oval" },
} };

constexpr std::array<ButtonSpec, 4> kWidthButtons { {
    { 1288, kRadioDisabled, { 41, 216 }, MakeRect(109, 516, 108, 26), "1" },
    { 1289, kRadioDisabled, { 85, 216 }, MakeRect(109, 543, 108, 26), "4" },
    { 1290, kRadioDisabled, { 129, 216 }, MakeRect(109, 570, 108, 26), "8" },
    { 1291, kRadioDisabled, { 173, 216 }, MakeRect(109, 597, 108, 26), "16" },
} };

constexpr std::array<ButtonSpec, 2> kPlainButtons { {
    { kUndoId, BTN_FLAG_STANDARD, { 14, 372 }, MakeRect(0, 502, 42, 21), "Undo" },
    { kClearId, BTN_FLAG_STANDARD, { 127, 372 }, MakeRect(0, 524, 42, 21), "Clear" },
} };

constexpr POINT kColourBoxAt { 41, 273 };
// Works out as 41, 273 to 77, 299. The swatches hang on the same corner: swatch 9 starts at 101,
// 288.
constexpr RECT kColourBox = step2_page::ColourBoxRect(kColourBoxAt);

constexpr int kOpacitySlider = 2;
constexpr POINT kSliderAt { 56, 340 };
constexpr RECT kSliderTrack { 56, 340, 194, 352 };
constexpr RECT kSliderThumb { 0, 489, 10, 501 };
// The track is 138 pixels wide and the thumb 10, which leaves 128 of travel, less than this start
// value.
constexpr int kSliderStartOffset = 255;  // lowered to the right end by the slider

inline std::vector<PictureCut> Cuts()
{
    std::vector<PictureCut> cuts =
        step2_page::PageCuts(kPicture, kTitlePicture, { kToolButtons, kShapeButtons, kWidthButtons, kPlainButtons });
    cuts.push_back({ DataFolder::Screen, kPicture, kSliderTrack });
    cuts.push_back({ DataFolder::Screen, kPicture, kSliderThumb });
    return cuts;
}

}  // namespace step2_draw_layout
