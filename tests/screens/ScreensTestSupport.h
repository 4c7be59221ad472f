// Shared pieces of the screen tests: one installation with the generated data
// set and the application object for the whole test program, event pumping,
// clicks, scripted answers to the modal boxes, grabs compared with the data
// pictures, and saved cards made from the sample templates.
#pragma once

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CardApp.h"
#include "app/CardPaths.h"
#include "app/Messages.h"
#include "app/MessageDialogs.h"
#include "app/PictureButton.h"
#include "app/WaitDialog.h"
#include "document/CardDocument.h"
#include "document/SavedCardFile.h"
#include "platform/gdi/DC.h"
#include "platform/system/Clock.h"
#include "platform/window/App.h"
#include "platform/window/Dialog.h"
#include "screens/templates/PreviewDialog.h"
#include "screens/StageScreens.h"
#include "tests/appframework/FrameworkTestSupport.h"
#include "tools/datagen/DataSetWriter.h"

namespace screens_test {

namespace fs = std::filesystem;

using framework_test::Click;
using framework_test::EnsureApp;
using framework_test::Posted;
using framework_test::ProcessFor;
using framework_test::ProcessPending;

// Pumps events until `done` holds or `ms` have passed; whether it holds.
inline bool WaitFor(const std::function<bool()>& done, int ms = 8000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        ProcessFor(20);
    }
    return true;
}

// The installation of the test program: the data set and a Tessera.ini whose
// save folder is a folder of its own, the application object reading it.
class World {
public:
    static World& Get()
    {
        static World* world = new World();  // lives to the end of the process
        return *world;
    }

    // The world's windows outlive the tests, but its folder must not outlive the process.
    static void RemoveFolderAtExit(const std::string& folder)
    {
        static std::string removed;
        removed = folder;
        std::atexit([] {
            std::error_code ec;
            if (!removed.empty() && removed != "/")
                std::filesystem::remove_all(removed, ec);
        });
    }

    CCardSettings& Settings() { return app->settings; }

    // A new empty folder under the installation, made the save folder.
    std::string FreshSaveFolder(const std::string& name)
    {
        const std::string folder = root + "cards-" + name + "-" + std::to_string(++m_folders) + "/";
        fs::create_directories(folder);
        Settings().SetSavePath(folder.c_str());
        return folder;
    }

    std::string root;
    DataSetReport report;
    std::unique_ptr<CCardApp> app;

private:
    World()
    {
        EnsureApp();
        if (!m_dir.isValid())
            std::abort();  // never let the tests work on "/" instead
        root = QDir(m_dir.path()).absolutePath().toStdString() + "/";
        RemoveFolderAtExit(root);
        const char* built = std::getenv("TESSERA_INSTALL_DIR");
        const std::string installation = built ? std::string(built) + "/" : std::string();
        setenv("TESSERA_INSTALL_DIR", root.c_str(), 1);
        fs::create_directories(root + "cards/");
        WriteSampleSettingsFile(root + "Tessera.ini", "Disc/", root + "cards/");
        // The build wrote the data set already: a copy is quicker than drawing it again.
        std::error_code ec;
        bool copied = !installation.empty();
        for (const char* folder : { "Country", "Template", "Disc" }) {
            copied = copied && fs::is_directory(installation + folder);
            if (copied)
                fs::copy(installation + folder, root + folder, fs::copy_options::recursive, ec);
            copied = copied && !ec;
        }
        if (!copied)
            report = WriteDataSet(root);
        app = std::make_unique<CCardApp>();
        RegisterStageScreens();
        app->settings.Load((root + "Tessera.ini").c_str());
        BindDataPaths(&app->settings);
    }

    QTemporaryDir m_dir;
    int m_folders { 0 };
};

// Put first in a fixture whose members are windows: they need the application.
struct WorldFirst {
    WorldFirst() { World::Get(); }
};

// Stands in for the main frame: keeps the stage switches it is posted.
class FrameStub : public CWnd {
public:
    FrameStub() { CreateEx(0, CS_DBLCLKS, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 800, 567, nullptr); }
    std::vector<Posted> log;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_STAGE_SWITCH)
            log.push_back({ message, wParam, lParam });
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A picture file (BMP) as the catalogue would decode it, or a null image.
inline QImage PictureFile(const std::string& path)
{
    CDibBuffer picture;
    picture.LoadFile(path);
    return picture.IsEmpty() ? QImage() : PackedDibToQImage(picture.GetPackedDib()).convertToFormat(QImage::Format_RGB32);
}

// Down, up, double click, up: the order double clicks arrive in.
inline void DoubleClick(CWnd& window)
{
    RECT r;
    window.GetClientRect(&r);
    const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    window.SendMessage(WM_LBUTTONUP, 0, at);
    window.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    window.SendMessage(WM_LBUTTONUP, 0, at);
}

// What the modal boxes were, in the order they opened ("question 17",
// "error 24", "preview"; wait boxes are not listed), and the answers given.
// A step acts on the next question, error or preview; a box without a step
// is answered with "stay" (1) or OK so that no test hangs.
class ModalAnswers {
public:
    using Step = std::function<void(CDialog*)>;

