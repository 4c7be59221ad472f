// The sample data set generator, run by the build into the installation folder.
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/datagen/DataSetWriter.h"

// Any argument other than "--install" with a value after it clears the folder and ends the loop,
// which leads to the usage text and exit code 2. Code 1 means at least one item failed.
int main(int argc, char** argv)
{
    std::string install;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--install") == 0 && i + 1 < argc)
            install = argv[++i];
        else
            install.clear(), i = argc;
    }
    if (install.empty()) {
        std::fprintf(stderr, "usage: datagen --install <installation folder>\n");
        return 2;
    }
    // Qt chooses its platform plugin when QGuiApplication is constructed, so this must come first.
    // "offscreen" needs no display; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const DataSetReport report = WriteDataSet(install);
    std::fputs(report.problems.c_str(), stderr);
    std::printf("datagen: %d pictures, %d other files, %d written, %d outside the installation left alone\n",
                report.pictures, report.files, report.written, report.outside);
    return report.failed ? 1 : 0;
}
