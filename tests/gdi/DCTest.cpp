#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

#include "platform/gdi/DC.h"
#include "platform/gdi/StretchRows.h"

namespace {

// One application for the whole program.
void EnsureApp()
{
    static int argc = 1;
    static char name[] = "gdi_tests";
    static char* argv[] = { name, nullptr };
    static QGuiApplication app(argc, argv);
}

// A packed picture whose pixel (x, y from the top) has red x*60 and green y*60.
std::vector<unsigned char> Picture(int width, int height, int bits, bool topDown)
{
    const int stride = ((width * bits + 31) / 32) * 4;
    std::vector<unsigned char> block(40 + stride * height, 0);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    h->biSize = 40;
    h->biWidth = width;
    h->biHeight = topDown ? -height : height;
    h->biPlanes = 1;
    h->biBitCount = static_cast<WORD>(bits);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = block.data() + 40 + stride * (topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            unsigned char* p = row + x * (bits / 8);
            p[0] = 7;
            p[1] = static_cast<unsigned char>(y * 60);
            p[2] = static_cast<unsigned char>(x * 60);
        }
    }
    return block;
}

struct Case {
    int bits;
    bool topDown;
};

class StretchDIBitsTest : public ::testing::TestWithParam<Case> { };

TEST_P(StretchDIBitsTest, SourceRectangleScaleAndMirror)
{
    EnsureApp();

    const Case c = GetParam();
    const std::vector<unsigned char> block = Picture(4, 3, c.bits, c.topDown);
    const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(block.data());
    QImage target(16, 16, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        CDC dc(&target);
        // The 2 x 2 source rectangle at picture columns 1-2 and top rows 0-1. For a
        // bottom-up picture its origin is the lower-left corner: y 1 from the bottom.
        const int ySrc = c.topDown ? 0 : 1;
        dc.StretchDIBits(0, 0, 4, 4, 1, ySrc, 2, 2, nullptr, info, DIB_RGB_COLORS, SRCCOPY);
        dc.StretchDIBits(8, 0, -2, 2, 1, ySrc, 2, 2, nullptr, info, DIB_RGB_COLORS, SRCCOPY);  // mirrored
    }
    auto at = [&](int x, int y) { return QColor(target.pixel(x, y)); };
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(at(x, y).red(), (1 + x / 2) * 60) << x << "," << y;
            EXPECT_EQ(at(x, y).green(), (y / 2) * 60) << x << "," << y;
        }
    }
    EXPECT_EQ(at(4, 0).red(), 0);  // nothing beyond the destination
    EXPECT_EQ(at(6, 0).red(), 120);
    EXPECT_EQ(at(7, 0).red(), 60);
    EXPECT_EQ(at(6, 1).green(), 60);
}

INSTANTIATE_TEST_SUITE_P(Formats, StretchDIBitsTest,
                         ::testing::Values(Case { 24, false }, Case { 24, true }, Case { 32, false }, Case { 32, true }));

}  // namespace

