#include <fstream>
#include <gtest/gtest.h>

#include <optional>

#include "app/Messages.h"
#include "app/layouts/PictureArt.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/GvLayerWindow.h"
#include "screens/editor/CardEditorScreen.h"
#include "screens/saved/SavedCardScreen.h"
#include "screens/editor/CardEditorLayout.h"
#include "screens/editor/StepPageLayout.h"
#include "platform/system/Paths.h"
#include "tests/screens/ScreensTestSupport.h"

namespace {

using namespace screens_test;
using namespace card_editor_layout;

// What the test pages saw.
struct PageLog {
    // The record lives outside the page, because the editor destroys a page when another tab is
    // chosen and the tests still read the counts afterwards.
    int created { 0 };
    int memos { 0 };
    CWnd* owner { nullptr };
    CCardDocument* document { nullptr };
    std::vector<WPARAM> commands;
};

// A step page that plugs in as the real pages will.
class FakePage : public CStepPage {
public:
    // Neither argument is copied: the log must exist whenever the page is created, commanded or
    // asked for its memo.
    FakePage(PageLog& log, const char* title)
        : m_log(log)
        , m_title(title)
    {
    }
    bool Create(CWnd* editor, CCardDocument* document) override
    {
        // Counted before the window is made, so an attempt that fails counts too.
        ++m_log.created;
        m_log.owner = editor;
        m_log.document = document;
        const bool ok = CreateBlank(editor, MakeRect(kPageAt.x, kPageAt.y, kPageSource.right, kPageSource.bottom));
        // The post carries the bare pointer and is read only when the pending messages run, so the
        // title has to outlive this call. The tests pass string literals.
        PostToOwner(WM_CHILD_NOTIFY, NOTIFY_STEP_TITLE, reinterpret_cast<LPARAM>(m_title));
        return ok;
    }
    // Leaves a text in the settings that nothing else here writes, so a test can tell that the
    // editor asked the page for its memo before it left.
    void StoreMemo() override
    {
        ++m_log.memos;
        World::Get().Settings().SetCardTitle("memo of the page");
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Only noted, not swallowed: the base class still gets the message below.
        if (message == WM_PAGE_COMMAND)
            m_log.commands.push_back(wParam);
        return CStepPage::WindowProc(message, wParam, lParam);
    }

private:
    PageLog& m_log;
    const char* m_title;
};

// Fixture for all the editor tests. A test sets the settings first and then calls Open, since the
// editor takes its template or saved card from them.
class CardEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pages of the steps are the empty ones unless a test plugs its own in.
        for (int step = 0; step < kStepCount; ++step)
            SetStepPageFactory(step, {});
        CCardSettings& s = World::Get().Settings();
        // The tests count the card files in this folder, so it has to start without cards of an
        // earlier test.
        folder = World::Get().FreshSaveFolder("editor");
        // The starting point the tests build on: template S101HF.Tem with text set 0 gives a
        // landscape card whose first effect text is "Happy Birthday!".
        s.SetCardKind(0);
        s.SetTemplateName("S101HF.Tem");
        s.SetTextSetChoice(0);
        s.SetCardTitle("");
    }
    void TearDown() override
    {
        // The editor goes first, while the factories and hooks it was opened with are still in
        // place.
        editor.reset();
        for (int step = 0; step < kStepCount; ++step)
            SetStepPageFactory(step, {});
        SetSavedCardWriteFailureForTesting({});
        // One test puts its own card counter into the shared settings; connecting the catalog
        // again keeps that counter from reaching the next test.
        ConnectSavedCardCatalog(World::Get().Settings());
    }

    // Opens the editor on the template named in the settings, or with 0 on the saved card whose
    // path is there. An editor opened before is replaced, so a test may call this repeatedly.
    CCardEditorScreen& Open(LPARAM fromTemplate = 1)
    {
        editor = std::make_unique<CCardEditorScreen>();
        EXPECT_TRUE(editor->Create(&frame, fromTemplate));
        // Create returns before the card is there, so the messages must run until loading ends.
        // IsLoaded also turns true after a card that could not be read, which the test of
        // unreadable cards relies on.
        EXPECT_TRUE(WaitFor([&] { return editor->IsLoaded(); }));
        // Runs what the end of the load has posted, such as the title of the first page.
        ProcessPending();
        return *editor;
    }
    // A box opened by the click runs inside this call, so it returns only after the ModalAnswers
    // in force has dealt with it.
    void Press(int id)
    {
        Click(*editor->GetButton(id));
        ProcessPending();
    }
    // Posts a child's notice to the editor as a page would, and handles it before returning.
    void Notify(WPARAM code)
    {
        editor->PostMessage(WM_CHILD_NOTIFY, code, 0);
        ProcessPending();
    }
    void Modify(const char* text = "Changed on the card")
    {
        CCardDocument& d = editor->GetDocument();
        // A failed ASSERT ends only this helper, not the calling test; the test then goes on with
        // an unchanged card and fails at its own checks.
        ASSERT_TRUE(d.SetEffectTextString(CARD_ROW_EFFECTTEXT1, text));
        // The text is set past the user interface, so the canvas is marked as changed by hand; the
        // leave and restart questions depend on that mark.
        d.GetLayerWindow()->canvas.modified = 1;
    }
    std::string EffectText(int row = CARD_ROW_EFFECTTEXT1)
    {
        // Zeroed first, so a call that writes nothing reads as an empty text.
        char text[CARD_TEXT_BYTES] {};
        editor->GetDocument().GetEffectTextString(row, text);
        return text;
    }
    std::string PlainText(int row)
    {
        char text[CARD_TEXT_BYTES] {};
        editor->GetDocument().GetPlainTextString(row, text);
        return text;
    }
    QPoint CardAt() { return editor->GetDocument().GetLayerWindow()->GetSafeWidget()->pos(); }
    // A saved card of the save folder opened in the editor, as the saved-card screen leaves it.
    std::string OpenSavedCard()
    {
        // Makes one card file in the save folder and returns its path, or an empty string if none
        // was made.
        const std::vector<std::string> cards = MakeSavedCards(folder, 1);
        EXPECT_EQ(cards.size(), 1u);
        CCardSettings& s = World::Get().Settings();
        s.SetSavedCardPath(cards.empty() ? "" : cards[0].c_str());
        // 0 is also what the editor itself stores after saving a card from the landscape template
        // S101HF.Tem.
        s.SetSavedCardOrientation(0);
        s.SetCardTitle("Card 1");
        Open(0);
        return cards.empty() ? std::string() : cards[0];
    }

    // Members are built in this order and destroyed in reverse: the world comes before the frame
    // and outlives it, and the editor goes before the frame it was created on.
    WorldFirst world;
    FrameStub frame;
    std::string folder;
    std::unique_ptr<CCardEditorScreen> editor;
};

