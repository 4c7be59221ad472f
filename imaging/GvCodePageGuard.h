// The multibyte code page of one character set, named for every measuring and
// drawing call of the text layers while a guard lives (932, 949, 936 or 950
// for the double-byte sets, single bytes otherwise). The layers read their
// texts as the ANSI code page whatever it names: a card's texts are typed in
// that code page, and a Western face draws them through stand-in faces. It is
// a scope on the current thread, not a switch of the whole process: nested
// guards give the outer one's choice back on exit.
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
