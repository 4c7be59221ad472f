// The scanner's frames turned into the protocol's native picture: a packed
// DIB (40-byte header, palette, bottom-up rows) in a global memory block.
// Frames arrive top-down, one, three (one per colour) or of unknown length,
// at 1, 8 or 16 bits per sample; they are first gathered into 8-bit samples,
// resampled to the size the program negotiated, then packed as 1-bit line
// art, 8-bit grey with a grey palette, or 24-bit colour.
#pragma once

#include <sane/sane.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/twain/GlobalMemory.h"

namespace twain_manager {

struct ScanFrame {
    SANE_Parameters parameters {};
    std::vector<std::uint8_t> data;  // as read, rows of bytes_per_line bytes
};

// 8 bits per sample, top row first, channels interleaved (1 grey or 3 RGB).
struct Raster {
    int width { 0 };
    int height { 0 };
    int channels { 0 };
    bool lineArt { false };  // from 1-bit grey: packed back to 1 bit
    std::vector<std::uint8_t> samples;
};

// False, with a reason, when the frames do not make a picture.
bool GatherFrames(const std::vector<ScanFrame>& frames, Raster* out, std::string* problem);
// Nearest neighbour; the same raster when the size is already right.
Raster Resample(const Raster& in, int width, int height);
// The packed DIB at the given resolution (dots per inch), or null when memory runs out.
HGLOBAL PackRaster(const Raster& raster, double xDpi, double yDpi);

// The size of the packed DIB of a raster (what PackRaster allocates).
std::size_t PackedSize(int width, int height, int channels, bool lineArt);

}  // namespace twain_manager
