// The print wizard's sheet: saved cards read from generated ".DAT" files, each
// printed in its place (portrait cards turned), every card read before the
// first page, the progress the wait dialog shows, and the copies.
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

#include "document/CardDocument.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/printer/GvPrinter.h"
#include "print/PrintJob.h"
#include "tests/imaging/ImagingTestSupport.h"
#include "tests/print/PrintTestCards.h"
#include "tests/printer/PrintTestSupport.h"

namespace {

using namespace printfix;

// Writes saved card files into a folder of the running test, gives their paths to a CPrintJob by
// place number and prints them onto an in-memory A4 page. The recorded pages are then taken back
// and probed at dots worked out from the layout below, so a card's colour shows which place it
// reached. Print gives 0 for a printed sheet and otherwise an error code, and a failed job must
// leave no recorded page. The copy count travels in the printer, so tests that want copies run the
// print dialog before they print.
const PrintSheetLayout kLayout { 10, 10, 86, 54, 5, 5 };

// A colour per card that no other card has (0xRRGGBB).
std::uint32_t CardColour(int k) { return static_cast<std::uint32_t>(((40 + 25 * k) << 16) | ((230 - 25 * k) << 8) | (20 * k)); }

class PrintJobTest : public PrintTest {
protected:
    // The memory printer is chosen before the CGvPrinter is made. The folder takes the running
    // test's name, which keeps the files of different tests apart.
    void SetUp() override
    {
        PrintTest::SetUp();
        SetMemoryPrinterForTesting(A4Page());
        printer = std::make_unique<CGvPrinter>();
        folder = ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // The printer goes first, while the setup made by the base class still stands.
    void TearDown() override
    {
        printer.reset();
        PrintTest::TearDown();
    }

    // Only k goes into the file name, so asking twice for the same k names the same card, whatever
    // its orientation. Keep k between 0 and 8: at 9 the red part of CardColour would be 40 + 225 =
    // 265 and no longer fit its byte.
    fs::path SolidCard(int k, int orientation = 0)
    {
        const int w = orientation ? 264 : 440, h = orientation ? 440 : 264;
        SavedCardSpec wanted;
        wanted.composite = SolidPicture(w, h, CardColour(k));
        wanted.orientation = orientation;
        return WriteSavedCard(folder, "Card" + std::to_string(k), std::move(wanted));
    }

    int Print(CPrintJob& job, int scale = 1, BYTE cropMarks = 0, CWnd* progress = nullptr)
    {
        return job.Print(printer.get(), kLayout.left, kLayout.top, kLayout.width, kLayout.height, kLayout.gapLeft,
                         kLayout.gapTop, scale, cropMarks, progress);
    }

    // Reads the page at a fraction of a place, counted from its top-left corner. Place 6 is column
    // 1, row 2 and starts at 101 mm, 128 mm, so fractions 0.25 and 0.75 read dot 1225, 1685. The
    // mask drops the alpha byte, which lets the result be compared with a plain 0xRRGGBB value.
    static QRgb PlacePixel(const QImage& page, int place, double fx, double fy)
    {
        const double x = kLayout.PlaceX(place / 4), y = kLayout.PlaceY(place % 4);
        return page.pixel(Dots(x + kLayout.width * fx), Dots(y + kLayout.height * fy)) & 0xFFFFFF;
    }

    std::unique_ptr<CGvPrinter> printer;
    fs::path folder;
};

TEST_F(PrintJobTest, EightDifferentCardsLandInTheirPlaces)
{
    CPrintJob job;
    for (int k = 0; k < 8; ++k)
        job.SetFileName(SolidCard(k).c_str(), k);
    // The same job prints twice, so a print must leave its file names usable. Taking the recorded
    // jobs also empties the list, which is why each round expects exactly one.
    for (int scale : { 1, 3 }) {
        ASSERT_EQ(Print(job, scale), 0);
        auto jobs = TakeMemoryPrintJobs();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].docName, kPrintDocumentName);
        ASSERT_EQ(jobs[0].pages.size(), 1u);
        const QImage& page = jobs[0].pages[0];
        for (int k = 0; k < 8; ++k) {
            // Two opposite corners, 2% inside the edges, show that the card fills its place and
            // not just the middle of it.
            EXPECT_EQ(PlacePixel(page, k, 0.02, 0.02), CardColour(k)) << k;
            EXPECT_EQ(PlacePixel(page, k, 0.98, 0.98), CardColour(k)) << k;
            // The card's rectangle and nothing beyond it.
            const double x = kLayout.PlaceX(k / 4), y = kLayout.PlaceY(k % 4);
            // Probes halfway down the 54 mm height, just outside each side. For place 0 these are
            // dots 99 and 961, around a card that covers 100 to 959.
            EXPECT_EQ(page.pixel(Dots(x) - 1, Dots(y + 27)) & 0xFFFFFF, 0xFFFFFFu) << k;
            EXPECT_EQ(page.pixel(Dots(x + 86) + 1, Dots(y + 27)) & 0xFFFFFF, 0xFFFFFFu) << k;
        }
    }
}

