// temwriter: writes sample card templates.
//   temwriter [--kind N] [--number N] [--mark L] [--portrait] TEM-FOLDER [SUM-FOLDER ZOM-FOLDER]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/temwriter/TemWriter.h"

namespace {

std::string WithSeparator(std::string folder)
{
    // An empty folder stays empty, because WriteSampleTemplate takes that as a request to skip its
    // files; a slash added here would name the root.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: temwriter [--kind N] [--number N] [--mark L] [--portrait] TEM-FOLDER [SUM-FOLDER ZOM-FOLDER]\n");
    // Exit code 2 marks a bad command line, 1 a failed write.
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    SampleTemplate sample;
    std::string folders[3];
    int folderCount = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // An option that lacks its value fails these tests and ends at the '-' test below, which
        // shows the usage.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--kind") == 0 && hasValue)
            sample.kind = std::atoi(argv[++i]);
        else if (std::strcmp(arg, "--number") == 0 && hasValue)
            sample.number = std::atoi(argv[++i]);
        else if (std::strcmp(arg, "--mark") == 0 && hasValue)
            sample.mark = argv[++i][0];
        else if (std::strcmp(arg, "--portrait") == 0)
            sample.landscape = false;
        else if (arg[0] == '-' || folderCount == 3)
            return Usage();
        else
            folders[folderCount++] = WithSeparator(arg);
    }
    // With one folder the other two strings stay empty and only the template is written. Two
    // folders are refused, since thumbnails and previews are requested together.
    if (folderCount != 1 && folderCount != 3)
        return Usage();
    if (!WriteSampleTemplate(sample, folders[0], folders[1], folders[2])) {
        std::fprintf(stderr, "temwriter: cannot write %s\n", SampleTemplateName(sample).c_str());
        return 1;
    }
    std::printf("%s\n", SampleTemplateName(sample).c_str());
    return 0;
}
