// The photo colour effects against OpenCV doing the same mapping on the same
// picture: cv::LUT for the per-channel tables, cv::transform for the weighted
// mixes, cv::filter2D with the same 3 x 3 kernel and replicated edges, and a
// round trip through HSV for the hue turn. Both sides work in place on one core,
// with the settings the program passes. Figures are peer time over ours.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/common/RatioReport.h"
#include "pixtune/Pixtune.h"
#include "platform/core/wintypes.h"

namespace {

constexpr int kWidth = 2048;
constexpr int kHeight = 1536;

// A photo-like packed bitmap: smooth gradients with some texture.
struct Photo {
    // Must stay declared before block: members are initialised in declaration order, and the size
    // of block is computed from stride. Here 2048 * 3 = 6144 is already a multiple of 4.
    std::size_t stride = (static_cast<std::size_t>(kWidth) * 3 + 3) & ~std::size_t(3);
    std::vector<std::uint8_t> block;
    Photo()
        : block(40 + stride * kHeight)
    {
        // The header sits directly in front of the pixels, in the one block that Pixtune receives.
        // Its 40 bytes must agree with the offset in Bits().
        BITMAPINFOHEADER header {};
        header.biSize = 40;
        header.biWidth = kWidth;
        header.biHeight = kHeight;
        header.biPlanes = 1;
        header.biBitCount = 24;
        std::memcpy(block.data(), &header, sizeof header);
        for (int y = 0; y < kHeight; ++y) {
            std::uint8_t* row = Bits() + stride * y;
            for (int x = 0; x < kWidth; ++x) {
                row[3 * x] = static_cast<std::uint8_t>(x * 255 / kWidth);
                row[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / kHeight);
                // The cast keeps the low 8 bits, so this channel wraps round repeatedly and
                // supplies the texture, while the other two rise smoothly from 0 to 254.
                row[3 * x + 2] = static_cast<std::uint8_t>((x * 7 + y * 13) ^ (x >> 3));
            }
        }
    }
    std::uint8_t* Bits() { return block.data() + 40; }
    // Wraps the same memory without copying, so the Photo must outlive the Mat.
    cv::Mat AsMat() { return cv::Mat(kHeight, kWidth, CV_8UC3, Bits(), stride); }
};

using Table = std::function<int(int)>;

// Tabulates f for every byte value and clamps the result: brightness at 230 gives 270, stored as
// 255. A one-channel table is applied by cv::LUT to all three channels.
cv::Mat Lut(const Table& f)
{
    cv::Mat lut(1, 256, CV_8U);
    for (int v = 0; v < 256; ++v)
        lut.at<std::uint8_t>(v) = static_cast<std::uint8_t>(std::clamp(f(v), 0, 255));
    return lut;
}

// Rows of the 3 x 4 matrix in B, G, R order; the last column is the offset.
cv::Mat GreyMatrix(double offB, double offG, double offR)
{
    // The weights add up to 256 / 256, so white stays 255. All three rows are equal and give one
    // grey, which the offsets then tint: with sepia a grey of 100 becomes 80, 120, 140.
    const double b = 29 / 256.0, g = 150 / 256.0, r = 77 / 256.0;
    return (cv::Mat_<double>(3, 4) << b, g, r, offB, b, g, r, offG, b, g, r, offR);
}

// index, p1 and p2 are passed to Pixtune; peer does the matching work on a Mat in place. Effects
// with the same key are merged into one figure.
struct Effect {
    const char* name;
    const char* key;
    int index, p1, p2;
    std::function<void(cv::Mat&)> peer;
};

std::vector<Effect> Effects()
{
    const cv::Mat brightness = Lut([](int v) { return v + 40; });
    const cv::Mat negative = Lut([](int v) { return 255 - v; });
    // Stretches 50 to 205 over 0 to 255: 127 becomes 77 * 255 / 155 = 126. Values outside that
    // range are clamped by Lut.
    const cv::Mat levels = Lut([](int v) { return (v - 50) * 255 / 155; });
    // Four levels, 0, 85, 170 and 255: for 100, 400 / 256 is 1, which gives 85.
    const cv::Mat posterise = Lut([](int v) { return (v * 4 / 256) * 255 / 3; });
    const cv::Mat grey = GreyMatrix(0, 0, 0), sepia = GreyMatrix(-20, 20, 40);
    // The coefficients of each of the three kernels add up to 1, so even areas keep their
    // brightness.
    const cv::Mat sharpen = (cv::Mat_<float>(3, 3) << 0, -1, 0, -1, 5, -1, 0, -1, 0);
    const cv::Mat soften = (cv::Mat_<float>(3, 3) << 1, 2, 1, 2, 4, 2, 1, 2, 1) / 16.0f;
    const cv::Mat emboss = (cv::Mat_<float>(3, 3) << -2, -1, 0, -1, 1, 1, 0, 1, 2);
    // 128 degrees on the full-range hue circle of 256 steps.
    cv::Mat hueShift(1, 256, CV_8UC3);
    // 128 * 256 / 360 is 91 steps; a hue of 200 becomes 291 and wraps to 35. Saturation and value
    // map to themselves.
    for (int v = 0; v < 256; ++v)
        hueShift.at<cv::Vec3b>(v) = cv::Vec3b(static_cast<std::uint8_t>((v + 128 * 256 / 360) & 255),
                                              static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v));
    // The lambdas capture the Mat by value, which shares its counted data, so tables and kernels
    // live on after this function returns.
    auto lut = [](cv::Mat table) { return [table](cv::Mat& m) { cv::LUT(m, table, m); }; };
    auto transform = [](cv::Mat matrix) { return [matrix](cv::Mat& m) { cv::transform(m, m, matrix); }; };
    auto filter = [](cv::Mat kernel) {
        return [kernel](cv::Mat& m) { cv::filter2D(m, m, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE); };
    };
    // The parameters repeat constants used in the peers above, such as 40, 50 and 205, 4 and 128;
    // change both together or the two sides do different work.
    return {
        { "brightness", "effect.pointwise.opencv", 0, 40, 255, lut(brightness) },
        { "negative", "effect.pointwise.opencv", 3, 0, 255, lut(negative) },
        { "levels", "effect.pointwise.opencv", 4, 50, 205, lut(levels) },
        { "grey", "effect.pointwise.opencv", 11, 0, 255, transform(grey) },
        { "sepia", "effect.pointwise.opencv", 10, 0, 255, transform(sepia) },
        { "posterise", "effect.pointwise.opencv", 7, 4, 255, lut(posterise) },
        { "sharpen", "effect.convolution.opencv", 1, 0, 255, filter(sharpen) },
        { "soften", "effect.convolution.opencv", 2, 0, 255, filter(soften) },
        { "emboss", "effect.convolution.opencv", 8, 0, 255, filter(emboss) },
        { "hue", "effect.hue.opencv",  9, 128, 255,
          [hueShift](cv::Mat& m) {
              // The _FULL variant spreads hue over the whole byte, as the table expects; the plain
              // one stops at 179.
              cv::cvtColor(m, m, cv::COLOR_BGR2HSV_FULL);
              cv::LUT(m, hueShift, m);
              cv::cvtColor(m, m, cv::COLOR_HSV2BGR_FULL);
          } },
    };
}

