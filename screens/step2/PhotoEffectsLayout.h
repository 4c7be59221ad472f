// The colour-effects dialog's picture "s2d_g": the face, the preview's place,
// the nine plain buttons and the faces of the twelve sample buttons, all
// right of or below the face.
#pragma once

#include <array>
#include <vector>

#include "app/layouts/ScreenButton.h"

namespace photo_effects_layout {

constexpr const char* kPicture = "s2d_g";
constexpr RECT kFace { 0, 0, 700, 560 };
constexpr POINT kPreviewAt { 57, 81 };

constexpr int kUndoId = 1281;
constexpr int kResetId = 1282;
constexpr int kOkId = 1283;
constexpr int kCancelId = 1284;

// Button values: what kind of choice a click is (dispatched before the id).
constexpr int kValuePlain = 0;
constexpr int kValueAdjust = 1;
constexpr int kValueMode = 2;
constexpr int kValueTint = 3;
constexpr int kValueTone = 4;

struct ValuedButton {
    int id;
    int value;
    POINT at;
    RECT strip;  // two frames: normal, pressed
    const char* label;
};

constexpr std::array<ValuedButton, 9> kButtons { {
    { kUndoId, kValuePlain, { 235, 80 }, MakeRect(0, 561, 114, 27), "Undo" },
    { kResetId, kValuePlain, { 235, 141 }, MakeRect(115, 561, 114, 27), "Reset" },
    { kOkId, kValuePlain, { 235, 211 }, MakeRect(230, 561, 114, 27), "OK" },
    { kCancelId, kValuePlain, { 39, 516 }, MakeRect(701, 546, 80, 30), "Cancel" },
    { 1286, kValueAdjust, { 347, 93 }, MakeRect(0, 589, 92, 36), "Auto" },
    { 1287, kValueAdjust, { 347, 178 }, MakeRect(372, 589, 92, 36), "Tint" },
    { 1288, kValueAdjust, { 597, 208 }, MakeRect(372, 589, 92, 36), "Tint" },
    { 1289, kValueAdjust, { 597, 63 }, MakeRect(93, 589, 92, 36), "Sharper" },
    { 1290, kValueAdjust, { 597, 123 }, MakeRect(186, 589, 92, 36), "Softer" },
} };

// Sample buttons: 1 one face, never latched; 4 two faces, latched by the
// dialog only; 8 two faces, latching itself when clicked.
constexpr int kModeSingle = 1;
constexpr int kModeHeld = 4;
constexpr int kModeSelfLatch = 8;

struct SampleButton {
    int id;
    int mode;
    int value;
    RECT rect;    // in the dialog
    RECT strip;   // normal face, then latched face (modes 4 and 8)
    POINT sampleAt;
    const char* label;
};

constexpr int kModeNoneId = 1300;
constexpr int kModeEffect10Id = 1301;
constexpr int kModeEffect11Id = 1302;
constexpr int kFirstTintId = 1291;  // 1291..1296
constexpr int kTintCount = 6;

constexpr std::array<SampleButton, 12> kSamples { {
    { 1291, kModeHeld, kValueTint, MakeRect(40, 281, 90, 90), MakeRect(701, 0, 180, 90), { 5, 5 }, "Tint 360" },
    { 1292, kModeHeld, kValueTint, MakeRect(140, 281, 90, 90), MakeRect(701, 91, 180, 90), { 5, 5 }, "Tint 0" },
    { 1293, kModeHeld, kValueTint, MakeRect(240, 281, 90, 90), MakeRect(701, 182, 180, 90), { 5, 5 }, "Tint 32" },
    { 1294, kModeHeld, kValueTint, MakeRect(40, 387, 90, 90), MakeRect(701, 273, 180, 90), { 5, 5 }, "Tint 256" },
    { 1295, kModeHeld, kValueTint, MakeRect(140, 387, 90, 90), MakeRect(701, 364, 180, 90), { 5, 5 }, "Tint 128" },
    { 1296, kModeHeld, kValueTint, MakeRect(240, 387, 90, 90), MakeRect(701, 455, 180, 90), { 5, 5 }, "Tint 64" },
    { 1297, kModeSingle, kValueTone, MakeRect(370, 293, 90, 90), MakeRect(882, 0, 90, 90), { 5, 5 }, "Mosaic" },
    { 1298, kModeSingle, kValueTone, MakeRect(470, 293, 90, 90), MakeRect(882, 91, 90, 90), { 5, 5 }, "Contrast +" },
    { 1299, kModeSingle, kValueTone, MakeRect(570, 293, 90, 90), MakeRect(882, 182, 90, 90), { 5, 5 }, "Contrast -" },
    { kModeNoneId, kModeSelfLatch, kValueMode, MakeRect(366, 429, 98, 98), MakeRect(882, 273, 196, 98), { 9, 9 }, "Colour" },
    { kModeEffect11Id, kModeSelfLatch, kValueMode, MakeRect(466, 429, 98, 98), MakeRect(882, 372, 196, 98), { 9, 9 }, "Grey" },
    { kModeEffect10Id, kModeSelfLatch, kValueMode, MakeRect(566, 429, 98, 98), MakeRect(882, 471, 196, 98), { 9, 9 }, "Sepia" },
} };

inline std::vector<PictureCut> Cuts()
{
    std::vector<PictureCut> cuts { { DataFolder::Screen, kPicture, kFace } };
    for (const ValuedButton& b : kButtons)
        cuts.push_back({ DataFolder::Screen, kPicture, b.strip });
    for (const SampleButton& s : kSamples)
        cuts.push_back({ DataFolder::Screen, kPicture, s.strip });
    return cuts;
}

}  // namespace photo_effects_layout
