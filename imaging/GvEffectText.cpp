// Effect text layer. Each setter stores the user's value and translates the
// part of the style it touches into the engine's records; the edge effect's
// widths follow the box, so a new box or a new effect colour sets the whole
// effect again. Every call into the engine runs inside a code-page guard for
// the style's character set.
#include "imaging/GvEffectText.h"

#include <cstring>

#include "textfx/TextEffectRenderer.h"

CGvEffectTextStyle::CGvEffectTextStyle() = default;
CGvEffectTextStyle::CGvEffectTextStyle(const CGvEffectTextStyle& other)
    : CGvLibBase(other)
{
    *this = other;
}
CGvEffectTextStyle::~CGvEffectTextStyle() = default;

CGvEffectTextStyle& CGvEffectTextStyle::operator=(const CGvEffectTextStyle& other)
{
    // Without this test the text fields would be copied onto themselves.
    if (this == &other)
        return *this;
    GvCopyTextField(text, sizeof text, other.text, kAnsiCodePage);
    boxWidth = other.boxWidth;
    boxHeight = other.boxHeight;
    bold = other.bold;
    italic = other.italic;
    edgeEffect = other.edgeEffect;
    shapeEffect = other.shapeEffect;
    textColour = other.textColour;
    effectColour = other.effectColour;
    charset = other.charset;
    GvCopyTextField(face, sizeof face, other.face, kAnsiCodePage);
    return *this;
}

CGvEffectText::CGvEffectText()
{
    TextEffectSettings settings;
    InitTextEffectSettings(&settings);
    // The engine exists from construction on, so the other methods use m_renderer without a null
    // test.
    m_renderer = std::make_unique<CTextEffectRenderer>(settings, "");
}

CGvEffectText::~CGvEffectText() = default;

std::string CGvEffectText::EngineText() const
{
    // The length is bounded by the field, so a text without a terminator cannot be read past its
    // end.
    const std::string text(m_style.text, strnlen(m_style.text, sizeof m_style.text));
    // A stored "\nAB" is passed on as " \n\nAB".
    if (!text.empty() && (text[0] == '\r' || text[0] == '\n'))
        return " \n" + text;
    return text;
}

// Sends only the text; callers follow it with ApplyFont.
void CGvEffectText::PassText()
{
    CGvCodePageGuard guard(m_style.charset);
    m_renderer->SetText(EngineText().c_str());
}

// Rebuilds the whole font record from the style, so a change to box, face, weight or slant goes
// through here. The edge and shape methods also end with this call.
void CGvEffectText::ApplyFont()
{
    CGvCodePageGuard guard(m_style.charset);
    TextFontSettings font {};
    font.size = 0;
    font.boxWidth = m_style.boxWidth;
    font.boxHeight = m_style.boxHeight;
    // The box sets the extent, so the size field stays 0.
    font.fitToBox = 1;
    font.charSet = static_cast<std::uint8_t>(m_style.charset & 0xFF);
    font.italic = m_style.italic;
    font.bold = m_style.bold;
    GvCopyTextField(font.faceName, sizeof font.faceName, m_style.face, kAnsiCodePage);
    m_renderer->SetFont(font);
}

void CGvEffectText::ApplyColour()
{
    CGvCodePageGuard guard(m_style.charset);
    TextColourParams colour {};
    colour.colour = m_style.textColour;
    colour.transparency = 0;
    colour.softWidth = 0;
    colour.softLevel = 6;
    m_renderer->SetTextColour(colour);
}

