// One rendering of a text under one TextEffectSettings: the text split into
// lines, measured with its font, laid out straight, on a circle or on an arc,
// optionally warped into a trapezoid or an arch, drawn into a two-valued glyph
// bitmap and turned into an 8-bit coverage bitmap (spread, anti-aliased,
// softened or copied). The block has two sizing modes: natural size, where the
// box follows from measuring, and fit to box, where the font is chosen so the
// text fills an imposed box. Its box is always the size of its coverage: the
// drawn text plus an effect margin that is the same on both axes.
//
// Coverage is built lazily by Rasterise and kept until a setter changes
// something it depends on. Texts are bytes of the ANSI code page whatever
// the settings' character set. Out of memory while building coverage raises
// CMemoryException; the block is then left without coverage.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/wintypes.h"
#include "platform/font/Font.h"
#include "textfx/ByteBitmap.h"
#include "textfx/TextEffectSettings.h"

class CTextBlock {
public:
    // Copies `settings` (all zero when null), a size of 0 becoming 200, and
    // splits `text`; in natural-size mode with lines it measures at once.
    CTextBlock(const TextEffectSettings* settings, const char* text);
    // The copy that renders an effect: the source's settings and line data
    // with the effect class (TFX_OUTLINE, TFX_SOFT_SHADOW, TFX_RELIEF or
    // TFX_DROP_SHADOW) added; a fitted box grows by the class's margin.
    CTextBlock(const CTextBlock& source, std::uint32_t effectClass);
    ~CTextBlock();
    CTextBlock(const CTextBlock&) = delete;
    CTextBlock& operator=(const CTextBlock&) = delete;

    // Setters: each invalidates (frees the coverage; in natural-size mode the
    // box is measured again) unless said otherwise.
    void SetText(const char* text);  // back to natural size
    void SetFontSettings(const TextFontSettings& font);
    void SetBold(std::uint8_t bold);
    void SetItalic(std::uint8_t italic);
    void SetSmoothing(std::uint8_t smoothing);
    void SetVertical(std::uint8_t vertical);
    void SetAlignment(int alignment);
    void SetCharSpacing(int spacing);
    void SetLineSpacing(int spacing);
    void SetRotation(int rotation);
    // Invalidates only when the soft-edge width or level changes; a fitted box
    // is adjusted so the glyph area stays the same.
    void SetTextColour(const TextColourParams& colour);
    void SetCircle(bool on);  // back to natural size
    void SetArc(bool on);     // back to natural size
    void SetTrapezoid(bool on);
    void SetArch(bool on);
    // Parameter records: copied, no invalidation (the next layout uses them).
    void SetCircleParams(const TextCircleParams& params);
    void SetArcParams(const TextArcParams& params);
    void SetTrapezoidParams(const TextTrapezoidParams& params);
    void SetArchParams(const TextArchParams& params);
    void SetOutlineParams(const TextOutlineParams& params);
    void SetSoftShadowParams(const TextSoftShadowParams& params);
    void SetReliefParams(const TextReliefParams& params);
    void SetDropShadowParams(const TextDropShadowParams& params);

    // Imposes a box (fit-to-box mode); a side of 0 or less, or no lines, gives (0, 0).
    void SetBox(int width, int height);
    // Builds the coverage when there is none.
    void Rasterise();
    // The same, taking the glyph bitmap that `twin` drew last when it is the
    // one this block would draw (a text and its effect copy draw the same
    // glyphs into the same area); otherwise as Rasterise.
    void RasteriseLike(const CTextBlock& twin);
    void Invalidate();
    // Natural size: measures, and with `draw` builds the coverage.
    void Measure(bool draw);
    // Fits the text into (width, height) and builds the coverage.
    void Fit(int width, int height);
    void FreeCoverage();

