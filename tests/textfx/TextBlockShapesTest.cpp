/*
 * Checks the shapes that bend text: trapezoid and arch, which warp a finished bitmap, and arc and
 * circle, which place characters along a curve. The warps are tested directly on hand-made
 * bitmaps, where edge positions can be calculated. For the curves a block is rasterised and its
 * ink is broken into connected blobs, whose centres are compared with the geometry of a circle.
 * Later tests run the shapes with extreme parameters and with an imposed box. DumpForEye hands
 * some of the results on under a name but decides nothing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TextfxTestSupport.h"

namespace {

std::unique_ptr<CByteBitmap> Filled(int w, int h)
{
    auto b = CByteBitmap::TryCreate(w, h);
    for (int r = 0; r < h; ++r)
        std::fill_n(b->Row(r), w, 255);
    return b;
}

// Ink rows (counted from the bottom) of one column: first and last, or -1.
std::pair<int, int> ColumnInk(const CByteBitmap& b, int x)
{
    int first = -1, last = -1;
    for (int r = 0; r < b.Height(); ++r)
        if (b.Row(r)[x]) {
            if (first < 0)
                first = r;
            last = r;
        }
    return { first, last };
}

struct Blob {
    double x, y;  // centre, y from the top
};

// Centres of the connected ink blobs, in order of their leftmost pixel.
std::vector<Blob> Blobs(const CByteBitmap& b)
{
    int w = b.Width(), h = b.Height();
    std::vector<int> seen(static_cast<std::size_t>(w) * h, 0);
    std::vector<std::pair<int, Blob>> found;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!TopDown(b, x, y) || seen[y * w + x])
                continue;
            std::vector<std::pair<int, int>> stack { { x, y } };
            seen[y * w + x] = 1;
            double sx = 0, sy = 0;
            int n = 0, minX = x;
            while (!stack.empty()) {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                sx += cx;
                sy += cy;
                ++n;
                minX = std::min(minX, cx);
                for (auto [dx, dy] : { std::pair { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } }) {
                    int nx = cx + dx, ny = cy + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && TopDown(b, nx, ny) && !seen[ny * w + nx]) {
                        // Marked when pushed, not when popped, so a pixel reached from two
                        // neighbours is stacked and summed only once.
                        seen[ny * w + nx] = 1;
                        stack.push_back({ nx, ny });
                    }
                }
            }
            found.push_back({ minX, Blob { sx / n, sy / n } });
        }
    // The scan goes row by row, so on a curve the highest blob would come first. Sorting by left
    // edge restores reading order, on which front(), back() and the middle element rely in the arc
    // tests.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Blob> blobs;
    for (auto& f : found)
        blobs.push_back(f.second);
    return blobs;
}

TextEffectSettings Hard(const char* face = "Liberation Sans", int size = 400)
{
    TextEffectSettings s = SettingsWithFace(face, 0, size);
    s.layout.smoothing = 0;
    return s;
}

}  // namespace

TEST(TextBlockWarp, ZeroInsetsMapEveryPixelOntoItself)
{
    auto source = CByteBitmap::TryCreate(37, 23);
    for (int r = 0; r < 23; ++r)
        for (int x = 0; x < 37; ++x)
            source->Row(r)[x] = ((x * 7 + r * 3) % 5 == 0 || (x > 10 && x < 20 && r > 5)) ? 255 : 0;
    auto expected = CByteBitmap::TryCreate(37, 23);
    for (int r = 0; r < 23; ++r)
        std::copy_n(source->Row(r), 37, expected->Row(r));
    // The warps close gaps in their output, so even an identity mapping differs from the source
    // wherever the pattern has a fillable hole. Giving the expected bitmap the same treatment
    // leaves only the mapping to be compared.
    CTextBlock::FillGaps(*expected);

    TextEffectSettings s = Hard();
    s.trapezoid = TextTrapezoidParams { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, 1 };
    s.arch = TextArchParams { { 0, 0 }, { 0, 0 }, 1, 1 };
    CTextBlock block(&s, "x");
    for (bool arch : { false, true }) {
        auto out = CByteBitmap::TryCreate(37, 23);
        if (arch)
            block.WarpArch(*out, *source);
        else
            block.WarpTrapezoid(*out, *source);
        for (int r = 0; r < 23; ++r)
            for (int x = 0; x < 37; ++x)
                ASSERT_EQ(out->Row(r)[x], expected->Row(r)[x]) << (arch ? "arch " : "trapezoid ") << x << "," << r;
    }
}

TEST(TextBlockWarp, TrapezoidSqueezesTheRightEdgeToTheMiddle)
{
    TextEffectSettings s = Hard();
    // Insets are in ten-thousandths of the size. The last two vertical values belong to the right
    // edge: 3000 of a height of 100 takes 30 rows from the top and 30 from the bottom, leaving
    // about rows 30 to 70, while the left edge keeps its full height.
    s.trapezoid = TextTrapezoidParams { { 0, 0, 0, 0 }, { 0, 0, 3000, 3000 }, 1 };
    CTextBlock block(&s, "x");
    auto source = Filled(200, 100);
    auto out = CByteBitmap::TryCreate(200, 100);
    block.WarpTrapezoid(*out, *source);
    auto [first, last] = ColumnInk(*out, 199);
    EXPECT_NEAR(first, 30, 1);
    EXPECT_NEAR(last, 70, 1);
    auto [left0, left1] = ColumnInk(*out, 0);
    EXPECT_EQ(left0, 0);
    EXPECT_EQ(left1, 99);
}

TEST(TextBlockWarp, ArchWaistHalvesTheMiddleColumn)
{
    TextEffectSettings s = Hard();
    s.arch = TextArchParams { { 2500, 2500 }, { 0, 0 }, 1, 1 };
    CTextBlock block(&s, "x");
    // An odd width makes column 100 the exact middle, where the arch is deepest. Insets of 25 rows
    // from above and below leave 50 there, and they shrink to nothing at the sides.
    auto source = Filled(201, 100);
    auto out = CByteBitmap::TryCreate(201, 100);
    block.WarpArch(*out, *source);
    auto [m0, m1] = ColumnInk(*out, 100);
    EXPECT_NEAR(m1 - m0 + 1, 50, 2);
    auto [e0, e1] = ColumnInk(*out, 0);
    EXPECT_NEAR(e1 - e0 + 1, 100, 1);
}

TEST(TextBlockWarp, GapFillingClosesHolesInHorizontalStrokesOnly)
{
    auto b = CByteBitmap::TryCreate(5, 5);
    // A hole with ink left, right and above.
    b->Row(2)[1] = 255;
    b->Row(2)[3] = 255;
    b->Row(3)[2] = 255;
    CTextBlock::FillGaps(*b);
    // The hole takes the average of its three neighbours. The two cases that follow each lack part
    // of this pattern, so a true gap between two strokes stays open.
    EXPECT_EQ(b->Row(2)[2], (255 + 255 + 255) / 3);

    auto v = CByteBitmap::TryCreate(5, 5);
    v->Row(1)[2] = 255;
    v->Row(3)[2] = 255;
    CTextBlock::FillGaps(*v);
    EXPECT_EQ(v->Row(2)[2], 0);

    // Left and right alone are not enough either.
    auto h = CByteBitmap::TryCreate(5, 5);
    h->Row(2)[1] = 255;
    h->Row(2)[3] = 255;
    CTextBlock::FillGaps(*h);
    EXPECT_EQ(h->Row(2)[2], 0);
}

TEST(TextBlockWarp, ResampleStretchesCornerToCorner)
{
    auto source = CByteBitmap::TryCreate(10, 6);
    source->Row(0)[0] = 255;
    source->Row(5)[9] = 255;
    auto out = CByteBitmap::TryCreate(31, 13);
    CTextBlock::Resample(*out, *source);
    // The corners of the output must hit the corners of the source: column 30 reads column 9 and
    // row 12 reads row 5, so neither edge is lost when stretching.
    EXPECT_EQ(out->Row(0)[0], 255);
    EXPECT_EQ(out->Row(12)[30], 255);
    // A single row or column maps onto the first, without dividing by zero.
    auto line = Filled(1, 1);
    auto big = CByteBitmap::TryCreate(4, 4);
    CTextBlock::Resample(*big, *line);
    EXPECT_EQ(big->Row(0)[0], 255);
}

TEST(TextBlockArc, EndsOfAnUpwardArcStandLowerByTheSagitta)
{
    TextEffectSettings s = Hard("Liberation Sans", 300);
    s.flags = TFX_ARC;
    CTextBlock block(&s, "..........................");
    block.SetArc(true);
    block.Rasterise();
    ASSERT_TRUE(block.HasCoverage());
    DumpForEye(*block.Coverage(), "arc-up");
    std::vector<Blob> dots = Blobs(*block.Coverage());
    ASSERT_GE(dots.size(), 20u);
    double length = block.LineWidthOf(0);
    // A line of this length bent to a quarter circle has radius length / (pi / 2). The ends lie 45
    // degrees from the middle and so drop by radius * (1 - sin 45). For a length of 314 the radius
    // is about 200 and the drop about 59 pixels.
    double radius = 2 * length / 3.141592654;
    double sagitta = radius * (1 - std::sin(3.141592654 / 4));
    const Blob& middle = dots[dots.size() / 2];
    // Blob positions count y from the top, so lower ends have the larger y and the difference is
    // positive.
    EXPECT_NEAR(dots.front().y - middle.y, sagitta, 4.0);
    EXPECT_NEAR(dots.back().y - middle.y, sagitta, 4.0);
}

TEST(TextBlockArc, DownwardArcPutsTheEndsAtTheTop)
{
    TextEffectSettings s = Hard("Liberation Sans", 300);
    s.arc.direction = 0;
    CTextBlock block(&s, "IIIIIIIIIIIIIIIIIIII");
    block.SetArc(true);
    block.Rasterise();
    ASSERT_TRUE(block.HasCoverage());
    DumpForEye(*block.Coverage(), "arc-down");
    std::vector<Blob> bars = Blobs(*block.Coverage());
    // Fewer blobs than characters are accepted, since neighbouring strokes that touch merge into
    // one.
    ASSERT_GE(bars.size(), 15u);
    InkBox ink = InkOf(*block.Coverage());
    EXPECT_LE(ink.top, block.Metrics().tmAscent / 4);  // the cells of the ends touch the top row
    EXPECT_GT(bars[bars.size() / 2].y, bars.front().y + 5);
}

TEST(TextBlockCircle, EvenSpacingSpreadsCharactersRoundTheCircle)
{
    TextEffectSettings s = Hard("Liberation Sans", 300);
    s.circle.evenSpacing = 1;
    CTextBlock block(&s, "....");
    block.SetCircle(true);
    block.Rasterise();
    ASSERT_TRUE(block.HasCoverage());
    DumpForEye(*block.Coverage(), "circle-even");
    std::vector<Blob> dots = Blobs(*block.Coverage());
    ASSERT_EQ(dots.size(), 4u);
    double cx = block.Coverage()->Width() / 2.0, cy = block.Coverage()->Height() / 2.0;
    std::vector<double> angles;
    // cy - d.y turns the downward y axis round, so angles grow anticlockwise. They are taken from
    // the centre of the bitmap, which assumes the circle is centred in it.
    for (const Blob& d : dots)
        angles.push_back(std::atan2(cy - d.y, d.x - cx) * 180 / 3.141592654);
    std::sort(angles.begin(), angles.end());
    // Three differences are enough: if each is about 90 degrees, the gap from the last dot back to
    // the first is too.
    for (std::size_t i = 1; i < angles.size(); ++i)
        EXPECT_NEAR(angles[i] - angles[i - 1], 90, 6);
}

TEST(TextBlockGuards, CurvesWithDegenerateParametersReturn)
{
    TextEffectSettings s = Hard("Liberation Sans", 200);
    {
        // The empty middle line gives a ring without characters, so nothing may be divided by its
        // character count. Each block is drawn at natural size first and then fitted to a box, as
        // the two modes find their font differently.
        CTextBlock circle(&s, "AB\n\nCD");
        circle.SetCircle(true);
        circle.Rasterise();
        EXPECT_TRUE(circle.HasCoverage());
        circle.SetBox(150, 150);
        circle.Rasterise();
        EXPECT_TRUE(circle.HasCoverage());
    }
    {
        TextEffectSettings even = s;
        even.circle.evenSpacing = 1;
        // This combination is only required to return: no coverage is demanded for it, unlike for
        // the circle above.
        even.circle.innerRatio = 10000;
        CTextBlock circle(&even, "AB\n\nCD");
        circle.SetCircle(true);
        circle.Rasterise();
        circle.SetBox(120, 100);
        circle.Rasterise();
    }
    // An arc's radius is its length over its angle, so 0 has no radius and -5 a negative one,
    // while 360 and 400 close or overrun the full circle. 359 lies just inside. All of them must
    // still produce ink in both modes.
    for (int angle : { 360, 400, 0, -5, 359 }) {
        TextEffectSettings a = s;
        a.arc.angle = angle;
        CTextBlock arc(&a, "Arc text");
        arc.SetArc(true);
        arc.Rasterise();
        EXPECT_TRUE(arc.HasCoverage()) << angle;
        arc.SetBox(300, 80);
        arc.Rasterise();
        EXPECT_TRUE(arc.HasCoverage()) << angle;
    }
}

TEST(TextBlockShapes, FittedShapesFillTheBox)
{
    struct Case {
        std::uint32_t shape;
    } cases[] = { { TFX_ARC }, { TFX_CIRCLE }, { TFX_TRAPEZOID }, { TFX_ARCH }, { TFX_ARC | TFX_ARCH } };
    for (const Case& c : cases) {
        TextEffectSettings s = SettingsWithFace("\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9", 128, 0);
        CTextBlock block(&s, "\x83\x65\x83\x58\x83\x67 text");
        if (c.shape & TFX_ARC)
            block.SetArc(true);
        if (c.shape & TFX_CIRCLE)
            block.SetCircle(true);
        if (c.shape & TFX_TRAPEZOID)
            block.SetTrapezoid(true);
        if (c.shape & TFX_ARCH)
            block.SetArch(true);
        // Set after the shapes, so the fit is made with them in force. The finished coverage must
        // have exactly this size, whatever the curve would take up by itself.
        block.SetBox(260, 120);
        block.Rasterise();
        ASSERT_TRUE(block.HasCoverage()) << c.shape;
        EXPECT_EQ(block.Coverage()->Width(), 260);
        EXPECT_EQ(block.Coverage()->Height(), 120);
        InkBox ink = InkOf(*block.Coverage());
        EXPECT_FALSE(ink.Empty());
        DumpForEye(*block.Coverage(), "shape-" + std::to_string(c.shape));
    }
}
