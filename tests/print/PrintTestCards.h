// Shared by the print tests: an in-memory A4 page of 10 dots per millimetre
// (so a millimetre position is a pixel position times ten), generated pictures
// and saved cards, a window that records the progress it is sent, and
// measuring helpers for the printed pages.
#pragma once

#include <unistd.h>

#include <QImage>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Messages.h"
#include "document/SavedCardFile.h"
#include "imaging/GvDib24.h"
#include "imaging/files/GvImageFile.h"
#include "platform/printer/Printer.h"
#include "platform/window/Wnd.h"
#include "print/PrintSheet.h"

namespace printfix {

namespace fs = std::filesystem;

constexpr int kDotsPerMM = 10;

// A4 at 10 dots per millimetre, with a 5 mm unprintable border.
inline MemoryPrinterSetup A4Page()
{
    MemoryPrinterSetup setup;
    setup.horzRes = 2000;
    setup.vertRes = 2870;
    setup.horzSizeMM = 200.0;
    setup.vertSizeMM = 287.0;
    setup.offsetX = 50;
    setup.offsetY = 50;
    return setup;
}

inline int Dots(double mm) { return static_cast<int>(std::lround(mm * kDotsPerMM)); }

inline bool IsDark(QRgb pixel) { return qRed(pixel) < 128 && qGreen(pixel) < 128 && qBlue(pixel) < 128; }

inline long CountDark(const QImage& page)
{
    long count = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            count += IsDark(page.pixel(x, y)) ? 1 : 0;
    return count;
}

// A crop mark in millimetres: horizontal when y1 == y2.
struct Mark {
    double x1, y1, x2, y2;
};

// Where the marks of a layout must be, written out from the layout's rules.
inline std::vector<Mark> ExpectedMarks(const PrintSheetLayout& l)
{
    std::vector<Mark> marks;
    const double a = std::min(l.gapLeft / 2, 2.0), b = std::min(l.gapTop / 2, 2.0);
    const double hx = l.width / 31.61666667, vy = l.height / 18.93333333;
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 4; ++r) {
            const double x = l.left + c * (l.width + l.gapLeft), y = l.top + r * (l.height + l.gapTop);
            const double w = l.width, h = l.height;
            if (a > 0) {
                for (double my : { y + vy, y + h - vy }) {
                    marks.push_back({ x - a, my, x, my });
                    marks.push_back({ x + w, my, x + w + a, my });
                }
            }
            if (b > 0) {
                for (double mx : { x + hx, x + w - hx }) {
                    marks.push_back({ mx, y - b, mx, y });
                    marks.push_back({ mx, y + h, mx, y + h + b });
                }
            }
        }
    return marks;
}

// The stretch of marks on one line that a mark belongs to: marks of
// neighbouring places meet when the gap is 4 mm or less.
inline std::pair<double, double> JoinedMark(const std::vector<Mark>& marks, const Mark& m)
{
    const bool horizontal = m.y1 == m.y2;
    double from = horizontal ? m.x1 : m.y1, to = horizontal ? m.x2 : m.y2;
    for (bool grew = true; grew;) {
        grew = false;
        for (const Mark& o : marks) {
            if (horizontal != (o.y1 == o.y2) || (horizontal ? o.y1 != m.y1 : o.x1 != m.x1))
                continue;
            const double of = horizontal ? o.x1 : o.y1, ot = horizontal ? o.x2 : o.y2;
            if (of <= to + 1e-9 && ot >= from - 1e-9 && (of < from || ot > to)) {
                from = std::min(from, of);
                to = std::max(to, ot);
                grew = true;
            }
        }
    }
    return { from, to };
}

// Every expected mark is found on the page where it belongs, to within
// `tolerance` pixels at `dotsPerMM`, as one run of dark pixels along its line.
inline void ExpectMarks(const QImage& page, const PrintSheetLayout& layout, double dotsPerMM, int tolerance)
{
    const std::vector<Mark> marks = ExpectedMarks(layout);
    for (const Mark& m : marks) {
        const bool horizontal = m.y1 == m.y2;
        const double line = (horizontal ? m.y1 : m.x1) * dotsPerMM;
        const double middle = (horizontal ? m.x1 + m.x2 : m.y1 + m.y2) / 2 * dotsPerMM;
        auto dark = [&](int along, int across) {
            const int x = horizontal ? along : across, y = horizontal ? across : along;
            return x >= 0 && y >= 0 && x < page.width() && y < page.height() && IsDark(page.pixel(x, y));
        };
        int found = -1;
        for (int at = static_cast<int>(line) - tolerance; at <= static_cast<int>(line) + tolerance && found < 0; ++at)
            if (dark(static_cast<int>(middle), at))
                found = at;
        ASSERT_GE(found, 0) << "mark at " << m.x1 << ", " << m.y1;
        EXPECT_NEAR(found, line, tolerance) << "mark at " << m.x1 << ", " << m.y1;
        int first = static_cast<int>(middle), last = first;
        while (dark(first - 1, found))
            --first;
        while (dark(last + 1, found))
            ++last;
        const auto [from, to] = JoinedMark(marks, m);
        EXPECT_NEAR(first, from * dotsPerMM, tolerance) << "mark at " << m.x1 << ", " << m.y1;
        EXPECT_NEAR(last + 1, to * dotsPerMM, tolerance) << "mark at " << m.x1 << ", " << m.y1;
    }
}

