// Printer device contexts. A Qt printer (system or PDF file) or an in-memory
// page sits behind each; the document's first page begins the Qt print job
// lazily, so a document that ends without pages never sends a blank sheet.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <cups/cups.h>

#include "platform/dialogs/Text.h"
#include "platform/printer/PrinterInternal.h"

using namespace printer_detail;

struct CPrinterDC::Impl {
    PrinterKind kind { PrinterKind::System };
    bool landscape { false };
    double widthMM { 0 };  // printable area, exact
    double heightMM { 0 };
    DeviceCaps caps;

    // Qt printers.
    std::unique_ptr<QPrinter> printer;
    std::string outputPath;
    bool jobBegun { false };  // the painter is active on the printer

    // In-memory page.
    MemoryPrinterSetup memory;  // oriented as the context
    MemoryPrintJob job;
    QImage page;
    QRegion unwhitened;  // of the page: kept for pictures that have not covered it yet

    QPainter painter;
    bool docStarted { false };
    bool inPage { false };
    int pagesEnded { 0 };
};

namespace {

DeviceCaps CapsOfQPrinter(QPrinter& printer, double* widthMM, double* heightMM)
{
    const int dpi = printer.resolution();
    const QPageLayout layout = printer.pageLayout();
    const QRect printable = layout.paintRectPixels(dpi);
    const QRect paper = layout.fullRectPixels(dpi);
    DeviceCaps caps;
    caps.horzRes = printable.width();
    caps.vertRes = printable.height();
    *widthMM = printable.width() * 25.4 / dpi;
    *heightMM = printable.height() * 25.4 / dpi;
    caps.horzSize = static_cast<int>(std::lround(*widthMM));
    caps.vertSize = static_cast<int>(std::lround(*heightMM));
    caps.physicalOffsetX = printable.x();
    caps.physicalOffsetY = printable.y();
    caps.physicalWidth = paper.width();
    caps.physicalHeight = paper.height();
    caps.logPixelsX = dpi;
    caps.logPixelsY = dpi;
    caps.bitsPixel = 24;
    caps.planes = 1;
    return caps;
}

DeviceCaps CapsOfMemory(const MemoryPrinterSetup& m)
{
    DeviceCaps caps;
    caps.horzRes = m.horzRes;
    caps.vertRes = m.vertRes;
    caps.horzSize = static_cast<int>(std::lround(m.horzSizeMM));
    caps.vertSize = static_cast<int>(std::lround(m.vertSizeMM));
    caps.physicalOffsetX = m.offsetX;
    caps.physicalOffsetY = m.offsetY;
    caps.physicalWidth = m.paperWidth;
    caps.physicalHeight = m.paperHeight;
    caps.logPixelsX = m.horzSizeMM > 0 ? static_cast<int>(std::lround(m.horzRes * 25.4 / m.horzSizeMM)) : 0;
    caps.logPixelsY = m.vertSizeMM > 0 ? static_cast<int>(std::lround(m.vertRes * 25.4 / m.vertSizeMM)) : 0;
    caps.bitsPixel = 24;
    caps.planes = 1;
    return caps;
}

MemoryPrinterSetup Oriented(MemoryPrinterSetup m, bool landscape)
{
    if (m.paperWidth <= 0)
        m.paperWidth = m.horzRes + 2 * m.offsetX;
    if (m.paperHeight <= 0)
        m.paperHeight = m.vertRes + 2 * m.offsetY;
    if (landscape) {
        std::swap(m.horzRes, m.vertRes);
        std::swap(m.horzSizeMM, m.vertSizeMM);
        std::swap(m.offsetX, m.offsetY);
        std::swap(m.paperWidth, m.paperHeight);
    }
    return m;
}

// Whether the print system would take a job for the printer now. Qt hands the
// finished document over without looking at the answer, so a queue that is
// stopped, refuses jobs, has been removed, or a scheduler that has gone would
// otherwise swallow the job while the program reports it printed.
bool QueueTakesJobs(const QString& printer)
{
    const QByteArray name = printer.section(QLatin1Char('/'), 0, 0).toLocal8Bit();  // without its instance
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest)
        return false;
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const bool stopped = state && std::atoi(state) == IPP_PSTATE_STOPPED;
    const bool refusing = accepting && (std::strcmp(accepting, "false") == 0 || std::strcmp(accepting, "0") == 0);
    cupsFreeDests(1, dest);
    return !stopped && !refusing;
}

}  // namespace

