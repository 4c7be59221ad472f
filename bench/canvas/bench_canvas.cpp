// Composition of the 19-row card (440 x 264) by the layer canvas, at screen
// scale and at the print scale 3 used when a card is saved, against pixman
// compositing the same layers with the same operators in the same run: the
// background copied, the photos through their masks, the frames, clips,
// drawing, decoration and text layers laid over with their alpha. pixman runs
// on its own 32-bit format (its fastest) and on the canvas's 24-bit format.
// Before timing, both results are compared so the two do the same work. The
// canvas's reference row loop runs beside them for comparison.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/common/RatioReport.h"
#include "imaging/GvComposeRows.h"
#include "imaging/GvLayerCanvas.h"

namespace {

// A row's place and size are in scale-1 pixels; Card multiplies them by its scale, so the print
// card uses the same table.
struct LayerSpec {
    int type;
    int x, y, w, h;
    int mask;  // index of the mask layer, -1 none
};

// The card's rows at scale 1 (effect texts 12 and 13 draw nothing yet).
const LayerSpec kRows[] = {
    { GV_LAYER_DIB24, 0, 0, 440, 264, -1 },      // 0 background
    { GV_LAYER_DIB24, 30, 40, 180, 135, 2 },     // 1 photo
    { GV_LAYER_MASK, 30, 40, 180, 135, -1 },     // 2 its mask
    { GV_LAYER_DIB32, 25, 35, 190, 145, -1 },    // 3 its frame
    { GV_LAYER_DIB24, 230, 60, 180, 135, 5 },    // 4 photo
    { GV_LAYER_MASK, 230, 60, 180, 135, -1 },    // 5 its mask
    { GV_LAYER_DIB32, 225, 55, 190, 145, -1 },   // 6 its frame
    { GV_LAYER_DIB32, 20, 170, 90, 90, -1 },     // 7-9 clips
    { GV_LAYER_DIB32, 175, 10, 90, 90, -1 },
    { GV_LAYER_DIB32, 330, 170, 90, 90, -1 },
    { GV_LAYER_DIB32, 0, 0, 440, 264, -1 },      // 10 drawing
    { GV_LAYER_DIB32, 0, 0, 440, 264, -1 },      // 11 decoration frame
    { GV_LAYER_EFFECTTEXT, 40, 190, 300, 50, -1 },  // 12, 13 effect texts
    { GV_LAYER_EFFECTTEXT, 60, 5, 300, 40, -1 },
    { GV_LAYER_DIB32, 250, 210, 160, 30, -1 },   // 14-18 plain texts (their 32-bit images)
    { GV_LAYER_DIB32, 250, 235, 160, 24, -1 },
    { GV_LAYER_DIB32, 20, 10, 140, 24, -1 },
    { GV_LAYER_DIB32, 20, 140, 120, 20, -1 },
    { GV_LAYER_DIB32, 300, 20, 120, 20, -1 },
};
// A row's index in kRows is also its canvas layer number, its slot in Card::sources and the target
// of LayerSpec::mask, so inserting a row shifts the mask indexes and the row numbers that PixelOf
// switches on.
constexpr int kRowCount = sizeof kRows / sizeof kRows[0];

// Noise without state: the same x, y and k give the same value, so every run composes the same
// pixels.
std::uint32_t Hash(int x, int y, int k)
{
    std::uint32_t h = static_cast<std::uint32_t>(x * 73856093 ^ y * 19349663 ^ k * 83492791);
    h ^= h >> 13;
    h *= 0x5bd1e995;
    return h ^ (h >> 15);
}

// Straight-alpha pixel (0xAARRGGBB) of row k at (x, y) of a w x h layer.
std::uint32_t PixelOf(int k, int x, int y, int w, int h, int scale)
{
    // Dividing by scale repeats each scale-1 value as a block: at scale 3, x = 0, 1 and 2 all hash
    // as 0, so both cards show the same pattern.
    const std::uint32_t rgb = Hash(x / scale, y / scale, k) & 0xFFFFFF;
    const int border = 10 * scale;
    const bool edge = x < border || y < border || x >= w - border || y >= h - border;
    switch (k) {
    case 0:
    case 1:
    case 4: return 0xFF000000 | rgb;
    // Mask rows return a bare coverage of 0 to 255 in the low byte, not an 0xAARRGGBB colour.
    case 2:
    case 5: {  // an ellipse, soft at its edge
        const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
        const double d = std::sqrt(dx * dx + dy * dy);
        // d is 1 on the ellipse's outline. Coverage falls linearly over the last tenth: d = 0.9
        // gives 255, 0.95 about 127 and 1.0 gives 0, so there is no jump at either end.
        return d < 0.9 ? 255 : d < 1.0 ? static_cast<std::uint32_t>((1.0 - d) * 2550) : 0;
    }
    case 3:
    // Only a band of 10 scale-1 pixels is painted, at alpha 200; the inside is fully transparent
    // and leaves the photo below visible.
    case 6: return edge ? (0xC8000000 | rgb) : 0;
    case 7:
    case 8:
    case 9: {  // an opaque disc with a soft rim
        const double dx = x - w / 2.0, dy = y - h / 2.0, r = w / 2.0;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d >= r)
            return 0;
        // The rim is 4 scale-1 pixels wide. For the 90-pixel clip r is 45, so d = 43 gives 255 * 2
        // / 4 = 127.
        const std::uint32_t a = d < r - 4 * scale ? 255 : static_cast<std::uint32_t>(255 * (r - d) / (4 * scale));
        return a << 24 | rgb;
    }
    // Whole 3 x 3 cells (at scale 1) are either opaque blue or empty, about one in 40 painted, so
    // most of this full-card layer is transparent.
    case 10: return (Hash(x / (3 * scale), y / (3 * scale), 99) % 40 == 0) ? 0xFF0000FF : 0;  // sparse strokes
    case 11: return (x < 16 * scale || y < 16 * scale || x >= w - 16 * scale || y >= h - 16 * scale) ? (0xFF000000 | rgb) : 0;
    default: return (Hash(x / scale, y / scale, k) % 5 == 0) ? 0xFFFFFFFF : 0;  // text ink
    }
}

