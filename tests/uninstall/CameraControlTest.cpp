/*
 * Runs UninstallCameraControl on a throw-away system folder and checks which control files it
 * deletes, whether the control's own unregistration code ran and what the user is told. The
 * fixture points the registry and a marker file into the sandbox through environment variables and
 * collects the message boxes. A test lays out a loadable control module or a plain text file,
 * registers a path or none, makes the call and reads the outcome from marker, registry, folder and
 * boxes. The call is expected to return 0 even after a warning, so its result alone proves
 * nothing.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

#include "Sandbox.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/system/Registry.h"
#include "uninstall/CameraControl.h"

namespace {

class CameraControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TESSERA_REGISTRY_FILE", box.Path("registry.ini").c_str(), 1);
        // The test control appends a line to this file when its DllUnregisterServer runs. The file
        // does not exist before that, so a missing marker means that no control code was run.
        setenv("TESSERA_TEST_CONTROL_MARKER", box.Path("marker").c_str(), 1);
        box.MakeFolder("system");
        // Plain text that cannot be loaded as a library. It is expected to be gone even where
        // unregistering fails.
        box.WriteFile("system/ShutterkitCtrl.ocx", "picture control");
        SetMessageBoxHookForTesting([this](const MessageBoxCall& call) {
            boxes.push_back(call);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, which is destroyed after the test, so it must
        // not stay installed.
        SetMessageBoxHookForTesting({});
        unsetenv("TESSERA_REGISTRY_FILE");
        unsetenv("TESSERA_TEST_CONTROL_MARKER");
    }
    void Register(const std::string& path)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, kCameraControlKey, REG_SZ, path.c_str(), 0), ERROR_SUCCESS);
    }
    bool Registered()
    {
        HKEY key = 0;
        // Asks only whether the key can be opened; a key without a value counts as registered.
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kCameraControlKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    void ExpectWarning()
    {
        // Must be an ASSERT: with no box collected, boxes[0] below would read past the end.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Could not unregister VELIN's camera OCX control");
        EXPECT_EQ(boxes[0].caption, "Warning");
        EXPECT_EQ(boxes[0].type, MB_OK);
    }

    Sandbox box;
    std::vector<MessageBoxCall> boxes;
};

TEST_F(CameraControlTest, RegisteredControlInsideIsUnregisteredAndDeleted)
{
    box.MakeFolder("system/drivers");
    std::filesystem::copy_file(CAMERA_CONTROL_MODULE, box.Path("system/drivers/ShutterkitCt.ocx"));
    std::filesystem::copy_file(CAMERA_CONTROL_MODULE, box.Path("system/ShutterkitCt.ocx"));
    Register(box.Path("system/drivers/ShutterkitCt.ocx"));

    EXPECT_EQ(UninstallCameraControl(nullptr, box.Path("system")), 0);
    // The control opens the marker for appending, so this exact text also proves a single
    // unregistration; a second one would leave two lines.
    EXPECT_EQ(box.Read("marker"), "unregistered\n");
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(Registered());
    EXPECT_FALSE(box.Exists("system/drivers/ShutterkitCt.ocx"));
    EXPECT_FALSE(box.Exists("system/ShutterkitCt.ocx"));
    EXPECT_FALSE(box.Exists("system/ShutterkitCtrl.ocx"));
}

TEST_F(CameraControlTest, RegisteredFileOutsideOrThroughALinkIsNeverDeleted)
{
    box.MakeFolder("vendor");
    std::filesystem::copy_file(CAMERA_CONTROL_MODULE, box.Path("vendor/ShutterkitCt.ocx"));
    box.WriteFile("vendor/keep.txt", "precious");
    box.Link("system/linked.ocx", box.Path("vendor/ShutterkitCt.ocx"));
    box.Link("system/via", box.Path("vendor"));
    struct Case {
        const char* what;
        std::string registered;
    };
    // All four lead to the same vendor file. The last three begin with the system folder's path as
    // text, so a plain prefix comparison would take them for files inside it; the links and
    // dot-dot have to be resolved first.
    const std::vector<Case> cases = {
        { "a path outside", box.Path("vendor/ShutterkitCt.ocx") },
        { "a link inside", box.Path("system/linked.ocx") },
        { "a link on the way", box.Path("system/via/ShutterkitCt.ocx") },
        { "dot-dot out of the folder", box.Path("system/../vendor/ShutterkitCt.ocx") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Register(c.registered);
        // Without this the second round would read two lines, as the marker is appended to. In the
        // first round there is no marker yet, and remove() accepts that.
        std::filesystem::remove(box.Path("marker"));
        EXPECT_EQ(UninstallCameraControl(nullptr, box.Path("system")), 0);
        EXPECT_EQ(box.Read("marker"), "unregistered\n");  // unregistered all the same
        EXPECT_TRUE(box.Exists("vendor/ShutterkitCt.ocx"));
        // Exists() does not follow a last link, so this sees the link itself and would notice its
        // removal even with the target in place.
        EXPECT_TRUE(box.Exists("system/linked.ocx"));
        EXPECT_TRUE(box.Exists("system/via"));
        EXPECT_EQ(box.Read("vendor/keep.txt"), "precious");
    }
}

TEST_F(CameraControlTest, WithoutRegistrationTheFileBesideUsIsUsed)
{
    std::filesystem::copy_file(CAMERA_CONTROL_MODULE, box.Path("system/ShutterkitCt.ocx"));
    EXPECT_EQ(UninstallCameraControl(nullptr, box.Path("system")), 0);
    EXPECT_EQ(box.Read("marker"), "unregistered\n");
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(box.Exists("system/ShutterkitCt.ocx"));
    EXPECT_FALSE(box.Exists("system/ShutterkitCtrl.ocx"));
}

TEST_F(CameraControlTest, NoControlWarnsAndStillDeletesTheFiles)
{
    box.WriteFile("system/ShutterkitCt.ocx", "not a library");
    EXPECT_EQ(UninstallCameraControl(nullptr, box.Path("system")), 0);
    ExpectWarning();
    EXPECT_FALSE(box.Exists("marker"));
    EXPECT_FALSE(box.Exists("system/ShutterkitCt.ocx"));
    EXPECT_FALSE(box.Exists("system/ShutterkitCtrl.ocx"));
}

TEST_F(CameraControlTest, RegisteredFileThatWasNotUnregisteredIsKept)
{
    // Lies inside the folder, so its place does not protect it; what keeps it is that it could not
    // be unregistered.
    box.WriteFile("system/other.ocx", "not a library");
    Register(box.Path("system/other.ocx"));
    EXPECT_EQ(UninstallCameraControl(nullptr, box.Path("system")), 0);
    ExpectWarning();
    EXPECT_TRUE(box.Exists("system/other.ocx"));
    EXPECT_FALSE(box.Exists("system/ShutterkitCtrl.ocx"));
}

TEST_F(CameraControlTest, RelativeRegistrationIsNeitherLoadedNorDeleted)
{
    // Found through the library search path, it could be anybody's library.
    std::filesystem::copy_file(CAMERA_CONTROL_MODULE, box.Path("system/ShutterkitCt.ocx"));
    Register("ShutterkitCt.ocx");
    EXPECT_EQ(UninstallCameraControl(nullptr, box.Path("system")), 0);
    ExpectWarning();
    // A loadable control lies in the folder, yet the marker is missing: a registration that is
    // refused does not fall back to the file in the folder.
    EXPECT_FALSE(box.Exists("marker"));
    EXPECT_TRUE(Registered());
    EXPECT_FALSE(box.Exists("system/ShutterkitCtrl.ocx"));
}

}  // namespace
