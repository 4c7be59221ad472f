// CTextBlock::AntiAlias: the glyph outline is drawn with hard stair steps; this
// keeps the ink as drawn and gives the empty pixels beside each step a linear
// ramp whose length follows the step, capped in proportion to the font. One
// scan, bottom row first, looks only at the ends of horizontal runs, so the cost
// follows the length of the outline. Walks read the input only and every write
// goes to a pixel that is empty in the input.
#include <algorithm>
#include <cstring>

#include "textfx/TextBlock.h"

namespace {

class EdgeSmoother {
public:
    EdgeSmoother(const CByteBitmap& in, CByteBitmap& out, int offset, const TEXTMETRICA& metrics)
        : m_in(in)
        , m_out(out)
        , m_offset(offset)
        , m_w(in.Width())
        , m_h(in.Height())
        , m_height(metrics.tmHeight)
        , m_max_width(metrics.tmMaxCharWidth)
    {
    }

    void Run()
    {
        if (CTextBlock::PlainRoute()) {
            RunPlain();
            return;
        }
        // The output starts empty, so copying the ink is copying the rows.
        int columns = std::min(m_w, m_out.Width() - m_offset);
        for (int y = 0; y < m_h && y + m_offset < m_out.Height() && columns > 0; ++y)
            std::memcpy(m_out.Row(y + m_offset) + m_offset, m_in.Row(y), columns);
        for (int y = 0; y < m_h; ++y) {
            const std::uint8_t* row = m_in.Row(y);
            int x = 0;
            while (true) {
                x = NextInk(row, x);
                if (x >= m_w)
                    break;
                if (x > 0)
                    RunStart(x, y);
                x = NextEmpty(row, x);
                if (x >= m_w)
                    break;
                RunEnd(x, y);
            }
        }
    }

    // The loops as first written: the reference of Run.
    void RunPlain()
    {
        // The ink, copied as drawn (the input lies inside the output at the offset).
        int columns = std::min(m_w, m_out.Width() - m_offset);
        for (int y = 0; y < m_h && y + m_offset < m_out.Height(); ++y) {
            const std::uint8_t* src = m_in.Row(y);
            std::uint8_t* dst = m_out.Row(y + m_offset) + m_offset;
            for (int x = 0; x < columns; ++x)
                if (src[x])
                    dst[x] = src[x];
        }
        for (int y = 0; y < m_h; ++y) {
            const std::uint8_t* row = m_in.Row(y);
            bool inRun = false;
            for (int x = 0; x < m_w; ++x) {
                bool ink = row[x] != 0;
                if (ink && !inRun) {
                    if (x > 0)
                        RunStart(x, y);
                    inRun = true;
                } else if (!ink && inRun) {
                    RunEnd(x, y);
                    inRun = false;
                }
            }
        }
    }

private:
    struct Walk {
        int count { 0 };
        bool closed { false };
    };

    int P(int x, int y) const { return m_in.At(x, y); }

    static std::uint64_t Word(const std::uint8_t* p)
    {
        std::uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }

    // First column from x on that holds ink (m_w when none), eight at a time over empty stretches.
    int NextInk(const std::uint8_t* row, int x) const
    {
        while (x + 8 <= m_w && Word(row + x) == 0)
            x += 8;
        while (x < m_w && row[x] == 0)
            ++x;
        return x;
    }

    // First empty column from x on (m_w when none), eight at a time over inked stretches.
    int NextEmpty(const std::uint8_t* row, int x) const
    {
        constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
        constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
        while (x + 8 <= m_w) {
            std::uint64_t v = Word(row + x);
            if (((v - kOnes) & ~v & kHighs) != 0)
                break;
            x += 8;
        }
        while (x < m_w && row[x] != 0)
            ++x;
        return x;
    }

    // Writes into the output at the input's position; ink of the input stays.
    void Put(int x, int y, int value)
    {
        if (P(x, y) != 0)
            return;
        int ox = x + m_offset;
        int oy = y + m_offset;
        if (ox < 0 || oy < 0 || ox >= m_out.Width() || oy >= m_out.Height())
            return;
        m_out.Row(oy)[ox] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    }

    // Counts pixels from (x, y) stepping (dx, dy) that hold ink that never
    // increases while the neighbour at (px, py) beside each stays empty.
    Walk WalkRun(int x, int y, int dx, int dy, int px, int py) const
    {
        Walk walk;
        int previous = 256;
        int lowest = dy < 0 ? 1 : 0;  // downward walks stop before row 0
        while (x >= 0 && x < m_w && y >= lowest && y < m_h) {
            int v = P(x, y);
            if (v == 0 || v > previous)
                break;
            if (P(x + px, y + py) != 0) {
                walk.closed = true;
                break;
            }
            ++walk.count;
            previous = v;
            x += dx;
            y += dy;
        }
        return walk;
    }

