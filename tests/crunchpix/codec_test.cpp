// The codec library through its exported functions: file bytes of both
// formats, round trips, refusals and damaged files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "crunchpix/codec.h"
#include "crunchpix/crunchpix.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The members stand in the byte order of a 24-bit bitmap: blue, green, red.
struct Pixel {
    std::uint8_t b, g, r;
};
using PixelFn = std::function<Pixel(int x, int y)>;

// Fills row padding and the guard behind a loaded block; loads must leave it.
constexpr std::uint8_t kFill = 0xA5;
constexpr std::size_t kGuard = 64;

// Three bytes a pixel, rounded up to a multiple of four. Width 3 gives 9 and a stride of 12, width
// 4 gives 12 exactly, and width 5 gives 15 and a stride of 16.
std::size_t StrideOf(int width) { return (3 * static_cast<std::size_t>(width) + 3) & ~std::size_t{3}; }

// The pointer is good only until the vector reallocates, so it is fetched anew for each use. The
// block needs at least the 40 header bytes.
BITMAPINFO* Info(Bytes& block) { return reinterpret_cast<BITMAPINFO*>(block.data()); }

// Fields that are not set stay zero, which means uncompressed pixels and no colour table. Tests
// compare whole blocks, so the loader has to produce exactly this header.
void PutHeader(Bytes& block, int width, int height, int bits = 24)
{
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bits);
    std::memcpy(block.data(), &h, sizeof h);
}

// A 24-bit packed bitmap as the loader writes it: canonical header, rows in
// memory order, pad bytes kFill.
Bytes MakeBitmap(int width, int height, const PixelFn& pixel)
{
    const std::size_t stride = StrideOf(width);
    // Everything starts as kFill and only pixel bytes are overwritten, which leaves the row
    // padding recognisable. For 3 x 2 the block has 40 + 2 * 12 = 64 bytes.
    Bytes block(40 + stride * static_cast<std::size_t>(height), kFill);
    PutHeader(block, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Pixel p = pixel(x, y);
            std::uint8_t* q = block.data() + 40 + y * stride + 3 * x;
            q[0] = p.b;
            q[1] = p.g;
            q[2] = p.r;
        }
    return block;
}

Pixel Black(int, int) { return {0, 0, 0}; }

// Ignores the coordinates and takes the next random number at each call, so the picture depends on
// the seed and on the order of calls. Copies of the function share one generator; using it for a
// second bitmap continues the sequence instead of repeating it.
PixelFn Noise(unsigned seed)
{
    auto rng = std::make_shared<std::mt19937>(seed);
    return [rng](int, int) {
        const auto v = (*rng)();
        return Pixel{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                     static_cast<std::uint8_t>(v >> 16)};
    };
}

// Depends on the coordinates alone, so the same size always gives the same picture. Blue and green
// wrap at 256; red stays between 128 and 134.
Pixel Gradient(int x, int y)
{
    return {static_cast<std::uint8_t>(x * 3 + y), static_cast<std::uint8_t>(x + y * 2),
            static_cast<std::uint8_t>(128 + (x ^ y) % 7)};
}

// A checkerboard of 16 x 16 squares with one rectangle at x 4 to 19 and y 3 to 8, so that rows
// contain long runs as well as sudden changes.
Pixel Flat(int x, int y)
{
    if (x > 3 && x < 20 && y > 2 && y < 9)
        return {200, 30, 40};
    return (x / 16 + y / 16) % 2 ? Pixel{255, 255, 255} : Pixel{10, 120, 10};
}

// Left differences drawn geometrically: rare symbols get codes far longer than
// the decoder's lookup table.
PixelFn LongCodes(unsigned seed)
{
    auto rng = std::make_shared<std::mt19937>(seed);
    // The previous pixel is shared state, so the function must be called row by row from left to
    // right, as MakeBitmap does.
    auto prev = std::make_shared<Pixel>();
    return [rng, prev](int x, int) {
        auto step = [&]() {
            // Counts how many random bits in a row are 1, up to 40. Half of the results are 0, a
            // quarter 1, an eighth 2, so each larger difference is about half as frequent as the
            // one before.
            int k = 0;
            while (k < 40 && ((*rng)() & 1))
                ++k;
            return static_cast<std::uint8_t>(k);
        };
        // The file format takes the first pixel of a row against 0, so the sequence starts again
        // there to keep these differences small too.
        if (x == 0)
            *prev = {0, 0, 0};
        prev->b = static_cast<std::uint8_t>(prev->b + step());
        prev->g = static_cast<std::uint8_t>(prev->g + step());
        prev->r = static_cast<std::uint8_t>(prev->r + step());
        return *prev;
    };
}

