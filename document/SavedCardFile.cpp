/*
 * Encodes and decodes a saved card's header at fixed offsets and writes new card files.
 * CSavedCardWriter passes each part to a PendingCardFile, which appends it behind the space kept
 * for the header; Commit then fills that space, flushes the file and renames it. In the other
 * direction CSavedCardFile decodes the base reader's m_header into m_decoded, which its getters
 * read. EncodeSavedCardHeader and DecodeHeader spell out the same layout, so a change to one needs
 * the same change in the other.
 */
#include "document/SavedCardFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/codepage/CodePage.h"

namespace {

// The getters return these by reference for rows out of range, so they must outlive the call.
const PictureRecord kNoPicture {};
const TextRecord kNoText {};

// The function-local static is constructed on first use, and one hook serves all writers; it stays
// empty until a test sets it.
std::function<bool(std::uint64_t)>& WriteFailureHook()
{
    static std::function<bool(std::uint64_t)> hook;
    return hook;
}

// Twelve records between 2224 and 5680 leave 288 bytes each, so row 4 starts at 2224 + 4 * 288 =
// 3376.
std::size_t RowRecordOffset(int row) { return kSavedRowOffset + kPictureRecordBytes * static_cast<std::size_t>(row); }
std::size_t TextRecordOffset(int k) { return kSavedTextOffset + kTextRecordBytes * static_cast<std::size_t>(k); }
std::size_t CropOffset(int photo) { return kSavedCropOffset + 16 * static_cast<std::size_t>(photo); }
// A photo's block holds 12 bytes per effect (three 32-bit values); photo 1's starts at 13412 + 156
// = 13568 and ends at 13724, where the swap byte sits.
std::size_t EffectOffset(int photo) { return kSavedEffectOffset + 156 * static_cast<std::size_t>(photo); }

}  // namespace

// A card file being written: a descriptor on a hidden name in the save folder
// that is removed unless it was given its card name.
class PendingCardFile {
public:
    explicit PendingCardFile(const std::string& folder)
    {
        // The folder is joined as it stands, so it must bring its own trailing slash; an empty one
        // means the current directory. The 4 passed below is the length of ".tmp", which mkstemps
        // leaves alone while it replaces the six X's.
        std::string pattern = folder + ".CardXXXXXX.tmp";
        m_fd = mkstemps(pattern.data(), 4);
        // The path is kept only for a file that was really created, so the destructor never
        // unlinks a name this object does not own.
        if (m_fd >= 0)
            m_path = pattern;
    }
    ~PendingCardFile()
    {
        if (m_fd >= 0)
            close(m_fd);
        if (!m_path.empty())
            unlink(m_path.c_str());
    }
    PendingCardFile(const PendingCardFile&) = delete;
    PendingCardFile& operator=(const PendingCardFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }

    // The parts follow the header's place, one after the other; the header,
    // which needs their sizes, is written last, in front.
    bool Append(const BYTE* data, std::size_t size)
    {
        if (!WriteAt(data, size, m_end))
            return false;
        // Moves on only after a complete write. With parts of 100 and 50 bytes the first lies at
        // 13728, the second at 13828, and m_end becomes 13878.
        m_end += size;
        return true;
    }
    bool WriteHeader(const BYTE* header) { return WriteAt(header, kSavedCardHeaderBytes, 0); }

    // Flushes to disk and gives the file the first free name of the base.
    std::string Commit(const std::string& folder, const std::string& baseName)
    {
        if (fsync(m_fd) != 0 || close(m_fd) != 0) {
            m_fd = -1;
            return {};
        }
        // The descriptor is closed by now; forgetting it keeps the destructor from closing a
        // number that may already belong to another file.
        m_fd = -1;
        // Tries base.DAT, then base-2.DAT up to base-999.DAT. If all are taken, m_path is still
        // set and the destructor removes the temporary file.
        for (int n = 1; n < 1000; ++n) {
            const std::string name =
                folder + baseName + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".DAT";
            // The kernel tests for the name and renames in one step, so a file that appears at the
            // last moment is not replaced.
            if (renameat2(AT_FDCWD, m_path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
                // From here the file is the card; an empty path stops the destructor from
                // unlinking.
                m_path.clear();
                SyncFolder(folder);
                return name;
            }
            if (errno == EEXIST)
                continue;
            // Only these two errors mean that the flag is unsupported; others, such as a full
            // disk, would fail for the next name too.
            if (errno != EINVAL && errno != ENOSYS)
                return {};
            // A file system without the no-replace rename: test first.
            struct stat st {};
            // lstat does not follow links, so even a dangling link counts as a taken name.
            if (lstat(name.c_str(), &st) == 0)
                continue;
            if (std::rename(m_path.c_str(), name.c_str()) != 0)
                return {};
            m_path.clear();
            SyncFolder(folder);
            return name;
        }
        return {};
    }

private:
    static void SyncFolder(const std::string& folder)
    {
        // Syncing the directory makes the new name itself durable, as fsync on the file covers
        // only its contents. Errors are ignored because the card already has its name.
        const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
            fsync(fd);
            close(fd);
        }
    }

