#include "uninstall/CameraControl.h"

#include <QCoreApplication>
#include <cstdio>
#include <dlfcn.h>

#include "platform/dialogs/MessageBox.h"
#include "platform/system/FileOps.h"
#include "platform/system/Registry.h"

namespace {

// The registered file of the control, or empty.
std::string RegisteredControlFile()
{
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kCameraControlKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    char path[1284] = {};
    DWORD size = sizeof path;
    DWORD type = 0;
    std::string result;
    if (RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &size) == ERROR_SUCCESS)
        result = path;
    RegCloseKey(key);
    return result;
}

}  // namespace

int UninstallCameraControl(CWnd* owner, const std::string& controlFolder)
{
    std::string folder = controlFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';

    const std::string registered = RegisteredControlFile();
    // A relative file name would be found wherever the loader looks: not loaded.
    const bool usable = !registered.empty() && registered.front() == '/';
    std::string library;
    if (usable)
        library = registered;
    else if (registered.empty() && !folder.empty())
        library = folder + kCameraControlFile;

    void* handle = library.empty() ? nullptr : dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    using Unregister = long (*)();
    auto unregister = handle ? reinterpret_cast<Unregister>(dlsym(handle, "DllUnregisterServer")) : nullptr;
    if (!unregister) {
        if (!QCoreApplication::instance())
            std::fprintf(stderr, "%s\n", kCameraControlWarning);
        MessageBoxA(owner, kCameraControlWarning, "Warning", MB_OK);
    } else {
        unregister();
    }
    if (handle)
        dlclose(handle);

    if (usable)
        DeleteFileA(registered.c_str());
    if (!folder.empty()) {
        DeleteFileA((folder + kCameraControlFile).c_str());
        DeleteFileA((folder + kCameraPictureControlFile).c_str());
    }
    return 0;
}