// Goes through an unsigned value, so that negative numbers are written in two's complement: -1
// gives four FF bytes, lowest byte first.
void AppendLe32(Bytes& out, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

void AppendLe16(Bytes& out, std::int16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
}

// The 12 bytes both formats begin with: four of magic, then width and height. Negative or absurd
// sizes are written as given, for the refusal tests.
Bytes FileStart(const char* magic, std::int32_t width, std::int32_t height)
{
    Bytes out(magic, magic + 4);
    AppendLe32(out, width);
    AppendLe32(out, height);
    return out;
}

using Node = std::pair<std::int16_t, std::int16_t>;

// Builds a file with the 16-bit node count at offset 12, the nodes of four bytes each from offset
// 14, and the code stream right after them. A count of 0 or more replaces the true number of
// nodes, to make files whose count does not match their table.
Bytes BmpvFile(std::int32_t width, std::int32_t height, const std::vector<Node>& nodes, const Bytes& stream,
               int count = -1)
{
    Bytes out = FileStart("BMPV", width, height);
    // A count of 0xFFFF passes the test for 0 or more and is then narrowed to -1, which is how the
    // damaged file with a negative count is made.
    AppendLe16(out, static_cast<std::int16_t>(count >= 0 ? count : static_cast<int>(nodes.size())));
    for (const Node& n : nodes) {
        AppendLe16(out, n.first);
        AppendLe16(out, n.second);
    }
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

// The first argument is taken by value and extended, so the caller's bytes stay as they were.
Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Gives each test an empty folder of its own, which is what lets FilesInDir reveal a temporary
// file that a save left behind. Load and the two wide-row checks hold the comparisons that several
// tests share.
class CrunchpixTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number keeps parallel test programs apart, the serial number the tests
        // within one program.
        static std::atomic<int> serial{0};
        dir_ = fs::temp_directory_path() /
               ("crunchpix-test-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // A file that cannot be opened reads as empty, so a missing file shows up as a failed
    // comparison.
    static Bytes Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::string& path, const Bytes& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Counts all entries of the folder, hidden ones included.
    std::size_t FilesInDir() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }

    // When the size query refuses the file, ok stays false and the block stays empty.
    struct Loaded {
        bool ok = false;
        Bytes block;
    };

    // The program's way: size query, allocation, capacity-checked load. The
    // block is followed by a guard that must come back untouched.
    // Blocks above maxBytes are not allocated: the load must then refuse a
    // small block.
    static Loaded Load(const std::string& path, int maxBytes = 16 << 20)
    {
        Loaded result;
        int width = -1;
        int height = -1;
        const int size = LoadBmpWithCompSize(path.c_str(), &width, &height);
        if (size <= 0)
            return result;
        // Even a picture without pixels needs its 40 header bytes.
        EXPECT_GE(size, 40);
        // A changed size byte can claim a huge picture. With 6 x 5 pixels and the top height byte
        // turned to 1, the height is 16777221 rows of 20 bytes, about 335 million bytes, far above
        // the 16 MiB allowed here.
        if (size > maxBytes) {
            Bytes small(4096, kFill);
            EXPECT_FALSE(LoadBmpWithCompEx(path.c_str(), Info(small), small.size()));
            EXPECT_EQ(small, Bytes(4096, kFill));
            return result;
        }
        // The guard is allocated but not reported: the load below is told only the queried size as
        // its capacity.
        result.block.assign(static_cast<std::size_t>(size) + kGuard, kFill);
        result.ok = LoadBmpWithCompEx(path.c_str(), Info(result.block), static_cast<std::size_t>(size));
        for (std::size_t i = static_cast<std::size_t>(size); i < result.block.size(); ++i)
            EXPECT_EQ(result.block[i], kFill) << "write past the block at " << i << " of " << path;
        // Without the guard the block has the size of a bitmap from MakeBitmap and can be compared
        // with it directly.
        result.block.resize(static_cast<std::size_t>(size));
        return result;
    }

    // The load into 4-byte pixels gives the block's pixels, leaves each
    // pixel's fourth byte and the gap after each row as they were, and
    // refuses a size other than the file's.
    static void ExpectWideLoadIsTheBlock(const std::string& path, const Bytes& block, int width, int height)
    {
        // Each row gets a gap of four bytes, so a load that assumed rows without a gap would put
        // the second row in the wrong place.
        const std::size_t stride = 4 * static_cast<std::size_t>(width) + 4;
        const std::size_t bytes = stride * static_cast<std::size_t>(height) + kGuard;
        // Both buffers start as kFill and only three bytes of each pixel are copied here, so one
        // comparison covers the colours, the fourth bytes, the gaps and the guard.
        Bytes expected(bytes, kFill);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                std::memcpy(&expected[stride * y + 4 * x], &block[40 + StrideOf(width) * y + 3 * x], 3);
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_TRUE(f);
        Bytes wide(bytes, kFill);
        EXPECT_TRUE(LoadBmpWithCompToWideRows(f, width, height, wide.data(), stride));
        EXPECT_EQ(wide, expected);
        // The load reads from the current position of the stream, so every attempt has to start
        // again at the beginning of the file.
        std::rewind(f);
        // Large enough for the wider rows of the next call, so a load that wrongly went ahead
        // would still write inside this buffer.
        Bytes other(bytes + 8 * static_cast<std::size_t>(height) + 8, kFill);
        EXPECT_FALSE(LoadBmpWithCompToWideRows(f, width + 1, height, other.data(), stride + 4));
        std::rewind(f);
        // The stride tried here is one byte too short for a row. For width 0 the subtraction would
        // wrap round to the largest size_t, so that case is left out.
        if (width > 0) {
            EXPECT_FALSE(LoadBmpWithCompToWideRows(f, width, height, other.data(), 4 * static_cast<std::size_t>(width) - 1));
        }
        std::fclose(f);
    }

    // A "BMPV" save from 4-byte pixels is the save of the 3-byte block.
    void ExpectWideSaveIsTheFile(const Bytes& block, int width, int height, const Bytes& file)
    {
        const std::size_t stride = 4 * static_cast<std::size_t>(width) + 4;
        // The additional byte keeps the vector from being empty when the height is 0.
        Bytes wide(stride * static_cast<std::size_t>(height) + 1, kFill);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                std::memcpy(&wide[stride * y + 4 * x], &block[40 + StrideOf(width) * y + 3 * x], 3);
        const std::string path = Path("wide");
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        EXPECT_TRUE(SaveBmpvFromWideRowsToStream(wide.data(), width, height, stride, f));
        std::fclose(f);
        // Equality of the whole file also shows that the fourth bytes and the gaps, all kFill, did
        // not enter the statistics or the stream.
        EXPECT_EQ(Read(path), file);
    }

    // Saves a copy, because the save takes a pointer to changeable data. The file stays behind as
    // "picture", and several tests load it again under that name.
    Bytes SaveAndRead(const Bytes& bitmap, int type)
    {
        Bytes copy = bitmap;
        const std::string path = Path("picture");
        EXPECT_TRUE(SaveBmpWithComp(Info(copy), path.c_str(), type));
        return Read(path);
    }

    fs::path dir_;
};

// Three pixels take 9 bytes, padded to 12; two rows and the header make 40 + 24 = 64, whichever
// format the file has.
TEST_F(CrunchpixTest, SizeQueryOfThreeByTwo)
{
    for (int type : {1, 2}) {
        Bytes bitmap = MakeBitmap(3, 2, Gradient);
        const std::string path = Path("small");
        ASSERT_TRUE(SaveBmpWithComp(Info(bitmap), path.c_str(), type));
        int width = 0;
        int height = 0;
        EXPECT_EQ(LoadBmpWithCompSize(path.c_str(), &width, &height), 64) << type;
        EXPECT_EQ(width, 3);
        EXPECT_EQ(height, 2);
    }
}

// The files consist of the 12-byte start only, so the query has to decide from width and height
// without any pixel data.
TEST_F(CrunchpixTest, SizeQueryRefusesSizesNoFileCanHave)
{
    struct Case {
        std::int32_t width, height;
        int expected;
    };
    // 349524 pixels take 1048572 bytes, already a multiple of four. The last pair lies on either
    // side of the int limit 2147483647: 40 + 3000 * 715827 is 2147481040, and one more row goes
    // past it.
    const Case cases[] = {
        {3, 2, 64},
        {0, 5, 40},
        {5, 0, 40},
        {349524, 1, 40 + 1048572},
        {349525, 1, 0},  // the stored stride would wrap
        {-1, 1, 0},
        {1, -1, 0},
        {1, 0x7FFFFFFF, 0},
        {1000, 715828, 0},  // 40 + 3000 * 715828 is above the largest int
        {1000, 715827, 40 + 3000 * 715827},
    };
    for (const char* magic : {"BMPV", "BMPR"})
        for (const Case& c : cases) {
            const std::string path = Path("header");
            Write(path, FileStart(magic, c.width, c.height));
            int width = 7;
            int height = 7;
            EXPECT_EQ(LoadBmpWithCompSize(path.c_str(), &width, &height), c.expected)
                << magic << " " << c.width << " x " << c.height;
            // What the size query refuses, the load must refuse as well, even when called without
            // a capacity.
            if (c.expected == 0) {
                Bytes block(64, kFill);
                EXPECT_FALSE(LoadBmpWithComp(path.c_str(), Info(block)));
            }
        }
}

// Each case spoils one thing about a valid 4 x 4 bitmap or gives an unknown type. The refusal must
// come before the target file is touched, so its old content has to survive.
TEST_F(CrunchpixTest, SaveRefusalsLeaveAnExistingFile)
{
    const Bytes keep = {'k', 'e', 'e', 'p'};
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
        int type;
    };
    // The block beyond an int has rows of 3000 bytes: times 1048576 rows that is over 3 billion
    // bytes. The changed headers no longer match the small buffer, so the save must refuse them
    // before it reads any pixels.
    const Case cases[] = {
        {"32 bits", [](Bytes& b) { Info(b)->bmiHeader.biBitCount = 32; }, 1},
        {"type 0", [](Bytes&) {}, 0},
        {"type 3", [](Bytes&) {}, 3},
        {"type -1", [](Bytes&) {}, -1},
        {"top-down rows", [](Bytes& b) { Info(b)->bmiHeader.biHeight = -4; }, 1},
        {"bit fields", [](Bytes& b) { Info(b)->bmiHeader.biCompression = BI_BITFIELDS; }, 2},
        {"core header", [](Bytes& b) { Info(b)->bmiHeader.biSize = 12; }, 1},
        {"width beyond the stride mask", [](Bytes& b) { Info(b)->bmiHeader.biWidth = 349525; }, 1},
        {"block beyond an int", [](Bytes& b) { Info(b)->bmiHeader.biHeight = 1 << 20; Info(b)->bmiHeader.biWidth = 1000; }, 2},
        {"negative width", [](Bytes& b) { Info(b)->bmiHeader.biWidth = -4; }, 2},
    };
    for (const Case& c : cases) {
        Bytes bitmap = MakeBitmap(4, 4, Gradient);
        c.change(bitmap);
        const std::string path = Path("existing");
        Write(path, keep);
        EXPECT_FALSE(SaveBmpWithComp(Info(bitmap), path.c_str(), c.type)) << c.what;
        EXPECT_EQ(Read(path), keep) << c.what;
        // Just the existing file may be there; a temporary file started before the refusal would
        // be counted too.
        EXPECT_EQ(FilesInDir(), 1u) << c.what;
    }
    Bytes bitmap = MakeBitmap(4, 4, Gradient);
    EXPECT_FALSE(SaveBmpWithComp(nullptr, Path("x").c_str(), 1));
    EXPECT_FALSE(SaveBmpWithComp(Info(bitmap), nullptr, 1));
    EXPECT_FALSE(SaveBmpWithComp(Info(bitmap), (dir_ / "no such folder" / "x").c_str(), 1));
}

