/*
 * Pins down the stamp that CGvBrush builds, a square of size by size coverage bytes stored row by
 * row, and the per-pixel record that CGvStrokeGrid keeps during a stroke. The brush tests call
 * setters in varying order and read the stamp straight afterwards, so each setter has to leave the
 * stamp up to date. Expected stamps are given as drawings, row counts or single cells. The grid
 * test walks through Begin, Record, Get and End and compares the library's block count before and
 * after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "imaging/GvBrush.h"
#include "imaging/GvStrokeGrid.h"

namespace {
// Any non-zero cell becomes an X, so this compares outlines and not coverage values.
std::string StampArt(const CGvBrush& brush)
{
    std::string out;
    const int s = brush.GetSize();
    for (int j = 0; j < s; ++j) {
        for (int i = 0; i < s; ++i)
            out += brush.GetStamp()[j * s + i] ? 'X' : '.';
        out += '\n';
    }
    return out;
}

// Counts painted cells per row, top row first. It suits stamps too large to draw, but does not
// notice a row shifted sideways.
std::vector<int> RowCounts(const CGvBrush& brush)
{
    std::vector<int> counts;
    const int s = brush.GetSize();
    for (int j = 0; j < s; ++j) {
        int n = 0;
        for (int i = 0; i < s; ++i)
            n += brush.GetStamp()[j * s + i] != 0;
        counts.push_back(n);
    }
    return counts;
}

// i is the column and j the row, both from 0 to size - 1; nothing here checks them.
int Cell(const CGvBrush& brush, int i, int j)
{
    return brush.GetStamp()[j * brush.GetSize() + i];
}
}  // namespace

TEST(Brush, Defaults)
{
    // A brush must have a usable one-cell stamp before any setter is called.
    CGvBrush brush;
    EXPECT_EQ(brush.GetSize(), 1);
    EXPECT_EQ(brush.GetMode(), GV_BRUSH_BLEND);
    EXPECT_EQ(brush.GetColour(), 0xFF000000u);
    EXPECT_EQ(brush.GetAlpha(), 255);
    ASSERT_NE(brush.GetStamp(), nullptr);
    EXPECT_EQ(brush.GetStamp()[0], 255);
}

TEST(Brush, StampShapes)
{
    // A null drawing means the stamp is compared with that of a brush left at its default shape.
    struct Case {
        int size;
        int shape;
        const char* art;
    };
    // The round nib is the midpoint walk: odd sizes leave the last column empty,
    // even sizes are narrower at the top than at the bottom.
    const Case cases[] = {
        { 2, GV_NIB_ROUND, "XX\nXX\n" },
        { 3, GV_NIB_ROUND, "XX.\nXX.\nXX.\n" },
        { 4, GV_NIB_ROUND, ".XX.\nXXXX\nXXXX\nXXXX\n" },
        { 5, GV_NIB_ROUND, ".XX..\nXXXX.\nXXXX.\nXXXX.\n.XX..\n" },
        { 7, 9, nullptr },  // any other shape is round
        { 3, GV_NIB_SQUARE, "XXX\nXXX\nXXX\n" },
        { 4, GV_NIB_DIAGONAL, "...X\n..X.\n.X..\nX...\n" },
    };
    for (const Case& c : cases) {
        CGvBrush brush;
        brush.SetShape(c.shape);
        brush.SetSize(c.size);
        if (c.art) {
            EXPECT_EQ(StampArt(brush), c.art) << c.size << " shape " << c.shape;
        } else {
            CGvBrush round;
            round.SetSize(c.size);
            EXPECT_EQ(StampArt(brush), StampArt(round));
        }
    }
    CGvBrush eight;
    eight.SetSize(8);
    EXPECT_EQ(RowCounts(eight), (std::vector<int> { 4, 6, 8, 8, 8, 8, 8, 6 }));
    CGvBrush sixteen;
    sixteen.SetSize(16);
    EXPECT_EQ(RowCounts(sixteen), (std::vector<int> { 4, 8, 10, 12, 14, 14, 16, 16, 16, 16, 16, 14, 14, 12, 10, 8 }));
}

TEST(Brush, HardEdgeCellsHoldTheAlpha)
{
    // A hard edge has two values only: 0 outside the nib and the alpha, here 200, inside it.
    CGvBrush square;
    square.SetShape(GV_NIB_SQUARE);
    square.SetSize(5);
    square.SetAlpha(200);
    for (int k = 0; k < 25; ++k)
        EXPECT_EQ(square.GetStamp()[k], 200);
    CGvBrush round;
    round.SetSize(5);
    round.SetAlpha(200);
    EXPECT_EQ(Cell(round, 0, 0), 0);
    EXPECT_EQ(Cell(round, 4, 4), 0);
    EXPECT_EQ(Cell(round, 2, 2), 200);
    EXPECT_EQ(Cell(round, 0, 2), 200);
}

// With a single cell there is no room for an outline or a fade, so shape and soft edge must not
// lower the value.
TEST(Brush, SizeOneIsTheAlphaWhateverTheShape)
{
    for (int shape : { GV_NIB_ROUND, GV_NIB_SQUARE, GV_NIB_DIAGONAL }) {
        CGvBrush brush;
        brush.SetShape(shape);
        brush.SetSoftEdge(1);
        brush.SetAlpha(77);
        EXPECT_EQ(brush.GetStamp()[0], 77);
    }
}

TEST(Brush, SoftEdge)
{
    // Distance is measured from cell (8, 8), which is size / 2 on both axes. At distance 7 the
    // fade gives 255 * (8 - 7) / 5.6 = 45.5, and the fraction is dropped.
    CGvBrush brush;
    brush.SetShape(GV_NIB_SQUARE);
    brush.SetSize(16);
    brush.SetSoftEdge(1);
    // inner radius 30 % of 8 = 2.4; falls linearly to 0 at distance 8.
    EXPECT_EQ(Cell(brush, 8, 8), 255);
    EXPECT_EQ(Cell(brush, 10, 8), 255);  // d 2
    EXPECT_EQ(Cell(brush, 11, 8), 227);  // d 3: 255 - 255 * 0.6 / 5.6
    EXPECT_EQ(Cell(brush, 1, 8), 45);    // d 7
    EXPECT_EQ(Cell(brush, 0, 8), 0);     // d 8
    EXPECT_EQ(Cell(brush, 0, 0), 0);

    // Even the corners, further than 8 from the centre, now hold the full alpha.
    brush.SetFalloff(0);  // no fade at all
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(brush.GetStamp()[k], 255) << k;

    // Centre floor: within distance 2 at least A/8, within 1 at least A/4.
    CGvBrush small;
    small.SetShape(GV_NIB_SQUARE);
    small.SetSize(4);
    small.SetSoftEdge(1);
    // With no inner radius the fade starts at the centre. Cell (1, 2) is at distance 1 of 2, so it
    // gets 127, above its floor of 63. Cell (0, 0) lies about 2.8 away, where the fade has reached
    // 0, so its 31 is the floor 255 / 8.
    small.SetInnerRadius(0);
    EXPECT_EQ(Cell(small, 2, 2), 255);
    EXPECT_EQ(Cell(small, 1, 2), 127);
    EXPECT_EQ(Cell(small, 0, 0), 31);
}

TEST(Brush, SettersCheckTheirRange)
{
    // A refused value returns -1 and leaves the setting alone. An accepted one returns the
    // previous setting: SetSize(256) gives 1, and SetInnerRadius(100) gives the default 30, which
    // also shows that the refused 101 was not stored.
    CGvBrush brush;
    EXPECT_EQ(brush.SetSize(0), -1);
    EXPECT_EQ(brush.SetSize(257), -1);
    EXPECT_EQ(brush.GetSize(), 1);
    EXPECT_EQ(brush.SetSize(256), 1);
    EXPECT_EQ(brush.GetSize(), 256);
    EXPECT_EQ(brush.SetAlpha(-1), -1);
    EXPECT_EQ(brush.SetAlpha(256), -1);
    EXPECT_EQ(brush.SetAlpha(255), 255);
    EXPECT_EQ(brush.SetInnerRadius(101), -1);
    EXPECT_EQ(brush.SetFalloff(101), -1);
    EXPECT_EQ(brush.SetInnerRadius(100), 30);
    EXPECT_EQ(brush.SetFalloff(0), 100);
    EXPECT_EQ(brush.SetMode(GV_BRUSH_INVERT), GV_BRUSH_BLEND);
}

TEST(Brush, LinkedAlphaFollowsTheColour)
{
    CGvBrush brush;
    brush.SetSize(3);
    // The link is on by default, so the colour's top byte 0x80 becomes alpha 128 and the stamp is
    // rebuilt with it.
    brush.SetColour(0x80123456u);
    EXPECT_EQ(brush.GetAlpha(), 128);
    EXPECT_EQ(Cell(brush, 1, 1), 128);
    brush.SetColour(0xFF00FF00u);  // unsigned shift: 255, never -1
    EXPECT_EQ(brush.GetAlpha(), 255);
    EXPECT_EQ(Cell(brush, 1, 1), 255);

    // Unlinked, the two go their own ways: the top byte 0x10 does not reach the alpha, and the new
    // alpha 100 does not reach the colour.
    brush.SetLinkAlpha(0);
    brush.SetColour(0x10000000u);
    EXPECT_EQ(brush.GetAlpha(), 255);
    EXPECT_EQ(Cell(brush, 1, 1), 255);
    brush.SetAlpha(100);
    EXPECT_EQ(brush.GetColour(), 0x10000000u);

    CGvBrush green;
    green.SetLinkAlpha(0);
    green.SetAlpha(100);
    green.SetColour(0xFF00FF00u);
    // Linking again copies the alpha into the colour, not the other way round: 100 is 0x64 and
    // replaces the 0xFF.
    green.SetLinkAlpha(1);
    EXPECT_EQ(green.GetColour(), 0x6400FF00u);
}

TEST(Brush, CopiesOwnTheirStamp)
{
    CGvBrush a;
    a.SetSize(6);
    a.SetShape(GV_NIB_SQUARE);
    a.SetAlpha(90);
    CGvBrush b(a);
    EXPECT_NE(a.GetStamp(), b.GetStamp());
    EXPECT_EQ(StampArt(a), StampArt(b));
    EXPECT_EQ(Cell(b, 0, 0), 90);
    CGvBrush c;
    c.CopyFrom(a);
    // Changing the source after the copy would show up in `c` if the two shared one stamp.
    a.SetSize(2);
    EXPECT_EQ(c.GetSize(), 6);
    EXPECT_EQ(Cell(c, 5, 5), 90);
}

// Dabs paint only inside the live box: it must hold every non-zero value, and an
// empty stamp (alpha 0) has an empty box.
TEST(Brush, LiveBoxHoldsEveryPaintedCell)
{
    for (int shape : { GV_NIB_ROUND, GV_NIB_SQUARE, GV_NIB_DIAGONAL })
        for (int size : { 1, 2, 3, 4, 5, 9, 16 })
            for (int alpha : { 0, 255 }) {
                CGvBrush brush;
                brush.SetShape(shape);
                brush.SetSize(size);
                brush.SetAlpha(alpha);
                // Starts as an inside-out box that the first painted cell turns into a real one.
                // Right and bottom are exclusive, hence the + 1 below.
                int left = size, top = size, right = 0, bottom = 0;
                for (int j = 0; j < size; ++j)
                    for (int i = 0; i < size; ++i)
                        if (Cell(brush, i, j)) {
                            left = std::min(left, i), top = std::min(top, j);
                            right = std::max(right, i + 1), bottom = std::max(bottom, j + 1);
                        }
                // With no painted cell the scan leaves right at 0. The brush need only report a
                // box without width; its exact numbers are left open.
                if (alpha == 0) {
                    EXPECT_EQ(right, 0);
                    EXPECT_GE(brush.LiveLeft(), brush.LiveRight());
                } else {
                    EXPECT_EQ(brush.LiveLeft(), left) << shape << " " << size;
                    EXPECT_EQ(brush.LiveTop(), top) << shape << " " << size;
                    EXPECT_EQ(brush.LiveRight(), right) << shape << " " << size;
                    EXPECT_EQ(brush.LiveBottom(), bottom) << shape << " " << size;
                }
            }
}

TEST(StrokeGrid, RecordsOnlyInsideAndWhileActive)
{
    // Taken before any tile exists, as the baseline for the leak check at the end.
    const int blocks = CGvLibBase::GetBlockCount();
    CGvStrokeGrid grid;
    EXPECT_EQ(grid.Record(1, 1, 50, 0x11223344u), 0);
    EXPECT_EQ(grid.Get(1, 1), 0);
    grid.Begin();
    EXPECT_TRUE(grid.IsActive());
    // Preset to a value that must vanish: inside the grid, Get writes colour 0 even where no tile
    // exists, while outside it leaves the variable untouched.
    std::uint32_t colour = 99;
    EXPECT_EQ(grid.Get(5, 5, &colour), 0);
    EXPECT_EQ(colour, 0u);  // tile missing
    EXPECT_EQ(grid.Record(5, 5, 50, 0x11223344u), 0);
    // Record returns the coverage the cell held before, here 50, and replaces both values.
    // SetCoverage also returns the old coverage but keeps the colour.
    EXPECT_EQ(grid.Record(5, 5, 70, 0x55667788u), 50);
    EXPECT_EQ(grid.Get(5, 5, &colour), 70);
    EXPECT_EQ(colour, 0x55667788u);
    EXPECT_EQ(grid.SetCoverage(5, 5, 90), 70);
    EXPECT_EQ(grid.Get(5, 5, &colour), 90);
    EXPECT_EQ(colour, 0x55667788u);
    EXPECT_EQ(grid.SetCoverage(300, 7, 9), 0);  // fresh tile: colour 0
    EXPECT_EQ(grid.Get(300, 7, &colour), 9);
    EXPECT_EQ(colour, 0u);

    // Valid coordinates run from 0 to 16383 on both axes; these four points lie one step beyond
    // each edge.
    for (auto [x, y] : { std::pair { -1, 0 }, { 0, -1 }, { 16384, 0 }, { 0, 16384 } }) {
        colour = 42;
        EXPECT_EQ(grid.Record(x, y, 10, 1), 0);
        EXPECT_EQ(grid.Get(x, y, &colour), 0);
        EXPECT_EQ(colour, 42u) << "nothing written outside";
    }
    EXPECT_EQ(grid.Record(16383, 16383, 10, 1), 0);
    EXPECT_EQ(grid.Get(16383, 16383), 10);

    grid.Begin();  // a new stroke forgets the old one
    EXPECT_EQ(grid.Get(5, 5), 0);
    grid.End();
    EXPECT_FALSE(grid.IsActive());
    // The grid is still alive here, so the tiles must be gone by the time End returns and not just
    // after the destructor.
    EXPECT_EQ(CGvLibBase::GetBlockCount(), blocks);  // every tile freed
}