// Switches off whichever edge effects are on, then sets up at most one from the style. Box size
// decides both whether an effect is used and how wide it is, so this must run again after the box,
// the effect or its colour changes.
void CGvEffectText::ApplyEdgeEffect()
{
    CGvCodePageGuard guard(m_style.charset);
    const std::uint32_t flags = m_renderer->GetSettings().flags;
    if (flags & TFX_OUTLINE)
        m_renderer->SetOutline(false);
    if (flags & TFX_SOFT_SHADOW)
        m_renderer->SetSoftShadow(false);
    if (flags & TFX_RELIEF)
        m_renderer->SetRelief(false);

    const int w = m_style.boxWidth, h = m_style.boxHeight;
    switch (m_style.edgeEffect) {
    case 1:
        // Both sides must pass each limit: a 30 by 8 box gets offset 2, a 30 by 20 box offset 5,
        // and a 100 by 5 box no outline at all.
        if (w > 5 && h > 5) {
            const std::int8_t offset = w > 10 && h > 10 ? 5 : 2;
            TextOutlineParams outline {};
            outline.colour = m_style.effectColour;
            outline.offsetX = offset;
            outline.offsetY = offset;
            outline.transparency = 0;
            outline.softWidth = 0;
            outline.softLevel = 6;
            // Parameters go in before the effect is switched on, here and in the other effects.
            m_renderer->SetOutlineParams(outline);
            m_renderer->SetOutline(true);
        }
        break;
    case 2:
        if (w > 10 && h > 10) {
            TextSoftShadowParams shadow {};
            shadow.colour = m_style.effectColour;
            // A box of 40 by 15 passes the outer test but not this one, so it gets radius 2.
            shadow.spreadRadius = w > 20 && h > 20 ? 5 : 2;
            shadow.transparency = 0;
            shadow.softWidth = 0;
            m_renderer->SetSoftShadowParams(shadow);
            m_renderer->SetSoftShadow(true);
        }
        break;
    case 3:
        if (w > 10 && h > 10) {
            // Relief takes its offsets and softness from the box alone; the style's effect colour
            // is not used.
            const bool large = w > 20 && h > 20;
            TextReliefParams relief {};
            relief.offsetX = large ? 3 : 2;
            relief.offsetY = large ? 3 : 2;
            relief.strength = 20;
            relief.softWidth = large ? 3 : 1;
            relief.softLevel = 6;
            m_renderer->SetReliefParams(relief);
            m_renderer->SetRelief(true);
        }
        break;
    default:
        break;
    }
    // Also passes the current box to the engine, which is why SetBoxSize needs no ApplyFont of its
    // own.
    ApplyFont();
}

// Works like ApplyEdgeEffect: active shapes go off first, then at most one is set. Values outside
// 1 to 8 leave the text without a shape.
void CGvEffectText::ApplyShapeEffect()
{
    CGvCodePageGuard guard(m_style.charset);
    const std::uint32_t flags = m_renderer->GetSettings().flags;
    if (flags & TFX_TRAPEZOID)
        m_renderer->SetTrapezoid(false);
    if (flags & TFX_ARCH)
        m_renderer->SetArch(false);
    if (flags & TFX_ARC)
        m_renderer->SetArc(false);

    const int s = m_style.shapeEffect;
    if (s >= 1 && s <= 4) {
        // Insets per 10000: which edge of the text shrinks towards its middle.
        static constexpr std::uint16_t kInsets[4][8] = {
            { 0, 0, 0, 0, 0, 0, 3000, 3000 },  // right side
            { 0, 0, 0, 0, 3000, 3000, 0, 0 },  // left side
            { 2500, 2500, 0, 0, 0, 0, 0, 0 },  // top edge
            { 0, 0, 2500, 2500, 0, 0, 0, 0 },  // bottom edge
        };
        TextTrapezoidParams trapezoid {};
        // The first four numbers of a row are the horizontal insets and the last four the vertical
        // ones. Shape 1 uses row 0: horizontal all 0, vertical 0, 0, 3000, 3000.
        std::memcpy(trapezoid.horizontal, kInsets[s - 1], sizeof trapezoid.horizontal);
        std::memcpy(trapezoid.vertical, kInsets[s - 1] + 4, sizeof trapezoid.vertical);
        trapezoid.relative = 1;
        m_renderer->SetTrapezoidParams(trapezoid);
        m_renderer->SetTrapezoid(true);
    } else if (s == 5 || s == 6) {
        TextArchParams arch {};
        arch.vertical[0] = 2500;
        arch.vertical[1] = 2500;
        arch.horizontal[0] = 0;
        arch.horizontal[1] = 0;
        // Shapes 5 and 6 share all their numbers and differ only in this variant.
        arch.variant = s == 5 ? 1 : 0;
        arch.relative = 1;
        m_renderer->SetArchParams(arch);
        m_renderer->SetArch(true);
    } else if (s == 7 || s == 8) {
        TextArcParams arc {};
        arc.angle = 90;
        // Shapes 7 and 8 use the same angle and differ only in direction.
        arc.direction = s == 7 ? 1 : 0;
        m_renderer->SetArcParams(arc);
        m_renderer->SetArc(true);
    }
    ApplyFont();
}

