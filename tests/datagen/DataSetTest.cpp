/*
 * Runs the data-set generator and checks its output, both in the installation folder the build
 * filled and in temporary folders. The tests go from the tables of cuts and framework names to the
 * registry, and from there to files on disk. WriteDataSet is judged by its report counts and by
 * the files it leaves, over repeated runs with changed settings. The fixture creates the one Qt
 * application before a test body runs; the process-wide registry is shared, so the test that needs
 * a faulty entry builds its own.
 */
#include <algorithm>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>

#include "app/DibBuffer.h"
#include "app/layouts/DriveDialogLayout.h"
#include "app/layouts/MessageLayout.h"
#include "app/layouts/PictureArt.h"
#include "app/layouts/SplashLayout.h"
#include "app/layouts/WaitLayout.h"
#include "platform/window/App.h"
#include "tools/datagen/DataSetLayout.h"
#include "tools/datagen/DataSetRegistry.h"
#include "tools/datagen/DataSetWriter.h"

namespace {

namespace fs = std::filesystem;

// The function-local statics create the application at the first call and reuse it afterwards.
// QApplication keeps referring to argc and argv, so both must live as long as it does; plain
// locals would dangle.
void EnsureApp()
{
    static int argc = 1;
    static char name[] = "datagen_tests";
    static char* argv[] = { name, nullptr };
    static QApplication* app = CreateQtApplication(argc, argv);
    (void)app;
}

// Binary mode keeps CR LF pairs intact, which the settings comparisons rely on. A file that cannot
// be opened reads as an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Joins folder and name, as in "Screen/small", so that equal names in different folders stay
// distinct in sets and messages.
std::string Key(DataFolder folder, const std::string& name)
{
    return std::string(DataFolderName(folder)) + "/" + name;
}

class DataSet : public ::testing::Test {
protected:
    void SetUp() override { EnsureApp(); }
};

// The installation the build wrote: every rectangle the code cuts lies inside its picture.
TEST_F(DataSet, BuiltInstallationHoldsEveryPictureTheCodeCutsFrom)
{
    // The test run has to set this variable; the assertion stops the test before a null path is
    // used.
    const char* install = std::getenv("TESSERA_INSTALL_DIR");
    ASSERT_NE(install, nullptr);
    const DataSetLayout layout = ReadDataSetLayout(install);
    const DataSetRegistry& set = DataSetRegistry::Instance();
    // With an empty table the loops below would pass without having checked a picture.
    ASSERT_FALSE(set.Cuts().empty());
    for (const PictureCut& cut : set.Cuts()) {
        const std::string path = layout.PicturePath(cut.folder, cut.name);
        CDibBuffer picture;
        // Loading is asserted, not just expected, because the header and size checks below need a
        // loaded picture.
        ASSERT_TRUE(picture.LoadFile(path)) << path;
        ASSERT_FALSE(picture.IsEmpty()) << path << " is not a 24-bit picture";
        // Right and bottom are exclusive edges: a cut ending at right = 100 needs columns 0 to 99,
        // so a width of exactly 100 is enough.
        EXPECT_GE(picture.GetWidth(), cut.rect.right) << path;
        EXPECT_GE(picture.GetHeight(), cut.rect.bottom) << path;
        EXPECT_EQ(picture.GetPackedDib()->biSize, 40u);
    }
    // Every picture is cut from: none is drawn for nothing.
    std::set<std::string> cut;
    for (const PictureCut& c : set.Cuts())
        cut.insert(Key(c.folder, c.name));
    for (const GeneratedPicture& p : set.Pictures())
        EXPECT_TRUE(cut.count(Key(p.folder, p.name))) << Key(p.folder, p.name);
}

// The names the framework's classes ask for, straight from their tables.
TEST_F(DataSet, FrameworkPicturesAreAllRegistered)
{
    using namespace message_layout;
    const DataSetRegistry& set = DataSetRegistry::Instance();
    std::vector<std::string> wanted;
    for (const Question& q : kQuestions)
        wanted.push_back(Key(DataFolder::Message, q.picture));
    for (int n = 0; n < kErrorCount; ++n)
        wanted.push_back(Key(ErrorFolder(n), kErrors[static_cast<size_t>(n)]));
    wanted.push_back(Key(DataFolder::Minimum, drive_layout::kPicture));
    wanted.push_back(Key(DataFolder::Screen, wait_layout::kPicture));
    wanted.push_back(Key(DataFolder::Screen, splash_layout::kPicture));
    // The total of 55 is fixed by hand, so a table that loses an entry fails here although the
    // names left in it are still found.
    EXPECT_EQ(wanted.size(), 22u + 30u + 3u);  // the two save-folder notices among the errors
    for (const std::string& name : wanted) {
        // Takes the key apart again at its first slash. A folder that is neither "Screen" nor
        // "Message" counts as "Minimum", so a name from a further folder would be looked up in the
        // wrong place.
        const size_t slash = name.find('/');
        const std::string folder = name.substr(0, slash);
        const DataFolder f = folder == "Screen" ? DataFolder::Screen
                             : folder == "Message" ? DataFolder::Message
                                                   : DataFolder::Minimum;
        EXPECT_NE(set.FindPicture(f, name.substr(slash + 1)), nullptr) << name;
    }
    EXPECT_EQ(set.FindPicture(DataFolder::Message, "err_26"), nullptr);  // only in "Minimum"
}

TEST_F(DataSet, APictureSmallerThanItsTableIsRefused)
{
    // A registry of its own keeps the undersized picture out of the shared instance that the other
    // tests read.
    DataSetRegistry set;
    const PictureCut cuts[] = { { DataFolder::Screen, "small", MakeRect(0, 0, 100, 50) } };
    set.AddCuts(cuts);
    // The cut reaches down to bottom = 50 and the picture has 49 rows, so it is one row short
    // while its width fits exactly.
    set.AddPicture(DataFolder::Screen, "small", [] { return picture_art::BlankPicture(100, 49); });
    std::string problem;
    EXPECT_TRUE(set.DrawChecked(set.Pictures()[0], &problem).isNull());
    EXPECT_NE(problem.find("Screen/small"), std::string::npos);
}

TEST_F(DataSet, WritingKeepsTheUsersSettingsAndTouchesNothingTwice)
{
    QTemporaryDir dir;
    // The trailing slash matters, because file names are appended to the root directly.
    const std::string root = dir.path().toStdString() + "/";
    // A user's settings with another country folder: the data goes where they point.
    const std::string ini = root + "Tessera.ini";
    // The temporary stream closes at the end of the statement, so the settings are on disk before
    // they are read back. The country path ends in a backslash here, yet the files are expected
    // under "Data/US/".
    std::ofstream(ini, std::ios::binary) << "[Tessera]\r\nInstall=Standard\r\nCountry=US\r\nCountryDataPath=Data\\\r\n"
                                            "CDROM=/nonexistent-disc/\r\n";
    const std::string before = ReadAll(ini);
    DataSetReport first = WriteDataSet(root);
    EXPECT_EQ(first.failed, 0) << first.problems;
    EXPECT_EQ(first.written, first.pictures + first.files - first.outside);  // the disc is elsewhere
    EXPECT_EQ(ReadAll(ini), before);
    EXPECT_TRUE(fs::exists(root + "Data/US/Message/md4_01.dat"));
    EXPECT_TRUE(fs::exists(root + "Data/US/Minimum/md2_09.dat"));

    // The time stamp is taken between the two runs; together with a written count of zero it shows
    // that unchanged files are left alone.
    const auto stamp = fs::last_write_time(root + "Data/US/Screen/j6logo.dat");
    DataSetReport second = WriteDataSet(root);
    EXPECT_EQ(second.written, 0);
    EXPECT_EQ(fs::last_write_time(root + "Data/US/Screen/j6logo.dat"), stamp);

    // A CD installation on a real disc: only the program folder's pictures are written.
    std::ofstream(ini, std::ios::binary | std::ios::trunc)
        << "[Tessera]\r\nInstall=CD\r\nCountry=JP\r\nCountryDataPath=Country/\r\nCDROM=/nonexistent-disc/\r\n";
    DataSetReport cd = WriteDataSet(root);
    EXPECT_EQ(cd.failed, 0);
    // All but "err_26", "md2_09" and the files of the program folder itself belong on the disc.
    const auto& files = DataSetRegistry::Instance().Files();
    const int programFiles = static_cast<int>(
        std::count_if(files.begin(), files.end(), [](const GeneratedFile& f) { return f.root == DataRoot::Program; }));
    // Two pictures stay in the program folder and the rest count as outside. With 60 pictures and
    // 5 files, 3 of them program files, that would be 60 - 2 + 5 - 3 = 60.
    EXPECT_EQ(cd.outside, cd.pictures - 2 + cd.files - programFiles);
    EXPECT_TRUE(fs::exists(root + "Country/JP/Minimum/err_26.dat"));
    EXPECT_FALSE(fs::exists("/nonexistent-disc"));
}

TEST_F(DataSet, FreshFolderGetsTheSampleSettings)
{
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString() + "/";
    DataSetReport report = WriteDataSet(root);
    EXPECT_EQ(report.failed, 0) << report.problems;
    const std::string ini = ReadAll(root + "Tessera.ini");
    EXPECT_NE(ini.find("Install=Standard\r\n"), std::string::npos);
    EXPECT_NE(ini.find("CDROM=Disc/\r\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(root + "Country/JP/Screen/p_wait.dat"));
    // The file is a plain 24-bit BMP with its pixels right after the 40-byte header.
    const std::string bmp = ReadAll(root + "Country/JP/Screen/p_wait.dat");
    // 54 is the 14-byte file header plus the 40-byte info header; the assertion also keeps the
    // byte accesses below within the string.
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // Bytes 10, 14 and 28 are the low bytes of the pixel offset, the info header size and the bits
    // per pixel.
    EXPECT_EQ(static_cast<unsigned char>(bmp[10]), 54);
    EXPECT_EQ(static_cast<unsigned char>(bmp[14]), 40);
    EXPECT_EQ(static_cast<unsigned char>(bmp[28]), 24);
    // Rows are padded to a multiple of four bytes: 360 * 3 = 1080 is one already, so 121 rows take
    // 130680 bytes and the file 130734.
    EXPECT_EQ(bmp.size(), 54u + ((360 * 3 + 3) & ~3u) * 121u);
}

}  // namespace
