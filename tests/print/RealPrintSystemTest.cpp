// Printing through a real print system: a CUPS scheduler of the test's own,
// with queues whose jobs land in files. The card on the default printer
// and a print-wizard sheet on the printer the print dialog chose arrive as PDF
// documents holding their page. A queue that is stopped or refuses jobs, a
// removed printer and a scheduler gone since the printer was chosen each end
// with nothing printed (what the screens report as error 16), the card and
// its file untouched, and the next print working again.
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <cups/cups.h>
#include <functional>
#include <memory>

#include "document/CardDocument.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/printer/GvPrinter.h"
#include "print/PrintJob.h"
#include "tests/print/PrintTestCards.h"
#include "tests/printer/CupsScheduler.h"
#include "tests/printer/PrintTestSupport.h"

namespace {

using namespace printfix;

const PrintSheetLayout kLayout { 10, 10, 86, 54, 5, 5 };
constexpr int kJobSeconds = 60;

bool IsBlue(QRgb p) { return qBlue(p) > 128 && qRed(p) < 100 && qGreen(p) < 100; }
bool IsRed(QRgb p) { return qRed(p) > 128 && qGreen(p) < 100 && qBlue(p) < 100; }

fs::path RedCard(const fs::path& folder, const std::string& name)
{
    SavedCardSpec red;
    red.composite = SolidPicture(440, 264, 0xC00000);
    return WriteSavedCard(folder, name, std::move(red));
}

class RealPrintSystem : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        std::string problem;
        ASSERT_TRUE(cups.Start(&problem)) << "the test's CUPS scheduler: " << problem;
        ASSERT_TRUE(cups.AddQueue("desk", true, &problem)) << problem;
        ASSERT_TRUE(cups.AddQueue("studio", false, &problem)) << problem;
        SetDefaultPrinterForTesting(TestPrinter::Real);
        host.CreateEx(0, 0, "host", WS_POPUP | WS_VISIBLE, 0, 0, 900, 700, nullptr);
        doc.SetHost(&host, "", 10, 20, 30, 40);
        folder = ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override
    {
        doc.Reset();
        cups.Stop();
        unsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
        PrintTest::TearDown();
    }

    // A blue card, not modified.
    void BuildCard()
    {
        doc.NewBlankCard();
        CGvLayerCanvas& canvas = *doc.GetCanvas();
        const int w = doc.GetCanvasWidth(), h = doc.GetCanvasHeight();
        canvas.SetLayer(CARD_ROW_BACKGROUND, GV_LAYER_DIB24, 0, 0, w, h, SolidPicture(w, h, 0x0000C0));
        canvas.Redraw(1);
        canvas.modified = 0;
    }
    bool PrintCard(CGvPrinter& printer)
    {
        return doc.PrintCard(&printer, kLayout.left, kLayout.top, kLayout.width, kLayout.height, kLayout.gapLeft,
                             kLayout.gapTop, 1, 0, nullptr);
    }
    int PrintSheet(CGvPrinter& printer, CPrintJob& job)
    {
        return job.Print(&printer, kLayout.left, kLayout.top, kLayout.width, kLayout.height, kLayout.gapLeft,
                         kLayout.gapTop, 1, 0, nullptr);
    }
    // The print dialog, answered by choosing the queue.
    static bool Choose(CGvPrinter& printer, const QString& queue)
    {
        SetPrintDialogHookForTesting([queue](QPrintDialog& dialog) {
            dialog.printer()->setPrinterName(queue);
            return true;
        });
        return printer.ShowPrintDialog(PD_HIDEPRINTTOFILE | PD_NOPAGENUMS | PD_NOSELECTION);
    }