TEST_F(CardEditorTest, ANewCardLoadsInTheWaitBoxAndShowsStepOne)
{
    ModalAnswers modals;
    // Open is not used here, because the test has to look at the editor between its creation and
    // the end of the load.
    editor = std::make_unique<CCardEditorScreen>();
    ASSERT_TRUE(editor->Create(&frame, 1));
    ProcessPending();
    // Until the card is there, the buttons take no clicks.
    EXPECT_FALSE(editor->GetButton(kStartOver)->AcceptsInput());
    // If this early click got through, a box would show up in the list checked next.
    Press(kStartOver);
    EXPECT_TRUE(modals.seen.empty());
    ASSERT_TRUE(WaitFor([&] { return editor->IsLoaded(); }));
    ProcessPending();
    // The load brings up exactly one wait box, counted apart from the questions and errors in
    // seen.
    EXPECT_EQ(modals.waits, 1);
    EXPECT_TRUE(modals.seen.empty());
    EXPECT_TRUE(editor->IsFromTemplate());
    for (const ScreenButton& b : kButtons)
        EXPECT_TRUE(editor->GetButton(b.id)->AcceptsInput()) << b.id;

    CCardDocument& d = editor->GetDocument();
    ASSERT_NE(d.GetLayerWindow(), nullptr);
    EXPECT_TRUE(d.IsLandscape());
    EXPECT_EQ(CardAt(), QPoint(kLandscapeCard.x, kLandscapeCard.y));
    EXPECT_EQ(EffectText(), "Happy Birthday!");
    EXPECT_EQ(PlainText(CARD_ROW_TEXT1), "With love,");
    EXPECT_FALSE(d.IsModified());

    // Step 1: its tab on, its page at (50, 20), its title at (330, 15).
    EXPECT_EQ(editor->GetCurrentStep(), 0);
    EXPECT_TRUE(editor->GetButton(kStep1Tab)->IsOn());
    ASSERT_NE(editor->GetPage(0), nullptr);
    EXPECT_NE(dynamic_cast<CEmptyStepPage*>(editor->GetPage(0)), nullptr);
    const QImage grab = Grab(*editor);
    const QImage page = DataPicture(step_page_layout::kPagePicture[0]);
    // Compared only 280 pixels wide: the page starts at x 50, and 50 + 280 = 330 is where the
    // title begins.
    EXPECT_TRUE(SameImage(grab.copy(kPageAt.x, kPageAt.y, 280, 500), page.copy(0, 0, 280, 500)));
    ASSERT_NE(editor->GetTitleWindow(), nullptr);
    const QImage title = DataPicture(step_page_layout::kTitlePicture[0]);
    EXPECT_TRUE(SameImage(grab.copy(kTitleAt.x, kTitleAt.y, 470, 60), title.copy(0, 0, 470, 60)));
    // The frame round the card, and the tab pictures: step 1 on (pressed frame), step 2 off.
    const QImage frameSide = DataPicture(kLandscapeFrame);
    EXPECT_TRUE(SameImage(grab.copy(kFrameAt.x, kFrameAt.y, 442, 88), frameSide.copy(0, 0, 442, 88)));
    const QImage strip = DataPicture(kStrip);
    // The last two numbers are how many pictures the button has in the strip and which one is
    // expected: a tab has two, 0 for off and 1 for on, while button 6 has three and shows its
    // first.
    EXPECT_TRUE(SameImage(grab.copy(kButtons[0].at.x, kButtons[0].at.y, 45, 108), StripFrame(strip, kButtons[0].strip, 2, 1)));
    EXPECT_TRUE(SameImage(grab.copy(kButtons[1].at.x, kButtons[1].at.y, 45, 108), StripFrame(strip, kButtons[1].strip, 2, 0)));
    EXPECT_TRUE(SameImage(grab.copy(kButtons[6].at.x, kButtons[6].at.y, 60, 21), StripFrame(strip, kButtons[6].strip, 3, 0)));
}

