// CTextEffectRenderer: the composites. Each walks the clipped rectangle once
// and blends, per pixel, the text colour and the effect colour from the
// coverage values and transparencies into the caller's bitmap: blue, green,
// red bytes in a 24-bit DIB, or colour with a 7-bit alpha (written, not
// blended) in a 32-bit DIB. The effect coverage is read at its placement in
// the extent; coverage outside a block counts 0.
#include <cstdlib>
#include <vector>

#include "textfx/TextCompositing.h"
#include "textfx/TextEffectRenderer.h"

namespace {

struct Prepared {
    DibTarget target;
    ClippedArea area;
};

bool Prepare(const BITMAPINFOHEADER* header, std::uint8_t* bits, int bitCount, SIZE extent, int x, int y, int l, int t,
    int r, int b, Prepared& p)
{
    // The target is opened first because the clip needs its width and height. Callers take false
    // as nothing to draw and return without touching the bitmap.
    return DibTarget::From(header, bits, bitCount, p.target)
        && ClipToExtentAndBitmap(extent.cx, extent.cy, p.target.width, p.target.height, x, y, l, t, r, b, p.area);
}

// The 32-bit output of a text with its effect block: both need coverage, and the
// whole extent is placed at the rectangle's corner.
bool PrepareWithEffectRgba(const CTextBlock* main, const CTextBlock* effect, const BITMAPINFOHEADER* header,
    std::uint8_t* bits, SIZE extent, const RECT& rect, Prepared& p)
{
    // The effect block may be null and is checked before use, while the main block is dereferenced
    // at once and must exist. Only the rectangle's left and top are read; its size plays no part
    // here.
    return effect && main->HasCoverage() && effect->HasCoverage()
        && Prepare(header, bits, 32, extent, rect.left, rect.top, 0, 0, extent.cx, extent.cy, p);
}

// Colour with 7-bit alpha of the text over an effect colour, as the 32-bit
// output forms it from the weighted values a (text) and b (effect); false
// when nothing covers the pixel.
bool TextOverEffect(int a, int b, TextRgb text, TextRgb effect, TextRgba& out)
{
    // Fully opaque text hides the effect, so b is not looked at and the alpha is the 7-bit
    // maximum, 127.
    if (a == 255) {
        out = TextRgba { text.b, text.g, text.r, 127 };
        return true;
    }
    // Halving brings 0..255 down to 0..127: a = 200 and b = 101 give 100 and 50. A weight of 1
    // becomes 0 and counts as no cover, so a = 1, b = 0 returns false and leaves `out` as it was.
    int A = a / 2, B = b / 2;
    TextRgba t { text.b, text.g, text.r, static_cast<std::uint8_t>(A) };
    TextRgba e { effect.b, effect.g, effect.r, static_cast<std::uint8_t>(B) };
    if (A != 0 && B != 0)
        out = RgbaOver(e, t);
    else if (A != 0)
        out = t;
    else if (B != 0)
        out = e;
    else
        return false;
    return true;
}

// The 32-bit output of the outline and the soft shadow: the text over the
// part of the effect coverage that reaches beyond it.
void WriteTextOverEffect(const Prepared& p, const PlacedCoverage& main, const PlacedCoverage& effect, TextRgb text,
    TextRgb effectColour, int textTransparency, int effectTransparency)
{
    ForEachPixel(p.target, p.area, [&](std::uint8_t* px, int X, int Y) {
        int m = main.At(X, Y);
        // Only the effect's excess over the text counts: with m = 100 and an effect coverage of
        // 180, e is 80. Where the text covers more, the negative difference is held at 0.
        int e = std::max(0, effect.At(X, Y) - m);
        TextRgba c;
        if (TextOverEffect(Weighted(m, textTransparency), Weighted(e, effectTransparency), text, effectColour, c))
            WriteRgba(px, c);
    });
}

}  // namespace