TEST_F(CrunchpixTest, OtherFilesAreNotLoaded)
{
    // A Windows bitmap file of 2 x 2 pixels.
    Bytes bmp = {'B', 'M'};
    // The file size is 14 bytes of file header, 40 of bitmap header and 16 of pixels, as two rows
    // of two pixels take 8 bytes each. The pixels therefore start at offset 54.
    AppendLe32(bmp, 14 + 40 + 16);
    AppendLe32(bmp, 0);
    AppendLe32(bmp, 54);
    Bytes info(40, 0);
    PutHeader(info, 2, 2);
    bmp = Concat(bmp, info);
    bmp.resize(bmp.size() + 16, 0x33);

    // The short start has 10 bytes, two fewer than the 12 that magic, width and height need. The
    // last file differs from a valid start only in the case of its magic.
    const std::pair<const char*, Bytes> files[] = {
        {"windows bitmap", bmp},
        {"empty", {}},
        {"magic only", {'B', 'M', 'P', 'V'}},
        {"short start", {'B', 'M', 'P', 'R', 1, 0, 0, 0, 1, 0}},
        {"lower case magic", FileStart("bmpv", 1, 1)},
    };
    for (const auto& [what, bytes] : files) {
        const std::string path = Path("other");
        Write(path, bytes);
        int width = 7;
        int height = 7;
        EXPECT_EQ(LoadBmpWithCompSize(path.c_str(), &width, &height), 0) << what;
        // A refused query leaves the caller's variables as they were; it does not set them to 0.
        EXPECT_EQ(width, 7) << what;
        Bytes block(128, kFill);
        EXPECT_FALSE(LoadBmpWithComp(path.c_str(), Info(block))) << what;
        EXPECT_EQ(block, Bytes(128, kFill)) << what;
    }
    Bytes block(128, kFill);
    // The size pointers may be null when only the size is wanted.
    EXPECT_EQ(LoadBmpWithCompSize(Path("missing").c_str(), nullptr, nullptr), 0);
    EXPECT_FALSE(LoadBmpWithComp(Path("missing").c_str(), Info(block)));
    EXPECT_EQ(block, Bytes(128, kFill));
}

// Runs both formats over 11 sizes and 5 contents, 110 pictures in all. The sizes include pictures
// without columns or rows, and widths with and without row padding.
TEST_F(CrunchpixTest, RoundTripsGiveBackEveryPixel)
{
    const std::pair<int, int> sizes[] = {{1, 1}, {2, 3}, {3, 2}, {7, 5}, {33, 17}, {257, 3},
                                         {640, 48}, {0, 4}, {4, 0}, {0, 0}, {1, 300}};
    // These are functions that make a pixel function: noise and long codes carry a running state,
    // and each picture is to begin with a fresh one.
    const std::pair<const char*, std::function<PixelFn()>> contents[] = {
        {"noise", [] { return Noise(7); }},
        {"gradient", [] { return PixelFn(Gradient); }},
        {"flat", [] { return PixelFn(Flat); }},
        {"black", [] { return PixelFn(Black); }},
        {"long codes", [] { return LongCodes(3); }},
    };
    for (int type : {1, 2})
        for (const auto& [width, height] : sizes)
            for (const auto& [what, make] : contents) {
                const Bytes bitmap = MakeBitmap(width, height, make());
                // The save works on a copy, which is compared with the original afterwards to show
                // that the bitmap was only read.
                Bytes copy = bitmap;
                const std::string path = Path("round");
                ASSERT_TRUE(SaveBmpWithComp(Info(copy), path.c_str(), type))
                    << type << " " << what << " " << width << " x " << height;
                EXPECT_EQ(copy, bitmap) << "the save changed its bitmap";
                const Loaded loaded = Load(path);
                EXPECT_TRUE(loaded.ok) << type << " " << what << " " << width << " x " << height;
                // The padding takes part in this comparison. It is kFill in the original and in
                // the block before loading, so the load must not write to it.
                EXPECT_EQ(loaded.block, bitmap) << type << " " << what << " " << width << " x " << height;
                SCOPED_TRACE(std::to_string(type) + " " + what + " " + std::to_string(width) + " x " +
                             std::to_string(height));
                ExpectWideLoadIsTheBlock(path, bitmap, width, height);
                // The save from wide rows writes "BMPV" only, so it has no counterpart for type 2.
                if (type == 1)
                    ExpectWideSaveIsTheFile(bitmap, width, height, Read(path));
            }
}

