// Reader of a card template (".Tem"): an 18312-byte header with the ten
// picture rows of a card (coordinates doubled) and two alternative sets of
// seven text rows, followed by the embedded picture files. The program only
// reads templates; tools/temwriter writes them for tests and the sample data.
#pragma once

#include "document/CardFileReader.h"

constexpr std::size_t kTemplateHeaderBytes = 18312;
constexpr int kTemplatePictureCount = 10;  // rows 0..9
constexpr int kTemplateTextCount = 7;      // per set: rows 12, 13 (effect), 14..18 (plain)
constexpr char kTemplateMagic[] = "J6-CCardTemplate";

constexpr std::size_t kTemplatePictureOffset = 32;
constexpr std::size_t kTemplateTextSetAOffset = 2912;
constexpr std::size_t kTemplateTextSetBOffset = 10612;

// The header, decoded.
struct TemplateHeader {
    std::int32_t value16 { 0 };      // carried into saved cards, not interpreted
    std::int32_t orientation { 0 };  // 0 landscape, anything else portrait
    PictureRecord pictures[kTemplatePictureCount];
    TextRecord textsA[kTemplateTextCount];
    TextRecord textsB[kTemplateTextCount];
};

// The 18312 header bytes of `header`, magic first, zeros where nothing is read.
void EncodeTemplateHeader(const TemplateHeader& header, BYTE* bytes);

class CTemplateFile : public CCardFileReader {
public:
    CTemplateFile();
    ~CTemplateFile() override;

    // Slot 0..9 (rows 0..9 of the card); an empty record for any other slot.
    const PictureRecord& GetPictureRecord(int slot) const;
    // Record 0..6 of set A (setA 1) or set B (anything else); empty otherwise.
    const TextRecord& GetTextRecord(BYTE setA, int index) const;
    const TemplateHeader& GetHeader() const { return m_decoded; }

protected:
    void DecodeHeader() override;

    TemplateHeader m_decoded;
};
