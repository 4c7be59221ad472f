// The print wizard on generated saved cards: the sheet a style shows and
// prints, clicks on places, clearing, the tabs and their panels, paging and
// the preview of the arrange panel, and whole runs from the style through the
// arrange panel to a printed page on which every card lies in its place.
#include <gtest/gtest.h>

#include <QImage>
#include <QPrintDialog>
#include <memory>
#include <tuple>

#include "app/MainFrame.h"
#include "app/layouts/PictureArt.h"
#include "app/Messages.h"
#include "document/CardDocument.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/gdi/DC.h"
#include "print/ArrangePanel.h"
#include "print/PrintLayoutDialog.h"
#include "print/PrintPanel.h"
#include "print/PrintWizardParts.h"
#include "print/PrintWizardScreen.h"
#include "print/StylePanel.h"
#include "tests/printwizard/WizardTestCards.h"
#include "tests/screens/ScreenTestSupport.h"

namespace {

using namespace print_wizard_layout;
using framework_test::ModalScript;
using framework_test::ProcessFor;
using framework_test::RecordingOwner;
using screen_test::Acknowledge;
using screen_test::Answer;
using screen_test::Click;
using screen_test::ProcessPending;
using wizardfix::CardColour;

constexpr QRgb kRed = 0xFFFF0000u;

// Sets the alpha byte, since QImage::pixel gives opaque pixels as 0xFFRRGGBB: a card colour
// 0x00112233 has to become 0xFF112233 before the two can compare equal.
QRgb Rgb(std::uint32_t colour) { return 0xFF000000u | colour; }

// Gives each test a recording owner, a card folder of its own and the reference colours. A test
// writes its cards first, then calls Open, then drives the screen through clicks or its public
// calls and reads the result back from screen shots or from the pages printed in memory.
class WizardTest : public screen_test::ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        owner = std::make_unique<RecordingOwner>();
        // The folder carries the name of the running test, so cards written by one test don't turn
        // up in the catalog of another.
        folder = wizardfix::ScratchFolder(std::string("wizard-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        Settings().SetSavePath((folder.string() + "/").c_str());
        // The preview is static and outlives a test. It is cleared here and again in TearDown,
        // because a preview set by a test can hold references to that test's local variables.
        CPrintArrangePanel::SetCardPreview({});
        // The expected colours are read from the strip picture itself, one pixel inside each frame
        // and in the middle of the empty place, so the tests compare the screen with its artwork
        // and not with fixed values.
        const QImage strip(QString::fromStdString(DataPaths().GetScreenPicturePath(kStrip)), "BMP");
        selectedFrame = strip.pixel(kSelectedFrame.left + 1, kSelectedFrame.top + 1);
        plainFrame = strip.pixel(kPlainFrame.left + 1, kPlainFrame.top + 1);
        emptyPlace = strip.pixel((kEmptyPlace.left + kEmptyPlace.right) / 2, (kEmptyPlace.top + kEmptyPlace.bottom) / 2);
    }
    void TearDown() override
    {
        // The screen was created with the owner as its parent, so it has to go first.
        screen.reset();
        owner.reset();
        CPrintArrangePanel::SetCardPreview({});
        ProgramFixture::TearDown();
    }

    // Cards Card0 ... in the save folder; card k has CardColour(k).
    void WriteCards(int count, int portraitFrom = 1 << 30, int portraitValue = 1)
    {
        // The number is padded to two digits so that Card02 sorts before Card10. Cards from
        // portraitFrom on get portraitValue, the others 0; the default 1 << 30 lies above any
        // count used here, which makes every card landscape. WriteCards(3, 2, 2) gives the values
        // 0, 0, 2.
        for (int k = 0; k < count; ++k)
            wizardfix::WriteColourCard(folder, "Card" + std::string(k < 10 ? "0" : "") + std::to_string(k),
                                       CardColour(k), k >= portraitFrom ? portraitValue : 0);
    }
    CPrintWizardScreen& Open()
    {
        // Cards have to be in the folder before this call, as the catalog is expected to be filled
        // once the screen is open. A failed Create is only recorded and doesn't stop the test,
        // because a function that returns a reference can't use ASSERT.
        screen = std::make_unique<CPrintWizardScreen>();
        EXPECT_TRUE(screen->Create(owner.get()));
        ProcessPending();
        return *screen;
    }
    void Press(CWnd& window, int id)
    {
        auto* button = dynamic_cast<CPictureButton*>(FindButton(window, id));
        // ASSERT leaves just this helper: the calling test goes on after a missing button, with
        // the failure recorded under its id.
        ASSERT_NE(button, nullptr) << id;
        Click(*button);
        ProcessPending();
    }
    static CWnd* FindButton(CWnd& window, int id) { return framework_test::ButtonWithId(window, id); }
    CPrintArrangePanel& ArrangeTab()
    {
        // The panel exists only while its tab is open, so the returned reference must not be used
        // after a switch to another tab.
        Press(*screen, kArrangeTab);
        ProcessFor(150);  // the cells load after 100 ms
        ProcessPending();
        return *screen->GetArrangePanel();
    }
    void ClickAt(CWnd& window, int x, int y)
    {
        // The coordinates are relative to the window that gets the messages, so a cell is clicked
        // with its own coordinates and not with those of the panel.
        window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        window.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        ProcessPending();
    }
    void ClickPlace(int place)
    {
        // Places on the screen count along the rows, two to a row: place 5 is the right one of the
        // third row. Printed positions count down the columns instead, see PrintedPixel.
        const RECT r = ThumbnailRect(place);
        ClickAt(*screen, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Puts the card of cell `cell` of the page on show into the current place.
    void PutCell(CPrintArrangePanel& panel, int cell)
    {
        // The click selects the cell, and the button then places the selected card, so the order
        // matters. An empty cell doesn't take the selection; the card selected before would be
        // placed again.
        ClickAt(panel.GetCell(cell), 60, 60);
        Press(panel, kPutCard);
    }
    QRgb SheetPixel(int place)
    {
        const RECT r = ThumbnailRect(place);
        return screen_test::Shot(*screen).pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    QRgb FramePixel(int place)
    {
        const POINT f = FrameAt(place);
        return screen_test::Shot(*screen).pixel(f.x + 1, f.y + 1);
    }
    // Answers question 3 with `answer`, lets the wait dialog run, acknowledges an error.
    int PrintWithAnswer(int answer, int* error = nullptr)
    {
        // Stays -1 when no box comes up, so a caller that expects question 3 also notices a
        // question that was never asked.
        int question = -1;
        // The steps are taken in the order in which the dialogs open. A cancelled question ends
        // the run after the first step and leaves error as the caller set it, so callers preset it
        // to a value that tells the cases apart.
        ModalScript script({
            [&](CDialog* box) {
                question = dynamic_cast<CMessageDialog*>(box)->GetNumber();
                Answer(box, answer);
            },
            [](CDialog*) {},  // the wait dialog runs its job and ends
            [&](CDialog* box) { EXPECT_TRUE(Acknowledge(box, error)); },
        });
        Press(*screen->GetPrintPanel(), kPrintSheet);
        return question;
    }
    PrintSheetLayout SheetLayout()
    {
        // Read from the settings at each call, where the measures are kept as text, so the
        // expected positions follow the same settings as the sheet.
        return { StringToDouble(Settings().GetLeftMargin()), StringToDouble(Settings().GetTopMargin()),
                 StringToDouble(Settings().GetCardWidth()),  StringToDouble(Settings().GetCardHeight()),
                 StringToDouble(Settings().GetGapLeftMargin()), StringToDouble(Settings().GetGapTopMargin()) };
    }
    // The colour in the middle of sheet position k of a printed page.
    QRgb PrintedPixel(const QImage& page, int k)
    {
        // Position k lies in column k / 4 and row k % 4: position 5 is the second row of the
        // second column. Half the card size is added to hit the middle, clear of crop marks and
        // edges. The alpha is forced to opaque to match Rgb whatever the format of the page.
        const PrintSheetLayout l = SheetLayout();
        const double x = l.PlaceX(k / 4) + l.width / 2, y = l.PlaceY(k % 4) + l.height / 2;
        return page.pixel(wizardfix::Dots(x), wizardfix::Dots(y)) | 0xFF000000u;
    }

    // Declared before the screen, so that without TearDown, too, members would be destroyed in the
    // right order, the screen before its owner.
    std::unique_ptr<RecordingOwner> owner;
    std::unique_ptr<CPrintWizardScreen> screen;
    wizardfix::fs::path folder;
    QRgb selectedFrame { 0 }, plainFrame { 0 }, emptyPlace { 0 };
};

TEST_F(WizardTest, OpensOnTheStylePanelWithAnEmptySheet)
{
    WriteCards(3);
    CPrintWizardScreen& s = Open();
    screen_test::SaveShot(s, "print-wizard-style");
    EXPECT_EQ(s.GetCatalog().GetCount(), 3);
    EXPECT_EQ(s.GetPanel(), 0);
    EXPECT_EQ(s.GetStyle(), kStyleOne);
    ASSERT_NE(s.GetStylePanel(), nullptr);
    EXPECT_EQ(s.GetStylePanel()->GetPosition().x, kPanelAt.x);
    EXPECT_EQ(s.GetStylePanel()->GetSize().cx, 380);  // the face only, not the strips beside it
    EXPECT_TRUE(s.GetButton(kStyleTab)->IsOn());
    EXPECT_FALSE(s.GetButton(kClear)->IsDrawnEnabled());
    for (int k = 0; k < kPlaceCount; ++k) {
        EXPECT_EQ(s.GetPlaceCard(k), -1);
        EXPECT_EQ(SheetPixel(k), emptyPlace) << k;
        EXPECT_EQ(FramePixel(k), selectedFrame) << k;  // style 0: every position shows place 0
    }
    // Positions outside 0 to 7 answer like an empty place instead of reading past the sheet.
    EXPECT_EQ(s.GetPlaceCard(8), -1);
    EXPECT_EQ(s.GetPlaceCard(-1), -1);
}

TEST_F(WizardTest, EachStyleShowsAndPrintsItsPlaces)
{
    WriteCards(9);
    CPrintWizardScreen& s = Open();
    // Style 2: nine cards in a row fill the eight places and then overwrite place 0.
    s.SetStyle(kStyleEight);
    for (int k = 0; k < 9; ++k)
        s.SetPlaceCard(k);
    // Nine cards advance the current place nine times, and 9 modulo 8 is 1.
    EXPECT_EQ(s.GetCurrentPlace(), 1);
    // Indexed by printed position, which runs down the columns, while the places were filled along
    // the rows. Position k shows place 2 * (k % 4) + k / 4: position 5 shows place 3 and so card
    // 3. Position 0 shows card 8, which replaced card 0.
    const int eight[8] = { 8, 2, 4, 6, 1, 3, 5, 7 };
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(s.GetPlaceCard(k), eight[k]) << k;
    for (int i = 0; i < 8; ++i) {
        // The thumbnails stand in the order of the places, so here card i is simply at i, except
        // for the overwritten first one.
        EXPECT_EQ(SheetPixel(i), Rgb(CardColour(i == 0 ? 8 : i))) << i;
        EXPECT_EQ(FramePixel(i), i == 1 ? selectedFrame : plainFrame) << i;
    }
    // Style 1: card j in both positions of row j, printed at j and 4 + j.
    s.SetStyle(kStyleFour);
    EXPECT_EQ(s.GetCurrentPlace(), 0);
    // Positions j and 4 + j are the two columns of row j, which share one card in this style.
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(s.GetPlaceCard(j), s.GetPlaceCard(4 + j));
    for (int i = 0; i < 8; ++i) {
        // i / 2 is the row of thumbnail i: thumbnails 4 and 5 both show row 2. The cards of places
        // 0 to 3 are still those put in under style 2, so row 0 shows card 8. The selection frame
        // also covers both thumbnails of a row.
        EXPECT_EQ(SheetPixel(i), Rgb(CardColour(i / 2 == 0 ? 8 : i / 2))) << i;
        EXPECT_EQ(FramePixel(i), i / 2 == 0 ? selectedFrame : plainFrame) << i;
    }
    // In this style one call fills a whole row and moves on to the next, so two calls reach
    // positions 4 and 5 as well and leave row 2 current.
    s.SetPlaceCard(0);
    s.SetPlaceCard(1);
    EXPECT_EQ(s.GetPlaceCard(4), 0);
    EXPECT_EQ(s.GetPlaceCard(5), 1);
    EXPECT_EQ(s.GetCurrentPlace(), 2);
    // Style 0: the cards stay, but only place 0's shows and prints, eight times.
    s.SetStyle(kStyleOne);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(s.GetPlaceCard(k), 0);
        EXPECT_EQ(SheetPixel(k), Rgb(CardColour(0)));
    }
    // GetCardOfPlace reads what a place holds whatever the style, whereas GetPlaceCard answers for
    // the printed position under the current style. That is how cards hidden by the style can be
    // checked.
    EXPECT_EQ(s.GetCardOfPlace(7), 7);
    s.SetPlaceCard(4);
    // With a single place in use there is nothing to advance to, so the next card replaces this
    // one.
    EXPECT_EQ(s.GetCurrentPlace(), 0);
    EXPECT_EQ(s.GetCardOfPlace(0), 4);
    // Nine cards have the numbers 0 to 8, so 9 is the first one past the end. Both calls must
    // leave the card 4 already placed.
    s.SetPlaceCard(9);  // no such card
    s.SetPlaceCard(-1);
    EXPECT_EQ(s.GetCardOfPlace(0), 4);
}

TEST_F(WizardTest, ClicksChooseThePlaceOrRowThatTakesTheNextCard)
{
    WriteCards(2);
    CPrintWizardScreen& s = Open();
    s.SetStyle(kStyleEight);
    ClickPlace(5);  // empty, still chosen
    EXPECT_EQ(s.GetCurrentPlace(), 5);
    EXPECT_EQ(FramePixel(5), selectedFrame);
    EXPECT_EQ(FramePixel(0), plainFrame);
    const RECT a = ThumbnailRect(0), b = ThumbnailRect(1);
    // Neither the gap nor the frame belongs to a place, since left - 1 is already outside the
    // thumbnail. The earlier choice of place 5 has to survive both clicks.
    ClickAt(s, (a.right + b.left) / 2, (a.top + a.bottom) / 2);  // between two thumbnails
    ClickAt(s, a.left - 1, a.top);                                // on the frame
    EXPECT_EQ(s.GetCurrentPlace(), 5);
    s.SetPlaceCard(1);
    EXPECT_EQ(s.GetCardOfPlace(5), 1);
    s.SetStyle(kStyleFour);
    ClickPlace(7);
    // Thumbnail 7 is in row 7 / 2 = 3, and rows take the role of places in this style.
    EXPECT_EQ(s.GetCurrentPlace(), 3);  // the row
    s.SetStyle(kStyleOne);
    ClickPlace(7);
    EXPECT_EQ(s.GetCurrentPlace(), 0);
}

TEST_F(WizardTest, ClearingAsksAndAlwaysStartsAgainAtTheFirstPlace)
{
    WriteCards(3);
    CPrintWizardScreen& s = Open();
    {
        // An empty script counts any box that opens in extra. Its block ends before the next
        // script is set up.
        ModalScript none({});
        Press(s, kClear);  // drawn disabled on the style tab: no question
        EXPECT_EQ(none.extra, 0);
    }
    Press(s, kArrangeTab);
    EXPECT_TRUE(s.GetButton(kClear)->IsDrawnEnabled());
    s.SetStyle(kStyleEight);
    for (int k = 0; k < 3; ++k)
        s.SetPlaceCard(k);
    // The refusal, 1, comes first so that cards are left for the second round, where 0 confirms.
    // Three cards have moved the current place to 3, and even the refused question brings it back
    // to 0.
    for (int answer : { 1, 0 }) {
        int question = -1;
        ModalScript script({ [&](CDialog* box) {
            question = dynamic_cast<CMessageDialog*>(box)->GetNumber();
            Answer(box, answer);
        } });
        Press(s, kClear);
        EXPECT_EQ(question, 8);
        EXPECT_EQ(s.GetCurrentPlace(), 0);
        EXPECT_EQ(s.GetCardOfPlace(2), answer == 0 ? -1 : 2) << answer;
        EXPECT_EQ(SheetPixel(2), answer == 0 ? emptyPlace : Rgb(CardColour(2))) << answer;
    }
}

// A box over the wizard blocks it: a click on a tab does not switch the panel.
TEST_F(WizardTest, AQuestionOverTheWizardBlocksItsButtons)
{
    WriteCards(2);
    CPrintWizardScreen& s = Open();
    Press(s, kArrangeTab);
    s.SetPlaceCard(0);
    bool blocked = false;
    ModalScript script({ [&](CDialog* box) {
        // Has to be read while the box is open, because the wizard takes input again once the box
        // has closed.
        blocked = !s.IsWindowEnabled();
        framework_test::MouseClick(*s.GetButton(kStyleTab));
        ProcessPending();
        // Answer 1 declines the clearing, so card 0 must still be in place 0 at the end.
        Answer(box, 1);
    } });
    Press(s, kClear);
    EXPECT_TRUE(blocked);
    EXPECT_EQ(script.StepsRun(), 1u);
    EXPECT_EQ(script.extra, 0);
    EXPECT_EQ(s.GetPanel(), 1);
    EXPECT_EQ(s.GetCardOfPlace(0), 0);
    // The same click without a box does switch the panel. This shows that the first one was
    // stopped by the box and did not merely miss the button.
    framework_test::MouseClick(*s.GetButton(kStyleTab));
    ProcessPending();
    EXPECT_EQ(s.GetPanel(), 0);
}

TEST_F(WizardTest, TabsSwitchPanelsAndTheStylePanelSetsTheStyle)
{
    WriteCards(1);
    CPrintWizardScreen& s = Open();
    // The style buttons have the ids 1280 + style, so 1282 chooses style 2.
    Press(*s.GetStylePanel(), 1282);
    EXPECT_EQ(s.GetStyle(), kStyleEight);
    EXPECT_EQ(s.GetStylePanel()->GetStyle(), kStyleEight);
    EXPECT_FALSE(s.GetStylePanel()->GetButton(1280)->IsOn());
    EXPECT_TRUE(s.GetStylePanel()->GetButton(1282)->IsOn());
    // The style tab comes last so that its panel is newly made when the check after the loop looks
    // at the button it opens with.
    for (int tab : { kPrintTab, kArrangeTab, kStyleTab }) {
        Press(s, tab);
        // The tab ids follow one another in panel order, so the distance from kStyleTab is the
        // panel number. Just the panel of the open tab exists; the getters of the other two give
        // null.
        EXPECT_EQ(s.GetPanel(), tab - kStyleTab);
        EXPECT_EQ(s.GetStylePanel() != nullptr, tab == kStyleTab);
        EXPECT_EQ(s.GetArrangePanel() != nullptr, tab == kArrangeTab);
        EXPECT_EQ(s.GetPrintPanel() != nullptr, tab == kPrintTab);
        for (int t = kStyleTab; t <= kPrintTab; ++t)
            EXPECT_EQ(s.GetButton(t)->IsOn(), t == tab) << tab << " " << t;
    }
    // The style panel opens on the screen's style; the print panel without crop marks.
    EXPECT_TRUE(s.GetStylePanel()->GetButton(1282)->IsOn());
    Press(s, kPrintTab);
    Press(*s.GetPrintPanel(), kCropMarks);
    EXPECT_EQ(s.GetPrintPanel()->GetCropMarks(), 1);
    // Leaving the tab drops the panel together with its crop mark choice. The style survives such
    // a switch because the screen keeps it.
    Press(s, kArrangeTab);
    Press(s, kPrintTab);
    EXPECT_EQ(s.GetPrintPanel()->GetCropMarks(), 0);

    // Drops whatever opening and switching may have posted, as the log is compared as a whole. The
    // owner just records the messages, so the screen is still there for the second button.
    owner->log.clear();
    Press(s, kQuit);
    Press(s, kMainMenu);
    const std::vector<framework_test::Posted> expected { { WM_STAGE_SWITCH, STAGE_QUIT, 0 },
                                                         { WM_STAGE_SWITCH, STAGE_MAIN_MENU, 0 } };
    EXPECT_EQ(owner->log, expected);
}

TEST_F(WizardTest, ArrangePanelPagesWrapAndKeepTheSelectionOnACard)
{
    WriteCards(9);
    Open();
    CPrintArrangePanel& panel = ArrangeTab();
    screen_test::SaveShot(*screen, "print-wizard-arrange");
    // Nine cards at four to a page make two full pages and one with a single card.
    EXPECT_EQ(panel.GetPageCount(), 3);
    EXPECT_EQ(panel.GetCurrentPage(), 1);
    EXPECT_TRUE(panel.GetCell(0).IsSelected());
    EXPECT_EQ(panel.GetCell(1).GetThumbnail().GetWidth(), 120);
    // The counter reads 01/03: digit pictures of the panel's own strip.
    const QImage lay(QString::fromStdString(DataPaths().GetScreenPicturePath(kArrangePicture)), "BMP");
    const QImage shot = screen_test::Shot(panel);
    // Compares a cut-out of the panel with the digit's picture in the artwork. QImage equality
    // takes the format into account, so the artwork is converted to the format of the shot first.
    auto digitShown = [&](int x, const RECT& digit) {
        return shot.copy(x, kDigitY, digit.right - digit.left, 13) ==
               lay.copy(picture_art::ToQRect(digit)).convertToFormat(shot.format());
    };
    EXPECT_TRUE(digitShown(kDigitX[0], Digit(0)));
    EXPECT_TRUE(digitShown(kDigitX[1], Digit(1)));
    EXPECT_TRUE(digitShown(kDigitX[2], kDigitSeparator));
    EXPECT_TRUE(digitShown(kDigitX[3], Digit(0)));
    EXPECT_TRUE(digitShown(kDigitX[4], Digit(3)));

    ClickAt(panel.GetCell(3), 60, 60);
    EXPECT_EQ(panel.GetSelectedCell(), 3);
    EXPECT_FALSE(panel.GetCell(0).IsSelected());
    Press(panel, kPreviousPage);  // from page 1 to the last, where card 8 alone fills cell 0
    EXPECT_EQ(panel.GetCurrentPage(), 3);
    EXPECT_EQ(panel.GetFirst(), 8);
    EXPECT_EQ(panel.GetSelectedCell(), 0);
    EXPECT_TRUE(panel.GetCell(0).IsSelected());
    EXPECT_TRUE(panel.GetCell(0).HasPicture());
    EXPECT_FALSE(panel.GetCell(1).HasPicture());
    ClickAt(panel.GetCell(2), 60, 60);  // an empty cell does not answer
    EXPECT_EQ(panel.GetSelectedCell(), 0);
    // From page 3 of 3 the next page is 1 again. The second press then reaches page 2, whose first
    // card is (2 - 1) * 4 = 4.
    Press(panel, kNextPage);
    EXPECT_EQ(panel.GetCurrentPage(), 1);
    Press(panel, kNextPage);
    EXPECT_EQ(panel.GetFirst(), 4);
    // Style 0 would keep place 0 current after a card is put in, so the step to place 1 can be
    // seen only in a style with several places.
    screen->SetStyle(kStyleEight);
    // Cell 2 of the page that starts at card 4 holds card 6.
    PutCell(panel, 2);
    EXPECT_EQ(screen->GetCardOfPlace(0), 6);
    EXPECT_EQ(screen->GetCurrentPlace(), 1);
}

TEST_F(WizardTest, EmptySaveFolderShowsNoDigitsAndTheButtonsDoNothing)
{
    Open();
    CPrintArrangePanel& panel = ArrangeTab();
    // There are no pages, yet the current page stays at 1. Paging has to cope with this pair and
    // must not wrap to page 0 or to a negative first card.
    EXPECT_EQ(panel.GetPageCount(), 0);
    const QImage lay(QString::fromStdString(DataPaths().GetScreenPicturePath(kArrangePicture)), "BMP");
    const QImage shot = screen_test::Shot(panel);
    // The digit area must equal the bare background of the panel, so not even 00/00 may be drawn.
    EXPECT_EQ(shot.copy(picture_art::ToQRect(kDigitArea)),
              lay.copy(picture_art::ToQRect(kDigitArea)).convertToFormat(shot.format()));
    for (int id : { kPreviousPage, kNextPage, kPutCard })
        Press(panel, id);
    EXPECT_EQ(panel.GetFirst(), 0);
    EXPECT_EQ(panel.GetCurrentPage(), 1);
    EXPECT_EQ(screen->GetCardOfPlace(0), -1);
    for (int i = 0; i < kCellsPerPage; ++i)
        EXPECT_FALSE(panel.GetCell(i).HasPicture());
}

TEST_F(WizardTest, DoubleClickPreviewsAndPlacesOnlyWhenConfirmed)
{
    WriteCards(3, 2, 2);  // card 2 is portrait, marked by a 2
    Open();
    std::vector<std::pair<int, int>> previews;
    int answer = IDCANCEL;
    // Takes the place of the preview dialog and records what it is given. The answer is captured
    // by reference, so changing the variable later makes the second double click a confirmed one.
    CPrintArrangePanel::SetCardPreview([&](CWnd* owner, CSavedCardCatalog*, int entry, int orientation) {
        EXPECT_NE(owner, nullptr);
        previews.emplace_back(entry, orientation);
        return answer;
    });
    CPrintArrangePanel& panel = ArrangeTab();
    CPrintCardCell& cell = panel.GetCell(2);
    // The file holds 2, but the cell reports 1: the orientation is brought to 0 or 1 before it
    // reaches the cell and the preview.
    EXPECT_EQ(cell.GetOrientation(), 1);
    EXPECT_EQ(cell.GetThumbnail().GetWidth(), 72);
    auto doubleClick = [&] {
        // This is the message order of a double click in Windows: the second press arrives as
        // WM_LBUTTONDBLCLK in place of another WM_LBUTTONDOWN. The first press therefore selects
        // the cell before the preview opens, and the selection remains after a cancel.
        cell.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 60));
        cell.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 60));
        cell.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(60, 60));
        cell.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 60));
        ProcessPending();
    };
    doubleClick();
    EXPECT_EQ(previews, (std::vector<std::pair<int, int>> { { 2, 1 } }));
    EXPECT_EQ(panel.GetSelectedCell(), 2);
    EXPECT_EQ(screen->GetCardOfPlace(0), -1);
    // A cancelled preview must not touch the saved card path either.
    EXPECT_STRNE(Settings().GetSavedCardPath(), (folder / "Card02.DAT").c_str());
    // The red mark of a portrait card stands around its upright thumbnail.
    const QImage shot = screen_test::Shot(cell);
    EXPECT_EQ(shot.pixel(kTallSelection.left, kTallSelection.top), kRed);
    // The right and bottom edges of a RECT lie outside it, so the last marked pixel is at right -
    // 1 and bottom - 1.
    EXPECT_EQ(shot.pixel(kTallSelection.right - 1, kTallSelection.bottom - 1), kRed);
    // An offset of 36 and 60 is the middle of an upright thumbnail 72 wide.
    EXPECT_EQ(shot.pixel(kTallThumbnailAt.x + 36, kTallThumbnailAt.y + 60), Rgb(CardColour(2)));
    EXPECT_NE(shot.pixel(kWideSelection.left, kWideSelection.top), kRed);

    answer = IDOK;
    doubleClick();
    EXPECT_EQ(previews.size(), 2u);
    EXPECT_EQ(screen->GetCardOfPlace(0), 2);
    EXPECT_STREQ(Settings().GetSavedCardPath(), (folder / "Card02.DAT").c_str());
    EXPECT_EQ(Settings().GetSavedCardOrientation(), 1);
    // On the sheet the portrait card lies on its side, like every place.
    EXPECT_EQ(screen->GetThumbnail(0).GetWidth(), 140);
    EXPECT_EQ(SheetPixel(0), Rgb(CardColour(2)));
}