// First proves from the file that codes longer than 12 bits really occur, so that the round trip
// cannot pass without having used them.
TEST_F(CrunchpixTest, LongCodesUseTheSlowPathAndStillRoundTrip)
{
    // 300 x 200 pixels of geometric differences: codes up to about 20 bits.
    const Bytes bitmap = MakeBitmap(300, 200, LongCodes(11));
    const Bytes file = SaveAndRead(bitmap, 1);
    ASSERT_GT(file.size(), 14u);
    // Longest code, from the node table: children come before their parents.
    const int nodes = file[12] | (file[13] << 8);
    std::vector<int> depth(static_cast<std::size_t>(nodes), 0);
    int longest = 0;
    // The root is the last node. Walking backwards reaches each parent before its children, so a
    // node's depth is known when its turn comes.
    for (int i = nodes - 1; i >= 0; --i) {
        const auto field = [&](int k) {
            // The cast to 16 bits with a sign turns the bytes FF FF into -1, the mark of a leaf in
            // the first field.
            return static_cast<std::int16_t>(file[14 + 4 * i + 2 * k] | (file[15 + 4 * i + 2 * k] << 8));
        };
        if (field(0) == -1) {
            longest = std::max(longest, depth[i]);
            continue;
        }
        // For an inner node both fields are indices of children, which lie one level deeper.
        depth[field(0)] = depth[field(1)] = depth[i] + 1;
    }
    EXPECT_GT(longest, 12) << "no code longer than a 12-bit lookup";
    const Loaded loaded = Load(Path("picture"));
    EXPECT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.block, bitmap);
}

// The stream, written bit by bit from the codes of the file's own tree: one
// code per difference to the left (the first pixel of a row to 0), rows in
// memory order, then the last partial byte, or a zero byte when the stream
// did not end on a 4096-byte boundary.
Bytes ExpectedBmpvStream(const Bytes& file, const Bytes& bitmap, int width, int height)
{
    // The tree comes from the file under test, so this checks the stream against the tree but not
    // the choice of the tree itself.
    const int nodes = file[12] | (file[13] << 8);
    auto field = [&](int i, int k) {
        return static_cast<std::int16_t>(file[14 + 4 * i + 2 * k] | (file[15 + 4 * i + 2 * k] << 8));
    };
    std::vector<std::string> code(256);
    std::vector<std::string> path(static_cast<std::size_t>(nodes));
    // Backwards from the root, so that a node's path is complete before it is handed on with "0"
    // for the first child and "1" for the second.
    for (int i = nodes - 1; i >= 0; --i) {
        if (field(i, 0) == -1) {
            // In a leaf the second field is the symbol, that is, the difference this code stands
            // for.
            code[static_cast<std::uint8_t>(field(i, 1))] = path[i];
            continue;
        }
        path[field(i, 0)] = path[i] + "0";
        path[field(i, 1)] = path[i] + "1";
    }
    std::string bits;
    const std::size_t stride = StrideOf(width);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bitmap.data() + 40 + stride * y;
        // Differences wrap at 256: a step from 250 down to 10 is -240 and is stored as 16. Each
        // colour is compared with the same colour of the pixel to the left, three bytes back, and
        // row padding is left out.
        for (int i = 0; i < 3 * width; ++i)
            bits += code[static_cast<std::uint8_t>(i < 3 ? row[i] : row[i] - row[i - 3])];
    }
    Bytes out;
    // The first bit of the stream is the highest bit of the first byte.
    for (std::size_t i = 0; i + 8 <= bits.size(); i += 8)
        out.push_back(static_cast<std::uint8_t>(std::stoi(bits.substr(i, 8), nullptr, 2)));
    // Remaining bits are filled up with zeros on the right, so 101 becomes 10100000. With no bits
    // left over, a zero byte follows unless the length is a multiple of 4096.
    if (bits.size() % 8)
        out.push_back(static_cast<std::uint8_t>(std::stoi((bits.substr(bits.size() / 8 * 8) + "0000000").substr(0, 8), nullptr, 2)));
    else if (out.size() % 4096)
        out.push_back(0);
    return out;
}

// Round trips alone would not notice if saving and loading shared the same mistake, so here the
// stream is compared with one built independently.
TEST_F(CrunchpixTest, BmpvStreamIsTheTreesCodesBitByBit)
{
    const std::tuple<int, int, std::function<PixelFn()>> cases[] = {
        {1, 1, [] { return Noise(1); }},     {37, 23, [] { return Noise(2); }},
        {200, 50, [] { return PixelFn(Flat); }}, {513, 3, [] { return PixelFn(Gradient); }},
        {300, 200, [] { return LongCodes(5); }}, {257, 257, [] { return Noise(3); }},
        {1000, 40, [] { return PixelFn(Black); }},
    };
    for (const auto& [width, height, make] : cases) {
        const Bytes bitmap = MakeBitmap(width, height, make());
        const Bytes file = SaveAndRead(bitmap, 1);
        ASSERT_GT(file.size(), 14u);
        const int nodes = file[12] | (file[13] << 8);
        // The stream starts after the 14 bytes of start and count and the four bytes of each node.
        const Bytes stream(file.begin() + 14 + 4 * nodes, file.end());
        EXPECT_EQ(stream, ExpectedBmpvStream(file, bitmap, width, height)) << width << " x " << height;
    }
}

// Saves over unrelated content and then over its own result. The second save must give the same
// bytes, so nothing in the file may depend on time or earlier content.
TEST_F(CrunchpixTest, SaveReplacesAnExistingFileAndLeavesNoTemporary)
{
    const std::string path = Path("card");
    Write(path, Bytes(5000, 1));
    Bytes first = MakeBitmap(9, 9, Noise(1));
    ASSERT_TRUE(SaveBmpWithComp(Info(first), path.c_str(), 1));
    const Bytes once = Read(path);
    ASSERT_TRUE(SaveBmpWithComp(Info(first), path.c_str(), 1));
    EXPECT_EQ(Read(path), once) << "the same picture must give the same file";
    EXPECT_EQ(FilesInDir(), 1u);
    EXPECT_EQ(Load(path).block, first);
}

