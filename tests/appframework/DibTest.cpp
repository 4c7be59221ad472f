/*
 * Checks how 24-bit pictures are sized, loaded, copied, drawn and handed over. Most tests start
 * from a gradient whose colours encode each pixel's position, so a shifted, flipped or wrongly
 * clipped copy shows up as a wrong value. For the loading tests the gradient is encoded as a BMP
 * in memory, sometimes patched at fixed header offsets, written to the temporary folder and read
 * back through CDibImage. PixelAt and GradientAt both count rows from the top and give blue,
 * green, red, so their results compare directly.
 */
#include <QImage>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

#include "FrameworkTestSupport.h"
#include "app/DibImage.h"
#include "app/layouts/PictureArt.h"
#include "platform/gdi/DC.h"
#include "tests/imagefiles/SzddEncoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A 24-bit picture whose pixel (x, y from the top) is (x, y, x + y).
QImage Gradient(int w, int h)
{
    // The channels wrap at 256, so column 299 has a red value of 43.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x + y) & 0xFF));
    return image;
}

// Blue, green, red of pixel (x, y from the top) of a 24-bit picture.
std::array<int, 3> PixelAt(const CDibImage& picture, int x, int y)
{
    // Rows are stored bottom first: in a picture 11 rows high, y = 0 is stored row 10.
    const BYTE* p = picture.GetBits() + static_cast<size_t>(picture.GetHeight() - 1 - y) * picture.GetRowStride() + 3 * x;
    return { p[0], p[1], p[2] };
}

std::array<int, 3> GradientAt(int x, int y)
{
    return { (x + y) & 0xFF, y & 0xFF, x & 0xFF };
}

