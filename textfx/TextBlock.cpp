// CTextBlock: lines, font, measuring, straight layout and fitting. The layout
// arithmetic (truncations, the 1-pixel border of the glyph bitmap, the drawing
// points) is kept exactly as the engine defines it, because the anti-aliasing
// caps, the effect placements and the boxes of stored cards follow from it.
// Where the arithmetic would divide by zero, overflow or loop without end, the
// block gives up cleanly instead (box (0, 0), no coverage).
#include "textfx/TextBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/codepage/CodePage.h"
#include "textfx/EngineMath.h"

using textfx::kEnginePi;
using textfx::kMaxFitSteps;
using textfx::Trunc;

namespace {

constexpr int kMaxFontWidth = 32767;
// No advance of a face reaches this many pixels: the font layer keeps scales
// below 4 x 4096 pixels per em, and advances are at most 65535 font units of
// at least 1/16 em.
constexpr double kLargestAdvance = 1 << 27;

// One switch for the whole process. When on, glyphs are not shared or kept, the width search takes
// every step, and the ink threshold runs pixel by pixel.
bool g_plain_route = false;

// The limits are symmetric, so a clamped value can be negated without overflow.
int ClampInt(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, -0x7FFFFFFF, 0x7FFFFFFF));
}

}  // namespace

CTextBlock::CTextBlock(const TextEffectSettings* settings, const char* text)
{
    if (settings)
        m_settings = *settings;
    else
        std::memset(&m_settings, 0, sizeof m_settings);
    // Sizes are in tenths of a point, so the default is 20 points.
    if (m_settings.font.size == 0)
        m_settings.font.size = 200;
    SplitText(text);
    // A width of 0 tells CreateFont that the height is a point size; a fit later stores a pixel
    // width and height instead.
    m_font_size = SIZE { 0, m_settings.font.size };
    // A fitted block keeps the box it was given, so there is nothing to measure until it is
    // rasterised.
    if (!m_lines.empty() && m_settings.font.fitToBox == 0)
        Measure(false);
}

// Makes a copy that carries one more effect. The coverage and the drawn glyph are not taken over,
// so the copy has to be rasterised itself, or through RasteriseLike with its source.
CTextBlock::CTextBlock(const CTextBlock& source, std::uint32_t effectClass)
    : m_settings(source.m_settings)
    , m_lines(source.m_lines)
    , m_char_counts(source.m_char_counts)
    , m_line_widths(source.m_line_widths)
    , m_first_offsets(source.m_first_offsets)
    , m_line_pitch(source.m_line_pitch)
    , m_single_characters(source.m_single_characters)
    , m_font_size(source.m_font_size)
    , m_metrics(source.m_metrics)
{
    m_settings.flags |= effectClass;
    // The box grows by the room the effect needs, so the area left for the text stays that of the
    // source. An outline with a soft width of 3 adds 6 to each dimension, which matches the
    // outline term in EffectMargin.
    if (m_settings.font.fitToBox) {
        int grow = 0;
        switch (effectClass) {
        case TFX_OUTLINE: grow = 2 * m_settings.outline.softWidth; break;
        case TFX_SOFT_SHADOW: grow = 2 * m_settings.softShadow.softWidth + 2 * m_settings.softShadow.spreadRadius; break;
        case TFX_RELIEF: grow = 2 * m_settings.relief.softWidth; break;
        default: break;
        }
        m_settings.font.boxWidth += grow;
        m_settings.font.boxHeight += grow;
    } else if (!m_lines.empty()) {
        // Free-size text has no given box; measuring again adds the margin of the new effect.
        Measure(false);
    }
}

CTextBlock::~CTextBlock() = default;

int CTextBlock::CodePage() const
{
    // Texts are bytes of the ANSI code page whatever face draws them.
    return kAnsiCodePage;
}

// The four arrays run in parallel, one entry per line, and must be cleared and sized together.
void CTextBlock::ClearLines()
{
    m_lines.clear();
    m_char_counts.clear();
    m_line_widths.clear();
    m_first_offsets.clear();
}

// Splits at line feeds and drops other bytes below 0x20, so "A\r\nB" gives "A" and "B". A trailing
// line feed leaves an empty last line, which still takes up height.
void CTextBlock::SplitText(const char* text)
{
    ClearLines();
    m_single_characters = 0;
    if (!text || text[0] == '\0')
        return;
    std::size_t count = 1;
    for (const char* p = text; *p; ++p)
        if (*p == '\n')
            ++count;
    m_lines.assign(count, std::string());
    m_char_counts.assign(count, 0);
    m_line_widths.assign(count, 0);
    m_first_offsets.assign(count, 0);
    std::size_t line = 0;
    for (const char* p = text; *p; ++p) {
        // Unsigned, or bytes from 0x80 up could compare as negative and be dropped as control
        // characters.
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\n')
            ++line;
        else if (c >= 0x20)
            m_lines[line] += static_cast<char>(c);
    }
    CountCharacters();
}

// Counts characters rather than bytes, and notes whether no line has more than one. UsesCircle and
// UsesArc then turn the curve off. Empty lines do not clear the flag.
void CTextBlock::CountCharacters()
{
    int cp = CodePage();
    bool single = true;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        m_char_counts[i] = CountChars(cp, m_lines[i]);
        if (m_char_counts[i] > 1)
            single = false;
    }
    if (!m_lines.empty())
        m_single_characters = single ? 1 : 0;
}

