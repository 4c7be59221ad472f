// The sheet layout, its crop marks and the test print, measured on the
// in-memory page (10 dots per millimetre) and on a PDF page rasterised by poppler.
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

#include "imaging/printer/GvPrinter.h"
#include "print/A4Printer.h"
#include "print/PrintSheet.h"
#include "print/TestPrint.h"
#include "tests/print/PrintTestCards.h"
#include "tests/printer/PrintTestSupport.h"

namespace {

using namespace printfix;

class SheetTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        SetMemoryPrinterForTesting(A4Page());
        printer = std::make_unique<CGvPrinter>();
    }
    void TearDown() override
    {
        printer.reset();
        PrintTest::TearDown();
    }

    bool TestPrint(const PrintSheetLayout& l, BYTE cropMarks, const PackedDib* picture)
    {
        CTestPrint job;
        return job.Print(printer.get(), l.left, l.top, l.width, l.height, l.gapLeft, l.gapTop, cropMarks, picture);
    }

    std::unique_ptr<CGvPrinter> printer;
};

TEST(SheetLayout, PlacesRunColumnByColumnFromTheMargins)
{
    const PrintSheetLayout l { 10, 10, 86, 54, 5, 5 };
    EXPECT_EQ(SheetPlace(1, 1), 5);
    EXPECT_DOUBLE_EQ(l.PlaceX(1), 101);
    EXPECT_DOUBLE_EQ(l.PlaceY(1), 69);
    EXPECT_EQ(SheetPlace(0, 3), 3);
    EXPECT_DOUBLE_EQ(l.PlaceY(3), 10 + 3 * 59);
}

TEST(SheetLayout, MarksAreHalfTheGapButAtMostTwoMillimetres)
{
    struct Case {
        double gap, length;
    } cases[] = { { 3, 1.5 }, { 10, 2 }, { 4, 2 }, { 0, 0 }, { -2, -1 } };
    for (const Case& c : cases) {
        const PrintSheetLayout l { 10, 10, 86, 54, c.gap, c.gap };
        EXPECT_DOUBLE_EQ(l.HorizontalMarkLength(), c.length) << c.gap;
        EXPECT_DOUBLE_EQ(l.VerticalMarkLength(), c.length) << c.gap;
    }
}

TEST(SheetLayout, ScaleBelowTwoIsNoneAndHugeScalesAreCapped)
{
    EXPECT_EQ(SheetPrintScale(-3), 1);
    EXPECT_EQ(SheetPrintScale(0), 1);
    EXPECT_EQ(SheetPrintScale(3), 3);
    EXPECT_EQ(SheetPrintScale(1000), kMaxPrintScale);
}

// Crop marks only (no picture): every mark lies where the layout puts it, and
// nothing else is printed. Changed margins and gaps move them.
TEST_F(SheetTest, CropMarksLandAtTheirMillimetrePositions)
{
    const PrintSheetLayout layouts[] = {
        { 10, 10, 86, 54, 5, 5 },
        { 15, 12, 80, 50, 3, 10 },
        { 8, 20, 90, 60, 10, 0 },  // no gap between rows: no vertical marks
    };
    for (const PrintSheetLayout& l : layouts) {
        ASSERT_TRUE(TestPrint(l, 1, nullptr));
        auto jobs = TakeMemoryPrintJobs();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].docName, kPrintDocumentName);
        EXPECT_FALSE(jobs[0].landscape);
        ASSERT_EQ(jobs[0].pages.size(), 1u);
        const QImage& page = jobs[0].pages[0];
        ExpectMarks(page, l, kDotsPerMM, 1);
        // Nothing but the marks: their dark pixels add up to their lengths.
        double length = 0;
        for (const Mark& m : ExpectedMarks(l))
            length += (std::abs(m.x2 - m.x1) + std::abs(m.y2 - m.y1)) * kDotsPerMM;
        EXPECT_NEAR(CountDark(page), length, ExpectedMarks(l).size() * 2.0);
    }
}

TEST_F(SheetTest, NoGapsMeanNoMarks)
{
    ASSERT_TRUE(TestPrint({ 10, 10, 86, 54, 0, 0 }, 1, nullptr));
    auto jobs = TakeMemoryPrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].pages.size(), 1u);
    EXPECT_EQ(CountDark(jobs[0].pages[0]), 0);
}

