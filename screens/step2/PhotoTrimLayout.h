// The crop dialog's picture "s2d_t": the face, the crop tool's place and the
// three button strips below the face.
#pragma once

#include <array>
#include <vector>

#include "app/layouts/ScreenButton.h"

namespace photo_trim_layout {

constexpr const char* kPicture = "s2d_t";
constexpr RECT kFace { 0, 0, 469, 341 };
constexpr POINT kToolAt { 31, 61 };

constexpr int kApplyId = 1281;
constexpr int kResetId = 1282;
constexpr int kCancelId = 1283;

constexpr std::array<ScreenButton, 3> kButtons { {
    { kApplyId, BTN_FLAG_STANDARD, { 325, 70 }, MakeRect(0, 342, 160, 40), "Crop" },
    { kResetId, BTN_FLAG_STANDARD, { 325, 164 }, MakeRect(161, 342, 160, 40), "Start over" },
    { kCancelId, BTN_FLAG_STANDARD, { 291, 282 }, MakeRect(322, 342, 80, 20), "Cancel" },
} };

inline std::vector<PictureCut> Cuts()
{
    std::vector<PictureCut> cuts { { DataFolder::Screen, kPicture, kFace } };
    AppendButtonCuts(cuts, kPicture, kButtons);
    return cuts;
}

}  // namespace photo_trim_layout
