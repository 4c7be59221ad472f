#include "uninstall/UninstallApp.h"

#include <QApplication>
#include <spawn.h>

#include "platform/system/FileOps.h"
#include "platform/system/Paths.h"
#include "uninstall/UninstallDialog.h"

extern char** environ;

CUninstallApp::CUninstallApp() = default;
CUninstallApp::~CUninstallApp() = default;

void CUninstallApp::SetCommandLine(int argc, char** argv)
{
    m_argc = argc;
    m_argv = argv;
    m_commandLine.clear();
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            m_commandLine += ' ';
        m_commandLine += argv[i];
    }
}

bool CUninstallApp::StartTemporaryCopy(const std::string& program, std::string* copyPath)
{
    char copy[260] = {};
    if (program.empty() || !GetTempFileNameA(GetTempFolder().c_str(), "~Un", 0, copy))
        return false;
    if (copyPath)
        *copyPath = copy;
    if (!CopyFileA(program.c_str(), copy, FALSE)) {
        DeleteFileA(copy);
        return false;
    }
    // An argument vector, not a command line: no path is ever split at a blank.
    std::string argument = program;
    char* argv[] = { copy, argument.data(), nullptr };
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
#ifdef POSIX_SPAWN_SETSID
    // The copy outlives this process and the terminal it may have been started from.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
#endif
    pid_t pid = 0;
    const int result = posix_spawn(&pid, copy, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        DeleteFileA(copy);
        return false;
    }
    // The copy runs from this process's temporary folder: it removes the folder.
    HandTempFolderTo(pid);
    return true;
}

BOOL CUninstallApp::InitInstance()
{
    std::string argument = m_commandLine;
    if (argument.empty()) {
        const std::string self = CUninstallDialog::GetModuleFileName();
        // Without its own path the program knows no installation to remove.
        if (self.empty() || StartTemporaryCopy(self))
            return FALSE;
        // The copy could not run (a temporary folder that forbids running
        // programs, say). A running program can remove its own file here, so
        // this process asks and removes itself.
        argument = self;
    }

    if (!QApplication::instance())
        m_qt.reset(CreateQtApplication(m_argc, m_argv));
    {
        CUninstallDialog dialog(nullptr);
        m_pMainWnd = &dialog;
        dialog.RunWithArgument(argument.c_str());
        m_pMainWnd = nullptr;
    }
    CUninstallDialog::RemoveTemporaryCopy();
    m_qt.reset();
    return FALSE;
}
