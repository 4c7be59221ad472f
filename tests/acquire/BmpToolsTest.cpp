// The time edit, the BMP reader and the 32-bit converter on files and blocks
// made by the tests: texts both ways, every depth and run-length kind with the
// pattern's pixels, a 24-bit file handed back byte for byte, palettes shorter
// than the depth allows, damaged files refused with their failure codes, and
// the worker's reports to a window.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <string>

#include "acquire/BmpTo32Converter.h"
#include "acquire/LzBmpReader.h"
#include "acquire/TimeEdit.h"
#include "tests/appframework/FrameworkTestSupport.h"
#include "tests/imagefiles/SzddEncoder.h"
#include "tests/import/BmpFixtures.h"

namespace {

using namespace import_test;
using framework_test::ProcessPending;
using framework_test::RecordingOwner;

// The framework builds a fresh fixture for each test, so every test has its own temporary folder.
// Names such as bad.bmp can repeat between tests, and the folder goes with the fixture.
class BmpTools : public ::testing::Test {
protected:
    void SetUp() override { framework_test::EnsureApp(); }
    // A failed write is recorded by EXPECT_TRUE without ending the test, and the path comes back
    // either way. Empty bytes serve for an empty file.
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        const std::string path = m_dir.path().toStdString() + "/" + name;
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }
    // The block is movable, so its bytes are reached only between GlobalLock and GlobalUnlock. The
    // handle passes to the caller.
    static HGLOBAL Global(const std::vector<std::uint8_t>& bytes)
    {
        HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(handle), bytes.data(), bytes.size());
        GlobalUnlock(handle);
        return handle;
    }
    // A 32-bit result: bottom-up, no palette, the pattern with alpha 255.
    static void ExpectPattern32(HGLOBAL handle, const BmpSpec& s)
    {
        // A fatal assertion returns only from this helper. The calling test goes on, with the null
        // handle still in its hands.
        ASSERT_NE(handle, nullptr);
        const auto* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(handle));
        EXPECT_EQ(h->biBitCount, 32);
        EXPECT_EQ(h->biWidth, s.width);
        EXPECT_EQ(h->biHeight, s.height);
        EXPECT_EQ(h->biSizeImage, static_cast<DWORD>(s.width * 4 * s.height));
        // Nothing may stand between or behind header and rows: a 13 x 3 picture has 13 * 4 * 3 =
        // 156 bytes of pixels and a block of 196.
        EXPECT_EQ(GlobalSize(handle), 40u + h->biSizeImage);
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(h + 1);
        // Rows of four-byte pixels need no padding, so the width is also the step from row to row.
        // The top row is last in memory: with 13 x 3 pixels, (0,0) is found at index 2 * 13 = 26.
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                EXPECT_EQ(pixels[(s.height - 1 - y) * s.width + x], 0xFF000000u | PatternColour(x, y, s.colours))
                    << x << "," << y;
        GlobalUnlock(handle);
    }

    QTemporaryDir m_dir;
};

// The depths and run-length kinds both readers convert.
const BmpSpec kConverted[] = {
    { 1, 13, 3, BI_RGB, false, 2 },
    { 4, 5, 3, BI_RGB, false, 8 },
    { 4, 7, 4, BI_RLE4, false, 8 },
    { 8, 5, 3, BI_RGB, false, 8 },
    { 8, 6, 3, BI_RGB, false, 8, 8 },  // eight colours used: rows start behind a short palette
    { 8, 7, 4, BI_RLE8, false, 8 },
    { 24, 6, 4, BI_RGB, true, 8 },
};

}  // namespace

