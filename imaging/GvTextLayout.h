// Layout of a plain text, character by character, as the text layer draws it:
// each character's cell starts where the previous one's advance (A + B + C +
// overhang) ends, adjusted by the font's kerning pair for the two characters;
// a line's first character moves right by a negative A width so its left
// overhang stays inside the box, and its last one widens the line by a
// negative C width. Lines are one character height apart, the first one pixel
// below the box's top. The result is one position per byte of the text, so the
// same layout can be drawn into an image or turned onto a printer page.
#pragma once

#include <memory>
#include <string_view>

#include "imaging/GvText.h"
#include "platform/font/Font.h"

// The style's text as far as its field holds it.
std::string_view GvStyleText(const CGvTextStyle& style);

// The style's font at its character size, its baseline turned by `escapement`
// (tenths of a degree counter-clockwise).
std::unique_ptr<CFont> GvCreateStyleFont(const CGvTextStyle& style, int escapement = 0);

// Lays the style's text out with its font. charX and charY (GV_TEXT_BYTES
// entries each) receive, at the index of every drawn character's first byte,
// the left edge of its cell and the top of its line; other entries become 0.
GvTextExtent GvLayOutText(const CGvTextStyle& style, int codePage, int* charX, int* charY);

// Lines of the text (1 + line feeds) and the characters of its longest line, a
// double-byte character counted once and control bytes not at all.
void GvCountTextLines(std::string_view text, int codePage, int* lines, int* longestLine);

// Calls visit(index, length) for every drawn character of the text (bytes of
// 0x20 and above; a double-byte character is one call of length 2).
template <class Visit>
void GvForEachDrawnChar(std::string_view text, int codePage, Visit visit)
{
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20) {
            ++i;
            continue;
        }
        const int length = CharByteLength(codePage, text, i);
        visit(static_cast<int>(i), length);
        i += static_cast<std::size_t>(length);
    }
}

// Where a character cell (px, py) of the layout lands when the layout's corner
// is drawn at (x, y) turned by 90, 180 or 270 degrees clockwise (any other
// angle: not turned); `offset` moves it as a shadow of that offset.
POINT GvTurnedCellPosition(int x, int y, int px, int py, int offset, int angle);

// Escapement of the font that draws the layout turned by `angle` degrees.
int GvEscapementForAngle(int angle);
