/*
 * Builds small synthetic pictures, saves them through CGvImageFile, reads them back from disk or
 * memory, and compares the resulting packed blocks byte by byte or pixel by pixel. Hand-built and
 * damaged files go through the same loader, which has to refuse the broken ones. The picture tests
 * share a fixture that records message boxes and compares the library's file and block counts
 * before and after, so a test has to release what it loads before its body ends. Later tests drive
 * the memory file, the run-length coder and the alpha row loops directly, without the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "crunchpix/crunchpix.h"
#include "imaging/GvDib24.h"
#include "imaging/GvDib32.h"
#include "imaging/GvDibMask.h"
#include "imaging/files/AlphaRows.h"
#include "imaging/files/FileIo.h"
#include "imaging/files/GvImageFile.h"
#include "imaging/files/RunLength.h"
#include "platform/dialogs/MessageBox.h"
#include "tests/imagefiles/ImageFileTestSupport.h"
#include "tests/imagefiles/SzddEncoder.h"

using namespace imagefile_test;

namespace {

// Loaded blocks come from the library's own allocator, so they have to go back through
// CGvLibBase::Free and not delete or free(). The deleter also keeps the fixture's block count
// balanced when an ASSERT leaves a test early.
struct LibFree {
    void operator()(PackedDib* p) const { CGvLibBase::Free(p); }
};
using Block = std::unique_ptr<PackedDib, LibFree>;

// Reads one pixel through CGvDib, so depth and row padding are handled by the image class and not
// repeated here. The whole block is copied on each call, which makes a loop over a picture
// quadratic in its pixel count; keep the pictures small.
std::uint32_t Pixel(const PackedDib* block, int x, int y)
{
    CGvDib image;
    std::vector<std::uint8_t> copy = BlockBytes(block);
    // The image is given a copy, because the caller's Block still owns the original. Nothing here
    // frees the copy, so the image has to release it when it goes out of scope; otherwise the
    // block count check in TearDown would fail.
    auto* own = static_cast<PackedDib*>(CGvLibBase::AllocSize(copy.size(), 0));
    std::memcpy(own, copy.data(), copy.size());
    image.Attach(own, 0);
    return image.GetPixel(x, y);
}

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t keep)
{
    // The min keeps resize from growing the vector: a keep beyond the end returns the bytes
    // unchanged instead of padding them with zeros.
    bytes.resize(std::min(keep, bytes.size()));
    return bytes;
}

// A container file of the given type holding the two part files.
std::vector<std::uint8_t> ContainerBytes(int type, const std::vector<std::uint8_t>& part1,
                                         const std::vector<std::uint8_t>& part2)
{
    // The header is 16 bytes: a four-byte tag, then three 32-bit numbers for the total size with
    // the header, the length of part 1 and the length of part 2. Parts of 100 and 50 bytes give a
    // total of 166, stored at offset 4 as A6 00 00 00.
    std::vector<std::uint8_t> bytes(16);
    std::memcpy(bytes.data(), type == GV_FILE_JPGMASK ? "JPG@" : "Imc@", 4);
    const std::size_t sizes[3] = { 16 + part1.size() + part2.size(), part1.size(), part2.size() };
    // Field k starts at 4 + 4k, and shifting by 8 * i writes the low byte first, so the result is
    // little-endian whatever the host's byte order.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 4; ++i)
            bytes[4 + 4 * k + i] = static_cast<std::uint8_t>(sizes[k] >> (8 * i));
    bytes.insert(bytes.end(), part1.begin(), part1.end());
    bytes.insert(bytes.end(), part2.begin(), part2.end());
    return bytes;
}

// Surrounds each picture test with leak and message box checks. The counts are compared with those
// at the start and not with zero, so blocks held elsewhere in the process don't matter. Locals of
// the test body are destroyed before TearDown runs, so a Block still held at the end of a test
// does not count as a leak.
class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook captures this fixture object, so TearDown has to remove it before the object
        // dies. Returning IDOK answers the box at once, so a test run does not wait for a user.
        SetMessageBoxHookForTesting([this](const MessageBoxCall& call) {
            boxes.push_back(call.text);
            return IDOK;
        });
        gvlBefore = GvlFileCount();
        blocksBefore = CGvLibBase::GetBlockCount();
    }
    void TearDown() override
    {
        SetMessageBoxHookForTesting({});
        // The streamed front() is evaluated only when the check fails, which is when there is at
        // least one text, so an empty vector is never asked for its first element.
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        EXPECT_EQ(GvlFileCount(), gvlBefore);
        EXPECT_EQ(CGvLibBase::GetBlockCount(), blocksBefore);
    }

    // An ASSERT inside a helper returns from the helper only. If Create fails, the failure is
    // recorded but the calling test runs on with an image that was not filled.
    static void Fill24(CGvDib24& image, int w, int h)
    {
        ASSERT_TRUE(image.Create(w, h, 0u));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.SetPixel(x, y, Colour(x, y));
    }
    static void Fill32(CGvDib32& image, int w, int h)
    {
        ASSERT_TRUE(image.Create(w, h, 0u));
        // The low 24 bits match what Fill24 writes, so pictures of both depths and the same size
        // have the same colours. The alpha varies with position and wraps at 256: x = 20, y = 16
        // gives 196, while x = 30, y = 5 gives 275, stored as 19.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.SetPixel(x, y, (Colour(x, y) & 0xFFFFFF) | static_cast<std::uint32_t>((x * 9 + y) & 0xFF) << 24);
    }

    // Texts of the boxes shown during the test, in order. A test that provokes boxes has to check
    // and clear them itself, or TearDown reports them.
    std::vector<std::string> boxes;
    int gvlBefore { 0 };
    int blocksBefore { 0 };
};

// --- Round trips ---------------------------------------------------------------

TEST_F(ImageFiles, EveryTypeRoundTrips)
{
    CGvDib24 photo;
    Fill24(photo, 37, 23);  // odd width: padded rows
    CGvDib32 clip;
    Fill32(clip, 21, 17);
    CGvDibMask mask;
    // A row of 19 one-byte pixels is padded to 20. Just one row gets values, 0 to 234 in steps of
    // 13, and the others stay 0, so the run-length type meets both long runs and bytes that
    // differ.
    ASSERT_TRUE(mask.Create(19, 5, 0u));
    for (int x = 0; x < 19; ++x)
        mask.SetPixel(x, 2, static_cast<std::uint32_t>(x * 13));

    // The depth read back depends on the type as well as on the source. A container returns 32
    // bits even for a 24-bit picture, with alpha 255, while the plain jpeg and cbmp types return
    // 24 bits and drop the alpha of a 32-bit one.
    struct Case {
        const char* name;
        CGvDib* image;
        int type;
        int bits;         // depth read back
        int tolerance;    // largest error per colour channel (the mean stays below 3);
                          // -1: the block comes back byte for byte
        bool alphaKept;   // 32-bit result whose alpha is the source's (else 255)
    } cases[] = {
        { "24 bmp", &photo, GV_FILE_BMP, 24, -1, false },
        { "32 bmp", &clip, GV_FILE_BMP, 32, -1, true },
        { "mask bmp", &mask, GV_FILE_BMP, 8, -1, false },
        { "24 jpeg", &photo, GV_FILE_JPEG, 24, 64, false },
        { "32 jpeg", &clip, GV_FILE_JPEG, 24, 64, false },
        { "24 runl", &photo, GV_FILE_RUNL, 24, -1, false },
        { "32 runl", &clip, GV_FILE_RUNL, 32, -1, true },
        { "mask runl", &mask, GV_FILE_RUNL, 8, -1, false },
        { "24 jpg@", &photo, GV_FILE_JPGMASK, 32, 64, false },
        { "32 jpg@", &clip, GV_FILE_JPGMASK, 32, 64, true },
        { "24 cbmp", &photo, GV_FILE_CBMP, 24, 0, false },
        { "32 cbmp", &clip, GV_FILE_CBMP, 24, 0, false },
        { "24 imc@", &photo, GV_FILE_CBMPMASK, 32, 0, false },
        { "32 imc@", &clip, GV_FILE_CBMPMASK, 32, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name depends on the type alone, so a later case of the same type saves over the file
        // of the earlier one. Save therefore has to replace an existing file completely; leftover
        // bytes of a longer one would spoil the load.
        std::string path = TempPath(std::string("round-") + std::to_string(c.type));
        CGvImageFile file;
        ASSERT_TRUE(file.Save(c.image, path.c_str(), c.type));
        Block back(file.Load(path.c_str()));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->biWidth, c.image->GetWidth());
        EXPECT_EQ(back->biHeight, c.image->GetHeight());
        EXPECT_EQ(back->biBitCount, c.bits);
        // The lossless cases compare the complete blocks, so header, palette and row padding have
        // to match too, not just the visible pixels.
        if (c.tolerance < 0) {
            EXPECT_EQ(BlockBytes(back.get()), BlockBytes(c.image->GetBlock()));
            continue;
        }
        int worst = 0;
        long long sum = 0;
        for (int y = 0; y < c.image->GetHeight(); ++y)
            for (int x = 0; x < c.image->GetWidth(); ++x) {
                std::uint32_t want = c.image->GetPixel(x, y), got = Pixel(back.get(), x, y);
                // The shifts pick the three colour bytes. Alpha is left out of the error sum
                // because it has to match exactly, also where the colours went through JPEG.
                for (int shift : { 0, 8, 16 }) {
                    int error = std::abs(int((want >> shift) & 0xFF) - int((got >> shift) & 0xFF));
                    worst = std::max(worst, error);
                    sum += error;
                }
                if (c.bits == 32) {
                    std::uint32_t alpha = c.alphaKept ? want >> 24 : 0xFF;
                    ASSERT_EQ(got >> 24, alpha) << x << "," << y;
                }
            }
        EXPECT_LE(worst, c.tolerance);
        // The two limits catch different faults. A few pixels may be off by up to 64, but an error
        // of 5 everywhere would pass the first check and fail this one. For 37 x 23 pixels there
        // are 2553 channel values, so the errors must add up to less than 7659.
        EXPECT_LT(double(sum) / (3.0 * c.image->GetWidth() * c.image->GetHeight()), 3.0);
    }
}

TEST_F(ImageFiles, CompressedBitmapLoadsAsThePlainOne)
{
    CGvDib24 photo;
    Fill24(photo, 30, 20);
    std::string plain = TempPath("plain.bmp"), packed = TempPath("packed.bm_");
    CGvImageFile file;
    ASSERT_TRUE(file.Save(&photo, plain.c_str(), GV_FILE_BMP));
    // The packed file is made from the bytes of the plain one, so any difference between the two
    // loads comes from the unpacking and not from the saver.
    WriteBytes(packed, testing_szdd::Encode(ReadBytes(plain)));
    Block a(file.Load(plain.c_str())), b(file.Load(packed.c_str()));
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(BlockBytes(a.get()), BlockBytes(b.get()));
    CGvDib24 viaClass;
    EXPECT_TRUE(viaClass.Load(packed.c_str()));  // the image classes load through here too
    EXPECT_EQ(BlockBytes(viaClass.GetBlock()), BlockBytes(photo.GetBlock()));
}

// Pins the file layout with the smallest picture. The 16-byte header is followed by the 40-byte
// bitmap header and then the packed pixels. One 24-bit pixel fills a 4-byte row, which packs to 6
// bytes, so the file has 16 + 40 + 6 = 62 bytes. The three numbers after the tag are the total 62,
// the unpacked size 4 and the packed size 6.
TEST_F(ImageFiles, RunLengthFileBytesAreExact)
{
    CGvDib24 one;
    ASSERT_TRUE(one.Create(1, 1, 0u));
    one.SetPixel(0, 0, 0xFF1E140A);  // bytes 10, 20, 30
    std::string path = TempPath("one.runl");
    CGvImageFile file;
    ASSERT_TRUE(file.Save(&one, path.c_str(), GV_FILE_RUNL));
    std::vector<std::uint8_t> bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 62u);
    std::vector<std::uint8_t> head = { 'R', 'u', 'n', 'L', 62, 0, 0, 0, 4, 0, 0, 0, 6, 0, 0, 0 };
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 16), head);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 16, bytes.begin() + 56), Cut(BlockBytes(one.GetBlock()), 40));
    // 0x04 announces four literal bytes: the three colour bytes and the zero that pads the row.
    // The last 0x00 is the end marker and not picture data.
    std::vector<std::uint8_t> stream = { 0x04, 0x0A, 0x14, 0x1E, 0x00, 0x00 };
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 56, bytes.end()), stream);
}

TEST_F(ImageFiles, ContainerLayoutAndLongerMaskPart)
{
    // A flat picture compresses to far less than its noisy alpha: part 2 is the longer one.
    CGvDib32 clip;
    ASSERT_TRUE(clip.Create(64, 64, 0u));
    // The multiplication wraps in 32 bits and its top byte becomes the alpha, so neighbours have
    // unrelated values: pixel (0,0) gets 0 and pixel (1,0) gets 246. The colour is the same
    // everywhere, which keeps part 1 short.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            clip.SetPixel(x, y, 0x00102030u | static_cast<std::uint32_t>((x * 131 + y * 71) * 2654435761u >> 24) << 24);
    std::string path = TempPath("long-mask.imc");
    CGvImageFile file;
    ASSERT_TRUE(file.Save(&clip, path.c_str(), GV_FILE_CBMPMASK));
    std::vector<std::uint8_t> bytes = ReadBytes(path);
    ASSERT_GE(bytes.size(), 16u);
    auto u32 = [&](std::size_t at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24; };
    EXPECT_EQ(std::memcmp(bytes.data(), "Imc@", 4), 0);
    EXPECT_EQ(u32(4), bytes.size());
    EXPECT_EQ(16 + u32(8) + u32(12), bytes.size());
    EXPECT_GT(u32(12), u32(8));
    // Part 1 begins right behind the header and part 2 directly behind part 1, without a gap. Both
    // carry the tag of their own file type, so they are complete files in themselves.
    EXPECT_EQ(std::memcmp(bytes.data() + 16, "BMPV", 4), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 16 + u32(8), "RunL", 4), 0);
    Block back(file.Load(path.c_str()));
    ASSERT_TRUE(back);
    EXPECT_EQ(BlockBytes(back.get()), BlockBytes(clip.GetBlock()));
}

// The containers against their plain parts: the colours as a 24-bit copy and
// the mask as a mask copy (or opaque), each saved as its own file, put behind
// the header; read back, the colours of part 1 with the mask of part 2, pixel
// by pixel. Odd widths give every row padding.
TEST_F(ImageFiles, ContainersAreTheirPlainParts)
{
    CGvImageFile file;
    // The width of 64 is the case without padding in either part, as 192 and 64 bytes are
    // multiples of four. A width of 301 takes 904 bytes per colour row instead of 903, and 304 per
    // mask row.
    for (const auto& [w, h] : { std::pair { 1, 1 }, { 2, 3 }, { 3, 2 }, { 5, 7 }, { 7, 5 }, { 64, 33 }, { 301, 19 } })
        for (const int depth : { 24, 32 })
            for (const int type : { GV_FILE_JPGMASK, GV_FILE_CBMPMASK }) {
                SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " depth " + std::to_string(depth) + " type "
                             + std::to_string(type));
                CGvDib24 photo;
                CGvDib32 clip;
                Fill24(photo, w, h);
                Fill32(clip, w, h);
                CGvDib* image = depth == 24 ? static_cast<CGvDib*>(&photo) : &clip;

                CGvDib24 colour;
                CGvDibMask mask;
                ASSERT_TRUE(colour.Copy(image));
                // A 24-bit picture has no alpha to copy, so its expected mask is filled with 255,
                // which is opaque.
                ASSERT_TRUE(depth == 32 ? mask.Copy(image) : mask.Create(w, h, 255));
                const std::string a = TempPath("part1"), b = TempPath("part2"), path = TempPath("container");
                ASSERT_TRUE(file.Save(&colour, a.c_str(), type == GV_FILE_JPGMASK ? GV_FILE_JPEG : GV_FILE_CBMP));
                ASSERT_TRUE(file.Save(&mask, b.c_str(), GV_FILE_RUNL));
                const std::vector<std::uint8_t> expected = ContainerBytes(type, ReadBytes(a), ReadBytes(b));

                ASSERT_TRUE(file.Save(image, path.c_str(), type));
                // Byte equality means the container writer has to use the same encoder settings as
                // the plain savers. Changing the JPEG options in one path and not in the other
                // fails here, even if the picture still looks right.
                EXPECT_EQ(ReadBytes(path), expected);

                Block colourBack(file.Load(a.c_str())), maskBack(file.Load(b.c_str()));
                Block back(file.Load(path.c_str()));
                ASSERT_TRUE(colourBack && maskBack && back);
                EXPECT_EQ(back->biBitCount, 32);
                // Mismatches are counted and checked once, so a broken merge gives one failure per
                // case and not up to 5719 of them for the 301 x 19 picture.
                int wrong = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        wrong += Pixel(back.get(), x, y)
                            != ((Pixel(colourBack.get(), x, y) & 0xFFFFFFu) | (Pixel(maskBack.get(), x, y) & 0xFF) << 24);
                EXPECT_EQ(wrong, 0);
                // The whole block, header and all, is the merge of the parts read back.
                CGvDib colourRead;
                CGvDib32 merged;
                ASSERT_TRUE(colourRead.Attach(colourBack.get(), 0));
                ASSERT_TRUE(merged.MergeColourAndMask(&colourRead, &mask));
                // The block still belongs to colourBack, and the image only borrowed it for the
                // merge. Without Detach both would release the same memory at the end of the
                // scope.
                colourRead.Detach();
                EXPECT_EQ(BlockBytes(back.get()), BlockBytes(merged.GetBlock()));
                // The hand-built bytes are loaded here, so the loader is checked against the
                // layout in ContainerBytes and not just against what the saver wrote.
                Block fromMemory(file.LoadFromMemory(expected.data(), expected.size()));
                ASSERT_TRUE(fromMemory);
                EXPECT_EQ(BlockBytes(fromMemory.get()), BlockBytes(back.get()));
            }
}

// A mask part other than the writer's grey mask of the picture's size (a
// colour picture, another palette, another size) is read through the mask
// image as before: the load is the merge of the colours with that mask.
TEST_F(ImageFiles, ContainersWithOtherMaskPartsAreMergedThroughTheMask)
{
    const int w = 37, h = 11;
    CGvDib24 photo;
    Fill24(photo, w, h);
    CGvImageFile file;
    const std::string a = TempPath("other-part1"), b = TempPath("other-part2"), path = TempPath("other-container");
    // A named way to make a mask block. Each make() returns a block from the library that the
    // caller has to free; the loop below puts it into a Block at once. Detach in the makers keeps
    // the block alive after the local image is gone.
    struct Mask {
        const char* name;
        std::function<PackedDib*()> make;
    } masks[] = {
        { "colour picture", [&] {
             CGvDib24 other;
             Fill24(other, w, h);
             return other.Detach();
         } },
        { "coloured palette", [&] {
             PackedDib* block = AllocPackedDib(w, h, 8, 0, true);
             // No longer a grey ramp: entry 10 is blue 10, green 245, red 5. A loader that took
             // the pixel's index for its grey level would give a different alpha from one that
             // looks at the palette.
             RGBQUAD* palette = PackedDibPalette(block);
             for (int i = 0; i < 256; ++i)
                 palette[i] = RGBQUAD { static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0 };
             BYTE* bits = PackedDibBits(block);
             // The loop covers complete rows with their padding, 40 x 11 = 440 bytes for a width
             // of 37, so the saved bytes do not depend on what the allocation held before.
             for (int i = 0; i < h * static_cast<int>(PackedDibStride(w, 8)); ++i)
                 bits[i] = static_cast<BYTE>(i * 7);
             return block;
         } },
        { "narrower grey mask", [&] {
             CGvDibMask narrow;
             // The mask is 32 x 9 against a picture of 37 x 11, so some pixels have no mask value
             // of their own. The container load has to treat them as MergeColourAndMask does.
             narrow.Create(w - 5, h - 2, 77);
             return narrow.Detach();
         } },
    };
    for (const int type : { GV_FILE_JPGMASK, GV_FILE_CBMPMASK })
        for (const Mask& m : masks) {
            SCOPED_TRACE(std::string(m.name) + " type " + std::to_string(type));
            Block maskSource(m.make());
            ASSERT_TRUE(maskSource);
            ASSERT_TRUE(file.Save(&photo, a.c_str(), type == GV_FILE_JPGMASK ? GV_FILE_JPEG : GV_FILE_CBMP));
            ASSERT_TRUE(file.SavePackedDib(maskSource.get(), b.c_str(), GV_FILE_RUNL));
            WriteBytes(path, ContainerBytes(type, ReadBytes(a), ReadBytes(b)));

            CGvDib colourRead;
            CGvDibMask maskRead;
            CGvDib32 merged;
            // The loaded blocks go straight into the images and no Block keeps them, so the images
            // have to release them. The two parts are read separately to build the expected
            // picture without using the container loader.
            ASSERT_TRUE(colourRead.Attach(file.Load(a.c_str()), 1));
            ASSERT_TRUE(maskRead.Attach(file.Load(b.c_str()), 1));
            ASSERT_TRUE(merged.MergeColourAndMask(&colourRead, &maskRead));
            Block back(file.Load(path.c_str()));
            ASSERT_TRUE(back);
            EXPECT_EQ(BlockBytes(back.get()), BlockBytes(merged.GetBlock()));
        }
}

// Reading a file's bytes gives what reading the file gives, for every type,
// and a stream receives the bytes a file would.
TEST_F(ImageFiles, MemoryAndStreamsAreTheFiles)
{
    CGvDib32 clip;
    Fill32(clip, 13, 9);
    CGvImageFile file;
    const std::string path = TempPath("as-file");
    for (int type = 0; type <= 5; ++type) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(file.Save(&clip, path.c_str(), type));
        const std::vector<std::uint8_t> bytes = ReadBytes(path);
        char* data = nullptr;
        std::size_t size = 0;
        // The stream's buffer and size are valid only after a flush or close, so fclose has to
        // come before the comparison. This also means SaveToStream must leave the stream open. The
        // buffer comes from malloc and goes back with free, not with the library's Free.
        std::FILE* stream = open_memstream(&data, &size);
        ASSERT_TRUE(file.SaveToStream(&clip, stream, type));
        std::fclose(stream);
        EXPECT_EQ(std::vector<std::uint8_t>(data, data + size), bytes);
        std::free(data);
        Block fromFile(file.Load(path.c_str())), fromMemory(file.LoadFromMemory(bytes.data(), bytes.size()));
        ASSERT_TRUE(fromFile && fromMemory);
        EXPECT_EQ(BlockBytes(fromMemory.get()), BlockBytes(fromFile.get()));
        // A file cut by one byte is refused, whatever its type.
        Block cut(file.LoadFromMemory(bytes.data(), bytes.size() - 1));
        EXPECT_FALSE(cut);
    }
    // An LZ-compressed bitmap in memory loads as its plain form.
    ASSERT_TRUE(file.Save(&clip, path.c_str(), GV_FILE_BMP));
    const std::vector<std::uint8_t> plain = ReadBytes(path);
    const std::vector<std::uint8_t> packed = testing_szdd::Encode(plain);
    Block unpacked(file.LoadFromMemory(packed.data(), packed.size()));
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(BlockBytes(unpacked.get()), BlockBytes(clip.GetBlock()));
}

TEST_F(ImageFiles, SignaturePicksTheLoader)
{
    CGvDib24 photo;
    Fill24(photo, 12, 9);
    CGvImageFile file;
    // "BMPR" comes from other programs using the codec library.
    std::string bmpr = TempPath("other.bmpr");
    ASSERT_TRUE(SaveBmpWithComp(reinterpret_cast<const BITMAPINFO*>(photo.GetBlock()), bmpr.c_str(), 2));
    Block fromBmpr(file.Load(bmpr.c_str()));
    ASSERT_TRUE(fromBmpr);
    fromBmpr->biSizeImage = photo.GetBlock()->biSizeImage;  // the codec leaves it 0
    EXPECT_EQ(BlockBytes(fromBmpr.get()), BlockBytes(photo.GetBlock()));

    // The loader follows the content, not the name.
    std::string disguised = TempPath("picture.bmp");
    ASSERT_TRUE(file.Save(&photo, disguised.c_str(), GV_FILE_JPEG));
    Block jpeg(file.Load(disguised.c_str()));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->biBitCount, 24);

    // Three contents without a usable signature: a known format that is not supported, a file that
    // ends in the middle of the "RunL" tag, and an empty file. The loader has to cope with fewer
    // than four bytes.
    for (auto bytes : { std::vector<std::uint8_t> { 'G', 'I', 'F', '8', '9', 'a' }, std::vector<std::uint8_t> { 'R', 'u' },
                        std::vector<std::uint8_t> {} }) {
        WriteBytes(disguised, bytes);
        // The temporary Block frees the result should the load wrongly succeed, so the test
        // reports that one fault and not a leak as well.
        EXPECT_FALSE(Block(file.Load(disguised.c_str())));
    }
    EXPECT_FALSE(Block(file.Load(TempPath("missing.bmp").c_str())));
    EXPECT_EQ(file.QueryFileSize(TempPath("missing.bmp").c_str()), 0u);
    EXPECT_EQ(file.QueryFileSize(bmpr.c_str()), ReadBytes(bmpr).size());
    // GetByteCount gives the size found by the last query, so this line depends on the
    // QueryFileSize call just before it.
    EXPECT_EQ(file.GetByteCount(), ReadBytes(bmpr).size());
}

TEST_F(ImageFiles, NewerBitmapHeadersAndGapsLoadAsTheLibrarysLayout)
{
    CGvDib24 photo;
    Fill24(photo, 9, 7);
    const std::vector<std::uint8_t> block = BlockBytes(photo.GetBlock());
    // A 24-bit block has no palette, so everything after its 40-byte header is pixels: 7 rows of
    // 28 bytes, 196 in all.
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(block.size() - 40);
    // Builds a bitmap file with a longer info header, a gap before the pixels, or both. For a
    // header of 124 and a gap of 2 the pixel offset is 14 + 124 + 2 = 140 and the file size 336.
    // headerBytes must be at least 40, because the unsigned subtraction below would wrap
    // otherwise.
    auto file = [&](std::uint32_t headerBytes, std::uint32_t gap) {
        std::vector<std::uint8_t> out = { 'B', 'M' };
        auto put = [&](std::uint32_t v, int n) {
            for (int i = 0; i < n; ++i)
                out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        put(14 + headerBytes + gap + pixelBytes, 4);
        put(0, 4);
        put(14 + headerBytes + gap, 4);
        out.insert(out.end(), block.begin(), block.begin() + 40);
        // Overwrites the low byte of the header's own size field. That is enough, since 108 and
        // 124 fit in a byte and the upper three are already zero. The loaded block has to say 40
        // again to equal the original.
        out[14] = static_cast<std::uint8_t>(headerBytes);
        // The filler is not zero, so a loader that ignores the pixel offset and starts right after
        // 40 bytes gives visibly wrong pixels.
        out.insert(out.end(), headerBytes - 40 + gap, 0xEE);
        out.insert(out.end(), block.begin() + 40, block.end());
        return out;
    };
    CGvImageFile loader;
    for (auto [headerBytes, gap] : { std::pair { 40u, 0u }, { 40u, 6u }, { 108u, 0u }, { 124u, 2u } }) {
        std::string path = TempPath("header.bmp");
        WriteBytes(path, file(headerBytes, gap));
        Block back(loader.Load(path.c_str()));
        ASSERT_TRUE(back) << headerBytes << "+" << gap;
        EXPECT_EQ(BlockBytes(back.get()), block) << headerBytes << "+" << gap;
    }
}

// --- Damaged files ---------------------------------------------------------------

std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::size_t at, std::vector<std::uint8_t> with)
{
    // A patch may reach past the end; the vector then grows to fit it. With at equal to the size,
    // the patch is simply appended.
    if (bytes.size() < at + with.size())
        bytes.resize(at + with.size());
    std::copy(with.begin(), with.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

TEST_F(ImageFiles, DamagedFilesAreRefused)
{
    CGvDib32 clip;
    Fill32(clip, 40, 30);
    CGvImageFile file;
    // One intact file per type, from which the damaged ones are derived. The references below
    // point into this map, which keeps its elements in place while others are added.
    std::map<int, std::vector<std::uint8_t>> good;
    for (int type = 0; type <= 5; ++type) {
        std::string path = TempPath("good-" + std::to_string(type));
        ASSERT_TRUE(file.Save(&clip, path.c_str(), type));
        good[type] = ReadBytes(path);
    }
    const auto& bmp = good[GV_FILE_BMP];
    const auto& jpeg = good[GV_FILE_JPEG];
    const auto& runl = good[GV_FILE_RUNL];
    const auto& jpgMask = good[GV_FILE_JPGMASK];
    const auto& cbmp = good[GV_FILE_CBMP];
    const auto& imc = good[GV_FILE_CBMPMASK];
    std::vector<std::uint8_t> extraByte = bmp;
    extraByte.push_back(0);

    // Each case breaks a single property of an intact file, or is a stub too short to hold one. In
    // a bitmap, 14 is the start of the info header, with width at +4, height at +8, depth at +14
    // and colours used at +32. Swapping the two part lengths keeps their sum right, so only the
    // place where part 2 starts reveals it. The case without part 2 reads two bytes of the length,
    // so part 1 has to stay below 65536 bytes.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        { "bmp truncated", Cut(bmp, bmp.size() - 1) },
        { "bmp one byte extra", extraByte },
        { "bmp size larger than file", Patched(bmp, 2, { 0xFF, 0xFF, 0, 0 }) },
        { "bmp tiny", { 'B', 'M', 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6 } },
        { "bmp height doubled", Patched(bmp, 14 + 8, { 60, 0, 0, 0 }) },
        { "bmp huge width", Patched(bmp, 14 + 4, { 0xFF, 0xFF, 0xFF, 0x7F }) },
        { "bmp 0 width", Patched(bmp, 14 + 4, { 0, 0, 0, 0 }) },
        { "bmp bad depth", Patched(bmp, 14 + 14, { 7, 0 }) },
        { "bmp huge palette", Patched(bmp, 14 + 32, { 0xFF, 0xFF, 0, 0 }) },
        { "bmp core header", Patched(bmp, 14, { 12, 0, 0, 0 }) },
        { "szdd of a damaged bmp", testing_szdd::Encode(Cut(bmp, bmp.size() - 3)) },
        { "jpeg cut", Cut(jpeg, jpeg.size() / 2) },
        { "jpeg cut, then bytes", Patched(Cut(jpeg, jpeg.size() / 2), jpeg.size() / 2, { 0, 1, 2, 3 }) },
        { "jpeg 3 bytes", { 0xFF, 0xD8, 0xD9 } },
        { "runl stream cut", Cut(runl, runl.size() - 5) },
        { "runl header only", Cut(runl, 56) },
        { "runl n past file", Patched(runl, 12, { 0xFF, 0xFF, 0xFF, 0x0F }) },
        { "runl huge raw", Patched(runl, 8, { 0xF0, 0xFF, 0xFF, 0xFF }) },
        { "runl raw one short", Patched(runl, 8, { static_cast<std::uint8_t>(runl[8] - 1), runl[9], runl[10], runl[11] }) },
        { "runl end marker early", Patched(runl, 56, { 0x80 }) },
        { "runl huge header", Patched(runl, 16 + 4, { 0xFF, 0x7F, 0, 0 }) },
        { "jpg@ part 1 past file", Patched(jpgMask, 8, { 0xFF, 0xFF, 0xFF, 0x7F }) },
        { "jpg@ no part 2", Patched(Cut(jpgMask, 16 + (jpgMask[8] | jpgMask[9] << 8)), 12, { 0, 0, 0, 0 }) },
        { "jpg@ cut", Cut(jpgMask, jpgMask.size() - 1) },
        { "jpg@ header only", Cut(jpgMask, 15) },
        { "imc@ part 2 past file", Patched(imc, 12, { 0xFF, 0xFF, 0xFF, 0xFF }) },
        { "imc@ parts swapped", Patched(imc, 8, { imc[12], imc[13], imc[14], imc[15], imc[8], imc[9], imc[10], imc[11] }) },
        { "bmpv cut", Cut(cbmp, cbmp.size() - 7) },
        { "bmpv negative height", Patched(cbmp, 8, { 0xFF, 0xFF, 0xFF, 0xFF }) },
        { "bmpv huge width", Patched(cbmp, 4, { 0x80, 0x1A, 0x06, 0 }) },
    };
    for (const Case& c : cases) {
        std::string path = TempPath("damaged");
        WriteBytes(path, c.bytes);
        EXPECT_FALSE(Block(file.Load(path.c_str()))) << c.name;
    }
    // Bytes after the end-of-image marker are never read: the picture loads.
    std::string trailing = TempPath("trailing");
    WriteBytes(trailing, Patched(jpeg, jpeg.size(), { 0 }));
    EXPECT_TRUE(Block(file.Load(trailing.c_str())));
}

TEST_F(ImageFiles, FailedSavesReturnFalseAndLeaveNoFile)
{
    CGvDib24 photo, empty;
    Fill24(photo, 8, 8);
    CGvImageFile file;
    std::string path = TempPath("never-written");
    // A file left by an earlier run would make the check at the end fail, although no save here
    // had written anything.
    std::remove(path.c_str());
    EXPECT_FALSE(file.Save(&photo, path.c_str(), 6));
    EXPECT_FALSE(file.Save(&photo, path.c_str(), -1));
    for (int type = 0; type <= 5; ++type) {
        // This image was never created, so there is no picture to save, and the save has to fail
        // for each type without leaving a file behind.
        EXPECT_FALSE(file.Save(&empty, path.c_str(), type)) << type;
        EXPECT_FALSE(file.Save(&photo, TempPath("no-folder/x").c_str(), type)) << type;
    }
    EXPECT_FALSE(imagefile_test::FileExists(path));
}

TEST_F(ImageFiles, ContainerWithoutItsMaskIsNotWritten)
{
    // 13 x 11: the mask block (40 + 1024 + 16 x 11 bytes) has a size nothing else asks for.
    CGvDib24 photo;
    Fill24(photo, 13, 11);
    // A 40-byte header, 256 palette entries of 4 bytes and 11 rows of 13 pixels padded to 16 make
    // 1240 bytes. The picture itself takes 480, so the hook can tell the two apart by size. Other
    // dimensions need a new look at whether the size is still unique.
    const std::size_t maskBytes = 40 + 1024 + 16 * 11;
    CGvLibBase::SetAllocFailureHookForTesting([&](std::size_t bytes) { return bytes == maskBytes; });
    CGvImageFile file;
    std::string path = TempPath("no-mask.imc");
    std::remove(path.c_str());
    EXPECT_FALSE(file.Save(&photo, path.c_str(), GV_FILE_CBMPMASK));
    EXPECT_FALSE(file.Save(&photo, path.c_str(), GV_FILE_JPGMASK));
    // The hook refers to the local maskBytes, so it has to be removed before the test returns;
    // otherwise later allocations would call it with a dead reference.
    CGvLibBase::SetAllocFailureHookForTesting({});
    EXPECT_FALSE(imagefile_test::FileExists(path));
    ASSERT_EQ(boxes.size(), 2u);  // the allocation failures were reported
    EXPECT_NE(boxes[0].find("Memory Allocate Error"), std::string::npos);
    // These two boxes were expected. Left in the list, they would make TearDown fail the test.
    boxes.clear();
}

TEST_F(ImageFiles, SavePackedDibLeavesTheCallersBlock)
{
    CGvDib24 photo;
    Fill24(photo, 5, 4);
    std::vector<std::uint8_t> before = BlockBytes(photo.GetBlock());
    CGvImageFile file;
    std::string path = TempPath("packed.bmp");
    // One save that works, one with an unknown type and one that cannot open its file: the
    // caller's block has to come out unchanged and still attached to photo in all three cases.
    EXPECT_TRUE(file.SavePackedDib(photo.GetBlock(), path.c_str(), GV_FILE_BMP));
    EXPECT_FALSE(file.SavePackedDib(photo.GetBlock(), path.c_str(), 9));
    EXPECT_FALSE(file.SavePackedDib(photo.GetBlock(), TempPath("no-folder/x").c_str(), GV_FILE_JPEG));
    EXPECT_EQ(BlockBytes(photo.GetBlock()), before);
    EXPECT_EQ(photo.GetBitsPerPixel(), 24);

    // A block that is no picture is refused and stays the caller's.
    std::vector<std::uint8_t> junk(64, 0);
    // The header now gives its correct size, but width, height and depth are zero. The memory
    // belongs to the vector and not to the library, so SavePackedDib must not free it when it
    // refuses.
    junk[0] = 40;
    EXPECT_FALSE(file.SavePackedDib(reinterpret_cast<PackedDib*>(junk.data()), path.c_str(), GV_FILE_BMP));
}

TEST_F(ImageFiles, WriteErrorsAreFailures)
{
    CGvDib24 photo;
    Fill24(photo, 64, 64);
    CGvImageFile file;
    std::string path = TempPath("disk-full");
    for (int type = 0; type <= 5; ++type) {
        // The limit works only if each type needs more than 1000 bytes for this picture; the plain
        // bitmap takes 12342. With buffered output the error may not show until the stream is
        // flushed or closed, so Save has to check those steps too. The limit is lifted again
        // before the file's absence is checked.
        WithFileSizeLimit(1000, [&] { EXPECT_FALSE(file.Save(&photo, path.c_str(), type)) << type; });
        EXPECT_FALSE(imagefile_test::FileExists(path)) << type;  // no half-written file
    }
}

// --- The memory file --------------------------------------------------------------

// What a stream writer puts into a memory file is what a file receives: small
// and large writes across every growth of its buffer, and seeks back over
// bytes already written or past the end.
TEST(MemoryFile, HoldsWhatAFileWouldHold)
{
    // The 17 extra bytes make the last piece a short one for 4096 and 70000, so the writes do not
    // end on a round boundary.
    std::vector<std::uint8_t> data(3 * 1024 * 1024 + 17);
    // The division shifts the repeating pattern a little every 4099 bytes, so a block copied to
    // the wrong place when the buffer grows does not match by chance.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 131 + i / 4099);
    const std::string path = TempPath("memory-file-peer");
    for (const std::size_t piece : { std::size_t { 1 }, std::size_t { 4096 }, std::size_t { 70000 }, data.size() }) {
        SCOPED_TRACE(piece);
        GvMemoryFile memory;
        ASSERT_TRUE(memory.Stream());
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(file);
        // Both streams go through the same calls, which makes the real file the reference for
        // positions, overwriting and gaps alike.
        for (std::FILE* out : { memory.Stream(), file }) {
            for (std::size_t at = 0; at < data.size(); at += piece)
                ASSERT_EQ(std::fwrite(data.data() + at, 1, std::min(piece, data.size() - at), out),
                          std::min(piece, data.size() - at));
            EXPECT_EQ(std::ftell(out), static_cast<long>(data.size()));
            ASSERT_EQ(std::fseek(out, 5, SEEK_SET), 0);
            std::fputs("over", out);
            // Writing 100 bytes past the end leaves a gap that a file fills with zeros, and the
            // memory file has to do the same. The final size is 3145745 + 100 + 11 = 3145856
            // bytes.
            ASSERT_EQ(std::fseek(out, 100, SEEK_END), 0);
            std::fputs("after a gap", out);
            // Seeking before the start has to fail, as it does for a file. No write follows, so
            // the contents compared below are not affected.
            EXPECT_NE(std::fseek(out, -1, SEEK_SET), 0);
        }
        ASSERT_EQ(std::fclose(file), 0);
        // Finish comes before Data and Size are read, since bytes may still sit in the stream's
        // buffer until then.
        ASSERT_TRUE(memory.Finish());
        EXPECT_EQ(std::vector<std::uint8_t>(memory.Data(), memory.Data() + memory.Size()), ReadBytes(path));
    }
    std::remove(path.c_str());
    GvMemoryFile empty;
    ASSERT_TRUE(empty.Finish());
    EXPECT_EQ(empty.Size(), 0u);
}

// --- The packer ------------------------------------------------------------------

std::vector<std::uint8_t> Pack(const std::vector<std::uint8_t>& data)
{
    std::size_t n = 0;
    std::uint8_t* out = RunLengthPack(data.data(), data.size(), &n);
    std::vector<std::uint8_t> stream(out, out + n);
    // The packer returns memory from the library's allocator. The bytes are copied into the vector
    // first, then the buffer is released.
    CGvLibBase::Free(out);
    return stream;
}

// In a packet's first byte the low seven bits are a count. With the high bit set, the next byte is
// repeated that often; with it clear, that many literal bytes follow; 0x00 ends the stream. A
// count stops at 127, so 200 equal bytes become runs of 127 and 73: 0xFF and 0xC9.
TEST(RunLength, PacketsAsDefined)
{
    const std::uint8_t v = 0x5A;
    struct Case {
        std::vector<std::uint8_t> data, stream;
    } cases[] = {
        { std::vector<std::uint8_t>(200, v), { 0xFF, v, 0xC9, v, 0x00 } },
        { { 'A', 'B', 'C', 'C', 'C' }, { 0x02, 'A', 'B', 0x83, 'C', 0x00 } },
        { { 'A', 'B', 'C', 'C' }, { 0x04, 'A', 'B', 'C', 'C', 0x00 } },  // two equal bytes stay literal
        { { 'C', 'C', 'C' }, { 0x83, 'C', 0x00 } },
        { {}, { 0x00 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pack(c.data), c.stream);
        std::vector<std::uint8_t> back(c.data.size());
        EXPECT_TRUE(RunLengthUnpack(c.stream.data(), c.stream.size(), back.data(), back.size()));
        EXPECT_EQ(back, c.data);
    }
}

TEST(RunLength, LongLiteralsRoundTripAtEveryGrowthBoundary)
{
    // No three equal bytes in a row: all literals of 127; around 5080 bytes the
    // last literal ends exactly where the buffer would have been full.
    for (std::size_t n : { 127u, 128u, 5079u, 5080u, 5081u, 13u * 127u * 3u, 100000u }) {
        std::vector<std::uint8_t> data(n);
        // Neighbouring bytes differ by 7 or 8 modulo 256, so no run can form and the packer has
        // nothing but literals to write.
        for (std::size_t i = 0; i < n; ++i)
            data[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
        std::vector<std::uint8_t> stream = Pack(data);
        // The stream holds the data, one count byte for each started group of 127, and the end
        // marker. For n = 128 that is 128 + 2 + 1 = 131, and for n = 5080, exactly 40 full groups,
        // it is 5121.
        EXPECT_EQ(stream.size(), n + (n + 126) / 127 + 1) << n;
        std::vector<std::uint8_t> back(n);
        EXPECT_TRUE(RunLengthUnpack(stream.data(), stream.size(), back.data(), n)) << n;
        EXPECT_EQ(back, data) << n;
    }
}

// Pieces of any size read what the whole unpack gives, across packet ends.
TEST(RunLength, ReaderGivesTheStreamInPieces)
{
    std::vector<std::uint8_t> data(5000);
    // Mixes both packet kinds: the first 300 of every 700 bytes repeat a value for up to 97
    // positions, and the rest change at each step. Pieces therefore end inside runs as well as
    // inside literals.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i % 700 < 300 ? i / 97 : i * 13);
    const std::vector<std::uint8_t> stream = Pack(data);
    for (const std::size_t piece : { 1u, 2u, 127u, 128u, 1000u, 5000u }) {
        RunLengthReader reader(stream.data(), stream.size());
        std::vector<std::uint8_t> back(data.size());
        for (std::size_t at = 0; at < back.size(); at += piece)
            ASSERT_TRUE(reader.Read(back.data() + at, std::min(piece, back.size() - at))) << piece;
        // The end is reached once the last byte has been handed out; no further read is needed to
        // get past the end marker.
        EXPECT_TRUE(reader.AtEnd()) << piece;
        EXPECT_EQ(back, data) << piece;
    }
    // Asking for more than the stream holds fails, and nothing follows.
    RunLengthReader reader(stream.data(), stream.size());
    std::vector<std::uint8_t> more(data.size() + 1);
    EXPECT_FALSE(reader.Read(more.data(), more.size()));
    // A read that fails must not look like a proper end, so a caller that checks only AtEnd still
    // notices the failure.
    EXPECT_FALSE(reader.AtEnd());
    RunLengthReader shortOne(stream.data(), stream.size());
    ASSERT_TRUE(shortOne.Read(more.data(), data.size() - 1));
    EXPECT_FALSE(shortOne.AtEnd());  // a byte is still owed
}

// The vector loops against the plain ones on every width up to a few vectors,
// with a guard byte after each row.
TEST(AlphaRows, VectorLoopsAreThePlainOnes)
{
    // Starting at 0 covers the empty row, and running through consecutive widths covers the
    // leftover pixels that do not fill a vector.
    for (std::size_t width = 0; width <= 70; ++width) {
        SCOPED_TRACE(width);
        std::vector<std::uint8_t> pixels(4 * width + 1), mask(width + 1);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>(i * 37 + width);
        for (std::size_t i = 0; i < mask.size(); ++i)
            mask[i] = static_cast<std::uint8_t>(255 - i * 11);
        // Both outputs start with the same filler and have one byte more than the row. A vector
        // loop that stores beyond the width changes that byte and no longer equals the plain
        // result.
        std::vector<std::uint8_t> taken(mask.size(), 0xA5), takenPlain(mask.size(), 0xA5);
        GvTakeAlphaRow(pixels.data(), taken.data(), width);
        GvTakeAlphaRowPlain(pixels.data(), takenPlain.data(), width);
        EXPECT_EQ(taken, takenPlain);
        // Both copies start with the colours already in place, so the comparison also shows a
        // vector loop that changes colour bytes while it writes the alpha.
        std::vector<std::uint8_t> put = pixels, putPlain = pixels;
        GvPutAlphaRow(put.data(), mask.data(), width);
        GvPutAlphaRowPlain(putPlain.data(), mask.data(), width);
        EXPECT_EQ(put, putPlain);
    }
}

TEST(RunLength, DamagedStreamsAreRefused)
{
    // The output holds four bytes, and the streams are damaged relative to that size. 0x84, 1
    // fills it exactly but is still refused, because the end marker is missing. 0x85 asks for five
    // bytes, one too many, and 0x83 delivers only three. Unpacking succeeds only if the output is
    // filled exactly and the stream ends properly.
    std::vector<std::uint8_t> out(4);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> stream;
    } cases[] = {
        { "no end marker", { 0x84, 1 } },
        { "run past the output", { 0x85, 1, 0 } },
        { "literal past the stream", { 0x04, 1, 2 } },
        { "literal past the output", { 0x05, 1, 2, 3, 4, 5, 0 } },
        { "ends short", { 0x83, 1, 0x80 } },
        { "run without its byte", { 0x84 } },
    };
    for (const Case& c : cases)
        EXPECT_FALSE(RunLengthUnpack(c.stream.data(), c.stream.size(), out.data(), out.size())) << c.name;
}

}  // namespace
