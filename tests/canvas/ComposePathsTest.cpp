// Canvas composition by coverage runs (plain, SSE2 and AVX2 loops) against the
// reference row loop: random layer stacks of 24- and 32-bit layers, masks and
// outside values, views at other scales and trims, canvases from 1 x 1 through
// odd widths and every row padding, whole and partial redraws; the loops alone
// against the formula, with guard bytes after every run; the coverage runs
// following every kind of edit of a picture; and the clearing a redraw skips
// only under a first picture that covers the whole area.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "imaging/GvComposeRows.h"
#include "imaging/GvCoverage.h"
#include "imaging/GvDib32.h"
#include "imaging/GvDibMask.h"
#include "imaging/GvLayerCanvas.h"

namespace {

const GvComposePath kRunPaths[] = { GvComposePath::Scalar, GvComposePath::Sse2, GvComposePath::Avx2 };

const char* Name(GvComposePath path)
{
    switch (path) {
    case GvComposePath::Scalar: return "scalar";
    case GvComposePath::Sse2: return "sse2";
    case GvComposePath::Avx2: return "avx2";
    default: return "reference";
    }
}

class ComposePaths : public ::testing::Test {
protected:
    void TearDown() override { GvSetComposePath(GvComposePath::Auto); }
};

// Alpha (or mask values) in runs, so that transparent, opaque and mixed groups
// of every length turn up, with single odd pixels among them.
class Painter {
public:
    explicit Painter(unsigned seed)
        : m_rng(seed)
    {
    }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    std::uint32_t Colour() { return m_rng() & 0xFFFFFF; }
    int NextAlpha()
    {
        if (m_left-- <= 0) {
            m_left = Int(0, 20);
            m_kind = Int(0, 3);
        }
        switch (m_kind) {
        case 0: return 0;
        case 1: return 255;
        case 2: return Int(0, 255);
        default: return Int(0, 4) == 0 ? 255 : 0;
        }
    }

private:
    std::mt19937 m_rng;
    int m_left { 0 };
    int m_kind { 0 };
};

CGvLibBase* MakeImage(Painter& p, int type, int w, int h)
{
    if (type == GV_LAYER_DIB24) {
        auto* d = new CGvDib24;
        d->Create(w, h, 0u);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                d->SetPixel(x, y, p.Colour());
        return d;
    }
    if (type == GV_LAYER_DIB32) {
        auto* d = new CGvDib32;
        d->Create(w, h, 0u);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                d->SetPixel(x, y, static_cast<std::uint32_t>(p.NextAlpha()) << 24 | p.Colour());
        return d;
    }
    auto* d = new CGvDibMask;
    d->Create(w, h, 0u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d->SetPixel(x, y, static_cast<std::uint32_t>(p.NextAlpha()));
    return d;
}

// A random card: a background, then layers of both depths placed anywhere
// (also partly off the canvas), some masked (masks larger, smaller or shifted),
// shown at other sizes or trimmed, some hidden.
void BuildStack(CGvLayerCanvas& canvas, unsigned seed, int width, int height)
{
    Painter p(seed);
    ASSERT_TRUE(canvas.Create(width, height, 0u));
    canvas.SetOutsideMaskValue(std::vector<int> { 0, 255, 1, 128, 254 }[static_cast<std::size_t>(p.Int(0, 4))]);
    if (p.Int(0, 3) != 0)
        canvas.SetLayer(0, GV_LAYER_DIB24, 0, 0, width, height, MakeImage(p, GV_LAYER_DIB24, width, height));
    const int count = p.Int(1, 7);
    for (int k = 1; k <= count; ++k) {
        const int index = 2 * k;
        const int type = p.Int(0, 2) == 0 ? GV_LAYER_DIB24 : GV_LAYER_DIB32;
        const int x = p.Int(-width / 2 - 2, width), y = p.Int(-height / 2 - 2, height);
        const int w = p.Int(1, width + 9), h = p.Int(1, height + 9);
        // The image at the layer's size, or another size so that a view image scales it.
        const bool scaled = p.Int(0, 2) == 0;
        const int iw = scaled ? p.Int(1, 2 * w + 3) : w, ih = scaled ? p.Int(1, 2 * h + 3) : h;
        canvas.SetLayer(index, type, x, y, w, h, MakeImage(p, type, iw, ih));
        if (p.Int(0, 4) == 0 && iw > 2 && ih > 2) {
            auto* image = canvas.GetLayerImage(index);
            image->SetViewRect(1, 1, iw - p.Int(0, 1), ih - 1);
            image->SetViewSize(w, h);
        }
        if (type == GV_LAYER_DIB32 || p.Int(0, 1) == 0) {
            if (p.Int(0, 2) != 0) {
                const int mx = x + p.Int(-3, 3), my = y + p.Int(-3, 3);
                const int mw = std::max(1, w + p.Int(-4, 4)), mh = std::max(1, h + p.Int(-4, 4));
                const int mIw = p.Int(0, 3) == 0 ? std::max(1, mw - p.Int(0, 5)) : mw;
                canvas.SetLayer(index + 1, GV_LAYER_MASK, mx, my, mw, mh, MakeImage(p, GV_LAYER_MASK, mIw, mh));
                canvas.SetLayerMask(index, index + 1);
            }
        }
        if (p.Int(0, 9) == 0)
            canvas.layers[index].visible = 0;
    }
}

std::vector<BYTE> Bytes(CGvLayerCanvas& canvas)
{
    const BYTE* bits = canvas.CGvDib::GetBits();
    return { bits, bits + static_cast<std::size_t>(canvas.GetStride()) * canvas.GetHeight() };
}

// Composes the stack whole, then scribbles over the canvas and recomposes one
// rectangle: what a path gives both times.
std::vector<BYTE> Compose(GvComposePath path, unsigned seed, int width, int height)
{
    EXPECT_TRUE(GvSetComposePath(path));
    CGvLayerCanvas canvas;
    BuildStack(canvas, seed, width, height);
    canvas.Redraw(1);
    std::vector<BYTE> out = Bytes(canvas);
    BYTE* bits = canvas.CGvDib::GetBits();
    const std::size_t size = out.size();
    for (std::size_t i = 0; i < size; ++i)
        bits[i] = static_cast<BYTE>(i * 7 + seed);
    Painter p(seed ^ 0x5A5A);
    const int left = p.Int(0, width - 1), top = p.Int(0, height - 1);
    canvas.AddDirty(CGvRect(left, top, p.Int(left + 1, width), p.Int(top + 1, height)));
    canvas.Redraw(0);
    const std::vector<BYTE> partial = Bytes(canvas);
    out.insert(out.end(), partial.begin(), partial.end());
    return out;
}

TEST_F(ComposePaths, RandomStacksGiveTheReferenceBytesOnEveryPath)
{
    // 1 x 1, single rows and columns, every row padding (width x 3 mod 4), widths
    // around the eight-pixel groups and the vector widths.
    const int sizes[][2] = { { 1, 1 }, { 1, 6 }, { 7, 1 }, { 2, 3 }, { 3, 5 }, { 4, 4 }, { 5, 2 },
                             { 9, 7 }, { 15, 9 }, { 17, 4 }, { 33, 11 }, { 62, 21 }, { 97, 40 } };
    for (const auto& size : sizes) {
        for (unsigned seed = 1; seed <= 24; ++seed) {
            const std::vector<BYTE> want = Compose(GvComposePath::Reference, seed, size[0], size[1]);
            for (GvComposePath path : kRunPaths) {
                if (!GvSetComposePath(path))
                    continue;  // not on this processor
                ASSERT_EQ(Compose(path, seed, size[0], size[1]), want)
                    << Name(path) << " " << size[0] << " x " << size[1] << " seed " << seed;
            }
        }
    }
}

TEST_F(ComposePaths, LoopsMatchTheFormulaAndStayInsideTheirRun)
{
    std::mt19937 rng(7);
    auto byte = [&] { return static_cast<BYTE>(rng() % 4 == 0 ? (rng() % 2) * 255 : rng() & 0xFF); };
    for (int n = 0; n <= 41; ++n) {
        for (int round = 0; round < 6; ++round) {
            std::vector<BYTE> d0(3 * n + 16), s32(4 * n + 1), s24(3 * n + 1), mask(n + 1);
            for (auto& b : d0) b = byte();
            for (auto& b : s32) b = byte();
            for (auto& b : s24) b = byte();
            for (auto& b : mask) b = byte();
            const int cap = round % 3 == 0 ? 255 : byte();
            const bool masked = round % 2 == 1;
            // The plain formula, per pixel.
            std::vector<BYTE> want32 = d0, want24 = d0, wantCopy = d0;
            for (int i = 0; i < n; ++i) {
                const unsigned limit = masked ? mask[static_cast<std::size_t>(i)] : static_cast<unsigned>(cap);
                const unsigned a32 = std::min<unsigned>(s32[4 * i + 3], limit);
                for (int c = 0; c < 3; ++c) {
                    const std::size_t k = static_cast<std::size_t>(3 * i + c);
                    want32[k] = static_cast<BYTE>((d0[k] * (255 - a32) + s32[4 * i + c] * a32) / 255);
                    want24[k] = static_cast<BYTE>((d0[k] * (255 - limit) + s24[k] * limit) / 255);
                    wantCopy[k] = s32[4 * i + c];
                }
            }
            for (GvComposePath path : kRunPaths) {
                if (!GvSetComposePath(path))
                    continue;
                const GvComposeKernels& k = GvActiveComposeKernels();
                const BYTE* m = masked ? mask.data() : nullptr;
                std::vector<BYTE> d = d0;
                k.blend32(d.data(), s32.data(), m, cap, n);
                EXPECT_EQ(d, want32) << Name(path) << " blend32 n " << n;
                d = d0;
                k.blend24(d.data(), s24.data(), m, cap, n);
                EXPECT_EQ(d, want24) << Name(path) << " blend24 n " << n;
                d = d0;
                k.copy32(d.data(), s32.data(), n);
                EXPECT_EQ(d, wantCopy) << Name(path) << " copy32 n " << n;
            }
        }
    }
}

TEST_F(ComposePaths, CoverageRunsFollowEveryEditOfThePicture)
{
    CGvLayerCanvas canvas;
    ASSERT_TRUE(canvas.Create(40, 10, 0u));
    auto* layer = new CGvDib32;
    layer->Create(40, 10, 0u);
    canvas.SetLayer(1, GV_LAYER_DIB32, 0, 0, 40, 10, layer);
    canvas.Redraw(1);
    ASSERT_EQ(canvas.GetPixel(5, 5) & 0xFFFFFF, 0u);

    // A pixel write.
    layer->SetPixel(5, 5, 0xFF00FF00);
    canvas.Redraw(1);
    EXPECT_EQ(canvas.GetPixel(5, 5) & 0xFFFFFF, 0x00FF00u);

    // A painted line through the surface's primitives.
    CGvBrush brush;
    brush.SetColour(0xFFFF0000);
    layer->SetBrush(brush);
    layer->Line(20, 2, 30, 2);
    canvas.Redraw(1);
    EXPECT_EQ(canvas.GetPixel(25, 2) & 0xFFFFFF, 0xFF0000u);

    // Rows written directly, then reported.
    std::uint32_t blue = 0xFF0000FF;
    std::memcpy(layer->RowOf(8) + 4 * 35, &blue, 4);
    layer->AddDirty(CGvRect(35, 8, 36, 9));
    canvas.Redraw(1);
    EXPECT_EQ(canvas.GetPixel(35, 8) & 0xFFFFFF, 0x0000FFu);

    // A new picture in the same object.
    layer->Create(40, 10, 0xFFFFFFFF);
    canvas.Redraw(1);
    EXPECT_EQ(canvas.GetPixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);

    // And the runs themselves: an all-transparent picture has none.
    layer->Create(40, 10, 0u);
    const GvCoverage* runs = layer->Coverage();
    ASSERT_NE(runs, nullptr);
    ASSERT_EQ(runs->Rows(), 10);
    EXPECT_EQ(runs->RowBegin(3), runs->RowEnd(3));
    layer->SetPixel(39, 3, 0xFF000000);
    runs = layer->Coverage();
    ASSERT_EQ(runs->RowEnd(3) - runs->RowBegin(3), 1);
    EXPECT_EQ(runs->RowBegin(3)->begin, 32);  // its group of eight
    EXPECT_EQ(runs->RowBegin(3)->end, 40);
    EXPECT_FALSE(runs->RowBegin(3)->opaque);
    for (int x = 0; x < 40; ++x)
        layer->SetPixel(x, 4, 0xFF000000);
    runs = layer->Coverage();
    ASSERT_EQ(runs->RowEnd(4) - runs->RowBegin(4), 1);
    EXPECT_EQ(runs->RowBegin(4)->begin, 0);
    EXPECT_TRUE(runs->RowBegin(4)->opaque);
}

// Pictures made of stretches of one kind (transparent, opaque, mixed) at
// random lengths, so four-group blocks meet every kind of run on either side.
TEST(Coverage, BlocksGiveTheRunsOfGroupByGroup)
{
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        const bool mask = round % 3 == 0;
        const int w = 1 + static_cast<int>(random() % 150), h = 1 + static_cast<int>(random() % 4);
        std::unique_ptr<CGvDib> image;
        if (mask)
            image = std::make_unique<CGvDibMask>();
        else
            image = std::make_unique<CGvDib32>();
        ASSERT_TRUE(image->Create(w, h, mask ? 8 : 32, 0));
        for (int y = 0; y < h; ++y) {
            BYTE* row = image->RowOf(y);
            for (int x = 0; x < w;) {
                const int kind = static_cast<int>(random() % 3);
                const int n = 1 + static_cast<int>(random() % 70);
                for (int k = 0; k < n && x < w; ++k, ++x) {
                    const BYTE a = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<BYTE>(random() % 256);
                    if (mask)
                        row[x] = a;
                    else
                        std::memset(row + 4 * x, a, 4);
                }
            }
        }
        GvCoverage blocks, groups;
        blocks.Build(*image);
        groups.Build(*image, true);
        ASSERT_EQ(blocks.Rows(), groups.Rows());
        for (int y = 0; y < h; ++y) {
            ASSERT_EQ(blocks.RowEnd(y) - blocks.RowBegin(y), groups.RowEnd(y) - groups.RowBegin(y))
                << round << " row " << y;
            for (const GvCoverageRun *a = blocks.RowBegin(y), *b = groups.RowBegin(y); a != blocks.RowEnd(y); ++a, ++b)
                EXPECT_TRUE(a->begin == b->begin && a->end == b->end && a->opaque == b->opaque) << round << " row " << y;
        }
    }
}

TEST_F(ComposePaths, WhatTheFirstPictureDoesNotCoverIsClearedToBlack)
{
    // The first picture covers the canvas only in some cases; wherever it does
    // not, the scribble left on the canvas must be gone after a redraw.
    struct Case {
        const char* name;
        int x, y, w, h;    // the layer
        int iw, ih;        // its picture
        bool masked;
    };
    const Case cases[] = {
        { "covers", 0, 0, 12, 7, 12, 7, false },
        { "shifted", 1, 0, 12, 7, 12, 7, false },
        { "short", 0, 0, 12, 6, 12, 6, false },
        { "picture smaller than its layer", 0, 0, 12, 7, 11, 7, false },
        { "masked", 0, 0, 12, 7, 12, 7, true },
    };
    for (const Case& c : cases) {
        CGvLayerCanvas canvas;
        ASSERT_TRUE(canvas.Create(12, 7, 0u));
        auto* picture = new CGvDib24;
        picture->Create(c.iw, c.ih, 0xFFFFFFFF);
        canvas.SetLayer(0, GV_LAYER_DIB24, c.x, c.y, c.w, c.h, picture);
        // Shown at its own size, so no view image stretches it over the layer.
        if (c.w != c.iw || c.h != c.ih)
            picture->SetViewSize(c.iw, c.ih);
        if (c.masked) {
            canvas.SetLayer(1, GV_LAYER_MASK, 0, 0, 12, 7, [] {
                auto* m = new CGvDibMask;
                m->Create(12, 7, 0u);
                return m;
            }());
            canvas.SetLayerMask(0, 1);
        }
        BYTE* bits = canvas.CGvDib::GetBits();
        std::memset(bits, 0x5A, static_cast<std::size_t>(canvas.GetStride()) * 7);
        canvas.Redraw(1);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 12; ++x) {
                const bool shown = !c.masked && x >= c.x && y >= c.y && x < c.x + std::min(c.w, c.iw)
                    && y < c.y + std::min(c.h, c.ih);
                ASSERT_EQ(canvas.GetPixel(x, y) & 0xFFFFFF, shown ? 0xFFFFFFu : 0u) << c.name << " at " << x << "," << y;
            }
    }
}

}  // namespace
