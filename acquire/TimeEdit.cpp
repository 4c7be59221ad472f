#include "acquire/TimeEdit.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

// A whole number at `p` (optional sign, digits); 0 when there are no digits.
// Moves `p` past what it read; the value stops growing at the 32-bit limit.
long long ReadWhole(const char*& p)
{
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long long value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        if (value <= std::numeric_limits<std::int32_t>::max())
            value = value * 10 + (*p - '0');
        ++p;
    }
    return negative ? -value : value;
}

}  // namespace

int CTimeEdit::SetMilliseconds(int milliseconds)
{
    const int previous = m_milliseconds;
    m_milliseconds = milliseconds;
    std::snprintf(m_text, sizeof m_text, "%d.%03d", milliseconds / 1000, milliseconds % 1000);
    SetWindowText(m_text);
    return previous;
}

int CTimeEdit::GetMilliseconds()
{
    GetWindowText(m_text, kTextSize);
    const char* p = m_text;
    while (*p == ' ' || *p == '\t')
        ++p;
    const long long seconds = ReadWhole(p);
    const long long thousandths = *p == '.' ? ReadWhole(++p) : 0;
    long long value = seconds * 1000 + thousandths;
    value = std::max<long long>(std::numeric_limits<std::int32_t>::min(),
                                std::min<long long>(std::numeric_limits<std::int32_t>::max(), value));
    m_milliseconds = static_cast<int>(value);
    return m_milliseconds;
}
