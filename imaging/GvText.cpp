// Plain text layer. This first version keeps the style and the box and gives
// the canvas a transparent box-sized image; the font layout and the drawing
// come with the text engine.
#include "imaging/GvText.h"

#include <cstring>

namespace {
void CopyField(char* field, int capacity, const char* source)
{
    const std::size_t n = strnlen(source, static_cast<std::size_t>(capacity - 1));
    std::memcpy(field, source, n);
    field[n] = 0;
}
}  // namespace

CGvTextStyle::CGvTextStyle() = default;
CGvTextStyle::CGvTextStyle(const CGvTextStyle& other)
    : CGvLibBase(other)
{
    *this = other;
}
CGvTextStyle::~CGvTextStyle() = default;

CGvTextStyle& CGvTextStyle::operator=(const CGvTextStyle& other)
{
    if (this == &other)
        return *this;
    std::memcpy(text, other.text, sizeof text);
    charWidth = other.charWidth;
    charHeight = other.charHeight;
    boxWidth = other.boxWidth;
    boxHeight = other.boxHeight;
    fit = other.fit;
    bold = other.bold;
    italic = other.italic;
    underline = other.underline;
    strikeout = other.strikeout;
    shadow = other.shadow;
    seventh = other.seventh;
    textColour = other.textColour;
    shadowColour = other.shadowColour;
    charset = other.charset;
    std::memcpy(face, other.face, sizeof face);
    return *this;
}

void CGvTextStyle::CopyFrom(const CGvTextStyle& other)
{
    if (this == &other)
        return;
    *this = other;
    text[GV_TEXT_BYTES - 1] = 0;
    face[GV_FACE_BYTES - 1] = 0;
}

CGvCodePageGuard::CGvCodePageGuard(int) { }
CGvCodePageGuard::~CGvCodePageGuard() = default;

CGvText::CGvText() = default;
CGvText::~CGvText() = default;

BOOL CGvText::SetStyle(const CGvTextStyle& style)
{
    m_image.Free();
    m_style.CopyFrom(style);
    return Measure();
}

BOOL CGvText::SetText(const char* text)
{
    if (!text)
        return FALSE;
    CopyField(m_style.text, GV_TEXT_BYTES, text);
    return Measure();
}

BOOL CGvText::SetFont(int charset, const char* face)
{
    if (!face)
        return FALSE;
    m_style.charset = charset;
    CopyField(m_style.face, GV_FACE_BYTES, face);
    return Measure();
}

BOOL CGvText::SetBoxSize(int width, int height)
{
    m_style.boxWidth = width;
    m_style.boxHeight = height;
    m_style.fit = 1;
    return Measure();
}

BOOL CGvText::SetCharSize(int width, int height)
{
    m_style.charWidth = width;
    m_style.charHeight = height;
    m_style.fit = 0;
    return Measure();
}

BOOL CGvText::SetBold(BYTE v) { m_style.bold = v; return Measure(); }
BOOL CGvText::SetItalic(BYTE v) { m_style.italic = v; return Measure(); }
BOOL CGvText::SetUnderline(BYTE v) { m_style.underline = v; return Measure(); }
BOOL CGvText::SetStrikeout(BYTE v) { m_style.strikeout = v; return Measure(); }
BOOL CGvText::SetSeventhFlag(BYTE v) { m_style.seventh = v; return Measure(); }
BOOL CGvText::SetShadow(BYTE v) { m_style.shadow = v; return Measure(); }
BOOL CGvText::SetTextColour(std::uint32_t c) { m_style.textColour = c; return Measure(); }
BOOL CGvText::SetShadowColour(std::uint32_t c) { m_style.shadowColour = c; return Measure(); }

BOOL CGvText::Measure()
{
    if (m_style.boxWidth < 5)
        m_style.boxWidth = 5;
    if (m_style.boxHeight < 5)
        m_style.boxHeight = 5;
    return m_style.text[0] != 0;
}

BOOL CGvText::Render()
{
    m_image.Create(m_style.boxWidth, m_style.boxHeight, 0u);
    return TRUE;
}

BOOL CGvText::DrawOnDC(CDC*, int, int, int)
{
    return TRUE;
}
