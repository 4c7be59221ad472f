// Printing the card being edited: eight places of the same card on a PDF page
// measured after rasterising, the progress and the copies, and the card left
// exactly as it was (no growing effect texts, not marked modified).
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

#include "document/CardDocument.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/printer/GvPrinter.h"
#include "tests/print/PrintTestCards.h"
#include "tests/printer/PrintTestSupport.h"

namespace {

using namespace printfix;

// The card of the PDF test is blue, so that the black crop marks beside it
// can be told from it.
bool IsCardBlue(QRgb p) { return qBlue(p) > 128 && qRed(p) < 100 && qGreen(p) < 100; }

class PortraitCapableDocument : public CCardDocument {
public:
    using CCardDocument::CreateCardWindow;
};

// A photo block as the acquisition code hands one over: process heap, not counted.
PackedDib* HeapPhoto(int w, int h, std::uint32_t colour)
{
    std::unique_ptr<CGvDib24> photo(SolidPicture(w, h, colour, 0x2040C0));
    return static_cast<PackedDib*>(CGvLibBase::UnregisterBlock(photo->Detach()));
}

class CardPrintTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        host.CreateEx(0, 0, "host", WS_POPUP | WS_VISIBLE, 0, 0, 900, 700, nullptr);
        doc.SetHost(&host, "", 10, 20, 30, 40);
    }
    void TearDown() override
    {
        doc.Reset();
        PrintTest::TearDown();
    }

    // A card of one colour with a lighter top-left quarter, a photo, an effect
    // text and a plain text, not modified.
    void BuildCard(BYTE landscape = 1, std::uint32_t colour = 0x202020)
    {
        if (landscape) {
            doc.NewBlankCard();
        } else {
            doc.Reset();
            ASSERT_TRUE(doc.CreateCardWindow(0));
        }
        CGvLayerCanvas& canvas = *doc.GetCanvas();
        const int w = doc.GetCanvasWidth(), h = doc.GetCanvasHeight();
        canvas.SetLayer(CARD_ROW_BACKGROUND, GV_LAYER_DIB24, 0, 0, w, h, SolidPicture(w, h, colour, 0xE0E0E0));
        if (landscape) {
            ASSERT_TRUE(doc.SetPhoto(CARD_ROW_PHOTO1, HeapPhoto(800, 600, 0x303030)));
            ASSERT_TRUE(doc.SetEffectText(CARD_ROW_EFFECTTEXT1, "Tessera", 0, "DejaVu Sans"));
            ASSERT_TRUE(doc.SetPlainText(CARD_ROW_TEXT1, "Greetings", 0, "DejaVu Sans"));
        }
        canvas.Redraw(1);
        canvas.modified = 0;
    }

    bool PrintCard(CGvPrinter& printer, const PrintSheetLayout& l, int scale, BYTE cropMarks, CWnd* progress = nullptr)
    {
        return doc.PrintCard(&printer, l.left, l.top, l.width, l.height, l.gapLeft, l.gapTop, scale, cropMarks,
                             progress);
    }

    struct Snapshot {
        int type[GV_LAYER_COUNT], x[GV_LAYER_COUNT], y[GV_LAYER_COUNT], w[GV_LAYER_COUNT], h[GV_LAYER_COUNT];
        int canvasWidth, canvasHeight;
        CGvDib24* screenCopy;
        bool modified;
    };
    Snapshot Take()
    {
        Snapshot s {};
        CGvLayerCanvas& canvas = *doc.GetCanvas();
        for (int i = 0; i < GV_LAYER_COUNT; ++i) {
            const GvLayer& l = canvas.layers[i];
            s.type[i] = l.type, s.x[i] = l.x, s.y[i] = l.y, s.w[i] = l.width, s.h[i] = l.height;
        }
        s.canvasWidth = canvas.GetWidth();
        s.canvasHeight = canvas.GetHeight();
        s.screenCopy = doc.GetScreenCopy(CARD_ROW_PHOTO1);
        s.modified = doc.IsModified();
        return s;
    }
    static void ExpectSame(const Snapshot& a, const Snapshot& b)
    {
        for (int i = 0; i < GV_LAYER_COUNT; ++i) {
            EXPECT_EQ(a.type[i], b.type[i]) << "layer " << i;
            EXPECT_EQ(a.x[i], b.x[i]) << "layer " << i;
            EXPECT_EQ(a.y[i], b.y[i]) << "layer " << i;
            EXPECT_EQ(a.w[i], b.w[i]) << "layer " << i;
            EXPECT_EQ(a.h[i], b.h[i]) << "layer " << i;
        }
        EXPECT_EQ(a.canvasWidth, b.canvasWidth);
        EXPECT_EQ(a.canvasHeight, b.canvasHeight);
        EXPECT_EQ(a.screenCopy, b.screenCopy);
        EXPECT_EQ(a.modified, b.modified);
    }

    CWnd host;
    PortraitCapableDocument doc;
};

