/*
 * Creates an empty file, keeps only its path, and removes it on destruction.
 */
#include "imaging/files/GvlTempFile.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "platform/system/Paths.h"

GvlTempFile::GvlTempFile()
{
    std::string pattern = GetTempFolder() + "GvlXXXXXX.tmp";
    // The 4 is the length of ".tmp", which follows the X's.
    int fd = mkstemps(pattern.data(), 4);
    if (fd >= 0) {
        close(fd);
        m_path = pattern;
    }
}

GvlTempFile::~GvlTempFile()
{
    if (!m_path.empty())
        std::remove(m_path.c_str());
}
