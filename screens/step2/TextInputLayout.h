// The text input dialog ("step2_2w"): the text field, the stock phrase list
// and four buttons.
#pragma once

#include <array>
#include <vector>

#include "app/layouts/ButtonTable.h"

namespace text_input_layout {

constexpr const char* kPicture = "step2_2w";
constexpr RECT kFace = MakeRect(0, 0, 566, 267);

constexpr int kInsertPhraseId = 1281;
constexpr int kUndoId = 1282;
constexpr int kOkId = 1283;
constexpr int kCancelId = 1284;

// The last rectangle is the button's cut from the picture. The cuts share one row at y 268, just
// below the face of height 267, with a free column between neighbours: the first covers x 0 to
// 119, the next starts at 121.
constexpr std::array<ButtonSpec, 4> kButtons { {
    { kInsertPhraseId, BTN_FLAG_STANDARD, { 453, 141 }, MakeRect(0, 268, 120, 21), "Insert phrase" },
    { kUndoId, BTN_FLAG_STANDARD, { 453, 190 }, MakeRect(121, 268, 120, 21), "Undo" },
    { kOkId, BTN_FLAG_STANDARD, { 273, 232 }, MakeRect(242, 268, 72, 21), "OK" },
    { kCancelId, BTN_FLAG_STANDARD, { 413, 232 }, MakeRect(315, 268, 72, 21), "Cancel" },
} };

// Given as edges, not as position and size: the field is 433 - 33 = 400 wide and 95 - 25 = 70
// high.
constexpr RECT kEdit { 33, 25, 433, 95 };
constexpr int kEditId = 40000;
constexpr int kMaxCharacters = 200;

constexpr RECT kPhraseList { 32, 140, 435, 213 };
constexpr int kPhraseListId = 1;
constexpr int kPhraseItemHeight = 18;

inline std::vector<PictureCut> Cuts() { return CutsOf(DataFolder::Screen, kPicture, kFace, kButtons); }

}  // namespace text_input_layout
