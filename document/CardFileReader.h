// What the template container (".Tem") and the saved card (".DAT") share: a
// fixed little-endian header of picture and text records in front of the
// embedded picture files, and a reader that keeps the header and decodes one
// picture at a time from its bytes in the file.
//
// Files come from disc and from other programs, so nothing in a header is
// trusted: records are decoded once into plain structs with every string
// terminated (never a double-byte character cut in half) and every enum in its
// range, and a picture is copied only when it lies wholly inside the file,
// which also keeps damaged sizes from asking for gigabytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/GvLibBase.h"
#include "imaging/PackedDib.h"
#include "imaging/files/GvImageFile.h"
#include "platform/core/wintypes.h"

constexpr std::size_t kPictureRecordBytes = 288;
constexpr std::size_t kTextRecordBytes = 1100;
constexpr int kRecordTextBytes = 1024;  // text field, terminator included
constexpr int kRecordFaceBytes = 32;    // face field, terminator included
constexpr int kMaxEdgeEffect = 3;
constexpr int kMaxShapeEffect = 8;

// One embedded picture: where it lies in the file and where it goes on the card.
struct PictureRecord {
    BYTE present { 0 };          // 1: holds a picture; any other value means empty
    std::int32_t x { 0 };        // template: doubled canvas units; saved card: canvas units
    std::int32_t y { 0 };
    std::int32_t width { 0 };
    std::int32_t height { 0 };
    std::uint32_t offset { 0 };  // absolute file offset of the picture file
    std::uint32_t size { 0 };    // its length in bytes

    bool IsPresent() const { return present == 1; }
};

// One text row. Effect texts (rows 12, 13) use edge and shape; plain texts
// (rows 14..18) read edge as the shadow switch.
struct TextRecord {
    BYTE present { 0 };                     // 1: the row holds a text
    std::int32_t x { 0 };
    std::int32_t y { 0 };
    std::int32_t width { 0 };               // box
    std::int32_t height { 0 };
    char text[kRecordTextBytes] {};         // code-page bytes, terminated
    char face[kRecordFaceBytes] {};
    std::int32_t charset { 0 };             // 0..255
    std::uint32_t textColour { 0 };         // stored as the text object holds it
    std::uint32_t secondColour { 0 };       // edge-effect colour or shadow colour
    BYTE bold { 0 };                        // 0 or 1
    BYTE italic { 0 };
    std::int32_t edge { 0 };                // effect text 0..3; plain text: shadow when non-zero
    BYTE shadow { 0 };                      // plain text: 1 when the stored switch is non-zero
    std::int32_t shape { 0 };               // effect text 0..8

    bool IsPresent() const { return present == 1; }
};

// Little-endian fields of a header.
std::int32_t GetLe32(const BYTE* bytes);
void PutLe32(BYTE* bytes, std::int32_t value);

// Decoding checks what the loaders rely on: strings are terminated inside
// their fields (cut at a whole character of the record's character set),
// charsets outside 0..255 become 0, edge and shape outside their ranges 0,
// bold and italic 0 or 1. A plain text's shadow switch is read before that
// clamp: any non-zero value is on. Encoding writes zeros in every unread byte.
PictureRecord DecodePictureRecord(const BYTE* bytes);
void EncodePictureRecord(const PictureRecord& record, BYTE* bytes);
void DecodeTextRecord(const BYTE* bytes, TextRecord* record);
void EncodeTextRecord(const TextRecord& record, BYTE* bytes);

class CGvText;
class CGvEffectText;

// The text objects of a record (defined with the card loads): the record's
// text, face, character set, colours and switches in a box of width x height,
// each fitted into its box.
CGvEffectText* MakeEffectTextFromRecord(const TextRecord& record, int width, int height);
CGvText* MakePlainTextFromRecord(const TextRecord& record, int width, int height);

// Copies a string into a fixed field of `fieldBytes` (terminator included),
// cut before a character of `codePage` that would not fit whole. Null gives
// an empty field.
void CopyTextField(char* field, std::size_t fieldBytes, const char* text, int codePage);

class CCardFileReader : public virtual CGvLibBase {
public:
    ~CCardFileReader() override;
    CCardFileReader(const CCardFileReader&) = delete;
    CCardFileReader& operator=(const CCardFileReader&) = delete;

    // Zeroes the header and forgets the path.
    void Clear();
    // False, nothing changed, when the file cannot be opened. Otherwise the
    // header is zeroed and filled from the file (a short file leaves the rest
    // zero), the path and the file's length are remembered, true.
    bool Read(const char* path);
    // The picture of a present record of the remembered file, decoded; the
    // block belongs to the caller. Null when the record is not present, does
    // not lie inside the file, cannot be read or does not decode.
    PackedDib* LoadPicture(const PictureRecord& record);
    // Whether the remembered file still exists (not opened).
    bool Exists() const;

    // The first 16 bytes equal the container's magic.
    bool HasMagic() const;
    const char* GetPath() const { return m_path.c_str(); }
    const BYTE* GetHeaderBytes() const { return m_header.data(); }
    std::size_t GetHeaderSize() const { return m_header.size(); }
    // Length of the file when it was read; 0 before.
    std::uint64_t GetFileSize() const { return m_fileSize; }
    // Bytes copied by the last extraction.
    DWORD GetByteCount() const { return m_byteCount; }
    // A present record whose picture lies inside the file as it was read.
    bool IsRecordInFile(const PictureRecord& record) const;
    // The header's value at offset 16 (carried along, not interpreted) and
    // the orientation at 20 (0 landscape, anything else portrait).
    std::int32_t GetValue16() const { return GetLe32(m_header.data() + 16); }
    std::int32_t GetOrientation() const { return GetLe32(m_header.data() + 20); }

protected:
    CCardFileReader(std::size_t headerBytes, const char* magic);
    // Fills the decoded fields from m_header; runs after every change of it.
    virtual void DecodeHeader() = 0;
    // Takes `header` (resized to the header size) and `path` as if read from
    // the file; used after the program wrote that file itself.
    void Adopt(const std::vector<BYTE>& header, const std::string& path, std::uint64_t fileSize);

    std::vector<BYTE> m_header;     // the header bytes as read (zero padded)
    std::string m_path;             // file the header came from; empty = none
    DWORD m_byteCount { 0 };        // bytes of the last copy
    CGvImageFile m_imageFile;       // decodes extracted pictures
    std::uint64_t m_fileSize { 0 }; // length of the file at Read
    const char* m_magic;            // 16 characters, no terminator in the file
};
