// The container readers on their own: records decoded with every string
// terminated and every enum in range, short files, the magic, and picture
// extraction that refuses anything outside the file without allocating for it
// and leaves no "Kzm" file behind.
#include <algorithm>
#include <cstring>

#include "document/CardFileReader.h"
#include "document/SavedCardFile.h"
#include "document/TemplateFile.h"
#include "imaging/GvDib24.h"
#include "imaging/GvLibBase.h"
#include "tests/cardfiles/CardFilesSupport.h"
#include "tools/temwriter/TemWriter.h"

namespace {

using namespace cardfiles;

// The text field takes 1024 bytes at 20 and the face 32 bytes at 1044, directly behind it. With
// both filled to the end there is no zero to stop at, so the decoder must keep the last byte of
// each for the terminator: 1023 and 31 characters.
TEST(CardRecords, UnterminatedTextAndFaceAreCutInsideTheirFields)
{
    std::vector<BYTE> raw(kTextRecordBytes, 0);
    raw[0] = 1;
    std::memset(raw.data() + 20, 'A', 1024);
    std::memset(raw.data() + 1044, 'B', 32);
    TextRecord record;
    DecodeTextRecord(raw.data(), &record);
    EXPECT_EQ(std::strlen(record.text), 1023u);
    EXPECT_EQ(std::strlen(record.face), 31u);

    // A double-byte character that would not fit whole is left out.
    PutLe32(raw.data() + 1076, 128);
    // The pair lies on bytes 1022 and 1023, and the last one is needed for the terminator. Keeping
    // the lead byte alone would leave half a character, so the text ends at 1022. The charset
    // stored at 1076 tells the decoder to look for pairs.
    raw[20 + 1022] = static_cast<BYTE>(0x82);
    raw[20 + 1023] = static_cast<BYTE>(0xA0);
    DecodeTextRecord(raw.data(), &record);
    EXPECT_EQ(std::strlen(record.text), 1022u);
    EXPECT_EQ(record.charset, 128);
}

// The first four fields go into the raw record and the want fields are what must come out. In the
// rows below, wantShadow is 1 exactly where the raw edge is non-zero, even when the edge itself is
// reset to 0.
struct EnumCase {
    std::int32_t edge, shape, charset;
    BYTE bold;
    std::int32_t wantEdge, wantShape, wantCharset;
    BYTE wantBold, wantShadow;
};

class RecordEnums : public ::testing::TestWithParam<EnumCase> { };

TEST_P(RecordEnums, OutOfRangeValuesBecomeZero)
{
    const EnumCase c = GetParam();
    std::vector<BYTE> raw(kTextRecordBytes, 0);
    PutLe32(raw.data() + 1092, c.edge);
    PutLe32(raw.data() + 1096, c.shape);
    PutLe32(raw.data() + 1076, c.charset);
    // Bold is a switch, not a range: 7 must come out as 1, unlike an edge or shape that is too
    // large and becomes 0.
    raw[1088] = c.bold;
    TextRecord record;
    DecodeTextRecord(raw.data(), &record);
    EXPECT_EQ(record.edge, c.wantEdge);
    EXPECT_EQ(record.shape, c.wantShape);
    EXPECT_EQ(record.charset, c.wantCharset);
    EXPECT_EQ(record.bold, c.wantBold);
    EXPECT_EQ(record.shadow, c.wantShadow);  // a plain text's switch: non-zero is on
}

// The first row holds the highest edge and shape accepted, 3 and 8, and the second the first
// values refused, 4, 9 and 256. Charset 255 still passes. INT32_MIN has a zero low byte, so the
// shadow switch must look at the whole number.
INSTANTIATE_TEST_SUITE_P(Cases, RecordEnums,
                         ::testing::Values(EnumCase { 3, 8, 128, 1, 3, 8, 128, 1, 1 },
                                           EnumCase { 4, 9, 256, 7, 0, 0, 0, 1, 1 },
                                           EnumCase { -1, -1, -1, 0, 0, 0, 0, 0, 1 },
                                           EnumCase { 0, 0, 0, 0, 0, 0, 0, 0, 0 },
                                           EnumCase { INT32_MIN, INT32_MAX, 255, 0, 0, 0, 255, 0, 1 }));

// The values are picked to expose wrong types: x = -7 must keep its sign, while the offset
// 0xFFFFFFF0 must stay unsigned through its four bytes.
TEST(CardRecords, RecordsSurviveEncodingAndDecoding)
{
    PictureRecord picture;
    picture.present = 1;
    picture.x = -7;
    picture.y = 111;
    picture.width = 880;
    picture.height = 528;
    picture.offset = 0xFFFFFFF0u;
    picture.size = 12345;
    // Filled with 0xEE beforehand, so a byte the encoder skipped would show up instead of passing
    // as zero.
    std::vector<BYTE> raw(kPictureRecordBytes, 0xEE);
    EncodePictureRecord(picture, raw.data());
    EXPECT_EQ(raw[1], 0);    // unread bytes are zero
    EXPECT_EQ(raw[287], 0);
    const PictureRecord back = DecodePictureRecord(raw.data());
    EXPECT_EQ(back.present, 1);
    EXPECT_EQ(back.x, -7);
    EXPECT_EQ(back.y, 111);
    EXPECT_EQ(back.width, 880);
    EXPECT_EQ(back.height, 528);
    EXPECT_EQ(back.offset, 0xFFFFFFF0u);
    EXPECT_EQ(back.size, 12345u);

    TextRecord text;
    text.present = 1;
    text.x = 3;
    text.width = 200;
    std::strcpy(text.text, "two\nlines");
    std::strcpy(text.face, "Sans");
    text.charset = 128;
    text.textColour = 0x00123456;
    text.secondColour = 0x00654321;
    text.italic = 1;
    text.edge = 2;
    text.shape = 7;
    std::vector<BYTE> rawText(kTextRecordBytes);
    EncodeTextRecord(text, rawText.data());
    TextRecord textBack;
    DecodeTextRecord(rawText.data(), &textBack);
    EXPECT_STREQ(textBack.text, "two\nlines");
    EXPECT_STREQ(textBack.face, "Sans");
    EXPECT_EQ(textBack.charset, 128);
    EXPECT_EQ(textBack.textColour, 0x00123456u);
    EXPECT_EQ(textBack.secondColour, 0x00654321u);
    EXPECT_EQ(textBack.italic, 1);
    EXPECT_EQ(textBack.bold, 0);
    EXPECT_EQ(textBack.edge, 2);
    EXPECT_EQ(textBack.shape, 7);
    EXPECT_EQ(textBack.x, 3);
    EXPECT_EQ(textBack.width, 200);
}

// Writes a real template with one picture into a folder named after the running test, so that
// tests don't share files. The count of Kzm files before and after each test shows whether picture
// loading left a temporary file behind.
class TemplateReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        folder = ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        CGvDib24 picture;
        picture.Create(40, 30, 0xFF336699u);
        CTemWriter writer(0);
        ASSERT_TRUE(writer.SetPicture(0, &picture, GV_FILE_BMP, 0, 0, 440, 264));
        bytes = AsChars(writer.Bytes());
        path = folder + "t.Tem";
        WriteAll(path, bytes);
        kzmBefore = CountKzmFiles();
    }
    void TearDown() override
    {
        // An empty hook removes the one a test may have set. That hook refers to a local variable
        // of the test body and must not be called for later tests.
        CGvLibBase::SetAllocFailureHookForTesting({});
        EXPECT_EQ(CountKzmFiles(), kzmBefore);
    }

    std::string folder, path;
    std::vector<char> bytes;
    int kzmBefore { 0 };
};