// The card printed to a PDF file and rasterised at 10 pixels per millimetre:
// the eight card rectangles and all crop marks within half a millimetre of
// where the layout puts them, for two layouts.
TEST_F(CardPrintTest, PdfSheetPlacesCardsAndMarksWithinHalfAMillimetre)
{
    BuildCard(1, 0x0000C0);
    const PrintSheetLayout layouts[] = { { 10, 10, 86, 54, 5, 5 }, { 18, 14, 80, 50, 3, 8 } };
    for (const PrintSheetLayout& l : layouts) {
        CGvPrinter printer;
        ASSERT_TRUE(PrintCard(printer, l, 3, 1));
        const std::vector<std::string> files = PdfFiles();
        ASSERT_FALSE(files.empty());
        const std::string pdf = files.back();
        EXPECT_EQ(PdfPageCount(pdf), 1);
        const QImage page = RasterisePdfPage(pdf, 1, 254);
        ASSERT_FALSE(page.isNull());
        const int tolerance = 5;
        for (int place = 0; place < kSheetPlaces; ++place) {
            const double x = l.PlaceX(place / 4), y = l.PlaceY(place % 4);
            // The card's edges, measured from points near its corners where
            // nothing lies on the background but its light top-left quarter.
            const Box box = DarkBoxAround(page, Dots(x + l.width * 0.97), Dots(y + l.height * 0.97), IsCardBlue);
            EXPECT_NEAR(box.right, (x + l.width) * 10, tolerance) << place;
            EXPECT_NEAR(box.bottom, (y + l.height) * 10, tolerance) << place;
            const Box left = DarkBoxAround(page, Dots(x + l.width * 0.03), Dots(y + l.height * 0.97), IsCardBlue);
            EXPECT_NEAR(left.left, x * 10, tolerance) << place;
            const Box top = DarkBoxAround(page, Dots(x + l.width * 0.97), Dots(y + l.height * 0.03), IsCardBlue);
            EXPECT_NEAR(top.top, y * 10, tolerance) << place;
            // The light quarter sits in the card's top-left corner.
            EXPECT_FALSE(IsCardBlue(page.pixel(Dots(x + l.width * 0.1), Dots(y + l.height * 0.1)))) << place;
        }
        ExpectMarks(page, l, 10.0, tolerance);
        for (const std::string& file : files)
            std::remove(file.c_str());
    }
}

