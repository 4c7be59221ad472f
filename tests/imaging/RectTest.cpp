/*
 * Pins down the arithmetic of CGvRect, whose right and bottom edges lie just outside the area. A
 * rectangle is empty when its sides are crossed over or its left is kEmpty, while one of zero
 * width or height is not empty; union and intersection build on that difference.
 */
#include <gtest/gtest.h>

#include "imaging/GvRect.h"

namespace {
::testing::AssertionResult Is(const CGvRect& r, int l, int t, int rr, int b)
{
    // Compares the raw fields, so an empty rectangle matches only if all four hold the expected
    // values.
    if (r.left == l && r.top == t && r.right == rr && r.bottom == b)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom
                                         << ")";
}
constexpr int E = CGvRect::kEmpty;
}  // namespace

TEST(Rect, EmptyRuleOnSet)
{
    CGvRect r;
    EXPECT_TRUE(r.IsEmpty());
    r.Set(5, 5, 4, 10);
    EXPECT_TRUE(Is(r, E, E, E, E));  // all four fields, so nothing stale reaches a file
    r.Set(5, 5, 5, 10);
    EXPECT_FALSE(r.IsEmpty());
    r.Set(1, 9, 4, 8);
    EXPECT_TRUE(r.IsEmpty());
    CGvRect odd;
    // The left field alone holding kEmpty is enough to make the rectangle empty, even with the
    // other three in order.
    odd.left = E;
    odd.top = 1;
    odd.right = 2;
    odd.bottom = 3;
    EXPECT_TRUE(odd.IsEmpty());
    EXPECT_FALSE(odd.Contains(1, 2));
    CGvRect copy;
    odd.CopyTo(copy);  // with the empty rule: right >= left and bottom >= top, so fields kept
    EXPECT_TRUE(copy.IsEmpty());
}

TEST(Rect, Intersect)
{
    struct Case {
        int l, t, r, b;
        int el, et, er, eb;
    };
    const Case cases[] = {
        { 10, 0, 20, 10, 10, 0, 10, 10 },   // touching: zero width, not empty
        { 11, 0, 20, 10, E, E, E, E },      // disjoint
        { 2, 3, 5, 20, 2, 3, 5, 10 },
        { -5, -5, 100, 100, 0, 0, 10, 10 },
    };
    for (const Case& c : cases) {
        CGvRect r(0, 0, 10, 10);
        r.Intersect(c.l, c.t, c.r, c.b);
        EXPECT_TRUE(Is(r, c.el, c.et, c.er, c.eb)) << c.l << "," << c.t;
    }
    CGvRect r(0, 0, 10, 10);
    r.Intersect(CGvRect());  // empty operand: no limit
    EXPECT_TRUE(Is(r, 0, 0, 10, 10));
    CGvRect empty;
    empty.Intersect(r);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(Rect, UnionAndAddPoint)
{
    CGvRect r;
    r.Union(3, 4, 5, 6);
    EXPECT_TRUE(Is(r, 3, 4, 5, 6));
    CGvRect one(0, 0, 1, 1);
    one.Union(CGvRect());
    EXPECT_TRUE(Is(one, 0, 0, 1, 1));
    // A rectangle of zero size is not empty, so it stretches the union to (3, 3), whereas the
    // empty one before it changed nothing.
    one.Union(CGvRect(3, 3, 3, 3));
    EXPECT_TRUE(Is(one, 0, 0, 3, 3));
    CGvRect degenerate;
    degenerate.Union(CGvRect(3, 3, 3, 3));
    EXPECT_TRUE(Is(degenerate, 3, 3, 3, 3));

    CGvRect p;
    // A point covers one pixel, so (3, 4) gives right 4 and bottom 5.
    p.AddPoint(3, 4);
    EXPECT_TRUE(Is(p, 3, 4, 4, 5));
    p.AddPoint(1, 9);
    EXPECT_TRUE(Is(p, 1, 4, 4, 10));
    p.AddPoint(E, 100);  // no point
    EXPECT_TRUE(Is(p, 1, 4, 4, 10));
    p.AddPoint(7, 0);
    EXPECT_TRUE(Is(p, 1, 0, 8, 10));
}

TEST(Rect, ContainsIsHalfOpen)
{
    CGvRect r(0, 0, 10, 10);
    EXPECT_TRUE(r.Contains(0, 0));
    EXPECT_TRUE(r.Contains(9, 9));
    EXPECT_FALSE(r.Contains(10, 5));
    EXPECT_FALSE(r.Contains(5, 10));
    EXPECT_FALSE(r.Contains(-1, 0));
    EXPECT_FALSE(CGvRect().Contains(0, 0));
}

TEST(Rect, FitAspectKeepsProportions)
{
    CGvRect r(10, 20, 110, 70);  // 100 x 50
    // The tighter ratio wins: 40 / 100 = 0.4 against 40 / 50 = 0.8. The result is 40 x 20 with the
    // top left corner kept.
    r.FitAspect(40, 40);
    EXPECT_TRUE(Is(r, 10, 20, 50, 40));
    CGvRect zero(0, 0, 0, 5);
    zero.FitAspect(10, 10);  // nothing to scale, no division by zero
    EXPECT_TRUE(Is(zero, 0, 0, 0, 5));
}