TEST_F(PrintJobTest, PortraitCardIsTurnedIntoTheLandscapePlace)
{
    SavedCardSpec wanted;
    wanted.orientation = 1;
    wanted.composite = SolidPicture(264, 440, 0x00FF00, 0xFF0000);  // red top-left quarter
    CPrintJob job;
    job.SetFileName(WriteSavedCard(folder, "Portrait", std::move(wanted)).c_str(), 6);
    ASSERT_EQ(Print(job), 0);
    // These report the card as it was saved, 264 by 440. The turn happens on the way to the page
    // and does not swap them.
    EXPECT_EQ(job.IsLandscape(), 0);
    EXPECT_EQ(job.GetCardWidth(), 264);
    EXPECT_EQ(job.GetCardHeight(), 440);
    auto jobs = TakeMemoryPrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    const QImage& page = jobs[0].pages.at(0);
    // A quarter turn anticlockwise brings the top-left corner to the bottom left.
    EXPECT_EQ(PlacePixel(page, 6, 0.25, 0.75), 0xFF0000u);
    EXPECT_EQ(PlacePixel(page, 6, 0.25, 0.25), 0x00FF00u);
    EXPECT_EQ(PlacePixel(page, 6, 0.75, 0.75), 0x00FF00u);
    EXPECT_EQ(PlacePixel(page, 0, 0.5, 0.5), 0xFFFFFFu);  // an empty place stays white
}

TEST_F(PrintJobTest, ACardThatCannotBeReadFailsBeforeAnyPage)
{
    struct Case {
        const char* name;
        int expected;
    } cases[] = { { "missing", CARD_ERR_FILE }, { "magic", CARD_ERR_MAGIC }, { "damaged", CARD_ERR_PICTURE },
                  { "nocomposite", CARD_ERR_PICTURE } };
    // Each case spoils one thing only: the magic and damaged cards are otherwise complete, and the
    // missing file is simply never written. That ties the expected code to a single cause.
    for (const Case& c : cases) {
        fs::path bad = folder / "Missing.DAT";
        if (std::string(c.name) == "magic") {
            SavedCardSpec wanted;
            wanted.composite = SolidPicture(440, 264, 0);
            wanted.magic = "J6-CCardTemplate";
            bad = WriteSavedCard(folder, c.name, std::move(wanted));
        } else if (std::string(c.name) == "damaged") {
            SavedCardSpec wanted;
            wanted.composite = SolidPicture(440, 264, 0);
            wanted.damagedComposite = true;
            bad = WriteSavedCard(folder, c.name, std::move(wanted));
        } else if (std::string(c.name) == "nocomposite") {
            bad = WriteSavedCard(folder, c.name, SavedCardSpec {});
        }
        CPrintJob job;
        for (int k = 0; k < 5; ++k)
            job.SetFileName(SolidCard(k).c_str(), k);
        // The bad card stands behind five good ones and before another. A job that printed while
        // it was still reading would already have produced output by the time it got here.
        job.SetFileName(bad.c_str(), 5);
        job.SetFileName(SolidCard(6).c_str(), 6);
        ProgressWindow progress;
        EXPECT_EQ(Print(job, 1, 1, &progress), c.expected) << c.name;
        EXPECT_TRUE(TakeMemoryPrintJobs().empty()) << c.name;
        // No progress and no device context: the failure comes before the wait dialog is told
        // anything, and no document is left open.
        EXPECT_TRUE(progress.percents.empty()) << c.name;
        EXPECT_EQ(printer->GetDC(), nullptr);
    }
}

