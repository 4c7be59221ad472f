// The scanner screens, first against the scripted manager (what is
// negotiated, in which order, and what the user sees on each failure), then
// end to end against our manager on SANE's test backend.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "acquire/ScanDialogs.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/twain/SourceEvent.h"
#include "platform/twain/TwainModule.h"
#include "tests/acquire/AcquireTestSupport.h"
#include "tests/acquire/FakeManager.h"

namespace {

using namespace acquire_test;
using CallList = std::vector<std::string>;

// Runs a real dialog modally against the scripted manager. A test sets the script through api, Run
// plays its steps while the dialog is open, and the test then compares the manager's log with what
// the owner received.
class ScanScreens : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        SetTwainSystemFolderForTesting(FAKE_TWAIN_DIR);
        // Same folder as the line above, so both load the same module and the dialog's connection
        // sees the script set here.
        api = &FakeManagerApi::Get(FAKE_TWAIN_DIR);
        // With a missing function the calls below would go through null pointers; the assertion
        // stops the test first.
        ASSERT_TRUE(api->Loaded());
        api->reset();
        Settings().SetScanWidth("21.0");
        Settings().SetScanHeight("29.7");
    }
    void TearDown() override
    {
        SetTwainSystemFolderForTesting("");
        ScreenFixture::TearDown();
    }
    // The script has to exist before DoModal, which does not return until the dialog ends. The
    // first step gets the dialog itself, the next one the message box that opens over it, if any
    // does.
    template <class Dialog>
    int Run(std::vector<ModalScript::Step> steps)
    {
        ModalScript script(std::move(steps));
        Dialog dialog(owner.get());
        const int result = dialog.DoModal();
        // Handles what the dialog left in the queue before the test looks at the results.
        ProcessPending();
        return result;
    }
    // SendMessage returns after the command has been handled, so the dialog may already have ended
    // when the next line of a step runs. The numbers belong to one dialog: 1283 changes the unit
    // on the size screen but starts the scan on the driver screen.
    static void Press(CDialog* d, int id) { d->SendMessage(WM_BUTTON_CLICKED, static_cast<WPARAM>(id), 0); }
    // The step must be running on the size screen; for another dialog the cast gives null.
    static CScanSizeDialog& Size(CDialog* d) { return *dynamic_cast<CScanSizeDialog*>(d); }
    static void Type(CScanSizeDialog& d, const char* width, const char* height)
    {
        d.GetWidthEdit()->setText(QString::fromLatin1(width));
        d.GetHeightEdit()->setText(QString::fromLatin1(height));
    }
    // The value of the first capability set of `cap` ("SET 1124 0.5701").
    double SetValue(const char* cap) const
    {
        for (const std::string& c : api->Calls()) {
            // "SET ", four digits and a blank make 9 characters, so the number starts at offset 9.
            // The blank in the prefix keeps a longer code from matching.
            if (c.rfind(std::string("SET ") + cap + " ", 0) == 0)
                return std::atof(c.c_str() + 9);
        }
        // No expected value is negative, so a capability that was never set fails the comparison.
        return -1;
    }

    FakeManagerApi* api { nullptr };
};

// 640 x 480 dots at 72 per inch are 8.89 x 6.67 inches. A4 is 8.27 x 11.69 inches, which allows
// 1.075 across and 0.5701 down; the smaller one counts.
TEST(ScanScale, FitsSixFortyByFourEightyWithinFiftyToTwoHundred)
{
    struct Case {
        float widthCm, heightCm, rangeMin, rangeMax, scale;
    };
    // The range decides the unit: 25 to 400 calls for a percentage, 0.5 to 2 for a factor. A 5 cm
    // square would allow 339 % and is held at 200.
    const Case cases[] = {
        { 21.0f, 29.7f, 25, 400, 57.01f },   // A4: held by its height
        { 21.0f, 29.7f, 0.5f, 2.0f, 0.5701f },
        { 5, 5, 25, 400, 200 },              // small areas are not scaled above 200
        { 5, 5, 0.5f, 2.0f, 2.0f },
        { 30, 30, 25, 400, 56.44f },
        { 21.0f, 29.7f, 0, 0, 57.01f },      // no range came back: a percentage
        { 21.0f, 29.7f, 0.25f, 4.0f, 0.5701f },  // any factor range gets a factor
    };
    for (const Case& c : cases) {
        const float s = CScanSizeDialog::ScaleFor(c.widthCm / 2.54f, c.heightCm / 2.54f, c.rangeMin, c.rangeMax);
        // The tolerance is a thousandth of the value, so that it suits 57.01 as well as 0.5701.
        EXPECT_NEAR(s, c.scale, c.scale * 0.001) << c.widthCm << " x " << c.heightCm << " range " << c.rangeMax;
    }
}

