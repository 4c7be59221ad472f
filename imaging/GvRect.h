// The imaging library's rectangle: right and bottom exclusive, with an explicit
// empty state (0x80000000 in the left field) distinct from any zero-sized area,
// so "nothing changed" and "no limit" can be told apart. Union treats an empty
// operand as neutral, intersection treats it as "no limit".
#pragma once

#include <cstdint>

#include "imaging/GvLibBase.h"

class CGvRect : public virtual CGvLibBase {
public:
    static constexpr std::int32_t kEmpty = INT32_MIN;

    CGvRect();
    CGvRect(int left, int top, int right, int bottom);
    CGvRect(const CGvRect& other);
    CGvRect& operator=(const CGvRect& other);
    ~CGvRect() override;

    // Becomes empty (all four fields 0x80000000) when right < left or bottom < top.
    void Set(int left, int top, int right, int bottom);
    void Set(const CGvRect& other);  // copies the fields as they are
    CGvRect& CopyFrom(const CGvRect& other);
    void CopyTo(CGvRect& target) const;
    void SetEmpty();
    bool IsEmpty() const { return left == kEmpty; }
    bool Contains(int x, int y) const;
    void AddPoint(int x, int y);
    void Union(int l, int t, int r, int b)  // inline: every dab unites its box
    {
        if (l == kEmpty)
            return;
        if (IsEmpty()) {
            left = l;
            top = t;
            right = r;
            bottom = b;
            return;
        }
        left = l < left ? l : left;
        top = t < top ? t : top;
        right = r > right ? r : right;
        bottom = b > bottom ? b : bottom;
    }
    void Union(const CGvRect& other);
    void Intersect(int left, int top, int right, int bottom);
    void Intersect(const CGvRect& other);
    // Keeps left and top and scales the size to fit (width, height), proportions kept.
    void FitAspect(int width, int height);

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }

    std::int32_t left { kEmpty };
    std::int32_t top { kEmpty };
    std::int32_t right { kEmpty };
    std::int32_t bottom { kEmpty };
};
