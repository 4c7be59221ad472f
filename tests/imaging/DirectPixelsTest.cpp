// The drawing tools, turns and scaling address the rows of 24- and 32-bit images
// directly; the accessor route is the reference. Both run on copies of the same
// random pictures (every row padding, 1 x 1, clips, strokes, every paint mode)
// and must leave the same bytes and the same dirty area.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "imaging/GvDib24.h"
#include "imaging/GvDib32.h"
#include "imaging/GvDibMask.h"

namespace {

// Restores the direct route whatever a test does.
struct DirectRoute {
    // The switch is global, so it governs every image that works while this object lives. The
    // destructor turns it on and does not put back an earlier state, so objects of this type
    // should not be nested.
    explicit DirectRoute(bool on) { GvSetDirectPixelRows(on); }
    ~DirectRoute() { GvSetDirectPixelRows(true); }
};

// Copies stride times height bytes, so the padding at the end of each row is compared too. An
// image without bits gives an empty vector.
std::vector<BYTE> Bytes(const CGvDib& image)
{
    const BYTE* bits = image.GetBits();
    if (!bits)
        return {};
    const std::size_t size = static_cast<std::size_t>(image.GetStride()) * image.GetHeight();
    return { bits, bits + size };
}

struct Outcome {
    std::vector<BYTE> bytes;
    int width, height;
    CGvRect dirty;
};

// Few colours so that fills find areas; alpha varies in 32-bit pictures.
template <class Image>
void Paint(Image& image, int w, int h, std::mt19937& random, int colours)
{
    ASSERT_TRUE(image.Create(w, h, 0u));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // On average one pixel in three gets bit 24 flipped. Pick 1 gives 0x3F2A1905 or
            // 0x3E2A1905: the same three low bytes under a different top byte.
            const std::uint32_t pick = random() % colours;
            image.SetPixel(x, y, pick * 0x3F2A1905u ^ (random() % 3 == 0 ? 0x01000000u : 0u));
        }
}

// Runs `work` on a fresh copy of the picture made by `make`, by either route.
template <class Image>
Outcome Run(bool direct, const std::function<void(Image&)>& make, const std::function<void(Image&)>& work)
{
    Image image;
    make(image);
    // Switched only after the picture is made, so both runs start from a picture built under the
    // same setting.
    DirectRoute route(direct);
    work(image);
    Outcome out { Bytes(image), image.GetWidth(), image.GetHeight(), {} };
    // The qualified name picks the CGvSurface function even where the image class has one of the
    // same name.
    image.CGvSurface::GetDirtyRect(out.dirty);
    return out;
}

template <class Image>
void ExpectSame(const std::function<void(Image&)>& make, const std::function<void(Image&)>& work, const char* what,
                int round)
{
    // The make function runs once per route and must build the same picture both times, which is
    // why the callers seed a new generator inside it.
    const Outcome reference = Run<Image>(false, make, work);
    const Outcome direct = Run<Image>(true, make, work);
    ASSERT_EQ(direct.width, reference.width) << what << " round " << round;
    ASSERT_EQ(direct.height, reference.height) << what << " round " << round;
    ASSERT_EQ(direct.bytes, reference.bytes) << what << " round " << round;
    EXPECT_EQ(direct.dirty.IsEmpty(), reference.dirty.IsEmpty()) << what << " round " << round;
    if (!reference.dirty.IsEmpty()) {
        EXPECT_EQ(direct.dirty.left, reference.dirty.left) << what << " round " << round;
        EXPECT_EQ(direct.dirty.top, reference.dirty.top) << what << " round " << round;
        EXPECT_EQ(direct.dirty.right, reference.dirty.right) << what << " round " << round;
        EXPECT_EQ(direct.dirty.bottom, reference.dirty.bottom) << what << " round " << round;
    }
}

template <class Image>
void DabsAgree(unsigned seed)
{
    // Everything random about the work is drawn here, outside the two lambdas. Those run once per
    // route, and a draw from this generator inside them would give the routes different work.
    std::mt19937 random(seed);
    for (int round = 0; round < 400; ++round) {
        const int w = 1 + random() % 23, h = 1 + random() % 17;
        const unsigned pictureSeed = random();
        auto make = [&](Image& image) {
            std::mt19937 pictureRandom(pictureSeed);
            Paint(image, w, h, pictureRandom, 200);
            // Clears the dirty area left by painting, so that the outcome shows what the dabs
            // alone marked.
            image.CommitDirty();
        };
        const int size = 1 + random() % 12, mode = random() % 3, shape = random() % 3;
        const BYTE soft = static_cast<BYTE>(random() % 2);
        const std::uint32_t colour = random();
        const bool stroke = random() % 2;
        const bool clip = random() % 3 == 0;
        const int cl = random() % w, ct = random() % h;
        // The clip is at least one pixel wide and high and ends inside the picture: with w = 10
        // and cl = 7, cr is 8, 9 or 10. The divisor w - cl is at least 1 because cl is below w.
        const int cr = cl + 1 + random() % (w - cl), cb = ct + 1 + random() % (h - ct);
        std::vector<std::pair<int, int>> points;
        // The bound is drawn anew on each pass, which favours short lists but still gives one to
        // six points. Coordinates run from -4 to w + 3 and h + 3, so dabs can lie partly or wholly
        // off the picture.
        for (int k = 0; k < 1 + static_cast<int>(random() % 6); ++k)
            points.emplace_back(static_cast<int>(random() % (w + 8)) - 4, static_cast<int>(random() % (h + 8)) - 4);
        auto work = [&](Image& image) {
            CGvBrush& brush = image.GetBrush();
            brush.SetSize(size);
            brush.SetShape(shape);
            brush.SetSoftEdge(soft);
            brush.SetMode(mode);
            brush.SetColour(colour);
            if (clip)
                image.SetClip(cl, ct, cr, cb);
            if (stroke)
                image.BeginStroke();
            for (auto [x, y] : points)
                image.PSet(x, y);
            if (stroke)
                image.EndStroke();
        };
        ExpectSame<Image>(make, work, "dab", round);
    }
}

