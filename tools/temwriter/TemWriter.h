// Writer of card templates (".Tem"), which the program itself only reads:
// the tests and the sample data set build their templates here. A template is
// assembled from pictures (encoded by the imaging library in any of its file
// types, or given as finished file bytes) and text records, then written as
// the header followed by the pictures back to back.
//
// What the loader demands is checked when a picture is added: a BMP's size
// field equals the length of its record, a JPEG ends at FF D9, and the
// picture is a file the loader recognises. Sample names carry the orientation
// in their fifth character ('V' portrait) and the mark code in the sixth.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/TemplateFile.h"

class CGvDib;

// Besides the imaging library's file types (GV_FILE_*): the codec library's
// run-length "BMPR" file (24 bits), which the loader reads but no card writes.
constexpr int kTemFileBmpr = 100;

class CTemWriter {
public:
    // Orientation as stored: 0 landscape, other values portrait.
    explicit CTemWriter(std::int32_t orientation = 0);

    // The header as it will be written (offsets and sizes of pictures are
    // filled in by Bytes). Coordinates there are template units (doubled).
    TemplateHeader& Header() { return m_header; }

    // Slot 0..9 with a picture encoded as `fileType` (GV_FILE_*), placed at a
    // rectangle in canvas units (stored doubled). False when the slot is out
    // of range or the picture cannot be encoded.
    bool SetPicture(int slot, CGvDib* image, int fileType, int x, int y, int width, int height);
    // The same with the bytes of a finished picture file; false when the
    // bytes break a rule of the loader (see above).
    bool SetPictureFile(int slot, const std::vector<std::uint8_t>& file, int x, int y, int width, int height);
    // Text record `index` (0, 1 effect texts; 2..6 plain texts) of set A
    // (setA 1) or B, rectangle in canvas units. Null for a bad index.
    TextRecord* SetText(BYTE setA, int index, const char* text, int x, int y, int width, int height);

    // The whole file.
    std::vector<std::uint8_t> Bytes() const;
    bool Write(const std::string& path) const;

private:
    TemplateHeader m_header;
    std::vector<std::uint8_t> m_pictures[kTemplatePictureCount];
};

// The bytes of `image` written as `fileType` (GV_FILE_* or kTemFileBmpr);
// empty when it cannot be encoded.
std::vector<std::uint8_t> EncodePictureFile(CGvDib* image, int fileType);
// Whether the bytes are a picture file the template loader will accept as a
// record (the rules above).
bool IsLoadablePictureFile(const std::vector<std::uint8_t>& file);
// A template name (no extension) fits the catalogue's conventions for the
// orientation: at least six characters, the fifth 'V' exactly for portrait,
// the sixth one of F G S I P C K T E.
bool IsSampleTemplateName(const std::string& name, bool landscape);

// A complete sample template of the data set.
struct SampleTemplate {
    int kind { 1 };         // card kind 1 or 2: picks the colours and the layout variant
    bool landscape { true };
    int number { 1 };       // 1..99, makes the name and varies the pictures
    char mark { 'F' };      // the mark letter; 'E' = no mark and no second text set
};

// "S" + kind + two-digit number + 'H' or 'V' + mark letter, e.g. "S101HF".
std::string SampleTemplateName(const SampleTemplate& sample);

// Writes name.Tem into temFolder and, when the folders are not empty, the
// 120 x 72 (72 x 120) thumbnail name.Sum and the 300 x 180 (180 x 300)
// preview name.Zom as 24-bit BMP files. The template holds a background, two
// photos (the first five times its box, so it is shown halved) with soft
// masks and alpha frames, two clips, and in both text sets two effect texts
// and three plain texts; its rows use every file format the loader reads.
// False when anything cannot be written.
bool WriteSampleTemplate(const SampleTemplate& sample, const std::string& temFolder, const std::string& sumFolder,
                         const std::string& zomFolder);
