// Paint primitives of every surface, on top of the two pixel accessors. Stamps go
// through the stroke grid so overlapping dabs of one stroke never build up;
// spans of filled shapes use the brush alpha directly. The flood fill is a
// scan-line fill with an explicit stack and a one-bit-per-pixel visited map.
#include "imaging/GvSurface.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>
#include <type_traits>

namespace {
constexpr int kNoParent = INT_MIN;  // the first seed of a fill has no parent row
constexpr int kStackFirst = 2000;
constexpr int kStackGrowth = 500;
constexpr int kPrefetchRows = 32;  // dabs of at most this many rows have them fetched ahead

int Channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

bool g_directRows = true;

bool WithinTolerance(std::uint32_t p, std::uint32_t seed, int tolerance)
{
    if (tolerance == 0)
        return p == seed;
    for (int shift = 0; shift < 32; shift += 8) {
        const int c = Channel(p, shift), s = Channel(seed, shift);
        if (c < s - tolerance || c > s + tolerance)
            return false;
    }
    return true;
}

// Pixels through the surface's own accessors.
struct AccessorPixels {
    static constexpr int kBytes = 0;
    using RowRef = int;  // the row's y
    CGvSurface& surface;
    std::uint32_t Get(int x, int y) { return surface.GetPixel(x, y); }
    void Set(int x, int y, std::uint32_t colour) { surface.SetPixel(x, y, colour); }
    RowRef RowAt(int y) const { return y; }
    std::uint32_t GetAt(RowRef y, int x) { return surface.GetPixel(x, y); }
    bool Equals(RowRef y, int x, std::uint32_t value) { return surface.GetPixel(x, y) == value; }
    void SetAt(RowRef y, int x, std::uint32_t colour) { surface.SetPixel(x, y, colour); }
};

// Pixels of plain 24-bit (B, G, R; read with a full alpha) or 32-bit rows, as
// the image classes' accessors read and write them.
template <int Bytes>
struct RowPixels {
    static constexpr int kBytes = Bytes;
    BYTE* first;
    std::ptrdiff_t step;
    using RowRef = BYTE*;
    // What GetAt reads back after SetAt stored `colour`.
    static std::uint32_t Stored(std::uint32_t colour) { return Bytes == 3 ? colour | 0xFF000000u : colour; }
    BYTE* Row(int y) const { return first + step * y; }
    RowRef RowAt(int y) const { return Row(y); }
    std::uint32_t Get(int x, int y) const { return GetAt(Row(y), x); }
    void Set(int x, int y, std::uint32_t colour) const { SetAt(Row(y), x, colour); }
    // GetAt(row, x) == value, without composing the pixel.
    bool Equals(const BYTE* row, int x, std::uint32_t value) const
    {
        const BYTE* p = row + Bytes * x;
        if constexpr (Bytes == 3) {
            std::uint16_t low;
            std::memcpy(&low, p, 2);
            return (value >> 24) == 0xFF && low == static_cast<std::uint16_t>(value) &&
                   p[2] == static_cast<BYTE>(value >> 16);
        } else {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return v == value;
        }
    }
    std::uint32_t GetAt(const BYTE* row, int x) const
    {
        const BYTE* p = row + Bytes * x;
        if constexpr (Bytes == 3) {
            return 0xFF000000u | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
        } else {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
    void SetAt(BYTE* row, int x, std::uint32_t colour) const
    {
        BYTE* p = row + Bytes * x;
        if constexpr (Bytes == 3) {
            p[0] = static_cast<BYTE>(colour);
            p[1] = static_cast<BYTE>(colour >> 8);
            p[2] = static_cast<BYTE>(colour >> 16);
        } else {
            std::memcpy(p, &colour, 4);
        }
    }
};

// What the fill paints into one pixel of its area.
template <class Pixels>
[[gnu::always_inline]] inline void PaintFilled(Pixels& pixels, typename Pixels::RowRef row, int mode, std::uint32_t colour, int x)
{
    switch (mode) {
    case GV_BRUSH_BLEND: pixels.SetAt(row, x, colour); break;
    case GV_BRUSH_INVERT: pixels.SetAt(row, x, ~pixels.GetAt(row, x)); break;
    case GV_BRUSH_ALPHA: pixels.SetAt(row, x, (pixels.GetAt(row, x) & 0x00FFFFFFu) | (colour & 0xFF000000u)); break;
    default: break;
    }
}

// For the span of one outline primitive: opens a stroke unless one is open, so
// overlapping dabs paint once, and stops the dabs from converting coordinates
// again once the primitive has converted its own.
class OutlineScope {
public:
    explicit OutlineScope(CGvSurface& surface)
        : m_surface(surface)
        , m_opened(!surface.IsStrokeOpen())
        , m_viewCoords(surface.GetViewCoords())
    {
        if (m_opened)
            surface.BeginStroke();
        surface.SetViewCoords(0);
    }
    ~OutlineScope()
    {
        m_surface.SetViewCoords(m_viewCoords);
        if (m_opened)
            m_surface.EndStroke();
    }
    OutlineScope(const OutlineScope&) = delete;
    OutlineScope& operator=(const OutlineScope&) = delete;
    bool Converts() const { return m_viewCoords == 1; }

private:
    CGvSurface& m_surface;
    bool m_opened;
    BYTE m_viewCoords;
};

// Bresenham along the major axis a, both ends included: plot(a, b).
template <class Plot>
void WalkLine(int a0, int b0, int a1, int b1, Plot plot)
{
    if (a0 > a1) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const int da = a1 - a0, db = std::abs(b1 - b0), step = b1 > b0 ? 1 : -1;
    int b = b0, err = da / 2;
    for (int a = a0; a <= a1; ++a) {
        plot(a, b);
        err -= db;
        if (err < 0) {
            err += da;
            b += step;
        }
    }
}

// The midpoint walk of an ellipse, shared by the outline and the fill: one
// step(x, y, a, b) per position, the radius of the walk being the larger one.
template <class Step>
void WalkEllipse(int rx, int ry, Step step)
{
    const bool wide = rx > ry;
    int x = wide ? rx : ry, y = 0, err = x, k = 0;
    while (x >= y) {
        if (wide)
            step(x, y, x * ry / rx, y * ry / rx);
        else
            step(x, y, x * rx / ry, y * rx / ry);
        err += 1 - k;
        if (err < 0) {
            err += 2 * x - 2;
            --x;
        }
        k += 2;
        ++y;
    }
}
}  // namespace

void GvSetDirectPixelRows(bool on) { g_directRows = on; }
bool GvDirectPixelRows() { return g_directRows; }

CGvSurface::CGvSurface() = default;

CGvSurface::~CGvSurface()
{
    Free(m_fillStack);
    Free(m_visited);
}

void CGvSurface::SetBrush(const CGvBrush& brush)
{
    m_brush.CopyFrom(brush);
}

std::uint32_t CGvSurface::Blend(std::uint32_t d, std::uint32_t s, int w)
{
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int v = (Channel(d, shift) * (255 - w) + Channel(s, shift) * w) / 255;
        result |= static_cast<std::uint32_t>(v & 0xFF) << shift;
    }
    return result;
}

std::uint32_t CGvSurface::BlendAlpha(std::uint32_t d, std::uint32_t s, int w)
{
    const int a = (Channel(d, 24) * (255 - w) + Channel(s, 24) * w) / 255;
    return (d & 0x00FFFFFFu) | (static_cast<std::uint32_t>(a & 0xFF) << 24);
}

void CGvSurface::ViewToImage(int*, int*, BYTE) {}

CGvSurface::PixelRows CGvSurface::DirectRows() { return {}; }

inline CGvSurface::PixelRows CGvSurface::DirectRowsForClip()
{
    if (!g_directRows || m_clip.IsEmpty())
        return {};
    const PixelRows rows = DirectRows();
    if (rows.bytesPerPixel == 0 || m_clip.left < 0 || m_clip.top < 0 || m_clip.right > rows.width ||
        m_clip.bottom > rows.height)
        return {};
    return rows;
}

void CGvSurface::BeginStroke() { m_grid.Begin(); }
void CGvSurface::EndStroke() { m_grid.End(); }

void CGvSurface::PSet(int x, int y)
{
    if (m_viewCoords == 1)
        ViewToImage(&x, &y, 0);
    const BYTE* stamp = m_brush.GetStamp();
    if (!stamp)
        return;
    const int s = m_brush.GetSize();
    const int left = x - s / 2, top = y - s / 2;
    int i0 = 0, i1 = s, j0 = 0, j1 = s;
    if (!m_clip.IsEmpty()) {
        if (left > m_clip.right || top > m_clip.bottom)
            return;
        if (m_clip.left - left > 0)
            i0 = m_clip.left - left;
        if (left + s > m_clip.right)
            i1 = m_clip.right - left;
        if (m_clip.top - top > 0)
            j0 = m_clip.top - top;
        if (top + s > m_clip.bottom)
            j1 = m_clip.bottom - top;
        if (i0 >= i1 || j0 >= j1)
            return;
    }
    const PixelRows rows = DirectRowsForClip();
    const int dirtyLeft = left + i0, dirtyTop = top + j0, dirtyRight = left + i1 + 1, dirtyBottom = top + j1 + 1;
    // Only the stamp's non-zero box can change a pixel.
    i0 = std::max(i0, m_brush.LiveLeft());
    i1 = std::min(i1, m_brush.LiveRight());
    j0 = std::max(j0, m_brush.LiveTop());
    j1 = std::min(j1, m_brush.LiveBottom());
    // A small dab touches a few rows far apart: ask for all of them at once
    // rather than waiting for each in turn.
    if (rows.bytesPerPixel != 0 && i0 < i1 && j1 - j0 <= kPrefetchRows) {
        const int first = rows.bytesPerPixel * (left + i0), last = rows.bytesPerPixel * (left + i1) - 1;
        for (int j = j0; j < j1; ++j) {
            const BYTE* row = rows.Row(top + j);
            __builtin_prefetch(row + first, 1);
            __builtin_prefetch(row + last, 1);
        }
    }
    m_dirty.Union(dirtyLeft, dirtyTop, dirtyRight, dirtyBottom);
    if (rows.bytesPerPixel == 3) {
        RowPixels<3> pixels { rows.first, rows.step };
        StampDab(pixels, stamp, s, left, top, i0, i1, j0, j1);
        NotePixelsChanged();
    } else if (rows.bytesPerPixel == 4) {
        RowPixels<4> pixels { rows.first, rows.step };
        StampDab(pixels, stamp, s, left, top, i0, i1, j0, j1);
        NotePixelsChanged();
    } else {
        AccessorPixels pixels { *this };
        StampDab(pixels, stamp, s, left, top, i0, i1, j0, j1);
    }
}

template <class Pixels>
void CGvSurface::StampDab(Pixels& pixels, const BYTE* stamp, int s, int left, int top, int i0, int i1, int j0, int j1)
{
    const int mode = m_brush.GetMode();
    const std::uint32_t colour = m_brush.GetColour();
    if (mode == GV_BRUSH_INVERT) {
        for (int j = j0; j < j1; ++j)
            for (int i = i0; i < i1; ++i) {
                if (stamp[j * s + i] == 0)
                    continue;
                const int px = left + i, py = top + j;
                if (m_grid.Get(px, py) == 0) {
                    pixels.Set(px, py, ~pixels.Get(px, py));
                    m_grid.SetCoverage(px, py, 255);
                }
            }
        return;
    }
    if (mode != GV_BRUSH_BLEND && mode != GV_BRUSH_ALPHA)
        return;
    const bool alphaOnly = mode == GV_BRUSH_ALPHA;
    if constexpr (Pixels::kBytes > 0) {
        // Outside a stroke every stamp value blends with the pixel as it is; the
        // channels the image holds are blended in place (the alpha byte alone in
        // alpha mode, which leaves a 24-bit image as it is).
        if (!m_grid.IsActive()) {
            constexpr int bytes = Pixels::kBytes;
            if (alphaOnly && bytes == 3)
                return;
            if (alphaOnly) {
                const unsigned s3 = colour >> 24;
                for (int j = j0; j < j1; ++j) {
                    const BYTE* weights = stamp + j * s;
                    BYTE* row = pixels.Row(top + j) + bytes * left;
                    for (int i = i0; i < i1; ++i) {
                        const unsigned a = weights[i];
                        if (a != 0) {
                            BYTE& p = row[bytes * i + 3];
                            p = static_cast<BYTE>((p * (255 - a) + s3 * a) / 255);
                        }
                    }
                }
                return;
            }
            // All channels of a pixel at once, one to a 16-bit lane: each lane's
            // p * (255 - a) + source * a stays below 65536, where x / 255 equals
            // (x + (x >> 8) + 1) >> 8.
            constexpr std::uint64_t kLanes = bytes == 4 ? 0x00FF00FF00FF00FFull : 0x000000FF00FF00FFull;
            constexpr std::uint64_t kOnes = kLanes & 0x0001000100010001ull;
            auto spread = [](std::uint64_t b0, std::uint64_t b1, std::uint64_t b2, std::uint64_t b3) {
                return b0 | (b1 << 16) | (b2 << 32) | (bytes == 4 ? b3 << 48 : 0);
            };
            const std::uint64_t source = spread(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, colour >> 24);
            for (int j = j0; j < j1; ++j) {
                const BYTE* weights = stamp + j * s;
                BYTE* row = pixels.Row(top + j) + bytes * left;
                for (int i = i0; i < i1; ++i) {
                    const unsigned a = weights[i];
                    if (a == 0)
                        continue;
                    BYTE* p = row + bytes * i;
                    std::uint64_t x = spread(p[0], p[1], p[2], bytes == 4 ? p[3] : 0) * (255 - a) + source * a;
                    x = ((x + ((x >> 8) & kLanes) + kOnes) >> 8) & kLanes;
                    p[0] = static_cast<BYTE>(x);
                    p[1] = static_cast<BYTE>(x >> 16);
                    p[2] = static_cast<BYTE>(x >> 32);
                    if constexpr (bytes == 4)
                        p[3] = static_cast<BYTE>(x >> 48);
                }
            }
            return;
        }
    }
    for (int j = j0; j < j1; ++j)
        for (int i = i0; i < i1; ++i) {
            const int a = stamp[j * s + i];
            if (a == 0)
                continue;
            const int px = left + i, py = top + j;
            std::uint32_t recorded = 0;
            const int c = m_grid.Get(px, py, &recorded);
            if (c == 0) {
                const std::uint32_t o = pixels.Get(px, py);
                m_grid.Record(px, py, a, o);
                pixels.Set(px, py, alphaOnly ? BlendAlpha(o, colour, a) : Blend(o, colour, a));
            } else if (a > c) {
                pixels.Set(px, py, alphaOnly ? BlendAlpha(recorded, colour, a) : Blend(recorded, colour, a));
                m_grid.SetCoverage(px, py, a);
            }
        }
}

void CGvSurface::Line(int x0, int y0, int x1, int y1)
{
    OutlineScope scope(*this);
    if (scope.Converts()) {
        ViewToImage(&x0, &y0, 0);
        ViewToImage(&x1, &y1, 0);
    }
    // A tie (dx == dy) walks along y.
    if (std::abs(x1 - x0) > std::abs(y1 - y0))
        WalkLine(x0, y0, x1, y1, [this](int x, int y) { PSet(x, y); });
    else
        WalkLine(y0, x0, y1, x1, [this](int y, int x) { PSet(x, y); });
}

void CGvSurface::Box(int x0, int y0, int x1, int y1)
{
    OutlineScope scope(*this);
    if (scope.Converts()) {
        ViewToImage(&x0, &y0, 0);
        ViewToImage(&x1, &y1, 0);
    }
    Line(x0, y0, x1, y0);
    Line(x0, y0, x0, y1);
    Line(x1, y0, x1, y1);
    Line(x0, y1, x1, y1);
}

void CGvSurface::HorizontalSpan(int x0, int x1, int y)
{
    if (x0 > x1)
        std::swap(x0, x1);
    if (m_clip.IsEmpty() || y < m_clip.top || y >= m_clip.bottom)
        return;
    x0 = std::max<int>(x0, m_clip.left);
    x1 = std::min<int>(x1, m_clip.right);
    if (x0 >= x1)
        return;  // nothing painted, so nothing dirty
    m_dirty.Union(x0, y, x1 + 1, y + 1);
    const int mode = m_brush.GetMode();
    const std::uint32_t colour = m_brush.GetColour();
    const int alpha = m_brush.GetAlpha();
    for (int x = x0; x < x1; ++x) {
        switch (mode) {
        case GV_BRUSH_BLEND: SetPixel(x, y, Blend(GetPixel(x, y), colour, alpha)); break;
        case GV_BRUSH_INVERT: SetPixel(x, y, ~GetPixel(x, y)); break;
        case GV_BRUSH_ALPHA: SetPixel(x, y, BlendAlpha(GetPixel(x, y), colour, alpha)); break;
        default: return;
        }
    }
}

void CGvSurface::BoxFill(int x0, int y0, int x1, int y1)
{
    if (m_viewCoords == 1) {
        ViewToImage(&x0, &y0, 0);
        ViewToImage(&x1, &y1, 0);
    }
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    for (int y = y0; y < y1; ++y)
        HorizontalSpan(x0, x1, y);
}

void CGvSurface::Ellipse(int cx, int cy, int rx, int ry)
{
    if (rx == 0 || ry == 0)
        return;
    OutlineScope scope(*this);
    if (scope.Converts()) {
        ViewToImage(&cx, &cy, 0);
        ViewToImage(&rx, &ry, 1);
    }
    rx = std::abs(rx);
    ry = std::abs(ry);
    const bool wide = rx > ry;
    WalkEllipse(rx, ry, [&](int x, int y, int a, int b) {
        // Wide: x runs along the horizontal radius; tall: along the vertical one.
        const int px[8] = { x, x, -x, -x, y, y, -y, -y }, py[8] = { b, -b, b, -b, a, -a, a, -a };
        const int qx[8] = { a, a, -a, -a, b, b, -b, -b }, qy[8] = { y, -y, y, -y, x, -x, x, -x };
        for (int i = 0; i < 8; ++i)
            PSet(cx + (wide ? px[i] : qx[i]), cy + (wide ? py[i] : qy[i]));
    });
}

void CGvSurface::EllipseFill(int cx, int cy, int rx, int ry)
{
    if (m_viewCoords == 1) {
        ViewToImage(&cx, &cy, 0);
        ViewToImage(&rx, &ry, 1);
    }
    if (rx == 0 || ry == 0)
        return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    // Row cy + d is entry ry + 1 + d; each row is painted once, with the span it
    // has when the walk first reaches it.
    BYTE* done = static_cast<BYTE*>(Alloc(2 * ry + 2, 1));
    if (!done)
        return;
    auto row = [&](int dy, int half) {
        BYTE& mark = done[ry + 1 + dy];
        if (mark)
            return;
        mark = 1;
        HorizontalSpan(cx + half, cx - half, cy + dy);
    };
    const bool wide = rx > ry;
    WalkEllipse(rx, ry, [&](int x, int y, int a, int b) {
        if (wide) {
            row(b, x);
            row(-b, x);
            row(a, y);
            row(-a, y);
        } else {
            row(y, a);
            row(-y, a);
            row(x, b);
            row(-x, b);
        }
    });
    Free(done);
}

bool CGvSurface::MatchesSeed(int x, int y, std::uint32_t seed, int tolerance)
{
    if (m_visited) {
        const int bx = x - m_clip.left, by = y - m_clip.top;
        if (m_visited[static_cast<std::size_t>(by) * m_visitedRowBytes + bx / 8] & (1u << (bx % 8)))
            return false;
    }
    return WithinTolerance(GetPixel(x, y), seed, tolerance);
}

void CGvSurface::FillPixel(int x, int y)
{
    m_dirty.AddPoint(x, y);
    AccessorPixels pixels { *this };
    PaintFilled(pixels, y, m_brush.GetMode(), m_brush.GetColour(), x);
    if (m_visited) {
        const int bx = x - m_clip.left, by = y - m_clip.top;
        m_visited[static_cast<std::size_t>(by) * m_visitedRowBytes + bx / 8] |= static_cast<BYTE>(1u << (bx % 8));
    }
}

bool CGvSurface::PushSeed(const FillSeed& seed)
{
    if (m_fillTop + 1 >= m_fillCapacity) {
        const int capacity = m_fillCapacity + kStackGrowth;
        void* grown = ReAlloc(capacity * static_cast<int>(sizeof(FillSeed)), m_fillStack, 0);
        if (!grown)
            return false;
        m_fillStack = static_cast<FillSeed*>(grown);
        m_fillCapacity = capacity;
    }
    m_fillStack[++m_fillTop] = seed;
    return true;
}

// The exact fill of a plain colour that cannot match the seed: painted pixels
// stop every later scan by their colour alone. Runs are painted as they are
// found; each run scans the row ahead in full and, towards the row it came
// from, only what lies beyond the run that found it. The area is the same
// connected set the general fill paints.
template <class Pixels>
void CGvSurface::RunSegmentFill(Pixels& pixels, int x, int y)
{
    struct Segment {
        int y, left, right;         // a painted run
        int parentLeft, parentRight;  // the run of row y - dir that found it (empty for the first)
        int dir;
    };
    const std::uint32_t seed = pixels.Get(x, y);
    const std::uint32_t colour = m_brush.GetColour();
    const int minX = m_clip.left, maxX = m_clip.right - 1, minY = m_clip.top, maxY = m_clip.bottom - 1;
    // Paints the run through (px, py) and returns its ends.
    auto paintRun = [&](typename Pixels::RowRef row, int px, int& left, int& right) {
        left = px;
        right = px;
        while (left > minX && pixels.Equals(row, left - 1, seed))
            --left;
        while (right < maxX && pixels.Equals(row, right + 1, seed))
            ++right;
        for (int i = left; i <= right; ++i)
            pixels.SetAt(row, i, colour);
    };
    std::vector<Segment> stack;
    int left, right;
    paintRun(pixels.RowAt(y), x, left, right);
    m_dirty.AddPoint(left, y);
    m_dirty.AddPoint(right, y);
    try {
        stack.push_back({ y, left, right, 0, -1, 1 });
        stack.push_back({ y, left, right, 0, -1, -1 });
        while (!stack.empty()) {
            const Segment seg = stack.back();
            stack.pop_back();
            auto scan = [&](int ny, int from, int to, int dir) {
                if (ny < minY || ny > maxY || from > to)
                    return;
                const auto row = pixels.RowAt(ny);
                for (int i = from; i <= to; ++i) {
                    if (!pixels.Equals(row, i, seed))
                        continue;
                    int l, r;
                    paintRun(row, i, l, r);
                    m_dirty.AddPoint(l, ny);
                    m_dirty.AddPoint(r, ny);
                    stack.push_back({ ny, l, r, seg.left, seg.right, dir });
                    i = r + 1;
                }
            };
            // Ahead in full; back towards the parent only beyond its run.
            scan(seg.y + seg.dir, seg.left, seg.right, seg.dir);
            if (seg.parentLeft > seg.parentRight) {
                continue;  // the first run's other side has a segment of its own
            }
            scan(seg.y - seg.dir, seg.left, std::min(seg.right, seg.parentLeft - 1), -seg.dir);
            scan(seg.y - seg.dir, std::max(seg.left, seg.parentRight + 1), seg.right, -seg.dir);
        }
    } catch (const std::bad_alloc&) {
        // Out of memory: the fill is abandoned, as the general one abandons it.
    }
}

// The fill proper, on one kind of pixel access. Every pixel it paints is marked
// visited first thing, so a painted pixel is never tested again and the area is
// the connected set of pixels that matched before the fill.
template <class Pixels>
void CGvSurface::RunFloodFill(Pixels& pixels, int x, int y, int tolerance)
{
    // A plain colour that reads back unlike the seed can never match again, so an
    // exact fill of it needs no visited map: the map would only repeat what the
    // colours already say.
    if constexpr (Pixels::kBytes > 0) {
        if (tolerance == 0 && m_brush.GetMode() == GV_BRUSH_BLEND &&
            Pixels::Stored(m_brush.GetColour()) != pixels.Get(x, y)) {
            RunSegmentFill(pixels, x, y);
            return;
        }
    }
    if (tolerance == 0)
        RunFloodFillMatching<true, true>(pixels, x, y, tolerance);
    else
        RunFloodFillMatching<false, true>(pixels, x, y, tolerance);
}

template <bool Exact, bool Visited, class Pixels>
void CGvSurface::RunFloodFillMatching(Pixels& pixels, int x, int y, int tolerance)
{
    const std::uint32_t seed = pixels.Get(x, y);
    const int mode = m_brush.GetMode();
    const std::uint32_t colour = m_brush.GetColour();
    BYTE* const visited = m_visited;
    const int rowBytes = m_visitedRowBytes, clipLeft = m_clip.left, clipTop = m_clip.top;
    // One row of the picture and of the visited map.
    struct Row {
        typename Pixels::RowRef pixels;
        BYTE* visited;
    };
    auto rowAt = [&](int py) {
        return Row { pixels.RowAt(py), visited + static_cast<std::size_t>(py - clipTop) * rowBytes };
    };
    // The hot lambdas take copies: the byte stores of the fill could alias anything they refer to.
    auto isVisited = [clipLeft](const Row& row, int px) {
        if constexpr (!Visited)
            return false;
        const unsigned bx = static_cast<unsigned>(px - clipLeft);
        return ((row.visited[bx >> 3] >> (bx & 7)) & 1u) != 0;
    };
    auto matches = [isVisited, pixels, seed, tolerance](const Row& row, int px) mutable {
        if (isVisited(row, px))
            return false;
        if constexpr (Exact)
            return pixels.Equals(row.pixels, px, seed);
        else
            return WithinTolerance(pixels.GetAt(row.pixels, px), seed, tolerance);
    };
    auto markVisited = [clipLeft](const Row& row, int from, int to) {
        if constexpr (!Visited)
            return;
        unsigned b = static_cast<unsigned>(from - clipLeft);
        const unsigned last = static_cast<unsigned>(to - clipLeft);
        for (; b <= last && (b & 7) != 0; ++b)
            row.visited[b >> 3] |= static_cast<BYTE>(1u << (b & 7));
        if (b + 7 <= last) {
            const unsigned bytes = (last + 1 - b) / 8;
            std::memset(row.visited + (b >> 3), 0xFF, bytes);
            b += 8 * bytes;
        }
        for (; b <= last; ++b)
            row.visited[b >> 3] |= static_cast<BYTE>(1u << (b & 7));
    };
    auto scanNeighbourRow = [&](int ny, int left, int right, int parent, const FillSeed& popped) {
        const Row row = rowAt(ny);
        bool looking = true;
        for (int px = left; px <= right; ++px) {
            // Eight visited pixels in a row match nothing: whatever the state, it
            // is "looking" after them.
            const unsigned bx = static_cast<unsigned>(px - clipLeft);
            if (Visited && (bx & 7) == 0 && px + 7 <= right && row.visited[bx >> 3] == 0xFF) {
                looking = true;
                px += 7;
                continue;
            }
            if (looking) {
                if (matches(row, px)) {
                    looking = false;
                    const bool parentRun = ny == popped.parentRow && px >= popped.parentLeft && px <= popped.parentRight;
                    if (!parentRun && !PushSeed(FillSeed { px, ny, left, right, parent, 1 })) {
                        m_fillAborted = true;  // out of memory: abandon the fill
                        return;
                    }
                }
            } else if (!matches(row, px)) {
                looking = true;
            }
        }
    };
    PushSeed(FillSeed { x, y, 0, 0, kNoParent, 1 });
    while (m_fillTop >= 0 && !m_fillAborted) {
        const FillSeed entry = m_fillStack[m_fillTop];
        if (!entry.live) {
            --m_fillTop;
            continue;
        }
        const Row row = rowAt(entry.y);
        // The run is found first and painted afterwards: painting a pixel changes
        // nothing the test of its neighbours reads.
        int left = entry.x + 1;
        for (int px = entry.x; px >= m_clip.left && matches(row, px); --px)
            left = px;
        int right = entry.x;
        for (int px = entry.x + 1; px <= m_clip.right - 1 && matches(row, px); ++px)
            right = px;
        if (left <= right) {
            for (int px = left; px <= right; ++px)
                PaintFilled(pixels, row.pixels, mode, colour, px);
            markVisited(row, left, right);
            m_dirty.AddPoint(left, entry.y);
            m_dirty.AddPoint(right, entry.y);
        }
        --m_fillTop;
        if (entry.y < m_clip.bottom - 1)
            scanNeighbourRow(entry.y + 1, left, right, entry.y, entry);
        if (!m_fillAborted && entry.y > m_clip.top)
            scanNeighbourRow(entry.y - 1, left, right, entry.y, entry);
    }
}

void CGvSurface::FloodFill(int x, int y, int tolerance)
{
    if (m_viewCoords == 1)
        ViewToImage(&x, &y, 0);
    if (!m_clip.Contains(x, y))
        return;
    const int clipWidth = m_clip.right - m_clip.left, clipHeight = m_clip.bottom - m_clip.top;
    m_visitedRowBytes = (clipWidth + 7) / 8;
    m_visited = static_cast<BYTE*>(
        AllocSize(static_cast<std::size_t>(m_visitedRowBytes) * static_cast<std::size_t>(clipHeight), 1));
    m_fillStack = static_cast<FillSeed*>(Alloc(kStackFirst * static_cast<int>(sizeof(FillSeed)), 0));
    // Without its visited map a fill whose colour still matches would never end.
    if (m_visited && m_fillStack) {
        m_fillCapacity = kStackFirst;
        m_fillTop = -1;
        m_fillAborted = false;
        const PixelRows rows = DirectRowsForClip();
        if (rows.bytesPerPixel == 3) {
            RowPixels<3> pixels { rows.first, rows.step };
            RunFloodFill(pixels, x, y, tolerance);
            NotePixelsChanged();
        } else if (rows.bytesPerPixel == 4) {
            RowPixels<4> pixels { rows.first, rows.step };
            RunFloodFill(pixels, x, y, tolerance);
            NotePixelsChanged();
        } else {
            AccessorPixels pixels { *this };
            RunFloodFill(pixels, x, y, tolerance);
        }
    }
    Free(m_fillStack);
    Free(m_visited);
    m_fillStack = nullptr;
    m_visited = nullptr;
    m_fillTop = -1;
    m_fillCapacity = 0;
    m_visitedRowBytes = 0;
}

void CGvSurface::ReplaceColour(int x, int y, int tolerance)
{
    if (m_viewCoords == 1)
        ViewToImage(&x, &y, 0);
    if (!m_clip.Contains(x, y))
        return;
    const std::uint32_t seed = GetPixel(x, y);
    for (int py = m_clip.top; py < m_clip.bottom; ++py)
        for (int px = m_clip.left; px < m_clip.right; ++px)
            if (MatchesSeed(px, py, seed, tolerance))
                FillPixel(px, py);
}

void CGvSurface::PasteArea(CGvSurface* source, int x, int y, BYTE whole, bool blend)
{
    if (!source)
        return;
    if (whole == 0 && !source->IsDirty())
        return;
    if (m_viewCoords == 1)
        ViewToImage(&x, &y, 0);
    if (m_clip.IsEmpty())
        return;
    CGvRect area;
    if (whole == 0) {
        // The source's dirty area may reach a pixel past its bounds.
        source->GetDirtyRect(area);
        if (area.IsEmpty())
            return;
        area.Set(area.left + x, area.top + y, area.right + x, area.bottom + y);
    } else {
        CGvRect bounds;
        source->GetBounds(bounds);
        if (bounds.IsEmpty())
            return;
        area.Set(x, y, x + bounds.Width(), y + bounds.Height());
    }
    area.Intersect(m_clip);
    if (area.IsEmpty() || area.Width() <= 0 || area.Height() <= 0)
        return;
    m_dirty.Union(area);
    for (int py = area.top; py < area.bottom; ++py)
        for (int px = area.left; px < area.right; ++px) {
            const std::uint32_t s = source->GetPixel(px - x, py - y);
            SetPixel(px, py, blend ? Blend(GetPixel(px, py), s, static_cast<int>(s >> 24)) : s);
        }
    source->CommitDirty();
}

void CGvSurface::Paste(CGvSurface* source, int x, int y, BYTE whole)
{
    PasteArea(source, x, y, whole, false);
}

void CGvSurface::PasteBlend(CGvSurface* source, int x, int y, BYTE whole)
{
    PasteArea(source, x, y, whole, true);
}

void CGvSurface::SetRects(int left, int top, int right, int bottom)
{
    m_bounds.Set(left, top, right, bottom);
    m_clip.Set(left, top, right, bottom);
    m_dirty.Set(left, top, right, bottom);
}

void CGvSurface::SetRects(const CGvRect& rect)
{
    m_bounds.Set(rect);
    m_clip.Set(rect);
    m_dirty.Set(rect);
}

void CGvSurface::GetBounds(CGvRect& out) const { out.Set(m_bounds); }

void CGvSurface::SetClip(int left, int top, int right, int bottom)
{
    m_clip.Set(left, top, right, bottom);
    if (!m_bounds.IsEmpty())
        m_clip.Intersect(m_bounds);
}

void CGvSurface::SetClip(const CGvRect& rect)
{
    m_clip.Set(rect);
    if (!m_bounds.IsEmpty())
        m_clip.Intersect(m_bounds);
}

void CGvSurface::GetClip(CGvRect& out) const { out.Set(m_clip); }

bool CGvSurface::HasChanges()
{
    m_update.Union(m_dirty);
    return !m_update.IsEmpty();
}

void CGvSurface::GetChanges(CGvRect& out)
{
    m_update.Union(m_dirty);
    m_update.Intersect(m_bounds);
    out.Set(m_update);
}

void CGvSurface::ClearChanges() { m_update.SetEmpty(); }
void CGvSurface::AddDirty(const CGvRect& rect)
{
    m_dirty.Union(rect);
    ++m_pixelVersion;
}
void CGvSurface::SetDirtyRect(const CGvRect& rect) { m_dirty.Set(rect); }
void CGvSurface::SetDirtyRect(int left, int top, int right, int bottom) { m_dirty.Set(left, top, right, bottom); }
bool CGvSurface::IsDirty() const { return !m_dirty.IsEmpty(); }

void CGvSurface::GetDirtyRect(CGvRect& out)
{
    m_dirty.Intersect(m_bounds);
    out.Set(m_dirty);
}

void CGvSurface::CommitDirty()
{
    m_update.Union(m_dirty);
    m_dirty.SetEmpty();
}
