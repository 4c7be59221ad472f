// Shared by the tests of the step-2 text, clip art and drawing pages and their
// dialogs: the program's application object on the generated data set, a
// container stand-in that keeps what it is posted, a blank card, an empty
// user-clip folder with clips written on request, and the buttons pressed as
// the mouse presses them. The data set lives in a temporary folder that goes
// when the test program ends.
#pragma once

#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "app/layouts/NoticeArt.h"
#include "document/CardDocument.h"
#include "imaging/GvDib32.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/GvLayerWindow.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/system/Clock.h"
#include "tests/screens/ScreenTestSupport.h"

namespace step2_pages_test {

namespace fs = std::filesystem;
using framework_test::Click;
using framework_test::ModalScript;
using framework_test::Posted;
using framework_test::ProcessFor;
using framework_test::ProcessPending;
using framework_test::RecordingOwner;
using screen_test::Acknowledge;
using screen_test::Answer;

// The data set, written once for the test program and removed when it ends.
inline const std::string& DataSetFolder()
{
    static QTemporaryDir dir;
    static const std::string path = [] {
        framework_test::EnsureApp();
        const std::string folder = dir.path().toStdString() + "/";
        WriteDataSet(folder);
        return folder;
    }();
    return path;
}

class PageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        framework_test::EnsureApp();
        ResetQuitForTesting();
        setenv("TESSERA_INSTALL_DIR", DataSetFolder().c_str(), 1);
        app = std::make_unique<CCardApp>();
        app->settings.Load((DataSetFolder() + "Tessera.ini").c_str());
        BindDataPaths(&app->settings);
        container = std::make_unique<RecordingOwner>();
        doc = std::make_unique<CCardDocument>();
        doc->SetHost(container.get(), "", 300, 80, 300, 80);
        doc->NewBlankCard();
        clipFolder = DataPaths().GetUserClipFolder();
        std::error_code error;
        fs::remove_all(clipFolder, error);
        fs::create_directories(clipFolder, error);
        Settings().ListUserClips();
    }
    void TearDown() override
    {
        CDialog::SetModalHookForTesting({});
        SetClockForTesting({});
        doc.reset();
        container.reset();
        BindDataPaths(nullptr);
        app.reset();
    }

    CCardSettings& Settings() { return app->settings; }

    // A clip file of one colour in the user-clip folder, listed in the settings.
    std::string WriteClip(const std::string& name, std::uint32_t argb, int w = 60, int h = 40)
    {
        CGvDib32 clip;
        clip.Create(w, h, argb);
        EXPECT_TRUE(clip.Save((clipFolder + name).c_str(), GV_FILE_BMP));
        Settings().ListUserClips();
        return name;
    }
    std::string ClipPath(const std::string& name) const { return clipFolder + name; }

    // Presses a button and lets the messages it posts (and any dialog they open) run.
    static void Press(CPictureButton* button)
    {
        ASSERT_NE(button, nullptr);
        Click(*button);
        ProcessPending();
    }
    static void DoubleClick(CWnd& window)
    {
        RECT r;
        window.GetClientRect(&r);
        const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
        window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        window.SendMessage(WM_LBUTTONUP, 0, at);
        window.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        window.SendMessage(WM_LBUTTONUP, 0, at);
        ProcessPending();
    }
    std::vector<std::string> Titles() const
    {
        std::vector<std::string> titles;
        for (const Posted& p : container->log)
            if (p.message == WM_CHILD_NOTIFY && p.wParam == NOTIFY_STEP_TITLE)
                titles.emplace_back(reinterpret_cast<const char*>(p.lParam));
        return titles;
    }
    GvLayer& Row(int row) { return doc->GetCanvas()->layers[row]; }
    int SelectedRow() { return doc->GetLayerWindow()->Tools().GetSelectedLayer(); }

    std::unique_ptr<CCardApp> app;
    std::unique_ptr<RecordingOwner> container;
    std::unique_ptr<CCardDocument> doc;
    std::string clipFolder;
};

// Answers the question of `number` with `value`, checking that it is that question.
inline ModalScript::Step AnswerQuestion(int number, int value)
{
    return [number, value](CDialog* d) {
        auto* question = dynamic_cast<CMessageDialog*>(d);
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->GetNumber(), number);
        EXPECT_TRUE(Answer(d, value));
    };
}

inline ModalScript::Step ExpectError(int number)
{
    return [number](CDialog* d) {
        int shown = -1;
        EXPECT_TRUE(Acknowledge(d, &shown));
        EXPECT_EQ(shown, number);
    };
}

// Acknowledges the program's notice of `notice` (notice_layout::Notice).
inline ModalScript::Step ExpectNotice(int notice)
{
    return [notice](CDialog* d) {
        auto* box = dynamic_cast<CErrorDialog*>(d);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetNotice(), notice);
        EXPECT_TRUE(Acknowledge(d));
    };
}

inline SYSTEMTIME At(int hour, int minute, int second)
{
    return SYSTEMTIME { 2026, 5, 0, 17, hour, minute, second, 0 };
}

}  // namespace step2_pages_test