// Joins the stored lines again. Control characters dropped by SplitText do not come back.
std::string CTextBlock::GetText(int separatorChoice) const
{
    std::string text;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (i > 0)
            text += separatorChoice == 1 ? "\r\n" : "\n";
        text += m_lines[i];
    }
    return text;
}

// --- setters ---------------------------------------------------------------

void CTextBlock::SetText(const char* text)
{
    ClearLines();
    // New text returns to its own size, so Invalidate measures it instead of keeping the old box.
    m_settings.font.fitToBox = 0;
    SplitText(text);
    Invalidate();
}

void CTextBlock::SetFontSettings(const TextFontSettings& font)
{
    bool charsetChanged = font.charSet != m_settings.font.charSet;
    // Absolute shape insets were given for the box the block has now.
    if (font.boxWidth != m_settings.font.boxWidth || font.boxHeight != m_settings.font.boxHeight)
        NormaliseShapeOffsets(&m_settings);
    // Assigned after the two comparisons above, which need the old character set and box.
    m_settings.font = font;
    // Drops any pixel width left by an earlier fit and goes back to a point size.
    m_font_size = SIZE { 0, font.size };
    // Character counts depend on the code page of the character set.
    if (charsetChanged && !m_lines.empty())
        CountCharacters();
    Invalidate();
}

void CTextBlock::SetBold(std::uint8_t bold)
{
    m_settings.font.bold = bold;
    Invalidate();
}

void CTextBlock::SetItalic(std::uint8_t italic)
{
    m_settings.font.italic = italic;
    Invalidate();
}

void CTextBlock::SetSmoothing(std::uint8_t smoothing)
{
    m_settings.layout.smoothing = smoothing;
    Invalidate();
}

void CTextBlock::SetVertical(std::uint8_t vertical)
{
    m_settings.layout.vertical = vertical;
    Invalidate();
}

void CTextBlock::SetAlignment(int alignment)
{
    m_settings.layout.alignment = alignment;
    Invalidate();
}

void CTextBlock::SetCharSpacing(int spacing)
{
    m_settings.layout.charSpacing = static_cast<std::int16_t>(spacing);
    Invalidate();
}

void CTextBlock::SetLineSpacing(int spacing)
{
    m_settings.layout.lineSpacing = static_cast<std::int16_t>(spacing);
    Invalidate();
}

void CTextBlock::SetRotation(int rotation)
{
    m_settings.layout.rotation = static_cast<std::int16_t>(rotation);
    Invalidate();
}

void CTextBlock::SetTextColour(const TextColourParams& colour)
{
    TextColourParams old = m_settings.text;
    // A fitted box follows the soft edge so that the text area keeps its size: going from 2 to 5
    // adds 6 to width and height, the same amount by which EffectMargin grows.
    if (m_settings.font.fitToBox == 1 && colour.softWidth != old.softWidth) {
        int change = 2 * colour.softWidth - 2 * old.softWidth;
        m_settings.font.boxWidth += change;
        m_settings.font.boxHeight += change;
    }
    m_settings.text = colour;
    // Other colour changes leave the coverage in place, as it need not be rebuilt for them.
    if (colour.softWidth != old.softWidth || colour.softLevel != old.softLevel)
        Invalidate();
}

void CTextBlock::SetCurve(std::uint32_t curve, bool on)
{
    // Setting or clearing a curve ends a box fit, so Invalidate measures the new shape at the
    // current font size.
    m_settings.font.fitToBox = 0;
    // Clearing the whole mask first keeps circle and arc from being set together.
    m_settings.flags &= ~TFX_CURVE_MASK;
    if (on) {
        m_settings.flags |= curve;
        // Worked out again from the counts, because switching a curve off sets the flag to 0
        // whatever the text is.
        m_single_characters = std::all_of(m_char_counts.begin(), m_char_counts.end(), [](int n) { return n <= 1; }) ? 1 : 0;
    } else {
        m_single_characters = 0;
    }
    Invalidate();
}

void CTextBlock::SetCircle(bool on)
{
    SetCurve(TFX_CIRCLE, on);
}

void CTextBlock::SetArc(bool on)
{
    SetCurve(TFX_ARC, on);
}

void CTextBlock::SetTrapezoid(bool on)
{
    // Trapezoid and arch replace each other. Unlike a curve, a warp leaves a box fit on.
    m_settings.flags &= ~TFX_WARP_MASK;
    if (on)
        m_settings.flags |= TFX_TRAPEZOID;
    Invalidate();
}

void CTextBlock::SetArch(bool on)
{
    m_settings.flags &= ~TFX_WARP_MASK;
    if (on)
        m_settings.flags |= TFX_ARCH;
    Invalidate();
}

