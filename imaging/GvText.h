// Plain text layer: a text in a Windows-style font with an optional drop shadow,
// laid out character by character so that the same layout can be drawn into the
// layer's own 32-bit image (text and shadow opaque, the rest transparent) and
// straight onto a device context at 0, 90, 180 or 270 degrees (printer text).
// The style either takes the size of its text or fits its font into a box.
//
// Texts and faces are bytes of the ANSI code page whatever the character set
// (which only helps choose the face). The text field holds at most 1023 bytes
// and the face 31; longer input is cut at a character boundary, never written
// past the field.
#pragma once

#include <cstdint>

#include "imaging/GvCodePageGuard.h"
#include "imaging/GvDib32.h"
#include "imaging/GvLibBase.h"

class CDC;

struct GvTextExtent {
    int width { 1 };         // shadow offset included
    int height { 1 };
    int shadowOffset { 0 };  // a quarter of the average character width when the shadow is on
};

constexpr int GV_TEXT_BYTES = 1024;  // text field, terminator included
constexpr int GV_FACE_BYTES = 32;    // face field, terminator included

class CGvTextStyle : public CGvLibBase {
public:
    CGvTextStyle();
    CGvTextStyle(const CGvTextStyle& other);
    // Copies every field as it is.
    CGvTextStyle& operator=(const CGvTextStyle& other);
    ~CGvTextStyle() override;

    // Copies every field; the text and the face as terminated strings, cut
    // at a character boundary where the source fills its field.
    void CopyFrom(const CGvTextStyle& other);

    char text[GV_TEXT_BYTES] {};           // lines separated by line feeds
    int charWidth { 0 };                   // 0: the font's own proportion
    int charHeight { 16 };                 // cell height, also the line pitch
    int boxWidth { 0 };
    int boxHeight { 0 };
    BYTE fit { 0 };                        // 1: the font is fitted into the box; 0: the box takes the text's size
    BYTE bold { 0 };
    BYTE italic { 0 };
    BYTE underline { 0 };
    BYTE strikeout { 0 };
    BYTE shadow { 0 };
    BYTE seventh { 0 };                    // stored, no effect
    std::uint32_t textColour { 0xFFFFFF }; // 0x00RRGGBB
    std::uint32_t shadowColour { 0 };      // 0x00RRGGBB
    int charset { 0 };
    char face[GV_FACE_BYTES] { "Times New Roman" };
};

class CGvText : public CGvLibBase {
public:
    CGvText();
    ~CGvText() override;
    CGvText(const CGvText&) = delete;
    CGvText& operator=(const CGvText&) = delete;

    // Frees the image, copies the style and measures; the measuring result.
    BOOL SetStyle(const CGvTextStyle& style);
    const CGvTextStyle& GetStyle() const { return m_style; }

    // Each setter stores its value and measures (measuring does not redraw: the
    // owner calls Render). SetText and SetFont are false for a null pointer.
    BOOL SetText(const char* text);
    BOOL SetFont(int charset, const char* face);
    BOOL SetBoxSize(int width, int height);  // fit := 1
    BOOL SetCharSize(int width, int height); // fit := 0
    BOOL SetBold(BYTE bold);
    BOOL SetItalic(BYTE italic);
    BOOL SetUnderline(BYTE underline);
    BOOL SetStrikeout(BYTE strikeout);
    BOOL SetSeventhFlag(BYTE flag);
    BOOL SetShadow(BYTE shadow);
    BOOL SetTextColour(std::uint32_t colour);   // 0x00RRGGBB
    BOOL SetShadowColour(std::uint32_t colour); // 0x00RRGGBB

    const char* GetText() const { return m_style.text; }
    int GetCharset() const { return m_style.charset; }
    const char* GetFace() const { return m_style.face; }
    std::uint32_t GetTextColour() const { return m_style.textColour; }
    std::uint32_t GetShadowColour() const { return m_style.shadowColour; }
    BYTE GetBold() const { return m_style.bold; }
    BYTE GetItalic() const { return m_style.italic; }
    BYTE GetShadow() const { return m_style.shadow; }
    int GetShadowOffset() const { return m_shadowOffset; }
    // Size of the text as last laid out (shadow offset included).
    const GvTextExtent& GetExtent() const { return m_lastExtent; }

    // Rebuilds the image at the box size from the style: text and shadow
    // pixels opaque in their colours, the rest transparent. False, image
    // empty, when the image cannot be made.
    BOOL Render();
    // Draws text and shadow on the context with the layout's top-left corner at
    // (x, y), turned by 0, 90, 180 or 270 degrees clockwise, as glyph outlines
    // (real text on a printer). False for a context that cannot draw.
    BOOL DrawOnDC(CDC* dc, int x, int y, int angle);
    // The layout's cell of the character that starts at byte `index`.
    int GetCharX(int index) const { return index >= 0 && index < GV_TEXT_BYTES ? m_charX[index] : 0; }
    int GetCharY(int index) const { return index >= 0 && index < GV_TEXT_BYTES ? m_charY[index] : 0; }

    // The rendered text, box-sized; its view is what the canvas composes.
    CGvDib32& GetImage() { return m_image; }

protected:
    BOOL Measure();
    void LayOut(int codePage);

    CGvDib32 m_image;
    CGvTextStyle m_style;
    int m_charX[GV_TEXT_BYTES] {};  // per byte index: left edge of the character cell
    int m_charY[GV_TEXT_BYTES] {};  // per byte index: top of the character's line
    int m_shadowOffset { 0 };
    GvTextExtent m_lastExtent;  // of the last layout
};