TEST_F(CardPrintTest, PrintingLeavesTheCardAsItWas)
{
    SetMemoryPrinterForTesting(A4Page());
    BuildCard();
    const Snapshot before = Take();
    ASSERT_FALSE(before.modified);
    ASSERT_NE(before.screenCopy, nullptr);
    ASSERT_EQ(before.type[CARD_ROW_EFFECTTEXT1], GV_LAYER_EFFECTTEXT);
    CGvPrinter printer;
    for (int scale : { 1, 1, 2, 3, 0 }) {
        ASSERT_TRUE(PrintCard(printer, { 10, 10, 86, 54, 5, 5 }, scale, 1)) << scale;
        ExpectSame(before, Take());
    }
    EXPECT_EQ(TakeMemoryPrintJobs().size(), 5u);
    // A card that was modified stays modified.
    doc.GetCanvas()->modified = 1;
    ASSERT_TRUE(PrintCard(printer, { 10, 10, 86, 54, 5, 5 }, 2, 0));
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(CardPrintTest, EveryCopyIsASheetAndProgressRunsOnEach)
{
    SetMemoryPrinterForTesting(A4Page());
    BuildCard();
    CGvPrinter printer;
    SetPrintDialogHookForTesting([](QPrintDialog& dialog) {
        dialog.printer()->setCopyCount(3);
        return true;
    });
    ASSERT_TRUE(printer.ShowPrintDialog(PD_NOSELECTION | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE));
    ProgressWindow progress;
    ASSERT_TRUE(PrintCard(printer, { 10, 10, 86, 54, 5, 5 }, 1, 0, &progress));
    std::vector<int> expected { 10 };
    for (int copy = 0; copy < 3; ++copy)
        for (int p = 20; p <= 90; p += 10)
            expected.push_back(p);
    expected.push_back(100);
    EXPECT_EQ(progress.percents, expected);
    auto jobs = TakeMemoryPrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].docName, kPrintDocumentName);
    ASSERT_EQ(jobs[0].pages.size(), 3u);
    EXPECT_EQ(jobs[0].pages[1], jobs[0].pages[0]);
    EXPECT_EQ(jobs[0].pages[2], jobs[0].pages[0]);
}

TEST_F(CardPrintTest, PortraitCardIsTurnedIntoEachPlace)
{
    SetMemoryPrinterForTesting(A4Page());
    BuildCard(0);
    CGvPrinter printer;
    const PrintSheetLayout l { 10, 10, 86, 54, 5, 5 };
    ASSERT_TRUE(PrintCard(printer, l, 2, 0));
    auto jobs = TakeMemoryPrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    const QImage& page = jobs[0].pages.at(0);
    for (int place = 0; place < kSheetPlaces; ++place) {
        const double x = l.PlaceX(place / 4), y = l.PlaceY(place % 4);
        EXPECT_FALSE(IsDark(page.pixel(Dots(x + l.width * 0.25), Dots(y + l.height * 0.75)))) << place;
        EXPECT_TRUE(IsDark(page.pixel(Dots(x + l.width * 0.25), Dots(y + l.height * 0.25)))) << place;
        EXPECT_TRUE(IsDark(page.pixel(Dots(x + l.width * 0.75), Dots(y + l.height * 0.75)))) << place;
    }
    EXPECT_EQ(doc.GetCanvas()->GetWidth(), 264);
    EXPECT_EQ(doc.GetCanvas()->GetHeight(), 440);
}

TEST_F(CardPrintTest, WithoutAPrinterOrACardNothingIsReportedPrinted)
{
    SetDefaultPrinterForTesting(TestPrinter::None);
    CGvPrinter none;
    EXPECT_FALSE(PrintCard(none, { 10, 10, 86, 54, 5, 5 }, 1, 1));  // no card yet
    BuildCard();
    const Snapshot before = Take();
    ProgressWindow progress;
    EXPECT_FALSE(PrintCard(none, { 10, 10, 86, 54, 5, 5 }, 2, 1, &progress));
    ExpectSame(before, Take());
    EXPECT_EQ(progress.percents.back(), 100);  // the wait dialog still closes at its end
    EXPECT_FALSE(doc.PrintCard(nullptr, 10, 10, 86, 54, 5, 5, 1, 1, nullptr));
    EXPECT_TRUE(TakeMemoryPrintJobs().empty());
    EXPECT_TRUE(PdfFiles().empty());
}

}  // namespace