TEST_F(CardEditorTest, TextSetBAndPortraitTemplatesLoadWithTheirFrame)
{
    CCardSettings& s = World::Get().Settings();
    s.SetTemplateName("S102VG.Tem");
    // The choice counts from 0, so 1 is set B.
    s.SetTextSetChoice(1);
    Open();
    EXPECT_FALSE(editor->GetDocument().IsLandscape());
    EXPECT_EQ(CardAt(), QPoint(kPortraitCard.x, kPortraitCard.y));
    EXPECT_EQ(EffectText(), "Season's Greetings");
    const QImage grab = Grab(*editor);
    const QImage tall = DataPicture(kPortraitFrame);
    // The same piece of frame as in the landscape test with its sides swapped: 88 wide and 442
    // high instead of 442 by 88.
    EXPECT_TRUE(SameImage(grab.copy(kFrameAt.x, kFrameAt.y, 88, 442), tall.copy(0, 0, 88, 442)));
}

TEST_F(CardEditorTest, TabsBuildTheirPagesAndTheShownTabKeepsItsPage)
{
    // Steps count from 0 here, so logs[2] belongs to step 3 and its title "step3_1t". The pages
    // keep references into this array.
    PageLog logs[kStepCount];
    const char* titles[kStepCount] = { "step1_0t", "step2_1t", "step3_1t", "step4_1t" };
    for (int step = 1; step < kStepCount; ++step)
        SetStepPageFactory(step, [&logs, &titles, step] { return std::make_unique<FakePage>(logs[step], titles[step]); });
    Open();
    EXPECT_NE(dynamic_cast<CEmptyStepPage*>(editor->GetPage(0)), nullptr);  // step 1 has no page of its own here

    // The tab ids follow one another, so the id of a tab is kStep1Tab plus its step.
    Press(kStep1Tab + 2);
    EXPECT_EQ(editor->GetCurrentStep(), 2);
    EXPECT_EQ(editor->GetPage(0), nullptr);
    ASSERT_NE(editor->GetPage(2), nullptr);
    EXPECT_EQ(logs[2].created, 1);
    EXPECT_EQ(logs[2].owner, editor.get());
    EXPECT_EQ(logs[2].document, &editor->GetDocument());
    EXPECT_FALSE(editor->GetButton(kStep1Tab)->IsOn());
    EXPECT_TRUE(editor->GetButton(kStep1Tab + 2)->IsOn());
    const QImage title = DataPicture("step3_1t");
    EXPECT_TRUE(SameImage(Grab(*editor).copy(kTitleAt.x, kTitleAt.y, 470, 60), title.copy(0, 0, 470, 60)));

    // The tab of the page shown: the page stays as it is.
    CStepPage* shown = editor->GetPage(2);
    // Sent straight to the editor, so the case is reached whatever the button does with a click
    // while it is already on. Sending returns after the handling, so the page can be compared at
    // once.
    editor->SendMessage(WM_BUTTON_LATCHED, kStep1Tab + 2, 0);
    EXPECT_EQ(editor->GetPage(2), shown);
    EXPECT_EQ(logs[2].created, 1);

    // Another tab: a new page, the old one gone; coming back builds it anew.
    Press(kStep1Tab + 3);
    EXPECT_EQ(editor->GetPage(2), nullptr);
    Press(kStep1Tab + 2);
    EXPECT_EQ(logs[2].created, 2);

    // Leaving keeps the step-4 memo first.
    Press(kStep1Tab + 3);
    Press(kMainMenu);
    // The step-4 page was shown twice, and the first time it was left for another tab. A count of
    // 1 shows that only leaving the editor stores the memo, not a change of tabs.
    EXPECT_EQ(logs[3].memos, 1);
    EXPECT_STREQ(World::Get().Settings().GetCardTitle(), "memo of the page");
    EXPECT_EQ(frame.log, (std::vector<Posted> { { WM_STAGE_SWITCH, STAGE_MAIN_MENU, 0 } }));
}

