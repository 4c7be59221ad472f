#include <gtest/gtest.h>

#include <QImage>
#include <deque>
#include <random>

#include "ImagingTestSupport.h"
#include "imaging/GvDCSurface.h"
#include "imaging/GvDib32.h"
#include "imaging/GvDibMask.h"
#include "platform/gdi/DC.h"

namespace {
// A blank mask with a one-pixel brush painting 255 at full strength.
void MakeCanvas(CGvDibMask& mask, int w, int h)
{
    ASSERT_TRUE(mask.Create(w, h, 0u));
    mask.GetBrush().SetColour(0xFFFFFFFFu);
}

std::vector<std::uint32_t> Pixels(CGvDib& image)
{
    std::vector<std::uint32_t> out;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            out.push_back(image.GetPixel(x, y));
    return out;
}

// Every changed pixel lies in the dirty rectangle, which reaches at most one
// pixel past the changes at the right and bottom.
void ExpectDirtyCovers(CGvDib& image, const std::vector<std::uint32_t>& before)
{
    CGvRect changed;
    const auto after = Pixels(image);
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (after[y * image.GetWidth() + x] != before[y * image.GetWidth() + x])
                changed.AddPoint(x, y);
    CGvRect dirty;
    image.CGvSurface::GetDirtyRect(dirty);
    if (changed.IsEmpty())
        return;
    ASSERT_FALSE(dirty.IsEmpty());
    EXPECT_LE(dirty.left, changed.left);
    EXPECT_LE(dirty.top, changed.top);
    EXPECT_GE(dirty.right, changed.right);
    EXPECT_GE(dirty.bottom, changed.bottom);
    EXPECT_GE(dirty.left, changed.left - 0);
    EXPECT_GE(dirty.top, changed.top - 0);
    EXPECT_LE(dirty.right, changed.right + 1);
    EXPECT_LE(dirty.bottom, changed.bottom + 1);
}

// Plain breadth-first 4-connected fill, the reference for the scan-line fill.
std::vector<bool> ReferenceFill(CGvDib& image, int sx, int sy, int tolerance)
{
    const int w = image.GetWidth(), h = image.GetHeight();
    const std::uint32_t seed = image.GetPixel(sx, sy);
    auto matches = [&](int x, int y) {
        const std::uint32_t p = image.GetPixel(x, y);
        for (int shift = 0; shift < 32; shift += 8) {
            const int c = (p >> shift) & 0xFF, s = (seed >> shift) & 0xFF;
            if (c < s - tolerance || c > s + tolerance)
                return false;
        }
        return true;
    };
    std::vector<bool> filled(static_cast<std::size_t>(w * h));
    std::deque<std::pair<int, int>> queue { { sx, sy } };
    filled[sy * w + sx] = true;
    while (!queue.empty()) {
        auto [x, y] = queue.front();
        queue.pop_front();
        const int nx[] = { x - 1, x + 1, x, x }, ny[] = { y, y, y - 1, y + 1 };
        for (int k = 0; k < 4; ++k)
            if (nx[k] >= 0 && ny[k] >= 0 && nx[k] < w && ny[k] < h && !filled[ny[k] * w + nx[k]]
                && matches(nx[k], ny[k])) {
                filled[ny[k] * w + nx[k]] = true;
                queue.push_back({ nx[k], ny[k] });
            }
    }
    return filled;
}
}  // namespace

TEST(Surface, BlendMixesEveryChannel)
{
    CGvDib32 image;
    EXPECT_EQ(image.Blend(0x80102030u, 0xC0FF0000u, 192), 0xB0C3070Bu);
    EXPECT_EQ(image.Blend(0x11223344u, 0xFFFFFFFFu, 0), 0x11223344u);
    EXPECT_EQ(image.Blend(0x11223344u, 0xFFFFFFFFu, 255), 0xFFFFFFFFu);
    EXPECT_EQ(image.BlendAlpha(0x80102030u, 0xC0FF0000u, 192), 0xB0102030u);
}