    // The job that reached the queue, as a PDF document: its page count and
    // its first page at 10 dots per millimetre.
    QImage ReceivedPage(const std::string& queue, int* pages)
    {
        const QByteArray job = cups.WaitForJob(queue, kJobSeconds);
        EXPECT_TRUE(job.startsWith("%PDF-")) << "queue " << queue << " received " << job.size() << " bytes: "
                                            << job.left(16).toStdString() << "; pending: "
                                            << cups.PendingJobs().toStdString();
        const std::string path = PrintDir() + "/" + queue + "-received.pdf";
        QFile out(QString::fromStdString(path));
        if (!out.open(QIODevice::WriteOnly) || out.write(job) != job.size())
            return {};
        out.close();
        QFile::remove(QString::fromStdString(cups.JobFile(queue)));
        *pages = PdfPageCount(path);
        return RasterisePdfPage(path, 1, 254);
    }
    // Every place of the sheet shows the colour near its middle.
    static void ExpectPlaces(const QImage& page, const std::function<bool(QRgb)>& colour, const char* what)
    {
        ASSERT_FALSE(page.isNull()) << what;
        for (int place = 0; place < kSheetPlaces; ++place) {
            const double x = kLayout.PlaceX(place / 4) + kLayout.width / 2;
            const double y = kLayout.PlaceY(place % 4) + kLayout.height / 2;
            EXPECT_TRUE(colour(page.pixel(Dots(x), Dots(y)))) << what << ", place " << place;
        }
    }

    CupsScheduler cups;
    CWnd host;
    CCardDocument doc;
    fs::path folder;
};

TEST_F(RealPrintSystem, CardOnTheDefaultPrinterAndSheetOnTheChosenOneArrive)
{
    BuildCard();
    CGvPrinter printer;
    ASSERT_TRUE(PrintCard(printer));
    int pages = 0;
    ExpectPlaces(ReceivedPage("desk", &pages), IsBlue, "card");
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(doc.GetCanvas()->modified, 0);

    CPrintJob job;
    for (int k = 0; k < kSheetPlaces; ++k) {
        job.SetFileName(RedCard(folder, "Card" + std::to_string(k)).c_str(), k);
    }
    CGvPrinter chosen;
    ASSERT_TRUE(Choose(chosen, "studio"));
    ASSERT_EQ(PrintSheet(chosen, job), 0);
    ExpectPlaces(ReceivedPage("studio", &pages), IsRed, "sheet");
    EXPECT_EQ(pages, 1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(cups.JobFile("desk"))));
}

TEST_F(RealPrintSystem, AQueueThatCannotPrintEndsWithNothingPrinted)
{
    std::string problem;
    struct Fault {
        const char* what;
        std::function<void()> make;
        std::function<void()> undo;
    };
    const Fault faults[] = {
        { "stopped queue", [&] { ASSERT_TRUE(cups.Run("cupsdisable", { "desk" }, &problem)) << problem; },
          [&] { ASSERT_TRUE(cups.Run("cupsenable", { "desk" }, &problem)) << problem; } },
        { "queue refusing jobs", [&] { ASSERT_TRUE(cups.Run("cupsreject", { "desk" }, &problem)) << problem; },
          [&] { ASSERT_TRUE(cups.Run("cupsaccept", { "desk" }, &problem)) << problem; } },
        { "printer removed", [&] { ASSERT_TRUE(cups.Run("lpadmin", { "-x", "desk" }, &problem)) << problem; },
          [&] { ASSERT_TRUE(cups.AddQueue("desk", true, &problem)) << problem; } },
        { "scheduler gone", [&] { cups.Stop(); },
          [&] { ASSERT_TRUE(cups.Start(&problem)) << "the test's CUPS scheduler again: " << problem; } },
    };
    BuildCard();
    const fs::path card = RedCard(folder, "Card");
    const std::vector<char> cardBytes = FileBytes(card);
    CPrintJob job;
    job.SetFileName(card.c_str(), 0);
    for (const Fault& fault : faults) {
        CGvPrinter printer;
        ASSERT_TRUE(Choose(printer, "desk")) << fault.what;
        fault.make();
        EXPECT_FALSE(PrintCard(printer)) << fault.what;
        EXPECT_EQ(PrintSheet(printer, job), PRINT_JOB_NOT_PRINTED) << fault.what;
        EXPECT_EQ(doc.GetCanvas()->modified, 0) << fault.what;
        EXPECT_EQ(FileBytes(card), cardBytes) << fault.what;
        fault.undo();
        EXPECT_FALSE(QFile::exists(QString::fromStdString(cups.JobFile("desk")))) << fault.what;
        // Chosen again, the printer takes the next job.
        CGvPrinter again;
        ASSERT_TRUE(Choose(again, "desk")) << fault.what;
        ASSERT_TRUE(PrintCard(again)) << fault.what;
        int pages = 0;
        ExpectPlaces(ReceivedPage("desk", &pages), IsBlue, fault.what);
    }
}

}  // namespace
