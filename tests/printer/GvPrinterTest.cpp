// CGvPrinter: millimetres from the paper's edge onto device pixels, pictures
// and their mapping, orientation flips, failures, and a real PDF job measured
// after rasterising.
#include <QCursor>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <cstring>

#include "PrintTestSupport.h"
#include "imaging/printer/GvPrinter.h"

namespace {

// The worked geometry: 24 pixels per millimetre both ways, offsets of 50 pixels.
MemoryPrinterSetup WorkedPage()
{
    // A distance of p millimetres from the paper's edge becomes device pixel p * 24 - 50, since
    // 4800 / 200 and 2400 / 100 both give 24 and device zero lies 50 pixels inside the paper. So
    // 10 mm is device pixel 190 and paper pixel 240.
    MemoryPrinterSetup setup;
    setup.horzRes = 4800;
    setup.horzSizeMM = 200;
    setup.vertRes = 2400;
    setup.vertSizeMM = 100;
    setup.offsetX = 50;
    setup.offsetY = 50;
    return setup;
}

// A 24-bit picture, `colour` (0xRRGGBB) inside a one-pixel frame of `frame`.
struct Picture {
    Picture(int width, int height, DWORD colour, DWORD frame)
        : dib(AllocPackedDib(width, height, 24))
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
                const DWORD c = edge ? frame : colour;
                // Rows are stored bottom up, so the picture's top row goes to stored row height -
                // 1. A pixel takes three bytes in the order blue, green, red, which is why the low
                // byte of the colour goes first.
                BYTE* p = PackedDibBits(dib) + PackedDibStride(width, 24) * (height - 1 - y) + 3 * x;
                p[0] = c & 0xFF;
                p[1] = (c >> 8) & 0xFF;
                p[2] = (c >> 16) & 0xFF;
            }
    }
    // The block belongs to this object and is freed with it, so a Picture must outlive the calls
    // that read its dib.
    ~Picture() { CGvLibBase::Free(dib); }
    PackedDib* dib;
};

// The bounding box of the pixels that are not white.
QRect InkBox(const QImage& page)
{
    // The extremes start inverted, so the first inked pixel sets all four. If none is found, right
    // stays -1 and the result is a null rectangle.
    int left = page.width(), top = page.height(), right = -1, bottom = -1;
    for (int y = 0; y < page.height(); ++y) {
        // The cast reads a row as 32-bit pixels, so the page must have a 32-bit format. The
        // comparison below masks off the alpha byte.
        const auto* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x)
            if ((row[x] & 0xFFFFFF) != 0xFFFFFF) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

using GvPrinterTest = PrintTest;

TEST_F(GvPrinterTest, LineLandsOnTheWorkedDevicePixels)
{
    SetMemoryPrinterForTesting(WorkedPage());
    CGvPrinter printer;
    ASSERT_EQ(printer.StartDoc("Line", 0), 1);
    ASSERT_GT(printer.StartPage(), 0);
    // Across, 10 * 24 - 50 = 190 and 20 * 24 - 50 = 430; down, 10.5 * 24 - 50 = 202. The slope
    // makes the ink box 13 rows high, so both scales are tested by one line.
    EXPECT_TRUE(printer.DrawLine(10, 10, 20, 10.5));
    printer.EndPage();
    printer.EndDoc();
    auto jobs = TakeMemoryPrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].pages.size(), 1u);
    const QImage& page = jobs[0].pages[0];
    // Device (190, 190) to (430, 202), end point left out; the paper lies 50 pixels further.
    EXPECT_EQ(InkBox(page), QRect(QPoint(240, 240), QPoint(479, 252)));
    EXPECT_EQ(page.pixel(240, 240), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(479, 252), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(480, 252), qRgb(255, 255, 255));
}