// These setters store the values and nothing else: the coverage and the measured box stay as they
// are until a later call frees or measures them.
void CTextBlock::SetCircleParams(const TextCircleParams& params) { m_settings.circle = params; }
void CTextBlock::SetArcParams(const TextArcParams& params) { m_settings.arc = params; }
void CTextBlock::SetTrapezoidParams(const TextTrapezoidParams& params) { m_settings.trapezoid = params; }
void CTextBlock::SetArchParams(const TextArchParams& params) { m_settings.arch = params; }
void CTextBlock::SetOutlineParams(const TextOutlineParams& params) { m_settings.outline = params; }
void CTextBlock::SetSoftShadowParams(const TextSoftShadowParams& params) { m_settings.softShadow = params; }
void CTextBlock::SetReliefParams(const TextReliefParams& params) { m_settings.relief = params; }
void CTextBlock::SetDropShadowParams(const TextDropShadowParams& params) { m_settings.dropShadow = params; }

// --- sizing ----------------------------------------------------------------

void CTextBlock::SetBoxSize(int width, int height)
{
    m_settings.font.boxWidth = width;
    m_settings.font.boxHeight = height;
}

void CTextBlock::SetBox(int width, int height)
{
    FreeCoverage();
    // Must run while the settings still hold the old box, so it comes before either change of
    // size.
    NormaliseShapeOffsets(&m_settings);
    if (width <= 0 || height <= 0 || m_lines.empty()) {
        SetBoxSize(0, 0);
        return;
    }
    m_settings.font.fitToBox = 1;
    SetBoxSize(width, height);
}

// Builds the coverage on demand and does nothing when it is already there. Free-size text is drawn
// at its font size, fitted text is sized to its box.
void CTextBlock::Rasterise()
{
    if (m_coverage)
        return;
    if (m_lines.empty()) {
        SetBoxSize(0, 0);
        return;
    }
    if (m_settings.font.fitToBox == 0)
        Measure(true);
    else if (m_settings.font.boxWidth != 0 || m_settings.font.boxHeight != 0)
        Fit(m_settings.font.boxWidth, m_settings.font.boxHeight);
}

// Called by setters whose change affects the drawing. Free-size text gets its new box at once,
// while fitted text keeps its box and waits for Rasterise.
void CTextBlock::Invalidate()
{
    FreeCoverage();
    if (m_lines.empty()) {
        SetBoxSize(0, 0);
        return;
    }
    if (m_settings.font.fitToBox == 0)
        Measure(false);
}

void CTextBlock::FreeCoverage()
{
    // The drawn glyph is shared, so this gives up one reference; a twin or the kept list may still
    // hold it.
    m_coverage.reset();
    m_drawn.reset();
}

void CTextBlock::SetPlainRoute(bool on)
{
    g_plain_route = on;
}

bool CTextBlock::PlainRoute()
{
    return g_plain_route;
}

// Gathers what decides the glyph's pixels, for comparing two blocks. Colours and effect parameters
// are left out, so blocks that differ in those alone can share one drawing. The box is replaced by
// the glyph area, which leaves effect margins out of the comparison too.
CTextBlock::GlyphInputs CTextBlock::Inputs(int glyphWidth, int glyphHeight) const
{
    GlyphInputs in;
    in.lines = m_lines;
    in.font = m_settings.font;
    in.font.boxWidth = glyphWidth;
    in.font.boxHeight = glyphHeight;
    in.layout = m_settings.layout;
    in.shape = m_settings.flags & (TFX_CURVE_MASK | TFX_WARP_MASK);
    in.circle = m_settings.circle;
    in.arc = m_settings.arc;
    in.trapezoid = m_settings.trapezoid;
    in.arch = m_settings.arch;
    in.fontWidth = m_font_size.cx;
    in.fontHeight = m_font_size.cy;
    return in;
}

// Takes over the glyph and builds this block's coverage from it. Off the plain route it also
// records the state the drawing ended with, so that TakeDrawing can give another block the same
// font size, metrics and line data without measuring.
void CTextBlock::KeepAndBuild(GlyphInputs inputs, std::unique_ptr<CByteBitmap> glyph)
{
    if (PlainRoute()) {
        // On this route the glyph is freed on return and m_drawn stays empty.
        BuildCoverage(*glyph);
        return;
    }
    auto drawn = std::make_shared<DrawnGlyph>();
    drawn->inputs = std::move(inputs);
    drawn->glyph = std::move(glyph);
    drawn->fontSize = m_font_size;
    drawn->pointSize = m_settings.font.size;
    drawn->metrics = m_metrics;
    drawn->linePitch = m_line_pitch;
    drawn->lineWidths = m_line_widths;
    drawn->firstOffsets = m_first_offsets;
    m_drawn = std::move(drawn);
    // Read through m_drawn, since the parameter was emptied by the move above.
    BuildCoverage(*m_drawn->glyph);
}

void CTextBlock::RasteriseLike(const CTextBlock& twin)
{
    if (m_coverage)
        return;
    // This reference keeps the drawing alive even if the twin is this very block, because
    // TakeDrawing resets m_drawn first.
    std::shared_ptr<DrawnGlyph> drawn = twin.m_drawn;
    bool fitting = m_settings.font.fitToBox != 0;
    int margin = EffectMargin();
    // Free-size text compares with 0 by 0, the same values Measure passes to Inputs when it draws.
    int w = fitting ? m_settings.font.boxWidth - margin : 0;
    int h = fitting ? m_settings.font.boxHeight - margin : 0;
    // Any difference, or a twin without a drawing, falls back to drawing afresh. The sizes are
    // tested before Inputs, so a box smaller than its margin is left to Fit, which rejects it.
    if (PlainRoute() || !drawn || m_lines.empty() || (fitting && (w <= 0 || h <= 0)) || !(drawn->inputs == Inputs(w, h))) {
        Rasterise();
        return;
    }
    TakeDrawing(std::move(drawn));
}

