// The scanner connection against the scripted manager: identity, fixed-point
// numbers, loading the module, the state steps and their reports, selection,
// negotiation answers and containers, the event loop and the transfer, the
// complete acquisitions, and closing that never throws out of the destructor.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "acquire/TwainConnection.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/Text.h"
#include "platform/twain/GlobalMemory.h"
#include "platform/twain/TwainModule.h"
#include "platform/window/App.h"
#include "platform/window/Wnd.h"
#include "tests/acquire/FakeManager.h"
#include "tests/appframework/FrameworkTestSupport.h"

namespace {

// One application object for every test of this program.
using framework_test::EnsureApp;

// The integer a call throws, or 0.
int Thrown(const std::function<void()>& f)
{
    // Catches integers alone; an exception of another type goes on and fails the test. A thrown 0
    // would look like no throw, so the tests expect -1 for failures.
    try {
        f();
    } catch (int code) {
        return code;
    }
    return 0;
}

// Gives each test a fresh connection to the scripted manager. Message boxes are caught in a list
// instead of being shown, so a test can compare the calls made, the boxes raised and the code
// thrown.
class Connection : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        // A quit asked for by an earlier test would otherwise end the event loops of this one.
        ResetQuitForTesting();
        SetTwainSystemFolderForTesting(FAKE_TWAIN_DIR);
        api = &FakeManagerApi::Get(FAKE_TWAIN_DIR);
        ASSERT_TRUE(api->Loaded());
        api->reset();
        // Stores the text decoded, so that it compares with the literals in this source, and
        // answers OK at once so that nothing waits for a user.
        SetMessageBoxHookForTesting([this](const MessageBoxCall& call) {
            boxes.push_back({ DecodeAnsiText(call.text).toStdString(), call.caption, call.type });
            return IDOK;
        });
        twain = std::make_unique<CTwainConnection>(1, 0, "Scanwell 1.0", "J6 BRIGHTWORKS LTD.", "Scanwell", nullptr);
    }
    void TearDown() override
    {
        // The connection goes first, while the hook and the folder are still in place, as its
        // destructor may close an open source.
        twain.reset();
        SetMessageBoxHookForTesting({});
        SetTwainSystemFolderForTesting("");
    }
    // Calls since the last look.
    std::vector<std::string> NewCalls()
    {
        std::vector<std::string> all = api->Calls();
        // Start is where the last look ended. After a reset of the script the log is shorter, so a
        // test must set seen back to 0 or this would start beyond its end.
        std::vector<std::string> fresh(all.begin() + static_cast<long>(seen), all.end());
        seen = all.size();
        return fresh;
    }

    FakeManagerApi* api { nullptr };
    // Held by pointer so that a test can destroy it at a chosen moment.
    std::unique_ptr<CTwainConnection> twain;
    std::vector<MessageBoxCall> boxes;
    std::size_t seen { 0 };
};

using CallList = std::vector<std::string>;

TEST(TwainNumbers, FixedPointAsTheProtocolStoresIt)
{
    struct Case {
        float value;
        TW_INT16 whole;
        TW_UINT16 frac;
    };
    // The fraction is rounded, not cut: 0.3 * 65536 = 19660.8 is stored as 19661.
    for (const Case& c : { Case { 72.0f, 72, 0 }, Case { 0.5f, 0, 32768 }, Case { 1.3f, 1, 19661 },
                           Case { 0.57f, 0, 37356 }, Case { 200.0f, 200, 0 } }) {
        const TW_FIX32 f = CTwainConnection::ToFix32(c.value);
        EXPECT_EQ(f.Whole, c.whole) << c.value;
        EXPECT_EQ(f.Frac, c.frac) << c.value;
        // For 1.3 the item is 0x4CCD0001: 19661 in the high half and 1 in the low half.
        const TW_UINT32 item = CTwainConnection::Fix32ToItem(f);
        EXPECT_EQ(item & 0xFFFF, static_cast<TW_UINT16>(c.whole)) << "whole in the low half";
        EXPECT_EQ(item >> 16, c.frac);
        // One step of the fraction is the most the way there and back may lose.
        EXPECT_NEAR(CTwainConnection::FromFix32(item), c.value, 1.0 / 65536);
    }
}