TEST_F(WizardTest, ACardGoneSinceTheScanIsNotPlaced)
{
    WriteCards(2);
    CPrintWizardScreen& s = Open();
    // The catalog was filled on opening and still lists card 1, so the number is accepted and the
    // failure comes from reading the file. It is reported as error 11, and the place stays empty.
    std::filesystem::remove(folder / "Card01.DAT");
    int error = -1;
    ModalScript script({ [&](CDialog* box) { EXPECT_TRUE(Acknowledge(box, &error)); } });
    s.SetPlaceCard(1);
    EXPECT_EQ(error, 11);
    EXPECT_EQ(s.GetCardOfPlace(0), -1);
    EXPECT_EQ(SheetPixel(0), emptyPlace);
}

// The whole way: the style chosen on its panel, eight cards put in turn from
// two pages of the arrange panel, crop marks on, printed on the in-memory page.
class WizardRunTest : public WizardTest, public ::testing::WithParamInterface<int> { };

TEST_P(WizardRunTest, EveryCardLandsInItsPlaceOnThePage)
{
    const int style = GetParam();
    WriteCards(8);
    Open();
    // The parameter serves both as the offset of the button id and as the row of the expected
    // table, so the style values have to stay 0, 1 and 2.
    Press(*screen->GetStylePanel(), 1280 + style);
    CPrintArrangePanel& panel = ArrangeTab();
    // Page 1 gives cards 0 to 3 and page 2 cards 4 to 7. The last press on the next page wraps
    // back to the first, which does no harm.
    for (int page = 0; page < 2; ++page) {
        for (int cell = 0; cell < 4; ++cell)
            PutCell(panel, cell);
        Press(panel, kNextPage);
    }
    // Cards 0-7 went in turn into the places of the style, the later ones over the earlier.
    const int expected[3][8] = { { 7, 7, 7, 7, 7, 7, 7, 7 }, { 4, 5, 6, 7, 4, 5, 6, 7 }, { 0, 2, 4, 6, 1, 3, 5, 7 } };
    // With one place each card replaces the one before, so card 7 is left. With four rows, cards 4
    // to 7 replace 0 to 3. With eight places nothing is replaced, and the order 0, 2, 4, 6, 1, 3,
    // 5, 7 comes from counting down the columns.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(screen->GetPlaceCard(k), expected[style][k]) << k;

    Press(*screen, kPrintTab);
    Press(*screen->GetPrintPanel(), kCropMarks);
    if (style == kStyleEight)
        screen_test::SaveShot(*screen, "print-wizard-print");
    int error = 0;
    EXPECT_EQ(PrintWithAnswer(0, &error), 3);
    // The value was preset to 0, so it would differ here if an error box with another number had
    // come up.
    EXPECT_EQ(error, 0);
    auto jobs = TakeMemoryPrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].pages.size(), 1u);
    const QImage& page = jobs[0].pages[0];
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(PrintedPixel(page, k), Rgb(CardColour(expected[style][k]))) << k;
        // File names are asked for by printed position, like the cards, so both use the same row
        // of the table.
        EXPECT_STREQ(screen->GetPrintPanel()->GetFileName(k),
                     (folder / ("Card0" + std::to_string(expected[style][k]) + ".DAT")).c_str());
    }
    wizardfix::ExpectMarks(page, SheetLayout(), wizardfix::kDotsPerMM, 2);
}

