// Millimetre and centimetre texts are stored with a decimal point whatever the
// user's locale, so neither atof nor printf (both follow LC_NUMERIC) is used.
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "app/CardSettings.h"

namespace {

locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

double StringToDouble(const char* text)
{
    if (!text)
        return 0.0;
    const char* p = text;
    while (IsSpace(*p))
        ++p;
    const char* number = p;
    if (*p == '+' || *p == '-')
        ++p;
    // Decimal numbers only: "inf", "nan" and hexadecimal forms hold no decimal
    // number ("0x10" reads as its leading 0).
    if (!(IsDigit(*p) || (*p == '.' && IsDigit(p[1]))))
        return 0.0;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        return 0.0;
    // strtod in the "C" locale: the same rounding and overflow as atof.
    return strtod_l(number, nullptr, CLocale());
}

std::string FormatDecimal(double value, int width, int decimals)
{
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text = result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0");
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<size_t>(width - static_cast<int>(text.size())), ' ');
    return text;
}