TEST_F(Connection, IdentityOfTheProgram)
{
    const TW_IDENTITY& a = twain->GetApplicationIdentity();
    // The fields add up to 156 without gaps. SupportedGroups then starts at byte 50, which natural
    // alignment would move, and the manager would read the names from the wrong place.
    EXPECT_EQ(sizeof a, 156u);
    // The plus makes a plain value of the field; the macro takes references, which do not go with
    // packed fields.
    EXPECT_EQ(+a.Id, 0u);
    EXPECT_EQ(+a.Version.MajorNum, 1);
    EXPECT_EQ(+a.Version.MinorNum, 0);
    EXPECT_EQ(+a.Version.Language, 13);
    EXPECT_EQ(+a.Version.Country, 81);
    EXPECT_STREQ(a.Version.Info, "Scanwell 1.0");
    EXPECT_EQ(+a.ProtocolMajor, 1);
    EXPECT_EQ(+a.ProtocolMinor, 6);
    EXPECT_EQ(+a.SupportedGroups, 3u);
    EXPECT_STREQ(a.Manufacturer, "J6 BRIGHTWORKS LTD.");
    EXPECT_STREQ(a.ProductFamily, "Scanwell");
    EXPECT_STREQ(a.ProductName, "Scanwell");
    EXPECT_EQ(+twain->GetSourceIdentity().Id, 0u);
    EXPECT_EQ(twain->GetMessageLevel(), 0);
}

TEST_F(Connection, ManagerModuleMustBeThereAndHaveItsEntry)
{
    struct Case {
        const char* what;
        std::string folder;
        bool loads;
    };
    QTemporaryDir empty, withJunk;
    const std::string scratch = empty.path().toStdString() + "/";
    const std::string junk = withJunk.path().toStdString() + "/";
    // A file of the right name that is no module, so it is found but cannot be loaded.
    std::ofstream(junk + kDsmFileName) << "no module";
    std::string bare = FAKE_TWAIN_DIR;
    bare.pop_back();  // without its final separator, which is then added
    const Case cases[] = {
        { "missing", scratch, false },
        { "not a module", junk, false },
        { "no entry point", NO_ENTRY_DIR, false },
        { "with separator", FAKE_TWAIN_DIR, true },
        { "without separator", bare, true },
    };
    for (const Case& c : cases) {
        SetTwainSystemFolderForTesting(c.folder);
        // A new object for each case, so that nothing loaded earlier can make a bad folder pass.
        CTwainConnection connection(1, 0, "", "", "", nullptr);
        EXPECT_EQ(Thrown([&] { connection.Open(); }), c.loads ? 0 : -1) << c.what;
        // In the case without an entry point the file can be loaded, but the connection must not
        // keep it.
        EXPECT_EQ(connection.IsModuleLoaded(), c.loads) << c.what;
        EXPECT_EQ(connection.IsManagerOpen(), c.loads) << c.what;
        // Closing after a failed opening must go through without throwing.
        EXPECT_EQ(Thrown([&] { connection.CloseAll(); }), 0) << c.what;
        EXPECT_FALSE(connection.IsModuleLoaded()) << c.what;
    }
}

TEST_F(Connection, CloseAllOnAFreshObjectCallsNothing)
{
    // Nothing was loaded, so there is no step to undo and no manager to call.
    EXPECT_TRUE(twain->CloseAll());
    EXPECT_TRUE(twain->IsStopped());
    EXPECT_TRUE(api->Calls().empty());
}