TEST_F(PrintJobTest, LoadCardBuildsTheCompositeWithThePlainTextsOnTop)
{
    SavedCardSpec wanted;
    wanted.composite = SolidPicture(440, 264, 0xFFFFFF);
    wanted.texts.push_back({ 14, PlainText("Tessera", 40, 100, 300, 60) });
    // The load still returns 0 with this text in the file, and its layer 16 stays empty. One bad
    // text does not cost the whole card.
    wanted.texts.push_back({ 16, PlainText("huge", 0, 0, 100000, 20) });  // damaged box: left out
    const fs::path path = WriteSavedCard(folder, "Texts", std::move(wanted));

    CPrintJob job;
    CGvLayerCanvas canvas;
    ASSERT_EQ(job.LoadCard(path.c_str(), &canvas), 0);
    EXPECT_EQ(canvas.GetWidth(), 440);
    EXPECT_EQ(canvas.GetHeight(), 264);
    EXPECT_EQ(canvas.layers[0].type, GV_LAYER_DIB24);
    EXPECT_EQ(canvas.layers[0].width, 440);
    const GvLayer& text = canvas.layers[14];
    EXPECT_EQ(text.type, GV_LAYER_TEXT);
    EXPECT_EQ(text.x, 40);
    EXPECT_EQ(text.y, 100);
    EXPECT_EQ(text.width, 300);
    EXPECT_EQ(text.height, 60);
    EXPECT_EQ(canvas.layers[16].type, GV_LAYER_EMPTY);
    // A null canvas or a null path is answered with the file error.
    EXPECT_EQ(job.LoadCard(path.c_str(), nullptr), CARD_ERR_FILE);
    EXPECT_EQ(job.LoadCard(nullptr, &canvas), CARD_ERR_FILE);

    // Printed, the text shows inside its box on the white card and nowhere else.
    job.SetFileName(path.c_str(), 0);
    ASSERT_EQ(Print(job), 0);
    auto jobs = TakeMemoryPrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    const QImage& page = jobs[0].pages.at(0);
    const double mmPerPixel = 86.0 / 440;
    long inside = 0, outside = 0;
    for (int y = Dots(10); y < Dots(64); ++y)
        for (int x = Dots(10); x < Dots(96); ++x) {
            if (!IsDark(page.pixel(x, y)))
                continue;
            // Turns a page dot back into card pixels: dot to millimetres, less the 10 mm margin,
            // divided by the size of a card pixel. Dot 178 gives 7.8 / 0.195, about 39.9. The two
            // directions need their own divisor, as 86/440 and 54/264 differ. The text box spans
            // 40 to 340 and 100 to 160, and the limits allow two card pixels, about four dots,
            // around it.
            const double cx = (x / 10.0 - 10) / mmPerPixel, cy = (y / 10.0 - 10) / (54.0 / 264);
            (cx >= 38 && cx < 342 && cy >= 98 && cy < 162 ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 500);
    EXPECT_EQ(outside, 0);
}

TEST_F(PrintJobTest, EmptyPlacesGetCropMarksAndProgressCountsEveryPlace)
{
    CPrintJob job;
    job.SetFileName(SolidCard(0).c_str(), 0);
    job.SetFileName(SolidCard(5).c_str(), 5);
    job.SetFileName("", 7);
    // Place numbers run from 0 to 7. A number outside them must be ignored and not disturb a
    // neighbouring place, which the exact progress list below would show.
    job.SetFileName(SolidCard(2).c_str(), 8);   // no such place
    job.SetFileName(SolidCard(2).c_str(), -1);
    EXPECT_STREQ(job.GetFileName(7), "");
    ProgressWindow progress;
    ASSERT_EQ(Print(job, 1, 1, &progress), 0);
    // Eight places of two steps make 16 steps of 100 / 16 = 6 percent in whole numbers, hence the
    // end at 96. A place with a card reports both steps (6, 12 for place 0 and 66, 72 for place
    // 5), an empty one reports once and moves on by 12.
    EXPECT_EQ(progress.percents, (std::vector<int> { 6, 12, 24, 36, 48, 60, 66, 72, 84, 96 }));
    auto jobs = TakeMemoryPrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    ExpectMarks(jobs[0].pages.at(0), kLayout, kDotsPerMM, 1);
}

TEST_F(PrintJobTest, TheCopyCountGivesThatManySheets)
{
    // Stands in for the user: sets three copies in the dialog and accepts it. The count stays with
    // the printer, so this has to come before Print.
    SetPrintDialogHookForTesting([](QPrintDialog& dialog) {
        dialog.printer()->setCopyCount(3);
        return true;
    });
    ASSERT_TRUE(printer->ShowPrintDialog(PD_NOSELECTION | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE));
    CPrintJob job;
    for (int k = 0; k < 8; ++k)
        job.SetFileName(SolidCard(k % 2).c_str(), k);  // one file in four places: read once
    ProgressWindow progress;
    ASSERT_EQ(Print(job, 2, 1, &progress), 0);
    auto jobs = TakeMemoryPrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].pages.size(), 3u);
    EXPECT_EQ(jobs[0].pages[1], jobs[0].pages[0]);
    EXPECT_EQ(jobs[0].pages[2], jobs[0].pages[0]);
    EXPECT_EQ(PlacePixel(jobs[0].pages[0], 3, 0.5, 0.5), CardColour(1));
    // Eight filled places report twice each on every one of the three sheets. Reading a shared
    // file once does not shorten the progress.
    EXPECT_EQ(progress.percents.size(), 3u * 16u);
}

