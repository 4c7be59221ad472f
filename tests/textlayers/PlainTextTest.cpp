// Plain text layer: layout positions from ABC widths and kerning pairs,
// double-byte characters, measuring and fitting, the rendered image, bounded
// copies of texts and faces, and the code-page guard.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "imaging/GvText.h"
#include "imaging/GvTextLayout.h"
#include "platform/font/Font.h"

namespace {

// Expected widths are read from the font at run time, so no advance is hard-coded here. The
// kerning test first asserts that this family was really resolved, because a substitute face could
// have other pairs or none.
constexpr const char* kSerif = "Liberation Serif";
// Read as one number with the lead byte first, these two bytes are 0x82A0, the code that
// GetCharABC is asked for in the double-byte test.
constexpr const char* kHiraganaA = "\x82\xA0";  // あ in code page 932
constexpr const char* kHiraganaI = "\x82\xA2";  // い

// Fields not set here keep the defaults of CGvTextStyle. The tests lean on that: several look for
// ink of 0xFFFFFFFF without choosing a text colour, and expect the box to follow the text unless
// they switch fit on themselves.
CGvTextStyle Style(const char* text, int height, const char* face = kSerif, int charset = 0)
{
    CGvTextStyle style;
    // The code page decides where a text that is too long may be cut, so it has to match the
    // charset stored below.
    GvCopyTextField(style.text, sizeof style.text, text, CodePageForCharset(charset));
    GvCopyTextField(style.face, sizeof style.face, face, kAnsiCodePage);
    style.charHeight = height;
    style.charset = charset;
    return style;
}

// Gives the caller a font of its own to take expected metrics from. After a fitted layout pass
// text.GetStyle() and not the style handed in, because fitting changes the character size.
std::unique_ptr<CFont> FontOf(const CGvTextStyle& style)
{
    return GvCreateStyleFont(style);
}

// Distance from one character's origin to the next. A and C can be negative while B is unsigned,
// so the cast keeps the sum signed: A = -2, B = 10, C = -1 gives 7.
int Advance(const ABC& abc)
{
    return abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
}

TEST(PlainTextLayout, KerningPairMovesTheSecondCharacter)
{
    const CGvTextStyle style = Style("AV", 40);
    auto font = FontOf(style);
    ASSERT_EQ(font->GetResolvedFamily(), kSerif);
    // Stays 0 when the face has no such pair. The assertion after the loop then stops the test,
    // which would otherwise compare positions without any kerning in them.
    int kern = 0;
    for (const KERNINGPAIR& pair : font->GetKerningPairs())
        if (pair.wFirst == 'A' && pair.wSecond == 'V')
            kern = pair.iKernAmount;
    ASSERT_LT(kern, 0) << "the face has no kerning pair for AV";

    CGvText text;
    ASSERT_TRUE(text.SetStyle(style));
    const ABC a = font->GetCharABC('A'), v = font->GetCharABC('V');
    // A negative A width pushes the first character right by that amount so its overhang stays in
    // the box: A = -3 gives x = 3, while A = 2 gives 0.
    EXPECT_EQ(text.GetCharX(0), std::max(0, -a.abcA));
    EXPECT_EQ(text.GetCharX(1), text.GetCharX(0) + Advance(a) + kern);
    // The first line starts one row down, which is also where the extra 1 in the box height comes
    // from.
    EXPECT_EQ(text.GetCharY(0), 1);
    EXPECT_EQ(text.GetCharY(1), 1);
    // The box ends with the last advance, widened by a negative C width.
    const int end = text.GetCharX(1) + Advance(v) - std::min(v.abcC, 0);
    // With V at x = 25 and widths A = 0, B = 29, C = -1, the advance is 28 and end is 25 + 28 + 1
    // = 54, the right edge of the glyph's black part. The lower limit of 1 keeps the box from
    // having no width.
    EXPECT_EQ(text.GetStyle().boxWidth, std::max(1, end));

    // Without the pair the second character sits a whole advance further.
    CGvText plain;
    // The first letter is again A at the same height, so its advance can be reused from above. The
    // expectation needs a second letter that the face does not kern against A.
    ASSERT_TRUE(plain.SetStyle(Style("AX", 40)));
    EXPECT_EQ(plain.GetCharX(1), plain.GetCharX(0) + Advance(a));
}

TEST(PlainTextLayout, LinesAreOneCharacterHeightApartAndControlsTakeNoSpace)
{
    CGvText text;
    // Positions are indexed by byte offset, control characters included: a is 0, the tab 1, b 2,
    // the carriage return 3, the line feed 4 and c 5.
    ASSERT_TRUE(text.SetStyle(Style("a\tb\r\nc", 16)));
    auto font = FontOf(text.GetStyle());
    EXPECT_EQ(text.GetCharX(2), text.GetCharX(0) + Advance(font->GetCharABC('a')));  // the tab is skipped
    EXPECT_EQ(text.GetCharY(5), 1 + 16);
    // A new line begins at the left again and makes room for the overhang of its own first
    // character, not that of the line above.
    EXPECT_EQ(text.GetCharX(5), std::max(0, -font->GetCharABC('c').abcA));
    // h = 1 + lines x height
    EXPECT_EQ(text.GetStyle().boxHeight, 1 + 2 * 16);
}

TEST(PlainTextLayout, OneLineBoxIsOnePixelTallerThanTheLinePlusTheShadow)
{
    CGvText text;
    ASSERT_TRUE(text.SetStyle(Style("Card", 16)));
    EXPECT_EQ(text.GetStyle().boxHeight, 17);
    EXPECT_EQ(text.GetShadowOffset(), 0);
    // Kept before the shadow is switched on, because SetShadow changes the box the style reports.
    const int width = text.GetStyle().boxWidth;

    ASSERT_TRUE(text.SetShadow(1));
    // Integer division: an average width of 7 gives an offset of 1, and 3 would give 0. A zero
    // offset would let the comparisons below pass without any shadow, so it is ruled out first.
    const int offset = static_cast<int>(FontOf(text.GetStyle())->GetTextMetrics().tmAveCharWidth / 4);
    ASSERT_GT(offset, 0);
    EXPECT_EQ(text.GetShadowOffset(), offset);
    EXPECT_EQ(text.GetStyle().boxHeight, 17 + offset);
    EXPECT_EQ(text.GetStyle().boxWidth, width + offset);
}

TEST(PlainTextLayout, DoubleByteCharactersTakeTwoBytesWhateverTheFace)
{
    // Four bytes, two characters: the lead bytes are at offsets 0 and 2, the trail bytes at 1 and
    // 3.
    const std::string bytes = std::string(kHiraganaA) + kHiraganaI;
    CGvText japanese;
    ASSERT_TRUE(japanese.SetStyle(Style(bytes.c_str(), 24, "IPAPMincho", 128)));
    auto font = FontOf(japanese.GetStyle());
    // rfind with position 0 can match only at the start, so this is a prefix test. The resolved
    // family need not equal the requested name.
    ASSERT_EQ(font->GetResolvedFamily().rfind("IPA", 0), 0u) << font->GetResolvedFamily();
    const ABC a = font->GetCharABC(0x82A0);
    ASSERT_GT(Advance(a), 12);  // a full-width glyph, not a missing one
    EXPECT_EQ(japanese.GetCharX(2), japanese.GetCharX(0) + Advance(a));
    // A laid-out character on the first line has y = 1, so y = 0 in the check below tells an
    // offset without a character from one placed at x = 0.
    EXPECT_EQ(japanese.GetCharX(1), 0);  // trail byte: no character of its own
    EXPECT_EQ(japanese.GetCharY(1), 0);

    // In a Western face under character set 0 the same four bytes are still
    // two characters, drawn from a face that has them.
    CGvText western;
    ASSERT_TRUE(western.SetStyle(Style(bytes.c_str(), 24, kSerif, 0)));
    // The width comes from a font made with the Western style itself, so layout and font must
    // agree on the same replacement glyph.
    const ABC stood = FontOf(western.GetStyle())->GetCharABC(0x82A0);
    ASSERT_GT(Advance(stood), 12);
    EXPECT_EQ(western.GetCharX(2), western.GetCharX(0) + Advance(stood));
    EXPECT_EQ(western.GetCharX(1), 0);
    EXPECT_EQ(western.GetCharY(1), 0);
}

TEST(PlainTextLayout, ALeadByteAtTheEndIsOneCharacterAndNothingOlderIsRead)
{
    CGvText text;
    CGvTextStyle style = Style("", 24, "IPAPMincho", 128);
    // This overwrites the terminator that Style put at offset 0, so the string ends at byte 100
    // only if the rest of the field is zero.
    std::memset(style.text, 'W', 100);  // a longer text before
    ASSERT_TRUE(text.SetStyle(style));
    // The lead byte is followed directly by the terminator. A loop that took the terminator as its
    // trail byte would step to offset 3 and could go on into the W's of the longer text.
    ASSERT_TRUE(text.SetText("A\x82"));
    EXPECT_STREQ(text.GetText(), "A\x82");
    // The lone lead byte gets a position of its own at offset 1; offset 2 is the terminator and
    // gets none.
    EXPECT_GT(text.GetCharX(1), text.GetCharX(0));
    EXPECT_EQ(text.GetCharX(2), 0);
    EXPECT_EQ(text.GetCharY(2), 0);
    ASSERT_TRUE(text.Render());
}

TEST(PlainTextMeasure, SmallBoxesGrowToFiveAndEmptyTextsAreRefused)
{
    CGvText text;
    // The call reports failure because there is no text to lay out yet, but the size is still
    // raised from 3 to 5 and stored.
    EXPECT_FALSE(text.SetBoxSize(3, 3));
    EXPECT_EQ(text.GetStyle().boxWidth, 5);
    EXPECT_EQ(text.GetStyle().boxHeight, 5);
    EXPECT_FALSE(text.SetText(""));
    ASSERT_TRUE(text.SetText("kept"));
    // A refused text must leave the previous one in place, and the same goes for the face below,
    // which still has its default name.
    EXPECT_FALSE(text.SetText(nullptr));
    EXPECT_STREQ(text.GetText(), "kept");
    EXPECT_FALSE(text.SetFont(0, nullptr));
    EXPECT_STREQ(text.GetFace(), "Times New Roman");
}

TEST(PlainTextMeasure, FittingStartsInProportionAndShrinksUntilTheTextFits)
{
    // Each case strains the fit differently: two lines of unequal length, one letter in a wide
    // box, a long line in a narrow box, and a short word in a tall narrow box.
    struct Case {
        const char* text;
        int boxWidth, boxHeight;
    };
    const Case cases[] = {
        { "ABCDEFGHIJ\nabc", 200, 40 },
        { "W", 300, 30 },
        { "Wide wide wide text\nx", 90, 200 },
        { "tall", 20, 300 },
    };
    for (const Case& c : cases) {
        CGvText text;
        CGvTextStyle style = Style(c.text, 16);
        // With fit on, the box is the given value and the character size the result, so the 16
        // passed to Style is not what the text ends up with.
        style.fit = 1;
        style.boxWidth = c.boxWidth;
        style.boxHeight = c.boxHeight;
        ASSERT_TRUE(text.SetStyle(style)) << c.text;
        EXPECT_EQ(text.GetStyle().boxWidth, c.boxWidth) << c.text;  // the box stays
        EXPECT_EQ(text.GetStyle().boxHeight, c.boxHeight) << c.text;
        // Not exceeding the box is half of the requirement, since a tiny text would pass too. A
        // 200 x 40 box must therefore also be filled to 140 across or 28 down; multiplying by 10
        // and 7 keeps that comparison in whole numbers.
        EXPECT_LE(text.GetExtent().width, c.boxWidth) << c.text;
        EXPECT_LE(text.GetExtent().height, c.boxHeight) << c.text;
        // And it fills the box along at least one axis.
        EXPECT_TRUE(text.GetExtent().width * 10 >= c.boxWidth * 7 || text.GetExtent().height * 10 >= c.boxHeight * 7)
            << c.text << " " << text.GetExtent().width << " x " << text.GetExtent().height;
    }
}

TEST(PlainTextMeasure, TwoLinesOfTenStartAtTwentyByTwenty)
{
    CGvText text;
    CGvTextStyle style = Style("ABCDEFGHIJ\nabc", 16);
    style.fit = 1;
    style.boxWidth = 200;
    style.boxHeight = 40;
    ASSERT_TRUE(text.SetStyle(style));
    // 40 / 2 lines gives a height of 20; the layout is 1 + 2 x 20 = 41 high,
    // so the proportional step already asks for 40 x 20 / 41 = 19.
    EXPECT_LE(text.GetStyle().charHeight, 19);
    // The lower bound catches a fit that shrinks too far: at 15 the layout is 1 + 2 x 15 = 31 rows
    // high, already well short of the 40 available.
    EXPECT_GE(text.GetStyle().charHeight, 15);
}

TEST(PlainTextMeasure, LineFeedsOnlyGetACharacterSizeWithoutDividingByZero)
{
    // None of these texts holds a character that takes up a column, so a starting width found by
    // dividing the box width by the longest line would have zero as its divisor.
    for (const char* only : { "\n\n", "\r\n", "\t" }) {
        CGvText text;
        CGvTextStyle style = Style(only, 16);
        style.fit = 1;
        style.boxWidth = 100;
        style.boxHeight = 60;
        EXPECT_TRUE(text.SetStyle(style));
        EXPECT_GE(text.GetStyle().charWidth, 1);
        EXPECT_GE(text.GetStyle().charHeight, 1);
        EXPECT_LE(text.GetExtent().height, 60);
        EXPECT_TRUE(text.Render());
    }
}

// Bounding box of the pixels equal to `value` (B, G, R, A as 0xAARRGGBB).
struct Box {
    // The edges are inclusive and start inverted, so the first match sets all four through min and
    // max. With no match they stay meaningless, which is why callers check count first.
    int left { INT_MAX }, top { INT_MAX }, right { -1 }, bottom { -1 };
    int count { 0 };
};

// Compares the whole 32-bit value, alpha included, so a partly transparent or blended pixel of
// nearly the same colour is not counted.
Box PixelsOf(CGvDib32& image, std::uint32_t value)
{
    Box box;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetPixel(x, y) == value) {
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
    return box;
}

TEST(PlainTextRender, TextAndShadowAreOpaqueInTheirColoursAndTheRestTransparent)
{
    struct Case {
        std::uint32_t text, shadow;
    };
    // Black shows that ink of value 0 is still opaque and distinct from a transparent pixel. Its
    // shadow differs by one bit, and the last pair has equal colours.
    for (const Case& c : { Case { 0x000000, 0x000001 }, Case { 0xFF2010, 0x102030 }, Case { 0x00FF00, 0x00FF00 } }) {
        CGvText layer;
        CGvTextStyle style = Style("Ax\nWa", 40);
        style.shadow = 1;
        style.textColour = c.text;
        style.shadowColour = c.shadow;
        ASSERT_TRUE(layer.SetStyle(style));
        ASSERT_TRUE(layer.Render());
        CGvDib32& image = layer.GetImage();
        ASSERT_EQ(image.GetWidth(), layer.GetStyle().boxWidth);
        ASSERT_EQ(image.GetHeight(), layer.GetStyle().boxHeight);
        const std::uint32_t ink = 0xFF000000u | c.text, shade = 0xFF000000u | c.shadow;
        int others = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                const std::uint32_t p = image.GetPixel(x, y);
                // Adds 1 for a pixel that is neither transparent nor exactly one of the two
                // colours. A sum of 0 therefore also rules out smoothed edges.
                others += p != 0 && p != ink && p != shade;
            }
        EXPECT_EQ(others, 0);
        const Box text = PixelsOf(image, ink);
        ASSERT_GT(text.count, 50);
        // With equal colours both boxes would enclose text and shadow together, so the offset
        // could not be measured.
        if (c.text == c.shadow)
            continue;
        const Box shadow = PixelsOf(image, shade);
        ASSERT_GT(shadow.count, 0);
        // The shadow is the text moved by the offset; the text covers its top left.
        const int o = layer.GetShadowOffset();
        EXPECT_EQ(shadow.right, text.right + o);
        EXPECT_EQ(shadow.bottom, text.bottom + o);
        EXPECT_GT(shadow.left, text.left);
    }
}