TEST_F(Connection, StepsAreTakenInOrderAndRepeatsAreHiddenWarnings)
{
    // Not ready: each throws before any call.
    EXPECT_EQ(Thrown([&] { twain->OpenManager(); }), -1);
    EXPECT_EQ(Thrown([&] { twain->OpenSource(); }), -1);
    EXPECT_EQ(Thrown([&] { twain->EnableSource(0, 1); }), -1);
    EXPECT_EQ(Thrown([&] { twain->SetTransferCount(1); }), -1);
    EXPECT_EQ(Thrown([&] { twain->RunEventLoop(); }), -1);
    EXPECT_TRUE(api->Calls().empty());

    // Loads the module and opens the manager, so the repeats below find both done.
    twain->Open();
    twain->OpenSource();
    // A repeated step reports success without calling the manager again, which the list of two
    // calls below proves.
    EXPECT_TRUE(twain->OpenSource());
    EXPECT_TRUE(twain->LoadManager());
    EXPECT_TRUE(twain->OpenManager());
    EXPECT_EQ(NewCalls(), (CallList { "OPENDSM", "OPENDS" }));
    EXPECT_STREQ(twain->GetSourceIdentity().ProductName, "Fake Scanner");
    EXPECT_TRUE(boxes.empty());
    // Closing the manager or unloading with a source open is not ready.
    EXPECT_EQ(Thrown([&] { twain->CloseManager(); }), -1);
    // Refused before any call is made: the next look at the log shows just the two calls of the
    // proper closing.
    EXPECT_EQ(Thrown([&] { twain->UnloadManager(); }), -1);
    // Undoes the steps in reverse order, the source before the manager.
    twain->CloseAll();
    EXPECT_EQ(NewCalls(), (CallList { "CLOSEDS", "CLOSEDSM" }));
    EXPECT_EQ(+twain->GetSourceIdentity().Id, 0u);
    EXPECT_FALSE(twain->IsModuleLoaded());

    // With all messages shown, the repeat is a warning box.
    twain->SetMessageLevel(3);
    twain->Open();
    twain->OpenManager();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "ソースマネージャは既にオープンされています.");
    EXPECT_EQ(boxes[0].caption, "TWAIN Warning");
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
}

TEST_F(Connection, FailedOpenReportsTheMemoryTextOnlyForLowMemory)
{
    struct Case {
        TW_UINT16 rc;
        int condition;
        const char* text;
        bool statusAsked;
    };
    // The condition is asked for after TWRC_FAILURE alone. In the last row low memory is scripted
    // too, but nobody asks for it, so the general text appears.
    const Case cases[] = {
        { TWRC_FAILURE, TWCC_LOWMEMORY, "ソースをオープンするメモリが足りません.", true },
        { TWRC_FAILURE, TWCC_NODS, "ソースをオープン出来ません.", true },
        { TWRC_FAILURE, -1, "ソースをオープン出来ません.", true },  // the status call fails too: "bummer"
        { TWRC_CHECKSTATUS, TWCC_LOWMEMORY, "ソースをオープン出来ません.", false },
    };
    for (const Case& c : cases) {
        api->reset();
        // Goes with the reset, which has emptied the log.
        seen = 0;
        boxes.clear();
        api->answer(DAT_IDENTITY, MSG_OPENDS, c.rc, c.condition);
        twain->SetMessageLevel(1);
        twain->Open();
        EXPECT_EQ(Thrown([&] { twain->OpenSource(); }), -1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, "TWAIN Error");
        EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONERROR);
        const CallList calls = NewCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "STATUS manager"), c.statusAsked ? 1 : 0);
        // With no condition to be had, the general failure code takes its place.
        if (c.condition == -1) {
            EXPECT_EQ(twain->GetLastConditionCode(), TWCC_BUMMER);
        }
        EXPECT_FALSE(twain->IsSourceOpen());
        twain->CloseAll();
    }
    // At level 0 nothing is shown, and the failure still throws.
    boxes.clear();
    // The script still refuses the opening, since no reset came in between; only the level has
    // changed.
    twain->SetMessageLevel(0);
    twain->Open();
    EXPECT_EQ(Thrown([&] { twain->OpenSource(); }), -1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Connection, SelectionCancelledOrWithASourceOpen)
{
    // Cancelling is reported as success, and SelectSource closes the manager it opened itself.
    api->answer(DAT_IDENTITY, MSG_USERSELECT, TWRC_CANCEL, 0);
    EXPECT_EQ(Thrown([&] { EXPECT_TRUE(twain->SelectSource(nullptr)); }), 0);
    EXPECT_EQ(NewCalls(), (CallList { "OPENDSM", "USERSELECT", "CLOSEDSM" }));
    EXPECT_FALSE(twain->IsModuleLoaded());

    api->reset();
    seen = 0;
    twain->Open();
    twain->OpenSource();
    // An open source is not exchanged: the call succeeds without showing the choice.
    EXPECT_TRUE(twain->UserSelect("Other"));
    EXPECT_EQ(NewCalls(), (CallList { "OPENDSM", "OPENDS" }));  // no dialog
    twain->CloseAll();
}

