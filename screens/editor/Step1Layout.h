// The step-1 photo page ("step1_0"): its 280 x 500 face and nine buttons cut
// from the strips below and beside it.
#pragma once

#include <array>
#include <vector>

#include "app/layouts/ButtonTable.h"

namespace step1_layout {

// The picture file holds more than the page: kFace is the part shown as background, and the button
// strips lie outside it.
constexpr const char* kPicture = "step1_0";
constexpr const char* kTitle = "step1_0t";
constexpr RECT kFace = MakeRect(0, 0, 280, 500);
constexpr POINT kPageAt { 50, 20 };

constexpr int kSlot1Id = 1280;
constexpr int kSlot4Id = 1281;
constexpr int kFileId = 1282;
// The page gives the source helpers only this first id and the button table, so the three source
// radios must keep consecutive ids.
constexpr int kCameraId = 1283;  // 1283 to 1285: the sources 0 to 2
constexpr int kAcquireId = 1286;
constexpr int kLibraryId = 1287;
constexpr int kDeleteId = 1288;

// The point is the button's place on the page; the rectangle is the x, y, width and height of its
// strip in the picture. The strips start at x 281 or at y 501 and below, clear of kFace.
constexpr std::array<ButtonSpec, 9> kButtons { {
    { kSlot1Id, BTN_FLAG_RADIO, { 35, 12 }, MakeRect(0, 501, 204, 40), "Photo 1" },
    { kSlot4Id, BTN_FLAG_RADIO, { 143, 12 }, MakeRect(0, 542, 204, 40), "Photo 2" },
    { kFileId, BTN_FLAG_STANDARD, { 44, 107 }, MakeRect(281, 0, 72, 21), "File" },
    { 1283, BTN_FLAG_RADIO, { 66, 202 }, MakeRect(0, 583, 296, 25), "Camera" },
    { 1284, BTN_FLAG_RADIO, { 66, 240 }, MakeRect(0, 609, 296, 25), "Scanner, by size" },
    { 1285, BTN_FLAG_RADIO, { 66, 278 }, MakeRect(0, 635, 296, 25), "Scanner, own settings" },
    { kAcquireId, BTN_FLAG_STANDARD, { 44, 328 }, MakeRect(281, 22, 72, 21), "Get" },
    { kLibraryId, BTN_FLAG_STANDARD, { 44, 373 }, MakeRect(281, 44, 72, 21), "Stored" },
    { kDeleteId, BTN_FLAG_DISABLED_FRAME, { 87, 425 }, MakeRect(281, 66, 63, 21), "X" },
} };

// Takes the strips from kButtons, so a strip moved there is moved here too.
inline std::vector<PictureCut> Cuts() { return CutsOf(DataFolder::Screen, kPicture, kFace, kButtons); }

}  // namespace step1_layout
