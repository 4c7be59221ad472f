#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <vector>

#include "platform/gdi/DC.h"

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

// Stretches onto a white page through a translated, clipped painter (as a
// printer page has it), either by our own row loop or by Qt's transfer.
QImage StretchOntoPage(bool ownLoop, const std::vector<unsigned char>& block, int ox, int oy, const QRect& clip,
                       const QRect& to)
{
    SetStretchByProbesForTesting(ownLoop);
    QImage page(300, 220, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.translate(ox, oy);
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
    // smaller, thin, off the page's corner and cut by the clip; both row orders.
    const int sizes[][2] = { { 1, 1 }, { 2, 3 }, { 3, 2 }, { 4, 5 }, { 5, 4 }, { 7, 9 }, { 31, 17 }, { 64, 40 }, { 131, 77 } };
    const QRect targets[] = { { 10, 12, 200, 150 }, { 5, 5, 3, 2 }, { -20, -15, 97, 61 }, { 150, 90, 180, 160 },
                              { 0, 0, 1, 180 }, { 40, 30, 251, 7 } };
    unsigned seed = 1;
    for (const auto& size : sizes) {
        for (const QRect& to : targets) {
            for (bool topDown : { false, true }) {
                const std::vector<unsigned char> block = RandomPicture(size[0], size[1], topDown, ++seed);
                const int ox = static_cast<int>(seed % 13), oy = static_cast<int>(seed % 7);
                const QRect clip(0, 0, 260 - ox, 190 - oy);
                EXPECT_EQ(StretchOntoPage(true, block, ox, oy, clip, to), StretchOntoPage(false, block, ox, oy, clip, to))
                    << size[0] << " x " << size[1] << " onto " << to.x() << "," << to.y() << " " << to.width() << " x "
                    << to.height() << (topDown ? " top-down" : "");
            }
        }
    }
}

}  // namespace
