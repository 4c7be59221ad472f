// Writes the registered data set into an installation folder.
#pragma once

#include <string>

struct DataSetReport {
    int pictures { 0 };
    int files { 0 };
    int written { 0 };
    int outside { 0 };    // targets outside the installation folder, left alone
    int failed { 0 };
    std::string problems;  // one line per failure
};

// Writes Tessera.ini when the folder has none (a user's file is never replaced;
// the sample's disc content is `cdromRoot`, relative to the folder), then every
// registered picture and file whose bytes differ from what is on disk. Needs a
// QGuiApplication (the pictures are drawn with Qt).
DataSetReport WriteDataSet(const std::string& installFolder, const std::string& cdromRoot = "Disc/");
