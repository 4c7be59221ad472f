// The one place where a photo's colour effects reach the colour-effect library.
#include "document/EffectHelper.h"

#include "imaging/GvDib.h"
#include "pixtune/Pixtune.h"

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
