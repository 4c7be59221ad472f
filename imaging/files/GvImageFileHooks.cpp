// Points the image classes at CGvImageFile. This file is linked into every
// program that links imaging_files (not archived), so its initialiser runs
// even when nothing names CGvImageFile directly.
#include "imaging/files/GvImageFile.h"

namespace {

PackedDib* LoadThroughImageFile(const char* path)
{
    CGvImageFile file;
    return file.Load(path);
}

BOOL SaveThroughImageFile(CGvDib* image, const char* path, int type)
{
    CGvImageFile file;
    return file.Save(image, path, type);
}

const bool g_installed = (InstallGvImageFileHooks(), true);

}  // namespace

void InstallGvImageFileHooks()
{
    GvImageFileHooks hooks;
    hooks.load = LoadThroughImageFile;
    hooks.save = SaveThroughImageFile;
    SetGvImageFileHooks(hooks);
}
