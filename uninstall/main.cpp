// The uninstaller's entry: the one application object and the process set-up.
#include <unistd.h>

#include "platform/system/Paths.h"
#include "uninstall/UninstallApp.h"

namespace {
CUninstallApp theApp;
}

int main(int argc, char** argv)
{
    theApp.SetCommandLine(argc, argv);
    const int exitCode = AfxWinMain(theApp);
    // The private temporary folder goes when it is empty; the first process's
    // still holds the copy, which removes it when it ends.
    rmdir(GetTempFolder().c_str());
    return exitCode;
}
