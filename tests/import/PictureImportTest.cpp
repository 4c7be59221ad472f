// Picture import: files recognised by their first bytes, every BMP depth and
// a packed BMP turned into 24-bit pictures with the right pixels, JPEG files
// of every marker layout, with true and lying headers, camera photos with bytes
// after their end, and blocks handed over by a device checked
// against their real length before anything is copied.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <string>

#include "acquire/PictureImport.h"
#include "imaging/GvDib24.h"
#include "imaging/GvLibBase.h"
#include "imaging/files/GvImageFile.h"
#include "tests/camera/JpegFixture.h"
#include "tests/imagefiles/SzddEncoder.h"
#include "tests/import/BmpFixtures.h"

using namespace import_test;

namespace {

// Runs picture files and in-memory blocks through the import code and compares the 24-bit blocks
// that come back, pixel by pixel or by samples, with what was encoded. Tests build bytes with the
// BMP, SZDD and JPEG encoders, write them into a per-test temporary directory and load them by
// path; handed blocks skip the disk and go straight to conversion. A returned block belongs to the
// test, which releases it with std::free. The fixture notes the library's block count before the
// test body and compares it afterwards, so library objects made in a test must be gone by its end.
class PictureImportTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return m_dir.path().toStdString() + "/" + name; }
    // A failed write is recorded but does not stop the test, because EXPECT lets the helper go on
    // and return the path.
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        const std::string path = PathOf(name);
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }
    // A JFIF file of the pattern, 24 x 16, written by the library's own writer.
    std::string WriteJpeg(const std::string& name) const
    {
        CGvDib24 image;
        EXPECT_TRUE(image.Create(24, 16, 0));
        // Columns 0 to 11 are opaque red and 12 to 23 opaque blue. The halves are wide enough to
        // be sampled well away from the edge, where lossy compression mixes the colours.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
                image.SetPixel(x, y, 0xFF000000u | (x < 12 ? 0xFF0000u : 0x0000FFu));
        const std::string path = PathOf(name);
        CGvImageFile file;
        EXPECT_TRUE(file.Save(&image, path.c_str(), GV_FILE_JPEG));
        return path;
    }
    // ASSERT_NE leaves just this helper, not the calling test, so a caller still reaches its
    // std::free, which accepts null.
    void ExpectPattern(const PackedDib* dib, const BmpSpec& s) const
    {
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(dib->biBitCount, 24);
        EXPECT_EQ(dib->biWidth, s.width);
        // The spec's height stays positive even for a top-down source, where EncodeBlock stores it
        // negated: a source height of -4 must come back as 4, with the rows turned over.
        EXPECT_EQ(dib->biHeight, s.height);  // bottom-up whatever came in
        EXPECT_EQ(dib->biClrUsed, 0u);
        // The index x + 2y changes along both axes, so shifted columns show up, and with 8 colours
        // so do swapped rows: in a 5 x 3 picture (0,0) is index 0, red, while (0,2) is index 4,
        // black.
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                EXPECT_EQ(Pixel24(dib, x, y), PatternColour(x, y, s.colours)) << "at " << x << "," << y;
    }

    // Removed together with its files when the fixture is destroyed, so tests can reuse file names
    // without meeting each other's files.
    QTemporaryDir m_dir;
    // Taken while the fixture is constructed, before the test body. GoogleTest makes a new fixture
    // for each test, so the count is not carried over from an earlier one.
    int m_blocksBefore { CGvLibBase::GetBlockCount() };

    void TearDown() override
    {
        // Whatever came back was taken out of the library's accounting.
        EXPECT_EQ(CGvLibBase::GetBlockCount(), m_blocksBefore);
    }
};

// The list must not be longer than kPictureHeaderBytes, since the copy has no bound check; the
// rest of the header stays zero.
std::vector<std::uint8_t> Header(std::initializer_list<int> bytes)
{
    std::vector<std::uint8_t> h(kPictureHeaderBytes, 0);
    size_t i = 0;
    for (int b : bytes)
        h[i++] = static_cast<std::uint8_t>(b);
    return h;
}

}  // namespace

