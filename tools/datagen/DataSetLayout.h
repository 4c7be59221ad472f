// Where the data set goes: the folders that the installation's Tessera.ini
// names, with the rules the program reads them by (a relative CD-ROM root lies
// inside the installation folder; the data root is the installation folder for
// a standard installation). Files are only ever written inside the installation.
#pragma once

#include <string>

#include "app/layouts/PictureCut.h"
#include "tools/datagen/DataSetRegistry.h"

struct DataSetLayout {
    std::string programFolder;   // P, ending in '/'
    std::string dataRoot;        // R
    std::string cdromRoot;       // C
    std::string countryFolder;   // K, relative, ending in '/'

    std::string RootPath(DataRoot root) const;
    // P or R + K + "Screen/" (or "Message/", "Minimum/") + name + ".dat".
    std::string PicturePath(DataFolder folder, const std::string& name) const;
    // True when `path` lies inside the installation folder.
    bool InsideInstallation(const std::string& path) const;
};

DataSetLayout ReadDataSetLayout(const std::string& installFolder);
