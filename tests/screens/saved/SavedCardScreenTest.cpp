/*
 * Runs CSavedCardScreen against real card files in test folders and reads its state back from
 * painted pixels as well as from its accessors. A test prepares the save folder first, then calls
 * Open, which creates the screen and waits for its folder scan, then acts through Press or a
 * posted cell message. ModalAnswers stands in for the user in message boxes and the preview, and
 * records what was shown; it must be alive before the step that opens one. Stage switches end up
 * in the frame stub's log.
 */
#include <QFileDialog>
#include <gtest/gtest.h>

#include "app/Messages.h"
#include "app/layouts/PictureArt.h"
#include "screens/saved/SavedCardScreen.h"
#include "screens/saved/SavedCardLayout.h"
#include "tests/screens/ScreensTestSupport.h"

namespace {

using namespace screens_test;
using namespace saved_card_layout;

class SavedCardScreenTest : public ::testing::Test {
protected:
    void TearDown() override { screen.reset(); }

    void Open()
    {
        screen = std::make_unique<CSavedCardScreen>();
        ASSERT_TRUE(screen->Create(&frame));
        // The scan may finish some time after Create, so its end is awaited; ProcessPending then
        // delivers what is still queued before a test looks at the cells.
        ASSERT_TRUE(WaitFor([&] { return screen->IsScanned(); }));
        ProcessPending();
    }
    void Press(int id)
    {
        Click(*screen->GetButton(id));
        ProcessPending();
    }
    int Highlighted()
    {
        int n = 0, at = -1;
        for (int i = 0; i < kCellsPerPage; ++i) {
            if (screen->GetCell(i).IsHighlighted()) {
                ++n;
                at = i;
            }
        }
        // Gives the cell index only when exactly one cell is highlighted; -1 means none and -2
        // more than one, so a double highlight cannot pass for a valid cell.
        return n == 1 ? at : (n == 0 ? -1 : -2);
    }
    // Reads the page digits back from the screen digit pictures; "" when the
    // background shows there.
    std::string DigitsShown()
    {
        const QImage grab = Grab(*screen);
        static const QImage strip = DataPicture(kStrip);
        static const QImage background = DataPicture(kBackground);
        const QRect area = picture_art::ToQRect(kPageDigitArea);
        // Checked first, because an empty list paints no digits and leaves the bare background
        // here.
        if (SameImage(grab.copy(area), background.copy(area)))
            return "";
        std::string text;
        // Five places: two page digits, the separator at place 2, two count digits, as in "03/03".
        // The separator is cut 7 pixels wide, the digits 10.
        for (int place = 0; place < 5; ++place) {
            const QImage shown = grab.copy(kPageDigitX[place], kPageDigitY, place == 2 ? 7 : 10, 15);
            char c = '?';
            // Candidate 10 stands for the separator. A place that matches no picture stays '?', so
            // a painting error shows up in the compared text.
            for (int d = 0; d <= 10; ++d) {
                const RECT r = d < 10 ? kScreenDigits.Digit(d) : kScreenDigits.separator;
                if (SameImage(shown, strip.copy(picture_art::ToQRect(r))))
                    c = d < 10 ? static_cast<char>('0' + d) : '/';
            }
            text += c;
        }
        return text;
    }
    // The date of a cell read back from its digit pictures, "yyyy/mm/dd".
    std::string DateShown(int cell)
    {
        const QImage grab = Grab(screen->GetCell(cell));
        static const QImage strip = DataPicture(kStrip);
        // Compares the 9 by 13 pixels at x with each digit picture and returns the first match, or
        // '?' when none fits.
        auto digit = [&](int x) {
            for (int d = 0; d < 10; ++d)
                if (SameImage(grab.copy(x, kDateY, 9, 13), strip.copy(picture_art::ToQRect(kCellDigits.Digit(d)))))
                    return static_cast<char>('0' + d);
            return '?';
        };
        std::string text;
        for (int x : kYearX)
            text += digit(x);
        text += '/';
        for (int x : kMonthX)
            text += digit(x);
        text += '/';
        for (int x : kDayX)
            text += digit(x);
        return text;
    }

