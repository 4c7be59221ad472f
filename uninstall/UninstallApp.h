// The uninstaller program. A program cannot remove an installation that it runs
// from while it still sits in it, so the installed uninstaller, started without
// arguments, copies itself to a "~Un" temporary file, starts the copy with its
// own path as the one argument and ends; the copy asks and removes.
#pragma once

#include <memory>
#include <string>

#include "platform/window/App.h"

class QApplication;

class CUninstallApp : public CWinApp {
public:
    CUninstallApp();
    ~CUninstallApp() override;

    // The process's arguments; everything after the program's name, joined by
    // blanks, is the command line.
    void SetCommandLine(int argc, char** argv);
    const std::string& GetCommandLine() const { return m_commandLine; }

    // Never creates a main window: always FALSE, the process ends afterwards.
    BOOL InitInstance() override;

    // Copies `program` to a new "~Un" file in the temporary folder and starts the
    // copy with `program` as its argument. False when either step failed; the
    // copy is removed again then. `copyPath` receives the copy's name.
    static bool StartTemporaryCopy(const std::string& program, std::string* copyPath = nullptr);

private:
    int m_argc { 0 };
    char** m_argv { nullptr };
    std::string m_commandLine;
    std::unique_ptr<QApplication> m_qt;
};