// One run for each row of the expected table.
INSTANTIATE_TEST_SUITE_P(Styles, WizardRunTest, ::testing::Values(kStyleOne, kStyleFour, kStyleEight));

TEST_F(WizardTest, PrintingAsksFirstAndReportsASheetThatDidNotPrint)
{
    WriteCards(2);
    CPrintWizardScreen& s = Open();
    s.SetStyle(kStyleEight);
    s.SetPlaceCard(0);
    s.SetPlaceCard(1);
    Press(s, kPrintTab);

    EXPECT_EQ(PrintWithAnswer(1), 3);  // cancelled: nothing printed
    // Declining must leave no job at all, not even an empty one.
    EXPECT_TRUE(TakeMemoryPrintJobs().empty());

    // A card deleted after it was placed: the job stops before the first page.
    std::filesystem::remove(folder / "Card01.DAT");
    int error = -1;
    // The sheet remembers the card, but its file is needed again for printing. Card 0 is still
    // readable, yet no page may come out with only part of the cards.
    PrintWithAnswer(0, &error);
    EXPECT_EQ(error, 11);
    EXPECT_TRUE(TakeMemoryPrintJobs().empty());

    // No printer at all.
    ModalScript clear({ [](CDialog* box) { Answer(box, 0); } });
    // The sheet has to be emptied first, or the deleted card could end the job with error 11
    // before the absent printer is noticed.
    Press(s, kClear);
    SetDefaultPrinterForTesting(TestPrinter::None);
    // Made anew after the default printer was taken away, so that it starts out without one.
    app->printer = std::make_unique<CGvPrinter>();
    error = -1;
    PrintWithAnswer(0, &error);
    EXPECT_EQ(error, 16);
}

