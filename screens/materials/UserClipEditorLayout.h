// The user clip editor ("us_w"): the two tool radios, undo, opaque, invert,
// save and close, the tolerance slider (its track part of the face) and the
// place of the 200 x 200 clip canvas.
#pragma once

#include <array>
#include <vector>

#include "app/layouts/ButtonTable.h"

namespace clip_editor_layout {

constexpr const char* kPicture = "us_w";
constexpr RECT kFace = MakeRect(0, 0, 480, 346);

constexpr int kFillToolId = 1280;
constexpr int kReplaceToolId = 1281;
constexpr int kUndoId = 1282;
constexpr int kOpaqueId = 1283;
constexpr int kInvertId = 1284;
constexpr int kSaveId = 1285;
constexpr int kCloseId = 1286;

// Undo, opaque and invert share one strip.
constexpr std::array<ButtonSpec, 7> kButtons { {
    { kFillToolId, BTN_FLAG_RADIO, { 255, 30 }, MakeRect(0, 347, 40, 20), "F" },
    { kReplaceToolId, BTN_FLAG_RADIO, { 255, 56 }, MakeRect(0, 368, 40, 20), "C" },
    { kUndoId, BTN_FLAG_STANDARD, { 257, 183 }, MakeRect(52, 347, 80, 23), "Apply" },
    { kOpaqueId, BTN_FLAG_STANDARD, { 257, 216 }, MakeRect(52, 347, 80, 23), "Apply" },
    { kInvertId, BTN_FLAG_STANDARD, { 257, 249 }, MakeRect(52, 347, 80, 23), "Apply" },
    { kSaveId, BTN_FLAG_STANDARD, { 237, 290 }, MakeRect(133, 347, 160, 20), "Save the clip" },
    { kCloseId, BTN_FLAG_STANDARD, { 358, 313 }, MakeRect(294, 347, 60, 20), "Close" },
} };

constexpr int kToleranceSlider = 1;
constexpr POINT kSliderAt { 277, 135 };
constexpr RECT kSliderTrack { 277, 135, 415, 147 };
constexpr RECT kSliderThumb { 41, 347, 51, 359 };

constexpr POINT kCanvasAt { 22, 122 };
constexpr int kClipEditorSide = 200;  // the canvas is square

inline std::vector<PictureCut> Cuts()
{
    std::vector<PictureCut> cuts = CutsOf(DataFolder::Screen, kPicture, kFace, kButtons);
    cuts.push_back({ DataFolder::Screen, kPicture, kSliderTrack });
    cuts.push_back({ DataFolder::Screen, kPicture, kSliderThumb });
    return cuts;
}

}  // namespace clip_editor_layout