TEST_F(ScanScreens, SizedScanNegotiatesTheAreaThenSendsThePicture)
{
    // Stays null if the step never ran, in which case its checks would have been skipped
    // unnoticed.
    CScanSizeDialog* seen = nullptr;
    const int result = Run<CScanSizeDialog>({ [&](CDialog* d) {
        seen = &Size(d);
        EXPECT_EQ(Size(d).GetWidthEdit()->text(), "21.0");
        EXPECT_EQ(Size(d).GetHeightEdit()->text(), "29.7");
        EXPECT_EQ(Size(d).GetWidthEdit()->alignment() & Qt::AlignRight, Qt::AlignRight);
        SaveShot(*d, "scan-size");
        // Starts the scan with the sizes shown.
        Press(d, 1285);
    } });
    EXPECT_EQ(result, IDOK);
    ASSERT_NE(seen, nullptr);
    const CallList calls = api->Calls();
    // Guards the fixed positions below and the last three entries.
    ASSERT_GE(calls.size(), 14u);
    EXPECT_EQ(calls[0], "OPENDSM");
    EXPECT_EQ(calls[1], "OPENDS");
    // 21.0 / 2.54 = 8.2677 and 29.7 / 2.54 = 11.6929.
    EXPECT_EQ(calls[2], "LAYOUT 0.0000 0.0000 8.2677 11.6929");
    // The range is read once, for the horizontal scale, and the resulting factor is set for both
    // directions. The resolution and the count of one picture follow, all before enabling.
    EXPECT_EQ(calls[3], "GET 1124");
    EXPECT_NEAR(SetValue("1124"), 0.5701, 0.0002);
    EXPECT_NEAR(SetValue("1125"), 0.5701, 0.0002);
    EXPECT_EQ(calls[6], "SET 1118 72.0000");
    EXPECT_EQ(calls[7], "SET 1119 72.0000");
    EXPECT_EQ(calls[8], "SET 0001 1");
    EXPECT_EQ(calls[9], "ENABLEDS ui=0");
    EXPECT_EQ(CallList(calls.end() - 3, calls.end()), (CallList { "DISABLEDS", "CLOSEDS", "CLOSEDSM" }));
    ASSERT_EQ(owner->deliveries.size(), 1u);
    EXPECT_EQ(owner->deliveries[0].code, NOTIFY_SIZED_SCAN);
    EXPECT_EQ(owner->deliveries[0].bytes.size(), 64u);  // the whole native block, as the manager made it
    EXPECT_EQ(owner->titles, (std::vector<std::string> { "step1_2t" }));
    EXPECT_STREQ(Settings().GetScanWidth(), "21.0");
    EXPECT_STREQ(Settings().GetScanHeight(), "29.7");
}

TEST_F(ScanScreens, PercentSourceGetsAPercentage)
{
    // The same A4 area as above; the changed range alone turns 0.5701 into 57.01.
    api->range(TWON_RANGE, 25, 400);
    EXPECT_EQ(Run<CScanSizeDialog>({ [](CDialog* d) { Press(d, 1285); } }), IDOK);
    EXPECT_NEAR(SetValue("1124"), 57.01, 0.01);
}

