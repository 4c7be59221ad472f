/*
 * Turns the fixed header at the front of a card file into plain records and back, and loads single
 * pictures from the file behind it. Read or Adopt fills m_header, m_path and m_fileSize, then
 * calls DecodeHeader, which a derived class supplies. LoadPicture keeps no file open between
 * calls: it reopens m_path and checks the record against the file's present length. A path must
 * therefore have been set by Read or Adopt before a picture can be loaded.
 */
#include "document/CardFileReader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "imaging/files/FileIo.h"
#include "platform/codepage/CodePage.h"
#include "platform/system/Paths.h"

namespace {

// Copies at most dstBytes - 1 bytes of the string in src[0, srcBytes) (it ends
// at its first NUL or at srcBytes) into dst, whole characters only, terminated.
void CopyBounded(char* dst, std::size_t dstBytes, const char* src, std::size_t srcBytes, int codePage)
{
    if (dstBytes == 0)
        return;
    std::size_t length = 0;
    if (src != nullptr) {
        // The search stops at srcBytes, because a field filled to its last byte holds no NUL and
        // strlen would run into the next field.
        const void* end = std::memchr(src, '\0', srcBytes);
        length = end ? static_cast<std::size_t>(static_cast<const char*>(end) - src) : srcBytes;
    }
    const std::string_view text(src ? src : "", length);
    std::size_t kept = 0;
    while (kept < length) {
        const std::size_t step = static_cast<std::size_t>(CharByteLength(codePage, text, kept));
        // One byte stays reserved for the terminator. With dstBytes 32 and kept 30, a two-byte
        // character gives 32 > 31 and is dropped whole, while a single byte gives 31 and fits.
        if (kept + step > dstBytes - 1)
            break;
        kept += step;
    }
    if (kept > 0)
        std::memcpy(dst, src, kept);
    std::memset(dst + kept, 0, dstBytes - kept);
}

}  // namespace

// Built by shifts, so neither the host's byte order nor the alignment of bytes matters: 10 27 00
// 00 (hex) gives 0x2710, or 10000. Widening to unsigned comes first, since shifting a promoted int
// by 24 could reach the sign bit.
std::int32_t GetLe32(const BYTE* bytes)
{
    const std::uint32_t v = static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
                            (static_cast<std::uint32_t>(bytes[2]) << 16) |
                            (static_cast<std::uint32_t>(bytes[3]) << 24);
    return static_cast<std::int32_t>(v);
}

void PutLe32(BYTE* bytes, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<BYTE>((v >> (8 * i)) & 0xFF);
}

PictureRecord DecodePictureRecord(const BYTE* bytes)
{
    PictureRecord record;
    record.present = bytes[0];
    record.x = GetLe32(bytes + 8);
    record.y = GetLe32(bytes + 12);
    record.width = GetLe32(bytes + 16);
    record.height = GetLe32(bytes + 20);
    // Offset and size pass through the signed reader and are cast back, which keeps the upper half
    // of the range: bytes 00 00 00 80 read as a negative number and end as 2147483648.
    record.offset = static_cast<std::uint32_t>(GetLe32(bytes + 24));
    record.size = static_cast<std::uint32_t>(GetLe32(bytes + 28));
    return record;
}

void EncodePictureRecord(const PictureRecord& record, BYTE* bytes)
{
    std::memset(bytes, 0, kPictureRecordBytes);
    bytes[0] = record.present;
    PutLe32(bytes + 8, record.x);
    PutLe32(bytes + 12, record.y);
    PutLe32(bytes + 16, record.width);
    PutLe32(bytes + 20, record.height);
    PutLe32(bytes + 24, static_cast<std::int32_t>(record.offset));
    PutLe32(bytes + 28, static_cast<std::int32_t>(record.size));
}

void DecodeTextRecord(const BYTE* bytes, TextRecord* record)
{
    record->present = bytes[0];
    record->x = GetLe32(bytes + 4);
    record->y = GetLe32(bytes + 8);
    record->width = GetLe32(bytes + 12);
    record->height = GetLe32(bytes + 16);
    const std::int32_t charset = GetLe32(bytes + 1076);
    record->charset = charset >= 0 && charset <= 255 ? charset : 0;
    const int codePage = kAnsiCodePage;
    // Offsets follow from the field sizes: the text starts at 20 and takes 1024 bytes, so the face
    // starts at 1044, and its 32 bytes end at 1076, where the charset lies.
    CopyBounded(record->text, sizeof record->text, reinterpret_cast<const char*>(bytes + 20), kRecordTextBytes,
                codePage);
    CopyBounded(record->face, sizeof record->face, reinterpret_cast<const char*>(bytes + 1044), kRecordFaceBytes,
                codePage);
    record->textColour = static_cast<std::uint32_t>(GetLe32(bytes + 1080));
    record->secondColour = static_cast<std::uint32_t>(GetLe32(bytes + 1084));
    record->bold = bytes[1088] != 0 ? 1 : 0;
    record->italic = bytes[1089] != 0 ? 1 : 0;
    const std::int32_t edge = GetLe32(bytes + 1092);
    const std::int32_t shape = GetLe32(bytes + 1096);
    record->edge = edge >= 0 && edge <= kMaxEdgeEffect ? edge : 0;
    // Uses the raw stored value, not the clamped one: a stored 7 gives edge 0 but shadow 1.
    record->shadow = edge != 0 ? 1 : 0;
    record->shape = shape >= 0 && shape <= kMaxShapeEffect ? shape : 0;
}