TEST_F(Connection, FindSourceWalksTheListAndStopsWhenTheManagerFails)
{
    const char* names[] = { "Alpha", "Beta" };
    api->sources(names, 2);
    twain->Open();
    // Alpha comes from GETFIRST and does not match, so the match is the second entry.
    EXPECT_TRUE(twain->FindSource("Beta"));
    EXPECT_STREQ(twain->GetSourceIdentity().ProductName, "Beta");
    EXPECT_EQ(Thrown([&] { twain->FindSource("beta"); }), -1);  // names compare with case
    // The failed search leaves no name behind, neither the earlier Beta nor the last one looked
    // at.
    EXPECT_EQ(twain->GetSourceIdentity().ProductName[0], 0);
    EXPECT_TRUE(twain->FindSource(nullptr));
    // A manager whose list walk fails ends the search instead of spinning.
    api->answer(DAT_IDENTITY, MSG_GETNEXT, TWRC_FAILURE, TWCC_BUMMER);
    // GETFIRST gives Alpha, which does not match, and the failing GETNEXT must then end the walk.
    EXPECT_EQ(Thrown([&] { twain->FindSource("Gamma"); }), -1);
}

TEST_F(Connection, NegotiationGoesOnAfterAPartialAnswerAndFreesItsContainers)
{
    twain->Open();
    twain->OpenSource();
    // Drops the opening calls, so that the list below starts with the negotiation.
    NewCalls();
    // Taken before the first capability, so that a container left over on success or on failure
    // shows up as a difference.
    const long before = GlobalHandlesAlive();
    // The source took the value only in part; the connection goes on as if it had succeeded.
    api->answer(DAT_CAPABILITY, MSG_SET, TWRC_CHECKSTATUS, 0);
    EXPECT_TRUE(twain->SetCapability(ICAP_XSCALING, TWTY_FIX32, CTwainConnection::Fix32ToItem(CTwainConnection::ToFix32(0.57f))));
    EXPECT_TRUE(twain->SetTransferCount(1));
    EXPECT_EQ(GlobalHandlesAlive(), before);
    api->answer(DAT_CAPABILITY, MSG_SET, TWRC_FAILURE, TWCC_BADVALUE);
    // Here the status is asked for, once, which is the last entry in the list below. The partial
    // answers cause no such call.
    EXPECT_EQ(Thrown([&] { twain->SetTransferCount(1); }), -1);
    EXPECT_EQ(twain->GetLastConditionCode(), TWCC_BADVALUE);
    EXPECT_EQ(GlobalHandlesAlive(), before);
    EXPECT_EQ(NewCalls(), (CallList { "SET 1124 0.5700", "SET 0001 1", "SET 0001 1", "STATUS source" }));

    // A frame the source had to fit to its bed is taken as the scan area.
    api->answer(DAT_IMAGELAYOUT, MSG_SET, TWRC_CHECKSTATUS, 0);
    EXPECT_TRUE(twain->SetImageLayout(0, 0, 8.27f, 11.69f));
    api->answer(DAT_IMAGELAYOUT, MSG_SET, TWRC_FAILURE, TWCC_BADVALUE);
    EXPECT_EQ(Thrown([&] { twain->SetImageLayout(0, 0, 1, 1); }), -1);
}

