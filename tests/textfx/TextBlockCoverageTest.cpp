/*
 * Checks how a glyph bitmap becomes a coverage bitmap: placed in a larger box, spread, softened by
 * a window average, or smoothed along its stair steps. Apart from the edge level test, each test
 * draws pixels into a small bitmap by hand, passes it to BuildCoverage and compares Coverage()
 * with values worked out in integer arithmetic. Base() switches smoothing off, so a test sees one
 * effect at a time and turns on what it needs. Rows run from the bottom up: Row(r + 1) lies above
 * Row(r).
 */
#include <gtest/gtest.h>

#include "TextfxTestSupport.h"

namespace {

TextEffectSettings Base(int size = 200)
{
    TextEffectSettings s = SettingsWithFace("DejaVu Sans", 0, size);
    s.layout.smoothing = 0;
    return s;
}

std::unique_ptr<CByteBitmap> Glyph(int w, int h)
{
    return CByteBitmap::TryCreate(w, h);
}

}  // namespace

TEST(EdgeLevel, BendsTheAverageByTheLevel)
{
    // The sums passed below are average x 25, as a 5 x 5 window would collect them. Level 0 leaves
    // the average alone (128 stays 128), while the other levels bend it, and a full window need
    // not stay at 255: level 1 brings it down to 161.
    struct Case {
        int level;
        int half;  // window averaging 128
        int full;  // full window
    } cases[] = { { 0, 128, 255 }, { 6, 219, 246 }, { 1, 113, 161 }, { -6, 9, 255 } };
    for (const Case& c : cases) {
        double e = CTextBlock::EdgeExponent(c.level);
        EXPECT_EQ(CTextBlock::ApplyEdgeLevel(128 * 25, 25, 1, e), c.half) << c.level;
        EXPECT_EQ(CTextBlock::ApplyEdgeLevel(255 * 25, 25, 1, e), c.full) << c.level;
    }
    EXPECT_NEAR(CTextBlock::EdgeExponent(6), -4.84, 1e-9);
    // With 0 as the third argument the average no longer matters: a sum of 1 in 25 already gives
    // full ink, and only a sum of 0 stays empty.
    EXPECT_EQ(CTextBlock::ApplyEdgeLevel(1, 25, 0, 0), 255);
    EXPECT_EQ(CTextBlock::ApplyEdgeLevel(0, 25, 0, 0), 0);
}

TEST(Coverage, PlainGlyphIsCopiedIntoTheMiddleOfTheBox)
{
    TextEffectSettings s = Base();
    s.text.softWidth = 3;
    s.outline.softWidth = 0;
    CTextBlock text(&s, "x");
    CTextBlock outline(text, TFX_OUTLINE);  // softened by the outline's width, 0: a plain copy
    auto glyph = Glyph(7, 5);
    glyph->Row(0)[0] = 255;
    glyph->Row(4)[6] = 255;
    glyph->Row(2)[3] = 255;
    outline.BuildCoverage(*glyph);
    const CByteBitmap& c = *outline.Coverage();
    // The 7 x 5 glyph gains 3 pixels on each side, so source column x and row r land at x + 3 and
    // r + 3: the corner (6, 4) is expected at (9, 7). Counting the ink first shows that nothing
    // else was written.
    ASSERT_EQ(c.Width(), 13);
    ASSERT_EQ(c.Height(), 11);
    int ink = 0;
    for (int r = 0; r < c.Height(); ++r)
        for (int x = 0; x < c.Width(); ++x)
            ink += c.Row(r)[x] != 0;
    EXPECT_EQ(ink, 3);
    EXPECT_EQ(c.Row(3)[3], 255);
    EXPECT_EQ(c.Row(7)[9], 255);
    EXPECT_EQ(c.Row(5)[6], 255);
}

