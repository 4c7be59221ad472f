// The template writer: what the loader demands of embedded pictures, the
// sample names, and a sample set whose rows use every format the loader reads
// with thumbnails and previews of the catalogue's sizes.
#include <cstring>

#include "document/TemplateFile.h"
#include "imaging/GvDib24.h"
#include "imaging/files/GvImageFile.h"
#include "tests/cardfiles/CardFilesSupport.h"
#include "tools/temwriter/TemWriter.h"

namespace {

using namespace cardfiles;

// Each refusal starts from a valid encoding made one byte too long, or from bytes that are no
// whole picture. The writer must then refuse such bytes for a slot as well.
TEST(TemWriter, RefusesPicturesTheLoaderWouldNotRead)
{
    EnsureApp();
    CGvDib24 picture;
    picture.Create(9, 7, 0xFF204060u);
    std::vector<std::uint8_t> bmp = EncodePictureFile(&picture, GV_FILE_BMP);
    std::vector<std::uint8_t> jpeg = EncodePictureFile(&picture, GV_FILE_JPEG);
    // Both encodings must pass as they are, or the refusals below would prove nothing about the
    // added byte.
    ASSERT_TRUE(IsLoadablePictureFile(bmp));
    ASSERT_TRUE(IsLoadablePictureFile(jpeg));

    std::vector<std::uint8_t> longBmp = bmp;
    longBmp.push_back(0);  // the size field no longer equals the record
    EXPECT_FALSE(IsLoadablePictureFile(longBmp));
    std::vector<std::uint8_t> longJpeg = jpeg;
    longJpeg.push_back(0);  // no longer ends at FF D9
    EXPECT_FALSE(IsLoadablePictureFile(longJpeg));
    // Six bytes starting with a magic that the sample set does use: the magic alone does not make
    // a picture loadable.
    EXPECT_FALSE(IsLoadablePictureFile({ 'R', 'u', 'n', 'L', 1, 2 }));
    EXPECT_FALSE(IsLoadablePictureFile({}));

    CTemWriter writer;
    // Slot 0 is valid, so only the bytes can cause this refusal. The next two calls keep a good
    // picture and use slots just outside 0 to 9.
    EXPECT_FALSE(writer.SetPictureFile(0, longBmp, 0, 0, 10, 10));
    EXPECT_FALSE(writer.SetPictureFile(10, bmp, 0, 0, 10, 10));
    EXPECT_FALSE(writer.SetPicture(-1, &picture, GV_FILE_BMP, 0, 0, 10, 10));
    EXPECT_EQ(writer.SetText(1, 7, "x", 0, 0, 1, 1), nullptr);
    EXPECT_TRUE(writer.SetPictureFile(9, bmp, 1, 2, 3, 4));
    const std::vector<std::uint8_t> file = writer.Bytes();
    // The refused calls must leave nothing behind, so the file is the header plus the one accepted
    // picture.
    ASSERT_EQ(file.size(), kTemplateHeaderBytes + bmp.size());
    const PictureRecord record = DecodePictureRecord(file.data() + kTemplatePictureOffset + 9 * kPictureRecordBytes);
    EXPECT_EQ(record.offset, kTemplateHeaderBytes);
    EXPECT_EQ(record.size, bmp.size());
    // x was given as 1 and the height as 4, so they come back as 2 and 8.
    EXPECT_EQ(record.x, 2);  // stored doubled
    EXPECT_EQ(record.height, 8);
}

// Kind 2 and number 7 give S, 2 and the two-digit 07, then H or V for the orientation and the mark
// letter.
TEST(TemWriter, SampleNamesCarryOrientationAndMark)
{
    SampleTemplate sample;
    sample.kind = 2;
    sample.number = 7;
    EXPECT_EQ(SampleTemplateName(sample), "S207HF");
    sample.landscape = false;
    sample.mark = 'E';
    EXPECT_EQ(SampleTemplateName(sample), "S207VE");
    EXPECT_TRUE(IsSampleTemplateName("S207VE", false));
    EXPECT_FALSE(IsSampleTemplateName("S207VE", true));
    EXPECT_FALSE(IsSampleTemplateName("S207HF", false));
    EXPECT_FALSE(IsSampleTemplateName("S207HZ", true));
    EXPECT_FALSE(IsSampleTemplateName("S207H", true));
    sample.mark = 'Z';
    EXPECT_FALSE(WriteSampleTemplate(sample, ScratchFolder("BadMark"), "", ""));
}

// The length is kept because the magics have two or four bytes and are compared without a
// terminator.
struct Magic {
    const char* bytes;
    std::size_t length;
};

TEST(TemWriter, SampleSetUsesEveryFormatWithCatalogueSizes)
{
    EnsureApp();
    const std::string folder = ScratchFolder("SampleSet");
    for (const bool landscape : { true, false }) {
        SampleTemplate sample;
        sample.landscape = landscape;
        ASSERT_TRUE(WriteSampleTemplate(sample, folder, folder, folder));
        const std::string name = folder + SampleTemplateName(sample);

        CTemplateFile file;
        ASSERT_TRUE(file.Read((name + ".Tem").c_str()));
        EXPECT_TRUE(file.HasMagic());
        // Orientation 0 in the file means landscape.
        EXPECT_EQ(file.GetOrientation() == 0, landscape);
        const std::vector<char> bytes = ReadAll(name + ".Tem");
        const Magic magic[9] = { { "BMPV", 4 }, { "\xFF\xD8", 2 }, { "RunL", 4 }, { "Imc@", 4 }, { "BMPR", 4 },
                                 { "BM", 2 },   { "JPG@", 4 },     { "BM", 2 },   { "Imc@", 4 } };
        for (int slot = 0; slot < 9; ++slot) {
            const PictureRecord& record = file.GetPictureRecord(slot);
            // This has to hold before the comparison, which reads the file's bytes at the record's
            // offset.
            ASSERT_TRUE(file.IsRecordInFile(record)) << slot;
            EXPECT_EQ(std::memcmp(bytes.data() + record.offset, magic[slot].bytes, magic[slot].length), 0) << slot;
        }
        EXPECT_FALSE(file.GetPictureRecord(9).IsPresent());
        // Both text sets must fill records 0 to 4 and leave record 5 empty.
        for (const BYTE setA : { BYTE(1), BYTE(0) }) {
            for (int j = 0; j < 5; ++j)
                EXPECT_TRUE(file.GetTextRecord(setA, j).IsPresent()) << j;
            EXPECT_FALSE(file.GetTextRecord(setA, 5).IsPresent());
        }
        EXPECT_STRNE(file.GetTextRecord(1, 0).text, file.GetTextRecord(0, 0).text);

        CGvImageFile loader;
        for (const auto& [extension, w, h] : { std::tuple { ".Sum", 120, 72 }, std::tuple { ".Zom", 300, 180 } }) {
            PackedDib* dib = loader.Load((name + extension).c_str());
            ASSERT_NE(dib, nullptr) << extension;
            // Portrait swaps the sides: the 120 x 72 thumbnail becomes 72 x 120.
            EXPECT_EQ(dib->biWidth, landscape ? w : h);
            // The sign of biHeight only tells the row order, so either order is accepted.
            EXPECT_EQ(std::abs(dib->biHeight), landscape ? h : w);
            CGvLibBase::Free(dib);
        }
    }
}

}  // namespace
