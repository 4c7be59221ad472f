// CTextBlock: circle and arc text (one point and one turned font per
// character), the trapezoid and arch warps, resampling to an exact size and the
// gap filling that the forward mappings need. The warps map source pixels
// forward, so they leave holes where they stretch; FillGaps closes the
// one-pixel ones. The angle constants are the engine's own (pi = 3.141592654,
// and 1800 / 3.14 for the arc escapements) so that stored cards lay out alike.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/codepage/CodePage.h"
#include "textfx/EngineMath.h"
#include "textfx/TextBlock.h"

using textfx::kEnginePi;
using textfx::kMaxFitSteps;
using textfx::Trunc;

namespace {

constexpr double kArcEscapementFactor = 573.2484076433121;
// Bounds the font height FitArc asks for, in its first guess, its scaled guess and its growth
// steps.
constexpr int kMaxPixelHeight = 32767;

// Inner ratios of a whole radius or more have no ring; keep them just below.
int InnerRatio(const TextEffectSettings& s)
{
    // The cap also keeps 10000 - q at 1 or more, which CircleSize and DrawCircle use as a divisor.
    return std::min<int>(s.circle.innerRatio, 9999);
}

// Direction of the step (dx, dy) in tenths of a degree, counter-clockwise from the right. Rows
// grow downward, so dy is negated. The arctangent covers only the right half, so steps to the left
// get 1800 added: (-10, -10) gives about -450 and then about 1350. Two equal points give 0.
int CircleEscapement(int dx, int dy)
{
    if (dx == 0)
        return dy < 0 ? 900 : dy > 0 ? -900 : 0;
    if (dy == 0)
        return dx < 0 ? 1800 : 0;
    int e = Trunc(std::atan(-static_cast<double>(dy) / dx) * 1800 / kEnginePi);
    return dx < 0 ? e + 1800 : e;
}

void SetPixel(CByteBitmap& bitmap, int x, int r, std::uint8_t value)
{
    // Mapped positions may fall outside the bitmap, for instance with negative insets, and are
    // dropped here rather than written past a row.
    if (x >= 0 && r >= 0 && x < bitmap.Width() && r < bitmap.Height())
        bitmap.Row(r)[x] = value;
}

void Clear(CByteBitmap& bitmap)
{
    for (int r = 0; r < bitmap.Height(); ++r)
        std::fill_n(bitmap.Row(r), bitmap.Stride(), 0);
}

// Copies the bytes because p need not be aligned; the caller must make sure that eight bytes can
// be read. The tests made on the word do not depend on byte order.
std::uint64_t Word(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// An empty pixel between ink on its row becomes the average of its inked
// neighbours when at least three of the four hold ink.
void FillGap(std::uint8_t* row, const std::uint8_t* below, const std::uint8_t* above, int x)
{
    if (row[x] != 0)
        return;
    // Reads both neighbours unchecked, so x must lie in 1 .. width - 2. Without ink on either side
    // the count could reach only 2, hence the early return. Dividing by the count rather than by 4
    // keeps full strength: 255, 255, 255 and 0 give 765 / 3 = 255.
    int l = row[x - 1], rt = row[x + 1];
    int n = (l != 0) + (rt != 0);
    if (n < 1)
        return;
    int bl = below[x], ab = above[x];
    n += (bl != 0) + (ab != 0);
    if (n >= 3)
        row[x] = static_cast<std::uint8_t>((l + rt + bl + ab) / n);
}

// a / b for a stretch factor; a single row or column maps onto the first.
double Ratio(double a, int b)
{
    return b > 0 ? a / b : 0.0;
}

// Forward mapping of the warps: each ink pixel (j, r) of the source goes to
// (left(r) + j width(r) / (w - 1), bottom(j) + r span(j) / (h - 1)), rounded.
void MapForward(CByteBitmap& destination, const CByteBitmap& source, const std::vector<double>& left,
    const std::vector<double>& width, const std::vector<double>& bottom, const std::vector<double>& span)
{
    int w = source.Width();
    int h = source.Height();
    for (int r = 0; r < h; ++r) {
        const std::uint8_t* row = source.Row(r);
        for (int j = 0; j < w; ++j) {
            // Only fully inked pixels move; partial coverage is dropped, so a source with soft
            // edges loses them here.
            if (row[j] != 255)
                continue;
            // Adding 0.5 before the cut rounds to the nearest column. With w = 101, left 10 and
            // width 50, source column 100 lands on 10 + 100 * 0.5 = 60.
            int x = Trunc(left[r] + j * Ratio(width[r], w - 1) + 0.5);
            int y = Trunc(r * Ratio(span[j], h - 1) + bottom[j] + 0.5);
            SetPixel(destination, x, y, 255);
        }
    }
    CTextBlock::FillGaps(destination);
}

}  // namespace

SIZE CTextBlock::CircleSize() const
{
    int q = InnerRatio(m_settings);
    int t = m_metrics.tmHeight;
    // Picks the diameter whose inner radius is q / 10000 of the whole radius while the ring is one
    // line height deep. With q = 5000 and t = 40 this is 80 + 80 = 160: radius 80, inner radius
    // 40. DrawCircle derives its unfitted radius from the same term, so the two must change
    // together.
    int d = MulDiv(q, 2 * t, 10000 - q) + 2 * t;
    return SIZE { d, d };
}

SIZE CTextBlock::CircleSizeForBox(int width, int height)
{
    // The longer side wins, so a 300 by 200 box gives 300 by 300 and the circle is taller than the
    // box.
    int m = std::max(width, height);
    return SIZE { m, m };
}

SIZE CTextBlock::ArcSize(int length) const
{
    int angle = m_settings.arc.angle;
    // The radius at which an arc of `angle` degrees is as long as the straight text, so the angle
    // must not be 0. Theta is the height of the arc's ends above the horizontal: the cosine gives
    // the half width, and radius minus its sine part the rise. At 180 degrees theta is 0 and the
    // rise is the whole radius.
    double radius = length * (360.0 / angle) / (2 * kEnginePi);
    double theta = (90 - angle / 2) * kEnginePi / 180;
    double rows = static_cast<double>(m_line_pitch) * LineCount();
    if (m_settings.arc.direction) {
        return SIZE { Trunc(std::cos(theta) * (m_metrics.tmAscent + radius - m_metrics.tmInternalLeading) * 2),
            Trunc(radius - std::sin(theta) * (radius - m_metrics.tmDescent) + rows) };
    }
    return SIZE { Trunc(std::cos(theta) * (m_metrics.tmHeight + radius) * 2),
        Trunc(radius - std::sin(theta) * radius + rows) };
}

bool CTextBlock::FitCircle(int width, int height, std::unique_ptr<CFont>& font, SIZE& size, int& length)
{
    SIZE square = CircleSizeForBox(width, height);
    int m = square.cx;
    int r = MulDiv(InnerRatio(m_settings), m, 10000) / 2;
    // The ring between inner and outer radius sets the line height. With a side of 400 and a ratio
    // of 5000, r is 200 / 2 = 100 and the depth 200 - 100 = 100 pixels, converted next to tenths
    // of a point.
    int depth = m / 2 - r;
    m_settings.font.size = MulDiv(depth * 10, 72, kScreenLogPixelsY);
    m_font_size = SIZE { 0, m_settings.font.size };
    font = CreateFont(m_font_size);
    if (!font)
        return false;
    MeasureLines(*font);
    size = square;
    // DrawCircle works from the line widths and takes no length, so there is none to report.
    length = 0;
    return true;
}

bool CTextBlock::FitArc(int width, int height, std::unique_ptr<CFont>& font, SIZE& size, int& length)
{
    long long lines = LineCount();
    // First guess: the box height shared among the lines, rounded up, so 100 pixels over 3 lines
    // give 34. From here f stays negative, and growing the font means making f smaller.
    int h = static_cast<int>(std::clamp<long long>((height + lines - 1) / lines, 10, kMaxPixelHeight));
    int f = -h;
    // Each call replaces the caller's font, length and size, so on success all three belong to the
    // last f measured.
    auto measure = [&]() {
        font = CreateFont(SIZE { 0, f });
        if (!font)
            return false;
        SIZE straight = MeasureLines(*font);
        length = m_settings.layout.vertical ? straight.cy : straight.cx;
        size = ArcSize(length);
        return true;
    };
    if (!measure())
        return false;
    // An arc without extent gives nothing to scale by.
    if (size.cx <= 0 || size.cy <= 0)
        return false;
    // Scales f by height, then by width instead if the measured arc is narrower than the box. With
    // f = -40, a measured 200 by 100 and a box of 300 by 200, height asks for -80 but width
    // replaces it with -60; the loop below makes up what is still lacking in height.
    long long f1 = static_cast<long long>(height) * f / size.cy;
    if (size.cx < width)
        f1 = static_cast<long long>(width) * f / size.cx;
    f1 = std::clamp<long long>(f1, -kMaxPixelHeight, -1);
    if (f1 != f) {
        f = static_cast<int>(f1);
        for (int step = 0;; ++step) {
            if (!measure())
                return false;
            // Tested after measuring and before f changes, so m_font_size below matches the font
            // handed back. The step and height limits end the search even if the box is not yet
            // covered.
            if ((size.cx >= width && size.cy >= height) || step >= kMaxFitSteps || f <= -kMaxPixelHeight)
                break;
            f = std::max(f - 10, -kMaxPixelHeight);
        }
    }
    m_font_size = SIZE { 0, f };
    m_settings.font.size = MulDiv(f * 10, 72, kScreenLogPixelsY);
    return size.cx > 0 && size.cy > 0;
}

void CTextBlock::DrawCircle(CByteBitmap& glyph, const CFont& font)
{
    int w = glyph.Width();
    int h = glyph.Height();
    int q = InnerRatio(m_settings);
    int t = m_metrics.tmHeight;
    // A fitted ring follows the glyph's width, an unfitted one the line height as in CircleSize.
    // This is the radius of the first line's reference points.
    double rho = (m_settings.font.fitToBox ? MulDiv(q, w, 10000) : MulDiv(q, 2 * t, 10000 - q)) / 2.0;
    int cx = w / 2;
    int cy = h / 2;
    bool outer = m_settings.circle.outerSide != 0;
    bool even = m_settings.circle.evenSpacing != 0;
    // Angle 0 is the left end and 90 the top, growing clockwise. The minus sign for the inner side
    // mirrors this, so text runs from left to right through the bottom.
    double k = (outer ? 1 : -1) * kEnginePi / 180;
    TextOutOptions options;
    // Outer text stands on the circle by its baseline, while inner text hangs from it by its top.
    // Even spacing also centres each character on its point.
    options.align = outer && even ? (TA_CENTER | TA_BASELINE) : outer ? TA_BASELINE : even ? TA_CENTER : TA_LEFT | TA_TOP;
    CBitmap8View view = glyph.View();
    int cp = CodePage();

    // Each further line moves inward by one line height. Lines left once the radius reaches 0 are
    // not drawn, since the span divides by it.
    for (int i = 0; i < LineCount() && rho > 0; ++i, rho -= t) {
        int chars = m_char_counts[i];
        double width = m_line_widths[i];
        // A line without characters (or ink) has no span on the circle.
        if (chars <= 0 || width <= 0)
            continue;
        const std::string& text = m_lines[i];
        // Natural spacing takes the angle whose arc equals the line width: width 157 on radius 100
        // spans about 90 degrees and starts at 45, centred on the top or bottom.
        double span = even ? 360.0 : width * 360 / (2 * kEnginePi * rho);
        double start = 90 - span / 2;
        // Even spacing starts in the middle of the first of `chars` equal slots: width 100 with 4
        // characters gives 12.5, then 37.5, 62.5 and 87.5. The width cancels out in the angle.
        double offset = even ? width / chars / 2 : -m_first_offsets[i];
        std::vector<POINT> points;
        std::vector<std::pair<std::size_t, int>> pieces;
        auto point = [&]() {
            double angle = (span * offset / width + start) * k;
            points.push_back(POINT { Trunc(cx - std::cos(angle) * rho), Trunc(cy - std::sin(angle) * rho) });
        };
        int n = 0;
        int j = 0;
        // b counts bytes and j characters, which differ in multi-byte code pages; CharCodeAt sets
        // n to the length of the current character.
        for (std::size_t b = 0; b < text.size(); b += n, ++j) {
            unsigned code = CharCodeAt(cp, text, b, &n);
            pieces.emplace_back(b, n);
            point();
            if (even)
                offset = width * (j + 1) / chars + width / chars / 2;
            else
                offset += Advance(font, code);
        }
        // One point more than there are characters, because each takes its direction from its own
        // point to the next, the last one included.
        point();

        // With even spacing the chord to the next point is half a slot off the tangent at the
        // character itself, and this turns it back. Four outer characters give 450: the first
        // chord runs straight up, 900, and the character is set at 1350.
        int step = 3600 / chars / 2;
        if (!outer)
            step = -step;
        for (std::size_t c = 0; c < pieces.size(); ++c) {
            int dx = points[c + 1].x - points[c].x;
            int dy = points[c + 1].y - points[c].y;
            int escapement = CircleEscapement(dx, dy);
            if (even)
                escapement = escapement + step;
            std::unique_ptr<CFont> turned = font.WithEscapement(escapement);
            turned->TextOut(view, points[c].x, points[c].y, std::string_view(text.data() + pieces[c].first, pieces[c].second), options);
        }
    }
}

void CTextBlock::DrawArc(CByteBitmap& glyph, const CFont& font, int length)
{
    if (length <= 0)
        return;
    int w = glyph.Width();
    int h = glyph.Height();
    int angle = m_settings.arc.angle;
    double radius = length * (360.0 / angle) / (2 * kEnginePi);
    // The same whole-degree halving as in ArcSize; the two must agree or the arc no longer fits
    // the bitmap sized for it.
    int c = 90 - angle / 2;
    double sinC = std::sin(c * kEnginePi / 180);
    int cx = w / 2;
    bool up = m_settings.arc.direction != 0;
    // Upward, the centre puts the ends of the last baseline just above the bottom edge, by the
    // descent times sinC. Downward, it puts the ends of the first line at row 0.
    double cy = up ? sinC * (radius - m_metrics.tmDescent) + h - (LineCount() - 1.0) * m_line_pitch : -sinC * radius;
    TextOutOptions options;
    options.align = up ? TA_BASELINE : TA_LEFT | TA_TOP;
    CBitmap8View view = glyph.View();
    int cp = CodePage();

    // Lines are stacked by moving the centre down one pitch with the radius unchanged, unlike the
    // shrinking rings of DrawCircle.
    for (int i = 0; i < LineCount(); ++i, cy += m_line_pitch) {
        const std::string& text = m_lines[i];
        if (text.empty())
            continue;
        int width = m_line_widths[i];
        int first = m_first_offsets[i];
        // Places the line within the arc length. With length 300, width 100 and first offset 2,
        // centring gives 98, right alignment 198 and left alignment -2.
        double offset = m_settings.layout.alignment == 1 ? (length - width) / 2 - first
            : m_settings.layout.alignment == 2           ? length - first - width
                                                         : -first;
        std::vector<POINT> points;
        std::vector<std::pair<std::size_t, int>> pieces;
        auto point = [&]() {
            double theta = (angle * offset / length + c) * kEnginePi / 180;
            // Mirrors the arc below its centre, so the text still reads from left to right but
            // sags in the middle.
            if (!up)
                theta = -theta;
            points.push_back(POINT { Trunc(cx - std::cos(theta) * radius), Trunc(cy - std::sin(theta) * radius) });
        };
        int n = 0;
        for (std::size_t b = 0; b < text.size(); b += n) {
            unsigned code = CharCodeAt(cp, text, b, &n);
            pieces.emplace_back(b, n);
            point();
            offset += Advance(font, code);
        }
        point();
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            int dx = points[k + 1].x - points[k].x;
            int dy = points[k + 1].y - points[k].y;
            // Tenths of a degree as in CircleEscapement, but with the coarser factor: a step of
            // (10, -10) gives 450.2, cut to 450.
            int escapement = dx == 0 ? 0 : Trunc(std::atan(-static_cast<double>(dy) / dx) * kArcEscapementFactor);
            std::unique_ptr<CFont> turned = font.WithEscapement(escapement);
            turned->TextOut(view, points[k].x, points[k].y, std::string_view(text.data() + pieces[k].first, pieces[k].second), options);
        }
    }
}