    int CapVertical(Walk walk) const
    {
        int n = walk.closed ? walk.count / 2 : walk.count;
        return n > m_height / 10 ? m_height / 16 : n;
    }

    int CapHorizontal(int count, bool closed) const
    {
        int n = closed ? count / 2 : count;
        return n > m_max_width / 10 ? m_max_width / 16 : n;
    }

    static int RampValue(int k, int n, int edge, int source)
    {
        int d = edge * source / 255;
        return d - k * d / (n + 2);
    }

    // Ramp of n + 1 pixels from (x, y) in steps of (sx, sy); each takes its
    // source value from the pixel at (qx, qy) beside it.
    void Ramp(int x, int y, int sx, int sy, int n, int edge, int qx, int qy)
    {
        for (int k = 1; k <= n + 1; ++k) {
            int px = x + (k - 1) * sx;
            int py = y + (k - 1) * sy;
            Put(px, py, RampValue(k, n, edge, P(px + qx, py + qy)));
        }
    }

    static int Quarter(int a, int b) { return (a + b) >> 2; }

    // Long steps: a smooth ramp from both ends of a straight stretch of l > 4 pixels.
    // Writes beside the stretch of l ink pixels from (x0, y0) in steps of
    // (sx, sy), at the offset (tx, ty), from both of its ends inward.
    void LongStep(int l, int x0, int y0, int sx, int sy, int tx, int ty)
    {
        if (l <= 4)
            return;
        int K = (l - 1) / 2;
        int N = (4 * K + 12) / 3;
        for (int k = 0; k <= K; ++k) {
            int ax = x0 + k * sx, ay = y0 + k * sy;
            Put(ax + tx, ay + ty, (k + 1) * P(ax, ay) / N);
            int bx = x0 + (l - 1 - k) * sx, by = y0 + (l - 1 - k) * sy;
            Put(bx + tx, by + ty, (k + 1) * P(bx, by) / N);
        }
    }

    // Rows from y downward in which column `ink` holds ink and column `empty`
    // is empty; kept when the stretch ends where column `ink` is empty and
    // column `end` holds ink, or at the lowest row a walk may reach.
    int VerticalStretch(int y, int ink, int empty, int end) const
    {
        int l = 0;
        int r = y;
        while (r >= 1 && P(ink, r) != 0 && P(empty, r) == 0) {
            ++l;
            --r;
        }
        if (r < 1)
            return l;
        return P(ink, r) == 0 && P(end, r) != 0 ? l : 0;
    }

    // Columns from x rightward in which row y holds ink and row `empty` is
    // empty; kept when it ends where row y is empty and row `end` holds ink, or
    // at the right edge.
    int HorizontalStretch(int x, int y, int empty, int end) const
    {
        int l = 0;
        int c = x;
        while (c < m_w && P(c, y) != 0 && P(c, empty) == 0) {
            ++l;
            ++c;
        }
        if (c >= m_w)
            return l;
        return P(c, y) == 0 && P(c, end) != 0 ? l : 0;
    }

    void RunStart(int x, int y)
    {
        int F = y + 1 < m_h ? P(x - 1, y + 1) : 0;
        int G = y > 0 ? P(x - 1, y - 1) : 0;
        int here = P(x, y);
        if (G && !F) {
            Walk vertical = WalkRun(x, y + 1, 0, 1, -1, 0);
            Walk horizontal = WalkRun(x - 1, y - 1, -1, 0, 0, 1);
            int nH = std::max(0, horizontal.count - 1);
            if (vertical.count >= 1 && nH == 0)
                Ramp(x - 1, y, 0, 1, CapVertical(vertical), G, 1, 0);
            else if (vertical.count == 0 && nH >= 1)
                Ramp(x - 1, y, -1, 0, CapHorizontal(nH, horizontal.closed), here, 0, -1);
            else
                Put(x - 1, y, Quarter(here, G));
            if (P(x - 2, y - 1) == 0)
                LongStep(VerticalStretch(y - 1, x - 1, x - 2, x), x - 1, y - 1, 0, -1, -1, 0);
            if (y + 1 < m_h && P(x, y + 1) == 0)
                LongStep(HorizontalStretch(x, y, y + 1, y - 1), x, y, 1, 0, 0, 1);
        } else if (F && G) {
            Put(x - 1, y, Quarter(F, G));
        } else if (F && !G) {
            Walk vertical = WalkRun(x, y - 1, 0, -1, -1, 0);
            Walk horizontal = WalkRun(x - 1, y + 1, -1, 0, 0, -1);
            int nH = std::max(0, horizontal.count - 1);
            if (vertical.count >= 1 && nH == 0)
                Ramp(x - 1, y, 0, -1, CapVertical(vertical), F, 1, 0);
            else if (vertical.count == 0 && nH >= 1)
                Ramp(x - 1, y, -1, 0, CapHorizontal(nH, horizontal.closed), here, 0, 1);
            else
                Put(x - 1, y, Quarter(here, F));
            if (y > 0 && P(x, y - 1) == 0)
                LongStep(HorizontalStretch(x, y, y - 1, y + 1), x, y, 1, 0, 0, -1);
        }
    }