TEST_F(ScanScreens, InchesAreShownWithTwoDecimalsAndTheCentimetresStayExact)
{
    QImage centimetres, inches;
    const int result = Run<CScanSizeDialog>({ [&](CDialog* d) {
        CScanSizeDialog& s = Size(d);
        // Lets the screen be drawn before its picture is taken.
        ProcessPending();
        SaveShot(*d, "scan-size-cm");
        centimetres = d->BackingStore().copy(165, 167, 50, 32);
        Press(d, 1283);
        EXPECT_TRUE(s.InInches());
        // Padded to five characters, like "11.69".
        EXPECT_EQ(s.GetWidthEdit()->text(), " 8.27");
        EXPECT_EQ(s.GetHeightEdit()->text(), "11.69");
        ProcessPending();
        inches = d->BackingStore().copy(165, 211, 50, 32);
        EXPECT_EQ(inches, d->BackingStore().copy(165, 167, 50, 32));  // both places show the unit
        // Turning the shown 8.27 back would give 21.0058 and so "21.01"; the expected "21.00"
        // proves that the centimetres were kept.
        Press(d, 1283);
        EXPECT_EQ(s.GetWidthEdit()->text(), "21.00");  // back and forth keeps the centimetres
        Press(d, 1283);
        Press(d, 1284);  // swap: the texts as they are
        EXPECT_EQ(s.GetWidthEdit()->text(), "11.69");
        EXPECT_EQ(s.GetHeightEdit()->text(), " 8.27");
        Press(d, 1285);
    } });
    EXPECT_EQ(result, IDOK);
    EXPECT_NE(centimetres, inches);
    // The swap moved the exact values along with the texts, so the former height is saved as the
    // width. Two decimals remain from the changes of unit.
    EXPECT_STREQ(Settings().GetScanWidth(), "29.70");
    EXPECT_STREQ(Settings().GetScanHeight(), "21.00");
    EXPECT_EQ(api->Calls()[2], "LAYOUT 0.0000 0.0000 11.6929 8.2677");  // the exact size, not its rounded inches
}

TEST_F(ScanScreens, SizesOutOfRangeShowErrorFiveAndKeepTheScreen)
{
    struct Case {
        const char* width;
        const char* height;
        bool inches;
        bool accepted;
    };
    // The limits themselves are accepted: 30 and 5 cm, 12.0 inches. As 12.0 inches are 30.48 cm,
    // the inch sizes are not held to the 30 cm limit.
    const Case cases[] = {
        { "30", "5", false, true },  { "30.01", "10", false, false }, { "10", "4.99", false, false },
        { "abc", "10", false, false }, { "", "", false, false },      { "12.0", "2", true, true },
        { "12.01", "5", true, false },
    };
    for (const Case& c : cases) {
        // Empties the log, so that the check for no calls speaks of this case alone.
        api->reset();
        std::vector<int> errors;
        bool stillOpen = false;
        const int result = Run<CScanSizeDialog>({
            [&](CDialog* d) {
                // Changing the unit rewrites the texts, so it comes before typing.
                if (c.inches)
                    Press(d, 1283);
                Type(Size(d), c.width, c.height);
                Press(d, 1285);
                // An accepted size has ended the dialog by now. The object itself still lives in
                // Run, so it can be asked.
                stillOpen = d->IsWindow();
                if (stillOpen && !c.accepted)
                    Press(d, 1287);
            },
            [&](CDialog* e) { errors.push_back(AcknowledgeError(e)); },
        });
        EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL) << c.width << " x " << c.height;
        EXPECT_EQ(errors, c.accepted ? std::vector<int> {} : std::vector<int> { 5 }) << c.width;
        // A refused size must not reach the manager at all.
        EXPECT_EQ(api->Calls().empty(), !c.accepted) << c.width;
    }
}

TEST_F(ScanScreens, FailedOrEmptySizedScanShowsErrorSeventeenAndEnds)
{
    struct Case {
        const char* what;
        std::function<void()> script;
    };
    // The failures lie at different stages: negotiating, waiting, transferring, ending the
    // transfer, closing and loading. Each must end in the same single error.
    const Case cases[] = {
        { "capability refused", [this] { api->answer(DAT_CAPABILITY, MSG_SET, TWRC_FAILURE, TWCC_BADVALUE); } },
        { "source closed its window", [this] { api->onEnable(MSG_CLOSEDSREQ); } },
        { "transfer cancelled", [this] { api->answer(DAT_IMAGENATIVEXFER, MSG_GET, TWRC_CANCEL, 0); } },
        { "end of transfer refused", [this] { api->answer(DAT_PENDINGXFERS, MSG_ENDXFER, TWRC_FAILURE, 0); } },
        { "close refused too", [this] {
             api->answer(DAT_CAPABILITY, MSG_SET, TWRC_FAILURE, 0);
             // The close that follows the refused capability fails as well; it must not bring up a
             // second box.
             api->answer(DAT_IDENTITY, MSG_CLOSEDS, TWRC_FAILURE, 0);
         } },
        { "no manager", [] { SetTwainSystemFolderForTesting("/nonexistent/"); } },
    };
    for (const Case& c : cases) {
        api->reset();
        // The last case changes the folder, so it is set anew before the case's own script runs.
        SetTwainSystemFolderForTesting(FAKE_TWAIN_DIR);
        c.script();
        std::vector<int> errors;
        const int result = Run<CScanSizeDialog>({ [](CDialog* d) { Press(d, 1285); },
                                                  [&](CDialog* e) { errors.push_back(AcknowledgeError(e)); } });
        EXPECT_EQ(result, IDCANCEL) << c.what;
        EXPECT_EQ(errors, std::vector<int> { 17 }) << c.what;
        // Holds even where the end of the transfer was refused, although the picture had already
        // come over by then.
        EXPECT_TRUE(owner->deliveries.empty()) << c.what;
    }
}

