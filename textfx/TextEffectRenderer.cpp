// CTextEffectRenderer: the blocks, the distribution of a requested box and the
// extent. The placement of the effect coverage relative to the text follows
// from the effect's offsets and soft widths; the distribution is its inverse,
// so that after SetFont or SetBoxSize the extent equals the requested box.
#include "textfx/TextEffectRenderer.h"

#include <cstdlib>

#include "textfx/TextCompositing.h"

namespace {

int PositivePart(int v)
{
    return v > 0 ? v : 0;
}

}  // namespace

// The main block is built with the effect bits cleared but keeps the effect parameters, which
// Distribute, UpdateExtent and the composites read from it. The effect class itself lives in
// m_flags. The effect block is made from the main block and therefore comes second.
CTextEffectRenderer::CTextEffectRenderer(const TextEffectSettings& settings, const char* text)
    : m_flags(settings.flags)
{
    TextEffectSettings main = settings;
    main.flags &= ~TFX_EFFECT_MASK;
    std::uint32_t effectClass = m_flags & TFX_EFFECT_MASK;
    bool hasEffect = effectClass == TFX_OUTLINE || effectClass == TFX_SOFT_SHADOW || effectClass == TFX_RELIEF;
    if (main.font.fitToBox) {
        Distribution d = Distribute(settings, effectClass, hasEffect, SIZE { settings.font.boxWidth, settings.font.boxHeight });
        main.font.boxWidth = d.main.cx;
        main.font.boxHeight = d.main.cy;
    }
    m_main = std::make_unique<CTextBlock>(&main, text);
    if (hasEffect)
        m_effect = std::make_unique<CTextBlock>(*m_main, effectClass);
    UpdateExtent();
}

CTextEffectRenderer::~CTextEffectRenderer()
{
    m_effect.reset();
    m_main.reset();
}

void CTextEffectRenderer::GetSettings(TextEffectSettings* settings) const
{
    *settings = GetSettings();
}

// The main block knows neither the effect class nor the outer size, so both are put right in the
// copy that is returned.
TextEffectSettings CTextEffectRenderer::GetSettings() const
{
    TextEffectSettings s = m_main->GetSettings();
    s.flags = m_flags;
    s.font.boxWidth = m_extent.cx;
    s.font.boxHeight = m_extent.cy;
    return s;
}

// Turns the size of the whole rendering into the sizes of the two blocks by taking off the margins
// that UpdateExtent adds; a change to one formula needs the same change in the other. Without an
// effect class both keep the full box.
CTextEffectRenderer::Distribution CTextEffectRenderer::Distribute(const TextEffectSettings& s, std::uint32_t effectClass,
    bool hasEffect, SIZE box)
{
    Distribution d { box, box };
    switch (effectClass) {
    case TFX_OUTLINE: {
        int ox = std::abs(s.outline.offsetX), oy = std::abs(s.outline.offsetY);
        int w = hasEffect ? s.outline.softWidth : 0;
        // The outline needs |offset| + w on the side it moves to, and w - |offset| on the other if
        // that is positive. For a width of 100, offset 2 and w = 3 the main block gets 100 - (2 +
        // 3 + 1) = 94 and the effect block 94 + 6 = 100.
        d.main = SIZE { box.cx - (ox + w + PositivePart(w - ox)), box.cy - (oy + w + PositivePart(w - oy)) };
        d.effect = SIZE { d.main.cx + 2 * w, d.main.cy + 2 * w };
        break;
    }
    case TFX_SOFT_SHADOW: {
        int grow = 2 * s.softShadow.softWidth + 2 * s.softShadow.spreadRadius;
        d.main = SIZE { box.cx - grow, box.cy - grow };
        d.effect = box;
        break;
    }
    case TFX_RELIEF: {
        int w = hasEffect ? s.relief.softWidth : 0;
        // The relief's copies lie |offset| to either side of the text, so it counts twice: width
        // 100, offset 2 and w = 3 give 100 - 4 - 6 = 90 for the text and 96 for the effect.
        d.main = SIZE { box.cx - 2 * std::abs(s.relief.offsetX) - 2 * w, box.cy - 2 * std::abs(s.relief.offsetY) - 2 * w };
        d.effect = SIZE { d.main.cx + 2 * w, d.main.cy + 2 * w };
        break;
    }
    case TFX_DROP_SHADOW:
        d.main = SIZE { box.cx - std::abs(s.dropShadow.offsetX), box.cy - std::abs(s.dropShadow.offsetY) };
        break;
    default: break;
    }
    return d;
}

