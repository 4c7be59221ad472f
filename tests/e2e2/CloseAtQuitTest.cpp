// Closing the real main frame through the window manager while the card
// editor asks, waits or saves: one question, no second one over it, and the
// program ends cleanly once the user has answered.
#include <QWindow>
#include <gtest/gtest.h>

#include "app/MainFrame.h"
#include "app/Messages.h"
#include "imaging/GvLayerWindow.h"
#include "screens/editor/CardEditorScreen.h"
#include "tests/screens/ScreensTestSupport.h"

namespace {

using namespace screens_test;

// What the close box of the window manager sends.
void CloseFromWindowManager(CWnd& frame)
{
    if (QWidget* widget = frame.GetSafeWidget())
        widget->windowHandle()->close();
}

class CloseAtQuit : public ::testing::Test {
protected:
    void SetUp() override
    {
        World& world = World::Get();
        ASSERT_EQ(world.report.failed, 0) << world.report.problems;
        ResetQuitForTesting();
        folder = world.FreshSaveFolder("close");
        CCardSettings& s = world.Settings();
        s.SetCardKind(0);
        s.SetTemplateName("S101HF.Tem");
        s.SetTextSetChoice(0);
        frame = new CMainFrame(1024, 768, "1.0.0");
        world.app->m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOWNORMAL);
        ProcessPending();
        frame->PostMessage(WM_STAGE_SWITCH, STAGE_CARD_EDITOR, 1);
        ProcessPending();
        editor = dynamic_cast<CCardEditorScreen*>(frame->Screen(ScreenSlot::CardEditor));
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(WaitFor([&] { return editor->IsLoaded(); }));
        ProcessPending();
        CCardDocument& d = editor->GetDocument();
        ASSERT_TRUE(d.SetEffectTextString(CARD_ROW_EFFECTTEXT1, "Changed"));
        d.GetLayerWindow()->canvas.modified = 1;
    }
    void TearDown() override
    {
        SetSavedCardWriteFailureForTesting({});
        CDialog::SetModalHookForTesting({});
        World::Get().app->m_pMainWnd = nullptr;
        delete frame;
        ProcessPending();
        ResetQuitForTesting();
    }

    // Closes, then pumps until the program's loop has been told to end.
    void CloseAndFinish()
    {
        CloseFromWindowManager(*frame);
        ASSERT_TRUE(WaitFor([] { return QuitPosted(); }, 20000)) << "the program did not end";
        ProcessPending();
        EXPECT_EQ(frame->Screen(ScreenSlot::CardEditor), nullptr);
    }

    CMainFrame* frame { nullptr };
    CCardEditorScreen* editor { nullptr };
    std::string folder;
};

TEST_F(CloseAtQuit, ASecondCloseDuringTheQuestionAsksNothingMore)
{
    ModalAnswers modals({ [&](CDialog* question) {
        CloseFromWindowManager(*frame);
        CloseFromWindowManager(*frame);
        ProcessPending();
        ModalAnswers::Answer(5)(question);  // leave without saving
    } });
    CloseAndFinish();
    EXPECT_EQ(modals.seen, (std::vector<std::string> { "question 17" }));
    EXPECT_EQ(CountCardFiles(folder), 0);
}

TEST_F(CloseAtQuit, ClosesDuringTheWaitAndTheSaveAreDropped)
{
    int closesInSave = 0;
    SetSavedCardWriteFailureForTesting([&](std::uint64_t) {
        if (closesInSave++ == 0)
            CloseFromWindowManager(*frame);  // from inside the running save
        return false;
    });
    std::vector<std::string> seen;
    CDialog::SetModalHookForTesting([&](CDialog* dialog) {
        CloseFromWindowManager(*frame);
        ProcessPending();
        if (dynamic_cast<CWaitDialog*>(dialog))
            return;  // the job runs by itself
        auto* question = dynamic_cast<CMessageDialog*>(dialog);
        ASSERT_NE(question, nullptr);
        seen.push_back("question " + std::to_string(question->GetNumber()));
        ModalAnswers::Answer(question->GetNumber() == 17 ? 3 : 0)(question);  // save, then acknowledge
    });
    CloseAndFinish();
    EXPECT_EQ(seen, (std::vector<std::string> { "question 17", "question 2" }));
    EXPECT_GT(closesInSave, 0);
    EXPECT_EQ(CountCardFiles(folder), 1);
}

// A stage switch that a box's loop delivers waits until the box has returned:
// the editor whose handler runs the box is not deleted under it.
TEST_F(CloseAtQuit, ASwitchDeliveredInsideABoxWaitsForIt)
{
    bool editorThereAfterSwitch = false;
    ModalAnswers modals({ [&](CDialog* question) {
        frame->PostMessage(WM_STAGE_SWITCH, STAGE_MAIN_MENU, 0);
        ProcessPending();
        editorThereAfterSwitch = frame->Screen(ScreenSlot::CardEditor) == editor;
        ModalAnswers::Answer(1)(question);  // stay
    } });
    editor->PostMessage(WM_CHILD_NOTIFY, NOTIFY_SAVE_REQUEST, 0);
    ProcessPending();
    EXPECT_TRUE(editorThereAfterSwitch);
    EXPECT_EQ(modals.seen, (std::vector<std::string> { "question 9" }));
    EXPECT_EQ(frame->Screen(ScreenSlot::CardEditor), nullptr);
    EXPECT_NE(frame->Screen(ScreenSlot::MainMenu), nullptr);
    editor = nullptr;
}

}  // namespace
