/*
 * Runs the library's colour effects on small packed bitmaps and checks the bytes against worked
 * values and against the plain loops of ReferencePixtune. A Block holds header, padded rows and a
 * guard area in one vector, so comparing whole vectors also catches stray writes. The calls go
 * through Pixtune, which takes the packed bitmap, or ApplyEffect, which takes a view of the
 * pixels. The comparisons with the plain loops run once for each kernel set; UseKernels selects a
 * set for the calls that follow, and a KernelsGuard restores the best one when the test ends.
 */
#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "pixtune/Effects.h"
#include "pixtune/Pixtune.h"
#include "platform/core/wintypes.h"
#include "tests/pixtune/PixtuneReference.h"

namespace {

// A 24-bit packed bitmap with a guard area after it that must stay untouched.
struct Block {
    int width, height;
    // Must stay declared before bytes: members are initialised in declaration order, and the size
    // of bytes depends on it.
    size_t stride;
    std::vector<unsigned char> bytes;
    static constexpr size_t kGuard = 64;
    Block(int w, int h)
        : width(w)
        , height(h)
        , stride((w * 3 + 3) & ~3)
        , bytes(40 + stride * h + kGuard, 0xEE)
    {
        // Zeroed first, so biClrUsed is 0 and the pixels start right at offset 40, which Px relies
        // on.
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
    // Rows count in stored order. With x equal to width it points at the row's padding, which the
    // tests use to check that area.
    unsigned char* Px(int x, int y) { return bytes.data() + 40 + stride * y + 3 * x; }
    void Set(int x, int y, unsigned char r, unsigned char g, unsigned char b)
    {
        Px(x, y)[0] = b;
        Px(x, y)[1] = g;
        Px(x, y)[2] = r;
    }
    // Random pixels, a quarter of them 0 and a quarter 255 so that sums saturate;
    // the row padding gets random bytes too, which no effect may touch.
    void Randomise(std::mt19937& random)
    {
        for (size_t i = 40; i < bytes.size() - kGuard; ++i) {
            const unsigned v = random();
            // The two low bits choose between 0, 255 and a random byte. That byte comes from
            // higher bits, so the choice does not bias it.
            bytes[i] = static_cast<unsigned char>((v & 3) == 0 ? 0 : (v & 3) == 1 ? 255 : v >> 8);
        }
    }
    // The view points into bytes and is valid while this block lives and the vector is not
    // replaced.
    pixtune::Picture Picture()
    {
        return { bytes.data() + 40, width, height, stride };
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
    // The second effect 4 case widens the range beyond 0..255, which flattens the contrast: 0
    // becomes 50 * 255 / 355 = 35.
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
    // The sum is 31978, which shifted right by 8 gives 124.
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
    // Rotation is computed with fractions, so a full turn may be off by one.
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
    // Effects run from 0 to 12, so 13 and -1 are the nearest numbers outside.
    EXPECT_EQ(Pixtune(block.bytes.data(), 13, 0, 255), 0);
    EXPECT_EQ(Pixtune(block.bytes.data(), -1, 0, 255), 0);
    EXPECT_EQ(Pixtune(nullptr, 1, 0, 255), 0);
    reinterpret_cast<BITMAPINFOHEADER*>(block.bytes.data())->biBitCount = 32;
    EXPECT_EQ(Pixtune(block.bytes.data(), 1, 0, 255), 0);
    // Restored before the next check, so that the compression alone causes the next refusal. With
    // both fields put back, the final comparison covers the whole block.
    reinterpret_cast<BITMAPINFOHEADER*>(block.bytes.data())->biBitCount = 24;
    reinterpret_cast<BITMAPINFOHEADER*>(block.bytes.data())->biCompression = BI_RLE8;
    EXPECT_EQ(Pixtune(block.bytes.data(), 1, 0, 255), 0);
    reinterpret_cast<BITMAPINFOHEADER*>(block.bytes.data())->biCompression = BI_RGB;
    EXPECT_EQ(block.bytes, before);
}

// Every instruction set the processor offers, the plain loops first.
std::vector<pixtune::Kernels> KernelSets()
{
    std::vector<pixtune::Kernels> sets;
    // Relies on the enumerators being numbered without gaps from 0 up to the best set.
    for (int k = 0; k <= static_cast<int>(pixtune::BestKernels()); ++k)
        sets.push_back(static_cast<pixtune::Kernels>(k));
    return sets;
}

// The chosen set stays in force after a test. A destructor puts it back even when a failed ASSERT
// returns early.
struct KernelsGuard {
    ~KernelsGuard() { pixtune::UseKernels(pixtune::BestKernels()); }
};

struct Setting {
    int effect, p1, p2;
};

// The values each effect is used with: everything the program passes, and the
// documented ranges sampled densely.
std::vector<Setting> InRangeSettings()
{
    std::vector<Setting> s;
    // Covers both ends and the middle, where rounding turns: a difference of 1 is dropped at 127
    // and kept at 128.
    const int strengths[] = { 0, 1, 2, 64, 127, 128, 200, 254, 255 };
    for (int effect : { 1, 2, 3, 5, 6, 8, 10, 11 })
        for (int p2 : strengths)
            s.push_back({ effect, 0, p2 });
    // Steps of 7 from -255 end at 249 and miss -1, 1, 254 and 255, which the next loop adds.
    for (int p1 = -255; p1 <= 255; p1 += 7)
        s.push_back({ 0, p1, 255 });
    for (int p1 : { -1, 1, 254, 255 })
        s.push_back({ 0, p1, 255 });
    // The last two pairs are not rising ranges and must be refused with the pixels unchanged. The
    // first entry names std::pair so that the others can be plain braces.
    for (auto [lo, hi] : { std::pair { 50, 205 }, { -50, 305 }, { 0, 255 }, { 0, 1 }, { 254, 255 }, { -255, 510 },
                           { 100, 101 }, { 3, 250 }, { 205, 50 }, { 7, 7 } })
        s.push_back({ 4, lo, hi });
    for (int p1 = 2; p1 <= 64; ++p1)
        s.push_back({ 7, p1, 255 });
    for (int p1 = 0; p1 <= 360; ++p1)
        s.push_back({ 9, p1, 255 });
    // The loop above runs at full strength, so mixing a rotated colour with the original is
    // covered here.
    for (int p1 : { 0, 32, 64, 128, 192, 256, 360 })
        for (int p2 : strengths)
            s.push_back({ 9, p1, p2 });
    // The larger blocks exceed many of the test sizes, so that one block covers the whole picture
    // and its average is taken over fewer pixels.
    for (int p1 : { 1, 2, 3, 4, 5, 7, 8, 16, 63, 64 })
        s.push_back({ 12, p1, 255 });
    return s;
}

// Every row padding, one pixel, widths around the vector steps, a tall one.
const std::pair<int, int> kSizes[] = { { 1, 1 }, { 2, 1 }, { 1, 3 }, { 3, 2 }, { 4, 4 }, { 5, 3 }, { 6, 2 },
                                       { 7, 5 }, { 8, 3 }, { 9, 2 }, { 11, 3 }, { 13, 4 }, { 22, 3 }, { 37, 5 },
                                       { 23, 3 }, { 24, 2 }, { 64, 2 }, { 101, 3 }, { 2, 40 } };

TEST(PixtuneEffects, EveryPathGivesThePixelsOfThePlainLoops)
{
    KernelsGuard restore;
    // A fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 random(26);
    const std::vector<Setting> settings = InRangeSettings();
    for (auto [w, h] : kSizes) {
        Block original(w, h);
        original.Randomise(random);
        for (const Setting& s : settings) {
            // Computed once per setting, as the plain loops do not depend on the selected kernels.
            Block expected = original;
            const int expectedResult = ReferencePixtune(expected.bytes.data(), s.effect, s.p1, s.p2);
            for (pixtune::Kernels k : KernelSets()) {
                pixtune::UseKernels(k);
                Block actual = original;
                const bool changed = pixtune::ApplyEffect(actual.Picture(), s.effect, s.p1, s.p2);
                ASSERT_EQ(changed, expectedResult != 0) << s.effect << " " << s.p1 << " " << s.p2;
                // Compares header, pixels, padding and guard together. ASSERT stops at the first
                // difference, since one wrong kernel could otherwise report thousands.
                ASSERT_EQ(actual.bytes, expected.bytes) << "effect " << s.effect << " (" << s.p1 << ", " << s.p2
                                                        << ") on " << w << "x" << h << " with kernels "
                                                        << static_cast<int>(k);
            }
        }
    }
}

TEST(PixtuneEffects, LargerPicturesMatchThePlainLoopsToo)
{
    KernelsGuard restore;
    std::mt19937 random(11);
    // A row takes 609 bytes of pixels and 3 of padding.
    Block original(203, 17);  // long rows: many vector steps and a tail
    original.Randomise(random);
    for (const Setting& s : { Setting { 0, 40, 255 }, { 1, 0, 255 }, { 2, 0, 255 }, { 3, 0, 255 }, { 4, 50, 205 },
                              { 5, 0, 255 }, { 6, 0, 255 }, { 7, 4, 255 }, { 8, 0, 255 }, { 9, 128, 255 },
                              { 10, 0, 255 }, { 11, 0, 255 }, { 12, 4, 255 } }) {
        Block expected = original;
        ReferencePixtune(expected.bytes.data(), s.effect, s.p1, s.p2);
        for (pixtune::Kernels k : KernelSets()) {
            pixtune::UseKernels(k);
            Block actual = original;
            pixtune::ApplyEffect(actual.Picture(), s.effect, s.p1, s.p2);
            EXPECT_EQ(actual.bytes, expected.bytes) << s.effect << " with kernels " << static_cast<int>(k);
        }
    }
}

// What a value outside an effect's range counts as, by effect; levels have no
// such value and are checked on their own.
int InRangeP1(int effect, int p1)
{
    switch (effect) {
    case 0: return std::clamp(p1, -255, 255);
    case 7: return std::clamp(p1, 2, 64);
    // 360 itself is kept. Otherwise the remainder lies between -359 and 359, so adding 360 cannot
    // overflow even for INT_MIN: -361 gives -1 and then 359, and 361 gives 1.
    case 9: return p1 >= 0 && p1 <= 360 ? p1 : (p1 % 360 + 360) % 360;
    case 12: return std::clamp(p1, 1, 64);
    // The remaining effects do not read p1.
    default: return 0;
    }
}

TEST(PixtuneEffects, AnyPairOfValuesGivesAPictureOfTheSameSize)
{
    KernelsGuard restore;
    // Takes the limits of int and values just past a range or a full turn, such as 256 and 361.
    const int extremes[] = { INT_MIN, INT_MIN + 1, -65536, -361, -256, -1, 0, 1, 256, 361, 65536, INT_MAX - 1, INT_MAX };
    std::mt19937 random(25);
    Block original(7, 5);
    original.Randomise(random);
    for (pixtune::Kernels k : KernelSets()) {
        pixtune::UseKernels(k);
        for (int effect = 0; effect <= 12; ++effect) {
            for (int p1 : extremes) {
                for (int p2 : extremes) {
                    Block actual = original;
                    const int result = Pixtune(actual.bytes.data(), effect, p1, p2);
                    // Runs on the result of the call above, so the expected block needs two passes
                    // as well.
                    pixtune::ApplyEffect(actual.Picture(), effect, p1, p2);
                    EXPECT_EQ(std::memcmp(actual.bytes.data(), original.bytes.data(), 40), 0);
                    EXPECT_TRUE(actual.GuardIntact());
                    for (int y = 0; y < original.height; ++y)  // row padding untouched
                        EXPECT_EQ(std::memcmp(actual.Px(original.width, y), original.Px(original.width, y),
                                              original.stride - 3 * original.width),
                                  0);
                    // The plain loops cannot serve as reference for levels here: v - p1 overflows
                    // for p1 = INT_MIN.
                    if (effect == 4) {
                        EXPECT_EQ(result, p1 < p2 ? 1 : 0);
                        if (p1 >= p2) {
                            EXPECT_EQ(actual.bytes, original.bytes);
                        }
                        continue;
                    }
                    EXPECT_EQ(result, 1);
                    // Applied twice (the export, then the row loops): the same as the
                    // in-range value applied twice.
                    Block expected = original;
                    // Both values are brought into range first, because the reference overflows on
                    // the raw extremes.
                    const int q1 = InRangeP1(effect, p1), q2 = std::clamp(p2, 0, 255);
                    ReferencePixtune(expected.bytes.data(), effect, q1, q2);
                    ReferencePixtune(expected.bytes.data(), effect, q1, q2);
                    ASSERT_EQ(actual.bytes, expected.bytes) << effect << " (" << p1 << ", " << p2 << ")";
                }
            }
        }
    }
}

TEST(PixtuneEffects, LevelsOverTheWidestRangesStretchExactly)
{
    struct Case {
        // Each case sends all byte values to one result. Over the full int range, 0 lies at 127.5
        // and 255 barely above it, so both drop to 127. With INT_MIN..0 each byte is at or past
        // the upper end and gives 255; with 0..INT_MAX even 255 * 255 is far below the divisor and
        // gives 0.
        int lo, hi, value;  // every channel of every pixel ends at value
    } cases[] = { { INT_MIN, INT_MAX, 127 }, { INT_MIN, 0, 255 }, { 0, INT_MAX, 0 }, { INT_MAX - 1, INT_MAX, 0 },
                  { INT_MIN, INT_MIN + 1, 255 }, { -1, 0, 255 }, { 255, INT_MAX, 0 } };
    std::mt19937 random(4);
    for (const Case& c : cases) {
        Block block(5, 3);
        block.Randomise(random);
        const Block before = block;
        ASSERT_EQ(Pixtune(block.bytes.data(), 4, c.lo, c.hi), 1);
        for (int y = 0; y < block.height; ++y) {
            for (int x = 0; x < block.width; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_EQ(block.Px(x, y)[ch], c.value) << c.lo << ".." << c.hi;
            // Five pixels take 15 of the row's 16 bytes, which leaves one padding byte. Its offset
            // in block finds the same byte in the const copy.
            EXPECT_EQ(std::memcmp(block.Px(5, y), before.bytes.data() + (block.Px(5, y) - block.bytes.data()), 1), 0);
        }
    }
}

}  // namespace
