// Effect text layer. This first version keeps the style and the box; the
// engine that draws the text comes with the text effect renderer.
#include "imaging/GvEffectText.h"

#include <cstring>

namespace {
void CopyField(char* field, int capacity, const char* source)
{
    const std::size_t n = strnlen(source, static_cast<std::size_t>(capacity - 1));
    std::memcpy(field, source, n);
    field[n] = 0;
}
}  // namespace

CGvEffectTextStyle::CGvEffectTextStyle() = default;
CGvEffectTextStyle::CGvEffectTextStyle(const CGvEffectTextStyle& other)
    : CGvLibBase(other)
{
    *this = other;
}
CGvEffectTextStyle::~CGvEffectTextStyle() = default;

CGvEffectTextStyle& CGvEffectTextStyle::operator=(const CGvEffectTextStyle& other)
{
    if (this == &other)
        return *this;
    CopyField(text, GV_TEXT_BYTES, other.text);
    boxWidth = other.boxWidth;
    boxHeight = other.boxHeight;
    bold = other.bold;
    italic = other.italic;
    edgeEffect = other.edgeEffect;
    shapeEffect = other.shapeEffect;
    textColour = other.textColour;
    effectColour = other.effectColour;
    charset = other.charset;
    CopyField(face, GV_FACE_BYTES, other.face);
    return *this;
}

CGvEffectText::CGvEffectText() = default;
CGvEffectText::~CGvEffectText() = default;

BOOL CGvEffectText::SetStyle(const CGvEffectTextStyle& style)
{
    m_style = style;
    return TRUE;
}

BOOL CGvEffectText::SetText(const char* text)
{
    if (text)
        CopyField(m_style.text, GV_TEXT_BYTES, text);
    return TRUE;
}

BOOL CGvEffectText::SetFont(int charset, const char* face)
{
    m_style.charset = charset;
    if (face)
        CopyField(m_style.face, GV_FACE_BYTES, face);
    return TRUE;
}

BOOL CGvEffectText::SetBold(BYTE v) { m_style.bold = v; return TRUE; }
BOOL CGvEffectText::SetItalic(BYTE v) { m_style.italic = v; return TRUE; }
BOOL CGvEffectText::SetTextColour(COLORREF c) { m_style.textColour = c; return TRUE; }
BOOL CGvEffectText::SetEffectColour(COLORREF c) { m_style.effectColour = c; return TRUE; }
BOOL CGvEffectText::SetEdgeEffect(int e) { m_style.edgeEffect = e; return TRUE; }
BOOL CGvEffectText::SetShapeEffect(int s) { m_style.shapeEffect = s; return TRUE; }

BOOL CGvEffectText::SetBoxSize(int width, int height)
{
    m_style.boxWidth = width;
    m_style.boxHeight = height;
    return TRUE;
}

BOOL CGvEffectText::Relayout()
{
    return TRUE;
}

BOOL CGvEffectText::Render(const BITMAPINFOHEADER*, BYTE*, int, int, int, int, int, int)
{
    return TRUE;
}
