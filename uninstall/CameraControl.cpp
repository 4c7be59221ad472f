#include "uninstall/CameraControl.h"

#include <QCoreApplication>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/dialogs/MessageBox.h"
#include "platform/system/FileOps.h"
#include "platform/system/Registry.h"
#include "uninstall/InstallationFolder.h"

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

// Deletes the registered control module: only a plain file inside the
// installation folder, reached without passing through a link.
void DeleteControlModule(const InstallationFolder& installation, const std::string& path)
{
    bool refused = false;
    auto place = installation.Locate(path, false, refused);
    struct stat st {};
    if (!place || fstatat(place->parent.get(), place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "camera control not deleted, not a file inside the installation folder: %s\n",
                     path.c_str());
        return;
    }
    DeleteFileAt(place->parent.get(), place->name.c_str());
}

}  // namespace

int UninstallCameraControl(CWnd* owner, const std::string& controlFolder)
{
    std::string folder = controlFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    // Opened first: every deletion below goes through it.
    const InstallationFolder installation(folder);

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
    const bool unregistered = unregister != nullptr;
    if (!unregister) {
        if (!QCoreApplication::instance())
            std::fprintf(stderr, "%s\n", kCameraControlWarning);
        MessageBoxA(owner, kCameraControlWarning, "Warning", MB_OK);
    } else {
        unregister();
    }
    if (handle)
        dlclose(handle);

    // The registry names any path; a module still registered, or one outside
    // the installation folder, is not ours to delete.
    if (usable && unregistered)
        DeleteControlModule(installation, registered);
    if (installation.IsOpen()) {
        DeleteFileAt(installation.Handle(), kCameraControlFile);
        DeleteFileAt(installation.Handle(), kCameraPictureControlFile);
    }
    return 0;
}