TEST(TimeEdit, ShowsSecondsWithThreeDigitsAndReadsWhatIsTyped)
{
    framework_test::EnsureApp();
    RecordingOwner parent;
    CTimeEdit edit;
    ASSERT_TRUE(edit.Create(0, RECT { 10, 10, 90, 30 }, &parent, 7));
    // SetMilliseconds returns the value it replaces: 0 from the new edit here, then 1500 at the
    // second call.
    EXPECT_EQ(edit.SetMilliseconds(1500), 0);
    EXPECT_EQ(edit.GetWindowText(), "1.500");
    EXPECT_EQ(edit.SetMilliseconds(62), 1500);
    EXPECT_EQ(edit.GetLineEdit()->text(), QStringLiteral("0.062"));

    struct Case {
        const char* typed;
        int ms;
    };
    // The digits behind the point are a whole number of milliseconds, not a decimal fraction:
    // "1.5" is 1000 + 5 = 1005, and only "1.500" is 1500. Each part carries its own sign, so
    // "-1.-500" is -1000 - 500. Text without a number gives 0, and a value too large stops at the
    // largest int.
    for (const Case& c : { Case { "1.500", 1500 }, Case { "1.5", 1005 }, Case { "0.062", 62 }, Case { "2", 2000 },
                           Case { " 3.25", 3025 }, Case { "", 0 }, Case { "abc", 0 },
                           Case { "99999999999.9", 2147483647 }, Case { "-1.-500", -1500 } }) {
        edit.GetLineEdit()->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(edit.GetMilliseconds(), c.ms) << c.typed;
        EXPECT_EQ(edit.GetValue(), c.ms) << c.typed;
    }
    // Only the first fifteen characters are read.
    edit.GetLineEdit()->setText(QStringLiteral("1.0000000000000999"));
    // Read to its end, the text would give 1000 + 999 = 1999. The nines lie behind the cut, so
    // only the second is left.
    EXPECT_EQ(edit.GetMilliseconds(), 1000);
}

TEST_F(BmpTools, ReaderHandsA24BitFileBackAsStored)
{
    const std::vector<std::uint8_t> file = EncodeBmp({ 24, 5, 3, BI_RGB, false, 8 });
    // Load returns the picture from its BITMAPINFOHEADER on, so the 14 bytes of the file header
    // are left out of the comparison.
    const std::vector<std::uint8_t> behind(file.begin() + 14, file.end());
    // The same file is stored once plain and once SZDD-packed. Both must give identical bytes, so
    // the unpacking may not show in the result.
    for (const std::string& path : { Write("plain.bmp", file), Write("packed.bm_", testing_szdd::Encode(file)) }) {
        CLzBmpReader reader;
        BITMAPINFOHEADER* picture = reader.Load(path.c_str());
        ASSERT_NE(picture, nullptr) << path;
        EXPECT_EQ(std::memcmp(picture, behind.data(), behind.size()), 0) << path;
        // The picture belongs to the caller and is released with free, not with GlobalFree as the
        // converter's blocks are.
        std::free(picture);
    }
}

TEST_F(BmpTools, ReaderConvertsEveryOtherDepthTo24Bits)
{
    for (const BmpSpec& s : kConverted) {
        if (s.bits == 24)
            continue;  // handed back as stored (above)
        SCOPED_TRACE(testing::Message() << s.bits << " bits, compression " << s.compression);
        CLzBmpReader reader;
        BITMAPINFOHEADER* picture = reader.Load(Write("p.bmp", EncodeBmp(s)).c_str());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->biBitCount, 24);
        // The height stays positive, which in a DIB means rows stored from the bottom up.
        EXPECT_EQ(picture->biHeight, s.height);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                EXPECT_EQ(Pixel24(picture, x, y), PatternColour(x, y, s.colours)) << x << "," << y;
        std::free(picture);
    }
}

