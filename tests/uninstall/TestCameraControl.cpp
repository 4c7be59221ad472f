// A camera control for the extension's tests: its unregistration removes its
// own registration, as a control does, and leaves a mark.
#include <cstdio>
#include <cstdlib>

#include "platform/system/Registry.h"

extern "C" long DllUnregisterServer()
{
    RegDeleteKeyA(HKEY_CLASSES_ROOT, "CLSID\\{7D2E5A40-9B31-4C8F-A6D2-51E7F0C3B9A4}\\InprocServer32");
    RegDeleteKeyA(HKEY_CLASSES_ROOT, "CLSID\\{7D2E5A40-9B31-4C8F-A6D2-51E7F0C3B9A4}");
    if (const char* marker = std::getenv("TESSERA_TEST_CONTROL_MARKER")) {
        if (std::FILE* f = std::fopen(marker, "a")) {
            std::fputs("unregistered\n", f);
            std::fclose(f);
        }
    }
    return 0;
}
