/*
 * Runs a CTemplateScreen inside a stub frame and checks what it draws, which template it selects,
 * what it stores in the settings and what it posts to the frame. The tests start with Open, which
 * creates the screen and waits until its scan is done. They then act through posted cell
 * notifications or button clicks, and the helpers for both drain the message queue so that results
 * can be read at once. Expected pictures are cut from the data pictures at the positions given by
 * the layout tables. The settings object is shared through World, so SetUp and TearDown bring the
 * fields the tests rely on back to known values.
 */
#include <gtest/gtest.h>

#include "app/Messages.h"
#include "app/layouts/PictureArt.h"
#include "screens/templates/TemplateScreen.h"
#include "screens/templates/TemplateLayout.h"
#include "tests/screens/ScreensTestSupport.h"

namespace {

using namespace screens_test;
using namespace template_layout;

class TemplateScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so a sample world that was not built
        // properly is reported once with its problems and not as a string of picture mismatches.
        ASSERT_EQ(World::Get().report.failed, 0) << World::Get().report.problems;
        CCardSettings& s = World::Get().Settings();
        s.SetCardKind(0);
        // The marker values differ from anything a confirmed template stores, which lets a test
        // tell untouched settings from rewritten ones.
        s.SetTemplateName("before.Tem");
        s.SetCardTitle("before");
        s.SetTextSetChoice(0);
    }
    void TearDown() override
    {
        // The screen was created with the frame as its parent, so it goes first, before the shared
        // path is put back and the frame member is destroyed.
        screen.reset();
        World::Get().Settings().SetTempThumbPath("Template/Sum/");
    }

    void Open()
    {
        screen = std::make_unique<CTemplateScreen>();
        ASSERT_TRUE(screen->Create(&frame));
        // The scan finishes some time after Create returns. Reading cells before IsScanned is true
        // would see a half-filled page, and the queue is drained afterwards for messages still
        // waiting.
        ASSERT_TRUE(WaitFor([&] { return screen->IsScanned(); }));
        ProcessPending();
    }
    void Notify(WPARAM code, int cell)
    {
        screen->PostMessage(WM_CHILD_NOTIFY, code, cell);
        ProcessPending();
    }
    void Press(int id)
    {
        Click(*screen->GetButton(id));
        ProcessPending();
    }
    // Counts by adding the booleans. Paired with a check of one cell, a result of 1 proves that
    // the previous highlight was removed.
    int HighlightedCells()
    {
        int n = 0;
        for (int i = 0; i < kCellsPerPage; ++i)
            n += screen->GetCell(i).IsHighlighted();
        return n;
    }
    // The page digits shown, as "cc/pp" read back from the digit pictures.
    std::string DigitsShown()
    {
        // One grab serves all five places, so the digits compared belong to the same moment.
        const QImage grab = Grab(*screen);
        static const QImage strip = DataPicture(kStrip);
        std::string text;
        for (int place = 0; place < 5; ++place) {
            const QImage shown = grab.copy(kPageDigitX[place], kPageDigitY, 10, 15);
            // A place that matches no digit picture stays '?', so a failed comparison shows which
            // place was drawn wrongly.
            char c = '?';
            // Index 10 is the separator picture, after the digits 0 to 9.
            for (int d = 0; d <= 10; ++d) {
                if (SameImage(shown, strip.copy(kDigits.Digit(d).left, kDigits.Digit(d).top, 10, 15)))
                    c = d < 10 ? static_cast<char>('0' + d) : '/';
            }
            // The separator's picture is wider than its place: the tens digit covers its right edge.
            if (place == 2 && SameImage(shown.copy(0, 0, 7, 15), strip.copy(100, 76, 7, 15)))
                c = '/';
            text += c;
        }
        return text;
    }
    static std::string Sum(const char* name)
    {
        return World::Get().root + "Template/Sum/01/" + name + ".Sum";
    }

    WorldFirst world;
    FrameStub frame;
    std::unique_ptr<CTemplateScreen> screen;
};

