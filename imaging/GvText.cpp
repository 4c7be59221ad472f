// Plain text layer. Measuring lays the text out with the style's font (and in
// fit mode searches the character size that fills the box); rendering and
// printing only draw that layout. Every shadow is drawn before any text, so a
// shadow never covers a neighbouring character. The image is drawn from
// bi-level glyph masks, so its pixels are exactly the text colour, exactly the
// shadow colour or transparent.
#include "imaging/GvText.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "imaging/GvTextLayout.h"
#include "platform/gdi/DC.h"

namespace {

// Fitted character sizes stay within what a font can sensibly be made at.
constexpr long long kMaxCharSize = 16384;

// The argument is wide because callers pass products of box and character sizes, which can
// overflow an int. The floor of 1 also keeps a fitted width from becoming 0, which would ask for
// the font's own proportion.
int ClampCharSize(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, 1, kMaxCharSize));
}

// Adds to the path it is given, so the outlines of many characters gather in one path and are
// filled in a single call.
void AppendPath(QPainterPath& path, const std::vector<PathElement>& elements)
{
    for (const PathElement& e : elements) {
        switch (e.kind) {
        case PathElement::MoveTo: path.moveTo(e.x, e.y); break;
        case PathElement::LineTo: path.lineTo(e.x, e.y); break;
        case PathElement::QuadTo: path.quadTo(e.x1, e.y1, e.x, e.y); break;
        case PathElement::CubicTo: path.cubicTo(e.x1, e.y1, e.x2, e.y2, e.x, e.y); break;
        }
    }
}

QColor ToQColor(std::uint32_t rgb)
{
    return QColor(static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF), static_cast<int>(rgb & 0xFF));
}

}  // namespace

// Style -----------------------------------------------------------------------

CGvTextStyle::CGvTextStyle() = default;
CGvTextStyle::CGvTextStyle(const CGvTextStyle& other)
    : CGvLibBase(other)
{
    *this = other;
}
CGvTextStyle::~CGvTextStyle() = default;

// The fixed arrays are copied whole, so a field without a terminator stays without one; CopyFrom
// is the copy that repairs this.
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
    GvCopyTextField(text, sizeof text, other.text, kAnsiCodePage);
    GvCopyTextField(face, sizeof face, other.face, kAnsiCodePage);
}

// Layer -----------------------------------------------------------------------

CGvText::CGvText() = default;
CGvText::~CGvText() = default;

// Measuring may rewrite sizes just copied, so GetStyle can differ from the argument: box sides are
// raised to at least 5, and either the character size or the box is replaced, depending on fit.
BOOL CGvText::SetStyle(const CGvTextStyle& style)
{
    m_image.Free();
    m_style.CopyFrom(style);
    return Measure();
}

// An empty text is stored and still gives FALSE, from Measure; a null pointer leaves the style as
// it was.
BOOL CGvText::SetText(const char* text)
{
    if (!text)
        return FALSE;
    GvCopyTextField(m_style.text, sizeof m_style.text, text, kAnsiCodePage);
    return Measure();
}

BOOL CGvText::SetFont(int charset, const char* face)
{
    if (!face)
        return FALSE;
    m_style.charset = charset;
    GvCopyTextField(m_style.face, sizeof m_style.face, face, kAnsiCodePage);
    return Measure();
}

BOOL CGvText::SetBoxSize(int width, int height)
{
    m_style.boxWidth = width;
    m_style.boxHeight = height;
    m_style.fit = 1;
    return Measure();
}

// With fit off the box is a result: for a text that is not empty, Measure overwrites it with the
// extent.
BOOL CGvText::SetCharSize(int width, int height)
{
    m_style.charWidth = width;
    m_style.charHeight = height;
    m_style.fit = 0;
    return Measure();
}

