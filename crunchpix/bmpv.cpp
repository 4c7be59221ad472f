// "BMPV": left differences of every channel, coded with one Huffman code for the
// whole picture. The reader resolves up to twelve codes per table lookup.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "crunchpix/codec.h"
#include "crunchpix/le.h"
#include "crunchpix/work_buffer.h"

namespace crunchpix {
namespace {

constexpr int kSymbols = 256;
constexpr int kMaxNodes = 2 * kSymbols - 1;
// The writer's code table holds codes of at most 56 bits; no file can hold
// longer ones, and the bit readers below rely on it.
constexpr int kMaxCodeBits = 56;
// The trailing zero byte depends on whether the stream filled whole 4096-byte
// output buffers, as the format's first writer flushed them.
constexpr std::uint64_t kFlushUnit = 4096;
constexpr std::size_t kOutChunk = 64 * 1024;
constexpr std::size_t kInChunk = 64 * 1024;

// Per row: the difference of every byte to the same channel of the pixel to
// its left, the first pixel to 0.
void LeftDifferences(const std::uint8_t* __restrict row, std::size_t bytes, std::uint8_t* __restrict out)
{
    const std::size_t head = std::min<std::size_t>(bytes, 3);
    for (std::size_t i = 0; i < head; ++i)
        out[i] = row[i];
    for (std::size_t i = 3; i < bytes; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - row[i - 3]);
}

// The same differences from 4-byte pixels, their fourth bytes left out.
void LeftDifferencesWide(const std::uint8_t* __restrict row, std::size_t bytes, std::uint8_t* __restrict out)
{
    if (bytes < 3)
        return;
    out[0] = row[0];
    out[1] = row[1];
    out[2] = row[2];
    const std::size_t pixels = bytes / 3;
    for (std::size_t x = 1; x < pixels; ++x) {
        const std::uint8_t* p = row + 4 * x;
        std::uint8_t* o = out + 3 * x;
        o[0] = static_cast<std::uint8_t>(p[0] - p[-4]);
        o[1] = static_cast<std::uint8_t>(p[1] - p[-3]);
        o[2] = static_cast<std::uint8_t>(p[2] - p[-2]);
    }
}

void PictureDifferences(const Picture& picture, std::int32_t y, std::size_t rowBytes, std::uint8_t* out)
{
    const std::uint8_t* row = picture.pixels + y * picture.stride;
    if (picture.pixelBytes == 4)
        LeftDifferencesWide(row, rowBytes, out);
    else
        LeftDifferences(row, rowBytes, out);
}

struct FileTree {
    int count = 0;
    std::array<std::int16_t, kMaxNodes> a{};
    std::array<std::int16_t, kMaxNodes> b{};
};

// Code bits in the high part, length in the low byte.
using PackedCode = std::uint64_t;

// Builds the tree by repeatedly merging the two smallest entries of the sorted
// list, then drops the unused leaves. Ties sort by node index so that the same
// picture always gives the same file.
bool BuildTree(const std::array<std::uint64_t, kSymbols>& counts, FileTree& tree,
               std::array<PackedCode, kSymbols>& codes, bool sortEachStep = false)
{
    constexpr int kWork = 2 * kSymbols;
    std::array<int, kWork> parent;
    std::array<bool, kWork> viaOne{};
    std::array<int, kWork> child0{};
    std::array<int, kWork> child1{};
    parent.fill(-1);

    struct Entry {
        std::uint64_t count;
        int node;
    };
    std::array<Entry, kSymbols> list;
    for (int i = 0; i < kSymbols; ++i)
        list[i] = {counts[i], i};
    auto larger = [](const Entry& x, const Entry& y) {
        return x.count != y.count ? x.count > y.count : x.node < y.node;
    };
    std::sort(list.begin(), list.end(), larger);
    int n = 0;
    while (n < kSymbols && list[n].count != 0)
        ++n;
    n = std::max(n, 2);

    // The order is total (counts, then node numbers), so the sorted list is
    // unique: after a merge only the merged entry, last in the list, is out of
    // place, and moving it forward gives the list a full sort would give.
    int nodes = kSymbols;
    while (n > 1) {
        if (sortEachStep) {
            std::sort(list.begin(), list.begin() + n, larger);
        } else {
            const Entry merged = list[n - 1];
            int j = n - 1;
            for (; j > 0 && larger(merged, list[j - 1]); --j)
                list[j] = list[j - 1];
            list[j] = merged;
        }
        Entry& p = list[n - 2];
        const Entry& q = list[n - 1];
        const int m = nodes++;
        child0[m] = p.node;
        child1[m] = q.node;
        parent[p.node] = m;
        viaOne[p.node] = false;
        parent[q.node] = m;
        viaOne[q.node] = true;
        p = {p.count + q.count, m};
        --n;
    }

    for (int s = 0; s < kSymbols; ++s) {
        std::uint64_t bits = 0;
        int length = 0;
        for (int node = s; parent[node] >= 0; node = parent[node]) {
            if (length == kMaxCodeBits)
                return false;
            bits |= static_cast<std::uint64_t>(viaOne[node]) << length;
            ++length;
        }
        codes[s] = (bits << 8) | static_cast<std::uint64_t>(length);
    }

    // Compaction: unused leaves go, every index above them moves down.
    std::array<int, kWork> index;
    int kept = 0;
    for (int i = 0; i < nodes; ++i)
        index[i] = (i >= kSymbols || parent[i] >= 0) ? kept++ : -1;
    tree.count = kept;
    for (int i = 0; i < nodes; ++i) {
        if (index[i] < 0)
            continue;
        if (i < kSymbols) {
            tree.a[index[i]] = -1;
            tree.b[index[i]] = static_cast<std::int16_t>(i);
        } else {
            tree.a[index[i]] = static_cast<std::int16_t>(index[child0[i]]);
            tree.b[index[i]] = static_cast<std::int16_t>(index[child1[i]]);
        }
    }
    return true;
}

// MSB-first bit writer; whole bytes go out through a 64 KiB buffer.
class BitSink {
public:
    explicit BitSink(std::FILE* f) : file_(f), buffer_(kOutChunk + 16) {}

