/*
 * Moves pictures between memory and the imaging library through scratch files and assembles a
 * template from them. SetPicture encodes an image and hands the bytes to SetPictureFile, where a
 * failed encoding arrives as an empty vector and is turned down by the size test. The setters may
 * be called in any order and fill m_header and m_pictures; Bytes then works out the layout and
 * Write stores it.
 */
#include "tools/temwriter/TemWriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "imaging/GvDib.h"
#include "imaging/GvLibBase.h"
#include "imaging/files/GvImageFile.h"
#include "platform/codepage/CodePage.h"
#include "platform/system/Paths.h"

namespace {

// A scratch file of the writer, gone with the object.
class ScratchFile {
public:
    ScratchFile()
    {
        // mkstemps replaces the six X in place, so the string holds the real name afterwards; 4 is
        // the length of ".tmp", which stays.
        std::string pattern = GetTempFolder() + "TemXXXXXX.tmp";
        const int fd = mkstemps(pattern.data(), 4);
        if (fd >= 0) {
            // Only the name is needed, since the library and the helpers below open the file by
            // path. m_path is set on success alone, so an empty path means no file.
            close(fd);
            m_path = pattern;
        }
    }
    ~ScratchFile()
    {
        if (!m_path.empty())
            std::remove(m_path.c_str());
    }
    // A copy would delete the same file a second time.
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    bool Created() const { return !m_path.empty(); }
    const char* Path() const { return m_path.c_str(); }

private:
    std::string m_path;
};

std::vector<std::uint8_t> ReadFileBytes(const char* path)
{
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose flushes buffered bytes, so its result counts too. It stands first so that the file is
    // closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

bool StartsWith(const std::vector<std::uint8_t>& bytes, const char* magic)
{
    const std::size_t n = std::strlen(magic);
    return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
}

}  // namespace

std::vector<std::uint8_t> EncodePictureFile(CGvDib* image, int fileType)
{
    ScratchFile scratch;
    CGvImageFile file;
    if (image == nullptr || !scratch.Created())
        return {};
    const BOOL saved = fileType == kTemFileBmpr ? file.SaveCompressedBmp(image, scratch.Path(), 2)
                                                : file.Save(image, scratch.Path(), fileType);
    if (!saved)
        return {};
    // The bytes are read before the destructor of scratch deletes the file.
    return ReadFileBytes(scratch.Path());
}

bool IsLoadablePictureFile(const std::vector<std::uint8_t>& file)
{
    // Four bytes cover the longest magic and keep the end-marker indexes below in range.
    if (file.size() < 4)
        return false;
    // Codec files begin with "BM" too, but have letters where a BMP keeps its size, so they skip
    // the size test.
    const bool codecFile = StartsWith(file, "BMPV") || StartsWith(file, "BMPR");
    if (StartsWith(file, "BM") && !codecFile) {
        // The size field takes bytes 2 to 5, hence at least six bytes. A BMP of 1078 bytes must
        // hold 36 04 00 00 there.
        if (file.size() < 6 || static_cast<std::uint32_t>(GetLe32(file.data() + 2)) != file.size())
            return false;
    } else if (file[0] == 0xFF && file[1] == 0xD8) {
        if (file[file.size() - 2] != 0xFF || file[file.size() - 1] != 0xD9)
            return false;
    }
    ScratchFile scratch;
    if (!scratch.Created() || !WriteFileBytes(scratch.Path(), file))
        return false;
    CGvImageFile loader;
    PackedDib* block = loader.Load(scratch.Path());
    if (block == nullptr)
        return false;
    // The decoded block only proves that the file loads.
    CGvLibBase::Free(block);
    return true;
}

bool IsSampleTemplateName(const std::string& name, bool landscape)
{
    if (name.size() < 6)
        return false;
    const bool portraitMark = (name[4] == 'V' || name[4] == 'v');
    // Equal flags mean a mismatch: 'V' with landscape, or another letter with portrait. "S101HF"
    // passes for landscape because its mark is 'H'.
    if (portraitMark == landscape)
        return false;
    return std::strchr("FGSIPCKTE", name[5] & ~0x20) != nullptr && name[5] != '\0';
}

// ---- the writer ----

CTemWriter::CTemWriter(std::int32_t orientation)
{
    m_header.orientation = orientation;
}

bool CTemWriter::SetPicture(int slot, CGvDib* image, int fileType, int x, int y, int width, int height)
{
    return SetPictureFile(slot, EncodePictureFile(image, fileType), x, y, width, height);
}

bool CTemWriter::SetPictureFile(int slot, const std::vector<std::uint8_t>& file, int x, int y, int width,
                                int height)
{
    // Everything is checked before the record is touched, so a refused call leaves an earlier
    // picture in the slot intact.
    if (slot < 0 || slot >= kTemplatePictureCount || !IsLoadablePictureFile(file))
        return false;
    PictureRecord& record = m_header.pictures[slot];
    record.present = 1;
    record.x = 2 * x;
    record.y = 2 * y;
    record.width = 2 * width;
    record.height = 2 * height;
    m_pictures[slot] = file;
    return true;
}

TextRecord* CTemWriter::SetText(BYTE setA, int index, const char* text, int x, int y, int width, int height)
{
    if (index < 0 || index >= kTemplateTextCount)
        return nullptr;
    TextRecord& record = setA == 1 ? m_header.textsA[index] : m_header.textsB[index];
    // Starting from a fresh record drops whatever an earlier call left at this index.
    record = TextRecord {};
    record.present = 1;
    record.x = 2 * x;
    record.y = 2 * y;
    record.width = 2 * width;
    record.height = 2 * height;
    CopyTextField(record.text, sizeof record.text, text, kAnsiCodePage);
    CopyTextField(record.face, sizeof record.face, "Times New Roman", kAnsiCodePage);
    // The pointer leads into m_header, so changes made through it reach the file, and it must not
    // outlive the writer.
    return &record;
}

std::vector<std::uint8_t> CTemWriter::Bytes() const
{
    // Offsets go into a copy, so the writer stays unchanged and Bytes can be called again after
    // further edits.
    TemplateHeader header = m_header;
    std::vector<std::uint8_t> file(kTemplateHeaderBytes);
    for (int slot = 0; slot < kTemplatePictureCount; ++slot) {
        PictureRecord& record = header.pictures[slot];
        if (!record.IsPresent())
            continue;
        // The header's space is already in the vector, so its length is the offset from the file's
        // start. With pictures of 100 and 50 bytes, the second begins at kTemplateHeaderBytes +
        // 100.
        record.offset = static_cast<std::uint32_t>(file.size());
        record.size = static_cast<std::uint32_t>(m_pictures[slot].size());
        file.insert(file.end(), m_pictures[slot].begin(), m_pictures[slot].end());
    }
    // The header comes last because its offsets are known only now, and data() is taken after the
    // inserts, which may move the buffer.
    EncodeTemplateHeader(header, file.data());
    return file;
}

bool CTemWriter::Write(const std::string& path) const
{
    return WriteFileBytes(path, Bytes());
}
