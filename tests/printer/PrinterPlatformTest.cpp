// The printer layer: default printers, the print dialog record, device
// capabilities, documents and pages on the in-memory page and in PDF files.
#include <QFileInfo>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <cmath>

#include "PrintTestSupport.h"

namespace {

// Asks for the default printer's settings without showing a dialog. The test must have chosen the
// default printer beforehand. The check is an EXPECT because GoogleTest's ASSERT macros cannot be
// used in a function that returns a value.
PRINTDLGA DefaultRecord()
{
    PRINTDLGA record;
    record.lStructSize = 66;
    record.Flags = PD_RETURNDEFAULT;
    record.nCopies = 1;
    EXPECT_TRUE(PrintDlgA(&record));
    return record;
}

MemoryPrinterSetup SmallPage()
{
    MemoryPrinterSetup setup;
    setup.horzRes = 400;  // 4 px/mm
    setup.vertRes = 600;
    setup.horzSizeMM = 100;
    setup.vertSizeMM = 150;
    // The two offsets differ, so a test notices when they are mixed up. With the margins on both
    // sides the paper is 400 + 2 * 10 = 420 by 600 + 2 * 20 = 640 pixels.
    setup.offsetX = 10;
    setup.offsetY = 20;
    return setup;
}

using PrinterLayer = PrintTest;

TEST_F(PrinterLayer, ReturnDefaultFillsTheRecordOrReportsNoPrinter)
{
    SetDefaultPrinterForTesting(TestPrinter::None);
    PRINTDLGA none;
    none.Flags = PD_RETURNDEFAULT;
    EXPECT_FALSE(PrintDlgA(&none));
    EXPECT_FALSE(none.hDevMode);
    EXPECT_FALSE(none.hDevNames);
    // Without a printer both handles are null, and creating a context from them must give null
    // instead of failing harder.
    EXPECT_EQ(CreateDCA(none.hDevNames.get(), none.hDevMode.get()), nullptr);

    SetDefaultPrinterForTesting(TestPrinter::PdfFile);
    PRINTDLGA pdf = DefaultRecord();
    ASSERT_TRUE(pdf.hDevNames && pdf.hDevMode);
    EXPECT_EQ(pdf.hDevNames->kind, PrinterKind::PdfFile);
    EXPECT_EQ(pdf.hDevMode->dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_TRUE(pdf.hDevMode->dmFields & DM_ORIENTATION);
    EXPECT_EQ(pdf.nCopies, 1);

    SetMemoryPrinterForTesting(SmallPage());
    PRINTDLGA memory = DefaultRecord();
    EXPECT_EQ(memory.hDevNames->kind, PrinterKind::Memory);
}

TEST_F(PrinterLayer, RealDefaultIsASystemPrinterOrThePdfFile)
{
    SetDefaultPrinterForTesting(TestPrinter::Real);
    PRINTDLGA record = DefaultRecord();
    ASSERT_TRUE(record.hDevNames);
    const PrinterKind kind = record.hDevNames->kind;
    // Which of the two comes back depends on the machine running the test, so both are accepted
    // and only what holds for either is checked.
    EXPECT_TRUE(kind == PrinterKind::System || kind == PrinterKind::PdfFile);
    if (kind == PrinterKind::System) {
        EXPECT_FALSE(record.hDevNames->device.empty());
    }
    auto dc = CreateDCA(record.hDevNames.get(), record.hDevMode.get());
    ASSERT_TRUE(dc);
    EXPECT_GT(dc->GetDeviceCaps(HORZRES), 0);
    EXPECT_EQ(dc->CopiesOnDevice(), 1);
}

TEST_F(PrinterLayer, MemoryPageCapsFollowTheSetupAndTheOrientation)
{
    SetMemoryPrinterForTesting(SmallPage());
    PRINTDLGA record = DefaultRecord();
    auto dc = CreateDCA(record.hDevNames.get(), record.hDevMode.get());
    ASSERT_TRUE(dc);
    EXPECT_EQ(dc->GetDeviceCaps(HORZRES), 400);
    EXPECT_EQ(dc->GetDeviceCaps(VERTRES), 600);
    EXPECT_EQ(dc->GetDeviceCaps(HORZSIZE), 100);
    EXPECT_EQ(dc->GetDeviceCaps(VERTSIZE), 150);
    EXPECT_EQ(dc->GetDeviceCaps(PHYSICALOFFSETX), 10);
    EXPECT_EQ(dc->GetDeviceCaps(PHYSICALOFFSETY), 20);
    // The physical size is the printable size plus the offset on both sides: 400 + 20 and 600 +
    // 40.
    EXPECT_EQ(dc->GetDeviceCaps(PHYSICALWIDTH), 420);
    EXPECT_EQ(dc->GetDeviceCaps(PHYSICALHEIGHT), 640);
    EXPECT_FALSE(dc->IsLandscape());

    // A copy is turned, so the record itself stays upright and both contexts can be compared.
    DEVMODEA landscape = *record.hDevMode;
    landscape.dmOrientation = DMORIENT_LANDSCAPE;
    auto turned = CreateDCA(record.hDevNames.get(), &landscape);
    ASSERT_TRUE(turned);
    EXPECT_TRUE(turned->IsLandscape());
    EXPECT_EQ(turned->GetDeviceCaps(HORZRES), 600);
    EXPECT_EQ(turned->GetDeviceCaps(VERTRES), 400);
    EXPECT_EQ(turned->GetDeviceCaps(HORZSIZE), 150);
    // Turning the page swaps the offsets along with the sizes, so the 20 that was vertical is now
    // horizontal.
    EXPECT_EQ(turned->GetDeviceCaps(PHYSICALOFFSETX), 20);
    EXPECT_DOUBLE_EQ(turned->PrintableWidthMM(), 150.0);

    // The orientation counts only when the field mask says so.
    landscape.dmFields &= ~DM_ORIENTATION;
    // dmOrientation still says landscape here; only its bit in the mask is gone, and the page is
    // upright again.
    EXPECT_FALSE(CreateDCA(record.hDevNames.get(), &landscape)->IsLandscape());
}

TEST_F(PrinterLayer, MemoryPagesHoldWhatWasDrawnFromThePrintableCorner)
{
    SetMemoryPrinterForTesting(SmallPage());
    PRINTDLGA record = DefaultRecord();
    auto dc = CreateDCA(record.hDevNames.get(), record.hDevMode.get());
    ASSERT_TRUE(dc);
    dc->MoveTo(0, 0);
    EXPECT_FALSE(dc->LineTo(10, 0));  // no document yet
    EXPECT_EQ(dc->StartPage(), SP_ERROR);
    ASSERT_GT(dc->StartDoc("Sheet"), 0);
    // A second document is refused while one is open, and the first goes on undisturbed: the job
    // keeps the name "Sheet".
    EXPECT_EQ(dc->StartDoc("Again"), SP_ERROR);
    ASSERT_GT(dc->StartPage(), 0);
    dc->MoveTo(0, 5);
    EXPECT_TRUE(dc->LineTo(20, 5));
    // Unclipped, this square would cover paper pixels 0 to 4 across and 10 to 14 down. The check
    // of pixel (2, 12) below looks at its middle.
    dc->FillSolidRect(-10, -10, 5, 5, RGB(0, 0, 0));  // outside the printable area: clipped
    EXPECT_GT(dc->EndPage(), 0);
    dc->MoveTo(0, 0);
    // Drawing needs an open page, not just an open document.
    EXPECT_FALSE(dc->LineTo(10, 0));  // between pages
    ASSERT_GT(dc->StartPage(), 0);
    // The rectangle starts on the last printable pixel, so just that one pixel may be inked: paper
    // (409, 619). Its neighbour at (410, 620) already lies in the margin and must stay white.
    dc->FillSolidRect(399, 599, 5, 5, RGB(255, 0, 0));
    EXPECT_GT(dc->EndDoc(), 0);  // ends the open page too

    auto jobs = TakeMemoryPrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].pages.size(), 2u);
    EXPECT_EQ(jobs[0].docName, "Sheet");
    EXPECT_TRUE(jobs[0].ended);
    const QImage& first = jobs[0].pages[0];
    ASSERT_EQ(first.size(), QSize(420, 640));
    EXPECT_EQ(first.pixel(10, 25), qRgb(0, 0, 0));  // device (0, 5) is paper (10, 25)
    // The line covers device columns 0 to 19, so its last inked paper column is 19 + 10 = 29.
    EXPECT_EQ(first.pixel(29, 25), qRgb(0, 0, 0));
    EXPECT_EQ(first.pixel(30, 25), qRgb(255, 255, 255));  // the end point is left out
    EXPECT_EQ(first.pixel(2, 12), qRgb(255, 255, 255));
    const QImage& second = jobs[0].pages[1];
    EXPECT_EQ(second.pixel(409, 619), qRgb(255, 0, 0));
    EXPECT_EQ(second.pixel(410, 620), qRgb(255, 255, 255));
}

