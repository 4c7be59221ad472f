// Effect text layer: the style's settings as the engine receives them (edge
// effects sized by the box, shapes switched one for another, the font part
// fitting the box), the leading-break rule, Relayout's box, bounded copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "imaging/GvEffectText.h"
#include "textfx/TextEffectRenderer.h"

namespace {

// Returns a copy, so settings taken before a change keep their old values.
TextEffectSettings Settings(const CGvEffectText& text)
{
    return text.GetRenderer().GetSettings();
}

CGvEffectTextStyle Style(const char* text, int w, int h)
{
    CGvEffectTextStyle style;
    // The bounded copy takes 1252 as the code page for finding character boundaries. The plain
    // strcpy for the face relies on the name being shorter than the field.
    GvCopyTextField(style.text, sizeof style.text, text, 1252);
    std::strcpy(style.face, "Liberation Sans");
    style.boxWidth = w;
    style.boxHeight = h;
    return style;
}

TEST(EffectTextStyle, TheFontPartFitsTheStylesBoxWithItsFaceAndFlags)
{
    CGvEffectText text;
    CGvEffectTextStyle style = Style("Card", 120, 40);
    style.bold = 1;
    style.charset = 0x180;  // only the low byte reaches the engine
    style.textColour = 0x123456;
    // ASSERT ends the test here if the style is refused, as the settings read afterwards would
    // mean nothing.
    ASSERT_TRUE(text.SetStyle(style));
    const TextEffectSettings s = Settings(text);
    EXPECT_EQ(s.font.fitToBox, 1);
    // 0x180 & 0xFF = 0x80.
    EXPECT_EQ(s.font.charSet, 0x80);
    EXPECT_EQ(s.font.bold, 1);
    EXPECT_STREQ(s.font.faceName, "Liberation Sans");
    EXPECT_EQ(s.text.colour, 0x123456u);
    EXPECT_EQ(s.text.softLevel, 6);
    EXPECT_EQ(s.font.boxWidth, 120);
    EXPECT_EQ(s.font.boxHeight, 40);
}

TEST(EffectTextStyle, EdgeEffectWidthsFollowTheBox)
{
    struct Case {
        int effect, w, h;
        std::uint32_t flag;  // 0: no effect set
        int width;           // outline offset, spread radius or relief offset
    };
    // The width is never larger than the height in these rows, and the effect fades as it shrinks.
    // An outline has offset 5 at 12, offset 2 at 8 and is dropped at 5. The soft shadow's step
    // lies exactly between 20 and 21.
    const Case cases[] = {
        { 1, 12, 12, TFX_OUTLINE, 5 },
        { 1, 8, 12, TFX_OUTLINE, 2 },
        { 1, 5, 50, 0, 0 },
        { 2, 21, 21, TFX_SOFT_SHADOW, 5 },
        { 2, 20, 40, TFX_SOFT_SHADOW, 2 },
        { 2, 10, 40, 0, 0 },
        { 3, 30, 30, TFX_RELIEF, 3 },
        { 3, 15, 30, TFX_RELIEF, 2 },
        { 3, 10, 30, 0, 0 },
        { 0, 100, 100, 0, 0 },
    };
    for (const Case& c : cases) {
        CGvEffectText text;
        CGvEffectTextStyle style = Style("Edge", c.w, c.h);
        style.edgeEffect = c.effect;
        style.effectColour = 0x0000FF;
        ASSERT_TRUE(text.SetStyle(style));
        const TextEffectSettings s = Settings(text);
        // Names the failing row in the message, since all rows share the same checks.
        const std::string where = std::to_string(c.effect) + " on " + std::to_string(c.w) + "x" + std::to_string(c.h);
        // A box too small for its effect has to leave every effect flag clear, not just set a
        // width of 0.
        EXPECT_EQ(s.flags & TFX_EFFECT_MASK, c.flag) << where;
        if (c.flag == TFX_OUTLINE) {
            EXPECT_EQ(s.outline.offsetX, c.width) << where;
            EXPECT_EQ(s.outline.offsetY, c.width) << where;
            EXPECT_EQ(s.outline.colour, 0x0000FFu) << where;
        } else if (c.flag == TFX_SOFT_SHADOW) {
            EXPECT_EQ(s.softShadow.spreadRadius, c.width) << where;
        } else if (c.flag == TFX_RELIEF) {
            EXPECT_EQ(s.relief.offsetX, c.width) << where;
            EXPECT_EQ(s.relief.strength, 20) << where;
            // The narrower relief also gets a smaller soft width, 1 instead of 3.
            EXPECT_EQ(s.relief.softWidth, c.width == 3 ? 3 : 1) << where;
        }
    }
}

TEST(EffectTextStyle, ANewColourOrBoxSetsTheWholeEdgeEffectAgain)
{
    CGvEffectText text;
    CGvEffectTextStyle style = Style("Edge", 200, 60);
    style.edgeEffect = 1;
    ASSERT_TRUE(text.SetStyle(style));
    // Resizing has to work out the outline again: the offset falls from the large value to 2 for a
    // width of 9.
    ASSERT_TRUE(text.SetBoxSize(9, 40));
    EXPECT_EQ(Settings(text).outline.offsetX, 2);
    ASSERT_TRUE(text.SetEffectColour(0x00FF00));
    EXPECT_EQ(Settings(text).outline.colour, 0x00FF00u);
    EXPECT_EQ(Settings(text).outline.offsetX, 2);  // still from the current box
    // Width 4 is too small for an outline, so the engine gets no effect. The style still remembers
    // the choice and the colour.
    ASSERT_TRUE(text.SetBoxSize(4, 40));
    EXPECT_EQ(Settings(text).flags & TFX_EFFECT_MASK, 0u);
    // Chosen while the box is too small to show it. The shadow appears only after the resize to 50
    // by 50, with the green that was set for the outline.
    ASSERT_TRUE(text.SetEdgeEffect(2));
    ASSERT_TRUE(text.SetBoxSize(50, 50));
    EXPECT_EQ(Settings(text).flags & TFX_EFFECT_MASK, TFX_SOFT_SHADOW);
    EXPECT_EQ(Settings(text).softShadow.colour, 0x00FF00u);
}

TEST(EffectTextStyle, AShapeReplacesTheOneBefore)
{
    struct Case {
        int shape;
        std::uint32_t flags;
    };
    // Trapezoid, arc and arch follow one another directly in several orders, so a flag left over
    // from the shape before would show. The zeros check that a shape can also be removed, after an
    // arc and after an arch.
    const Case order[] = { { 1, TFX_TRAPEZOID }, { 7, TFX_ARC }, { 5, TFX_ARCH }, { 3, TFX_TRAPEZOID },
                           { 8, TFX_ARC }, { 0, 0 }, { 6, TFX_ARCH }, { 0, 0 } };
    CGvEffectText text;
    ASSERT_TRUE(text.SetStyle(Style("Shape", 200, 60)));
    for (const Case& c : order) {
        ASSERT_TRUE(text.SetShapeEffect(c.shape));
        const TextEffectSettings s = Settings(text);
        // Comparing both masks together catches a warp left behind by a curve, or the other way
        // round.
        EXPECT_EQ(s.flags & (TFX_WARP_MASK | TFX_CURVE_MASK), c.flags) << c.shape;
        EXPECT_EQ(text.GetShapeEffect(), c.shape);
        EXPECT_EQ(s.font.fitToBox, 1) << c.shape;  // the font part follows every shape
        if (c.shape == 1) {
            EXPECT_EQ(s.trapezoid.vertical[2], 3000);
            EXPECT_EQ(s.trapezoid.vertical[3], 3000);
            // Shape 1 uses vertical insets only, and shape 3 horizontal ones only.
            EXPECT_EQ(s.trapezoid.horizontal[0], 0);
        } else if (c.shape == 3) {
            EXPECT_EQ(s.trapezoid.horizontal[0], 2500);
            // Shape 1 had set this to 3000, so the change to shape 3 must clear it.
            EXPECT_EQ(s.trapezoid.vertical[2], 0);
        } else if (c.shape == 5 || c.shape == 6) {
            EXPECT_EQ(s.arch.vertical[0], 2500);
            // Shapes 5 and 6 share their inset and differ in the variant. Shapes 7 and 8 likewise
            // share the angle and differ in direction.
            EXPECT_EQ(s.arch.variant, c.shape == 5 ? 1 : 0);
        } else if (c.shape == 7 || c.shape == 8) {
            EXPECT_EQ(s.arc.angle, 90);
            EXPECT_EQ(s.arc.direction, c.shape == 7 ? 1 : 0);
        }
    }
}

TEST(EffectTextStyle, ALeadingBreakReachesTheEngineBehindASpaceButTheTextStaysAsTyped)
{
    struct Case {
        const char* typed;
        const char* engine;
    };
    // A text beginning with a line feed or carriage return gets a space and a line feed in front.
    // A break at the end changes nothing.
    const Case cases[] = { { "\nX", " \n\nX" }, { "\r\nX", " \n\r\nX" }, { "X\n", "X\n" }, { "X", "X" } };
    for (const Case& c : cases) {
        CGvEffectText text;
        ASSERT_TRUE(text.SetStyle(Style(c.typed, 100, 60)));
        EXPECT_STREQ(text.GetText(), c.typed);
        EXPECT_EQ(text.EngineText(), c.engine);
        // The engine's lines drop the carriage return.
        std::string lines = c.engine;
        lines.erase(std::remove(lines.begin(), lines.end(), '\r'), lines.end());
        EXPECT_EQ(text.GetRenderer().MainBlock()->GetText(0), lines);
        // Setting the typed text again must start from the text itself. Starting from the engine's
        // string would add another space and break each time.
        ASSERT_TRUE(text.SetText(c.typed));
        EXPECT_STREQ(text.GetText(), c.typed);  // applying it again adds nothing
    }
    // A full field starting with a line feed: nothing is written past it.
    std::string full(1023, 'y');
    full[0] = '\n';
    CGvEffectText text;
    ASSERT_TRUE(text.SetText(full.c_str()));
    EXPECT_EQ(std::strlen(text.GetText()), 1023u);
    EXPECT_EQ(text.EngineText(), " \n" + full);
}

TEST(EffectTextStyle, RelayoutReadsTheExtentBackIntoTheBox)
{
    // Each edge effect takes a different share of the box, but the extent includes that share and
    // has to come back as 160 by 48.
    for (int edge : { 0, 1, 2, 3 }) {
        CGvEffectText text;
        CGvEffectTextStyle style = Style("Relayout", 160, 48);
        style.edgeEffect = edge;
        ASSERT_TRUE(text.SetStyle(style));
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(text.SetBoxSize(160, 48));
            // Relayout overwrites the style's box with the measured extent. If that were the size
            // of the text alone, the box would lose the effect's margin here.
            ASSERT_TRUE(text.Relayout());
            const SIZE extent = text.GetRenderer().GetExtent();
            EXPECT_EQ(text.GetStyle().boxWidth, extent.cx) << edge;
            EXPECT_EQ(text.GetStyle().boxHeight, extent.cy) << edge;
            EXPECT_EQ(extent.cx, 160) << edge;  // no drift from one resize to the next
            EXPECT_EQ(extent.cy, 48) << edge;
        }
    }
}