TEST(PlainTextRender, JapaneseInAWesternFaceIsDrawnFromAFaceThatHasIt)
{
    // "Hi 日本": the kanji are drawn in their cells, not as single-byte garbage.
    CGvText text;
    // H, i and the space take offsets 0 to 2; the kanji start at offsets 3 and 5.
    ASSERT_TRUE(text.SetStyle(Style("Hi \x93\xFA\x96\x7B", 40, kSerif, 0)));
    ASSERT_TRUE(text.Render());
    CGvDib32& image = text.GetImage();
    for (int i : { 3, 5 }) {
        // The first kanji's cell ends where the second begins; the last one has no successor, so
        // the image edge closes it.
        const int right = i == 3 ? text.GetCharX(5) : image.GetWidth();
        int ink = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = text.GetCharX(i); x < right; ++x)
                ink += image.GetPixel(x, y) == 0xFFFFFFFFu;
        EXPECT_GT(ink, 60) << i;
    }
    EXPECT_EQ(text.GetCharX(4), 0);  // trail bytes hold no character
    EXPECT_EQ(text.GetCharX(6), 0);
}

// Rows of the image in which every pixel from `left` to `right` (exclusive) is ink.
std::vector<int> FullRows(CGvDib32& image, int left, int right)
{
    // Rows are added from top to bottom, so the result is sorted. The underline test relies on
    // this for front, back and the comparison with a sorted list.
    std::vector<int> rows;
    for (int y = 0; y < image.GetHeight(); ++y) {
        // Starts true and is cleared by the first gap, so an empty column range would report each
        // row as full; the caller must pass left < right.
        bool full = true;
        for (int x = left; x < right && full; ++x)
            full = image.GetPixel(x, y) == 0xFFFFFFFFu;
        if (full)
            rows.push_back(y);
    }
    return rows;
}