    // The codes of a row of pixels (three differences each): as many whole pixels
    // go out in one put as fit in 56 bits, which in flat areas is a dozen or more.
    void PutRow(const std::array<PackedCode, kSymbols>& codes, const std::uint8_t* diff, std::size_t bytes)
    {
        std::uint64_t bits = 0;
        unsigned length = 0;
        for (std::size_t i = 0; i < bytes; i += 3) {
            const PackedCode c0 = codes[diff[i]], c1 = codes[diff[i + 1]], c2 = codes[diff[i + 2]];
            const unsigned l1 = static_cast<unsigned>(c1 & 0xFF), l2 = static_cast<unsigned>(c2 & 0xFF);
            const unsigned l = static_cast<unsigned>(c0 & 0xFF) + l1 + l2;
            if (length + l <= static_cast<unsigned>(kMaxCodeBits)) {
                bits = bits << l | ((c0 >> 8) << (l1 + l2)) | ((c1 >> 8) << l2) | (c2 >> 8);
                length += l;
                continue;
            }
            if (length > 0)
                Put(bits << 8 | length);
            if (l <= static_cast<unsigned>(kMaxCodeBits)) {
                bits = ((c0 >> 8) << (l1 + l2)) | ((c1 >> 8) << l2) | (c2 >> 8);
                length = l;
            } else {
                Put(c0);
                Put(c1);
                Put(c2);
                bits = 0;
                length = 0;
            }
        }
        if (length > 0)
            Put(bits << 8 | length);
    }

    // length 1..56, code without bits above length.
    void Put(PackedCode packed)
    {
        const int length = static_cast<int>(packed & 0xFF);
        acc_ |= (packed >> 8) << (64 - count_ - length);
        count_ += length;
        StoreBigEndian64(buffer_.data() + pos_, acc_);
        pos_ += static_cast<std::size_t>(count_ >> 3);
        acc_ <<= (count_ & ~7);
        count_ &= 7;
        if (pos_ >= kOutChunk)
            Drain();
    }

    bool Finish()
    {
        const std::uint64_t whole = written_ + pos_;
        if (count_ > 0)
            buffer_[pos_++] = static_cast<std::uint8_t>(acc_ >> 56);
        else if (whole % kFlushUnit != 0)
            buffer_[pos_++] = 0;
        if (pos_ > 0 && std::fwrite(buffer_.data(), 1, pos_, file_) != pos_)
            failed_ = true;
        pos_ = 0;
        return !failed_;
    }

    bool Failed() const { return failed_; }

private:
    void Drain()
    {
        if (std::fwrite(buffer_.data(), 1, kOutChunk, file_) != kOutChunk)
            failed_ = true;
        written_ += kOutChunk;
        pos_ -= kOutChunk;
        std::memmove(buffer_.data(), buffer_.data() + kOutChunk, pos_);
    }

