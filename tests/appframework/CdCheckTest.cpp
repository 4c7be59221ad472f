/*
 * Checks how picture paths are found when the configured disc lacks the pictures, and what the
 * user's answer to the prompt leads to. The fixture builds a scratch installation with two disc
 * folders, points the ini file at one and offers both as places. Tests in this process change the
 * ini, load it and answer modal dialogs through a script while a path lookup is running. Quitting
 * ends the whole process, so that case and its counterpart run in a child program, judged by its
 * output, exit code and the ini file it leaves.
 */
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include "FrameworkTestSupport.h"
#include "app/DriveDialog.h"
#include "app/MessageDialogs.h"
#include "platform/profile/Profile.h"

namespace {

using namespace framework_test;
namespace fs = std::filesystem;

// Binary mode keeps every byte, so comparing two reads shows any change to the file. A file that
// cannot be opened gives an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Changes the file only; the tests call install->Load() afterwards to bring the paths up to date.
// A failed assertion here leaves this helper, not the calling test.
void SetKey(const std::string& ini, const char* key, const std::string& value)
{
    ASSERT_TRUE(WritePrivateProfileStringA("Tessera", key, value.c_str(), ini.c_str()));
}

// A CD installation whose configured disc (disc1) lacks the pictures, while a
// second disc (disc2) holds the screen pictures below the same folder "DATA/".
class DiscPrompt : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        ResetQuitForTesting();
        install = std::make_unique<ScratchInstall>();
        ASSERT_EQ(install->report.failed, 0) << install->report.problems;
        ini = install->root + "Tessera.ini";
        disc1 = install->root + "disc1/";
        disc2 = install->root + "disc2/";
        fs::create_directories(disc1 + "DATA");
        // Creates the parents too. The recursive copy below makes only the last folder, Screen, so
        // JP has to exist first.
        fs::create_directories(disc2 + "DATA/Country/JP");
        fs::copy(install->root + "Country/JP/Screen", disc2 + "DATA/Country/JP/Screen", fs::copy_options::recursive);
        SetKey(ini, "Install", "CD");
        // The setting holds place and folder in one string, while the places offered below are
        // bare disc roots. This is what makes the prompt carry "DATA/" over to the chosen disc.
        SetKey(ini, "CDROM", disc1 + "DATA/");
        SetExtraDiscPlacesForTesting({ disc1, disc2 });
    }
    // The list of extra places outlives the fixture, so it is emptied for the tests that follow.
    void TearDown() override { SetExtraDiscPlacesForTesting({}); }

    // Compares whole strings, so the path needs its trailing slash as in disc1 and disc2. Returns
    // -1 if the place is not listed.
    int IndexOf(const CDriveDialog& drive, const std::string& path)
    {
        for (size_t i = 0; i < drive.Places().size(); ++i) {
            if (drive.Places()[i].path == path)
                return static_cast<int>(i);
        }
        return -1;
    }

    std::unique_ptr<ScratchInstall> install;
    std::string ini, disc1, disc2;
};

