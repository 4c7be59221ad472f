// A logical font, created from a LOGFONTA as the text code fills it in: the face
// name is resolved through fontconfig (Windows face names go through a small
// alias table to installed faces of the right script), the face is scaled,
// measured and rasterised by FreeType. Text bytes are the texts' code page
// (932) whatever the character set; a character the face lacks is drawn from
// the face fontconfig offers for it. An underlined or struck-out font draws
// its lines from the face's own metrics. Glyphs are drawn without anti-aliasing,
// every pixel either untouched or set to the ink value, as the glyph bitmaps of
// the text code expect. Measuring ignores the escapement; drawing turns the
// baseline and the glyphs by it.
//
// Faces and scaled sizes are cached, so creating one font per step of a fitting
// loop, or one per character of a curved line, is cheap. All calls are safe from
// any thread (one lock around FreeType), though the program uses them on the GUI
// thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font/FontTypes.h"

// Resolution of the screen, in pixels per inch, on both axes.
constexpr int kScreenLogPixelsY = 96;
constexpr int kScreenLogPixelsX = 96;

// An 8-bit pixel buffer that text is drawn into; rows `stride` bytes apart,
// stored bottom row first when `bottomUp` (as DIB rows are).
struct CBitmap8View {
    BYTE* bits { nullptr };
    int width { 0 };
    int height { 0 };
    int stride { 0 };
    bool bottomUp { true };
};

// A 24- or 32-bit pixel buffer (blue, green, red[, unused]) for coloured text.
struct CBitmapView {
    BYTE* bits { nullptr };
    int width { 0 };
    int height { 0 };
    int stride { 0 };
    int bytesPerPixel { 3 };
    bool bottomUp { true };
};

struct TextOutOptions {
    UINT align { TA_LEFT | TA_TOP };  // which point of the text (x, y) names
    int charExtra { 0 };              // extra advance after every character, pixels
    BYTE ink { 255 };                 // value written to ink pixels
};

// One drawn glyph: a two-valued mask (0 or 255, rows top-down) whose top-left
// pixel lies at device pixel (left, top), y growing downward.
struct GlyphMask {
    int left { 0 };
    int top { 0 };
    int width { 0 };
    int height { 0 };
    std::vector<BYTE> pixels;
};

// Glyph outlines in device pixels (y downward), for devices that fill paths
// themselves (the printer).
struct PathElement {
    enum Kind { MoveTo, LineTo, QuadTo, CubicTo };
    Kind kind { MoveTo };
    double x { 0 }, y { 0 };    // end point
    double x1 { 0 }, y1 { 0 };  // first control point (QuadTo, CubicTo)
    double x2 { 0 }, y2 { 0 };  // second control point (CubicTo)
};

struct SizedFace;

class CFont {
public:
    // Never null while at least one scalable face is installed.
    static std::unique_ptr<CFont> CreateFontIndirect(const LOGFONTA& logFont);
    // lfHeight in tenths of a point; the font gets the character height
    // trunc(logPixelsY x lfHeight / 720) pixels.
    static std::unique_ptr<CFont> CreatePointFontIndirect(const LOGFONTA& logFont, int logPixelsY = kScreenLogPixelsY);
    static std::unique_ptr<CFont> CreateFont(int height, int width, int escapement, int orientation, int weight,
        BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
        BYTE quality, BYTE pitchAndFamily, const char* faceName);
    // The same face and size turned to another escapement (cheap: shares the scaled face).
    std::unique_ptr<CFont> WithEscapement(int escapement) const;

    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    const LOGFONTA& GetLogFont() const { return m_log_font; }
    const TEXTMETRICA& GetTextMetrics() const { return m_metrics; }
    // Code page the font reads its character codes in: the texts' own, whatever
    // the character set (which only helps choose the face).
    int GetCodePage() const { return m_code_page; }

    // Codes are the font's code page: a byte, or lead x 256 + trail.
    bool GetCharABCWidths(UINT first, UINT last, ABC* widths) const;
    ABC GetCharABC(UINT code) const;
    // All pairs of the face's kerning table among the code page's single-byte
    // characters, in (first, second) order. Read once per face and size for the
    // whole program.
    std::vector<KERNINGPAIR> GetKerningPairs() const;
    // The amount of one pair of GetKerningPairs, 0 when it has none.
    int GetKerningAmount(UINT first, UINT second) const;
    // The same pairs read afresh by asking the face for every pair (the
    // reference for the cached table).
    std::vector<KERNINGPAIR> ReadKerningPairsUncached() const;
    // Sum of advances (plus charExtra per character) by the cell height.
    SIZE GetTextExtent(std::string_view text, int charExtra = 0) const;

    // Draws `text` (code-page bytes) with (x, y) the reference point named by
    // options.align, in the font's escapement; writes outside the view are dropped.
    void TextOut(const CBitmap8View& target, int x, int y, std::string_view text, const TextOutOptions& options = {}) const;
    // The same into 24- or 32-bit pixels: ink pixels get `colour` (0x00BBGGRR)
    // as blue, green, red; a fourth byte is left as it is.
    void TextOut(const CBitmapView& target, int x, int y, std::string_view text, COLORREF colour, const TextOutOptions& options = {}) const;
    std::vector<GlyphMask> RenderText(int x, int y, std::string_view text, const TextOutOptions& options = {}) const;
    // Glyph outlines only; an underlined or struck-out font's lines come from
    // GetTextLinePath, to be filled on their own (outlines of different faces
    // wind either way, so one fill of both could cut the lines open).
    std::vector<PathElement> GetTextPath(int x, int y, std::string_view text, const TextOutOptions& options = {}) const;
    std::vector<PathElement> GetTextLinePath(int x, int y, std::string_view text, const TextOutOptions& options = {}) const;

    // What the face name resolved to (UTF-8 family, file), for diagnostics and tests.
    std::string GetResolvedFamily() const;
    std::string GetResolvedFile() const;

private:
    CFont(const LOGFONTA& logFont, std::shared_ptr<SizedFace> face);

    LOGFONTA m_log_font {};
    TEXTMETRICA m_metrics {};
    int m_code_page { 1252 };
    std::shared_ptr<SizedFace> m_face;
};

struct FontFamilyEntry {
    std::string faceName;  // bytes of the ANSI code page
    std::string family;    // fontconfig's name of the installed family it stands for (UTF-8)
    BYTE charSet { ANSI_CHARSET };
    DWORD fontType { TRUETYPE_FONTTYPE };
    bool alias { false };  // a Windows face name that maps to an installed face
};

// One entry per installed scalable family, in fontconfig's order. Japanese
// families are named as a Japanese system names them (their Japanese family
// name when the ANSI code page can hold it). With includeWindowsAliases the
// Windows face names of the alias table whose target is installed follow.
std::vector<FontFamilyEntry> EnumScalableFontFamilies(bool includeWindowsAliases = false);

// The installed family (fontconfig's name, as FontFamilyEntry::family) that a
// face name draws with: itself, or what a Windows name stands for. Empty when
// no installed family has the name and a substitute would draw instead.
std::string ResolveFaceFamily(const char* faceName, BYTE charSet);
