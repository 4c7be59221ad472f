/*
 * Drives the JPEG reader and writer through real files in the temp folder and checks pixels,
 * header fields, status codes, leftover threads and messages posted to a window. A typical test
 * builds a DIB in memory, saves it, sometimes damages the file's bytes, then loads it and inspects
 * both the returned block and the state the codec object kept. The tests share no codec objects,
 * and their file names differ, so they do not depend on each other's order. Window tests also
 * share one QApplication, made on first use, and must run the event loop before they look at the
 * recorded messages.
 */
#include <QApplication>
#include <dirent.h>
#include <gtest/gtest.h>
#include <thread>
#include <chrono>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <vector>

#include "imaging/jpeg/PLOMJpegReader.h"
#include "imaging/jpeg/PLOMJpegWriter.h"
#include "platform/system/Paths.h"
#include "platform/window/App.h"
#include "platform/window/Wnd.h"
#include "tests/imagefiles/FileSizeLimit.h"
#include "tests/jpeg/JpegTestSupport.h"

using namespace jpeg_test;

namespace {

// Pictures are malloc-style blocks with the pixels directly behind the header, so they must go
// back through free; the default delete of unique_ptr would not match the calloc in MakePicture.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Block = std::unique_ptr<BITMAPINFOHEADER, FreeDeleter>;

// Nothing is inserted between the two parts, so the folder string has to end with its own
// separator.
std::string TempPath(const char* name) { return GetTempFolder() + name; }

bool Exists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Linux lists one directory per live thread under /proc/self/task. Skipping names that start with
// a dot drops "." and "..", and the result is 0 if the directory cannot be opened.
int ThreadCount()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

// The thread count once it has settled: a joined thread can still be listed
// for a moment while the kernel finishes removing it.
int SettledThreadCount(int expected)
{
    int n = ThreadCount();
    // Polls at most 200 times at 10 ms, about two seconds, then gives back the last count even if
    // it is wrong, so the caller's comparison fails with the real number instead of hanging.
    for (int i = 0; i < 200 && n != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        n = ThreadCount();
    }
    return n;
}

// The members are in b, g, r order, so { 0, 0, 250 } is red. Bands change at y = 8 and y = 16, on
// the borders of JPEG's 8-row blocks, and pictures taller than 24 rows just get more blue.
Bgr Pattern(int x, int y)
{
    // Three flat colour bands, so a red/blue exchange or a row flip shows plainly.
    if (y < 8)
        return { 0, 0, 250 };    // red on top
    if (y < 16)
        return { 0, 200, 0 };
    return { 240, 0, 0 };        // blue at the bottom
}

TEST(JpegWriter, QualityIsClamped)
{
    PLOMJpegWriter writer;
    EXPECT_EQ(writer.GetQuality(), 75);
    // Values outside 5 to 95 are pulled to the nearer limit (3 becomes 5, 100 becomes 95), while
    // the limits themselves and 50 pass unchanged.
    for (auto [given, stored] : { std::pair { 3, 5 }, { 100, 95 }, { 5, 5 }, { 95, 95 }, { 50, 50 } }) {
        writer.SetQuality(given);
        EXPECT_EQ(writer.GetQuality(), stored) << given;
    }
}

TEST(Jpeg, RoundTripKeepsColoursRowsAndPadding)
{
    Block source(MakePicture(13, 24, Pattern));  // odd width: rows padded
    std::string path = TempPath("roundtrip.jpg");
    PLOMJpegWriter writer;
    // High quality keeps the coding loss small enough for the tolerance of 12 per channel used
    // below.
    writer.SetQuality(95);
    ASSERT_TRUE(writer.Save(source.get(), path.c_str(), nullptr));
    EXPECT_EQ(writer.GetStatus(), JPEG_STATUS_IDLE);
    EXPECT_EQ(writer.GetPercent(), 100);

    PLOMJpegReader reader;
    Block back(reader.Load(path.c_str(), nullptr));
    ASSERT_TRUE(back);
    EXPECT_EQ(reader.GetStatus(), JPEG_STATUS_IDLE);
    EXPECT_EQ(back->biSize, 40u);
    EXPECT_EQ(back->biWidth, 13);
    EXPECT_EQ(back->biHeight, 24);
    EXPECT_EQ(back->biPlanes, 1);
    EXPECT_EQ(back->biBitCount, 24);
    EXPECT_EQ(back->biCompression, BI_RGB);
    // BI_RGB bitmaps may leave this field at 0, so code using the loaded block must work out the
    // size from stride and height.
    EXPECT_EQ(back->biSizeImage, 0u);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 13; ++x) {
            Bgr want = Pattern(x, y), got = PixelAt(back.get(), x, y);
            // For the three bands this leaves rows 1-6, 9-14 and 17-22 to compare.
            if (y % 8 == 0 || y % 8 == 7)
                continue;  // chroma subsampling blurs the band edges
            EXPECT_NEAR(got.b, want.b, 12) << x << "," << y;
            EXPECT_NEAR(got.g, want.g, 12) << x << "," << y;
            EXPECT_NEAR(got.r, want.r, 12) << x << "," << y;
        }
        // Here y counts stored rows, not picture rows, and the check sits outside the pixel loop,
        // so the rows skipped above are covered too. Stride24(13) rounds 39 up to 40, which leaves
        // byte 39 as the single pad byte.
        const auto* row = reinterpret_cast<const std::uint8_t*>(back.get() + 1) + Stride24(13) * y;
        EXPECT_EQ(row[39], 0);  // the pad byte after 13 x 3 bytes
    }
}