TEST_F(PrinterLayer, FailingStartDocDrawsNothing)
{
    MemoryPrinterSetup setup = SmallPage();
    setup.startDocFails = true;
    SetMemoryPrinterForTesting(setup);
    PRINTDLGA record = DefaultRecord();
    auto dc = CreateDCA(record.hDevNames.get(), record.hDevMode.get());
    EXPECT_EQ(dc->StartDoc("Sheet"), SP_ERROR);
    EXPECT_EQ(dc->StartPage(), SP_ERROR);
    // EndDoc reports an error too, since no document was ever open, and no job is recorded.
    EXPECT_EQ(dc->EndDoc(), SP_ERROR);
    EXPECT_TRUE(TakeMemoryPrintJobs().empty());
}

TEST_F(PrinterLayer, PdfPrinterCapsMatchWhereThePagePrints)
{
    PRINTDLGA record = DefaultRecord();
    auto dc = CreateDCA(record.hDevNames.get(), record.hDevMode.get());
    ASSERT_TRUE(dc);
    EXPECT_EQ(dc->Kind(), PrinterKind::PdfFile);
    EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSX), 600);
    EXPECT_EQ(dc->CopiesOnDevice(), 1);
    // A4 (595 x 842 points) at 600 dpi, the printable area inside the paper.
    const int paperW = dc->GetDeviceCaps(PHYSICALWIDTH), paperH = dc->GetDeviceCaps(PHYSICALHEIGHT);
    // 595 / 72 * 600 is about 4958 and 842 / 72 * 600 about 7017; one pixel is allowed for
    // rounding.
    EXPECT_NEAR(paperW, 595 / 72.0 * 600, 1);
    EXPECT_NEAR(paperH, 842 / 72.0 * 600, 1);
    const int offX = dc->GetDeviceCaps(PHYSICALOFFSETX), offY = dc->GetDeviceCaps(PHYSICALOFFSETY);
    EXPECT_GT(offX, 0);
    EXPECT_LE(offX + dc->GetDeviceCaps(HORZRES), paperW);
    EXPECT_NEAR(dc->PrintableWidthMM(), dc->GetDeviceCaps(HORZRES) * 25.4 / 600, 1e-9);
    // HORZSIZE holds whole millimetres only, so exact placing has to use PrintableWidthMM or the
    // pixel counts.
    EXPECT_EQ(dc->GetDeviceCaps(HORZSIZE), static_cast<int>(std::lround(dc->PrintableWidthMM())));

    ASSERT_GT(dc->StartDoc("Test sheet"), 0);
    ASSERT_GT(dc->StartPage(), 0);
    // A black square whose paper position is 50.0 mm, 80.0 mm, 20 mm wide.
    const int left = static_cast<int>(std::lround(50 / 25.4 * 600)) - offX;
    // Device positions count from the printable corner, so the offset is taken off the paper
    // position. 50 mm is 1181 dots from the paper's edge, 80 mm is 1890, and the side of 20 mm is
    // 472.
    const int top = static_cast<int>(std::lround(80 / 25.4 * 600)) - offY;
    const int side = static_cast<int>(std::lround(20 / 25.4 * 600));
    dc->FillSolidRect(left, top, side, side, RGB(0, 0, 0));
    EXPECT_GT(dc->EndPage(), 0);
    EXPECT_GT(dc->EndDoc(), 0);

    const std::string path = dc->OutputPath();
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).absolutePath().toStdString(), PrintDir() + "/prints");
    // The document's name comes first in the file name, and a space separates it from the rest.
    EXPECT_TRUE(QFileInfo(QString::fromStdString(path)).fileName().startsWith("Test sheet "));
    EXPECT_EQ(PdfPageCount(path), 1);
    const int dpi = 254;  // 10 px per mm
    QImage page = RasterisePdfPage(path, 1, dpi);
    ASSERT_FALSE(page.isNull());
    // Row 900 is 90 mm down and column 600 is 60 mm across, so both scans pass through the
    // square's inside. At 10 pixels per millimetre the allowed error of 3 is 0.3 mm.
    auto [x0, x1] = DarkSpanInRow(page, 900);
    auto [y0, y1] = DarkSpanInColumn(page, 600);
    EXPECT_NEAR(x0, 500, 3);
    EXPECT_NEAR(x1 + 1, 700, 3);
    EXPECT_NEAR(y0, 800, 3);
    EXPECT_NEAR(y1 + 1, 1000, 3);
}