// One card built twice from the same pixels, as canvas layers and as pixman images. The pixman
// images point into sourceBits, dst32Bits and dst24Bits without owning them, so those vectors must
// not be resized once their image exists.
struct Card {
    int scale;
    int width, height;
    std::unique_ptr<CGvLayerCanvas> canvas;
    std::vector<pixman_image_t*> sources;  // per row, or null
    std::vector<std::vector<std::uint32_t>> sourceBits;
    pixman_image_t* dst32 { nullptr };
    pixman_image_t* dst24 { nullptr };
    std::vector<std::uint32_t> dst32Bits;
    std::vector<std::uint8_t> dst24Bits;
    int dst24Stride { 0 };

    explicit Card(int s)
        : scale(s)
        , width(440 * s)
        , height(264 * s)
        , canvas(std::make_unique<CGvLayerCanvas>())
        , sources(kRowCount, nullptr)
        , sourceBits(kRowCount)
    {
        canvas->Create(width, height, 0u);
        for (int k = 0; k < kRowCount; ++k) {
            const LayerSpec& r = kRows[k];
            const int x = r.x * s, y = r.y * s, w = r.w * s, h = r.h * s;
            CGvLibBase* object = nullptr;
            // The row's entry in sources stays null, which is what ComposePixman tests to skip it.
            if (r.type == GV_LAYER_EFFECTTEXT) {
                continue;  // draws nothing yet: left out on both sides
            }
            const bool mask = r.type == GV_LAYER_MASK;
            std::vector<std::uint32_t>& bits = sourceBits[k];
            bits.resize(static_cast<std::size_t>(w) * h);
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i)
                    bits[static_cast<std::size_t>(j) * w + i] = PixelOf(k, i, j, w, h, s);
            if (r.type == GV_LAYER_DIB24) {
                auto* d = new CGvDib24;
                d->Create(w, h, 0u);
                for (int j = 0; j < h; ++j)
                    for (int i = 0; i < w; ++i)
                        d->SetPixel(i, j, bits[static_cast<std::size_t>(j) * w + i]);
                object = d;
                // The x8 format ignores the top byte, so pixman reads the photo and background
                // pixels as opaque.
                sources[k] = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, bits.data(), w * 4);
            } else if (mask) {
                auto* d = new CGvDibMask;
                d->Create(w, h, 0u);
                std::vector<std::uint32_t> packed((static_cast<std::size_t>(w) + 3) / 4 * h);
                auto* bytes = reinterpret_cast<std::uint8_t*>(packed.data());
                // pixman needs rows that are a multiple of four bytes long, so the width is
                // rounded up: 180 stays 180, while 181 would become 184.
                const int stride = (w + 3) / 4 * 4;
                for (int j = 0; j < h; ++j)
                    for (int i = 0; i < w; ++i) {
                        d->SetPixel(i, j, bits[static_cast<std::size_t>(j) * w + i]);
                        bytes[static_cast<std::size_t>(j) * stride + i] = static_cast<std::uint8_t>(bits[static_cast<std::size_t>(j) * w + i]);
                    }
                // The packed bytes move into sourceBits[k], where they live as long as the card.
                // The image must be created after the swap, since packed, holding the old words by
                // then, is freed at the end of this block.
                bits.swap(packed);
                object = d;
                sources[k] = pixman_image_create_bits(PIXMAN_a8, w, h, bits.data(), stride);
            } else {
                auto* d = new CGvDib32;
                d->Create(w, h, 0u);
                for (int j = 0; j < h; ++j)
                    for (int i = 0; i < w; ++i) {
                        std::uint32_t& p = bits[static_cast<std::size_t>(j) * w + i];
                        // The canvas gets the straight-alpha pixel, so this must come before p is
                        // overwritten with its premultiplied form below.
                        d->SetPixel(i, j, p);
                        // pixman takes premultiplied colour.
                        const std::uint32_t a = p >> 24;
                        // The division truncates: a channel of 100 at alpha 200 becomes 20000 /
                        // 255 = 78. Such rounding can add small differences to the comparison with
                        // the canvas.
                        const std::uint32_t rr = ((p >> 16) & 0xFF) * a / 255, gg = ((p >> 8) & 0xFF) * a / 255,
                                            bb = (p & 0xFF) * a / 255;
                        p = a << 24 | rr << 16 | gg << 8 | bb;
                    }
                object = d;
                sources[k] = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, bits.data(), w * 4);
            }
            // Card keeps no pointer to object after this call and never deletes it.
            canvas->SetLayer(k, r.type, x, y, w, h, object);
            // The link goes by layer number and is made before the mask's own layer is set: photo
            // 1 names layer 2 one turn earlier.
            if (r.mask >= 0)
                canvas->SetLayerMask(k, r.mask);
        }
        dst32Bits.resize(static_cast<std::size_t>(width) * height);
        dst32 = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, dst32Bits.data(), width * 4);
        // Rows of three-byte pixels, rounded up to a multiple of four bytes: 440 * 3 = 1320 at
        // scale 1 and 3960 at scale 3, neither needing padding.
        dst24Stride = (width * 3 + 3) / 4 * 4;
        dst24Bits.resize(static_cast<std::size_t>(dst24Stride) * height);
        dst24 = pixman_image_create_bits(PIXMAN_r8g8b8, width, height,
                                         reinterpret_cast<std::uint32_t*>(dst24Bits.data()), dst24Stride);
    }
    ~Card()
    {
        // The destructor body runs before the members are destroyed, so each image is released
        // while its pixel buffer still exists.
        for (auto* image : sources)
            if (image)
                pixman_image_unref(image);
        pixman_image_unref(dst32);
        pixman_image_unref(dst24);
    }

    // Paints an opaque black ground, then the rows in table order, so a later row lies over an
    // earlier one. Starting from black each time makes the result independent of what dst held
    // before.
    void ComposePixman(pixman_image_t* dst)
    {
        pixman_color_t black { 0, 0, 0, 0xFFFF };
        pixman_box32_t all { 0, 0, width, height };
        pixman_image_fill_boxes(PIXMAN_OP_SRC, dst, &black, 1, &all);
        for (int k = 0; k < kRowCount; ++k) {
            const LayerSpec& r = kRows[k];
            // A mask row is not painted itself; it is used only through the photo that names it.
            if (!sources[k] || r.type == GV_LAYER_MASK)
                continue;
            const int x = r.x * scale, y = r.y * scale, w = r.w * scale, h = r.h * scale;
            pixman_image_t* mask = r.mask >= 0 ? sources[r.mask] : nullptr;
            const int mx = r.mask >= 0 ? kRows[r.mask].x * scale : 0, my = r.mask >= 0 ? kRows[r.mask].y * scale : 0;
            // An unmasked 24-bit row is opaque and can be copied. A masked photo needs OVER,
            // because SRC would also write where the mask is 0 and turn the surroundings of the
            // ellipse black.
            const pixman_op_t op = r.type == GV_LAYER_DIB24 && !mask ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
            // x - mx and y - my give the photo's corner inside the mask picture. Both are 0 for
            // these rows, since each mask lies exactly on its photo.
            pixman_image_composite32(op, sources[k], mask, dst, 0, 0, x - mx, y - my, x, y, w, h);
        }
    }

    // Largest channel difference between the canvas and pixman's 32-bit result.
    int Difference()
    {
        canvas->Redraw(1);
        ComposePixman(dst32);
        int worst = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Only the three colour bytes are compared, as the top byte of an x8 pixel carries
                // no meaning. 0x804020 against 0x804120 gives a difference of 1, from the middle
                // channel.
                const std::uint32_t a = canvas->GetPixel(x, y), b = dst32Bits[static_cast<std::size_t>(y) * width + x];
                for (int shift : { 0, 8, 16 })
                    worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
            }
        return worst;
    }
};

