/*
 * Checks how the text effect renderer divides a requested box between text and effect, blends both
 * into bitmaps and treats the edges of those bitmaps. A typical test builds fitted settings,
 * switches one effect on, fits the font again and renders into a Dib filled with a known value.
 * Expected pixels are found through the renderer's own coverage blocks, read at the offset where a
 * copy has to lie, so the checks do not depend on the exact glyph shapes. Render is used for
 * blending into 24-bit pixels, RenderInRect for writing colour and alpha into 32-bit ones.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/MemoryException.h"
#include "textfx/TextEffectRenderer.h"
#include "TextfxTestSupport.h"

namespace {

// A DIB with a guard band before and after its pixels.
struct Dib {
    static constexpr int kGuard = 64;
    BITMAPINFOHEADER header {};
    std::vector<std::uint8_t> storage;
    int stride;

    Dib(int w, int h, int bits = 24, std::uint8_t fill = 255)
    {
        header.biSize = 40;
        header.biWidth = w;
        // A positive height means bottom-up rows, so At() finds top-down row y at stored row h - 1
        // - y. With h = 100, row 0 is stored last, at 99 strides from Bits().
        header.biHeight = h;
        header.biPlanes = 1;
        header.biBitCount = static_cast<WORD>(bits);
        // Rows are padded to whole 32-bit units. Ten 24-bit pixels need 240 bits: (240 + 31) / 32
        // = 8 units, hence 32 bytes instead of 30.
        stride = (w * bits + 31) / 32 * 4;
        storage.assign(static_cast<std::size_t>(stride) * h + 2 * kGuard, 0xEE);
        // Padding bytes at the row ends get the fill value too, so comparing the storage of two
        // equally built Dibs also covers padding and guards.
        std::fill(storage.begin() + kGuard, storage.end() - kGuard, fill);
    }
    std::uint8_t* Bits() { return storage.data() + kGuard; }
    // Pixel at column x of top-down row y.
    std::uint8_t* At(int x, int y) { return Bits() + (header.biHeight - 1 - y) * stride + x * (header.biBitCount / 8); }
    // Walks inwards from both ends of the storage at once. A write up to 64 bytes before the first
    // or after the last pixel byte shows up, unless it happens to write 0xEE.
    bool GuardsIntact() const
    {
        for (int i = 0; i < kGuard; ++i)
            if (storage[i] != 0xEE || storage[storage.size() - 1 - i] != 0xEE)
                return false;
        return true;
    }
    // Compares in the blue, green, red order of the DIB. The match is exact, so a partly blended
    // pixel does not count as colour c.
    bool Is(int x, int y, COLORREF c) { return At(x, y)[0] == GetBValue(c) && At(x, y)[1] == GetGValue(c) && At(x, y)[2] == GetRValue(c); }
};

// Size 0 together with fitToBox leaves the box alone to determine how large the text gets.
// Smoothing is off here, whereas the default settings have it on.
TextEffectSettings Fitted(int w, int h)
{
    TextEffectSettings s = SettingsWithFace("Liberation Sans", 0, 0);
    s.font.fitToBox = 1;
    s.font.boxWidth = w;
    s.font.boxHeight = h;
    s.layout.smoothing = 0;
    return s;
}

// Passing this to SetFont makes a renderer fit its text again after an effect has been switched
// on, because the effect needs part of the same box.
TextFontSettings FontFor(const TextEffectSettings& s, int w, int h)
{
    TextFontSettings f = s.font;
    f.size = 0;
    f.fitToBox = 1;
    f.boxWidth = w;
    f.boxHeight = h;
    return f;
}

// Coverage of a block at extent pixel (X, Y) when placed at (px, py).
int CoverageAt(const CTextBlock& block, int px, int py, int X, int Y)
{
    // Outside the block, or without a coverage, the answer is 0. Tests can therefore scan the
    // whole bitmap and probe shifted copies without checking bounds themselves.
    const CByteBitmap* c = block.Coverage();
    int x = X - px, y = Y - py;
    if (!c || x < 0 || y < 0 || x >= c->Width() || y >= c->Height())
        return 0;
    return TopDown(*c, x, y);
}

}  // namespace

TEST(RendererBoxes, OutlineDistribution)
{
    // The outline is a copy of the text moved by (5, 5). Both have to fit the box together, so
    // each gets 200 - 5 = 195 by 100 - 5 = 95, and 195 + 5 gives back the extent.
    TextEffectSettings s = Fitted(200, 100);
    s.flags = TFX_OUTLINE;
    s.outline.offsetX = 5;
    s.outline.offsetY = 5;
    s.outline.softWidth = 0;
    s.text.softWidth = 1;
    CTextEffectRenderer r(s, "Outline");
    EXPECT_EQ(r.MainBlock()->GetSize().cx, 195);
    EXPECT_EQ(r.MainBlock()->GetSize().cy, 95);
    EXPECT_EQ(r.EffectBlock()->GetSize().cx, 195);
    EXPECT_EQ(r.EffectBlock()->GetSize().cy, 95);
    EXPECT_EQ(r.GetExtent().cx, 200);
    EXPECT_EQ(r.GetExtent().cy, 100);
    EXPECT_EQ(r.GetOrigin().x, 1);
    EXPECT_EQ(r.GetOrigin().y, 1);
}

TEST(RendererBoxes, ReliefDistribution)
{
    // Softening adds 3 on each side of the effect block, and its two copies lie 2 * 3 apart. The
    // text gets 200 - 6 - 6 = 188, the effect block 188 + 6 = 194, and the extent is 194 + 6 =
    // 200. The text begins at offset plus soft width, 3 + 3 = 6.
    TextEffectSettings s = Fitted(200, 100);
    s.relief.offsetX = 3;
    s.relief.offsetY = 3;
    s.relief.softWidth = 3;
    CTextEffectRenderer r(s, "Relief");
    r.SetReliefParams(s.relief);
    r.SetRelief(true);
    r.SetFont(FontFor(s, 200, 100));
    EXPECT_EQ(r.MainBlock()->GetSize().cx, 188);
    EXPECT_EQ(r.MainBlock()->GetSize().cy, 88);
    EXPECT_EQ(r.EffectBlock()->GetSize().cx, 194);
    EXPECT_EQ(r.EffectBlock()->GetSize().cy, 94);
    EXPECT_EQ(r.GetExtent().cx, 200);
    EXPECT_EQ(r.GetExtent().cy, 100);
    EXPECT_EQ(r.GetOrigin().x, 6);
}

TEST(RendererBoxes, EveryClassFillsTheRequestedBox)
{
    // The value 0 stands for text without an effect. The extent must equal the requested box
    // whichever effect takes its share of it.
    for (std::uint32_t cls : { 0u, TFX_OUTLINE, TFX_SOFT_SHADOW, TFX_RELIEF, TFX_DROP_SHADOW }) {
        TextEffectSettings s = Fitted(240, 90);
        // A negative offset puts the outline to the left of the text. It must take room from the
        // box just as a positive one does.
        s.outline.offsetX = -3;
        s.outline.softWidth = 2;
        s.text.softWidth = 2;
        CTextEffectRenderer r(s, "Boxes");
        r.SetOutlineParams(s.outline);
        if (cls == TFX_OUTLINE)
            r.SetOutline(true);
        if (cls == TFX_SOFT_SHADOW)
            r.SetSoftShadow(true);
        if (cls == TFX_RELIEF)
            r.SetRelief(true);
        if (cls == TFX_DROP_SHADOW)
            r.SetDropShadow(true);
        r.SetFont(FontFor(s, 240, 90));
        // Laying out again must not shrink or grow the box, and the settings read back must still
        // hold the requested width rather than the smaller one left for the text.
        r.Relayout();
        EXPECT_EQ(r.GetExtent().cx, 240) << cls;
        EXPECT_EQ(r.GetExtent().cy, 90) << cls;
        TextEffectSettings back = r.GetSettings();
        EXPECT_EQ(back.flags & TFX_EFFECT_MASK, cls);
        EXPECT_EQ(back.font.boxWidth, 240);
        // SetBoxSize alone has to fit the text again, without another SetFont.
        r.SetBoxSize(SIZE { 300, 120 });
        EXPECT_EQ(r.GetExtent().cx, 300) << cls;
        EXPECT_EQ(r.GetExtent().cy, 120) << cls;
    }
}

TEST(RendererComposite, TextAloneAtTransparencyZeroAndFull)
{
    TextEffectSettings s = Fitted(160, 60);
    s.text.colour = RGB(10, 20, 30);
    CTextEffectRenderer r(s, "Opaque");
    Dib dib(200, 100);
    r.Render(&dib.header, dib.Bits(), 10, 10);
    // Counts pixels of exactly the text colour. More than 100 of them shows that fully covered
    // pixels replace the white background instead of mixing with it.
    int exact = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            exact += dib.Is(x, y, RGB(10, 20, 30));
    EXPECT_GT(exact, 100);
    // Blue, green, red byte order.
    EXPECT_TRUE(dib.GuardsIntact());

    TextColourParams invisible = s.text;
    // Transparency runs from 0, opaque, to 128, invisible.
    invisible.transparency = 128;
    r.SetTextColour(invisible);
    EXPECT_TRUE(r.MainBlock()->HasCoverage());  // colour changes only composite again
    Dib blank(200, 100);
    r.Render(&blank.header, blank.Bits(), 10, 10);
    // Comparing whole storages proves that no byte changed, guards and row padding included.
    EXPECT_EQ(blank.storage, Dib(200, 100).storage);
}

TEST(RendererComposite, HalfTransparencyBlendsAtHalfWeight)
{
    TextEffectSettings s = Fitted(160, 60);
    s.text.colour = RGB(0, 0, 0);
    // Halfway between 0 and 128.
    s.text.transparency = 64;
    CTextEffectRenderer r(s, "Half");
    Dib dib(160, 60);
    r.Render(&dib.header, dib.Bits(), 0, 0);
    const CTextBlock& main = *r.MainBlock();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 160; ++x)
            if (CoverageAt(main, 0, 0, x, y) == 255) {
                // Half of 255 rounds down to a weight of 127. Black over white then gives 255 -
                // 127 = 128. Only fully covered pixels are compared, as a partly covered one would
                // have a smaller weight.
                ASSERT_EQ(dib.At(x, y)[0], 255 - 127 * 255 / 255);
            }
}

TEST(RendererComposite, OutlineCopyLiesAtItsOffsetBehindTheText)
{
    TextEffectSettings s = Fitted(200, 100);
    s.text.colour = RGB(0, 0, 255);
    CTextEffectRenderer r(s, "Hollow");
    TextOutlineParams o = s.outline;
    o.colour = RGB(0, 255, 0);
    o.offsetX = 5;
    o.offsetY = 5;
    // Without softening, the outline has the same coverage as the text, so the main block read at
    // (5, 5) can predict it.
    o.softWidth = 0;
    r.SetOutlineParams(o);
    r.SetOutline(true);
    r.SetFont(FontFor(s, 200, 100));
    Dib dib(200, 100);
    r.Render(&dib.header, dib.Bits(), 0, 0);
    const CTextBlock& main = *r.MainBlock();
    int outlinePixels = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            // Pure green appears only where the shifted copy is fully covered and the text has no
            // coverage at all. Any text coverage would mix red into the pixel.
            if (dib.Is(x, y, RGB(0, 255, 0))) {
                ++outlinePixels;
                ASSERT_EQ(CoverageAt(main, 5, 5, x, y), 255) << x << "," << y;
                ASSERT_EQ(CoverageAt(main, 0, 0, x, y), 0);
            }
            // Where text and outline overlap, the text wins, which shows that it is painted last.
            if (CoverageAt(main, 0, 0, x, y) == 255) {
                ASSERT_TRUE(dib.Is(x, y, RGB(0, 0, 255)));
            }
        }
    EXPECT_GT(outlinePixels, 50);
}

TEST(RendererComposite, SoftShadowGrowsTheTextByTheSpread)
{
    TextEffectSettings s = Fitted(220, 100);
    s.text.colour = RGB(0, 0, 0);
    CTextEffectRenderer r(s, "Glow");
    TextSoftShadowParams p = s.softShadow;
    p.colour = RGB(255, 0, 0);
    p.spreadRadius = 5;
    // With no soft edge the spread ends in fully covered pixels, so the search for pure red below
    // finds its true outer limits.
    p.softWidth = 0;
    r.SetSoftShadowParams(p);
    r.SetSoftShadow(true);
    r.SetFont(FontFor(s, 220, 100));
    Dib dib(220, 100);
    r.Render(&dib.header, dib.Bits(), 0, 0);
    POINT origin = r.GetOrigin();
    EXPECT_EQ(origin.x, 5);
    // These bounds are inclusive and relative to the text block. Adding the origin turns them into
    // positions in the bitmap.
    InkBox text = InkOf(*r.MainBlock()->Coverage());
    // Start values lie outside the bitmap on the wrong side, so the first red pixel replaces all
    // four. If no red is found they stay impossible and the checks fail.
    int left = 1000, right = -1, top = 1000, bottom = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 220; ++x)
            if (dib.Is(x, y, RGB(255, 0, 0))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // The spread reaches 5 pixels beyond the ink on each side. Ink starting at column 2 of the
    // block, with origin 5, would put the first red column at 2 + 5 - 5 = 2.
    EXPECT_EQ(left, text.left + origin.x - 5);
    EXPECT_EQ(right, text.right + origin.x + 5);
    EXPECT_EQ(top, text.top + origin.y - 5);
    EXPECT_EQ(bottom, text.bottom + origin.y + 5);
}

TEST(RendererComposite, ReliefLightensUpLeftAndDarkensDownRight)
{
    // Lightening cannot be seen on white nor darkening on black, so both backgrounds are needed to
    // observe both halves of the relief.
    for (std::uint8_t background : { 0, 255 }) {
        TextEffectSettings s = Fitted(200, 90);
        s.text.transparency = 128;  // the relief alone
        CTextEffectRenderer r(s, "Relief");
        TextReliefParams p = s.relief;
        p.offsetX = 2;
        p.offsetY = 2;
        p.softWidth = 1;
        p.softLevel = 0;  // full windows reach 255
        r.SetReliefParams(p);
        r.SetRelief(true);
        r.SetFont(FontFor(s, 200, 90));
        Dib dib(200, 90, 24, background);
        r.Render(&dib.header, dib.Bits(), 0, 0);
        const CTextBlock& effect = *r.EffectBlock();
        int checked = 0;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 200; ++x) {
                // The light copy lies at the extent's corner and the dark one twice the offset
                // away, at 2 * 2 = 4. The text sits between them at offset plus soft width, 2 + 1
                // = 3.
                int light = CoverageAt(effect, 0, 0, x, y);
                int dark = CoverageAt(effect, 4, 4, x, y);
                int main = CoverageAt(*r.MainBlock(), 3, 3, x, y);
                // Only the relief outside the letters is compared. Pixels reached by both copies
                // are left out as well, since the two formulas below describe one copy acting
                // alone.
                if (main != 0)
                    continue;
                if (light == 255 && dark == 0) {
                    // In the formula, g is the background divided by 255. Black gives 255 * (1 -
                    // 1/3) = 170, while white stays at 255.
                    ASSERT_EQ(dib.At(x, y)[0], background ? 255 : 170);  // 255 (1 - (1/3)(1 - g)^2)
                    ++checked;
                }
                if (dark == 255 && light == 0) {
                    // White gives 255 / 3 = 85, while black stays at 0.
                    ASSERT_EQ(dib.At(x, y)[0], background ? 85 : 0);  // 255 (1/3) g^2
                    ++checked;
                }
            }
        EXPECT_GT(checked, 50);
    }
}

TEST(RendererComposite, StrongReliefClampsInsteadOfWrapping)
{
    for (std::uint8_t background : { 0, 255 }) {
        TextEffectSettings s = Fitted(200, 90);
        s.text.transparency = 128;
        CTextEffectRenderer r(s, "Relief");
        TextReliefParams p = s.relief;
        // Three times the default strength of 20. The change of 170 that one copy makes at
        // strength 20 becomes 510, far more than a byte can hold.
        p.strength = 60;
        p.softWidth = 1;
        p.softLevel = 0;
        r.SetReliefParams(p);
        r.SetRelief(true);
        r.SetFont(FontFor(s, 200, 90));
        Dib dib(200, 90, 24, background);
        r.Render(&dib.header, dib.Bits(), 0, 0);
        const CTextBlock& effect = *r.EffectBlock();
        int checked = 0;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 200; ++x) {
                // The same positions as for offset 2 and soft width 1 in the test before. The
                // offsets here are left at their defaults.
                int light = CoverageAt(effect, 0, 0, x, y), dark = CoverageAt(effect, 4, 4, x, y);
                if (CoverageAt(*r.MainBlock(), 3, 3, x, y) != 0)
                    continue;
                if (background == 0 && light == 255 && dark == 0) {
                    // Black plus 510 has to stop at 255.
                    ASSERT_EQ(dib.At(x, y)[0], 255);  // 510 would wrap to 254
                    ++checked;
                }
                if (background == 255 && dark == 255 && light == 0) {
                    // White minus 510 is -255 and has to stop at 0.
                    ASSERT_EQ(dib.At(x, y)[0], 0);  // -255 would wrap to 1
                    ++checked;
                }
            }
        EXPECT_GT(checked, 50);
    }
}

TEST(RendererComposite, DropShadowStepsShadeFromNearToFar)
{
    TextEffectSettings s = Fitted(240, 100);
    s.text.colour = RGB(0, 0, 0);
    CTextEffectRenderer r(s, "Drop");
    TextDropShadowParams p = s.dropShadow;
    // Pure blue and pure red are the two ends of the colour range, so an exact match singles out
    // the nearest or the farthest step.
    p.nearColour = RGB(0, 0, 255);
    p.farColour = RGB(255, 0, 0);
    r.SetDropShadowParams(p);
    r.SetDropShadow(true);
    r.SetFont(FontFor(s, 240, 100));
    // The box includes the room taken by the shadow's offset.
    EXPECT_EQ(r.GetExtent().cx, 240);
    Dib dib(240, 100);
    r.Render(&dib.header, dib.Bits(), 0, 0);
    const CTextBlock& main = *r.MainBlock();
    int far = 0, nearest = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 240; ++x) {
            if (dib.Is(x, y, RGB(255, 0, 0))) {
                ++far;
                // The farthest copy lies at the full default offset of (10, 8). It shows only
                // where neither the text nor a nearer step covers it.
                ASSERT_EQ(CoverageAt(main, 10, 8, x, y), 255);
            }
            if (dib.Is(x, y, RGB(0, 0, 255))) {
                ++nearest;
                // The vertical offset shrinks in whole pixels: 8 * 9 / 10 = 7, which leaves 8 - 7
                // = 1.
                ASSERT_EQ(CoverageAt(main, 1, 1, x, y), 255);  // step 9: (10 - 9, 8 - 7)
            }
        }
    EXPECT_GT(far, 10);
    EXPECT_GT(nearest, 10);
}

TEST(RendererClip, PartsOutsideTheBitmapAreNotWritten)
{
    TextEffectSettings s = Fitted(120, 50);
    s.text.colour = RGB(0, 0, 0);
    CTextEffectRenderer r(s, "Clip me");
    TextOutlineParams o = s.outline;
    o.softWidth = 2;
    r.SetOutlineParams(o);
    r.SetOutline(true);
    r.SetFont(FontFor(s, 120, 50));
    // The unclipped rendering is the reference. Each clipped one has to equal it pixel by pixel
    // after shifting.
    Dib whole(120, 50);
    r.Render(&whole.header, whole.Bits(), 0, 0);

    Dib left(120, 50);
    r.Render(&left.header, left.Bits(), -10, 0);
    // Drawn at -10, bitmap column 0 shows column 10 of the reference. That leaves 120 - 10 = 110
    // columns to compare.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 110; ++x)
            ASSERT_EQ(std::memcmp(left.At(x, y), whole.At(x + 10, y), 3), 0);
    EXPECT_TRUE(left.GuardsIntact());

    Dib right(120, 50);
    r.Render(&right.header, right.Bits(), 115, 0);
    // Drawn at 115, only the first 5 columns fit. Everything to the left has to stay white, so
    // nothing may wrap round into a row's beginning.
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 115; ++x)
            ASSERT_EQ(right.At(x, y)[0], 255);
        for (int x = 115; x < 120; ++x)
            ASSERT_EQ(std::memcmp(right.At(x, y), whole.At(x - 115, y), 3), 0);
    }
    EXPECT_TRUE(right.GuardsIntact());

    // The first three positions miss the bitmap entirely. The last two leave a single pixel of
    // overlap, at the top left and bottom right corners. The clip values reach beyond the bitmap,
    // so they cannot be relied on to keep writes inside it.
    for (auto [x, y] : { std::pair { -500, -500 }, { 500, 0 }, { 0, 500 }, { -119, -49 }, { 119, 49 } }) {
        Dib d(120, 50);
        r.RenderClipped(&d.header, d.Bits(), x, y, -30, -30, 500, 500);
        EXPECT_TRUE(d.GuardsIntact()) << x << "," << y;
    }
}

TEST(RendererClip, OtherDepthsAreLeftAlone)
{
    TextEffectSettings s = Fitted(120, 50);
    CTextEffectRenderer r(s, "Depth");
    // Render accepts 24-bit pixels only, and RenderInRect below 32-bit ones only. Given another
    // depth, each returns without changing a byte.
    Dib eight(120, 50, 8, 7);
    r.Render(&eight.header, eight.Bits(), 0, 0);
    EXPECT_EQ(eight.storage, Dib(120, 50, 8, 7).storage);
    Dib thirtyTwo(120, 50, 32, 7);
    r.Render(&thirtyTwo.header, thirtyTwo.Bits(), 0, 0);
    EXPECT_EQ(thirtyTwo.storage, Dib(120, 50, 32, 7).storage);
    Dib twentyFour(120, 50, 24, 7);
    r.RenderInRect(&twentyFour.header, twentyFour.Bits(), RECT { 0, 0, 120, 50 });
    EXPECT_EQ(twentyFour.storage, Dib(120, 50, 24, 7).storage);
}

TEST(RendererRgba, WritesColourWithSevenBitAlpha)
{
    TextEffectSettings s = Fitted(120, 50);
    s.text.colour = RGB(10, 20, 30);
    CTextEffectRenderer r(s, "Alpha");
    // The fill 0xAA differs from the written colours, so untouched pixels can be told apart.
    Dib dib(140, 60, 32, 0xAA);
    // The rectangle measures 120 by 50, the size of the fitted box, so the text block starts at
    // its corner (10, 5).
    r.RenderInRect(&dib.header, dib.Bits(), RECT { 10, 5, 130, 55 });
    EXPECT_EQ(r.GetExtent().cx, 120);
    const CTextBlock& main = *r.MainBlock();
    int opaque = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 140; ++x) {
            int m = CoverageAt(main, 10, 5, x, y);
            std::uint8_t* p = dib.At(x, y);
            // Alpha is the coverage halved, 255 / 2 = 127 at most. A coverage of 1 halves to 0,
            // and such a pixel is left alone like an empty one.
            if (m > 1) {
                // The colour is written at full strength even at soft edges. Only the alpha byte
                // carries the coverage.
                ASSERT_EQ(p[0], 30);
                ASSERT_EQ(p[1], 20);
                ASSERT_EQ(p[2], 10);
                ASSERT_EQ(p[3], m / 2);
                opaque += m == 255;
            } else {
                ASSERT_EQ(p[0], 0xAA);
                ASSERT_EQ(p[3], 0xAA);
            }
        }
    EXPECT_GT(opaque, 50);
    EXPECT_TRUE(dib.GuardsIntact());
}

TEST(RendererRgba, OutlineCombinesTextOverEffect)
{
    TextEffectSettings s = Fitted(160, 60);
    s.text.colour = RGB(255, 0, 0);
    CTextEffectRenderer r(s, "Both");
    TextOutlineParams o = s.outline;
    o.colour = RGB(0, 0, 255);
    o.offsetX = 3;
    o.offsetY = 3;
    o.softWidth = 0;
    r.SetOutlineParams(o);
    r.SetOutline(true);
    Dib dib(160, 60, 32, 0);
    r.RenderInRect(&dib.header, dib.Bits(), RECT { 0, 0, 160, 60 });
    const CTextBlock& main = *r.MainBlock();
    int text = 0, outline = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 160; ++x) {
            std::uint8_t* p = dib.At(x, y);
            // Where the text is fully covered its red wins over the blue outline, and the alpha
            // stays at 127 instead of adding up. Partly covered text pixels are skipped, because
            // they hold a mixture of both.
            if (CoverageAt(main, 0, 0, x, y) == 255) {
                ASSERT_EQ(p[2], 255);
                ASSERT_EQ(p[3], 127);
                ++text;
            } else if (CoverageAt(main, 0, 0, x, y) == 0 && CoverageAt(main, 3, 3, x, y) == 255) {
                ASSERT_EQ(p[0], 255);
                ASSERT_EQ(p[3], 127);
                ++outline;
            }
        }
    EXPECT_GT(text, 50);
    EXPECT_GT(outline, 20);
}

TEST(RendererFailure, OutOfMemoryLeavesTheRenderingCall)
{
    TextEffectSettings s = Fitted(120, 50);
    CTextEffectRenderer r(s, "Memory");
    r.SetSoftShadow(true);
    Dib dib(120, 50);
    // Set after construction, so that the coverage allocation made during Render is the one that
    // fails.
    SetCoverageAllocationFailureForTesting(1);
    EXPECT_THROW(r.Render(&dib.header, dib.Bits(), 0, 0), CMemoryException);
    // The switch outlives this test, so it has to be turned off. EXPECT_THROW, unlike
    // ASSERT_THROW, lets the test go on to this line even when it fails.
    SetCoverageAllocationFailureForTesting(0);
    // The exception must come before the first pixel is written. The same renderer must then still
    // be able to draw once memory is available.
    EXPECT_EQ(dib.storage, Dib(120, 50).storage);
    r.Render(&dib.header, dib.Bits(), 0, 0);
    EXPECT_NE(dib.storage, Dib(120, 50).storage);
}

TEST(RendererSettings, RotationIsTakenModuloAFullTurn)
{
    TextEffectSettings s = Fitted(120, 50);
    CTextEffectRenderer r(s, "R");
    // A full turn is 3600. The remainder of a negative number is negative in C++, so -900 has to
    // be moved up to -900 + 3600 = 2700.
    r.SetRotation(-900);
    EXPECT_EQ(r.GetSettings().layout.rotation, 2700);
    // 3700 - 3600 = 100.
    r.SetRotation(3700);
    EXPECT_EQ(r.GetSettings().layout.rotation, 100);
}
