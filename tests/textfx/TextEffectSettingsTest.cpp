/*
 * Checks the arithmetic and the start values behind the effect settings: rounding and failure of
 * MulDiv, the defaults of a fresh record, and the conversion of shape insets from pixels to
 * ten-thousandths of the box. The conversion happens once per shape and is recorded in its
 * relative field. It waits until the box has a size.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/wintypes.h"
#include "textfx/TextEffectSettings.h"

TEST(MulDiv, RoundsHalfAwayFromZeroAndFailsWithMinusOne)
{
    // 15 / 2 = 7.5 becomes 8, and -7.5 becomes -8 in the next two lines.
    EXPECT_EQ(MulDiv(5, 3, 2), 8);
    EXPECT_EQ(MulDiv(-5, 3, 2), -8);
    EXPECT_EQ(MulDiv(5, 3, -2), -8);
    EXPECT_EQ(MulDiv(7, 10000, 3), 23333);
    // A zero divisor and an overflowing result both return -1. A caller cannot tell this from a
    // true result of -1.
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
    EXPECT_EQ(MulDiv(0x7FFFFFFF, 4, 2), -1);
    // The result would be 0x80000000, one more than the largest int.
    EXPECT_EQ(MulDiv(0x40000000, 4, 2), -1);
    // The product exceeds 32 bits although the result fits, so the multiplication needs a wider
    // type.
    EXPECT_EQ(MulDiv(0x7FFFFFFF, 2, 2), 0x7FFFFFFF);
}

TEST(TextEffectSettings, InitialisedRecordHasTheDefaults)
{
    TextEffectSettings s;
    // Filling the record with junk first exposes a checked field that the initialisation leaves
    // unset.
    std::memset(&s, 0xAB, sizeof s);
    InitTextEffectSettings(&s);
    EXPECT_EQ(s.flags, 0u);
    EXPECT_EQ(s.font.size, 200);
    EXPECT_EQ(s.font.charSet, 128);
    EXPECT_STREQ(s.font.faceName, "\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9");
    EXPECT_EQ(s.font.fitToBox, 0);
    EXPECT_EQ(s.layout.smoothing, 1);
    EXPECT_EQ(s.layout.rotation, 0);
    EXPECT_EQ(s.text.colour, 0u);
    EXPECT_EQ(s.outline.colour, 0x808080u);
    EXPECT_EQ(s.outline.offsetX, 2);
    EXPECT_EQ(s.outline.offsetY, 2);
    EXPECT_EQ(s.softShadow.colour, 255u);
    EXPECT_EQ(s.softShadow.spreadRadius, 2);
    EXPECT_EQ(s.relief.strength, 20);
    EXPECT_EQ(s.relief.softWidth, 3);
    EXPECT_EQ(s.relief.softLevel, 6);
    EXPECT_EQ(s.dropShadow.offsetX, 10);
    EXPECT_EQ(s.dropShadow.offsetY, 8);
    EXPECT_EQ(s.dropShadow.nearColour, 0u);
    EXPECT_EQ(s.circle.innerRatio, 6000);
    EXPECT_EQ(s.circle.outerSide, 1);
    EXPECT_EQ(s.arc.angle, 90);
    EXPECT_EQ(s.arc.direction, 1);
    EXPECT_EQ(s.trapezoid.horizontal[2], 3000);
    EXPECT_EQ(s.trapezoid.horizontal[3], 3000);
    EXPECT_EQ(s.trapezoid.vertical[0], 0);
    EXPECT_EQ(s.trapezoid.relative, 1);
    EXPECT_EQ(s.arch.vertical[0], 3000);
    EXPECT_EQ(s.arch.vertical[1], 3000);
    EXPECT_EQ(s.arch.horizontal[0], 0);
    EXPECT_EQ(s.arch.relative, 1);
    EXPECT_EQ(s.arch.variant, 0);
}

TEST(TextEffectSettings, AbsoluteInsetsAreConvertedOnceAgainstTheirBox)
{
    TextEffectSettings s;
    InitTextEffectSettings(&s);
    s.font.boxWidth = 200;
    s.font.boxHeight = 100;
    // The first values differ in axis: a trapezoid starts with its horizontal insets, an arch with
    // its vertical ones. So 50 of width 200 gives 2500 for both, 25 of height 100 gives 2500, and
    // 10 of 100 gives 1000.
    s.trapezoid = TextTrapezoidParams { { 50, 0, 0, 0 }, { 25, 0, 0, 0 }, 0 };
    s.arch = TextArchParams { { 10, 0 }, { 50, 0 }, 0, 0 };
    NormaliseShapeOffsets(&s);
    EXPECT_EQ(s.trapezoid.horizontal[0], 2500);
    EXPECT_EQ(s.trapezoid.vertical[0], 2500);
    EXPECT_EQ(s.trapezoid.relative, 1);
    EXPECT_EQ(s.arch.horizontal[0], 2500);
    EXPECT_EQ(s.arch.vertical[0], 1000);
    s.font.boxWidth = 50;
    // The relative field is now 1, so a new box width must not convert again. Otherwise 2500 would
    // be taken for pixels of a width of 50.
    NormaliseShapeOffsets(&s);
    EXPECT_EQ(s.trapezoid.horizontal[0], 2500);
    EXPECT_EQ(s.arch.horizontal[0], 2500);
}

TEST(TextEffectSettings, InsetsWaitForARealBoxAndSaturate)
{
    TextEffectSettings s;
    InitTextEffectSettings(&s);
    s.trapezoid = TextTrapezoidParams { { 50, 0, 0, 0 }, { 0, 0, 0, 0 }, 0 };
    NormaliseShapeOffsets(&s);  // box (0, 0): nothing to convert against
    EXPECT_EQ(s.trapezoid.horizontal[0], 50);
    // The field stays 0, so the inset still counts as pixels and is converted once a box is set.
    EXPECT_EQ(s.trapezoid.relative, 0);
    s.font.boxWidth = 5;
    s.font.boxHeight = 5;
    NormaliseShapeOffsets(&s);
    // 50 * 10000 / 5 = 100000 is limited to the largest 16-bit value.
    EXPECT_EQ(s.trapezoid.horizontal[0], 65535);  // 100000 does not fit; no wrap to 34464
}