TEST_F(CardEditorTest, ADoubleClickOnATextOrPhotoOpensStepTwoWithItsRow)
{
    PageLog log;
    SetStepPageFactory(1, [&log] { return std::make_unique<FakePage>(log, "step2_1t"); });
    Open();
    // Rows that are neither text nor photo: a double click on them must not open a page or change
    // the step.
    for (int row : { CARD_ROW_BACKGROUND, CARD_ROW_MASK1, CARD_ROW_FRAME2, CARD_ROW_DRAWING, CARD_ROW_DESIGNFRAME })
        editor->SendMessage(WM_LAYER_DBLCLK, static_cast<WPARAM>(row), 0);
    ProcessPending();
    EXPECT_EQ(log.created, 0);
    EXPECT_EQ(editor->GetCurrentStep(), 0);

    editor->SendMessage(WM_LAYER_DBLCLK, CARD_ROW_EFFECTTEXT1, 0);
    ProcessPending();
    EXPECT_EQ(editor->GetCurrentStep(), 1);
    EXPECT_TRUE(editor->GetButton(kStep1Tab + 1)->IsOn());
    EXPECT_FALSE(editor->GetButton(kStep1Tab)->IsOn());
    editor->SendMessage(WM_LAYER_DBLCLK, CARD_ROW_PHOTO2, 0);
    ProcessPending();
    EXPECT_EQ(log.created, 1);  // the same page gets the second row
    // The row travels as the wParam of WM_PAGE_COMMAND, and the page gets both in the order of the
    // clicks.
    EXPECT_EQ(log.commands, (std::vector<WPARAM> { CARD_ROW_EFFECTTEXT1, CARD_ROW_PHOTO2 }));
}

TEST_F(CardEditorTest, LeavingAnUnchangedCardAsksNothing)
{
    Open();
    // Made after Open, so the wait box of the load is not part of what it sees.
    ModalAnswers modals;
    Press(kQuit);
    EXPECT_TRUE(modals.seen.empty());
    EXPECT_EQ(frame.log, (std::vector<Posted> { { WM_STAGE_SWITCH, STAGE_QUIT, 0 } }));
}

// Leaving a changed new card: each answer of question 17.
struct LeaveCase {
    // The code of the pressed button of question 17: 1 stays in the editor, 5 leaves without
    // saving, 3 saves and then leaves.
    int answer;
    bool failingSave;
    bool leaves;
    int files;
    // The boxes expected, in the order they come up.
    std::vector<std::string> boxes;
};

TEST_F(CardEditorTest, LeavingAChangedNewCardDoesWhatTheAnswerSays)
{
    // Answer 3 appears twice: with a working save it adds question 2 and one file; with failing
    // writes it adds errors 24 and 22, no file is left, and the editor stays open.
    const LeaveCase cases[] = {
        { 1, false, false, 0, { "question 17" } },
        { 5, false, true, 0, { "question 17" } },
        { 3, false, true, 1, { "question 17", "question 2" } },
        { 3, true, false, 0, { "question 17", "error 24", "error 22" } },
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer " << c.answer << (c.failingSave ? " failing" : ""));
        folder = World::Get().FreshSaveFolder("leave");
        // The frame outlives the single case, so what the case before posted has to go.
        frame.log.clear();
        Open();
        Modify();
        if (c.failingSave)
            SetSavedCardWriteFailureForTesting([](std::uint64_t) { return true; });
        // One answer is enough even when question 2 or the errors follow; the boxes after the end
        // of the list are still closed and noted in seen.
        ModalAnswers modals({ ModalAnswers::Answer(c.answer) });
        Press(kMainMenu);
        SetSavedCardWriteFailureForTesting({});
        EXPECT_EQ(modals.seen, c.boxes);
        EXPECT_EQ(frame.log.size(), c.leaves ? 1u : 0u);
        EXPECT_EQ(CountCardFiles(folder), c.files);
        if (!c.leaves) {
            // After a cancel or a failed save the edit must still be there and still count as
            // unsaved, or the next attempt to leave would drop it without asking.
            EXPECT_TRUE(editor->GetDocument().IsModified());
            EXPECT_EQ(EffectText(), "Changed on the card");
        }
    }
}