void EncodeTextRecord(const TextRecord& record, BYTE* bytes)
{
    std::memset(bytes, 0, kTextRecordBytes);
    bytes[0] = record.present;
    PutLe32(bytes + 4, record.x);
    PutLe32(bytes + 8, record.y);
    PutLe32(bytes + 12, record.width);
    PutLe32(bytes + 16, record.height);
    const int codePage = kAnsiCodePage;
    CopyBounded(reinterpret_cast<char*>(bytes + 20), kRecordTextBytes, record.text, sizeof record.text, codePage);
    CopyBounded(reinterpret_cast<char*>(bytes + 1044), kRecordFaceBytes, record.face, sizeof record.face, codePage);
    PutLe32(bytes + 1076, record.charset);
    PutLe32(bytes + 1080, static_cast<std::int32_t>(record.textColour));
    PutLe32(bytes + 1084, static_cast<std::int32_t>(record.secondColour));
    bytes[1088] = record.bold;
    bytes[1089] = record.italic;
    // The shadow field has no bytes of its own; decoding derives it from this value, so a plain
    // text's switch has to be in edge before encoding.
    PutLe32(bytes + 1092, record.edge);
    PutLe32(bytes + 1096, record.shape);
}

void CopyTextField(char* field, std::size_t fieldBytes, const char* text, int codePage)
{
    CopyBounded(field, fieldBytes, text, text ? std::strlen(text) : 0, codePage);
}

// ---- the reader ----

CCardFileReader::CCardFileReader(std::size_t headerBytes, const char* magic)
    : m_header(headerBytes, 0), m_magic(magic)
{
}

CCardFileReader::~CCardFileReader() = default;

void CCardFileReader::Clear()
{
    std::fill(m_header.begin(), m_header.end(), 0);
    m_path.clear();
    m_fileSize = 0;
    DecodeHeader();
}

bool CCardFileReader::Read(const char* path)
{
    if (path == nullptr || *path == '\0')
        return false;
    GvFile file(path, "rb");
    if (!file.IsOpen())
        return false;
    const long long size = file.Size();
    std::fill(m_header.begin(), m_header.end(), 0);
    const std::size_t wanted = size < 0 ? 0 : std::min<std::size_t>(m_header.size(), static_cast<std::size_t>(size));
    const std::size_t got = wanted > 0 ? std::fread(m_header.data(), 1, wanted, file.Get()) : 0;
    if (got < m_header.size())
        std::fill(m_header.begin() + static_cast<std::ptrdiff_t>(got), m_header.end(), 0);
    m_path = path;
    m_fileSize = size < 0 ? 0 : static_cast<std::uint64_t>(size);
    // Comes last, so a DecodeHeader override already sees the new path and file size. True means
    // that the file opened; HasMagic judges the content.
    DecodeHeader();
    return true;
}

void CCardFileReader::Adopt(const std::vector<BYTE>& header, const std::string& path, std::uint64_t fileSize)
{
    // Zeroing first covers a header shorter than m_header; a longer one is cut. The argument must
    // not be m_header itself, or it would be wiped before the copy.
    std::fill(m_header.begin(), m_header.end(), 0);
    std::memcpy(m_header.data(), header.data(), std::min(header.size(), m_header.size()));
    m_path = path;
    m_fileSize = fileSize;
    DecodeHeader();
}

bool CCardFileReader::HasMagic() const
{
    return std::memcmp(m_header.data(), m_magic, 16) == 0;
}

bool CCardFileReader::Exists() const
{
    struct stat st {};
    return !m_path.empty() && stat(m_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CCardFileReader::IsRecordInFile(const PictureRecord& record) const
{
    if (!record.IsPresent() || record.size == 0)
        return false;
    // Added in 64 bits: offset 0xFFFFFFF0 plus size 0x20 makes 0x100000010, where a 32-bit sum
    // would wrap to 0x10 and pass the check.
    const std::uint64_t end = static_cast<std::uint64_t>(record.offset) + record.size;
    return end <= m_fileSize;
}

PackedDib* CCardFileReader::LoadPicture(const PictureRecord& record)
{
    m_byteCount = 0;
    if (!record.IsPresent() || record.size == 0 || m_path.empty())
        return nullptr;
    std::unique_ptr<BYTE[]> bytes;
    {
        GvFile source(m_path.c_str(), "rb");
        if (!source.IsOpen())
            return nullptr;
        // The file as it is now: it may have changed since the header was read.
        const long long length = source.Size();
        const std::uint64_t end = static_cast<std::uint64_t>(record.offset) + record.size;
        // Checked before the allocation, so the buffer is no larger than the file itself.
        if (length < 0 || end > static_cast<std::uint64_t>(length))
            return nullptr;
        if (fseeko(source.Get(), static_cast<off_t>(record.offset), SEEK_SET) != 0)
            return nullptr;
        // The picture is decoded from its bytes where the record puts them.
        bytes.reset(new (std::nothrow) BYTE[record.size]);
        if (!bytes || !source.Read(bytes.get(), record.size))
            return nullptr;
    }
    // Set once the bytes are read, so a picture that then fails to decode still leaves its size
    // here, whereas the earlier returns leave 0.
    m_byteCount = record.size;
    return m_imageFile.LoadFromMemory(bytes.get(), record.size);
}
