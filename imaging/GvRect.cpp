/*
 * Keeps a rectangle whose right and bottom edges lie just outside it, and marks the empty state by
 * storing kEmpty in all four fields. Points can be gathered into a bounding box, which can then be
 * clipped, tested or scaled. The operations check for the empty state first, because kEmpty must
 * not enter the edge arithmetic as a coordinate.
 */
#include "imaging/GvRect.h"

#include <algorithm>

CGvRect::CGvRect() = default;

CGvRect::CGvRect(int l, int t, int r, int b)
{
    Set(l, t, r, b);
}

CGvRect::CGvRect(const CGvRect& other)
    : CGvLibBase(other)
    , left(other.left)
    , top(other.top)
    , right(other.right)
    , bottom(other.bottom)
{
}

CGvRect& CGvRect::operator=(const CGvRect& other)
{
    Set(other);
    return *this;
}

CGvRect::~CGvRect() = default;

void CGvRect::Set(int l, int t, int r, int b)
{
    // Only reversed edges become empty; equal ones are stored as given, though such a rectangle
    // contains no point.
    if (r < l || b < t) {
        SetEmpty();
        return;
    }
    left = l;
    top = t;
    right = r;
    bottom = b;
}

void CGvRect::Set(const CGvRect& other)
{
    left = other.left;
    top = other.top;
    right = other.right;
    bottom = other.bottom;
}

CGvRect& CGvRect::CopyFrom(const CGvRect& other)
{
    Set(other);
    return *this;
}

void CGvRect::CopyTo(CGvRect& target) const
{
    target.Set(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom));
}

void CGvRect::SetEmpty()
{
    left = top = right = bottom = kEmpty;
}

bool CGvRect::Contains(int x, int y) const
{
    return !IsEmpty() && left <= x && x < right && top <= y && y < bottom;
}

void CGvRect::AddPoint(int x, int y)
{
    // kEmpty as a coordinate would read as the empty mark.
    if (x == kEmpty)
        return;
    // Adding (3, 7) to an empty rectangle gives 3, 7, 4, 8; adding (10, 5) then gives 3, 5, 11, 8.
    if (IsEmpty()) {
        left = x;
        top = y;
        right = x + 1;
        bottom = y + 1;
        return;
    }
    if (x < left)
        left = x;
    else if (x >= right)
        right = x + 1;
    if (y < top)
        top = y;
    else if (y >= bottom)
        bottom = y + 1;
}

void CGvRect::Union(const CGvRect& other)
{
    Union(other.left, other.top, other.right, other.bottom);
}

void CGvRect::Intersect(int l, int t, int r, int b)
{
    // An empty argument sets no limit and leaves the rectangle unchanged.
    if (IsEmpty() || l == kEmpty)
        return;
    left = std::max<std::int32_t>(left, l);
    top = std::max<std::int32_t>(top, t);
    right = std::min<std::int32_t>(right, r);
    bottom = std::min<std::int32_t>(bottom, b);
    if (right < left || bottom < top)
        SetEmpty();
}

void CGvRect::Intersect(const CGvRect& other)
{
    Intersect(other.left, other.top, other.right, other.bottom);
}

void CGvRect::FitAspect(int width, int height)
{
    const int w = right - left, h = bottom - top;
    if (IsEmpty() || w <= 0 || h <= 0)
        return;  // nothing to scale
    // The smaller ratio makes both sides fit, enlarging too if there is room; left and top stay
    // put. For 200 x 100 into 100 x 100 the scale is 0.5, giving 100 x 50.
    const double scale = std::min(static_cast<double>(width) / w, static_cast<double>(height) / h);
    right = static_cast<std::int32_t>(left + w * scale);
    bottom = static_cast<std::int32_t>(top + h * scale);
}