TEST(PlainTextRender, UnderlineAndStrikeoutAreRowsAcrossTheText)
{
    struct Case {
        BYTE underline, strikeout;
    };
    std::vector<int> underlineRows, strikeoutRows;
    int baseline = 0, cellBottom = 0, xTop = 0;
    // The order matters: the last case is compared with the rows gathered by the second and third.
    // The metrics kept outside the loop come from the last pass, which is fine as face and height
    // never change.
    for (const Case c : { Case { 0, 0 }, Case { 1, 0 }, Case { 0, 1 }, Case { 1, 1 } }) {
        CGvTextStyle style = Style("HHxx", 60);
        style.underline = c.underline;
        style.strikeout = c.strikeout;
        CGvText text;
        ASSERT_TRUE(text.SetStyle(style));
        ASSERT_TRUE(text.Render());
        auto font = FontOf(text.GetStyle());
        const TEXTMETRICA& tm = font->GetTextMetrics();
        // The character cell starts at y = 1, so that row is added to the ascent and to the cell
        // height.
        baseline = 1 + tm.tmAscent, cellBottom = 1 + tm.tmHeight;
        const int right = text.GetCharX(3) + Advance(font->GetCharABC('x'));
        const std::vector<int> rows = FullRows(text.GetImage(), text.GetCharX(0), right);
        if (!c.underline && !c.strikeout) {
            EXPECT_TRUE(rows.empty());  // the letters alone never span the text
            // Used for its top alone. The search covers the columns of the two x's and stops at
            // their first inked row, because the taller H's would give the wrong height.
            Box x;
            for (int y = 0; y < text.GetImage().GetHeight() && x.top == INT_MAX; ++y)
                for (int col = text.GetCharX(2); col < right; ++col)
                    if (text.GetImage().GetPixel(col, y) == 0xFFFFFFFFu)
                        x.top = y;
            xTop = x.top;
        } else if (c.underline && !c.strikeout) {
            underlineRows = rows;
        } else if (!c.underline) {
            strikeoutRows = rows;
        } else {
            // Joining and sorting the two lists gives the expected rows as long as the bands do
            // not overlap; a shared row would appear twice here but once in the image.
            std::vector<int> both = underlineRows;
            both.insert(both.end(), strikeoutRows.begin(), strikeoutRows.end());
            std::sort(both.begin(), both.end());
            EXPECT_EQ(rows, both);
        }
    }
    // front and back below are undefined on an empty vector, so both lists must hold something
    // first.
    ASSERT_FALSE(underlineRows.empty());
    ASSERT_FALSE(strikeoutRows.empty());
    // Rows 52 to 54 span 54 - 52 + 1 = 3 and the list holds 3 entries; a gap would make the span
    // larger than the count.
    for (const std::vector<int>* rows : { &underlineRows, &strikeoutRows })
        EXPECT_EQ(rows->back() - rows->front() + 1, static_cast<int>(rows->size()));  // one band
    // The underline lies below the baseline inside the cell; the strikeout
    // crosses the x-height, above the baseline.
    EXPECT_GE(underlineRows.front(), baseline);
    EXPECT_LT(underlineRows.back(), cellBottom);
    EXPECT_GT(strikeoutRows.front(), xTop);
    EXPECT_LT(strikeoutRows.back(), baseline);
    // A fourteenth of 60 is about 4.3, so 6 leaves some room for rounding.
    EXPECT_LE(underlineRows.size(), 6u);  // a line, not a bar: about a fourteenth of the em at most
}

