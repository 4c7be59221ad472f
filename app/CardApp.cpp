#include "app/CardApp.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "app/CardPaths.h"
#include "app/MainFrame.h"
#include "app/SplashDialog.h"
#include "imaging/printer/GvPrinter.h"
#include "platform/instance/InstanceGuard.h"
#include "platform/system/Paths.h"
#include "platform/window/Wnd.h"

#ifndef TESSERA_VERSION_TEXT
#define TESSERA_VERSION_TEXT ""
#endif

namespace {
CCardApp* g_theApp = nullptr;
pid_t g_settingsProcess = 0;  // a forked child that calls exit() writes nothing

// The loss of the display ends the process through exit() from inside the
// loop, past the application object's destructor: the settings are kept here.
void SaveSettingsAtExit()
{
    if (g_theApp && getpid() == g_settingsProcess)
        g_theApp->SaveSettingsOnce();
}
}  // namespace

CCardApp& theApp()
{
    return *g_theApp;
}

CCardApp::CCardApp()
    : printer(std::make_unique<CGvPrinter>())
{
    g_theApp = this;
}

CCardApp::~CCardApp()
{
    SaveSettingsOnce();
    printer.reset();
    if (g_theApp == this)
        g_theApp = nullptr;
}

std::string CCardApp::MainFrameTitle() const
{
    return std::string(CMainFrame::kTitlePrefix) + m_versionText;
}

void CCardApp::SaveSettingsOnce()
{
    // Written only when they were read: a second start never touches them.
    if (!m_settingsLoaded || m_settingsWritten)
        return;
    m_settingsWritten = true;
    settings.Save();
}

void CCardApp::LoadSettingsAndVersion()
{
    m_settingsLoaded = settings.Load("Tessera.ini");
    static bool registered = false;
    if (m_settingsLoaded && !registered) {
        registered = true;
        g_settingsProcess = getpid();
        std::atexit(SaveSettingsAtExit);
    }
    std::strncpy(m_versionText, TESSERA_VERSION_TEXT, sizeof m_versionText - 1);
    m_versionText[sizeof m_versionText - 1] = '\0';
}

void CCardApp::FlushMouseMessages()
{
    FlushQueuedMouseInput();
}

BOOL CCardApp::InitInstance()
{
    // The version is built in, so a second start knows the title it looks for.
    std::strncpy(m_versionText, TESSERA_VERSION_TEXT, sizeof m_versionText - 1);
    m_guard = std::make_unique<CInstanceGuard>("Tessera");
    // A second start raises the first and ends; one that finds the name taken
    // but nobody answering runs on its own rather than show nothing at all.
    if (!m_guard->Acquire() && m_guard->ActivateRunning(MainFrameTitle()))
        return FALSE;
    // Folders that killed runs left behind; a running process keeps its own.
    RemoveStaleTempFolders();
    m_guard->Listen([this](const std::string& title) {
        CWnd* frame = m_pMainWnd;
        if (!frame || frame->GetWindowText() != title)
            return;
        if (frame->IsIconic())
            frame->ShowWindow(SW_SHOWNORMAL);
        else
            frame->SetForegroundWindow();
    });

    LoadSettingsAndVersion();
    BindDataPaths(&settings);

    // The logo, then error 9 on a display of fewer than 16 bits per pixel.
    ShowStartupPictures(DisplayColourBits());

    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect geometry = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    settings.SetScreenWidth(geometry.width());
    settings.SetScreenHeight(geometry.height());

    SetCursorShape(CursorShape::Wait);
    auto* frame = new CMainFrame(geometry.width(), geometry.height(), m_versionText);
    m_pMainWnd = frame;
    frame->ShowWindow(m_nCmdShow);
    frame->UpdateWindow();
    SetCursorShape(CursorShape::Arrow);
    return TRUE;
}
