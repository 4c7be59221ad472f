// The card container readers: a template (".Tem") or, with FUZZ_SAVED_CARD, a
// saved card (".DAT"). The input is read as a header, every picture record is
// extracted and decoded (each block checked against its header and read in
// full), and every decoded string must end inside its field.
#include <cstring>

#include "document/CardFileReader.h"
#include "document/SavedCardFile.h"
#include "document/TemplateFile.h"
#include "fuzz/imagefiles/FuzzImageFile.h"

namespace {

// Turns a broken promise of the container readers into a trap the fuzzer reports as a crash. Each
// input goes through a file on disk into the reader chosen at build time; one that cannot be read
// or lacks the magic ends the run quietly, and the rest has its picture records passed to
// CheckPicture and its text records to CheckText. The seeds are built the other way round:
// pictures are appended behind a reserved header area, and the header is encoded into it once
// their offsets are known.
void CheckText(const TextRecord& text)
{
    // strlen equal to the field size already means the terminator lies outside the field, hence >=
    // and not >.
    if (std::strlen(text.text) >= sizeof text.text || std::strlen(text.face) >= sizeof text.face)
        __builtin_trap();
    // Both maxima are valid values themselves; 0 is the lowest allowed.
    if (text.edge < 0 || text.edge > kMaxEdgeEffect || text.shape < 0 || text.shape > kMaxShapeEffect)
        __builtin_trap();
}

// A record that yields no picture is accepted, because CheckBlock returns at once on null; only a
// block that disagrees with its own header traps.
void CheckPicture(CCardFileReader& reader, const PictureRecord& record)
{
    fuzz_imagefile::CheckBlock(reader.LoadPicture(record));
}

// A container holding one small picture in each of a few formats.
std::vector<std::uint8_t> Seed(bool saved, int landscape)
{
    const int types[] = { GV_FILE_BMP, GV_FILE_RUNL, GV_FILE_CBMP, GV_FILE_JPEG, GV_FILE_CBMPMASK };
    std::vector<std::uint8_t> pictures[5];
    // Sizes run from 6 x 4 to 10 x 8, so no two pictures share dimensions.
    for (int i = 0; i < 5; ++i)
        pictures[i] = fuzz_imagefile::SeedFile(types[i], 6 + i, 4 + i);
    const std::size_t headerBytes = saved ? kSavedCardHeaderBytes : kTemplateHeaderBytes;
    // The zeroed header area comes first so that file.size() is each picture's offset from the
    // start of the file: the first lands at headerBytes, the second at headerBytes plus the first
    // one's size.
    std::vector<std::uint8_t> file(headerBytes, 0);
    std::vector<PictureRecord> records;
    for (const auto& picture : pictures) {
        PictureRecord record;
        record.present = 1;
        record.x = 4;
        record.y = 6;
        record.width = 40;
        record.height = 30;
        record.offset = static_cast<std::uint32_t>(file.size());
        record.size = static_cast<std::uint32_t>(picture.size());
        file.insert(file.end(), picture.begin(), picture.end());
        records.push_back(record);
    }
    TextRecord text;
    text.present = 1;
    text.width = 100;
    text.height = 20;
    std::strcpy(text.text, "seed text");
    std::strcpy(text.face, "Sans");
    text.edge = 1;
    text.shape = 5;
    if (saved) {
        auto header = std::make_unique<SavedCardHeader>();
        header->orientation = landscape ? 0 : 1;
        std::strcpy(header->title, "seed");
        header->thumbnail = records[0];
        // Record 0 serves as the thumbnail and records 1 to 4 fill the rows of the same numbers;
        // row 0 keeps its default.
        for (int r = 0; r < 4; ++r)
            header->rows[r + 1] = records[r + 1];
        header->texts[0] = text;
        header->crops[0] = RECT { 1, 1, 5, 3 };
        header->effects[0][3] = EffectSetting { 1, 10, 20 };
        header->swapped = 1;
        // Comes after the last insert, which may move the vector's storage and so invalidate
        // file.data().
        EncodeSavedCardHeader(*header, file.data());
    } else {
        auto header = std::make_unique<TemplateHeader>();
        header->orientation = landscape ? 0 : 1;
        for (int r = 0; r < 5; ++r)
            header->pictures[r] = records[r];
        header->textsA[0] = text;
        header->textsB[3] = text;
        EncodeTemplateHeader(*header, file.data());
    }
    return file;
}

FuzzSeeds Seeds()
{
#ifdef FUZZ_SAVED_CARD
    const bool saved = true;
#else
    const bool saved = false;
#endif
    return { Seed(saved, 1), Seed(saved, 0) };
}

}  // namespace

TESSERA_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!fuzz_imagefile::WriteInput(data, size))
        return 0;
#ifdef FUZZ_SAVED_CARD
    CSavedCardFile file;
    if (!file.Read(fuzz_imagefile::InputPath().c_str()) || !file.HasMagic())
        return 0;
    CheckPicture(file, file.GetThumbnailRecord());
    CheckPicture(file, file.GetPreviewRecord());
    CheckPicture(file, file.GetCompositeRecord());
    for (int row = 0; row < kSavedCardRowCount; ++row)
        CheckPicture(file, file.GetRowRecord(row));
    // Text records are asked for by row number, 12 to 18 inclusive, not by an index from 0.
    for (int row = 12; row <= 18; ++row)
        CheckText(file.GetTextRecord(row));
    if (std::strlen(file.GetTitle()) >= kSavedCardTitleBytes || file.GetSwapFlag() > 1)
        __builtin_trap();
#else
    CTemplateFile file;
    if (!file.Read(fuzz_imagefile::InputPath().c_str()) || !file.HasMagic())
        return 0;
    for (int slot = 0; slot < kTemplatePictureCount; ++slot)
        CheckPicture(file, file.GetPictureRecord(slot));
    for (int j = 0; j < kTemplateTextCount; ++j) {
        CheckText(file.GetTextRecord(1, j));
        CheckText(file.GetTextRecord(0, j));
    }
#endif
    return 0;
}
