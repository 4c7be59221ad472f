#include <gtest/gtest.h>
#include <cstring>
#include <vector>

#include "pixtune/Pixtune.h"
#include "platform/core/wintypes.h"

namespace {

// A 24-bit packed bitmap with a guard area after it that must stay untouched.
struct Block {
    int width, height;
    size_t stride;
    std::vector<unsigned char> bytes;
    static constexpr size_t kGuard = 64;
    Block(int w, int h)
        : width(w)
        , height(h)
        , stride((w * 3 + 3) & ~3)
        , bytes(40 + stride * h + kGuard, 0xEE)
    {
        BITMAPINFOHEADER hdr {};
        hdr.biSize = 40;
        hdr.biWidth = w;
        hdr.biHeight = h;
        hdr.biPlanes = 1;
        hdr.biBitCount = 24;
        std::memcpy(bytes.data(), &hdr, 40);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                Set(x, y, static_cast<unsigned char>(x * 40), static_cast<unsigned char>(y * 50), 100);
    }
    unsigned char* Px(int x, int y) { return bytes.data() + 40 + stride * y + 3 * x; }
    void Set(int x, int y, unsigned char r, unsigned char g, unsigned char b)
    {
        Px(x, y)[0] = b;
        Px(x, y)[1] = g;
        Px(x, y)[2] = r;
    }
    bool GuardIntact() const
    {
        for (size_t i = bytes.size() - kGuard; i < bytes.size(); ++i)
            if (bytes[i] != 0xEE)
                return false;
        return true;
    }
};

TEST(Pixtune, EveryEffectTheProgramUsesChangesThePictureInPlaceOnly)
{
    struct Case {
        int effect, p1, p2;
    } cases[] = { { 1, 0, 255 }, { 2, 0, 255 }, { 3, 0, 255 }, { 4, 50, 205 }, { 4, -50, 305 },
                  { 6, 0, 255 }, { 9, 128, 255 }, { 10, 0, 255 }, { 11, 0, 255 }, { 12, 4, 255 } };
    for (const Case& c : cases) {
        Block block(5, 6);  // odd width: rows carry padding
        const std::vector<unsigned char> before = block.bytes;
        EXPECT_NE(Pixtune(block.bytes.data(), c.effect, c.p1, c.p2), 0) << c.effect;
        EXPECT_NE(block.bytes, before) << c.effect;
        EXPECT_EQ(std::memcmp(block.bytes.data(), before.data(), 40), 0) << "header changed by " << c.effect;
        EXPECT_TRUE(block.GuardIntact()) << c.effect;
    }
}

TEST(Pixtune, KnownResults)
{
    Block grey(2, 1);
    grey.Set(0, 0, 200, 100, 50);
    Pixtune(grey.bytes.data(), 11, 0, 255);
    const int y = (200 * 77 + 100 * 150 + 50 * 29 + 128) >> 8;
    EXPECT_EQ(grey.Px(0, 0)[0], y);
    EXPECT_EQ(grey.Px(0, 0)[1], y);
    EXPECT_EQ(grey.Px(0, 0)[2], y);

    Block negative(1, 1);
    negative.Set(0, 0, 10, 20, 30);
    Pixtune(negative.bytes.data(), 3, 0, 255);
    EXPECT_EQ(negative.Px(0, 0)[2], 245);
    EXPECT_EQ(negative.Px(0, 0)[0], 225);

    Block levels(1, 1);
    levels.Set(0, 0, 50, 205, 128);
    Pixtune(levels.bytes.data(), 4, 50, 205);
    EXPECT_EQ(levels.Px(0, 0)[2], 0);
    EXPECT_EQ(levels.Px(0, 0)[1], 255);

    Block hue(1, 1);  // a full turn leaves the colour
    hue.Set(0, 0, 200, 30, 90);
    Pixtune(hue.bytes.data(), 9, 360, 255);
    EXPECT_NEAR(hue.Px(0, 0)[2], 200, 1);
    EXPECT_NEAR(hue.Px(0, 0)[1], 30, 1);

    Block none(3, 3);  // strength 0 leaves the picture as it was
    const auto before = none.bytes;
    Pixtune(none.bytes.data(), 10, 0, 0);
    EXPECT_EQ(none.bytes, before);
}

TEST(Pixtune, RefusesWhatIsNotA24BitPicture)
{
    Block block(4, 4);
    const auto before = block.bytes;
    EXPECT_EQ(Pixtune(block.bytes.data(), 13, 0, 255), 0);
    EXPECT_EQ(Pixtune(block.bytes.data(), -1, 0, 255), 0);
    EXPECT_EQ(Pixtune(nullptr, 1, 0, 255), 0);
    reinterpret_cast<BITMAPINFOHEADER*>(block.bytes.data())->biBitCount = 32;
    EXPECT_EQ(Pixtune(block.bytes.data(), 1, 0, 255), 0);
    reinterpret_cast<BITMAPINFOHEADER*>(block.bytes.data())->biBitCount = 24;
    reinterpret_cast<BITMAPINFOHEADER*>(block.bytes.data())->biCompression = BI_RLE8;
    EXPECT_EQ(Pixtune(block.bytes.data(), 1, 0, 255), 0);
    reinterpret_cast<BITMAPINFOHEADER*>(block.bytes.data())->biCompression = BI_RGB;
    EXPECT_EQ(block.bytes, before);
}

}  // namespace
