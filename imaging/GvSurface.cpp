// Paint primitives of every surface, on top of the two pixel accessors. Stamps go
// through the stroke grid so overlapping dabs of one stroke never build up;
// spans of filled shapes use the brush alpha directly. The flood fill is a
// scan-line fill with an explicit stack and a one-bit-per-pixel visited map.
#include "imaging/GvSurface.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {
constexpr int kNoParent = INT_MIN;  // the first seed of a fill has no parent row
constexpr int kStackFirst = 2000;
constexpr int kStackGrowth = 500;

int Channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }
}  // namespace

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
    m_dirty.Union(left + i0, top + j0, left + i1 + 1, top + j1 + 1);

    const int mode = m_brush.GetMode();
    const std::uint32_t colour = m_brush.GetColour();
    if (mode == GV_BRUSH_INVERT) {
        for (int j = j0; j < j1; ++j)
            for (int i = i0; i < i1; ++i) {
                if (stamp[j * s + i] == 0)
                    continue;
                const int px = left + i, py = top + j;
                if (m_grid.Get(px, py) == 0) {
                    SetPixel(px, py, ~GetPixel(px, py));
                    m_grid.SetCoverage(px, py, 255);
                }
            }
        return;
    }
    if (mode != GV_BRUSH_BLEND && mode != GV_BRUSH_ALPHA)
        return;
    const bool alphaOnly = mode == GV_BRUSH_ALPHA;
    for (int j = j0; j < j1; ++j)
        for (int i = i0; i < i1; ++i) {
            const int a = stamp[j * s + i];
            if (a == 0)
                continue;
            const int px = left + i, py = top + j;
            std::uint32_t recorded = 0;
            const int c = m_grid.Get(px, py, &recorded);
            if (c == 0) {
                const std::uint32_t o = GetPixel(px, py);
                m_grid.Record(px, py, a, o);
                SetPixel(px, py, alphaOnly ? BlendAlpha(o, colour, a) : Blend(o, colour, a));
            } else if (a > c) {
                SetPixel(px, py, alphaOnly ? BlendAlpha(recorded, colour, a) : Blend(recorded, colour, a));
                m_grid.SetCoverage(px, py, a);
            }
        }
}