TEST_F(TemplateScreenTest, TheKindsTemplatesFillTheFirstPageWithTheFirstSelected)
{
    Open();
    EXPECT_EQ(screen->GetSelection().count, 9);
    // Eight cells fit on a page, so nine templates need a second page that holds only index 8.
    EXPECT_EQ(screen->GetPageCount(), 2);
    EXPECT_EQ(DigitsShown(), "01/02");
    for (int i = 0; i < kCellsPerPage; ++i)
        EXPECT_EQ(screen->GetCell(i).GetTemplateIndex(), i);
    EXPECT_TRUE(screen->GetCell(0).IsHighlighted());
    EXPECT_EQ(HighlightedCells(), 1);

    const QImage grab = Grab(*screen);
    // The kind's picture between the rows.
    const QImage kind = DataPicture(kStrip).copy(picture_art::ToQRect(kKindPicture[0]));
    EXPECT_TRUE(SameImage(grab.copy(kKindAt.x, kKindAt.y, 200, 28), kind));
}

TEST_F(TemplateScreenTest, CellsPlaceThumbnailsByOrientationWithTheirMarks)
{
    Open();
    const QImage strip = DataPicture(kStrip);
    // Cell 0: "S101HF", wide and selected: red round the thumbnail at (2, 24).
    const QImage wide = Grab(screen->GetCell(0));
    EXPECT_TRUE(SameImage(wide.copy(2, 24, 120, 72), PictureFile(Sum("S101HF"))));
    // The frame is two pixels wide. Round a 120 x 72 thumbnail at (2, 24) its corners are (0, 22)
    // and (2 + 120 + 1, 24 + 72 + 1) = (123, 97).
    EXPECT_EQ(wide.pixel(0, 22), qRgb(255, 0, 0));
    EXPECT_EQ(wide.pixel(123, 97), qRgb(255, 0, 0));
    EXPECT_TRUE(SameImage(wide.copy(0, 104, 20, 20), strip.copy(picture_art::ToQRect(Mark(0)))));
    // Cell 1: "S102VG", tall at (24, 2), not selected, mark G.
    const QImage tall = Grab(screen->GetCell(1));
    EXPECT_TRUE(SameImage(tall.copy(24, 2, 72, 120), PictureFile(Sum("S102VG"))));
    // The frame of a tall thumbnail at (24, 2) would begin at (22, 0), so that pixel shows whether
    // the cell is selected.
    EXPECT_NE(tall.pixel(22, 0), qRgb(255, 0, 0));
    EXPECT_TRUE(SameImage(tall.copy(0, 104, 20, 20), strip.copy(picture_art::ToQRect(Mark(1)))));
    // Cell 6: "S107HE" has no mark: the background shows there.
    const QImage plain = Grab(screen->GetCell(6));
    const QImage background = DataPicture(kBackground);
    EXPECT_TRUE(SameImage(plain.copy(0, 104, 20, 20), background.copy(kCellAt[6].x, kCellAt[6].y + 104, 20, 20)));
    // The sixth character of the name decides the mark: 'E' in "S107HE" gives -1, which means that
    // nothing is drawn.
    EXPECT_EQ(screen->GetCell(6).GetMarkCode(), -1);
    EXPECT_EQ(screen->GetCell(7).GetMarkCode(), 5);  // 'K'
}

TEST_F(TemplateScreenTest, PagesWrapAndTheSelectionMovesToTheLastFilledCell)
{
    Open();
    Notify(NOTIFY_TEMPLATE_CLICK, 5);
    EXPECT_TRUE(screen->GetCell(5).IsHighlighted());
    EXPECT_EQ(HighlightedCells(), 1);
    EXPECT_EQ(screen->GetSelection().Selected(), 5);

    Press(kNext);  // page 2 holds template 8 only
    EXPECT_EQ(DigitsShown(), "02/02");
    EXPECT_EQ(screen->GetCell(0).GetTemplateIndex(), 8);
    for (int i = 1; i < kCellsPerPage; ++i)
        EXPECT_EQ(screen->GetCell(i).GetTemplateIndex(), -1) << i;
    // Cell 5 was selected, but page 2 fills only cell 0. The selection falls back to that cell: 8
    // + 0 = 8.
    EXPECT_EQ(screen->GetSelection().Selected(), 8);
    EXPECT_TRUE(screen->GetCell(0).IsHighlighted());
    EXPECT_EQ(HighlightedCells(), 1);
    // Empty cells do not react.
    Notify(NOTIFY_TEMPLATE_CLICK, 3);
    EXPECT_EQ(screen->GetSelection().Selected(), 8);

    Press(kNext);  // wraps to page 1
    EXPECT_EQ(DigitsShown(), "01/02");
    // The cell number reached on page 2 is kept, so the wrap selects template 0 and does not
    // return to 5.
    EXPECT_EQ(screen->GetSelection().Selected(), 0);
    Press(kPrevious);  // wraps back to the last page
    EXPECT_EQ(screen->GetCurrentPage(), 2);
    EXPECT_EQ(screen->GetSelection().Selected(), 8);
    Press(kPrevious);
    EXPECT_EQ(screen->GetCurrentPage(), 1);
    // Paging and selecting stay inside the screen; the frame hears nothing until a template is
    // confirmed or Back is pressed.
    EXPECT_TRUE(frame.log.empty());
}

