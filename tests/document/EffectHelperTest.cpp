// The helper that applies a photo's enabled effects: index order, skipped
// entries, refused pictures, and a view that shows the result.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/EffectHelper.h"
#include "imaging/GvDib24.h"
#include "imaging/GvDib32.h"
#include "pixtune/Pixtune.h"
#include "tests/document/CardFixtures.h"

namespace {

// Compares over the size of the first picture only, so both must have the same size. Callers make
// them with the same dimensions.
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
    // Three equal pictures from the same seed: one goes through the helper, the other two through
    // the filters by hand in both orders.
    std::unique_ptr<CGvDib24> picture(cardfix::Photo(9, 7, 40));
    std::unique_ptr<CGvDib24> forward(cardfix::Photo(9, 7, 40));
    std::unique_ptr<CGvDib24> backward(cardfix::Photo(9, 7, 40));
    EffectSetting effects[kEffectCount];
    effects[0] = EffectSetting { 1, 100, 255 };  // brighter
    effects[4] = EffectSetting { 2, 50, 205 };   // any non-zero value counts as on
    // The parameters are set although the entry is off, so a helper that ignored the switch would
    // change the picture and fail the comparison.
    effects[7] = EffectSetting { 0, 4, 255 };    // off
    ASSERT_TRUE(ApplyPhotoEffects(picture.get(), effects));

    Pixtune(forward->GetBlock(), 0, 100, 255);
    Pixtune(forward->GetBlock(), 4, 50, 205);
    // The same two filters in reverse give different pixels. Without this check, the match with
    // the forward order would not prove that the order is kept.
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
    // True means that the picture was acceptable, not that anything was changed.
    EXPECT_TRUE(ApplyPhotoEffects(picture.get(), effects));
    EXPECT_TRUE(SamePixels(*picture, *copy));
}

TEST(EffectHelper, RefusesWhatIsNotA24BitPicture)
{
    EffectSetting effects[kEffectCount];
    // One entry is switched on so that the refusals come from the picture and not from having
    // nothing to do.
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
    // The half-size view is brought up to date before the effects run, so a helper that changed
    // only the picture would leave the old colours in it.
    picture->SetViewSize(10, 5);
    picture->UpdateView(1);
    picture->CommitDirty();
    EffectSetting effects[kEffectCount];
    effects[11] = EffectSetting { 1, 0, 255 };  // grey
    ASSERT_TRUE(ApplyPhotoEffects(picture.get(), effects));
    CGvDib* view = picture->GetDrawTarget();
    ASSERT_NE(view, picture.get());
    // Equal channels mean grey. The picture was coloured before: its pixel (6, 4), at the matching
    // place, had red 84, green 62 and blue 52.
    const std::uint32_t px = view->GetPixel(3, 2);
    EXPECT_EQ(px & 0xFF, (px >> 8) & 0xFF);
    EXPECT_EQ(px & 0xFF, (px >> 16) & 0xFF);
}

}  // namespace

namespace {

struct CheckCase {
    int index;
    EffectSetting stored;
    EffectSetting checked;
};

// The switch is compared as a number, not as on or off, so a stored 2 that should have become 1
// counts as a difference.
bool Same(const EffectSetting& a, const EffectSetting& b)
{
    return a.enabled == b.enabled && a.p1 == b.p1 && a.p2 == b.p2;
}

// Here the stored setting is also the expected one, so the third field of each case stays at its
// default. Among the angles, 360 must come back as 360 and not be reduced to 0.
TEST(EffectHelper, SettingsTheProgramWritesComeBackUnchanged)
{
    std::vector<CheckCase> own;
    for (int i = 0; i < kEffectCount; ++i)
        own.push_back({ i, EffectSetting { 0, 0, 255 }, {} });  // the reset value of every entry
    for (int i : { 1, 2, 3, 6, 10, 11 })
        own.push_back({ i, EffectSetting { 1, 0, 255 }, {} });
    own.push_back({ 12, EffectSetting { 1, 4, 255 }, {} });
    own.push_back({ 4, EffectSetting { 1, 50, 205 }, {} });
    own.push_back({ 4, EffectSetting { 1, -50, 305 }, {} });
    for (int angle : { 32, 64, 128, 192, 256, 360 })
        own.push_back({ 9, EffectSetting { 1, angle, 255 }, {} });
    own.push_back({ 9, EffectSetting { 0, 192, 255 }, {} });  // chosen once, switched off again
    for (const CheckCase& c : own) {
        SCOPED_TRACE(c.index);
        EXPECT_TRUE(Same(CheckedEffectSetting(c.index, c.stored), c.stored));
    }
}

TEST(EffectHelper, SettingsOutsideWhatTheProgramSetsAreBroughtBack)
{
    // The extremes of the type show that the checks do not overflow on the way.
    const std::int32_t lo = INT32_MIN, hi = INT32_MAX;
    // Most values are clamped to the limits of their entry, but angles wrap by whole turns: -90
    // becomes 270, 725 becomes 5, and INT32_MIN leaves a remainder of -128, which becomes 232. For
    // entry 4 both ends are clamped first and then compared. If the lower end is not below the
    // upper one, the entry is switched off but keeps the clamped numbers.
    const std::vector<CheckCase> cases = {
        { 0, { 1, hi, lo }, { 1, 255, 0 } },
        { 0, { -7, lo, hi }, { 1, -255, 255 } },    // any other value than 0 is on
        { 1, { 1, 99, 256 }, { 1, 0, 255 } },       // an unused value goes back to 0
        { 3, { 0, lo, -1 }, { 0, 0, 0 } },          // an entry that is off is checked too
        { 4, { 1, lo, hi }, { 1, -255, 510 } },
        { 4, { 1, hi, lo }, { 0, 510, -255 } },      // an empty input range switches levels off
        { 4, { 1, 100, 100 }, { 0, 100, 100 } },
        { 7, { 1, 0, 255 }, { 1, 2, 255 } },
        { 7, { 1, hi, 255 }, { 1, 64, 255 } },
        { 9, { 1, -90, 255 }, { 1, 270, 255 } },    // angles keep their direction
        { 9, { 1, 725, 255 }, { 1, 5, 255 } },
        { 9, { 1, lo, hi }, { 1, 232, 255 } },
        { 12, { 1, 0, 255 }, { 1, 1, 255 } },
        { 12, { 1, hi, lo }, { 1, 64, 0 } },
        { 12, { 0, 1000, 255 }, { 0, 64, 255 } },
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << ": " << c.stored.enabled << ", " << c.stored.p1 << ", "
                                        << c.stored.p2);
        const EffectSetting got = CheckedEffectSetting(c.index, c.stored);
        EXPECT_TRUE(Same(got, c.checked)) << got.enabled << ", " << got.p1 << ", " << got.p2;
    }
}

}  // namespace