TEST_F(WizardTest, AllPlacesEmptyStillPrintsTheSheetOfMarks)
{
    Open();
    Press(*screen, kPrintTab);
    Press(*screen->GetPrintPanel(), kCropMarks);
    int error = 0;
    PrintWithAnswer(0, &error);
    EXPECT_EQ(error, 0);
    auto jobs = TakeMemoryPrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    // With no cards placed, the middle of each position has to stay paper white, while the marks
    // are still drawn.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(PrintedPixel(jobs[0].pages.at(0), k), 0xFFFFFFFFu);
    wizardfix::ExpectMarks(jobs[0].pages.at(0), SheetLayout(), wizardfix::kDotsPerMM, 2);
}

TEST_F(WizardTest, PrintPanelOpensTheLayoutDialogAndThePrinterSetUp)
{
    Open();
    Press(*screen, kPrintTab);
    CPrintPanel& panel = *screen->GetPrintPanel();
    bool layoutOpened = false;
    {
        ModalScript script({ [&](CDialog* d) {
            auto* layout = dynamic_cast<CPrintLayoutDialog*>(d);
            ASSERT_NE(layout, nullptr);
            layoutOpened = true;
            // The close button's message is sent straight to the dialog, which ends its modal loop
            // and lets the Press below return.
            layout->SendMessage(WM_BUTTON_CLICKED, print_layout_table::kCloseId, 0);
        } });
        Press(panel, kLayoutDialog);
    }
    EXPECT_TRUE(layoutOpened);
    int setups = 0;
    SetPrintDialogHookForTesting([&](QPrintDialog& dialog) {
        ++setups;
        // The wizard prints one whole sheet, so a choice of selection or page range would have no
        // meaning in this dialog.
        EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintSelection));
        EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintPageRange));
        return false;
    });
    Press(panel, kPrinterSetup);
    EXPECT_EQ(setups, 1);
    // Opening either dialog must not start a job.
    EXPECT_TRUE(TakeMemoryPrintJobs().empty());
}