void CGvSurface::Line(int x0, int y0, int x1, int y1)
{
    const bool opened = !m_grid.IsActive();
    if (opened)
        BeginStroke();
    const BYTE saved = m_viewCoords;
    if (saved == 1) {
        ViewToImage(&x0, &y0, 0);
        ViewToImage(&x1, &y1, 0);
        m_viewCoords = 0;
    }
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    if (dx > dy) {
        if (x0 > x1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const int step = y1 > y0 ? 1 : -1;
        int y = y0, err = dx / 2;
        for (int x = x0; x <= x1; ++x) {
            PSet(x, y);
            err -= dy;
            if (err < 0) {
                err += dx;
                y += step;
            }
        }
    } else {
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const int step = x1 > x0 ? 1 : -1;
        int x = x0, err = dy / 2;
        for (int y = y0; y <= y1; ++y) {
            PSet(x, y);
            err -= dx;
            if (err < 0) {
                err += dy;
                x += step;
            }
        }
    }
    m_viewCoords = saved;
    if (opened)
        EndStroke();
}

void CGvSurface::Box(int x0, int y0, int x1, int y1)
{
    const bool opened = !m_grid.IsActive();
    if (opened)
        BeginStroke();
    const BYTE saved = m_viewCoords;
    if (saved == 1) {
        ViewToImage(&x0, &y0, 0);
        ViewToImage(&x1, &y1, 0);
        m_viewCoords = 0;
    }
    Line(x0, y0, x1, y0);
    Line(x0, y0, x0, y1);
    Line(x1, y0, x1, y1);
    Line(x0, y1, x1, y1);
    m_viewCoords = saved;
    if (opened)
        EndStroke();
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
    const bool opened = !m_grid.IsActive();
    if (opened)
        BeginStroke();
    const BYTE saved = m_viewCoords;
    if (saved == 1) {
        ViewToImage(&cx, &cy, 0);
        ViewToImage(&rx, &ry, 1);
        m_viewCoords = 0;
    }
    rx = std::abs(rx);
    ry = std::abs(ry);
    const bool wide = rx > ry;
    const int r = wide ? rx : ry;
    int x = r, y = 0, err = r, k = 0;
    while (x >= y) {
        if (wide) {
            const int a = x * ry / rx, b = y * ry / rx;
            PSet(cx + x, cy + b);
            PSet(cx + x, cy - b);
            PSet(cx - x, cy + b);
            PSet(cx - x, cy - b);
            PSet(cx + y, cy + a);
            PSet(cx + y, cy - a);
            PSet(cx - y, cy + a);
            PSet(cx - y, cy - a);
        } else {
            const int a = x * rx / ry, b = y * rx / ry;
            PSet(cx + a, cy + y);
            PSet(cx + a, cy - y);
            PSet(cx - a, cy + y);
            PSet(cx - a, cy - y);
            PSet(cx + b, cy + x);
            PSet(cx + b, cy - x);
            PSet(cx - b, cy + x);
            PSet(cx - b, cy - x);
        }
        err += 1 - k;
        if (err < 0) {
            err += 2 * x - 2;
            --x;
        }
        k += 2;
        ++y;
    }
    m_viewCoords = saved;
    if (opened)
        EndStroke();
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
    BYTE* done = static_cast<BYTE*>(Alloc(2 * ry + 2, 1));
    if (!done)
        return;
    auto row = [&](int dy, int xa, int xb) {
        BYTE& mark = done[ry + 1 + dy];
        if (mark)
            return;
        mark = 1;
        HorizontalSpan(xa, xb, cy + dy);
    };
    const bool wide = rx > ry;
    const int r = wide ? rx : ry;
    int x = r, y = 0, err = r, k = 0;
    while (x >= y) {
        if (wide) {
            const int a = x * ry / rx, b = y * ry / rx;
            row(b, cx + x, cx - x);
            row(-b, cx + x, cx - x);
            row(a, cx + y, cx - y);
            row(-a, cx + y, cx - y);
        } else {
            const int a = x * rx / ry, b = y * rx / ry;
            row(y, cx + a, cx - a);
            row(-y, cx + a, cx - a);
            row(x, cx + b, cx - b);
            row(-x, cx + b, cx - b);
        }
        err += 1 - k;
        if (err < 0) {
            err += 2 * x - 2;
            --x;
        }
        k += 2;
        ++y;
    }
    Free(done);
}

bool CGvSurface::MatchesSeed(int x, int y, std::uint32_t seed, int tolerance)
{
    if (m_visited) {
        const int bx = x - m_clip.left, by = y - m_clip.top;
        if (m_visited[static_cast<std::size_t>(by) * m_visitedRowBytes + bx / 8] & (1u << (bx % 8)))
            return false;
    }
    const std::uint32_t p = GetPixel(x, y);
    if (tolerance == 0)
        return p == seed;
    for (int shift = 0; shift < 32; shift += 8) {
        const int c = Channel(p, shift), s = Channel(seed, shift);
        if (c < s - tolerance || c > s + tolerance)
            return false;
    }
    return true;
}

void CGvSurface::FillPixel(int x, int y)
{
    m_dirty.AddPoint(x, y);
    const std::uint32_t colour = m_brush.GetColour();
    switch (m_brush.GetMode()) {
    case GV_BRUSH_BLEND: SetPixel(x, y, colour); break;
    case GV_BRUSH_INVERT: SetPixel(x, y, ~GetPixel(x, y)); break;
    case GV_BRUSH_ALPHA: SetPixel(x, y, (GetPixel(x, y) & 0x00FFFFFFu) | (colour & 0xFF000000u)); break;
    default: break;
    }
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

void CGvSurface::ScanNeighbourRow(int ny, int left, int right, int row, const FillSeed& popped, std::uint32_t seed,
                                  int tolerance)
{
    bool looking = true;
    for (int x = left; x <= right; ++x) {
        if (looking) {
            if (MatchesSeed(x, ny, seed, tolerance)) {
                looking = false;
                const bool parentRun = ny == popped.parentRow && x >= popped.parentLeft && x <= popped.parentRight;
                if (!parentRun && !PushSeed(FillSeed { x, ny, left, right, row, 1 })) {
                    m_fillAborted = true;  // out of memory: abandon the fill
                    return;
                }
            }
        } else if (!MatchesSeed(x, ny, seed, tolerance)) {
            looking = true;
        }
    }
}

void CGvSurface::FloodFill(int x, int y, int tolerance)
{
    if (m_viewCoords == 1)
        ViewToImage(&x, &y, 0);
    if (!m_clip.Contains(x, y))
        return;
    const std::uint32_t seed = GetPixel(x, y);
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
        PushSeed(FillSeed { x, y, 0, 0, kNoParent, 1 });
        while (m_fillTop >= 0 && !m_fillAborted) {
            const FillSeed entry = m_fillStack[m_fillTop];
            if (!entry.live) {
                --m_fillTop;
                continue;
            }
            int left = entry.x + 1;
            for (int px = entry.x; px >= m_clip.left && MatchesSeed(px, entry.y, seed, tolerance); --px) {
                FillPixel(px, entry.y);
                left = px;
            }
            int right = entry.x;
            for (int px = entry.x + 1; px <= m_clip.right - 1 && MatchesSeed(px, entry.y, seed, tolerance); ++px) {
                FillPixel(px, entry.y);
                right = px;
            }
            --m_fillTop;
            if (entry.y < m_clip.bottom - 1)
                ScanNeighbourRow(entry.y + 1, left, right, entry.y, entry, seed, tolerance);
            if (!m_fillAborted && entry.y > m_clip.top)
                ScanNeighbourRow(entry.y - 1, left, right, entry.y, entry, seed, tolerance);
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
void CGvSurface::AddDirty(const CGvRect& rect) { m_dirty.Union(rect); }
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
