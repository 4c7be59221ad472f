// The codec library's exported functions: 24-bit bitmaps saved to and loaded
// from the "BMPV" (Huffman-coded differences) and "BMPR" (run-length rows) files.
// Paths are byte strings handed to the C library unchanged.
#pragma once

#include <cstddef>
#include <cstdio>

#include "platform/core/wintypes.h"

#if defined(CRUNCHPIX_BUILDING)
#define CRUNCHPIX_API __attribute__((visibility("default")))
#else
#define CRUNCHPIX_API
#endif

extern "C" {

// type 1 writes "BMPV", type 2 "BMPR"; anything else, or a bitmap that is not
// a bottom-up 24-bit BI_RGB picture of a storable size, is refused without
// touching the file. An existing file is replaced only when the save succeeds.
CRUNCHPIX_API BOOL SaveBmpWithComp(const BITMAPINFO* bitmap, const char* path, int type);

// Width and height from the file's start, and the bytes a block for it needs
// (40 + stride * height); 0 for a missing file, a wrong magic or sizes that
// no saved file can have.
CRUNCHPIX_API int LoadBmpWithCompSize(const char* path, int* width, int* height);

// Decodes the file into a block the caller sized with LoadBmpWithCompSize.
// The block's size is taken on trust: prefer LoadBmpWithCompEx.
CRUNCHPIX_API BOOL LoadBmpWithComp(const char* path, BITMAPINFO* bitmap);

// As LoadBmpWithComp, but refuses (and leaves the block untouched) when the
// picture in the file needs more than capacity bytes, so a file that changed
// after the size query cannot overrun the block.
CRUNCHPIX_API BOOL LoadBmpWithCompEx(const char* path, BITMAPINFO* bitmap, std::size_t capacity);

// The same on a stream the caller opened and keeps (a card file at a record,
// a picture in memory), from its current position. A failed save may leave
// part of a file written there; the size query puts the position back.
CRUNCHPIX_API BOOL SaveBmpWithCompToStream(const BITMAPINFO* bitmap, std::FILE* stream, int type);
CRUNCHPIX_API int LoadBmpWithCompSizeFromStream(std::FILE* stream, int* width, int* height);
CRUNCHPIX_API BOOL LoadBmpWithCompFromStream(std::FILE* stream, BITMAPINFO* bitmap, std::size_t capacity);

// Writes "BMPV" to a stream from the rows of a 32-bit picture (memory rows
// stride bytes apart, bottom row first), each pixel's fourth byte left out:
// the bytes a save of the same picture at 24 bits gives.
CRUNCHPIX_API BOOL SaveBmpvFromWideRowsToStream(const BYTE* pixels, int width, int height, std::size_t stride,
                                                std::FILE* stream);

// Decodes a stream, from its current position, into the rows of a 32-bit
// picture of the file's width and height (memory rows stride bytes apart,
// bottom row first): blue, green and red of each pixel, its fourth byte left
// as it is. Refused for another size or a stride under 4 * width.
CRUNCHPIX_API BOOL LoadBmpWithCompToWideRows(std::FILE* stream, int width, int height, BYTE* pixels,
                                             std::size_t stride);

}  // extern "C"