// m_origin includes the text's own soft margin s0, while the coverage starts at the block's
// corner, so the margin is taken off again.
POINT CTextEffectRenderer::MainPlacement() const
{
    int s0 = m_main->Settings().text.softWidth;
    return POINT { m_origin.x - s0, m_origin.y - s0 };
}

// Works out extent and origin afresh from the block sizes and the effect parameters, so repeated
// calls do not add up. It must follow a change of size or effect class, because the composites
// place by m_origin.
void CTextEffectRenderer::UpdateExtent()
{
    if (!m_main)
        return;
    const TextEffectSettings& s = m_main->Settings();
    SIZE box = m_main->GetSize();
    int s0 = s.text.softWidth;
    m_extent = box;
    m_origin = POINT { s0, s0 };
    switch (m_flags & TFX_EFFECT_MASK) {
    case TFX_OUTLINE: {
        int w = s.outline.softWidth, ox = s.outline.offsetX, oy = s.outline.offsetY;
        m_extent = SIZE { box.cx + std::abs(ox) + w + PositivePart(w - std::abs(ox)),
            box.cy + std::abs(oy) + w + PositivePart(w - std::abs(oy)) };
        // A negative offset puts the outline left of the text, so the text moves right to make
        // room: offset -2 and w = 3 give 5, and the effect block then starts at 5 - 2 - 3 = 0.
        m_origin.x += ox < 0 ? -ox + w : PositivePart(w - std::abs(ox));
        m_origin.y += oy < 0 ? -oy + w : PositivePart(w - std::abs(oy));
        break;
    }
    case TFX_SOFT_SHADOW: {
        int g = s.softShadow.spreadRadius, w = s.softShadow.softWidth;
        // The composite puts the effect block at 0, 0, so that block's actual size sets the
        // extent; the sum serves when there is no block.
        m_extent = m_effect ? m_effect->GetSize() : SIZE { box.cx + 2 * g + 2 * w, box.cy + 2 * g + 2 * w };
        m_origin.x += g + w;
        m_origin.y += g + w;
        break;
    }
    case TFX_RELIEF: {
        int w = s.relief.softWidth, ox = std::abs(s.relief.offsetX), oy = std::abs(s.relief.offsetY);
        m_extent = SIZE { box.cx + 2 * ox + 2 * w, box.cy + 2 * oy + 2 * w };
        m_origin.x += ox + w;
        m_origin.y += oy + w;
        break;
    }
    case TFX_DROP_SHADOW: {
        int ox = s.dropShadow.offsetX, oy = s.dropShadow.offsetY;
        m_extent = SIZE { box.cx + std::abs(ox), box.cy + std::abs(oy) };
        // A positive offset only enlarges the extent; a negative one also moves the text in, so
        // that the shadow starts at 0.
        m_origin.x += ox < 0 ? -ox : 0;
        m_origin.y += oy < 0 ? -oy : 0;
        break;
    }
    default: break;
    }
}

// Splits the box using the effect and parameters already in force, so these have to be set before
// the font. Without fit to box both blocks receive the font part unchanged.
void CTextEffectRenderer::SetFont(const TextFontSettings& font)
{
    TextFontSettings main = font;
    TextFontSettings effect = font;
    if (font.fitToBox) {
        Distribution d = Distribute(m_main->Settings(), m_flags & TFX_EFFECT_MASK, m_effect != nullptr, SIZE { font.boxWidth, font.boxHeight });
        main.boxWidth = d.main.cx;
        main.boxHeight = d.main.cy;
        effect.boxWidth = d.effect.cx;
        effect.boxHeight = d.effect.cy;
    }
    m_main->SetFontSettings(main);
    if (m_effect)
        m_effect->SetFontSettings(effect);
    UpdateExtent();
}

// Like the setters that follow, hands the same change to both blocks so that text and effect stay
// alike, then renews the extent.
void CTextEffectRenderer::SetText(const char* text)
{
    Relaid([&](CTextBlock& b) { b.SetText(text); });
}