    // Writes the bytes at `offset` in blocks of at most 1 MiB, each first put
    // to the failure hook.
    bool WriteAt(const BYTE* data, std::size_t size, std::uint64_t offset)
    {
        constexpr std::size_t kBlock = 1u << 20;
        const auto& fail = WriteFailureHook();
        while (size > 0) {
            // Asked once per block, not per pwrite: a part of 2.5 MiB asks three times. The
            // header's block is asked about as well.
            if (fail && fail(m_written))
                return false;
            std::size_t left = std::min(size, kBlock);
            size -= left;
            while (left > 0) {
                // pwrite may take fewer bytes than offered, so the loop goes on with the rest; an
                // interrupted call is simply repeated.
                const ssize_t n = ::pwrite(m_fd, data, left, static_cast<off_t>(offset));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return false;
                data += n;
                offset += static_cast<std::uint64_t>(n);
                left -= static_cast<std::size_t>(n);
                m_written += static_cast<std::uint64_t>(n);
            }
        }
        return true;
    }

    int m_fd { -1 };
    std::string m_path;
    std::uint64_t m_end { kSavedCardHeaderBytes };  // where the next part goes
    std::uint64_t m_written { 0 };                  // bytes written so far, in any place
};

void EncodeSavedCardHeader(const SavedCardHeader& header, BYTE* bytes)
{
    std::memset(bytes, 0, kSavedCardHeaderBytes);
    // The magic is exactly 16 characters; its terminating zero is left out because value16 starts
    // at byte 16.
    std::memcpy(bytes, kSavedCardMagic, 16);
    PutLe32(bytes + 16, header.value16);
    PutLe32(bytes + 20, header.orientation);
    PutLe32(bytes + 24, header.year);
    PutLe32(bytes + 28, header.month);
    PutLe32(bytes + 32, header.day);
    CopyTextField(reinterpret_cast<char*>(bytes + 36), kSavedCardTitleBytes, header.title, kAnsiCodePage);
    CopyTextField(reinterpret_cast<char*>(bytes + 1060), kSavedCardNameBytes, header.templateName, kAnsiCodePage);
    EncodePictureRecord(header.thumbnail, bytes + kSavedThumbnailOffset);
    EncodePictureRecord(header.preview, bytes + kSavedPreviewOffset);
    EncodePictureRecord(header.composite, bytes + kSavedCompositeOffset);
    for (int r = 0; r < kSavedCardRowCount; ++r)
        EncodePictureRecord(header.rows[r], bytes + RowRecordOffset(r));
    for (int k = 0; k < kSavedCardTextCount; ++k)
        EncodeTextRecord(header.texts[k], bytes + TextRecordOffset(k));
    for (int p = 0; p < 2; ++p) {
        BYTE* crop = bytes + CropOffset(p);
        PutLe32(crop, header.crops[p].left);
        PutLe32(crop + 4, header.crops[p].top);
        PutLe32(crop + 8, header.crops[p].right);
        PutLe32(crop + 12, header.crops[p].bottom);
        for (int e = 0; e < kEffectCount; ++e) {
            BYTE* effect = bytes + EffectOffset(p) + 12 * static_cast<std::size_t>(e);
            PutLe32(effect, header.effects[p][e].enabled);
            PutLe32(effect + 4, header.effects[p][e].p1);
            PutLe32(effect + 8, header.effects[p][e].p2);
        }
    }
    bytes[kSavedSwapOffset] = header.swapped != 0 ? 1 : 0;
}

CSavedCardFile::CSavedCardFile() : CCardFileReader(kSavedCardHeaderBytes, kSavedCardMagic)
{
    // The base constructor cannot reach this class's override, so the initial header is decoded
    // here.
    DecodeHeader();
}

CSavedCardFile::~CSavedCardFile() = default;