    explicit ModalAnswers(std::vector<Step> steps = {})
        : m_steps(steps.begin(), steps.end())
    {
        CDialog::SetModalHookForTesting([this](CDialog* dialog) { OnModal(dialog); });
    }
    ~ModalAnswers() { CDialog::SetModalHookForTesting({}); }
    void Add(Step step) { m_steps.push_back(std::move(step)); }

    std::vector<std::string> seen;
    int waits { 0 };

    // Clicks the question button of value `value`.
    static Step Answer(int value)
    {
        return [value](CDialog* d) {
            if (auto* q = dynamic_cast<CMessageDialog*>(d)) {
                if (CPictureButton* b = q->FindButton(5120 + value))
                    Click(*b);
            }
        };
    }
    static Step Acknowledge()
    {
        return [](CDialog* d) {
            if (auto* e = dynamic_cast<CErrorDialog*>(d))
                Click(e->GetButton());
        };
    }
    // Clicks a preview's button once its preview has loaded.
    static Step Press(int id, std::function<void(CPreviewDialog*)> check = {})
    {
        return [id, check](CDialog* d) {
            auto* preview = dynamic_cast<CPreviewDialog*>(d);
            if (!preview)
                return;
            QTimer::singleShot(250, [preview, id, check] {
                if (check)
                    check(preview);
                if (CPictureButton* b = preview->GetButton(id))
                    Click(*b);
            });
        };
    }

private:
    void OnModal(CDialog* dialog)
    {
        if (dynamic_cast<CWaitDialog*>(dialog)) {
            ++waits;
            return;
        }
        if (auto* q = dynamic_cast<CMessageDialog*>(dialog))
            seen.push_back("question " + std::to_string(q->GetNumber()));
        else if (auto* e = dynamic_cast<CErrorDialog*>(dialog))
            seen.push_back("error " + std::to_string(e->GetNumber()));
        else if (dynamic_cast<CPreviewDialog*>(dialog))
            seen.push_back("preview");
        else
            seen.push_back("other");
        if (!m_steps.empty()) {
            Step step = std::move(m_steps.front());
            m_steps.pop_front();
            step(dialog);
            return;
        }
        if (auto* q = dynamic_cast<CMessageDialog*>(dialog)) {
            CPictureButton* stay = q->FindButton(5121);
            Click(stay ? *stay : *q->FindButton(5120));
        } else if (auto* e = dynamic_cast<CErrorDialog*>(dialog)) {
            Click(e->GetButton());
        } else if (auto* p = dynamic_cast<CPreviewDialog*>(dialog)) {
            QTimer::singleShot(250, [p] { p->EndDialog(0); });
        }
    }

    std::deque<Step> m_steps;
};

// A window's pixels as they show, its children included.
inline QImage Grab(CWnd& window)
{
    ProcessPending();
    return window.GetSafeWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A data picture of the screen folder as the generator wrote it.
inline QImage DataPicture(const std::string& name)
{
    return PictureFile(World::Get().root + "Country/JP/Screen/" + name + ".dat");
}

// Frame `frame` (0 normal, 1 pressed, then latched/disabled) of a strip cut into `count`.
inline QImage StripFrame(const QImage& strip, const RECT& rect, int count, int frame)
{
    const int w = (rect.right - rect.left) / count;
    return strip.copy(rect.left + frame * w, rect.top, w, rect.bottom - rect.top);
}

inline bool SameImage(const QImage& a, const QImage& b)
{
    return a.size() == b.size() && a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// A window for the documents the tests make cards with.
class HostWindow : public CWnd {
public:
    HostWindow() { CreateEx(0, CS_DBLCLKS, "host", WS_POPUP, 0, 0, 800, 567, nullptr); }
};

// Saves `count` cards made from the sample template into `folder`, one a
// second apart on 2025-03-dd, titled "Card <n>".
inline std::vector<std::string> MakeSavedCards(const std::string& folder, int count,
                                               const char* templateName = "S101HF.Tem")
{
    HostWindow host;
    CCardDocument document;
    const std::string templates = DataPaths().GetTemplateBodyFolder(0);
    document.SetHost(&host, templates.c_str(), 0, 0, 0, 0);
    std::vector<std::string> paths;
    if (document.LoadTemplate(templateName, 1, nullptr) != CARD_LOADED)
        return paths;
    static int second = 0;
    for (int i = 0; i < count; ++i) {
        const int s = second++;
        SetClockForTesting([s, i] { return SYSTEMTIME { 2025, 3, 0, 1 + i % 28, 10, s / 60 % 60, s % 60, 0 }; });
        const std::string title = "Card " + std::to_string(i + 1);
        // Not replacing: every save writes a file of its own.
        if (document.Save(folder.c_str(), title.c_str(), 1, 0, nullptr) == CARD_OK)
            paths.push_back(document.GetSavedCardFile().GetPath());
    }
    SetClockForTesting({});
    return paths;
}

inline int CountCardFiles(const std::string& folder)
{
    int n = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".DAT" || ext == ".dat")
            ++n;
    }
    return n;
}

}  // namespace screens_test