TEST_F(GvPrinterTest, MapRectGivesTheDeviceRectangleOfTheLastPicture)
{
    SetMemoryPrinterForTesting(WorkedPage());
    CGvPrinter printer;
    Picture picture(100, 50, 0x2040C0, 0xFF0000);
    ASSERT_EQ(printer.StartDoc("Picture", 0), 1);
    ASSERT_GT(printer.StartPage(), 0);
    ASSERT_TRUE(printer.DrawDib(picture.dib, 10, 20, 50, 25));
    int x = 0, y = 0, w = 100, h = 50;
    // MapRect overwrites its arguments. The whole picture goes in as 0, 0, 100, 50 and comes out
    // as the device rectangle: 10 * 24 - 50 = 190, 20 * 24 - 50 = 430, 50 * 24 = 1200, 25 * 24 =
    // 600. The results are used again below to find the ink on the paper.
    printer.MapRect(&x, &y, &w, &h);
    EXPECT_EQ(QRect(x, y, w, h), QRect(190, 430, 1200, 600));
    int px = 10, py = 5, pw = 20, ph = 10;
    // One picture pixel covers 1200 / 100 = 12 device pixels, so the part starts at 190 + 10 * 12
    // = 310 and 430 + 5 * 12 = 490 and measures 240 by 120.
    printer.MapRect(&px, &py, &pw, &ph);
    EXPECT_EQ(QRect(px, py, pw, ph), QRect(310, 490, 240, 120));
    // The page is still open here; ending the document has to deliver it as well.
    printer.EndDoc();

    auto jobs = TakeMemoryPrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    const QImage& page = jobs[0].pages.at(0);
    // The mapped rectangle, on the paper, is exactly what the picture covers.
    EXPECT_EQ(InkBox(page), QRect(x + 50, y + 50, w, h));
    EXPECT_EQ(page.pixel(x + 50, y + 50), qRgb(255, 0, 0));  // frame pixel, 12 x 12 device pixels
    EXPECT_EQ(page.pixel(x + 50 + 11, y + 50 + 11), qRgb(255, 0, 0));
    // The frame ends after device pixel 11, so offset 12 both ways is the first pixel of the inner
    // colour. This also shows that enlarging the picture does not blend neighbouring colours.
    EXPECT_EQ(page.pixel(x + 50 + 12, y + 50 + 12), qRgb(0x20, 0x40, 0xC0));
    EXPECT_EQ(page.pixel(x + 50 + w - 1, y + 50 + h - 1), qRgb(255, 0, 0));
}

TEST_F(GvPrinterTest, NothingIsDrawnOutsideAStartedDocument)
{
    SetMemoryPrinterForTesting(WorkedPage());
    CGvPrinter printer;
    Picture picture(4, 4, 0, 0);
    EXPECT_FALSE(printer.DrawLine(10, 10, 20, 10));
    EXPECT_FALSE(printer.DrawDib(picture.dib, 10, 10, 5, 5));
    EXPECT_EQ(printer.StartPage(), 0);
    ASSERT_EQ(printer.StartDoc("Doc", 0), 1);
    // A document is open here but no page has been started, and there is no picture either.
    EXPECT_FALSE(printer.DrawDib(nullptr, 10, 10, 5, 5));
    printer.EndDoc();
    EXPECT_FALSE(printer.DrawLine(10, 10, 20, 10));
    auto jobs = TakeMemoryPrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    // The started document counts as a job although it has no page.
    EXPECT_TRUE(jobs[0].pages.empty());
}