TEST(PlainTextRender, TheFirstCharacterKeepsItsLeftOverhangInsideTheBox)
{
    // An italic f leans out to the left of its cell in this face.
    CGvTextStyle style = Style("fff", 60);
    style.italic = 1;
    auto font = FontOf(style);
    const ABC f = font->GetCharABC('f');
    CGvText text;
    ASSERT_TRUE(text.SetStyle(style));
    // If A is -9 the origin moves to x = 9 and the ink starts at 9 - 9 = 0. The ink check below
    // allows 2 pixels of difference from that edge.
    EXPECT_EQ(text.GetCharX(0), std::max(0, -f.abcA));
    ASSERT_TRUE(text.Render());
    const Box ink = PixelsOf(text.GetImage(), 0xFFFFFFFFu);
    ASSERT_GT(ink.count, 0);
    EXPECT_GE(ink.left, 0);
    EXPECT_LE(ink.left, 2);
    // The right edge of the ink is inclusive, so it has to be strictly less than the width.
    EXPECT_LT(ink.right, text.GetImage().GetWidth());
}

// Bounded copies ----------------------------------------------------------------

std::string Repeat(const std::string& unit, std::size_t times)
{
    // Takes a string as its unit because the fill constructor of std::string can repeat just a
    // single byte, not a two-byte character.
    std::string s;
    for (std::size_t i = 0; i < times; ++i)
        s += unit;
    return s;
}

