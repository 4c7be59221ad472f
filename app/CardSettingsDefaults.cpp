// The settings file a new installation starts from. The layout is an A4 sheet
// (210 x 297 mm) of two columns and four rows of 86 x 54 mm cards with 10 mm
// margins and 5 mm gaps; each bound is chosen so that any combination of values
// inside the bounds still fits the sheet:
//   widths:  MaxLeftMargin 20 + 2 x MaxCardWidth 90 + MaxGapLeftMargin 10 = 210
//   heights: MaxTopMargin 25 + 4 x MaxCardHeight 60 + 3 x MaxGapTopMargin 10 = 295
// The photo limits admit anything from a small scan to a 48-megapixel camera
// picture (8000 x 6000) in either orientation.
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/CardSettings.h"
#include "platform/profile/Profile.h"

namespace {

// Stock phrases in code page 932.
const char* const kSamplePhrases[] = {
    "\x82\xa8\x92\x61\x90\xb6\x93\xfa\x82\xa8\x82\xdf\x82\xc5\x82\xc6\x82\xa4",  // happy birthday
    "\x82\xa0\x82\xe8\x82\xaa\x82\xc6\x82\xa4",                                  // thank you
    ("\x82\xa0\x82\xaf\x82\xdc\x82\xb5\x82\xc4\x82\xa8\x82\xdf\x82\xc5\x82\xc6\x82\xa4\x82\xb2\x82\xb4\x82\xa2"
     "\x82\xdc\x82\xb7"),                                                        // happy new year
    "\x82\xb2\x8c\x8b\x8d\xa5\x82\xa8\x82\xdf\x82\xc5\x82\xc6\x82\xa4",          // congratulations on your wedding
};

}  // namespace

std::string SampleSettingsText(const std::string& cdromRoot, const std::string& savePath)
{
    std::vector<std::pair<std::string, std::string>> keys = {
        { "Install", "Standard" },
        { "Country", "JP" },
        { "CountryDataPath", "Country/" },
        { "TempThumbPath", "Template/Sum/" },
        { "TempZoomPath", "Template/Zom/" },
        { "TempBodyPath", "Template/Tem/" },
        { "PhotoFrameThumbPath", "PhotoFrame/Sum/" },
        { "PhotoFrameBodyPath", "PhotoFrame/Body/" },
        { "DesignFrameThumbPath", "DesignFrame/Sum/" },
        { "DesignFrameBodyPath", "DesignFrame/Body/" },
        { "UserClipPath", "UserClip/" },
        { "ImageManagerPath", "ImageManager/" },
        { "SavePath", savePath },
        { "CDROM", cdromRoot },
        { "PrintScale", "3" },
        { "LocalIcon", "0" },
    };
    const char* layout[][2] = {
        { "TopMargin", "10.00" }, { "LeftMargin", "10.00" },   { "CardWidth", "86.00" },
        { "CardHeight", "54.00" }, { "GapTopMargin", "5.00" }, { "GapLeftMargin", "5.00" },
    };
    for (auto& [key, value] : layout)
        keys.emplace_back(std::string("Def") + key, value);
    for (auto& [key, value] : layout)
        keys.emplace_back(key, value);
    const char* bounds[][3] = {
        { "TopMargin", "0.00", "25.00" },  { "LeftMargin", "0.00", "20.00" },   { "CardWidth", "50.00", "90.00" },
        { "CardHeight", "30.00", "60.00" }, { "GapTopMargin", "0.00", "10.00" }, { "GapLeftMargin", "0.00", "10.00" },
    };
    for (auto& [key, low, high] : bounds) {
        keys.emplace_back(std::string("Min") + key, low);
        keys.emplace_back(std::string("Max") + key, high);
    }
    keys.emplace_back("ScanWidth", "15.00");
    keys.emplace_back("ScanHeight", "10.00");
    char name[32];
    for (const char* prefix : { "StringColor", "PaintColor" }) {
        for (int i = 0; i < 16; ++i) {
            std::snprintf(name, sizeof name, "%s%02d", prefix, i);
            keys.emplace_back(name, "16777215");
        }
    }
    keys.emplace_back("MinImageWidth", "64");
    keys.emplace_back("MinImageHeight", "64");
    keys.emplace_back("MaxImageWidth", "8192");
    keys.emplace_back("MaxImageHeight", "8192");
    keys.emplace_back("ClickBeep", "0");
    // "ＭＳ Ｐゴシック,IPAPGothic" in code page 932: the Japanese gothic face, by its Windows name first.
    keys.emplace_back("TextFaces", "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E,IPAPGothic");
    const int phraseCount = static_cast<int>(std::size(kSamplePhrases));
    for (int i = 0; i < CCardSettings::kMaxPhrases; ++i) {
        std::snprintf(name, sizeof name, "UCText%02d", i);
        keys.emplace_back(name, i < phraseCount ? kSamplePhrases[i] : "");
    }

    std::string text = "; Settings of the card program. Texts are in code page 932 (Shift_JIS).\r\n";
    text += "; Lengths are in millimetres, the scan size in centimetres, image limits in pixels.\r\n";
    text += "[Tessera]\r\n";
    for (const auto& [key, value] : keys)
        text += key + "=" + CProfileDocument::EncodeValue(value) + "\r\n";
    return text;
}

bool WriteSampleSettingsFile(const std::string& fileName, const std::string& cdromRoot, const std::string& savePath)
{
    return ReplaceFileAtomically(fileName, SampleSettingsText(cdromRoot, savePath));
}