TEST_F(GvPrinterTest, FlipPrintsAcrossAndKeepsTheStoredOrientation)
{
    MemoryPrinterSetup setup;
    setup.horzRes = 480;
    setup.vertRes = 720;
    setup.horzSizeMM = 40;
    setup.vertSizeMM = 60;
    setup.offsetX = 6;
    setup.offsetY = 12;
    SetMemoryPrinterForTesting(setup);

    CGvPrinter printer;
    // This is a reference, not a copy, so the checks after each document see what StartDoc and
    // EndDoc left in the stored settings.
    const DEVMODEA& stored = *printer.GetPrintDialogRecord().hDevMode;
    ASSERT_EQ(stored.dmOrientation, DMORIENT_PORTRAIT);
    const DWORD fields = stored.dmFields;

    struct Case {
        BYTE flip;
        bool landscape;
    };
    // Only the value 1 turns the page here; 2 prints upright just as 0 does.
    for (const Case c : { Case { 1, true }, Case { 0, false }, Case { 2, false } }) {
        SCOPED_TRACE(c.flip);
        ASSERT_EQ(printer.StartDoc("Flip", c.flip), 1);
        ASSERT_TRUE(printer.GetDC());
        EXPECT_EQ(printer.GetDC()->IsLandscape(), c.landscape);
        EXPECT_EQ(printer.GetDC()->GetDeviceCaps(HORZRES), c.landscape ? 720 : 480);
        // Millimetres still come from the paper's edge of the page as it lies.
        printer.StartPage();
        EXPECT_TRUE(printer.DrawLine(10, 10, 11, 10));
        printer.EndDoc();
        EXPECT_EQ(stored.dmOrientation, DMORIENT_PORTRAIT);
        EXPECT_EQ(stored.dmFields, fields);
        // Taking the jobs also empties the list, so each round finds exactly its own document.
        auto jobs = TakeMemoryPrintJobs();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].landscape, c.landscape);
        const QImage& page = jobs[0].pages.at(0);
        EXPECT_EQ(page.width() > page.height(), c.landscape);
        // The scale is 480 / 40 = 12 pixels per millimetre, so 10 mm is paper pixel 120 in both
        // directions. The offset taken off for the device is added again on the paper, so the
        // result is the same for both orientations. The line is 12 pixels long because its end
        // point is left out.
        EXPECT_EQ(InkBox(page), QRect(120, 120, 12, 1));
    }
}

// Settings without an orientation bit: flip gives landscape, and the bit is not left behind.
class FieldsWithoutOrientation : public CGvPrinter {
public:
    // The mask is replaced as a whole, which drops the orientation bit. hDevMode must exist by
    // now, so a printer has to be set before this object is built.
    FieldsWithoutOrientation() { m_printDialog.hDevMode->dmFields = DM_PAPERSIZE; }
};

TEST_F(GvPrinterTest, FlipWithoutAnOrientationFieldGivesLandscape)
{
    SetMemoryPrinterForTesting(WorkedPage());
    FieldsWithoutOrientation printer;
    ASSERT_EQ(printer.StartDoc("Flip", 1), 1);
    EXPECT_TRUE(printer.GetDC()->IsLandscape());
    printer.EndDoc();
    // The mask must be exactly what it was, since a leftover orientation bit would change how
    // later documents read the settings.
    EXPECT_EQ(printer.GetPrintDialogRecord().hDevMode->dmFields, DWORD { DM_PAPERSIZE });
    ASSERT_EQ(printer.StartDoc("Plain", 0), 1);
    EXPECT_FALSE(printer.GetDC()->IsLandscape());
    printer.EndDoc();
}

TEST_F(GvPrinterTest, WithoutAPrinterNothingStarts)
{
    SetDefaultPrinterForTesting(TestPrinter::None);
    CGvPrinter printer;
    EXPECT_FALSE(printer.GetPrintDialogRecord().hDevMode);
    EXPECT_EQ(printer.StartDoc("Nothing", 0), 0);
    EXPECT_FALSE(printer.GetDC());
    EXPECT_EQ(printer.StartPage(), 0);
    EXPECT_FALSE(printer.DrawLine(1, 1, 2, 2));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // no wait cursor left behind
    // EndDoc has to be callable even when StartDoc never got a context.
    printer.EndDoc();
}

TEST_F(GvPrinterTest, FailedStartDocKeepsTheContextUntilEndDocButDrawsNothing)
{
    MemoryPrinterSetup setup = WorkedPage();
    setup.startDocFails = true;
    SetMemoryPrinterForTesting(setup);
    CGvPrinter printer;
    EXPECT_EQ(printer.StartDoc("Refused", 0), 0);
    // A refused document still holds its context and the wait cursor. Callers therefore have to
    // call EndDoc after a failed StartDoc too, or the cursor stays.
    EXPECT_TRUE(printer.GetDC());
    EXPECT_FALSE(printer.DrawLine(10, 10, 20, 10));
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    printer.EndDoc();
    EXPECT_FALSE(printer.GetDC());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(TakeMemoryPrintJobs().empty());
}

