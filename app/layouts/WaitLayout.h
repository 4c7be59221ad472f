// The wait box ("p_wait"): a 360 x 100 face with a progress trough of 20 cells,
// and the one 12 x 20 cell picture below the face.
#pragma once

#include "app/layouts/PictureCut.h"

namespace wait_layout {

constexpr const char* kPicture = "p_wait";
constexpr RECT kFace = MakeRect(0, 0, 360, 100);
constexpr RECT kCell = MakeRect(0, 101, 12, 20);
constexpr int kCellCount = 20;
constexpr POINT kFirstCellAt { 62, 58 };
constexpr int kCellStep = 12;
constexpr int kStartDelayMs = 100;

constexpr PictureCut kCuts[] = {
    { DataFolder::Screen, kPicture, kFace },
    { DataFolder::Screen, kPicture, kCell },
};

}  // namespace wait_layout