namespace {

// A 24-bit picture of random bytes, padding included.
std::vector<unsigned char> RandomPicture(int width, int height, bool topDown, unsigned seed)
{
    std::vector<unsigned char> block = Picture(width, height, 24, topDown);
    for (std::size_t i = 40; i < block.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        block[i] = static_cast<unsigned char>(seed >> 16);
    }
    return block;
}

// Stretches onto a white page through a translated, clipped (unless the clip
// is null) painter, as a printer page has it, either by our own row loop or by Qt's transfer.
QImage StretchOntoPage(bool ownLoop, const std::vector<unsigned char>& block, int ox, int oy, const QRect& clip,
                       const QRect& to)
{
    SetStretchByProbesForTesting(ownLoop);
    QImage page(300, 220, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.translate(ox, oy);
        if (!clip.isNull())
            painter.setClipRect(clip);
        CDC dc(&painter, DeviceCaps {});
        const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(block.data());
        const int h = info->biHeight < 0 ? -info->biHeight : info->biHeight;
        dc.StretchDIBits(to.x(), to.y(), to.width(), to.height(), 0, 0, info->biWidth, h, nullptr, info,
                         DIB_RGB_COLORS, SRCCOPY);
    }
    SetStretchByProbesForTesting(true);
    return page;
}

TEST(StretchOntoPage, OwnRowLoopGivesQtsPixels)
{
    EnsureApp();

    // Picture sizes from 1 x 1 through every row padding; destinations larger,
    // smaller, thin, off the page's corner and cut by the clip (or with no
    // clip); both row orders; picked by vectors and by the plain loop.
    const int sizes[][2] = { { 1, 1 }, { 2, 3 }, { 3, 2 }, { 4, 5 }, { 5, 4 }, { 7, 9 }, { 31, 17 }, { 64, 40 }, { 131, 77 } };
    const QRect targets[] = { { 10, 12, 200, 150 }, { 5, 5, 3, 2 }, { -20, -15, 97, 61 }, { 150, 90, 180, 160 },
                              { 0, 0, 1, 180 }, { 40, 30, 251, 7 } };
    unsigned seed = 1;
    for (bool vectors : { true, false }) {
        SetStretchVectorsForTesting(vectors);
        for (const auto& size : sizes) {
            for (const QRect& to : targets) {
                for (bool topDown : { false, true }) {
                    const std::vector<unsigned char> block = RandomPicture(size[0], size[1], topDown, ++seed);
                    const int ox = static_cast<int>(seed % 13), oy = static_cast<int>(seed % 7);
                    const QRect clip = seed % 5 == 0 ? QRect() : QRect(0, 0, 260 - ox, 190 - oy);
                    EXPECT_EQ(StretchOntoPage(true, block, ox, oy, clip, to),
                              StretchOntoPage(false, block, ox, oy, clip, to))
                        << size[0] << " x " << size[1] << " onto " << to.x() << "," << to.y() << " " << to.width()
                        << " x " << to.height() << (topDown ? " top-down" : "") << (vectors ? "" : ", plain loop")
                        << (clip.isNull() ? ", no clip" : "");
                }
            }
        }
    }
    SetStretchVectorsForTesting(true);
}

// Picks of one row by vectors and by the plain loop against one pixel at a
// time: stretches up and down of every row length up to 40 pixels (every
// position of the row's end within a shuffle), and offsets the vectors must
// leave to the loop.
TEST(StretchRowPicker, EveryPathPicksTheSameBytes)
{
    unsigned seed = 11;
    std::vector<unsigned char> row(3 * 64 + 16);
    for (unsigned char& b : row) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<unsigned char>(seed >> 16);
    }
    auto check = [&](const std::vector<std::ptrdiff_t>& offsets, std::ptrdiff_t rowBytes, const char* what) {
        std::vector<std::uint32_t> reference(offsets.size(), 1), picked(offsets.size(), 2), plain(offsets.size(), 3);
        const StretchRowPicker vector(offsets, rowBytes, true), loop(offsets, rowBytes, false);
        ASSERT_TRUE(vector.IsUsable()) << what;
        EXPECT_FALSE(loop.UsesVectors());
        vector.PickByPixel(row.data(), reference.data());
        vector.Pick(row.data(), picked.data());
        loop.Pick(row.data(), plain.data());
        EXPECT_EQ(picked, reference) << what << ", " << offsets.size() << " from " << rowBytes / 3;
        EXPECT_EQ(plain, reference) << what << ", " << offsets.size() << " from " << rowBytes / 3;
        for (std::size_t i = 0; i < offsets.size(); ++i)
            ASSERT_EQ(reference[i], 0xFF000000u | row[offsets[i] + 2] << 16 | row[offsets[i] + 1] << 8 | row[offsets[i]]);
    };
    for (int width = 1; width <= 40; ++width) {
        for (int length : { 1, width / 3 + 1, width - 1, width, width + 1, 2 * width + 3, 5 * width }) {
            if (length < 1)
                continue;
            std::vector<std::ptrdiff_t> offsets(static_cast<std::size_t>(length));
            for (int i = 0; i < length; ++i)
                offsets[static_cast<std::size_t>(i)] = 3 * static_cast<std::ptrdiff_t>(static_cast<long long>(i) * width / length);
            check(offsets, 3 * width, "stretched");
        }
    }
    // Jumps wider than a shuffle, repeats, and the row's last pixel throughout.
    check({ 0, 3, 30, 33, 36, 39, 90, 93, 96, 189, 189, 189, 189 }, 192, "jumps");
    check({ 189, 189, 189, 189, 189 }, 192, "last pixel");
    // Offsets that fall, or reach past the row, are refused.
    EXPECT_FALSE(StretchRowPicker({ 3, 0 }, 12).IsUsable());
    EXPECT_FALSE(StretchRowPicker({ 0, 12 }, 12).IsUsable());
    EXPECT_FALSE(StretchRowPicker({ -3 }, 12).IsUsable());
}