void CTextEffectRenderer::CompositeOutline(const BITMAPINFOHEADER* header, std::uint8_t* bits, int x, int y, int l,
    int t, int r, int b)
{
    Prepared p;
    if (!m_effect || !m_main->HasCoverage() || !m_effect->HasCoverage()
        || !Prepare(header, bits, 24, m_extent, x, y, l, t, r, b, p))
        return;
    const TextEffectSettings& s = m_main->Settings();
    POINT at = MainPlacement();
    PlacedCoverage main { m_main->Coverage(), at.x, at.y };
    int w = s.outline.softWidth;
    // The effect block has a margin of w on each side, so it starts w before the outline's offset.
    // For offsetX = 2 and w = 3 UpdateExtent puts the main block at x = 1, and the effect block
    // lands at 1 + 2 - 3 = 0, the extent's left edge.
    PlacedCoverage effect { m_effect->Coverage(), at.x + s.outline.offsetX - w, at.y + s.outline.offsetY - w };
    TextRgb text = ToTextRgb(s.text.colour);
    TextRgb outline = ToTextRgb(s.outline.colour);
    int textTransparency = s.text.transparency;
    int outlineTransparency = s.outline.transparency;
    bool quality = TextQualityMode();
    // One pixel: the outline under the text, each mixed in by `mix`.
    auto blend = [&](std::uint8_t* px, int a, int bw, auto mix) __attribute__((always_inline)) {
        // The finer route first combines text and outline into one colour with alpha, then mixes
        // that into the pixel once. Doubling the 7-bit alpha gives at most 254, so even full cover
        // goes through the mix.
        if (quality) {
            TextRgba c;
            if (TextOverEffect(a, bw, text, outline, c))
                WriteRgb(px, MixRgb(ReadRgb(px), TextRgb { c.b, c.g, c.r }, 2 * c.a));
            return;
        }
        // Opaque text replaces whatever lies below, so the outline can be skipped. Otherwise the
        // order matters: the outline goes onto the pixel first and the text over it.
        if (a == 255) {
            WriteRgb(px, text);
            return;
        }
        TextRgb pixel = ReadRgb(px);
        if (bw == 255)
            pixel = outline;
        else if (bw > 0)
            pixel = mix(pixel, outline, bw);
        if (a > 0)
            pixel = mix(pixel, text, a);
        WriteRgb(px, pixel);
    };
    // Both routes share `blend`, so a change to the layering belongs there; they differ in the
    // pixels they visit and in the `mix` they pass.
    if (CTextBlock::PlainRoute()) {
        // As first written: the reference of the loop below.
        ForEachPixel(p.target, p.area, [&](std::uint8_t* px, int X, int Y) {
            int m = main.At(X, Y);
            int e = std::max(0, effect.At(X, Y) - m);
            blend(px, Weighted(m, textTransparency), Weighted(e, outlineTransparency),
                  [](TextRgb d, TextRgb c, int w) { return MixRgb(d, c, w); });
        });
        return;
    }
    // Where neither coverage reaches, both blends leave the pixel as it is.
    ForEachCoveredPixel(p.target, p.area, main, effect, [&](std::uint8_t* px, int m, int effectValue) __attribute__((always_inline)) {
        int e = std::max(0, effectValue - m);
        // Zero transparency uses the coverage itself as the weight and saves a call per pixel. It
        // has to equal what Weighted gives, or the two routes part.
        int a = textTransparency == 0 ? m : Weighted(m, textTransparency);
        int bw = outlineTransparency == 0 ? e : Weighted(e, outlineTransparency);
        // Both weights lie in 0..255 here.
        blend(px, a, bw, [](TextRgb d, TextRgb c, int w) __attribute__((always_inline)) { return MixRgbByWeight(d, c, w); });
    });
}

// Layers as the outline does, but without the quality mode. Both blocks must already hold
// coverage, otherwise nothing is drawn; RenderClipped builds it beforehand.
void CTextEffectRenderer::CompositeSoftShadow(const BITMAPINFOHEADER* header, std::uint8_t* bits, int x, int y, int l,
    int t, int r, int b)
{
    Prepared p;
    if (!m_effect || !m_main->HasCoverage() || !m_effect->HasCoverage()
        || !Prepare(header, bits, 24, m_extent, x, y, l, t, r, b, p))
        return;
    const TextEffectSettings& s = m_main->Settings();
    POINT at = MainPlacement();
    PlacedCoverage main { m_main->Coverage(), at.x, at.y };
    // UpdateExtent takes the extent from the shadow block's size, so that block sits at 0, 0 and
    // the text is moved in by spreadRadius + softWidth.
    PlacedCoverage effect { m_effect->Coverage(), 0, 0 };
    TextRgb text = ToTextRgb(s.text.colour);
    TextRgb shadow = ToTextRgb(s.softShadow.colour);
    int textTransparency = s.text.transparency;
    int shadowTransparency = s.softShadow.transparency;
    ForEachPixel(p.target, p.area, [&](std::uint8_t* px, int X, int Y) {
        int m = main.At(X, Y);
        int e = std::max(0, effect.At(X, Y) - m);
        int a = Weighted(m, textTransparency);
        int bw = Weighted(e, shadowTransparency);
        if (a == 255) {
            WriteRgb(px, text);
        } else if (a > 0) {
            TextRgb under = bw > 0 ? MixRgb(ReadRgb(px), shadow, bw) : ReadRgb(px);
            WriteRgb(px, MixRgb(under, text, a));
        } else if (bw == 255) {
            WriteRgb(px, shadow);
        } else if (bw > 0) {
            WriteRgb(px, MixRgb(ReadRgb(px), shadow, bw));
        }
    });
}