TEST_F(TemplateScreenTest, CancellingThePreviewChangesNothing)
{
    Open();
    // The preview is modal and runs inside the click on OK, so its answer has to be registered
    // before that click.
    ModalAnswers modals({ ModalAnswers::Press(kTextZoomCancel, [](CPreviewDialog* p) {
        EXPECT_TRUE(p->GetPreview().IsPicture24());
        EXPECT_EQ(p->GetPreview().GetWidth(), 300);
        EXPECT_EQ(p->GetPreviewAt().x, kWidePreviewAt.x);
        EXPECT_EQ(p->GetPreviewAt().y, kWidePreviewAt.y);
    }) });
    Press(kOk);
    EXPECT_EQ(modals.seen, (std::vector<std::string> { "preview" }));
    EXPECT_TRUE(frame.log.empty());
    EXPECT_STREQ(World::Get().Settings().GetTemplateName(), "before.Tem");
    EXPECT_STREQ(World::Get().Settings().GetCardTitle(), "before");
    EXPECT_EQ(screen->GetSelection().Selected(), 0);
}

TEST_F(TemplateScreenTest, TextSetBIsStoredAndTheEditorOpensOnANewCard)
{
    Open();
    Notify(NOTIFY_TEMPLATE_CLICK, 1);
    ModalAnswers modals({ ModalAnswers::Press(kTextSetB, [](CPreviewDialog* p) {
        EXPECT_EQ(p->GetPreview().GetWidth(), 180);  // tall
        EXPECT_EQ(p->GetPreviewAt().x, kTallPreviewAt.x);
        EXPECT_EQ(p->GetPreviewAt().y, kTallPreviewAt.y);
    }) });
    Press(kOk);
    CCardSettings& s = World::Get().Settings();
    // The thumbnail "S102VG.Sum" is stored under the name of its template body, with the ending
    // .Tem, and the old card title is cleared.
    EXPECT_STREQ(s.GetTemplateName(), "S102VG.Tem");
    EXPECT_STREQ(s.GetCardTitle(), "");
    EXPECT_EQ(s.GetTextSetChoice(), 1);
    EXPECT_EQ(frame.log, (std::vector<Posted> { { WM_STAGE_SWITCH, STAGE_CARD_EDITOR, 1 } }));
}

TEST_F(TemplateScreenTest, ATemplateWithOneTextSetOpensThePlainPreviewOnADoubleClick)
{
    Open();
    // Starts from choice 1 so that the reset to 0 made by the plain preview is visible.
    World::Get().Settings().SetTextSetChoice(1);
    ModalAnswers modals({ ModalAnswers::Press(kZoomOk, [](CPreviewDialog* p) {
        EXPECT_NE(dynamic_cast<CTemplateZoomDialog*>(p), nullptr);
    }) });
    // No single click comes first: the double click alone has to select cell 6 and open the
    // preview.
    screen->PostMessage(WM_CHILD_NOTIFY, NOTIFY_TEMPLATE_DBLCLK, 6);
    ProcessPending();
    EXPECT_TRUE(screen->GetCell(6).IsHighlighted());
    EXPECT_STREQ(World::Get().Settings().GetTemplateName(), "S107HE.Tem");
    EXPECT_EQ(World::Get().Settings().GetTextSetChoice(), 0);
    EXPECT_EQ(frame.log, (std::vector<Posted> { { WM_STAGE_SWITCH, STAGE_CARD_EDITOR, 1 } }));
}

TEST_F(TemplateScreenTest, BackReturnsToTheMenuWithThePopup)
{
    Open();
    Press(kBack);
    EXPECT_EQ(frame.log, (std::vector<Posted> { { WM_STAGE_SWITCH, STAGE_CHOOSE_KIND, 0 } }));
}