TEST_F(CardEditorTest, LeavingAChangedSavedCardReplacesOrAddsAFile)
{
    struct SavedCase {
        int answer;
        int files;
        bool originalKept;
    };
    // The folder starts with one card. Answer 7 replaces it, so one file remains under a new name
    // and the original path is gone; 4 adds a file, giving 1 + 1 = 2; 5 saves nothing.
    for (const SavedCase& c : { SavedCase { 7, 1, false }, SavedCase { 4, 2, true }, SavedCase { 5, 1, true } }) {
        SCOPED_TRACE(testing::Message() << "answer " << c.answer);
        folder = World::Get().FreshSaveFolder("saved");
        frame.log.clear();
        const std::string original = OpenSavedCard();
        EXPECT_FALSE(editor->IsFromTemplate());
        EXPECT_EQ(EffectText(), "Happy Birthday!");
        Modify();
        ModalAnswers modals({ ModalAnswers::Answer(c.answer) });
        Press(kQuit);
        EXPECT_EQ(modals.seen[0], "question 20");
        EXPECT_EQ(frame.log, (std::vector<Posted> { { WM_STAGE_SWITCH, STAGE_QUIT, 0 } }));
        EXPECT_EQ(CountCardFiles(folder), c.files);
        EXPECT_EQ(fs::exists(original), c.originalKept);
    }
}

TEST_F(CardEditorTest, AfterItsFirstSaveANewCardIsSavedOverItsOwnFile)
{
    Open();
    Modify("First version");
    {
        // The braces end this set of answers before the next one is made for the second save.
        ModalAnswers modals({ ModalAnswers::Answer(0), ModalAnswers::Answer(0) });
        Notify(NOTIFY_SAVE_REQUEST);
        // A card without a file of its own brings up question 9; once it has one, as below,
        // question 16 comes instead.
        EXPECT_EQ(modals.seen, (std::vector<std::string> { "question 9", "question 2" }));
    }
    EXPECT_EQ(CountCardFiles(folder), 1);
    EXPECT_FALSE(editor->IsFromTemplate());
    // Copied, because the next save changes the path in the settings.
    const std::string first = World::Get().Settings().GetSavedCardPath();
    EXPECT_TRUE(fs::exists(first));
    EXPECT_EQ(World::Get().Settings().GetSavedCardOrientation(), 0);

    Modify("Second version");
    {
        ModalAnswers modals({ ModalAnswers::Answer(3), ModalAnswers::Answer(0) });
        Notify(NOTIFY_SAVE_REQUEST);
        EXPECT_EQ(modals.seen, (std::vector<std::string> { "question 16", "question 2" }));
    }
    EXPECT_EQ(CountCardFiles(folder), 1);
    const std::string second = World::Get().Settings().GetSavedCardPath();
    EXPECT_TRUE(fs::exists(second));
    // Replacing does not write into the old file: the card gets a file with a new name and the old
    // one is removed, so the count stays 1 while the path changes.
    EXPECT_NE(second, first);
    EXPECT_FALSE(fs::exists(first));

    // Start over without saving reloads what was saved last.
    Modify("Never saved");
    ModalAnswers modals({ ModalAnswers::Answer(5) });
    Press(kStartOver);
    EXPECT_EQ(modals.seen, (std::vector<std::string> { "question 19" }));
    // This one wait box is the reload.
    EXPECT_EQ(modals.waits, 1);
    EXPECT_EQ(EffectText(), "Second version");
    EXPECT_TRUE(editor->GetDocument().CameFromSavedCard());
    EXPECT_FALSE(editor->GetDocument().IsModified());
    EXPECT_EQ(editor->GetCurrentStep(), 0);
    EXPECT_NE(editor->GetPage(0), nullptr);
}