TEST_F(TemplateReader, ReadsHeaderAndExtractsThePicture)
{
    CTemplateFile file;
    ASSERT_TRUE(file.Read(path.c_str()));
    EXPECT_TRUE(file.HasMagic());
    EXPECT_STREQ(file.GetPath(), path.c_str());
    EXPECT_EQ(file.GetFileSize(), bytes.size());
    const PictureRecord& record = file.GetPictureRecord(0);
    EXPECT_TRUE(record.IsPresent());
    // The first picture starts right behind the header, which the damaged-picture case below also
    // relies on.
    EXPECT_EQ(record.offset, kTemplateHeaderBytes);
    EXPECT_EQ(record.width, 880);  // doubled
    PackedDib* dib = file.LoadPicture(record);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->biWidth, 40);
    EXPECT_EQ(file.GetByteCount(), record.size);
    // LoadPicture returns a block that belongs to the caller and must be released with
    // CGvLibBase::Free, not with delete.
    CGvLibBase::Free(dib);
    EXPECT_FALSE(file.GetPictureRecord(1).IsPresent());
    // An index outside the slots gives a record that is not present, so callers can test IsPresent
    // without checking the range first.
    EXPECT_FALSE(file.GetPictureRecord(10).IsPresent());  // outside the slots
    EXPECT_FALSE(file.GetPictureRecord(-1).IsPresent());
}

