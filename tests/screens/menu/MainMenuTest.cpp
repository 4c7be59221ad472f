/*
 * Drives a real CMainMenuScreen with simulated mouse input and posted messages, then checks the
 * pixels it paints, the card kind stored in the shared settings and the stage switches logged by
 * the frame stub. ProcessPending has to run before results that arrive by posted messages are
 * read. Settings and dialog runners outlive a single test, so the fixture resets them; otherwise a
 * kind 1 stored by one test would leak into the next.
 */
#include <gtest/gtest.h>

#include "app/Messages.h"
#include "screens/menu/MainMenuScreen.h"
#include "screens/menu/MainMenuLayout.h"
#include "tests/screens/ScreensTestSupport.h"

namespace {

using namespace screens_test;
using namespace main_menu_layout;

class MainMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(World::Get().report.failed, 0) << World::Get().report.problems;
        World::Get().Settings().SetCardKind(0);
        // Each test plugs in the dialogs it needs; the program's own are not assumed.
        CMainMenuScreen::SetDialogRunner(CMainMenuScreen::MenuDialog::ImageLibrary, {});
        // Cleared before Create, because the first test expects the menu made here to show both
        // dialog buttons disabled.
        CMainMenuScreen::SetDialogRunner(CMainMenuScreen::MenuDialog::ClipManager, {});
        menu = std::make_unique<CMainMenuScreen>();
        ASSERT_TRUE(menu->Create(&frame));
        ProcessPending();
    }
    void TearDown() override
    {
        menu.reset();
        // The runner belongs to the class rather than to one menu, and a test's lambda may refer
        // to that test's locals. Clearing it here keeps a later menu from calling into a finished
        // test.
        CMainMenuScreen::SetDialogRunner(CMainMenuScreen::MenuDialog::ImageLibrary, {});
        CMainMenuScreen::SetDialogRunner(CMainMenuScreen::MenuDialog::ClipManager, {});
    }

    CPictureButton& Button(int id) { return *menu->GetButton(id); }
    // Needs an open popup: click kNewCard and run ProcessPending first, since GetPopup is null
    // while none is open.
    CPictureButton& PopupButton(int id) { return *menu->GetPopup()->GetButton(id); }

    // The frame of a menu button shown at its place in a grab of the menu.
    static bool Shows(const QImage& grab, const ScreenButton& b, int frame)
    {
        static const QImage strip = DataPicture(kStrip);
        // The expected frame also sets the size of the area cut from the grab. The tests rely on
        // frame 0 at rest, 1 while held down and 2 when disabled.
        const QImage expected = StripFrame(strip, b.strip, ButtonFrameCount(b.flags), frame);
        return SameImage(grab.copy(b.at.x, b.at.y, expected.width(), expected.height()), expected);
    }
    static const ScreenButton& Row(int id)
    {
        for (const ScreenButton& b : kButtons)
            if (b.id == id)
                return b;
        return kButtons[0];
    }

    WorldFirst world;
    FrameStub frame;
    std::unique_ptr<CMainMenuScreen> menu;
};

TEST_F(MainMenuTest, TheMenuIsItsBackgroundWithTheButtonFrames)
{
    const QImage grab = Grab(*menu);
    ASSERT_EQ(grab.size(), QSize(800, 567));
    const QImage background = DataPicture(kBackground);
    EXPECT_EQ(grab.pixel(600, 30), background.pixel(600, 30));
    EXPECT_TRUE(Shows(grab, Row(kNewCard), 0));
    EXPECT_TRUE(Shows(grab, Row(kQuit), 0));
    // The library's dialog is not there: its button is shown disabled.
    EXPECT_TRUE(Shows(grab, Row(kImageLibrary), 2));
    EXPECT_TRUE(Shows(grab, Row(kClipManager), 2));

    Button(kOpenSaved).SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_TRUE(Shows(Grab(*menu), Row(kOpenSaved), 1));
    Button(kOpenSaved).SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(400, 10));  // off the button: no click
    EXPECT_TRUE(Shows(Grab(*menu), Row(kOpenSaved), 0));
    ProcessPending();
    EXPECT_TRUE(frame.log.empty());
}

TEST_F(MainMenuTest, ThePopupDisablesTheMenuButQuitStillWorks)
{
    Click(Button(kNewCard));
    ProcessPending();
    ASSERT_NE(menu->GetPopup(), nullptr);
    const QImage grab = Grab(*menu);
    for (int id : { kNewCard, kOpenSaved, kPrintWizard })
        EXPECT_TRUE(Shows(grab, Row(id), 2)) << id;
    // The popup's face at its place, kind 0 checked (its pressed frame).
    const QImage popupPicture = DataPicture(kPopupPicture);
    EXPECT_EQ(grab.pixel(kPopupAt.x + 5, kPopupAt.y + 40), popupPicture.pixel(5, 40));
    // Tied to the order of kPopupButtons: index 2 has to be the row of kind 0. Its position is
    // relative to the popup, hence kPopupAt is added below.
    const ScreenButton& kind0 = kPopupButtons[2];
    const QImage on = StripFrame(popupPicture, kind0.strip, 2, 1);
    EXPECT_TRUE(SameImage(grab.copy(kPopupAt.x + kind0.at.x, kPopupAt.y + kind0.at.y, on.width(), on.height()), on));

    for (int id : { kNewCard, kOpenSaved, kPrintWizard })
        Click(Button(id));
    ProcessPending();
    EXPECT_TRUE(frame.log.empty());
    Click(Button(kQuit));
    ProcessPending();
    EXPECT_EQ(frame.log, (std::vector<Posted> { { WM_STAGE_SWITCH, STAGE_QUIT, 0 } }));
}