TEST_F(ScanScreens, ChoosingTheScannerKeepsTheScreenWhateverHappens)
{
    // The condition given below matters for the failure alone, where the status is asked for.
    for (TW_UINT16 rc : { TWRC_SUCCESS, TWRC_CANCEL, TWRC_FAILURE }) {
        api->reset();
        api->answer(DAT_IDENTITY, MSG_USERSELECT, rc, TWCC_BUMMER);
        int boxes = 0;
        const int result = Run<CScanSizeDialog>({ [](CDialog* d) {
                                                     Press(d, 1282);
                                                     EXPECT_TRUE(d->IsWindow());
                                                     // The choice left the screen open, so the step has
                                                     // to cancel it, which is where IDCANCEL comes from.
                                                     Press(d, 1287);
                                                 },
                                                  [&](CDialog*) { ++boxes; } });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(boxes, 0) << rc;
        // Cancelling counts as an ordinary end and asks for no status. In each case the manager is
        // closed again and no source is opened.
        const CallList failed { "OPENDSM", "USERSELECT", "STATUS manager", "CLOSEDSM" };
        const CallList plain { "OPENDSM", "USERSELECT", "CLOSEDSM" };
        EXPECT_EQ(api->Calls(), rc == TWRC_FAILURE ? failed : plain) << rc;
    }
}

TEST_F(ScanScreens, ScreenTakesNoInputWhileTheScanRuns)
{
    // The source stays silent, so the scan waits until the timer posts the ready message. That
    // message must carry session 1, the first after the reset; with another number the source
    // would not recognise it and the wait would go on.
    api->onEnable(0);
    bool ignoring = false, editsOff = false;
    const int result = Run<CScanSizeDialog>({ [&](CDialog* d) {
        // Set before the press, because the press does not return until the scan is over.
        QTimer::singleShot(30, [&, d] {
            CScanSizeDialog& s = Size(d);
            ignoring = !s.GetButton(0).AcceptsInput() && !s.GetButton(4).AcceptsInput();
            editsOff = !s.GetWidthEdit()->isEnabled();
            // Goes through the button, which is not accepting input; had it been taken, the result
            // would be IDCANCEL.
            Click(s.GetButton(4));  // cancel: not taken now
            // The source's transfer-ready of its first session.
            PostTwainSourceMessage(TW_WINDOWMESSAGE { nullptr, WM_TWAIN_SOURCE, MSG_XFERREADY, 1 });
        });
        Press(d, 1285);
    } });
    EXPECT_TRUE(ignoring);
    EXPECT_TRUE(editsOff);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(owner->deliveries.size(), 1u);
}

TEST_F(ScanScreens, DriverScanEndsWithThePictureNothingOrErrorSeven)
{
    struct Case {
        const char* what;
        std::function<void()> script;
        int result;
        std::vector<int> errors;
        size_t deliveries;
    };
    // A window closed by the user is no error: no box and no picture. A missing source and a
    // failed transfer both show error 7.
    const Case cases[] = {
        { "picture", [] {}, IDOK, {}, 1 },
        { "window closed", [this] { api->onEnable(MSG_CLOSEDSREQ); }, IDCANCEL, {}, 0 },
        { "source missing", [this] { api->answer(DAT_IDENTITY, MSG_OPENDS, TWRC_FAILURE, TWCC_NODS); }, IDCANCEL,
          { 7 }, 0 },
        { "transfer failed", [this] { api->answer(DAT_IMAGENATIVEXFER, MSG_GET, TWRC_FAILURE, TWCC_LOWMEMORY); },
          IDCANCEL, { 7 }, 0 },
    };
    for (const Case& c : cases) {
        api->reset();
        // The owner collects over the whole test, so its lists are emptied for each case.
        owner->deliveries.clear();
        owner->titles.clear();
        c.script();
        std::vector<int> errors;
        const int result = Run<CScanDriverDialog>({ [](CDialog* d) { Press(d, 1283); },
                                                    [&](CDialog* e) { errors.push_back(AcknowledgeError(e)); } });
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(errors, c.errors) << c.what;
        ASSERT_EQ(owner->deliveries.size(), c.deliveries) << c.what;
        if (c.deliveries) {
            EXPECT_EQ(owner->deliveries[0].code, NOTIFY_DRIVER_SCAN);
        }
        EXPECT_EQ(owner->titles, (std::vector<std::string> { "step1_3t" }));
        const CallList calls = api->Calls();
        if (c.result == IDOK) {
            // Only the count is negotiated here: OPENDSM, OPENDS, SET 0001 and then the enabling
            // with the source's window.
            EXPECT_EQ(calls[3], "ENABLEDS ui=1");
        }
        // The manager is closed even when the source could not be opened.
        EXPECT_EQ(calls.back(), "CLOSEDSM") << c.what;
    }
}

