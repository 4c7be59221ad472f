// Hot paths of the image classes against plain references and the libraries a
// user would pick: brush dabs against a direct stamp blend, the flood fill
// against a textbook scan-line fill and OpenCV's floodFill, nearest-neighbour
// scaling against QImage::scaled (FastTransformation, the same filter; both on
// one thread), and the quarter turn against a plain transpose loop and
// cv::rotate. The figures are printed after the runs.
#include <QImage>
#include <QThreadPool>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "bench/common/RatioReport.h"
#include "imaging/GvDib24.h"

namespace {
// Times image operations against peers doing the same work and prints the ratios at the end.
// Canvases, brushes and picture copies are set up before the timed loops. Several loops keep their
// image from one iteration to the next, so the fills alternate two colours and the rotation turns
// its own last result. Scaling and rotation start from one shared synthetic picture, painted on
// first use. main sets the thread limits, runs the benchmarks, then asks for results by registered
// name, so its strings must match the BENCHMARK lines.
constexpr int kPhotoWidth = 2048;
constexpr int kPhotoHeight = 1536;

// A photo-like picture: smooth gradients with some texture.
void PaintPhoto(CGvDib24& image, int w, int h)
{
    image.Create(w, h, 0u);
    for (int y = 0; y < h; ++y) {
        BYTE* row = image.RowOf(y);
        for (int x = 0; x < w; ++x) {
            // Multiplying before dividing keeps the ramp in integers; at width 2048 the last
            // column gives 2047 * 255 / 2048 = 254.
            row[3 * x] = static_cast<BYTE>(x * 255 / w);
            row[3 * x + 1] = static_cast<BYTE>(y * 255 / h);
            // The cast keeps the low eight bits, so the texture wraps: x = 100, y = 10 gives 830 ^
            // 12 = 818, stored as 50.
            row[3 * x + 2] = static_cast<BYTE>((x * 7 + y * 13) ^ (x >> 3));
        }
    }
}

// The picture is painted on the first call, when the block is still null, and the same object is
// handed out afterwards. Callers share it, so one that changes pixels must work on a copy, as
// BM_Rotate90 does.
CGvDib24& Photo()
{
    static CGvDib24 photo;
    if (!photo.GetBlock())
        PaintPhoto(photo, kPhotoWidth, kPhotoHeight);
    return photo;
}

QImage PhotoAsQImage()
{
    CGvDib24& photo = Photo();
    QImage image(kPhotoWidth, kPhotoHeight, QImage::Format_BGR888);
    // Rows are copied one by one by their y, pixel bytes only, so the two images need not agree on
    // padding or on row order in memory.
    for (int y = 0; y < kPhotoHeight; ++y)
        std::memcpy(image.scanLine(y), photo.RowOf(y), static_cast<std::size_t>(kPhotoWidth) * 3);
    return image;
}

// --- brush dabs ---------------------------------------------------------------

void BM_BrushDab(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    CGvDib24 canvas;
    canvas.Create(1024, 1024, 0x00FFFFFFu);
    canvas.GetBrush().SetSize(size);
    canvas.GetBrush().SetColour(0x80FF0000u);
    int k = 0;
    for (auto _ : state) {
        // Centres run from 128 to 895 on both axes, so even the 256-pixel brush stays inside the
        // 1024-pixel canvas. The second dab, k = 1, lands at (165, 181).
        canvas.PSet(128 + (k * 37) % 768, 128 + (k * 53) % 768);
        ++k;
    }
    // An item is one dab here, not one pixel, so rates of different brush sizes are not per-area
    // figures.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BrushDab)->Arg(4)->Arg(16)->Arg(64)->Arg(256);

// The same stamp blended straight into the rows, no surface, no stroke grid.
void BM_BrushDabReference(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    CGvDib24 canvas;
    canvas.Create(1024, 1024, 0x00FFFFFFu);
    CGvBrush brush;
    brush.SetSize(size);
    brush.SetColour(0x80FF0000u);
    const BYTE* stamp = brush.GetStamp();
    // The red of SetColour in the rows' byte order: blue, green, red.
    const BYTE colour[3] = { 0, 0, 255 };
    int k = 0;
    for (auto _ : state) {
        // There is no clipping below, so this must stay within the canvas: at size 256, left runs
        // from 0 to 767 and the last column touched is 1022.
        const int left = 128 + (k * 37) % 768 - size / 2, top = 128 + (k * 53) % 768 - size / 2;
        for (int j = 0; j < size; ++j) {
            BYTE* row = canvas.RowOf(top + j) + 3 * left;
            for (int i = 0; i < size; ++i) {
                // The stamp is read as size rows of size coverage bytes with no padding between
                // them.
                const int a = stamp[j * size + i];
                if (!a)
                    continue;
                // Integer blend of old and new by coverage: on white with a = 128, blue becomes
                // (255 * 127 + 0 * 128) / 255 = 127 while red stays 255.
                for (int c = 0; c < 3; ++c)
                    row[3 * i + c] = static_cast<BYTE>((row[3 * i + c] * (255 - a) + colour[c] * a) / 255);
            }
        }
        benchmark::DoNotOptimize(canvas.GetBits());
        ++k;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BrushDabReference)->Arg(4)->Arg(16)->Arg(64)->Arg(256);

// --- flood fill ---------------------------------------------------------------

constexpr int kFillSide = 2000;

void BM_FloodFill(benchmark::State& state)
{
    CGvDib24 image;
    image.Create(kFillSide, kFillSide, 0x00FFFFFFu);
    // The canvas starts white and the first fill is red, then white, and so on. Repeating a colour
    // would leave the fill with nothing to change.
    std::uint32_t colours[2] = { 0xFFFF0000u, 0xFFFFFFFFu };
    int k = 0;
    for (auto _ : state) {
        image.GetBrush().SetColour(colours[k++ & 1]);
        image.FloodFill(kFillSide / 2, kFillSide / 2, 0);
    }
    // The whole square is one region, so a pass covers 4,000,000 pixels. The 64-bit iteration
    // count comes first, which keeps the product out of int range trouble.
    state.SetItemsProcessed(state.iterations() * kFillSide * kFillSide);
}
BENCHMARK(BM_FloodFill)->Unit(benchmark::kMillisecond);

// Textbook scan-line fill on the rows: a stack of seeds, each run filled once.
void ScanlineFill(BYTE* bits, int stride, int w, int h, int sx, int sy, const BYTE* colour)
{
    // Maps a top-down y to rows stored bottom-up: with h = 2000, y = 0 is row 1999 in memory.
    auto at = [&](int x, int y) { return bits + static_cast<std::ptrdiff_t>(h - 1 - y) * stride + 3 * x; };
    BYTE seed[3];
    // The old colour is copied out because the pixel it comes from is about to be overwritten.
    std::memcpy(seed, at(sx, sy), 3);
    // Without this exit painted pixels would still match the seed, and the loop would push them
    // again without end.
    if (std::memcmp(seed, colour, 3) == 0)
        return;
    auto matches = [&](int x, int y) { return std::memcmp(at(x, y), seed, 3) == 0; };
    std::vector<std::pair<int, int>> stack { { sx, sy } };
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        // Another run may have painted this pixel after it was pushed, so it is tested again when
        // popped.
        if (!matches(x, y))
            continue;
        int left = x;
        while (left > 0 && matches(left - 1, y))
            --left;
        int right = x;
        while (right < w - 1 && matches(right + 1, y))
            ++right;
        // Painting comes before the neighbour rows are searched; painted pixels no longer match,
        // which is what makes the fill terminate.
        for (int i = left; i <= right; ++i)
            std::memcpy(at(i, y), colour, 3);
        for (int ny : { y - 1, y + 1 }) {
            if (ny < 0 || ny >= h)
                continue;
            // Only the first pixel of a matching stretch is pushed, since the widening above finds
            // the rest. Matches at 1, 2 and 5 give seeds at 1 and 5.
            bool inRun = false;
            for (int i = left; i <= right; ++i) {
                const bool m = matches(i, ny);
                if (m && !inRun)
                    stack.push_back({ i, ny });
                inRun = m;
            }
        }
    }
}

void BM_FloodFillReference(benchmark::State& state)
{
    CGvDib24 image;
    image.Create(kFillSide, kFillSide, 0x00FFFFFFu);
    // The same red and white as in BM_FloodFill, as row bytes; alternating them also avoids the
    // early return in ScanlineFill.
    const BYTE colours[2][3] = { { 0, 0, 255 }, { 255, 255, 255 } };
    int k = 0;
    for (auto _ : state)
        ScanlineFill(image.GetBits(), image.GetStride(), kFillSide, kFillSide, kFillSide / 2, kFillSide / 2,
                     colours[k++ & 1]);
    state.SetItemsProcessed(state.iterations() * kFillSide * kFillSide);
}
BENCHMARK(BM_FloodFillReference)->Unit(benchmark::kMillisecond);

// OpenCV's fill of the same picture, seed and 4-connectivity, exact colour match.
void BM_FloodFillOpenCV(benchmark::State& state)
{
    cv::Mat image(kFillSide, kFillSide, CV_8UC3, cv::Scalar(255, 255, 255));
    const cv::Scalar colours[2] = { cv::Scalar(0, 0, 255), cv::Scalar(255, 255, 255) };
    int k = 0;
    for (auto _ : state) {
        // The two default Scalars are zero tolerances below and above the seed colour.
        cv::floodFill(image, cv::Point(kFillSide / 2, kFillSide / 2), colours[k++ & 1], nullptr, cv::Scalar(),
                      cv::Scalar(), 4);
        benchmark::DoNotOptimize(image.data);
    }
    state.SetItemsProcessed(state.iterations() * kFillSide * kFillSide);
}
BENCHMARK(BM_FloodFillOpenCV)->Unit(benchmark::kMillisecond);

// --- scaling ------------------------------------------------------------------

// Screen: the card editor's photo area; print: the card at 600 dpi.
const int kTargets[2][2] = { { 440, 330 }, { 2032, 1524 } };

void BM_CreateScaled(benchmark::State& state)
{
    // Argument 0 selects 440 x 330 and 1 selects 2032 x 1524; both keep the photo's 4:3 shape and
    // are smaller than it.
    const int* size = kTargets[state.range(0)];
    CGvDib24& photo = Photo();
    CGvDib24 scaled;
    for (auto _ : state)
        scaled.CreateScaled(&photo, size[0], size[1]);
    // Work is counted in destination pixels, the same unit as in BM_QImageScaled.
    state.SetItemsProcessed(state.iterations() * size[0] * size[1]);
}
BENCHMARK(BM_CreateScaled)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_QImageScaled(benchmark::State& state)
{
    const int* size = kTargets[state.range(0)];
    // Converted ahead of the loop so that the copy into Qt's format is not timed.
    const QImage photo = PhotoAsQImage();
    for (auto _ : state) {
        QImage scaled = photo.scaled(size[0], size[1], Qt::IgnoreAspectRatio, Qt::FastTransformation);
        benchmark::DoNotOptimize(scaled.constBits());
    }
    state.SetItemsProcessed(state.iterations() * size[0] * size[1]);
}
BENCHMARK(BM_QImageScaled)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// --- rotation -----------------------------------------------------------------

void BM_Rotate90(benchmark::State& state)
{
    CGvDib24 image;
    // A private copy, because the turn is done in place and the shared photo must keep its shape
    // for the other benchmarks.
    image.Copy(&Photo());
    for (auto _ : state)
        image.Rotate(90);
    state.SetItemsProcessed(state.iterations() * kPhotoWidth * kPhotoHeight);
}
BENCHMARK(BM_Rotate90)->Unit(benchmark::kMillisecond);

void BM_TransposeReference(benchmark::State& state)
{
    CGvDib24& photo = Photo();
    const int w = kPhotoWidth, h = kPhotoHeight;
    // Rows are padded to a multiple of four bytes: 1536 pixels need exactly 4608, while 5 pixels
    // would go from 15 to 16.
    const int outStride = (h * 3 + 3) & ~3;
    std::vector<BYTE> out(static_cast<std::size_t>(outStride) * w);
    for (auto _ : state) {
        // New pixel (j, i) = old (i, h - 1 - j), rows bottom-up on both sides.
        for (int i = 0; i < w; ++i) {
            // Row i of the result is stored from the bottom up, so i = 0 is the last row in the
            // buffer. Its first pixel comes from the old bottom-left corner, which makes this a
            // clockwise turn.
            BYTE* row = out.data() + static_cast<std::size_t>(w - 1 - i) * outStride;
            for (int j = 0; j < h; ++j)
                std::memcpy(row + 3 * j, photo.RowOf(h - 1 - j) + 3 * i, 3);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_TransposeReference)->Unit(benchmark::kMillisecond);

// cv::rotate of the same 24-bit picture into a reused destination.
void BM_RotateOpenCV(benchmark::State& state)
{
    CGvDib24& photo = Photo();
    cv::Mat source(kPhotoHeight, kPhotoWidth, CV_8UC3);
    for (int y = 0; y < kPhotoHeight; ++y)
        std::memcpy(source.ptr(y), photo.RowOf(y), static_cast<std::size_t>(kPhotoWidth) * 3);
    // Starts empty; the first rotate allocates it, and later ones find the size and type already
    // right.
    cv::Mat turned;
    for (auto _ : state) {
        cv::rotate(source, turned, cv::ROTATE_90_CLOCKWISE);
        benchmark::DoNotOptimize(turned.data);
    }
    state.SetItemsProcessed(state.iterations() * kPhotoWidth * kPhotoHeight);
}
BENCHMARK(BM_RotateOpenCV)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    // Qt may split a scale over its thread pool; ours runs on one thread, so the
    // peer does too.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    cv::setNumThreads(1);
    bench::RatioReporter reporter;
    // Must come before the PrintRatio calls, which need the results of the runs.
    bench::RunWith(reporter, argc, argv);
    // These sizes repeat the Arg lists of the two dab benchmarks, whose results are named like
    // BM_BrushDab/16.
    for (int size : { 4, 16, 64, 256 }) {
        const std::string arg = "/" + std::to_string(size);
        reporter.PrintRatio("dab." + std::to_string(size) + ".plain", "BM_BrushDabReference" + arg, "BM_BrushDab" + arg);
    }
    reporter.PrintRatio("fill.plain", "BM_FloodFillReference", "BM_FloodFill");
    reporter.PrintRatio("fill.opencv", "BM_FloodFillOpenCV", "BM_FloodFill");
    reporter.PrintRatio("rotate90.plain", "BM_TransposeReference", "BM_Rotate90");
    reporter.PrintRatio("rotate90.opencv", "BM_RotateOpenCV", "BM_Rotate90");
    reporter.PrintRatio("scale.card.qt", "BM_QImageScaled/0", "BM_CreateScaled/0");
    reporter.PrintRatio("scale.print.qt", "BM_QImageScaled/1", "BM_CreateScaled/1");
    return 0;
}
