// Helpers shared by the imaging tests (and the tests of what prints images): a
// recorder for the "GvLib" reports, text pictures of small images, and
// pictures of random pixels.
#pragma once

#include <string>
#include <vector>

#include "imaging/GvDib.h"
#include "imaging/GvDib24.h"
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

// A 24-bit picture of single-pixel detail, so that any pixel taken from the
// wrong place shows.
inline CGvDib24* NoisePicture(int w, int h, unsigned seed)
{
    auto* dib = new CGvDib24;
    dib->Create(w, h, 0u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            dib->SetPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    return dib;
}
