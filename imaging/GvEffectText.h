// Effect text layer: a text with one of four edge effects and one of nine
// shapes, drawn by the text effect engine straight into the canvas's 24-bit
// pixels. The style keeps the user's settings; each setter translates them into
// the engine's parameter records, with effect widths chosen by the size of the
// text's box. The text always fills its box.
//
// The style keeps the text as the user typed it. A text that begins with a
// line break reaches the engine with a space and a line feed in front, so its
// leading empty line keeps its place; that prefix is never stored.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "imaging/GvLibBase.h"
#include "imaging/GvText.h"

class CTextEffectRenderer;

class CGvEffectTextStyle : public CGvLibBase {
public:
    CGvEffectTextStyle();
    CGvEffectTextStyle(const CGvEffectTextStyle& other);
    // Copies every field; the text and the face cut at a character boundary
    // where the source fills its field.
    CGvEffectTextStyle& operator=(const CGvEffectTextStyle& other);
    ~CGvEffectTextStyle() override;

    char text[GV_TEXT_BYTES] {};  // lines separated by line feeds
    int boxWidth { 0 };           // the layer box the text fills, pixels
    int boxHeight { 0 };
    BYTE bold { 0 };
    BYTE italic { 0 };
    int edgeEffect { 0 };         // 0 none, 1 outline, 2 soft shadow, 3 relief
    int shapeEffect { 0 };        // 0 none, 1-4 trapezoids, 5-6 arches, 7-8 arcs
    COLORREF textColour { 0xFFFFFF };  // 0x00BBGGRR
    COLORREF effectColour { 0 };       // outline or soft shadow
    int charset { 0 };
    char face[GV_FACE_BYTES] { "Times New Roman" };
};

class CGvEffectText : public CGvLibBase {
public:
    CGvEffectText();
    ~CGvEffectText() override;
    CGvEffectText(const CGvEffectText&) = delete;
    CGvEffectText& operator=(const CGvEffectText&) = delete;

    // All setters return true. Texts and faces that do not fit their fields
    // are cut at a character boundary.
    BOOL SetStyle(const CGvEffectTextStyle& style);
    BOOL SetText(const char* text);
    BOOL SetFont(int charset, const char* face);
    BOOL SetBold(BYTE bold);
    BOOL SetItalic(BYTE italic);
    BOOL SetTextColour(COLORREF colour);
    BOOL SetEffectColour(COLORREF colour);
    BOOL SetEdgeEffect(int effect);
    BOOL SetShapeEffect(int shape);
    // Stores the box and applies the edge effect again; does not lay out.
    BOOL SetBoxSize(int width, int height);
    // Lays the text out again; the style's box becomes the whole extent
    // (text plus effect margins).
    BOOL Relayout();
    // Draws the part (left, top, right, bottom) of the text's extent into a
    // 24-bit bottom-up DIB with that part's top-left corner at (x, y).
    BOOL Render(const BITMAPINFOHEADER* info, BYTE* bits, int x, int y, int left, int top, int right, int bottom);

    const CGvEffectTextStyle& GetStyle() const { return m_style; }
    const char* GetText() const { return m_style.text; }
    int GetCharset() const { return m_style.charset; }
    const char* GetFace() const { return m_style.face; }
    COLORREF GetTextColour() const { return m_style.textColour; }
    COLORREF GetEffectColour() const { return m_style.effectColour; }
    BYTE GetBold() const { return m_style.bold; }
    BYTE GetItalic() const { return m_style.italic; }
    int GetEdgeEffect() const { return m_style.edgeEffect; }
    int GetShapeEffect() const { return m_style.shapeEffect; }

    const CTextEffectRenderer& GetRenderer() const { return *m_renderer; }
    // The text as the engine receives it (the leading-break rule applied).
    std::string EngineText() const;

protected:
    void ApplyFont();
    void ApplyColour();
    void ApplyEdgeEffect();
    void ApplyShapeEffect();
    void PassText();

    CGvEffectTextStyle m_style;
    std::unique_ptr<CTextEffectRenderer> m_renderer;
};