// Saving to a link must change the file it points to. Putting a new file in place of the name
// would turn the link into a plain file and leave the target as it was.
TEST_F(CrunchpixTest, ALinkIsWrittenThroughNotReplaced)
{
    const std::string target = Path("target");
    const std::string link = Path("link");
    Write(target, Bytes(10, 1));
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    Bytes picture = MakeBitmap(4, 3, Noise(2));
    ASSERT_TRUE(SaveBmpWithComp(Info(picture), link.c_str(), 2));
    // lstat describes the link itself, where stat would follow it and report the target.
    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Load(target).block, picture);
}

// If a save puts a new file in place of the old one, that file would have the mode and owner of a
// fresh file unless they are carried over.
TEST_F(CrunchpixTest, AReplacedFileKeepsItsModeAndOwner)
{
    const std::string path = Path("card");
    Write(path, Bytes(10, 1));
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);  // no umask gives this to a new file
    // Giving a file to another user needs root, so the owner is checked only then; the mode is
    // checked for everybody.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
    Bytes picture = MakeBitmap(5, 4, Noise(3));
    ASSERT_TRUE(SaveBmpWithComp(Info(picture), path.c_str(), 1));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
    EXPECT_EQ(Load(path).block, picture);
    EXPECT_EQ(FilesInDir(), 1u);
}

// Here no temporary file can be created next to the target, but the target itself may be written,
// so the save has to fall back to writing into it.
TEST_F(CrunchpixTest, AWritableFileInAFolderClosedToNewFilesIsWrittenInPlace)
{
    const std::string path = Path("card");
    Write(path, Bytes(10, 1));
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    // The folder refuses new files to anybody but its owner; the save runs as
    // somebody else (as nobody when the tests run as root).
    ASSERT_EQ(chmod(dir_.c_str(), geteuid() == 0 ? 0755 : 0555), 0);
    Bytes picture = MakeBitmap(6, 5, Noise(4));
    // The save runs in a child because a process that has given up root cannot get it back, and
    // the other tests must keep their rights.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to change first: after setuid the process would no longer be allowed to
        // change it. Exit code 2 tells this failure apart from a failed save, which gives 1.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        for (int type : {1, 2}) {
            if (!SaveBmpWithComp(Info(picture), path.c_str(), type))
                _exit(1);
        }
        // _exit ends the child at once, so it does not go on into the remaining tests or remove
        // the folder the parent still uses.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The folder must allow changes again before TearDown removes it. This comes before the checks
    // so that a failed one cannot skip it.
    chmod(dir_.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save failed where a plain write works";
    // The child saved type 1 and then type 2, so the file now holds the second save, written over
    // the first.
    EXPECT_EQ(Load(path).block, picture);
    EXPECT_EQ(FilesInDir(), 1u);
}

// The save runs into a file size limit in the middle of writing. It must report the failure, leave
// the old 1000 bytes and remove what it had begun.
TEST_F(CrunchpixTest, FailedWriteKeepsTheOldFile)
{
    for (int type : {1, 2}) {
        const std::string path = Path("card");
        const Bytes old(1000, 9);
        Write(path, old);
        // The limit and the ignored signal belong to a process, so they are set in a child and end
        // with it.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Writes beyond 4 KiB fail with EFBIG.
            signal(SIGXFSZ, SIG_IGN);
            // Both the soft and the hard limit are 4096 bytes. The signal is ignored because its
            // default action would end the child before the save could return.
            rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            // 200 x 200 pixels of noise are 120000 random bytes, which neither format can bring
            // below 4096.
            Bytes bitmap = MakeBitmap(200, 200, Noise(5));
            // The exit code is turned round: 0 means the save reported its failure, 1 that it
            // claimed success.
            _exit(SaveBmpWithComp(Info(bitmap), path.c_str(), type) ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "a failed write reported success, type " << type;
        EXPECT_EQ(Read(path), old) << type;
        EXPECT_EQ(FilesInDir(), 1u) << type;
    }
}

TEST_F(CrunchpixTest, ColourTableBeforeThePixelsIsSkipped)
{
    const Bytes plain = MakeBitmap(5, 3, Gradient);
    Bytes withTable(plain.begin(), plain.begin() + 40);
    // Two colours of four bytes each put 8 bytes between the header and the pixels, which now
    // start at offset 48 instead of 40.
    Info(withTable)->bmiHeader.biClrUsed = 2;
    withTable.insert(withTable.end(), 8, 0x77);
    withTable.insert(withTable.end(), plain.begin() + 40, plain.end());
    for (int type : {1, 2}) {
        const std::string path = Path("table");
        ASSERT_TRUE(SaveBmpWithComp(Info(withTable), path.c_str(), type));
        // The loaded block equals the bitmap without a table, so neither the table nor its colour
        // count went into the file.
        EXPECT_EQ(Load(path).block, plain) << type;
    }
}

// A block that is one byte too small must be refused before the first write, so header and pixels
// stay kFill.
TEST_F(CrunchpixTest, CapacityIsCheckedBeforeWriting)
{
    const std::string path = Path("cap");
    Bytes small = MakeBitmap(4, 4, Gradient);
    ASSERT_TRUE(SaveBmpWithComp(Info(small), path.c_str(), 1));
    const int size = LoadBmpWithCompSize(path.c_str(), nullptr, nullptr);
    ASSERT_EQ(size, 40 + 12 * 4);

    Bytes block(static_cast<std::size_t>(size), kFill);
    EXPECT_FALSE(LoadBmpWithCompEx(path.c_str(), Info(block), static_cast<std::size_t>(size) - 1));
    EXPECT_EQ(block, Bytes(static_cast<std::size_t>(size), kFill));

    // The file grows between the size query and the load.
    Bytes large = MakeBitmap(40, 40, Gradient);
    // The block still has the 88 bytes of the 4 x 4 picture, while the 40 x 40 file now needs 40 +
    // 40 * 120 = 4840. The load has to check the size in the file it opens, not rely on an earlier
    // query.
    for (int type : {1, 2}) {
        ASSERT_TRUE(SaveBmpWithComp(Info(large), path.c_str(), type));
        EXPECT_FALSE(LoadBmpWithCompEx(path.c_str(), Info(block), static_cast<std::size_t>(size)));
        EXPECT_EQ(block, Bytes(static_cast<std::size_t>(size), kFill));
    }
    EXPECT_FALSE(LoadBmpWithCompEx(nullptr, Info(block), block.size()));
    EXPECT_FALSE(LoadBmpWithCompEx(path.c_str(), nullptr, block.size()));
}

// ---- "BMPR" ----

TEST_F(CrunchpixTest, BmprRowPackets)
{
    // A row is stored as packets. A first byte from 0 to 127 is a run of that number plus one
    // pixels, with the colour given once; a byte read as negative announces that many different
    // pixels, so 0xFB, or -5, is followed by five.
    const Pixel A{1, 2, 3}, B{4, 5, 6}, C{7, 8, 9}, D{10, 11, 12}, E{13, 14, 15};
    auto bytes = [](std::initializer_list<Pixel> pixels) {
        Bytes out;
        for (const Pixel& p : pixels)
            out.insert(out.end(), {p.b, p.g, p.r});
        return out;
    };
    struct Case {
        const char* what;
        std::vector<Pixel> row;
        Bytes packets;
    };
    // 200 equal pixels exceed the longest run of 128, so they are split into 0x7F for 128 and 0x47
    // for the other 72. A single pixel is written as a literal 0xFF, not as a run of one.
    const Case cases[] = {
        {"one pixel", {A}, Concat({0xFF}, bytes({A}))},
        {"200 equal pixels", std::vector<Pixel>(200, A), Concat(Concat({0x7F}, bytes({A})), Concat({0x47}, bytes({A})))},
        {"A B A A", {A, B, A, A}, Concat(Concat({0xFE}, bytes({A, B})), Concat({0x01}, bytes({A})))},
        {"five different", {A, B, C, D, E}, Concat({0xFB}, bytes({A, B, C, D, E}))},
        {"A A B", {A, A, B}, Concat(Concat({0x01}, bytes({A})), Concat({0xFF}, bytes({B})))},
    };
    for (const Case& c : cases) {
        const auto row = c.row;
        const Bytes bitmap = MakeBitmap(static_cast<int>(row.size()), 1, [&](int x, int) { return row[x]; });
        Bytes expected = FileStart("BMPR", static_cast<std::int32_t>(row.size()), 1);
        // Each row begins with the byte length of its packets as a 32-bit number; no padding
        // follows the packets.
        AppendLe32(expected, static_cast<std::int32_t>(c.packets.size()));
        expected = Concat(expected, c.packets);
        EXPECT_EQ(SaveAndRead(bitmap, 2), expected) << c.what;
        const Loaded loaded = Load(Path("picture"));
        EXPECT_TRUE(loaded.ok) << c.what;
        EXPECT_EQ(loaded.block, bitmap) << c.what;
    }
}

TEST_F(CrunchpixTest, BmprDegenerateSizes)
{
    // Height 0: the 12-byte start only, loading as an empty picture.
    Bytes empty = MakeBitmap(6, 0, Black);
    EXPECT_EQ(SaveAndRead(empty, 2), FileStart("BMPR", 6, 0));
    Loaded loaded = Load(Path("picture"));
    EXPECT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.block, empty);

    // Width 0: one empty row record per row.
    Bytes narrow = MakeBitmap(0, 3, Black);
    Bytes expected = FileStart("BMPR", 0, 3);
    for (int i = 0; i < 3; ++i)
        AppendLe32(expected, 0);
    // Three lengths of 0 after the 12-byte start make a file of 24 bytes.
    EXPECT_EQ(SaveAndRead(narrow, 2), expected);
    loaded = Load(Path("picture"));
    EXPECT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.block, narrow);
}