TEST_F(Connection, RangeIsReadOnlyFromARangeContainer)
{
    twain->Open();
    twain->OpenSource();
    const long before = GlobalHandlesAlive();
    struct Case {
        unsigned type;
        bool read;
    };
    // Type 0 stands for a source that reports success but hands over no container.
    for (const Case& c : { Case { TWON_RANGE, true }, Case { TWON_ONEVALUE, false }, Case { 0, false } }) {
        api->range(c.type, 25.0, 400.0);
        // Two marks that no range here would produce, so a value written by mistake is noticed.
        TW_UINT32 lo = 0xDEAD, hi = 0xBEEF;
        // A missing range is no failure; the caller keeps the values it passed in.
        EXPECT_TRUE(twain->GetCapabilityRange(ICAP_XSCALING, &lo, &hi));
        if (c.read) {
            EXPECT_FLOAT_EQ(CTwainConnection::FromFix32(lo), 25.0f);
            EXPECT_FLOAT_EQ(CTwainConnection::FromFix32(hi), 400.0f);
        } else {
            EXPECT_EQ(lo, 0xDEADu) << c.type;
            EXPECT_EQ(hi, 0xBEEFu) << c.type;
        }
    }
    // The manager module allocated them; the connection freed every one.
    EXPECT_EQ(GlobalHandlesAlive(), before - 2);
}

TEST_F(Connection, EventLoopTransfersOnReadyAndEndsOnCloseRequestOrQuit)
{
    twain->Open();
    twain->OpenSource();
    twain->EnableSource(0, 1);
    // Returns true once the picture is in. Ending the transfer and closing are left to the caller.
    ASSERT_TRUE(twain->RunEventLoop());
    ASSERT_NE(twain->GetNativeImage(), nullptr);
    EXPECT_EQ(GlobalSize(twain->GetNativeImage()), 64u);
    EXPECT_EQ(twain->GetImageWidth(), 4);
    EXPECT_EQ(twain->GetImageHeight(), 2);
    twain->EndTransfer();
    EXPECT_EQ(twain->GetPendingTransfers(), 0);
    // Ownership moves to the caller: the connection forgets the handle and the test frees it.
    HGLOBAL picture = twain->TakeNativeImage();
    EXPECT_EQ(twain->GetNativeImage(), nullptr);
    GlobalFree(picture);
    twain->CloseAll();
    EXPECT_EQ(NewCalls(), (CallList { "OPENDSM", "OPENDS", "ENABLEDS ui=0", "PROCESSEVENT", "IMAGEINFO", "NATIVEXFER",
                                "ENDXFER", "DISABLEDS", "CLOSEDS", "CLOSEDSM" }));

    // The source's dialog closed by the user: a notice, no throw.
    api->onEnable(MSG_CLOSEDSREQ);
    twain->Open();
    twain->OpenSource();
    twain->EnableSource(1, 1);
    // False tells that no picture came; 0 tells that nothing was thrown.
    EXPECT_EQ(Thrown([&] { EXPECT_FALSE(twain->RunEventLoop()); }), 0);
    twain->CloseAll();

    // A close from inside the loop (a handler run while it waits) ends it.
    twain->Open();
    twain->OpenSource();
    // Without a message from the source the loop has nothing to end it but the timer below.
    api->onEnable(0);
    twain->EnableSource(1, 1);
    QTimer::singleShot(20, [this] { twain->CloseAll(); });
    // The loop must notice that the connection was closed beneath it and not call into the
    // unloaded module.
    EXPECT_FALSE(twain->RunEventLoop());
    EXPECT_FALSE(twain->IsModuleLoaded());
}

TEST_F(Connection, TransferCancelledOrFailed)
{
    struct Case {
        TW_UINT16 dat;
        TW_UINT16 rc;
        int condition;
        int thrown;
        const char* text;
    };
    // Cancelling gives a notice and no throw; failures throw. The picture's information is read
    // first, so its failure means that no transfer is tried.
    const Case cases[] = {
        { DAT_IMAGENATIVEXFER, TWRC_CANCEL, 0, 0, "キャンセルされました." },
        { DAT_IMAGENATIVEXFER, TWRC_FAILURE, TWCC_LOWMEMORY, -1, "画像を獲得するメモリが足りません." },
        { DAT_IMAGENATIVEXFER, TWRC_FAILURE, TWCC_OPERATIONERROR, -1, "画像データを獲得出来ません." },
        { DAT_IMAGEINFO, TWRC_FAILURE, TWCC_BUMMER, -1, "画像情報を獲得出来ません." },
    };
    for (const Case& c : cases) {
        api->reset();
        boxes.clear();
        api->answer(c.dat, MSG_GET, c.rc, c.condition);
        // The notice of a cancelled transfer is shown at this level, so each row yields exactly
        // one box.
        twain->SetMessageLevel(3);
        twain->Open();
        twain->OpenSource();
        twain->EnableSource(0, 1);
        EXPECT_EQ(Thrown([&] { EXPECT_FALSE(twain->RunEventLoop()); }), c.thrown) << c.text;
        EXPECT_EQ(twain->GetNativeImage(), nullptr);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        // The source is still enabled after a failed transfer; closing it readies the connection
        // for the next case.
        twain->CloseAll();
    }
}

