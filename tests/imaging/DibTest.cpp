/*
 * Tests the bitmap image classes for 24-bit, 32-bit and 8-bit mask pictures by building small
 * ones, running one operation and reading back pixels, dirty rectangles or the raw block. Faster
 * paths are held against a slower reference with memcmp over the whole packed block, so header,
 * palette and row padding have to agree as well as the pixels. The view tests follow a change from
 * the image through its dirty rectangle into the scaled view and on to a QImage. The allocation
 * hook, the file hooks and the block count are shared state outside the images, so tests that set
 * a hook also clear it.
 */
#include <array>
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>

#include "ImagingTestSupport.h"
#include "imaging/GvDib24.h"
#include "imaging/GvDib32.h"
#include "imaging/GvDibMask.h"
#include "imaging/PackedDib.h"
#include "platform/gdi/DC.h"

namespace {
// Pixel (x, y) = 0xFF000000 | x << 8 | y: every pixel tells where it came from.
void FillCoordinates(CGvDib& image)
{
    // y has eight bits before it would run into x, so pictures filled here must stay below 257
    // rows. x may go past 255: column 439 gives 0x01B700, still clear of the alpha byte.
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            image.SetPixel(x, y, 0xFF000000u | static_cast<std::uint32_t>(x) << 8 | static_cast<std::uint32_t>(y));
}

// The value FillCoordinates wrote at (x, y), so a check names the source pixel it expects. The
// alpha is FF because 24-bit pictures read back opaque, which lets one helper serve both depths.
std::uint32_t At(int x, int y)
{
    return 0xFF000000u | static_cast<std::uint32_t>(x) << 8 | static_cast<std::uint32_t>(y);
}

// Lives in a narrow block around the call that must fail; leaving the block lets later allocations
// succeed again.
struct FailAllocations {
    // Picture blocks fail; the one-byte stamps of new objects still come.
    FailAllocations() { CGvLibBase::SetAllocFailureHookForTesting([](std::size_t bytes) { return bytes > 16; }); }
    // An empty hook ends the simulated failures. Without it, the next picture created would fail
    // too.
    ~FailAllocations() { CGvLibBase::SetAllocFailureHookForTesting({}); }
};
}  // namespace

TEST(Dib, CreateLaysOutTheBlock)
{
    CGvDib plain;
    ASSERT_TRUE(plain.Create(1, 1, 24, 0));
    // 44 is the 40-byte header plus one row: one pixel takes 3 bytes, rounded up to a stride of 4.
    EXPECT_EQ(PackedDibByteSize(plain.GetBitmapInfo()), 44u);
    EXPECT_EQ(plain.GetStride(), 4);
    ASSERT_TRUE(plain.Create(3, 1, 8, 0));
    // An 8-bit block carries 256 palette entries of 4 bytes, 1024 in all, between the header and
    // its one row of 3 pixels padded to 4.
    EXPECT_EQ(PackedDibByteSize(plain.GetBitmapInfo()), 40u + 1024 + 4);
    EXPECT_EQ(plain.GetColourCount(), 256);
    // A plain 8-bit picture starts with an all-black palette, unlike a mask, whose palette is a
    // grey ramp.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(std::memcmp(&plain.GetPalette()[i], "\0\0\0\0", 4), 0);
    CGvRect bounds;
    plain.GetBounds(bounds);
    EXPECT_EQ(bounds.right, 3);
    EXPECT_EQ(bounds.bottom, 1);

    // A refused Create does not leave the earlier picture in place, so callers must not count on
    // the old contents after a failure.
    EXPECT_FALSE(plain.Create(0, 5, 24, 0));
    EXPECT_EQ(plain.GetBitmapInfo(), nullptr);  // the old block went first
    EXPECT_FALSE(plain.Create(4, 4, 12, 0));
    // 40000 x 40000 x 4 is 6.4 billion bytes, more than 32 bits can count, so Create has to refuse
    // the size and not wrap it to a small block.
    EXPECT_FALSE(plain.Create(40000, 40000, 32, 0));
}

TEST(Dib, PixelAccessByDepth)
{
    CGvDib plain;
    ASSERT_TRUE(plain.Create(2, 2, 24, 0));
    BYTE* bottomRow = plain.GetBits();
    bottomRow[3] = 10;  // pixel (1, 1): the bottom row comes first in memory
    bottomRow[4] = 20;
    bottomRow[5] = 30;
    // Bytes lie in the order blue, green, red: 10, 20, 30 are 0x0A, 0x14, 0x1E and read back as
    // 1E140A under an opaque alpha.
    EXPECT_EQ(plain.GetPixel(1, 1), 0xFF1E140Au);
    ASSERT_TRUE(plain.Create(2, 2, 8, 0));
    // An 8-bit pixel keeps the low byte of the value, here 0xC8 = 200, and reads back as that bare
    // number with no alpha added.
    EXPECT_TRUE(plain.SetPixel(0, 0, 0x123456C8u));
    EXPECT_EQ(plain.GetPixel(0, 0), 200u);
    // With two rows stored bottom-up, the top row begins one stride into the bits.
    EXPECT_EQ(plain.GetBits()[plain.GetStride()], 200);
    // A 4-bit block can be created but has no pixel access: writes report failure and reads give
    // 0.
    ASSERT_TRUE(plain.Create(2, 2, 4, 0));
    EXPECT_FALSE(plain.SetPixel(0, 0, 1));
    EXPECT_EQ(plain.GetPixel(0, 0), 0u);

    // With no block at all, reads give 0 and writes fail, so neither needs a check for an empty
    // image first.
    CGvDib24 empty;
    EXPECT_EQ(empty.GetPixel(0, 0), 0u);
    EXPECT_FALSE(empty.SetPixel(0, 0, 0));
}