TEST(Jpeg, WorkerThreadIsJoined)
{
    Block source(MakePicture(64, 64, Pattern));
    std::string path = TempPath("joined.jpg");
    // The baseline comes before the first codec call, so threads that already existed are not held
    // against the codec.
    int before = ThreadCount();
    PLOMJpegWriter writer;
    ASSERT_TRUE(writer.Save(source.get(), path.c_str(), nullptr));
    EXPECT_EQ(SettledThreadCount(before), before);
    PLOMJpegReader reader;
    Block back(reader.Load(path.c_str(), nullptr));
    EXPECT_TRUE(back);
    EXPECT_EQ(SettledThreadCount(before), before);
    // Replaces the good file with bytes that are no JPEG, so the error path is also checked for a
    // thread left behind.
    WriteBytes(path, { 'h', 'e', 'l', 'l', 'o' });
    EXPECT_FALSE(Block(reader.Load(path.c_str(), nullptr)));
    EXPECT_EQ(SettledThreadCount(before), before);
}

TEST(JpegReader, TextFileIsReadFailureWithLibjpegText)
{
    std::string path = TempPath("text.jpg");
    WriteBytes(path, { 'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n' });
    PLOMJpegReader reader;
    EXPECT_FALSE(Block(reader.Load(path.c_str(), nullptr)));
    EXPECT_EQ(reader.GetStatus(), JPEG_STATUS_READ_FAILED);
    EXPECT_EQ(reader.GetErrorCode(), JERR_NO_SOI);
    // The two numbers are the first bytes of the file: 'h' is 0x68 and 'e' is 0x65.
    EXPECT_STREQ(reader.GetErrorText(), "Not a JPEG file: starts with 0x68 0x65");
}

// Covers both directions: reading a name that does not exist and writing into a folder that does
// not exist. No test may create either path, or the expected failures vanish.
TEST(JpegReader, MissingFileIsOpenFailure)
{
    PLOMJpegReader reader;
    EXPECT_FALSE(Block(reader.Load(TempPath("missing.jpg").c_str(), nullptr)));
    EXPECT_EQ(reader.GetStatus(), JPEG_STATUS_OPEN_FAILED);
    PLOMJpegWriter writer;
    Block source(MakePicture(4, 4, Pattern));
    EXPECT_FALSE(writer.Save(source.get(), TempPath("no-folder/x.jpg").c_str(), nullptr));
    EXPECT_EQ(writer.GetStatus(), JPEG_STATUS_OPEN_FAILED);
}