BOOL CGvEffectText::SetStyle(const CGvEffectTextStyle& style)
{
    // The style is stored first because each step below reads m_style, including the character set
    // for its code-page guard.
    m_style = style;
    PassText();
    ApplyFont();
    ApplyColour();
    ApplyEdgeEffect();
    ApplyShapeEffect();
    return TRUE;
}

BOOL CGvEffectText::SetText(const char* text)
{
    // A null text keeps the stored one, which is still sent to the engine again.
    if (text)
        GvCopyTextField(m_style.text, sizeof m_style.text, text, kAnsiCodePage);
    PassText();
    ApplyFont();
    return TRUE;
}

BOOL CGvEffectText::SetFont(int charset, const char* face)
{
    // Stored before ApplyFont so that the guard there already uses the new character set. A null
    // face keeps the current one.
    m_style.charset = charset;
    if (face)
        GvCopyTextField(m_style.face, sizeof m_style.face, face, kAnsiCodePage);
    ApplyFont();
    return TRUE;
}

BOOL CGvEffectText::SetBold(BYTE v) { m_style.bold = v; ApplyFont(); return TRUE; }
BOOL CGvEffectText::SetItalic(BYTE v) { m_style.italic = v; ApplyFont(); return TRUE; }
BOOL CGvEffectText::SetTextColour(COLORREF c) { m_style.textColour = c; ApplyColour(); return TRUE; }
// The effect colour is part of the outline and shadow records, so the whole edge effect is set up
// again.
BOOL CGvEffectText::SetEffectColour(COLORREF c) { m_style.effectColour = c; ApplyEdgeEffect(); return TRUE; }
BOOL CGvEffectText::SetEdgeEffect(int e) { m_style.edgeEffect = e; ApplyEdgeEffect(); return TRUE; }
BOOL CGvEffectText::SetShapeEffect(int s) { m_style.shapeEffect = s; ApplyShapeEffect(); return TRUE; }

BOOL CGvEffectText::SetBoxSize(int width, int height)
{
    m_style.boxWidth = width;
    m_style.boxHeight = height;
    // Effect widths depend on the box: growing from 10 by 10 to 11 by 11 raises the outline offset
    // from 2 to 5.
    ApplyEdgeEffect();
    return TRUE;
}

BOOL CGvEffectText::Relayout()
{
    CGvCodePageGuard guard(m_style.charset);
    m_renderer->Relayout();
    // The settings are read after the layout, so they hold the new extent. Copying it into the
    // style means later setters choose effect widths from this box, not from the one given to
    // SetBoxSize.
    const TextEffectSettings settings = m_renderer->GetSettings();
    m_style.boxWidth = settings.font.boxWidth;
    m_style.boxHeight = settings.font.boxHeight;
    return TRUE;
}

BOOL CGvEffectText::Render(const BITMAPINFOHEADER* info, BYTE* bits, int x, int y, int left, int top, int right,
                           int bottom)
{
    if (!info || !bits)
        return FALSE;
    CGvCodePageGuard guard(m_style.charset);
    m_renderer->RenderClipped(info, bits, x, y, left, top, right, bottom);
    return TRUE;
}