// Puts the block in the state it would have after making this drawing itself. The coverage is
// still built here, from this block's own soft edge and effect.
void CTextBlock::TakeDrawing(std::shared_ptr<DrawnGlyph> drawn)
{
    FreeCoverage();
    m_font_size = drawn->fontSize;
    m_settings.font.size = drawn->pointSize;
    m_metrics = drawn->metrics;
    m_line_pitch = drawn->linePitch;
    m_line_widths = drawn->lineWidths;
    m_first_offsets = drawn->firstOffsets;
    m_drawn = std::move(drawn);
    BuildCoverage(*m_drawn->glyph);
}

namespace {

// At most this many glyph bytes are kept, the least recently used going first.
constexpr std::size_t kKeptFitBytes = 8u << 20;

std::size_t GlyphBytes(const CByteBitmap& glyph)
{
    // Row padding is not counted: a 5 by 3 glyph counts as 15 bytes although its rows take 24.
    return static_cast<std::size_t>(glyph.Width()) * static_cast<std::size_t>(glyph.Height());
}

}  // namespace

std::vector<std::shared_ptr<CTextBlock::DrawnGlyph>>& CTextBlock::KeptFits()
{
    // Shared by every block and ordered from least to most recently used.
    static std::vector<std::shared_ptr<DrawnGlyph>> kept;
    return kept;
}

void CTextBlock::ForgetKeptFits()
{
    KeptFits().clear();
}

std::shared_ptr<CTextBlock::DrawnGlyph> CTextBlock::KeptFit(const GlyphInputs& inputs)
{
    auto& kept = KeptFits();
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if ((*it)->inputs == inputs) {
            // Copied before the erase, which destroys the list's own reference; adding it at the
            // back marks it as just used.
            std::shared_ptr<DrawnGlyph> found = *it;
            kept.erase(it);
            kept.push_back(found);
            return found;
        }
    return nullptr;
}

void CTextBlock::KeepFit(std::shared_ptr<DrawnGlyph> drawn)
{
    // Drawings over 2 MB, a quarter of the limit, are left out, so one large text cannot empty the
    // list.
    if (!drawn || !drawn->glyph || GlyphBytes(*drawn->glyph) > kKeptFitBytes / 4)
        return;
    auto& kept = KeptFits();
    kept.push_back(std::move(drawn));
    std::size_t bytes = 0;
    for (const auto& d : kept)
        bytes += GlyphBytes(*d->glyph);
    // The newest entry is at the back and at most 2 MB, so the loop ends before reaching it. A
    // block that still uses a removed drawing keeps it alive.
    while (bytes > kKeptFitBytes) {
        bytes -= GlyphBytes(*kept.front()->glyph);
        kept.erase(kept.begin());
    }
}

bool CTextBlock::ReachIgnoresWidth() const
{
    // A turned line reaches the sum of |trunc(advance cos r)| + |trunc(height
    // sin r)| over its characters. Where cos r is so small that the first term
    // is 0 for any advance, and no character spacing (which follows the widest
    // character) is added, the reach is the same at every width.
    if (m_settings.layout.rotation == 0 || (m_settings.flags & TFX_CURVE_MASK) || m_settings.layout.charSpacing != 0)
        return false;
    double r = m_settings.layout.rotation / 10.0 * kEnginePi / 180.0;
    // At a rotation of 900 the cosine is about 2e-10 because the engine's pi is rounded, and the
    // product is about 0.03, so true. At 890 the cosine is 0.017 and the width does matter.
    return std::abs(std::cos(r)) * kLargestAdvance < 1;
}

// The room around the glyph, both sides together, for the text's soft edge and the effect. A text
// soft width of 1 with a shadow of soft width 3 and spread 2 gives 2 + 6 + 4 = 12, in width and in
// height alike.
int CTextBlock::EffectMargin() const
{
    int margin = 2 * m_settings.text.softWidth;
    switch (EffectClass()) {
    case TFX_OUTLINE: margin += 2 * m_settings.outline.softWidth; break;
    case TFX_SOFT_SHADOW: margin += 2 * m_settings.softShadow.softWidth + 2 * m_settings.softShadow.spreadRadius; break;
    case TFX_RELIEF: margin += 2 * m_settings.relief.softWidth; break;
    default: break;
    }
    return margin;
}

// --- font and measuring ----------------------------------------------------

