/*
 * Runs a real CMainFrame on a screen of SCREEN_W by SCREEN_H and checks its geometry, which screen
 * each stage message brings up, and what closing does. The fixture registers a factory for each
 * screen it needs; these build FakeScreen objects, which write their creation, deletion and page
 * commands to the shared log g_events. The tests post a stage, let the event loop run and compare
 * the log, so both the events and their order count. Posted messages have no effect before
 * ProcessPending, and tests interested in a later step clear the log first.
 */
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/Messages.h"
#include "platform/window/App.h"

namespace {

// Shared by all tests of the program, since Qt allows one application object at a time; the static
// arguments outlive it as Qt requires.
QApplication* EnsureApp()
{
    static int argc = 1;
    static char name[] = "mainframe_tests";
    static char* argv[] = { name, nullptr };
    static QApplication* app = CreateQtApplication(argc, argv);
    return app;
}

void ProcessPending()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Kept outside the screens so that a destructor can still write to it and the entries remain
// readable after the screen is gone.
std::vector<std::string> g_events;

// A screen that records its life and the page commands it gets.
class FakeScreen : public CWnd {
public:
    FakeScreen(CMainFrame* frame, std::string name, LPARAM argument)
        : m_name(std::move(name))
    {
        // Logged as, for example, "create editor 1": the name and then the argument the frame
        // passed to the factory.
        g_events.push_back("create " + m_name + " " + std::to_string(argument));
        CreateEx(0, 0, m_name, WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame);
    }
    ~FakeScreen() override { g_events.push_back("delete " + m_name); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The command is only noted; it still goes on to CWnd like any other message.
        if (message == WM_PAGE_COMMAND)
            g_events.push_back(m_name + " command " + std::to_string(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    std::string m_name;
};

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        // The quit flag outlives a single test. Without the reset, a test that ended the loop
        // would make a later check for no posted quit fail.
        ResetQuitForTesting();
        g_events.clear();
        const std::pair<ScreenSlot, const char*> table[] = {
            { ScreenSlot::MainMenu, "menu" },         { ScreenSlot::Templates, "templates" },
            { ScreenSlot::CardEditor, "editor" },     { ScreenSlot::OpenSaved, "saved" },
            { ScreenSlot::PrintWizard, "print" },
        };
        for (auto [slot, name] : table) {
            std::string n = name;
            // The factory stays registered after this loop has ended, so it holds its own copy of
            // the name.
            CMainFrame::SetScreenFactory(slot, [n](CMainFrame* frame, LPARAM arg) {
                return std::make_unique<FakeScreen>(frame, n, arg);
            });
        }
    }
    void TearDown() override
    {
        // The factories belong to the class and not to a frame, so they are emptied here to keep
        // them from reaching the next test.
        for (int i = 0; i < static_cast<int>(ScreenSlot::Count); ++i)
            CMainFrame::SetScreenFactory(static_cast<ScreenSlot>(i), {});
    }
};

TEST_F(MainFrameTest, GeometryFollowsTheScreenSize)
{
    // The expected values below are computed from SCREEN_W and SCREEN_H, so they hold only if the
    // platform really offers a screen of that width.
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().width(), SCREEN_W);
    auto* frame = new CMainFrame(SCREEN_W, SCREEN_H, "1.2");
    // The borders of both sides together: 2 * 1 + 4 * 2 = 10 pixels in each direction.
    const int bx = 2 * 1 + 4 * 2, by = 2 * 1 + 4 * 2, caption = 19;
    RECT outer;
    frame->GetWindowRect(&outer);
    // On a larger screen the frame is centred around an area of 800 x 567. For 1024 x 768 that
    // gives a window of 810 x 596 at x = 214 / 2 = 107 and y = 172 / 2 = 86.
    if (SCREEN_W > 800 || SCREEN_H > 600) {
        EXPECT_EQ(frame->WindowWidth(), 800 + bx);
        EXPECT_EQ(frame->WindowHeight(), 567 + by + caption);
        EXPECT_EQ(frame->WindowX(), (SCREEN_W - 800 - bx) / 2);
        EXPECT_EQ(frame->WindowY(), (SCREEN_H - 567 - by - caption) / 2);
        EXPECT_EQ(frame->FrameStyle(), 0x90CA0000u);
    } else {
        // On a small screen the window is 810 x 610 at (-5, -5), so its borders lie outside and
        // the inner 800 x 600 fill the screen. No caption height is added here.
        EXPECT_EQ(frame->WindowWidth(), 800 + bx);
        EXPECT_EQ(frame->WindowHeight(), 600 + by);
        EXPECT_EQ(frame->WindowX(), -(bx / 2));
        EXPECT_EQ(frame->WindowY(), -(by / 2));
        EXPECT_EQ(frame->FrameStyle(), 0x91CA0000u);
    }
    EXPECT_EQ(outer.left, frame->WindowX());
    EXPECT_EQ(outer.top, frame->WindowY());
    EXPECT_EQ(outer.right - outer.left, frame->WindowWidth());
    EXPECT_EQ(outer.bottom - outer.top, frame->WindowHeight());
    EXPECT_EQ(frame->GetWindowText(), "VELIN Print Pathmaker Foliant Ver 1.2");
    delete frame;
}

TEST_F(MainFrameTest, TheFirstScreenComesFromTheLoopAndIsTheMainMenu)
{
    auto* frame = new CMainFrame(SCREEN_W, SCREEN_H, "");
    EXPECT_TRUE(g_events.empty());  // posted, not created in the constructor
    ProcessPending();
    ASSERT_EQ(g_events, std::vector<std::string> { "create menu 0" });
    EXPECT_NE(frame->Screen(ScreenSlot::MainMenu), nullptr);
    delete frame;
}

TEST_F(MainFrameTest, EveryStageReplacesTheScreen)
{
    auto* frame = new CMainFrame(SCREEN_W, SCREEN_H, "");
    ProcessPending();
    struct Case {
        WPARAM stage;
        LPARAM argument;
        ScreenSlot slot;
        const char* created;
    } cases[] = {
        { STAGE_OPEN_SAVED, 0, ScreenSlot::OpenSaved, "create saved 0" },
        { STAGE_PRINT_WIZARD, 0, ScreenSlot::PrintWizard, "create print 0" },
        { STAGE_TEMPLATES, 0, ScreenSlot::Templates, "create templates 0" },
        { STAGE_CARD_EDITOR, 1, ScreenSlot::CardEditor, "create editor 1" },
        { STAGE_CARD_EDITOR, 0, ScreenSlot::CardEditor, "create editor 0" },
        { STAGE_MAIN_MENU, 0, ScreenSlot::MainMenu, "create menu 0" },
    };
    std::string previous = "menu";
    for (const Case& c : cases) {
        g_events.clear();
        frame->PostMessage(WM_STAGE_SWITCH, c.stage, c.argument);
        ProcessPending();
        // One switch gives two entries, the old screen's deletion first and then the new screen's
        // creation, so the two do not exist side by side.
        ASSERT_EQ(g_events.size(), 2u) << c.created;
        EXPECT_EQ(g_events[0], "delete " + previous);
        EXPECT_EQ(g_events[1], c.created);
        // Only the slot of the current stage may hold a screen; the others must be null again.
        for (int i = 0; i < static_cast<int>(ScreenSlot::Count); ++i)
            EXPECT_EQ(frame->Screen(static_cast<ScreenSlot>(i)) != nullptr, static_cast<ScreenSlot>(i) == c.slot);
        // Gets the name for the next round: "create editor 1" loses its first 7 characters and
        // becomes "editor 1", and the cut at the blank leaves "editor".
        previous = std::string(c.created).substr(7);
        previous = previous.substr(0, previous.find(' '));
    }
    g_events.clear();
    frame->PostMessage(WM_STAGE_SWITCH, 42, 0);  // unknown stage: only the grey frame
    ProcessPending();
    EXPECT_EQ(g_events, std::vector<std::string> { "delete menu" });
    delete frame;
}

TEST_F(MainFrameTest, TwoPostedSwitchesRunOneAfterTheOther)
{
    auto* frame = new CMainFrame(SCREEN_W, SCREEN_H, "");
    ProcessPending();
    g_events.clear();
    frame->PostMessage(WM_STAGE_SWITCH, STAGE_TEMPLATES, 0);
    frame->PostMessage(WM_STAGE_SWITCH, STAGE_OPEN_SAVED, 0);
    ProcessPending();
    // Both messages are queued before either runs. The first is still carried out in full, so the
    // templates screen is created and deleted again.
    std::vector<std::string> expected { "delete menu", "create templates 0", "delete templates", "create saved 0" };
    EXPECT_EQ(g_events, expected);
    delete frame;
}

TEST_F(MainFrameTest, ChooseKindOpensThePopupOfTheMainMenu)
{
    auto* frame = new CMainFrame(SCREEN_W, SCREEN_H, "");
    ProcessPending();
    g_events.clear();
    frame->PostMessage(WM_STAGE_SWITCH, STAGE_CHOOSE_KIND, 0);
    ProcessPending();
    // The menu is replaced even though it is already showing, and the command goes to the new one
    // after its creation.
    std::vector<std::string> expected { "delete menu", "create menu 0",
                                        "menu command " + std::to_string(PAGE_CMD_OPEN_KIND_POPUP) };
    EXPECT_EQ(g_events, expected);
    delete frame;
}

TEST_F(MainFrameTest, ClosingWithTheEditorUpAsksTheEditor)
{
    auto* frame = new CMainFrame(SCREEN_W, SCREEN_H, "");
    ProcessPending();
    frame->PostMessage(WM_STAGE_SWITCH, STAGE_CARD_EDITOR, 1);
    ProcessPending();
    g_events.clear();
    frame->GetSafeWidget()->close();
    ProcessPending();
    // With the editor up, closing the window only passes it a request: the frame survives and no
    // quit is posted.
    EXPECT_TRUE(frame->IsWindow());
    EXPECT_EQ(g_events, std::vector<std::string> { "editor command " + std::to_string(PAGE_CMD_CLOSE_REQUEST) });
    EXPECT_FALSE(QuitPosted());
    delete frame;
}

TEST_F(MainFrameTest, ClosingFromAnotherScreenEndsTheProgram)
{
    CWinApp app;
    auto* frame = new CMainFrame(SCREEN_W, SCREEN_H, "");
    app.m_pMainWnd = frame;
    ProcessPending();
    g_events.clear();
    frame->SendMessage(WM_CLOSE);  // the frame deletes itself with its window
    EXPECT_TRUE(QuitPosted());
    // The application must not keep a pointer to the frame that has just deleted itself.
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(g_events, std::vector<std::string> { "delete menu" });
}

TEST_F(MainFrameTest, StageQuitDeletesTheScreenThenEndsTheLoop)
{
    auto* frame = new CMainFrame(SCREEN_W, SCREEN_H, "");
    ProcessPending();
    g_events.clear();
    frame->PostMessage(WM_STAGE_SWITCH, STAGE_QUIT, 0);
    ProcessPending();
    EXPECT_EQ(g_events, std::vector<std::string> { "delete menu" });
    EXPECT_TRUE(QuitPosted());
    // Unlike WM_CLOSE, this stage ends the loop but leaves the frame object in place, so the test
    // has to delete it.
    delete frame;
}

}  // namespace
