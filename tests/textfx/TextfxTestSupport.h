// Small helpers shared by the engine's tests: settings with a chosen face, ink
// bounds of a coverage, and dumping a coverage for a look by eye.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "textfx/TextBlock.h"

inline TextEffectSettings SettingsWithFace(const char* face, int charset, int size = 200)
{
    TextEffectSettings s;
    InitTextEffectSettings(&s);
    std::memset(s.font.faceName, 0, sizeof s.font.faceName);
    std::strncpy(s.font.faceName, face, sizeof s.font.faceName - 1);
    s.font.charSet = static_cast<std::uint8_t>(charset);
    s.font.size = size;
    return s;
}

struct InkBox {
    int left, top, right, bottom;  // inclusive, top-down rows; left > right when there is no ink
    bool Empty() const { return left > right; }
};

// Ink (values at least `threshold`) of a bitmap, rows counted from the top.
inline InkBox InkOf(const CByteBitmap& b, int threshold = 1)
{
    InkBox box { b.Width(), b.Height(), -1, -1 };
    for (int y = 0; y < b.Height(); ++y) {
        const std::uint8_t* row = b.Row(b.Height() - 1 - y);
        for (int x = 0; x < b.Width(); ++x)
            if (row[x] >= threshold) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    }
    return box;
}

// Value at (x, y) with y from the top.
inline int TopDown(const CByteBitmap& b, int x, int y)
{
    return b.At(x, b.Height() - 1 - y);
}

// With TEXTFX_DUMP set, writes the bitmap as a PGM file into that folder.
inline void DumpForEye(const CByteBitmap& b, const std::string& name)
{
    const char* folder = std::getenv("TEXTFX_DUMP");
    if (!folder)
        return;
    std::string path = std::string(folder) + "/" + name + ".pgm";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fprintf(f, "P5\n%d %d\n255\n", b.Width(), b.Height());
        for (int r = b.Height() - 1; r >= 0; --r)
            std::fwrite(b.Row(r), 1, b.Width(), f);
        std::fclose(f);
    }
}
