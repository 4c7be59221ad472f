/*
 * Converts a template's header between its bytes and a TemplateHeader, using one set of offsets in
 * both directions. CTemplateFile decodes the base reader's m_header into m_decoded, and the
 * getters hand out references into that or to a shared empty record.
 */
#include "document/TemplateFile.h"

#include <cstring>

namespace {

const PictureRecord kNoPicture {};
const TextRecord kNoText {};

}  // namespace

void EncodeTemplateHeader(const TemplateHeader& header, BYTE* bytes)
{
    std::memset(bytes, 0, kTemplateHeaderBytes);
    // Copies the 16 characters without the terminating zero, as value16 follows directly.
    std::memcpy(bytes, kTemplateMagic, 16);
    PutLe32(bytes + 16, header.value16);
    PutLe32(bytes + 20, header.orientation);
    for (int i = 0; i < kTemplatePictureCount; ++i)
        EncodePictureRecord(header.pictures[i], bytes + kTemplatePictureOffset + kPictureRecordBytes * i);
    // Both text sets have seven records of equal size: set A runs from 2912 to 10612, where set B
    // begins and fills the header to 18312.
    for (int j = 0; j < kTemplateTextCount; ++j) {
        EncodeTextRecord(header.textsA[j], bytes + kTemplateTextSetAOffset + kTextRecordBytes * j);
        EncodeTextRecord(header.textsB[j], bytes + kTemplateTextSetBOffset + kTextRecordBytes * j);
    }
}

CTemplateFile::CTemplateFile() : CCardFileReader(kTemplateHeaderBytes, kTemplateMagic)
{
    // Called here because the base constructor cannot dispatch to this override.
    DecodeHeader();
}

CTemplateFile::~CTemplateFile() = default;

void CTemplateFile::DecodeHeader()
{
    const BYTE* bytes = m_header.data();
    m_decoded.value16 = GetLe32(bytes + 16);
    m_decoded.orientation = GetLe32(bytes + 20);
    for (int i = 0; i < kTemplatePictureCount; ++i)
        m_decoded.pictures[i] = DecodePictureRecord(bytes + kTemplatePictureOffset + kPictureRecordBytes * i);
    for (int j = 0; j < kTemplateTextCount; ++j) {
        DecodeTextRecord(bytes + kTemplateTextSetAOffset + kTextRecordBytes * j, &m_decoded.textsA[j]);
        DecodeTextRecord(bytes + kTemplateTextSetBOffset + kTextRecordBytes * j, &m_decoded.textsB[j]);
    }
}

const PictureRecord& CTemplateFile::GetPictureRecord(int slot) const
{
    return slot >= 0 && slot < kTemplatePictureCount ? m_decoded.pictures[slot] : kNoPicture;
}

const TextRecord& CTemplateFile::GetTextRecord(BYTE setA, int index) const
{
    // Checked before the set is chosen, so a bad index gives the empty record for either set.
    if (index < 0 || index >= kTemplateTextCount)
        return kNoText;
    return setA == 1 ? m_decoded.textsA[index] : m_decoded.textsB[index];
}