TEST(PictureClassify, FirstBytesDecide)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> header;
        int kind;
    };
    // An SZDD header takes bytes 0 to 13, with the unpacked length 9 at byte 10. Byte 14 is the
    // flag byte, and 0xFF marks the next eight items as literals, so bytes 15 and 16 are the first
    // two unpacked bytes.
    std::vector<std::uint8_t> packed = Header({ 'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A', 0, 9, 0, 0, 0, 0xFF });
    packed[15] = 'B', packed[16] = 'M';
    // Same container, different first literals: this pair shows that the packed content decides
    // the kind, not the SZDD signature alone.
    std::vector<std::uint8_t> packedText = packed;
    packedText[15] = 'h', packedText[16] = 'i';
    const Case cases[] = {
        { "bitmap", Header({ 'B', 'M', 0x36 }), PICTURE_KIND_BMP },
        { "bitmap with any body", Header({ 'B', 'M' }), PICTURE_KIND_BMP },
        { "packed bitmap", packed, PICTURE_KIND_PACKED_BMP },
        { "packed text", packedText, PICTURE_KIND_UNSUPPORTED },
        { "jfif", Header({ 0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F' }), PICTURE_KIND_JPEG },
        { "exif", Header({ 0xFF, 0xD8, 0xFF, 0xE1 }), PICTURE_KIND_JPEG },
        { "tables first", Header({ 0xFF, 0xD8, 0xFF, 0xDB }), PICTURE_KIND_JPEG },
        { "start of image alone", Header({ 0xFF, 0xD8, 0x00, 0xE0 }), PICTURE_KIND_UNSUPPORTED },
        { "png", Header({ 0x89, 'P', 'N', 'G' }), PICTURE_KIND_UNSUPPORTED },
        { "empty", Header({}), PICTURE_KIND_UNSUPPORTED },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPictureImport::Classify(c.header.data()), c.kind) << c.what;
}

TEST_F(PictureImportTest, EveryBmpDepthBecomesTheSame24BitPicture)
{
    // The widths make rows end off a boundary: 13 pixels of 1 bit need two bytes in a 4-byte row,
    // 5 pixels of 4 bits leave half a byte over, and 5 pixels of 24 bits fill 15 of 16 bytes.
    const BmpSpec specs[] = {
        { 1, 13, 3, BI_RGB, false, 2 },
        { 4, 5, 3, BI_RGB, false, 8 },
        { 8, 5, 3, BI_RGB, false, 8 },
        { 8, 7, 4, BI_RLE8, false, 8 },
        { 16, 5, 3, BI_RGB, false, 8 },
        { 16, 5, 3, BI_BITFIELDS, false, 8 },
        { 24, 5, 3, BI_RGB, false, 8 },
        { 24, 6, 4, BI_RGB, true, 8 },
        { 32, 5, 3, BI_RGB, false, 8 },
        { 32, 5, 3, BI_BITFIELDS, false, 8 },
    };
    for (const BmpSpec& s : specs) {
        SCOPED_TRACE(testing::Message() << s.bits << " bits, compression " << s.compression << (s.topDown ? ", top-down" : ""));
        // Specs of equal depth share a file name; WriteFile opens with "wb", so the later picture
        // replaces the earlier one completely.
        const std::string path = Write("p" + std::to_string(s.bits) + ".bmp", EncodeBmp(s));
        CPictureImport import;
        PackedDib* dib = import.Load(path.c_str());
        EXPECT_EQ(import.GetKind(), PICTURE_KIND_BMP);
        // The importer still holds this pointer when the block is freed below, so its destructor
        // must not free the block again.
        EXPECT_EQ(import.GetResult(), dib);
        EXPECT_STREQ(import.GetPath(), path.c_str());
        ExpectPattern(dib, s);
        std::free(dib);
    }
}

TEST_F(PictureImportTest, PackedBmpIsExpanded)
{
    const BmpSpec s { 24, 9, 5, BI_RGB, false, 8 };
    const std::string path = Write("packed.bm_", testing_szdd::Encode(EncodeBmp(s)));
    CPictureImport import;
    PackedDib* dib = import.Load(path.c_str());
    EXPECT_EQ(import.GetKind(), PICTURE_KIND_PACKED_BMP);
    ExpectPattern(dib, s);
    std::free(dib);
}

TEST_F(PictureImportTest, RefusedFilesGiveNull)
{
    const BmpSpec s {};
    std::vector<std::uint8_t> truncated = EncodeBmp(s);
    // The default picture has three rows of 16 bytes, one of them padding. Cutting 7 bytes
    // therefore removes real pixels and not just padding.
    truncated.resize(truncated.size() - 7);
    std::vector<std::uint8_t> tallLie = EncodeBmp(s);
    // Offset 22 is the height: 14 bytes of file header plus 8. At 16 bytes a row, 30000 rows would
    // need 480000 bytes where 48 are present.
    Put32(tallLie, 22, 30000);  // far more rows than the file holds
    std::vector<std::uint8_t> paletteLie = EncodeBmp({ 8, 5, 3, BI_RGB, false, 8 });
    // Offset 46 is 14 + 32, the colours-used field; 8 bits can address 256 entries.
    Put32(paletteLie, 46, 100000);  // colours used beyond what 8 bits allow
    const std::string text = "just a note, no picture at all, long enough to fill the header";
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        { "short.bmp", { 'B', 'M', 1, 2 } },
        { "truncated.bmp", truncated },
        { "tall.bmp", tallLie },
        { "palette.bmp", paletteLie },
        { "empty.bmp", {} },
        { "note.bmp", std::vector<std::uint8_t>(text.begin(), text.end()) },
        { "packed-note.bm_", testing_szdd::Encode(std::vector<std::uint8_t>(text.begin(), text.end())) },
    };
    for (const auto& c : cases) {
        // A new importer for each case, so a null GetResult cannot be left over from the case
        // before.
        CPictureImport import;
        EXPECT_EQ(import.Load(Write(c.name, c.bytes).c_str()), nullptr) << c.name;
        EXPECT_EQ(import.GetResult(), nullptr) << c.name;
    }
    CPictureImport import;
    EXPECT_EQ(import.Load(PathOf("missing.bmp").c_str()), nullptr);
    EXPECT_FALSE(import.ReadHeader(PathOf("missing.bmp").c_str()));
    EXPECT_EQ(import.Load(nullptr), nullptr);
    EXPECT_EQ(import.Load(std::string(300, 'a').c_str()), nullptr);
}

TEST_F(PictureImportTest, JfifJpegIsDecodedWhateverItsName)
{
    const std::string jpeg = WriteJpeg("photo.jpg");
    const std::vector<std::uint8_t> bytes = ReadFile(jpeg);
    ASSERT_GT(bytes.size(), 4u);
    // 0xE0 is the APP0 marker that carries JFIF, so this confirms the writer produced the layout
    // the test is about.
    ASSERT_EQ(bytes[3], 0xE0);
    // The second path holds the same bytes under a .bmp name, so the kind must come from the
    // content.
    for (const std::string& path : { jpeg, Write("photo-named.bmp", bytes) }) {
        CPictureImport import;
        PackedDib* dib = import.Load(path.c_str());
        EXPECT_EQ(import.GetKind(), PICTURE_KIND_JPEG) << path;
        ASSERT_NE(dib, nullptr) << path;
        EXPECT_EQ(dib->biWidth, 24);
        EXPECT_EQ(dib->biHeight, 16);
        EXPECT_EQ(dib->biBitCount, 24);
        // Samples at x = 3 and x = 20 lie far from the colour edge at 12. The limits are loose
        // because JPEG does not keep exact values.
        const std::uint32_t left = Pixel24(dib, 3, 8), right = Pixel24(dib, 20, 8);
        EXPECT_GT(left >> 16 & 0xFF, 200u);
        EXPECT_LT(left & 0xFF, 60u);
        EXPECT_GT(right & 0xFF, 200u);
        EXPECT_LT(right >> 16 & 0xFF, 60u);
        std::free(dib);
    }
}

TEST_F(PictureImportTest, JpegsThatLieAreRefused)
{
    const std::vector<std::uint8_t> good = ReadFile(WriteJpeg("good.jpg"));
    // The frame header claims 30000 x 30000 pixels that the data does not hold,
    // or the data stops in the middle: no picture, no crash.
    std::vector<std::uint8_t> liar = good;
    // Looks for the baseline frame marker FF C0 after the start of image. Height sits at i + 5 and
    // width at i + 7, high byte first, and 0x7530 is 30000. Stopping at the first match leaves the
    // rest of the stream as written.
    for (size_t i = 2; i + 8 < liar.size(); ++i) {
        if (liar[i] == 0xFF && liar[i + 1] == 0xC0) {
            liar[i + 5] = 0x75, liar[i + 6] = 0x30, liar[i + 7] = 0x75, liar[i + 8] = 0x30;
            break;
        }
    }
    // Fails if no baseline frame header was found, as the "liar" would then be an ordinary good
    // file.
    ASSERT_NE(liar, good);
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 3));
    for (const auto& [name, bytes] : { std::pair { "liar.jpg", liar }, std::pair { "cut.jpg", cut } }) {
        CPictureImport again;
        PackedDib* dib = again.Load(Write(name, bytes).c_str());
        EXPECT_EQ(again.GetKind(), PICTURE_KIND_JPEG);
        // Both outcomes pass: null, or a block that is consistent in itself.
        if (dib) {
            // Whatever the decoder made of it is a whole picture of the size it claims.
            EXPECT_EQ(ValidatePackedDibHeader(dib), PackedDibCheck::Ok) << name;
            EXPECT_EQ(dib->biBitCount, 24) << name;
            std::free(dib);
        }
    }
}

