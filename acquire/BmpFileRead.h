// What the stand-alone BMP readers share: the contents of a BMP file behind
// its 14-byte file header, read through LZ expansion (plain and SZDD-packed
// files alike) and checked against the file before anything is read.
#pragma once

#include <cstddef>

#include "platform/core/wintypes.h"

enum class BmpReadResult {
    Ok,
    ReadError,  // the file cannot be opened, or holds fewer bytes than its header records
    Damaged,    // no "BM", or a recorded size with no room for an info header
    NoMemory,
};

struct BmpFileContents {
    BYTE fileHeader[14] {};
    void* block { nullptr };    // calloc'd (process heap), owned by the caller
    std::size_t bytes { 0 };    // recorded file size - 14
    DWORD pixelOffset { 0 };    // the file header's offset of the pixels
};

BmpReadResult ReadBmpFileContents(const char* path, BmpFileContents* contents);

// The contents as a process-heap packed picture in the library's layout
// (40-byte header, palette, pixels: a gap before the pixels or a newer header
// is rearranged, as the library's own file reader does), checked against its
// bytes; null when it is no picture. Takes `contents.block` over. Uses the
// library's block accounting: calling thread only.
BITMAPINFOHEADER* NormaliseBmpContents(BmpFileContents& contents);
