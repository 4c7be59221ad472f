// Step 2 of the card editor: the container with its four tabs and the photo
// page with its ten buttons, all cut from the one picture "step2_1", and the
// faces and titles of the four sub-pages. The photo page's face is the same
// rectangle of "step2_1" that the container shows at the page's place.
#pragma once

#include <array>
#include <vector>

#include "app/layouts/ScreenButton.h"

namespace step2_layout {

constexpr const char* kPicture = "step2_1";
constexpr RECT kContainerFace { 0, 0, 280, 500 };
constexpr POINT kContainerAt { 50, 20 };

// The sub-pages: photo, text, clip art, drawing (also the tab order).
constexpr int kPhotoPage = 0;
constexpr int kTextPage = 1;
constexpr int kClipArtPage = 2;
constexpr int kDrawingPage = 3;
constexpr int kPageCount = 4;

// Every sub-page lies at this place in the container.
constexpr POINT kSubPageAt { 15, 73 };
constexpr RECT kPhotoFace { 15, 73, 265, 480 };
// The face of the text, clip art and drawing pages in their own pictures.
constexpr RECT kSubPageFace { 0, 0, 250, 407 };
constexpr const char* kSubPagePicture[kPageCount] = { "step2_1", "step2_2", "step2_3", "step2_4" };
constexpr const char* kSubPageTitle[kPageCount] = { "step2_1t", "step2_2t", "step2_3t", "step2_4t" };
constexpr const char* kSubPageName[kPageCount] = { "Photo", "Text", "Clip art", "Drawing" };

constexpr int kFirstTabId = 1282;  // tab of page p: kFirstTabId + p
constexpr std::array<ScreenButton, kPageCount> kTabs { {
    { 1282, BTN_FLAG_RADIO, { 28, 22 }, MakeRect(0, 501, 100, 50), "Photo" },
    { 1283, BTN_FLAG_RADIO, { 86, 22 }, MakeRect(0, 552, 100, 50), "Text" },
    { 1284, BTN_FLAG_RADIO, { 144, 22 }, MakeRect(0, 603, 100, 50), "Clip art" },
    { 1285, BTN_FLAG_RADIO, { 202, 22 }, MakeRect(0, 654, 100, 50), "Drawing" },
} };

// The photo page's buttons; positions in the page.
constexpr int kSlot1Id = 1281;
constexpr int kSlot4Id = 1282;
constexpr int kCropId = 1283;
constexpr int kEffectsId = 1284;
constexpr int kRotateId = 1285;
constexpr int kFrontId = 1286;
constexpr int kBehindId = 1287;
constexpr int kFrameId = 1288;
constexpr int kRestoreId = 1289;
constexpr int kDeleteId = 1290;

constexpr std::array<ScreenButton, 10> kPhotoButtons { {
    { kSlot1Id, BTN_FLAG_RADIO, { 20, 29 }, MakeRect(0, 705, 204, 40), "Photo 1" },
    { kSlot4Id, BTN_FLAG_RADIO, { 128, 29 }, MakeRect(0, 746, 204, 40), "Photo 2" },
    { kCropId, BTN_FLAG_STANDARD, { 29, 87 }, MakeRect(151, 501, 72, 21), "Crop" },
    { kEffectsId, BTN_FLAG_STANDARD, { 29, 122 }, MakeRect(151, 523, 72, 21), "Colour" },
    { kRotateId, BTN_FLAG_STANDARD, { 29, 157 }, MakeRect(151, 545, 72, 21), "Turn" },
    { kFrontId, BTN_FLAG_STANDARD, { 29, 226 }, MakeRect(151, 567, 72, 21), "Front" },
    { kBehindId, BTN_FLAG_STANDARD, { 127, 226 }, MakeRect(151, 589, 72, 21), "Back" },
    { kFrameId, BTN_FLAG_STANDARD, { 29, 275 }, MakeRect(151, 611, 72, 21), "Frame" },
    { kRestoreId, BTN_FLAG_STANDARD, { 29, 324 }, MakeRect(151, 633, 72, 21), "Restore" },
    { kDeleteId, BTN_FLAG_STANDARD, { 29, 359 }, MakeRect(151, 655, 72, 21), "Delete" },
} };

constexpr int kRestoreQuestion = 21;
constexpr int kDeleteQuestion = 13;

// Card rows edited on the sub-pages (the editor's double clicks on the card).
constexpr bool IsPhotoRow(int row) { return row == 1 || row == 4; }
constexpr bool IsClipRow(int row) { return row >= 7 && row <= 9; }
constexpr bool IsTextRow(int row) { return row >= 12 && row <= 18; }

// What the container and the photo page cut from "step2_1".
inline std::vector<PictureCut> Cuts()
{
    std::vector<PictureCut> cuts { { DataFolder::Screen, kPicture, kContainerFace },
                                   { DataFolder::Screen, kPicture, kPhotoFace } };
    AppendButtonCuts(cuts, kPicture, kTabs);
    AppendButtonCuts(cuts, kPicture, kPhotoButtons);
    return cuts;
}

}  // namespace step2_layout