TEST(Surface, PaintModesOnAKnownBackground)
{
    struct Case {
        int mode;
        std::uint32_t expected;
    };
    const Case cases[] = {
        { GV_BRUSH_BLEND, 0xB0C3070Bu },
        { GV_BRUSH_INVERT, 0x7FEFDFCFu },
        { GV_BRUSH_ALPHA, 0xB0102030u },
        { 3, 0x80102030u },  // unknown mode paints nothing
    };
    for (const Case& c : cases) {
        CGvDib32 image;
        ASSERT_TRUE(image.Create(3, 3, 0x80102030u));
        image.GetBrush().SetColour(0xC0FF0000u);  // alpha 192 through the link
        image.GetBrush().SetMode(c.mode);
        image.PSet(1, 1);
        EXPECT_EQ(image.GetPixel(1, 1), c.expected) << c.mode;
        EXPECT_EQ(image.GetPixel(0, 0), 0x80102030u);
        // The filled box uses the brush alpha on every pixel of its span.
        image.BoxFill(0, 0, 1, 1);
        EXPECT_EQ(image.GetPixel(0, 0), c.expected) << c.mode;
    }
}

TEST(Surface, OneStrokeNeverBuildsUp)
{
    const std::uint32_t background = 0xFF204060u, colour = 0xFFFFFFFFu;
    for (auto [first, second] : { std::pair { 100, 60 }, { 60, 100 } }) {
        CGvDib32 image;
        ASSERT_TRUE(image.Create(4, 4, background));
        CGvBrush& brush = image.GetBrush();
        brush.SetLinkAlpha(0);
        brush.SetColour(colour);
        image.BeginStroke();
        brush.SetAlpha(first);
        image.PSet(2, 2);
        brush.SetAlpha(second);
        image.PSet(2, 2);
        image.EndStroke();
        EXPECT_EQ(image.GetPixel(2, 2), image.Blend(background, colour, 100)) << first << " then " << second;
    }
    // Without a stroke every dab is painted in full.
    CGvDib32 image;
    ASSERT_TRUE(image.Create(4, 4, background));
    image.GetBrush().SetLinkAlpha(0);
    image.GetBrush().SetColour(colour);
    image.GetBrush().SetAlpha(100);
    image.PSet(2, 2);
    image.PSet(2, 2);
    EXPECT_EQ(image.GetPixel(2, 2), image.Blend(image.Blend(background, colour, 100), colour, 100));
}

TEST(Surface, DabsAreClippedAtTheBorders)
{
    CGvDibMask mask;
    MakeCanvas(mask, 6, 5);
    mask.GetBrush().SetShape(GV_NIB_SQUARE);
    mask.GetBrush().SetSize(4);
    mask.CommitDirty();
    mask.PSet(0, 0);
    mask.PSet(5, 4);
    EXPECT_EQ(Art(mask), Lines({ "XX....", "XX....", "...XXX", "...XXX", "...XXX" }));
    CGvRect dirty;
    mask.CGvSurface::GetDirtyRect(dirty);
    EXPECT_EQ(dirty.left, 0);
    EXPECT_EQ(dirty.top, 0);
    EXPECT_EQ(dirty.right, 6);  // clipped back to the bounds and kept
    EXPECT_EQ(dirty.bottom, 5);
    EXPECT_EQ(mask.CGvSurface::IsDirty(), true);
}

TEST(Surface, Lines)
{
    CGvDibMask mask;
    MakeCanvas(mask, 8, 5);
    mask.Line(0, 0, 7, 3);
    EXPECT_EQ(Art(mask), Lines({ "XX......", "..XX....", "....XX..", "......XX", "........" }));

    CGvDibMask steep;
    MakeCanvas(steep, 4, 5);
    steep.Line(3, 4, 0, 0);
    EXPECT_EQ(Art(steep), Lines({ "X...", ".X..", ".X..", "..X.", "...X" }));

    CGvDibMask diagonal;  // dx == dy walks along y
    MakeCanvas(diagonal, 3, 3);
    diagonal.Line(2, 0, 0, 2);
    EXPECT_EQ(Art(diagonal), Lines({ "..X", ".X.", "X.." }));

    CGvDibMask dot;
    MakeCanvas(dot, 3, 3);
    dot.Line(1, 1, 1, 1);
    EXPECT_EQ(Art(dot), Lines({ "...", ".X.", "..." }));
}