namespace {

struct ReliefCopies {
    PlacedCoverage light;
    PlacedCoverage dark;
};

// Places the one effect coverage twice, 2 * |offset| apart on each axis, with the text midway.
// With offsetX = 2 and softWidth = 3 the light copy starts at 0 and the dark one at 4; adding the
// margin of 3 gives 3 and 7, either side of the main block at 5. A negative offset swaps the two.
ReliefCopies PlaceRelief(const CTextBlock& effect, const TextEffectSettings& s)
{
    int ox = s.relief.offsetX, oy = s.relief.offsetY;
    int ax = std::abs(ox), ay = std::abs(oy);
    return ReliefCopies { PlacedCoverage { effect.Coverage(), ox >= 0 ? 0 : 2 * ax, oy >= 0 ? 0 : 2 * ay },
        PlacedCoverage { effect.Coverage(), ox >= 0 ? 2 * ax : 0, oy >= 0 ? 2 * ay : 0 } };
}

}  // namespace

void CTextEffectRenderer::CompositeRelief(const BITMAPINFOHEADER* header, std::uint8_t* bits, int x, int y, int l,
    int t, int r, int b)
{
    Prepared p;
    if (!m_effect || !m_main->HasCoverage() || !m_effect->HasCoverage()
        || !Prepare(header, bits, 24, m_extent, x, y, l, t, r, b, p))
        return;
    const TextEffectSettings& s = m_main->Settings();
    POINT at = MainPlacement();
    PlacedCoverage main { m_main->Coverage(), at.x, at.y };
    ReliefCopies copies = PlaceRelief(*m_effect, s);
    TextRgb text = ToTextRgb(s.text.colour);
    int k = s.relief.strength;
    double exponent = k / 20.0 + 1;
    double factor = (30 - k) / 30.0;
    int textTransparency = s.text.transparency;
    ForEachPixel(p.target, p.area, [&](std::uint8_t* px, int X, int Y) {
        int m = main.At(X, Y);
        int v = std::max(0, copies.light.At(X, Y) - m);
        int u = std::max(0, copies.dark.At(X, Y) - m);
        int a = Weighted(m, textTransparency);
        // The sign picks the side: v = 200 and u = 50 give 150 and lighten, the reverse darkens.
        // Where both copies reach equally far beyond the text they cancel out.
        int d = v - u;
        TextRgb pixel = ReadRgb(px);
        if (d != 0) {
            TextRgb shade = d > 0 ? LightenRgb(pixel, exponent, factor) : DarkenRgb(pixel, exponent, factor);
            TextRgb out = MixRgb(pixel, shade, std::abs(d));
            // Mixing a second time with the untouched pixel makes the shade's share roughly the
            // square of the weight: |d| = 128 leaves about a quarter of the shade, so weak edges
            // fade quickly.
            out = MixRgb(pixel, out, std::abs(d));
            if (a > 0)
                out = MixRgb(out, text, a);
            WriteRgb(px, out);
        } else if (a > 0) {
            WriteRgb(px, MixRgb(pixel, text, a));
        }
    });
}

// Draws the shadow as a trail of copies of the text's own coverage, so it neither needs an effect
// block nor tests for one.
void CTextEffectRenderer::CompositeDropShadow(const BITMAPINFOHEADER* header, std::uint8_t* bits, int x, int y, int l,
    int t, int r, int b)
{
    Prepared p;
    if (!m_main->HasCoverage() || !Prepare(header, bits, 24, m_extent, x, y, l, t, r, b, p))
        return;
    const TextEffectSettings& s = m_main->Settings();
    POINT at = MainPlacement();
    PlacedCoverage main { m_main->Coverage(), at.x, at.y };
    int ox = s.dropShadow.offsetX, oy = s.dropShadow.offsetY;
    // One copy per pixel of the longer offset keeps neighbouring copies at most a pixel apart on
    // each axis. With both offsets 0 there are no copies and only the text is drawn.
    int n = std::max(std::abs(ox), std::abs(oy));
    TextRgb nearColour = ToTextRgb(s.dropShadow.nearColour);
    TextRgb farColour = ToTextRgb(s.dropShadow.farColour);
    // Step g = 0 lies at the full offset (far colour), g = n - 1 next to the text (near colour).
    std::vector<PlacedCoverage> steps;
    std::vector<TextRgb> colours;
    for (int g = 0; g < n; ++g) {
        // For an offset of 10, 8 there are ten copies: g = 0 lies at 10, 8 from the text, g = 5 at
        // 5, 4 and g = 9 at 1, 1.
        steps.push_back(PlacedCoverage { m_main->Coverage(), at.x + ox - ox * g / n, at.y + oy - oy * g / n });
        // Testing n > 1 avoids a division by zero; a single copy takes the far colour. With n =
        // 10, step g = 5 mixes in the near colour with 5 * 255 / 9 = 141.
        colours.push_back(n > 1 ? MixRgb(farColour, nearColour, g * 255 / (n - 1)) : farColour);
    }
    TextRgb text = ToTextRgb(s.text.colour);
    int textTransparency = s.text.transparency;
    int shadowTransparency = s.dropShadow.transparency;
    ForEachPixel(p.target, p.area, [&](std::uint8_t* px, int X, int Y) {
        int m = main.At(X, Y);
        int a = Weighted(m, textTransparency);
        if (a == 255) {
            WriteRgb(px, text);
            return;
        }
        TextRgb pixel = ReadRgb(px);
        // Copies are laid from far to near, so nearer ones cover farther ones, and the text comes
        // last.
        for (int g = 0; g < n; ++g) {
            int c = Weighted(std::max(0, steps[g].At(X, Y) - m), shadowTransparency);
            if (c == 255)
                pixel = colours[g];
            else if (c > 0)
                pixel = MixRgb(pixel, colours[g], c);
        }
        if (a > 0)
            pixel = MixRgb(pixel, text, a);
        WriteRgb(px, pixel);
    });
}

