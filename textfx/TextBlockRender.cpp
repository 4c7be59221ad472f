// CTextBlock: the block alone composited into a caller's bitmap, blended into
// 24-bit pixels or written as colour with 7-bit alpha into 32-bit pixels. A
// bitmap of any other depth is left alone: writing 3 or 4 bytes per pixel into
// it would run past its rows.
#include "textfx/TextBlock.h"
#include "textfx/TextCompositing.h"

namespace {
// One switch for all blocks, not a setting of each: it changes the next RenderClipped of any
// CTextBlock, while RenderRgba never reads it.
bool g_quality_mode = false;
}  // namespace

bool TextQualityMode()
{
    return g_quality_mode;
}

void SetTextQualityMode(bool on)
{
    g_quality_mode = on;
}

void CTextBlock::RenderClipped(const BITMAPINFOHEADER* header, std::uint8_t* bits, int x, int y)
{
    RenderClipped(header, bits, x, y, 0, 0, m_settings.font.boxWidth, m_settings.font.boxHeight);
}

void CTextBlock::RenderClipped(const BITMAPINFOHEADER* header, std::uint8_t* bits, int x, int y, int clipLeft,
    int clipTop, int clipRight, int clipBottom)
{
    // The coverage is tested only after Rasterise has run, so a block that yields none leaves the
    // bitmap untouched.
    Rasterise();
    DibTarget target;
    if (!m_coverage || !DibTarget::From(header, bits, 24, target))
        return;
    ClippedArea area;
    if (!ClipToExtentAndBitmap(m_settings.font.boxWidth, m_settings.font.boxHeight, target.width, target.height, x, y,
            clipLeft, clipTop, clipRight, clipBottom, area))
        return;
    PlacedCoverage main { m_coverage.get(), 0, 0 };
    TextRgb colour = ToTextRgb(m_settings.text.colour);
    int transparency = m_settings.text.transparency;
    // Read once before the walk, so that one composite uses the same rule for all its pixels.
    bool quality = TextQualityMode();
    ForEachPixel(target, area, [&](std::uint8_t* p, int X, int Y) {
        int m = main.At(X, Y);
        if (quality) {
            // Quality mode halves the coverage to 7 bits and doubles it again, so weights are even
            // and stop at 254. Full coverage 255 over a channel of 0 with colour 200 gives 254 *
            // 200 / 255 = 199, not 200.
            int A = transparency != 0 ? Weighted(m, transparency) / 2 : 0;
            if (transparency != 0 && A != 0)
                WriteRgb(p, MixRgb(ReadRgb(p), colour, 2 * A));
            else if (transparency == 0 && m > 1)
                WriteRgb(p, MixRgb(ReadRgb(p), colour, 2 * (m / 2)));
            // Leaves only the lambda, so the walk goes on with the next pixel.
            return;
        }
        // A transparency of 0 means opaque, and 128 brings every weight to 0. At 64, coverage 255
        // becomes 127, about half the colour.
        int a = transparency != 0 ? Weighted(m, transparency) : m;
        if (a == 255)
            WriteRgb(p, colour);
        else if (a > 0)
            WriteRgb(p, MixRgb(ReadRgb(p), colour, a));
    });
}

void CTextBlock::RenderRgba(const BITMAPINFOHEADER* header, std::uint8_t* bits, const RECT& rect)
{
    Rasterise();
    DibTarget target;
    if (!m_coverage || !DibTarget::From(header, bits, 32, target))
        return;
    ClippedArea area;
    if (!ClipToExtentAndBitmap(m_settings.font.boxWidth, m_settings.font.boxHeight, target.width, target.height,
            rect.left, rect.top, 0, 0, m_settings.font.boxWidth, m_settings.font.boxHeight, area))
        return;
    PlacedCoverage main { m_coverage.get(), 0, 0 };
    TextRgb c = ToTextRgb(m_settings.text.colour);
    int transparency = m_settings.text.transparency;
    ForEachPixel(target, area, [&](std::uint8_t* p, int X, int Y) {
        int m = main.At(X, Y);
        if (transparency != 0) {
            // The pixel is replaced, not blended, so whatever colour and alpha it held are lost.
            // Coverage 255 at transparency 64 gives 127 / 2 = 63; a result of 0 leaves the old
            // pixel standing.
            int A = Weighted(m, transparency) / 2;
            if (A != 0)
                WriteRgba(p, TextRgba { c.b, c.g, c.r, static_cast<std::uint8_t>(A) });
        } else if (m > 1) {
            WriteRgba(p, TextRgba { c.b, c.g, c.r, static_cast<std::uint8_t>(m / 2) });
        }
    });
}