std::unique_ptr<CFont> CTextBlock::CreateFont(SIZE size)
{
    LOGFONTA lf {};
    // Widened first, since the smallest 32-bit value has no positive counterpart. The negative
    // lfHeight below asks for a character height instead of a cell height.
    long long cy = size.cy;
    lf.lfHeight = static_cast<LONG>(-std::min<long long>(cy < 0 ? -cy : cy, 0x7FFFFFFF));
    lf.lfWidth = size.cx;
    // In tenths of a degree: vertical text is turned by a further 270 degrees and so runs
    // downwards.
    lf.lfEscapement = m_settings.layout.rotation + (m_settings.layout.vertical ? 2700 : 0);
    lf.lfOrientation = 0;
    lf.lfWeight = m_settings.font.bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = m_settings.font.italic;
    lf.lfCharSet = m_settings.font.charSet;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH;
    std::memcpy(lf.lfFaceName, m_settings.font.faceName, LF_FACESIZE);
    // The copied name may fill the whole array without a terminator.
    lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    std::unique_ptr<CFont> font;
    // A width of 0 with a positive height is a size in tenths of a point. Sizes found by a fit
    // have a width of at least 1 and take the pixel branch.
    if (size.cx == 0 && size.cy > 0) {
        lf.lfHeight = size.cy;
        font = CFont::CreatePointFontIndirect(lf, kScreenLogPixelsY);
    } else {
        font = CFont::CreateFontIndirect(lf);
    }
    // A side effect the measuring and drawing rely on: m_metrics describes the font made last, so
    // a font must be measured before the next one is created.
    if (font)
        m_metrics = font->GetTextMetrics();
    return font;
}

// Spacing is in ten-thousandths of the widest character: 1000 with a width of 30 gives 3 pixels.
// Negative values draw the characters closer together.
int CTextBlock::CharExtra() const
{
    return MulDiv(m_metrics.tmMaxCharWidth, m_settings.layout.charSpacing, 10000);
}

int CTextBlock::Advance(const CFont& font, unsigned code) const
{
    ABC abc = font.GetCharABC(code);
    // The B width is unsigned, so it is cast before the sum; A and C may be negative.
    return abc.abcA + static_cast<int>(abc.abcB) + abc.abcC + m_metrics.tmOverhang;
}

bool CTextBlock::UsesCircle() const
{
    return (m_settings.flags & TFX_CIRCLE) && !m_single_characters;
}

bool CTextBlock::UsesArc() const
{
    // Angles of a full turn or more (or none) have no arc: such text is laid out straight.
    return (m_settings.flags & TFX_ARC) && !(m_settings.flags & TFX_CIRCLE) && !m_single_characters
        && m_settings.arc.angle > 0 && m_settings.arc.angle < 360;
}

// Returns the width from the first character's ink to the last one's, without character spacing,
// and passes back the blank space before the first. Turned text without a curve is measured by
// RotatedLineWidth instead.
int CTextBlock::LineWidth(const CFont& font, int line, int* firstOffset) const
{
    if (m_settings.layout.rotation != 0 && !(m_settings.flags & TFX_CURVE_MASK))
        return RotatedLineWidth(font, line, firstOffset);
    const std::string& text = m_lines[line];
    int cp = CodePage();
    long long sum = 0;
    int firstA = 0;
    ABC last {};
    bool first = true;
    int n = 0;
    // CharCodeAt sets n to the bytes the character takes, so a double-byte character is stepped
    // over whole.
    for (std::size_t i = 0; i < text.size(); i += n) {
        unsigned code = CharCodeAt(cp, text, i, &n);
        ABC abc = font.GetCharABC(code);
        sum += abc.abcA + static_cast<long long>(abc.abcB) + abc.abcC + m_metrics.tmOverhang;
        if (first)
            firstA = abc.abcA;
        first = false;
        last = abc;
    }
    *firstOffset = firstA;
    if (first)
        return 0;
    // Two characters with A 1, B 8 and C 1 and no overhang add up to 20; without the first A and
    // the last C, 18 remain.
    sum -= firstA;
    // A last character without ink, such as a space, keeps its full advance.
    if (last.abcB != 0)
        sum -= last.abcC;
    return ClampInt(sum);
}

int CTextBlock::RotatedLineWidth(const CFont& font, int line, int* firstOffset) const
{
    const std::string& text = m_lines[line];
    int cp = CodePage();
    double r = m_settings.layout.rotation / 10.0 * kEnginePi / 180.0;
    double c = std::cos(r), s = std::sin(r);
    long long sum = 0;
    int lastAdvance = 0;
    int n = 0;
    for (std::size_t i = 0; i < text.size(); i += n) {
        // A negative advance counts as 0. DrawRotated does the same and must stay in step with
        // this sum.
        int advance = std::max(0, Advance(font, CharCodeAt(cp, text, i, &n)));
        // Each character adds its turned advance and its turned height. At 45 degrees an advance
        // of 20 and a height of 30 give 14 + 21 = 35; each term is truncated before adding.
        sum += std::abs(Trunc(advance * c)) + std::abs(Trunc(m_metrics.tmHeight * s));
        lastAdvance = advance;
    }
    // Characters are drawn from their centre, so the offset leads to a centre point and not to an
    // edge. Half the turned advance is taken from the last character of the line.
    int offset = std::abs(Trunc(lastAdvance * c / 2));
    if (m_settings.layout.rotation < 1800)
        offset += std::abs(Trunc(m_metrics.tmAscent * s));
    else
        offset += std::abs(Trunc(m_metrics.tmDescent * s));
    *firstOffset = text.empty() ? 0 : offset;
    return ClampInt(sum);
}