TEST(Surface, BoxOutlineAndFill)
{
    CGvDibMask box;
    MakeCanvas(box, 12, 12);
    box.Box(0, 0, 10, 10);
    EXPECT_EQ(box.GetPixel(10, 10), 255u);
    EXPECT_EQ(box.GetPixel(10, 0), 255u);
    EXPECT_EQ(box.GetPixel(5, 5), 0u);
    EXPECT_EQ(box.GetPixel(11, 11), 0u);

    CGvDibMask fill;
    MakeCanvas(fill, 12, 12);
    const auto before = Pixels(fill);
    fill.CommitDirty();
    fill.BoxFill(10, 10, 0, 0);  // corners in any order
    EXPECT_EQ(fill.GetPixel(9, 9), 255u);
    EXPECT_EQ(fill.GetPixel(0, 0), 255u);
    EXPECT_EQ(fill.GetPixel(10, 5), 0u);
    EXPECT_EQ(fill.GetPixel(5, 10), 0u);
    ExpectDirtyCovers(fill, before);

    // In invert mode each corner is inverted exactly once.
    CGvDibMask invert;
    MakeCanvas(invert, 6, 6);
    invert.GetBrush().SetMode(GV_BRUSH_INVERT);
    invert.Box(1, 1, 4, 4);
    EXPECT_EQ(Art(invert), Lines({ "......", ".XXXX.", ".X..X.", ".X..X.", ".XXXX.", "......" }));
}

TEST(Surface, Ellipses)
{
    CGvDibMask zero;
    MakeCanvas(zero, 5, 5);
    zero.CommitDirty();
    zero.Ellipse(2, 2, 0, 2);
    zero.EllipseFill(2, 2, 2, 0);
    EXPECT_EQ(Art(zero), Lines({ ".....", ".....", ".....", ".....", "....." }));
    EXPECT_FALSE(zero.CGvSurface::IsDirty());

    CGvDibMask small;  // radius 3 is a 7 x 7 square outline
    MakeCanvas(small, 7, 7);
    small.Ellipse(3, 3, 3, 3);
    EXPECT_EQ(Art(small), Lines({ "XXXXXXX", "X.....X", "X.....X", "X.....X", "X.....X", "X.....X", "XXXXXXX" }));

    CGvDibMask wide;
    MakeCanvas(wide, 9, 5);
    wide.Ellipse(4, 2, 4, 2);
    EXPECT_EQ(Art(wide), Lines({ ".XXXXXXX.", "X.......X", "X.......X", "X.......X", ".XXXXXXX." }));

    // Each row is filled once, with the span it has when the walk first reaches
    // it: the top and bottom rows stay empty and the right column open.
    CGvDibMask filled;
    MakeCanvas(filled, 9, 5);
    filled.EllipseFill(4, 2, -4, 2);
    EXPECT_EQ(Art(filled), Lines({ ".........", "XXXXXXXX.", "XXXXXXXX.", "XXXXXXXX.", "........." }));
}