TEST(Coverage, SoftShadowSpreadGrowsInkByItsRadius)
{
    TextEffectSettings s = Base();
    s.softShadow.spreadRadius = 2;
    s.softShadow.softWidth = 0;
    CTextBlock text(&s, "x");
    CTextBlock shadow(text, TFX_SOFT_SHADOW);
    auto glyph = Glyph(9, 9);
    glyph->Row(4)[4] = 255;
    shadow.BuildCoverage(*glyph);
    const CByteBitmap& c = *shadow.Coverage();
    ASSERT_EQ(c.Width(), 13);  // margin 2 x radius
    for (int r = 0; r < c.Height(); ++r)
        for (int x = 0; x < c.Width(); ++x) {
            // The single pixel at (4, 4) moves by the margin of 2 to (6, 6) and grows into a solid
            // 5 x 5 square, columns and rows 4 to 8. The corners are filled too, so the spread is
            // square, not round.
            bool inside = std::abs(x - 6) <= 2 && std::abs(r - 6) <= 2;
            ASSERT_EQ(c.Row(r)[x], inside ? 255 : 0) << x << "," << r;
        }
}

TEST(Coverage, SofteningFadesTowardTheBoxBorder)
{
    TextEffectSettings s = Base();
    s.text.softWidth = 2;
    CTextBlock block(&s, "x");
    auto glyph = Glyph(10, 10);
    for (int r = 0; r < 10; ++r)
        std::fill_n(glyph->Row(r), 10, 255);
    block.BuildCoverage(*glyph);
    const CByteBitmap& c = *block.Coverage();
    ASSERT_EQ(c.Width(), 14);
    // The window is 2 x 2 + 1 = 5 pixels wide and the divisor stays 25 even where it hangs over
    // the box. At the corner it meets one ink pixel, 255 / 25 = 10; at column 2 it covers three
    // ink columns of five rows, 15 x 255 / 25 = 153.
    EXPECT_EQ(c.Row(0)[0], 255 * 1 / 25);
    EXPECT_EQ(c.Row(7)[2], 255 * 15 / 25);
    EXPECT_EQ(c.Row(7)[7], 255);
}

TEST(Coverage, SofteningCostDoesNotDependOnRadiusCorrectness)
{
    // Radii larger than the box: every window covers the whole input.
    TextEffectSettings s = Base();
    s.text.softWidth = 40;
    CTextBlock block(&s, "x");
    auto glyph = Glyph(4, 4);
    for (int r = 0; r < 4; ++r)
        std::fill_n(glyph->Row(r), 4, 255);
    block.BuildCoverage(*glyph);
    const CByteBitmap& c = *block.Coverage();
    // The window side is 2 x 40 + 1 = 81, and integer division applies: 255 x 16 = 4080 over 6561
    // comes to 0.
    EXPECT_EQ(c.Row(40)[40], 255 * 16 / (81 * 81));
    EXPECT_EQ(c.Row(0)[0], 0);
}

TEST(AntiAlias, StairStepGetsALinearRamp)
{
    TextEffectSettings s = Base(600);
    s.layout.smoothing = 1;
    CTextBlock block(&s, "x");
    int maxWidth = block.Metrics().tmMaxCharWidth;
    // The ramp below needs a step short enough to escape the cap. The step is 6 pixels long, and 6
    // - 1 = 5 must not exceed a tenth of the widest character, which is why the font is large
    // here.
    ASSERT_GE(maxWidth / 10, 5);
    auto glyph = Glyph(60, 10);
    // Row 3 holds ink from column 20; the row below reaches 6 pixels further left.
    for (int x = 20; x < 60; ++x)
        glyph->Row(3)[x] = 255;
    for (int x = 14; x < 60; ++x)
        glyph->Row(2)[x] = 255;
    block.BuildCoverage(*glyph);
    const CByteBitmap& c = *block.Coverage();
    // Six pixels fade over seven intervals, 255 - k * 255 / 7 with the division truncated: k = 1
    // gives 255 - 36 = 219, k = 6 gives 255 - 218 = 37.
    const int expected[] = { 219, 183, 146, 110, 73, 37 };
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(c.Row(3)[20 - k], expected[k - 1]) << k;
    EXPECT_EQ(c.Row(3)[13], 0);
    for (int x = 20; x < 60; ++x)
        ASSERT_EQ(c.Row(3)[x], 255);
}

