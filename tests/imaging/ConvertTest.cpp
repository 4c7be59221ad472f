/*
 * Converts packed DIB blocks of many formats into the 24-bit, 32-bit and mask image classes and
 * checks each pixel. IndexAt, ColourAt and AlphaAt define one logical picture; Encode writes it in
 * a given source format, and the tests compare the converted image with the same functions.
 * RunLength instead wraps hand-written run-length bytes, for padding, skips and damaged data.
 * Blocks go to an image through Attach, and the tests do not free them afterwards. Where a
 * ReportRecorder is in scope, the conversions must also finish without a report.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ImagingTestSupport.h"
#include "imaging/GvDib24.h"
#include "imaging/GvDib32.h"
#include "imaging/GvDibMask.h"

namespace {
constexpr int kHeight = 3;
// Each channel is 0 or 255, so a 5-bit or 6-bit field holds it as all zeros or all ones. That is
// why the 16-bit sources can be checked for exact colours.
const std::uint32_t kPalette[4] = { 0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF };  // 0xRRGGBB

// Run-length sources must leave topDown false, because Encode writes their rows bottom first
// whatever it says, and need a width of at least 3 for the opening absolute run.
struct Source {
    const char* name;
    int bits;
    DWORD compression;
    bool topDown;
    int width;
    int extraPalette;  // palette entries in front of 24-bit pixels
};

// One-bit pictures have two palette entries, so their indices stay at 0 and 1; the other formats
// use all four.
int IndexAt(const Source& s, int x, int y)
{
    return s.bits == 1 ? (x + y) % 2 : (x + 2 * y) % 4;
}

std::uint32_t ColourAt(const Source& s, int x, int y)
{
    return kPalette[IndexAt(s, x, y)];
}

// In the 32-bit sources, which are three pixels wide, this runs from 3 to 97. It never equals 255,
// so a lost alpha cannot pass for a kept one.
int AlphaAt(int x, int y)
{
    return (x * 40 + y * 7 + 3) & 0xFF;
}

// Low byte first, so 0xFF0000 becomes 00 00 FF 00: blue, green, red, reserved, the order of a
// palette entry.
void Put32(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// The logical picture of `s` encoded in its format, as a library block.
PackedDib* Encode(const Source& s)
{
    const int w = s.width, h = kHeight;
    std::vector<BYTE> body;
    int colours = 0;
    // Colour masks come straight after the 40-byte header and before any palette, so they must go
    // into the body first.
    if (s.compression == BI_BITFIELDS) {
        if (s.bits == 16) {
            Put32(body, 0xF800);
            Put32(body, 0x07E0);
            Put32(body, 0x001F);
        } else {
            Put32(body, 0xFF0000);
            Put32(body, 0x00FF00);
            Put32(body, 0x0000FF);
        }
    }
    if (s.bits <= 8) {
        colours = s.bits == 1 ? 2 : 4;
        for (int i = 0; i < colours; ++i)
            Put32(body, kPalette[i]);
    } else if (s.extraPalette) {
        // A reader that skips the palette only for indexed formats would take these entries for
        // the first pixels.
        colours = s.extraPalette;
        for (int i = 0; i < colours; ++i)
            Put32(body, 0x00ABCDEF);
    }
    const std::size_t pixelStart = body.size();
    // Rows are padded to four bytes: five 24-bit pixels need 15 bytes and take (120 + 31) / 32 * 4
    // = 16.
    const int stride = (w * s.bits + 31) / 32 * 4;
    if (s.compression == BI_RLE8 || s.compression == BI_RLE4) {
        // Bottom row first: an absolute run of three, then single-pixel runs.
        for (int r = 0; r < h; ++r) {
            const int y = h - 1 - r;
            if (s.compression == BI_RLE8) {
                // The pair 0, 3 announces three literal pixels. Three bytes are an odd number, so
                // a zero follows to keep the data on a two-byte boundary.
                body.insert(body.end(), { 0, 3, static_cast<BYTE>(IndexAt(s, 0, y)), static_cast<BYTE>(IndexAt(s, 1, y)),
                                          static_cast<BYTE>(IndexAt(s, 2, y)), 0 });
                for (int x = 3; x < w; ++x)
                    body.insert(body.end(), { 1, static_cast<BYTE>(IndexAt(s, x, y)) });
            } else {
                // Three nibbles already fill two bytes, so no padding is needed here; the last low
                // nibble is unused.
                body.insert(body.end(), { 0, 3, static_cast<BYTE>(IndexAt(s, 0, y) << 4 | IndexAt(s, 1, y)),
                                          static_cast<BYTE>(IndexAt(s, 2, y) << 4) });
                // A run of one takes its pixel from the high nibble.
                for (int x = 3; x < w; ++x)
                    body.insert(body.end(), { 1, static_cast<BYTE>(IndexAt(s, x, y) << 4) });
            }
            // 0, 0 ends a row and 0, 1 ends the picture, which only the last row written may do.
            body.insert(body.end(), { 0, static_cast<BYTE>(r == h - 1 ? 1 : 0) });
        }
    } else {
        // The new bytes are zero, which the 1-bit and 4-bit cases rely on because they only OR
        // bits in; the row padding also stays zero.
        body.resize(pixelStart + static_cast<std::size_t>(stride) * h);
        for (int y = 0; y < h; ++y) {
            // Bottom-up storage puts picture row 0 last: with three rows, y = 0 goes to stored row
            // 2.
            BYTE* row = body.data() + pixelStart + static_cast<std::size_t>(s.topDown ? y : h - 1 - y) * stride;
            for (int x = 0; x < w; ++x) {
                const std::uint32_t c = ColourAt(s, x, y);
                const BYTE r = c >> 16, g = c >> 8, b = c;
                switch (s.bits) {
                // The leftmost pixel is the highest bit: x = 8 lands in byte 1 at shift 7.
                case 1: row[x / 8] |= IndexAt(s, x, y) << (7 - x % 8); break;
                case 4: row[x / 2] |= IndexAt(s, x, y) << (x % 2 ? 0 : 4); break;
                case 8: row[x] = static_cast<BYTE>(IndexAt(s, x, y)); break;
                case 16: {
                    // Full red is 0xF800 in the 5-6-5 layout and 0x7C00 in 5-5-5, so mixing up the
                    // two layouts changes the colours.
                    const int v = s.compression == BI_BITFIELDS ? (r >> 3) << 11 | (g >> 2) << 5 | b >> 3
                                                                : (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
                    row[2 * x] = static_cast<BYTE>(v);
                    row[2 * x + 1] = static_cast<BYTE>(v >> 8);
                    break;
                }
                case 24: row[3 * x] = b; row[3 * x + 1] = g; row[3 * x + 2] = r; break;
                case 32:
                    row[4 * x] = b;
                    row[4 * x + 1] = g;
                    row[4 * x + 2] = r;
                    // Written for the masked format too, although its three masks name no alpha.
                    // The expected result there is opaque, so these bytes must be ignored.
                    row[4 * x + 3] = static_cast<BYTE>(AlphaAt(x, y));
                    break;
                }
            }
        }
    }
    auto* dib = static_cast<PackedDib*>(CGvLibBase::Alloc(40 + static_cast<int>(body.size()), 1));
    dib->biSize = 40;
    dib->biWidth = w;
    dib->biHeight = s.topDown ? -h : h;
    dib->biPlanes = 1;
    dib->biBitCount = static_cast<WORD>(s.bits);
    dib->biCompression = s.compression;
    dib->biSizeImage = static_cast<DWORD>(body.size() - pixelStart);
    // The 4-bit and 8-bit sources carry only four palette entries. A count of 0 would mean a full
    // palette and move the start of the pixels.
    dib->biClrUsed = static_cast<DWORD>(colours);
    std::memcpy(reinterpret_cast<BYTE*>(dib) + 40, body.data(), body.size());
    return dib;
}

// The widths are picked around byte and row limits: nine 1-bit pixels spill into a second byte,
// odd 4-bit widths leave half a byte over, and most rows need padding.
const Source kSources[] = {
    { "1 bit", 1, BI_RGB, false, 9, 0 },
    { "1 bit top-down", 1, BI_RGB, true, 5, 0 },
    { "4 bits", 4, BI_RGB, false, 5, 0 },
    { "4 bits top-down", 4, BI_RGB, true, 3, 0 },
    { "8 bits", 8, BI_RGB, false, 5, 0 },
    { "8 bits top-down", 8, BI_RGB, true, 6, 0 },
    { "RLE4", 4, BI_RLE4, false, 5, 0 },
    { "RLE8", 8, BI_RLE8, false, 6, 0 },
    { "16 bits 5-5-5", 16, BI_RGB, false, 3, 0 },
    { "16 bits 5-6-5 fields", 16, BI_BITFIELDS, true, 5, 0 },
    { "24 bits", 24, BI_RGB, false, 5, 0 },
    { "24 bits top-down", 24, BI_RGB, true, 5, 0 },
    { "24 bits with a palette", 24, BI_RGB, false, 3, 2 },
    { "32 bits", 32, BI_RGB, false, 3, 0 },
    { "32 bits top-down", 32, BI_RGB, true, 3, 0 },
    { "32 bits fields", 32, BI_BITFIELDS, false, 3, 0 },
};

// Only plain 32-bit pixels carry an alpha; all other sources count as opaque.
bool SourceAlpha(const Source& s)
{
    return s.bits == 32 && s.compression == BI_RGB;
}
}  // namespace

TEST(Convert, EveryFormatTo24Bits)
{
    ReportRecorder reports;
    for (const Source& s : kSources) {
        CGvDib24 image;
        ASSERT_TRUE(image.Attach(Encode(s), 1)) << s.name;
        ASSERT_EQ(image.GetBitsPerPixel(), 24) << s.name;
        // Top-down sources must come out bottom-up, even those that have 24 bits already; likewise
        // the spare palette must be gone.
        EXPECT_GT(image.GetHeader()->biHeight, 0) << s.name;
        EXPECT_EQ(image.GetColourCount(), 0) << s.name;
        EXPECT_EQ(image.GetHeader()->biCompression, BI_RGB) << s.name;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < s.width; ++x)
                ASSERT_EQ(image.GetPixel(x, y), 0xFF000000u | ColourAt(s, x, y)) << s.name << " at " << x << "," << y;
    }
    EXPECT_TRUE(reports.calls.empty());
}

TEST(Convert, EveryFormatTo32Bits)
{
    ReportRecorder reports;
    for (const Source& s : kSources) {
        CGvDib32 image;
        ASSERT_TRUE(image.Attach(Encode(s), 1)) << s.name;
        ASSERT_EQ(image.GetBitsPerPixel(), 32) << s.name;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < s.width; ++x) {
                const std::uint32_t alpha = SourceAlpha(s) ? AlphaAt(x, y) : 255;
                ASSERT_EQ(image.GetPixel(x, y), alpha << 24 | ColourAt(s, x, y)) << s.name << " at " << x << "," << y;
            }
    }
    EXPECT_TRUE(reports.calls.empty());
}

TEST(Convert, EveryFormatToMask)
{
    ReportRecorder reports;
    for (const Source& s : kSources) {
        CGvDibMask image;
        ASSERT_TRUE(image.Attach(Encode(s), 1)) << s.name;
        ASSERT_EQ(image.GetBitsPerPixel(), 8) << s.name;
        ASSERT_EQ(image.GetColourCount(), 256);
        // Red gives 0, while white and blue give 255. A mask made from brightness would give red
        // some value in between.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < s.width; ++x) {
                // A 32-bit picture gives its transparency, others their blue channel.
                const std::uint32_t expected = s.bits == 32 ? (SourceAlpha(s) ? AlphaAt(x, y) : 255)
                                                            : ColourAt(s, x, y) & 0xFF;
                ASSERT_EQ(image.GetPixel(x, y), expected) << s.name << " at " << x << "," << y;
            }
    }
    EXPECT_TRUE(reports.calls.empty());
}

TEST(Convert, BlocksInTheClassFormatAreKept)
{
    const Source rgb { "24", 24, BI_RGB, false, 4, 0 };
    PackedDib* block = Encode(rgb);
    CGvDib24 image;
    ASSERT_TRUE(image.Attach(block, 1));
    // The very same pointer shows that the image took over the block itself.
    EXPECT_EQ(image.GetBitmapInfo(), block);  // no copy

    // A 256-entry grey palette is a mask already; 16 grey entries are converted.
    PackedDib* grey = AllocPackedDib(3, 1, 8, 256);
    for (int i = 0; i < 256; ++i)
        PackedDibPalette(grey)[i] = RGBQUAD { static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0 };
    PackedDibBits(grey)[2] = 99;
    CGvDibMask mask;
    ASSERT_TRUE(mask.Attach(grey, 1));
    EXPECT_EQ(mask.GetBitmapInfo(), grey);
    EXPECT_EQ(mask.GetPixel(2, 0), 99u);

    PackedDib* sixteen = AllocPackedDib(3, 1, 8, 16);
    for (int i = 0; i < 16; ++i)
        PackedDibPalette(sixteen)[i] = RGBQUAD { static_cast<BYTE>(i * 17), static_cast<BYTE>(i * 17),
                                                 static_cast<BYTE>(i * 17), 0 };
    // Entry 15 holds grey 15 * 17 = 255, so the converted mask must store the grey value and not
    // the index.
    PackedDibBits(sixteen)[1] = 15;
    PackedDibBits(sixteen)[2] = 40;  // past the palette: black
    // The mask still holds the first block, so this also covers replacing one picture by another.
    ASSERT_TRUE(mask.Attach(sixteen, 1));
    EXPECT_NE(mask.GetBitmapInfo(), sixteen);
    EXPECT_EQ(mask.GetColourCount(), 256);
    EXPECT_EQ(mask.GetPixel(1, 0), 255u);
    EXPECT_EQ(mask.GetPixel(2, 0), 0u);

    // Opaque red in 32 bits becomes 255 in a mask, transparent 0.
    CGvDib32 colour;
    ASSERT_TRUE(colour.Create(2, 1, 0u));
    // Both pixels are pure red with a blue channel of 0. The 255 expected for the first can
    // therefore only come from its alpha.
    colour.SetPixel(0, 0, 0xFFFF0000u);
    colour.SetPixel(1, 0, 0x00FF0000u);
    CGvDibMask alpha;
    ASSERT_TRUE(alpha.Copy(&colour));
    EXPECT_EQ(alpha.GetPixel(0, 0), 255u);
    EXPECT_EQ(alpha.GetPixel(1, 0), 0u);
}

namespace {
// An RLE block of the given width and rows from raw run-length bytes.
PackedDib* RunLength(DWORD compression, int width, int height, const std::vector<BYTE>& data, int colours = 16)
{
    // Palette entry i is grey i, so a mask made from the block shows the decoded indices directly,
    // and the tests can compare those.
    const int bits = compression == BI_RLE8 ? 8 : 4;
    auto* dib = static_cast<PackedDib*>(CGvLibBase::Alloc(40 + 4 * colours + static_cast<int>(data.size()), 1));
    dib->biSize = 40;
    dib->biWidth = width;
    dib->biHeight = height;
    dib->biPlanes = 1;
    dib->biBitCount = static_cast<WORD>(bits);
    dib->biCompression = compression;
    dib->biSizeImage = static_cast<DWORD>(data.size());
    dib->biClrUsed = static_cast<DWORD>(colours);
    for (int i = 0; i < colours; ++i)
        PackedDibPalette(dib)[i] = RGBQUAD { static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0 };
    std::memcpy(PackedDibBits(dib), data.data(), data.size());
    return dib;
}

// Row 0 is the top of the picture, while run-length data starts with the bottom row, which is row
// height - 1 here.
std::vector<int> Row(CGvDibMask& mask, int y)
{
    std::vector<int> out;
    for (int x = 0; x < mask.GetWidth(); ++x)
        out.push_back(static_cast<int>(mask.GetPixel(x, y)));
    return out;
}
}  // namespace

TEST(Convert, AbsoluteFourBitRunsKeepTheirPadding)
{
    // Bottom row: an absolute run of n nibbles; the top row must still decode.
    struct Case {
        int nibbles;
        std::vector<BYTE> run;  // the run's data bytes, padding included
    };
    // Six nibbles take three bytes and five take two and a half, so both are padded to four; four
    // nibbles fill two bytes exactly. If the padding were not skipped, later pairs would be read
    // one byte off and the top row would be wrong.
    const Case cases[] = {
        { 6, { 0x12, 0x34, 0x56, 0x00 } },
        { 5, { 0x12, 0x34, 0x50, 0x00 } },
        { 4, { 0x12, 0x34 } },
    };
    for (const Case& c : cases) {
        std::vector<BYTE> data { 0, static_cast<BYTE>(c.nibbles) };
        data.insert(data.end(), c.run.begin(), c.run.end());
        // Ends the bottom row, then fills the top one with a run of six that alternates between
        // the nibbles 9 and 10, and ends the picture.
        data.insert(data.end(), { 0, 0, 6, 0x9A, 0, 1 });
        CGvDibMask mask;
        ASSERT_TRUE(mask.Attach(RunLength(BI_RLE4, 6, 2, data), 1));
        std::vector<int> bottom { 1, 2, 3, 4, 5, 6 };
        // First cut to the pixels the run delivers, then filled with 0 up to the width: four
        // nibbles give 1, 2, 3, 4, 0, 0.
        bottom.resize(static_cast<std::size_t>(c.nibbles));
        bottom.resize(6, 0);
        EXPECT_EQ(Row(mask, 1), bottom) << c.nibbles;
        EXPECT_EQ(Row(mask, 0), (std::vector<int> { 9, 10, 9, 10, 9, 10 })) << c.nibbles;
    }
}

TEST(Convert, DamagedRunLengthDataStaysInside)
{
    ReportRecorder reports;
    {
        // Delta: two right and one up, then a run; unreached pixels stay 0.
        CGvDibMask mask;
        // The run 1, 5 leaves the position at x = 1 in the bottom row. The delta 0, 2, 2, 1 moves
        // it to x = 3 one row up, where 1, 7 paints the 7.
        ASSERT_TRUE(mask.Attach(RunLength(BI_RLE8, 4, 3, { 1, 5, 0, 2, 2, 1, 1, 7, 0, 1 }), 1));
        EXPECT_EQ(Row(mask, 2), (std::vector<int> { 5, 0, 0, 0 }));
        EXPECT_EQ(Row(mask, 1), (std::vector<int> { 0, 0, 0, 7 }));
        EXPECT_EQ(Row(mask, 0), (std::vector<int> { 0, 0, 0, 0 }));
    }
    {
        // End of picture after the first row; runs past the row end are cut;
        // an index past the palette is black.
        CGvDibMask mask;
        // Nine pixels of 12 are cut to the width of 3. The pair 3, 4 stands after the end mark and
        // must not reach the top row.
        ASSERT_TRUE(mask.Attach(RunLength(BI_RLE8, 3, 2, { 9, 12, 0, 1, 3, 4 }, 16), 1));
        EXPECT_EQ(Row(mask, 1), (std::vector<int> { 12, 12, 12 }));
        EXPECT_EQ(Row(mask, 0), (std::vector<int> { 0, 0, 0 }));
        CGvDib32 colours;
        // The palette has four entries: index 3 gives grey 3, and index 200 gives black that is
        // still opaque.
        ASSERT_TRUE(colours.Attach(RunLength(BI_RLE8, 2, 1, { 1, 3, 1, 200, 0, 1 }, 4), 1));
        EXPECT_EQ(colours.GetPixel(0, 0), 0xFF030303u);
        EXPECT_EQ(colours.GetPixel(1, 0), 0xFF000000u);
    }
    {
        // Data that stops in the middle of a pair or an absolute run.
        for (const std::vector<BYTE>& data : { std::vector<BYTE> { 0, 5, 1, 2 }, std::vector<BYTE> { 2 },
                                               std::vector<BYTE> { 0, 2, 1 }, std::vector<BYTE> { 0, 200, 1, 1 } }) {
            // None of these streams gets past the bottom row, so the top one must stay 0. What the
            // broken row itself holds is left open.
            CGvDibMask mask;
            ASSERT_TRUE(mask.Attach(RunLength(BI_RLE4, 5, 2, data), 1));
            EXPECT_EQ(Row(mask, 0), (std::vector<int> { 0, 0, 0, 0, 0 }));
        }
    }
    EXPECT_TRUE(reports.calls.empty());
}

TEST(Convert, CopyOfARawBlockKeepsItsMeaning)
{
    // A plain image holds a run-length block as it came; a copy into a
    // 24-bit image decodes it rather than reading it as rows.
    CGvDib raw;
    // The 0 here, unlike the 1 elsewhere, goes with a plain CGvDib, which keeps the block
    // compressed.
    ASSERT_TRUE(raw.Attach(RunLength(BI_RLE8, 4, 1, { 4, 6, 0, 1 }), 0));
    EXPECT_EQ(raw.GetPixel(0, 0), 0u);  // no row access into run-length data
    CGvDib24 copy;
    // The copy has to look at the source's compression: 4, 6 decodes to four pixels of index 6,
    // grey 0x060606.
    ASSERT_TRUE(copy.Copy(&raw));
    EXPECT_EQ(copy.GetPixel(3, 0), 0xFF060606u);
}