void CTextBlock::WarpTrapezoid(CByteBitmap& destination, const CByteBitmap& source) const
{
    int w = source.Width();
    int h = source.Height();
    // The mapping writes ink only, so old content would otherwise show through.
    Clear(destination);
    const TextTrapezoidParams& p = m_settings.trapezoid;
    double H[4], V[4];
    for (int i = 0; i < 4; ++i) {
        int hx = p.horizontal[i];
        int vy = p.vertical[i];
        // Relative insets are ten-thousandths of the bitmap's size: 2500 of a width of 400 is 100
        // pixels.
        if (p.relative) {
            hx = MulDiv(hx, w, 10000);
            vy = MulDiv(vy, h, 10000);
        }
        // Insets are capped at the full size but not from below, so negative ones stretch the
        // shape beyond the edge.
        H[i] = std::min(hx, w);
        V[i] = std::min(vy, h);
    }
    std::vector<double> bottom(w), span(w), left(h), width(h);
    for (int i = 0; i < w; ++i) {
        // Row 0 is the bottom. V[1] and V[0] are the bottom and top insets at the left edge, V[3]
        // and V[2] those at the right. With h = 101, V[1] = 10 and V[0] = 20, column 0 starts at
        // 10 and spans 70, so row 100 lands on 80. Insets that cross collapse to a span of 0.
        bottom[i] = V[1] + (V[3] - V[1]) * i / w;
        span[i] = std::max(0.0, h - (V[0] + i * (V[2] - V[0]) / w + bottom[i]) - 1);
    }
    for (int r = 0; r < h; ++r) {
        // The same along the rows: H[2] and H[3] are the left and right insets at the bottom, H[0]
        // and H[1] those at the top.
        left[r] = H[2] + (H[0] - H[2]) * r / h;
        width[r] = std::max(0.0, w - (left[r] + H[3] + r * (H[1] - H[3]) / h) - 1);
    }
    MapForward(destination, source, left, width, bottom, span);
}