// Reads the whole file unchanged; a file that cannot be opened gives an empty string.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Starting over with each answer: a save made first is kept, and the card
// starts over from its template or from its own file as it was.
TEST_F(CardEditorTest, StartingOverReturnsToWhereTheCardCameFrom)
{
    struct Case {
        bool saved;
        std::vector<int> answers;
        std::vector<std::string> boxes;
        int files;
    };
    // Read { 3, 4, 0 } as: save first at question 19, as a new file at question 16, then close
    // question 2. With the original that makes two files. A 1 as the last answer cancels, even at
    // the second box, as in { 3, 1 }.
    const Case cases[] = {
        { false, { 3, 0 }, { "question 19", "question 2" }, 1 },
        { false, { 5 }, { "question 19" }, 0 },
        { false, { 1 }, { "question 19" }, 0 },
        { true, { 3, 4, 0 }, { "question 19", "question 16", "question 2" }, 2 },
        { true, { 3, 1 }, { "question 19", "question 16" }, 1 },
        { true, { 5 }, { "question 19" }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.saved ? "saved card" : "new card") << ", answers " << c.answers[0]
                                        << (c.answers.size() > 1 ? " " + std::to_string(c.answers[1]) : ""));
        folder = World::Get().FreshSaveFolder("restart");
        // The comma runs Open first and then yields an empty path, since a new card has no file.
        const std::string original = c.saved ? OpenSavedCard() : (Open(), std::string());
        const std::string before = c.saved ? Bytes(original) : std::string();
        Modify("Edited before the restart");
        std::vector<ModalAnswers::Step> steps;
        for (int a : c.answers)
            steps.push_back(ModalAnswers::Answer(a));
        ModalAnswers modals(std::move(steps));
        Press(kStartOver);
        EXPECT_EQ(modals.seen, c.boxes);
        EXPECT_EQ(CountCardFiles(folder), c.files);
        // A cancel is told by the last answer alone, which works for both { 1 } and { 3, 1 }.
        const bool cancelled = c.answers.back() == 1;
        EXPECT_EQ(EffectText(), cancelled ? "Edited before the restart" : "Happy Birthday!");
        EXPECT_EQ(editor->GetDocument().IsModified() != 0, cancelled);
        // A new card is from its template again even when it was saved on the way: the restart
        // goes back to the start, not to the file just written.
        EXPECT_EQ(editor->IsFromTemplate(), !c.saved);
        if (c.saved) {
            // With answer 4 a second file was written, yet the settings must point at the original
            // again, as that is what was reloaded.
            EXPECT_EQ(World::Get().Settings().GetSavedCardPath(), original);
            EXPECT_EQ(Bytes(original), before);  // its own file as it was
        }
        // The file written first holds the edits.
        if (c.answers[0] == 3 && !cancelled) {
            // Takes the card file that is not the original. For a new card the original is an
            // empty string, so the one file there is matches.
            std::string written;
            for (const auto& e : fs::directory_iterator(folder))
                if (e.path().string() != original && (e.path().extension() == ".DAT" || e.path().extension() == ".dat"))
                    written = e.path().string();
            ASSERT_FALSE(written.empty());
            World::Get().Settings().SetSavedCardPath(written.c_str());
            // Reads the written file back through a new editor, which proves that the edits
            // reached the disk.
            Open(0);
            EXPECT_EQ(EffectText(), "Edited before the restart");
        }
    }
}

TEST_F(CardEditorTest, StartingOverAfterAReplacingSaveReloadsTheNewFile)
{
    const std::string original = OpenSavedCard();
    Modify("Kept by the restart");
    ModalAnswers modals({ ModalAnswers::Answer(3), ModalAnswers::Answer(3), ModalAnswers::Answer(0) });
    Press(kStartOver);
    EXPECT_EQ(modals.seen, (std::vector<std::string> { "question 19", "question 16", "question 2" }));
    EXPECT_FALSE(fs::exists(original));
    EXPECT_EQ(CountCardFiles(folder), 1);
    // Unlike after a save as a new file, the edits survive the restart: the original is gone, and
    // the file that replaced it is the one reloaded.
    EXPECT_EQ(EffectText(), "Kept by the restart");
    EXPECT_FALSE(editor->GetDocument().IsModified());
}

TEST_F(CardEditorTest, AFailedSaveStopsTheStartOver)
{
    Open();
    Modify();
    // Returning true for each call makes every write of the save fail.
    SetSavedCardWriteFailureForTesting([](std::uint64_t) { return true; });
    ModalAnswers modals({ ModalAnswers::Answer(3) });
    Press(kStartOver);
    SetSavedCardWriteFailureForTesting({});
    EXPECT_EQ(modals.seen, (std::vector<std::string> { "question 19", "error 24", "error 22" }));
    EXPECT_EQ(modals.waits, 1);  // the save only: no reload
    EXPECT_EQ(EffectText(), "Changed on the card");
    EXPECT_TRUE(editor->GetDocument().IsModified());
    EXPECT_TRUE(editor->IsFromTemplate());
}

