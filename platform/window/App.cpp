#include "platform/window/App.h"

#include <QApplication>
#include <clocale>
#include <cstdlib>

#include "platform/window/Wnd.h"

namespace {
CWinApp* g_app = nullptr;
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
    app->setQuitOnLastWindowClosed(false);
    ForceNumericLocale();
    return app;
}

int AfxWinMain(CWinApp& app)
{
    ForceNumericLocale();
    if (!app.InitInstance())
        return app.ExitInstance();
    app.Run();
    return app.ExitInstance();
}
