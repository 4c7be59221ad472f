// The source manager module as a program drives it, on a scratch SANE
// configuration: the calls, the messages, whole transfers.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/wintypes.h"
#include "platform/twain/GlobalMemory.h"
#include "platform/twain/Twain.h"
#include "platform/twain/TwainModule.h"
#include "platform/window/App.h"
#include "platform/window/Wnd.h"

namespace twain_test {

// Creates the application on the first call; later calls return the same one. The argument count
// and array are static because Qt goes on referring to them for as long as the application lives.
inline QApplication* EnsureApp()
{
    static int argc = 1;
    static char name[] = "twain_tests";
    static char* argv[] = { name, nullptr };
    static QApplication* app = CreateQtApplication(argc, argv);
    return app;
}

// Turns a number into 16.16 fixed point. The half added before the truncating cast rounds to the
// nearest 1/65536 for values of zero or more: 0.5 becomes 32768, so Whole is 0 and Frac 32768.
inline TW_FIX32 Fix(double v)
{
    const long n = static_cast<long>(v * 65536.0 + 0.5);
    return TW_FIX32 { static_cast<TW_INT16>(n >> 16), static_cast<TW_UINT16>(n & 0xFFFF) };
}

// Reads the 32 bits of a capability item as a fixed-point number. The copy through memcpy avoids
// reading an integer through a pointer to another type.
inline double Unfix(TW_UINT32 item)
{
    TW_FIX32 f;
    std::memcpy(&f, &item, 4);
    return f.Whole + f.Frac / 65536.0;
}

// The reverse of Unfix. The bytes are copied as they lie in memory, so Whole comes first: on a
// little-endian machine 2.0 gives the item 2, not 0x20000.
inline TW_UINT32 FixItem(double v)
{
    TW_FIX32 f = Fix(v);
    TW_UINT32 item;
    std::memcpy(&item, &f, 4);
    return item;
}

// A scratch SANE configuration that enables only the test backend.
struct AppFirst {
    // Base classes are constructed before members, so the application exists by the time the
    // fixture's window member is made.
    AppFirst() { EnsureApp(); }
};

// Each test gets a freshly loaded module and clean configuration, while the folder and the
// application are shared by the whole process. Sources opened through OpenSource are remembered,
// so a test that stops half way is still closed down in order.
class TwainManager : public ::testing::Test, private AppFirst {
protected:
    void SetUp() override
    {
        // Quitting is state of the process, so a quit from an earlier test must not end this one's
        // message loop.
        ResetQuitForTesting();
        const std::string dir = ConfigDir();
        std::ofstream(dir + "/dll.conf") << "test\n";
        // The folder outlives the test, so settings saved under it earlier, such as a chosen
        // default source, are removed here.
        QDir(QString::fromStdString(dir + "/user")).removeRecursively();
        WriteTestConf({});
        setenv("SANE_CONFIG_DIR", dir.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir + "/user").c_str(), 1);
        // The two names are joined without a separator, so the folder must end in a slash.
        module = TwainLoadModule(GetTwainSystemFolder() + kDsmFileName);
        ASSERT_NE(module, nullptr) << "manager module missing from " << GetTwainSystemFolder();
        entry = TwainGetEntry(module);
        ASSERT_NE(entry, nullptr);
        std::memset(&app, 0, sizeof app);
        std::strcpy(app.ProductName, "twain_tests");
        window.CreateEx(0, 0, "owner", WS_POPUP, 0, 0, 200, 100, nullptr);
        parent = window.GetSafeWidget();
    }
    void TearDown() override
    {
        // The closing calls go through the entry point inside the module, so they must come before
        // it is freed.
        CloseEverything();
        TwainFreeModule(module);
    }
    // Disables, then closes each source, then closes the manager, because each step is refused
    // while the one before is outstanding. Results are ignored: a source may never have been
    // enabled. Tests also call this between two sessions.
    void CloseEverything()
    {
        for (TW_IDENTITY& s : opened) {
            Call(&s, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr);
            Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &s);
        }
        opened.clear();
        Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
    }

    // Options of the test backend's configuration file, one "key value" a line.
    void WriteTestConf(const std::vector<std::string>& lines)
    {
        // Opening the file empties it, so each call replaces the earlier options. The two devices
        // are the test:0 and test:1 that tests expect. The file is closed on return, ready for the
        // next session to read.
        std::ofstream conf(ConfigDir() + "/test.conf");
        conf << "number_of_devices 2\n";
        for (const std::string& l : lines)
            conf << l << "\n";
    }

    // A null destination addresses the manager itself, anything else an opened source.
    TW_UINT16 Call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
    {
        return entry(&app, dest, dg, dat, msg, data);
    }
    // Asks why the last call failed, of the manager if the destination is null. Call it straight
    // after the failure, before another operation.
    TW_UINT16 Condition(TW_IDENTITY* dest)
    {
        TW_STATUS status {};
        EXPECT_EQ(Call(dest, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
        return status.ConditionCode;
    }
    // A failed assertion leaves only this function; the calling test runs on, marked as failed.
    void OpenManager() { ASSERT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent), TWRC_SUCCESS); }
    // An empty name asks for the default source. The identity returned carries the Id that later
    // calls need, and a copy is kept for CloseEverything.
    TW_IDENTITY OpenSource(const char* name = "")
    {
        TW_IDENTITY s {};
        std::strcpy(s.ProductName, name);
        EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &s), TWRC_SUCCESS)
            << "condition " << Condition(nullptr);
        opened.push_back(s);
        return s;
    }
    // Sets a capability to a single value. The container remains the program's, so it is freed
    // here whatever the answer. The item holds raw bits: fixed-point values must come through
    // FixItem.
    TW_UINT16 SetOne(TW_IDENTITY* s, TW_UINT16 cap, TW_UINT16 type, TW_UINT32 item)
    {
        TW_CAPABILITY c { cap, TWON_ONEVALUE, GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(TW_ONEVALUE)) };
        TW_ONEVALUE one { type, item };
        std::memcpy(GlobalLock(c.hContainer), &one, sizeof one);
        GlobalUnlock(c.hContainer);
        const TW_UINT16 rc = Call(s, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
        GlobalFree(c.hContainer);
        return rc;
    }
    // Takes the four edges in inches, not a width and height.
    TW_UINT16 SetLayout(TW_IDENTITY* s, double l, double t, double r, double b)
    {
        TW_IMAGELAYOUT layout {};
        layout.Frame = TW_FRAME { Fix(l), Fix(t), Fix(r), Fix(b) };
        return Call(s, DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
    }
    // Without the dialog, enabling posts the transfer-ready message at once; with it, the message
    // waits for the user's scan. Negotiation must be finished before either.
    TW_UINT16 Enable(TW_IDENTITY* s, bool showUi)
    {
        TW_USERINTERFACE ui { static_cast<TW_BOOL>(showUi), 1, parent };
        return Call(s, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    }
    // The next message of the queue, handed to the source; its protocol message.
    TW_UINT16 NextMessage(TW_IDENTITY* s, TW_UINT16* rc = nullptr)
    {
        TW_WINDOWMESSAGE msg {};
        // No message means the program is quitting; 0xFFFF reports that, distinct from the
        // MSG_NULL of a message that is not the source's.
        if (!TwainGetMessage(&msg))
            return 0xFFFF;
        TW_EVENT event { &msg, MSG_NULL };
        const TW_UINT16 r = Call(s, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
        if (rc)
            *rc = r;
        return event.TWMessage;
    }
    // The next message the source takes as its own, as the program's event loop waits for it.
    TW_UINT16 NextSourceMessage(TW_IDENTITY* s)
    {
        // The limit counts messages, not time: it stops a loop over endless foreign messages, but
        // each fetch may still wait.
        for (int i = 0; i < 100; ++i) {
            TW_UINT16 rc = 0;
            const TW_UINT16 m = NextMessage(s, &rc);
            if (rc == TWRC_DSEVENT || m == 0xFFFF)
                return m;
        }
        return 0xFFFF;
    }

    struct Scan {
        // Starts as a failure, so a transfer that never ran cannot pass for a finished one.
        TW_UINT16 rc { TWRC_FAILURE };
        TW_IMAGEINFO info {};
        std::vector<std::uint8_t> dib;  // the block as handed over
        std::size_t handleSize { 0 };
        // Points into dib, so check rc first: after a failed transfer the vector is empty.
        const BITMAPINFOHEADER* Header() const { return reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()); }
    };
    // Transfer ready already processed: image information, then the native transfer.
    Scan Transfer(TW_IDENTITY* s)
    {
        Scan scan;
        EXPECT_EQ(Call(s, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &scan.info), TWRC_SUCCESS);
        TW_HANDLE picture = nullptr;
        scan.rc = Call(s, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &picture);
        if (scan.rc == TWRC_XFERDONE) {
            // The finished picture belongs to the program: it is copied out and the handle freed,
            // so the result can outlive the session.
            scan.handleSize = GlobalSize(picture);
            const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(picture));
            scan.dib.assign(bytes, bytes + scan.handleSize);
            GlobalUnlock(picture);
            GlobalFree(picture);
            // The count starts at 9 so that the zero expected below must have been written by the
            // source.
            TW_PENDINGXFERS pending { 9, 0 };
            EXPECT_EQ(Call(s, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
            EXPECT_EQ(pending.Count, 0);
        }
        return scan;
    }
    // A whole unattended scan of the default source (or the one named): area, scaling, 72 dpi.
    Scan UnattendedScan(double widthInches, double heightInches, double scaling, const char* source = "")
    {
        OpenManager();
        TW_IDENTITY s = OpenSource(source);
        // An area that is not whole millimetres, such as 2 inches or 50.8 mm, is accepted with
        // TWRC_CHECKSTATUS, so only a failure counts.
        EXPECT_NE(SetLayout(&s, 0, 0, widthInches, heightInches), TWRC_FAILURE);
        EXPECT_EQ(SetOne(&s, ICAP_XSCALING, TWTY_FIX32, FixItem(scaling)), TWRC_SUCCESS);
        EXPECT_EQ(SetOne(&s, ICAP_YSCALING, TWTY_FIX32, FixItem(scaling)), TWRC_SUCCESS);
        EXPECT_EQ(SetOne(&s, ICAP_XRESOLUTION, TWTY_FIX32, FixItem(72)), TWRC_SUCCESS);
        EXPECT_EQ(SetOne(&s, ICAP_YRESOLUTION, TWTY_FIX32, FixItem(72)), TWRC_SUCCESS);
        EXPECT_EQ(SetOne(&s, CAP_XFERCOUNT, TWTY_INT16, 1), TWRC_SUCCESS);
        EXPECT_EQ(Enable(&s, false), TWRC_SUCCESS);
        EXPECT_EQ(NextSourceMessage(&s), MSG_XFERREADY);
        Scan scan = Transfer(&s);
        // The source is disabled but left open, as is the manager; call CloseEverything before
        // scanning again in the same test.
        EXPECT_EQ(Call(&s, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
        return scan;
    }

    // Every read failure of the test device, one session each.
    void ReadFailureCases();

    void* module { nullptr };
    DSMENTRYPROC entry { nullptr };
    TW_IDENTITY app {};
    CWnd window;
    TW_HANDLE parent { nullptr };
    // A test that closes its sources itself must clear this, or they would be closed a second
    // time.
    std::vector<TW_IDENTITY> opened;

protected:
    // SANE reads the folder's name once per process: one folder for every test.
    static std::string ConfigDir()
    {
        static QTemporaryDir folder;
        static QTemporaryDir* dir = &folder;
        return dir->path().toStdString();
    }
};

// Each failure status the test device can give on a read, through a whole
// session: the transfer's result and condition, then the usual close.
inline void TwainManager::ReadFailureCases()
{
    struct Case {
        const char* status;
        TW_UINT16 rc;
        TW_UINT16 condition;
    };
    // A cancelled read is no error: it gives TWRC_CANCEL, and the condition stays TWCC_SUCCESS.
    const Case cases[] = {
        { "SANE_STATUS_NO_MEM", TWRC_FAILURE, TWCC_LOWMEMORY },
        { "SANE_STATUS_IO_ERROR", TWRC_FAILURE, TWCC_OPERATIONERROR },
        { "SANE_STATUS_JAMMED", TWRC_FAILURE, TWCC_OPERATIONERROR },
        { "SANE_STATUS_CANCELLED", TWRC_CANCEL, TWCC_SUCCESS },
    };
    for (const Case& c : cases) {
        // Written before the manager opens, so that the new session reads this failure status.
        WriteTestConf({ std::string("read-status-code \"") + c.status + "\"" });
        OpenManager();
        TW_IDENTITY s = OpenSource();
        ASSERT_EQ(Enable(&s, false), TWRC_SUCCESS);
        ASSERT_EQ(NextSourceMessage(&s), MSG_XFERREADY);
        TW_IMAGEINFO info {};
        ASSERT_EQ(Call(&s, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
        TW_HANDLE picture = nullptr;
        // A fatal failure leaves the function with the source still in opened, for TearDown to
        // close.
        ASSERT_EQ(Call(&s, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &picture), c.rc) << c.status;
        ASSERT_EQ(picture, nullptr);
        ASSERT_EQ(Condition(&s), c.condition) << c.status;
        // The source can be closed as usual afterwards.
        ASSERT_EQ(Call(&s, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
        ASSERT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &s), TWRC_SUCCESS);
        opened.clear();
        ASSERT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent), TWRC_SUCCESS);
    }
}

}  // namespace twain_test