TEST(JpegReader, TruncatedStreamDecodesWithoutCrash)
{
    Block source(MakePicture(200, 120, [](int x, int y) { return Bgr { std::uint8_t(x), std::uint8_t(y), 9 }; }));
    std::string path = TempPath("cut.jpg");
    PLOMJpegWriter writer;
    ASSERT_TRUE(writer.Save(source.get(), path.c_str(), nullptr));
    // The whole file is kept in memory because each round below overwrites it on disk with a
    // shorter prefix.
    std::vector<std::uint8_t> bytes = ReadBytes(path);
    // The cuts fall at half the file, at 200 bytes, and just after the two-byte start marker plus
    // one more byte. The picture has to encode to at least 200 bytes, or the iterator range would
    // run past the end.
    for (std::size_t keep : { bytes.size() / 2, std::size_t(200), std::size_t(3) }) {
        WriteBytes(path, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + keep));
        PLOMJpegReader reader;
        Block back(reader.Load(path.c_str(), nullptr));
        // Both outcomes are accepted, since libjpeg treats an early end of data as a warning and
        // fills in the rest. What must hold is that a returned picture has its full size and a
        // refusal carries the read status.
        if (back) {
            EXPECT_EQ(back->biWidth, 200);
            EXPECT_EQ(back->biHeight, 120);
        } else {
            EXPECT_EQ(reader.GetStatus(), JPEG_STATUS_READ_FAILED) << keep;
        }
    }
}

TEST(JpegReader, HugeDimensionsAreRefusedBeforeAllocating)
{
    // A valid 8 x 8 file whose frame header then claims 65500 x 65500.
    std::vector<std::uint8_t> bytes = EncodeRaw(8, 8, 3, 100);
    bool patched = false;
    // Looks for the baseline frame marker FF C0. After it come two length bytes, one precision
    // byte, then height at i + 5 and width at i + 7, both high byte first; the bound i + 8 keeps
    // the last patched byte inside the vector.
    for (std::size_t i = 0; i + 8 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            // 0xFFDC is 65500, the largest side libjpeg accepts, so the header still parses and
            // the refusal has to come from the size. At 24 bits that is 196500 bytes a row times
            // 65500 rows, nearly 13 GB.
            bytes[i + 5] = bytes[i + 7] = 0xFF;
            bytes[i + 6] = bytes[i + 8] = 0xDC;
            patched = true;
            break;
        }
    ASSERT_TRUE(patched);
    std::string path = TempPath("huge.jpg");
    WriteBytes(path, bytes);
    PLOMJpegReader reader;
    EXPECT_FALSE(Block(reader.Load(path.c_str(), nullptr)));
    EXPECT_EQ(reader.GetStatus(), JPEG_STATUS_NO_MEMORY);
}

TEST(JpegReader, GreyscaleIsExpandedAndCmykRefused)
{
    std::string path = TempPath("grey.jpg");
    WriteBytes(path, EncodeRaw(10, 6, 1, 77));
    PLOMJpegReader reader;
    Block grey(reader.Load(path.c_str(), nullptr));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->biBitCount, 24);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            Bgr p = PixelAt(grey.get(), x, y);
            // One step of coding loss is allowed against 77, but the three channels must match
            // exactly, because they are copies of one grey sample.
            EXPECT_NEAR(p.b, 77, 1);
            EXPECT_EQ(p.b, p.g);
            EXPECT_EQ(p.g, p.r);
        }

    // Uses the same reader after a success, so the failure must replace the earlier status.
    // libjpeg has no conversion from CMYK to RGB, which is where the error code comes from.
    WriteBytes(path, EncodeRaw(10, 6, 4, 30));
    EXPECT_FALSE(Block(reader.Load(path.c_str(), nullptr)));
    EXPECT_EQ(reader.GetStatus(), JPEG_STATUS_READ_FAILED);
    EXPECT_EQ(reader.GetErrorCode(), JERR_CONVERSION_NOTIMPL);
}

