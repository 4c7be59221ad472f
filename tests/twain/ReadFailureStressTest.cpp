// The read failures of the test device, a thousand sessions in a row with
// every core kept busy: each ends with its condition and the source closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "tests/twain/TwainFixture.h"

namespace {

using namespace twain_test;

// The device's reader thread is ended by the backend when the scan is
// cancelled; with every core busy it is often caught half way, which once
// hung the cancel for good.
TEST_F(TwainManager, ReadFailuresEndEveryTimeWithTheMachineBusy)
{
    std::atomic<bool> stop { false };
    std::vector<std::thread> load;
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
        load.emplace_back([&stop] {
            while (!stop.load(std::memory_order_relaxed)) {
            }
        });
    for (int round = 0; round < 1000 && !HasFatalFailure(); ++round)
        ReadFailureCases();
    stop = true;
    for (std::thread& t : load)
        t.join();
}

}  // namespace
