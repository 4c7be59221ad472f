// Helpers shared by the imaging tests: a recorder for the "GvLib" reports and
// text pictures of small images.
#pragma once

#include <string>
#include <vector>

#include "imaging/GvDib.h"
#include "platform/dialogs/MessageBox.h"

// Records every message box while it lives instead of showing it.
class ReportRecorder {
public:
    ReportRecorder()
    {
        SetMessageBoxHookForTesting([this](const MessageBoxCall& call) {
            calls.push_back(call);
            return IDOK;
        });
    }
    ~ReportRecorder() { SetMessageBoxHookForTesting({}); }
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;

    std::vector<MessageBoxCall> calls;
};

// One line per row: 'X' where the pixel's low byte is not 0, '.' elsewhere.
inline std::string Art(CGvDib& image)
{
    std::string out;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x)
            out += (image.GetPixel(x, y) & 0xFF) ? 'X' : '.';
        out += '\n';
    }
    return out;
}

inline std::string Lines(std::initializer_list<const char*> rows)
{
    std::string out;
    for (const char* row : rows) {
        out += row;
        out += '\n';
    }
    return out;
}
