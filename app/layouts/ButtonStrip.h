// How a picture button's frames lie side by side in its strip: normal, pressed,
// then latched and disabled when the creation flags ask for them. Shared by the
// button and by the data generator that draws the strips.
#pragma once

// Creation flags of a picture button.
constexpr int BTN_FLAG_STANDARD = 0x1;         // stored, no effect
constexpr int BTN_FLAG_DISABLED_FRAME = 0x2;   // the strip holds a disabled frame (last)
constexpr int BTN_FLAG_TOGGLE = 0x4;
constexpr int BTN_FLAG_RADIO = 0x8;
constexpr int BTN_FLAG_LATCHED_FRAME = 0x10;   // the strip holds a latched frame (third)
constexpr int BTN_FLAG_HOT_AREA = 0x1000;      // never drawn

constexpr int ButtonFrameCount(int flags)
{
    return 2 + ((flags & BTN_FLAG_DISABLED_FRAME) ? 1 : 0) + ((flags & BTN_FLAG_LATCHED_FRAME) ? 1 : 0);
}
