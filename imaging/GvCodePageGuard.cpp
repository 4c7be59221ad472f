#include "imaging/GvCodePageGuard.h"

#include <cstring>
#include <string_view>

CGvCodePageGuard::CGvCodePageGuard(int charset)
    : m_scope(charset)
{
}

CGvCodePageGuard::~CGvCodePageGuard() = default;

std::size_t GvCopyTextField(char* field, std::size_t fieldBytes, const char* text, int codePage)
{
    if (!field || fieldBytes == 0)
        return 0;
    if (!text) {
        field[0] = 0;
        return 0;
    }
    // Read one byte further than fits, so that a lead byte on the last place is
    // seen together with its trail byte and left out.
    const std::string_view source(text, strnlen(text, fieldBytes));
    const std::size_t room = fieldBytes - 1;
    std::size_t n = 0;
    while (n < source.size()) {
        const std::size_t length = static_cast<std::size_t>(CharByteLength(codePage, source, n));
        if (n + length > room)
            break;
        n += length;
    }
    // The field may be the text itself (a style copied onto its own buffer).
    std::memmove(field, text, n);
    field[n] = 0;
    return n;
}
