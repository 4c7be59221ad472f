// Shared set-up of the card file tests: the application object, a host
// window, a progress window that records what it is sent, a scratch folder,
// and a count of the "Kzm" files left in the private temporary folder.
#pragma once

#include <QApplication>
#include <dirent.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/Messages.h"
#include "document/CardDocument.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/GvLayerWindow.h"
#include "platform/system/Paths.h"
#include "platform/window/App.h"
#include "platform/window/Wnd.h"
#include "tests/document/CardFixtures.h"

namespace cardfiles {

namespace fs = std::filesystem;

inline QApplication* EnsureApp()
{
    static int argc = 1;
    static char name[] = "cardfiles_tests";
    static char* argv[] = { name, nullptr };
    static QApplication* app = CreateQtApplication(argc, argv);
    return app;
}

// Records every progress message in order.
class ProgressWindow : public CWnd {
public:
    std::vector<int> percents;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_WAIT_PROGRESS)
            percents.push_back(static_cast<int>(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

inline int CountKzmFiles()
{
    int count = 0;
    const std::string folder = GetTempFolder();
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name).rfind("Kzm", 0) == 0)
                ++count;
        closedir(dir);
    }
    return count;
}

using cardfix::ReadAll;
using cardfix::WriteAll;

inline std::vector<char> AsChars(const std::vector<std::uint8_t>& bytes)
{
    return std::vector<char>(bytes.begin(), bytes.end());
}

// A fresh empty folder under the test binary folder, with a trailing '/'.
inline std::string ScratchFolder(const std::string& name)
{
    return cardfix::ScratchFolder("cardfiles/" + name).string() + "/";
}

inline std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace cardfiles