TEST(PageDigits, AnyNumberShowsTwoDigitPicturesOfTheEleven)
{
    // Eleven pictures of one pixel, picture d of value d.
    std::array<CDibImage, 11> digits;
    for (int d = 0; d <= 10; ++d) {
        digits[static_cast<size_t>(d)].Allocate(1, 1, 24);
        // The number of the picture becomes its blue value, so the pixels drawn below tell
        // directly which picture was used. Picture 10 is the separator and must not appear as a
        // digit.
        digits[static_cast<size_t>(d)].Fill(static_cast<DWORD>(d));
    }
    const int x[2] = { 0, 1 };
    // Larger numbers keep their last two digits: 256 gives 256 / 10 % 10 = 5 and 256 % 10 = 6.
    // Negative ones show 00, so no picture is looked up with a negative index.
    for (const auto& [value, tens, units] : { std::tuple { 3, 0, 3 }, { 42, 4, 2 }, { 256, 5, 6 }, { -7, 0, 0 } }) {
        QImage image(2, 1, QImage::Format_RGB32);
        // White has the blue value 255, which no digit picture has, so a digit that was not drawn
        // fails the test.
        image.fill(Qt::white);
        {
            // The block ends the drawing context before the pixels are read, so that painting on
            // the image has finished.
            CDC dc(&image);
            print_wizard::DrawTwoDigits(&dc, digits, value, x, 0);
        }
        EXPECT_EQ(qBlue(image.pixel(0, 0)), tens) << value;
        EXPECT_EQ(qBlue(image.pixel(1, 0)), units) << value;
    }
}