// The picture turned clockwise as the imaging library turns one: a new
// bottom-up picture whose pixel (j, i) is the source's (i, h - 1 - j) for 90
// degrees and (w - 1 - i, j) for 270.
std::vector<unsigned char> TurnedCopy(const std::vector<unsigned char>& block, int angle)
{
    const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(block.data());
    const int w = info->biWidth, h = info->biHeight < 0 ? -info->biHeight : info->biHeight;
    const bool topDown = info->biHeight < 0;
    const int stride = ((w * 24 + 31) / 32) * 4;
    std::vector<unsigned char> turned = Picture(h, w, 24, false);
    const int turnedStride = ((h * 24 + 31) / 32) * 4;
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j) {
            const int x = angle == 90 ? i : w - 1 - i, y = angle == 90 ? h - 1 - j : j;
            const unsigned char* from = block.data() + 40 + stride * (topDown ? y : h - 1 - y) + 3 * x;
            std::memcpy(turned.data() + 40 + turnedStride * (w - 1 - i) + 3 * j, from, 3);
        }
    return turned;
}

// A page as the turned transfer draws it, or (reference) as Qt draws the turned copy.
QImage TurnedOntoPage(bool direct, const std::vector<unsigned char>& block, int angle, int ox, int oy,
                      const QRect& clip, const QRect& to)
{
    QImage page(300, 220, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.translate(ox, oy);
    painter.setClipRect(clip);
    CDC dc(&painter, DeviceCaps {});
    if (direct) {
        const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(block.data());
        if (!dc.StretchTurnedDIBits(to.x(), to.y(), to.width(), to.height(), nullptr, info, angle))
            return QImage();
    } else {
        SetStretchByProbesForTesting(false);
        const std::vector<unsigned char> turned = TurnedCopy(block, angle);
        const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(turned.data());
        dc.StretchDIBits(to.x(), to.y(), to.width(), to.height(), 0, 0, info->biWidth, info->biHeight, nullptr, info,
                         DIB_RGB_COLORS, SRCCOPY);
        SetStretchByProbesForTesting(true);
    }
    painter.end();
    return page;
}

TEST(StretchOntoPage, TurnedPicturesArePickedAsFromATurnedCopy)
{
    EnsureApp();
    const int sizes[][2] = { { 1, 1 }, { 2, 3 }, { 3, 2 }, { 5, 4 }, { 7, 9 }, { 31, 17 }, { 64, 40 }, { 77, 131 } };
    const QRect targets[] = { { 10, 12, 200, 150 }, { 5, 5, 3, 2 }, { -20, -15, 97, 61 }, { 150, 90, 180, 160 },
                              { 40, 30, 251, 7 } };
    unsigned seed = 7;
    for (const auto& size : sizes) {
        for (const QRect& to : targets) {
            for (int angle : { 90, 270 }) {
                for (bool topDown : { false, true }) {
                    const std::vector<unsigned char> block = RandomPicture(size[0], size[1], topDown, ++seed);
                    const int ox = static_cast<int>(seed % 13), oy = static_cast<int>(seed % 7);
                    const QRect clip(0, 0, 260 - ox, 190 - oy);
                    const QImage direct = TurnedOntoPage(true, block, angle, ox, oy, clip, to);
                    // Where a side keeps its size Qt copies instead of picking: the caller turns a copy.
                    if (to.width() == size[1] || to.height() == size[0]) {
                        EXPECT_TRUE(direct.isNull());
                        continue;
                    }
                    EXPECT_EQ(direct, TurnedOntoPage(false, block, angle, ox, oy, clip, to))
                        << size[0] << " x " << size[1] << " turned " << angle << " onto " << to.x() << "," << to.y()
                        << " " << to.width() << " x " << to.height() << (topDown ? " top-down" : "");
                }
            }
        }
    }
    // Nothing but a quarter turn of a 24-bit picture is picked so.
    QImage page(50, 50, QImage::Format_RGB32);
    QPainter painter(&page);
    CDC dc(&painter, DeviceCaps {});
    const std::vector<unsigned char> wide = RandomPicture(8, 4, false, 3), deep = Picture(8, 4, 32, false);
    EXPECT_FALSE(dc.StretchTurnedDIBits(0, 0, 30, 20, nullptr, reinterpret_cast<const BITMAPINFOHEADER*>(wide.data()), 180));
    EXPECT_FALSE(dc.StretchTurnedDIBits(0, 0, 30, 20, nullptr, reinterpret_cast<const BITMAPINFOHEADER*>(deep.data()), 90));
}

}  // namespace
