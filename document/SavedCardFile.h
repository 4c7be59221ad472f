// Reader and writer of a saved card (".DAT"): a 13728-byte header with a
// thumbnail, a preview and a print composite for the lists and the print
// wizard, the picture and text records of the card's rows, the photo crops
// and colour effects, followed by the picture files.
//
// Writing goes to a hidden temporary file in the save folder that is flushed
// to disk and only then given its card name, never over an existing file, so
// a failed or interrupted save leaves no partial card and a card of the same
// second is never overwritten.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "document/CardFileReader.h"
#include "document/EffectHelper.h"

constexpr std::size_t kSavedCardHeaderBytes = 13728;
constexpr int kSavedCardRowCount = 12;   // picture rows 0..11
constexpr int kSavedCardTextCount = 7;   // text rows 12..18
constexpr int kSavedCardTitleBytes = 1024;
constexpr int kSavedCardNameBytes = 260;
constexpr char kSavedCardMagic[] = "J6-CCardSaveData";

constexpr std::size_t kSavedThumbnailOffset = 1360;
constexpr std::size_t kSavedPreviewOffset = 1648;
constexpr std::size_t kSavedCompositeOffset = 1936;
constexpr std::size_t kSavedRowOffset = 2224;
constexpr std::size_t kSavedTextOffset = 5680;
constexpr std::size_t kSavedCropOffset = 13380;
constexpr std::size_t kSavedEffectOffset = 13412;
constexpr std::size_t kSavedSwapOffset = 13724;

// The header, decoded. Photo 0 is row 1, photo 1 row 4.
struct SavedCardHeader {
    std::int32_t value16 { 0 };      // the template's value, carried along
    std::int32_t orientation { 0 };  // 0 landscape, anything else portrait
    std::int32_t year { 0 };         // date of the last save
    std::int32_t month { 0 };
    std::int32_t day { 0 };
    char title[kSavedCardTitleBytes] {};
    char templateName[kSavedCardNameBytes] {};
    PictureRecord thumbnail;
    PictureRecord preview;
    PictureRecord composite;
    PictureRecord rows[kSavedCardRowCount];
    TextRecord texts[kSavedCardTextCount];  // rows 12..18
    RECT crops[2] {};                       // full-resolution pixels; all 0x80000000 = uncropped
    EffectSetting effects[2][kEffectCount];
    BYTE swapped { 0 };                     // 0 or 1
};

// The 13728 header bytes, magic first, zeros where nothing is read.
void EncodeSavedCardHeader(const SavedCardHeader& header, BYTE* bytes);

class CSavedCardFile : public CCardFileReader {
public:
    CSavedCardFile();
    ~CSavedCardFile() override;

    // Row 0..11; an empty record for any other row.
    const PictureRecord& GetRowRecord(int row) const;
    const PictureRecord& GetThumbnailRecord() const { return m_decoded.thumbnail; }
    const PictureRecord& GetPreviewRecord() const { return m_decoded.preview; }
    const PictureRecord& GetCompositeRecord() const { return m_decoded.composite; }
    // Row 12..18; an empty record for any other row.
    const TextRecord& GetTextRecord(int row) const;
    // Photo 0 (row 1) or 1 (row 4); other numbers give photo 0's.
    RECT GetCrop(int photo) const;
    const EffectSetting* GetEffects(int photo) const;
    // 1 when the file's swap byte is non-zero.
    BYTE GetSwapFlag() const { return m_decoded.swapped; }
    const char* GetTitle() const { return m_decoded.title; }
    const char* GetTemplateName() const { return m_decoded.templateName; }
    const SavedCardHeader& GetHeader() const { return m_decoded; }

    // After the program wrote `path` itself: the header it wrote and the path,
    // as if they had been read.
    void Adopt(const SavedCardHeader& header, const std::string& path, std::uint64_t fileSize);

protected:
    void DecodeHeader() override;

    SavedCardHeader m_decoded;
};

class PendingCardFile;

// A new card file written as its pictures are made: each part goes behind the
// header's place as soon as it is encoded, so no picture's bytes are held
// until the end; the header, which needs every part's size, comes last, at the
// front. The file keeps a hidden name in the folder until Commit gives
// it the card's; a writer that ends without a commit leaves nothing behind.
class CSavedCardWriter {
public:
    explicit CSavedCardWriter(const std::string& folder);
    ~CSavedCardWriter();
    CSavedCardWriter(const CSavedCardWriter&) = delete;
    CSavedCardWriter& operator=(const CSavedCardWriter&) = delete;

    // Appends the next part; once a write failed (or the file could not be
    // made) nothing more is written and the commit fails.
    void AddPart(const BYTE* data, std::size_t size);
    // Writes the header, flushes the file to disk and names it `baseName` +
    // ".DAT", or `baseName` + "-2.DAT", "-3.DAT" ... when that name is taken.
    // The path written, or an empty string when anything failed.
    std::string Commit(const BYTE* header, const std::string& baseName);

private:
    std::string m_folder;
    std::unique_ptr<PendingCardFile> m_file;
    bool m_failed { false };
};

// Tests: called before each block written into a card file with the bytes
// written so far; returning true makes that write fail.
void SetSavedCardWriteFailureForTesting(std::function<bool(std::uint64_t)> fail);