TEST(ResultBoxes, EachFailureHasItsOwnReason)
{
    // Zero means the sheet was printed and must not lead to a box. Each of the other results has
    // its own number; 11 and 16 are the ones the printing tests above expect.
    EXPECT_EQ(CPrintPanel::ErrorOfResult(0), 0);
    EXPECT_EQ(CPrintPanel::ErrorOfResult(CARD_ERR_FILE), 11);
    EXPECT_EQ(CPrintPanel::ErrorOfResult(CARD_ERR_PICTURE), 21);
    EXPECT_EQ(CPrintPanel::ErrorOfResult(CARD_ERR_MAGIC), 8);
    EXPECT_EQ(CPrintPanel::ErrorOfResult(PRINT_JOB_NOT_PRINTED), 16);
}

TEST_F(WizardTest, TheMainFrameOpensTheWizardAsItsPrintStage)
{
    WriteCards(1);
    // The frame makes the wizard through a registered factory, so this has to come before the
    // switch to its stage.
    RegisterPrintWizard({});
    auto* frame = new CMainFrame(1024, 768, "1.00");
    ProcessPending();
    // The message is posted, not sent, so the screen exists only after the pending messages have
    // been handled.
    frame->PostMessage(WM_STAGE_SWITCH, STAGE_PRINT_WIZARD, 0);
    ProcessPending();
    auto* wizard = dynamic_cast<CPrintWizardScreen*>(frame->Screen(ScreenSlot::PrintWizard));
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->GetParent(), frame);
    EXPECT_EQ(wizard->GetSize().cx, kScreenSize.cx);
    EXPECT_EQ(wizard->GetCatalog().GetCount(), 1);
    // Here the real frame is the parent, so the button's message changes the stage and the wizard
    // is destroyed. The wizard pointer must not be used from here on.
    Press(*wizard, kMainMenu);
    ProcessPending();
    EXPECT_EQ(frame->Screen(ScreenSlot::PrintWizard), nullptr);
    EXPECT_NE(frame->Screen(ScreenSlot::MainMenu), nullptr);
    // The factory is static and would otherwise stay registered for the tests that follow.
    CMainFrame::SetScreenFactory(ScreenSlot::PrintWizard, {});
    delete frame;
}

}  // namespace