void CTextEffectRenderer::SetBold(std::uint8_t bold) { Relaid([&](CTextBlock& b) { b.SetBold(bold); }); }
void CTextEffectRenderer::SetItalic(std::uint8_t italic) { Relaid([&](CTextBlock& b) { b.SetItalic(italic); }); }
void CTextEffectRenderer::SetSmoothing(std::uint8_t smoothing) { Relaid([&](CTextBlock& b) { b.SetSmoothing(smoothing); }); }
void CTextEffectRenderer::SetAlignment(int alignment) { Relaid([&](CTextBlock& b) { b.SetAlignment(alignment); }); }
void CTextEffectRenderer::SetVertical(std::uint8_t vertical) { Relaid([&](CTextBlock& b) { b.SetVertical(vertical); }); }
void CTextEffectRenderer::SetCharSpacing(int spacing) { Relaid([&](CTextBlock& b) { b.SetCharSpacing(spacing); }); }
void CTextEffectRenderer::SetLineSpacing(int spacing) { Relaid([&](CTextBlock& b) { b.SetLineSpacing(spacing); }); }
void CTextEffectRenderer::SetTextColour(const TextColourParams& colour) { Relaid([&](CTextBlock& b) { b.SetTextColour(colour); }); }

void CTextEffectRenderer::SetRotation(int rotation)
{
    // The remainder keeps its sign in C++, so a negative angle gets a full turn added: -900
    // becomes 2700, while 3700 becomes 100.
    rotation %= 3600;
    if (rotation < 0)
        rotation += 3600;
    Relaid([&](CTextBlock& b) { b.SetRotation(rotation); });
}

void CTextEffectRenderer::SetCircle(bool on)
{
    // Circle and arc share one mask, so choosing one clears the other's bit. The trapezoid and
    // arch bits have their own mask and stay as they were.
    m_flags = (m_flags & ~TFX_CURVE_MASK) | (on ? TFX_CIRCLE : 0);
    Relaid([&](CTextBlock& b) { b.SetCircle(on); });
}

void CTextEffectRenderer::SetArc(bool on)
{
    m_flags = (m_flags & ~TFX_CURVE_MASK) | (on ? TFX_ARC : 0);
    Relaid([&](CTextBlock& b) { b.SetArc(on); });
}

void CTextEffectRenderer::SetTrapezoid(bool on)
{
    m_flags = (m_flags & ~TFX_WARP_MASK) | (on ? TFX_TRAPEZOID : 0);
    Relaid([&](CTextBlock& b) { b.SetTrapezoid(on); });
}

void CTextEffectRenderer::SetArch(bool on)
{
    m_flags = (m_flags & ~TFX_WARP_MASK) | (on ? TFX_ARCH : 0);
    Relaid([&](CTextBlock& b) { b.SetArch(on); });
}

// Parameter records take effect at the next layout: no extent update.
void CTextEffectRenderer::SetCircleParams(const TextCircleParams& p) { OnBlocks([&](CTextBlock& b) { b.SetCircleParams(p); }); }
void CTextEffectRenderer::SetArcParams(const TextArcParams& p) { OnBlocks([&](CTextBlock& b) { b.SetArcParams(p); }); }
void CTextEffectRenderer::SetTrapezoidParams(const TextTrapezoidParams& p) { OnBlocks([&](CTextBlock& b) { b.SetTrapezoidParams(p); }); }
void CTextEffectRenderer::SetArchParams(const TextArchParams& p) { OnBlocks([&](CTextBlock& b) { b.SetArchParams(p); }); }
// Effect parameters go to the main block too, because sizes, placement and colours are read from
// there.
void CTextEffectRenderer::SetOutlineParams(const TextOutlineParams& p) { OnBlocks([&](CTextBlock& b) { b.SetOutlineParams(p); }); }
void CTextEffectRenderer::SetSoftShadowParams(const TextSoftShadowParams& p) { OnBlocks([&](CTextBlock& b) { b.SetSoftShadowParams(p); }); }
void CTextEffectRenderer::SetReliefParams(const TextReliefParams& p) { OnBlocks([&](CTextBlock& b) { b.SetReliefParams(p); }); }

// The drop shadow is drawn from the main block's coverage, so the effect block is not told.
void CTextEffectRenderer::SetDropShadowParams(const TextDropShadowParams& params)
{
    m_main->SetDropShadowParams(params);
}

void CTextEffectRenderer::RemoveEffect()
{
    m_flags &= ~TFX_EFFECT_MASK;
    m_effect.reset();
    UpdateExtent();
}