TEST_F(PrintJobTest, WithoutAPrinterTheJobReportsThatNothingWasPrinted)
{
    SetDefaultPrinterForTesting(TestPrinter::None);
    // Made after the default printer was taken away, unlike the fixture's printer, which dates
    // from SetUp and can still print further down.
    CGvPrinter none;
    CPrintJob job;
    job.SetFileName(SolidCard(0).c_str(), 0);
    EXPECT_EQ(job.Print(&none, 10, 10, 86, 54, 5, 5, 1, 1, nullptr), PRINT_JOB_NOT_PRINTED);
    // All places empty: still a sheet of marks on a printer, but nothing without one.
    CPrintJob empty;
    EXPECT_EQ(empty.Print(&none, 10, 10, 86, 54, 5, 5, 1, 1, nullptr), PRINT_JOB_NOT_PRINTED);
    EXPECT_EQ(Print(empty, 1, 1), 0);
    // The single job is the sheet of marks from the fixture's printer; the two attempts without a
    // printer recorded nothing.
    EXPECT_EQ(TakeMemoryPrintJobs().size(), 1u);
}

}  // namespace

TEST_F(PrintJobTest, PagesAreTheSameWhetherQtOrOurOwnLoopStretchesTheCards)
{
    // Landscape and portrait cards with plain texts, at print scales 1 and 3,
    // two copies with crop marks, one place empty: the pages written straight
    // into the raster, the cards' places left to them, against Qt's own
    // transfer onto pages whitened whole, as the pages were made before.
    CPrintJob job;
    for (int k = 0; k < 8; ++k) {
        if (k == 6)
            continue;
        SavedCardSpec wanted;
        wanted.orientation = k == 2 || k == 5 ? 1 : 0;
        // Noise with a different seed per card makes neighbouring pixels differ, so a stretch that
        // picks another source pixel shows up. In a plain card it would go unnoticed.
        wanted.composite = wanted.orientation ? NoisePicture(264, 440, 7u * k + 1) : NoisePicture(440, 264, 7u * k + 1);
        wanted.texts.push_back({ 14, PlainText("Tessera", 20, 30, 200, 40, 0x0000FF) });
        job.SetFileName(WriteSavedCard(folder, "Noise" + std::to_string(k), std::move(wanted)).c_str(), k);
    }
    SetPrintDialogHookForTesting([](QPrintDialog& dialog) {
        dialog.printer()->setCopyCount(2);
        return true;
    });
    ASSERT_TRUE(printer->ShowPrintDialog(PD_NOSELECTION | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE));
    struct Way {
        bool ownLoop;
        bool whitenWholePage;
    };
    // The first way is the reference the others are compared with. The last two change only one of
    // the two switches from it, so a failure points to the stretching or to the whitening.
    const Way ways[] = { { false, true }, { true, false }, { false, false }, { true, true } };
    // Each sheet follows one of other cards, whose page the device keeps for the next.
    CPrintJob other;
    // The order is reversed, so the page left behind differs from the next one. Card 1 lands in
    // place 6, which the job under test leaves empty: if that place were not whitened, its colour
    // would show through.
    for (int k = 0; k < 8; ++k)
        other.SetFileName(SolidCard(k).c_str(), 7 - k);
    for (int scale : { 1, 3 }) {
        std::vector<QImage> pages[4];
        for (int w = 0; w < 4; ++w) {
            SetStretchByProbesForTesting(ways[w].ownLoop);
            MemoryPrinterSetup setup = A4Page();
            setup.whitenWholePage = ways[w].whitenWholePage;
            SetMemoryPrinterForTesting(setup);
            ASSERT_EQ(Print(other, 2, 0), 0);
            // Throws the preparing sheet away, so that the job counted below is the one under
            // test.
            TakeMemoryPrintJobs();
            ASSERT_EQ(Print(job, scale, 1), 0);
            auto jobs = TakeMemoryPrintJobs();
            ASSERT_EQ(jobs.size(), 1u);
            pages[w] = jobs[0].pages;
            ASSERT_EQ(pages[w].size(), 2u);
        }
        // The choice of loop outlasts a print, so it is set back once all four ways have run.
        SetStretchByProbesForTesting(true);
        for (int w = 1; w < 4; ++w)
            EXPECT_TRUE(pages[w][0] == pages[0][0]) << "scale " << scale << ", way " << w;
        // The second page starts white again although the first is still held.
        EXPECT_TRUE(pages[1][1] == pages[1][0]) << "scale " << scale;
    }
}
