/*
 * Tests the INI calls GetPrivateProfileStringA, GetPrivateProfileIntA and
 * WritePrivateProfileStringA, along with ProfileNamesEqual, on real files in a scratch folder. The
 * usual path is to put raw bytes into Test.ini, go through the fixture's Get, GetInt or Write, and
 * compare either the value returned or the whole file byte for byte. Line ends, blanks and quotes
 * are therefore part of what is expected, not only the values. Replacement of the file is judged
 * from outside, by inode, mode, link state and the number of entries in the folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/profile/Profile.h"

namespace fs = std::filesystem;

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep test programs that run at the same time out of
        // each other's folders.
        m_dir = fs::temp_directory_path() / ("profile-test-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a run that ended before TearDown may have left a folder
        // of this very name.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // Only the path is set. Test.ini does not exist until a test writes it, which the
        // missing-file tests rely on.
        m_file = (m_dir / "Test.ini").string();
    }
    void TearDown() override
    {
        std::error_code ec;
        // Entries can be deleted only from a writable folder, so full rights come back before the
        // removal. The error_code forms keep a failed cleanup from throwing.
        fs::permissions(m_dir, fs::perms::all, ec);
        fs::remove_all(m_dir, ec);
    }

    void WriteFile(const std::string& bytes) const
    {
        // Replaces the whole file. The temporary stream closes at the end of the statement, so the
        // bytes are on disk before the next profile call opens the file.
        std::ofstream(m_file, std::ios::binary) << bytes;
    }
    std::string ReadFile() const
    {
        std::ifstream in(m_file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Get(const char* section, const char* key, const char* def = "<none>", DWORD size = 256) const
    {
        // The 0x7F filling holds no terminator, so a call that forgets to write one shows up as a
        // wrong strlen below. Size 0 still gets one byte, to have a valid pointer to pass.
        std::string buffer(size ? size : 1, '\x7F');
        DWORD n = GetPrivateProfileStringA(section, key, def, buffer.data(), size, m_file.c_str());
        // The count returned must leave out the terminator: "12.50" gives 5. For size 0 it must be
        // 0, and the buffer is not looked at.
        EXPECT_EQ(n, size ? std::strlen(buffer.c_str()) : 0u);
        return buffer.substr(0, n);
    }
    int GetInt(const char* section, const char* key, int def = -1) const
    {
        // The call returns an unsigned number; the cast turns 4294967295 into -1.
        return static_cast<int>(GetPrivateProfileIntA(section, key, def, m_file.c_str()));
    }
    bool Write(const char* section, const char* key, const char* value) const
    {
        return WritePrivateProfileStringA(section, key, value, m_file.c_str()) == TRUE;
    }
    size_t FileCount() const
    {
        size_t n = 0;
        for ([[maybe_unused]] auto& e : fs::directory_iterator(m_dir))
            ++n;
        return n;
    }

    fs::path m_dir;
    std::string m_file;
};

// Runs `check` in a child process without root's right to ignore permissions.
bool RunWithoutRoot(const std::function<bool()>& check)
{
    // Giving up root cannot be undone, so it happens in a child. Only the exit code comes back,
    // which is why `check` returns a bool instead of using EXPECT.
    pid_t pid = fork();
    if (pid == 0) {
        // The group goes first: once the user is no longer root, setgid would be refused.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        // _exit skips the exit handlers and stream flushing that the child inherited from the test
        // program.
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal counts as a failure, as do exit codes 1 (check failed) and 2
    // (root not given up).
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The in-place update test searches for exact lines of this text, so a change here must be made
// there too.
const char* kMixedFile =
    "; settings written by hand\r\n"
    "orphan=before any section\r\n"
    "[Other]\r\n"
    "Key=other section\r\n"
    "  [ tessera ]  \r\n"
    "  TopMargin   =   12.50  \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "HalfQuote=\"open\r\n"
    "Empty=\r\n"
    "; Commented=1\r\n"
    "NoEquals\r\n"
    "Eq=a=b\r\n"
    "topmargin=second wins never\r\n"
    "Lf=unix line\n"
    "[TESSERA]\r\n"
    "Later=in a second section of the same name\r\n"
    "[Last]\r\n"
    "Tail=no line end";

}  // namespace

TEST_F(ProfileTest, ReadsValuesTheWayTheWindowsCallsDo)
{
    WriteFile(kMixedFile);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        { "Tessera", "TopMargin", "12.50" },          // blanks around name and value, odd case of section
        { "TESSERA", "topmargin", "12.50" },          // first occurrence wins
        { "tessera", "Quoted", "  spaced  " },        // quotes removed, inner blanks kept
        { "tessera", "Single", "x" },
        { "tessera", "HalfQuote", "\"open" },         // unmatched quote stays
        { "tessera", "Empty", "" },                   // present but empty: not the default
        { "tessera", "Commented", "<none>" },
        { "tessera", "NoEquals", "<none>" },
        { "tessera", "Eq", "a=b" },
        { "tessera", "Lf", "unix line" },
        { "tessera", "Later", "<none>" },             // only the first section of a name is searched
        { "tessera", "orphan", "<none>" },
        { "Other", "Key", "other section" },
        { "Last", "Tail", "no line end" },
        { "Missing", "Key", "<none>" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Get(c.section, c.key), c.expected) << c.section << "/" << c.key;

    EXPECT_EQ(Get("tessera", "absent", "dflt  "), "dflt");  // trailing blanks of a default go
    EXPECT_EQ(Get("tessera", "absent", nullptr), "");
    EXPECT_EQ(Get(nullptr, "Key"), "");
}

TEST_F(ProfileTest, MissingFileGivesDefaults)
{
    EXPECT_EQ(Get("Tessera", "Install", "dflt"), "dflt");
    EXPECT_EQ(GetInt("Tessera", "PrintScale", -1), -1);
    EXPECT_FALSE(fs::exists(m_file));  // reading creates nothing
}

TEST_F(ProfileTest, CutsToTheBufferWithoutSplittingADoubleByteCharacter)
{
    // "ab" then two CP932 characters (0x82 0xA0, 0x82 0xA2), then "c"
    WriteFile("[S]\r\nK=ab\x82\xA0\x82\xA2" "c\r\nT=\x81\x40\x81\x40\r\n");
    // The size includes the terminator, so size 1 leaves no room for text and size 3 leaves two
    // bytes.
    EXPECT_EQ(Get("S", "K", "", 1), "");
    EXPECT_EQ(Get("S", "K", "", 3), "ab");
    EXPECT_EQ(Get("S", "K", "", 4), "ab");  // would end inside the first character
    EXPECT_EQ(Get("S", "K", "", 5), "ab\x82\xA0");
    // Five bytes fit, but the fifth would be the lead byte 0x82 alone, so the result is the same
    // as for size 5.
    EXPECT_EQ(Get("S", "K", "", 6), "ab\x82\xA0");
    EXPECT_EQ(Get("S", "K", "", 8), "ab\x82\xA0\x82\xA2" "c");
    // A trail byte that lies in the lead-byte range is not mistaken for a lead byte.
    EXPECT_EQ(Get("S", "T", "", 4), "\x81\x40");
    EXPECT_EQ(Get("S", "K", "", 0), "");
}

TEST_F(ProfileTest, NamesFoldOnlyAsciiLetters)
{
    // 0x83 0x41 and 0x83 0x61 are two different katakana; ASCII folding must not merge them.
    WriteFile("[S]\r\n\x83\x41=upper trail\r\n\x83\x61=lower trail\r\n");
    EXPECT_EQ(Get("S", "\x83\x41"), "upper trail");
    // If the trail bytes were folded like the letters A and a, the first line would match here too
    // and give "upper trail".
    EXPECT_EQ(Get("S", "\x83\x61"), "lower trail");
    EXPECT_TRUE(ProfileNamesEqual("StringColor05", "STRINGCOLOR05"));
    EXPECT_FALSE(ProfileNamesEqual("StringColor05", "StringColor5"));
}

TEST_F(ProfileTest, IntegersAsGetPrivateProfileIntReadsThem)
{
    WriteFile("[S]\r\nA=102abc\r\nB=-1\r\nC=abc\r\nD=\r\nE=+7\r\nF= 42 \r\nG=\"12\"\r\nH=16777215\r\n"
              "I=4294967295\r\nJ=-\r\n");
    struct Case {
        const char* key;
        int expected;
    } cases[] = { { "A", 102 }, { "B", -1 }, { "C", 0 },  { "D", -5 },        { "E", 7 }, { "F", 42 },
                  { "G", 12 },  { "H", 16777215 }, { "I", -1 }, { "Absent", -5 }, { "J", 0 } };
    // An empty value (D) gives the default like an absent key, while text without a number (C, J)
    // gives 0. The default is -5 so that it cannot be confused with the -1 expected for B and I.
    for (const Case& c : cases)
        EXPECT_EQ(GetInt("S", c.key, -5), c.expected) << c.key;
}

TEST_F(ProfileTest, UpdateInPlaceKeepsEveryOtherByte)
{
    WriteFile(kMixedFile);
    ASSERT_TRUE(Write("TESSERA", "TOPMARGIN", "14.00"));
    ASSERT_TRUE(Write("Tessera", "Lf", "changed"));
    ASSERT_TRUE(Write("Tessera", "Quoted", "  spaced  "));  // same value: its line stays as it is
    ASSERT_TRUE(Write("Tessera", "Empty", "now set"));
    ASSERT_TRUE(Write("Last", "Tail", "no line end"));      // unchanged, still no line end
    std::string expected = kMixedFile;
    // A failed ASSERT_NE leaves only the lambda, not the test; the comparison at the end then
    // fails as well.
    auto replace = [&](const std::string& from, const std::string& to) {
        size_t at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    };
    // The blanks before the name and around the equals sign stay; those after the old value go
    // with it.
    replace("  TopMargin   =   12.50  \r\n", "  TopMargin   =   14.00\r\n");
    replace("Lf=unix line\n", "Lf=changed\n");
    replace("Empty=\r\n", "Empty=now set\r\n");
    EXPECT_EQ(ReadFile(), expected);
}

TEST_F(ProfileTest, NewKeysGoAfterTheSectionsLastKeyAndNewSectionsAtTheEnd)
{
    WriteFile("[A]\r\nx=1\r\n; about B\r\n\r\n[B]\r\ny=2\r\n[C]\r\n");
    // The key goes straight after x=1, before the comment and blank line, so "; about B" stays
    // next to its section.
    ASSERT_TRUE(Write("a", "New", "v"));
    ASSERT_TRUE(Write("C", "First", "f"));
    ASSERT_TRUE(Write("D", "k", "d"));
    EXPECT_EQ(ReadFile(), "[A]\r\nx=1\r\nNew=v\r\n; about B\r\n\r\n[B]\r\ny=2\r\n[C]\r\nFirst=f\r\n\r\n[D]\r\nk=d\r\n");
}

TEST_F(ProfileTest, CreatesAMissingFileWithCrLfAndFollowsAnLfFile)
{
    ASSERT_TRUE(Write("Tessera", "SavePath", "/home/user/cards/"));
    ASSERT_TRUE(Write("Tessera", "CDROM", "/media/cdrom/"));
    EXPECT_EQ(ReadFile(), "[Tessera]\r\nSavePath=/home/user/cards/\r\nCDROM=/media/cdrom/\r\n");

    // The last line has no end, so the write must add one first; otherwise the result would be
    // "k=1n=2".
    WriteFile("[S]\nk=1");
    ASSERT_TRUE(Write("S", "n", "2"));
    EXPECT_EQ(ReadFile(), "[S]\nk=1\nn=2\n");
}

TEST_F(ProfileTest, ValuesReadBackExactlyAsWritten)
{
    const char* values[] = { "plain", "  leading", "trailing  ", "\"quoted\"", "'single'", "\"", "a \"b\" c",
                             "", "x=y", "; not a comment", "[not a section]", "\x82\xA0\x82\xA2" };
    // Values with outer blanks or quotes are the hard ones: reading strips both, so Write has to
    // store them in a form that survives it.
    for (const char* v : values) {
        ASSERT_TRUE(Write("S", "K", v)) << v;
        EXPECT_EQ(Get("S", "K"), v) << v;
    }
    // A line break cannot add lines (or keys) to the file.
    ASSERT_TRUE(Write("S", "K", "one\r\nInjected=1"));
    // CR and LF each become one blank, hence the two blanks.
    EXPECT_EQ(Get("S", "K"), "one  Injected=1");
    EXPECT_EQ(Get("S", "Injected"), "<none>");
}

TEST_F(ProfileTest, RefusesNamesThatCouldNotBeFoundAgain)
{
    // Read back, this line would split at the first equals sign into key "a" and value "b=1".
    EXPECT_FALSE(Write("S", "a=b", "1"));
    EXPECT_FALSE(Write("S", " padded", "1"));
    EXPECT_FALSE(Write("S", "line\nbreak", "1"));
    EXPECT_FALSE(Write("S]", "k", "1"));
    EXPECT_FALSE(Write("S", "", "1"));
    EXPECT_FALSE(fs::exists(m_file));
}

TEST_F(ProfileTest, NullValueRemovesKeyAndNullKeyRemovesSection)
{
    WriteFile("[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    ASSERT_TRUE(Write("A", "x", nullptr));
    EXPECT_EQ(ReadFile(), "[A]\r\ny=2\r\n[B]\r\nz=3\r\n");
    ASSERT_TRUE(Write("a", nullptr, nullptr));
    EXPECT_EQ(ReadFile(), "[B]\r\nz=3\r\n");
}

TEST_F(ProfileTest, ReplaceLeavesNoTemporaryFileAndKeepsPermissions)
{
    WriteFile("[S]\r\nk=1\r\n");
    // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so a mode that
    // is not carried over shows.
    fs::permissions(m_file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    struct stat before {};
    stat(m_file.c_str(), &before);

    ASSERT_TRUE(Write("S", "k", "2"));
    EXPECT_EQ(FileCount(), 1u);
    struct stat after {};
    stat(m_file.c_str(), &after);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file renamed over the old one

    // Writing what is already there does not touch the file.
    ASSERT_TRUE(Write("S", "k", "2"));
    struct stat same {};
    stat(m_file.c_str(), &same);
    // An unchanged inode means the file was not replaced, as it was by the write before.
    EXPECT_EQ(same.st_ino, after.st_ino);
}

TEST_F(ProfileTest, ASymbolicLinkStaysALink)
{
    std::string real = (m_dir / "real.ini").string();
    std::ofstream(real, std::ios::binary) << "[S]\r\nk=1\r\n";
    fs::create_symlink(real, m_file);
    // A rename onto the link's own path would put a plain file in its place, so the new contents
    // have to reach real.ini instead.
    ASSERT_TRUE(Write("S", "k", "2"));
    EXPECT_TRUE(fs::is_symlink(m_file));
    EXPECT_EQ(Get("S", "k"), "2");
}

TEST_F(ProfileTest, FailedWritesLeaveTheFileAsItWas)
{
    // A path that is a folder cannot be read, so it is never replaced.
    fs::create_directories(m_dir / "folder.ini");
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", (m_dir / "folder.ini").string().c_str()));
    EXPECT_TRUE(fs::is_directory(m_dir / "folder.ini"));

    // A missing folder: nothing is created.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", (m_dir / "none" / "x.ini").string().c_str()));
    EXPECT_FALSE(fs::exists(m_dir / "none"));

    // An unreadable file and a read-only folder, checked without root's rights.
    WriteFile("[S]\r\nk=1\r\n");
    std::string original = ReadFile();
    // Others may list and enter the folder but not create files in it, so the replacement file
    // cannot be made.
    fs::permissions(m_dir, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(m_file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    EXPECT_TRUE(RunWithoutRoot([&] { return !WritePrivateProfileStringA("S", "k", "2", m_file.c_str()); }));
    fs::permissions(m_file, fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(m_dir, fs::perms::all);
    // Now the folder is open to all and only reading the file is denied. Taking an unreadable file
    // for an empty one would replace it here and lose its contents.
    EXPECT_TRUE(RunWithoutRoot([&] { return !WritePrivateProfileStringA("S", "k", "2", m_file.c_str()); }));
    EXPECT_EQ(ReadFile(), original);
    EXPECT_EQ(FileCount(), 2u);  // Test.ini and folder.ini: no temporary left over
}
