// "BMPV": left differences of every channel, coded with one Huffman code for the
// whole picture. The reader resolves up to six codes per table lookup.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "crunchpix/codec.h"
#include "crunchpix/le.h"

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
void LeftDifferences(const std::uint8_t* row, std::size_t bytes, std::uint8_t* out)
{
    const std::size_t head = std::min<std::size_t>(bytes, 3);
    for (std::size_t i = 0; i < head; ++i)
        out[i] = row[i];
    for (std::size_t i = 3; i < bytes; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - row[i - 3]);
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
               std::array<PackedCode, kSymbols>& codes)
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

    int nodes = kSymbols;
    while (n > 1) {
        std::sort(list.begin(), list.begin() + n, larger);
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
constexpr unsigned kMaxPerLookup = 6;

// A lookup entry: bits 0-2 the number of whole codes in the next kTableBits
// bits (0: the first code is longer), bits 8-11 their total length, bits 12-15
// the first code's length, bits 16-63 the symbols (or, with no whole code, the
// node reached after kTableBits bits).
struct DecodeTree {
    int root = 0;
    int minDepth = 0;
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
        std::uint64_t symbols = 0;
        unsigned count = 0;
        int used = 0;
        while (count < kMaxPerLookup) {
            const Single& s = single[(v << used) & (kTableSize - 1)];
            if (s.length == 0 || s.length > kTableBits - used)
                break;
            symbols |= static_cast<std::uint64_t>(s.value) << (8 * count);
            used += s.length;
            ++count;
        }
        tree.table[v] = (symbols << 16) | (static_cast<std::uint64_t>(single[v].length) << 12) |
                        (static_cast<std::uint64_t>(used) << 8) | count;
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

bool WriteBmpv(std::FILE* f, const Picture& picture)
{
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 3;
    std::vector<std::uint8_t> diff(rowBytes + 1);

    // Four partial histograms keep runs of one symbol from stalling on a
    // single counter.
    std::array<std::array<std::uint64_t, kSymbols>, 4> partial{};
    for (std::int32_t y = 0; y < picture.height; ++y) {
        LeftDifferences(picture.pixels + y * picture.stride, rowBytes, diff.data());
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
    for (std::int32_t y = 0; y < picture.height && !sink.Failed(); ++y) {
        LeftDifferences(picture.pixels + y * picture.stride, rowBytes, diff.data());
        for (std::size_t i = 0; i < rowBytes; ++i)
            sink.Put(codes[diff[i]]);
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
    std::vector<std::uint8_t> diff(rowBytes + 16);
    std::uint8_t carry[kMaxPerLookup] = {};
    std::size_t carried = 0;
    std::uint64_t left = total;  // symbols still to take from the stream

    for (std::int32_t y = 0; y < target.height; ++y) {
        std::uint8_t* d = diff.data();
        std::memcpy(d, carry, carried);
        std::size_t filled = carried;
        while (filled < rowBytes) {
            source.Refill();
            const std::uint64_t e = table[source.Peek() >> (64 - kTableBits)];
            const unsigned count = static_cast<unsigned>(e & 7);
            if (count != 0 && left >= kMaxPerLookup) {
                const std::uint64_t symbols = e >> 16;
                std::memcpy(d + filled, &symbols, 8);
                filled += count;
                left -= count;
                source.Consume(static_cast<int>((e >> 8) & 15));
                continue;
            }
            // One code only: near the end of the picture, or a long code.
            if (count != 0) {
                d[filled++] = static_cast<std::uint8_t>(e >> 16);
                source.Consume(static_cast<int>((e >> 12) & 15));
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
        for (std::size_t i = 0; i < rowBytes; i += 3) {
            blue = static_cast<std::uint8_t>(blue + d[i]);
            green = static_cast<std::uint8_t>(green + d[i + 1]);
            red = static_cast<std::uint8_t>(red + d[i + 2]);
            out[i] = blue;
            out[i + 1] = green;
            out[i + 2] = red;
        }
        if (source.Overran())
            return false;
    }
    return true;
}

}  // namespace crunchpix