std::unique_ptr<CPrinterDC> CreateDCA(const DEVNAMES* names, const DEVMODEA* mode)
{
    if (!names)
        return nullptr;
    const DEVMODEA settings = mode ? *mode : DEVMODEA {};
    const bool landscape = (settings.dmFields & DM_ORIENTATION) && settings.dmOrientation == DMORIENT_LANDSCAPE;
    auto impl = std::make_unique<CPrinterDC::Impl>();
    impl->landscape = landscape;
    if (names->kind == PrinterKind::Memory) {
        impl->kind = PrinterKind::Memory;
        impl->memory = Oriented(CurrentMemorySetup(), landscape);
        impl->caps = CapsOfMemory(impl->memory);
        impl->widthMM = impl->memory.horzSizeMM;
        impl->heightMM = impl->memory.vertSizeMM;
    } else {
        impl->printer = MakeQPrinter(*names, settings);
        if (!impl->printer)
            return nullptr;
        impl->kind = impl->printer->outputFormat() == QPrinter::PdfFormat ? PrinterKind::PdfFile : PrinterKind::System;
        impl->caps = CapsOfQPrinter(*impl->printer, &impl->widthMM, &impl->heightMM);
        if (impl->kind == PrinterKind::PdfFile)
            impl->outputPath = names->kind == PrinterKind::PdfFile ? names->output : std::string();
    }
    return std::unique_ptr<CPrinterDC>(new CPrinterDC(std::move(impl)));
}

CPrinterDC::CPrinterDC(std::unique_ptr<Impl> impl)
    : CDC(nullptr, impl->caps)
    , m_impl(std::move(impl))
{
}

CPrinterDC::~CPrinterDC()
{
    if (m_impl->docStarted)
        EndDoc();
}

PrinterKind CPrinterDC::Kind() const
{
    return m_impl->kind;
}

bool CPrinterDC::IsLandscape() const
{
    return m_impl->landscape;
}

double CPrinterDC::PrintableWidthMM() const
{
    return m_impl->widthMM;
}

double CPrinterDC::PrintableHeightMM() const
{
    return m_impl->heightMM;
}

bool CPrinterDC::IsDocStarted() const
{
    return m_impl->docStarted;
}

std::string CPrinterDC::OutputPath() const
{
    return m_impl->outputPath;
}

int CPrinterDC::StartDoc(const std::string& docName)
{
    Impl& d = *m_impl;
    if (d.docStarted)
        return SP_ERROR;
    d.pagesEnded = 0;
    if (d.kind == PrinterKind::Memory) {
        if (d.memory.startDocFails)
            return SP_ERROR;
        d.job = MemoryPrintJob {};
        d.job.docName = docName;
        d.job.landscape = d.landscape;
        d.job.caps = d.caps;
    } else {
        if (d.kind == PrinterKind::System && !QueueTakesJobs(d.printer->printerName()))
            return SP_ERROR;
        d.printer->setDocName(DecodeAnsiText(docName));
        d.printer->setCreator(QStringLiteral("Tessera"));
        if (d.kind == PrinterKind::PdfFile) {
            if (d.outputPath.empty())
                d.outputPath = NewPdfPath(docName);
            const QString path = QString::fromStdString(d.outputPath);
            // Fail here, as a spooler would, rather than at the first page.
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile probe(path);
            if (!probe.open(QIODevice::WriteOnly))
                return SP_ERROR;
            probe.close();
            d.printer->setOutputFileName(path);
        }
    }
    d.docStarted = true;
    return 1;
}