TEST_F(DiscPrompt, ChosenDiscKeepsTheFolderPartAndIsRememberedForTheRun)
{
    install->Load();
    int drivePrompts = 0;
    std::string preselected;
    // Dialogs are modal: these answers run inside the path lookup, the error first and then the
    // drive prompt. They return void, which the fatal assertions in them require.
    auto answerError = [](CDialog* d) {
        auto* error = dynamic_cast<CErrorDialog*>(d);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->GetNumber(), 25);
        EXPECT_NE(error->GetPictureFile().find("/Minimum/err_26.dat"), std::string::npos);
        Click(error->GetButton());
    };
    auto chooseSecondDisc = [&](CDialog* d) {
        auto* drive = dynamic_cast<CDriveDialog*>(d);
        ASSERT_NE(drive, nullptr);
        ++drivePrompts;
        ProcessFor(150);  // the configured disc is preselected 100 ms after opening
        // Guards the cast below: -1, nothing selected, would turn into a huge index.
        ASSERT_GE(drive->SelectedPlace(), 0);
        preselected = drive->Places()[static_cast<size_t>(drive->SelectedPlace())].path;
        drive->ChoosePlaceForTesting(IndexOf(*drive, disc2));
        Click(*ButtonWithId(*drive, 5120));
    };
    // Must exist before the lookup that opens the dialogs, or nobody would answer them.
    ModalScript script({ answerError, chooseSecondDisc });
    EXPECT_EQ(DataPaths().GetScreenPicturePath("p_wait"), disc2 + "DATA/Country/JP/Screen/p_wait.dat");
    EXPECT_EQ(drivePrompts, 1);
    EXPECT_EQ(preselected, disc1);
    // The next picture of the same root needs no prompt; the setting is unchanged.
    EXPECT_EQ(DataPaths().GetScreenPicturePath("j6logo"), disc2 + "DATA/Country/JP/Screen/j6logo.dat");
    // Still two steps and no extra dialog after the second picture, so the choice was reused
    // without asking.
    EXPECT_EQ(script.StepsRun(), 2u);
    EXPECT_EQ(script.extra, 0);
    // The configured root still names disc1, yet template folders already follow the chosen disc.
    // Kind 0 reads from "01".
    EXPECT_EQ(DataPaths().GetCdromRoot(), disc1 + "DATA/");
    EXPECT_EQ(DataPaths().GetTemplateZoomFolder(0), disc2 + "DATA/Template/Zom/01/");
}

TEST_F(DiscPrompt, PathBuildersAndNamesFoundWithoutRegardToCase)
{
    SetKey(ini, "CDROM", disc2 + "DATA/");
    fs::create_directories(disc2 + "DATA/TEMPLATE/SUM/02");
    std::ofstream(disc2 + "DATA/TEMPLATE/SUM/02/0001VF.SUM") << "thumb";
    install->Load();
    // With no steps scripted, any dialog would show up in `extra`.
    ModalScript script({});
    CCardPaths& paths = DataPaths();
    EXPECT_FALSE(paths.EnsureTemplateThumb(1, "0001VF.Tem"));  // kind 1 reads from "02"
    EXPECT_EQ(script.extra, 0);
    // The folder exists, so it comes back in the spelling on the disc. Tem/01 in the next check
    // does not exist, and its path stays as built, although TEMPLATE is there in capitals.
    EXPECT_EQ(paths.GetTemplateThumbFolder(1), disc2 + "DATA/TEMPLATE/SUM/02/");
    EXPECT_EQ(paths.GetTemplateBodyFolder(0), disc2 + "DATA/Template/Tem/01/");
    // Minimum pictures, user clips and images stay in the installation even when the disc root
    // points elsewhere; the frame folders below come from the disc.
    EXPECT_EQ(paths.GetMinimumPicturePath("md2_09"), install->root + "Country/JP/Minimum/md2_09.dat");
    EXPECT_EQ(paths.GetUserClipFile("uc0001.clp"), install->root + "UserClip/uc0001.clp");
    EXPECT_EQ(paths.GetImageFolder(), install->root + "ImageManager/");
    EXPECT_EQ(paths.GetPhotoFrameBodyFolder(), disc2 + "DATA/PhotoFrame/Body/");
    EXPECT_EQ(paths.GetDesignFrameThumbFolder(), disc2 + "DATA/DesignFrame/Sum/");
    EXPECT_EQ(CCardPaths::GetBaseName("Template/Tem/01/0001VF.Tem"), "0001VF");
    // Backslashes separate folders too, and only the last extension is dropped.
    EXPECT_EQ(CCardPaths::GetBaseName("a\\b\\c.x.y"), "c.x");

    // A relative disc root lies inside the installation; a standard installation reads its pictures there.
    SetKey(ini, "CDROM", "Disc/");
    SetKey(ini, "Install", "Standard");
    install->Load();
    EXPECT_EQ(DataPaths().GetCdRootInUse(), install->root + "Disc/");
    EXPECT_EQ(DataPaths().GetScreenPicturePath("p_wait"), install->root + "Country/JP/Screen/p_wait.dat");
    EXPECT_EQ(script.extra, 0);
}