TEST_F(CardEditorTest, AFullSaveFolderRefusesANewFileButReplacingStillWorks)
{
    const std::string original = OpenSavedCard();
    // Reports the limit whatever the folder holds, so the refusal can be tested with a single card
    // file.
    World::Get().Settings().SetSavedCardCounter(
        [](const std::vector<std::string>&) { return CCardEditorScreen::kMaxSavedCards; });
    Modify();
    {
        ModalAnswers modals({ ModalAnswers::Answer(4) });
        Notify(NOTIFY_SAVE_REQUEST);
        EXPECT_EQ(modals.seen, (std::vector<std::string> { "question 16", "error 19" }));
    }
    EXPECT_EQ(CountCardFiles(folder), 1);
    EXPECT_TRUE(fs::exists(original));
    {
        // The counter still says full; replacing is allowed because it does not raise the number
        // of cards.
        ModalAnswers modals({ ModalAnswers::Answer(3), ModalAnswers::Answer(0) });
        Notify(NOTIFY_SAVE_REQUEST);
        EXPECT_EQ(modals.seen, (std::vector<std::string> { "question 16", "question 2" }));
    }
    EXPECT_EQ(CountCardFiles(folder), 1);
    EXPECT_FALSE(fs::exists(original));
}

TEST_F(CardEditorTest, ASavedCardThatCannotBeReadGoesBackToTheSavedCards)
{
    struct Case {
        const char* name;
        bool written;  // false: no file at all
        const char* error;
    };
    // The first name has no file behind it and gives error 11; the second is a file without a
    // card's magic and gives error 8.
    for (const Case& c : { Case { "Card20250101000000.DAT", false, "error 11" },
                           Case { "Card20250101000001.DAT", true, "error 8" } }) {
        SCOPED_TRACE(c.name);
        frame.log.clear();
        const std::string path = folder + c.name;
        if (c.written)
            std::ofstream(path) << std::string(400, 'x');  // no card's magic
        World::Get().Settings().SetSavedCardPath(path.c_str());
        ModalAnswers modals;
        Open(0);
        EXPECT_EQ(modals.seen, (std::vector<std::string> { c.error }));
        // Stops here if nothing was posted, as the next checks read the first entry.
        ASSERT_EQ(frame.log.size(), 1u);
        EXPECT_EQ(frame.log[0].message, static_cast<UINT>(WM_STAGE_SWITCH));
        EXPECT_EQ(frame.log[0].wParam, static_cast<WPARAM>(STAGE_OPEN_SAVED));
        EXPECT_EQ(editor->GetPage(0), nullptr);  // no empty card to work on
    }
}

TEST_F(CardEditorTest, TheFramesCloseRequestAsksAndQuits)
{
    Open();
    Modify();
    // One list serves both requests: the first is cancelled with 1 and must post nothing, the
    // second leaves with 5.
    ModalAnswers modals({ ModalAnswers::Answer(1), ModalAnswers::Answer(5) });
    editor->PostMessage(WM_PAGE_COMMAND, PAGE_CMD_CLOSE_REQUEST, 0);
    ProcessPending();
    EXPECT_TRUE(frame.log.empty());
    editor->PostMessage(WM_PAGE_COMMAND, PAGE_CMD_CLOSE_REQUEST, 0);
    ProcessPending();
    EXPECT_EQ(modals.seen, (std::vector<std::string> { "question 17", "question 17" }));
    EXPECT_EQ(frame.log, (std::vector<Posted> { { WM_STAGE_SWITCH, STAGE_QUIT, 0 } }));
}

}  // namespace

namespace {

using namespace screens_test;
using namespace card_editor_layout;

// A box over the editor blocks it: its buttons take no click meanwhile.
TEST_F(CardEditorTest, AQuestionOverTheEditorBlocksItsButtons)
{
    Open();
    Modify();
    bool blocked = false;
    // This step runs while the question is up, so it sees the editor in its blocked state. It has
    // to answer the question at the end, or the box would stay open.
    ModalAnswers modals({ [&](CDialog* question) {
        blocked = !editor->IsWindowEnabled();
        framework_test::MouseClick(*editor->GetButton(kMainMenu));
        framework_test::MouseClick(*editor->GetButton(kQuit));
        ProcessPending();
        ModalAnswers::Answer(1)(question);
    } });
    Notify(NOTIFY_SAVE_REQUEST);
    EXPECT_TRUE(blocked);
    // Had one of the two clicks got through, question 17 would be in this list or a stage switch
    // in the frame's log.
    EXPECT_EQ(modals.seen, (std::vector<std::string> { "question 9" }));
    EXPECT_TRUE(frame.log.empty());
    // Afterwards the buttons work again.
    ModalAnswers leave({ ModalAnswers::Answer(5) });
    // The same click that did nothing under the box now brings up question 17.
    framework_test::MouseClick(*editor->GetButton(kMainMenu));
    ProcessPending();
    EXPECT_EQ(leave.seen, (std::vector<std::string> { "question 17" }));
    EXPECT_EQ(frame.log, (std::vector<Posted> { { WM_STAGE_SWITCH, STAGE_MAIN_MENU, 0 } }));
}

}  // namespace