TEST(AntiAlias, LongStepsAreCappedInProportionToTheFont)
{
    TextEffectSettings s = Base(300);
    s.layout.smoothing = 1;
    CTextBlock block(&s, "x");
    int maxWidth = block.Metrics().tmMaxCharWidth;
    int cap = maxWidth / 16;
    auto glyph = Glyph(120, 10);
    for (int x = 80; x < 120; ++x)
        glyph->Row(3)[x] = 255;
    for (int x = 10; x < 120; ++x)
        glyph->Row(2)[x] = 255;
    // The step is 80 - 10 = 70 pixels, and 69 must exceed the limit for the cap to apply. The ramp
    // then has cap + 1 pixels however long the step is: a cap of 4 would give 213, 170, 128, 85,
    // 43 and then 0.
    ASSERT_GT(69, maxWidth / 10);
    block.BuildCoverage(*glyph);
    const CByteBitmap& c = *block.Coverage();
    for (int k = 1; k <= cap + 1; ++k)
        EXPECT_EQ(c.Row(3)[80 - k], 255 - k * 255 / (cap + 2)) << k;
    EXPECT_EQ(c.Row(3)[80 - cap - 2], 0);
}

TEST(AntiAlias, DiagonalGetsQuarterBlends)
{
    TextEffectSettings s = Base();
    s.layout.smoothing = 1;
    CTextBlock block(&s, "x");
    auto glyph = Glyph(12, 12);
    for (int i = 1; i < 11; ++i)
        glyph->Row(i)[i] = 255;
    block.BuildCoverage(*glyph);
    const CByteBitmap& c = *block.Coverage();
    // The end pixels of the diagonal are left out because they have a neighbour on one side only.
    // A pixel beside the line touches two ink pixels among its four neighbours, so it gets 510 >>
    // 2 = 127.
    for (int i = 2; i < 10; ++i) {
        EXPECT_EQ(c.Row(i)[i], 255);
        EXPECT_EQ(c.Row(i)[i - 1], (255 + 255) >> 2) << i;
        EXPECT_EQ(c.Row(i)[i + 1], (255 + 255) >> 2) << i;
    }
    EXPECT_EQ(c.Row(8)[3], 0);
}

TEST(AntiAlias, ShapesWithoutStepsAndEmptyImagesAreUnchanged)
{
    TextEffectSettings s = Base();
    s.layout.smoothing = 1;
    CTextBlock block(&s, "x");
    auto glyph = Glyph(20, 12);
    for (int r = 3; r < 9; ++r)
        std::fill_n(glyph->Row(r) + 4, 10, 255);
    block.BuildCoverage(*glyph);
    const CByteBitmap& c = *block.Coverage();
    for (int r = 0; r < 12; ++r)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(c.Row(r)[x], glyph->Row(r)[x]) << x << "," << r;

    // The same block is used again, so ink left over from the rectangle would show up here.
    auto empty = Glyph(20, 12);
    block.BuildCoverage(*empty);
    EXPECT_TRUE(InkOf(*block.Coverage()).Empty());
}

TEST(AntiAlias, InkAtTheBordersStaysInside)
{
    TextEffectSettings s = Base();
    s.layout.smoothing = 1;
    CTextBlock block(&s, "x");
    auto glyph = Glyph(8, 8);
    for (int r = 0; r < 8; ++r)
        for (int x = 0; x < 8; ++x)
            glyph->Row(r)[x] = ((x + r) % 3 == 0 || r == 7 || x == 0) ? 255 : 0;
    // Ink touches all four borders, so the smoothing meets steps whose neighbours would lie
    // outside the bitmap. It may add grey to empty pixels but must not thin existing ink or
    // enlarge the box.
    block.BuildCoverage(*glyph);
    EXPECT_EQ(block.Coverage()->Width(), 8);
    for (int r = 0; r < 8; ++r)
        for (int x = 0; x < 8; ++x)
            if (glyph->Row(r)[x]) {
                ASSERT_EQ(block.Coverage()->Row(r)[x], 255);
            }
}
