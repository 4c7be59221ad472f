// The helper that applies a photo's enabled effects: index order, skipped
// entries, refused pictures, and a view that shows the result.
#include <QApplication>
#include <gtest/gtest.h>

#include "document/EffectHelper.h"
#include "imaging/GvDib24.h"
#include "imaging/GvDib32.h"
#include "pixtune/Pixtune.h"
#include "tests/document/CardFixtures.h"

namespace {

bool SamePixels(CGvDib24& a, CGvDib24& b)
{
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                return false;
    return true;
}

TEST(EffectHelper, AppliesEnabledEntriesInIndexOrder)
{
    std::unique_ptr<CGvDib24> picture(cardfix::Photo(9, 7, 40));
    std::unique_ptr<CGvDib24> forward(cardfix::Photo(9, 7, 40));
    std::unique_ptr<CGvDib24> backward(cardfix::Photo(9, 7, 40));
    EffectSetting effects[kEffectCount];
    effects[0] = EffectSetting { 1, 100, 255 };  // brighter
    effects[4] = EffectSetting { 2, 50, 205 };   // any non-zero value counts as on
    effects[7] = EffectSetting { 0, 4, 255 };    // off
    ASSERT_TRUE(ApplyPhotoEffects(picture.get(), effects));

    Pixtune(forward->GetBlock(), 0, 100, 255);
    Pixtune(forward->GetBlock(), 4, 50, 205);
    Pixtune(backward->GetBlock(), 4, 50, 205);
    Pixtune(backward->GetBlock(), 0, 100, 255);
    EXPECT_TRUE(SamePixels(*picture, *forward));
    EXPECT_FALSE(SamePixels(*picture, *backward));  // the order is visible
}

TEST(EffectHelper, NothingEnabledLeavesThePicture)
{
    std::unique_ptr<CGvDib24> picture(cardfix::Photo(5, 5, 41));
    std::unique_ptr<CGvDib24> copy(cardfix::Photo(5, 5, 41));
    EffectSetting effects[kEffectCount];
    EXPECT_FALSE(AnyEffectEnabled(effects));
    EXPECT_TRUE(ApplyPhotoEffects(picture.get(), effects));
    EXPECT_TRUE(SamePixels(*picture, *copy));
}

TEST(EffectHelper, RefusesWhatIsNotA24BitPicture)
{
    EffectSetting effects[kEffectCount];
    effects[11].enabled = 1;
    EXPECT_FALSE(ApplyPhotoEffects(nullptr, effects));
    CGvDib24 empty;
    EXPECT_FALSE(ApplyPhotoEffects(&empty, effects));
    std::unique_ptr<CGvDib32> clip(cardfix::Clip(4, 4, 0xFF102030u));
    EXPECT_FALSE(ApplyPhotoEffects(clip.get(), effects));
    EXPECT_EQ(clip->GetPixel(1, 1), 0xFF102030u);
}

TEST(EffectHelper, TheViewShowsTheFilteredPicture)
{
    std::unique_ptr<CGvDib24> picture(cardfix::Photo(20, 10, 42));
    picture->SetViewSize(10, 5);
    picture->UpdateView(1);
    picture->CommitDirty();
    EffectSetting effects[kEffectCount];
    effects[11] = EffectSetting { 1, 0, 255 };  // grey
    ASSERT_TRUE(ApplyPhotoEffects(picture.get(), effects));
    CGvDib* view = picture->GetDrawTarget();
    ASSERT_NE(view, picture.get());
    const std::uint32_t px = view->GetPixel(3, 2);
    EXPECT_EQ(px & 0xFF, (px >> 8) & 0xFF);
    EXPECT_EQ(px & 0xFF, (px >> 16) & 0xFF);
}

}  // namespace