// Replaces an older file of the same name. The stream closes on return, so the caller can load the
// path at once.
std::string WriteFile(const std::string& name, const Bytes& bytes)
{
    const std::string path = std::string(::testing::TempDir()) + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Writes the lowest byte first, as BMP headers need, whatever the machine's own order: 200 becomes
// C8 00 00 00. The caller must leave room for four bytes at the offset.
void Put32(Bytes& b, size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

class DibPicture : public ::testing::Test {
protected:
    void SetUp() override { framework_test::EnsureApp(); }
};

TEST_F(DibPicture, StrideAndBlockSizes)
{
    // Rows are padded to a multiple of 4 bytes: 10 pixels need 30 bytes and take 32, while 4
    // pixels need exactly 12.
    EXPECT_EQ(CDibBuffer::GetStride(10, 24), 32);
    EXPECT_EQ(CDibBuffer::GetPixelBytes(10, 2, 24), 64);
    EXPECT_EQ(CDibBuffer::GetBlockSize(10, 2, 24), 40 + 64);
    EXPECT_EQ(CDibBuffer::GetStride(1, 24), 4);
    EXPECT_EQ(CDibBuffer::GetStride(4, 24), 12);

    CDibBuffer buffer;
    ASSERT_TRUE(buffer.Allocate(10, 2, 24));
    EXPECT_EQ(buffer.GetRowStride(), 32);
    const BITMAPINFOHEADER* h = buffer.GetPackedDib();
    EXPECT_EQ(h->biSize, 40u);
    EXPECT_EQ(h->biPlanes, 1);
    EXPECT_EQ(h->biBitCount, 24);
    // The pixels follow the 40-byte header directly, with no colour table between.
    EXPECT_EQ(buffer.GetBits(), reinterpret_cast<BYTE*>(buffer.GetPackedDib()) + 40);
    // Index 63 is the last byte of the two 32-byte rows.
    EXPECT_EQ(buffer.GetBits()[63], 0);  // zeroed

    // The buffer held a 10 x 2 picture until now, so a refused size must also drop the old block.
    EXPECT_FALSE(buffer.Allocate(0, 5, 24));
    EXPECT_TRUE(buffer.IsEmpty());
    // This would take 300000 bytes a row and 30 billion in all, more than 32 bits can count.
    EXPECT_FALSE(buffer.Allocate(100000, 100000, 24));
}

TEST_F(DibPicture, LoadsPlainAndCompressedFilesAlike)
{
    const Bytes bmp = picture_art::EncodeBmp24(Gradient(37, 11));
    const std::string plain = WriteFile("dib_plain.dat", bmp);
    const std::string packed = WriteFile("dib_packed.dat", testing_szdd::Encode(bmp));

    CDibImage a, b;
    ASSERT_TRUE(a.Load(plain));
    ASSERT_TRUE(b.Load(packed));
    ASSERT_EQ(a.GetWidth(), 37);
    ASSERT_EQ(a.GetHeight(), 11);
    ASSERT_EQ(b.GetWidth(), 37);
    // Compares header, pixels and row padding at once: 40 + 11 rows of 112 bytes.
    EXPECT_EQ(std::memcmp(a.GetPackedDib(), b.GetPackedDib(), CDibBuffer::GetBlockSize(37, 11, 24)), 0);
    EXPECT_EQ(PixelAt(a, 0, 0), GradientAt(0, 0));
    EXPECT_EQ(PixelAt(a, 36, 10), GradientAt(36, 10));
}

TEST_F(DibPicture, FilesThatAreNotUsablePictures)
{
    const Bytes bmp = picture_art::EncodeBmp24(Gradient(8, 8));
    CDibImage picture;

    // Not a file at all, not "BM".
    EXPECT_FALSE(picture.Load(std::string(::testing::TempDir()) + "no-such-picture.dat"));
    Bytes wrongMagic = bmp;
    wrongMagic[0] = 'X';
    EXPECT_FALSE(picture.Load(WriteFile("dib_magic.dat", wrongMagic)));
    // Twenty bytes hold the 14-byte file header and only 6 bytes of the 40-byte information
    // header.
    EXPECT_FALSE(picture.Load(WriteFile("dib_short.dat", Bytes(bmp.begin(), bmp.begin() + 20))));

    // A 256-colour file is accepted and leaves the picture empty.
    Bytes eight = bmp;
    // Offset 28 is the low byte of the bit count, 14 bytes into the information header.
    eight[28] = 8;
    EXPECT_TRUE(picture.Load(WriteFile("dib_8bit.dat", eight)));
    EXPECT_TRUE(picture.IsEmpty());

    // Damaged dimensions never size a block.
    for (std::uint32_t width : { 0u, 0x7FFFFFFFu, 0x80000000u }) {
        Bytes bad = bmp;
        // The width sits at offset 18, after the 14-byte file header and the 4-byte size field.
        Put32(bad, 18, width);
        EXPECT_FALSE(picture.Load(WriteFile("dib_width.dat", bad))) << width;
        EXPECT_TRUE(picture.IsEmpty());
    }
}

TEST_F(DibPicture, ShortFileLeavesTheRestBlack)
{
    const Bytes bmp = picture_art::EncodeBmp24(Gradient(8, 8));
    const size_t stride = 24;
    // Only the two bottom rows are in the file.
    CDibImage picture;
    // Keeps the 54 header bytes and two rows of 24. Bottom rows come first in the file, so these
    // are y = 7 and y = 6; loading still succeeds.
    ASSERT_TRUE(picture.Load(WriteFile("dib_cut.dat", Bytes(bmp.begin(), bmp.begin() + 54 + 2 * stride))));
    ASSERT_EQ(picture.GetHeight(), 8);
    EXPECT_EQ(PixelAt(picture, 3, 7), GradientAt(3, 7));
    EXPECT_EQ(PixelAt(picture, 3, 6), GradientAt(3, 6));
    EXPECT_EQ(PixelAt(picture, 3, 5), (std::array<int, 3> { 0, 0, 0 }));
    EXPECT_EQ(PixelAt(picture, 3, 0), (std::array<int, 3> { 0, 0, 0 }));
}

TEST_F(DibPicture, PixelsAreReadRightAfterTheHeaderWhateverTheOffset)
{
    Bytes bmp = picture_art::EncodeBmp24(Gradient(4, 3));
    // Offset 10 holds the distance to the pixels. The whole file is just 90 bytes long, so
    // following the claimed 200 would find nothing.
    Put32(bmp, 10, 200);  // the header claims a gap; the data pictures never have one
    CDibImage picture;
    ASSERT_TRUE(picture.Load(WriteFile("dib_gap.dat", bmp)));
    EXPECT_EQ(PixelAt(picture, 2, 1), GradientAt(2, 1));
}

TEST_F(DibPicture, TopDownFileIsStoredBottomUp)
{
    Bytes bmp = picture_art::EncodeBmp24(Gradient(5, 4));
    // Reverse the rows and mark the height negative.
    const size_t stride = 16;
    Bytes flipped = bmp;
    for (size_t r = 0; r < 4; ++r)
        std::memcpy(&flipped[54 + r * stride], &bmp[54 + (3 - r) * stride], stride);
    // The height is at offset 22; a negative one means the rows run from the top down.
    Put32(flipped, 22, static_cast<std::uint32_t>(-4));
    CDibImage picture;
    ASSERT_TRUE(picture.Load(WriteFile("dib_topdown.dat", flipped)));
    // The loaded height is positive again, and PixelAt's bottom-up arithmetic works unchanged.
    EXPECT_EQ(picture.GetHeight(), 4);
    EXPECT_EQ(PixelAt(picture, 1, 0), GradientAt(1, 0));
    EXPECT_EQ(PixelAt(picture, 4, 3), GradientAt(4, 3));
}

TEST_F(DibPicture, PasteClipsAgainstTheTarget)
{
    CDibImage source;
    ASSERT_TRUE(source.CopyFromQImage(Gradient(20, 20)));
    CDibImage target(10, 10);
    // A negative position cuts off the source's left and top, so target (0, 0) receives source (5,
    // 5).
    target.Paste(source.GetPackedDib(), POINT { -5, -5 });
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(PixelAt(target, x, y), GradientAt(x + 5, y + 5)) << x << "," << y;

    CDibImage corner(10, 10);
    corner.Fill(0x0000FF);
    // Only 3 columns and 2 rows fit, so the last target pixel, (9, 9), receives source (2, 1).
    corner.Paste(source.GetPackedDib(), POINT { 7, 8 });
    EXPECT_EQ(PixelAt(corner, 7, 8), GradientAt(0, 0));
    EXPECT_EQ(PixelAt(corner, 9, 9), GradientAt(2, 1));
    EXPECT_EQ(PixelAt(corner, 6, 8), (std::array<int, 3> { 0xFF, 0, 0 }));  // byte 0 of the fill value
}

TEST_F(DibPicture, CopyFromRectFillsOnlyWhatBothPicturesHold)
{
    CDibImage source;
    ASSERT_TRUE(source.CopyFromQImage(Gradient(300, 40)));
    CDibImage half(50, 26);
    // The rectangle is given as left, top, width and height. It is 100 wide but the target only
    // 50, so copying stops at source column 149.
    half.CopyFromRect(source.GetPackedDib(), MakeRect(100, 10, 100, 26));
    EXPECT_EQ(PixelAt(half, 0, 0), GradientAt(100, 10));
    EXPECT_EQ(PixelAt(half, 49, 25), GradientAt(149, 35));

    // A rectangle reaching outside a small (damaged) picture: the outside stays black.
    CDibImage small;
    ASSERT_TRUE(small.CopyFromQImage(Gradient(30, 20)));
    CDibImage cut(40, 30);
    // From (10, 5) the 30 x 20 source has just 20 columns and 15 rows left, which makes (19, 14)
    // the last pixel filled.
    cut.CopyFromRect(small.GetPackedDib(), MakeRect(10, 5, 40, 30));
    EXPECT_EQ(PixelAt(cut, 0, 0), GradientAt(10, 5));
    EXPECT_EQ(PixelAt(cut, 19, 14), GradientAt(29, 19));
    EXPECT_EQ(PixelAt(cut, 20, 0), (std::array<int, 3> { 0, 0, 0 }));
    EXPECT_EQ(PixelAt(cut, 0, 15), (std::array<int, 3> { 0, 0, 0 }));
    CDibImage negative(10, 10);
    // The part left of and above the source is skipped, not shifted: source (0, 0) lands on (5,
    // 5).
    negative.CopyFromRect(small.GetPackedDib(), MakeRect(-5, -5, 10, 10));
    EXPECT_EQ(PixelAt(negative, 5, 5), GradientAt(0, 0));
    EXPECT_EQ(PixelAt(negative, 4, 4), (std::array<int, 3> { 0, 0, 0 }));

    // Nothing to copy from or into an empty picture.
    CDibImage empty;
    // Copying does not allocate, so an empty target stays empty.
    empty.CopyFromRect(source.GetPackedDib(), MakeRect(0, 0, 5, 5));
    EXPECT_TRUE(empty.IsEmpty());
    // A null source has only to be tolerated; nothing is checked afterwards.
    cut.CopyFromRect(nullptr, MakeRect(0, 0, 5, 5));
}

TEST_F(DibPicture, DrawsAtItsPlaceInItsOwnSize)
{
    CDibImage picture;
    ASSERT_TRUE(picture.CopyFromQImage(Gradient(6, 4)));
    QImage canvas(20, 20, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // The inner block ends the device context before the canvas is read.
        CDC dc(&canvas);
        picture.Draw(&dc, 3, 5);
    }
    EXPECT_EQ(canvas.pixel(3, 5), qRgb(0, 0, 0));
    // Canvas (8, 8) is the picture's last pixel, (5, 3), whose blue is 5 + 3 = 8. The white
    // neighbours below show that nothing was stretched.
    EXPECT_EQ(canvas.pixel(8, 8), qRgb(5, 3, 8));
    EXPECT_EQ(canvas.pixel(9, 8), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(8, 9), qRgb(255, 255, 255));
}

TEST_F(DibPicture, AttachAndDetachHandOverTheBlock)
{
    CDibImage a(3, 3);
    a.Fill(0x123456);
    // After this the block belongs to the caller, and a second Detach has nothing to give.
    PackedDib* block = a.Detach();
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.Detach(), nullptr);
    CDibImage b;
    // The picture takes the block over, so the test does not free it itself.
    b.Attach(block);
    EXPECT_EQ(b.GetWidth(), 3);
    // The fill value's lowest byte is stored first, as blue.
    EXPECT_EQ(PixelAt(b, 2, 2), (std::array<int, 3> { 0x56, 0x34, 0x12 }));
}

}  // namespace