// The first case is valid, which shows that the helper builds proper rows and that the refusals
// come from the damage in each case.
TEST_F(CrunchpixTest, DamagedBmprIsRefused)
{
    const Bytes A = {1, 2, 3};
    // The length is written as given and not taken from the packets, so a row record can claim
    // more or less than it holds.
    auto row = [](std::int32_t length, Bytes packets) {
        Bytes out;
        AppendLe32(out, length);
        return Concat(out, packets);
    };
    // For a width of 2, the packet 0x02 is a run of three pixels and too long, 0x00 is a run of
    // one and too short, and only 0x01 fits. A row must end exactly at its last pixel: one more
    // byte in the record is refused as well.
    struct Case {
        const char* what;
        Bytes file;
        bool ok;
    };
    // Width 2: stride 8, row buffer 16 bytes.
    const Case cases[] = {
        {"valid run", Concat(FileStart("BMPR", 2, 1), row(4, Concat({0x01}, A))), true},
        {"row longer than the buffer", Concat(FileStart("BMPR", 2, 1), row(17, Bytes(17, 0))), false},
        {"negative row length", Concat(FileStart("BMPR", 2, 1), row(-1, Concat({0x01}, A))), false},
        {"huge row length", Concat(FileStart("BMPR", 2, 1), row(0x7FFFFFF0, Concat({0x01}, A))), false},
        {"run past the width", Concat(FileStart("BMPR", 2, 1), row(4, Concat({0x02}, A))), false},
        {"literal past the width", Concat(FileStart("BMPR", 2, 1), row(10, Concat({0xFD}, Bytes(9, 1)))), false},
        {"literal past the row record", Concat(FileStart("BMPR", 2, 1), row(4, Concat({0xFE}, A))), false},
        {"run cut by the row record", Concat(FileStart("BMPR", 2, 1), row(3, {0x01, 1, 2})), false},
        {"too few pixels", Concat(FileStart("BMPR", 2, 1), row(4, Concat({0x00}, A))), false},
        {"bytes after the last pixel", Concat(FileStart("BMPR", 2, 1), row(5, Concat(Concat({0x01}, A), {0}))), false},
        {"file cut inside a row", Concat(FileStart("BMPR", 2, 1), row(8, Concat({0x01}, A))), false},
        {"missing row", Concat(FileStart("BMPR", 2, 2), row(4, Concat({0x01}, A))), false},
        {"cut row length", Concat(FileStart("BMPR", 2, 2), Concat(row(4, Concat({0x01}, A)), {4, 0})), false},
        {"empty row of a wide picture", Concat(FileStart("BMPR", 2, 1), row(0, {})), false},
        {"many rows, no data", FileStart("BMPR", 1000, 1000), false},
    };
    for (const Case& c : cases) {
        const std::string path = Path("damaged");
        Write(path, c.file);
        // Load also checks the guard, so a damaged file that is refused must not have written past
        // the block on the way.
        EXPECT_EQ(Load(path).ok, c.ok) << c.what;
    }
}

// ---- "BMPV" ----

TEST_F(CrunchpixTest, BmpvOnePixelFile)
{
    // The only pixel is the first of its row, so its differences are its own values: symbol 5
    // three times. A tree needs two leaves, so symbol 0 joins with a count of 0.
    const Bytes bitmap = MakeBitmap(1, 1, [](int, int) { return Pixel{5, 5, 5}; });
    // Leaf of 0 (count 0), leaf of 5, root {leaf 5, leaf 0}; three 1-bit codes.
    const Bytes expected = BmpvFile(1, 1, {{-1, 0}, {-1, 5}, {1, 0}}, {0x00});
    EXPECT_EQ(SaveAndRead(bitmap, 1), expected);
    EXPECT_EQ(Load(Path("picture")).block, bitmap);
}

