/*
 * Load reads the file into one block and either hands that block out unchanged or has it
 * normalised and converted to 24 bits. m_source marks the block this object still has to free, so
 * each path that passes the block on clears m_source first, and Release frees only what is left
 * there.
 */
#include "acquire/LzBmpReader.h"

#include <cstdlib>
#include <cstring>

#include "acquire/BmpFileRead.h"
#include "acquire/PictureImport.h"
#include "imaging/PackedDib.h"

CLzBmpReader::~CLzBmpReader()
{
    Release();
}

void CLzBmpReader::Release()
{
    std::free(m_source);
    m_source = nullptr;
    m_palette = nullptr;
}

BITMAPINFOHEADER* CLzBmpReader::Load(const char* path)
{
    Release();
    m_result = nullptr;
    m_infoHeader = BITMAPINFOHEADER {};
    BmpFileContents contents;
    if (ReadBmpFileContents(path, &contents) != BmpReadResult::Ok)
        return nullptr;
    std::memcpy(m_fileHeader, contents.fileHeader, sizeof m_fileHeader);
    // Kept as a copy, so GetInfoHeader still describes the file as stored after the block has been
    // converted or handed out.
    std::memcpy(&m_infoHeader, contents.block, sizeof m_infoHeader);
    m_source = contents.block;
    m_palette = reinterpret_cast<const RGBQUAD*>(static_cast<const BYTE*>(m_source) + sizeof(BITMAPINFOHEADER));
    m_sourceStride = PackedDibStride(m_infoHeader.biWidth, m_infoHeader.biBitCount);
    m_targetStride = PackedDibStride(m_infoHeader.biWidth, 24);

    const int bits = m_infoHeader.biBitCount;
    // On this return the block stays in m_source until the next Load or the destructor releases
    // it.
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        return nullptr;
    // A 24-bit file in the library's own layout is handed back as stored.
    if (bits == 24 && m_infoHeader.biCompression == BI_RGB && contents.pixelOffset == 14 + sizeof(BITMAPINFOHEADER)
        && m_infoHeader.biClrUsed == 0 && ValidatePackedDib(m_source, contents.bytes) == PackedDibCheck::Ok) {
        m_result = static_cast<BITMAPINFOHEADER*>(m_source);
        m_source = nullptr;
        m_palette = nullptr;
        return m_result;
    }
    // Anything else is read behind its real header and palette and converted.
    m_source = nullptr;
    m_palette = nullptr;
    BITMAPINFOHEADER* picture = NormaliseBmpContents(contents);
    if (!picture)
        return nullptr;
    m_result = ConvertHandedPicture(picture, PackedDibByteSize(picture));
    // ConvertHandedPicture works on its own copy, so the normalised picture is freed here whether
    // or not the conversion succeeded.
    std::free(picture);
    return m_result;
}
