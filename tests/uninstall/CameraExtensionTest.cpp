// The extension as an outside engine sees it: a library with two plain C entry
// points, loaded by file name, in a process without a Qt application.
#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>

#include "Sandbox.h"

namespace {

class CameraExtension : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TESSERA_REGISTRY_FILE", box.Path("registry.ini").c_str(), 1);
        box.MakeFolder("inst");
        std::filesystem::copy_file(EXTENSION_LIBRARY, box.Path("inst/libShutterkitUnInst.so"));
        box.WriteFile("inst/ShutterkitCt.ocx", "control");
        box.WriteFile("inst/ShutterkitCtrl.ocx", "picture control");
        box.WriteFile("inst/card", "program");
        // Qt, which the library brings in, does not free its globals when it is
        // unloaded again; keeping it mapped keeps leak checking to our own code.
        handle = dlopen(box.Path("inst/libShutterkitUnInst.so").c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(handle, nullptr) << dlerror();
    }
    void TearDown() override
    {
        if (handle)
            dlclose(handle);
        unsetenv("TESSERA_REGISTRY_FILE");
    }

    Sandbox box;
    void* handle { nullptr };
};

TEST_F(CameraExtension, ExportsOnlyItsTwoEntryPoints)
{
    EXPECT_NE(dlsym(handle, "UninstInitialize"), nullptr);
    EXPECT_NE(dlsym(handle, "UninstUnInitialize"), nullptr);
    for (const char* internal : { "MessageBoxA", "RegOpenKeyExA", "DeleteFileA" })
        EXPECT_EQ(dlsym(handle, internal), nullptr) << internal;
}

TEST_F(CameraExtension, UnInitializeChangesNothing)
{
    auto unInitialize = reinterpret_cast<int (*)()>(dlsym(handle, "UninstUnInitialize"));
    ASSERT_NE(unInitialize, nullptr);
    EXPECT_EQ(unInitialize(), 0);
    EXPECT_TRUE(box.Exists("inst/ShutterkitCt.ocx"));
    EXPECT_TRUE(box.Exists("inst/ShutterkitCtrl.ocx"));
}

TEST_F(CameraExtension, InitializeRemovesTheControlFilesBesideItAndReturnsZero)
{
    auto initialize = reinterpret_cast<int (*)(void*)>(dlsym(handle, "UninstInitialize"));
    ASSERT_NE(initialize, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(initialize(nullptr), 0);
    const std::string errors = testing::internal::GetCapturedStderr();
    // No control could be loaded: the warning goes to the error stream without a GUI.
    EXPECT_NE(errors.find("Could not unregister VELIN's camera OCX control"), std::string::npos) << errors;
    EXPECT_FALSE(box.Exists("inst/ShutterkitCt.ocx"));
    EXPECT_FALSE(box.Exists("inst/ShutterkitCtrl.ocx"));
    EXPECT_TRUE(box.Exists("inst/card"));
    EXPECT_TRUE(box.Exists("inst/libShutterkitUnInst.so"));
}

}  // namespace
