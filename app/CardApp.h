// The program's one application object: it owns the settings record and the
// printer that every subsystem uses, and runs the start-up sequence.
#pragma once

#include <memory>
#include <string>

#include "app/CardSettings.h"
#include "platform/window/App.h"

class CInstanceGuard;
class CGvPrinter;

class CCardApp : public CWinApp {
public:
    CCardApp();
    ~CCardApp() override;

    BOOL InitInstance() override;

    void LoadSettingsAndVersion();
    // Writes the settings once, when they were loaded (exit and destructor both ask).
    void SaveSettingsOnce();
    const char* GetVersionText() const { return m_versionText; }
    // Drops the mouse input queued during a long modal operation.
    static void FlushMouseMessages();

    // The title a main frame gets; a second start looks for it.
    std::string MainFrameTitle() const;

    CCardSettings settings;
    std::unique_ptr<CGvPrinter> printer;

private:
    char m_versionText[20] {};
    bool m_settingsLoaded { false };
    bool m_settingsWritten { false };
    std::unique_ptr<CInstanceGuard> m_guard;
};

// The application object of the running program.
CCardApp& theApp();