template <class Image>
void FillsAgree(unsigned seed)
{
    std::mt19937 random(seed);
    for (int round = 0; round < 400; ++round) {
        const int w = 1 + random() % 40, h = 1 + random() % 30;
        const unsigned pictureSeed = random();
        auto make = [&](Image& image) {
            std::mt19937 pictureRandom(pictureSeed);
            Paint(image, w, h, pictureRandom, 2 + round % 3);
            image.CommitDirty();
        };
        const int tolerance = round % 4 == 0 ? 1 + random() % 60 : 0;
        const int mode = random() % 3;
        const std::uint32_t colour = random();
        const bool clip = random() % 3 == 0;
        const int cl = random() % w, ct = random() % h;
        const int cr = cl + 1 + random() % (w - cl), cb = ct + 1 + random() % (h - ct);
        // The seed is drawn without regard to the clip, so some fills start outside it, and the
        // routes must agree on that case too.
        const int sx = random() % w, sy = random() % h;
        auto work = [&](Image& image) {
            image.GetBrush().SetMode(mode);
            image.GetBrush().SetColour(colour);
            if (clip)
                image.SetClip(cl, ct, cr, cb);
            image.FloodFill(sx, sy, tolerance);
        };
        ExpectSame<Image>(make, work, "fill", round);
    }
}

template <class Image>
void TurnsAndScalesAgree(unsigned seed)
{
    std::mt19937 random(seed);
    for (int round = 0; round < 200; ++round) {
        const int w = 1 + random() % 70, h = 1 + random() % 70;
        const unsigned pictureSeed = random();
        auto make = [&](Image& image) {
            std::mt19937 pictureRandom(pictureSeed);
            Paint(image, w, h, pictureRandom, 250);
        };
        const int angle = 90 * (1 + random() % 3);
        ExpectSame<Image>(make, [&](Image& image) { ASSERT_TRUE(image.Rotate(angle)); }, "turn", round);
        const int sw = 1 + random() % 90, sh = 1 + random() % 90;
        auto scale = [&](Image& image) {
            // The image is both origin and result, so the pixels are read from a copy. Sides up to
            // 70 go to sides up to 90, which covers shrinking and enlarging, even both at once on
            // different axes.
            Image source;
            source.Copy(&image);
            ASSERT_TRUE(image.CreateScaled(&source, sw, sh));
        };
        ExpectSame<Image>(make, scale, "scale", round);
    }
}

}  // namespace

TEST(DirectPixels, DabsGiveWhatTheAccessorsGive)
{
    DabsAgree<CGvDib24>(1);
    DabsAgree<CGvDib32>(2);
}

TEST(DirectPixels, FillsGiveWhatTheAccessorsGive)
{
    FillsAgree<CGvDib24>(3);
    FillsAgree<CGvDib32>(4);
}

TEST(DirectPixels, TurnsAndScalesGiveWhatTheAccessorsGive)
{
    TurnsAndScalesAgree<CGvDib24>(5);
    TurnsAndScalesAgree<CGvDib32>(6);
    TurnsAndScalesAgree<CGvDibMask>(7);
}

// A large fill runs through the stack's growth and whole visited bytes.
TEST(DirectPixels, ALargeMazeFillGivesWhatTheAccessorsGive)
{
    auto make = [](CGvDib24& image) {
        std::mt19937 random(11);
        // A row of 301 pixels takes 903 bytes and is padded to 904, and 301 is no multiple of 8.
        // Points can repeat, so at most 9000 of the 61103 pixels turn black.
        ASSERT_TRUE(image.Create(301, 203, 0x00FFFFFFu));
        for (int k = 0; k < 9000; ++k)
            image.SetPixel(random() % 301, random() % 203, 0);
        image.CommitDirty();
    };
    auto work = [](CGvDib24& image) {
        image.GetBrush().SetColour(0xFF102030u);
        image.FloodFill(150, 100, 0);
    };
    ExpectSame<CGvDib24>(make, work, "maze", 0);
}

// What is worked out from the pixels (the canvas's coverage runs) must learn of
// pixels written straight into the rows.
TEST(DirectPixels, RowWritesMoveThePixelVersion)
{
    CGvDib32 image;
    ASSERT_TRUE(image.Create(20, 20, 0u));
    image.GetBrush().SetSize(4);
    image.GetBrush().SetColour(0xFF00FF00u);
    std::uint64_t version = image.PixelVersion();
    image.PSet(10, 10);
    EXPECT_NE(image.PixelVersion(), version);
    version = image.PixelVersion();
    image.GetBrush().SetColour(0xFFFF0000u);
    // The corner lies clear of the dab at (10, 10), so the fill starts on background and has
    // pixels to change. Only a different version is asked for, not a higher one.
    image.FloodFill(0, 0, 0);
    EXPECT_NE(image.PixelVersion(), version);
}
