/*
 * Takes the program from start to exit: it prepares Qt's environment, then runs InitInstance, the
 * event loop and ExitInstance. An ending signal only puts a byte into a pipe; a notifier in the
 * event loop reads it and posts the quit. Qt's application object has to exist before AfxWinMain,
 * since the notifier hangs on it.
 */
#include "platform/window/App.h"

#include <QApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "platform/window/Wnd.h"

namespace {
CWinApp* g_app = nullptr;

constexpr int kEndingSignals[] = { SIGTERM, SIGINT, SIGHUP };
// -1 means not installed yet; EndOnTerminationSignals tests it so that a second call does nothing.
int g_signalPipe[2] = { -1, -1 };

// Only what is safe in a signal handler: one byte into the pipe.
void OnEndingSignal(int number)
{
    // write may change errno under the code the signal interrupted.
    const int saved = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}
}  // namespace

void EndOnTerminationSignals()
{
    if (g_signalPipe[0] >= 0 || !qApp)
        return;
    // Without O_NONBLOCK the handler could block on a full pipe, and the loop that drains it would
    // never end.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        char buffer[16];
        while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        notifier->setEnabled(false);
        // A second signal while the program winds down ends it as the system would.
        for (int number : kEndingSignals)
            std::signal(number, SIG_DFL);
        PostQuitMessage(0);
    });
    for (int number : kEndingSignals) {
        struct sigaction previous {};
        sigaction(number, nullptr, &previous);
        if (previous.sa_handler == SIG_IGN)
            continue;  // started to ignore it (nohup): it stays ignored
        struct sigaction action {};
        action.sa_handler = OnEndingSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(number, &action, nullptr);
    }
}

CWinApp::CWinApp()
{
    g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

CWinApp* CWinApp::Current()
{
    return g_app;
}

int CWinApp::Run()
{
    // A quit posted during InitInstance came before the loop existed, so the loop must not start
    // at all.
    if (QuitPosted())
        return m_exitCode;
    m_exitCode = QApplication::exec();
    return m_exitCode;
}

void ForceNumericLocale()
{
    std::setlocale(LC_NUMERIC, "C");
}

QApplication* CreateQtApplication(int& argc, char** argv)
{
    // The interface is pixel-exact.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_SCALE_FACTOR", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
    auto* app = new QApplication(argc, argv);
    // Closing the last window does not end the loop; PostQuitMessage does.
    app->setQuitOnLastWindowClosed(false);
    ForceNumericLocale();
    return app;
}

int AfxWinMain(CWinApp& app)
{
    ForceNumericLocale();
    EndOnTerminationSignals();
    if (!app.InitInstance())
        return app.ExitInstance();
    app.Run();
    return app.ExitInstance();
}
