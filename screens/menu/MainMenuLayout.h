// The main menu ("menu_bas" behind, buttons from "menu_bot") and the card-kind
// popup: the face (0, 0)-(440, 540) of "menu_kat" at (325, 12) in the menu,
// its buttons cut from the same picture outside the face.
#pragma once

#include "app/layouts/ScreenButton.h"

namespace main_menu_layout {

constexpr const char* kBackground = "menu_bas";
constexpr const char* kStrip = "menu_bot";
constexpr const char* kPopupPicture = "menu_kat";

// The first five ids must stay consecutive, since ShowMenuButtons steps from kNewCard to
// kPrintWizard. Quit lies outside that range and so stays enabled.
constexpr int kNewCard = 1280;
constexpr int kOpenSaved = 1281;
constexpr int kImageLibrary = 1282;
constexpr int kClipManager = 1283;
constexpr int kPrintWizard = 1284;
constexpr int kQuit = 1381;

// The strips are stacked with one pixel between them, so row i starts at y = 64i: row 3, the clip
// manager, at 192.
constexpr ScreenButton kButtons[] = {
    { kNewCard, BTN_FLAG_STANDARD | BTN_FLAG_DISABLED_FRAME, { 0, 45 }, MakeRect(0, 0, 924, 63), "Make a new card" },
    { kOpenSaved, BTN_FLAG_STANDARD | BTN_FLAG_DISABLED_FRAME, { 0, 125 }, MakeRect(0, 64, 924, 63),
      "Open a saved card" },
    { kImageLibrary, BTN_FLAG_STANDARD | BTN_FLAG_DISABLED_FRAME, { 0, 250 }, MakeRect(0, 128, 924, 63),
      "Stored images" },
    { kClipManager, BTN_FLAG_STANDARD | BTN_FLAG_DISABLED_FRAME, { 0, 330 }, MakeRect(0, 192, 924, 63),
      "My clips and phrases" },
    { kPrintWizard, BTN_FLAG_STANDARD | BTN_FLAG_DISABLED_FRAME, { 0, 410 }, MakeRect(0, 256, 924, 63),
      "Print a sheet of cards" },
    { kQuit, BTN_FLAG_STANDARD, { 45, 492 }, MakeRect(0, 320, 134, 67), "Quit" },
};

constexpr RECT kPopupFace = MakeRect(0, 0, 440, 540);
constexpr POINT kPopupAt { 325, 12 };

// These values repeat menu ids: 1281 is Cancel here but kOpenSaved in the menu. An id has meaning
// only in the window that receives the message.
constexpr int kPopupOk = 1280;
constexpr int kPopupCancel = 1281;
// The kind is the distance from this id, so both must stay adjacent: 1283 - 1282 = 1.
constexpr int kKind0 = 1282;
constexpr int kKind1 = 1283;

// The face ends before x = 440 and y = 540, so strips starting at x = 441 or y = 541 stay clear of
// it.
constexpr ScreenButton kPopupButtons[] = {
    { kPopupOk, BTN_FLAG_STANDARD, { 45, 481 }, MakeRect(441, 0, 320, 40), "OK" },
    { kPopupCancel, BTN_FLAG_STANDARD, { 235, 481 }, MakeRect(441, 41, 320, 40), "Cancel" },
    { kKind0, BTN_FLAG_RADIO, { 32, 61 }, MakeRect(0, 541, 766, 183), "Greeting cards" },
    { kKind1, BTN_FLAG_RADIO, { 32, 271 }, MakeRect(0, 725, 766, 183), "Message cards" },
};

// Button rectangles come from the tables, so a button added there is included without a change
// here.
inline std::vector<PictureCut> Cuts()
{
    std::vector<PictureCut> cuts { { DataFolder::Screen, kBackground, MakeRect(0, 0, kStageScreenSize.cx, kStageScreenSize.cy) },
                                   { DataFolder::Screen, kPopupPicture, kPopupFace } };
    AppendButtonCuts(cuts, kStrip, kButtons);
    AppendButtonCuts(cuts, kPopupPicture, kPopupButtons);
    return cuts;
}

}  // namespace main_menu_layout
