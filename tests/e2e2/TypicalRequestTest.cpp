// From the main menu to a saved card and back into it: a new card of the
// first kind from a template with its text set A, saved, found again in the
// saved-card screen and opened with the same texts. Set TESSERA_SHOTS to a
// folder to keep a picture of every screen on the way.
#include <QDir>
#include <filesystem>
#include <gtest/gtest.h>

#include "app/MainFrame.h"
#include "app/Messages.h"
#include "imaging/GvLayerWindow.h"
#include "screens/editor/CardEditorScreen.h"
#include "screens/menu/MainMenuScreen.h"
#include "screens/saved/SavedCardScreen.h"
#include "screens/templates/TemplateScreen.h"
#include "screens/editor/CardEditorLayout.h"
#include "screens/menu/MainMenuLayout.h"
#include "screens/saved/SavedCardLayout.h"
#include "screens/templates/TemplateLayout.h"
#include "tests/screens/ScreensTestSupport.h"

namespace {

using namespace screens_test;

void Shot(CWnd& frame, const char* name)
{
    const char* folder = std::getenv("TESSERA_SHOTS");
    if (folder && *folder)
        Grab(frame).save(QDir(folder).filePath(QString::fromUtf8(name) + ".png"));
}

template <class Screen>
Screen* Shown(CMainFrame& frame, ScreenSlot slot)
{
    return dynamic_cast<Screen*>(frame.Screen(slot));
}

std::vector<std::string> Texts(CCardDocument& document)
{
    std::vector<std::string> texts;
    char text[CARD_TEXT_BYTES];
    for (int row = CARD_ROW_EFFECTTEXT1; row <= CARD_ROW_EFFECTTEXT2; ++row) {
        document.GetEffectTextString(row, text);
        texts.push_back(text);
    }
    for (int row = CARD_ROW_TEXT1; row <= CARD_ROW_TEXT5; ++row) {
        document.GetPlainTextString(row, text);
        texts.push_back(text);
    }
    return texts;
}

TEST(TypicalRequest, ANewCardIsMadeSavedFoundAgainAndOpenedWithItsTexts)
{
    World& world = World::Get();
    ASSERT_EQ(world.report.failed, 0) << world.report.problems;
    ResetQuitForTesting();
    const std::string folder = world.FreshSaveFolder("typical");
    world.Settings().SetCardKind(1);

    auto* frame = new CMainFrame(1024, 768, "1.0.0");
    world.app->m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOWNORMAL);
    ProcessPending();

    // Main menu, then the card-kind popup: the first kind.
    auto* menu = Shown<CMainMenuScreen>(*frame, ScreenSlot::MainMenu);
    ASSERT_NE(menu, nullptr);
    Shot(*frame, "01-menu");
    Click(*menu->GetButton(main_menu_layout::kNewCard));
    ProcessPending();
    ASSERT_NE(menu->GetPopup(), nullptr);
    Click(*menu->GetPopup()->GetButton(main_menu_layout::kKind0));
    ProcessPending();
    Shot(*frame, "02-kind-popup");
    Click(*menu->GetPopup()->GetButton(main_menu_layout::kPopupOk));
    ProcessPending();
    EXPECT_EQ(world.Settings().GetCardKind(), 0);

    // The template screen: the first template, text set A.
    auto* templates = Shown<CTemplateScreen>(*frame, ScreenSlot::Templates);
    ASSERT_NE(templates, nullptr);
    EXPECT_EQ(frame->Screen(ScreenSlot::MainMenu), nullptr);
    ASSERT_TRUE(WaitFor([&] { return templates->IsScanned(); }));
    ProcessPending();
    Shot(*frame, "03-templates");
    {
        ModalAnswers modals({ ModalAnswers::Press(template_layout::kTextSetA, [frame](CPreviewDialog* preview) {
            Shot(*preview, "04-template-preview");
            (void)frame;
        }) });
        Click(*templates->GetButton(template_layout::kOk));
        ProcessPending();
        EXPECT_EQ(modals.seen, (std::vector<std::string> { "preview" }));
    }
    EXPECT_STREQ(world.Settings().GetTemplateName(), "S101HF.Tem");

    // The editor loads it in the wait box.
    auto* editor = Shown<CCardEditorScreen>(*frame, ScreenSlot::CardEditor);
    ASSERT_NE(editor, nullptr);
    {
        ModalAnswers modals;
        ASSERT_TRUE(WaitFor([&] { return editor->IsLoaded(); }));
        EXPECT_EQ(modals.waits, 1);
        EXPECT_TRUE(modals.seen.empty());
    }
    ProcessPending();
    Shot(*frame, "05-editor");
    const std::vector<std::string> texts = Texts(editor->GetDocument());
    EXPECT_EQ(texts, (std::vector<std::string> { "Happy Birthday!", "Best wishes", "With love,", "from all of us",
                                                 "2025", "", "" }));