// All 24 differences are 0, and symbol 1 is added as the second leaf. The root has leaf 0 as its
// first child, so each difference costs a single 0 bit.
TEST_F(CrunchpixTest, BmpvAllBlackCostsThreeBitsAPixel)
{
    const Bytes bitmap = MakeBitmap(4, 2, Black);
    // 24 bits end on a byte boundary: one trailing zero byte.
    const Bytes expected = BmpvFile(4, 2, {{-1, 0}, {-1, 1}, {0, 1}}, {0, 0, 0, 0});
    EXPECT_EQ(SaveAndRead(bitmap, 1), expected);
    EXPECT_EQ(Load(Path("picture")).block, bitmap);
}

TEST_F(CrunchpixTest, BmpvTrailingByte)
{
    // Black pictures need one bit for each colour value, so the stream length follows directly
    // from the size: 128 * 256 * 3 bits are 12288 bytes.
    struct Case {
        int width, height;
        std::size_t streamBytes;
    };
    const Case cases[] = {
        {3, 1, 2},          // 9 bits: the last byte is partly filled
        {8, 1, 4},          // 24 bits: 3 bytes and the extra zero byte
        {128, 256, 12288},  // 3 x 4096 bytes, the buffer just written: no extra byte
        {128, 255, 12241},  // 12240 whole bytes, not a multiple of 4096: extra byte
    };
    for (const Case& c : cases) {
        const Bytes file = SaveAndRead(MakeBitmap(c.width, c.height, Black), 1);
        // Before the stream come 14 bytes of start and count and 12 bytes for the three nodes.
        EXPECT_EQ(file.size(), 14 + 12 + c.streamBytes) << c.width << " x " << c.height;
    }
}

// The tree kept sorted by moving each merged entry into place is the tree of
// sorting the whole list after every merge: same nodes, same codes, same
// refusal, over histograms with ties, gaps, one or two symbols and codes
// long enough to be refused.
TEST(BmpvTree, KeptInOrderEqualsSortedEveryStep)
{
    std::vector<std::pair<std::string, std::vector<std::uint64_t>>> cases;
    // Asks for the count of each symbol from 0 to 255 in rising order, which keeps the random
    // histograms the same from run to run.
    auto add = [&](std::string name, auto count) {
        std::vector<std::uint64_t> c(256);
        for (int i = 0; i < 256; ++i)
            c[i] = count(i);
        cases.emplace_back(std::move(name), std::move(c));
    };
    add("empty", [](int) { return 0; });
    add("one symbol", [](int i) { return i == 77 ? 5u : 0u; });
    add("two symbols", [](int i) { return i == 0 ? 1000u : i == 255 ? 1u : 0u; });
    add("all equal", [](int) { return 9u; });
    add("pairs of equals", [](int i) { return static_cast<std::uint64_t>(i / 2 + 1); });
    add("every other", [](int i) { return i % 2 ? 0u : static_cast<std::uint64_t>(300 - i); });
    // Counts that grow like Fibonacci numbers make very uneven trees with long codes. The
    // remainder by 60 repeats the sequence, so the same histogram has many ties too.
    add("fibonacci-like", [](int i) {
        std::uint64_t a = 1, b = 1;
        for (int k = 0; k < i % 60; ++k)
            b = std::exchange(a, a + b);
        return a;
    });
    // Each count is larger than the sum of all smaller ones, so the tree becomes a chain with
    // codes of up to 62 bits. The 63 counts add up to just under 2 to the power 63 and fit in the
    // sums.
    add("powers of two", [](int i) { return i < 63 ? std::uint64_t { 1 } << i : 0u; });
    std::mt19937_64 random(7);
    for (int k = 0; k < 40; ++k) {
        // A small spread gives many equal counts, a large one few. The first round has a spread of
        // 1 and therefore only zeros; in the others about a quarter of the symbols is switched
        // off.
        const int spread = 1 + k * 37;
        add("random " + std::to_string(k), [&](int) { return random() % static_cast<std::uint64_t>(spread) * (random() % 4 != 0); });
    }
    for (const auto& [name, c] : cases) {
        SCOPED_TRACE(name);
        std::uint64_t counts[256];
        std::copy(c.begin(), c.end(), counts);
        std::vector<std::int16_t> fastNodes, plainNodes;
        std::vector<std::uint64_t> fastCodes, plainCodes;
        // The last argument chooses the method: false keeps the list in order while merging, true
        // sorts it after every merge.
        const bool fast = crunchpix::BmpvTreeForCounts(counts, fastNodes, fastCodes, false);
        const bool plain = crunchpix::BmpvTreeForCounts(counts, plainNodes, plainCodes, true);
        ASSERT_EQ(fast, plain);
        // Once both have refused, the contents of the output vectors are not compared.
        if (!plain)
            continue;
        EXPECT_EQ(fastNodes, plainNodes);
        EXPECT_EQ(fastCodes, plainCodes);
    }
}

TEST_F(CrunchpixTest, BmpvAllDifferencesGiveFiveHundredElevenNodes)
{
    // Blue runs through the triangular numbers, so its left differences are 0..255.
    const Bytes bitmap = MakeBitmap(256, 1, [](int x, int) {
        // Neighbours differ by x: at x = 3 the values are 6 and 3. The byte wraps at 256, but the
        // difference taken modulo 256 stays x.
        return Pixel{static_cast<std::uint8_t>(x * (x + 1) / 2), 0, 0};
    });
    const Bytes file = SaveAndRead(bitmap, 1);
    ASSERT_GT(file.size(), 14u);
    // 256 leaves need 255 inner nodes to join them, 511 in all, the largest table a file can have.
    EXPECT_EQ(file[12] | (file[13] << 8), 511);
    EXPECT_EQ(Load(Path("picture")).block, bitmap);
}

TEST_F(CrunchpixTest, BmpvHandMadeTreeDecodes)
{
    // Four leaves with 2-bit codes 00, 01, 10, 11 for symbols 0..3; the
    // differences 1 2 3 0 0 0 are 01 10 11 00 00 00.
    const Bytes file = BmpvFile(2, 1, {{-1, 0}, {-1, 1}, {-1, 2}, {-1, 3}, {0, 1}, {2, 3}, {4, 5}}, {0x6C, 0x00});
    const std::string path = Path("hand");
    Write(path, file);
    const Loaded loaded = Load(path);
    EXPECT_TRUE(loaded.ok);
    // 0x6C is 01 10 11 00 in bits: differences 1, 2 and 3 for the first pixel and 0 for the next
    // value. The second byte supplies the two remaining zeros, so the second pixel equals the
    // first.
    EXPECT_EQ(loaded.block, MakeBitmap(2, 1, [](int, int) { return Pixel{1, 2, 3}; }));
}