// Weight, slant and shadow can change the extent, so these setters measure too. In fit mode the
// search restarts from the box each time, so switching a flag on and off does not let the size
// drift.
BOOL CGvText::SetBold(BYTE v) { m_style.bold = v; return Measure(); }
BOOL CGvText::SetItalic(BYTE v) { m_style.italic = v; return Measure(); }
BOOL CGvText::SetUnderline(BYTE v) { m_style.underline = v; return Measure(); }
BOOL CGvText::SetStrikeout(BYTE v) { m_style.strikeout = v; return Measure(); }
BOOL CGvText::SetSeventhFlag(BYTE v) { m_style.seventh = v; return Measure(); }
BOOL CGvText::SetShadow(BYTE v) { m_style.shadow = v; return Measure(); }
BOOL CGvText::SetTextColour(std::uint32_t c) { m_style.textColour = c; return Measure(); }
BOOL CGvText::SetShadowColour(std::uint32_t c) { m_style.shadowColour = c; return Measure(); }

// Refills the positions and the shadow offset that Render and DrawOnDC read. A change of text,
// font or size has to pass through here before drawing, or glyphs land in old cells.
void CGvText::LayOut(int codePage)
{
    m_lastExtent = GvLayOutText(m_style, codePage, m_charX, m_charY);
    m_shadowOffset = m_lastExtent.shadowOffset;
}

// Derives the character size from the box in fit mode, otherwise the box from the text. An empty
// text returns FALSE with the box minimum applied, and the previous positions and extent stay in
// place.
BOOL CGvText::Measure()
{
    CGvCodePageGuard guard(m_style.charset);
    m_style.boxWidth = std::max(m_style.boxWidth, 5);
    m_style.boxHeight = std::max(m_style.boxHeight, 5);
    const std::string_view text = GvStyleText(m_style);
    if (text.empty())
        return FALSE;

    const long long boxWidth = m_style.boxWidth, boxHeight = m_style.boxHeight;
    if (m_style.fit) {
        int lines = 1, longest = 0;
        GvCountTextLines(text, kAnsiCodePage, &lines, &longest);
        // A text of line feeds only has no characters to share the width.
        m_style.charWidth = ClampCharSize(boxWidth / std::max(longest, 1));
        // Two lines, the longer of 6 characters, in a box of 200 by 60 start at 33 by 30. The
        // layout is then 1 + 2 * 30 = 61 high, so the proportional step below gives 60 * 30 / 61 =
        // 29.
        m_style.charHeight = ClampCharSize(boxHeight / lines);
    }
    LayOut(kAnsiCodePage);
    if (m_style.fit) {
        // First in proportion, then one unit at a time until the text fits.
        int a = ClampCharSize(boxWidth * m_style.charWidth / m_lastExtent.width);
        int b = ClampCharSize(boxHeight * m_style.charHeight / m_lastExtent.height);
        // The first pass may enlarge or shrink the font; after it a and b only fall, and the loop
        // ends once a layout lowers neither. Each candidate goes into the style first because
        // LayOut reads the sizes there.
        while (a != m_style.charWidth || b != m_style.charHeight) {
            m_style.charWidth = a;
            m_style.charHeight = b;
            LayOut(kAnsiCodePage);
            if (m_lastExtent.width > boxWidth)
                a = std::max(a - 1, 1);
            if (m_lastExtent.height > boxHeight)
                b = std::max(b - 1, 1);
            if (a == 1 && b == 1)
                break;
        }
    } else {
        m_style.boxWidth = m_lastExtent.width;
        m_style.boxHeight = m_lastExtent.height;
    }
    return TRUE;
}

// Drawing ---------------------------------------------------------------------