TEST(TextFields, LongTextsAndFacesAreCutAtACharacterBoundary)
{
    // field is the size of the destination with its terminator; kept is the expected number of
    // bytes before the terminator.
    struct Case {
        std::string text;
        int codePage;
        std::size_t field;
        std::size_t kept;
    };
    const std::string wide = Repeat(kHiraganaA, 600);  // 1200 bytes
    // A field of 1024 has room for 1023 bytes. Two-byte characters fill 511 x 2 = 1022 of them,
    // and the last byte stays unused rather than holding half a character; one leading x shifts
    // the pairs so that 1023 fit. In a field of 32 the same sum gives 30 and 31.
    const Case cases[] = {
        { std::string(1100, 'x'), 932, 1024, 1023 },
        { wide, 932, 1024, 1022 },               // 511 whole characters
        { "x" + wide, 932, 1024, 1023 },         // x and 511 characters
        { wide, 1252, 1024, 1023 },              // single bytes under 1252
        { Repeat(kHiraganaI, 20), 932, 32, 30 }, // a face name
        { "A" + Repeat(kHiraganaI, 20), 932, 32, 31 },
        { std::string(31, 'f'), 932, 32, 31 },
        { "ab\x82", 932, 32, 3 },                // a lone lead byte at the end stays
    };
    for (const Case& c : cases) {
        // Eight marker bytes follow the field to show an overrun, and the field itself is filled
        // with them so that a terminator which was never written is noticed.
        std::string field(c.field + 8, '#');
        EXPECT_EQ(GvCopyTextField(field.data(), c.field, c.text.c_str(), c.codePage), c.kept);
        EXPECT_EQ(field.compare(0, c.kept, c.text, 0, c.kept), 0);
        EXPECT_EQ(field[c.kept], '\0');
        EXPECT_EQ(field.substr(c.field), std::string(8, '#'));  // nothing past the field
    }
}