TEST(JpegWriter, RefusesOtherPicturesWithoutCreatingAFile)
{
    Block source(MakePicture(4, 4, Pattern));
    std::string path = TempPath("refused.jpg");
    // A file left by an earlier run would make the final existence check fail for the wrong
    // reason.
    std::remove(path.c_str());
    PLOMJpegWriter writer;
    EXPECT_FALSE(writer.Save(nullptr, path.c_str(), nullptr));
    // SetInputBits is not called here, so a 32-bit header is refused; this and the next change
    // each break one header field at a time.
    source->biBitCount = 32;
    EXPECT_FALSE(writer.Save(source.get(), path.c_str(), nullptr));
    source->biBitCount = 24;
    source->biCompression = BI_RLE8;
    EXPECT_FALSE(writer.Save(source.get(), path.c_str(), nullptr));
    EXPECT_EQ(writer.GetStatus(), JPEG_STATUS_WRITE_FAILED);
    EXPECT_FALSE(Exists(path));
}

// Asked to, the writer takes 32-bit pictures and codes exactly what it codes
// for their 24-bit copies, whatever their fourth bytes; odd widths leave the
// vector colour conversion a remainder.
TEST(JpegWriter, WidePicturesCodeAsTheir24BitCopies)
{
    // The 24-bit strides are 4, 40, 904 and 192 bytes against 4, 52, 1204 and 256 for the wide
    // rows, so a mix-up of the two strides shows in all but the one-pixel case.
    for (const auto& [w, h] : { std::pair { 1, 1 }, { 13, 24 }, { 301, 67 }, { 64, 16 } }) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Block narrow(MakePicture(w, h, [](int x, int y) {
            // The casts wrap modulo 256, which gives strongly varying colours: at x = 300, y = 66
            // the blue value 2166 becomes 118.
            return Bgr { std::uint8_t(x * 7 + y), std::uint8_t(x * y), std::uint8_t(255 - x - 3 * y) };
        }));
        const std::size_t stride = Stride24(w), wideStride = 4 * static_cast<std::size_t>(w);
        Block wide(static_cast<BITMAPINFOHEADER*>(std::malloc(40 + wideStride * h)));
        // Starts from the narrow header so that size, planes and compression agree; only depth and
        // image size are then changed.
        std::memcpy(wide.get(), narrow.get(), 40);
        wide->biBitCount = 32;
        wide->biSizeImage = static_cast<DWORD>(wideStride * h);
        const auto* from = reinterpret_cast<const std::uint8_t*>(narrow.get() + 1);
        auto* to = reinterpret_cast<std::uint8_t*>(wide.get() + 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::memcpy(to + wideStride * y + 4 * x, from + stride * y + 3 * x, 3);
                // The unused byte changes from pixel to pixel, so any influence on the coded file
                // would break the byte comparison.
                to[wideStride * y + 4 * x + 3] = static_cast<std::uint8_t>(x * 31 + y);
            }
        const std::string a = TempPath("narrow.jpg"), b = TempPath("wide.jpg");
        PLOMJpegWriter writer;
        writer.SetQuality(95);
        ASSERT_TRUE(writer.Save(narrow.get(), a.c_str(), nullptr));
        writer.SetInputBits(32);
        ASSERT_TRUE(writer.Save(wide.get(), b.c_str(), nullptr));
        // This save overwrites the first one, so the comparison below uses a 24-bit file written
        // while 32-bit input was enabled.
        ASSERT_TRUE(writer.Save(narrow.get(), a.c_str(), nullptr));  // 24 bits stay accepted
        EXPECT_EQ(ReadBytes(a), ReadBytes(b));
        std::remove(a.c_str());
        std::remove(b.c_str());
    }
}

TEST(JpegWriter, WriteErrorIsWriteFailure)
{
    // The product x * y wraps many times over 300 x 300 pixels, giving detail that compresses
    // poorly, so the file needs far more than the 2000 passed as the limit below.
    Block source(MakePicture(300, 300, [](int x, int y) { return Bgr { std::uint8_t(x * y), std::uint8_t(x), 1 }; }));
    PLOMJpegWriter writer;
    std::string path = TempPath("full.jpg");
    imagefile_test::WithFileSizeLimit(2000, [&] { EXPECT_FALSE(writer.Save(source.get(), path.c_str(), nullptr)); });
    EXPECT_EQ(writer.GetStatus(), JPEG_STATUS_WRITE_FAILED);
    // libjpeg raises this code when a write to the output file comes up short, so the open itself
    // must succeed for the test to mean anything.
    EXPECT_EQ(writer.GetErrorCode(), JERR_FILE_WRITE);
    EXPECT_FALSE(Exists(path));  // no half-written file
}

