// The code page that the text layers read their bytes in. A guard names the
// code page of one character set for every measuring and drawing call made
// while it lives (lead bytes of 932, 949, 936 or 950 for the double-byte sets,
// single bytes otherwise). It is a scope on the current thread, not a switch of
// the whole process: nested guards give the outer one's choice back on exit.
//
// Texts and face names go into fixed fields of the layers' styles; the bounded
// copy below cuts a text that does not fit at a character boundary, so a field
// never ends in half a double-byte character and nothing is written past it.
#pragma once

#include <cstddef>

#include "platform/codepage/CodePage.h"

class CGvCodePageGuard {
public:
    explicit CGvCodePageGuard(int charset);
    virtual ~CGvCodePageGuard();
    CGvCodePageGuard(const CGvCodePageGuard&) = delete;
    CGvCodePageGuard& operator=(const CGvCodePageGuard&) = delete;

    int CodePage() const { return m_scope.CodePage(); }

private:
    CCodePageScope m_scope;
};

// Copies the zero-terminated `text` into `field` (`fieldBytes` bytes, the
// terminator included), keeping only whole characters of `codePage`; a null
// text gives an empty field. Returns the number of bytes copied.
std::size_t GvCopyTextField(char* field, std::size_t fieldBytes, const char* text, int codePage);
