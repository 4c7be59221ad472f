// Plain message boxes (the imaging library's "GvLib" reports, the stock-phrase
// length check, the uninstaller). A test can answer them instead of a person.
#pragma once

#include <functional>
#include <string>

#include "platform/core/wintypes.h"

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONERROR = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONINFORMATION = 0x0040;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

class CWnd;

// Texts are code-page bytes; they are decoded for display.
int MessageBoxA(CWnd* owner, const std::string& text, const std::string& caption, UINT type);

struct MessageBoxCall {
    std::string text;
    std::string caption;
    UINT type;
};

// Tests: every message box goes to this function instead (it returns the button);
// an empty function restores real message boxes.
void SetMessageBoxHookForTesting(std::function<int(const MessageBoxCall&)> hook);
