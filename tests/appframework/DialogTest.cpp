/*
 * Opens the application's modal boxes for real and checks their pictures, placement, buttons and
 * return values. A call that shows a box blocks until the box ends, so the checks sit in steps
 * handed to a ModalScript (or, for the folder browser, in a timer) that must be set up before the
 * call. A step runs while its box is open, compares it with the layout tables or fixed numbers,
 * and usually ends it with a click; the caller then checks the result. The tests share one
 * generated installation on disk, so a test that moves a picture away also puts it back.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "app/DriveDialog.h"
#include "app/FolderBrowser.h"
#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "app/SplashDialog.h"
#include "app/WaitDialog.h"
#include "app/layouts/FrameworkArt.h"
#include "app/layouts/MessageLayout.h"
#include "app/layouts/WaitLayout.h"
#include "platform/dialogs/MessageBox.h"

namespace {

using namespace framework_test;
namespace fs = std::filesystem;

class FrameworkDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EnsureApp();
        install = new ScratchInstall();
        ASSERT_EQ(install->report.failed, 0) << install->report.problems;
    }
    static void TearDownTestSuite()
    {
        // The destructor unbinds the data paths before it drops the settings, and the temporary
        // folder goes with it.
        delete install;
        install = nullptr;
    }
    void SetUp() override
    {
        ResetQuitForTesting();
        // Builds a new settings record from Tessera.ini, so values changed in memory by one test
        // do not reach the next.
        install->Load();
    }
    // The root already ends in a slash, so "Country" follows it directly.
    static std::string Picture(const char* folder, const char* name)
    {
        return install->root + "Country/JP/" + folder + "/" + name + ".dat";
    }

    // Static because the suite set-up runs before a fixture object exists; the tests and Picture
    // reach the same installation through it.
    static ScratchInstall* install;
};
ScratchInstall* FrameworkDialogs::install = nullptr;

// Where the dialog's outer frame was put (the platform may add decorations of its own).
QPoint TopLeft(CWnd* window)
{
    // The widget's position is that of the client area, so taking off the left and top insets for
    // the window's style gives the outer corner.
    const RECT in = FrameInsets(window->GetStyle());
    return window->GetSafeWidget()->pos() - QPoint(in.left, in.top);
}

QSize ClientSize(CWnd* window)
{
    RECT r;
    window->GetClientRect(&r);
    return QSize(r.right, r.bottom);
}

// sendEvent returns after the event has been handled, so both events can live on the stack and the
// press is finished before the release starts.
void PressKey(CWnd* window, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window->GetSafeWidget(), &press);
    QCoreApplication::sendEvent(window->GetSafeWidget(), &release);
}

TEST_F(FrameworkDialogs, QuestionBoxIsCentredAndSizedFromItsPicture)
{
    // 400 x 280 on a 1024 x 768 screen, captioned: the formula's outer size and the
    // placement one caption height above the centre; the client is the picture.
    ModalScript script({ [](CDialog* d) {
        auto* box = dynamic_cast<CMessageDialog*>(d);
        ASSERT_NE(box, nullptr);
        // Centring uses the picture's size, not the outer one: (1024 - 400) / 2 = 312 and (768 -
        // 280) / 2 = 244.
        EXPECT_EQ(box->GetPosition().x, 312);
        EXPECT_EQ(box->GetPosition().y, 244 - GetSystemMetrics(SM_CYCAPTION));
        EXPECT_EQ(TopLeft(box), QPoint(312, 244 - GetSystemMetrics(SM_CYCAPTION)));
        EXPECT_EQ(box->GetDialogSize().cx, 400 + 4 * GetSystemMetrics(SM_CXBORDER));
        EXPECT_EQ(box->GetDialogSize().cy,
                  280 + 4 * GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYCAPTION));
        EXPECT_EQ(ClientSize(box), QSize(400, 280));
        EXPECT_TRUE(box->BackgroundLoaded());
        Click(*box->FindButton(5120));
    } });
    // The result is the clicked button's id less the first button id, so 5120 gives 0.
    EXPECT_EQ(ShowMessage(nullptr, 3), 0);
    // Without this count the checks inside the step could be skipped unnoticed if the box never
    // opened.
    EXPECT_EQ(script.StepsRun(), 1u);
}

TEST_F(FrameworkDialogs, ErrorBoxWithoutCaptionSitsAboveTheCentreToo)
{
    ModalScript script({ [](CDialog* d) {
        auto* box = dynamic_cast<CErrorDialog*>(d);
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->WithCaption());
        // The upward shift by a caption height applies even though this box has no caption.
        EXPECT_EQ(TopLeft(box), QPoint(312, 244 - GetSystemMetrics(SM_CYCAPTION)));
        // Only the borders are added to the 400 x 280 picture, 4 pixels each way; no caption
        // height goes into the 284.
        EXPECT_EQ(box->GetDialogSize().cx, 404);
        EXPECT_EQ(box->GetDialogSize().cy, 284);
        EXPECT_EQ(ClientSize(box), QSize(400, 280));
        Click(box->GetButton());
    } });
    ShowError(nullptr, 12);
    EXPECT_EQ(script.StepsRun(), 1u);
}

TEST_F(FrameworkDialogs, EnterEscapeAndTheCloseBoxLeaveABoxOpen)
{
    ModalScript script({ [](CDialog* d) {
        PressKey(d, Qt::Key_Escape);
        PressKey(d, Qt::Key_Return);
        PressKey(d, Qt::Key_Enter);
        d->GetSafeWidget()->close();
        // Lets queued events run first, so that a close which was merely deferred would show up in
        // the two checks below.
        ProcessPending();
        ASSERT_TRUE(d->IsWindow());
        ASSERT_TRUE(d->GetSafeWidget()->isVisible());
        // The click is what finally ends the box, and the result of 1 (5121 - 5120) shows that
        // none of the earlier attempts supplied the answer.
        Click(*static_cast<CMessageDialog*>(d)->FindButton(5121));
    } });
    EXPECT_EQ(ShowMessage(nullptr, 21), 1);
}

TEST_F(FrameworkDialogs, BoxWithoutOwnerDisablesTheMainWindowWhileItRuns)
{
    CWinApp program;
    RecordingOwner frame;
    // ShowMessage gets no owner below, so the program's main window is the one expected to be
    // disabled.
    program.m_pMainWnd = &frame;
    // Starts as true so that the check after the call fails if the step never runs.
    bool frameEnabledMeanwhile = true;
    ModalScript script({ [&](CDialog* d) {
        // The state has to be read inside the step, because the window is enabled again by the
        // time ShowMessage returns.
        frameEnabledMeanwhile = frame.GetSafeWidget()->isEnabled();
        Click(*static_cast<CMessageDialog*>(d)->FindButton(5120));
    } });
    EXPECT_EQ(ShowMessage(nullptr, 2), 0);
    EXPECT_FALSE(frameEnabledMeanwhile);
    EXPECT_TRUE(frame.GetSafeWidget()->isEnabled());
    // The frame is destroyed before the program object, being declared after it, so the pointer is
    // cleared while both still exist.
    program.m_pMainWnd = nullptr;
}

TEST_F(FrameworkDialogs, EveryQuestionShowsItsPictureAndReturnsEachButtonsValue)
{
    using namespace message_layout;
    for (int n = 0; n < kQuestionCount; ++n) {
        const ButtonLayout& layout = kLayouts[static_cast<size_t>(kQuestions[static_cast<size_t>(n)].layout)];
        // A click ends the box, so each button needs a fresh box and a fresh script; every round
        // checks the whole layout again before clicking its own button.
        for (int k = 0; k < layout.count; ++k) {
            const LayoutButton wanted = layout.buttons[static_cast<size_t>(k)];
            ModalScript script({ [&](CDialog* d) {
                auto* box = dynamic_cast<CMessageDialog*>(d);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->GetPictureFile(), Picture("Message", kQuestions[static_cast<size_t>(n)].picture));
                // The box is registered as the current question only while it is open; after the
                // loops the same call must give null.
                EXPECT_EQ(CurrentQuestion(), box);
                const auto buttons = ButtonsOf(*box);
                // Stops the step on a mismatch, which keeps the indexing below within the list.
                ASSERT_EQ(static_cast<int>(buttons.size()), layout.count) << "question " << n;
                for (int i = 0; i < layout.count; ++i) {
                    // ButtonsOf lists the buttons in creation order, so this also requires them to
                    // be created in the order of the layout table.
                    EXPECT_EQ(buttons[static_cast<size_t>(i)]->GetId(), layout.buttons[static_cast<size_t>(i)].id);
                    EXPECT_EQ(buttons[static_cast<size_t>(i)]->GetSafeWidget()->pos(),
                              QPoint(layout.buttons[static_cast<size_t>(i)].x, kButtonY));
                    EXPECT_EQ(buttons[static_cast<size_t>(i)]->GetFrameSize().cx, 50);
                }
                Click(*box->FindButton(wanted.id));
            } });
            EXPECT_EQ(ShowMessage(nullptr, n), wanted.id - kFirstButtonId) << "question " << n << " button " << k;
            EXPECT_EQ(script.StepsRun(), 1u);
        }
    }
    EXPECT_EQ(CurrentQuestion(), nullptr);
    EXPECT_EQ(ShowMessage(nullptr, 22), 1);  // not a question: the safe answer, nothing shown
}

TEST_F(FrameworkDialogs, QuestionButtonsShowTheirOwnStrips)
{
    // Question 20's leftmost button is cut from the first strip: its label frame.
    ModalScript script({ [](CDialog* d) {
        auto* box = static_cast<CMessageDialog*>(d);
        CPictureButton* left = box->FindButton(5127);
        ASSERT_NE(left, nullptr);
        // Pending paint events must run before the button's backing store is read.
        ProcessPending();
        CDibImage file;
        file.Load(box->GetPictureFile());
        const QImage shown = left->BackingStore();
        // The picture is stored bottom row first with three bytes a pixel. The button's frame
        // begins at column 0, row 281, so its pixel (25, 13) is picture row 294 counted from the
        // top.
        const BYTE* p = file.GetBits() + static_cast<size_t>(file.GetHeight() - 1 - (281 + 13)) * file.GetRowStride() + 3 * 25;
        EXPECT_EQ(shown.pixel(25, 13), qRgb(p[2], p[1], p[0]));
        Click(*left);
    } });
    EXPECT_EQ(ShowMessage(nullptr, 20), 7);
}

TEST_F(FrameworkDialogs, EveryErrorShowsItsPicture)
{
    using namespace message_layout;
    for (int n = 0; n < kErrorCount; ++n) {
        ModalScript script({ [&](CDialog* d) {
            auto* box = dynamic_cast<CErrorDialog*>(d);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->GetNumber(), n);
            // The insert-disc error takes its picture from another folder than the other errors.
            EXPECT_EQ(box->GetPictureFile(),
                      Picture(n == kInsertCdError ? "Minimum" : "Message", kErrors[static_cast<size_t>(n)]));
            EXPECT_TRUE(box->BackgroundLoaded()) << n;
            CPictureButton& ok = box->GetButton();
            EXPECT_EQ(ok.GetId(), 5120);
            // The button has the same id, place and width in every error box, unlike the question
            // boxes, whose buttons come from a table.
            EXPECT_EQ(ok.GetSafeWidget()->pos(), QPoint(165, 215));
            EXPECT_EQ(ok.GetFrameSize().cx, 70);
            Click(ok);
        } });
        ShowError(nullptr, n);
        EXPECT_EQ(script.StepsRun(), 1u) << n;
    }
    ModalScript script({ [](CDialog* d) {
        // The insert-disc call ends up in the same dialog class, as error 25.
        EXPECT_EQ(static_cast<CErrorDialog*>(d)->GetNumber(), 25);
        Click(static_cast<CErrorDialog*>(d)->GetButton());
    } });
    ShowInsertCdError(nullptr);
    EXPECT_EQ(script.StepsRun(), 1u);
}

TEST_F(FrameworkDialogs, UnreadableQuestionPictureGivesALabelledStandIn)
{
    // The file is there (so no disc prompt) but holds no picture.
    const std::string path = Picture("Message", "md2_03");
    // Sets the good picture aside under another name, since later tests read the same folder.
    fs::rename(path, path + ".good");
    {
        // The inner block closes the stream, so the damaged contents are on disk before the box
        // loads them.
        std::ofstream damaged(path, std::ios::binary);
        damaged << "not a picture";
    }
    ModalScript script({ [](CDialog* d) {
        auto* box = static_cast<CMessageDialog*>(d);
        EXPECT_FALSE(box->BackgroundLoaded());
        ProcessPending();
        // The stand-in is the very picture the generator writes: message and labelled buttons.
        CDibImage expected;
        expected.CopyFromQImage(framework_art::QuestionPicture(6));
        // Reads a pixel of the expected picture by its distance from the top, turning the
        // bottom-up row and the blue, green, red byte order into a QRgb.
        auto at = [&](int x, int y) {
            const BYTE* p = expected.GetBits() + static_cast<size_t>(expected.GetHeight() - 1 - y) * expected.GetRowStride() + 3 * x;
            return qRgb(p[2], p[1], p[0]);
        };
        EXPECT_EQ(box->BackingStore().pixel(200, 100), at(200, 100));
        // Button 5121's frame starts at (100, 281) in the picture, so its pixel (10, 13) is
        // compared with (110, 294).
        EXPECT_EQ(box->FindButton(5121)->BackingStore().pixel(10, 13), at(100 + 10, 281 + 13));
        Click(*box->FindButton(5121));
    } });
    EXPECT_EQ(ShowMessage(nullptr, 6), 1);
    // Renaming onto the damaged file replaces it, which restores the shared installation.
    fs::rename(path + ".good", path);
}

// A job that reports progress and checks what the box shows meanwhile.
struct JobRecord {
    std::vector<unsigned int> cells;
    std::vector<bool> cellDrawn;  // cell 1 after the first check, then cell 9 ...
    int result { 0 };
};

// Samples one point, 6 pixels right of and 10 below the corner of cell i, counting from 0;
// anything but white counts as drawn.
bool CellDrawn(CWnd* dialog, int i)
{
    const QImage& shown = dialog->BackingStore();
    const QRgb p = shown.pixel(wait_layout::kFirstCellAt.x + wait_layout::kCellStep * i + 6,
                               wait_layout::kFirstCellAt.y + 10);
    return p != qRgb(255, 255, 255);
}

// Runs inside the wait box's modal loop. SendMessage returns after the box has handled the
// message, so the cell count can be read straight away without pumping events.
int ProgressJob(CWnd* dialog, void* data)
{
    auto* record = static_cast<JobRecord*>(data);
    auto* wait = static_cast<CWaitDialog*>(dialog);
    record->cells.push_back(wait->GetCellsShown());
    record->cellDrawn.push_back(CellDrawn(dialog, 1));
    record->cellDrawn.push_back(CellDrawn(dialog, 2));
    // One cell stands for 5 percent, rounded down: 5, 7 and 9 all give 1 cell, and 100 gives 20.
    // The count is not capped, so 250 gives 50.
    for (WPARAM percent : { 0u, 5u, 7u, 9u, 50u, 100u, 250u }) {
        dialog->SendMessage(WM_WAIT_PROGRESS, percent, 0);
        record->cells.push_back(wait->GetCellsShown());
    }
    record->cellDrawn.push_back(CellDrawn(dialog, 19));
    dialog->SendMessage(WM_WAIT_PROGRESS, 10, 0);  // back: the earlier cells stay until a repaint
    record->cells.push_back(wait->GetCellsShown());
    record->cellDrawn.push_back(CellDrawn(dialog, 9));
    // As a WPARAM the negative value becomes a huge unsigned one, yet the box must report 0 cells.
    dialog->SendMessage(WM_WAIT_PROGRESS, static_cast<WPARAM>(-3), 0);
    record->cells.push_back(wait->GetCellsShown());
    return record->result;
}

TEST_F(FrameworkDialogs, WaitBoxShowsProgressAndReturnsTheJobsResult)
{
    // Zero and negative results must come out of DoModal unchanged too.
    for (int result : { 1, 0, -1, -3 }) {
        JobRecord record;
        record.result = result;
        CWaitDialog box(nullptr, &ProgressJob, &record);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(box.DoModal(), result);
        EXPECT_GE(clock.elapsed(), 90);  // the job starts 100 ms after the box opens
        // The leading 2 is the count before any progress message; the final 2 and 0 follow the
        // messages of 10 and -3.
        EXPECT_EQ(record.cells, (std::vector<unsigned int> { 2, 0, 1, 1, 1, 10, 20, 50, 2, 0 }));
        // In order these are cells 1, 2, 19 and 9. Cell 9 is still drawn although the count has
        // dropped back to 2.
        EXPECT_EQ(record.cellDrawn, (std::vector<bool> { true, false, true, true }));
    }
}

TEST_F(FrameworkDialogs, SplashClosesByItselfEvenWithoutItsPicture)
{
    const std::string path = Picture("Screen", "j6logo");
    fs::rename(path, path + ".away");
    // The logo's path is tested, so its absence brings the disc prompt: point it at
    // the installation folder once the file is back.
    ModalScript script({
        [&](CDialog* d) {
            EXPECT_EQ(dynamic_cast<CErrorDialog*>(d)->GetNumber(), 25);
            Click(static_cast<CErrorDialog*>(d)->GetButton());
        },
        [&](CDialog* d) {
            fs::rename(path + ".away", path);
            auto* drive = dynamic_cast<CDriveDialog*>(d);
            ASSERT_NE(drive, nullptr);
            drive->ChoosePlaceForTesting(static_cast<int>(drive->Places().size()) - 1);  // the installation folder
            Click(*ButtonWithId(*drive, 5120));
        },
    });
    QElapsedTimer clock;
    clock.start();
    // The constructor itself runs the disc prompt and the drive dialog, so the script has to exist
    // by now and both steps are used up before DoModal.
    CSplashDialog logo(nullptr, true);
    EXPECT_EQ(script.StepsRun(), 2u);
    EXPECT_EQ(logo.DoModal(), IDOK);
    // The clock started before the constructor, so this lower bound covers the two prompts as well
    // as the logo.
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_TRUE(logo.BackgroundLoaded());
}

TEST_F(FrameworkDialogs, SplashWithAMissingPictureIsBlackAndStillCloses)
{
    CScreenDialog* seen = nullptr;
    // The step notes the dialog without closing it; the timer set in CreateControls has to do
    // that.
    ModalScript script({ [&](CDialog* d) { seen = static_cast<CScreenDialog*>(d); } });
    struct MissingLogo : CScreenDialog {
        MissingLogo()
            : CScreenDialog(IDD_SCREEN_NOCAPTION, nullptr, "/nonexistent/j6logo.dat", MakeRect(0, 0, 400, 300), true)
        {
        }
        void CreateControls() override { SetTimer(1, 200); }
        LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
        {
            if (m == WM_TIMER) {
                EndDialog(IDOK);
                return 0;
            }
            return CScreenDialog::WindowProc(m, w, l);
        }
    } box;
    EXPECT_EQ(box.DoModal(), IDOK);
    // Had a disc prompt opened first, the single step would have caught that dialog instead of the
    // box.
    ASSERT_EQ(seen, &box);
    EXPECT_FALSE(box.BackgroundLoaded());
    EXPECT_EQ(box.GetBackground().GetWidth(), 400);
    // A row of 400 pixels takes 1200 bytes, so byte 1000 lies within the first stored row, the
    // bottom one.
    EXPECT_EQ(box.GetBackground().GetBits()[1000], 0);
}

TEST_F(FrameworkDialogs, StartupShowsTheLogoThenErrorNineOnAPoorDisplay)
{
    std::vector<std::string> seen;
    // Serves for whichever box opens: errors are clicked away, while the logo is just noted and
    // closes by itself.
    auto record = [&](CDialog* d) {
        if (auto* error = dynamic_cast<CErrorDialog*>(d)) {
            seen.push_back("error " + std::to_string(error->GetNumber()));
            Click(error->GetButton());
        } else if (dynamic_cast<CSplashDialog*>(d)) {
            seen.push_back("logo");
        }
    };
    {
        // The block ends the script before the next one is made, because its destructor clears the
        // one shared hook.
        ModalScript script({ record, record });
        ShowStartupPictures(8);
    }
    EXPECT_EQ(seen, (std::vector<std::string> { "logo", "error 9" }));
    seen.clear();
    {
        ModalScript script({ record, record });
        // Just the logo opens this time, so the second step stays unused.
        ShowStartupPictures(24);
    }
    EXPECT_EQ(seen, (std::vector<std::string> { "logo" }));
}

TEST_F(FrameworkDialogs, FolderBrowserCancelKeepsThePathAndAChoiceIsReturned)
{
    const std::string chosen = install->root + "Country";
    char out[260] = "unchanged";
    // The timer is set first because BrowseForFolder blocks; it fires inside the dialog's own
    // event loop.
    QTimer::singleShot(100, [] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    // Cancelling returns 2 and leaves the buffer alone, even when the starting folder does not
    // exist.
    EXPECT_EQ(BrowseForFolder(out, nullptr, "", (install->root + "gone").c_str(), "", 0), 2);
    EXPECT_STREQ(out, "unchanged");

    QTimer::singleShot(100, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            // absolutePath has no trailing slash while root has one, hence the added slash.
            EXPECT_EQ(dialog->directory().absolutePath().toStdString() + "/", install->root);
            dialog->setDirectory(QString::fromStdString(chosen));
            // accept is protected in QFileDialog but public in QDialog; being virtual, the call
            // still runs the file dialog's version.
            static_cast<QDialog*>(dialog)->accept();
        }
    });
    EXPECT_EQ(BrowseForFolder(out, nullptr, "", install->root.c_str(), "", 0), 1);
    EXPECT_EQ(std::string(out), chosen);
}

}  // namespace