TEST(Dib, CreateFills)
{
    CGvDib24 black;
    ASSERT_TRUE(black.Create(3, 2, 0xFF000000u));
    EXPECT_EQ(black.GetPixel(2, 1), 0xFF000000u);
    CGvDib24 colour;
    ASSERT_TRUE(colour.Create(3, 2, 0x00336699u));
    // The fill had alpha 00, but 24-bit pixels have no room for it and read back as FF.
    EXPECT_EQ(colour.GetPixel(1, 1), 0xFF336699u);

    CGvDib32 clear;
    ASSERT_TRUE(clear.Create(2, 2, 0u));
    // A 32-bit picture does store alpha, so a fill of 0 stays fully transparent and 0x80 below
    // comes back unchanged.
    EXPECT_EQ(clear.GetPixel(1, 1), 0u);
    ASSERT_TRUE(clear.Create(2, 2, 0x80FF0000u));
    EXPECT_EQ(clear.GetPixel(1, 0), 0x80FF0000u);

    CGvDibMask mask;
    ASSERT_TRUE(mask.Create(5, 3, 255u));
    EXPECT_EQ(mask.GetStride(), 8);
    // Looks at raw memory because GetPixel cannot show the padding. Five pixels in an 8-byte row
    // leave three bytes, and whole-block comparisons depend on their being 0.
    for (int r = 0; r < 3; ++r) {
        const BYTE* row = mask.GetBits() + r * 8;
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(row[x], 255);
        for (int x = 5; x < 8; ++x)
            EXPECT_EQ(row[x], 0) << "padding stays 0";
    }
    EXPECT_EQ(mask.GetPalette()[77].rgbRed, 77);
}

// The turned copy straight from the rows gives the very block a copy turned in
// place gives, header, palette and padding included.
template <class Image>
void TurnedCopiesAgree(int bits)
{
    // The sizes give rows with different padding before and after the turn: at 24 bits, 3x2 has
    // 9-byte rows padded to 12 and turns into 6-byte rows padded to 8. The bits argument only
    // labels failures.
    for (auto [w, h] : { std::pair { 1, 1 }, { 3, 2 }, { 5, 7 }, { 6, 1 }, { 1, 9 } })
        for (int angle : { 90, 180, 270 }) {
            Image image;
            ASSERT_TRUE(image.Create(w, h, 0u));
            // The shift binds tighter than the |, so the scrambled product drops into the low 24
            // bits and the alpha stays FF. Varied values make a misplaced pixel show up.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    image.SetPixel(x, y, 0xFF000000u | static_cast<std::uint32_t>(x * 7919 + y * 104729) * 2654435761u >> 8);
            Image expected, turned;
            ASSERT_TRUE(expected.Copy(&image));
            ASSERT_TRUE(expected.Rotate(angle));
            ASSERT_TRUE(image.CopyTurned(turned, angle)) << bits << " " << w << "x" << h << " " << angle;
            const std::size_t size = PackedDibByteSize(expected.GetBitmapInfo());
            // The sizes must agree before memcmp, or it could read past the end of the shorter
            // block.
            ASSERT_EQ(PackedDibByteSize(turned.GetBitmapInfo()), size);
            EXPECT_EQ(std::memcmp(turned.GetBitmapInfo(), expected.GetBitmapInfo(), size), 0)
                << bits << " " << w << "x" << h << " " << angle;
        }
    Image image, out;
    ASSERT_TRUE(image.Create(2, 2, 0u));
    EXPECT_FALSE(image.CopyTurned(out, 45));
}

TEST(Dib, CopyTurnedIsTheCopyTurnedInPlace)
{
    TurnedCopiesAgree<CGvDib24>(24);
    TurnedCopiesAgree<CGvDib32>(32);
    TurnedCopiesAgree<CGvDibMask>(8);
}

