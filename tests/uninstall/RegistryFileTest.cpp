/*
 * Checks the Windows-named registry and file calls on a POSIX system by their return codes and by
 * what they leave behind. The registry tests share a fixture that keeps the registry in a sandbox
 * file, write with RegSetValueA and read back through a newly opened key. The file-call tests each
 * make their own sandbox. The test of the default file name changes the process environment and
 * has to put it back.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Sandbox.h"
#include "platform/system/BootDelete.h"
#include "platform/system/FileOps.h"
#include "platform/system/Registry.h"

namespace {

class RegistryFile : public ::testing::Test {
protected:
    // Nothing here creates the "reg" folder, so the first write has to make it along with the
    // file.
    void SetUp() override { setenv("TESSERA_REGISTRY_FILE", box.Path("reg/registry.ini").c_str(), 1); }
    void TearDown() override { unsetenv("TESSERA_REGISTRY_FILE"); }

    std::string Query(HKEY root, const char* key)
    {
        HKEY h = 0;
        if (RegOpenKeyExA(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
            return "<closed>";
        char value[64] = {};
        DWORD size = sizeof value;
        DWORD type = 0;
        const LONG result = RegQueryValueExA(h, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
        RegCloseKey(h);
        // The reported size counts the terminating zero: "/opt/x.ocx" has 10 characters and must
        // report 11.
        return result == ERROR_SUCCESS && type == REG_SZ && size == std::strlen(value) + 1 ? value : "<none>";
    }

    Sandbox box;
};

TEST_F(RegistryFile, ValuesAreKeptPerKeyAndRootWithoutRegardToCase)
{
    EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "CLSID\\{X}"), "<closed>");
    ASSERT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, "CLSID\\{X}\\InprocServer32", REG_SZ, "/opt/x.ocx", 0), ERROR_SUCCESS);
    // The same key name under another root must not overwrite the first value.
    ASSERT_EQ(RegSetValueA(HKEY_LOCAL_MACHINE, "CLSID\\{X}\\InprocServer32", REG_SZ, "other", 0), ERROR_SUCCESS);
    EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "clsid\\{x}\\inprocserver32"), "/opt/x.ocx");
    // Backslashes at either end do not belong to the name.
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "\\CLSID\\{X}\\InprocServer32\\"), "other");
    EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "CLSID\\{X}"), "<none>");  // exists through its sub-key, no value

    HKEY h = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{X}\\InprocServer32", 0, KEY_READ, &h), ERROR_SUCCESS);
    char small[4];
    DWORD size = sizeof small;
    // The value needs 11 bytes and the buffer has 4. The call fails but sets size to the 11
    // needed, so that a caller can retry with enough room. An empty name means the default value,
    // just as the null name in Query does.
    EXPECT_EQ(RegQueryValueExA(h, "", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 11u);
    EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
    // A closed handle is no longer valid, and the second close has to say so.
    EXPECT_EQ(RegCloseKey(h), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryFile, DeletingTakesOneKeyWithoutSubKeys)
{
    RegSetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Foliant", REG_SZ, "parent", 0);
    RegSetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Foliant\\Uninstall", REG_SZ, "child", 0);
    // Shares its leading text with "SOFTWARE\\Foliant" but is no sub-key of it. A prefix test that
    // ignored the separator would refuse the deletion of Foliant further down.
    RegSetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\FoliantTwin", REG_SZ, "twin", 0);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Foliant"), ERROR_ACCESS_DENIED);
    // This key has no value of its own and exists only through its sub-keys; they protect it all
    // the same.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE"), ERROR_ACCESS_DENIED);
    // An empty name would mean the root itself.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, ""), ERROR_BADKEY);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nobody"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "software\\foliant\\UNINSTALL"), ERROR_SUCCESS);
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "SOFTWARE\\Foliant\\Uninstall"), "<closed>");
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "SOFTWARE\\Foliant"), "parent");
    // The same call was denied above; it succeeds now that the only sub-key is gone.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Foliant"), ERROR_SUCCESS);
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "SOFTWARE\\FoliantTwin"), "twin");
}

TEST(RegistryFileName, FollowsTheConfigurationFolder)
{
    // The name is to come from the configuration folder here, so the direct setting must be out of
    // the way.
    unsetenv("TESSERA_REGISTRY_FILE");
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied, because the setenv below may invalidate the text that getenv returned.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(GetRegistryFileName(), "/cfg/tessera/registry.ini");
    // The old pointer serves only as a flag here. A variable that was not set is removed again,
    // not left behind as an empty one.
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(UninstallFileCalls, DeleteRefusesFoldersAndReadOnlyFilesAndRemovesLinksThemselves)
{
    Sandbox box;
    box.WriteFile("target.dat");
    box.Link("link", box.Path("target.dat"));
    box.MakeFolder("folder");
    box.WriteFile("readonly.dat");
    // POSIX lets a file be unlinked whatever its own mode, as only the folder's permissions count,
    // so the refusal expected below has to come from a check in DeleteFileA.
    chmod(box.Path("readonly.dat").c_str(), 0444);

    EXPECT_TRUE(DeleteFileA(box.Path("link").c_str()));
    EXPECT_TRUE(box.Exists("target.dat"));
    EXPECT_FALSE(DeleteFileA(box.Path("folder").c_str()));
    EXPECT_FALSE(DeleteFileA(box.Path("readonly.dat").c_str()));
    EXPECT_FALSE(DeleteFileA(box.Path("missing").c_str()));
    // Belongs directly after the failed call, before anything else can change errno.
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(box.Exists("folder"));
    EXPECT_TRUE(box.Exists("readonly.dat"));
}

TEST(UninstallFileCalls, DelayedDeletionHappensAtOnce)
{
    Sandbox box;
    box.WriteFile("copy.tmp");
    box.MakeFolder("folder");
    // Only a null target together with the delay flag means deletion. Each of the two calls here
    // lacks one half and must leave the file alone.
    EXPECT_FALSE(MoveFileExA(box.Path("copy.tmp").c_str(), box.Path("elsewhere").c_str(), MOVEFILE_DELAY_UNTIL_REBOOT));
    EXPECT_FALSE(MoveFileExA(box.Path("copy.tmp").c_str(), nullptr, 0));
    EXPECT_TRUE(box.Exists("copy.tmp"));
    EXPECT_TRUE(MoveFileExA(box.Path("copy.tmp").c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
    EXPECT_FALSE(box.Exists("copy.tmp"));
    EXPECT_FALSE(MoveFileExA(box.Path("folder").c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
    EXPECT_TRUE(box.Exists("folder"));
}

TEST(UninstallFileCalls, TemporaryNamesAreNewFilesWithThePrefix)
{
    Sandbox box;
    char first[260] = {}, second[260] = {};
    ASSERT_NE(GetTempFileNameA(box.Path().c_str(), "~Unused", 0, first), 0u);
    // The folder may end in a slash or not; the loop below expects the same single-slash form for
    // both.
    ASSERT_NE(GetTempFileNameA((box.Path() + "/").c_str(), "~Un", 0, second), 0u);
    EXPECT_STRNE(first, second);
    for (const char* name : { first, second }) {
        const std::string n = name;
        EXPECT_EQ(n.rfind(box.Path() + "/~Un", 0), 0u) << n;
        // With the slash, the three-character prefix, six distinguishing characters and ".tmp",
        // the name is 14 characters longer than the folder.
        EXPECT_EQ(n.size(), box.Path().size() + 1 + 3 + 6 + 4) << n;  // the prefix is cut to three characters
        EXPECT_EQ(n.substr(n.size() - 4), ".tmp");
        struct stat st {};
        // The call has already created the file, empty and open to its owner only, so the name is
        // taken from then on.
        ASSERT_EQ(stat(name, &st), 0);
        EXPECT_EQ(st.st_size, 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // The folder name alone, at 300 characters, exceeds the 260-byte buffer; 0 reports the
    // failure.
    EXPECT_EQ(GetTempFileNameA(std::string(300, 'a').c_str(), "~Un", 0, first), 0u);
}

}  // namespace
