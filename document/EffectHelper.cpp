// The one place where a photo's colour effects reach the colour-effect library.
#include "document/EffectHelper.h"

#include "imaging/GvDib.h"
#include "pixtune/Pixtune.h"

#include <algorithm>

namespace {

enum class Use { Unused, Strength, Offset, LevelsBound, Posterise, Angle, Block };

// What each effect makes of p1 and p2.
struct EffectUse {
    Use p1;
    Use p2;
};

constexpr EffectUse kEffectUse[kEffectCount] = {
    { Use::Offset, Use::Strength },          // 0 brightness
    { Use::Unused, Use::Strength },          // 1 sharpen
    { Use::Unused, Use::Strength },          // 2 soften
    { Use::Unused, Use::Strength },          // 3 negative
    { Use::LevelsBound, Use::LevelsBound },  // 4 levels
    { Use::Unused, Use::Strength },          // 5 auto levels
    { Use::Unused, Use::Strength },          // 6 equalise
    { Use::Posterise, Use::Strength },       // 7 posterise
    { Use::Unused, Use::Strength },          // 8 emboss
    { Use::Angle, Use::Strength },           // 9 hue rotation
    { Use::Unused, Use::Strength },          // 10 sepia
    { Use::Unused, Use::Strength },          // 11 grey
    { Use::Block, Use::Strength },           // 12 mosaic
};

std::int32_t Checked(Use use, std::int32_t value)
{
    switch (use) {
    case Use::Unused: return 0;
    case Use::Strength: return std::clamp(value, 0, 255);
    case Use::Offset: return std::clamp(value, -255, 255);
    case Use::LevelsBound: return std::clamp(value, -255, 510);
    case Use::Posterise: return std::clamp(value, 2, 64);
    // 360 is one of the program's own choices and stays; other angles keep
    // their direction.
    case Use::Angle: return value >= 0 && value <= 360 ? value : (value % 360 + 360) % 360;
    case Use::Block: return std::clamp(value, 1, 64);
    }
    return 0;
}

}  // namespace

EffectSetting CheckedEffectSetting(int index, EffectSetting setting)
{
    if (index < 0 || index >= kEffectCount)
        return EffectSetting {};
    const EffectUse& use = kEffectUse[index];
    EffectSetting checked { setting.enabled != 0 ? 1 : 0, Checked(use.p1, setting.p1), Checked(use.p2, setting.p2) };
    // An entry switched off keeps the reset value 0 (below the smallest
    // posterise level and mosaic block), as the program writes it.
    if (checked.enabled == 0 && setting.p1 == 0)
        checked.p1 = 0;
    if (use.p1 == Use::LevelsBound && checked.p2 <= checked.p1)
        checked.enabled = 0;
    return checked;
}

void ResetEffectSettings(EffectSetting effects[kEffectCount])
{
    for (int i = 0; i < kEffectCount; ++i)
        effects[i] = EffectSetting {};
}

bool AnyEffectEnabled(const EffectSetting effects[kEffectCount])
{
    for (int i = 0; i < kEffectCount; ++i) {
        if (effects[i].enabled != 0)
            return true;
    }
    return false;
}

bool ApplyPhotoEffects(CGvDib* picture, const EffectSetting effects[kEffectCount])
{
    if (picture == nullptr || effects == nullptr || picture->IsEmptyImage() || picture->GetBitsPerPixel() != 24)
        return false;
    bool changed = false;
    for (int i = 0; i < kEffectCount; ++i) {
        if (effects[i].enabled == 0)
            continue;
        // The library's answer says nothing the picture does not already show.
        Pixtune(picture->GetBlock(), i, effects[i].p1, effects[i].p2);
        changed = true;
    }
    if (changed) {
        // The pixels changed behind the surface: its view has to resample all of it.
        picture->AddDirty(CGvRect(0, 0, picture->GetWidth(), picture->GetHeight()));
    }
    return true;
}