TEST_F(TemplateScreenTest, WithoutTemplatesEverythingIsEmptyAndTheButtonsDoNothing)
{
    // The path must change before Open, because the scan started there reads it. TearDown restores
    // it for later tests.
    World::Get().Settings().SetTempThumbPath("Template/None/");
    Open();
    EXPECT_TRUE(screen->GetSelection().IsEmpty());
    // The current page stays at 1 even when the page count is 0.
    EXPECT_EQ(DigitsShown(), "01/00");
    EXPECT_EQ(HighlightedCells(), 0);
    ModalAnswers modals;
    Press(kOk);
    Press(kNext);
    Press(kPrevious);
    Notify(NOTIFY_TEMPLATE_DBLCLK, 0);
    EXPECT_TRUE(modals.seen.empty());
    EXPECT_TRUE(frame.log.empty());
    // With no pages there is nothing to wrap to, so Next and Previous must leave both parts of the
    // selection at 0.
    EXPECT_EQ(screen->GetSelection().first, 0);
    EXPECT_EQ(screen->GetSelection().cell, 0);
    EXPECT_EQ(HighlightedCells(), 0);
}

TEST_F(TemplateScreenTest, ButtonsShowTheirPressedFrameWhileHeld)
{
    Open();
    const QImage strip = DataPicture(kStrip);
    const ScreenButton& next = kButtons[3];
    CPictureButton& button = *screen->GetButton(next.id);
    EXPECT_TRUE(SameImage(Grab(*screen).copy(next.at.x, next.at.y, 42, 16), StripFrame(strip, next.strip, 2, 0)));
    // SendMessage handles the press before it returns, so the held frame can be grabbed at once.
    // The page turns only after the release inside the button.
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_TRUE(SameImage(Grab(*screen).copy(next.at.x, next.at.y, 42, 16), StripFrame(strip, next.strip, 2, 1)));
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    ProcessPending();
    EXPECT_EQ(screen->GetCurrentPage(), 2);
}

// With LocalIcon = 1 no cell shows a mark and every template opens the plain
// preview, which chooses text set A.
TEST_F(TemplateScreenTest, LocalIconHidesTheMarksAndUsesThePlainPreview)
{
    CCardSettings& s = World::Get().Settings();
    const std::string ini = World::Get().root + "Tessera.ini";
    const std::string local = World::Get().root + "LocalIcon.ini";
    std::string text = SampleSettingsText("Disc/", World::Get().root + "cards/");
    const size_t at = text.find("LocalIcon=0");
    ASSERT_NE(at, std::string::npos);
    // Both texts are 11 characters long, so only the digit changes and the rest of the sample
    // stays as it was.
    text.replace(at, 11, "LocalIcon=1");
    {
        FILE* f = std::fopen(local.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    s.Save();  // lets go of the settings file, so another can be read
    ASSERT_TRUE(s.Load(local.c_str()));
    ASSERT_EQ(s.GetLocalIcon(), 1);
    s.SetCardKind(0);
    // Choice 1 makes it visible that the plain preview stores 0.
    s.SetTextSetChoice(1);
    Open();
    const QImage background = DataPicture(kBackground);
    const QImage cell = Grab(screen->GetCell(0));
    // "S101HF" shows its mark here when LocalIcon is 0; now the plain background must appear in
    // that 20 x 20 corner.
    EXPECT_TRUE(SameImage(cell.copy(0, 104, 20, 20), background.copy(kCellAt[0].x, kCellAt[0].y + 104, 20, 20)));
    ModalAnswers modals({ ModalAnswers::Press(kZoomOk, [](CPreviewDialog* p) {
        EXPECT_NE(dynamic_cast<CTemplateZoomDialog*>(p), nullptr);
    }) });
    Press(kOk);
    EXPECT_EQ(modals.seen, (std::vector<std::string> { "preview" }));
    EXPECT_EQ(s.GetTextSetChoice(), 0);
    EXPECT_STREQ(s.GetTemplateName(), "S101HF.Tem");
    // The screen is closed before the settings are reloaded. The save then releases LocalIcon.ini,
    // so the shared Tessera.ini can be loaded again for the tests that follow.
    screen.reset();
    s.Save();
    ASSERT_TRUE(s.Load(ini.c_str()));
    BindDataPaths(&s);
}

}  // namespace