    TextEffectSettings GetSettings() const { return m_settings; }
    const TextEffectSettings& Settings() const { return m_settings; }
    SIZE GetSize() const { return SIZE { m_settings.font.boxWidth, m_settings.font.boxHeight }; }
    bool HasCoverage() const { return m_coverage != nullptr; }
    // The box-sized coverage (bottom-up rows), or null.
    const CByteBitmap* Coverage() const { return m_coverage.get(); }
    // Lines joined by "\r\n" (choice 1) or "\n" (choice 0).
    std::string GetText(int separatorChoice) const;

    // Margin of the coverage around the glyph area, the same on both axes.
    int EffectMargin() const;
    std::uint32_t EffectClass() const { return m_settings.flags & TFX_EFFECT_MASK; }

    // Composites the block alone into a 24-bit bitmap: the clip (extent
    // coordinates) goes with its top-left corner to (x, y).
    void RenderClipped(const BITMAPINFOHEADER* header, std::uint8_t* bits, int x, int y, int clipLeft, int clipTop,
        int clipRight, int clipBottom);
    void RenderClipped(const BITMAPINFOHEADER* header, std::uint8_t* bits, int x, int y);
    // Writes the block alone into a 32-bit bitmap as colour with 7-bit alpha.
    void RenderRgba(const BITMAPINFOHEADER* header, std::uint8_t* bits, const RECT& rect);

    // Line data, for the renderer and tests.
    int LineCount() const { return static_cast<int>(m_lines.size()); }
    const std::string& Line(int i) const { return m_lines[i]; }
    int CharCount(int i) const { return m_char_counts[i]; }
    int LineWidthOf(int i) const { return m_line_widths[i]; }
    int FirstOffset(int i) const { return m_first_offsets[i]; }
    int LinePitch() const { return m_line_pitch; }
    bool SingleCharacters() const { return m_single_characters != 0; }
    SIZE FontSize() const { return m_font_size; }
    const TEXTMETRICA& Metrics() const { return m_metrics; }
    int CodePage() const;

    // The value a filtered pixel receives from its window sum and area; mode 0
    // tests for any coverage, other modes average bent by `exponent`.
    static int ApplyEdgeLevel(int sum, int area, int mode, double exponent);
    static double EdgeExponent(int level);
    // Pure bitmap steps, public for tests.
    static void FillGaps(CByteBitmap& pixels);
    static void Resample(CByteBitmap& destination, const CByteBitmap& source);
    // As first written: the references of the two above.
    static void FillGapsPlain(CByteBitmap& pixels);
    static void ResamplePlain(CByteBitmap& destination, const CByteBitmap& source);
    void WarpTrapezoid(CByteBitmap& destination, const CByteBitmap& source) const;
    void WarpArch(CByteBitmap& destination, const CByteBitmap& source) const;
    // The coverage pipeline steps; each returns a new box-sized block.
    std::unique_ptr<CByteBitmap> Spread(const CByteBitmap& glyph, int offset, int radius) const;
    std::unique_ptr<CByteBitmap> AntiAlias(const CByteBitmap& pixels, bool boxSized) const;
    std::unique_ptr<CByteBitmap> SoftenCoverage(const CByteBitmap& box, int width, int level) const;
    std::unique_ptr<CByteBitmap> SoftenPlaced(const CByteBitmap& glyph, int offset, int width, int level) const;
    std::unique_ptr<CByteBitmap> CopyCoverage(const CByteBitmap& glyph) const;
    // Builds the coverage from a drawn glyph bitmap; sets the box.
    void BuildCoverage(const CByteBitmap& glyph);

