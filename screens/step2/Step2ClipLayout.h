// The clip art page of step 2 ("step2_3"): three radios for the clip rows and
// the choose, remove and restore buttons.
#pragma once

#include <array>
#include <vector>

#include "screens/step2/Step2PageLayout.h"

namespace step2_clip_layout {

// Both names are looked up under the same page index that RegisterClipArtPage registers the page
// with.
constexpr const char* kPicture = step2_layout::kSubPagePicture[step2_layout::kClipArtPage];
constexpr const char* kTitlePicture = step2_layout::kSubPageTitle[step2_layout::kClipArtPage];

// The page converts between ids and rows by offset alone, so 1282 is 7 + (1282 - 1281) = row 8.
// The ids must stay consecutive and in row order.
constexpr int kFirstRowId = 1281;  // 1281..1283: clip rows 7..9
constexpr int kChooseId = 1284;
constexpr int kRemoveId = 1285;
constexpr int kRestoreId = 1286;
constexpr int kFirstClipRow = 7;
constexpr int kClipRowCount = 3;

constexpr std::array<ButtonSpec, kClipRowCount> kRowButtons { {
    { 1281, BTN_FLAG_RADIO, { 17, 50 }, MakeRect(0, 408, 140, 40), "Clip 1" },
    { 1282, BTN_FLAG_RADIO, { 90, 50 }, MakeRect(0, 449, 140, 40), "Clip 2" },
    { 1283, BTN_FLAG_RADIO, { 163, 50 }, MakeRect(0, 490, 140, 40), "Clip 3" },
} };

constexpr std::array<ButtonSpec, 3> kPlainButtons { {
    { kChooseId, BTN_FLAG_STANDARD, { 37, 111 }, MakeRect(141, 408, 72, 21), "Choose" },
    { kRemoveId, BTN_FLAG_STANDARD, { 37, 156 }, MakeRect(141, 430, 72, 21), "Remove" },
    { kRestoreId, BTN_FLAG_STANDARD, { 91, 219 }, MakeRect(0, 531, 134, 21), "Restore clips" },
} };

// Passes both button tables on, so a button added to either one gets its strip cut without a
// change here.
inline std::vector<PictureCut> Cuts()
{
    return step2_page::PageCuts(kPicture, kTitlePicture, { kRowButtons, kPlainButtons });
}

}  // namespace step2_clip_layout