namespace {

using namespace screens_test;
using namespace card_editor_layout;

// HOME and the data folders the per-user save folder is found from, for one test.
class UserFolders {
public:
    // Points all three variables below the given home for the life of the object. The two XDG
    // folders are set as well, because a value from the user's own environment would otherwise win
    // over HOME.
    explicit UserFolders(const std::string& home)
    {
        for (const char* name : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME" }) {
            const char* value = std::getenv(name);
            // Copied before anything is set, since a later setenv may invalidate the pointer. An
            // empty optional stands for a variable that was not set, which differs from one set to
            // an empty text.
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    }
    ~UserFolders()
    {
        // Puts back the old values, and removes the variables that did not exist before.
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(CardEditorTest, AMissingSaveFolderIsSaidOnceAndCardsGoToTheUsersFolder)
{
    // The process id keeps test programs running side by side out of each other's folder.
    const std::string home = World::Get().root + "home-" + std::to_string(getpid()) + "/";
    UserFolders user(home);
    // The folder "gone/" was never made, so the settings answer with the user's own folder
    // instead.
    World::Get().Settings().SetSavePath((folder + "gone/").c_str());
    const std::string fallback = World::Get().Settings().GetSavePath();
    EXPECT_EQ(fallback, home + "Documents/Tessera/");
    Open();
    // The first save must tell of the other folder with error 28, the second must not.
    for (int save = 0; save < 2; ++save) {
        Modify(save == 0 ? "first" : "second");
        std::string detail;
        // A new card: question 9, save; then a saved one: question 16, replace its file.
        ModalAnswers modals({ ModalAnswers::Answer(save == 0 ? 0 : 3), [&](CDialog* box) {
                                 // This step gets error 28 in the first round and question 2 in
                                 // the second, so the cast is null for the question and the detail
                                 // stays empty.
                                 if (auto* error = dynamic_cast<CErrorDialog*>(box))
                                     detail = error->GetDetail();
                                 ModalAnswers::Acknowledge()(box);
                                 ModalAnswers::Answer(0)(box);  // question 2 when no notice came
                             } });
        Notify(NOTIFY_SAVE_REQUEST);
        if (save == 0) {
            EXPECT_EQ(modals.seen, (std::vector<std::string> { "question 9", "error 28", "question 2" }));
            EXPECT_EQ(detail, fallback);
        } else {
            EXPECT_EQ(modals.seen, (std::vector<std::string> { "question 16", "question 2" }));
        }
    }
    // Both saves went to the user's folder, and the second replaced the file of the first, which
    // leaves one.
    EXPECT_EQ(CountCardFiles(fallback), 1);
    fs::remove_all(home);
}

TEST_F(CardEditorTest, WithNoFolderToTakeTheCardTheSaveFailsAndWritesNothing)
{
    // Folders below a plain file cannot be made, not even by the superuser.
    const std::string blocker = World::Get().root + "blocker-" + std::to_string(getpid());
    // The temporary stream is closed at the end of this statement, so the file is on disk before
    // the paths below it are used.
    std::ofstream(blocker) << "a file, not a folder";
    // The home lies below the plain file too, so the fallback folder cannot be made either.
    UserFolders user(blocker + "/home");
    World::Get().Settings().SetSavePath((blocker + "/cards/").c_str());
    // With no fallback to offer, the settings give back the path as it was set.
    EXPECT_EQ(std::string(World::Get().Settings().GetSavePath()), blocker + "/cards/");
    Open();
    Modify();
    {
        ModalAnswers modals({ ModalAnswers::Answer(0) });
        Notify(NOTIFY_SAVE_REQUEST);
        // The same two errors as when the writes themselves fail.
        EXPECT_EQ(modals.seen, (std::vector<std::string> { "question 9", "error 24", "error 22" }));
    }
    EXPECT_TRUE(editor->GetDocument().IsModified());
    EXPECT_TRUE(editor->IsFromTemplate());
    // The card must not have been put into the temporary folder as a last resort either.
    EXPECT_EQ(CountCardFiles(GetTempFolder()), 0);
    fs::remove(blocker);
}

}  // namespace
