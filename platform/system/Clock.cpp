/*
 * Gives the local time from a replacement function when one is set, else from the system clock.
 */
#include "platform/system/Clock.h"

#include <sys/time.h>

namespace {
// The static is built on first use, whatever the order of start-up.
std::function<SYSTEMTIME()>& TestClock()
{
    static std::function<SYSTEMTIME()> clock;
    return clock;
}
}  // namespace

SYSTEMTIME GetLocalTimeNow()
{
    if (auto& clock = TestClock())
        return clock();
    timeval tv {};
    gettimeofday(&tv, nullptr);
    std::tm tm {};
    time_t seconds = tv.tv_sec;
    localtime_r(&seconds, &tm);
    // std::tm counts years from 1900 and months from 0.
    return SYSTEMTIME { tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_wday, tm.tm_mday,
                        tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(tv.tv_usec / 1000) };
}

void SetClockForTesting(std::function<SYSTEMTIME()> clock)
{
    TestClock() = std::move(clock);
}
