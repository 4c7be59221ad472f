// Brush settings and the coverage stamp. The round nib is the midpoint walk as
// the pens have always drawn it (odd sizes leave their last column empty, even
// sizes are narrower at the top): strokes on stored cards depend on that shape.
#include "imaging/GvBrush.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The in-class defaults supply the settings, so this yields a 1 x 1 stamp holding 255.
CGvBrush::CGvBrush()
{
    BuildStamp();
}

CGvBrush::CGvBrush(int size, std::uint32_t colour, int mode, int shape, BYTE softEdge)
    : m_size(size)
    , m_mode(mode)
    , m_shape(shape)
    , m_colour(colour)
    , m_softEdge(softEdge)
{
    BuildStamp();
}

// m_stamp starts null through its initialiser, so the rebuild inside CopyFrom has no earlier block
// to release.
CGvBrush::CGvBrush(const CGvBrush& other)
    : CGvLibBase(other)
{
    CopyFrom(other);
}

CGvBrush& CGvBrush::operator=(const CGvBrush& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

// The virtual base outlives this body, so its Free can still be called here.
CGvBrush::~CGvBrush()
{
    Free(m_stamp);
}

void CGvBrush::CopyFrom(const CGvBrush& other)
{
    if (this == &other)
        return;
    m_size = other.m_size;
    m_mode = other.m_mode;
    m_shape = other.m_shape;
    m_colour = other.m_colour;
    m_alpha = other.m_alpha;
    m_softEdge = other.m_softEdge;
    m_innerRadius = other.m_innerRadius;
    m_falloff = other.m_falloff;
    m_linkAlpha = other.m_linkAlpha;
    // The stamp pointer is not taken over: each brush builds and owns its own block, so neither
    // destructor frees the other's.
    BuildStamp();
}

int CGvBrush::SetSize(int size)
{
    if (size < 1 || size > 256)
        return -1;
    const int old = m_size;
    m_size = size;
    BuildStamp();
    return old;
}

std::uint32_t CGvBrush::SetColour(std::uint32_t colour)
{
    const std::uint32_t old = m_colour;
    m_colour = colour;
    // Only the value 1 links. The colour's top byte then becomes the alpha, and the stamp must
    // follow because its values are scaled by alpha.
    if (m_linkAlpha == 1) {
        m_alpha = static_cast<int>(colour >> 24);
        BuildStamp();
    }
    return old;
}

int CGvBrush::SetMode(int mode)
{
    const int old = m_mode;
    m_mode = mode;
    return old;
}

int CGvBrush::SetShape(int shape)
{
    const int old = m_shape;
    m_shape = shape;
    BuildStamp();
    return old;
}

int CGvBrush::SetAlpha(int alpha)
{
    if (alpha < 0 || alpha > 255)
        return -1;
    const int old = m_alpha;
    m_alpha = alpha;
    if (m_linkAlpha == 1)
        m_colour = (m_colour & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha) << 24);
    BuildStamp();
    return old;
}

int CGvBrush::SetSoftEdge(BYTE softEdge)
{
    const int old = m_softEdge;
    m_softEdge = softEdge;
    BuildStamp();
    return old;
}

int CGvBrush::SetInnerRadius(int percent)
{
    if (percent < 0 || percent > 100)
        return -1;
    const int old = m_innerRadius;
    m_innerRadius = percent;
    BuildStamp();
    return old;
}

int CGvBrush::SetFalloff(int percent)
{
    if (percent < 0 || percent > 100)
        return -1;
    const int old = m_falloff;
    m_falloff = percent;
    BuildStamp();
    return old;
}

// Linking lets the current alpha win over the colour: alpha 128 turns 0xFF102030 into 0x80102030.
// The alpha itself does not change, so the stamp stays valid.
int CGvBrush::SetLinkAlpha(BYTE linkAlpha)
{
    const int old = m_linkAlpha;
    m_linkAlpha = linkAlpha;
    if (linkAlpha == 1)
        m_colour = (m_colour & 0x00FFFFFFu) | (static_cast<std::uint32_t>(m_alpha & 0xFF) << 24);
    return old;
}