int CPrinterDC::StartPage(const std::vector<QRect>& pictures)
{
    Impl& d = *m_impl;
    if (!d.docStarted || d.inPage)
        return SP_ERROR;
    if (d.kind == PrinterKind::Memory) {
        // Whitening the page costs about as much as drawing the pictures, so
        // their places are left to them. Two dots in from each edge, so that
        // the picture surely covers all of what was left; nothing outside the
        // printable area, which they never reach.
        const QRect printable(d.memory.offsetX, d.memory.offsetY, d.memory.horzRes, d.memory.vertRes);
        QRegion keep;
        if (!d.memory.whitenWholePage)
            for (const QRect& r : pictures)
                keep += r.translated(d.memory.offsetX, d.memory.offsetY).adjusted(2, 2, -2, -2) & printable;
        d.page = TakeBlankMemoryPage(d.memory.paperWidth, d.memory.paperHeight, keep);
        if (d.page.isNull())
            return SP_ERROR;
        d.unwhitened = keep;
        d.painter.begin(&d.page);
        // The origin is the printable corner; nothing lands outside the printable area.
        d.painter.translate(d.memory.offsetX, d.memory.offsetY);
        d.painter.setClipRect(QRect(0, 0, d.memory.horzRes, d.memory.vertRes));
    } else if (!d.jobBegun) {
        if (!d.painter.begin(d.printer.get()))
            return SP_ERROR;
        d.jobBegun = true;
    } else if (!d.printer->newPage()) {
        return SP_ERROR;
    }
    d.inPage = true;
    EnterPage();
    return 1;
}

int CPrinterDC::EndPage()
{
    Impl& d = *m_impl;
    if (!d.inPage)
        return SP_ERROR;
    LeavePage();
    d.inPage = false;
    ++d.pagesEnded;
    if (d.kind == PrinterKind::Memory) {
        d.painter.end();
        // A place whose picture never came (a sheet that failed) is white.
        WhitenPage(d.page, d.unwhitened);
        d.unwhitened = QRegion();
        KeepMemoryPage(d.page);
        d.job.pages.push_back(std::move(d.page));
        d.page = QImage();
    }
    return 1;
}

int CPrinterDC::EndDoc()
{
    Impl& d = *m_impl;
    if (!d.docStarted)
        return SP_ERROR;
    if (d.inPage)
        EndPage();
    d.docStarted = false;
    if (d.kind == PrinterKind::Memory) {
        d.job.ended = true;
        RecordMemoryJob(std::move(d.job));
        d.job = MemoryPrintJob {};
        return 1;
    }
    if (d.jobBegun) {
        d.painter.end();
        d.jobBegun = false;
    } else if (d.kind == PrinterKind::PdfFile) {
        QFile::remove(QString::fromStdString(d.outputPath));  // a document without pages leaves no file
    }
    return 1;
}

void CPrinterDC::EnterPage()
{
    m_painter = &m_impl->painter;
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    ApplyPenAndMode();
}

void CPrinterDC::LeavePage()
{
    m_painter = nullptr;
}

BOOL CPrinterDC::LineTo(int x, int y)
{
    if (!m_painter)
        return FALSE;
    if (m_impl->kind == PrinterKind::Memory)
        return CDC::LineTo(x, y);
    if (m_penStyle != PS_NULL) {
        const QPen saved = m_painter->pen();
        QPen pen = saved;
        if (pen.widthF() <= 0 || pen.isCosmetic()) {
            pen.setCosmetic(false);
            pen.setWidthF(std::max(1.0, pen.widthF()));
        }
        m_painter->setPen(pen);
        // Through the dot centres, as the dots of a raster line lie.
        m_painter->drawLine(QPointF(m_current.x + 0.5, m_current.y + 0.5), QPointF(x + 0.5, y + 0.5));
        m_painter->setPen(saved);
    }
    m_current = { x, y };
    return TRUE;
}

void CPrinterDC::PixelsOverwritten(const QRect& device)
{
    if (m_impl->inPage && !m_impl->unwhitened.isEmpty())
        m_impl->unwhitened -= device;
}

void CPrinterDC::PrepareToDraw(const QRect& device)
{
    Impl& d = *m_impl;
    if (!d.inPage || d.unwhitened.isEmpty())
        return;
    const QRegion part = d.unwhitened & device;
    WhitenPage(d.page, part);
    d.unwhitened -= part;
}

int CPrinterDC::CopiesOnDevice() const
{
    return m_impl->printer ? m_impl->printer->copyCount() : 1;
}
