// Reads a BMP file, plain or SZDD-packed, as a 24-bit packed picture of the
// process heap. A 24-bit file in the plain layout comes back byte for byte as
// stored behind its file header; 1-, 4- and 8-bit files (run-length ones too)
// are converted by the imaging library. Every size the file records is checked
// against what it holds before it is read.
#pragma once

#include <cstddef>

#include "platform/core/wintypes.h"

class CLzBmpReader {
public:
    CLzBmpReader() = default;
    ~CLzBmpReader();

    CLzBmpReader(const CLzBmpReader&) = delete;
    CLzBmpReader& operator=(const CLzBmpReader&) = delete;

    // The picture (the caller frees it with free()), or null: no such file, no
    // "BM", a damaged file, 16 or 32 bits per pixel.
    BITMAPINFOHEADER* Load(const char* path);

    const BITMAPINFOHEADER& GetInfoHeader() const { return m_infoHeader; }

private:
    void Release();

    void* m_source { nullptr };              // the file behind its header
    const RGBQUAD* m_palette { nullptr };    // in the source, behind the info header
    BITMAPINFOHEADER* m_result { nullptr };
    BYTE m_fileHeader[14] {};
    BITMAPINFOHEADER m_infoHeader {};
    int m_sourceStride { 0 };
    int m_targetStride { 0 };
};