TEST_F(GvPrinterTest, WaitCursorShowsForTheDocumentAndTheOldOneReturns)
{
    SetMemoryPrinterForTesting(WorkedPage());
    // Qt keeps override cursors on a stack: the printer's wait cursor goes on top of this one and
    // EndDoc must take off only its own.
    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    {
        CGvPrinter printer;
        ASSERT_EQ(printer.StartDoc("Doc", 0), 1);
        ASSERT_TRUE(QGuiApplication::overrideCursor());
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        printer.EndDoc();
        ASSERT_TRUE(QGuiApplication::overrideCursor());
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    }
    // The stack is emptied whatever the result was, because other tests expect to find no override
    // cursor.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

TEST_F(GvPrinterTest, PdfJobPlacesThePictureWithinHalfAMillimetre)
{
    // The PDF-file printer, three copies chosen in the dialog: the device prints
    // one copy of each page, so three pages come out, not nine.
    CGvPrinter printer;
    // The hook stands in for the user: it changes the dialog's printer, and returning true accepts
    // the dialog.
    SetPrintDialogHookForTesting([](QPrintDialog& dialog) {
        dialog.printer()->setCopyCount(3);
        return true;
    });
    ASSERT_TRUE(printer.ShowPrintDialog(PD_NOSELECTION | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE));

    Picture picture(60, 40, 0x000000, 0x000000);
    const int copies = printer.StartDoc("VELIN Print Pathmaker", 0);
    ASSERT_EQ(copies, 3);
    EXPECT_EQ(printer.GetDC()->CopiesOnDevice(), 1);
    // The path is read before EndDoc, because the context is gone afterwards.
    const std::string path = printer.GetDC()->OutputPath();
    // StartDoc returns the number of copies, and the caller has to print the page that many times
    // itself.
    for (int copy = 0; copy < copies; ++copy) {
        ASSERT_GT(printer.StartPage(), 0);
        ASSERT_TRUE(printer.DrawDib(picture.dib, 30.0, 50.0, 60.0, 40.0));
        ASSERT_TRUE(printer.DrawLine(100.0, 120.0, 150.0, 120.0));
        ASSERT_GT(printer.EndPage(), 0);
    }
    printer.EndDoc();

    EXPECT_EQ(PdfPageCount(path), 3);
    const int dpi = 254;  // 10 pixels per millimetre
    // The last page is measured, so the placement has to hold for the repeated copies and not just
    // the first.
    QImage page = RasterisePdfPage(path, 3, dpi);
    ASSERT_FALSE(page.isNull());
    const double tolerance = 5;  // half a millimetre
    // Row 700 is 70 mm down, inside the picture's 50 to 90 mm, and column 600 is 60 mm across,
    // inside its 30 to 90 mm. The spans include their last pixel, hence the + 1 in the checks for
    // the far edges.
    auto [left, right] = DarkSpanInRow(page, 700);
    auto [top, bottom] = DarkSpanInColumn(page, 600);
    EXPECT_NEAR(left, 300, tolerance);
    EXPECT_NEAR(right + 1, 900, tolerance);
    EXPECT_NEAR(top, 500, tolerance);
    EXPECT_NEAR(bottom + 1, 900, tolerance);
    // The one-dot line is thinner than a pixel here: it shows grey.
    auto [lineTop, lineBottom] = DarkSpanInColumn(page, 1250, 250);
    EXPECT_NEAR(lineTop, 1200, tolerance);
    EXPECT_LE(lineBottom - lineTop, 1);
    // The row found by the column scan is used again here, so the line's length is measured
    // exactly where its ink lies.
    auto [lineLeft, lineRight] = DarkSpanInRow(page, lineTop, 250);
    EXPECT_NEAR(lineLeft, 1000, tolerance);
    EXPECT_NEAR(lineRight + 1, 1500, tolerance);
}

}  // namespace
