// Shared pieces of the framework tests: the Qt application, event pumping, an
// owner window that records what it is posted, a scratch installation with the
// generated data set and a loaded settings record, and scripted clicks.
#pragma once

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CardPaths.h"
#include "app/CardSettings.h"
#include "app/PictureButton.h"
#include "platform/window/App.h"
#include "platform/window/Dialog.h"
#include "platform/window/Wnd.h"
#include "tools/datagen/DataSetWriter.h"

namespace framework_test {

inline QApplication* EnsureApp()
{
    static int argc = 1;
    static char name[] = "appframework_tests";
    static char* argv[] = { name, nullptr };
    static QApplication* app = CreateQtApplication(argc, argv);
    return app;
}

// Put first in a fixture whose members are windows: they need the application.
struct AppFirst {
    AppFirst() { EnsureApp(); }
};

inline void ProcessPending()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

inline void ProcessFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Posted&) const = default;
};

// A top-level window that keeps the private messages it receives.
class RecordingOwner : public CWnd {
public:
    RecordingOwner() { CreateEx(0, CS_DBLCLKS, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr); }
    std::vector<Posted> log;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_USER)
            log.push_back({ message, wParam, lParam });
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A scratch installation: the generated data set and Tessera.ini in a temporary
// folder that is the program folder, with a settings record read from it and
// bound as the program's paths.
class ScratchInstall {
public:
    explicit ScratchInstall(bool withDataSet = true)
    {
        root = QDir(m_dir.path()).absolutePath().toStdString() + "/";
        setenv("TESSERA_INSTALL_DIR", root.c_str(), 1);
        if (withDataSet)
            report = WriteDataSet(root);
    }
    ~ScratchInstall()
    {
        BindDataPaths(nullptr);
        settings.reset();
    }
    // Loads (again) from the folder's Tessera.ini and binds the record.
    CCardSettings& Load()
    {
        BindDataPaths(nullptr);
        settings = std::make_unique<CCardSettings>();
        settings->Load((root + "Tessera.ini").c_str());
        BindDataPaths(settings.get());
        return *settings;
    }
    std::string root;
    DataSetReport report;
    std::unique_ptr<CCardSettings> settings;

private:
    QTemporaryDir m_dir;
};

// A press and release in the middle of the button, as the mouse gives them.
inline void Click(CWnd& button)
{
    RECT r;
    button.GetClientRect(&r);
    const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    button.SendMessage(WM_LBUTTONUP, 0, at);
}

// A click as the mouse gives it through Qt: it reaches the window only when
// nothing (a box open over it) has disabled the window.
inline void MouseClick(CWnd& window)
{
    QWidget* widget = window.GetSafeWidget();
    if (!widget)
        return;
    const QPointF at(widget->width() / 2, widget->height() / 2);
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// The picture buttons that are children of a window, in creation order.
inline std::vector<CPictureButton*> ButtonsOf(CWnd& window)
{
    std::vector<CPictureButton*> buttons;
    if (!window.GetSafeWidget())
        return buttons;
    for (QObject* child : window.GetSafeWidget()->children()) {
        if (auto* w = qobject_cast<QWidget*>(child)) {
            if (auto* b = dynamic_cast<CPictureButton*>(CWnd::FromWidget(w)); b && b->GetSafeWidget() == w)
                buttons.push_back(b);
        }
    }
    return buttons;
}

inline CPictureButton* ButtonWithId(CWnd& window, int id)
{
    for (CPictureButton* b : ButtonsOf(window)) {
        if (b->GetId() == id)
            return b;
    }
    return nullptr;
}

// Runs each modal dialog through the next step of a script, in the order they open.
class ModalScript {
public:
    using Step = std::function<void(CDialog*)>;
    explicit ModalScript(std::vector<Step> steps)
        : m_steps(std::move(steps))
    {
        CDialog::SetModalHookForTesting([this](CDialog* dialog) {
            if (m_next < m_steps.size())
                m_steps[m_next++](dialog);
            else
                ++extra;
        });
    }
    ~ModalScript() { CDialog::SetModalHookForTesting({}); }
    size_t StepsRun() const { return m_next; }
    int extra { 0 };

private:
    std::vector<Step> m_steps;
    size_t m_next { 0 };
};

}  // namespace framework_test