TEST_F(Connection, AcquisitionsNegotiateBeforeEnabling)
{
    // Goes through the whole way from loading to closing. Without a name there is no search, so
    // OPENDS follows OPENDSM directly.
    twain->Acquire(1, nullptr);
    // The picture outlives the closing and still has to be taken and freed.
    HGLOBAL picture = twain->TakeNativeImage();
    EXPECT_NE(picture, nullptr);
    GlobalFree(picture);
    EXPECT_EQ(NewCalls(), (CallList { "OPENDSM", "OPENDS", "SET 0001 1", "ENABLEDS ui=1", "PROCESSEVENT", "IMAGEINFO",
                                "NATIVEXFER", "ENDXFER", "DISABLEDS", "CLOSEDS", "CLOSEDSM" }));
    const char* names[] = { "Alpha", "Fake Scanner" };
    // Changes the source list without a reset, so seen stays valid for the next look.
    api->sources(names, 2);
    // The name makes it walk the list, two steps to the second entry. The area is set before the
    // count and the source's window stays hidden.
    twain->AcquireArea(0, 0, 2.5f, 1.5f, "Fake Scanner");
    picture = twain->TakeNativeImage();
    EXPECT_NE(picture, nullptr);
    GlobalFree(picture);
    EXPECT_EQ(NewCalls(), (CallList { "OPENDSM", "GETFIRST", "GETNEXT", "OPENDS", "LAYOUT 0.0000 0.0000 2.5000 1.5000",
                                "SET 0001 1", "ENABLEDS ui=0", "PROCESSEVENT", "IMAGEINFO", "NATIVEXFER", "ENDXFER",
                                "DISABLEDS", "CLOSEDS", "CLOSEDSM" }));
}

TEST_F(Connection, DestructionWithAFailingCloseDoesNotThrow)
{
    api->answer(DAT_USERINTERFACE, MSG_DISABLEDS, TWRC_FAILURE, 0);
    twain->Open();
    twain->OpenSource();
    twain->EnableSource(0, 1);
    // Closing stops at the first step that fails, so the source stays enabled and the module
    // loaded.
    EXPECT_EQ(Thrown([&] { twain->CloseAll(); }), -1);
    EXPECT_TRUE(twain->IsModuleLoaded());
    // Counted before the transfer. The module's allocation does not show in this count, so freeing
    // the picture takes it down by one.
    const long before = GlobalHandlesAlive();
    // The ready message of the enabling is still waiting, so the picture comes in despite the
    // failed closing.
    EXPECT_TRUE(twain->RunEventLoop());
    // The disabling is still scripted to fail, so the destructor meets the same error and has to
    // keep it inside.
    EXPECT_EQ(Thrown([&] { twain.reset(); }), 0);
    // The picture nobody took went with it.
    EXPECT_EQ(GlobalHandlesAlive(), before - 1);
}

TEST_F(Connection, EventLoopEndsWhenTheProgramQuits)
{
    // The source stays silent, so the quit is what ends the loop.
    api->onEnable(0);
    twain->Open();
    twain->OpenSource();
    twain->EnableSource(1, 1);
    QTimer::singleShot(20, [] { PostQuitMessage(0); });
    EXPECT_FALSE(twain->RunEventLoop());
    // The source is still enabled after the quit and must close in the ordinary way.
    EXPECT_EQ(Thrown([&] { twain->CloseAll(); }), 0);
    // Once told to end, no loop of this process runs again until the
    // application's own loop has run: let it run once for the tests that follow.
    ResetQuitForTesting();
    // Queued first, so that the loop started on the next line ends at once.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

}  // namespace
