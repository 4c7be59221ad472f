// The step-2 container: its tabs, the sub-page plug-in point, the routing of
// the editor's card rows and the step titles; and the photo page's slot
// choice and tools on a card from a sample template.
#include <algorithm>
#include <filesystem>

#include "app/MessageDialogs.h"
#include "document/SavedCardFile.h"
#include "app/Messages.h"
#include "tests/screens/Step2TestSupport.h"

namespace {

using namespace step2_test;
using namespace step2_layout;

// A sub-page standing in for the text, clip art and drawing pages: it keeps
// the rows it is given and counts the pages alive.
class FakePage : public CStep2SubPage {
public:
    // The page number picks which of the three pages this object stands in for and which title it
    // announces.
    explicit FakePage(int page)
        : m_page(page)
    {
        // Together with the destructor this keeps a count shared by all fakes, so a test can tell
        // a page that was replaced from one that is merely hidden.
        ++alive;
    }
    ~FakePage() override { --alive; }
    bool Create(CWnd* container, CCardDocument*) override
    {
        const bool made = CreateBlank(container, MakeRect(kSubPageAt.x, kSubPageAt.y, 250, 407));
        // The title goes to the owner as a posted notification, so it arrives once the queue is
        // run. The container has to pass it on to the editor, whose log Titles() reads.
        PostToOwner(WM_CHILD_NOTIFY, NOTIFY_STEP_TITLE, reinterpret_cast<LPARAM>(kSubPageTitle[m_page]));
        return made;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The row is noted first and the message still goes to the base class, so the fake reacts
        // like any other sub-page.
        if (message == WM_PAGE_COMMAND)
            rows.push_back(static_cast<int>(wParam));
        return CStep2SubPage::WindowProc(message, wParam, lParam);
    }
    int m_page;
    std::vector<int> rows;
    // Shared across tests, so each test must bring it back to 0. TearDown checks this after the
    // container is gone.
    static inline int alive = 0;
};

// Runs the real container on the fixture's editor and card, with fakes registered for three of the
// tabs. The photo tab keeps its real page, which is why there is one accessor for each kind.
class Step2Container : public CardFixture {
protected:
    void SetUp() override
    {
        CardFixture::SetUp();
        // Registered before the container exists, so that any tab pressed later builds a fake. The
        // lambda copies the page number because the loop variable is gone by the time it is
        // called.
        for (int page : { kTextPage, kClipArtPage, kDrawingPage })
            SetStep2SubPageFactory(page, [page] { return std::make_unique<FakePage>(page); });
        step = std::make_unique<CEditStepPage>();
        ASSERT_TRUE(step->Create(editor.get(), doc.get()));
        // Delivers what was posted during creation, such as the first page's title, so the tests
        // start with a settled log.
        ProcessPending();
    }
    void TearDown() override
    {
        // The container was created on the fixture's editor and card, so it goes before the base
        // class takes those down. Destroying it must also destroy the shown sub-page, which the
        // count then confirms.
        step.reset();
        EXPECT_EQ(FakePage::alive, 0);
        CardFixture::TearDown();
    }
    void PressTab(int page) { Press(&step->GetTab(page)); }
    void ExpectOnlyTab(int page)
    {
        // Compares every tab with the expected one, so a second tab left on fails just as a
        // missing one does.
        for (int p = 0; p < kPageCount; ++p)
            EXPECT_EQ(step->GetTab(p).IsOn(), p == page) << "tab " << p;
    }
    // Picks the step titles out of everything posted to the editor, oldest first and with repeats
    // kept, so a test can check how often a title was sent as well as which.
    std::vector<std::string> Titles() const
    {
        std::vector<std::string> titles;
        for (const Posted& p : editor->log) {
            if (!TitleOf(p).empty())
                titles.push_back(TitleOf(p));
        }
        return titles;
    }
    // Gives null when the shown page is of another kind, so a null check doubles as a check of the
    // page's type.
    FakePage* Fake() { return dynamic_cast<FakePage*>(step->GetSubPage()); }
    CPhotoEditPage* ShownPhotoPage() { return dynamic_cast<CPhotoEditPage*>(step->GetSubPage()); }

