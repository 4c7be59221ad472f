// Shared by the scanner and camera screen tests: the program's application
// object reading the build's installation (its generated pictures and
// settings, never written), an owner window that keeps what the screens send
// it, and the pumping and clicking of the framework tests.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/CardApp.h"
#include "app/CardPaths.h"
#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "platform/twain/GlobalMemory.h"
#include "tests/appframework/FrameworkTestSupport.h"

namespace acquire_test {

using framework_test::ButtonWithId;
using framework_test::Click;
using framework_test::ModalScript;
using framework_test::ProcessFor;
using framework_test::ProcessPending;

// What an owner received from a screen.
struct Delivery {
    WPARAM code;
    std::vector<std::uint8_t> bytes;  // the picture as handed over (header, palette, rows)
    bool null { false };
};

// The screens' owner: it records the step titles posted to it, and takes over
// the pictures sent to it as the step-1 page does (copying and freeing).
class Owner : public CWnd {
public:
    Owner() { CreateEx(0, CS_DBLCLKS, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr); }
    std::vector<std::string> titles;
    std::vector<Delivery> deliveries;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_CHILD_NOTIFY)
            return CWnd::WindowProc(message, wParam, lParam);
        if (wParam == NOTIFY_STEP_TITLE) {
            titles.push_back(reinterpret_cast<const char*>(lParam));
        } else if (wParam == NOTIFY_SIZED_SCAN || wParam == NOTIFY_DRIVER_SCAN) {
            auto handle = reinterpret_cast<HGLOBAL>(lParam);
            const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(handle));
            Delivery d { wParam, {}, bytes == nullptr };
            if (bytes)
                d.bytes.assign(bytes, bytes + GlobalSize(handle));
            GlobalUnlock(handle);
            GlobalFree(handle);
            deliveries.push_back(std::move(d));
        } else if (wParam == NOTIFY_CAMERA_PICTURE) {
            auto* picture = reinterpret_cast<BITMAPINFOHEADER*>(lParam);
            Delivery d { wParam, {}, picture == nullptr };
            if (picture) {
                const std::size_t stride = ((static_cast<std::size_t>(picture->biWidth) * 24 + 31) / 32) * 4;
                const std::size_t size = 40 + stride * static_cast<std::size_t>(picture->biHeight);
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(picture);
                d.bytes.assign(bytes, bytes + size);
                std::free(picture);  // the process heap's, as the receiver frees it
            }
            deliveries.push_back(std::move(d));
        }
        return 0;
    }
};

inline const BITMAPINFOHEADER* HeaderOf(const Delivery& d)
{
    return d.bytes.size() >= 40 ? reinterpret_cast<const BITMAPINFOHEADER*>(d.bytes.data()) : nullptr;
}

// The application object on the build's installation: its settings are read
// from there and never written back.
class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        framework_test::EnsureApp();
        ResetQuitForTesting();
        const char* install = std::getenv("TESSERA_INSTALL_DIR");
        ASSERT_NE(install, nullptr);
        root = install;
        if (root.back() != '/')
            root += '/';
        app = std::make_unique<CCardApp>();
        app->settings.Load((root + "Tessera.ini").c_str());
        BindDataPaths(&app->settings);
        owner = std::make_unique<Owner>();
    }
    void TearDown() override
    {
        CDialog::SetModalHookForTesting({});
        owner.reset();
        BindDataPaths(nullptr);
        app.reset();
    }
    CCardSettings& Settings() { return app->settings; }

    std::string root;
    std::unique_ptr<CCardApp> app;
    std::unique_ptr<Owner> owner;
};

// With TESSERA_SHOT_DIR set, saves what the window shows with its children as
// <name>.png there, for a person to look at.
inline void SaveShot(CWnd& window, const std::string& name)
{
    const char* folder = std::getenv("TESSERA_SHOT_DIR");
    if (folder && *folder && window.GetSafeWidget())
        window.GetSafeWidget()->grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// Presses OK in the error box that is open and returns its number (-1 when it is none).
inline int AcknowledgeError(CDialog* dialog)
{
    auto* error = dynamic_cast<CErrorDialog*>(dialog);
    if (!error)
        return -1;
    const int number = error->GetNumber();
    Click(error->GetButton());
    return number;
}

}  // namespace acquire_test