TEST(EffectTextStyle, LongTextsAndFacesAreCutAtACharacterBoundary)
{
    // 600 characters of two bytes each, longer than both the text and the face field.
    std::string wide;
    for (int i = 0; i < 600; ++i)
        wide += "\x82\xA0";
    CGvEffectText text;
    ASSERT_TRUE(text.SetFont(128, ("A" + wide).c_str()));
    // The single-byte A shifts the pairs by one: 1 + 15 * 2 = 31 bytes, which fills the field up
    // to its terminator.
    EXPECT_EQ(std::strlen(text.GetFace()), 31u);
    ASSERT_TRUE(text.SetText(wide.c_str()));
    // Of 1023 usable bytes only 1022 are kept, 511 whole pairs. Half a character at the end would
    // be a lead byte without its partner.
    EXPECT_EQ(std::strlen(text.GetText()), 1022u);
    ASSERT_TRUE(text.SetFont(128, wide.c_str()));
    // Without the A, 31 bytes would split a pair, so the cut falls back to 30.
    EXPECT_EQ(std::strlen(text.GetFace()), 30u);

    CGvEffectTextStyle full;
    full.charset = 128;
    // Both arrays are filled to the last byte, so a reader looking for the terminator would run
    // past them.
    std::memcpy(full.text, wide.data(), sizeof full.text);  // no terminator
    std::memcpy(full.face, wide.data(), sizeof full.face);
    CGvEffectTextStyle copy;
    // Assignment has to limit and terminate the fields itself. A plain byte copy would leave the
    // strlen calls below without an end.
    copy = full;
    EXPECT_EQ(std::strlen(copy.text), 1022u);
    EXPECT_EQ(std::strlen(copy.face), 30u);
    // A Western character set cuts the same bytes the same way: they are the texts' code page.
    full.charset = 0;
    copy = full;
    EXPECT_EQ(std::strlen(copy.text), 1022u);
}

}  // namespace
