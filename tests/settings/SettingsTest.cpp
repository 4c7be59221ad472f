/*
 * Checks how CCardSettings loads, limits, edits and saves Tessera.ini, and how it picks the save
 * folder, lists user files and handles colours and decimal numbers. The SettingsTest fixture gives
 * a test its own install folder and home by setting environment variables before a settings object
 * is made. The file tests write exact bytes, load them, change values through setters and save.
 * They then look at the result through a second CCardSettings, a CProfileDocument or the raw
 * bytes. Checks that need fewer rights or a sudden process end run in a forked child, whose
 * environment changes never reach the parent.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/CardSettings.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/profile/Profile.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CRLF line ends as they are, which the byte comparisons rely on. A file that
// cannot be opened gives an empty string.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    // The temporary stream replaces the old contents and closes at the end of the statement, so
    // the bytes can be read by others as soon as the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

void Touch(const fs::path& path)
{
    WriteBytes(path, "x");
}

// Runs `check` in a child process, without root's right to ignore permissions.
bool RunInChild(const std::function<bool()>& check, bool dropRoot)
{
    // Output still buffered at the fork would be copied into the child and could appear twice.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // The group is changed first, because after setuid the process no longer has the right to
        // change it. A failed change ends the child with 2, which the parent counts as a failed
        // check.
        if (dropRoot && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        // Uses _exit so that the child does not return into the test run or run exit handlers.
        // Only the exit code gets back to the parent, so `check` must return its verdict and not
        // rely on EXPECT macros.
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has no exit code and counts as a failure too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep parallel runs and neighbouring tests out of each
        // other's folders.
        m_dir = fs::temp_directory_path() / ("settings-test-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "home");
        // A child that has given up root must still be able to enter these folders and create
        // files in them.
        fs::permissions(m_dir, fs::perms::all);
        fs::permissions(m_dir / "home", fs::perms::all);
        m_home = (m_dir / "home").string();
        // The bare name "Tessera.ini" that the tests pass to Load is looked up in this folder, so
        // the variable has to be set before the first Load.
        setenv("TESSERA_INSTALL_DIR", m_dir.string().c_str(), 1);
        setenv("HOME", m_home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_home + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_home + "/.local/share").c_str(), 1);
        m_ini = m_dir / "Tessera.ini";
        m_cards = m_dir / "Cards";
        fs::create_directories(m_cards);
    }
    void TearDown() override
    {
        // The error_code overload keeps a failed clean-up from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    std::string Sample() const { return SampleSettingsText((m_dir / "cd").string() + "/", m_cards.string() + "/"); }

    fs::path m_dir;
    std::string m_home;
    fs::path m_ini;
    fs::path m_cards;
};

// Edits through CProfileDocument, so one key changes and the rest of the text keeps its form. An
// empty value leaves the key present but blank.
std::string WithKey(std::string text, const std::string& key, const std::string& value)
{
    CProfileDocument doc(text);
    doc.Set("Tessera", key, value);
    return doc.Bytes();
}

}  // namespace

TEST_F(SettingsTest, SampleFileLoadsEveryKey)
{
    WriteBytes(m_ini, Sample());
    CCardSettings s;
    ASSERT_TRUE(s.Load("Tessera.ini"));
    EXPECT_EQ(fs::path(s.GetSettingsFilePath()), m_ini);

    // The actual values are copied into std::string so that the comparison is by content and not
    // by pointer, and `what` names the entry that failed.
    struct Case {
        const char* what;
        std::string actual;
        std::string expected;
    } cases[] = {
        { "Install", s.GetInstall(), "Standard" },
        { "country folder", s.GetCountryDataFolder(), "Country/JP/" },
        { "TempThumbPath", s.GetTempThumbPath(), "Template/Sum/" },
        { "TempZoomPath", s.GetTempZoomPath(), "Template/Zom/" },
        { "TempBodyPath", s.GetTempBodyPath(), "Template/Tem/" },
        { "PhotoFrameThumbPath", s.GetPhotoFrameThumbPath(), "PhotoFrame/Sum/" },
        { "PhotoFrameBodyPath", s.GetPhotoFrameBodyPath(), "PhotoFrame/Body/" },
        { "mask folder", s.GetPhotoFrameMaskPath(), "PhotoFrame/Body/" },
        { "DesignFrameThumbPath", s.GetDesignFrameThumbPath(), "DesignFrame/Sum/" },
        { "DesignFrameBodyPath", s.GetDesignFrameBodyPath(), "DesignFrame/Body/" },
        { "UserClipPath", s.GetUserClipPath(), "UserClip/" },
        { "ImageManagerPath", s.GetImageManagerPath(), "ImageManager/" },
        { "SavePath", s.GetSavePath(), m_cards.string() + "/" },
        { "CDROM", s.GetCdromRoot(), (m_dir / "cd").string() + "/" },
        { "TopMargin", s.GetTopMargin(), "10.00" },
        { "LeftMargin", s.GetLeftMargin(), "10.00" },
        { "CardWidth", s.GetCardWidth(), "86.00" },
        { "CardHeight", s.GetCardHeight(), "54.00" },
        { "GapTopMargin", s.GetGapTopMargin(), "5.00" },
        { "GapLeftMargin", s.GetGapLeftMargin(), "5.00" },
        { "DefCardWidth", s.GetDefCardWidth(), "86.00" },
        { "MaxLeftMargin", s.GetMaxLeftMargin(), "20.00" },
        { "MinCardHeight", s.GetMinCardHeight(), "30.00" },
        { "ScanWidth", s.GetScanWidth(), "15.00" },
        { "ScanHeight", s.GetScanHeight(), "10.00" },
        { "phrase 0", s.GetPhrase(0), "\x82\xa8\x92\x61\x90\xb6\x93\xfa\x82\xa8\x82\xdf\x82\xc5\x82\xc6\x82\xa4" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
    EXPECT_TRUE(s.IsStandardInstall());
    EXPECT_EQ(s.GetPrintScale(), 3);
    EXPECT_EQ(s.GetLocalIcon(), 0);
    EXPECT_EQ(s.GetMinImageWidth(), 64);
    EXPECT_EQ(s.GetMaxImageHeight(), 8192);
    EXPECT_FALSE(s.GetClickBeep());
    // 16777215 is 0xFFFFFF, white with all three colour bytes full.
    EXPECT_EQ(s.GetPaintColor(15), 16777215);
    EXPECT_EQ(s.GetPhraseCount(), 4);
}

TEST_F(SettingsTest, SampleLayoutKeepsTheSheetOnA4)
{
    WriteBytes(m_ini, Sample());
    CCardSettings s;
    s.Load("Tessera.ini");
    auto n = [](const char* t) { return StringToDouble(t); };
    // The widest and the tallest layouts the bounds allow still fit 210 x 297 mm.
    EXPECT_LE(n(s.GetMaxLeftMargin()) + 2 * n(s.GetMaxCardWidth()) + n(s.GetMaxGapLeftMargin()), 210.0);
    EXPECT_LE(n(s.GetMaxTopMargin()) + 4 * n(s.GetMaxCardHeight()) + 3 * n(s.GetMaxGapTopMargin()), 297.0);
    // Defaults and current values lie inside their bounds and are the 2 x 4 sheet of 86 x 54 cards.
    const char* (CCardSettings::*values[])() const = { &CCardSettings::GetTopMargin, &CCardSettings::GetLeftMargin,
                                                       &CCardSettings::GetCardWidth, &CCardSettings::GetCardHeight,
                                                       &CCardSettings::GetGapTopMargin,
                                                       &CCardSettings::GetGapLeftMargin };
    // The four arrays list the same six measures in the same order, so one index picks a value
    // together with its own minimum, maximum and default.
    const char* (CCardSettings::*mins[])() const = { &CCardSettings::GetMinTopMargin, &CCardSettings::GetMinLeftMargin,
                                                     &CCardSettings::GetMinCardWidth, &CCardSettings::GetMinCardHeight,
                                                     &CCardSettings::GetMinGapTopMargin,
                                                     &CCardSettings::GetMinGapLeftMargin };
    const char* (CCardSettings::*maxs[])() const = { &CCardSettings::GetMaxTopMargin, &CCardSettings::GetMaxLeftMargin,
                                                     &CCardSettings::GetMaxCardWidth, &CCardSettings::GetMaxCardHeight,
                                                     &CCardSettings::GetMaxGapTopMargin,
                                                     &CCardSettings::GetMaxGapLeftMargin };
    const char* (CCardSettings::*defs[])() const = { &CCardSettings::GetDefTopMargin, &CCardSettings::GetDefLeftMargin,
                                                     &CCardSettings::GetDefCardWidth, &CCardSettings::GetDefCardHeight,
                                                     &CCardSettings::GetDefGapTopMargin,
                                                     &CCardSettings::GetDefGapLeftMargin };
    for (int i = 0; i < 6; ++i) {
        double v = n((s.*values[i])());
        // Exact comparison of doubles is sound here because equal decimal texts convert to the
        // same number.
        EXPECT_EQ(v, n((s.*defs[i])())) << i;
        EXPECT_LE(n((s.*mins[i])()), v) << i;
        EXPECT_LE(v, n((s.*maxs[i])())) << i;
    }
    // Two cards across give 10 + 2 * 86 + 5 = 187 mm, and four down give 10 + 4 * 54 + 3 * 5 = 241
    // mm. These are whole numbers, so the sums are exact.
    EXPECT_EQ(n(s.GetLeftMargin()) + 2 * n(s.GetCardWidth()) + n(s.GetGapLeftMargin()), 187.0);
    EXPECT_EQ(n(s.GetTopMargin()) + 4 * n(s.GetCardHeight()) + 3 * n(s.GetGapTopMargin()), 241.0);
    // A camera picture of 8000 x 6000 passes in either orientation.
    EXPECT_GE(s.GetMaxImageWidth(), 8000);
    EXPECT_GE(s.GetMaxImageHeight(), 8000);
    // The file is CRLF throughout.
    std::string bytes = Sample();
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
        }
    }
}

TEST_F(SettingsTest, AbsentKeysGiveTheirDefaults)
{
    // Only the section header is present, so every getter below has to answer for a missing key:
    // text becomes empty and numbers become -1.
    WriteBytes(m_ini, "[Tessera]\r\n");
    CCardSettings s;
    s.Load("Tessera.ini");
    for (const char* text : { s.GetInstall(), s.GetTempThumbPath(), s.GetCdromRoot(), s.GetTopMargin(),
                              s.GetDefGapLeftMargin(), s.GetMaxCardWidth(), s.GetScanHeight() })
        EXPECT_STREQ(text, "");
    // The closing separator is added even when both the path and the country are empty.
    EXPECT_STREQ(s.GetCountryDataFolder(), "/");
    for (int value : { s.GetPrintScale(), s.GetLocalIcon(), s.GetMinImageWidth(), s.GetMinImageHeight(),
                       s.GetMaxImageWidth(), s.GetMaxImageHeight(), s.GetPaintColor(0), s.GetStringColor(15) })
        EXPECT_EQ(value, -1);
    EXPECT_TRUE(s.GetClickBeep());  // -1 is non-zero
    EXPECT_FALSE(s.IsStandardInstall());
    EXPECT_EQ(s.GetPhraseCount(), 0);
    // No save folder: a per-user folder, never the file system's root.
    EXPECT_EQ(std::string(s.GetSavePath()), m_home + "/Documents/Tessera/");
    // The fallback folder is created and not just named: the fixture made the home folder without
    // a Documents folder in it.
    EXPECT_TRUE(fs::is_directory(s.GetSavePath()));
}

TEST_F(SettingsTest, ValuesAreCutToTheirFields)
{
    std::string longPath(300, 'p');
    std::string text = "[Tessera]\r\n";
    text += "Install=standard\r\n";                      // lower case: a CD installation
    text += "TopMargin=12345678901234567890\r\n";        // 15 bytes kept
    text += "CDROM=" + longPath + "\r\n";                // 259 bytes kept
    text += "ScanWidth=12345678901234\x82\xa0\r\n";  // 15 bytes would split the character
    text += "Country=JP\r\nCountryDataPath=" + std::string(258, 'c') + "\r\n";
    WriteBytes(m_ini, text);
    CCardSettings s;
    s.Load("Tessera.ini");
    // The comparison with "Standard" respects case, so "standard" does not count.
    EXPECT_FALSE(s.IsStandardInstall());
    EXPECT_STREQ(s.GetTopMargin(), "123456789012345");
    EXPECT_EQ(std::string(s.GetCdromRoot()), longPath.substr(0, 259));
    // Fourteen digits and one double-byte character make 16 bytes. A plain cut at 15 would leave
    // half a character, so the cut moves back to 14.
    EXPECT_STREQ(s.GetScanWidth(), "12345678901234");
    // The path alone has 258 bytes; with the country and the separator it passes the limit and is
    // cut at 259.
    EXPECT_EQ(std::strlen(s.GetCountryDataFolder()), 259u);

    s.SetCardTitle(std::string(3000, 't').c_str());
    EXPECT_EQ(std::strlen(s.GetCardTitle()), 2047u);
    s.SetTemplateName(std::string(400, 'n').c_str());
    EXPECT_EQ(std::strlen(s.GetTemplateName()), 259u);
    s.SetLeftMargin("1.00000000000000000001");
    // Setters apply the same limit as loading: "1." and 13 zeros make the 15 bytes that are kept.
    EXPECT_STREQ(s.GetLeftMargin(), "1.0000000000000");
}

TEST_F(SettingsTest, RoundTripKeepsEveryWrittenValue)
{
    WriteBytes(m_ini, Sample());
    // The folder must exist before it is set as the save path, otherwise the getter would answer
    // with the fallback folder.
    fs::create_directories(m_dir / "other");
    {
        CCardSettings s;
        s.Load("Tessera.ini");
        s.SetTopMargin("11.25");
        s.SetLeftMargin("12.50");
        s.SetCardWidth("85.00");
        s.SetCardHeight("55.00");
        s.SetGapTopMargin("4.75");
        s.SetGapLeftMargin("6.00");
        s.SetScanWidth("20.32");
        // The leading blank comes from fixed-width formatting and has to survive, although blanks
        // around a value in the file are normally dropped.
        s.SetScanHeight(" 7.62");
        for (int i = 0; i < 16; ++i) {
            s.SetPaintColor(i, i * 1000);
            // Gives -1 down to -16, so negative numbers are covered next to the positive paint
            // colours.
            s.SetStringColor(i, -1 - i);
        }
        // Outer blanks and quotes are what reading strips from a value, so saving has to protect
        // them for these two phrases to come back unchanged.
        s.AddPhrase("  padded phrase  ");
        s.AddPhrase("\"quoted\"");
        s.SetSavePath(((m_dir / "other").string() + "/").c_str());
        ASSERT_TRUE(s.Save());
    }
    CCardSettings r;
    r.Load("Tessera.ini");
    EXPECT_STREQ(r.GetTopMargin(), "11.25");
    EXPECT_STREQ(r.GetLeftMargin(), "12.50");
    EXPECT_STREQ(r.GetCardWidth(), "85.00");
    EXPECT_STREQ(r.GetCardHeight(), "55.00");
    EXPECT_STREQ(r.GetGapTopMargin(), "4.75");
    EXPECT_STREQ(r.GetGapLeftMargin(), "6.00");
    EXPECT_STREQ(r.GetScanWidth(), "20.32");
    EXPECT_STREQ(r.GetScanHeight(), " 7.62");
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(r.GetPaintColor(i), i * 1000);
        EXPECT_EQ(r.GetStringColor(i), -1 - i);
    }
    // The sample brings four phrases and two were added, so the new ones sit at indexes 4 and 5.
    ASSERT_EQ(r.GetPhraseCount(), 6);
    EXPECT_STREQ(r.GetPhrase(4), "  padded phrase  ");
    EXPECT_STREQ(r.GetPhrase(5), "\"quoted\"");
    EXPECT_EQ(std::string(r.GetSavePath()), (m_dir / "other").string() + "/");
    // Keys that are never written stay as they were.
    EXPECT_STREQ(r.GetDefTopMargin(), "10.00");
    EXPECT_EQ(r.GetMaxImageWidth(), 8192);
}

TEST_F(SettingsTest, SavingKeepsCommentsCaseQuotesAndUnknownKeys)
{
    // A hand-edited file holding every key that is written back.
    std::string text = "; my settings\r\n[other]\r\nkeep=me\r\n\r\n[TESSERA]\r\n";
    // The odd case, indentation, spacing and quotes are deliberate: a save that rebuilt lines from
    // parsed values would lose them and fail the byte comparison.
    text += "  savepath = \"" + m_cards.string() + "/\"  \r\n";
    text += "cdrom=   /media/cdrom/\r\n";
    text += "; layout\r\n";
    text += "TOPMARGIN=\"10.00\"\r\nLeftMargin = 10.00\r\ncardwidth=86.00\r\nCardHeight=54.00\r\n";
    text += "GapTopMargin=5.00\r\nGapLeftMargin=5.00\r\nScanWidth=15.00\r\nScanHeight=10.00\r\n";
    text += "Unknown=stays\r\n";
    for (const char* prefix : { "stringcolor", "PAINTCOLOR" }) {
        // Key numbers have two digits, from 00 to 15. All of them are present, so saving has no
        // missing key to append.
        for (int i = 0; i < 16; ++i)
            text += prefix + std::string(i < 10 ? "0" : "") + std::to_string(i) + "=-1\r\n";
    }
    text += "UCText00='hello'\r\n";
    // The unused phrase keys are written empty, because saving writes all twenty.
    for (int i = 1; i < 20; ++i)
        text += "UCText" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "=\r\n";
    text += "Install=Standard";  // last line without a line end
    WriteBytes(m_ini, text);

    {
        CCardSettings s;
        s.Load("Tessera.ini");
        // Single quotes round a value are removed on reading, just as double quotes are.
        EXPECT_STREQ(s.GetPhrase(0), "hello");
        EXPECT_STREQ(s.GetTopMargin(), "10.00");
        ASSERT_TRUE(s.Save());
    }
    EXPECT_EQ(ReadBytes(m_ini), text);  // nothing changed: not a byte differs

    {
        CCardSettings s;
        s.Load("Tessera.ini");
        s.SetCardWidth("90.00");
        s.SetPhrase(0, "bye");
        ASSERT_TRUE(s.Save());
    }
    std::string expected = text;
    expected.replace(expected.find("cardwidth=86.00"), 15, "cardwidth=90.00");
    // A changed phrase loses its old quotes because "bye" needs none, while the other lines keep
    // their form. The lengths 15 and 16 cover the replaced texts exactly.
    expected.replace(expected.find("UCText00='hello'"), 16, "UCText00=bye");
    EXPECT_EQ(ReadBytes(m_ini), expected);
}

TEST_F(SettingsTest, SecondInstanceAndCancelledPromptLeaveTheFileAlone)
{
    // A gap in the phrases makes any rewrite visible.
    std::string text = WithKey(Sample(), "UCText01", "");
    WriteBytes(m_ini, text);
    struct stat before {};
    stat(m_ini.c_str(), &before);

    {
        // Save refuses when nothing was loaded, so an empty object cannot overwrite the user's
        // file with defaults.
        CCardSettings second;  // a second start: never loaded
        EXPECT_FALSE(second.Save());
    }
    // A start that ends at the CD-ROM prompt: loaded, then the process ends at once.
    EXPECT_TRUE(RunInChild(
        [] {
            CCardSettings s;
            s.Load("Tessera.ini");
            s.SetTopMargin("20.00");
            s.AddPhrase("lost");
            // Ends the process without running the destructor of `s`, so the two changes above
            // exist only in memory and must not reach the file.
            _exit(0);
            return true;
        },
        false));

    EXPECT_EQ(ReadBytes(m_ini), text);
    struct stat after {};
    stat(m_ini.c_str(), &after);
    // The inode reveals a file that was replaced by a new one, and the modification time reveals a
    // rewrite in place, even if the bytes came out the same.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

TEST_F(SettingsTest, PhrasesAfterAGapAreKeptAndWrittenCompacted)
{
    std::string text = "[Tessera]\r\nUCText00=one\r\nUCText01=two\r\nUCText02=\r\nUCText03=three\r\nUCText19=last\r\n";
    WriteBytes(m_ini, text);
    {
        CCardSettings s;
        s.Load("Tessera.ini");
        // The empty UCText02 is skipped, so "three" moves from key 03 to index 2 and "last" from
        // key 19 to index 3.
        ASSERT_EQ(s.GetPhraseCount(), 4);
        EXPECT_STREQ(s.GetPhrase(2), "three");
        EXPECT_STREQ(s.GetPhrase(3), "last");
        s.Save();
    }
    CProfileDocument doc(ReadBytes(m_ini));
    const char* expected[] = { "one", "two", "three", "last" };
    for (int i = 0; i < 20; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "UCText%02d", i);
        // After the save the first four keys hold the phrases and the other sixteen are present
        // but empty. The "<absent>" text tells a missing key from an empty one, so the old
        // UCText19 is proved cleared.
        EXPECT_EQ(doc.Find("Tessera", key).value_or("<absent>"), i < 4 ? expected[i] : "") << key;
    }
}

TEST_F(SettingsTest, PhraseListEditing)
{
    WriteBytes(m_ini, "[Tessera]\r\nUCText00=a\r\nUCText01=b\r\nUCText02=c\r\n");
    CCardSettings s;
    s.Load("Tessera.ini");
    // The editing calls return the number of phrases after the call. Deleting closes the gap, so
    // "b" moves to index 0.
    EXPECT_EQ(s.DeletePhrase(0), 2);
    EXPECT_STREQ(s.GetPhrase(0), "b");
    EXPECT_STREQ(s.GetPhrase(1), "c");
    EXPECT_STREQ(s.GetPhrase(2), "");
    EXPECT_EQ(s.AddPhrase(""), 2);  // an empty phrase is not a phrase
    // An empty text is refused and does not delete, so "c" stays and the count is still 2.
    EXPECT_EQ(s.SetPhrase(1, ""), 2);
    EXPECT_STREQ(s.GetPhrase(1), "c");
    EXPECT_EQ(s.SetPhrase(1, "C"), 2);
    EXPECT_STREQ(s.GetPhrase(1), "C");
    EXPECT_EQ(s.DeletePhrase(7), 2);  // out of range: nothing happens
    EXPECT_STREQ(s.GetPhrase(-1), "");

    // 254 ASCII bytes and then double-byte characters: the cut keeps whole characters.
    std::string lengthy = std::string(254, 'x') + "\x82\xa0\x82\xa0";
    // The text has 254 + 2 + 2 = 258 bytes. A cut at 255 would fall inside the first double-byte
    // character, so 254 bytes remain.
    EXPECT_EQ(s.AddPhrase(lengthy.c_str()), 3);
    EXPECT_EQ(std::string(s.GetPhrase(2)), std::string(254, 'x'));
    while (s.GetPhraseCount() < 20)
        s.AddPhrase("more");
    // Twenty phrases is the limit. A further one is dropped and the count comes back unchanged, so
    // the caller cannot tell from the number 20 alone whether it was added.
    EXPECT_EQ(s.AddPhrase("one too many"), 20);
    EXPECT_STREQ(s.GetPhrase(19), "more");
    EXPECT_EQ(s.DeletePhrase(19), 19);
    EXPECT_EQ(s.DeletePhrase(0), 18);
    while (s.GetPhraseCount() > 0)
        s.DeletePhrase(0);
    EXPECT_EQ(s.DeletePhrase(0), 0);
}

TEST_F(SettingsTest, UserClipsAndStoredImagesAreListedSortedAndDeleted)
{
    // One path ends in a backslash and the other in a slash; both have to be understood.
    WriteBytes(m_ini, "[Tessera]\r\nUserClipPath=clips\\\r\nImageManagerPath=Images/\r\n");
    fs::create_directories(m_dir / "Clips");  // found without regard to case
    fs::create_directories(m_dir / "Images");
    const char* clips[] = { "uc0012.clp", "UC0003.CLP", "uc0001.clp", "Uc0002.Clp", "uc0011.clp", "uc0005.clp",
                            "uc0004.clp", "uc0010.clp", "uc0009.clp", "uc0008.clp", "uc0007.clp", "uc0006.clp" };
    for (const char* c : clips)
        Touch(m_dir / "Clips" / c);
    Touch(m_dir / "Clips" / "notes.txt");
    // A folder whose name ends in .clp checks that only regular files are listed, just as
    // notes.txt checks the ending.
    fs::create_directories(m_dir / "Clips" / "folder.clp");
    for (const char* base : { "img0002", "img0001", "IMG0003" }) {
        // A stored image is a pair with one base name: the .ims file is the thumbnail and the .img
        // file the body.
        Touch(m_dir / "Images" / (std::string(base) + ".ims"));
        Touch(m_dir / "Images" / (std::string(base) + ".img"));
    }

    CCardSettings s;
    s.Load("Tessera.ini");
    // Twelve files match, but the list holds ten. Sorting comes before the cut, so uc0011 and
    // uc0012 are the ones left out.
    ASSERT_EQ(s.GetUserClipCount(), 10);
    EXPECT_STREQ(s.GetUserClipName(0), "uc0001.clp");
    EXPECT_STREQ(s.GetUserClipName(1), "Uc0002.Clp");
    EXPECT_STREQ(s.GetUserClipName(2), "UC0003.CLP");
    EXPECT_STREQ(s.GetUserClipName(9), "uc0010.clp");
    // A full clip list answers 0 and not the count, unlike AddPhrase.
    EXPECT_EQ(s.AddUserClip("uc0099.clp"), 0);  // full

    EXPECT_EQ(s.DeleteUserClip(1), 9);
    EXPECT_FALSE(fs::exists(m_dir / "Clips" / "Uc0002.Clp"));
    EXPECT_STREQ(s.GetUserClipName(1), "UC0003.CLP");
    // The list is not filled up from the folder after a deletion: nine names remain and uc0011.clp
    // stays unlisted.
    EXPECT_STREQ(s.GetUserClipName(9), "");
    EXPECT_EQ(s.AddUserClip("uc0099.clp"), 10);
    EXPECT_STREQ(s.GetUserClipName(9), "uc0099.clp");
    EXPECT_EQ(s.DeleteUserClip(9), 9);  // its file never existed: not reported
    EXPECT_EQ(s.DeleteUserClip(42), 9);

    ASSERT_EQ(s.GetImageCount(), 3);
    EXPECT_STREQ(s.GetImageBodyName(0), "img0001.img");
    // The order ignores case. By byte value "IMG0003" would come before the lower-case names and
    // land at index 0.
    EXPECT_STREQ(s.GetImageThumbName(2), "IMG0003.ims");
    EXPECT_EQ(s.DeleteImage(0), 2);
    // One deletion removes both files of the pair and leaves the next pair alone.
    EXPECT_FALSE(fs::exists(m_dir / "Images" / "img0001.img"));
    EXPECT_FALSE(fs::exists(m_dir / "Images" / "img0001.ims"));
    EXPECT_TRUE(fs::exists(m_dir / "Images" / "img0002.img"));
    EXPECT_STREQ(s.GetImageBodyName(0), "img0002.img");
    EXPECT_STREQ(s.GetImageBodyName(5), "");
    while (s.GetImageCount() < 20)
        s.AddImage("x");
    // A full image list answers -1, where the clip list answers 0.
    EXPECT_EQ(s.AddImage("y"), -1);
}

TEST_F(SettingsTest, SaveFolderFallsBackButTheFileKeepsTheConfiguredOne)
{
    struct Case {
        std::string configured;
        std::string expected;
    } cases[] = {
        { m_cards.string(), m_cards.string() + "/" },            // a separator is added
        { m_cards.string() + "\\", m_cards.string() + "/" },     // either separator ends it
        { (m_dir / "absent").string() + "/", m_home + "/Documents/Tessera/" },
        { "", m_home + "/Documents/Tessera/" },
    };
    for (const Case& c : cases) {
        WriteBytes(m_ini, WithKey(Sample(), "SavePath", c.configured));
        {
            // The object lives in its own block, so it is gone before the file is read back.
            CCardSettings s;
            s.Load("Tessera.ini");
            EXPECT_EQ(std::string(s.GetSavePath()), c.expected) << c.configured;
            s.Save();
        }
        CProfileDocument doc(ReadBytes(m_ini));
        // The file keeps the configured text exactly, even when it is empty or lacks the final
        // separator. The fallback is used for the running program only and is not written as the
        // user's choice.
        EXPECT_EQ(doc.Find("Tessera", "SavePath").value_or("<absent>"), c.configured);
    }

    // A folder the user cannot write to.
    fs::path locked = m_dir / "locked";
    fs::create_directories(locked);
    // Once root is dropped the child counts as "others" here: it can list the folder but not
    // create files in it.
    fs::permissions(locked, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    WriteBytes(m_ini, WithKey(Sample(), "SavePath", locked.string() + "/"));
    fs::permissions(m_ini, fs::perms::all);
    // A fresh home is needed because the loop above already created the fallback folder in the
    // first one, owned by the user running the tests. The child could not write there after
    // dropping root.
    std::string home = (m_dir / "home2").string();
    fs::create_directories(home);
    fs::permissions(home, fs::perms::all);
    EXPECT_TRUE(RunInChild(
        [home] {
            // The fork gave the child its own environment, so the parent keeps its HOME.
            setenv("HOME", home.c_str(), 1);
            CCardSettings s;
            s.Load("Tessera.ini");
            return std::string(s.GetSavePath()) == home + "/Documents/Tessera/";
        },
        true));
}

TEST_F(SettingsTest, SavedCardsAreCountedInTheSaveFolder)
{
    WriteBytes(m_ini, Sample());
    CCardSettings s;
    std::vector<std::string> asked;
    // Set before Load so that the folder named in the file goes through this counter. The fixed
    // answer 7 shows that the count comes from here and not from the empty folder.
    s.SetSavedCardCounter([&](const std::vector<std::string>& folders) {
        for (const std::string& folder : folders)
            asked.push_back(folder);
        return 7;
    });
    s.Load("Tessera.ini");
    EXPECT_EQ(s.GetSavedCardCount(), 7);
    const std::string elsewhere = (m_dir / "elsewhere").string() + "/";
    fs::create_directories(elsewhere);
    s.SetSavePath(elsewhere.c_str());
    // One folder was asked for after loading and one after SetSavePath, so changing the folder
    // counts again without a reload.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], m_cards.string() + "/");
    EXPECT_EQ(asked[1], elsewhere);
}

TEST_F(SettingsTest, TemplateNamesGiveOrientationAndMark)
{
    struct Case {
        const char* name;
        int wide;
        int mark;
    } cases[] = {
        { "0001VF.Tem", 0, 0 }, { "0001vg.Tem", 0, 1 }, { "0002HS.Tem", 1, 2 }, { "0002hi.tem", 1, 3 },
        { "0003HP.Tem", 1, 4 }, { "0003HC.Tem", 1, 5 }, { "0003HK.Tem", 1, 5 }, { "0003Ht.Tem", 1, 5 },
        { "0004HE.Tem", 1, -1 }, { "0004HZ.Tem", 1, 6 }, { "abcd", 1, 6 },      { "abcdV", 0, 6 },
        { "", 1, 6 },
    };
    CCardSettings s;
    for (const Case& c : cases) {
        EXPECT_EQ(CCardSettings::IsWideTemplate(c.name), c.wide) << c.name;
        EXPECT_EQ(CCardSettings::GetTemplateMarkCode(c.name), c.mark) << c.name;
        s.SetTemplateName(c.name);
        // The current template has to give the same answers as the static functions do for its
        // name.
        EXPECT_EQ(s.IsCurrentTemplateWide(), c.wide);
        EXPECT_EQ(s.GetCurrentTemplateMarkCode(), c.mark);
    }
}

TEST_F(SettingsTest, RunTimeChoicesAreKept)
{
    // No file is loaded: these choices live in memory and their setters work without one.
    CCardSettings s;
    EXPECT_EQ(s.GetCardKind(), 0);
    s.SetCardKind(1);
    s.SetTextSetChoice(1);
    s.SetSavedCardPath("/cards/Card0001.DAT");
    s.SetSavedCardOrientation(1);
    s.SetScreenWidth(1024);
    s.SetScreenHeight(768);
    s.SetPhotoColorSetting1(2);
    s.SetPhotoColorSetting4(1);
    s.SetCardTitle("memo\r\nline two");
    EXPECT_EQ(s.GetCardKind(), 1);
    EXPECT_EQ(s.GetTextSetChoice(), 1);
    EXPECT_STREQ(s.GetSavedCardPath(), "/cards/Card0001.DAT");
    EXPECT_EQ(s.GetSavedCardOrientation(), 1);
    EXPECT_EQ(s.GetScreenWidth(), 1024);
    EXPECT_EQ(s.GetScreenHeight(), 768);
    EXPECT_EQ(s.GetPhotoColorSetting1(), 2);
    EXPECT_EQ(s.GetPhotoColorSetting4(), 1);
    EXPECT_STREQ(s.GetCardTitle(), "memo\r\nline two");
}

TEST_F(SettingsTest, EachColourDialogKeepsItsOwnCustomColours)
{
    WriteBytes(m_ini, Sample());
    {
        CCardSettings s;
        s.Load("Tessera.ini");
        // The hook stands in for the dialog. The 16 custom colours go in and come back through the
        // same array, as in the Windows colour dialog.
        SetColorDialogHookForTesting([](COLORREF initial, int custom[16], COLORREF& chosen) {
            EXPECT_EQ(initial, 0u);
            custom[3] = static_cast<int>(RGB(1, 2, 3));
            chosen = RGB(10, 20, 30);
            return IDOK;
        });
        EXPECT_EQ(s.ChoosePaintColor(), IDOK);
        EXPECT_EQ(s.GetChosenPaintColor(), RGB(10, 20, 30));
        // Choosing a paint colour leaves the text colour alone.
        EXPECT_EQ(s.GetChosenStringColor(), 0u);

        SetColorDialogHookForTesting([](COLORREF initial, int custom[16], COLORREF& chosen) {
            // With a shared array slot 3 would hold RGB(1, 2, 3) from the paint dialog.
            EXPECT_EQ(custom[3], 16777215);  // the text dialog's own colours
            // A colour is filled in although the answer is cancel, to prove that the result
            // decides and not the value.
            chosen = RGB(255, 0, 0);
            return IDCANCEL;
        });
        EXPECT_EQ(s.ChooseStringColor(), IDCANCEL);
        EXPECT_EQ(s.GetChosenStringColor(), 0u);  // cancelled: no new colour
        // The hook is global, so it is cleared here; otherwise later tests would not reach the
        // real dialog.
        SetColorDialogHookForTesting({});
        s.Save();
    }
    CCardSettings r;
    r.Load("Tessera.ini");
    // Custom colours are stored in the numbered colour keys, so slot 3 comes back as paint colour
    // 3 while its neighbour keeps the sample's white.
    EXPECT_EQ(r.GetPaintColor(3), static_cast<int>(RGB(1, 2, 3)));
    EXPECT_EQ(r.GetPaintColor(2), 16777215);
    EXPECT_EQ(r.GetStringColor(3), 16777215);
}

TEST_F(SettingsTest, TheRealColourDialogMapsCustomColours)
{
    // QApplication keeps references to argc and argv for as long as it lives, so they are static.
    static int argc = 1;
    static char name[] = "settings_tests";
    static char* argv[] = { name, nullptr };
    // A process can have only one QApplication at a time, so no earlier test may have left one
    // behind.
    ASSERT_EQ(qApp, nullptr);
    QApplication app(argc, argv);

    WriteBytes(m_ini, WithKey(Sample(), "PaintColor05", "-1"));
    CCardSettings s;
    s.Load("Tessera.ini");
    // ChoosePaintColor blocks in the dialog's own event loop. The timer is set beforehand and
    // fires inside that loop, where the dialog is the active modal widget.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QColorDialog::setCustomColor(0, QColor(0x12, 0x34, 0x56));  // the user adds a custom colour
        dialog->setCurrentColor(QColor(200, 100, 50));
        dialog->accept();
    });
    ASSERT_EQ(s.ChoosePaintColor(), IDOK);
    EXPECT_EQ(s.GetChosenPaintColor(), RGB(200, 100, 50));
    // COLORREF holds red in the lowest byte, so the value is 0x563412, while Qt's own number for
    // this colour would have red on top.
    EXPECT_EQ(s.GetPaintColor(0), static_cast<int>(RGB(0x12, 0x34, 0x56)));  // COLORREF order
    EXPECT_EQ(s.GetPaintColor(5), -1);  // an unused slot stays unused
    EXPECT_EQ(s.GetPaintColor(6), 16777215);
}

// Decimal texts under a locale whose decimal separator is a comma.
class GermanLocaleTest : public SettingsTest {
protected:
    void SetUp() override
    {
        // The base runs first, because it creates the folders and variables the test body uses.
        SettingsTest::SetUp();
        // setlocale returns null when the system does not have the locale, and the current one
        // then stays in force.
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
            // Build the locale for this test when the system has not generated it.
            const char* binary = std::getenv("TESSERA_BINARY_DIR");
            std::string dir = std::string(binary ? binary : "/tmp") + "/tests/locale";
            fs::create_directories(dir);
            std::string command = "localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
            // The result is ignored on purpose: the probe below decides whether a usable locale
            // exists, however it was obtained.
            [[maybe_unused]] int rc = std::system(command.c_str());
            // The C library searches this folder for compiled locales, so the variable must be set
            // before the second attempt.
            setenv("LOCPATH", dir.c_str(), 1);
            std::setlocale(LC_ALL, "de_DE.UTF-8");
        }
        char probe[16];
        // Formats 1.5 to prove that the comma is really in use. Without this the test could pass
        // under the "C" locale and show nothing.
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        ASSERT_STREQ(probe, "1,5") << "no German locale could be set";
    }
    void TearDown() override
    {
        // The locale belongs to the whole process, so it is put back before other tests format
        // numbers.
        std::setlocale(LC_ALL, "C");
        SettingsTest::TearDown();
    }
};

TEST_F(GermanLocaleTest, NumbersUseADecimalPoint)
{
    // Reading skips leading blanks, takes a sign, digits with a point and an exponent, and stops
    // at the first other character. So " \t-1.5e1x" gives -15 and "1,5" gives 1. Words and
    // hexadecimal give 0, where strtod would accept "inf", "nan" and "0x10".
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        { "10.50", 10.5 }, { " \t-1.5e1x", -15.0 }, { "+.25", 0.25 }, { "1,5", 1.0 }, { "abc", 0.0 },
        { "", 0.0 },       { "inf", 0.0 },         { "nan", 0.0 },   { "0x10", 0.0 }, { "5.", 5.0 },
        { "-", 0.0 },      { " 5.00", 5.0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringToDouble(c.text), c.value) << c.text;
    // A number too large for a double becomes HUGE_VAL, as with strtod, and a null pointer reads
    // as 0.
    EXPECT_EQ(StringToDouble("1e999"), HUGE_VAL);
    EXPECT_EQ(StringToDouble(nullptr), 0.0);

    EXPECT_EQ(FormatDecimal(5.0), " 5.00");
    // 86 / 25.4 is about 3.386 and rounds to 3.39, padded to five places. Converting that back
    // gives 86.106, so a trip through inches turns 86.00 into 86.11.
    EXPECT_EQ(FormatDecimal(86.0 / 25.4), " 3.39");
    EXPECT_EQ(FormatDecimal(3.39 * 25.4), "86.11");
    // 0.125 is exact in binary and lies halfway between two results, so the tie goes to the even
    // digit, 0.12.
    EXPECT_EQ(FormatDecimal(-0.125, 5, 2), "-0.12");  // rounds as printf does
    // The width is a minimum: 123.5 takes five places although only one was asked for.
    EXPECT_EQ(FormatDecimal(123.456, 1, 1), "123.5");

    WriteBytes(m_ini, WithKey(Sample(), "TopMargin", "10.75"));
    {
        CCardSettings s;
        s.Load("Tessera.ini");
        EXPECT_EQ(StringToDouble(s.GetTopMargin()), 10.75);
        s.SetLeftMargin(FormatDecimal(12.25).c_str());
        s.Save();
    }
    CProfileDocument doc(ReadBytes(m_ini));
    // The file must hold a decimal point whatever the locale, or the value would be read back as
    // 12.
    EXPECT_EQ(doc.Find("Tessera", "LeftMargin").value_or(""), "12.25");
    EXPECT_EQ(doc.Find("Tessera", "TopMargin").value_or(""), "10.75");
    EXPECT_EQ(doc.Find("Tessera", "StringColor00").value_or(""), "16777215");  // integers: no grouping
}

// Where cards go when the configured folder cannot take them, and what the
// saved-card lists show: never a temporary folder, the reason told once, the
// configured folder still listed while it can be read.
TEST_F(SettingsTest, SaveFolderFallbackIsToldOnceAndNeverTemporary)
{
    fs::path locked = m_dir / "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const std::string home = (m_dir / "home3").string();
    fs::create_directories(home);
    fs::permissions(home, fs::perms::all);
    fs::permissions(m_dir, fs::perms::all);
    // A regular file cannot contain folders, so no path below it can be created. The last part of
    // the test uses this to make every fallback fail.
    std::ofstream((m_dir / "plain").string()) << "a file";
    WriteBytes(m_ini, WithKey(Sample(), "SavePath", locked.string() + "/"));
    fs::permissions(m_ini, fs::perms::all);
    const std::string dir = m_dir.string();
    EXPECT_TRUE(RunInChild(
        [home, dir, locked] {
            using Why = CCardSettings::SaveFolderFallback;
            // All three variables move to the new home, so the fallback cannot land in a folder
            // that another user owns.
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
            CCardSettings s;
            s.Load("Tessera.ini");
            const std::string fallback = home + "/Documents/Tessera/";
            bool ok = s.GetSavePath() == fallback && s.GetSaveFolderFallback() == Why::NotWritable;
            // The fallback comes first because new cards go there. The configured folder follows
            // since it can still be read, so cards saved earlier stay listed.
            ok = ok && s.GetSavedCardFolders() == std::vector<std::string> { fallback, locked.string() + "/" };
            // Taking the notice clears it: the first call is true and the second false, so the
            // user is told once.
            ok = ok && s.TakeSaveFolderNotice() && !s.TakeSaveFolderNotice();
            // A folder that is not there: said as missing, not listed.
            s.SetSavePath((dir + "/absent/").c_str());
            // A new reason raises the notice again, although the one for the first folder was
            // already taken.
            ok = ok && s.GetSaveFolderFallback() == Why::Missing && s.TakeSaveFolderNotice();
            ok = ok && s.GetSavedCardFolders() == std::vector<std::string> { fallback };
            // No folder can be written at all: the configured one stays, and saving fails there.
            setenv("HOME", (dir + "/plain/home").c_str(), 1);
            setenv("XDG_DATA_HOME", (dir + "/plain/data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (dir + "/plain/config").c_str(), 1);
            s.SetSavePath((locked.string() + "/").c_str());
            // With nowhere else to write, the configured folder stays and the reason is None,
            // because no other folder took its place.
            ok = ok && s.GetSavePath() == locked.string() + "/" && s.GetSaveFolderFallback() == Why::None;
            ok = ok && std::string(s.GetSavePath()).find("tessera-") == std::string::npos;
            // No replacement happened, so there is no notice to give. The result travels back as
            // the child's exit code.
            return ok && !s.TakeSaveFolderNotice();
        },
        true));
}