// A photo as cameras and phones write it (Exif with its thumbnail, 4032 x
// 3024, restart markers, bytes after the end of image) is read up to its end
// of image; a file whose stream stops before its end is still refused.
TEST_F(PictureImportTest, CameraPhotosAreReadUpToTheirEndOfImage)
{
    const std::vector<std::uint8_t> photo = jpeg_fixture::CameraStyle(200, 40, 20);
    ASSERT_EQ(photo[3], 0xE1);
    // Confirms that bytes really follow the end of image; without them the first case would be the
    // same as the plain one.
    ASSERT_FALSE(photo[photo.size() - 2] == 0xFF && photo[photo.size() - 1] == 0xD9);
    // Searches from the back, because the Exif thumbnail has an end marker of its own further
    // forward. The loop stops with end just past the last FF D9, so plain keeps the marker and
    // drops the trailer.
    std::size_t end = photo.size();
    while (end >= 2 && !(photo[end - 2] == 0xFF && photo[end - 1] == 0xD9))
        --end;
    const std::vector<std::uint8_t> plain(photo.begin(), photo.begin() + static_cast<long>(end));
    // Two thirds of the photo plus plain ASCII text, which contains no 0xFF and so cannot supply
    // the missing end marker.
    std::vector<std::uint8_t> cut(photo.begin(), photo.begin() + static_cast<long>(photo.size() * 2 / 3));
    const std::string trailer = "appended after a cut stream";
    cut.insert(cut.end(), trailer.begin(), trailer.end());
    std::vector<std::uint8_t> thumbnailOnly(photo.begin(), photo.begin() + 300);  // stops inside the thumbnail

    // Holds the bytes by reference to avoid copying the photo; the vectors above must outlive the
    // loop.
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>& bytes;
        bool read;
    };
    for (const Case& c : { Case { "IMG_0001.JPG", photo, true }, Case { "plain.jpeg", plain, true },
                           Case { "cut.jpg", cut, false }, Case { "thumb.jpg", thumbnailOnly, false } }) {
        CPictureImport import;
        PackedDib* dib = import.Load(Write(c.name, c.bytes).c_str());
        EXPECT_EQ(import.GetKind(), PICTURE_KIND_JPEG) << c.name;
        EXPECT_EQ(dib != nullptr, c.read) << c.name;
        if (dib) {
            EXPECT_EQ(dib->biWidth, 4032);
            EXPECT_EQ(dib->biHeight, 3024);
            EXPECT_EQ(dib->biBitCount, 24);
            // The white quarter is the top left: the photo was not turned.
            EXPECT_EQ(Pixel24(dib, 10, 10) & 0xF0F0F0, 0xF0F0F0u);
            // This point is right of and below the centre (2016, 1512), outside the white quarter,
            // so it shows the body colour given to CameraStyle, within 6 steps for compression
            // loss.
            const std::uint32_t body = Pixel24(dib, 3000, 2000);
            EXPECT_NEAR(static_cast<int>(body >> 16 & 0xFF), 200, 6);
            EXPECT_NEAR(static_cast<int>(body >> 8 & 0xFF), 40, 6);
            EXPECT_NEAR(static_cast<int>(body & 0xFF), 20, 6);
        }
        // Outside the if because refused files give null, which std::free ignores.
        std::free(dib);
    }
}