TEST(JpegWriter, TopDownPictureIsWrittenUpright)
{
    Block source(MakePicture(16, 24, Pattern));
    // Same picture stored top-down: reverse the rows, negate the height.
    std::size_t stride = Stride24(16);
    Block flipped(static_cast<BITMAPINFOHEADER*>(std::malloc(40 + stride * 24)));
    std::memcpy(flipped.get(), source.get(), 40);
    // A negative height marks a DIB whose first stored row is the top one.
    flipped->biHeight = -24;
    // Row 0 receives source row 23, the top line of the bottom-up picture, and row 23 receives row
    // 0. Both blocks then describe the same image, so the files must match byte for byte.
    for (int r = 0; r < 24; ++r)
        std::memcpy(reinterpret_cast<std::uint8_t*>(flipped.get() + 1) + stride * r,
                    reinterpret_cast<std::uint8_t*>(source.get() + 1) + stride * (23 - r), stride);
    std::string a = TempPath("up.jpg"), b = TempPath("down.jpg");
    PLOMJpegWriter writer;
    ASSERT_TRUE(writer.Save(source.get(), a.c_str(), nullptr));
    ASSERT_TRUE(writer.Save(flipped.get(), b.c_str(), nullptr));
    EXPECT_EQ(ReadBytes(a), ReadBytes(b));
}

// --- Messages to a window ------------------------------------------------------

QApplication* EnsureApp()
{
    // QApplication keeps references to argc and argv, so they have to live as long as it does. The
    // static pointer makes later calls return the same object, as Qt allows one application at a
    // time.
    static int argc = 1;
    static char name[] = "jpeg_tests";
    static char* argv[] = { name, nullptr };
    static QApplication* app = CreateQtApplication(argc, argv);
    return app;
}

struct Posted {
    UINT message;
    WPARAM code;
    LPARAM value;
};

class RecordingWnd : public CWnd {
public:
    std::vector<Posted> log;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Creation and other system messages lie below WM_USER and would upset the exact message
        // counts. Everything still goes on to the base class.
        if (message >= WM_USER)
            log.push_back({ message, wParam, lParam });
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Works out the percentages by integer division and keeps a value only when it changes. For 50
// rows, row 0 gives 0 and is dropped, then rows 1 to 49 give 2 to 98, 49 values; 100 cannot occur
// because row stays below height.
std::vector<LPARAM> ExpectedProgress(int height)
{
    std::vector<LPARAM> percents;
    int last = 0;
    for (int row = 0; row < height; ++row) {
        int percent = 100 * row / height;
        if (percent != last)
            percents.push_back(last = percent);
    }
    return percents;
}

void CheckProgress(const std::vector<Posted>& log, UINT message, int height)
{
    std::vector<LPARAM> percents = ExpectedProgress(height);
    // The two extra messages are the start and the end, so 50 rows make 51. The count must be
    // asserted before the indexing below, and since a failed ASSERT only returns from this
    // function, the caller carries on.
    ASSERT_EQ(log.size(), percents.size() + 2);
    EXPECT_EQ(log.front().message, message);
    EXPECT_EQ(log.front().code, WPARAM(JPEG_STATUS_STARTED));
    for (std::size_t i = 0; i < percents.size(); ++i) {
        EXPECT_EQ(log[i + 1].message, message);
        EXPECT_EQ(log[i + 1].code, WPARAM(JPEG_STATUS_PROGRESS));
        EXPECT_EQ(log[i + 1].value, percents[i]);
    }
    EXPECT_EQ(log.back().code, WPARAM(JPEG_STATUS_DONE));
    EXPECT_EQ(log.back().value, 100);
}

TEST(JpegMessages, ProgressIsPostedToTheWindow)
{
    EnsureApp();
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, 0, "w", WS_POPUP, 0, 0, 10, 10, nullptr));
    Block source(MakePicture(8, 50, Pattern));
    std::string path = TempPath("progress.jpg");

    PLOMJpegWriter writer;
    ASSERT_TRUE(writer.Save(source.get(), path.c_str(), &wnd));
    // Posted messages wait in the queue until events are processed, so the log is meaningful only
    // after this call.
    QCoreApplication::processEvents();
    CheckProgress(wnd.log, WM_JPEG_WRITE_STATUS, 50);
    ASSERT_FALSE(wnd.log.empty());
    EXPECT_EQ(wnd.log[1].value, 2);  // 2, 4, ..., 98 for 50 rows

    wnd.log.clear();
    PLOMJpegReader reader;
    Block back(reader.Load(path.c_str(), &wnd));
    ASSERT_TRUE(back);
    QCoreApplication::processEvents();
    CheckProgress(wnd.log, WM_JPEG_READ_STATUS, 50);

    // No window: nothing arrives anywhere; a message number below WM_USER: nothing posted.
    wnd.log.clear();
    back.reset(reader.Load(path.c_str(), nullptr));
    reader.SetMessageNumbers(0x3FF, 0x3FF);
    back.reset(reader.Load(path.c_str(), &wnd));
    EXPECT_TRUE(back);
    QCoreApplication::processEvents();
    EXPECT_TRUE(wnd.log.empty());

    // Errors go with the status message number.
    reader.SetMessageNumbers(WM_JPEG_READ_STATUS, WM_JPEG_READ_STATUS);
    WriteBytes(path, { 'x', 'y' });
    EXPECT_FALSE(Block(reader.Load(path.c_str(), &wnd)));
    QCoreApplication::processEvents();
    // The two-byte file fails before the start message is posted, so the failure is the sole
    // entry.
    ASSERT_EQ(wnd.log.size(), 1u);
    EXPECT_EQ(wnd.log[0].code, WPARAM(JPEG_STATUS_READ_FAILED));
    wnd.DestroyWindow();
}