TEST_F(TemplateReader, ShortFileReadsAsIfPaddedWithZeros)
{
    // Cuts the file just before the picture records: the magic is still there, but all the records
    // have to be read as zeros and so count as not present.
    bytes.resize(kTemplatePictureOffset);
    WriteAll(path, bytes);
    CTemplateFile file;
    ASSERT_TRUE(file.Read(path.c_str()));
    EXPECT_TRUE(file.HasMagic());
    for (int slot = 0; slot < kTemplatePictureCount; ++slot)
        EXPECT_FALSE(file.GetPictureRecord(slot).IsPresent());
    EXPECT_EQ(file.GetHeaderBytes()[kTemplateHeaderBytes - 1], 0);
}

// A failed Read must not clear what an earlier one loaded: path and first record still come from
// t.Tem after both a missing file and a folder were tried.
TEST_F(TemplateReader, MissingFileChangesNothing)
{
    CTemplateFile file;
    ASSERT_TRUE(file.Read(path.c_str()));
    EXPECT_FALSE(file.Read((folder + "none.Tem").c_str()));
    EXPECT_FALSE(file.Read(folder.c_str()));  // a folder is no file
    EXPECT_STREQ(file.GetPath(), path.c_str());
    EXPECT_TRUE(file.GetPictureRecord(0).IsPresent());
}

// The header is kept in memory, but Exists and LoadPicture go back to the disk. Once the file is
// deleted the record can still be read while its picture can't; Clear then drops the path and
// records.
TEST_F(TemplateReader, ExistsFollowsTheFileWhileTheHeaderStays)
{
    CTemplateFile file;
    EXPECT_FALSE(file.Exists());
    ASSERT_TRUE(file.Read(path.c_str()));
    EXPECT_TRUE(file.Exists());
    fs::remove(path);
    EXPECT_FALSE(file.Exists());
    EXPECT_TRUE(file.GetPictureRecord(0).IsPresent());
    EXPECT_EQ(file.LoadPicture(file.GetPictureRecord(0)), nullptr);
    file.Clear();
    EXPECT_STREQ(file.GetPath(), "");
    EXPECT_FALSE(file.GetPictureRecord(0).IsPresent());
}

// A wrong magic is not a read error: Read succeeds and HasMagic alone reports it. The literal has
// exactly 16 characters, and memcpy leaves out its terminating zero.
TEST_F(TemplateReader, MagicIsComparedOverSixteenBytes)
{
    std::memcpy(bytes.data(), kSavedCardMagic, 16);
    WriteAll(path, bytes);
    CTemplateFile file;
    ASSERT_TRUE(file.Read(path.c_str()));
    EXPECT_FALSE(file.HasMagic());
    std::memcpy(bytes.data(), "J6-CCardTemplatE", 16);
    WriteAll(path, bytes);
    ASSERT_TRUE(file.Read(path.c_str()));
    EXPECT_FALSE(file.HasMagic());
}

// Offset and size are 64 bits wide so that 0xFFFFFFFF fits as a value and -1 stays free to mean
// "leave as written".
struct BadRecord {
    const char* name;
    BYTE present;
    std::int64_t offset;  // -1: as written
    std::int64_t size;    // -1: as written
    int garbage;          // 1: overwrite the picture's first bytes
};

class TemplateBadRecords : public TemplateReader, public ::testing::WithParamInterface<BadRecord> { };

TEST_P(TemplateBadRecords, GiveNoPictureAndAllocateNothingLarge)
{
    const BadRecord c = GetParam();
    const std::size_t at = kTemplatePictureOffset;
    bytes[at] = static_cast<char>(c.present);
    if (c.offset >= 0)
        PutLe32(reinterpret_cast<BYTE*>(bytes.data()) + at + 24, static_cast<std::int32_t>(c.offset));
    if (c.size >= 0)
        PutLe32(reinterpret_cast<BYTE*>(bytes.data()) + at + 28, static_cast<std::int32_t>(c.size));
    if (c.garbage)
        std::memset(bytes.data() + kTemplateHeaderBytes, 0x5A, 16);
    WriteAll(path, bytes);

    std::size_t largest = 0;
    // The hook notes the largest block requested and returns false each time. Its result is
    // compared with the file size, so a buffer sized from a false record before the range check
    // would be caught.
    CGvLibBase::SetAllocFailureHookForTesting([&largest](std::size_t n) {
        largest = std::max(largest, n);
        return false;
    });
    CTemplateFile file;
    ASSERT_TRUE(file.Read(path.c_str()));
    // In the garbage case the record itself is correct and lies inside the file; the picture bytes
    // are what LoadPicture must refuse, so the range check is not expected to fail.
    if (!c.garbage) {
        EXPECT_FALSE(file.IsRecordInFile(file.GetPictureRecord(0))) << c.name;
    }
    EXPECT_EQ(file.LoadPicture(file.GetPictureRecord(0)), nullptr) << c.name;
    EXPECT_LT(largest, bytes.size()) << c.name;
}