TEST_F(BmpTools, ReaderRefusesDamagedFilesAndOtherDepths)
{
    const std::vector<std::uint8_t> good = EncodeBmp({ 8, 5, 3, BI_RGB, false, 8 });
    std::vector<std::uint8_t> longer = good, palette = good, rle = EncodeBmp({ 8, 7, 4, BI_RLE8, false, 8 }), tall = good;
    // Each copy is damaged in a single field, so a refusal can be put down to that field. Offset 2
    // is the file size in the file header; the offsets written as 14 + n lie in the
    // BITMAPINFOHEADER behind it.
    Put32(longer, 2, static_cast<std::uint32_t>(good.size() + 100));  // records more than the file holds
    // 5000 palette entries of four bytes would take 20000 bytes.
    Put32(palette, 14 + 32, 5000);                                      // a palette past the file
    Put32(rle, 14 + 20, 60000);                                         // run data past the file
    // A row of five one-byte pixels is padded to 8 bytes, so 4000 rows would need 32000.
    Put32(tall, 14 + 8, 4000);                                          // rows past the file
    std::vector<std::uint8_t> notBmp = good;
    notBmp[0] = 'X';
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        { "16 bits", EncodeBmp({ 16, 5, 3, BI_RGB, false, 8 }) },
        { "32 bits", EncodeBmp({ 32, 5, 3, BI_RGB, false, 8 }) },
        { "size past the end", longer },
        { "palette past the end", palette },
        { "runs past the end", rle },
        { "rows past the end", tall },
        { "no BM", notBmp },
        { "header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 30) },
    };
    // The "header only" case ends at byte 30, which is 16 bytes into the 40-byte info header. A
    // new reader for each case keeps one refusal from influencing the next.
    for (const auto& c : cases) {
        CLzBmpReader reader;
        EXPECT_EQ(reader.Load(Write("bad.bmp", c.bytes).c_str()), nullptr) << c.what;
    }
    CLzBmpReader reader;
    // An empty file and a null path are refused in the same way, by a null result.
    EXPECT_EQ(reader.Load(Write("none", {}).c_str()), nullptr);
    EXPECT_EQ(reader.Load(nullptr), nullptr);
}

TEST_F(BmpTools, ConverterMakes32BitPicturesFromFilesAndBlocks)
{
    for (const BmpSpec& s : kConverted) {
        SCOPED_TRACE(testing::Message() << s.bits << " bits, compression " << s.compression);
        // One converter does both conversions of a case, so the file's run must leave nothing
        // behind that disturbs the block's.
        CBmpTo32Converter converter;
        HGLOBAL fromFile = converter.ConvertFile(Write("c.bmp", EncodeBmp(s)).c_str());
        EXPECT_EQ(converter.GetFailure(), BMP32_OK);
        EXPECT_TRUE(converter.IsDone());
        // This is the depth of the source, not the 32 bits of the result.
        EXPECT_EQ(converter.GetBitsPerPixel(), s.bits);
        ExpectPattern32(fromFile, s);
        GlobalFree(fromFile);
        // The block starts at the info header, without the file header. The test keeps no handle
        // to it, only to the result.
        HGLOBAL fromBlock = converter.ConvertDib(Global(EncodeBlock(s)));
        ExpectPattern32(fromBlock, s);
        GlobalFree(fromBlock);
    }
    // A 32-bit block is already what is asked for.
    HGLOBAL block = Global(EncodeBlock({ 32, 5, 3, BI_RGB, false, 8 }));
    CBmpTo32Converter converter;
    // The very same handle comes back, so input and result are one block and may be freed only
    // once.
    EXPECT_EQ(converter.ConvertDib(block), block);
    GlobalFree(block);
}