// Measures with the font created last and fills the line pitch, widths and offsets that the
// drawing reads. The result leaves out the 1-pixel border, which callers add, and has its axes
// swapped for vertical text.
SIZE CTextBlock::MeasureLines(const CFont& font)
{
    int charExtra = CharExtra();
    int lineExtra = MulDiv(m_metrics.tmHeight, m_settings.layout.lineSpacing, 10000);
    int charHeight = m_metrics.tmHeight;
    if (m_settings.layout.rotation != 0) {
        double r = m_settings.layout.rotation / 10.0 * kEnginePi / 180.0;
        // The first sine equals cos r. At 30 degrees, a height of 30 and a widest character of 40
        // give 25 + 20 = 45.
        charHeight = std::abs(Trunc(std::sin(kEnginePi / 2 - r) * m_metrics.tmHeight))
            + std::abs(Trunc(std::sin(r) * m_metrics.tmMaxCharWidth));
    }
    m_line_pitch = lineExtra + charHeight;
    long long longest = std::numeric_limits<long long>::min();
    for (int i = 0; i < LineCount(); ++i) {
        int first = 0;
        long long width = LineWidth(font, i, &first);
        if (m_char_counts[i] >= 1)
            width += static_cast<long long>(charExtra) * (m_char_counts[i] - 1);
        m_line_widths[i] = ClampInt(width);
        m_first_offsets[i] = first;
        longest = std::max(longest, width);
    }
    if (m_lines.empty())
        longest = 0;
    // No extra space follows the last line: three lines with a pitch of 35, of which 5 is extra,
    // take 105 - 5 = 100.
    int across = ClampInt(static_cast<long long>(LineCount()) * m_line_pitch - lineExtra);
    if (m_settings.layout.vertical)
        return SIZE { across, ClampInt(longest) };
    return SIZE { ClampInt(longest), across };
}

// Without draw it sets the box and makes no bitmap; with draw it makes the glyph and writes the
// box on failure alone.
void CTextBlock::Measure(bool draw)
{
    FreeCoverage();
    std::unique_ptr<CFont> font = CreateFont(m_font_size);
    if (!font) {
        SetBoxSize(0, 0);
        return;
    }
    SIZE size = MeasureLines(*font);
    // Taken before a circle or arc replaces the size, because ArcSize and Draw need the straight
    // length of the text.
    int length = m_settings.layout.vertical ? size.cy : size.cx;
    if (UsesCircle())
        size = CircleSize();
    else if (UsesArc())
        size = ArcSize(length);
    size.cx += 2;
    size.cy += 2;
    // Negative spacings can measure a text smaller than nothing: nothing to draw.
    if (size.cx < 1 || size.cy < 1) {
        SetBoxSize(0, 0);
        return;
    }
    int margin = EffectMargin();
    if (!draw) {
        // The box includes the margin; the glyph bitmap made below does not.
        SetBoxSize(size.cx + margin, size.cy + margin);
        return;
    }
    GlyphInputs inputs = Inputs(0, 0);
    std::unique_ptr<CByteBitmap> glyph = CByteBitmap::TryCreate(size.cx, size.cy);
    if (!glyph || !Draw(*glyph, *font, length)) {
        SetBoxSize(0, 0);
        return;
    }
    KeepAndBuild(std::move(inputs), std::move(glyph));
}

// Fixes the font height from the room per line, then looks for the smallest font width whose lines
// reach the target. The font and size handed back belong to the last step, so they agree with the
// line data and metrics in the block.
bool CTextBlock::FitStraight(int width, int height, std::unique_ptr<CFont>& font, SIZE& size, int& length)
{
    bool horizontal = m_settings.layout.vertical == 0;
    long long lines = LineCount();
    long long across = horizontal ? height : width;
    // Rounded up, and never under 10 pixels: a height of 100 for three lines gives 34.
    int h = static_cast<int>(std::max<long long>((across + lines - 1) / lines, 10));
    // A trial width of 50 shows how wide the text comes out at this height.
    font = CreateFont(SIZE { 50, h });
    if (!font)
        return false;
    size = MeasureLines(*font);
    long long measured = horizontal ? size.cx : size.cy;
    // Lines without ink (or spaced to nothing) give no width to scale from.
    if (measured <= 0)
        return false;
    long long target = horizontal ? width : height;
    // If the trial measured 400 for a target of 300, this gives 37, and the search starts at 38.
    // The limit keeps a very narrow trial from asking for an enormous font.
    int w = static_cast<int>(std::clamp<long long>(target * 50 / measured, 0, kMaxFontWidth));
    font.reset();
    // The width only grows, one pixel per step; at rotations where the width
    // does not follow the font's width the search is cut short and the
    // resampling makes up the difference.
    for (int step = 0;; ++step) {
        ++w;
        font = CreateFont(SIZE { w, h });
        if (!font)
            return false;
        size = MeasureLines(*font);
        // The 2 pixels are the border that Fit adds to the bitmap.
        long long reached = (horizontal ? size.cx : size.cy) + 2LL;
        // Leaving before the reset below keeps the last font alive for drawing.
        if (reached >= target || step >= kMaxFitSteps || w >= kMaxFontWidth)
            break;
        font.reset();
        if (step == 0 && !PlainRoute() && ReachIgnoresWidth()) {
            // Every later step measures the same reach: the search can only end
            // where it gives up, so go to that step at once.
            int last = std::min(kMaxFitSteps, kMaxFontWidth - w);
            // One less than the last step, because the loop header and ++w each add 1. From width
            // 38 this sets 2037 and step 1999, so the next turn has width 2038 and step 2000, just
            // where single steps would end.
            w += last - 1;
            step = last - 1;
        }
    }
    m_font_size = SIZE { w, h };
    // Turns pixels into tenths of a point: at 96 pixels per inch a height of 40 becomes 300, which
    // is 30 points.
    m_settings.font.size = MulDiv(h * 10, 72, kScreenLogPixelsY);
    length = horizontal ? size.cx : size.cy;
    // Negative line spacing can leave the other dimension without any size.
    return size.cx > 0 && size.cy > 0;
}

