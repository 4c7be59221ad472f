// Turns what follows a BMP file's 14-byte header into a library picture block.
// The library addresses pixels at header + palette, so a file whose pixels lie
// elsewhere (a gap before them, or the longer headers of newer bitmap versions)
// is rearranged, and every header is checked against the bytes really read.
#pragma once

#include <cstddef>

#include "imaging/PackedDib.h"

// `block` is a CGvLibBase block of `bytes` bytes; `pixelOffset` the file
// header's offset of the pixels. Returns the block itself when its layout is
// already the library's, a new block (the old one freed) when it was
// rearranged, or null (the block freed) when it is not a picture.
PackedDib* GvNormaliseBmpBlock(void* block, std::size_t bytes, DWORD pixelOffset);