    std::FILE* file_;
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t acc_ = 0;
    int count_ = 0;
    bool failed_ = false;
};

// ---- reader ----

constexpr int kTableBits = 12;
constexpr int kTableSize = 1 << kTableBits;
// Up to six different symbols per lookup, or up to twelve copies of one (flat
// areas, where one symbol has a 1-bit code).
constexpr unsigned kMaxMixed = 6;
constexpr unsigned kMaxPerLookup = 12;

// A lookup entry: bits 0-3 the number of whole codes in the next kTableBits
// bits (0: the first code is longer), bits 4-7 their total length, bits 8-11
// the first code's length, bits 16-63 six symbols (for more than six, six
// copies of the one symbol), or, with no whole code, the node reached after
// kTableBits bits.
constexpr unsigned EntryCount(std::uint64_t e) { return static_cast<unsigned>(e & 15); }
constexpr int EntryBits(std::uint64_t e) { return static_cast<int>((e >> 4) & 15); }
constexpr int EntryFirstBits(std::uint64_t e) { return static_cast<int>((e >> 8) & 15); }

struct DecodeTree {
    int root = 0;
    int minDepth = 0;
    // A symbol with a 1-bit code, whose runs are decoded many codes at a time.
    int runSymbol = -1;
    std::uint64_t runFlip = 0;  // all ones when its code is 1
    std::array<std::int16_t, kMaxNodes> child0{};  // -1 for a leaf
    std::array<std::int16_t, kMaxNodes> child1{};
    std::array<std::uint8_t, kMaxNodes> symbol{};
    std::array<std::uint64_t, kTableSize> table{};
};

// Checks the node table and builds the lookup table. Every child index must
// point to an earlier node and every node but the root must be used exactly
// once: the nodes then form one tree, every path ends at a leaf and no code is
// longer than the writer can make.
bool BuildDecodeTree(const FileTree& file, DecodeTree& tree)
{
    const int n = file.count;
    if (n < 3 || n > kMaxNodes)
        return false;
    std::array<int, kMaxNodes> uses{};
    std::array<bool, kSymbols> seen{};
    for (int i = 0; i < n; ++i) {
        const int a = file.a[i];
        const int b = file.b[i];
        if (a == -1) {
            if (b < 0 || b >= kSymbols || seen[b])
                return false;
            seen[b] = true;
            tree.child0[i] = -1;
            tree.child1[i] = -1;
            tree.symbol[i] = static_cast<std::uint8_t>(b);
        } else {
            if (a < 0 || a >= i || b < 0 || b >= i)
                return false;
            ++uses[a];
            ++uses[b];
            tree.child0[i] = static_cast<std::int16_t>(a);
            tree.child1[i] = static_cast<std::int16_t>(b);
        }
    }
    tree.root = n - 1;
    if (tree.child0[tree.root] < 0)
        return false;
    for (int i = 0; i < n - 1; ++i)
        if (uses[i] != 1)
            return false;

    // Codes top-down: a child always has a smaller index than its parent.
    std::array<int, kMaxNodes> depth{};
    std::array<std::uint64_t, kMaxNodes> code{};
    tree.minDepth = kMaxCodeBits;
    struct Single {
        std::uint16_t value;  // symbol, or node for a code longer than the table
        std::uint8_t length;  // 0: longer than the table
    };
    std::array<Single, kTableSize> single{};
    for (int i = n - 1; i >= 0; --i) {
        if (tree.child0[i] >= 0) {
            if (depth[i] == kTableBits)
                single[code[i]] = {static_cast<std::uint16_t>(i), 0};
            for (int side = 0; side < 2; ++side) {
                const int c = side ? tree.child1[i] : tree.child0[i];
                depth[c] = depth[i] + 1;
                code[c] = (code[i] << 1) | static_cast<std::uint64_t>(side);
            }
            continue;
        }
        if (depth[i] > kMaxCodeBits)
            return false;
        if (depth[i] == 1) {
            tree.runSymbol = tree.symbol[i];
            tree.runFlip = (tree.child1[tree.root] == i) ? ~std::uint64_t{0} : 0;
        }
        tree.minDepth = std::min(tree.minDepth, depth[i]);
        if (depth[i] <= kTableBits) {
            const int spare = kTableBits - depth[i];
            const std::uint64_t first = code[i] << spare;
            for (std::uint64_t k = 0; k < (std::uint64_t{1} << spare); ++k)
                single[first + k] = {tree.symbol[i], static_cast<std::uint8_t>(depth[i])};
        }
    }

    for (int v = 0; v < kTableSize; ++v) {
        if (single[v].length == 0) {
            tree.table[v] = static_cast<std::uint64_t>(single[v].value) << 16;
            continue;
        }
        std::array<std::uint8_t, kMaxPerLookup> symbols{};
        std::array<int, kMaxPerLookup + 1> used{};  // bits taken by the first k codes
        unsigned count = 0;
        while (count < kMaxPerLookup) {
            const Single& s = single[(v << used[count]) & (kTableSize - 1)];
            if (s.length == 0 || s.length > kTableBits - used[count])
                break;
            symbols[count] = static_cast<std::uint8_t>(s.value);
            used[count + 1] = used[count] + s.length;
            ++count;
        }
        unsigned same = 1;
        while (same < count && symbols[same] == symbols[0])
            ++same;
        if (same > kMaxMixed) {
            count = same;
            symbols.fill(symbols[0]);
        } else {
            count = std::min(count, kMaxMixed);
        }
        std::uint64_t packed = 0;
        for (unsigned k = 0; k < kMaxMixed; ++k)
            packed |= static_cast<std::uint64_t>(symbols[k]) << (8 * k);
        tree.table[v] = (packed << 16) | (static_cast<std::uint64_t>(single[v].length) << 8) |
                        (static_cast<std::uint64_t>(used[count]) << 4) | count;
    }
    return true;
}

// MSB-first bit reader over 64 KiB reads. After Refill at least 56 bits are
// available. Past the end of the file it reads zeros and notes when more bits
// were taken than the file holds.
class BitSource {
public:
    explicit BitSource(std::FILE* f) : file_(f), buffer_(kInChunk + kPad) { Load(); }

