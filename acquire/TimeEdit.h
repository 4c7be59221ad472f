// An edit control for a time in milliseconds, shown and typed as seconds with
// a point: "1.500" is 1500 ms. The part after the point counts milliseconds as
// written, so "1.5" reads as 1005 ms, not 1500.
#pragma once

#include "platform/window/Edit.h"

class CTimeEdit : public CEdit {
public:
    static constexpr int kTextSize = 16;

    CTimeEdit() = default;
    ~CTimeEdit() override = default;

    // Stores the value and shows it as "%d.%03d"; returns the previous value.
    int SetMilliseconds(int milliseconds);
    // Reads up to 15 characters of the text as two whole numbers around a
    // point (a missing number counts 0; values are held within 32 bits),
    // stores first x 1000 + second and returns it.
    int GetMilliseconds();

    int GetValue() const { return m_milliseconds; }

private:
    char m_text[kTextSize] {};
    int m_milliseconds { 0 };
};
