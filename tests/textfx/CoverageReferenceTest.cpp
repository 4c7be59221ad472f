#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "TextfxTestSupport.h"

// Coverage of two small texts as this renderer draws them with the Debian
// DejaVu and IPA fonts, checked by eye once. A glyph of these fonts is not a
// glyph of any other system: the references are our own. When the fonts or
// FreeType change, run with TEXTFX_PRINT_REFERENCE=1, look at the new
// coverage (TEXTFX_DUMP writes it as a picture) and replace the rows.

namespace {

const char* const kLatin[] = {
    "00000000000000000000000000000000000000",
    "00000000000000000000000000000000000000",
    "00000000000000000000000000000000000000",
    "00000000000000000000000000000000000000",
    "000000007FFF7F000000000000000000000000",
    "00000055FFAAFF550000000000000000000000",
    "000000AAFF55FFAA000000007FFFFFFF7FFF00",
    "000000FFAA00AAFF0000007FFF4080C0FFFF00",
    "000055FF550055FF550000FFAA000000AAFF00",
    "0000AAFF7F007FFFAA0000FF5500000055FF00",
    "0000FFFFFFFFFFFFFF0000FF5500000055FF00",
    "0055FF7F0000007FFF5500FFAA000000AAFF00",
    "00AAFF0000000000FFAA007FFF4080C0FFFF00",
    "00FF7F00000000007FFF00007FFFFFFF80FF00",
    "0000000000000000000000000000000080FF00",
    "000000000000000000000000FF4080C0FFFF00",
    "0000000000000000000000007FFFFFFFFF7F00",
    "00000000000000000000000000000000000000",
    "00000000000000000000000000000000000000",
};

const char* const kKanji[] = {
    "0000000000000000000000",
    "0000000000000000000000",
    "0000000000000000000000",
    "00FF800000000080FF7F00",
    "00FFFFFFFFFFFFFFFFFF00",
    "00FF7F000000007FFFAA00",
    "00FF000000000000FF5500",
    "00FF7F000000007FFF0000",
    "00FFFFFFFFFFFFFFFF0000",
    "00FF7F000000007FFF0000",
    "00FF000000000000FF0000",
    "00FF7F000000007FFF0000",
    "00FFFFFFFFFFFFFFFF0000",
    "00FF7F0000000080FF0000",
    "00FF000000000000000000",
    "0000000000000000000000",
    "0000000000000000000000",
    "0000000000000000000000",
    "0000000000000000000000",
};

std::string Hex(const CByteBitmap& c, int y)
{
    std::string row;
    char digits[3];
    for (int x = 0; x < c.Width(); ++x) {
        std::snprintf(digits, sizeof digits, "%02X", TopDown(c, x, y));
        row += digits;
    }
    return row;
}

void ExpectCoverage(const char* face, int charset, const char* text, const char* const* rows, int height, const char* name)
{
    TextEffectSettings s = SettingsWithFace(face, charset, 110);
    CTextBlock block(&s, text);
    block.Rasterise();
    ASSERT_TRUE(block.HasCoverage());
    const CByteBitmap& c = *block.Coverage();
    DumpForEye(c, name);
    if (std::getenv("TEXTFX_PRINT_REFERENCE"))
        for (int y = 0; y < c.Height(); ++y)
            std::printf("    \"%s\",\n", Hex(c, y).c_str());
    ASSERT_EQ(c.Height(), height);
    for (int y = 0; y < height; ++y)
        EXPECT_EQ(Hex(c, y), rows[y]) << "row " << y;
}

}  // namespace

TEST(CoverageReference, LatinText)
{
    ExpectCoverage("DejaVu Sans", 0, "Ag", kLatin, static_cast<int>(std::size(kLatin)), "reference-latin");
}

TEST(CoverageReference, KanjiInTheDefaultFace)
{
    ExpectCoverage("\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9", 128, "\x93\xFA", kKanji, static_cast<int>(std::size(kKanji)), "reference-kanji");
}