// Returns the card shared by the benchmarks; the first call builds both. The scale indexes
// checked, so it must stay within 0 to 3, and any value but 1 selects the scale-3 card.
Card& CardAt(int scale)
{
    static Card one(1);
    static Card three(3);
    Card& card = scale == 1 ? one : three;
    static bool checked[4] {};
    if (!checked[scale]) {
        checked[scale] = true;
        // The difference is only printed; no limit stops the run. Benchmarks call CardAt before
        // their timing loop and before changing the compose path or layer visibility, so the check
        // is neither timed nor affected by those changes.
        std::fprintf(stderr, "scale %d: largest channel difference canvas vs pixman %d\n", scale, card.Difference());
    }
    return card;
}

// Must be called after the timing loop, when state.iterations() holds the number of passes done.
// One pass counts 440 * 264 = 116160 pixels at scale 1 and nine times that at scale 3; kIsRate
// divides the total by the elapsed time.
void SetCounters(benchmark::State& state, const Card& card)
{
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(card.width) * card.height * state.iterations() / 1e6,
                                                    benchmark::Counter::kIsRate);
}

void BM_Canvas(benchmark::State& state)
{
    Card& card = CardAt(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        card.canvas->Redraw(1);
        benchmark::DoNotOptimize(card.canvas->GetBits());
    }
    SetCounters(state, card);
}