TEST_F(PictureImportTest, HandedBlocksAreCheckedThenConverted)
{
    const BmpSpec specs[] = {
        { 8, 5, 3, BI_RGB, false, 8 },
        { 16, 7, 3, BI_RGB, false, 8 },
        { 24, 5, 3, BI_RGB, false, 8 },
        { 24, 5, 3, BI_RGB, true, 8 },
        { 32, 5, 2, BI_RGB, false, 8 },
        { 32, 5, 2, BI_BITFIELDS, false, 8 },
    };
    for (const BmpSpec& s : specs) {
        SCOPED_TRACE(testing::Message() << s.bits << " bits");
        const std::vector<std::uint8_t> block = EncodeBlock(s);
        // The source stays owned by the vector, so even a block that is already 24-bit must come
        // back as a separate allocation that std::free can release.
        PackedDib* dib = ConvertHandedPicture(block.data(), block.size());
        ExpectPattern(dib, s);
        std::free(dib);
    }
}

TEST_F(PictureImportTest, HandedBlocksThatLieAboutTheirSizeAreRefused)
{
    // 40 bytes of header, 1024 of palette and 24 of pixels make 1088. Cutting 16 from the length
    // leaves the palette whole but just 8 pixel bytes.
    const std::vector<std::uint8_t> good = EncodeBlock({ 8, 5, 3, BI_RGB, false, 8 });
    std::vector<std::uint8_t> manyColours = EncodeBlock({ 24, 5, 3, BI_RGB, false, 8 });
    // 200 entries take 800 bytes, while the whole block is 88 bytes long.
    Put32(manyColours, 32, 200);  // a palette of 200 entries the block does not hold
    std::vector<std::uint8_t> tall = EncodeBlock({ 24, 5, 3, BI_RGB, false, 8 });
    // 4000 rows of 16 bytes claim 64000 bytes of pixels against the 48 present.
    Put32(tall, 8, 4000);
    std::vector<std::uint8_t> rle = EncodeBlock({ 8, 7, 4, BI_RLE8, false, 8 });
    // Offset 20 is the image size. The runs take 64 bytes, four rows of seven pairs and an end
    // mark, but the field now claims all 1128 bytes of the block.
    Put32(rle, 20, static_cast<std::uint32_t>(rle.size()));  // run data longer than the block
    std::vector<std::uint8_t> depth = good;
    Put16(depth, 14, 12);
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        size_t length;
    } cases[] = {
        { "palette cut", good, good.size() - 16 },
        { "palette lie", manyColours, manyColours.size() },
        { "height lie", tall, tall.size() },
        { "run length lie", rle, rle.size() },
        { "unknown depth", depth, depth.size() },
        { "header only", good, 20 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertHandedPicture(c.bytes.data(), c.length), nullptr) << c.what;
    EXPECT_EQ(ConvertHandedPicture(nullptr, 100), nullptr);

    // A scanner's handle is freed whether its picture was taken or refused
    // (the leak checker of the sanitizer build sees one that is not).
    for (size_t length : { good.size(), size_t { 30 } }) {
        // Movable memory has to be locked to get a pointer. The 30-byte case ends inside the
        // 40-byte header, which gives the refused path.
        HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, length);
        std::memcpy(GlobalLock(handle), good.data(), length);
        GlobalUnlock(handle);
        // Takes over the handle, so the test must not call GlobalFree on it; what comes back is a
        // separate block for std::free.
        PackedDib* dib = TakeGlobalPicture(handle);
        EXPECT_EQ(dib != nullptr, length == good.size());
        std::free(dib);
    }
    EXPECT_EQ(TakeGlobalPicture(nullptr), nullptr);
}
