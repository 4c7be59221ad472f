// The image-source dialog ("im_w"): a 230 x 300 face; in the mode where the
// user chooses the source, six buttons cut from the strips below and beside it.
#pragma once

#include <array>
#include <vector>

#include "app/layouts/ButtonTable.h"

namespace image_source_layout {

constexpr const char* kPicture = "im_w";
constexpr RECT kFace = MakeRect(0, 0, 230, 300);

constexpr int kFileId = 1280;
constexpr int kCameraId = 1281;        // 1281 to 1283: the sources 0 to 2
constexpr int kAcquireId = 1284;
constexpr int kCancelId = 1285;

constexpr std::array<ButtonSpec, 6> kButtons { {
    { kFileId, BTN_FLAG_STANDARD, { 28, 56 }, MakeRect(0, 301, 72, 22), "From a file" },
    { 1281, BTN_FLAG_RADIO, { 41, 100 }, MakeRect(0, 324, 296, 25), "Camera" },
    { 1282, BTN_FLAG_RADIO, { 41, 135 }, MakeRect(0, 350, 296, 25), "Scanner, by size" },
    { 1283, BTN_FLAG_RADIO, { 41, 170 }, MakeRect(0, 376, 296, 25), "Scanner, own settings" },
    { kAcquireId, BTN_FLAG_STANDARD, { 28, 214 }, MakeRect(196, 301, 72, 22), "Get picture" },
    { kCancelId, BTN_FLAG_STANDARD, { 58, 269 }, MakeRect(231, 280, 72, 20), "Cancel" },
} };

inline std::vector<PictureCut> Cuts() { return CutsOf(DataFolder::Screen, kPicture, kFace, kButtons); }

}  // namespace image_source_layout