// An offset of 0xFFFFFFFF added to the size in 32 bits would wrap to size - 1 and seem to lie in
// the file, which is why the extreme values are here. The names become part of the test names,
// where GoogleTest accepts no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateBadRecords,
    ::testing::Values(BadRecord { "present2", 2, -1, -1, 0 }, BadRecord { "offsetPastEnd", 1, 0x7FFFFFF0, -1, 0 },
                      BadRecord { "sizePastEnd", 1, -1, 0x00100000, 0 },
                      BadRecord { "sizeAllOnes", 1, -1, 0xFFFFFFFFll, 0 },
                      BadRecord { "offsetAllOnes", 1, 0xFFFFFFFFll, -1, 0 }, BadRecord { "sizeZero", 1, -1, 0, 0 },
                      BadRecord { "notAPicture", 1, -1, -1, 1 }),
    [](const ::testing::TestParamInfo<BadRecord>& info) { return std::string(info.param.name); });

// Builds a header by hand from zeros, so each value that is read back comes from a known offset
// and the neighbouring crop and effect set must still read 0.
TEST(SavedCardReader, DecodesCropsEffectsSwapAndBoundedStrings)
{
    EnsureApp();
    const std::string folder = ScratchFolder("SavedCardReaderDecodes");
    std::vector<char> bytes(kSavedCardHeaderBytes, 0);
    BYTE* b = reinterpret_cast<BYTE*>(bytes.data());
    std::memcpy(b, kSavedCardMagic, 16);
    PutLe32(b + 20, 2);
    std::memset(b + 36, 'T', 1024);  // no terminator
    std::memset(b + 1060, 'N', 260);
    PutLe32(b + 13396, 10);
    PutLe32(b + 13400, 20);
    PutLe32(b + 13404, 30);
    PutLe32(b + 13408, 40);
    // An effect takes 12 bytes: enabled, then p1 and p2, four bytes each. Entry 5 therefore starts
    // 60 bytes in, at 13628, and must turn up in set 1 but not in set 0.
    PutLe32(b + 13568 + 12 * 5, 1);
    PutLe32(b + 13568 + 12 * 5 + 4, -3);
    PutLe32(b + 13568 + 12 * 5 + 8, 999);
    b[13724] = 2;
    WriteAll(folder + "c.DAT", bytes);

    CSavedCardFile file;
    ASSERT_TRUE(file.Read((folder + "c.DAT").c_str()));
    EXPECT_TRUE(file.HasMagic());
    EXPECT_EQ(file.GetOrientation(), 2);
    EXPECT_EQ(std::strlen(file.GetTitle()), 1023u);
    EXPECT_EQ(std::strlen(file.GetTemplateName()), 259u);
    const RECT crop = file.GetCrop(1);
    EXPECT_EQ(crop.left, 10);
    EXPECT_EQ(crop.bottom, 40);
    EXPECT_EQ(file.GetCrop(0).left, 0);
    EXPECT_EQ(file.GetEffects(1)[5].enabled, 1);
    EXPECT_EQ(file.GetEffects(1)[5].p1, -3);
    EXPECT_EQ(file.GetEffects(1)[5].p2, 999);
    EXPECT_EQ(file.GetEffects(0)[5].p2, 0);
    EXPECT_EQ(file.GetSwapFlag(), 1);
    EXPECT_FALSE(file.GetRowRecord(12).IsPresent());
    EXPECT_FALSE(file.GetTextRecord(11).IsPresent());

    // Encoding what was decoded gives a header that decodes the same.
    std::vector<BYTE> again(kSavedCardHeaderBytes);
    // The result is equal in meaning, not byte for byte: the swap flag written as 2 comes back as
    // 1, and the title's last byte, once a T, is now its terminator.
    EncodeSavedCardHeader(file.GetHeader(), again.data());
    EXPECT_EQ(std::memcmp(again.data(), kSavedCardMagic, 16), 0);
    EXPECT_EQ(GetLe32(again.data() + 13396), 10);
    EXPECT_EQ(again[13724], 1);
    EXPECT_EQ(again[36 + 1023], 0);
}

}  // namespace
