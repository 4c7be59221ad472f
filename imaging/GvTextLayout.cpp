/*
 * Turns a style into a font, places its text character by character in upright cells, and maps
 * those cells to four directions. GvLayOutText does the main work: it walks the text line by line
 * and fills the caller's position arrays, indexed by byte, together with the extent. Nothing is
 * kept between calls, so the caller holds the positions and later passes them to
 * GvTurnedCellPosition.
 */
#include "imaging/GvTextLayout.h"

#include <algorithm>
#include <climits>
#include <cstring>

// The view points into the style and must not outlive it. The length is bounded by the field, so a
// missing terminator is harmless.
std::string_view GvStyleText(const CGvTextStyle& style)
{
    return std::string_view(style.text, strnlen(style.text, sizeof style.text));
}

std::unique_ptr<CFont> GvCreateStyleFont(const CGvTextStyle& style, int escapement)
{
    char face[GV_FACE_BYTES];
    GvCopyTextField(face, sizeof face, style.face, kAnsiCodePage);
    return CFont::CreateFont(style.charHeight, style.charWidth, escapement, 0, style.bold ? FW_BOLD : FW_DONTCARE,
                             style.italic, style.underline, style.strikeout, static_cast<BYTE>(style.charset),
                             OUT_TT_ONLY_PRECIS, CLIP_STROKE_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH, face);
}

// Counts characters, not bytes, and skips control characters. "AB\nCDE" gives 2 lines and 3; a
// trailing line feed adds an empty line.
void GvCountTextLines(std::string_view text, int codePage, int* lines, int* longestLine)
{
    int count = 1, longest = 0, current = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++count;
            current = 0;
            ++i;
            continue;
        }
        if (c >= 0x20)
            longest = std::max(longest, ++current);
        i += static_cast<std::size_t>(c >= 0x20 ? CharByteLength(codePage, text, i) : 1);
    }
    *lines = count;
    *longestLine = longest;
}

GvTextExtent GvLayOutText(const CGvTextStyle& style, int codePage, int* charX, int* charY)
{
    std::fill(charX, charX + GV_TEXT_BYTES, 0);
    std::fill(charY, charY + GV_TEXT_BYTES, 0);
    GvTextExtent extent;
    const std::unique_ptr<CFont> font = GvCreateStyleFont(style);
    if (!font)
        return extent;
    const TEXTMETRICA& tm = font->GetTextMetrics();

    const std::string_view text = GvStyleText(style);
    const int pitch = style.charHeight;
    long long w = 1, h = 1, x = 0;
    int lastC = 0;
    bool hasPrevious = false;
    unsigned previous = 0;
    auto endLine = [&] {
        if (x > 0 && lastC < 0)
            x -= lastC;
        w = std::max(w, x);
    };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            h += pitch;
            endLine();
            x = 0;
            lastC = 0;
            hasPrevious = false;
            ++i;
            continue;
        }
        if (c < 0x20) {
            ++i;
            continue;
        }
        int length = 1;
        const unsigned code = CharCodeAt(codePage, text, i, &length);
        if (hasPrevious)
            x += font->GetKerningAmount(previous, code);
        const ABC abc = font->GetCharABC(code);
        // Shifts a line whose first glyph reaches left of its origin: A = -2 starts it at x = 2,
        // so the ink begins at 0.
        if (x == 0 && abc.abcA < 0)
            x = -abc.abcA;
        charX[i] = static_cast<int>(std::clamp<long long>(x, INT_MIN, INT_MAX));
        charY[i] = static_cast<int>(std::clamp<long long>(h, INT_MIN, INT_MAX));
        x += abc.abcA + static_cast<long long>(abc.abcB) + abc.abcC + tm.tmOverhang;
        lastC = abc.abcC;
        previous = code;
        hasPrevious = true;
        i += static_cast<std::size_t>(length);
    }
    endLine();
    h += pitch;
    if (style.shadow) {
        extent.shadowOffset = static_cast<int>(tm.tmAveCharWidth / 4);
        w += extent.shadowOffset;
        h += extent.shadowOffset;
    }
    extent.width = static_cast<int>(std::clamp<long long>(w, 1, INT_MAX));
    extent.height = static_cast<int>(std::clamp<long long>(h, 1, INT_MAX));
    return extent;
}

// The offset turns with the text, so the shadow keeps its side. At 90 degrees, cell (10, 4) from
// (100, 200) lands at (96, 210).
POINT GvTurnedCellPosition(int x, int y, int px, int py, int offset, int angle)
{
    switch (angle) {
    case 90: return POINT { x - py - offset, y + px + offset };
    case 180: return POINT { x - px - offset, y - py - offset };
    case 270: return POINT { x + py + offset, y - px - offset };
    default: return POINT { x + px + offset, y + py + offset };
    }
}

// Font escapement runs counterclockwise in tenths of a degree, so 90 clockwise becomes 2700.
int GvEscapementForAngle(int angle)
{
    return angle != 0 ? (360 - angle) * 10 : 0;
}