void CSavedCardFile::DecodeHeader()
{
    const BYTE* bytes = m_header.data();
    SavedCardHeader& h = m_decoded;
    h.value16 = GetLe32(bytes + 16);
    h.orientation = GetLe32(bytes + 20);
    h.year = GetLe32(bytes + 24);
    h.month = GetLe32(bytes + 28);
    h.day = GetLe32(bytes + 32);
    // The fields may lack their terminator: read them as bounded strings.
    std::string title(reinterpret_cast<const char*>(bytes + 36), kSavedCardTitleBytes);
    std::string name(reinterpret_cast<const char*>(bytes + 1060), kSavedCardNameBytes);
    // c_str() ends at the first zero or, for a completely filled field, after its last byte, so
    // the copy never runs into the next field.
    CopyTextField(h.title, sizeof h.title, title.c_str(), kAnsiCodePage);
    CopyTextField(h.templateName, sizeof h.templateName, name.c_str(), kAnsiCodePage);
    h.thumbnail = DecodePictureRecord(bytes + kSavedThumbnailOffset);
    h.preview = DecodePictureRecord(bytes + kSavedPreviewOffset);
    h.composite = DecodePictureRecord(bytes + kSavedCompositeOffset);
    for (int r = 0; r < kSavedCardRowCount; ++r)
        h.rows[r] = DecodePictureRecord(bytes + RowRecordOffset(r));
    for (int k = 0; k < kSavedCardTextCount; ++k)
        DecodeTextRecord(bytes + TextRecordOffset(k), &h.texts[k]);
    for (int p = 0; p < 2; ++p) {
        const BYTE* crop = bytes + CropOffset(p);
        h.crops[p] = RECT { GetLe32(crop), GetLe32(crop + 4), GetLe32(crop + 8), GetLe32(crop + 12) };
        for (int e = 0; e < kEffectCount; ++e) {
            const BYTE* effect = bytes + EffectOffset(p) + 12 * static_cast<std::size_t>(e);
            h.effects[p][e] = EffectSetting { GetLe32(effect), GetLe32(effect + 4), GetLe32(effect + 8) };
        }
    }
    // Any non-zero byte becomes 1, so a file holding 7 there is written back with 1.
    h.swapped = bytes[kSavedSwapOffset] != 0 ? 1 : 0;
}

const PictureRecord& CSavedCardFile::GetRowRecord(int row) const
{
    return row >= 0 && row < kSavedCardRowCount ? m_decoded.rows[row] : kNoPicture;
}

const TextRecord& CSavedCardFile::GetTextRecord(int row) const
{
    // Row 12 gives index 0 and row 18 gives 6; row 11 gives -1 and falls to the empty record.
    const int k = row - 12;
    return k >= 0 && k < kSavedCardTextCount ? m_decoded.texts[k] : kNoText;
}

RECT CSavedCardFile::GetCrop(int photo) const
{
    return m_decoded.crops[photo == 1 ? 1 : 0];
}

const EffectSetting* CSavedCardFile::GetEffects(int photo) const
{
    return m_decoded.effects[photo == 1 ? 1 : 0];
}

void CSavedCardFile::Adopt(const SavedCardHeader& header, const std::string& path, std::uint64_t fileSize)
{
    // The base class takes raw header bytes, so the decoded header is encoded again first.
    std::vector<BYTE> bytes(kSavedCardHeaderBytes);
    EncodeSavedCardHeader(header, bytes.data());
    CCardFileReader::Adopt(bytes, path, fileSize);
}

CSavedCardWriter::CSavedCardWriter(const std::string& folder)
    : m_folder(folder)
    , m_file(std::make_unique<PendingCardFile>(folder))
{
    m_failed = !m_file->IsOpen();
}

CSavedCardWriter::~CSavedCardWriter() = default;

void CSavedCardWriter::AddPart(const BYTE* data, std::size_t size)
{
    // Null or empty data is skipped without counting as a failure, while a failed append sticks:
    // later parts are dropped and Commit returns an empty string.
    if (m_failed || data == nullptr || size == 0)
        return;
    m_failed = !m_file->Append(data, size);
}

std::string CSavedCardWriter::Commit(const BYTE* header, const std::string& baseName)
{
    // A second Commit after a successful one also returns an empty string, since the descriptor is
    // closed and the header write fails.
    if (m_failed || !m_file->WriteHeader(header))
        return {};
    return m_file->Commit(m_folder, baseName);
}

void SetSavedCardWriteFailureForTesting(std::function<bool(std::uint64_t)> fail)
{
    WriteFailureHook() = std::move(fail);
}