TEST(Surface, FloodFillReachesEveryConnectedPixel)
{
    // Seeded in row 1 of a plain picture, the fill must reach row 0 too.
    CGvDibMask plain;
    MakeCanvas(plain, 10, 10);
    plain.FloodFill(5, 1, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(plain.GetPixel(x, y), 255u) << x << "," << y;

    // A ring with a hole: inside and outside stay apart.
    CGvDibMask ring;
    MakeCanvas(ring, 7, 7);
    ring.Box(1, 1, 5, 5);
    ring.GetBrush().SetColour(0x80808080u);
    ring.FloodFill(3, 3, 0);
    EXPECT_EQ(ring.GetPixel(3, 3), 0x80u);
    EXPECT_EQ(ring.GetPixel(2, 2), 0x80u);
    EXPECT_EQ(ring.GetPixel(0, 0), 0u);
    EXPECT_EQ(ring.GetPixel(6, 6), 0u);
    EXPECT_EQ(ring.GetPixel(1, 1), 255u);
    ring.GetBrush().SetColour(0x40404040u);
    ring.FloodFill(6, 0, 0);
    EXPECT_EQ(ring.GetPixel(0, 6), 0x40u);
    EXPECT_EQ(ring.GetPixel(3, 3), 0x80u);
}

TEST(Surface, FloodFillAgreesWithAReferenceFill)
{
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        const int w = 1 + random() % 12, h = 1 + random() % 12;
        CGvDib32 image;
        ASSERT_TRUE(image.Create(w, h, 0u));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Few colours, some differing only in alpha.
                const std::uint32_t pick = random() % 4;
                image.SetPixel(x, y, pick == 3 ? 0x01000000u : pick * 0x00000003u);
            }
        const int tolerance = round % 3 == 0 ? 3 : 0;
        // Seeds on every border half of the time.
        int sx = random() % w, sy = random() % h;
        if (round % 2) {
            const int side = random() % 4;
            sx = side == 0 ? 0 : side == 1 ? w - 1 : sx;
            sy = side == 2 ? 0 : side == 3 ? h - 1 : sy;
        }
        const auto expected = ReferenceFill(image, sx, sy, tolerance);
        const auto before = Pixels(image);
        image.CommitDirty();
        image.GetBrush().SetColour(0xFFABCDEFu);
        image.FloodFill(sx, sy, tolerance);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint32_t want = expected[y * w + x] ? 0xFFABCDEFu : before[y * w + x];
                ASSERT_EQ(image.GetPixel(x, y), want) << "round " << round << " at " << x << "," << y;
            }
        ExpectDirtyCovers(image, before);
    }
}