int CGvBrush::Coverage(double d) const
{
    const int a = m_alpha;
    double v = a;
    if (m_softEdge) {
        const int half = m_size / 2;
        const double inner = m_innerRadius * half / 100.0;
        if (d > inner) {
            // An inner radius of 100 percent leaves no ramp, and the division below would be by
            // zero.
            if (half - inner == 0) {
                v = 0;
            } else {
                const int low = (100 - m_falloff) * a / 100;
                v = a - (a - low) * (d - inner) / (half - inner);
            }
        }
        // A floor near the centre, halving with each whole step, keeps small soft nibs visible: at
        // size 3 with the default radius and falloff, d = 1 ramps down to 0 but is raised to 255 /
        // 4, stored as 63.
        if (d < 7) {
            const int k = static_cast<int>(d);
            v = std::max(v, a / static_cast<double>(1 << (k + 1)));
        }
    }
    if (v < 0)
        return 0;
    if (v > 255)
        return 255;
    return static_cast<int>(v);
}

// Clamping matters for even sizes, where the round walk reaches row 2 * half, one past the end.
// The distance is taken after clamping, so a cell visited twice gets the same value.
void CGvBrush::SetCell(int i, int j)
{
    const int last = m_size - 1;
    i = std::clamp(i, 0, last);
    j = std::clamp(j, 0, last);
    const int half = m_size / 2;
    const int dx = std::abs(i - half), dy = std::abs(j - half);
    const double d = dx && dy ? std::sqrt(static_cast<double>(dx * dx + dy * dy)) : dx + dy;
    m_stamp[j * m_size + i] = static_cast<BYTE>(Coverage(d));
}

void CGvBrush::BuildStamp()
{
    FillStamp();
    // The smallest box holding every non-zero value, so dabs skip the empty
    // rows and columns; empty (0, 0, 0, 0) when nothing is painted.
    m_liveLeft = m_liveTop = m_liveRight = m_liveBottom = 0;
    if (!m_stamp)
        return;
    const int s = m_size;
    // The box starts inside out, so a stamp of zeros (alpha 0, say) fails the `right > left` test
    // and keeps the empty box.
    int left = s, top = s, right = 0, bottom = 0;
    for (int j = 0; j < s; ++j)
        for (int i = 0; i < s; ++i)
            if (m_stamp[j * s + i] != 0) {
                left = std::min(left, i);
                right = std::max(right, i + 1);
                top = std::min(top, j);
                bottom = std::max(bottom, j + 1);
            }
    if (right > left) {
        m_liveLeft = left;
        m_liveTop = top;
        m_liveRight = right;
        m_liveBottom = bottom;
    }
}

void CGvBrush::FillStamp()
{
    Free(m_stamp);
    m_stamp = nullptr;
    if (m_size < 1)
        return;
    if (m_size == 1) {
        m_stamp = static_cast<BYTE*>(Alloc(1, 0));
        if (m_stamp)
            m_stamp[0] = static_cast<BYTE>(m_alpha & 0xFF);
        return;
    }
    const int s = m_size;
    // The diagonal and round nibs write only some cells; those they skip must already be zero to
    // count as unpainted.
    m_stamp = static_cast<BYTE*>(Alloc(s * s, 1));
    if (!m_stamp)
        return;  // painting skips a brush without a stamp
    const int half = s / 2;
    if (m_shape == GV_NIB_SQUARE) {
        for (int j = 0; j < s; ++j)
            for (int i = 0; i < s; ++i)
                m_stamp[j * s + i] = static_cast<BYTE>(Coverage(std::max(std::abs(i - half), std::abs(j - half))));
    } else if (m_shape == GV_NIB_DIAGONAL) {
        // One cell per column, from the bottom left corner to the top right.
        for (int i = 0; i < s; ++i) {
            const int j = s - 1 - i;
            m_stamp[j * s + i] = static_cast<BYTE>(Coverage(std::max(std::abs(i - half), std::abs(j - half))));
        }
    } else {
        const int c = half;
        int x = c, y = 0, err = c;
        // Each pass fills mirrored row spans for one octant step. Size 5 has c = 2 and paints
        // columns 0-3 on rows 1-3 and columns 1-2 on rows 0 and 4, so the live box is (0, 0, 4,
        // 5).
        while (x >= y) {
            for (int col = c - x; col < c + x; ++col) {
                SetCell(col, c + y);
                SetCell(col, c - y);
            }
            for (int col = c - y; col < c + y; ++col) {
                SetCell(col, c + x);
                SetCell(col, c - x);
            }
            // The running error equals c*c - x*(x - 1) - y*y for the y just drawn, so x steps
            // inwards once that turns negative, without any multiplication of squares.
            err -= 2 * y + 1;
            if (err < 0) {
                --x;
                err += 2 * x;
            }
            ++y;
        }
    }
}
