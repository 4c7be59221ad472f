// One picture button of a screen as its layout table gives it: the button's
// id, creation flags and place in its window, the strip its frames are cut
// from and the label the sample picture carries. The code and the data
// generator read the same rows, so a strip and its button cannot drift apart.
#pragma once

#include <span>
#include <vector>

#include "app/layouts/ButtonStrip.h"
#include "app/layouts/PictureCut.h"

// A stage screen's background is the whole picture, laid at (0, 0) of the main
// frame's working area, which it fills.
constexpr SIZE kStageScreenSize { 800, 567 };

struct ScreenButton {
    int id;
    int flags;          // BTN_FLAG_*
    POINT at;           // in the button's window
    RECT strip;         // in the strip picture
    const char* label;  // on the sample picture's frames
};

// The cuts of `buttons` from `picture` of the screen folder, appended to `cuts`.
inline void AppendButtonCuts(std::vector<PictureCut>& cuts, const char* picture, std::span<const ScreenButton> buttons)
{
    for (const ScreenButton& b : buttons)
        cuts.push_back({ DataFolder::Screen, picture, b.strip });
}

// A digit strip: digit d is the `size` rectangle at origin + d * step (x);
// the separator has a rectangle of its own.
struct DigitStrip {
    POINT origin;
    SIZE size;
    RECT separator;

    constexpr RECT Digit(int d) const { return MakeRect(origin.x + d * size.cx, origin.y, size.cx, size.cy); }
};

inline void AppendDigitCuts(std::vector<PictureCut>& cuts, const char* picture, const DigitStrip& digits)
{
    for (int d = 0; d < 10; ++d)
        cuts.push_back({ DataFolder::Screen, picture, digits.Digit(d) });
    cuts.push_back({ DataFolder::Screen, picture, digits.separator });
}
