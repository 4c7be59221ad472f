// The printer record's defaults, the conversion between our device mode and a Qt
// printer, the PDF print folder, and the test seams.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/HugePages.h"
#include "platform/dialogs/Text.h"
#include "platform/printer/PrinterInternal.h"
#include "platform/system/Clock.h"

namespace printer_detail {
namespace {

// One instance holds everything a test can set or collect, shared by each printer record and
// device context in the process. There is no lock around it.
struct TestState {
    TestPrinter printer { TestPrinter::Real };
    MemoryPrinterSetup memory;
    std::vector<MemoryPrintJob> jobs;
    QImage spare;  // the last page's raster
};

// Built on first use, so a test setter may run before anything else here has been touched.
TestState& State()
{
    static TestState state;
    return state;
}

struct PaperCode {
    short code;
    QPageSize::PageSizeId id;
};

// Searched in both directions, so a code and a page size must each appear only once.
constexpr PaperCode kPaperCodes[] = {
    { DMPAPER_LETTER, QPageSize::Letter }, { DMPAPER_LEGAL, QPageSize::Legal },
    { DMPAPER_A3, QPageSize::A3 },         { DMPAPER_A4, QPageSize::A4 },
    { DMPAPER_A5, QPageSize::A5 },         { DMPAPER_B5, QPageSize::JisB5 },
    { DMPAPER_POSTCARD, QPageSize::Postcard },
};

// A paper outside the table gives 0. No entry has that code, so PaperOfMode then goes by the
// millimetre size that ReadDevMode stores beside it.
short CodeOfPaper(QPageSize::PageSizeId id)
{
    for (const auto& p : kPaperCodes)
        if (p.id == id)
            return p.code;
    return 0;
}

// The code wins over the size: code 9 gives A4 whatever the millimetres say, while code 0 with 100
// x 200 gives a paper of that size. With neither usable the result is A4.
QPageSize PaperOfMode(const DEVMODEA& mode)
{
    for (const auto& p : kPaperCodes)
        if (p.code == mode.dmPaperSize)
            return QPageSize(p.id);
    if (mode.paperWidthMM > 0 && mode.paperHeightMM > 0)
        return QPageSize(QSizeF(mode.paperWidthMM, mode.paperHeightMM), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    return QPageSize(QPageSize::A4);
}

// The cleared output makes StartDoc pick a new file for each document.
void PdfNames(DEVNAMES* names)
{
    names->kind = PrinterKind::PdfFile;
    names->driver = "PDF";
    names->device = "PDF file";
    names->output.clear();
}

// Turns a document title into a single file name that cannot add a folder level: " Q1/Q2: plan "
// becomes "Q1_Q2_ plan". The title comes in as ANSI text and the result is UTF-8.
std::string FileNameOf(const std::string& docName)
{
    QString name = DecodeAnsiText(docName).trimmed();
    for (QChar& c : name)
        if (c == '/' || c == '\\' || c.unicode() < 0x20 || c == ':' || c == '*' || c == '?' || c == '"' || c == '<'
            || c == '>' || c == '|')
            c = '_';
    if (name.isEmpty())
        name = "Print";
    return name.toStdString();
}

}  // namespace

// Null comes back only for a named system printer that no longer exists. An empty name falls back
// to the default printer, then the first available one, then PDF, so PrintDlgA can retry with
// empty names and be sure of a printer. Any kind other than System gives the PDF printer.
std::unique_ptr<QPrinter> MakeQPrinter(const DEVNAMES& names, const DEVMODEA& mode)
{
    std::unique_ptr<QPrinter> printer;
    if (names.kind == PrinterKind::System) {
        QPrinterInfo info = names.device.empty() ? QPrinterInfo::defaultPrinter()
                                                 : QPrinterInfo::printerInfo(QString::fromStdString(names.device));
        if (info.isNull() && names.device.empty() && !QPrinterInfo::availablePrinters().isEmpty())
            info = QPrinterInfo::availablePrinters().first();
        if (!info.isNull())
            printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        else if (!names.device.empty())
            return nullptr;  // the chosen printer is gone
    }
    // Also true when a system printer was asked for without a name and none is installed;
    // CreateDCA therefore reads the kind back from the output format.
    const bool pdf = !printer;
    if (pdf) {
        // The PDF-file printer: A4 unless told otherwise, a 10-point border like a real printer's.
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setResolution(kPdfResolution);
        printer->setPageSize(QPageSize(QPageSize::A4));
    } else if (mode.dmFields & DM_PRINTQUALITY && mode.dmPrintQuality > 0 && mode.dmPrintQuality != printer->resolution()
               && QPrinterInfo(*printer).supportedResolutions().contains(mode.dmPrintQuality)) {
        // Only a resolution the printer lists is taken; otherwise it keeps its own. CreateDCA
        // measures the page after this, so its pixel counts follow the resolution really in use.
        printer->setResolution(mode.dmPrintQuality);
    }
    if (mode.dmFields & DM_PAPERSIZE)
        printer->setPageSize(PaperOfMode(mode));
    // Set in every case, so a printer's own landscape default does not leak through. CreateDCA
    // decides its landscape flag by the same test, and the two must stay in step.
    printer->setPageOrientation((mode.dmFields & DM_ORIENTATION) && mode.dmOrientation == DMORIENT_LANDSCAPE
                                    ? QPageLayout::Landscape
                                    : QPageLayout::Portrait);
    if (mode.dmFields & DM_COLOR)
        printer->setColorMode(mode.dmColor == DMCOLOR_MONOCHROME ? QPrinter::GrayScale : QPrinter::Color);
    if (!pdf && mode.dmFields & DM_DUPLEX)
        printer->setDuplex(mode.dmDuplex == DMDUP_VERTICAL     ? QPrinter::DuplexLongSide
                           : mode.dmDuplex == DMDUP_HORIZONTAL ? QPrinter::DuplexShortSide
                                                               : QPrinter::DuplexNone);
    // The program repeats its pages for the copy count itself.
    printer->setCopyCount(1);
    printer->setCollateCopies(false);
    // Puts the painter's origin at the printable corner rather than the paper's edge, which is
    // where the device context promises it.
    printer->setFullPage(false);
    return printer;
}

// The reverse of MakeQPrinter. All the field bits are set, so every setting read here is
// considered when a printer is made from the result.
DEVMODEA ReadDevMode(const QPrinter& printer)
{
    DEVMODEA mode;
    mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX;
    const QPageLayout layout = printer.pageLayout();
    mode.dmOrientation = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // The page size is independent of orientation: landscape A4 still gives code 9 and 210 x 297
    // mm.
    mode.dmPaperSize = CodeOfPaper(layout.pageSize().id());
    const QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
    mode.paperWidthMM = paper.width();
    mode.paperHeightMM = paper.height();
    // The clamp keeps the count within a short. PrintDlgA moves it to the record and puts 1 back
    // here.
    mode.dmCopies = static_cast<short>(std::clamp(printer.copyCount(), 1, 9999));
    mode.dmPrintQuality = static_cast<short>(printer.resolution());
    mode.dmColor = printer.colorMode() == QPrinter::GrayScale ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
    switch (printer.duplex()) {
    case QPrinter::DuplexLongSide: mode.dmDuplex = DMDUP_VERTICAL; break;
    case QPrinter::DuplexShortSide: mode.dmDuplex = DMDUP_HORIZONTAL; break;
    default: mode.dmDuplex = DMDUP_SIMPLEX; break;
    }
    return mode;
}

// False only when a test asks for no printer; names is then untouched, but mode has already been
// reset to its defaults.
bool DefaultPrinter(DEVNAMES* names, DEVMODEA* mode)
{
    *mode = DEVMODEA {};
    switch (State().printer) {
    case TestPrinter::None:
        return false;
    case TestPrinter::PdfFile:
        PdfNames(names);
        return true;
    case TestPrinter::Memory:
        names->kind = PrinterKind::Memory;
        names->driver = "Memory";
        names->device = "Memory page";
        names->output.clear();
        return true;
    case TestPrinter::Real:
        break;
    }
    if (!QCoreApplication::instance()) {
        // Too early to ask the print system: the default printer is looked up
        // when the first document starts, with the device's own paper.
        names->kind = PrinterKind::System;
        names->driver = "CUPS";
        names->device.clear();
        names->output.clear();
        // The paper bit is left out on purpose: the mode's default code is A4, and with the bit
        // set MakeQPrinter would force A4 on a printer loaded with Letter.
        mode->dmFields = DM_ORIENTATION | DM_COPIES;
        return true;
    }
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull() && !QPrinterInfo::availablePrinters().isEmpty())
        info = QPrinterInfo::availablePrinters().first();
    if (info.isNull()) {
        PdfNames(names);
        return true;
    }
    // Made only to read the printer's own settings, and dropped on return.
    QPrinter printer(info, QPrinter::HighResolution);
    *mode = ReadDevMode(printer);
    mode->dmCopies = 1;
    names->kind = PrinterKind::System;
    names->driver = "CUPS";
    names->device = info.printerName().toStdString();
    names->output.clear();
    return true;
}

TestPrinter CurrentTestPrinter()
{
    return State().printer;
}

// This refers to the live setup. CreateDCA takes an oriented copy, so a later change does not
// reach contexts that already exist.
const MemoryPrinterSetup& CurrentMemorySetup()
{
    return State().memory;
}

// EndDoc calls this, so the list holds finished documents only, in the order they ended.
void RecordMemoryJob(MemoryPrintJob job)
{
    State().jobs.push_back(std::move(job));
}

namespace {

// A new page raster. A page of 600 dots per inch is 133 MB: in pages of 4 KiB
// the system would fault in 34,000 of them on the first touch, which costs
// more than drawing the sheet, so the raster is laid on huge-page bounds and
// asks for huge pages (a hint; without them it is an ordinary block).
QImage NewPageRaster(int width, int height)
{
    using platform::kHugePage;
    const qsizetype stride = 4 * static_cast<qsizetype>(width);
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    // The signs are tested first, which keeps the division from dividing by zero. Dividing back
    // then shows whether the product wrapped round.
    if (width <= 0 || height <= 0 || bytes / static_cast<std::size_t>(height) != static_cast<std::size_t>(stride))
        return QImage();
    if (bytes < 2 * kHugePage)
        return QImage(width, height, QImage::Format_RGB32);
    // Rounded up to whole huge pages, as aligned_alloc expects a multiple of the alignment: 2.5
    // pages of data take 3.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (!block)
        return QImage(width, height, QImage::Format_RGB32);
    platform::AdviseHugePages(block, rounded);
    // The image does not own the block, so the cleanup function frees it once the last image
    // sharing it is gone.
    return QImage(static_cast<uchar*>(block), width, height, stride, QImage::Format_RGB32,
                  [](void* memory) { std::free(memory); }, block);
}

}  // namespace

// Everything outside keep comes back white. Inside keep there may be remains of an earlier page or
// uninitialised memory, so the caller must cover or whiten it; EndPage does this for what is left.
// A null image means there was no memory.
QImage TakeBlankMemoryPage(int width, int height, const QRegion& keep)
{
    // Moving the spare out leaves this as the only reference unless a recorded job still shares
    // the pixels. That is what isDetached tests below: page 2 of a document gets a new raster
    // while the job holds page 1, and reuse starts once the jobs are released.
    QImage page = std::exchange(State().spare, QImage());
    // Allocating and zeroing a page of 600 dots per inch costs more than filling it again.
    if (page.width() != width || page.height() != height || page.format() != QImage::Format_RGB32 || !page.isDetached())
        page = NewPageRaster(width, height);
    if (!page.isNull())
        WhitenPage(page, QRegion(page.rect()) - keep);
    return page;
}

// Call it while the image is unshared, since bits() would otherwise copy the whole raster first.
// An empty area does nothing.
void WhitenPage(QImage& page, const QRegion& area)
{
    // White in this format is every byte 0xFF. Whole rows go as one block: a
    // fill of that size is streamed past the caches by memset.
    uchar* bits = page.bits();
    const qsizetype stride = page.bytesPerLine();
    // Clipping to the page keeps the fills below inside the buffer.
    const QRegion inside = area & page.rect();
    // A region lists its rectangles by rows, and those with the same top share one height. With
    // columns 100 to 199 of rows 50 to 59 left out, rows 0 to 49 are one full-width rectangle, the
    // next ten rows have two spans each, and the rest is one rectangle again.
    for (auto band = inside.begin(); band != inside.end();) {
        const int top = band->top(), bottom = band->bottom() + 1;
        auto next = band;
        while (next != inside.end() && next->top() == top)
            ++next;
        // One block is right only if rows follow each other without padding and the band spans the
        // full width.
        if (next - band == 1 && band->left() == 0 && band->width() == page.width() && stride == 4 * page.width()) {
            std::memset(bits + top * stride, 0xFF, static_cast<std::size_t>(stride * (bottom - top)));
        } else {
            for (int y = top; y < bottom; ++y)
                for (auto span = band; span != next; ++span)
                    std::memset(bits + y * stride + 4 * static_cast<qsizetype>(span->left()), 0xFF,
                                4 * static_cast<std::size_t>(span->width()));
        }
        band = next;
    }
}

// Shares the pixels instead of copying them, so painting must have ended before this call.
void KeepMemoryPage(const QImage& page)
{
    State().spare = page;
}

// Only chooses the name. StartDoc creates the folder and opens the file at once, so the next call
// finds it taken.
std::string NewPdfPath(const std::string& docName)
{
    const SYSTEMTIME t = GetLocalTimeNow();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, " %04d-%02d-%02d %02d.%02d.%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    const std::string base = PrintOutputFolder() + "/" + FileNameOf(docName) + stamp;
    std::string path = base + ".pdf";
    // A second document with the same title in the same second gets " (2)", a third " (3)".
    for (int n = 2; QFileInfo::exists(QString::fromStdString(path)); ++n)
        path = base + " (" + std::to_string(n) + ").pdf";
    return path;
}

}  // namespace printer_detail

// Works out the path on each call without creating anything. The first variable names the folder
// itself, with no subfolder added; a variable set to nothing counts as unset.
std::string PrintOutputFolder()
{
    if (const char* env = std::getenv("TESSERA_PRINT_DIR"); env && *env)
        return QDir::cleanPath(QString::fromLocal8Bit(env)).toStdString();
    QString documents;
    if (const char* env = std::getenv("XDG_DOCUMENTS_DIR"); env && *env)
        documents = QString::fromLocal8Bit(env);
    if (documents.isEmpty())
        documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath() + "/Documents";
    return QDir::cleanPath(documents + "/Tessera prints").toStdString();
}

// Changes what DefaultPrinter answers from now on; records already filled in keep their printer.
void SetDefaultPrinterForTesting(TestPrinter printer)
{
    printer_detail::State().printer = printer;
}

void SetMemoryPrinterForTesting(const MemoryPrinterSetup& setup)
{
    printer_detail::State().memory = setup;
    printer_detail::State().printer = TestPrinter::Memory;
}

// The list is left empty and the caller owns the images. A document still open is not among them.
std::vector<MemoryPrintJob> TakeMemoryPrintJobs()
{
    return std::exchange(printer_detail::State().jobs, {});
}