// Sizes the text to the box less the effect margin, draws it, and resamples the glyph where it did
// not come out exactly. Any failure sets the box to (0, 0), which Rasterise then leaves alone.
void CTextBlock::Fit(int width, int height)
{
    FreeCoverage();
    if (width <= 0 || height <= 0) {
        SetBoxSize(0, 0);
        return;
    }
    int margin = EffectMargin();
    int available_w = width - margin;
    int available_h = height - margin;
    if (available_w <= 0 || available_h <= 0 || m_lines.empty()) {
        SetBoxSize(0, 0);
        return;
    }
    // Recorded before the search, which overwrites the font size that is part of the comparison.
    // Taken later, it would not match a block that has yet to be fitted.
    GlyphInputs inputs = Inputs(available_w, available_h);
    if (!PlainRoute()) {
        if (std::shared_ptr<DrawnGlyph> kept = KeptFit(inputs)) {
            // A match skips both the search and the drawing.
            TakeDrawing(std::move(kept));
            return;
        }
    }
    std::unique_ptr<CFont> font;
    SIZE size { 0, 0 };
    int length = 0;
    bool fitted = UsesCircle() ? FitCircle(available_w, available_h, font, size, length)
        : UsesArc()            ? FitArc(available_w, available_h, font, size, length)
                               : FitStraight(available_w, available_h, font, size, length);
    if (!fitted || !font) {
        SetBoxSize(0, 0);
        return;
    }
    // Drawn at the size the text really has, plus the border, so that nothing is cut off before
    // the resampling.
    std::unique_ptr<CByteBitmap> glyph = CByteBitmap::TryCreate(size.cx + 2, size.cy + 2);
    if (!glyph || !Draw(*glyph, *font, length)) {
        SetBoxSize(0, 0);
        return;
    }
    if (glyph->Width() != available_w || glyph->Height() != available_h) {
        std::unique_ptr<CByteBitmap> exact = CByteBitmap::TryCreate(available_w, available_h);
        if (!exact) {
            SetBoxSize(0, 0);
            return;
        }
        Resample(*exact, *glyph);
        glyph = std::move(exact);
    }
    KeepAndBuild(std::move(inputs), std::move(glyph));
    // The list and this block share the drawing; no pixels are copied.
    if (!PlainRoute())
        KeepFit(m_drawn);
}

// --- straight drawing ------------------------------------------------------

void CTextBlock::DrawStraight(CByteBitmap& glyph, const CFont& font)
{
    int w = glyph.Width();
    int h = glyph.Height();
    CBitmap8View view = glyph.View();
    TextOutOptions options;
    // Points lie on the bottom of the character cell, which is why the lines are placed from the
    // last one upwards.
    options.align = TA_BOTTOM;
    if (m_settings.layout.charSpacing != 0)
        options.charExtra = CharExtra();
    int alignment = m_settings.layout.alignment;
    // Finds where a line starts along its direction. Taking off the first offset puts the ink, not
    // the cell, at the edge: an offset of 2 starts the line at -1 and its ink at pixel 1.
    // Right-aligned, an extent of 100 and a width of 60 start it at 37, so the ink covers 39 to 98
    // and leaves the last pixel as border.
    auto start = [&](int extent, int line) {
        int width = m_line_widths[line];
        int first = m_first_offsets[line];
        switch (alignment) {
        case 1: return (extent - width) / 2 - first;
        case 2: return extent - first - width - 1;
        default: return 1 - first;
        }
    };
    if (!m_settings.layout.vertical) {
        int y = h - 1;
        for (int i = LineCount() - 1; i >= 0; --i) {
            font.TextOut(view, start(w, i), y, m_lines[i], options);
            y -= m_line_pitch;
        }
    } else {
        // The last line is the leftmost column, and earlier lines follow to the right.
        int x = 1;
        for (int i = LineCount() - 1; i >= 0; --i) {
            font.TextOut(view, x, start(h, i), m_lines[i], options);
            x += m_line_pitch;
        }
    }
}