// Places the blocks just as CompositeOutline does, so the two placements must change together.
void CTextEffectRenderer::CompositeOutlineRgba(const BITMAPINFOHEADER* header, std::uint8_t* bits, const RECT& rect)
{
    Prepared p;
    if (!PrepareWithEffectRgba(m_main.get(), m_effect.get(), header, bits, m_extent, rect, p))
        return;
    const TextEffectSettings& s = m_main->Settings();
    POINT at = MainPlacement();
    PlacedCoverage main { m_main->Coverage(), at.x, at.y };
    int w = s.outline.softWidth;
    PlacedCoverage effect { m_effect->Coverage(), at.x + s.outline.offsetX - w, at.y + s.outline.offsetY - w };
    WriteTextOverEffect(p, main, effect, ToTextRgb(s.text.colour), ToTextRgb(s.outline.colour), s.text.transparency,
        s.outline.transparency);
}

void CTextEffectRenderer::CompositeSoftShadowRgba(const BITMAPINFOHEADER* header, std::uint8_t* bits, const RECT& rect)
{
    Prepared p;
    if (!PrepareWithEffectRgba(m_main.get(), m_effect.get(), header, bits, m_extent, rect, p))
        return;
    const TextEffectSettings& s = m_main->Settings();
    POINT at = MainPlacement();
    PlacedCoverage main { m_main->Coverage(), at.x, at.y };
    PlacedCoverage effect { m_effect->Coverage(), 0, 0 };
    WriteTextOverEffect(p, main, effect, ToTextRgb(s.text.colour), ToTextRgb(s.softShadow.colour), s.text.transparency,
        s.softShadow.transparency);
}

// The bitmap's pixel is not read here, so there is nothing to lighten or darken: the edges become
// white or black with an alpha, and the relief's strength plays no part.
void CTextEffectRenderer::CompositeReliefRgba(const BITMAPINFOHEADER* header, std::uint8_t* bits, const RECT& rect)
{
    Prepared p;
    if (!PrepareWithEffectRgba(m_main.get(), m_effect.get(), header, bits, m_extent, rect, p))
        return;
    const TextEffectSettings& s = m_main->Settings();
    POINT at = MainPlacement();
    PlacedCoverage main { m_main->Coverage(), at.x, at.y };
    ReliefCopies copies = PlaceRelief(*m_effect, s);
    TextRgb text = ToTextRgb(s.text.colour);
    ForEachPixel(p.target, p.area, [&](std::uint8_t* px, int X, int Y) {
        int m = main.At(X, Y);
        int v = std::max(0, copies.light.At(X, Y) - m);
        int u = std::max(0, copies.dark.At(X, Y) - m);
        int A = Weighted(m, s.text.transparency) / 2;
        int d = v - u;
        TextRgba textColour { text.b, text.g, text.r, static_cast<std::uint8_t>(A) };
        // Tested after halving, as a difference of 1 would yield alpha 0. With v = 200 and u = 50
        // the edge is white with alpha 75, and the text is laid over it.
        if (d / 2 != 0) {
            std::uint8_t shade = d > 0 ? 255 : 0;
            TextRgba edge { shade, shade, shade, static_cast<std::uint8_t>(std::abs(d) / 2) };
            WriteRgba(px, A != 0 ? RgbaOver(edge, textColour) : edge);
        } else if (A != 0) {
            WriteRgba(px, textColour);
        }
    });
}
