// The application object and the message loop.
#pragma once

#include "platform/core/wintypes.h"

class CWnd;
class QApplication;

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();

    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance() { return TRUE; }
    // Runs the message loop until the quit message; returns its exit code.
    virtual int Run();
    virtual int ExitInstance() { return m_exitCode; }

    static CWinApp* Current();

    CWnd* m_pMainWnd { nullptr };
    int m_nCmdShow { SW_SHOWNORMAL };

protected:
    int m_exitCode { 0 };
};

// Sets up the process the way the program expects (decimal point in numbers
// whatever the locale, no high-DPI scaling, the desktop's windowing system),
// creates Qt's application object and returns it. Call once, before any window.
QApplication* CreateQtApplication(int& argc, char** argv);

// Sets LC_NUMERIC to "C"; Qt's application object resets the locale from the
// environment, so this runs after it too.
void ForceNumericLocale();

// SIGTERM, SIGINT and SIGHUP end the program as a quit does: every modal loop
// and then the message loop return, so what runs after the loop (destructors,
// exit handlers) runs as on a normal exit. Needs Qt's application object; AfxWinMain
// calls it when that exists.
void EndOnTerminationSignals();

// The whole program: InitInstance, then the loop when it returned TRUE, then ExitInstance.
int AfxWinMain(CWinApp& app);