TEST(TextFields, PlainTextSettersAndStyleCopiesKeepWholeCharacters)
{
    const std::string wide = "x" + Repeat(kHiraganaA, 600);
    CGvText text;
    // The character set must come first: the lengths expected below depend on the text being cut
    // in code page 932.
    text.SetFont(128, "IPAPMincho");  // no text yet to measure
    ASSERT_TRUE(text.SetText(wide.c_str()));
    EXPECT_EQ(std::strlen(text.GetText()), 1023u);
    // Skipping the leading x leaves nothing but pairs, so one byte less is kept than above.
    ASSERT_TRUE(text.SetText(wide.c_str() + 1));
    EXPECT_EQ(std::strlen(text.GetText()), 1022u);

    const std::string face = Repeat(kHiraganaI, 20);
    ASSERT_TRUE(text.SetFont(128, face.c_str()));
    EXPECT_EQ(std::strlen(text.GetFace()), 30u);

    // A style filled to the last byte is copied as strings, cut the same way.
    CGvTextStyle full;
    full.charset = 128;
    // Fills the field without a terminator; the source is long enough to be read this far.
    // CopyFrom therefore cannot look for an end beyond the field and has to stop at its size.
    std::memcpy(full.text, wide.c_str() + 1, sizeof full.text);
    std::memcpy(full.face, face.c_str(), sizeof full.face);
    CGvTextStyle copy;
    copy.CopyFrom(full);
    EXPECT_EQ(std::strlen(copy.text), 1022u);
    EXPECT_EQ(std::strlen(copy.face), 30u);
}