// The test picture fills each place exactly, unturned; without the flag no marks.
TEST_F(SheetTest, TestPictureFillsEveryPlace)
{
    std::unique_ptr<CGvDib24> black(SolidPicture(172, 108, 0x000000, 0xFF0000));
    const PrintSheetLayout layouts[] = { { 10, 10, 86, 54, 5, 5 }, { 20, 15, 70, 45, 8, 12 } };
    for (const PrintSheetLayout& l : layouts) {
        ASSERT_TRUE(TestPrint(l, 0, black->GetBlock()));
        auto jobs = TakeMemoryPrintJobs();
        ASSERT_EQ(jobs.size(), 1u);
        const QImage& page = jobs[0].pages.at(0);
        long area = 0;
        for (int place = 0; place < kSheetPlaces; ++place) {
            const int c = place / 4, r = place % 4;
            const double x = l.left + c * (l.width + l.gapLeft), y = l.top + r * (l.height + l.gapTop);
            // The lower right three quarters are black, the top-left quarter red.
            const Box box = DarkBoxAround(page, Dots(x + l.width * 0.75), Dots(y + l.height * 0.75));
            EXPECT_NEAR(box.right, Dots(x + l.width), 1) << place;
            EXPECT_NEAR(box.bottom, Dots(y + l.height), 1) << place;
            const QRgb corner = page.pixel(Dots(x + l.width / 4), Dots(y + l.height / 4));
            EXPECT_EQ(qRed(corner), 255) << place;
            EXPECT_EQ(qGreen(corner), 0) << place;
            EXPECT_FALSE(IsDark(page.pixel(Dots(x) - 2, Dots(y) - 2))) << place;
            area += static_cast<long>(Dots(l.width) * Dots(l.height) * 0.75);
        }
        // No marks: the dark pixels are the black parts of the eight pictures.
        EXPECT_NEAR(CountDark(page), area, area / 100);
    }
}

TEST_F(SheetTest, EveryCopyIsOnePage)
{
    SetPrintDialogHookForTesting([](QPrintDialog& dialog) {
        dialog.printer()->setCopyCount(3);
        return true;
    });
    ASSERT_TRUE(printer->ShowPrintDialog(PD_NOSELECTION | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE));
    ASSERT_TRUE(TestPrint({ 10, 10, 86, 54, 5, 5 }, 1, nullptr));
    auto jobs = TakeMemoryPrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].pages.size(), 3u);
    EXPECT_GT(CountDark(jobs[0].pages[0]), 0);
    EXPECT_EQ(jobs[0].pages[1], jobs[0].pages[0]);
    EXPECT_EQ(jobs[0].pages[2], jobs[0].pages[0]);
}

// Printing that cannot reach a printer is a failure, not a silent success.
TEST_F(SheetTest, NoPrinterOrARefusedDocumentFails)
{
    SetDefaultPrinterForTesting(TestPrinter::None);
    {
        CGvPrinter none;
        EXPECT_FALSE(CTestPrint().Print(&none, 10, 10, 86, 54, 5, 5, 1, nullptr));
    }
    MemoryPrinterSetup refusing = A4Page();
    refusing.startDocFails = true;
    SetMemoryPrinterForTesting(refusing);
    {
        CGvPrinter refused;
        EXPECT_FALSE(CTestPrint().Print(&refused, 10, 10, 86, 54, 5, 5, 1, nullptr));
        EXPECT_EQ(refused.GetDC(), nullptr);  // the refused document was ended
    }
    EXPECT_TRUE(TakeMemoryPrintJobs().empty());
    EXPECT_FALSE(CTestPrint().Print(nullptr, 10, 10, 86, 54, 5, 5, 1, nullptr));
}

TEST_F(SheetTest, ACardWithoutAreaPrintsNothing)
{
    EXPECT_FALSE(TestPrint({ 10, 10, 0, 54, 5, 5 }, 1, nullptr));
    EXPECT_FALSE(TestPrint({ 10, 10, 86, -1, 5, 5 }, 1, nullptr));
    EXPECT_TRUE(TakeMemoryPrintJobs().empty());
}

TEST_F(SheetTest, A4PrinterPresetsThePaperOnly)
{
    CA4Printer a4;
    const DEVMODEA* mode = a4.GetPrintDialogRecord().hDevMode.get();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->dmFields, DM_PAPERSIZE);
    EXPECT_EQ(mode->dmPaperSize, DMPAPER_A4);
}

}  // namespace