TEST_F(BmpTools, ConverterFailuresCarryTheirCodes)
{
    std::vector<std::uint8_t> longer = EncodeBmp({ 8, 5, 3, BI_RGB, false, 8 });
    // A recorded size just one byte past the real one is enough for the refusal.
    Put32(longer, 2, static_cast<std::uint32_t>(longer.size() + 1));
    // A delta move (0 2 dx dy) in the run data.
    std::vector<std::uint8_t> delta = EncodeBlock({ 8, 4, 2, BI_RLE8, false, 8 });
    // The run data starts behind the header and a full palette: 40 + 4 * 256 = 1064.
    const std::size_t runs = 40 + 4 * 256;
    delta[runs] = 0, delta[runs + 1] = 2, delta[runs + 2] = 1, delta[runs + 3] = 0;
    // A literal run longer than the data that follows.
    std::vector<std::uint8_t> literal = EncodeBlock({ 8, 4, 2, BI_RLE8, false, 8 });
    // The pair 0, 200 announces 200 literal pixels, but only two bytes follow it.
    literal[literal.size() - 4] = 0, literal[literal.size() - 3] = 200;
    // 20000 x 20000 pixels in a few bytes of run data: no room for 1.6 GB.
    std::vector<std::uint8_t> huge = EncodeBlock({ 8, 1, 1, BI_RLE8, false, 8 });
    // In a block, width and height lie at offsets 4 and 8. Run-length data has no fixed size per
    // row, so its shortness alone does not rule the picture out, and the failure expected is the
    // one for memory.
    Put32(huge, 4, 20000), Put32(huge, 8, 20000);
    const struct {
        const char* what;
        std::vector<std::uint8_t> block;
        int failure;
    } blocks[] = {
        { "16 bits", EncodeBlock({ 16, 5, 3, BI_RGB, false, 8 }), BMP32_UNSUPPORTED },
        { "bit fields", EncodeBlock({ 32, 5, 3, BI_BITFIELDS, false, 8 }), BMP32_UNSUPPORTED },
        { "delta", delta, BMP32_UNSUPPORTED },
        { "literal past the data", literal, BMP32_UNSUPPORTED },
        { "header only", std::vector<std::uint8_t>(delta.begin(), delta.begin() + 40), BMP32_UNSUPPORTED },
        { "too large", huge, BMP32_NO_MEMORY },
    };
    for (const auto& c : blocks) {
        CBmpTo32Converter converter;
        EXPECT_EQ(converter.ConvertDib(Global(c.block)), nullptr) << c.what;
        EXPECT_EQ(converter.GetFailure(), c.failure) << c.what;
        // Done means that the conversion has ended, not that it succeeded; GetFailure tells the
        // two apart.
        EXPECT_TRUE(converter.IsDone()) << c.what;
    }
    // A file that is absent or shorter than it records is a read error. One that is read whole but
    // holds the wrong kind of data is unsupported. The missing path is a written file's name with
    // ".none" added, so the folder exists and only the file does not.
    const struct {
        const char* what;
        std::string path;
        int failure;
    } files[] = {
        { "missing", Write("gone", {}) + ".none", BMP32_READ_ERROR },
        { "size past the end", Write("long.bmp", longer), BMP32_READ_ERROR },
        { "no BM", Write("text.bmp", std::vector<std::uint8_t>(80, 'x')), BMP32_UNSUPPORTED },
        { "16 bits", Write("16.bmp", EncodeBmp({ 16, 5, 3, BI_RGB, false, 8 })), BMP32_UNSUPPORTED },
    };
    for (const auto& c : files) {
        CBmpTo32Converter converter;
        EXPECT_EQ(converter.ConvertFile(c.path.c_str()), nullptr) << c.what;
        EXPECT_EQ(converter.GetFailure(), c.failure) << c.what;
    }
}