    WorldFirst world;
    FrameStub frame;
    std::unique_ptr<CSavedCardScreen> screen;
};

TEST_F(SavedCardScreenTest, NineCardsOpenOnTheLastPageAndTurnBothWays)
{
    const std::string folder = World::Get().FreshSaveFolder("nine");
    ASSERT_EQ(MakeSavedCards(folder, 9).size(), 9u);
    Open();
    EXPECT_EQ(DigitsShown(), "03/03");
    // 9 cards at 4 a page: the last has index 8, so page 3 holds it alone in cell 0.
    EXPECT_EQ(Highlighted(), 0);
    EXPECT_TRUE(screen->GetCell(0).HoldsCard());
    EXPECT_STREQ(screen->GetCell(0).GetTitle(), "Card 9");
    EXPECT_EQ(DateShown(0), "2025/03/09");
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(screen->GetCell(i).HoldsCard()) << i;
    // The selected card: red round its thumbnail.
    const QImage cell = Grab(screen->GetCell(0));
    EXPECT_EQ(cell.pixel(kWideHighlight.left, kWideHighlight.top), qRgb(255, 0, 0));

    // The next-page button shows its pressed frame while it is held.
    const QImage strip = DataPicture(kStrip);
    // Index 5 has to be the row of kNext; reordering kButtons breaks this check.
    const ScreenButton& next = kButtons[5];
    screen->GetButton(kNext)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_TRUE(SameImage(Grab(*screen).copy(next.at.x, next.at.y, 42, 16), StripFrame(strip, next.strip, 2, 1)));
    screen->GetButton(kNext)->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    ProcessPending();
    EXPECT_TRUE(SameImage(Grab(*screen).copy(next.at.x, next.at.y, 42, 16), StripFrame(strip, next.strip, 2, 0)));
    EXPECT_EQ(DigitsShown(), "01/03");
    EXPECT_EQ(Highlighted(), 0);
    EXPECT_STREQ(screen->GetCell(3).GetTitle(), "Card 4");
    Press(kPrevious);
    EXPECT_EQ(DigitsShown(), "03/03");
    EXPECT_EQ(screen->GetSelection().Selected(), 8);
    EXPECT_TRUE(frame.log.empty());
}

TEST_F(SavedCardScreenTest, EightCardsOpenOnPageTwoWithTheLastCellSelected)
{
    const std::string folder = World::Get().FreshSaveFolder("eight");
    ASSERT_EQ(MakeSavedCards(folder, 8).size(), 8u);
    Open();
    EXPECT_EQ(DigitsShown(), "02/02");
    EXPECT_EQ(Highlighted(), 3);
    EXPECT_STREQ(screen->GetCell(3).GetTitle(), "Card 8");
}

TEST_F(SavedCardScreenTest, DeletingAsksFirstAndRemovesOnlyTheSelectedCard)
{
    const std::string folder = World::Get().FreshSaveFolder("delete");
    const std::vector<std::string> cards = MakeSavedCards(folder, 9);
    ASSERT_EQ(cards.size(), 9u);
    Open();
    {
        // Answer 1 keeps the card and answer 0 deletes it. Each ModalAnswers lives in its own
        // block, so that only one is active at a time.
        ModalAnswers keep({ ModalAnswers::Answer(1) });
        Press(kDelete);
        EXPECT_EQ(keep.seen, (std::vector<std::string> { "question 11" }));
    }
    EXPECT_EQ(CountCardFiles(folder), 9);
    {
        ModalAnswers remove({ ModalAnswers::Answer(0) });
        Press(kDelete);
        EXPECT_EQ(remove.seen, (std::vector<std::string> { "question 11" }));
    }
    EXPECT_EQ(CountCardFiles(folder), 8);
    EXPECT_FALSE(fs::exists(cards[8]));
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(fs::exists(cards[static_cast<size_t>(i)])) << i;
    // The only card of the last page went: the last card of the page before is selected.
    EXPECT_EQ(DigitsShown(), "02/02");
    EXPECT_EQ(Highlighted(), 3);
    EXPECT_EQ(screen->GetSelection().Selected(), 7);
}

TEST_F(SavedCardScreenTest, DeletingTheLastCardLeavesAnEmptyPageWhereNothingReacts)
{
    const std::string folder = World::Get().FreshSaveFolder("last");
    ASSERT_EQ(MakeSavedCards(folder, 1).size(), 1u);
    Open();
    EXPECT_EQ(DigitsShown(), "01/01");
    // Stays alive to the end of the test: its list must still hold just the one question after the
    // later presses, which shows that Delete on an empty page asks nothing.
    ModalAnswers modals({ ModalAnswers::Answer(0) });
    Press(kDelete);
    EXPECT_EQ(CountCardFiles(folder), 0);
    EXPECT_EQ(DigitsShown(), "");
    EXPECT_EQ(Highlighted(), -1);
    for (int id : { kOpen, kDelete, kNext, kPrevious })
        Press(id);
    screen->PostMessage(WM_CELL_CLICK, CELL_DBLCLK, 0);
    ProcessPending();
    EXPECT_EQ(modals.seen, (std::vector<std::string> { "question 11" }));
    EXPECT_EQ(screen->GetSelection().first, 0);
    EXPECT_TRUE(frame.log.empty());
}

TEST_F(SavedCardScreenTest, AnEmptyFolderIsReportedAndShowsNoDigits)
{
    World::Get().FreshSaveFolder("empty");
    ModalAnswers modals;
    Open();
    EXPECT_EQ(modals.seen, (std::vector<std::string> { "error 12" }));
    EXPECT_EQ(DigitsShown(), "");
    Press(kNext);
    Press(kOpen);
    EXPECT_EQ(modals.seen.size(), 1u);
}

TEST_F(SavedCardScreenTest, OpeningAPortraitCardStoresItAndSwitchesToTheEditor)
{
    const std::string folder = World::Get().FreshSaveFolder("portrait");
    const std::vector<std::string> cards = MakeSavedCards(folder, 1, "S102VG.Tem");
    ASSERT_EQ(cards.size(), 1u);
    CCardSettings& s = World::Get().Settings();
    // Marker values that differ from what a successful open stores, so that the cancelled preview
    // can be seen to leave the path alone and the confirmed one to change both.
    s.SetSavedCardPath("before");
    s.SetSavedCardOrientation(0);
    Open();
    EXPECT_EQ(screen->GetCell(0).GetOrientation(), 1);
    {
        ModalAnswers cancel({ ModalAnswers::Press(kZoomCancel) });
        Press(kOpen);
        EXPECT_EQ(cancel.seen, (std::vector<std::string> { "preview" }));
    }
    EXPECT_STREQ(s.GetSavedCardPath(), "before");
    EXPECT_TRUE(frame.log.empty());

    ModalAnswers ok({ ModalAnswers::Press(kZoomOk, [](CPreviewDialog* p) {
        EXPECT_EQ(p->GetPreview().GetWidth(), 180);
        EXPECT_EQ(p->GetPreview().GetHeight(), 300);
        EXPECT_EQ(p->GetPreviewAt().x, 122);
        EXPECT_EQ(p->GetPreviewAt().y, 44);
    }) });
    // A posted double-click has to lead to the same preview as the Open button.
    screen->PostMessage(WM_CELL_CLICK, CELL_DBLCLK, 0);
    ProcessPending();
    EXPECT_EQ(ok.seen, (std::vector<std::string> { "preview" }));
    EXPECT_EQ(s.GetSavedCardPath(), cards[0]);
    EXPECT_EQ(s.GetSavedCardOrientation(), 1);
    EXPECT_STREQ(s.GetCardTitle(), "Card 1");
    EXPECT_EQ(frame.log, (std::vector<Posted> { { WM_STAGE_SWITCH, STAGE_CARD_EDITOR, 0 } }));
}

TEST_F(SavedCardScreenTest, ChangingToAnEmptyFolderReportsItAndClearsThePage)
{
    const std::string full = World::Get().FreshSaveFolder("full");
    ASSERT_EQ(MakeSavedCards(full, 2).size(), 2u);
    // Created directly rather than with FreshSaveFolder, so the screen still opens on the folder
    // with two cards.
    const std::string empty = World::Get().root + "empty-cards";
    fs::create_directories(empty);
    Open();
    EXPECT_EQ(DigitsShown(), "01/01");

    ModalAnswers modals;
    // Has to be called before Press, which blocks inside the modal file dialog: the timer then
    // fires in that dialog's event loop and accepts it. The folder is captured by value because
    // the callback runs after this lambda has returned.
    auto choose = [](const std::string& folder) {
        QTimer::singleShot(150, [folder] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                dialog->setDirectory(QString::fromStdString(folder));
                // QFileDialog makes accept() protected while QDialog has it public, so the call
                // goes through the base; being virtual, it still runs QFileDialog's version.
                static_cast<QDialog*>(dialog)->accept();
            }
        });
    };
    choose(empty);
    Press(kChangeFolder);
    EXPECT_EQ(std::string(World::Get().Settings().GetSavePath()), empty + "/");
    EXPECT_EQ(modals.seen, (std::vector<std::string> { "error 12" }));
    EXPECT_EQ(DigitsShown(), "");
    EXPECT_FALSE(screen->GetCell(0).HoldsCard());
    EXPECT_EQ(Highlighted(), -1);
    EXPECT_EQ(screen->GetSelection().first, 0);

    // A cancelled browser changes nothing.
    QTimer::singleShot(150, [] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    Press(kChangeFolder);
    EXPECT_EQ(std::string(World::Get().Settings().GetSavePath()), empty + "/");

    choose(full.substr(0, full.size() - 1));
    Press(kChangeFolder);
    EXPECT_EQ(DigitsShown(), "01/01");
    // Both cards fit on page 1, so the last one sits in cell 1.
    EXPECT_EQ(Highlighted(), 1);
    // Still the single error from the empty folder: neither the cancelled browser nor the folder
    // with cards adds a report.
    EXPECT_EQ(modals.seen.size(), 1u);
}

}  // namespace
