/*
 * Brings an installation folder into line with the registered data set. WriteDataSet makes sure
 * there is a Tessera.ini, reads the layout from it, then hands the path and bytes of each item to
 * a local function that skips targets outside the folder and counts the outcome. A failed item is
 * recorded and the run goes on; only a settings file that cannot be created ends it early.
 */
#include "tools/datagen/DataSetWriter.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/CardSettings.h"
#include "app/layouts/PictureArt.h"
#include "tools/datagen/DataSetLayout.h"
#include "tools/datagen/DataSetRegistry.h"

namespace fs = std::filesystem;

namespace {

bool SameBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<std::uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return old == bytes;
}

// 0 unchanged, 1 written, -1 failed.
int WriteIfChanged(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // An identical file is not touched, so it keeps its modification time; a file that cannot be
    // opened counts as different.
    if (SameBytes(path, bytes))
        return 0;
    std::error_code ec;
    // The error is not tested here: if the folder is still missing, opening the temporary file
    // fails and the function returns -1.
    fs::create_directories(fs::path(path).parent_path(), ec);
    // The bytes go to a sibling file first, so the old file stays in place until the rename. The
    // inner block closes the stream before that rename.
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            return -1;
    }
    fs::rename(temporary, path, ec);
    return ec ? -1 : 1;
}

}  // namespace

DataSetReport WriteDataSet(const std::string& installFolder, const std::string& cdromRoot)
{
    DataSetReport report;
    std::error_code ec;
    fs::create_directories(installFolder, ec);
    const std::string ini = (fs::path(installFolder) / "Tessera.ini").string();
    // This has to come before ReadDataSetLayout, which takes its folders from the same file.
    if (!fs::exists(ini) && !WriteSampleSettingsFile(ini, cdromRoot)) {
        ++report.failed;
        report.problems += "cannot write " + ini + "\n";
        return report;
    }
    const DataSetLayout layout = ReadDataSetLayout(installFolder);
    const DataSetRegistry& set = DataSetRegistry::Instance();
    report.pictures = static_cast<int>(set.Pictures().size());
    report.files = static_cast<int>(set.Files().size());

    auto put = [&](const std::string& path, const std::vector<std::uint8_t>& bytes) {
        if (!layout.InsideInstallation(path)) {
            ++report.outside;  // the settings name a real disc: never written to
            return;
        }
        const int r = WriteIfChanged(path, bytes);
        if (r < 0) {
            ++report.failed;
            report.problems += "cannot write " + path + "\n";
        }
        // Adds 1 for a written file and 0 for an unchanged or failed one.
        report.written += r > 0;
    };
    for (const GeneratedPicture& picture : set.Pictures()) {
        std::string problem;
        const QImage image = set.DrawChecked(picture, &problem);
        if (image.isNull()) {
            ++report.failed;
            report.problems += problem + "\n";
            continue;
        }
        put(layout.PicturePath(picture.folder, picture.name), picture_art::EncodeBmp24(image));
    }
    for (const GeneratedFile& file : set.Files())
        put(layout.RootPath(file.root) + file.relativePath, file.bytes());
    return report;
}