TEST_F(BmpTools, WorkerReportsProgressThenDoneOrItsFailure)
{
    const BmpSpec s { 8, 40, 50, BI_RLE8, false, 8 };
    const std::string path = Write("worker.bmp", EncodeBmp(s));
    RecordingOwner window;
    CBmpTo32Converter converter;
    // The order is done, progress, failure, as the checks below show.
    converter.SetMessages(WM_USER + 1, WM_USER + 2, WM_USER + 3);
    // With FALSE the call waits for the worker, so its return value already tells success or
    // failure.
    ASSERT_TRUE(converter.ConvertFileAsync(path.c_str(), &window, FALSE));
    // The reports are posted, so the window's log fills only when the pending messages are
    // processed.
    ProcessPending();
    HGLOBAL result = converter.TakeResult();
    ExpectPattern32(result, s);
    GlobalFree(result);
    ASSERT_GE(window.log.size(), 2u);
    int last = 0;
    // Every entry but the last must be progress, each percentage higher than the one before and
    // the first above 0. The value 100 is kept for the done message.
    for (size_t i = 0; i + 1 < window.log.size(); ++i) {
        EXPECT_EQ(window.log[i].message, WM_USER + 2u);
        EXPECT_GT(static_cast<int>(window.log[i].lParam), last);
        last = static_cast<int>(window.log[i].lParam);
    }
    EXPECT_LT(last, 100);
    EXPECT_EQ(window.log.back().message, WM_USER + 1u);
    EXPECT_EQ(window.log.back().lParam, 100);

    // Without waiting: the call returns at once, Wait tells the end.
    window.log.clear();
    ASSERT_TRUE(converter.ConvertDibAsync(Global(EncodeBlock(s)), &window, TRUE));
    // Wait has to come before the messages are processed and the result is taken; until then the
    // worker may still be running.
    EXPECT_TRUE(converter.Wait());
    ProcessPending();
    result = converter.TakeResult();
    ExpectPattern32(result, s);
    GlobalFree(result);
    EXPECT_EQ(window.log.back().lParam, 100);

    // A failure is posted with wParam 1 and its code; nothing is done.
    window.log.clear();
    EXPECT_FALSE(converter.ConvertDibAsync(Global(EncodeBlock({ 16, 5, 3, BI_RGB, false, 8 })), &window, FALSE));
    ProcessPending();
    EXPECT_TRUE(converter.IsDone());
    // The unsupported depth is found before any progress is reported, so the failure is the only
    // message.
    ASSERT_EQ(window.log.size(), 1u);
    EXPECT_EQ(window.log[0].message, WM_USER + 3u);
    EXPECT_EQ(window.log[0].wParam, 1u);
    EXPECT_EQ(window.log[0].lParam, BMP32_UNSUPPORTED);
    EXPECT_EQ(converter.TakeResult(), nullptr);

    // Messages below 0x400 are never posted.
    window.log.clear();
    converter.SetMessages(0x100, 0x100, 0x100);
    ASSERT_TRUE(converter.ConvertFileAsync(path.c_str(), &window, FALSE));
    ProcessPending();
    // Only the reports are suppressed: the conversion runs as before, and its result still has to
    // be taken and freed.
    GlobalFree(converter.TakeResult());
    EXPECT_TRUE(window.log.empty());
}

TEST_F(BmpTools, FilesReadWrittenAndMadeOpaque)
{
    const std::vector<std::uint8_t> file = EncodeBmp({ 8, 5, 3, BI_RGB, false, 8 });
    CBmpTo32Converter converter;
    HGLOBAL block = converter.ReadFile(Write("in.bmp", file).c_str());
    ASSERT_NE(block, nullptr);
    // ReadFile drops the 14-byte file header and converts nothing; the block keeps its 8 bits and
    // palette.
    ASSERT_EQ(GlobalSize(block), file.size() - 14);
    const std::string out = Write("out.bmp", {});
    EXPECT_TRUE(converter.WriteFile(block, out.c_str()));
    // WriteFile has to build the file header anew, and the comparison covers it byte for byte. The
    // block stays with the caller, who frees it below.
    EXPECT_EQ(ReadFile(out), file);
    GlobalFree(block);

    std::vector<std::uint8_t> clear = EncodeBlock({ 32, 5, 3, BI_RGB, false, 8 });
    // Alpha is the last of a pixel's four bytes, so the first one lies at 40 + 3 = 43 and the
    // others follow in steps of four.
    for (std::size_t i = 40 + 3; i < clear.size(); i += 4)
        clear[i] = 0;
    HGLOBAL clip = Global(clear);
    // The block is changed in place, so the same handle is locked again to look at the result.
    EXPECT_TRUE(converter.SetOpaque(clip));
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(clip));
    for (std::size_t i = 40 + 3; i < clear.size(); i += 4)
        EXPECT_EQ(bytes[i], 255);
    GlobalUnlock(clip);
    GlobalFree(clip);
    HGLOBAL photo = Global(EncodeBlock({ 24, 5, 3, BI_RGB, false, 8 }));
    // A 24-bit picture has no alpha byte to set. It is refused, and the block remains the caller's
    // to free.
    EXPECT_FALSE(converter.SetOpaque(photo));
    EXPECT_EQ(converter.GetFailure(), BMP32_UNSUPPORTED);
    GlobalFree(photo);
}
