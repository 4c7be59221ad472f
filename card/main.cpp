// The program's entry: the process set-up, the application object, the loop.
#include <QApplication>
#include <memory>

#include "app/CardApp.h"
#include "app/MainFrame.h"
#include "screens/StageScreens.h"

int main(int argc, char** argv)
{
    std::unique_ptr<QApplication> qt(CreateQtApplication(argc, argv));
    int exitCode = 0;
    {
        CCardApp app;
        RegisterStageScreens();
        exitCode = AfxWinMain(app);
        // The frame is deleted before the application object writes the settings.
        delete app.m_pMainWnd;
        app.m_pMainWnd = nullptr;
    }
    return exitCode;
}
