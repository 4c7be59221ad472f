// Saving and loading a full card (a sample template with every picture row,
// both photos, two effect texts and three plain texts) against the raw codec
// work of its pictures, measured in the same run: the save against encoding
// the fifteen pictures it writes (thumbnail, preview, composite, rows 0-11)
// with the same file types, the load against decoding the twelve row pictures
// it reads. The ratio counter is the card time over the codec time; the goal
// is at most 1.3.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/CardDocument.h"
#include "document/SavedCardFile.h"
#include "imaging/GvDib24.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/GvLayerWindow.h"
#include "imaging/files/GvImageFile.h"
#include "platform/system/Paths.h"
#include "platform/window/App.h"
#include "platform/window/Wnd.h"
#include "tools/temwriter/TemWriter.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Fixture {
    std::string folder;
    CWnd host;
    CCardDocument card;
    CCardDocument loaded;

    Fixture(bool landscape)
    {
        static int argc = 1;
        static char name[] = "bench_cardfiles";
        static char* argv[] = { name, nullptr };
        static QApplication* app = CreateQtApplication(argc, argv);
        (void)app;
        folder = GetTempFolder() + (landscape ? "bench-landscape/" : "bench-portrait/");
        std::filesystem::create_directories(folder);
        SampleTemplate sample;
        sample.landscape = landscape;
        WriteSampleTemplate(sample, folder, "", "");
        host.CreateEx(0, 0, "host", WS_POPUP, 0, 0, 900, 700, nullptr);
        card.SetHost(&host, folder.c_str(), 0, 0, 0, 0);
        loaded.SetHost(&host, folder.c_str(), 0, 0, 0, 0);
        card.LoadTemplate((SampleTemplateName(sample) + ".Tem").c_str(), 1, nullptr);
        card.Save(folder.c_str(), "bench", 1, 1, nullptr);
    }
};

constexpr int kFileTypes[kSavedCardRowCount] = { GV_FILE_CBMP, GV_FILE_JPEG, GV_FILE_RUNL, GV_FILE_CBMPMASK,
                                                 GV_FILE_JPEG, GV_FILE_RUNL, GV_FILE_CBMPMASK, GV_FILE_BMP,
                                                 GV_FILE_BMP, GV_FILE_BMP, GV_FILE_CBMPMASK, GV_FILE_CBMPMASK };

// The pictures a save encodes, each with its file type.
std::vector<std::pair<CGvDib*, int>> SavedPictures(CCardDocument& card, std::vector<std::unique_ptr<CGvDib24>>& keep)
{
    std::vector<std::pair<CGvDib*, int>> pictures;
    CGvLayerCanvas& canvas = *card.GetCanvas();
    for (auto [w, h] : { std::pair { 120, 72 }, { 300, 180 } }) {
        auto scaled = std::make_unique<CGvDib24>();
        if (!card.IsLandscape())
            std::swap(w, h);
        scaled->CreateScaled(&canvas, w, h);
        pictures.push_back({ scaled.get(), GV_FILE_CBMP });
        keep.push_back(std::move(scaled));
    }
    pictures.push_back({ &canvas, GV_FILE_CBMP });
    for (int row = 0; row < kSavedCardRowCount; ++row) {
        CGvDib* image = card.GetFullPhoto(row);
        if (image == nullptr)
            image = canvas.GetLayerImage(row);
        if (image != nullptr)
            pictures.push_back({ image, kFileTypes[row] });
    }
    return pictures;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_CardSaveAndLoad(benchmark::State& state)
{
    static Fixture landscape(true), portrait(false);
    Fixture& f = state.range(0) ? landscape : portrait;
    std::vector<std::unique_ptr<CGvDib24>> keep;
    const auto pictures = SavedPictures(f.card, keep);
    const std::string scratch = f.folder + "raw";
    CGvImageFile codec;
    double cardTime = 0, codecTime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        f.card.Save(f.folder.c_str(), "bench", 1, 1, nullptr);
        f.loaded.LoadSavedCard(f.card.GetSavedCardFile().GetPath(), nullptr);
        const auto t1 = Clock::now();
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const std::string path = scratch + std::to_string(i);
            codec.Save(pictures[i].first, path.c_str(), pictures[i].second);
            if (i >= 3)  // the load reads the rows only
                CGvLibBase::Free(codec.Load(path.c_str()));
        }
        const auto t2 = Clock::now();
        cardTime += Seconds(t1 - t0);
        codecTime += Seconds(t2 - t1);
    }
    state.counters["card_ms"] = benchmark::Counter(cardTime * 1000 / state.iterations());
    state.counters["codec_ms"] = benchmark::Counter(codecTime * 1000 / state.iterations());
    state.counters["ratio"] = benchmark::Counter(codecTime > 0 ? cardTime / codecTime : 0);
}
BENCHMARK(BM_CardSaveAndLoad)->Arg(1)->Arg(0)->ArgName("landscape")->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
