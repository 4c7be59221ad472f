// One clock for the whole program: file names and the step-4 date are taken from
// it, so tests can fix the time.
#pragma once

#include <ctime>
#include <functional>

struct SYSTEMTIME {
    int wYear;
    int wMonth;
    int wDayOfWeek;
    int wDay;
    int wHour;
    int wMinute;
    int wSecond;
    int wMilliseconds;
};

// The local time now, or the time a test has set.
SYSTEMTIME GetLocalTimeNow();

// Tests: a function that supplies the time; an empty function restores the real clock.
void SetClockForTesting(std::function<SYSTEMTIME()> clock);
