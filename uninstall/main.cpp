// The uninstaller's entry: the one application object and the process set-up.
#include "platform/system/Paths.h"
#include "uninstall/UninstallApp.h"

namespace {
CUninstallApp theApp;
}

int main(int argc, char** argv)
{
    theApp.SetCommandLine(argc, argv);
    const int exitCode = AfxWinMain(theApp);
    // The private temporary folder goes; the first process's holds the copy,
    // which removes it when it ends.
    RemoveTempFolder();
    return exitCode;
}