void CTextBlock::WarpArch(CByteBitmap& destination, const CByteBitmap& source) const
{
    int w = source.Width();
    int h = source.Height();
    Clear(destination);
    const TextArchParams& p = m_settings.arch;
    int v0 = p.vertical[0], v1 = p.vertical[1], h0 = p.horizontal[0], h1 = p.horizontal[1];
    if (p.relative) {
        v0 = MulDiv(v0, h, 10000);
        v1 = MulDiv(v1, h, 10000);
        h0 = MulDiv(h0, w, 10000);
        h1 = MulDiv(h1, w, 10000);
    }
    double V0 = std::min(v0, h), V1 = std::min(v1, h), H0 = std::min(h0, w), H1 = std::min(h1, w);
    // m and n are a little over half the size, so without insets the two halves add up to h + 1 or
    // w + 1; the min below cuts that back to the full size.
    double a = w / 2.0, b = h / 2.0, m = (h + 1) / 2.0, n = (w + 1) / 2.0;
    std::vector<double> bottom(w), span(w), left(h), width(h);
    bool waist = p.variant == 1;
    for (int i = 0; i < w; ++i) {
        // A parabola, 0 in the middle and 1 at column 0. For w = 100 the last column gets (49 /
        // 50) squared, about 0.96, so the two sides differ slightly.
        double f = (i - a) * (i - a) / (a * a);
        // The waist has its full inset in the middle and none at the edge; the other variant has
        // it the other way round. V1 is the bottom inset and V0 the top one.
        if (waist) {
            bottom[i] = V1 - V1 * f;
            span[i] = std::min<double>(h, (m - V1 + V1 * f) + (m - V0 + V0 * f)) - 1;
        } else {
            bottom[i] = V1 * f;
            span[i] = std::min<double>(h, (m - V1 * f) + (m - V0 * f)) - 1;
        }
        // Large insets from both sides can overlap; the span then becomes 0 rather than turning
        // the column upside down.
        span[i] = std::max(0.0, span[i]);
    }
    for (int r = 0; r < h; ++r) {
        double f = (r - b) * (r - b) / (b * b);
        if (waist) {
            left[r] = H0 - H0 * f;
            width[r] = std::min<double>(w, (n - H0 + H0 * f) + (n - H1 + H1 * f)) - 1;
        } else {
            left[r] = H0 * f;
            width[r] = std::min<double>(w, (n - H0 * f) + (n - H1 * f)) - 1;
        }
        width[r] = std::max(0.0, width[r]);
    }
    MapForward(destination, source, left, width, bottom, span);
}

