/*
 * Checks a text block from its string to its box: splitting into lines, counting and measuring
 * characters, placing lines, and fitting the font to an imposed size. A block works in one of two
 * modes: at natural size the font decides the box, and after SetBox the font is searched until the
 * text fills it. Measurements can be read straight after construction or a setter, but coverage
 * exists only once Rasterise has run, and a change that affects the shape of the ink drops it
 * again. Text that cannot be drawn ends with no coverage and a zero size, not with an error;
 * running out of memory throws.
 */
#include <gtest/gtest.h>


#include "platform/core/MemoryException.h"
#include "platform/font/Font.h"
#include "TextfxTestSupport.h"

namespace {

// Hex escapes keep the bytes of the face name independent of the encoding this source is saved in.
const char kMsPMincho[] = "\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9";

// Hard-edged coverage: no smoothing, no softening, so the coverage is the glyph bitmap.
TextEffectSettings Plain(const char* face = "DejaVu Sans", int charset = 0, int size = 200)
{
    TextEffectSettings s = SettingsWithFace(face, charset, size);
    s.layout.smoothing = 0;
    return s;
}

// The font the block makes for a point size, made here independently.
std::unique_ptr<CFont> PointFont(const TextEffectSettings& s)
{
    LOGFONTA lf {};
    // The size is in tenths of a point, so 200 asks for a 20 point font. Fields not set here stay
    // zero through the empty initialiser.
    lf.lfHeight = s.font.size;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = s.font.charSet;
    std::memcpy(lf.lfFaceName, s.font.faceName, LF_FACESIZE);
    return CFont::CreatePointFontIndirect(lf);
}

}  // namespace