    void RunEnd(int x, int y)
    {
        int F = P(x - 1, y);
        int G = y + 1 < m_h ? P(x, y + 1) : 0;
        int B = y > 0 ? P(x, y - 1) : 0;
        if (B && !G) {
            Walk vertical = WalkRun(x - 1, y + 1, 0, 1, 1, 0);
            Walk horizontal = WalkRun(x, y - 1, 1, 0, 0, 1);
            int nH = std::max(0, horizontal.count - 1);
            if (vertical.count >= 1 && nH == 0)
                Ramp(x, y, 0, 1, CapVertical(vertical), B, -1, 0);
            else if (vertical.count == 0 && nH >= 1)
                Ramp(x, y, 1, 0, CapHorizontal(nH, horizontal.closed), F, 0, -1);
            else
                Put(x, y, Quarter(F, B));
            if (P(x + 1, y - 1) == 0)
                LongStep(VerticalStretch(y - 1, x, x + 1, x - 1), x, y - 1, 0, -1, 1, 0);
        } else if (G && B) {
            Put(x, y, Quarter(G, B));
        } else if (G && !B) {
            Walk vertical = WalkRun(x - 1, y - 1, 0, -1, 1, 0);
            Walk horizontal = WalkRun(x, y + 1, 1, 0, 0, -1);
            int nH = std::max(0, horizontal.count - 1);
            if (vertical.count >= 1 && nH == 0)
                Ramp(x, y, 0, -1, CapVertical(vertical), G, -1, 0);
            else if (vertical.count == 0 && nH >= 1)
                Ramp(x, y, 1, 0, CapHorizontal(nH, horizontal.closed), F, 0, 1);
            else
                Put(x, y, Quarter(F, G));
        }
    }

    const CByteBitmap& m_in;
    CByteBitmap& m_out;
    int m_offset;
    int m_w;
    int m_h;
    int m_height;
    int m_max_width;
};

}  // namespace

std::unique_ptr<CByteBitmap> CTextBlock::AntiAlias(const CByteBitmap& pixels, bool boxSized) const
{
    auto out = CByteBitmap::Create(m_settings.font.boxWidth, m_settings.font.boxHeight);
    EdgeSmoother(pixels, *out, boxSized ? 0 : EffectMargin() / 2, m_metrics).Run();
    return out;
}

std::unique_ptr<CByteBitmap> CTextBlock::SmoothGlyph(const CByteBitmap& glyph) const
{
    if (PlainRoute() || !m_drawn || m_drawn->glyph.get() != &glyph)
        return AntiAlias(glyph, false);
    // Smoothed once for the text and its effect copy, which differ only in
    // where the glyph sits in their boxes.
    if (!m_drawn->smoothed) {
        auto bordered = CByteBitmap::Create(glyph.Width() + 2, glyph.Height() + 2);
        EdgeSmoother(glyph, *bordered, 1, m_metrics).Run();
        m_drawn->smoothed = std::move(bordered);
    }
    const CByteBitmap& smoothed = *m_drawn->smoothed;
    auto out = CByteBitmap::Create(m_settings.font.boxWidth, m_settings.font.boxHeight);
    int shift = EffectMargin() / 2 - 1;  // bordered pixel (x, y) lands on (x + shift, y + shift)
    int from = std::max(0, -shift);
    int to = std::min(smoothed.Width(), out->Width() - shift);
    for (int r = std::max(0, -shift); r < smoothed.Height() && r + shift < out->Height(); ++r)
        if (to > from)
            std::memcpy(out->Row(r + shift) + from + shift, smoothed.Row(r) + from, to - from);
    return out;
}