void CTextBlock::Resample(CByteBitmap& destination, const CByteBitmap& source)
{
    // Both routes must give the same pixels, so a change to the rounding or the ink test belongs
    // in ResamplePlain too.
    if (PlainRoute()) {
        ResamplePlain(destination, source);
        return;
    }
    // The column of every source column computed once; empty stretches of a
    // row skipped eight pixels at a time.
    Clear(destination);
    int sw = source.Width(), sh = source.Height();
    int dw = destination.Width(), dh = destination.Height();
    // Maps first row to first and last to last. Stretching 5 columns to 9 gives a factor of 2 and
    // targets 0, 2, 4, 6 and 8, leaving the odd columns for FillGaps.
    double fy = Ratio(dh - 1, sh - 1);
    double fx = Ratio(dw - 1, sw - 1);
    std::vector<int> columnTo(static_cast<std::size_t>(std::max(sw, 0)));
    for (int j = 0; j < sw; ++j)
        columnTo[j] = Trunc(j * fx + 0.5);
    for (int r = 0; r < sh; ++r) {
        int y = Trunc(r * fy + 0.5);
        if (y < 0 || y >= dh)
            continue;
        const std::uint8_t* row = source.Row(r);
        std::uint8_t* out = destination.Row(y);
        for (int j = 0; j < sw;) {
            // The bound keeps the eight-byte read inside the row; the last few columns are tested
            // singly.
            if (j + 8 <= sw && Word(row + j) == 0) {
                j += 8;
                continue;
            }
            // Any ink becomes 255, unlike in MapForward. Empty pixels write nothing, so when
            // shrinking they cannot erase ink that an earlier pixel put in the same place.
            if (row[j] != 0 && columnTo[j] >= 0 && columnTo[j] < dw)
                out[columnTo[j]] = 255;
            ++j;
        }
    }
    FillGaps(destination);
}