// Only a window that follows the progress needs the codec off the caller's thread.
TEST(Jpeg, RowLoopHasAThreadOfItsOwnOnlyForAWindow)
{
    EnsureApp();
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, 0, "w", WS_POPUP, 0, 0, 10, 10, nullptr));
    std::thread::id ranOn;
    auto body = [](void* id) { *static_cast<std::thread::id*>(id) = std::this_thread::get_id(); };
    ASSERT_TRUE(JpegRunRowLoop(nullptr, body, &ranOn));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // The body writes through a plain pointer without a lock, so reading ranOn next relies on the
    // call returning only after the other thread has finished.
    ASSERT_TRUE(JpegRunRowLoop(&wnd, body, &ranOn));
    EXPECT_NE(ranOn, std::this_thread::get_id());
    wnd.DestroyWindow();
}

TEST(JpegMessages, CancelStopsTheWorkerAndFails)
{
    EnsureApp();
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, 0, "w", WS_POPUP, 0, 0, 10, 10, nullptr));
    Block source(MakePicture(8, 20, Pattern));
    std::string path = TempPath("cancel.jpg");
    PLOMJpegWriter writer;
    // A good file is needed first, so that the load below gets past the header and ends because of
    // the cancel flag.
    ASSERT_TRUE(writer.Save(source.get(), path.c_str(), nullptr));

    PLOMJpegReader reader;
    // The flag is set before Load, which must therefore not clear it on entry. The start message
    // is still posted, then the cancel message, with no progress between them.
    reader.SetCancel(true);
    EXPECT_FALSE(Block(reader.Load(path.c_str(), &wnd)));
    QCoreApplication::processEvents();
    ASSERT_EQ(wnd.log.size(), 2u);
    EXPECT_EQ(wnd.log[0].code, WPARAM(JPEG_STATUS_STARTED));
    EXPECT_EQ(wnd.log[1].code, WPARAM(JPEG_STATUS_CANCELLED));

    writer.SetCancel(true);
    EXPECT_FALSE(writer.Save(source.get(), path.c_str(), nullptr));
    // The good file saved earlier under this name is gone as well: a cancelled save leaves nothing
    // at its path, not even the previous content.
    EXPECT_FALSE(Exists(path));
    wnd.DestroyWindow();
}

}  // namespace
