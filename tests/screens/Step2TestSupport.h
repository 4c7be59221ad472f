// Shared by the step-2 tests: one installation with the generated data set
// for the test program, the application object read from it, an editor
// stand-in that keeps what it is posted, a card from a sample template, and
// the buttons of the photo page pressed as the mouse presses them.
#pragma once

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CardApp.h"
#include "app/CardPaths.h"
#include "app/Messages.h"
#include "document/CardDocument.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/GvLayerWindow.h"
#include "screens/step2/Step2Container.h"
#include "screens/step2/Step2PhotoPage.h"
#include "tests/appframework/FrameworkTestSupport.h"

namespace step2_test {

using framework_test::Click;
using framework_test::ModalScript;
using framework_test::Posted;
using framework_test::ProcessFor;
using framework_test::ProcessPending;
using framework_test::RecordingOwner;

// The data set, written once for the test program.
inline const std::string& InstallFolder()
{
    static std::unique_ptr<QTemporaryDir> dir = [] {
        framework_test::EnsureApp();
        auto d = std::make_unique<QTemporaryDir>();
        if (!d->isValid())
            std::abort();  // never let the tests work on "/" instead
        const DataSetReport report = WriteDataSet(d->path().toStdString() + "/");
        // Every picture of step 2 and the photo dialogs is drawn and covers its cuts.
        for (const char* name : { "step2_", "s2d_", ".pf" })
            EXPECT_EQ(report.problems.find(name), std::string::npos) << report.problems;
        return d;
    }();
    static const std::string path = dir->path().toStdString() + "/";
    return path;
}

class CardFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        framework_test::EnsureApp();
        root = InstallFolder();
        setenv("TESSERA_INSTALL_DIR", root.c_str(), 1);
        app = std::make_unique<CCardApp>();
        // A settings file of the test's own, so what a test changes stays there.
        static int tests = 0;
        const std::string ini = root + "test-" + std::to_string(++tests) + ".ini";
        std::filesystem::copy_file(root + "Tessera.ini", ini, std::filesystem::copy_options::overwrite_existing);
        app->settings.Load(ini.c_str());
        BindDataPaths(&app->settings);
        editor = std::make_unique<RecordingOwner>();
        editor->MoveWindow(0, 0, 800, 567);
        doc = std::make_unique<CCardDocument>();
        doc->SetHost(editor.get(), DataPaths().GetTemplateBodyFolder(0).c_str(), 344, 80, 344, 80);
        ASSERT_EQ(doc->LoadTemplate("S101HF.Tem", 1, nullptr), CARD_LOADED);
        ASSERT_TRUE(doc->HasPhoto1() && doc->HasPhoto2());
    }
    void TearDown() override
    {
        CDialog::SetModalHookForTesting({});
        for (int page = 0; page < step2_layout::kPageCount; ++page)
            SetStep2SubPageFactory(page, {});
        doc.reset();
        editor.reset();
        BindDataPaths(nullptr);
        app.reset();
    }

    CCardSettings& Settings() { return app->settings; }
    GvLayer& Row(int row) { return doc->GetCanvas()->layers[row]; }
    int SelectedRow() { return doc->GetLayerWindow()->Tools().GetSelectedLayer(); }

    // Presses a button and lets the messages it posts (and any dialog) run.
    static void Press(CPictureButton* button)
    {
        ASSERT_NE(button, nullptr);
        Click(*button);
        ProcessPending();
    }

    std::string root;
    std::unique_ptr<CCardApp> app;
    std::unique_ptr<RecordingOwner> editor;
    std::unique_ptr<CCardDocument> doc;
};

// A photo page in its own container-like owner.
class PhotoPageFixture : public CardFixture {
protected:
    void SetUp() override
    {
        CardFixture::SetUp();
        OpenPage();
    }
    void TearDown() override
    {
        page.reset();
        CardFixture::TearDown();
    }
    void OpenPage()
    {
        page = std::make_unique<CPhotoEditPage>();
        ASSERT_TRUE(page->Create(editor.get(), doc.get()));
        ProcessPending();
    }
    void PressOnPage(int id) { Press(page->GetButton(id)); }

    std::unique_ptr<CPhotoEditPage> page;
};

inline std::string TitleOf(const Posted& p)
{
    return p.message == WM_CHILD_NOTIFY && p.wParam == NOTIFY_STEP_TITLE ? reinterpret_cast<const char*>(p.lParam)
                                                                         : std::string();
}

// With TESSERA_SHOT_DIR set, what a window shows with its children goes to
// <name>.png there, for a person to look at.
inline void SaveShot(CWnd& window, const std::string& name)
{
    const char* folder = std::getenv("TESSERA_SHOT_DIR");
    if (folder && *folder && window.GetSafeWidget())
        window.GetSafeWidget()->grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

}  // namespace step2_test