// The photo is built once, outside the timing, and each iteration works on the result of the one
// before. Peer does the same.
void Ours(benchmark::State& state, Effect effect)
{
    Photo photo;
    for (auto _ : state) {
        Pixtune(photo.block.data(), effect.index, effect.p1, effect.p2);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void Peer(benchmark::State& state, Effect effect)
{
    Photo photo;
    cv::Mat m = photo.AsMat();
    for (auto _ : state) {
        effect.peer(m);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// Used both to register the runs and to build their reported names, which must agree.
constexpr int kRepetitions = 5;

std::string Name(const Effect& e, const char* side)
{
    return std::string("effect/") + e.name + "/" + side;
}

// The name the library reports runs under.
std::string RunName(const Effect& e, const char* side)
{
    // For example "effect/hue/pixtune/repeats:5/real_time".
    return Name(e, side) + "/repeats:" + std::to_string(kRepetitions) + "/real_time";
}

}  // namespace

int main(int argc, char** argv)
{
    // Keeps OpenCV to a single thread, so the comparison is core for core.
    cv::setNumThreads(1);
    const std::vector<Effect> effects = Effects();
    for (const Effect& e : effects) {
        using Run = void (*)(benchmark::State&, Effect);
        // Registration has to come before RunWith, which runs what is registered by then. Each
        // benchmark keeps its own copy of the effect.
        for (auto [side, run] : { std::pair<const char*, Run> { "pixtune", Ours }, { "opencv", Peer } })
            benchmark::RegisterBenchmark(Name(e, side).c_str(), run, e)
                ->Repetitions(kRepetitions)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    bench::RatioReporter reporter;
    bench::RunWith(reporter, argc, argv);
    // The console reporter ends on a colour reset without a line break: keep it
    // off the first figure's line.
    std::printf("\n");
    // A geometric mean lets 2 and 0.5 balance to 1. If a filter leaves out one effect of a group,
    // the mean is 0 and the group's figure is not printed.
    for (const char* key : { "effect.pointwise.opencv", "effect.convolution.opencv", "effect.hue.opencv" }) {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const Effect& e : effects)
            if (std::string(e.key) == key)
                pairs.emplace_back(RunName(e, "opencv"), RunName(e, "pixtune"));
        reporter.Print(key, reporter.GeometricMean(pairs));
    }
    // Adds a figure for each single effect. Hue is skipped because its group key is already its
    // own name, and the figure would appear twice.
    for (const Effect& e : effects)
        if (std::string(e.key) != std::string("effect.") + e.name + ".opencv")
            reporter.PrintRatio(std::string("effect.") + e.name + ".opencv", RunName(e, "opencv"), RunName(e, "pixtune"));
    return 0;
}
