/*
 * Checks the uninstaller by what is left on disk after a run. The fixture tests build a small tree
 * in a sandbox, write a list of files and folders into it, run the uninstaller on that list, and
 * compare both the returned result and the surviving paths. Much of the effort goes into entries
 * and links that lead out of the installation folder, where nothing may be touched. The later
 * tests need no list: they call the path helpers and the copy routine directly.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Sandbox.h"
#include "platform/system/Paths.h"
#include "platform/system/Registry.h"
#include "uninstall/UninstallFiles.h"

namespace {

// The tree has two sides: "inst" plays the installation and holds the list, while "outside" stands
// for whatever a run must leave alone. Googletest builds a new fixture object for each test, so no
// test sees another's files.
class UninstallList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The setting is process-wide and names a path inside this test's sandbox, so TearDown has
        // to unset it or later tests would inherit a path that no longer belongs to them.
        setenv("TESSERA_REGISTRY_FILE", box.Path("registry.ini").c_str(), 1);
        box.MakeFolder("inst");
        box.MakeFolder("outside");
    }
    void TearDown() override { unsetenv("TESSERA_REGISTRY_FILE"); }

    std::string In(const std::string& name) const { return box.Path("inst/" + name); }
    // A new uninstaller object serves each run, so a test that runs twice carries over no state
    // held in that object.
    bool Run()
    {
        CUninstallFiles files;
        return files.RunUninstall(box.Path("inst/Uninstall.ini").c_str());
    }

    Sandbox box;
};

TEST_F(UninstallList, RemovesListedFilesSkipsNonEntriesAndLeavesTheRest)
{
    box.WriteFile("inst/a.dat");
    box.WriteFile("inst/b.dat");
    box.WriteFile("inst/c.dat");
    box.WriteFile("inst/kept.dat");
    // "NON" is not a path. The run must step over it and still return true, and the entry after it
    // must still be handled, which is why c.dat is listed last.
    box.WriteList("inst/Uninstall.ini", { In("a.dat"), "NON", In("c.dat") }, {});
    EXPECT_TRUE(Run());
    EXPECT_FALSE(box.Exists("inst/a.dat"));
    EXPECT_TRUE(box.Exists("inst/b.dat"));
    EXPECT_FALSE(box.Exists("inst/c.dat"));
    EXPECT_TRUE(box.Exists("inst/kept.dat"));
    EXPECT_FALSE(box.Exists("inst/Uninstall.ini"));
    // A run may not leave "~Un" names behind in the temporary folder. The test with a missing list
    // checks the same after a failure.
    EXPECT_TRUE(NamesStartingWith(GetTempFolder(), "~Un").empty());
}

// Removal works from the deepest folder up: "deepest" goes, which empties "deeper", which empties
// "empty". In "full" the same happens to empty2 and empty1, but keep.txt stops it there, so "full"
// stays.
TEST_F(UninstallList, FolderTreesLoseOnlyTheirEmptyFolders)
{
    box.MakeFolder("inst/empty/deeper/deepest");
    box.MakeFolder("inst/full/empty1/empty2");
    box.WriteFile("inst/full/keep.txt");
    box.WriteList("inst/Uninstall.ini", {}, { In("empty"), In("full"), In("gone") });
    // Two listed folders cannot be removed as asked: "full" still holds a file and "gone" never
    // existed. The test does not tell which of them makes the result false.
    EXPECT_FALSE(Run());
    EXPECT_FALSE(box.Exists("inst/empty"));
    EXPECT_TRUE(box.Exists("inst/full/keep.txt"));
    EXPECT_FALSE(box.Exists("inst/full/empty1"));
}

TEST_F(UninstallList, TheInstallationFolderItselfGoesWhenEmpty)
{
    box.MakeFolder("inst/data");
    box.WriteFile("inst/program");
    // A folder can be removed only once it is empty, so the order matters: "program" goes first,
    // then "data", and the list file itself must also be gone before "inst" can follow.
    box.WriteList("inst/Uninstall.ini", { In("program") }, { In("data"), box.Path("inst") });
    EXPECT_TRUE(Run());
    EXPECT_FALSE(box.Exists("inst"));
    EXPECT_TRUE(box.Exists("outside"));
}

TEST_F(UninstallList, ReadOnlyAndMissingFilesAreFailures)
{
    box.WriteFile("inst/readonly.dat");
    // On POSIX systems deleting a file depends on the write permission of its folder, not of the
    // file. A plain delete would therefore succeed here, and keeping the file takes a check of its
    // own mode.
    chmod(In("readonly.dat").c_str(), 0444);
    box.WriteFile("inst/other.dat");
    box.WriteList("inst/Uninstall.ini", { In("readonly.dat"), In("missing.dat"), In("other.dat") }, {});
    EXPECT_FALSE(Run());
    EXPECT_TRUE(box.Exists("inst/readonly.dat"));
    // other.dat comes after both failing entries, so its removal shows that a failure is
    // remembered for the result but does not stop the run.
    EXPECT_FALSE(box.Exists("inst/other.dat"));
}

TEST_F(UninstallList, MissingListRemovesNothing)
{
    box.WriteFile("inst/a.dat");
    EXPECT_FALSE(Run());
    EXPECT_TRUE(box.Exists("inst/a.dat"));
    EXPECT_TRUE(NamesStartingWith(GetTempFolder(), "~Un").empty());
}

TEST_F(UninstallList, ListThatCannotBeCopiedIsKept)
{
    box.MakeFolder("inst/Uninstall.ini");  // not a file: it cannot be read or copied
    EXPECT_FALSE(Run());
    EXPECT_TRUE(box.Exists("inst/Uninstall.ini"));
}

TEST_F(UninstallList, EntriesOutsideTheInstallationAreRefused)
{
    box.WriteFile("outside/victim.dat");
    box.MakeFolder("outside/emptyvictim");
    box.MakeFolder("inst-twin/emptyvictim");
    box.WriteFile("inst/inside.dat");
    box.Link("inst/escape", box.Path("outside"));
    box.Link("inst/escapefolder", box.Path("outside/emptyvictim"));
    // The name alone has kMaxPathChars characters, so with the folder in front the path is over
    // the limit however short the sandbox path is.
    const std::string tooLong = In(std::string(CUninstallFiles::kMaxPathChars, 'x'));
    box.WriteFile("inst/" + std::string(CUninstallFiles::kMaxPathChars, 'x'));

    // One list to try: "what" labels the failure output, and the two vectors become the file and
    // folder entries.
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> folders;
    };
    const std::vector<Case> cases = {
        { "absolute path outside", { box.Path("outside/victim.dat") }, {} },
        { "relative path", { "victim.dat", "../outside/victim.dat" }, {} },
        { "dot-dot inside the path", { In("../outside/victim.dat") }, { In("../outside/emptyvictim") } },
        { "through a link to outside", { In("escape/victim.dat") }, { In("escape/emptyvictim") } },
        { "a folder that is a link", {}, { In("escapefolder") } },
        { "a folder sharing the name's start", {}, { box.Path("inst-twin/emptyvictim") } },
        { "the parent folder", {}, { box.Path("") } },
        { "longer than a path may be", { tooLong }, {} },
        { "backslashes and dot-dot", { box.Path("inst\\..\\outside\\victim.dat") }, {} },
    };
    // The cases share one tree but write their own list. A victim removed by one case stays
    // missing, so the failures after the first may only repeat it; the trace names the case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box.WriteList("inst/Uninstall.ini", c.files, c.folders);
        EXPECT_FALSE(Run());
        EXPECT_TRUE(box.Exists("outside/victim.dat"));
        EXPECT_TRUE(box.Exists("outside/emptyvictim"));
        EXPECT_TRUE(box.Exists("inst-twin/emptyvictim"));
        // Entries that pass through the link are refused, and the link itself must survive as
        // well.
        EXPECT_TRUE(box.Exists("inst/escape"));
        EXPECT_TRUE(box.Exists("inst/inside.dat"));
    }
}

TEST_F(UninstallList, LinksInsideAreRemovedAsLinksAndNeverFollowed)
{
    box.WriteFile("outside/victim.dat");
    box.MakeFolder("outside/emptyvictim");
    box.Link("inst/tolink", box.Path("outside/victim.dat"));
    box.MakeFolder("inst/tree/sub");
    // This link points back at its own parent, so a walk that followed links would go round in
    // "tree" without end. The one below it would lead the walk to the empty folder outside.
    box.Link("inst/tree/loop", box.Path("inst/tree"));
    box.Link("inst/tree/out", box.Path("outside"));
    box.WriteList("inst/Uninstall.ini", { In("tolink") }, { In("tree") });
    EXPECT_FALSE(Run());  // the links keep "tree" from being empty
    EXPECT_FALSE(box.Exists("inst/tolink"));
    EXPECT_TRUE(box.Exists("outside/victim.dat"));
    EXPECT_TRUE(box.Exists("outside/emptyvictim"));
    EXPECT_FALSE(box.Exists("inst/tree/sub"));
    EXPECT_TRUE(box.Exists("inst/tree/loop"));
}

TEST_F(UninstallList, InstallationNamedThroughALinkIsFoundBothWays)
{
    box.Link("alias", box.Path("inst"));
    box.WriteFile("inst/a.dat");
    box.WriteFile("inst/b.dat");
    // One entry uses the link's name and the other the real one, while the list is opened through
    // the link. Comparing path text alone would reject one of them, so both names must resolve to
    // the same folder.
    box.WriteList("inst/Uninstall.ini", { box.Path("alias/a.dat"), In("b.dat") }, {});
    CUninstallFiles files;
    EXPECT_TRUE(files.RunUninstall(box.Path("alias/Uninstall.ini").c_str()));
    EXPECT_FALSE(box.Exists("inst/a.dat"));
    EXPECT_FALSE(box.Exists("inst/b.dat"));
}

TEST_F(UninstallList, FolderSwappedForALinkAfterTheListIsReadLeadsNowhereOutside)
{
    // Between reading the list and removing what it names, the installation
    // folder is renamed away and a link to another folder planted in its place.
    for (const char* name : { "a.dat", "sub/b.dat" }) {
        box.WriteFile(std::string("inst/") + name);
        box.WriteFile(std::string("outside/") + name);
    }
    box.MakeFolder("inst/empty");
    box.MakeFolder("outside/empty");
    box.WriteList("inst/Uninstall.ini", { In("a.dat"), In("sub/b.dat") }, { In("empty"), box.Path("inst") });
    // The hook fires inside Run, once the entries are known. From then on "inst/a.dat" leads to
    // "outside/a.dat", so removal must keep to the folder it started with instead of looking the
    // path up again.
    SetUninstallListReadHookForTesting([this] {
        ASSERT_EQ(std::rename(box.Path("inst").c_str(), box.Path("moved").c_str()), 0);
        box.Link("inst", box.Path("outside"));
    });
    const bool removed = Run();
    // The hook captures this fixture, so it must be cleared before the fixture is destroyed.
    SetUninstallListReadHookForTesting({});

    EXPECT_FALSE(removed);  // the folder itself is not where the list said
    for (const char* name : { "outside/a.dat", "outside/sub/b.dat", "outside/empty", "inst" })
        EXPECT_TRUE(box.Exists(name)) << name;
    // What was removed is the installation the list was read from.
    EXPECT_FALSE(box.Exists("moved/a.dat"));
    EXPECT_FALSE(box.Exists("moved/sub/b.dat"));
    EXPECT_FALSE(box.Exists("moved/empty"));
    // The folder is empty by now but stays, because the list knows it as "inst" and that name now
    // belongs to the link.
    EXPECT_TRUE(box.Exists("moved"));
}

TEST_F(UninstallList, AListThatIsALinkIsNotFollowed)
{
    box.WriteList("outside/Uninstall.ini", { In("a.dat") }, {});
    box.WriteFile("inst/a.dat");
    box.Link("inst/Uninstall.ini", box.Path("outside/Uninstall.ini"));
    EXPECT_FALSE(Run());
    EXPECT_TRUE(box.Exists("inst/a.dat"));
    EXPECT_TRUE(box.Exists("outside/Uninstall.ini"));
}

TEST_F(UninstallList, RegistryKeyGoesEvenWhenFilesFailAndDoesNotCount)
{
    const char* key = "SOFTWARE\\Foliant\\Uninstall";
    // RegSetValueA creates the key if needed and sets its default value. The second key is a
    // neighbour that must outlive the run.
    ASSERT_EQ(RegSetValueA(HKEY_LOCAL_MACHINE, key, REG_SZ, "x", 1), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other", REG_SZ, "y", 1), ERROR_SUCCESS);
    box.WriteList("inst/Uninstall.ini", { In("missing.dat") }, {}, key);
    // The false result comes from missing.dat, yet the key named in the list must be gone
    // afterwards.
    EXPECT_FALSE(Run());
    HKEY h = 0;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other", 0, KEY_READ, &h), ERROR_SUCCESS);
    RegCloseKey(h);

    // A key that is not there does not make the run fail.
    box.WriteList("inst/Uninstall.ini", {}, {}, "SOFTWARE\\Nobody");
    EXPECT_TRUE(Run());
}

TEST(UninstallPaths, PartsAndSeparators)
{
    struct Case {
        const char* path;
        const char* format;
        const char* expected;
    };
    // Letters pick parts in the order given, in either case, and an unknown letter such as "x"
    // adds nothing. P keeps its closing separator and E its dot. A dot in a folder name starts no
    // extension, so "card.d/readme" has none, while ".profile" is all extension and leaves F
    // empty.
    const Case cases[] = {
        { "/opt/card/uninstall", "DP", "/opt/card/" },
        { "/opt/card/Uninstall.ini", "F", "Uninstall" },
        { "/opt/card/Uninstall.ini", "e", ".ini" },
        { "/opt/card/Uninstall.ini", "fEx", "Uninstall.ini" },
        { "/opt/card/Uninstall.ini", "EP", ".ini/opt/card/" },
        { "/opt/card.d/readme", "PFE", "/opt/card.d/readme" },
        { "uninstall", "DP", "" },
        { "/home/u/.profile", "F", "" },
        { "C:\\card\\x.exe", "dp", "C:\\card\\" },
        { nullptr, "DPFE", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CUninstallFiles::FormatPathParts(c.path, c.format), c.expected) << (c.path ? c.path : "null");

    EXPECT_EQ(CUninstallFiles::CopyWithBackslash(nullptr), "");
    EXPECT_EQ(CUninstallFiles::CopyWithBackslash("/a"), "/a/");
    EXPECT_EQ(CUninstallFiles::CopyWithBackslash("/a/"), "/a/");
    // AppendPath changes its first argument, so the three calls build on each other. A null part
    // adds just the separator, and the next call does not double it: "/a/b/" plus "c" gives
    // "/a/b/c".
    std::string path = "/a";
    EXPECT_EQ(CUninstallFiles::AppendPath(path, "b"), "/a/b");
    EXPECT_EQ(CUninstallFiles::AppendPath(path, nullptr), "/a/b/");
    EXPECT_EQ(CUninstallFiles::AppendPath(path, "c"), "/a/b/c");
}

TEST(UninstallCopy, ResultsForEachFailure)
{
    Sandbox box;
    box.WriteFile("source.dat", "payload");
    CUninstallFiles files;

    // The destination comes first and the source second.
    EXPECT_EQ(files.CopyWithVersionCheck(box.Path("copy.dat").c_str(), box.Path("source.dat").c_str(), false),
              UNINST_COPY_DONE);
    EXPECT_EQ(box.Read("copy.dat"), "payload");

    box.WriteFile("readonly.dat", "old");
    // A write-protected destination does not block the copy. The owner's write bit must be set
    // afterwards, which the stat below confirms.
    chmod(box.Path("readonly.dat").c_str(), 0444);
    EXPECT_EQ(files.CopyWithVersionCheck(box.Path("readonly.dat").c_str(), box.Path("source.dat").c_str(), false),
              UNINST_COPY_DONE);
    struct stat st {};
    ASSERT_EQ(stat(box.Path("readonly.dat").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR);

    EXPECT_EQ(files.CopyWithVersionCheck(box.Path("x.dat").c_str(), box.Path("nothing.dat").c_str(), false),
              UNINST_COPY_NO_SOURCE);
    // On Linux /dev/full can be opened, but writing to it fails with "no space left", which gives
    // a full disk without filling one.
    EXPECT_EQ(files.CopyWithVersionCheck("/dev/full", box.Path("source.dat").c_str(), false), UNINST_COPY_DISK_FULL);
    box.MakeFolder("folder");
    EXPECT_EQ(files.CopyWithVersionCheck(box.Path("folder").c_str(), box.Path("source.dat").c_str(), false),
              UNINST_COPY_FAILED);

    // Both start at 1 so that the zeros below prove the call clears its outputs even when it finds
    // no version.
    DWORD ms = 1, ls = 1;
    EXPECT_FALSE(files.GetFileVersion(box.Path("source.dat").c_str(), &ms, &ls));
    EXPECT_EQ(ms, 0u);
    EXPECT_EQ(ls, 0u);
}

TEST(UninstallCopy, LogRecordsCopiedFilesWhenSwitchedOn)
{
    Sandbox box;
    box.WriteFile("source.dat");
    CUninstallFiles files;
    // Logging is still off, so this copy leaves no log and must not be counted later either.
    files.CopyWithVersionCheck(box.Path("quiet.dat").c_str(), box.Path("source.dat").c_str(), true);
    EXPECT_FALSE(box.Exists("log.ini"));

    files.m_logEnabled = 1;
    snprintf(files.m_logPath, sizeof files.m_logPath, "%s", box.Path("log.ini").c_str());
    files.CopyWithVersionCheck(box.Path("one.dat").c_str(), box.Path("source.dat").c_str(), true);
    files.CopyWithVersionCheck(box.Path("two.dat").c_str(), box.Path("source.dat").c_str(), true);
    // Entries are numbered from zero while Total holds the count, so the two logged copies give
    // File00000, File00001 and Total=00002.
    const std::string log = box.Read("log.ini");
    EXPECT_NE(log.find("Total=00002"), std::string::npos) << log;
    EXPECT_NE(log.find("File00000=" + box.Path("one.dat")), std::string::npos) << log;
    EXPECT_NE(log.find("File00001=" + box.Path("two.dat")), std::string::npos) << log;
}

}  // namespace