// A chain tree: every inner node has the previous inner node as child 0 and
// a new leaf as child 1, so the two first leaves sit depth levels down.
std::vector<Node> ChainTree(int depth)
{
    // Starts as a tree of depth 1. Each further level adds one leaf and one inner node, so the
    // result has 2 * depth + 1 nodes with the root last.
    std::vector<Node> nodes = {{-1, 0}, {-1, 1}, {0, 1}};
    for (int level = 1; level < depth; ++level) {
        // The index of the current root, taken before the new leaf is added behind it.
        const auto inner = static_cast<std::int16_t>(nodes.size() - 1);
        nodes.push_back({-1, static_cast<std::int16_t>(level + 1)});
        // At this point the last node is the leaf just added, so the new root joins the old root
        // with it and both children stand before their parent.
        nodes.push_back({inner, static_cast<std::int16_t>(nodes.size() - 1)});
    }
    return nodes;
}

// The loader has to check the whole table before decoding: a loop or a child index outside the
// table would otherwise lead the walk through the tree astray.
TEST_F(CrunchpixTest, DamagedBmpvIsRefused)
{
    const Bytes zeros(4, 0);
    // The smallest tree allowed; most cases change one field of it or its count, so that just one
    // rule is broken.
    const std::vector<Node> good = {{-1, 0}, {-1, 1}, {0, 1}};
    struct Case {
        const char* what;
        Bytes file;
        bool ok;
    };
    // One pixel needs three codes. At 56 bits each that is 168 bits or exactly 21 bytes, so 20
    // bytes are too few. 57-bit codes are refused although their 22 bytes would be enough, which
    // fixes the longest code accepted at 56 bits.
    const Case cases[] = {
        {"valid", BmpvFile(1, 1, good, zeros), true},
        {"5000 nodes", BmpvFile(1, 1, good, zeros, 5000), false},
        {"512 nodes", BmpvFile(1, 1, std::vector<Node>(512, {-1, 0}), zeros), false},
        {"-1 nodes", BmpvFile(1, 1, good, zeros, 0xFFFF), false},
        {"no nodes", BmpvFile(1, 1, {}, zeros), false},
        {"a lone leaf", BmpvFile(1, 1, {{-1, 0}}, zeros), false},
        {"node count beyond the file", BmpvFile(1, 1, good, {}, 200), false},
        {"child not before its parent", BmpvFile(1, 1, {{-1, 0}, {-1, 1}, {0, 2}}, zeros), false},
        {"child beyond the table", BmpvFile(1, 1, {{-1, 0}, {-1, 1}, {0, 300}}, zeros), false},
        {"negative child", BmpvFile(1, 1, {{-1, 0}, {-1, 1}, {-2, 1}}, zeros), false},
        {"self loop", BmpvFile(1, 1, {{-1, 0}, {1, 0}, {1, 0}}, zeros), false},
        {"shared subtree", BmpvFile(1, 1, {{-1, 0}, {-1, 1}, {0, 1}, {2, 2}}, zeros), false},
        {"unused leaf", BmpvFile(1, 1, {{-1, 0}, {-1, 1}, {-1, 2}, {0, 1}}, zeros), false},
        {"symbol above 255", BmpvFile(1, 1, {{-1, 0}, {-1, 300}, {0, 1}}, zeros), false},
        {"negative symbol", BmpvFile(1, 1, {{-1, 0}, {-1, -5}, {0, 1}}, zeros), false},
        {"one symbol twice", BmpvFile(1, 1, {{-1, 7}, {-1, 7}, {0, 1}}, zeros), false},
        {"root is a leaf", BmpvFile(1, 1, {{-1, 0}, {-1, 1}, {-1, 2}}, zeros), false},
        {"56-bit codes", BmpvFile(1, 1, ChainTree(56), Bytes(21, 0)), true},
        {"57-bit codes", BmpvFile(1, 1, ChainTree(57), Bytes(22, 0)), false},
        {"stream too short", BmpvFile(1, 1, ChainTree(56), Bytes(20, 0)), false},
        {"no stream", BmpvFile(3, 1, good, {}), false},
        {"large picture, tiny stream", BmpvFile(2000, 2000, good, zeros), false},
    };
    for (const Case& c : cases) {
        const std::string path = Path("damaged");
        Write(path, c.file);
        EXPECT_EQ(Load(path).ok, c.ok) << c.what;
    }
}

// Every cut of a small file fails, except dropping the trailing zero byte.
TEST_F(CrunchpixTest, TruncatedFilesAreRefused)
{
    // The noise function is shared by both formats and continues its sequence, so type 2 gets
    // another picture than type 1. Each cut is compared only with the bitmap its own file was made
    // from.
    const std::pair<const char*, PixelFn> contents[] = {{"noise", Noise(2)}, {"gradient", Gradient}, {"black", Black}};
    for (int type : {1, 2})
        for (const auto& [what, pixel] : contents) {
            const Bytes bitmap = MakeBitmap(5, 4, pixel);
            const Bytes file = SaveAndRead(bitmap, type);
            for (std::size_t length = 0; length < file.size(); ++length) {
                const std::string path = Path("cut");
                Write(path, Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)));
                const Loaded loaded = Load(path);
                // Only "BMPV" can end in a zero byte that carries no code bits. The test also
                // holds when a partly filled last byte happens to be zero, so for this one cut
                // both outcomes are allowed.
                const bool spareByte = type == 1 && length + 1 == file.size() && file.back() == 0;
                // A cut file that loads at all must still give the complete picture.
                if (loaded.ok) {
                    EXPECT_EQ(loaded.block, bitmap) << type << " " << what << " cut at " << length;
                }
                if (!spareByte) {
                    EXPECT_FALSE(loaded.ok) << type << " " << what << " cut at " << length;
                }
            }
        }
}

// Flipped bytes anywhere after the magic: no write outside the block, and a
// "BMPV" tree that still passes the checks decodes to some picture.
TEST_F(CrunchpixTest, FlippedBytesStayInsideTheBlock)
{
    for (int type : {1, 2}) {
        // A small picture keeps the file short enough to try every byte with every mask.
        const Bytes file = SaveAndRead(MakeBitmap(6, 5, Gradient), type);
        // The four magic bytes are left alone, since a changed magic just makes the file one of an
        // unknown kind.
        for (std::size_t i = 4; i < file.size(); ++i)
            for (std::uint8_t mask : {0x01, 0x10, 0x80, 0xFF}) {
                // Each attempt starts from the intact file, so exactly one byte is wrong at a
                // time.
                Bytes damaged = file;
                damaged[i] ^= mask;
                const std::string path = Path("flip");
                Write(path, damaged);
                Load(path);  // checks the guard
            }
    }
}

}  // namespace
