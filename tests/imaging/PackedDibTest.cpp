/*
 * Tests the rules for a packed bitmap: one block holding a 40-byte header, colour masks where the
 * format has them, a palette and then rows padded to four bytes. The validation tests build a good
 * block in a byte vector, damage its header or length and check which error ValidatePackedDib
 * names. The others check the layout arithmetic, the blocks made by AllocPackedDib, and an image
 * that is handed a block it must refuse.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ImagingTestSupport.h"
#include "imaging/GvDib24.h"
#include "imaging/PackedDib.h"

namespace {
// A well-formed 4 x 3 block of the given depth, as a byte vector (not a library block).
std::vector<BYTE> MakeBlock(int bits, int width = 4, int height = 3, DWORD compression = BI_RGB)
{
    BITMAPINFOHEADER h {};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bits);
    h.biCompression = compression;
    const int colours = bits <= 8 ? 1 << bits : 0;
    // Rounds a row up to whole 32-bit units: 4 pixels of 24 bits are 96 bits, (96 + 31) / 32 = 3
    // units, 12 bytes. With three rows and the header, the default 24-bit block has 40 + 36 = 76
    // bytes.
    const int stride = (width * bits + 31) / 32 * 4;
    const int masks = compression == BI_BITFIELDS ? 12 : 0;
    std::vector<BYTE> block(40 + masks + 4 * colours + stride * (height < 0 ? -height : height));
    std::memcpy(block.data(), &h, 40);
    return block;
}

// The reference points into the vector's storage, so it must not be kept across a resize.
BITMAPINFOHEADER& Header(std::vector<BYTE>& block)
{
    return *reinterpret_cast<BITMAPINFOHEADER*>(block.data());
}
}  // namespace

TEST(PackedDib, LayoutRules)
{
    BITMAPINFOHEADER h {};
    h.biBitCount = 8;
    // A biClrUsed of 0 means the full palette of the depth: 256 entries for 8 bits, 2 for 1 bit
    // and none for 24.
    EXPECT_EQ(PackedDibColourCount(&h), 256);
    h.biClrUsed = 16;
    EXPECT_EQ(PackedDibColourCount(&h), 16);
    h.biClrUsed = 0;
    h.biBitCount = 24;
    EXPECT_EQ(PackedDibColourCount(&h), 0);
    h.biBitCount = 1;
    EXPECT_EQ(PackedDibColourCount(&h), 2);
    EXPECT_EQ(PackedDibStride(1, 24), 4);
    EXPECT_EQ(PackedDibStride(3, 24), 12);
    EXPECT_EQ(PackedDibStride(5, 4), 4);
    EXPECT_EQ(PackedDibStride(33, 1), 8);
    EXPECT_EQ(PackedDibStride(3, 8), 4);
    // 2^30 pixels of 32 bits need 2^32 bytes a row, more than a 32-bit int holds, so -1 marks the
    // overflow.
    EXPECT_EQ(PackedDibStride(0x40000000, 32), -1);
}

TEST(PackedDib, WellFormedBlocksPass)
{
    for (int bits : { 1, 4, 8, 16, 24, 32 }) {
        auto block = MakeBlock(bits);
        EXPECT_EQ(ValidatePackedDib(block.data(), block.size()), PackedDibCheck::Ok) << bits;
        EXPECT_EQ(PackedDibByteSize(reinterpret_cast<PackedDib*>(block.data())), block.size()) << bits;
    }
    auto topDown = MakeBlock(24, 4, -3);
    EXPECT_EQ(ValidatePackedDib(topDown.data(), topDown.size()), PackedDibCheck::Ok);
    auto fields = MakeBlock(16, 4, 3, BI_BITFIELDS);
    EXPECT_EQ(ValidatePackedDib(fields.data(), fields.size()), PackedDibCheck::Ok);
}

TEST(PackedDib, MalformedHeadersAreRefused)
{
    struct Case {
        const char* what;
        void (*damage)(std::vector<BYTE>&);
        PackedDibCheck expected;
    };
    const Case cases[] = {
        { "short block", [](std::vector<BYTE>& b) { b.resize(39); }, PackedDibCheck::TooSmall },
        { "header of 108 bytes", [](std::vector<BYTE>& b) { Header(b).biSize = 108; }, PackedDibCheck::HeaderSize },
        { "zero width", [](std::vector<BYTE>& b) { Header(b).biWidth = 0; }, PackedDibCheck::Width },
        { "negative width", [](std::vector<BYTE>& b) { Header(b).biWidth = -4; }, PackedDibCheck::Width },
        { "huge width", [](std::vector<BYTE>& b) { Header(b).biWidth = 400000; }, PackedDibCheck::Width },
        { "zero height", [](std::vector<BYTE>& b) { Header(b).biHeight = 0; }, PackedDibCheck::Height },
        { "most negative height", [](std::vector<BYTE>& b) { Header(b).biHeight = INT32_MIN; }, PackedDibCheck::Height },
        { "two planes", [](std::vector<BYTE>& b) { Header(b).biPlanes = 2; }, PackedDibCheck::Planes },
        { "12 bits", [](std::vector<BYTE>& b) { Header(b).biBitCount = 12; }, PackedDibCheck::BitCount },
        { "RLE8 on 24 bits", [](std::vector<BYTE>& b) { Header(b).biCompression = BI_RLE8; }, PackedDibCheck::Compression },
        { "JPEG inside", [](std::vector<BYTE>& b) { Header(b).biCompression = 4; }, PackedDibCheck::Compression },
        { "palette of 300", [](std::vector<BYTE>& b) { Header(b).biClrUsed = 300; }, PackedDibCheck::ColourCount },
        { "taller than the block", [](std::vector<BYTE>& b) { Header(b).biHeight = 6; }, PackedDibCheck::Truncated },
        { "one byte short", [](std::vector<BYTE>& b) { b.pop_back(); }, PackedDibCheck::Truncated },
        { "size beyond 2 GB", [](std::vector<BYTE>& b) { Header(b).biWidth = 32767; Header(b).biHeight = 32767; },
          PackedDibCheck::SizeOverflow },
    };
    for (const Case& c : cases) {
        // A fresh block for each case keeps the damage apart. With height 6 it would need 40 + 72
        // = 112 bytes but has 76. At 32767 x 32767 each row takes 98304 bytes, over 3.2 billion in
        // all, and the overflow must be named although the block is also too short.
        auto block = MakeBlock(24);
        c.damage(block);
        EXPECT_EQ(ValidatePackedDib(block.data(), block.size()), c.expected) << c.what;
    }
    // Palettes larger than the depth allows.
    auto eight = MakeBlock(8);
    Header(eight).biClrUsed = 257;
    EXPECT_EQ(ValidatePackedDib(eight.data(), eight.size()), PackedDibCheck::ColourCount);
    auto one = MakeBlock(1);
    Header(one).biClrUsed = 3;
    EXPECT_EQ(ValidatePackedDib(one.data(), one.size()), PackedDibCheck::ColourCount);
    // Run-length data must say how long it is, and fit.
    auto rle = MakeBlock(8, 4, 3, BI_RLE8);
    // Six bytes of run data stand where three plain rows would take 12, so the length does not
    // follow from the picture's size and has to come from biSizeImage: 0 fails, 6 fits, 7 goes
    // past the end.
    rle.resize(40 + 1024 + 6);
    EXPECT_EQ(ValidatePackedDib(rle.data(), rle.size()), PackedDibCheck::Truncated);
    Header(rle).biSizeImage = 6;
    EXPECT_EQ(ValidatePackedDib(rle.data(), rle.size()), PackedDibCheck::Ok);
    Header(rle).biSizeImage = 7;
    EXPECT_EQ(ValidatePackedDib(rle.data(), rle.size()), PackedDibCheck::Truncated);
    Header(rle).biSizeImage = 6;
    Header(rle).biHeight = -3;  // run-length pictures are bottom-up
    EXPECT_EQ(ValidatePackedDib(rle.data(), rle.size()), PackedDibCheck::Compression);
}

TEST(PackedDib, ImagesRefuseBlocksThatAreNoPicture)
{
    ReportRecorder reports;
    CGvDib24 image;
    const int blocks = CGvLibBase::GetBlockCount();
    auto* block = static_cast<PackedDib*>(CGvLibBase::Alloc(44, 1));
    block->biSize = 40;
    block->biWidth = 1;
    block->biHeight = 1;
    block->biPlanes = 1;
    block->biBitCount = 7;
    // The depth of 7 bits is what makes this header wrong. The test must not touch or free the
    // block after this call.
    EXPECT_FALSE(image.Attach(block, 1));
    EXPECT_EQ(image.GetBitmapInfo(), nullptr);
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetPixel(0, 0), 0u);
    EXPECT_FALSE(image.SetPixel(0, 0, 1));
    EXPECT_EQ(CGvLibBase::GetBlockCount(), blocks);  // the refused block was freed
    EXPECT_TRUE(reports.calls.empty());
}

TEST(PackedDib, AllocMakesAHeaderAndPalette)
{
    PackedDib* dib = AllocPackedDib(3, 2, 8);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->biClrUsed, 256u);
    // Three 8-bit pixels pad to a row of 4 bytes, and two rows make 8. The palette of 256 entries
    // takes 1024 bytes, so the pixels start at byte 1064.
    EXPECT_EQ(dib->biSizeImage, 8u);
    EXPECT_EQ(CGvLibBase::BlockSize(dib) >= 40 + 1024 + 8, true);
    EXPECT_EQ(PackedDibBits(dib) - reinterpret_cast<BYTE*>(dib), 40 + 1024);
    EXPECT_EQ(ValidatePackedDib(dib, 40 + 1024 + 8), PackedDibCheck::Ok);
    CGvLibBase::Free(dib);
    EXPECT_EQ(AllocPackedDib(0, 2, 24), nullptr);
    EXPECT_EQ(AllocPackedDib(2, 2, 12), nullptr);
    EXPECT_EQ(AllocPackedDib(2, 2, 4, 17), nullptr);
}