void CTextBlock::DrawRotated(CByteBitmap& glyph, const CFont& font)
{
    int w = glyph.Width();
    int h = glyph.Height();
    CBitmap8View view = glyph.View();
    TextOutOptions options;
    // Each character is placed by the centre of its baseline, as its turned outline reaches to
    // both sides of that point.
    options.align = TA_CENTER | TA_BASELINE;
    int rotation = m_settings.layout.rotation;
    double r = rotation / 10.0 * kEnginePi / 180.0;
    double c = std::cos(r), s = std::sin(r);
    int charExtra = CharExtra();
    int cp = CodePage();
    // The room between the baseline and the edge. Between 90 and 270 degrees the characters stand
    // upside down, so the ascent faces that edge and not the descent.
    int lift = (rotation > 900 && rotation <= 2700) ? std::abs(Trunc(c * m_metrics.tmAscent))
                                                    : std::abs(Trunc(c * m_metrics.tmDescent));
    int half = std::abs(Trunc(s * m_metrics.tmMaxCharWidth / 2));
    int heightStep = std::abs(Trunc(m_metrics.tmHeight * s));
    // The offset is added here, where DrawStraight subtracts it, because RotatedLineWidth gives
    // the distance from the edge to the first drawing point.
    auto start = [&](int extent, int line) {
        int width = m_line_widths[line];
        int first = m_first_offsets[line];
        switch (m_settings.layout.alignment) {
        case 1: return (extent - width) / 2 + first;
        case 2: return first + extent - width - 1;
        default: return first + 1;
        }
    };
    bool vertical = m_settings.layout.vertical != 0;
    int across = vertical ? 1 + lift + half : h - 1 - lift - half;
    for (int i = LineCount() - 1; i >= 0; --i) {
        const std::string& text = m_lines[i];
        int along = start(vertical ? h : w, i);
        int n = 0;
        for (std::size_t k = 0; k < text.size(); k += n) {
            unsigned code = CharCodeAt(cp, text, k, &n);
            // Passes all bytes of the character, so a double-byte one is not split.
            std::string_view one(text.data() + k, n);
            if (vertical)
                font.TextOut(view, across, along, one, options);
            else
                font.TextOut(view, along, across, one, options);
            int advance = std::max(0, Advance(font, code));
            // The same step as in RotatedLineWidth plus the spacing counted by MeasureLines; if
            // one changes, the line no longer fills its measured width.
            along += std::abs(Trunc(advance * c)) + heightStep + charExtra;
        }
        across += vertical ? m_line_pitch : -m_line_pitch;
    }
}

// Draws the text into a zeroed glyph. Without a warp, every pixel is then brought to 0 or 255; a
// warped glyph returns before that step. False means that the extra bitmap for a warp could not be
// had.
bool CTextBlock::Draw(CByteBitmap& glyph, const CFont& font, int length)
{
    std::uint32_t warp = m_settings.flags & TFX_WARP_MASK;
    if (warp) {
        // The warp reads one bitmap and writes another of the same size, so the unwarped text
        // needs its own.
        std::unique_ptr<CByteBitmap> source = CByteBitmap::TryCreate(glyph.Width(), glyph.Height());
        if (!source)
            return false;
        DrawShape(*source, font, length);
        if (warp == TFX_TRAPEZOID)
            WarpTrapezoid(glyph, *source);
        else
            WarpArch(glyph, *source);
        return true;
    }
    DrawShape(glyph, font, length);
    int w = glyph.Width();
    for (int r = 0; r < glyph.Height(); ++r) {
        std::uint8_t* row = glyph.Row(r);
        if (PlainRoute()) {
            // Keeps full ink and nothing less: 254 becomes 0.
            for (int x = 0; x < glyph.Width(); ++x)
                if (row[x] != 255)
                    row[x] = 0;
        } else {
            // Eight pixels a step: a byte of ~v is 0 exactly where the pixel is 255.
            constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7FULL;
            int x = 0;
            for (; x + 8 <= w; x += 8) {
                std::uint64_t v;
                // Copied through memcpy because the position in the row need not be aligned for a
                // 64-bit read.
                std::memcpy(&v, row + x, sizeof v);
                std::uint64_t t = ~v;
                // A pixel of 255 gives t = 0, the bracket 0x7F and the result 0x80. A pixel of 254
                // gives t = 1, the bracket 0xFF and the result 0. The masked sum cannot carry into
                // the next byte.
                std::uint64_t zero = ~(((t & kLows) + kLows) | t | kLows);  // high bit of each byte of t that is 0
                // Each marked byte becomes 1, and times 0xFF it becomes 255 without touching its
                // neighbours.
                std::uint64_t ink = (zero >> 7) * 0xFF;
                std::memcpy(row + x, &ink, sizeof ink);
            }
            // The rest of the row: a width of 21 leaves 5 pixels after two steps of eight.
            for (; x < w; ++x)
                row[x] = row[x] == 255 ? 255 : 0;
        }
    }
    return true;
}

// Tests circle before arc, as Measure and Fit do, so the drawing matches the size worked out
// there. A curve that is set but not in use falls through to turned or straight text.
void CTextBlock::DrawShape(CByteBitmap& glyph, const CFont& font, int length)
{
    if (UsesCircle())
        DrawCircle(glyph, font);
    else if (UsesArc())
        DrawArc(glyph, font, length);
    else if (m_settings.layout.rotation != 0)
        DrawRotated(glyph, font);
    else
        DrawStraight(glyph, font);
}
