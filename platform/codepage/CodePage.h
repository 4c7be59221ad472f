// Texts stay bytes of a Windows code page everywhere in the program: files hold
// those bytes and the layout code counts and splits them (a double-byte
// character is one character). Only where a glyph is drawn or a control shows a
// text is it decoded to Unicode, here, through glibc's iconv. The code page is
// always passed explicitly or taken from a character set; there is no
// process-wide switch.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The ANSI code page of the system the texts were written on.
constexpr int kAnsiCodePage = 932;
constexpr int kSymbolCodePage = 42;

// Code page of a LOGFONT character set: 128 gives 932, 129 949, 134 936,
// 136 950, 0 1252, 1 (default) the ANSI code page; other single-byte sets their
// Windows code page; unknown sets 1252.
int CodePageForCharset(int charset);

bool IsDoubleByteCodePage(int codePage);
bool IsLeadByte(int codePage, unsigned char byte);

// Bytes taken by the character that starts at `index`: 2 for a lead byte with a
// following byte inside `text`, else 1. A lead byte that ends the text (or is
// followed by NUL) is one character on its own, so nothing reads past the end.
int CharByteLength(int codePage, std::string_view text, std::size_t index);

// Character code at `index` (the byte, or lead x 256 + trail) and its length.
unsigned CharCodeAt(int codePage, std::string_view text, std::size_t index, int* length = nullptr);

int CountChars(int codePage, std::string_view text);

// Unicode of one character code; U+FFFD when the code page has none. Single
// bytes without a mapping keep their own value (as Windows maps them).
char32_t DecodeChar(int codePage, unsigned code);

std::u32string DecodeToUnicode(int codePage, std::string_view text);
std::string DecodeToUtf8(int codePage, std::string_view text);
// Characters that the code page cannot hold become '?'; `lossless` tells
// whether that happened.
std::string EncodeFromUtf8(int codePage, std::string_view utf8, bool* lossless = nullptr);
// Whether the code page has a character for every character of the UTF-8 text,
// so that it can be kept as the code page's bytes without a '?'.
bool CodePageHolds(int codePage, std::string_view utf8);

std::string Utf32ToUtf8(std::u32string_view text);

// Selects the multibyte code page of one character set for the current thread
// while it lives; scopes nest, and the previous choice comes back on exit.
class CCodePageScope {
public:
    explicit CCodePageScope(int charset);
    ~CCodePageScope();
    CCodePageScope(const CCodePageScope&) = delete;
    CCodePageScope& operator=(const CCodePageScope&) = delete;

    int CodePage() const { return m_code_page; }

private:
    int m_code_page { kAnsiCodePage };
    int m_previous { kAnsiCodePage };
};

// The code page chosen by the innermost scope on this thread; the ANSI code
// page when none is open.
int GetMultibyteCodePage();
