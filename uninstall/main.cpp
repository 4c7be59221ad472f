// The uninstaller's entry: the one application object and the process set-up.
#include <csignal>

#include "platform/system/Paths.h"
#include "uninstall/UninstallApp.h"

namespace {
CUninstallApp theApp;
}

int main(int argc, char** argv)
{
    // The copy outlives the process that started it and keeps its output
    // channels: once whatever read them has gone, a message must fail, not end
    // the copy in the middle of its question.
    std::signal(SIGPIPE, SIG_IGN);
    theApp.SetCommandLine(argc, argv);
    const int exitCode = AfxWinMain(theApp);
    // The private temporary folder goes; the first process's holds the copy,
    // which removes it when it ends.
    RemoveTempFolder();
    return exitCode;
}
