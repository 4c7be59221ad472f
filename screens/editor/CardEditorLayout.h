// The card editor: "card_bas" behind, tabs and buttons from "card_bot", the
// orientation picture ("card_w" or "card_h") round the card, the step title
// cut from the page's title picture, and the corners of the card's window.
#pragma once

#include "app/layouts/ScreenButton.h"

namespace card_editor_layout {

constexpr const char* kBackground = "card_bas";
constexpr const char* kStrip = "card_bot";
constexpr const char* kLandscapeFrame = "card_w";
constexpr const char* kPortraitFrame = "card_h";

constexpr int kStep1Tab = 1280;  // steps 1..4: 1280..1283
constexpr int kStepCount = 4;
constexpr int kQuit = 1381;
constexpr int kMainMenu = 1380;
constexpr int kStartOver = 1284;

// In the order the editor creates them.
constexpr ScreenButton kButtons[] = {
    { kStep1Tab, BTN_FLAG_RADIO, { 0, 39 }, MakeRect(0, 0, 90, 108), "Step 1 Photos" },
    { kStep1Tab + 1, BTN_FLAG_RADIO, { 0, 157 }, MakeRect(90, 0, 90, 108), "Step 2 Edit" },
    { kStep1Tab + 2, BTN_FLAG_RADIO, { 0, 275 }, MakeRect(0, 109, 90, 108), "Step 3 Frame" },
    { kStep1Tab + 3, BTN_FLAG_RADIO, { 0, 393 }, MakeRect(90, 109, 90, 108), "Step 4 Save Print" },
    { kQuit, BTN_FLAG_STANDARD, { 62, 530 }, MakeRect(0, 218, 200, 30), "Quit" },
    { kMainMenu, BTN_FLAG_STANDARD, { 182, 530 }, MakeRect(0, 249, 200, 30), "Main menu" },
    { kStartOver, BTN_FLAG_STANDARD | BTN_FLAG_DISABLED_FRAME, { 414, 537 }, MakeRect(0, 280, 180, 21),
      "Start over" },
};

// The orientation picture, drawn whole at (344, 80): a frame one pixel round
// the card's window of either orientation.
constexpr POINT kFrameAt { 344, 80 };
constexpr SIZE kFrameSize { 442, 442 };
constexpr POINT kLandscapeCard { 345, 169 };  // 440 x 264
constexpr POINT kPortraitCard { 433, 81 };    // 264 x 440
constexpr SIZE kLandscapeCardSize { 440, 264 };
constexpr SIZE kPortraitCardSize { 264, 440 };

// The step title: (0, 0)-(470, 60) of the page's title picture, at (330, 15).
constexpr RECT kTitleSource = MakeRect(0, 0, 470, 60);
constexpr POINT kTitleAt { 330, 15 };

// A step page: (0, 0)-(280, 500) of its picture at (50, 20).
constexpr RECT kPageSource = MakeRect(0, 0, 280, 500);
constexpr POINT kPageAt { 50, 20 };

constexpr UINT kLoadTimerMs = 1000;

inline std::vector<PictureCut> Cuts()
{
    std::vector<PictureCut> cuts {
        { DataFolder::Screen, kBackground, MakeRect(0, 0, kStageScreenSize.cx, kStageScreenSize.cy) },
        { DataFolder::Screen, kLandscapeFrame, MakeRect(0, 0, kFrameSize.cx, kFrameSize.cy) },
        { DataFolder::Screen, kPortraitFrame, MakeRect(0, 0, kFrameSize.cx, kFrameSize.cy) },
    };
    AppendButtonCuts(cuts, kStrip, kButtons);
    return cuts;
}

}  // namespace card_editor_layout