// ---- our manager on SANE's test backend -----------------------------------

class ScanOnSane : public ScanScreens {
protected:
    void SetUp() override
    {
        ScanScreens::SetUp();
        SetTwainSystemFolderForTesting("");  // the installation's manager
        // SANE reads the folder's name once per process.
        static QTemporaryDir folder;
        // The folder is static because it must outlive the first test; the later ones still read
        // from the name SANE took then.
        QTemporaryDir* config = &folder;
        const std::string dir = config->path().toStdString();
        std::ofstream(dir + "/dll.conf") << "test\n";
        // The temporary streams are closed at the end of their statements, so both files are
        // complete before SANE reads them.
        std::ofstream(dir + "/test.conf") << "number_of_devices 1\nmode Color\ntest-picture \"Solid white\"\n";
        // Has to be set before SANE starts for the first time in this process.
        setenv("SANE_CONFIG_DIR", dir.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir + "/user").c_str(), 1);
    }
};

TEST_F(ScanOnSane, SizedScanIsMadeToFitAtSeventyTwoDotsPerInch)
{
    Settings().SetScanWidth("10");
    Settings().SetScanHeight("7.5");
    EXPECT_EQ(Run<CScanSizeDialog>({ [](CDialog* d) { Press(d, 1285); } }), IDOK);
    ASSERT_EQ(owner->deliveries.size(), 1u);
    const BITMAPINFOHEADER* h = HeaderOf(owner->deliveries[0]);
    ASSERT_NE(h, nullptr);
    // 3.94 x 2.95 inches would be 225 % at 72 dpi; 200 % is the most: 567 x 425.
    EXPECT_NEAR(h->biWidth, 567, 1);
    EXPECT_NEAR(h->biHeight, 425, 1);
    EXPECT_EQ(h->biBitCount, 24);
    // Rows are filled up to four bytes: 567 pixels take 1701 bytes and so 1704 in the block.
    const std::size_t stride = ((static_cast<std::size_t>(h->biWidth) * 24 + 31) / 32) * 4;
    EXPECT_EQ(owner->deliveries[0].bytes.size(), 40 + stride * static_cast<std::size_t>(h->biHeight));
    // Lies in the third pixel of the first stored row; in a white picture the colour channel makes
    // no difference.
    EXPECT_EQ(owner->deliveries[0].bytes[40 + 7], 0xFF);  // white
}

TEST_F(ScanOnSane, DriverScanThroughTheScannersOwnWindow)
{
    bool sawWindow = false;
    const int result = Run<CScanDriverDialog>({ [&](CDialog* d) {
        // Set before the press, which waits for the scanner's window. The timer fires once, so the
        // window has to be up by then.
        QTimer::singleShot(30, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() == "twainSourceDialog" && w->isVisible()) {
                    sawWindow = true;
                    // A picture of the window is saved only when the variable names a folder.
                    if (const char* folder = std::getenv("TESSERA_SHOT_DIR"))
                        w->grab().save(QString::fromStdString(std::string(folder) + "/scanner-window.png"));
                    w->findChild<QPushButton*>("scan")->click();
                }
            }
        });
        Press(d, 1283);
    } });
    EXPECT_TRUE(sawWindow);
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(owner->deliveries.size(), 1u);
    const BITMAPINFOHEADER* h = HeaderOf(owner->deliveries[0]);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->biBitCount, 24);
    // The test sets no area here, so it asks for no particular size.
    EXPECT_GT(h->biWidth, 0);
}

}  // namespace