// As first written: the reference of Resample.
void CTextBlock::ResamplePlain(CByteBitmap& destination, const CByteBitmap& source)
{
    Clear(destination);
    int sw = source.Width(), sh = source.Height();
    int dw = destination.Width(), dh = destination.Height();
    double fy = Ratio(dh - 1, sh - 1);
    double fx = Ratio(dw - 1, sw - 1);
    for (int r = 0; r < sh; ++r) {
        int y = Trunc(r * fy + 0.5);
        const std::uint8_t* row = source.Row(r);
        for (int j = 0; j < sw; ++j)
            if (row[j] != 0)
                SetPixel(destination, Trunc(j * fx + 0.5), y, 255);
    }
    FillGapsPlain(destination);
}

void CTextBlock::FillGaps(CByteBitmap& p)
{
    if (PlainRoute()) {
        FillGapsPlain(p);
        return;
    }
    // As FillGapsPlain, in the same order (a filled pixel counts for its right
    // neighbour), passing over eight empty pixels with empty neighbours, or
    // eight inked pixels, at once.
    int w = p.Width();
    int h = p.Height();
    // The outermost rows and columns are never filled, because FillGap reads all four neighbours.
    // The row below has already been filled and the one above has not, so the order of rows
    // affects the result.
    for (int r = 1; r < h - 1; ++r) {
        std::uint8_t* row = p.Row(r);
        const std::uint8_t* below = p.Row(r - 1);
        const std::uint8_t* above = p.Row(r + 1);
        for (int x = 1; x < w - 1;) {
            // Nine bytes rather than eight, since the test below also reads row[x + 8].
            if (x + 9 <= w) {
                // Subtracting 1 from each byte sets a high bit that ~v lets through only if some
                // byte was 0, so a result of 0 means all eight hold ink.
                std::uint64_t v = Word(row + x);
                // Eight empty pixels with empty neighbours, or eight inked ones: nothing to fill.
                bool allInk = ((v - 0x0101010101010101ULL) & ~v & 0x8080808080808080ULL) == 0;
                // An empty run can be skipped only if the pixels at both its ends are empty too:
                // ink there could let the first or last pixel be filled. The left one is read
                // after any filling, which keeps the result equal to the plain route.
                if ((v == 0 && row[x - 1] == 0 && row[x + 8] == 0) || allInk) {
                    x += 8;
                    continue;
                }
            }
            FillGap(row, below, above, x);
            ++x;
        }
    }
}

void CTextBlock::FillGapsPlain(CByteBitmap& p)
{
    int w = p.Width();
    int h = p.Height();
    for (int r = 1; r < h - 1; ++r) {
        std::uint8_t* row = p.Row(r);
        const std::uint8_t* below = p.Row(r - 1);
        const std::uint8_t* above = p.Row(r + 1);
        for (int x = 1; x < w - 1; ++x)
            FillGap(row, below, above, x);
    }
}