TEST(TextBlockSplit, LinesDropControlBytesAndCountCharacters)
{
    // A newline separates lines and does not end them, so a trailing one opens a further empty
    // line: "\n\n" makes three. Carriage returns and tabs vanish without counting as characters.
    struct Case {
        const char* text;
        std::vector<std::string> lines;
        std::vector<int> counts;
    } cases[] = {
        { "AB\nC", { "AB", "C" }, { 2, 1 } },
        { "AB\r\n", { "AB", "" }, { 2, 0 } },
        { "A\tB", { "AB" }, { 2 } },
        { "\n\n", { "", "", "" }, { 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        TextEffectSettings s = Plain();
        CTextBlock block(&s, c.text);
        // Must be an ASSERT: with a differing line count the loop below would index past the end
        // of the expected vectors.
        ASSERT_EQ(block.LineCount(), static_cast<int>(c.lines.size())) << c.text;
        for (int i = 0; i < block.LineCount(); ++i) {
            EXPECT_EQ(block.Line(i), c.lines[i]);
            EXPECT_EQ(block.CharCount(i), c.counts[i]);
        }
    }
}

TEST(TextBlockSplit, DoubleByteTextCountsByCharacterWhateverTheCharacterSet)
{
    const char* text = "\x93\xFA\x96\x7B";  // two double-byte characters
    TextEffectSettings japanese = Plain(kMsPMincho, 128);
    CTextBlock a(&japanese, text);
    EXPECT_EQ(a.CharCount(0), 2);
    TextEffectSettings western = Plain(kMsPMincho, 0);
    CTextBlock b(&western, text);
    EXPECT_EQ(b.CharCount(0), 2);

    // Each double-byte character is measured as one code lead x 256 + trail.
    auto font = PointFont(japanese);
    ABC first = font->GetCharABC(0x93FA);
    ABC last = font->GetCharABC(0x967B);
    // A line is measured from the start of its first ink to the end of its last, so the outer
    // bearings, A of the first character and C of the last, are taken off again. What remains is B
    // + C of the first plus A + B of the last. The casts keep the sum signed, as abcB is unsigned
    // while bearings can be negative.
    int expected = first.abcA + static_cast<int>(first.abcB) + first.abcC + last.abcA + static_cast<int>(last.abcB) + last.abcC
        - first.abcA - last.abcC;
    EXPECT_EQ(a.LineWidthOf(0), expected);
    EXPECT_EQ(a.FirstOffset(0), first.abcA);

    // Changing the character set keeps the count: the bytes are the texts' code page.
    TextFontSettings font0 = japanese.font;
    font0.charSet = 0;
    a.SetFontSettings(font0);
    EXPECT_EQ(a.CharCount(0), 2);
}

TEST(TextBlockSplit, LoneLeadByteAtALineEndIsOneCharacter)
{
    TextEffectSettings s = Plain(kMsPMincho, 128);
    // The lead byte has no trail byte here. It must not take the newline as its second half, which
    // would join the lines, nor read beyond the end of the string on the last line.
    CTextBlock block(&s, "A\x82\nB\x82");
    EXPECT_EQ(block.CharCount(0), 2);
    EXPECT_EQ(block.CharCount(1), 2);
    block.Rasterise();
    EXPECT_TRUE(block.HasCoverage());
}

TEST(TextBlockMeasure, EmptyTextHasNoBoxInBothModes)
{
    TextEffectSettings s = Plain();
    CTextBlock natural(&s, "");
    // An empty string has no lines at all, unlike "\n", which has two empty ones. A null pointer
    // is treated in the same way below, and an imposed box does not give such a block a size.
    EXPECT_EQ(natural.LineCount(), 0);
    natural.Rasterise();
    EXPECT_EQ(natural.GetSize().cx, 0);
    EXPECT_FALSE(natural.HasCoverage());
    CTextBlock fitted(&s, nullptr);
    fitted.SetBox(100, 50);
    fitted.Rasterise();
    EXPECT_EQ(fitted.GetSize().cx, 0);
    EXPECT_EQ(fitted.GetSize().cy, 0);
    EXPECT_FALSE(fitted.HasCoverage());
}

TEST(TextBlockMeasure, LineSpacingAddsBetweenLinesOnly)
{
    TextEffectSettings s = Plain();
    CTextBlock block(&s, "Ag\nAg");
    int height = block.Metrics().tmHeight;
    // The constant 2 is a border of one pixel on each side.
    EXPECT_EQ(block.GetSize().cy, 2 * height + 2);
    EXPECT_EQ(block.LinePitch(), height);
    block.SetLineSpacing(1000);
    // Spacing is in ten-thousandths of the font height and is added once for two lines. With a
    // height of 30, 1000 adds 3, making 60 + 3 + 2 = 65.
    EXPECT_EQ(block.GetSize().cy, 2 * height + MulDiv(height, 1000, 10000) + 2);

    block.SetVertical(1);
    // In vertical writing the lines stand side by side, so the same sum now gives the width.
    EXPECT_EQ(block.GetSize().cx, 2 * height + MulDiv(height, 1000, 10000) + 2);
}

TEST(TextBlockMeasure, CharacterSpacingWidensBetweenCharacters)
{
    TextEffectSettings s = Plain();
    CTextBlock block(&s, "ABCD");
    int plain = block.LineWidthOf(0);
    block.SetCharSpacing(5000);
    // Character spacing is relative to the widest character of the font, not to each character's
    // own width. Four characters have three gaps, and the ink must grow by just as much as the
    // measured width.
    int extra = MulDiv(block.Metrics().tmMaxCharWidth, 5000, 10000);
    EXPECT_EQ(block.LineWidthOf(0), plain + 3 * extra);
    block.Rasterise();
    InkBox ink = InkOf(*block.Coverage());
    EXPECT_EQ(ink.right - ink.left + 1, plain + 3 * extra);
}

TEST(TextBlockLayout, StraightInkStartsOnePixelIn)
{
    TextEffectSettings s = Plain("Liberation Serif", 0, 360);
    CTextBlock block(&s, "Hello\nWorld");
    block.Rasterise();
    ASSERT_TRUE(block.HasCoverage());
    const CByteBitmap& c = *block.Coverage();
    DumpForEye(c, "straight");
    InkBox ink = InkOf(c);
    // Since the outer bearings are not measured, the widest line runs from border to border: ink
    // starts in column 1 and ends in column Width() - 2. Vertically only bounds hold, because the
    // line height also includes room these letters may not use.
    EXPECT_EQ(ink.left, 1);
    EXPECT_EQ(ink.right, c.Width() - 2);
    EXPECT_GE(ink.top, 1);
    EXPECT_LE(ink.bottom, c.Height() - 2);
    for (int r = 0; r < c.Height(); ++r)
        for (int x = 0; x < c.Width(); ++x)
            ASSERT_TRUE(c.Row(r)[x] == 0 || c.Row(r)[x] == 255);
}

TEST(TextBlockLayout, AlignmentPlacesShortLines)
{
    TextEffectSettings s = Plain("Liberation Sans", 0, 300);
    s.layout.alignment = 2;
    CTextBlock right(&s, "Wide line\nab");
    right.Rasterise();
    const CByteBitmap& c = *right.Coverage();
    int pitch = right.LinePitch();
    // The second line occupies the bottom pitch of rows; its ink ends one pixel from the right.
    int lastInk = -1;
    // The range is one row more than the pitch to take in the border row at the bottom. TopDown
    // counts y from the top, whereas Row counts from the bottom.
    for (int y = c.Height() - 1 - pitch; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (TopDown(c, x, y))
                lastInk = std::max(lastInk, x);
    EXPECT_EQ(lastInk, c.Width() - 2);

    s.layout.alignment = 1;
    CTextBlock centre(&s, "Wide line\nab");
    centre.Rasterise();
    const CByteBitmap& d = *centre.Coverage();
    int first = d.Width(), last = -1;
    for (int y = d.Height() - 1 - pitch; y < d.Height(); ++y)
        for (int x = 0; x < d.Width(); ++x)
            if (TopDown(d, x, y)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    // The ink of the short line is centred only to within 2 pixels, which leaves room for
    // rounding.
    EXPECT_NEAR((first + last) / 2.0, d.Width() / 2.0, 2.0);

    // Alignments outside 0 to 2 are taken as the start.
    s.layout.alignment = 7;
    CTextBlock odd(&s, "Wide line\nab");
    odd.Rasterise();
    EXPECT_EQ(InkOf(*odd.Coverage()).left, 1);
}

TEST(TextBlockLayout, VerticalWritingPutsTheFirstLineRightmost)
{
    TextEffectSettings s = Plain(kMsPMincho, 128, 300);
    s.layout.vertical = 1;
    CTextBlock block(&s, "\x88\xEA\x88\xEA\x88\xEA\n\x81\x45");  // 一一一 / ・
    block.Rasterise();
    ASSERT_TRUE(block.HasCoverage());
    const CByteBitmap& c = *block.Coverage();
    DumpForEye(c, "vertical");
    EXPECT_GT(c.Height(), c.Width());
    // The long first column is on the right half, the one-character second column on the left.
    InkBox ink = InkOf(c);
    int pitch = block.LinePitch();
    int rightColumnRows = 0;
    // Each row counts at most once, thanks to the break, so the total is the number of rows with
    // ink in the rightmost column of text. A short column there would not reach half the height.
    for (int y = 0; y < c.Height(); ++y)
        for (int x = c.Width() - pitch; x < c.Width(); ++x)
            if (TopDown(c, x, y)) {
                ++rightColumnRows;
                break;
            }
    EXPECT_GT(rightColumnRows, c.Height() / 2);
    EXPECT_EQ(ink.top, 1);
}

TEST(TextBlockFit, OneLineFillsTheBoxExactly)
{
    TextEffectSettings s = Plain("Liberation Sans", 0, 0);
    CTextBlock block(&s, "Fitted");
    block.SetBox(240, 60);
    // SetBox alone switches the block to fitting; the point size of 0 given above is not used as a
    // size.
    EXPECT_EQ(block.Settings().font.fitToBox, 1);
    block.Rasterise();
    ASSERT_TRUE(block.HasCoverage());
    EXPECT_EQ(block.GetSize().cx, 240);
    EXPECT_EQ(block.GetSize().cy, 60);
    EXPECT_EQ(block.Coverage()->Width(), 240);
    EXPECT_EQ(block.Coverage()->Height(), 60);
    InkBox ink = InkOf(*block.Coverage());
    EXPECT_LE(ink.left, 2);
    EXPECT_GE(ink.right, 237);
    // The search leaves the font's point size in the settings.
    EXPECT_EQ(block.Settings().font.size, MulDiv(block.FontSize().cy * 10, 72, 96));
    EXPECT_GT(block.FontSize().cx, 0);

    block.SetText("Other");  // back to natural size until a box is imposed again
    EXPECT_EQ(block.Settings().font.fitToBox, 0);
    EXPECT_NE(block.GetSize().cx, 240);
}

TEST(TextBlockFit, MarginIsAddedAroundTheGlyphArea)
{
    TextEffectSettings s = Plain("Liberation Sans", 0, 0);
    s.text.softWidth = 3;
    CTextBlock block(&s, "Soft");
    block.SetBox(120, 50);
    block.Rasterise();
    ASSERT_TRUE(block.HasCoverage());
    // The margin covers both sides, twice the soft width, so the box of 120 x 50 leaves 114 x 44
    // for the glyphs. With a soft width of 5 the margin is 10, and 114 + 10 gives the 124 expected
    // below.
    EXPECT_EQ(block.EffectMargin(), 6);
    EXPECT_EQ(block.GetSize().cx, 120);
    EXPECT_EQ(block.Coverage()->Height(), 50);

    // Changing the soft width keeps the glyph area: the box changes with it.
    TextColourParams colour = s.text;
    colour.softWidth = 5;
    block.SetTextColour(colour);
    EXPECT_EQ(block.GetSize().cx, 124);
    EXPECT_FALSE(block.HasCoverage());
    colour.colour = 0xFF;
    // Coverage has to exist again before the colour is set, otherwise the last check could not
    // tell whether it was kept.
    block.Rasterise();
    block.SetTextColour(colour);  // only the colour: the coverage stays
    EXPECT_TRUE(block.HasCoverage());
}

TEST(TextBlockFit, AbsoluteShapeInsetsAreTakenAgainstTheBoxTheyWereGivenFor)
{
    TextEffectSettings s = Plain("Liberation Sans", 0, 0);
    CTextBlock block(&s, "Warp");
    block.SetBox(200, 100);
    // The last 0 marks the insets as pixels. 50 pixels of a box 200 wide are 50 x 10000 / 200 =
    // 2500; taken against the later width of 400 they would come to 1250.
    block.SetTrapezoidParams(TextTrapezoidParams { { 50, 0, 0, 0 }, { 0, 0, 0, 0 }, 0 });
    block.SetBox(400, 100);
    EXPECT_EQ(block.Settings().trapezoid.horizontal[0], 2500);
    // The arch takes its vertical pair first and the horizontal one second, the reverse of the
    // trapezoid. 100 pixels of 400 are again 2500, and a box width changed through the font
    // settings must convert them just as SetBox does.
    block.SetArchParams(TextArchParams { { 0, 0 }, { 100, 0 }, 0, 0 });
    TextFontSettings font = block.Settings().font;
    font.boxWidth = 800;
    block.SetFontSettings(font);
    EXPECT_EQ(block.Settings().arch.horizontal[0], 2500);
    EXPECT_EQ(block.Settings().arch.relative, 1);
}

TEST(TextBlockFit, BoxesTooSmallForTheMarginGiveNothing)
{
    TextEffectSettings s = Plain("Liberation Sans", 0, 0);
    s.text.softWidth = 10;
    CTextBlock block(&s, "X");
    // The margin is 2 x 10 = 20, more than the width of 15, so no glyph area is left. One unusable
    // side is enough to make both sizes 0.
    block.SetBox(15, 100);
    block.Rasterise();
    EXPECT_FALSE(block.HasCoverage());
    EXPECT_EQ(block.GetSize().cx, 0);
    block.SetBox(0, 10);
    EXPECT_EQ(block.GetSize().cy, 0);
}

TEST(TextBlockFit, LinesWithoutInkGiveNoCoverage)
{
    TextEffectSettings s = Plain("Liberation Sans", 0, 0);
    // Two empty lines have no width that a larger font could stretch to the box, so the search
    // must give up and not go on growing the font.
    CTextBlock block(&s, "\n");
    block.SetBox(100, 40);
    block.Rasterise();
    EXPECT_FALSE(block.HasCoverage());
    EXPECT_EQ(block.GetSize().cx, 0);
}

TEST(TextBlockGuards, FitAtRightAnglesEnds)
{
    // Rotation is in tenths of a degree: 90 and 270 degrees. The text then runs along the short
    // side of the box, and the search for a font must still come to an end.
    for (int rotation : { 900, 2700 }) {
        TextEffectSettings s = Plain("Liberation Sans", 0, 0);
        s.layout.rotation = static_cast<std::int16_t>(rotation);
        CTextBlock block(&s, "AB");
        block.SetBox(600, 40);
        block.Rasterise();  // ends (a hang meets the suite's time limit)
        ASSERT_TRUE(block.HasCoverage()) << rotation;
        EXPECT_EQ(block.GetSize().cx, 600);
    }
}

TEST(TextBlockGuards, NegativeSpacingMeasuresToNothing)
{
    TextEffectSettings s = Plain("Liberation Sans", 0, 200);
    // Each of the seven gaps takes back the width of the font's widest character, more than these
    // letters advance on average, so the line measures below zero. Both modes must treat that as
    // nothing to draw.
    s.layout.charSpacing = -10000;
    CTextBlock block(&s, "ABCDEFGH");
    block.Rasterise();
    EXPECT_FALSE(block.HasCoverage());
    EXPECT_EQ(block.GetSize().cx, 0);
    block.SetBox(200, 40);
    block.Rasterise();
    EXPECT_FALSE(block.HasCoverage());
}

TEST(TextBlockGuards, SingleCharacterLinesIgnoreCurves)
{
    TextEffectSettings s = Plain();
    CTextBlock straight(&s, "A\nB");
    CTextBlock arc(&s, "A\nB");
    // With one character on each line there is nothing to bend along a curve, so the block keeps
    // the straight layout and its size.
    arc.SetArc(true);
    EXPECT_TRUE(arc.SingleCharacters());
    EXPECT_EQ(arc.GetSize().cx, straight.GetSize().cx);
    EXPECT_EQ(arc.GetSize().cy, straight.GetSize().cy);
}

TEST(TextBlockFailure, MissingGlyphBitmapLeavesNoBox)
{
    TextEffectSettings s = Plain();
    CTextBlock block(&s, "Text");
    SetGlyphBitmapFailureForTesting(1);
    block.Rasterise();
    // The switch is set outside the block and would outlast it, so it is put back before any check
    // and later tests can draw again.
    SetGlyphBitmapFailureForTesting(0);
    EXPECT_FALSE(block.HasCoverage());
    EXPECT_EQ(block.GetSize().cx, 0);
}

TEST(TextBlockFailure, OutOfMemoryLeavesTheBlockWithoutCoverage)
{
    TextEffectSettings s = SettingsWithFace("DejaVu Sans", 0);
    s.text.softWidth = 2;  // anti-aliasing and softening: two coverage blocks
    CTextBlock block(&s, "Text");
    SetCoverageAllocationFailureForTesting(2);
    EXPECT_THROW(block.Rasterise(), CMemoryException);
    SetCoverageAllocationFailureForTesting(0);
    EXPECT_FALSE(block.HasCoverage());
    // The same block must recover once memory is available, so the throw may not leave it in a
    // half-built state.
    block.Rasterise();
    EXPECT_TRUE(block.HasCoverage());
}

TEST(TextBlockText, JoinsLinesWithTheChosenSeparator)
{
    TextEffectSettings s = Plain();
    CTextBlock block(&s, "one\r\ntwo\nthree");
    // The original separators are not kept: the input mixes both kinds, and the output uses one
    // throughout, "\r\n" for 1 and "\n" for 0.
    EXPECT_EQ(block.GetText(1), "one\r\ntwo\r\nthree");
    EXPECT_EQ(block.GetText(0), "one\ntwo\nthree");
}