TEST(Dib, Rotate)
{
    CGvDib32 image;
    ASSERT_TRUE(image.Create(3, 2, 0u));
    FillCoordinates(image);
    ASSERT_TRUE(image.Rotate(90));
    ASSERT_EQ(image.GetWidth(), 2);
    ASSERT_EQ(image.GetHeight(), 3);
    // A clockwise quarter turn sends (x, y) to (height - 1 - y, x) with the old height 2: (0, 0)
    // goes to (1, 0) and (2, 1) to (0, 2).
    EXPECT_EQ(image.GetPixel(1, 0), At(0, 0));  // the old top-left is the new top-right
    EXPECT_EQ(image.GetPixel(0, 0), At(0, 1));
    EXPECT_EQ(image.GetPixel(0, 2), At(2, 1));
    // Three more quarter turns complete the circle, so size and pixels must be back where they
    // began.
    ASSERT_TRUE(image.Rotate(90));
    ASSERT_TRUE(image.Rotate(90));
    ASSERT_TRUE(image.Rotate(90));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.GetPixel(x, y), At(x, y));

    ASSERT_TRUE(image.Rotate(180));
    // A half turn sends (x, y) to (2 - x, 1 - y) in this 3x2 picture.
    EXPECT_EQ(image.GetPixel(0, 0), At(2, 1));
    EXPECT_EQ(image.GetPixel(2, 0), At(0, 1));
    ASSERT_TRUE(image.Rotate(180));
    // The second half turn has restored the picture, so this turn starts from the original
    // coordinates.
    ASSERT_TRUE(image.Rotate(270));
    ASSERT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetPixel(0, 0), At(2, 0));  // counter-clockwise: old top-right to top-left
    EXPECT_EQ(image.GetPixel(1, 2), At(0, 1));

    // An angle that is not a quarter turn is refused and the picture keeps its present size.
    EXPECT_FALSE(image.Rotate(45));
    EXPECT_EQ(image.GetWidth(), 2);
    CGvDib24 empty;
    EXPECT_FALSE(empty.Rotate(90));
}

// A new mask is made grey directly; it is the block the plain way gives: a
// zeroed 8-bit picture converted to a mask, then filled pixel by pixel.
TEST(Dib, NewMaskIsTheConvertedPlainBlock)
{
    // Width 8 has no padding and the other widths do. The fill 0x1FF does not fit a byte, so both
    // ways must cut it down to the same value.
    for (const auto& [w, h] : { std::pair { 1, 1 }, { 3, 2 }, { 5, 3 }, { 8, 4 }, { 13, 7 } })
        for (const std::uint32_t fill : { 0u, 1u, 0x80u, 255u, 0x1FFu }) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " fill " + std::to_string(fill));
            CGvDib plain;
            ASSERT_TRUE(plain.Create(w, h, 8, 0));
            CGvDibMask reference;
            ASSERT_TRUE(reference.Copy(&plain));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    reference.SetPixel(x, y, fill);
            CGvDibMask mask;
            ASSERT_TRUE(mask.Create(w, h, fill));
            const std::size_t bytes = PackedDibByteSize(reference.GetBlock());
            ASSERT_EQ(PackedDibByteSize(mask.GetBlock()), bytes);
            EXPECT_EQ(std::memcmp(mask.GetBlock(), reference.GetBlock(), bytes), 0);
        }
}

TEST(Dib, RotatedMaskKeepsItsValues)
{
    CGvDibMask mask;
    ASSERT_TRUE(mask.Create(3, 2, 0u));
    mask.SetPixel(0, 0, 200);
    mask.SetPixel(2, 1, 17);
    ASSERT_TRUE(mask.Rotate(90));
    // The turn must move the stored bytes themselves, 200 from (0, 0) to (1, 0) and 17 from (2, 1)
    // to (0, 2).
    EXPECT_EQ(mask.GetPixel(1, 0), 200u);
    EXPECT_EQ(mask.GetPixel(0, 2), 17u);
    CGvDibMask scaled;
    ASSERT_TRUE(scaled.CreateScaled(&mask, 4, 6));
    // The turned mask is 2x3 and doubles to 4x6, so (3, 1) comes from (1, 0).
    EXPECT_EQ(scaled.GetPixel(3, 1), 200u);
}

TEST(Dib, RotateThatCannotAllocateKeepsThePicture)
{
    ReportRecorder reports;
    CGvDib24 image;
    ASSERT_TRUE(image.Create(3, 2, 0x00112233u));
    {
        FailAllocations fail;
        EXPECT_FALSE(image.Rotate(90));
    }
    // A failed Rotate must leave the old block, size and pixels alone, so the caller still has a
    // picture.
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetPixel(2, 1), 0xFF112233u);
    {
        FailAllocations fail;
        EXPECT_FALSE(image.CreateScaled(&image, 6, 4));
    }
    // A failed CreateScaled ends with an empty image even when the source was the image itself;
    // here the picture is lost, unlike after Rotate.
    EXPECT_EQ(image.GetBitmapInfo(), nullptr);
    // One report for each of the two failed calls.
    EXPECT_EQ(reports.calls.size(), 2u);
}