    void Refill()
    {
        if (p_ > limit_)
            Slow();
        bits_ |= LoadBigEndian64(p_) >> count_;
        p_ += (63 - count_) >> 3;
        count_ |= 56;
    }

    std::uint64_t Peek() const { return bits_; }
    void Consume(int n)
    {
        bits_ <<= n;
        count_ -= n;
    }

    bool Overran() const
    {
        if (overrun_)
            return true;
        if (!eof_)
            return false;
        const std::uint64_t taken = (base_ + static_cast<std::uint64_t>(p_ - buffer_.data())) * 8 -
                                    static_cast<std::uint64_t>(count_);
        return taken > (base_ + valid_) * 8;
    }

private:
    static constexpr std::size_t kSlack = 48;
    static constexpr std::size_t kPad = kSlack + 16;

    void Load()
    {
        std::uint8_t* start = buffer_.data();
        const std::size_t keep = valid_ - static_cast<std::size_t>(p_ - start);
        if (keep > 0)
            std::memmove(start, p_, keep);
        base_ += static_cast<std::uint64_t>(p_ - start);
        const std::size_t want = kInChunk - keep;
        const std::size_t got = std::fread(start + keep, 1, want, file_);
        valid_ = keep + got;
        p_ = start;
        if (got < want) {
            eof_ = true;
            std::memset(start + valid_, 0, kPad);
            limit_ = start + valid_ + kSlack;
        } else {
            limit_ = start + valid_ - 8;
        }
    }

    void Slow()
    {
        if (!eof_) {
            Load();
            if (p_ <= limit_)
                return;
        }
        // More than kSlack bytes past the end: certainly more bits taken than
        // the file holds. Keep reading the zero pad.
        overrun_ = true;
        p_ = limit_;
    }

