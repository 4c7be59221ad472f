// The logo shown at start-up ("j6logo"), 400 x 300, closed after two seconds.
#pragma once

#include "app/layouts/PictureCut.h"

namespace splash_layout {

constexpr const char* kPicture = "j6logo";
constexpr RECT kFace = MakeRect(0, 0, 400, 300);
constexpr int kShowMs = 2000;

constexpr PictureCut kCuts[] = {
    { DataFolder::Screen, kPicture, kFace },
};

}  // namespace splash_layout
