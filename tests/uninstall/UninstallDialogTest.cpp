/*
 * Answers the uninstall question without a person: a modal hook is handed the dialog and sends
 * mouse or key events to its real widgets, while a message box hook records the closing report.
 * The first fixture lays out a small installation with its list; its tests compare the dialog's
 * result, the boxes and what is left on disk. The second fixture adds the way in through
 * CUninstallApp, to check how a command line becomes the path asked about. Both hooks are global
 * and have to be cleared after use.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "Sandbox.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/App.h"
#include "platform/system/Paths.h"
#include "uninstall/UninstallApp.h"
#include "uninstall/UninstallDialog.h"

namespace {

// Creates the application at the first call and hands out the same one afterwards, as Qt allows
// only one per process. The arguments are static because QApplication keeps referring to argc and
// argv as long as it lives.
QApplication* App()
{
    static int argc = 1;
    static char name[] = "uninstall_tests";
    static char* argv[] = { name, nullptr };
    static QApplication* app = CreateQtApplication(argc, argv);
    return app;
}

QPushButton* Button(CDialog* dialog, const char* text)
{
    // Compares the whole text, so a caption with a mnemonic such as "&Yes" would not be found.
    for (QPushButton* b : dialog->GetSafeWidget()->findChildren<QPushButton*>())
        if (b->text() == QLatin1String(text))
            return b;
    return nullptr;
}

// Sends a press and a release at the widget's centre, since a button counts a click only if it is
// released inside. sendEvent delivers at once, so the button's reaction has run by the time this
// returns.
void Click(QWidget* w)
{
    const QPoint p = w->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The last but one argument lists the buttons still held: the left one during the press, none
    // after the release.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
}

// Qt passes a key event that a widget ignores on to its parent. That is how an Escape sent to a
// button can reach the dialog.
void Key(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
}

class UninstallDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before any dialog is made, as widgets need an application object.
        App();
        setenv("TESSERA_REGISTRY_FILE", box.Path("registry.ini").c_str(), 1);
        box.WriteFile("inst/uninstall", "program");
        box.WriteFile("inst/card", "program");
        // Stands in no list, so it has to survive even a full removal.
        box.WriteFile("inst/kept.txt");
        // Only the parent "inst/Data" is listed below; Screen has to disappear along with it.
        box.MakeFolder("inst/Data/Screen");
        box.WriteList("inst/Uninstall.ini", { box.Path("inst/card"), box.Path("inst/uninstall") },
                      { box.Path("inst/Data") });
        SetMessageBoxHookForTesting([this](const MessageBoxCall& call) {
            boxes.push_back(call);
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHookForTesting({});
        // Some tests set this hook themselves and leave it set; one of those hooks refers to a
        // local variable of its test.
        CDialog::SetModalHookForTesting({});
        unsetenv("TESSERA_REGISTRY_FILE");
    }

    // Runs the dialog on the installed uninstaller's path and answers it.
    int Answer(const std::string& argument, std::function<void(CDialog*)> answer)
    {
        CDialog::SetModalHookForTesting([answer](CDialog* d) { answer(d); });
        CUninstallDialog dialog;
        const int result = dialog.RunWithArgument(argument.c_str());
        CDialog::SetModalHookForTesting({});
        return result;
    }

    // Looks at the listed paths and at the list itself, which are the things a "Yes" would remove.
    bool Untouched() const
    {
        return box.Exists("inst/uninstall") && box.Exists("inst/card") && box.Exists("inst/Data/Screen") &&
               box.Exists("inst/Uninstall.ini");
    }

    Sandbox box;
    std::vector<MessageBoxCall> boxes;
};

TEST_F(UninstallDialogTest, YesRemovesTheListedInstallationAndReports)
{
    const int result = Answer(box.Path("inst/uninstall"), [](CDialog* d) { Click(Button(d, "Yes")); });
    // The codes run against their names: "Yes" ends with IDCANCEL, while the ways of saying no end
    // with IDOK.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(box.Exists("inst/uninstall"));
    EXPECT_FALSE(box.Exists("inst/card"));
    EXPECT_FALSE(box.Exists("inst/Data"));
    EXPECT_FALSE(box.Exists("inst/Uninstall.ini"));
    EXPECT_TRUE(box.Exists("inst/kept.txt"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Uninstall completed.");
    EXPECT_EQ(boxes[0].caption, "Uninstall");
    EXPECT_EQ(boxes[0].type, MB_OK);
}

TEST_F(UninstallDialogTest, EveryWayOfSayingNoLeavesEverything)
{
    struct Way {
        const char* what;
        std::function<void(CDialog*)> answer;
    };
    const std::vector<Way> ways = {
        { "No clicked", [](CDialog* d) { Click(Button(d, "No")); } },
        { "Enter on No", [](CDialog* d) { Key(Button(d, "No"), Qt::Key_Return); } },
        { "Escape", [](CDialog* d) { Key(Button(d, "No"), Qt::Key_Escape); } },
        { "close box", [](CDialog* d) { d->GetSafeWidget()->close(); } },
    };
    // One installation serves all rounds, because none of them may change it.
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // Passes the path in quotes, unlike the "Yes" test, so the quoted form goes through the
        // whole dialog as well.
        EXPECT_EQ(Answer("\"" + box.Path("inst/uninstall") + "\"", way.answer), IDOK);
        EXPECT_TRUE(Untouched());
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(UninstallDialogTest, QuotesAreDroppedAndLongArgumentsRefused)
{
    struct Case {
        std::string argument;
        std::string kept;
    };
    // A leading quote is dropped even without a closing one, as the third row shows. In the fourth
    // row a blank follows the quote, which is then not the last character, so both stay. The blank
    // in "my card" does not end the path.
    const std::vector<Case> cases = {
        { "\"/opt/card/uninstall\"", "/opt/card/uninstall" },
        { "/opt/card/uninstall", "/opt/card/uninstall" },
        { "\"/opt/my card/uninstall", "/opt/my card/uninstall" },
        { "/opt/card/uninstall\" ", "/opt/card/uninstall\" " },
    };
    for (const Case& c : cases) {
        // Ends the dialog without pressing a button, so nothing is removed and only the stored
        // argument matters.
        CDialog::SetModalHookForTesting([](CDialog* d) { d->EndDialog(IDOK); });
        CUninstallDialog dialog;
        dialog.RunWithArgument(c.argument.c_str());
        EXPECT_EQ(std::string(dialog.GetArgument()), c.kept);
    }

    bool shown = false;
    CDialog::SetModalHookForTesting([&](CDialog* d) {
        shown = true;
        d->EndDialog(IDOK);
    });
    CUninstallDialog dialog;
    // The slash and 1023 letters make 1024 characters. Such an argument is refused with -1 before
    // the dialog appears, not cut to a shorter path that could name something else.
    EXPECT_EQ(dialog.RunWithArgument(("/" + std::string(1023, 'a')).c_str()), -1);
    EXPECT_FALSE(shown);
}

TEST_F(UninstallDialogTest, WithoutAListYesReportsTheLongerMessage)
{
    box.MakeFolder("elsewhere");
    box.WriteFile("elsewhere/data.txt");
    // No file "elsewhere/uninstall" exists; the path only tells the dialog which folder is meant.
    EXPECT_EQ(Answer(box.Path("elsewhere/uninstall"), [](CDialog* d) { Click(Button(d, "Yes")); }), IDCANCEL);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Uninstall completed.\nSome files and folders could not be removed.");
    EXPECT_TRUE(box.Exists("elsewhere/data.txt"));
    // The installation beside it does have a list, which must not be picked up for another folder.
    EXPECT_TRUE(Untouched());
}

TEST_F(UninstallDialogTest, AsksAboutTheProductWithNoAsTheDefault)
{
    std::string title;
    QStringList texts;
    bool noIsDefault = false;
    bool yesLeftOfNo = false;
    bool iconSet = false;
    // Collects everything while the dialog exists; the checks follow once it has ended.
    Answer(box.Path("inst/uninstall"), [&](CDialog* d) {
        QWidget* w = d->GetSafeWidget();
        title = d->GetWindowText();
        for (QLabel* l : w->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                texts << l->text();
        QPushButton* no = Button(d, "No");
        QPushButton* yes = Button(d, "Yes");
        // The default button is the one Enter presses, so an absent-minded Enter must not remove
        // anything.
        noIsDefault = no->isDefault() && !yes->isDefault();
        // "Yes" has to end before "No" begins, both have to be the same size, and "No" must lie
        // fully inside the dialog.
        yesLeftOfNo = yes->geometry().right() < no->geometry().left() && yes->size() == no->size() &&
                      w->rect().contains(no->geometry());
        iconSet = !w->windowIcon().isNull();
        d->EndDialog(IDOK);
    });
    EXPECT_EQ(title, "Uninstall");
    EXPECT_TRUE(texts.contains("Are you sure you want to remove this application?"));
    EXPECT_TRUE(texts.contains("VELIN Print Pathmaker Foliant"));
    EXPECT_TRUE(noIsDefault);
    EXPECT_TRUE(yesLeftOfNo);
    EXPECT_TRUE(iconSet);
}

TEST(UninstallTemporaryCopy, OnlyTheTemporaryCopyRemovesItself)
{
    Sandbox box;
    box.WriteFile("tessera-abc123/~UnXYZ.tmp", "copy");
    box.WriteFile("inst/uninstall", "installed");

    // This setting is static and outlasts any dialog object, so it is emptied again below.
    CUninstallDialog::SetModuleFileNameForTesting(box.Path("inst/uninstall"));
    CUninstallDialog::RemoveTemporaryCopy();
    // The call ran for the installed program, whose name and folder are not those of a temporary
    // copy, and must have done nothing.
    EXPECT_TRUE(box.Exists("inst/uninstall"));

    CUninstallDialog::SetModuleFileNameForTesting(box.Path("tessera-abc123/~UnXYZ.tmp"));
    CUninstallDialog::RemoveTemporaryCopy();
    CUninstallDialog::SetModuleFileNameForTesting({});
    EXPECT_FALSE(box.Exists("tessera-abc123/~UnXYZ.tmp"));
    // The folder held only the copy and goes with it.
    EXPECT_FALSE(box.Exists("tessera-abc123"));
}

}  // namespace

namespace {

class UninstallProgram : public UninstallDialogTest {
protected:
    void TearDown() override
    {
        CUninstallDialog::SetModuleFileNameForTesting({});
        // This override replaces the base version, which must still run: it clears the hooks that
        // point into this fixture.
        UninstallDialogTest::TearDown();
    }
    // Runs the program's start with these arguments; returns the argument the
    // dialog was asked with, or "<no dialog>".
    std::string Start(std::vector<std::string> args, const char* answer)
    {
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so args must neither change nor go away
        // while the app uses them.
        for (std::string& a : args)
            argv.push_back(a.data());
        // Ends the array with a null pointer as main's argv does; the count passed below leaves it
        // out.
        argv.push_back(nullptr);
        std::string asked = "<no dialog>";
        bool mainWindow = false;
        CDialog::SetModalHookForTesting([&](CDialog* d) {
            // The cast holds only as long as the app opens no modal dialog of another class.
            asked = static_cast<CUninstallDialog*>(d)->GetArgument();
            // Noted while the dialog is up, because the main window is expected to be null again
            // once InitInstance returns.
            mainWindow = CWinApp::Current()->m_pMainWnd == d;
            Click(Button(d, answer));
        });
        CUninstallApp app;
        app.SetCommandLine(static_cast<int>(args.size()), argv.data());
        // False tells the framework not to enter a message loop; the whole run, question included,
        // happens inside this call.
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(app.m_pMainWnd, nullptr);
        EXPECT_TRUE(mainWindow || asked == "<no dialog>");
        CDialog::SetModalHookForTesting({});
        return asked;
    }
};

TEST_F(UninstallProgram, WithAnArgumentItAsksAboutThatInstallation)
{
    EXPECT_EQ(Start({ "~Un1234.tmp", "\"" + box.Path("inst/uninstall") + "\"" }, "Yes"), box.Path("inst/uninstall"));
    EXPECT_FALSE(box.Exists("inst/card"));
    EXPECT_TRUE(box.Exists("inst/kept.txt"));
}

TEST_F(UninstallProgram, ArgumentsSplitAtBlanksAreOnePath)
{
    // The pieces are joined with one blank each. "No" is the answer, so the path need not exist.
    EXPECT_EQ(Start({ "~Un1234.tmp", "/opt/my", "card/uninstall" }, "No"), "/opt/my card/uninstall");
}

TEST_F(UninstallProgram, WithoutACopyThatCanRunTheProgramAsksItself)
{
    // The installed program cannot be run from its copy (here: it is no program).
    CUninstallDialog::SetModuleFileNameForTesting(box.Path("inst/uninstall"));
    // With only its own name on the command line the program tries to hand over to a copy. That
    // fails here, so it asks in its own process, about its own path.
    EXPECT_EQ(Start({ box.Path("inst/uninstall") }, "No"), box.Path("inst/uninstall"));
    EXPECT_TRUE(Untouched());
    // The copy that could not be started must have been deleted again.
    EXPECT_TRUE(NamesStartingWith(GetTempFolder(), "~Un").empty());
}

}  // namespace