    std::FILE* file_;
    std::vector<std::uint8_t> buffer_;
    std::uint8_t* p_ = buffer_.data();
    std::uint8_t* limit_ = buffer_.data();
    std::size_t valid_ = 0;
    std::uint64_t base_ = 0;
    std::uint64_t bits_ = 0;
    int count_ = 0;
    bool eof_ = false;
    bool overrun_ = false;
};

// Bytes left in the file from its current position, or -1 when unknown.
long RemainingBytes(std::FILE* f)
{
    const long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(f);
    if (std::fseek(f, here, SEEK_SET) != 0)
        return -1;
    return end < here ? -1 : end - here;
}

}  // namespace

bool BmpvTreeForCounts(const std::uint64_t (&counts)[256], std::vector<std::int16_t>& nodes,
                       std::vector<std::uint64_t>& codes, bool sortEachStep)
{
    std::array<std::uint64_t, kSymbols> c{};
    std::copy(std::begin(counts), std::end(counts), c.begin());
    FileTree tree;
    std::array<PackedCode, kSymbols> packed{};
    if (!BuildTree(c, tree, packed, sortEachStep))
        return false;
    nodes.clear();
    for (int i = 0; i < tree.count; ++i) {
        nodes.push_back(tree.a[i]);
        nodes.push_back(tree.b[i]);
    }
    codes.assign(packed.begin(), packed.end());
    return true;
}

bool WriteBmpv(std::FILE* f, const Picture& picture)
{
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 3;
    // Rows of width 0 hold nothing, however many there are.
    const std::int32_t rows = rowBytes > 0 ? picture.height : 0;
    // The differences are made once for the histogram and kept for coding; when
    // the picture's worth of them cannot be had, each row is made again.
    // Every byte of them is written before it is read, so they are not cleared.
    const WorkBuffer all(rowBytes * static_cast<std::size_t>(std::max<std::int32_t>(rows, 0)));
    const bool kept = rows == 0 || all.Data() != nullptr;
    std::vector<std::uint8_t> one(kept ? 0 : rowBytes);
    auto rowDiff = [&](std::int32_t y) {
        return kept ? all.Data() + static_cast<std::size_t>(y) * rowBytes : one.data();
    };

    // Four partial histograms keep runs of one symbol from stalling on a
    // single counter.
    std::array<std::array<std::uint64_t, kSymbols>, 4> partial{};
    for (std::int32_t y = 0; y < rows; ++y) {
        std::uint8_t* diff = rowDiff(y);
        PictureDifferences(picture, y, rowBytes, diff);
        std::size_t i = 0;
        for (; i + 4 <= rowBytes; i += 4) {
            ++partial[0][diff[i]];
            ++partial[1][diff[i + 1]];
            ++partial[2][diff[i + 2]];
            ++partial[3][diff[i + 3]];
        }
        for (; i < rowBytes; ++i)
            ++partial[0][diff[i]];
    }
    std::array<std::uint64_t, kSymbols> counts{};
    for (int s = 0; s < kSymbols; ++s)
        counts[s] = partial[0][s] + partial[1][s] + partial[2][s] + partial[3][s];

    FileTree tree;
    std::array<PackedCode, kSymbols> codes{};
    if (!BuildTree(counts, tree, codes))
        return false;

    std::vector<std::uint8_t> head(14 + 4 * static_cast<std::size_t>(tree.count));
    std::memcpy(head.data(), "BMPV", 4);
    StoreLittleEndian32(head.data() + 4, static_cast<std::uint32_t>(picture.width));
    StoreLittleEndian32(head.data() + 8, static_cast<std::uint32_t>(picture.height));
    StoreLittleEndian16(head.data() + 12, static_cast<std::uint16_t>(tree.count));
    for (int i = 0; i < tree.count; ++i) {
        StoreLittleEndian16(head.data() + 14 + 4 * i, static_cast<std::uint16_t>(tree.a[i]));
        StoreLittleEndian16(head.data() + 16 + 4 * i, static_cast<std::uint16_t>(tree.b[i]));
    }
    if (std::fwrite(head.data(), 1, head.size(), f) != head.size())
        return false;

    BitSink sink(f);
    for (std::int32_t y = 0; y < rows && !sink.Failed(); ++y) {
        std::uint8_t* diff = rowDiff(y);
        if (!kept)
            PictureDifferences(picture, y, rowBytes, diff);
        sink.PutRow(codes, diff, rowBytes);
    }
    return sink.Finish();
}

bool ReadBmpv(std::FILE* f, const Target& target)
{
    std::uint8_t countBytes[2];
    if (std::fread(countBytes, 1, 2, f) != 2)
        return false;
    FileTree file;
    file.count = static_cast<std::int16_t>(LoadLittleEndian16(countBytes));
    if (file.count < 3 || file.count > kMaxNodes)
        return false;
    std::uint8_t nodeBytes[4 * kMaxNodes];
    const std::size_t nodeLength = 4 * static_cast<std::size_t>(file.count);
    if (std::fread(nodeBytes, 1, nodeLength, f) != nodeLength)
        return false;
    for (int i = 0; i < file.count; ++i) {
        file.a[i] = static_cast<std::int16_t>(LoadLittleEndian16(nodeBytes + 4 * i));
        file.b[i] = static_cast<std::int16_t>(LoadLittleEndian16(nodeBytes + 4 * i + 2));
    }
    auto tree = std::make_unique<DecodeTree>();
    if (!BuildDecodeTree(file, *tree))
        return false;

    const std::size_t rowBytes = static_cast<std::size_t>(target.width) * 3;
    const std::uint64_t total = rowBytes * static_cast<std::uint64_t>(target.height);
    if (total == 0)
        return true;
    // Every code takes at least minDepth bits: a file too short for that is
    // refused before any row is decoded.
    const long remaining = RemainingBytes(f);
    if (remaining >= 0 &&
        total * static_cast<std::uint64_t>(tree->minDepth) > static_cast<std::uint64_t>(remaining) * 8)
        return false;

    BitSource source(f);
    const std::uint64_t* table = tree->table.data();
    constexpr std::size_t kRunStore = 64;
    std::vector<std::uint8_t> diff(rowBytes + kRunStore + 16);
    const bool runs = tree->runSymbol >= 0;
    const std::uint64_t runFlip = tree->runFlip;
    const auto runSymbol = static_cast<std::uint8_t>(tree->runSymbol);
    std::uint8_t carry[kMaxPerLookup] = {};
    std::size_t carried = 0;
    std::uint64_t left = total;  // symbols still to take from the stream

    for (std::int32_t y = 0; y < target.height; ++y) {
        std::uint8_t* d = diff.data();
        std::memcpy(d, carry, carried);
        std::size_t filled = carried;
        while (filled < rowBytes) {
            source.Refill();
            if (runs) {
                // Leading bits equal to the 1-bit code: that many copies of
                // its symbol, up to the row's end (56 bits are always there).
                const int run = __builtin_clzll((source.Peek() ^ runFlip) | 1);
                if (run > kTableBits) {
                    const std::size_t n =
                        std::min<std::size_t>({static_cast<std::size_t>(std::min(run, kMaxCodeBits)),
                                               rowBytes - filled, static_cast<std::size_t>(std::min<std::uint64_t>(left, kRunStore))});
                    std::memset(d + filled, runSymbol, kRunStore);
                    filled += n;
                    left -= n;
                    source.Consume(static_cast<int>(n));
                    continue;
                }
            }
            const std::uint64_t e = table[source.Peek() >> (64 - kTableBits)];
            const unsigned count = EntryCount(e);
            if (count != 0 && left >= kMaxPerLookup) {
                // Two overlapping stores give twelve copies for a repeat entry;
                // bytes past count are overwritten later.
                const std::uint64_t symbols = e >> 16;
                std::memcpy(d + filled, &symbols, 8);
                std::memcpy(d + filled + kMaxMixed, &symbols, 8);
                filled += count;
                left -= count;
                source.Consume(EntryBits(e));
                continue;
            }
            // One code only: near the end of the picture, or a long code.
            if (count != 0) {
                d[filled++] = static_cast<std::uint8_t>(e >> 16);
                source.Consume(EntryFirstBits(e));
            } else {
                int node = static_cast<int>((e >> 16) & 0xFFFF);
                std::uint64_t bits = source.Peek() << kTableBits;
                int length = kTableBits;
                while (tree->child0[node] >= 0) {
                    node = (bits >> 63) ? tree->child1[node] : tree->child0[node];
                    bits <<= 1;
                    ++length;
                }
                d[filled++] = tree->symbol[node];
                source.Consume(length);
            }
            --left;
        }
        carried = filled - rowBytes;
        std::memcpy(carry, d + rowBytes, carried);

        std::uint8_t* out = target.pixels + y * target.stride;
        std::uint8_t blue = 0;
        std::uint8_t green = 0;
        std::uint8_t red = 0;
        if (target.pixelBytes == 4) {
            for (std::size_t i = 0; i < rowBytes; i += 3, out += 4) {
                blue = static_cast<std::uint8_t>(blue + d[i]);
                green = static_cast<std::uint8_t>(green + d[i + 1]);
                red = static_cast<std::uint8_t>(red + d[i + 2]);
                out[0] = blue;
                out[1] = green;
                out[2] = red;
            }
        } else {
            for (std::size_t i = 0; i < rowBytes; i += 3) {
                blue = static_cast<std::uint8_t>(blue + d[i]);
                green = static_cast<std::uint8_t>(green + d[i + 1]);
                red = static_cast<std::uint8_t>(red + d[i + 2]);
                out[i] = blue;
                out[i + 1] = green;
                out[i + 2] = red;
            }
        }
        if (source.Overran())
            return false;
    }
    return true;
}

}  // namespace crunchpix