TEST_F(PrinterLayer, PdfLinesAreOneDotWide)
{
    PRINTDLGA record = DefaultRecord();
    auto dc = CreateDCA(record.hDevNames.get(), record.hDevMode.get());
    ASSERT_GT(dc->StartDoc("Lines"), 0);
    ASSERT_GT(dc->StartPage(), 0);
    dc->MoveTo(600, 1200);
    EXPECT_TRUE(dc->LineTo(1800, 1200));
    // Ending the document closes the open page and finishes the file, which has to happen before
    // it is rendered.
    dc->EndDoc();
    // At the printer's own resolution the line is one dot high and 1200 dots long.
    const int offX = dc->GetDeviceCaps(PHYSICALOFFSETX), offY = dc->GetDeviceCaps(PHYSICALOFFSETY);
    // At 600 dpi one image pixel is one printer dot. The crop starts 100 dots left of the line and
    // 100 above it, so the line should run from 100 to 1300 in row 100. Cropping also avoids
    // rendering the full page at this resolution.
    const QRect crop(offX + 500, offY + 1100, 1400, 200);
    QImage page = RasterisePdfPage(dc->OutputPath(), 1, 600, crop);
    ASSERT_FALSE(page.isNull());
    // Column 700 of the crop is device column 1200, the middle of the line.
    auto [y0, y1] = DarkSpanInColumn(page, 700);
    EXPECT_NEAR(y0, 100, 1);
    EXPECT_LE(y1 - y0, 1);
    auto [x0, x1] = DarkSpanInRow(page, y0);
    EXPECT_NEAR(x0, 100, 1);
    EXPECT_NEAR(x1, 1300, 1);
}

