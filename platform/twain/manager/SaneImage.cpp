/*
 * Turns the frames read from a device into a packed DIB in three steps. GatherFrames checks the
 * frames and merges them into one 8-bit raster, Resample brings that to the wanted size, and
 * PackRaster writes header, palette and rows into a global memory block. Line art is held as
 * samples of 0 and 255 in between, and the raster's lineArt flag makes PackRaster return it to one
 * bit.
 */
#include "platform/twain/manager/SaneImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/wintypes.h"

namespace twain_manager {

namespace {

// One sample of a row: 1-bit samples count from the high bit and mean black
// when set, 16-bit samples lie in the machine's byte order.
std::uint8_t SampleAt(const std::uint8_t* row, int depth, int index)
{
    // For one bit, index 10 reads byte 1 with mask 0x20. For 16 bits the high byte is kept, so
    // 0xABCD becomes 0xAB; memcpy avoids an unaligned read.
    switch (depth) {
    case 1: return (row[index >> 3] & (0x80 >> (index & 7))) ? 0 : 255;
    case 8: return row[index];
    case 16: {
        std::uint16_t v;
        std::memcpy(&v, row + 2 * index, 2);
        return static_cast<std::uint8_t>(v >> 8);
    }
    default: return 0;
    }
}

// The place of a single-colour frame in an RGB pixel, or -1 for a frame that is no single colour;
// GatherFrames relies on the -1 to tell the two kinds apart.
int ChannelOf(SANE_Frame format)
{
    switch (format) {
    case SANE_FRAME_RED: return 0;
    case SANE_FRAME_GREEN: return 1;
    case SANE_FRAME_BLUE: return 2;
    default: return -1;
    }
}

// Guards the row reads in SampleAt: a row must hold all its samples, while extra padding bytes are
// accepted. A 1-bit grey row of 2550 pixels needs (2550 + 7) / 8 = 319 bytes.
bool SamplesFit(const SANE_Parameters& p, int samplesPerPixel)
{
    if (p.depth != 1 && p.depth != 8 && p.depth != 16)
        return false;
    if (p.pixels_per_line <= 0 || p.bytes_per_line <= 0)
        return false;
    // Computed in 64 bits, as the product of width, samples and depth can exceed an int.
    const long long bits = static_cast<long long>(p.pixels_per_line) * samplesPerPixel * p.depth;
    return (bits + 7) / 8 <= p.bytes_per_line;
}

constexpr long long kMaxSamples = 400LL << 20;

}  // namespace

// Works in two passes, first checking every frame and finding the common height, then copying
// samples. `out` is written only on success, so a failure leaves the caller's raster as it was.
bool GatherFrames(const std::vector<ScanFrame>& frames, Raster* out, std::string* problem)
{
    if (frames.empty()) {
        *problem = "no frame";
        return false;
    }
    const SANE_Parameters& first = frames.front().parameters;
    const bool single = first.format == SANE_FRAME_GRAY || first.format == SANE_FRAME_RGB;
    if (!single && ChannelOf(first.format) < 0) {
        *problem = "unknown frame format";
        return false;
    }
    const int width = first.pixels_per_line;
    int height = -1;
    for (const ScanFrame& f : frames) {
        const SANE_Parameters& p = f.parameters;
        const int spp = p.format == SANE_FRAME_RGB ? 3 : 1;
        if (!SamplesFit(p, spp) || p.pixels_per_line != width) {
            *problem = "frame parameters do not fit";
            return false;
        }
        // Rows actually delivered; a frame that said more rows than came keeps what came.
        int rows = static_cast<int>(f.data.size() / static_cast<std::size_t>(p.bytes_per_line));
        if (p.lines >= 0)
            rows = std::min(rows, p.lines);
        // The shortest frame sets the height, so each row has all its colours: frames of 100, 98
        // and 100 rows give 98.
        height = height < 0 ? rows : std::min(height, rows);
    }
    if (height <= 0) {
        *problem = "no complete row";
        return false;
    }
    Raster r;
    r.width = width;
    r.height = height;
    r.channels = first.format == SANE_FRAME_GRAY ? 1 : 3;
    r.lineArt = first.format == SANE_FRAME_GRAY && first.depth == 1;
    // Checked before the samples are allocated, so that absurd parameters end in a message and not
    // in a huge allocation.
    if (static_cast<long long>(width) * height * r.channels > kMaxSamples) {
        *problem = "picture too large";
        return false;
    }
    r.samples.assign(static_cast<std::size_t>(width) * height * r.channels, 0);
    // A single grey or RGB frame counts as having every colour; separate colour frames must each
    // tick off their own.
    bool seen[3] = { single, single, single };
    for (const ScanFrame& f : frames) {
        const SANE_Parameters& p = f.parameters;
        const int plane = ChannelOf(p.format);
        if (single && plane >= 0) {
            *problem = "mixed frame formats";
            return false;
        }
        if (plane >= 0)
            seen[plane] = true;
        for (int y = 0; y < height; ++y) {
            // Source rows advance by bytes_per_line, which may include padding, while raster rows
            // are tightly packed.
            const std::uint8_t* row = f.data.data() + static_cast<std::size_t>(y) * p.bytes_per_line;
            std::uint8_t* dst = r.samples.data() + static_cast<std::size_t>(y) * width * r.channels;
            if (p.format == SANE_FRAME_RGB) {
                for (int i = 0; i < width * 3; ++i)
                    dst[i] = SampleAt(row, p.depth, i);
            } else if (p.format == SANE_FRAME_GRAY) {
                for (int x = 0; x < width; ++x)
                    dst[x] = SampleAt(row, p.depth, x);
            } else {
                for (int x = 0; x < width; ++x)
                    dst[3 * x + plane] = SampleAt(row, p.depth, x);
            }
        }
    }
    if (!seen[0] || !seen[1] || !seen[2]) {
        *problem = "a colour frame is missing";
        return false;
    }
    *out = std::move(r);
    return true;
}

// A size of zero or less also returns the input unchanged, so callers need not test for it.
Raster Resample(const Raster& in, int width, int height)
{
    if ((width == in.width && height == in.height) || width <= 0 || height <= 0)
        return in;
    Raster r;
    r.width = width;
    r.height = height;
    r.channels = in.channels;
    r.lineArt = in.lineArt;
    r.samples.resize(static_cast<std::size_t>(width) * height * in.channels);
    // The source column of each target pixel is worked out once and reused for every row.
    std::vector<int> column(static_cast<std::size_t>(width));
    // Takes the source pixel under the centre of the target pixel. From 4 columns to 2 this picks
    // columns 1 and 3; from 2 to 4 it picks 0, 0, 1, 1. The 64-bit product cannot overflow for int
    // sizes, and min keeps the index inside the row.
    for (int x = 0; x < width; ++x)
        column[x] = std::min(in.width - 1, static_cast<int>((2LL * x + 1) * in.width / (2LL * width)));
    for (int y = 0; y < height; ++y) {
        const int sy = std::min(in.height - 1, static_cast<int>((2LL * y + 1) * in.height / (2LL * height)));
        const std::uint8_t* src = in.samples.data() + static_cast<std::size_t>(sy) * in.width * in.channels;
        std::uint8_t* dst = r.samples.data() + static_cast<std::size_t>(y) * width * in.channels;
        for (int x = 0; x < width; ++x)
            std::memcpy(dst + x * in.channels, src + column[x] * in.channels, static_cast<std::size_t>(in.channels));
    }
    return r;
}

// Rows are padded to a multiple of 4 bytes. Line art of 100 by 50 has a 16-byte stride, so the
// block takes 40 + 8 + 800 = 848 bytes; 8-bit grey has a palette of 1024 bytes and 24-bit colour
// none.
std::size_t PackedSize(int width, int height, int channels, bool lineArt)
{
    const int bits = lineArt ? 1 : channels * 8;
    const int colours = bits <= 8 ? (1 << bits) : 0;
    const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    return 40 + 4 * static_cast<std::size_t>(colours) + stride * static_cast<std::size_t>(height);
}

HGLOBAL PackRaster(const Raster& raster, double xDpi, double yDpi)
{
    // These three values must be derived as in PackedSize, which sets the size of the block
    // written below.
    const int bits = raster.lineArt ? 1 : raster.channels * 8;
    const int colours = bits <= 8 ? (1 << bits) : 0;
    const std::size_t stride = ((static_cast<std::size_t>(raster.width) * bits + 31) / 32) * 4;
    const std::size_t bytes = PackedSize(raster.width, raster.height, raster.channels, raster.lineArt);
    // The zero fill matters: the line art branch only sets bits, and row padding is never written.
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!handle)
        return nullptr;
    auto* block = static_cast<std::uint8_t*>(GlobalLock(handle));
    BITMAPINFOHEADER header {};
    header.biSize = 40;
    header.biWidth = raster.width;
    header.biHeight = raster.height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bits);
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(stride * static_cast<std::size_t>(raster.height));
    // Dots per inch become dots per metre, so 300 dpi is stored as 11811.
    header.biXPelsPerMeter = static_cast<LONG>(std::lround(xDpi / 0.0254));
    header.biYPelsPerMeter = static_cast<LONG>(std::lround(yDpi / 0.0254));
    header.biClrUsed = static_cast<DWORD>(colours);
    std::memcpy(block, &header, sizeof header);
    auto* palette = reinterpret_cast<RGBQUAD*>(block + 40);
    for (int i = 0; i < colours; ++i) {
        // With two colours, index 0 is black and 1 is white; with 256, each index is its own grey
        // level.
        const BYTE v = static_cast<BYTE>(colours == 2 ? i * 255 : i);
        palette[i] = RGBQUAD { v, v, v, 0 };
    }
    std::uint8_t* pixels = block + 40 + 4 * colours;
    for (int y = 0; y < raster.height; ++y) {
        const std::uint8_t* src = raster.samples.data() + static_cast<std::size_t>(y) * raster.width * raster.channels;
        // The top raster row goes to the end of the block, because a DIB of positive height is
        // stored bottom-up.
        std::uint8_t* row = pixels + static_cast<std::size_t>(raster.height - 1 - y) * stride;
        if (bits == 1) {
            for (int x = 0; x < raster.width; ++x) {
                // A set bit selects white in the palette above, the reverse of the scanner's 1-bit
                // samples, which SampleAt has already turned round.
                if (src[x] >= 128)
                    row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
            }
        } else if (bits == 8) {
            std::memcpy(row, src, static_cast<std::size_t>(raster.width));
        } else {
            for (int x = 0; x < raster.width; ++x) {
                // A DIB stores blue first, so red and blue change places.
                row[3 * x] = src[3 * x + 2];
                row[3 * x + 1] = src[3 * x + 1];
                row[3 * x + 2] = src[3 * x];
            }
        }
    }
    GlobalUnlock(handle);
    return handle;
}

}  // namespace twain_manager