BOOL CGvText::Render()
{
    CGvCodePageGuard guard(m_style.charset);
    // The new image starts transparent, so the early returns below leave a blank image of the box
    // size and count as success.
    if (!m_image.Create(m_style.boxWidth, m_style.boxHeight, 0u))
        return FALSE;
    const std::string_view text = GvStyleText(m_style);
    if (text.empty())
        return TRUE;
    // Made from the same style as the font that was measured, so the glyphs match the stored
    // positions.
    const std::unique_ptr<CFont> font = GvCreateStyleFont(m_style);
    if (!font)
        return TRUE;
    const int width = m_image.GetWidth(), height = m_image.GetHeight();
    auto draw = [&](int offset, std::uint32_t rgb) {
        const BYTE b = static_cast<BYTE>(rgb), g = static_cast<BYTE>(rgb >> 8), r = static_cast<BYTE>(rgb >> 16);
        GvForEachDrawnChar(text, kAnsiCodePage, [&](int i, int length) {
            const POINT at = GvTurnedCellPosition(0, 0, m_charX[i], m_charY[i], offset, 0);
            for (const GlyphMask& mask : font->RenderText(at.x, at.y, text.substr(static_cast<std::size_t>(i), length))) {
                // Glyphs may reach past the box, so only the part of the mask inside the image is
                // visited. In an image 20 high, a mask of height 10 at top 15 uses rows 0 to 4,
                // and one at top -3 starts at row 3. A mask wholly outside gives an empty range.
                const int row0 = std::max(0, -mask.top), row1 = std::min(mask.height, height - mask.top);
                const int col0 = std::max(0, -mask.left), col1 = std::min(mask.width, width - mask.left);
                for (int row = row0; row < row1; ++row) {
                    BYTE* line = m_image.RowOf(mask.top + row);
                    const BYTE* src = mask.pixels.data() + static_cast<std::size_t>(row) * mask.width;
                    for (int col = col0; col < col1; ++col) {
                        // Blank mask pixels are skipped so that one glyph's rectangle does not
                        // erase its neighbour or the shadow beneath.
                        if (!src[col])
                            continue;
                        BYTE* p = line + static_cast<std::ptrdiff_t>(mask.left + col) * 4;
                        p[0] = b, p[1] = g, p[2] = r, p[3] = 0xFF;
                    }
                }
            }
        });
    };
    if (m_style.shadow)
        draw(m_shadowOffset, m_style.shadowColour);
    draw(0, m_style.textColour);
    return TRUE;
}

BOOL CGvText::DrawOnDC(CDC* dc, int x, int y, int angle)
{
    QPainter* painter = dc ? dc->GetPainter() : nullptr;
    if (!painter || !painter->isActive())
        return FALSE;
    CGvCodePageGuard guard(m_style.charset);
    const std::string_view text = GvStyleText(m_style);
    if (text.empty())
        return TRUE;
    // The font turns each glyph and GvTurnedCellPosition turns its place, so both must get the
    // same angle. The stored layout is upright and serves every angle without measuring again.
    const std::unique_ptr<CFont> font = GvCreateStyleFont(m_style, GvEscapementForAngle(angle));
    if (!font)
        return TRUE;
    // Glyphs and the underline or strikeout are filled apart: their outlines may wind either way.
    auto fill = [&](int offset, std::uint32_t rgb) {
        QPainterPath glyphs, lines;
        // Winding fill keeps overlapping outlines solid; Qt's default odd-even rule would leave
        // holes where neighbouring glyphs overlap.
        glyphs.setFillRule(Qt::WindingFill);
        lines.setFillRule(Qt::WindingFill);
        GvForEachDrawnChar(text, kAnsiCodePage, [&](int i, int length) {
            const POINT at = GvTurnedCellPosition(x, y, m_charX[i], m_charY[i], offset, angle);
            const std::string_view one = text.substr(static_cast<std::size_t>(i), length);
            AppendPath(glyphs, font->GetTextPath(at.x, at.y, one));
            AppendPath(lines, font->GetTextLinePath(at.x, at.y, one));
        });
        painter->fillPath(glyphs, ToQColor(rgb));
        if (!lines.isEmpty())
            painter->fillPath(lines, ToQColor(rgb));
    };
    painter->save();
    if (m_style.shadow)
        fill(m_shadowOffset, m_style.shadowColour);
    fill(0, m_style.textColour);
    painter->restore();
    return TRUE;
}
