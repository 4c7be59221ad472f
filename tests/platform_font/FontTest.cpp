/*
 * Creates fonts by Windows face name and checks their metrics, kerning, outlines and drawn pixels.
 * Text is drawn into a zeroed Canvas, whose Ink box is compared with the measured widths and
 * reference points, so measuring and drawing have to agree. Expected names and sizes depend on the
 * installed faces: the tests need the IPA, Liberation and DejaVu families.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/font/Font.h"

namespace {

// The face name in the bytes of code page 932, as the font calls expect it, not in UTF-8.
const char kMsPMincho[] = "\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9";

// Puts the values that the tests vary first and fixes the rest. Escapement is in tenths of a
// degree; a negative height asks for the em height and a positive one for the cell height.
std::unique_ptr<CFont> Make(const char* face, int height, int width = 0, int escapement = 0, int charset = 0, int weight = 400)
{
    auto font = CFont::CreateFont(height, width, escapement, 0, weight, 0, 0, 0, static_cast<BYTE>(charset),
        OUT_TT_ONLY_PRECIS, CLIP_STROKE_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, face);
    EXPECT_TRUE(font);
    return font;
}

struct Canvas {
    int width;
    int height;
    std::vector<BYTE> pixels;
    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}
    // The view points into pixels, so the canvas must outlive each use of it.
    CBitmap8View View() { return CBitmap8View { pixels.data(), width, height, width, false }; }
    struct Box {
        int left, top, right, bottom;  // inclusive; left > right when empty
    };
    Box Ink() const
    {
        // Starts inside out, so the first inked pixel sets all four sides. With no ink the box
        // stays that way, which marks it as empty.
        Box box { width, height, -1, -1 };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (pixels[y * width + x]) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    }
};

}  // namespace

TEST(Font, WindowsFaceNamesResolveToInstalledFacesOfTheirScript)
{
    EXPECT_EQ(Make(kMsPMincho, -20, 0, 0, 128)->GetResolvedFamily(), "IPAPMincho");
    EXPECT_EQ(Make("\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E", -20, 0, 0, 128)->GetResolvedFamily(), "IPAGothic");
    EXPECT_EQ(Make("Arial", -20)->GetResolvedFamily(), "Liberation Sans");
    EXPECT_EQ(Make("Times New Roman", -20)->GetResolvedFamily(), "Liberation Serif");
    // An unknown face still writes its character set's script.
    std::string japanese = Make("No Such Face", -20, 0, 0, 128)->GetResolvedFamily();
    // A search backwards from position 0 can match just at the start, so this tests for a prefix.
    EXPECT_EQ(japanese.rfind("IPA", 0), 0u) << japanese;
}

TEST(Font, NegativeHeightIsTheEmHeightAndWidthTheAverageWidth)
{
    auto font = Make("DejaVu Sans", -40);
    const TEXTMETRICA& tm = font->GetTextMetrics();
    // The em height is the cell height without the internal leading.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 40);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    auto wide = Make("DejaVu Sans", -40, 50);
    EXPECT_EQ(wide->GetTextMetrics().tmAveCharWidth, 50);
    EXPECT_GT(wide->GetTextExtent("abcdef").cx, font->GetTextExtent("abcdef").cx);
    auto cell = Make("DejaVu Sans", 40);
    // Fitting a whole cell to the requested height may round by one pixel.
    EXPECT_NEAR(cell->GetTextMetrics().tmHeight, 40, 1);
}

TEST(Font, PointFontUsesTheScreenResolution)
{
    LOGFONTA lf {};
    // The height is in tenths of a point. At 96 dots per inch, 12 points are 12 * 96 / 72 = 16
    // pixels, and the font stores them as -16, an em height.
    lf.lfHeight = 120;  // 12 points
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    auto font = CFont::CreatePointFontIndirect(lf);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetLogFont().lfHeight, -16);
    EXPECT_EQ(font->GetTextMetrics().tmHeight - font->GetTextMetrics().tmInternalLeading, 16);
}

TEST(Font, AbcWidthsAddUpToTheExtentAndMatchTheInk)
{
    auto font = Make("Liberation Serif", -48);
    // One entry for each of A, B and C. The three widths of a character are the space before the
    // ink, the ink itself and the space after it, and either space may be negative.
    ABC abc[3];
    ASSERT_TRUE(font->GetCharABCWidths('A', 'C', abc));
    int sum = 0;
    for (const ABC& w : abc)
        sum += w.abcA + static_cast<int>(w.abcB) + w.abcC;
    EXPECT_EQ(font->GetTextExtent("ABC").cx, sum);
    // The extra 3 pixels are added after each character, the last one included, which makes 9.
    EXPECT_EQ(font->GetTextExtent("ABC", 3).cx, sum + 9);

    Canvas canvas(200, 80);
    font->TextOut(canvas.View(), 10, 10, "A");
    Canvas::Box ink = canvas.Ink();
    ABC a = font->GetCharABC('A');
    EXPECT_EQ(ink.left, 10 + a.abcA);
    // The box is inclusive, hence the 1.
    EXPECT_EQ(ink.right - ink.left + 1, static_cast<int>(a.abcB));
    // Text is drawn without grey edge pixels, so the ink box has exact borders to compare.
    for (BYTE p : canvas.pixels)
        ASSERT_TRUE(p == 0 || p == 255);
}

TEST(Font, DoubleByteCodesAreMeasuredAsOneCharacter)
{
    auto font = Make(kMsPMincho, -32, 0, 0, 128);
    ABC kanji = font->GetCharABC(0x93FA);  // 日
    // Rules out a blank result: a real character at 32 pixels is wider than 10.
    EXPECT_GT(kanji.abcB, 10u);
    EXPECT_EQ(font->GetTextExtent("\x93\xFA").cx, kanji.abcA + static_cast<int>(kanji.abcB) + kanji.abcC);
    // The bytes are the texts' code page whatever the face: under a Western
    // character set and a Western face they are the same one character, drawn
    // from a face that has it.
    auto western = Make("Liberation Serif", -32, 0, 0, 0);
    ABC same = western->GetCharABC(0x93FA);
    EXPECT_GT(same.abcB, 10u);
    EXPECT_EQ(western->GetTextExtent("\x93\xFA").cx, same.abcA + static_cast<int>(same.abcB) + same.abcC);
    Canvas canvas(100, 60);
    western->TextOut(canvas.View(), 10, 10, "\x93\xFA");
    Canvas::Box ink = canvas.Ink();
    EXPECT_EQ(ink.left, 10 + same.abcA);
    EXPECT_EQ(ink.right - ink.left + 1, static_cast<int>(same.abcB));
    EXPECT_FALSE(western->GetTextPath(10, 10, "\x93\xFA").empty());  // the printer gets its outline too
}

TEST(Font, AlignmentNamesTheReferencePoint)
{
    auto font = Make("DejaVu Sans", -30);
    const TEXTMETRICA& tm = font->GetTextMetrics();
    Canvas top(300, 100), bottom(300, 100), center(300, 100);
    font->TextOut(top.View(), 20, 10, "Hg", { TA_LEFT | TA_TOP, 0, 255 });
    // Moving the point down by the cell height and aligning to the bottom must give the same
    // pixels as aligning to the top.
    font->TextOut(bottom.View(), 20, 10 + tm.tmHeight, "Hg", { TA_LEFT | TA_BOTTOM, 0, 255 });
    EXPECT_EQ(top.pixels, bottom.pixels);
    int extent = font->GetTextExtent("Hg").cx;
    // The point is moved right by half the extent, so both texts start at x = 20. For an odd
    // extent this holds when the drawing code halves it with the same rounding.
    font->TextOut(center.View(), 20 + extent / 2, 10, "Hg", { TA_CENTER | TA_TOP, 0, 255 });
    EXPECT_EQ(top.pixels, center.pixels);
    // Baseline: the H stands on the row above the baseline.
    Canvas base(300, 100);
    font->TextOut(base.View(), 20, 60, "H", { TA_LEFT | TA_BASELINE, 0, 255 });
    EXPECT_EQ(base.Ink().bottom, 59);
}

TEST(Font, EscapementTurnsTheBaseline)
{
    auto flat = Make("DejaVu Sans", -30);
    // 2700 tenths are 270 degrees.
    auto down = Make("DejaVu Sans", -30, 0, 2700);
    Canvas a(300, 300), b(300, 300);
    flat->TextOut(a.View(), 50, 50, "HHHH");
    down->TextOut(b.View(), 150, 50, "HHHH", { TA_LEFT | TA_BOTTOM, 0, 255 });
    Canvas::Box ha = a.Ink(), hb = b.Ink();
    // Four letters in a row are far wider than high, and the turned text must show the opposite.
    // The factor 2 leaves room for the face's proportions.
    EXPECT_GT(ha.right - ha.left, 2 * (ha.bottom - ha.top));
    EXPECT_GT(hb.bottom - hb.top, 2 * (hb.right - hb.left));
    // Turned 270 degrees the text reads downward; its cell bottom is at the point, the glyphs to its right.
    EXPECT_GE(hb.left, 150);
    EXPECT_GE(hb.top, 50);
    // Measuring ignores the escapement.
    EXPECT_EQ(flat->GetTextExtent("HHHH").cx, down->GetTextExtent("HHHH").cx);
}

TEST(Font, WritesOutsideTheTargetAreDropped)
{
    auto font = Make("DejaVu Sans", -60);
    // 32 bytes lie on each side of the 400 for the picture. Just the picture is then zeroed, so
    // any write outside it shows as a byte other than 0x11.
    std::vector<BYTE> buffer(20 * 20 + 64, 0x11);
    CBitmap8View view { buffer.data() + 32, 20, 20, 20, true };
    std::fill_n(view.bits, 400, 0);
    // The text starts left of and above the 20x20 target and is larger than it, so much of it has
    // to be cut off.
    font->TextOut(view, -15, -10, "WW");
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(buffer[i], 0x11);
        EXPECT_EQ(buffer[32 + 400 + i], 0x11);
    }
}

TEST(Font, ColouredTextWritesBlueGreenRed)
{
    auto font = Make("DejaVu Sans", -30);
    // Serves as the mask: the coloured text is drawn at the same position and must ink the same
    // pixels.
    Canvas mono(80, 40);
    font->TextOut(mono.View(), 5, 5, "Hi");
    std::vector<BYTE> rgb(80 * 40 * 4, 7);
    font->TextOut(CBitmapView { rgb.data(), 80, 40, 80 * 4, 4, false }, 5, 5, "Hi", RGB(10, 20, 30));
    for (int i = 0; i < 80 * 40; ++i) {
        bool ink = mono.pixels[i] != 0;
        // RGB(10, 20, 30) has blue 30, and blue is stored first. Pixels without ink keep the 7,
        // and so does the fourth byte of every pixel.
        ASSERT_EQ(rgb[i * 4 + 0], ink ? 30 : 7);
        ASSERT_EQ(rgb[i * 4 + 1], ink ? 20 : 7);
        ASSERT_EQ(rgb[i * 4 + 2], ink ? 10 : 7);
        ASSERT_EQ(rgb[i * 4 + 3], 7);
    }
}

TEST(Font, SynthesisedBoldWidensFacesWithoutABoldStyle)
{
    auto regular = Make(kMsPMincho, -40, 0, 0, 128, 400);
    auto bold = Make(kMsPMincho, -40, 0, 0, 128, 700);
    // Compares one character at the same size, so a wider ink can come just from the weight.
    EXPECT_GT(bold->GetCharABC(0x93FA).abcB, regular->GetCharABC(0x93FA).abcB);
}

TEST(Font, KerningPairsComeFromTheFace)
{
    auto font = Make("Liberation Sans", -100);
    auto pairs = font->GetKerningPairs();
    auto av = std::find_if(pairs.begin(), pairs.end(), [](const KERNINGPAIR& p) { return p.wFirst == 'A' && p.wSecond == 'V'; });
    ASSERT_NE(av, pairs.end());
    // A negative amount moves the V closer to the A.
    EXPECT_LT(av->iKernAmount, 0);
}

// The kept table asks the face only for pairs with unscaled kerning; a read of
// every pair at the font's size is the reference. Sizes below 25 pixels per em
// scale kerning down, widths change the horizontal scale.
TEST(Font, KeptKerningTableEqualsAFullReadAtEverySize)
{
    struct Case {
        const char* face;
        int charset;
        int weight;
    };
    const Case faces[] = { { "Liberation Sans", 0, 400 }, { "Liberation Serif", 0, 700 }, { "DejaVu Sans", 0, 400 }, { kMsPMincho, 128, 400 } };
    // Without this the test would also pass if both reads returned empty tables for every face.
    bool anyPairs = false;
    for (const Case& c : faces)
        for (int height : { -9, -16, -24, -25, -40, 16, -100 })
            for (int width : { 0, 7, 40 }) {
                auto font = Make(c.face, height, width, 0, c.charset, c.weight);
                ASSERT_TRUE(font);
                std::vector<KERNINGPAIR> reference = font->ReadKerningPairsUncached();
                std::vector<KERNINGPAIR> kept = font->GetKerningPairs();
                // Has to stop here on a difference, because the loop below indexes both tables by
                // the length of one. It also requires the same order of pairs.
                ASSERT_EQ(kept.size(), reference.size()) << c.face << " " << height << " " << width;
                for (std::size_t i = 0; i < kept.size(); ++i) {
                    EXPECT_EQ(kept[i].wFirst, reference[i].wFirst);
                    EXPECT_EQ(kept[i].wSecond, reference[i].wSecond);
                    EXPECT_EQ(kept[i].iKernAmount, reference[i].iKernAmount);
                    // The lookup of a single pair must agree with the table.
                    EXPECT_EQ(font->GetKerningAmount(kept[i].wFirst, kept[i].wSecond), kept[i].iKernAmount);
                }
                anyPairs |= !kept.empty();
                // A font made again after other sizes have come and gone reads the same table.
                EXPECT_EQ(Make(c.face, height, width, 0, c.charset, c.weight)->GetKerningPairs().size(), kept.size());
            }
    EXPECT_TRUE(anyPairs);
    auto sans = Make("Liberation Sans", -40);
    EXPECT_LT(sans->GetKerningAmount('A', 'V'), 0);
    EXPECT_EQ(sans->GetKerningAmount('H', 'H'), 0);
    // The low 16 bits of 0x10041 are the code of A. A lookup that cut the code to 16 bits would
    // find the pair with V and return its kerning.
    EXPECT_EQ(sans->GetKerningAmount(0x10041, 'V'), 0);
}

TEST(Font, EnumeratesScalableFamiliesInTheAnsiCodePage)
{
    auto families = EnumScalableFontFamilies();
    // Compares names byte by byte, so they must be written in the ANSI code page. The iterator it
    // returns points into families, which has to stay unchanged while it is used.
    auto find = [&](const std::string& name) {
        return std::find_if(families.begin(), families.end(), [&](const FontFamilyEntry& e) { return e.faceName == name; });
    };
    auto mincho = find("IPA P\x96\xBE\x92\xA9");  // "IPA P明朝"
    ASSERT_NE(mincho, families.end());
    EXPECT_EQ(mincho->charSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(mincho->fontType, TRUETYPE_FONTTYPE);
    auto dejavu = find("DejaVu Sans");
    ASSERT_NE(dejavu, families.end());
    EXPECT_EQ(dejavu->charSet, ANSI_CHARSET);
    // The Windows name is no installed family, so it is absent here and appears below, marked as
    // an alias, when aliases are asked for.
    EXPECT_EQ(find(kMsPMincho), families.end());

    auto withAliases = EnumScalableFontFamilies(true);
    EXPECT_TRUE(std::any_of(withAliases.begin(), withAliases.end(), [](const FontFamilyEntry& e) { return e.alias && e.faceName == kMsPMincho; }));
}

TEST(Font, GlyphPathsFollowTheDrawnText)
{
    auto font = Make("DejaVu Sans", -40);
    auto path = font->GetTextPath(10, 10, "O");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front().kind, PathElement::MoveTo);
    // Start values beyond any coordinate, so the first element replaces both.
    double minX = 1e9, maxY = -1e9;
    for (const PathElement& e : path) {
        minX = std::min(minX, e.x);
        maxY = std::max(maxY, e.y);
    }
    ABC o = font->GetCharABC('O');
    // The outline is not snapped to whole pixels as the drawn glyph is, so it may differ from the
    // measured space by about one.
    EXPECT_NEAR(minX, 10 + o.abcA, 1.5);
    // y grows downward, so the largest y is the lowest point. A round O usually dips slightly
    // below the baseline, which the wider tolerance allows for.
    EXPECT_NEAR(maxY, 10 + font->GetTextMetrics().tmAscent, 2.0);
}