TEST(Dib, CreateScaledIsNearestNeighbour)
{
    CGvDib32 source;
    ASSERT_TRUE(source.Create(3, 2, 0u));
    FillCoordinates(source);
    CGvDib32 twice;
    ASSERT_TRUE(twice.CreateScaled(&source, 6, 4));
    // At twice the size each source pixel covers a 2x2 square, so integer halving names the
    // source.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(twice.GetPixel(x, y), At(x / 2, y / 2));
    CGvDib32 half;
    ASSERT_TRUE(half.CreateScaled(&twice, 3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(half.GetPixel(x, y), At(x, y));

    // The scale is kept as a double and the source position truncated.
    CGvDib32 wide;
    ASSERT_TRUE(wide.Create(440, 1, 0u));
    FillCoordinates(wide);
    CGvDib32 stretched;
    ASSERT_TRUE(stretched.CreateScaled(&wide, 2000, 1));
    // Exact arithmetic would give 50 * 440 / 2000 = 11. Dividing by the rounded double 2000 / 440
    // lands just under 11 and truncates to 10, so a change to integer maths would shift pixels
    // here.
    EXPECT_EQ(stretched.GetPixel(50, 0), At(10, 0));
    EXPECT_EQ(stretched.GetPixel(1999, 0), At(439, 0));

    // Scaling an image into itself works from its old picture.
    ASSERT_TRUE(source.CreateScaled(&source, 6, 4));
    EXPECT_EQ(source.GetPixel(5, 3), At(2, 1));
    // A null source fails and also empties the target.
    EXPECT_FALSE(source.CreateScaled(nullptr, 2, 2));
    EXPECT_EQ(source.GetBitmapInfo(), nullptr);
}

TEST(Dib, CopyCreateFromAndBlit)
{
    CGvDib24 source;
    ASSERT_TRUE(source.Create(5, 4, 0u));
    FillCoordinates(source);
    CGvDib24 copy;
    ASSERT_TRUE(copy.Copy(&source));
    // Copy makes a block of its own, so later changes to one image do not reach the other.
    EXPECT_NE(copy.GetBitmapInfo(), source.GetBitmapInfo());
    EXPECT_EQ(copy.GetPixel(4, 3), At(4, 3));
    ASSERT_TRUE(copy.Copy(&copy));  // itself: unchanged
    EXPECT_EQ(copy.GetPixel(4, 3), At(4, 3));
    CGvDib24 none;
    // Copying from an empty image fails and leaves the target empty, not with its old picture.
    EXPECT_FALSE(copy.Copy(&none));
    EXPECT_EQ(copy.GetBitmapInfo(), nullptr);

    CGvDib24 part;
    // The rectangle is 4 wide and 2 high, and the result keeps that size although the source has
    // just columns 3 and 4 to give. Columns 2 and 3 of the result get the black fill.
    ASSERT_TRUE(part.CreateFrom(&source, CGvRect(3, 2, 7, 4)));  // reaches past the source
    ASSERT_EQ(part.GetWidth(), 4);
    EXPECT_EQ(part.GetPixel(0, 0), At(3, 2));
    EXPECT_EQ(part.GetPixel(1, 1), At(4, 3));
    EXPECT_EQ(part.GetPixel(2, 0), 0xFF000000u);  // outside the source: black

    CGvDib24 target;
    ASSERT_TRUE(target.Create(3, 3, 0x00FFFFFFu));
    // Clears the dirty area left by creation, so the rectangle read below comes from the blit
    // alone.
    target.CommitDirty();
    // The blit keeps coordinates: source (2, 2) lands on target (2, 2). The rectangle is clipped
    // to the 3x3 target, which is why the dirty area ends at 3 and not 10.
    ASSERT_TRUE(target.BlitFrom(&source, CGvRect(1, 1, 10, 10)));
    EXPECT_EQ(target.GetPixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(target.GetPixel(2, 2), At(2, 2));
    CGvRect dirty;
    target.CGvSurface::GetDirtyRect(dirty);
    EXPECT_EQ(dirty.left, 1);
    EXPECT_EQ(dirty.right, 3);
    CGvDib24 empty;
    EXPECT_FALSE(empty.BlitFrom(&source, CGvRect(0, 0, 1, 1)));
}

TEST(Dib, MergeColourAndMask)
{
    CGvDib24 colour;
    ASSERT_TRUE(colour.Create(4, 4, 0x00102030u));
    CGvDibMask mask;
    ASSERT_TRUE(mask.Create(2, 2, 0x80u));
    CGvDib32 merged;
    ASSERT_TRUE(merged.MergeColourAndMask(&colour, &mask));
    // Alpha comes from the mask, 0x80, and colour from the picture. The mask covers 2x2 of 4x4
    // pixels; the rest get alpha 0 and keep their colour.
    EXPECT_EQ(merged.GetPixel(1, 1), 0x80102030u);
    EXPECT_EQ(merged.GetPixel(2, 0), 0x00102030u);
    EXPECT_EQ(merged.GetPixel(0, 3), 0x00102030u);
    // Rows against the pixel rule, for masks smaller, equal and larger than
    // the picture and widths with every row padding.
    for (const auto& [w, h, mw, mh] : { std::array { 1, 1, 1, 1 }, { 5, 3, 2, 4 }, { 6, 7, 9, 2 }, { 7, 5, 7, 5 } }) {
        CGvDib24 c;
        CGvDibMask m;
        ASSERT_TRUE(c.Create(w, h, 0u));
        ASSERT_TRUE(m.Create(mw, mh, 0u));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                c.SetPixel(x, y, static_cast<std::uint32_t>(x * 40 + y) * 2654435761u);
        for (int y = 0; y < mh; ++y)
            for (int x = 0; x < mw; ++x)
                m.SetPixel(x, y, static_cast<std::uint32_t>(x * 31 + y * 17 + 5));
        CGvDib32 rows;
        ASSERT_TRUE(rows.MergeColourAndMask(&c, &m));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The rule written out per pixel: mask values count where the mask reaches, and
                // alpha is 0 beyond it. Mask parts outside the picture are ignored.
                const std::uint32_t alpha = x < mw && y < mh ? m.GetPixel(x, y) & 0xFF : 0;
                ASSERT_EQ(rows.GetPixel(x, y), (c.GetPixel(x, y) & 0xFFFFFFu) | alpha << 24) << x << "," << y;
            }
    }
    CGvDibMask empty;
    EXPECT_FALSE(merged.MergeColourAndMask(&colour, &empty));
    EXPECT_FALSE(merged.MergeColourAndMask(nullptr, &mask));
    // Unlike Copy and CreateScaled, a refused merge leaves the earlier result in place.
    EXPECT_EQ(merged.GetPixel(1, 1), 0x80102030u);  // unchanged
}

TEST(Dib, DrawSendsTheDirtyPartOnly)
{
    QImage screen(20, 20, QImage::Format_RGB32);
    screen.fill(Qt::white);
    CGvDib24 image;
    ASSERT_TRUE(image.Create(4, 3, 0x00FF0000u));
    {
        CDC dc(&screen);
        // The last argument 1 sends the whole picture; 0 sends the dirty part. At (2, 3) the 4x3
        // picture covers x 2 to 5 and y 3 to 5.
        EXPECT_TRUE(image.Draw(&dc, 2, 3, 1));
    }
    EXPECT_EQ(screen.pixel(2, 3), qRgb(255, 0, 0));
    EXPECT_EQ(screen.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(screen.pixel(6, 5), qRgb(255, 255, 255));
    EXPECT_EQ(screen.pixel(5, 6), qRgb(255, 255, 255));

    screen.fill(Qt::white);
    {
        CDC dc(&screen);
        // Having nothing to send still counts as success.
        EXPECT_TRUE(image.Draw(&dc, 2, 3, 0));  // nothing changed: nothing sent
    }
    EXPECT_EQ(screen.pixel(2, 3), qRgb(255, 255, 255));

    image.GetBrush().SetColour(0xFF0000FFu);
    image.PSet(3, 2);  // bottom-right pixel: the dirty area runs one past the picture
    {
        CDC dc(&screen);
        EXPECT_TRUE(image.Draw(&dc, 2, 3, 0));
    }
    // Picture pixel (3, 2) lands on (5, 5). Its neighbour stays white because it was not dirty,
    // and (6, 6) because the area is clamped to the picture.
    EXPECT_EQ(screen.pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(screen.pixel(4, 5), qRgb(255, 255, 255));
    EXPECT_EQ(screen.pixel(6, 6), qRgb(255, 255, 255));
    // Draw commits what it sent, so the same change is not sent twice.
    EXPECT_FALSE(image.CGvSurface::IsDirty());

    screen.fill(Qt::white);
    {
        CDC dc(&screen);
        EXPECT_TRUE(image.DrawRect(&dc, 0, 0, 500, 0, 600, 2));  // nothing left after clamping
        // The rectangle picks a part of the picture, and its offset is kept on screen: (1, 1)
        // lands on (11, 11), not on (10, 10). The right edge 3 is exclusive and the bottom 99 is
        // clamped to the height.
        EXPECT_TRUE(image.DrawRect(&dc, 10, 10, 1, 1, 3, 99));
        EXPECT_FALSE(image.DrawRect(nullptr, 0, 0, 0, 0, 1, 1));
    }
    EXPECT_EQ(screen.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(screen.pixel(11, 11), qRgb(255, 0, 0));
    EXPECT_EQ(screen.pixel(12, 12), qRgb(255, 0, 0));
    EXPECT_EQ(screen.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(screen.pixel(13, 12), qRgb(255, 255, 255));

    CGvDibMask grey;
    ASSERT_TRUE(grey.Create(2, 2, 0x40u));
    {
        CDC dc(&screen);
        EXPECT_TRUE(grey.Draw(&dc, 0, 0, 1));
    }
    // The mask's value goes through its grey palette, so 0x40 shows as an equal red, green and
    // blue.
    EXPECT_EQ(screen.pixel(1, 1), qRgb(0x40, 0x40, 0x40));
    CGvDib24 empty;
    CDC dc(&screen);
    EXPECT_FALSE(empty.Draw(&dc, 0, 0, 1));
}

TEST(ViewDib, ViewImageFollowsTheViewSize)
{
    CGvDib24 image;
    ASSERT_TRUE(image.Create(100, 50, 0u));
    FillCoordinates(image);
    int x = 7, y = 9;
    image.ViewToImage(&x, &y, 0);  // no view block yet: unchanged
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);

    ASSERT_TRUE(image.SetViewSize(50, 25));
    CGvDib* target = image.GetDrawTarget();
    ASSERT_NE(target, &image);
    ASSERT_EQ(target->GetWidth(), 50);
    ASSERT_EQ(target->GetHeight(), 25);
    EXPECT_EQ(target->GetPixel(10, 7), At(20, 14));
    // While a view is shown, this call on the image gives the view's block, so its size is the
    // view's and not the picture's.
    EXPECT_EQ(image.GetBitmapInfo(), target->GetBitmapInfo());
    EXPECT_DOUBLE_EQ(image.GetScaleX(), 0.5);
    x = 10;
    y = 7;
    // At scale 0.5 a view position doubles: (10, 7) becomes (20, 14), and ImageToView takes it
    // back.
    image.ViewToImage(&x, &y, 0);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 14);
    image.ImageToView(&x, &y, 0);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 7);

    // Painting takes window coordinates: a dab at view (10, 7) lands on image (20, 14).
    image.GetBrush().SetColour(0xFFFFFFFFu);
    image.PSet(10, 7);
    EXPECT_EQ(image.GetPixel(20, 14), 0xFFFFFFFFu);
    // The dab shows in the view too, with no UpdateView call in the test.
    EXPECT_EQ(image.GetDrawTarget()->GetPixel(10, 7), 0xFFFFFFFFu);

    ASSERT_TRUE(image.SetViewSize(200, 100));  // resized
    // The draw target is fetched again after the resize; a pointer from before may no longer be
    // the right one.
    target = image.GetDrawTarget();
    ASSERT_EQ(target->GetWidth(), 200);
    EXPECT_EQ(target->GetPixel(199, 99), At(99, 49));
    // At scale 2, view (41, 28) halves and truncates to image (20, 14), so the dab painted through
    // the smaller view was kept in the picture.
    EXPECT_EQ(target->GetPixel(41, 28), 0xFFFFFFFFu);

    ASSERT_TRUE(image.SetViewSize(100, 50));  // its own size: the image itself is shown
    EXPECT_EQ(image.GetDrawTarget(), &image);
}

TEST(ViewDib, UpdateRepaintsOnlyWhatChanged)
{
    CGvDib24 image;
    ASSERT_TRUE(image.Create(20, 20, 0u));
    ASSERT_TRUE(image.SetViewSize(10, 10));
    CGvViewDib* view = image.GetViewImage();
    ASSERT_NE(view, nullptr);
    image.CommitDirty();
    image.UpdateView(0);  // nothing changed: nothing happens
    EXPECT_FALSE(view->CGvSurface::IsDirty());

    struct Case {
        // The image pixel that changes, then the view's expected dirty rectangle, with right and
        // bottom exclusive.
        int x, y, left, top, right, bottom;
    };
    // Distance 3 from the left and top (odd): two view pixels each way; 2: one.
    for (const Case& c : { Case { 3, 3, 1, 1, 3, 3 }, Case { 2, 2, 1, 1, 2, 2 }, Case { 3, 2, 1, 1, 3, 2 } }) {
        // Starts each case with no pending change. The second case expects a smaller rectangle
        // than the first, so areas must not add up between cases.
        image.CommitDirty();
        image.SetPixel(c.x, c.y, 0xFFFFFFFFu);
        // UpdateView(0) works from the dirty rectangle, which the test sets itself after writing
        // the pixel; its far edges lie one past the pixel.
        image.SetDirtyRect(c.x, c.y, c.x + 1, c.y + 1);
        image.UpdateView(0);
        CGvRect d;
        view->CGvSurface::GetDirtyRect(d);
        EXPECT_EQ(d.left, c.left);
        EXPECT_EQ(d.top, c.top);
        EXPECT_EQ(d.right, c.right) << c.x << "," << c.y;
        EXPECT_EQ(d.bottom, c.bottom);
        EXPECT_FALSE(image.CGvSurface::IsDirty());  // committed into the update area
    }
}

TEST(ViewDib, ViewRectangleShowsATrim)
{
    CGvDib24 image;
    ASSERT_TRUE(image.Create(100, 50, 0u));
    FillCoordinates(image);
    image.SetViewRect(10, 10, 30, 20);
    EXPECT_TRUE(image.HasViewRect());
    ASSERT_TRUE(image.SetViewSize(40, 20));
    CGvDib* target = image.GetDrawTarget();
    ASSERT_EQ(target->GetWidth(), 40);
    EXPECT_EQ(target->GetPixel(0, 0), At(10, 10));
    // The 20x10 trim is shown at scale 2, so view (39, 19) is 19 and 9 into the trim: image (29,
    // 19).
    EXPECT_EQ(target->GetPixel(39, 19), At(29, 19));
    int x = 4, y = 6;
    image.ViewToImage(&x, &y, 0);
    // A position is scaled and then moved by the trim's corner: 4 / 2 + 10 = 12 and 6 / 2 + 10 =
    // 13.
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 13);
    x = 4;
    y = 6;
    image.ViewToImage(&x, &y, 1);  // a size is only scaled
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 3);

    // At exactly the trimmed size the trim is still what is shown.
    ASSERT_TRUE(image.SetViewSize(20, 10));
    target = image.GetDrawTarget();
    // Scale 1 is not enough to show the image itself here, because that would lose the trim's
    // offset of (10, 10).
    ASSERT_NE(target, &image);
    EXPECT_EQ(target->GetPixel(0, 0), At(10, 10));

    // A new, smaller picture no longer reaches the trim: the whole picture is shown.
    ASSERT_TRUE(image.Create(8, 4, 0x00FF0000u));
    image.UpdateView(1);
    EXPECT_FALSE(image.HasViewRect());
    // The trim began at column 10 and the new picture has 8, so it is dropped. The view keeps its
    // 20x10 size, and its last pixel now shows the red picture.
    EXPECT_EQ(image.GetDrawTarget()->GetPixel(19, 9), 0xFFFF0000u);
}

// The row copy of the view against the per-pixel reference: every depth, odd
// widths, scales up, down and by fractions, with and without a trim, whole and
// after a changed rectangle.
template <class Image>
void ExpectViewRowsMatchPixels()
{
    struct Case {
        int width, height, viewWidth, viewHeight;
        CGvRect trim;
        CGvRect changed;
    };
    const CGvRect none;
    const Case cases[] = {
        { 37, 23, 11, 7, none, CGvRect(3, 4, 9, 10) },
        { 37, 23, 111, 70, none, CGvRect(0, 0, 1, 1) },
        { 1, 1, 5, 3, none, CGvRect(0, 0, 1, 1) },
        { 101, 7, 33, 19, CGvRect(5, 1, 66, 6), CGvRect(20, 2, 40, 5) },
        { 64, 48, 64, 40, CGvRect(3, 3, 61, 45), CGvRect(50, 30, 64, 48) },
        { 13, 29, 7, 41, none, CGvRect(12, 0, 13, 29) },
    };
    for (const Case& c : cases) {
        // Two images get the same pixels, trim and view size; one is updated by rows and the other
        // by the per-pixel reference.
        Image rows, pixels;
        for (Image* image : { &rows, &pixels }) {
            ASSERT_TRUE(image->Create(c.width, c.height, 0u));
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    image->SetPixel(x, y, static_cast<std::uint32_t>(x * 2654435761u ^ y * 40503u));
            // The empty rectangle stands for a case without a trim.
            if (!c.trim.IsEmpty())
                image->SetViewRect(c.trim.left, c.trim.top, c.trim.right, c.trim.bottom);
            ASSERT_TRUE(image->SetViewSize(c.viewWidth, c.viewHeight));
            ASSERT_NE(image->GetViewImage(), nullptr);
        }
        CGvViewDib& pixelView = *pixels.GetViewImage();
        // SetViewSize has already filled this view, so it is overwritten first. A pixel the
        // reference update missed would then show as a difference and not pass on old contents.
        for (int y = 0; y < c.viewHeight; ++y)
            for (int x = 0; x < c.viewWidth; ++x)
                pixelView.SetPixel(x, y, 0x5A5A5A5Au);
        pixels.UpdateViewByPixel(1);
        // A failed ASSERT in here leaves just the lambda; the loop goes on to the next step.
        const auto same = [&](const char* step) {
            const CGvViewDib& a = *rows.GetViewImage();
            const std::size_t size = PackedDibByteSize(a.GetBlock());
            ASSERT_EQ(size, PackedDibByteSize(pixelView.GetBlock()));
            EXPECT_EQ(std::memcmp(a.GetBlock(), pixelView.GetBlock(), size), 0)
                << step << " " << c.width << "x" << c.height << " to " << c.viewWidth << "x" << c.viewHeight;
        };
        same("whole");
        for (Image* image : { &rows, &pixels }) {
            // Clears pending changes so that the second pass covers the changed rectangle alone.
            image->CommitDirty();
            for (int y = c.changed.top; y < c.changed.bottom; ++y)
                for (int x = c.changed.left; x < c.changed.right; ++x)
                    image->SetPixel(x, y, 0xFF00FF80u ^ static_cast<std::uint32_t>(x + y));
            image->SetDirtyRect(c.changed.left, c.changed.top, c.changed.right, c.changed.bottom);
        }
        rows.UpdateView(0);
        pixels.UpdateViewByPixel(0);
        same("changed");
        CGvRect a, b;
        rows.GetViewImage()->CGvSurface::GetDirtyRect(a);
        pixelView.CGvSurface::GetDirtyRect(b);
        // Equal pixels are not enough: both ways must also mark the same view area, since that
        // decides what is drawn next.
        EXPECT_TRUE(a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom);
    }
}

TEST(ViewDib, RowCopyMatchesThePerPixelUpdate)
{
    ExpectViewRowsMatchPixels<CGvDib24>();
    ExpectViewRowsMatchPixels<CGvDib32>();
    ExpectViewRowsMatchPixels<CGvDibMask>();
}

TEST(ViewDib, DrawViewAndDetach)
{
    QImage screen(60, 40, QImage::Format_RGB32);
    screen.fill(Qt::white);
    CGvDib24 image;
    ASSERT_TRUE(image.Create(40, 20, 0x0000FF00u));
    ASSERT_TRUE(image.SetViewSize(20, 10));
    {
        CDC dc(&screen);
        EXPECT_TRUE(image.DrawView(&dc, 5, 5, 1));
    }
    // The 20x10 view at (5, 5) ends at (24, 14), so the next column is still white.
    EXPECT_EQ(screen.pixel(24, 14), qRgb(0, 255, 0));
    EXPECT_EQ(screen.pixel(25, 14), qRgb(255, 255, 255));
    screen.fill(Qt::white);
    {
        CDC dc(&screen);
        EXPECT_TRUE(image.DrawView(&dc, 5, 5, 0));  // committed already: nothing
    }
    EXPECT_EQ(screen.pixel(10, 10), qRgb(255, 255, 255));
    image.SetPixel(38, 18, 0xFFFF0000u);  // the image pixel that view pixel (19, 9) shows
    image.SetDirtyRect(38, 18, 39, 19);
    {
        CDC dc(&screen);
        EXPECT_TRUE(image.DrawView(&dc, 5, 5, 0));
        // Draws the view's first 3x3 pixels although DrawView has just committed the changes; this
        // call does not depend on the dirty area.
        EXPECT_TRUE(image.DrawViewRect(&dc, 0, 30, 0, 0, 3, 3));
    }
    EXPECT_EQ(screen.pixel(24, 14), qRgb(255, 0, 0));
    // One changed image pixel sends one view pixel, and its neighbour is left as it was.
    EXPECT_EQ(screen.pixel(23, 13), qRgb(255, 255, 255));
    EXPECT_EQ(screen.pixel(2, 32), qRgb(0, 255, 0));

    const int blocks = CGvLibBase::GetBlockCount();
    PackedDib* block = image.Detach();
    ASSERT_NE(block, nullptr);
    // The detached block is the 40-wide picture, not the 20-wide view.
    EXPECT_EQ(block->biWidth, 40);
    EXPECT_EQ(image.GetBitmapInfo(), nullptr);
    EXPECT_EQ(image.CGvDib::GetBitmapInfo(), nullptr);
    EXPECT_EQ(CGvLibBase::GetBlockCount(), blocks - 1);  // the view block went, the picture stays counted
    // After Detach the block belongs to the caller, who has to free it; the image no longer refers
    // to it.
    CGvLibBase::Free(block);
}

TEST(Dib, LoadAndSaveGoThroughTheFileHooks)
{
    CGvDib24 image;
    // With no hooks set, loading and saving fail, even for an image that has a picture.
    SetGvImageFileHooks({});
    EXPECT_FALSE(image.Load("any.bmp"));
    ASSERT_TRUE(image.Create(2, 2, 0u));
    EXPECT_FALSE(image.Save("any.bmp", GV_FILE_BMP));

    // Static, so the save hook can write it without capturing anything.
    static int savedType = -1;
    GvImageFileHooks hooks;
    hooks.load = [](const char*) -> PackedDib* {
        // A 2x1 picture at 8 bits with two palette entries; pixel (1, 0) uses entry 1.
        PackedDib* dib = AllocPackedDib(2, 1, 8, 2);
        PackedDibPalette(dib)[1] = RGBQUAD { 1, 2, 3, 0 };
        PackedDibBits(dib)[1] = 1;
        return dib;
    };
    hooks.save = [](CGvDib* dib, const char*, int type) -> BOOL {
        savedType = type;
        return dib->GetBitmapInfo() != nullptr;
    };
    SetGvImageFileHooks(hooks);
    ASSERT_TRUE(image.Load("photo.bmp"));
    EXPECT_EQ(image.GetBitsPerPixel(), 24);
    // Loading turned the palette picture into 24 bits. RGBQUAD holds blue, green, red, so 1, 2, 3
    // read back as 030201.
    EXPECT_EQ(image.GetPixel(1, 0), 0xFF030201u);
    EXPECT_TRUE(image.Save("out.jpg", GV_FILE_JPEG));
    EXPECT_EQ(savedType, GV_FILE_JPEG);
    image.Free();
    // Save fails once the picture is freed, with the hook still set.
    EXPECT_FALSE(image.Save("out.jpg", GV_FILE_JPEG));
    SetGvImageFileHooks({});
}

// A mask's view is made grey at once; its block is the one a bare 8-bit
// block converted to a mask holds.
TEST(ViewDib, MaskViewIsTheBlockAConvertedMaskHolds)
{
    CGvDibMask mask;
    ASSERT_TRUE(mask.Create(37, 23, 0u));
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            mask.SetPixel(x, y, (x * 7 + y * 3) & 0xFF);
    ASSERT_TRUE(mask.SetViewSize(11, 7));
    CGvDibMask old;
    // The qualified call makes the bare 8-bit block and bypasses the mask's own Create, which
    // would set up the grey palette straight away.
    ASSERT_TRUE(old.CGvDib::Create(11, 7, 8, 0));
    // Takes the view's own pixels, so a difference below can only lie in the header, palette or
    // padding, not in the scaling.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 11; ++x)
            old.SetPixel(x, y, mask.GetViewImage()->GetPixel(x, y));
    const std::size_t a = PackedDibByteSize(mask.GetViewImage()->GetBlock()), b = PackedDibByteSize(old.GetBlock());
    ASSERT_EQ(a, b);
    EXPECT_EQ(std::memcmp(mask.GetViewImage()->GetBlock(), old.GetBlock(), a), 0);
}