TEST_F(PrinterLayer, PdfDocumentsGetTheirOwnFilesAndEmptyOnesNone)
{
    PRINTDLGA record = DefaultRecord();
    // Both documents share one record and one name, so nothing but the printer layer can keep
    // their files apart.
    for (int i = 0; i < 2; ++i) {
        auto dc = CreateDCA(record.hDevNames.get(), record.hDevMode.get());
        ASSERT_GT(dc->StartDoc("Same name"), 0);
        for (int p = 0; p < 3; ++p) {
            // Pages on which nothing is drawn still count and must come out as blank pages.
            ASSERT_GT(dc->StartPage(), 0);
            ASSERT_GT(dc->EndPage(), 0);
        }
        dc->EndDoc();
    }
    auto empty = CreateDCA(record.hDevNames.get(), record.hDevMode.get());
    ASSERT_GT(empty->StartDoc("Nothing"), 0);
    // No page was started, so ending this document must not leave a file behind.
    empty->EndDoc();

    auto files = PdfFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_NE(files[0], files[1]);
    EXPECT_EQ(PdfPageCount(files[0]), 3);
    EXPECT_EQ(PdfPageCount(files[1]), 3);
}

TEST_F(PrinterLayer, UnwritablePrintFolderFailsStartDoc)
{
    // Folders cannot be created under /proc, not even by root, so this fails for every user who
    // runs the tests.
    setenv("TESSERA_PRINT_DIR", "/proc/no-such-folder", 1);
    PRINTDLGA record = DefaultRecord();
    auto dc = CreateDCA(record.hDevNames.get(), record.hDevMode.get());
    EXPECT_EQ(dc->StartDoc("Sheet"), SP_ERROR);
    EXPECT_EQ(dc->StartPage(), SP_ERROR);
}

TEST_F(PrinterLayer, PrintFolderComesFromTheEnvironmentOrTheDocumentsFolder)
{
    // The trailing slash must be dropped, because callers add their own separator before the file
    // name.
    setenv("TESSERA_PRINT_DIR", "/tmp/somewhere/", 1);
    EXPECT_EQ(PrintOutputFolder(), "/tmp/somewhere");
    unsetenv("TESSERA_PRINT_DIR");
    // This variable is consulted once the program's own one is unset, and a subfolder is added to
    // it.
    setenv("XDG_DOCUMENTS_DIR", "/home/someone/Papers", 1);
    EXPECT_EQ(PrintOutputFolder(), "/home/someone/Papers/Tessera prints");
    unsetenv("XDG_DOCUMENTS_DIR");
    // With neither variable set the documents folder depends on the user, so only the end of the
    // path can be checked.
    EXPECT_TRUE(QString::fromStdString(PrintOutputFolder()).endsWith("/Tessera prints"));
}

