// One print sheet of eight different saved cards (print scale 3) rendered on
// the in-memory printer page at 300 and 600 dots per inch, against the peer of
// the same run: reading and composing the same eight cards at the same scale
// without printing. The sheet's extra cost is the turn-free copy each place
// hands the printer and the printer's own stretching into its page. Peak heap
// is measured by counting every allocation of the process (malloc and friends
// are wrapped below), and shown beside the page raster the device itself holds;
// a sheet of crop marks alone gives the device's own time.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>

#include <QApplication>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/RatioReport.h"
#include "document/SavedCardFile.h"
#include "imaging/GvDib24.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/files/GvImageFile.h"
#include "imaging/printer/GvPrinter.h"
#include "platform/printer/Printer.h"
#include "print/PrintJob.h"
#include "print/PrintSheet.h"

// ---- heap accounting ----------------------------------------------------------

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);
}

namespace {
std::atomic<long long> g_live { 0 };
std::atomic<long long> g_peak { 0 };

void Grow(void* p)
{
    if (!p)
        return;
    const long long now = g_live.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                          static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}
void Shrink(void* p)
{
    if (p)
        g_live.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
}
}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* malloc(size_t n)
{
    void* p = __libc_malloc(n);
    Grow(p);
    return p;
}
void* calloc(size_t n, size_t size)
{
    void* p = __libc_calloc(n, size);
    Grow(p);
    return p;
}
void* realloc(void* old, size_t n)
{
    Shrink(old);
    void* p = __libc_realloc(old, n);
    if (p)
        Grow(p);
    else if (old && n)
        Grow(old);  // the old block stays
    return p;
}
void free(void* p)
{
    Shrink(p);
    __libc_free(p);
}
void* memalign(size_t alignment, size_t n)
{
    void* p = __libc_memalign(alignment, n);
    Grow(p);
    return p;
}
void* aligned_alloc(size_t alignment, size_t n) { return memalign(alignment, n); }
int posix_memalign(void** out, size_t alignment, size_t n)
{
    void* p = memalign(alignment, n);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
}
#endif

