// The three pages in the step-2 container: built by their tabs, their titles
// passed on, the editor's double clicks on a row reaching the page of that
// row, and drawing mode ending when the drawing tab is left.
#include "platform/dialogs/Text.h"
#include "screens/step2/Step2ClipPage.h"
#include "screens/step2/Step2DrawPage.h"
#include "screens/step2/Step2TextPage.h"
#include "screens/step2/TextInputDialog.h"
#include "screens/step2/TextInputLayout.h"
#include "tests/screens/Step2PagesTestSupport.h"

namespace {

using namespace step2_pages_test;
using namespace step2_layout;

// Fixture for tests that drive the container as a whole. The sub-page factories go in before the
// step page is created, so a tab press or a posted command has a real page class to build.
// ProcessPending then lets queued messages run before a test starts pressing tabs.
class InContainer : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        RegisterTextPage();
        RegisterClipArtPage();
        RegisterDrawingPage();
        step = std::make_unique<CEditStepPage>();
        ASSERT_TRUE(step->Create(container.get(), doc.get()));
        ProcessPending();
    }
    void TearDown() override
    {
        // The step page goes first, since it was created on the container and document that the
        // base fixture looks after. The factories are held by page index outside this object, so
        // each one is emptied to keep the next test from inheriting them.
        step.reset();
        for (int page = 0; page < kPageCount; ++page)
            SetStep2SubPageFactory(page, {});
        PageFixture::TearDown();
    }
    std::unique_ptr<CEditStepPage> step;
};

TEST_F(InContainer, TabsBuildThePagesAndLeavingTheDrawingTabEndsDrawingMode)
{
    Press(&step->GetTab(kDrawingPage));
    ASSERT_NE(dynamic_cast<CDrawingPage*>(step->GetSubPage()), nullptr);
    EXPECT_EQ(doc->IsDrawingOn(), 1);
    EXPECT_EQ(Titles().back(), "step2_4t");

    Press(&step->GetTab(kTextPage));
    ASSERT_NE(dynamic_cast<CTextEditPage*>(step->GetSubPage()), nullptr);
    // The same document reported 1 under the drawing tab, so the change comes from the page switch
    // alone.
    EXPECT_EQ(doc->IsDrawingOn(), 0);
    EXPECT_EQ(Titles().back(), "step2_2t");

    Press(&step->GetTab(kClipArtPage));
    ASSERT_NE(dynamic_cast<CClipArtPage*>(step->GetSubPage()), nullptr);
    EXPECT_EQ(Titles().back(), "step2_3t");
    screen_test::SaveShot(*step, "step2_container_clip_page");
}

TEST_F(InContainer, DoubleClicksOnTheCardReachThePageOfTheRow)
{
    ASSERT_TRUE(doc->SetPlainText(16, "Third", 0, "DejaVu Sans"));
    std::string shown;
    // The script must be in place before the command is posted: the text dialog opens while
    // ProcessPending delivers the message and would otherwise wait for an answer.
    ModalScript script({ [&](CDialog* d) {
        auto* input = dynamic_cast<CTextInputDialog*>(d);
        ASSERT_NE(input, nullptr);
        shown = EncodeAnsiText(input->GetEdit()->toPlainText());
        Press(input->FindButton(text_input_layout::kCancelId));
    } });
    // The row travels in the first message parameter. Row 16 has to select the text page's slot 4,
    // and the dialog must open with that row's text.
    step->PostMessage(WM_PAGE_COMMAND, 16, 0);
    ProcessPending();
    auto* text = dynamic_cast<CTextEditPage*>(step->GetSubPage());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetCurrentSlot(), 4);
    EXPECT_EQ(shown, "Third");

    // Sent while the text page is showing, so the container has to change pages as well as pass
    // row 9 on.
    step->PostMessage(WM_PAGE_COMMAND, 9, 0);
    ProcessPending();
    auto* clips = dynamic_cast<CClipArtPage*>(step->GetSubPage());
    ASSERT_NE(clips, nullptr);
    EXPECT_EQ(clips->GetCurrentRow(), 9);
    EXPECT_TRUE(clips->FindButton(1283)->IsOn());
    EXPECT_FALSE(clips->FindButton(1281)->IsOn());
}

}  // namespace
