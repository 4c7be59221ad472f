/*
 * Turns the settings in the installation's Tessera.ini into the folders and paths of the data set.
 * ReadDataSetLayout reads the ini once; the member functions then join strings and rely on the
 * program, CD-ROM and data roots ending in '/'. InsideInstallation is the test a writer applies to
 * a joined path before it touches the disc.
 */
#include "tools/datagen/DataSetLayout.h"

#include <filesystem>

#include "platform/profile/Profile.h"
#include "platform/system/Paths.h"

namespace {

std::string WithSlash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

std::string ReadKey(const std::string& ini, const char* key, DWORD width)
{
    std::string value(width, '\0');
    const DWORD n = GetPrivateProfileStringA("Tessera", key, "", value.data(), width, ini.c_str());
    // The returned count leaves out the terminating zero, so this cuts the buffer down to the text
    // itself.
    value.resize(n);
    return ToNativeSeparators(value);
}

}  // namespace

DataSetLayout ReadDataSetLayout(const std::string& installFolder)
{
    DataSetLayout layout;
    // Absolute and normalised, because InsideInstallation compares this folder as a text prefix.
    layout.programFolder = WithSlash(std::filesystem::absolute(installFolder).lexically_normal().string());
    const std::string ini = layout.programFolder + "Tessera.ini";
    const bool standard = ReadKey(ini, "Install", 256) == "Standard";
    std::string cdrom = ReadKey(ini, "CDROM", 260);
    // With the program folder "/opt/t/", a value of "Disc" becomes "/opt/t/Disc/"; an empty value
    // gives the installation folder itself.
    if (cdrom.empty() || cdrom[0] != '/')
        cdrom = layout.programFolder + cdrom;
    layout.cdromRoot = WithSlash(cdrom);
    layout.dataRoot = standard ? layout.programFolder : layout.cdromRoot;
    layout.countryFolder = ReadKey(ini, "CountryDataPath", 260) + ReadKey(ini, "Country", 260) + "/";
    return layout;
}

std::string DataSetLayout::RootPath(DataRoot root) const
{
    switch (root) {
    case DataRoot::Program: return programFolder;
    case DataRoot::Data: return dataRoot;
    case DataRoot::Cdrom: return cdromRoot;
    }
    return programFolder;
}

std::string DataSetLayout::PicturePath(DataFolder folder, const std::string& name) const
{
    // "Minimum" pictures stay under the program folder even when the data root is the CD-ROM root.
    const std::string& root = folder == DataFolder::Minimum ? programFolder : dataRoot;
    return root + countryFolder + DataFolderName(folder) + "/" + name + ".dat";
}

bool DataSetLayout::InsideInstallation(const std::string& path) const
{
    // Normalising first resolves "..", so "/a/b/../c" is not taken to lie in "/a/b/". The folder's
    // final '/' keeps "/a/bc" from matching too.
    const std::string normal = std::filesystem::path(path).lexically_normal().string();
    return normal.compare(0, programFolder.size(), programFolder) == 0;
}