    // Tests: the plain paths (every block fitting and drawing on its own, every
    // fitting step measured, the pixel loops as first written), which the fast
    // paths must match pixel for pixel.
    static void SetPlainRoute(bool on);
    static bool PlainRoute();
    // Benchmarks: the next fits start afresh instead of taking a kept drawing.
    static void ForgetKeptFits();

private:
    // Everything a drawn glyph bitmap depends on: blocks with equal inputs draw the same bitmap.
    struct GlyphInputs {
        std::vector<std::string> lines;
        TextFontSettings font {};  // box: the glyph area when fitting, (0, 0) at natural size
        TextLayoutParams layout {};
        std::uint32_t shape { 0 };  // curve and warp bits
        TextCircleParams circle {};
        TextArcParams arc {};
        TextTrapezoidParams trapezoid {};
        TextArchParams arch {};
        LONG fontWidth { 0 };
        LONG fontHeight { 0 };
        bool operator==(const GlyphInputs&) const = default;
    };
    // The glyph bitmap of the last drawing and the layout the drawing left.
    struct DrawnGlyph {
        GlyphInputs inputs;
        std::unique_ptr<CByteBitmap> glyph;
        SIZE fontSize { 0, 0 };
        std::int32_t pointSize { 0 };
        TEXTMETRICA metrics {};
        int linePitch { 0 };
        std::vector<int> lineWidths;
        std::vector<int> firstOffsets;
        // Anti-aliased with a 1-pixel border all round (no ramp reaches further), made on first use.
        std::unique_ptr<CByteBitmap> smoothed;
    };

    GlyphInputs Inputs(int glyphWidth, int glyphHeight) const;
    // Keeps the glyph as drawn for `inputs` and builds the coverage from it.
    void KeepAndBuild(GlyphInputs inputs, std::unique_ptr<CByteBitmap> glyph);
    // Takes over a drawing made for equal inputs: its layout and its coverage.
    void TakeDrawing(std::shared_ptr<DrawnGlyph> drawn);
    // The fitted drawings of every block, the latest kept: a card opened again,
    // or printed in several places, fits its texts into the same boxes.
    static std::shared_ptr<DrawnGlyph> KeptFit(const GlyphInputs& inputs);
    static void KeepFit(std::shared_ptr<DrawnGlyph> drawn);
    static std::vector<std::shared_ptr<DrawnGlyph>>& KeptFits();  // the latest last
    std::unique_ptr<CByteBitmap> SmoothGlyph(const CByteBitmap& glyph) const;
    bool ReachIgnoresWidth() const;
    void SplitText(const char* text);
    void CountCharacters();
    void ClearLines();
    std::unique_ptr<CFont> CreateFont(SIZE size);
    SIZE MeasureLines(const CFont& font);
    int LineWidth(const CFont& font, int line, int* firstOffset) const;
    int RotatedLineWidth(const CFont& font, int line, int* firstOffset) const;
    int Advance(const CFont& font, unsigned code) const;
    int CharExtra() const;
    bool UsesCircle() const;
    bool UsesArc() const;
    bool Draw(CByteBitmap& glyph, const CFont& font, int length);
    void DrawShape(CByteBitmap& glyph, const CFont& font, int length);
    void DrawStraight(CByteBitmap& glyph, const CFont& font);
    void DrawRotated(CByteBitmap& glyph, const CFont& font);
    SIZE CircleSize() const;
    static SIZE CircleSizeForBox(int width, int height);
    SIZE ArcSize(int length) const;
    void DrawCircle(CByteBitmap& glyph, const CFont& font);
    void DrawArc(CByteBitmap& glyph, const CFont& font, int length);
    bool FitStraight(int width, int height, std::unique_ptr<CFont>& font, SIZE& size, int& length);
    bool FitCircle(int width, int height, std::unique_ptr<CFont>& font, SIZE& size, int& length);
    bool FitArc(int width, int height, std::unique_ptr<CFont>& font, SIZE& size, int& length);
    void SetBoxSize(int width, int height);
    void SetCurve(std::uint32_t curve, bool on);
    int SofteningWidth() const;
    int SofteningLevel() const;

    TextEffectSettings m_settings {};
    std::vector<std::string> m_lines;
    std::vector<int> m_char_counts;
    std::vector<int> m_line_widths;
    std::vector<int> m_first_offsets;
    int m_line_pitch { 0 };
    std::uint8_t m_single_characters { 0 };
    SIZE m_font_size { 0, 0 };  // (0, h): h tenths of a point; otherwise pixels
    TEXTMETRICA m_metrics {};
    std::unique_ptr<CByteBitmap> m_coverage;
    std::shared_ptr<DrawnGlyph> m_drawn;  // shared with a twin that took it over
};