TEST_F(MainMenuTest, CancelLeavesTheKindAsItWasAndEnablesTheMenu)
{
    Click(Button(kNewCard));
    ProcessPending();
    Click(PopupButton(kKind1));
    ProcessPending();
    // The choice lives in the popup until it is confirmed: here the popup says 1, while the
    // settings, checked after Cancel, still say 0.
    EXPECT_EQ(menu->GetPopup()->GetSelectedKind(), 1);
    EXPECT_FALSE(PopupButton(kKind0).IsOn());
    Click(PopupButton(kPopupCancel));
    ProcessPending();
    EXPECT_EQ(menu->GetPopup(), nullptr);
    EXPECT_EQ(World::Get().Settings().GetCardKind(), 0);
    EXPECT_TRUE(Shows(Grab(*menu), Row(kNewCard), 0));
    // Reopened, it starts on the kind stored, 0.
    Click(Button(kNewCard));
    ProcessPending();
    ASSERT_NE(menu->GetPopup(), nullptr);
    EXPECT_TRUE(PopupButton(kKind0).IsOn());
    EXPECT_FALSE(PopupButton(kKind1).IsOn());
}

TEST_F(MainMenuTest, OkStoresTheKindAndSwitchesToTheTemplatesOnce)
{
    Click(Button(kNewCard));
    ProcessPending();
    Click(PopupButton(kKind1));
    ProcessPending();
    // Three inputs arrive without ProcessPending between them, and only the first may count. If
    // the double-click on kind 0 were still accepted, the stored kind would be 0 or a second stage
    // switch would be logged.
    Click(PopupButton(kPopupOk));
    Click(PopupButton(kPopupOk));
    DoubleClick(PopupButton(kKind0));
    ProcessPending();
    EXPECT_EQ(World::Get().Settings().GetCardKind(), 1);
    EXPECT_EQ(frame.log, (std::vector<Posted> { { WM_STAGE_SWITCH, STAGE_TEMPLATES, 0 } }));
    EXPECT_NE(menu->GetPopup(), nullptr);  // until the frame deletes the menu
}

TEST_F(MainMenuTest, DoubleClickingAKindChoosesItAtOnce)
{
    Click(Button(kNewCard));
    ProcessPending();
    DoubleClick(PopupButton(kKind1));
    ProcessPending();
    EXPECT_EQ(World::Get().Settings().GetCardKind(), 1);
    EXPECT_EQ(frame.log, (std::vector<Posted> { { WM_STAGE_SWITCH, STAGE_TEMPLATES, 0 } }));
}

TEST_F(MainMenuTest, ComingBackFromTheTemplatesOpensThePopupOnTheLastKind)
{
    // Stored after SetUp created the menu, so the popup has to read the kind when it opens, not
    // when the menu is built.
    World::Get().Settings().SetCardKind(1);
    menu->PostMessage(WM_PAGE_COMMAND, PAGE_CMD_OPEN_KIND_POPUP, 0);
    menu->PostMessage(WM_PAGE_COMMAND, PAGE_CMD_OPEN_KIND_POPUP, 0);  // a second request opens no second popup
    ProcessPending();
    ASSERT_NE(menu->GetPopup(), nullptr);
    EXPECT_TRUE(PopupButton(kKind1).IsOn());
    // One direct child widget for each button plus one for the popup; a second popup would add
    // another.
    EXPECT_EQ(menu->GetSafeWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(),
              std::size(kButtons) + 1);
}

TEST_F(MainMenuTest, TheOtherButtonsSwitchStagesOrRunTheirDialog)
{
    int runs = 0;
    CMainMenuScreen::SetDialogRunner(CMainMenuScreen::MenuDialog::ImageLibrary, [&](CWnd* owner) {
        EXPECT_EQ(owner, menu.get());
        ++runs;
    });
    // The fixture's menu was created with no runner and shows this button disabled, so another
    // menu is created after the registration.
    auto second = std::make_unique<CMainMenuScreen>();
    ASSERT_TRUE(second->Create(&frame));
    EXPECT_TRUE(Shows(Grab(*second), Row(kImageLibrary), 0));
    // After the swap, Button() and the owner check, which reads menu when the runner is called,
    // both refer to the new screen; reset then destroys the old one.
    menu.swap(second);
    second.reset();
    Click(Button(kImageLibrary));
    Click(Button(kClipManager));  // nothing registered: shown disabled, deaf
    Click(Button(kOpenSaved));
    Click(Button(kPrintWizard));
    ProcessPending();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(frame.log, (std::vector<Posted> { { WM_STAGE_SWITCH, STAGE_OPEN_SAVED, 0 },
                                                { WM_STAGE_SWITCH, STAGE_PRINT_WIZARD, 0 } }));
}

}  // namespace