    // Saved from the save button of step 4, with its memo as the title.
    world.Settings().SetCardTitle("Our summer card");
    {
        ModalAnswers modals({ ModalAnswers::Answer(0), ModalAnswers::Answer(0) });
        editor->PostMessage(WM_CHILD_NOTIFY, NOTIFY_SAVE_REQUEST, 0);
        ProcessPending();
        EXPECT_EQ(modals.seen, (std::vector<std::string> { "question 9", "question 2" }));
    }
    EXPECT_EQ(CountCardFiles(folder), 1);

    // Back to the menu (nothing changed since the save: no question) and on to the saved cards.
    {
        ModalAnswers modals;
        Click(*editor->GetButton(card_editor_layout::kMainMenu));
        ProcessPending();
        EXPECT_TRUE(modals.seen.empty());
    }
    menu = Shown<CMainMenuScreen>(*frame, ScreenSlot::MainMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(frame->Screen(ScreenSlot::CardEditor), nullptr);
    Click(*menu->GetButton(main_menu_layout::kOpenSaved));
    ProcessPending();
    auto* saved = Shown<CSavedCardScreen>(*frame, ScreenSlot::OpenSaved);
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(WaitFor([&] { return saved->IsScanned(); }));
    ProcessPending();
    Shot(*frame, "06-saved-cards");
    ASSERT_TRUE(saved->GetCell(0).HoldsCard());
    EXPECT_STREQ(saved->GetCell(0).GetTitle(), "Our summer card");
    EXPECT_TRUE(saved->GetCell(0).IsHighlighted());

    // Opened through its preview: the editor shows the card with the same texts.
    {
        ModalAnswers modals({ ModalAnswers::Press(saved_card_layout::kZoomOk,
                                                  [](CPreviewDialog* preview) { Shot(*preview, "07-saved-preview"); }) });
        Click(*saved->GetButton(saved_card_layout::kOpen));
        ProcessPending();
        EXPECT_EQ(modals.seen, (std::vector<std::string> { "preview" }));
    }
    editor = Shown<CCardEditorScreen>(*frame, ScreenSlot::CardEditor);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->IsFromTemplate());
    ASSERT_TRUE(WaitFor([&] { return editor->IsLoaded(); }));
    ProcessPending();
    Shot(*frame, "08-editor-saved-card");
    EXPECT_TRUE(editor->GetDocument().CameFromSavedCard());
    EXPECT_EQ(Texts(editor->GetDocument()), texts);
    EXPECT_STREQ(world.Settings().GetCardTitle(), "Our summer card");

    // Quitting an unchanged card asks nothing and ends the loop.
    Click(*editor->GetButton(card_editor_layout::kQuit));
    ProcessPending();
    world.app->m_pMainWnd = nullptr;
    delete frame;
}

TEST(TypicalRequest, ASavedCardWhoseFileWentAwayLeadsBackToTheSavedCards)
{
    World& world = World::Get();
    ASSERT_EQ(world.report.failed, 0) << world.report.problems;
    ResetQuitForTesting();
    const std::string folder = world.FreshSaveFolder("gone");
    const std::vector<std::string> cards = MakeSavedCards(folder, 2);
    ASSERT_EQ(cards.size(), 2u);

    auto* frame = new CMainFrame(1024, 768, "1.0.0");
    world.app->m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOWNORMAL);
    ProcessPending();
    auto* menu = Shown<CMainMenuScreen>(*frame, ScreenSlot::MainMenu);
    ASSERT_NE(menu, nullptr);
    Click(*menu->GetButton(main_menu_layout::kOpenSaved));
    ProcessPending();
    auto* saved = Shown<CSavedCardScreen>(*frame, ScreenSlot::OpenSaved);
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(WaitFor([&] { return saved->IsScanned(); }));
    ProcessPending();
    ASSERT_TRUE(saved->GetCell(1).HoldsCard());

    // The chosen card's file goes behind the program's back while its preview
    // is up; opening it says so and comes back to the saved cards, listed afresh.
    bool removed = false;
    {
        ModalAnswers modals({ ModalAnswers::Press(saved_card_layout::kZoomOk,
                                                  [&](CPreviewDialog*) {
                                                      removed = std::filesystem::remove(saved->GetSelectedPath());
                                                  }),
                              ModalAnswers::Acknowledge() });
        Click(*saved->GetButton(saved_card_layout::kOpen));
        ProcessPending();
        auto* editor = Shown<CCardEditorScreen>(*frame, ScreenSlot::CardEditor);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(WaitFor([&] { return editor->IsLoaded(); }));
        ProcessPending();
        EXPECT_EQ(modals.seen, (std::vector<std::string> { "preview", "error 11" }));
    }
    EXPECT_TRUE(removed);
    EXPECT_EQ(frame->Screen(ScreenSlot::CardEditor), nullptr);
    saved = Shown<CSavedCardScreen>(*frame, ScreenSlot::OpenSaved);
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(WaitFor([&] { return saved->IsScanned(); }));
    ProcessPending();
    EXPECT_TRUE(saved->GetCell(0).HoldsCard());
    EXPECT_FALSE(saved->GetCell(1).HoldsCard());  // one card left

    frame->PostMessage(WM_STAGE_SWITCH, STAGE_QUIT, 0);
    ProcessPending();
    world.app->m_pMainWnd = nullptr;
    delete frame;
}

}  // namespace