// The row loop the canvas used before it composed by coverage runs.
void BM_CanvasReference(benchmark::State& state)
{
    Card& card = CardAt(static_cast<int>(state.range(0)));
    GvSetComposePath(GvComposePath::Reference);
    for (auto _ : state) {
        card.canvas->Redraw(1);
        benchmark::DoNotOptimize(card.canvas->GetBits());
    }
    // The setting takes no canvas and outlasts this function, so it is put back for the benchmarks
    // that follow.
    GvSetComposePath(GvComposePath::Auto);
    SetCounters(state, card);
}

void BM_Pixman32(benchmark::State& state)
{
    Card& card = CardAt(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Each pass includes the black fill as well as the layers.
        card.ComposePixman(card.dst32);
        benchmark::DoNotOptimize(card.dst32Bits.data());
    }
    SetCounters(state, card);
}

// The sources are the same 32-bit images as in BM_Pixman32; only the destination differs, with
// three bytes per pixel.
void BM_Pixman24(benchmark::State& state)
{
    Card& card = CardAt(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        card.ComposePixman(card.dst24);
        benchmark::DoNotOptimize(card.dst24Bits.data());
    }
    SetCounters(state, card);
}

}  // namespace

// Each Arg is the card's scale and becomes part of the benchmark's name, as in "BM_Canvas/3",
// which main uses to look up the results.
BENCHMARK(BM_Canvas)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CanvasReference)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pixman32)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pixman24)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

namespace {
// Times a redraw at scale 1 with a single layer visible, to show what each row costs. Rows 12 and
// 13 were never set on the canvas, so their figures are for a redraw with none of the card's
// layers shown.
void BM_CanvasOneRow(benchmark::State& state)
{
    Card& card = CardAt(1);
    const int row = static_cast<int>(state.range(0));
    BYTE saved[GV_LAYER_COUNT];
    for (int i = 0; i < GV_LAYER_COUNT; ++i) {
        // The card is shared, so the visibility flags are saved here and restored after the loop;
        // otherwise later runs would compose an incomplete card.
        saved[i] = card.canvas->layers[i].visible;
        card.canvas->layers[i].visible = i == row;
    }
    for (auto _ : state)
        card.canvas->Redraw(1);
    for (int i = 0; i < GV_LAYER_COUNT; ++i)
        card.canvas->layers[i].visible = saved[i];
}
}  // namespace
// Both ends are included, so 0 to 18 covers the 19 rows of kRows; a longer table needs a higher
// end.
BENCHMARK(BM_CanvasOneRow)->DenseRange(0, 18)->Unit(benchmark::kMicrosecond);

// Runs the benchmarks first, since the ratios need their results. The names must match the
// registrations above, with /1 for screen scale and /3 for print scale. The reference loop and the
// single-row timings enter no ratio.
int main(int argc, char** argv)
{
    bench::RatioReporter reporter;
    bench::RunWith(reporter, argc, argv);
    reporter.PrintRatio("compose.screen.pixman32", "BM_Pixman32/1", "BM_Canvas/1");
    reporter.PrintRatio("compose.print.pixman32", "BM_Pixman32/3", "BM_Canvas/3");
    reporter.PrintRatio("compose.screen.pixman24", "BM_Pixman24/1", "BM_Canvas/1");
    reporter.PrintRatio("compose.print.pixman24", "BM_Pixman24/3", "BM_Canvas/3");
    return 0;
}