namespace {

constexpr int kScale = 3;

// A4 at the resolution, 5 mm unprintable border, as a laser printer reports it.
MemoryPrinterSetup PageAt(int dpi)
{
    MemoryPrinterSetup setup;
    const double dotsPerMM = dpi / 25.4;
    setup.horzRes = static_cast<int>(200 * dotsPerMM);
    setup.vertRes = static_cast<int>(287 * dotsPerMM);
    setup.horzSizeMM = setup.horzRes / dotsPerMM;
    setup.vertSizeMM = setup.vertRes / dotsPerMM;
    setup.offsetX = setup.offsetY = static_cast<int>(5 * dotsPerMM);
    return setup;
}

// Eight saved cards, each with a print composite at three times the card's size
// (as saving writes it) and two plain texts; one card in portrait.
struct CardSet {
    CardSet()
    {
        for (int k = 0; k < 8; ++k) {
            const bool portrait = k == 6;
            const int w = (portrait ? 264 : 440) * kScale, h = (portrait ? 440 : 264) * kScale;
            CGvDib24 composite;
            composite.Create(w, h, 0u);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    composite.SetPixel(x, y, 0xFF000000u | ((x * 255 / w) << 16) | ((y * 255 / h) << 8) |
                                                 static_cast<std::uint32_t>((x ^ y ^ (k * 37)) & 0xFF));
            const std::string part = dir.path().toStdString() + "/part";
            CGvImageFile file;
            file.Save(&composite, part.c_str(), GV_FILE_CBMP);
            std::ifstream in(part, std::ios::binary);
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

            SavedCardHeader header;
            header.orientation = portrait ? 1 : 0;
            header.composite.present = 1;
            header.composite.offset = kSavedCardHeaderBytes;
            header.composite.size = static_cast<std::uint32_t>(bytes.size());
            for (int t = 0; t < 2; ++t) {
                TextRecord& text = header.texts[2 + t];
                text.present = 1;
                text.x = 30;
                text.y = 20 + 150 * t;
                text.width = 200;
                text.height = 40;
                std::strcpy(text.text, t ? "Best wishes" : "Tessera");
                std::strcpy(text.face, "DejaVu Sans");
            }
            std::vector<BYTE> head(kSavedCardHeaderBytes);
            EncodeSavedCardHeader(header, head.data());
            paths.push_back(dir.path().toStdString() + "/Card" + std::to_string(k) + ".DAT");
            std::ofstream out(paths.back(), std::ios::binary);
            out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }
    QTemporaryDir dir;
    std::vector<std::string> paths;
};

CardSet& Cards()
{
    static CardSet cards;
    return cards;
}

void ReportPeak(benchmark::State& state, long long base, long long peak)
{
    state.counters["peak_MB"] = static_cast<double>(peak - base) / (1 << 20);
}

// The eight cards read and composed at the print scale, one at a time, as the
// sheet does; `each` sees every composed canvas.
template <class Each>
bool ComposeCards(CardSet& cards, Each each)
{
    for (int k = 0; k < 8; ++k) {
        CPrintJob loader;
        CGvLayerCanvas canvas;
        if (loader.LoadCard(cards.paths[k].c_str(), &canvas) != 0)
            return false;
        canvas.Resize(kScale * loader.GetCardWidth(), kScale * loader.GetCardHeight());
        canvas.Redraw(1);
        benchmark::DoNotOptimize(canvas.GetBits());
        each(k, canvas);
    }
    return true;
}

// The peer of the old figures: composing the eight cards alone.
void BM_ComposeCards(benchmark::State& state)
{
    CardSet& cards = Cards();
    long long peak = 0, base = 0;
    for (auto _ : state) {
        base = g_live.load();
        g_peak = base;
        if (!ComposeCards(cards, [](int, CGvLayerCanvas&) {})) {
            state.SkipWithError("card not read");
            return;
        }
        peak = std::max(peak, g_peak.load());
    }
    ReportPeak(state, base, peak);
}
BENCHMARK(BM_ComposeCards)->Unit(benchmark::kMillisecond);

// The part of a sheet nothing can save: composing the eight cards and handing
// one page of the paper's size, at the resolution, to the device (one copy of
// its raster into a page the device already holds).
void BM_SheetUnavoidable(benchmark::State& state)
{
    CardSet& cards = Cards();
    const MemoryPrinterSetup setup = PageAt(static_cast<int>(state.range(0)));
    const int paperW = setup.horzRes + 2 * setup.offsetX, paperH = setup.vertRes + 2 * setup.offsetY;
    QImage page(paperW, paperH, QImage::Format_RGB32), device(paperW, paperH, QImage::Format_RGB32);
    page.fill(Qt::white);
    device.fill(Qt::white);
    for (auto _ : state) {
        if (!ComposeCards(cards, [](int, CGvLayerCanvas&) {})) {
            state.SkipWithError("card not read");
            return;
        }
        std::memcpy(device.bits(), page.constBits(), static_cast<std::size_t>(page.sizeInBytes()));
        benchmark::DoNotOptimize(device.bits());
    }
}
BENCHMARK(BM_SheetUnavoidable)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

// Prints the job's sheet once per iteration; the printed pages are taken off
// the device outside the timing.
void RunSheets(benchmark::State& state, CPrintJob& job, CGvPrinter& printer)
{
    long long peak = 0, base = 0;
    for (auto _ : state) {
        base = g_live.load();
        g_peak = base;
        if (job.Print(&printer, 10, 10, 86, 54, 5, 5, kScale, 1, nullptr) != 0) {
            state.SkipWithError("sheet not printed");
            return;
        }
        peak = std::max(peak, g_peak.load());
        state.PauseTiming();
        TakeMemoryPrintJobs();
        state.ResumeTiming();
    }
    ReportPeak(state, base, peak);
}

void BM_PrintSheet(benchmark::State& state)
{
    const MemoryPrinterSetup setup = PageAt(static_cast<int>(state.range(0)));
    SetMemoryPrinterForTesting(setup);
    CGvPrinter printer;
    CardSet& cards = Cards();
    CPrintJob job;
    for (int k = 0; k < 8; ++k)
        job.SetFileName(cards.paths[k].c_str(), k);
    RunSheets(state, job, printer);
    const double paperW = setup.horzRes + 2.0 * setup.offsetX, paperH = setup.vertRes + 2.0 * setup.offsetY;
    state.counters["page_MB"] = paperW * paperH * 4 / (1 << 20);
}
BENCHMARK(BM_PrintSheet)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

// The device's own share: a sheet of crop marks only, so the page raster's
// allocation and filling can be told apart from what the cards add.
void BM_PrintMarksOnly(benchmark::State& state)
{
    SetMemoryPrinterForTesting(PageAt(static_cast<int>(state.range(0))));
    CGvPrinter printer;
    CPrintJob job;
    RunSheets(state, job, printer);
}
BENCHMARK(BM_PrintMarksOnly)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

// The real PDF path: the same sheet through the PDF-file printer at its 600
// dots per inch, the file written and removed again outside the timing.
void BM_PrintSheetPdf(benchmark::State& state)
{
    QTemporaryDir out;
    setenv("TESSERA_PRINT_DIR", out.path().toLocal8Bit().constData(), 1);
    SetDefaultPrinterForTesting(TestPrinter::PdfFile);
    CGvPrinter printer;
    CardSet& cards = Cards();
    CPrintJob job;
    for (int k = 0; k < 8; ++k)
        job.SetFileName(cards.paths[k].c_str(), k);
    for (auto _ : state) {
        if (job.Print(&printer, 10, 10, 86, 54, 5, 5, kScale, 1, nullptr) != 0) {
            state.SkipWithError("sheet not printed");
            break;
        }
        state.PauseTiming();
        for (const QString& name : QDir(out.path()).entryList(QDir::Files))
            QFile::remove(out.path() + "/" + name);
        state.ResumeTiming();
    }
    unsetenv("TESSERA_PRINT_DIR");
}
BENCHMARK(BM_PrintSheetPdf)->Unit(benchmark::kMillisecond);

// Its peer: composing the same cards and Qt's PDF writer placing the eight
// pictures on one A4 page at 600 dots per inch.
void BM_QtPdfPictures(benchmark::State& state)
{
    QTemporaryDir out;
    CardSet& cards = Cards();
    const QString path = out.path() + "/peer.pdf";
    for (auto _ : state) {
        QPdfWriter writer(path);
        writer.setResolution(600);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        const double dotsPerMM = 600 / 25.4;
        const bool ok = ComposeCards(cards, [&](int k, CGvLayerCanvas& canvas) {
            const int column = k / 4, row = k % 4;
            const QRect place(static_cast<int>((10 + column * 91) * dotsPerMM), static_cast<int>((10 + row * 59) * dotsPerMM),
                              static_cast<int>(86 * dotsPerMM), static_cast<int>(54 * dotsPerMM));
            const QImage rows(canvas.CGvDib::GetBits(), canvas.GetWidth(), canvas.GetHeight(), canvas.GetStride(),
                              QImage::Format_BGR888);
            painter.drawImage(place, rows.mirrored(false, true));
        });
        painter.end();
        if (!ok) {
            state.SkipWithError("card not read");
            return;
        }
    }
}
BENCHMARK(BM_QtPdfPictures)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    Cards();
    bench::RatioReporter reporter;
    bench::RunWith(reporter, argc, argv);
    for (const char* dpi : { "300", "600" }) {
        const std::string sheet = std::string("BM_PrintSheet/") + dpi;
        reporter.PrintRatio(std::string("sheet.") + dpi + ".cards", std::string("BM_SheetUnavoidable/") + dpi, sheet);
        reporter.PrintRatio(std::string("sheet.") + dpi + ".compose", "BM_ComposeCards", sheet);
    }
    reporter.PrintRatio("sheet.pdf.qt", "BM_QtPdfPictures", "BM_PrintSheetPdf");
    return 0;
}