    std::unique_ptr<CEditStepPage> step;
};

TEST_F(Step2Container, OpensOnThePhotoPageAndPassesItsTitleOn)
{
    EXPECT_EQ(step->GetPosition().x, 50);
    EXPECT_EQ(step->GetPosition().y, 20);
    EXPECT_EQ(step->GetCurrentPage(), kPhotoPage);
    ASSERT_NE(ShownPhotoPage(), nullptr);
    EXPECT_EQ(ShownPhotoPage()->GetPosition().x, 15);
    EXPECT_EQ(ShownPhotoPage()->GetPosition().y, 73);
    ExpectOnlyTab(kPhotoPage);
    EXPECT_EQ(Titles(), std::vector<std::string> { "step2_1t" });
    SaveShot(*editor, "step2-photo-page");
}

TEST_F(Step2Container, EachTabBuildsItsPageAnewAndPressingTheShownTabKeepsIt)
{
    // Slot 4 is chosen because a newly built page would open on slot 1 here. If pressing the shown
    // tab rebuilt the page, the slot check below would notice.
    Press(ShownPhotoPage()->GetButton(kSlot4Id));
    CPhotoEditPage* photo = ShownPhotoPage();
    PressTab(kPhotoPage);  // already shown: the page and its slot stay
    EXPECT_EQ(ShownPhotoPage(), photo);
    EXPECT_EQ(photo->GetSlot(), 4);

    PressTab(kDrawingPage);
    ASSERT_NE(Fake(), nullptr);
    EXPECT_EQ(Fake()->m_page, kDrawingPage);
    // One fake alive means that the photo page was replaced by a drawing page built once.
    EXPECT_EQ(FakePage::alive, 1);
    ExpectOnlyTab(kDrawingPage);
    PressTab(kTextPage);
    EXPECT_EQ(Fake()->m_page, kTextPage);
    EXPECT_EQ(FakePage::alive, 1);  // the drawing page went
    ExpectOnlyTab(kTextPage);

    PressTab(kPhotoPage);
    EXPECT_EQ(FakePage::alive, 0);
    ASSERT_NE(ShownPhotoPage(), nullptr);
    EXPECT_EQ(ShownPhotoPage()->GetSlot(), 1);  // a new page reads the card again
    // Four titles for five tab states: opening, drawing, text and photo again. The press on the
    // photo tab that was already shown adds none.
    EXPECT_EQ(Titles(), (std::vector<std::string> { "step2_1t", "step2_4t", "step2_2t", "step2_1t" }));
}

TEST_F(Step2Container, CardRowsSwitchToThePageThatEditsThemAndReachIt)
{
    struct Case {
        int row;
        int page;  // -1: no page edits the row
    };
    // Photo rows are 1 and 4, clip art rows 7 to 9, and the text rows are sampled at 12, 15 and
    // 18. Rows 6, 10, 11 and 19 lie just outside those ranges, and -1 checks a row number that is
    // no row at all.
    const Case cases[] = { { 1, kPhotoPage }, { 4, kPhotoPage }, { 7, kClipArtPage }, { 8, kClipArtPage },
                           { 9, kClipArtPage }, { 12, kTextPage }, { 15, kTextPage }, { 18, kTextPage },
                           { 0, -1 }, { 2, -1 }, { 3, -1 }, { 5, -1 }, { 6, -1 }, { 10, -1 }, { 11, -1 },
                           { 19, -1 }, { -1, -1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        // No row in the table leads to the drawing page, so starting there makes each routed row
        // cause a real switch. After an unrouted row the tab is already shown, and the same page
        // with its empty list serves the next case.
        PressTab(kDrawingPage);
        FakePage* drawing = Fake();
        ASSERT_NE(drawing, nullptr);
        // Row -1 becomes a very large WPARAM here, so the container has to turn it back into a
        // signed number or reject it by range.
        step->PostMessage(WM_PAGE_COMMAND, static_cast<WPARAM>(c.row), 0);
        ProcessPending();
        if (c.page < 0) {
            // The same pointer and an empty row list show that the page was neither rebuilt nor
            // sent the row.
            EXPECT_EQ(Fake(), drawing);
            EXPECT_TRUE(drawing->rows.empty());
            ExpectOnlyTab(kDrawingPage);
            continue;
        }
        EXPECT_EQ(step->GetCurrentPage(), c.page);
        ExpectOnlyTab(c.page);
        if (c.page == kPhotoPage) {
            // The photos are not swapped in this test, so the row number and the slot number are
            // the same.
            EXPECT_EQ(ShownPhotoPage()->GetSlot(), c.row);
            EXPECT_EQ(SelectedRow(), c.row);
        } else {
            ASSERT_NE(Fake(), nullptr);
            // The page is built by this very message, so the row has to be handed on after the
            // page exists, and exactly once.
            EXPECT_EQ(Fake()->rows, std::vector<int> { c.row });
        }
    }
}

TEST_F(Step2Container, ASecondRowOfTheShownPageKeepsThePage)
{
    // The first row switches from the photo page to a new text page. The second belongs to the
    // same page and must be added to that page's list, giving 12 and then 14.
    step->PostMessage(WM_PAGE_COMMAND, 12, 0);
    ProcessPending();
    FakePage* text = Fake();
    ASSERT_NE(text, nullptr);
    step->PostMessage(WM_PAGE_COMMAND, 14, 0);
    ProcessPending();
    EXPECT_EQ(Fake(), text);
    EXPECT_EQ(text->rows, (std::vector<int> { 12, 14 }));
    EXPECT_EQ(FakePage::alive, 1);
}

TEST_F(Step2Container, PhotoRowsMapToTheirSlotsWhileThePhotosAreSwapped)
{
    // After this, row 1 holds the photo of slot 4 and row 4 the photo of slot 1. Slots stay with
    // their photos while rows follow the drawing order.
    doc->SetPhotoOrder(1, 1);
    ASSERT_TRUE(doc->ArePhotosSwapped());
    PressTab(kTextPage);
    step->PostMessage(WM_PAGE_COMMAND, 1, 0);
    ProcessPending();
    ASSERT_NE(ShownPhotoPage(), nullptr);
    // Row 1 was asked for, and the page turns it into slot 4. The selection in the editor is still
    // given as a row, so it stays 1.
    EXPECT_EQ(ShownPhotoPage()->GetSlot(), 4);
    EXPECT_TRUE(ShownPhotoPage()->GetButton(kSlot4Id)->IsOn());
    EXPECT_FALSE(ShownPhotoPage()->GetButton(kSlot1Id)->IsOn());
    EXPECT_EQ(SelectedRow(), 1);
    // The photo page is already shown this time, so the row changes the slot on the same page
    // without a switch.
    step->PostMessage(WM_PAGE_COMMAND, 4, 0);
    ProcessPending();
    EXPECT_EQ(ShownPhotoPage()->GetSlot(), 1);
    EXPECT_EQ(SelectedRow(), 4);
}

TEST_F(Step2Container, UnregisteredPagesShowTheirFaceAndTitle)
{
    // The container already exists at this point. The change still takes effect because a factory
    // is looked up when its tab's page is built, and an empty one makes the container use the
    // blank page.
    for (int page : { kTextPage, kClipArtPage, kDrawingPage })
        SetStep2SubPageFactory(page, {});
    PressTab(kClipArtPage);
    auto* empty = dynamic_cast<CEmptyStep2SubPage*>(step->GetSubPage());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetPage(), kClipArtPage);
    // The same 250 by 407 area that the fakes fill, so a blank page covers the whole sub-page
    // place.
    EXPECT_EQ(empty->GetSize().cx, 250);
    EXPECT_EQ(empty->GetSize().cy, 407);
    EXPECT_EQ(Titles().back(), "step2_3t");
    SaveShot(*editor, "step2-empty-clip-page");
}

TEST_F(Step2Container, IsTheEditorsSecondStepOnceRegistered)
{
    RegisterStep2Pages();
    // Steps are numbered from 0, so 1 is the second step. The page made here is destroyed at the
    // end of the statement, and its pointer is compared but not used.
    EXPECT_NE(dynamic_cast<CEditStepPage*>(MakeStepPage(1).get()), nullptr);
    EXPECT_EQ(dynamic_cast<CEditStepPage*>(MakeStepPage(0).get()), nullptr);
    // Takes the registration back, because the factory table outlives this test.
    SetStepPageFactory(1, {});
}

// ---- the photo page ----

using Step2PhotoPage = PhotoPageFixture;

TEST_F(Step2PhotoPage, StartsOnTheFirstSlotThatHoldsAPhoto)
{
    EXPECT_EQ(page->GetSlot(), 1);
    EXPECT_EQ(SelectedRow(), 1);
    // The open page is not asked to follow this change. OpenPage() builds a new one, and it is the
    // new page that looks for the first slot with a photo.
    doc->RemovePhoto(1);
    OpenPage();
    EXPECT_EQ(page->GetSlot(), 4);
    EXPECT_TRUE(page->GetButton(kSlot4Id)->IsOn());
    EXPECT_FALSE(page->GetButton(kSlot1Id)->IsOn());
    EXPECT_EQ(SelectedRow(), 4);
    doc->RemovePhoto(4);
    OpenPage();
    // With both photos gone the search finds nothing and the page falls back to slot 1, with its
    // radio on.
    EXPECT_EQ(page->GetSlot(), 1);
    EXPECT_TRUE(page->GetButton(kSlot1Id)->IsOn());
    EXPECT_EQ(TitleOf(editor->log.back()), "step2_1t");
}

TEST_F(Step2PhotoPage, SlotRadiosChooseAndSelectTheSlot)
{
    PressOnPage(kSlot4Id);
    EXPECT_EQ(page->GetSlot(), 4);
    EXPECT_FALSE(page->GetButton(kSlot1Id)->IsOn());
    EXPECT_EQ(SelectedRow(), 4);
    PressOnPage(kSlot1Id);
    EXPECT_EQ(page->GetSlot(), 1);
    EXPECT_FALSE(page->GetButton(kSlot4Id)->IsOn());
    EXPECT_EQ(SelectedRow(), 1);
}

TEST_F(Step2PhotoPage, TurnsAndOrdersThePhotoOfTheSlot)
{
    PressOnPage(kSlot4Id);
    // Taken as a copy before the turn, so the old width and height are still there to compare. A
    // quarter turn exchanges them.
    const GvLayer before = Row(4);
    PressOnPage(kRotateId);
    EXPECT_EQ(Row(4).width, before.height);
    EXPECT_EQ(Row(4).height, before.width);
    PressOnPage(kBehindId);  // slot 4 behind slot 1: the groups change places
    EXPECT_TRUE(doc->ArePhotosSwapped());
    // The selection follows the photo: slot 4 is still the chosen slot, but its group now lies at
    // row 1.
    EXPECT_EQ(SelectedRow(), 1);
    PressOnPage(kFrontId);
    EXPECT_FALSE(doc->ArePhotosSwapped());
    EXPECT_EQ(SelectedRow(), 4);
}

TEST_F(Step2PhotoPage, WithoutAPhotoTheToolsDoNothingAndRestoreStillAsks)
{
    doc->RemovePhoto(1);
    doc->RemovePhoto(4);
    OpenPage();
    std::vector<int> opened;
    // This step would answer a box opened by any of the tools, so the count of steps run shows
    // whether one of them asked something.
    ModalScript script({ [&](CDialog* d) {
        if (auto* q = dynamic_cast<CMessageDialog*>(d)) {
            opened.push_back(q->GetNumber());
            Click(*q->FindButton(5121));  // no
        }
    } });
    for (int id : { kCropId, kEffectsId, kRotateId, kFrontId, kBehindId, kFrameId, kDeleteId })
        PressOnPage(id);
    // Cropping, effects, the frame and deleting would open a dialog if there were a photo. Without
    // one no step is used up, and the order buttons leave the photos unswapped.
    EXPECT_EQ(script.StepsRun(), 0u);
    EXPECT_FALSE(doc->ArePhotosSwapped());
    PressOnPage(kRestoreId);
    EXPECT_EQ(opened, std::vector<int> { kRestoreQuestion });
    EXPECT_FALSE(doc->HasPhoto1() || doc->HasPhoto2());  // answered no
}

TEST_F(Step2PhotoPage, DeleteAsksFirstAndRemovesOnlyOnYes)
{
    PressOnPage(kSlot4Id);
    int asked = 0;
    // Makes a step that gives the chosen answer. The value is copied into the returned lambda
    // because that outlives this call, while the question number goes to the test's own variable.
    auto answer = [&](int value) {
        return [&asked, value](CDialog* d) {
            auto* q = dynamic_cast<CMessageDialog*>(d);
            ASSERT_NE(q, nullptr);
            asked = q->GetNumber();
            // The answer buttons are numbered from 5120, so value 0 presses yes and value 1
            // presses 5121, which is no.
            Click(*q->FindButton(5120 + value));
        };
    };
    // The script answers in order: no to the first press of delete, yes to the second.
    ModalScript script({ answer(1), answer(0) });
    PressOnPage(kDeleteId);
    EXPECT_EQ(asked, kDeleteQuestion);
    EXPECT_TRUE(doc->HasPhoto2());
    PressOnPage(kDeleteId);
    EXPECT_FALSE(doc->HasPhoto2());
    EXPECT_TRUE(doc->HasPhoto1());
    // Deleting does not move on to the other photo. The page stays on slot 4, now empty.
    EXPECT_EQ(page->GetSlot(), 4);
}

TEST_F(Step2PhotoPage, RestoreOnYesBringsBothPhotosBackAndForgetsTheirColourModes)
{
    // The two photos are changed in different ways, one removed and one turned, so that restoring
    // has to repair both.
    doc->RemovePhoto(1);
    doc->RotatePhoto(4);
    Settings().SetPhotoColorSetting1(1);
    Settings().SetPhotoColorSetting4(2);
    ModalScript no({ [](CDialog* d) { Click(*dynamic_cast<CMessageDialog*>(d)->FindButton(5121)); } });
    PressOnPage(kRestoreId);
    EXPECT_FALSE(doc->HasPhoto1());
    // The answer no must leave the colour modes alone as well as the photos.
    EXPECT_EQ(Settings().GetPhotoColorSetting4(), 2);

    ModalScript yes({ [](CDialog* d) { Click(*dynamic_cast<CMessageDialog*>(d)->FindButton(5120)); } });
    // Measured while the photo is still turned. A photo of 300 by 200 would be 200 wide now, and
    // 200 high again once the restore has put back its rectangle.
    const int turnedWidth = Row(4).width;
    PressOnPage(kRestoreId);
    EXPECT_EQ(yes.StepsRun(), 1u);
    EXPECT_EQ(yes.extra, 0);  // no error
    EXPECT_TRUE(doc->HasPhoto1() && doc->HasPhoto2());
    EXPECT_EQ(Row(4).height, turnedWidth);  // the template's rectangle again
    EXPECT_EQ(Settings().GetPhotoColorSetting1(), 0);
    EXPECT_EQ(Settings().GetPhotoColorSetting4(), 0);
    EXPECT_EQ(page->GetSlot(), 1);
}

// The saved card the photos came from is gone: the photos stay as they were,
// keep their colour modes, and the user is told.
TEST_F(Step2PhotoPage, ARestoreWhoseSourceIsGoneIsReported)
{
    namespace fs = std::filesystem;
    const std::string folder = root + "restore-cards/";
    fs::create_directories(folder);
    // The card is saved and then loaded again, so that its photos come from that file and no
    // longer from the template.
    ASSERT_EQ(doc->Save(folder.c_str(), "Restore", 1, 0, nullptr), CARD_OK);
    const std::string card = doc->GetSavedCardFile().GetPath();
    ASSERT_EQ(doc->LoadSavedCard(card.c_str(), nullptr), CARD_LOADED);
    OpenPage();
    // Removed after loading and before the restore: the card in memory is complete, but the file
    // that its photos would be read from is gone.
    fs::remove(card);
    Settings().SetPhotoColorSetting1(2);
    std::vector<std::string> boxes;
    // Two boxes are expected in this order: the question, answered yes, and then the error that
    // reports the failed restore.
    ModalScript script({ [&](CDialog* d) {
                            boxes.push_back("question");
                            Click(*dynamic_cast<CMessageDialog*>(d)->FindButton(5120));
                        },
                         [&](CDialog* d) {
                             auto* e = dynamic_cast<CErrorDialog*>(d);
                             ASSERT_NE(e, nullptr);
                             boxes.push_back("error " + std::to_string(e->GetNumber()));
                             Click(e->GetButton());
                         } });
    PressOnPage(kRestoreId);
    EXPECT_EQ(boxes, (std::vector<std::string> { "question", "error 21" }));
    EXPECT_TRUE(doc->HasPhoto1() && doc->HasPhoto2());
    // Colour modes go back to 0 after a successful restore, so the 2 that is still here shows they
    // are reset after the photos are back and not before.
    EXPECT_EQ(Settings().GetPhotoColorSetting1(), 2);
}

}  // namespace