TEST(CodePageGuard, EachCharacterSetReadsInItsOwnCodePageAndNestedGuardsRestore)
{
    EXPECT_EQ(GetMultibyteCodePage(), kAnsiCodePage);
    {
        // The inner scope sets when this guard ends; the check after the closing brace needs it
        // destroyed by then.
        CGvCodePageGuard western(0);
        EXPECT_EQ(western.CodePage(), 1252);
        EXPECT_EQ(GetMultibyteCodePage(), 1252);
        // Each inner guard ends with its pass, so the next one starts from 1252 again and the
        // nesting is never deeper than two.
        for (auto [charset, codePage] : { std::pair { 128, 932 }, { 129, 949 }, { 134, 936 }, { 136, 950 } }) {
            CGvCodePageGuard inner(charset);
            EXPECT_EQ(GetMultibyteCodePage(), codePage);
        }
        EXPECT_EQ(GetMultibyteCodePage(), 1252);  // not the ANSI page
        CGvText text;
        text.SetFont(128, "IPAPMincho");
        ASSERT_TRUE(text.SetText(kHiraganaA));
        // Working on a text of character set 128 must leave the caller's code page as it was, even
        // when that page differs from both 932 and the page at the start.
        EXPECT_EQ(GetMultibyteCodePage(), 1252);
    }
    EXPECT_EQ(GetMultibyteCodePage(), kAnsiCodePage);
}

}  // namespace