TEST(DiscFiles, OnlyAReadableFileCounts)
{
    const std::string dir = ::testing::TempDir() + "can_open/";
    // A directory with a file's name: it exists, but must not count as a picture.
    fs::create_directories(dir + "folder.dat");
    std::ofstream(dir + "Picture.DAT") << "x";
    EXPECT_TRUE(CCardPaths::CanOpenForRead(dir + "Picture.DAT"));
    EXPECT_TRUE(CCardPaths::CanOpenForRead(dir + "picture.dat"));  // found without regard to case
    EXPECT_FALSE(CCardPaths::CanOpenForRead(dir + "folder.dat"));
    EXPECT_FALSE(CCardPaths::CanOpenForRead(dir + "missing.dat"));
}

TEST(DiscPlaces, RootsSplitIntoPlaceAndFolder)
{
    const std::vector<DiscPlace> places { { "/media/disc/", "", true }, { "/home/u/Tessera/", "", false },
                                          { "/home/u/Tessera/Disc/", "", false } };
    EXPECT_EQ(SplitRoot("/media/disc/DATA/", places).place, "/media/disc/");
    EXPECT_EQ(SplitRoot("/media/disc/DATA/", places).folder, "DATA/");
    // Two places contain this root; the longer one wins, which leaves no folder part. The shorter
    // would have given "Disc/".
    EXPECT_EQ(SplitRoot("/home/u/Tessera/Disc/", places).place, "/home/u/Tessera/Disc/");
    EXPECT_EQ(SplitRoot("/home/u/Tessera/Disc/", places).folder, "");
    // No place contains this root, so all of it becomes the place, with the missing slash added.
    EXPECT_EQ(SplitRoot("/srv/copy", places).place, "/srv/copy/");
    EXPECT_EQ(SplitRoot("/srv/copy", places).folder, "");
    EXPECT_EQ(SplitRoot("/media/discs/", places).place, "/media/discs/");  // not inside "/media/disc/"
}

class DiscPromptProcess : public DiscPrompt {
protected:
    int RunChild(const std::string& mode, std::string* output)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TESSERA_INSTALL_DIR", QString::fromStdString(install->root));
        child.setProcessEnvironment(env);
        // The order must match the child's argv: installation, disc1, disc2, mode. With any other
        // number of arguments it returns 2.
        child.start(QStringLiteral(CDCHECK_CHILD),
                    { QString::fromStdString(install->root), QString::fromStdString(disc1),
                      QString::fromStdString(disc2), QString::fromStdString(mode) });
        EXPECT_TRUE(child.waitForFinished(30000));
        *output = child.readAllStandardOutput().toStdString();
        // An exit code means something only after a normal exit, so a crash is reported here
        // first.
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        return child.exitCode();
    }
};

TEST_F(DiscPromptProcess, QuittingThePromptEndsTheProgramWithoutWritingTheSettings)
{
    const std::string before = ReadAll(ini);
    std::string output;
    EXPECT_EQ(RunChild("quit", &output), 0);
    // No "path=" line: the child never came back from the lookup. It therefore did not reach its
    // change of the scan width or the save, and the ini file keeps its bytes.
    EXPECT_EQ(output, "shown: error 25\nshown: drive\n");
    EXPECT_EQ(ReadAll(ini), before);
}

TEST_F(DiscPromptProcess, ChoosingTheRightDiscGoesOn)
{
    const std::string before = ReadAll(ini);
    std::string output;
    EXPECT_EQ(RunChild("choose", &output), 0);
    // The same two dialogs, but now the lookup returns and the child prints the path on disc2
    // before it saves.
    EXPECT_EQ(output, "shown: error 25\nshown: drive\npath=" + disc2 + "DATA/Country/JP/Screen/p_wait.dat\n");
    const std::string after = ReadAll(ini);
    EXPECT_NE(after, before);  // a normal end writes the settings
    EXPECT_NE(after.find("ScanWidth=29.50"), std::string::npos);
}

}  // namespace
