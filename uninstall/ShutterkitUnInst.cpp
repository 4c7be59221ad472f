// The camera-control uninstall extension: two plain C entry points for a setup
// or uninstall engine outside the program. Everything else in the library is
// kept private by its version script.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <string>

#include "uninstall/CameraControl.h"

namespace {

// The folder this library was loaded from: the installation folder.
std::string OwnFolder()
{
    Dl_info info {};
    if (!dladdr(reinterpret_cast<void*>(&OwnFolder), &info) || !info.dli_fname)
        return {};
    char* real = realpath(info.dli_fname, nullptr);
    if (!real)
        return {};
    std::string path = real;
    free(real);
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

extern "C" {

// `owner` is the caller's window; a window of another program's toolkit cannot
// own one of our boxes, so the warning is shown without an owner.
int UninstInitialize(void* owner)
{
    (void)owner;
    return UninstallCameraControl(nullptr, OwnFolder());
}

int UninstUnInitialize(void)
{
    return 0;
}

}
