// Runs a small program that loses a block of ours inside a Qt callback under
// the leak check, with the project's suppressions: the leak must be reported.
// The same program with every Qt frame suppressed shows why that is not done.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Outcome {
    int status { -1 };
    std::string errors;
};

Outcome RunUnderLeakCheck(const std::string& suppressions)
{
    const std::string log = ::testing::TempDir() + "leakcheck-" + std::to_string(getpid()) + ".txt";
    const std::string command = "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 LSAN_OPTIONS=suppressions=" +
                                suppressions + ":print_suppressions=0 QT_QPA_PLATFORM=offscreen '" +
                                LEAK_CHILD + "' 2>'" + log + "'";
    Outcome outcome;
    const int status = std::system(command.c_str());
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(log);
    outcome.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(log.c_str());
    return outcome;
}

TEST(LeakCheck, OurLeakInsideAQtCallbackIsReported)
{
    const Outcome outcome = RunUnderLeakCheck(SUPPRESSIONS);
    EXPECT_NE(outcome.status, 0) << outcome.errors;
    EXPECT_NE(outcome.errors.find("detected memory leaks"), std::string::npos) << outcome.errors;
    EXPECT_NE(outcome.errors.find("LoseBlockInQtCallback"), std::string::npos) << outcome.errors;
    EXPECT_NE(outcome.errors.find("4321 byte"), std::string::npos) << outcome.errors;
}

TEST(LeakCheck, SuppressingQtAsAWholeWouldHideIt)
{
    const std::string wide = ::testing::TempDir() + "wide-" + std::to_string(getpid()) + ".supp";
    std::ofstream(wide) << "leak:libQt6\n";
    const Outcome outcome = RunUnderLeakCheck(wide);
    std::remove(wide.c_str());
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors.find("LoseBlockInQtCallback"), std::string::npos) << outcome.errors;
}

}  // namespace