TEST_F(PrinterLayer, DialogKeepsTheChoiceAndTheCopyCountOffTheDevice)
{
    PRINTDLGA record = DefaultRecord();
    record.Flags = PD_NOSELECTION | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE;
    // Starts as true so that the check below fails if the hook never runs.
    bool pageRangeOffered = true;
    SetPrintDialogHookForTesting([&](QPrintDialog& dialog) {
        pageRangeOffered = dialog.testOption(QAbstractPrintDialog::PrintPageRange);
        dialog.printer()->setCopyCount(3);
        dialog.printer()->setPageOrientation(QPageLayout::Landscape);
        return true;
    });
    ASSERT_TRUE(PrintDlgA(&record));
    EXPECT_FALSE(pageRangeOffered);
    // The copy count goes into the record for the caller to repeat the pages. The device stays at
    // one copy; if it also took the 3, nine copies would come out.
    EXPECT_EQ(record.nCopies, 3);
    EXPECT_EQ(record.hDevNames->kind, PrinterKind::PdfFile);
    EXPECT_TRUE(record.hDevNames->output.empty());  // still a new file per document
    EXPECT_EQ(record.hDevMode->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(record.hDevMode->dmPaperSize, DMPAPER_A4);

    auto dc = CreateDCA(record.hDevNames.get(), record.hDevMode.get());
    EXPECT_TRUE(dc->IsLandscape());
    EXPECT_EQ(dc->CopiesOnDevice(), 1);
    // The page is upright A4 by default, so a greater width shows that the dialog's choice reached
    // the context.
    EXPECT_GT(dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));

    // A cancelled dialog changes nothing.
    SetPrintDialogHookForTesting([](QPrintDialog& dialog) {
        dialog.printer()->setCopyCount(7);
        dialog.printer()->setPageOrientation(QPageLayout::Portrait);
        return false;
    });
    // The hook did change the dialog's printer to 7 copies and portrait, but returning false must
    // keep those values out of the record.
    EXPECT_FALSE(PrintDlgA(&record));
    EXPECT_EQ(record.nCopies, 3);
    EXPECT_EQ(record.hDevMode->dmOrientation, DMORIENT_LANDSCAPE);
}

TEST_F(PrinterLayer, DialogFileChoiceIsKeptForLaterDocuments)
{
    PRINTDLGA record = DefaultRecord();
    record.Flags = 0;
    const std::string chosen = PrintDir() + "/chosen.pdf";
    SetPrintDialogHookForTesting([&](QPrintDialog& dialog) {
        dialog.printer()->setOutputFileName(QString::fromStdString(chosen));
        dialog.printer()->setPageSize(QPageSize(QPageSize::Letter));
        return true;
    });
    ASSERT_TRUE(PrintDlgA(&record));
    // The chosen file stays in the record, so documents made from it go to this path instead of to
    // a new file in the print folder.
    EXPECT_EQ(record.hDevNames->output, chosen);
    EXPECT_EQ(record.hDevMode->dmPaperSize, DMPAPER_LETTER);
    auto dc = CreateDCA(record.hDevNames.get(), record.hDevMode.get());
    // Letter paper is 8.5 inches wide, which is 5100 dots at 600 dpi.
    EXPECT_NEAR(dc->GetDeviceCaps(PHYSICALWIDTH), 8.5 * 600, 2);
    ASSERT_GT(dc->StartDoc("Sheet"), 0);
    dc->StartPage();
    dc->EndDoc();
    EXPECT_EQ(dc->OutputPath(), chosen);
    EXPECT_EQ(PdfPageCount(chosen), 1);
}

TEST_F(PrinterLayer, MemoryPrinterStaysChosenThroughTheDialog)
{
    SetMemoryPrinterForTesting(SmallPage());
    PRINTDLGA record = DefaultRecord();
    record.Flags = PD_NOSELECTION | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE;
    SetPrintDialogHookForTesting([](QPrintDialog& dialog) {
        dialog.printer()->setCopyCount(2);
        return true;
    });
    ASSERT_TRUE(PrintDlgA(&record));
    // The dialog works on a QPrinter, which cannot stand for the in-memory page, so the kind must
    // be carried over from the record while the copy count is taken from the dialog.
    EXPECT_EQ(record.hDevNames->kind, PrinterKind::Memory);
    EXPECT_EQ(record.nCopies, 2);
}

}  // namespace
