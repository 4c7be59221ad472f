// Colour effects of a photo: thirteen settings, one per effect of the colour-
// effect library, applied in index order to a freshly built picture. The
// settings are never applied twice to the same pixels; every caller rebuilds
// the picture from the unfiltered photo first, so effects never accumulate.
#pragma once

#include <cstdint>

class CGvDib;

constexpr int kEffectCount = 13;

// 12 bytes, the same in memory and in the saved-card file.
struct EffectSetting {
    std::int32_t enabled { 0 };  // 0 off; any other value counts as on
    std::int32_t p1 { 0 };
    std::int32_t p2 { 255 };
};
static_assert(sizeof(EffectSetting) == 12, "EffectSetting is stored as three 32-bit fields");

// A setting read from a file, brought into what the program itself can set:
// on is 1, each value inside the range its effect takes (brightness -255..255,
// levels bounds -255..510, posterise levels 2..64, hue angles 0..360 by turning
// whole circles, mosaic blocks 1..64, strengths 0..255, unused values 0; an
// entry that is off may keep the reset value 0), and levels whose upper bound
// is not above the lower one switched off. Settings the program wrote come
// back unchanged.
EffectSetting CheckedEffectSetting(int index, EffectSetting setting);

// All thirteen back to {0, 0, 255}.
void ResetEffectSettings(EffectSetting effects[kEffectCount]);
bool AnyEffectEnabled(const EffectSetting effects[kEffectCount]);

// Applies the enabled entries, in index order 0..12 with their p1 and p2, to
// the pixels of `picture` in place (a 24-bit image; other depths are refused).
// The picture's changed area covers the whole image afterwards, so a view of
// it is refreshed. False when the picture is missing, empty or not 24-bit.
bool ApplyPhotoEffects(CGvDib* picture, const EffectSetting effects[kEffectCount]);
