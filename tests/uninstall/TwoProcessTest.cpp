#include <QProcess>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Sandbox.h"
#include "platform/system/Paths.h"
#include "uninstall/UninstallApp.h"

namespace {

std::vector<std::string> CommandLineOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::vector<std::string> args;
    std::string all = s.str(), part;
    for (char c : all) {
        if (c == '\0') {
            args.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    return args;
}

// The processes whose program lies below `folder`.
std::vector<pid_t> ProcessesRunningFrom(const std::string& folder)
{
    std::vector<pid_t> found;
    if (DIR* d = opendir("/proc")) {
        while (dirent* e = readdir(d)) {
            const pid_t pid = std::atoi(e->d_name);
            if (pid <= 0)
                continue;
            auto args = CommandLineOf(pid);
            if (!args.empty() && args[0].rfind(folder, 0) == 0)
                found.push_back(pid);
        }
        closedir(d);
    }
    return found;
}

bool WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 200; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

TEST(UninstallStart, CopyIsStartedWithTheInstalledPath)
{
    Sandbox box;
    // A stand-in program that records how it was started.
    box.WriteFile("inst/uninstall", "#!/bin/sh\nprintf '%s\\n%s\\n' \"$0\" \"$1\" > \"$(dirname \"$1\")/started\"\n");
    chmod(box.Path("inst/uninstall").c_str(), 0755);

    std::string copy;
    ASSERT_TRUE(CUninstallApp::StartTemporaryCopy(box.Path("inst/uninstall"), &copy));
    ASSERT_TRUE(WaitFor([&] { return box.Read("inst/started").size() > 0 && box.Read("inst/started").back() == '\n'; }));
    std::istringstream started(box.Read("inst/started"));
    std::string self, argument;
    std::getline(started, self);
    std::getline(started, argument);
    EXPECT_EQ(self, copy);
    EXPECT_EQ(argument, box.Path("inst/uninstall"));
    const std::filesystem::path copyPath = copy;
    EXPECT_EQ(copyPath.parent_path().string() + "/", GetTempFolder());
    EXPECT_EQ(copyPath.filename().string().rfind("~Un", 0), 0u);
    std::ifstream in(copy, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), box.Read("inst/uninstall"));
    unlink(copy.c_str());
}

TEST(UninstallStart, FailedCopyLeavesNothingBehind)
{
    Sandbox box;
    EXPECT_FALSE(CUninstallApp::StartTemporaryCopy(box.Path("inst/nothing")));
    EXPECT_FALSE(CUninstallApp::StartTemporaryCopy(""));
    box.WriteFile("inst/notaprogram", "no");  // copied, but it cannot be started
    chmod(box.Path("inst/notaprogram").c_str(), 0644);
    EXPECT_FALSE(CUninstallApp::StartTemporaryCopy(box.Path("inst/notaprogram")));
    EXPECT_TRUE(NamesStartingWith(GetTempFolder(), "~Un").empty());
}

// The real program: the installed uninstaller hands over to its copy and ends;
// the copy waits for the answer with the installation untouched.
TEST(UninstallStart, InstalledProgramHandsOverToItsCopy)
{
    Sandbox box;
    box.MakeFolder("tmp");
    box.MakeFolder("inst");
    std::filesystem::copy_file(UNINSTALL_PROGRAM, box.Path("inst/uninstall"));
    box.WriteFile("inst/card");
    box.WriteList("inst/Uninstall.ini", { box.Path("inst/card") }, {});

    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", QString::fromStdString(box.Path("tmp")));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    first.setProcessEnvironment(env);
    first.start(QString::fromStdString(box.Path("inst/uninstall")), {});
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitCode(), 0);

    std::vector<pid_t> copies;
    ASSERT_TRUE(WaitFor([&] { return !(copies = ProcessesRunningFrom(box.Path("tmp"))).empty(); }));
    ASSERT_EQ(copies.size(), 1u);
    const auto args = CommandLineOf(copies[0]);
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(std::filesystem::path(args[0]).filename().string().rfind("~Un", 0), 0u);
    EXPECT_EQ(args[1], box.Path("inst/uninstall"));
    // Asking, not removing.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(box.Exists("inst/card"));
    EXPECT_TRUE(box.Exists("inst/Uninstall.ini"));
    // The first process left its temporary folder to the copy that runs from it.
    const std::filesystem::path folder = std::filesystem::path(args[0]).parent_path();
    std::ifstream record(folder / ".owner");
    long long owner = 0;
    record >> owner;
    EXPECT_EQ(owner, copies[0]);
    kill(copies[0], SIGKILL);
    WaitFor([&] { return ProcessesRunningFrom(box.Path("tmp")).empty(); });
    // Killed, the copy leaves it; the next sweep removes it.
    setenv("TMPDIR", box.Path("tmp").c_str(), 1);
    EXPECT_TRUE(WaitFor([&] { return RemoveStaleTempFolders() == 1; }));
    unsetenv("TMPDIR");
    EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace

// The copy keeps the output channels of the process that started it; when the
// reader of a pipe has gone, the copy's messages fail and it goes on asking.
TEST(UninstallStart, TheCopyOutlivesTheReaderOfItsOutput)
{
    Sandbox box;
    box.MakeFolder("tmp");
    box.MakeFolder("inst");
    std::filesystem::copy_file(UNINSTALL_PROGRAM, box.Path("inst/uninstall"));
    box.WriteFile("inst/card");
    box.WriteList("inst/Uninstall.ini", { box.Path("inst/card") }, {});
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t copy = fork();
    ASSERT_GE(copy, 0);
    if (copy == 0) {
        dup2(channel[1], STDOUT_FILENO);
        dup2(channel[1], STDERR_FILENO);
        close(channel[0]);
        close(channel[1]);
        setenv("TMPDIR", box.Path("tmp").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const std::string program = box.Path("inst/uninstall");
        execl(program.c_str(), program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(channel[1]);
    close(channel[0]);  // nobody reads what the copy writes
    // Asking (its first messages are written by now), not ended by them.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    int status = 0;
    EXPECT_EQ(waitpid(copy, &status, WNOHANG), 0) << "the copy ended, status " << status;
    kill(copy, SIGKILL);
    waitpid(copy, &status, 0);
    EXPECT_TRUE(box.Exists("inst/card"));
}