TEST(Surface, FloodFillRules)
{
    // Tolerance 0 stops at a pixel that differs only in alpha.
    CGvDib32 alpha;
    ASSERT_TRUE(alpha.Create(3, 1, 0xFF000000u));
    alpha.SetPixel(1, 0, 0xFE000000u);
    alpha.GetBrush().SetColour(0xFF00FF00u);
    alpha.FloodFill(0, 0, 0);
    EXPECT_EQ(alpha.GetPixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(alpha.GetPixel(1, 0), 0xFE000000u);
    EXPECT_EQ(alpha.GetPixel(2, 0), 0xFF000000u);
    alpha.FloodFill(2, 0, 1);  // within 1: runs through the alpha step
    EXPECT_EQ(alpha.GetPixel(1, 0), 0xFF00FF00u);

    // Alpha-only mode keeps every colour and sets only the alpha.
    CGvDib32 only;
    ASSERT_TRUE(only.Create(2, 2, 0xFF123456u));
    only.GetBrush().SetMode(GV_BRUSH_ALPHA);
    only.GetBrush().SetColour(0x20FFFFFFu);
    only.FloodFill(0, 0, 0);
    EXPECT_EQ(only.GetPixel(1, 1), 0x20123456u);

    // Seeded outside the clip: nothing.
    CGvDib32 outside;
    ASSERT_TRUE(outside.Create(4, 4, 0u));
    outside.SetClip(0, 0, 2, 2);
    outside.GetBrush().SetColour(0xFFFFFFFFu);
    outside.FloodFill(3, 3, 0);
    outside.ReplaceColour(3, 3, 0);
    EXPECT_EQ(outside.GetPixel(3, 3), 0u);
    outside.FloodFill(0, 0, 0);  // inside: stops at the clip
    EXPECT_EQ(outside.GetPixel(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(outside.GetPixel(2, 2), 0u);
}

TEST(Surface, FloodFillOfALargeRegionGrowsItsStack)
{
    // A comb: every column a separate run in the row below, so many seeds wait at once.
    CGvDibMask comb;
    MakeCanvas(comb, 6001, 3);
    for (int x = 1; x < 6001; x += 2)
        comb.SetPixel(x, 1, 1);
    comb.GetBrush().SetColour(0x90909090u);
    comb.FloodFill(0, 0, 0);
    for (int x = 0; x < 6001; x += 2)
        ASSERT_EQ(comb.GetPixel(x, 2), 0x90u) << x;
    EXPECT_EQ(comb.GetPixel(1, 1), 1u);
}

TEST(Surface, ReplaceColourWithTolerance)
{
    CGvDib32 image;
    ASSERT_TRUE(image.Create(4, 1, 0u));
    image.SetPixel(0, 0, 0xFF101010u);
    image.SetPixel(1, 0, 0xFFFFFFFFu);
    image.SetPixel(2, 0, 0xFF141414u);  // not connected, within 4
    image.SetPixel(3, 0, 0xFF151515u);  // just outside
    image.GetBrush().SetColour(0xFF0000FFu);
    image.CommitDirty();
    image.ReplaceColour(0, 0, 4);
    EXPECT_EQ(image.GetPixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(image.GetPixel(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(image.GetPixel(2, 0), 0xFF0000FFu);
    EXPECT_EQ(image.GetPixel(3, 0), 0xFF151515u);
    CGvRect dirty;
    image.CGvSurface::GetDirtyRect(dirty);
    EXPECT_EQ(dirty.left, 0);
    EXPECT_EQ(dirty.right, 3);
}

TEST(Surface, PasteStaysInsideBothPictures)
{
    CGvDib32 source;
    ASSERT_TRUE(source.Create(3, 3, 0xFF0000FFu));
    source.SetPixel(0, 0, 0x00FF0000u);  // transparent
    source.SetPixel(2, 2, 0xFF00FF00u);  // opaque
    CGvDib32 target;
    ASSERT_TRUE(target.Create(4, 4, 0xFF808080u));
    target.PasteBlend(&source, 1, 1, 1);
    EXPECT_EQ(target.GetPixel(1, 1), 0xFF808080u);  // transparent source leaves the target
    EXPECT_EQ(target.GetPixel(3, 3), 0xFF00FF00u);  // opaque source copies
    EXPECT_EQ(target.GetPixel(0, 0), 0xFF808080u);

    // Whole 0 with no dirty area: nothing, and the source's rectangles stay.
    source.CommitDirty();
    source.ClearChanges();
    target.Paste(&source, 0, 0, 0);
    EXPECT_FALSE(source.HasChanges());
    // A dab at the source's corner leaves a dirty area one pixel past its bounds;
    // the paste reads only inside the source.
    source.GetBrush().SetColour(0xFFFFFFFFu);
    source.PSet(2, 2);
    target.Paste(&source, 1, 1, 0);
    EXPECT_EQ(target.GetPixel(3, 3), 0xFFFFFFFFu);
    EXPECT_FALSE(source.CGvSurface::IsDirty());  // committed
}

TEST(DCSurface, XorTwiceRestoresThePicture)
{
    QImage screen(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            screen.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) & 0xFF));
    const QImage original = screen.copy();
    CGvRect clip;
    {
        CDC dc(&screen);
        dc.SetROP2(R2_XORPEN);
        dc.SetPen(PS_SOLID, 1, 0xFFFFFF);
        CGvDCSurface surface;
        surface.SetDC(&dc);
        surface.GetBrush().SetMode(GV_BRUSH_INVERT);
        surface.GetClip(clip);
        surface.Box(5, 5, 20, 15);
        surface.Ellipse(30, 15, 6, 4);
        surface.Line(-5, 28, 45, 28);  // off the picture at both ends
        surface.BoxFill(0, 0, 40, 30);   // fills do nothing on a context
        surface.FloodFill(1, 1, 0);
        EXPECT_EQ(surface.GetPixel(5, 5), 0u);
    }
    EXPECT_TRUE(clip.IsEmpty());
    // Once: the outline is inverted exactly once, corners included.
    for (auto [x, y] : { std::pair { 5, 5 }, { 20, 15 }, { 12, 5 }, { 5, 10 }, { 0, 28 }, { 39, 28 } })
        EXPECT_EQ(screen.pixel(x, y) & 0xFFFFFF, (original.pixel(x, y) ^ 0xFFFFFF) & 0xFFFFFF) << x << "," << y;
    EXPECT_EQ(screen.pixel(12, 10), original.pixel(12, 10));
    {
        CDC dc(&screen);
        dc.SetROP2(R2_XORPEN);
        dc.SetPen(PS_SOLID, 1, 0xFFFFFF);
        CGvDCSurface surface;
        surface.SetDC(&dc);
        surface.GetBrush().SetMode(GV_BRUSH_INVERT);
        surface.Box(5, 5, 20, 15);
        surface.Ellipse(30, 15, 6, 4);
        surface.Line(-5, 28, 45, 28);
    }
    EXPECT_EQ(screen, original);
}
