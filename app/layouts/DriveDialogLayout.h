// The drive prompt ("md2_09" of the "Minimum" folder): the 400 x 280 face, the
// list of places where the disc may be, OK and Cancel cut from strips below.
#pragma once

#include "app/layouts/PictureCut.h"

namespace drive_layout {

constexpr const char* kPicture = "md2_09";
constexpr RECT kFace = MakeRect(0, 0, 400, 280);
constexpr int kOkId = 5120;       // value 0, ends with IDOK
constexpr int kCancelId = 5122;   // value 2, ends with IDCANCEL
constexpr POINT kOkAt { 97, 215 };
constexpr POINT kCancelAt { 253, 215 };
constexpr RECT kOkStrip = MakeRect(0, 281, 100, 26);
constexpr RECT kCancelStrip = MakeRect(100, 281, 100, 26);
// The list of places: its selection field at the top; the list drops down
// below it. Places are folder paths here rather than drive letters, so the
// field is wider than a drive letter needs.
constexpr RECT kListRect { 128, 155, 308, 305 };

constexpr PictureCut kCuts[] = {
    { DataFolder::Minimum, kPicture, kFace },
    { DataFolder::Minimum, kPicture, kOkStrip },
    { DataFolder::Minimum, kPicture, kCancelStrip },
};

}  // namespace drive_layout