// At most one effect is active, so the old one goes first, also when `on` is false. The extent
// then grows around the text as it stands; a requested box is met again only after SetFont or
// SetBoxSize.
void CTextEffectRenderer::SwitchEffect(std::uint32_t effectClass, bool on)
{
    RemoveEffect();
    if (on && effectClass != TFX_DROP_SHADOW) {
        // The block first, the class bit after: should making it fail, the
        // renderer stays one without effect rather than one whose effect
        // composite has nothing to read.
        m_effect = std::make_unique<CTextBlock>(*m_main, effectClass);
    }
    if (on)
        m_flags |= effectClass;
    // Needed again, as RemoveEffect measured before the new class bit was set.
    UpdateExtent();
}

void CTextEffectRenderer::SetOutline(bool on) { SwitchEffect(TFX_OUTLINE, on); }
void CTextEffectRenderer::SetSoftShadow(bool on) { SwitchEffect(TFX_SOFT_SHADOW, on); }
void CTextEffectRenderer::SetRelief(bool on) { SwitchEffect(TFX_RELIEF, on); }
void CTextEffectRenderer::SetDropShadow(bool on) { SwitchEffect(TFX_DROP_SHADOW, on); }

void CTextEffectRenderer::SetBoxSize(SIZE size)
{
    if (size.cx == m_extent.cx && size.cy == m_extent.cy)
        return;
    Distribution d = Distribute(m_main->Settings(), m_flags & TFX_EFFECT_MASK, m_effect != nullptr, size);
    m_main->SetBox(d.main.cx, d.main.cy);
    if (m_effect)
        m_effect->SetBox(d.effect.cx, d.effect.cy);
    UpdateExtent();
}

// The main block goes first, as the effect block is rasterised to match it.
void CTextEffectRenderer::Relayout()
{
    m_main->Rasterise();
    if (m_effect)
        m_effect->RasteriseLike(*m_main);
    UpdateExtent();
}

void CTextEffectRenderer::FreeBitmaps()
{
    OnBlocks([](CTextBlock& b) { b.FreeCoverage(); });
}

void CTextEffectRenderer::SetQualityMode(bool on)
{
    SetTextQualityMode(on);
}

void CTextEffectRenderer::Render(const BITMAPINFOHEADER* header, std::uint8_t* bits, int x, int y)
{
    RenderClipped(header, bits, x, y, 0, 0, m_extent.cx, m_extent.cy);
}

// Builds missing coverage on demand, main block before effect block, since the composites draw
// nothing without it. The extent is renewed before the switch because the parameter setters leave
// it alone and the composites clip and place by it.
void CTextEffectRenderer::RenderClipped(const BITMAPINFOHEADER* header, std::uint8_t* bits, int x, int y, int left,
    int top, int right, int bottom)
{
    if (!m_main)
        return;
    if (!m_main->HasCoverage())
        m_main->Rasterise();
    if (m_effect && !m_effect->HasCoverage())
        m_effect->RasteriseLike(*m_main);
    UpdateExtent();
    switch (m_flags & TFX_EFFECT_MASK) {
    case TFX_OUTLINE: CompositeOutline(header, bits, x, y, left, top, right, bottom); break;
    case TFX_SOFT_SHADOW: CompositeSoftShadow(header, bits, x, y, left, top, right, bottom); break;
    case TFX_RELIEF: CompositeRelief(header, bits, x, y, left, top, right, bottom); break;
    case TFX_DROP_SHADOW: CompositeDropShadow(header, bits, x, y, left, top, right, bottom); break;
    default: m_main->RenderClipped(header, bits, x, y, left, top, right, bottom); break;
    }
}

// The box is set before the coverage is checked, so that anything built here is laid out for the
// rectangle's size.
void CTextEffectRenderer::RenderInRect(const BITMAPINFOHEADER* header, std::uint8_t* bits, const RECT& rect)
{
    SetBoxSize(SIZE { rect.right - rect.left, rect.bottom - rect.top });
    if (!m_main)
        return;
    if (!m_main->HasCoverage())
        m_main->Rasterise();
    if (m_effect && !m_effect->HasCoverage())
        m_effect->RasteriseLike(*m_main);
    UpdateExtent();
    switch (m_flags & TFX_EFFECT_MASK) {
    case TFX_OUTLINE: CompositeOutlineRgba(header, bits, rect); break;
    case TFX_SOFT_SHADOW: CompositeSoftShadowRgba(header, bits, rect); break;
    case TFX_RELIEF: CompositeReliefRgba(header, bits, rect); break;
    default: m_main->RenderRgba(header, bits, rect); break;
    }
}