// The dark (or otherwise told) rectangle around a point: its left, top, right and bottom
// edges (right and bottom exclusive), found from the centre outwards.
struct Box {
    int left { -1 }, top { -1 }, right { -1 }, bottom { -1 };
};
template <typename Inside = bool (*)(QRgb)>
inline Box DarkBoxAround(const QImage& page, int cx, int cy, Inside inside = IsDark)
{
    Box box;
    int x = cx;
    while (x > 0 && inside(page.pixel(x - 1, cy)))
        --x;
    box.left = x;
    x = cx;
    while (x + 1 < page.width() && inside(page.pixel(x + 1, cy)))
        ++x;
    box.right = x + 1;
    int y = cy;
    while (y > 0 && inside(page.pixel(cx, y - 1)))
        --y;
    box.top = y;
    y = cy;
    while (y + 1 < page.height() && inside(page.pixel(cx, y + 1)))
        ++y;
    box.bottom = y + 1;
    return box;
}

// A picture of one colour (0xRRGGBB), optionally with its top-left quarter in another.
inline CGvDib24* SolidPicture(int w, int h, std::uint32_t colour, std::uint32_t corner = 0xFFFFFFFFu)
{
    auto* dib = new CGvDib24;
    dib->Create(w, h, 0xFF000000u | colour);
    if (corner != 0xFFFFFFFFu)
        for (int y = 0; y < h / 2; ++y)
            for (int x = 0; x < w / 2; ++x)
                dib->SetPixel(x, y, 0xFF000000u | corner);
    return dib;
}

inline std::vector<char> FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A plain text record of a saved card.
inline TextRecord PlainText(const char* text, int x, int y, int w, int h, std::uint32_t colour = 0)
{
    TextRecord record;
    record.present = 1;
    record.x = x;
    record.y = y;
    record.width = w;
    record.height = h;
    std::strncpy(record.text, text, sizeof record.text - 1);
    std::strncpy(record.face, "DejaVu Sans", sizeof record.face - 1);
    record.textColour = colour;
    return record;
}

struct SavedCardSpec {
    CGvDib24* composite { nullptr };  // taken over; null: no composite record
    int orientation { 0 };
    std::vector<std::pair<int, TextRecord>> texts;  // rows 14..18
    const char* magic { kSavedCardMagic };
    bool damagedComposite { false };  // its size runs past the file's end
};

// A saved card as the program writes one: the header, then the composite
// picture (the compressed bitmap type the save uses).
inline fs::path WriteSavedCard(const fs::path& folder, const std::string& name, SavedCardSpec wanted)
{
    SavedCardHeader header;
    header.orientation = wanted.orientation;
    std::vector<char> picture;
    if (wanted.composite) {
        const fs::path scratch = folder / (name + ".part");
        CGvImageFile file;
        file.Save(wanted.composite, scratch.c_str(), GV_FILE_CBMP);
        picture = FileBytes(scratch);
        fs::remove(scratch);
        delete wanted.composite;
        header.composite.present = 1;
        header.composite.offset = static_cast<std::uint32_t>(kSavedCardHeaderBytes);
        header.composite.size = static_cast<std::uint32_t>(picture.size()) + (wanted.damagedComposite ? 100000u : 0u);
    }
    for (const auto& [row, text] : wanted.texts)
        header.texts[row - 12] = text;
    std::vector<BYTE> bytes(kSavedCardHeaderBytes);
    EncodeSavedCardHeader(header, bytes.data());
    std::memcpy(bytes.data(), wanted.magic, 16);
    const fs::path path = folder / (name + ".DAT");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.write(picture.data(), static_cast<std::streamsize>(picture.size()));
    return path;
}

// The percentages a job sends.
class ProgressWindow : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_WAIT_PROGRESS) {
            percents.push_back(static_cast<int>(wParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<int> percents;
};

// A fresh folder for the files of one test.
inline fs::path ScratchFolder(const std::string& name)
{
    const char* base = std::getenv("TESSERA_BINARY_DIR");
    fs::path folder = fs::path(base ? base : "/tmp") / "tests" / "scratch" / (("print-" + name) + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

}  // namespace printfix
