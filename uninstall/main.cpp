// The uninstaller's entry: the one application object and the process set-up.
#include "uninstall/UninstallApp.h"

namespace {
CUninstallApp theApp;
}

int main(int argc, char** argv)
{
    theApp.SetCommandLine(argc, argv);
    return AfxWinMain(theApp);
}
