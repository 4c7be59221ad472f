// The print-layout dialog's screen picture "mag": the 740 x 560 face, the six
// value fields, the unit labels and the button strips below the face, the
// colour swatch and the A4 preview's place; and the six test pictures.
#pragma once

#include <array>
#include <vector>

#include "platform/core/wintypes.h"
#include "app/layouts/ButtonTable.h"

namespace print_layout_table {

constexpr const char* kPicture = "mag";
constexpr RECT kFace = MakeRect(0, 0, 740, 560);

// The six values in the order of the fields (ids 1 to 6).
enum Field { TopMargin, LeftMargin, CardWidth, CardHeight, RowGap, ColumnGap, FieldCount };

struct FieldSpec {
    int id;
    RECT rect;
    const char* label;  // written beside the field in the sample picture
};

constexpr std::array<FieldSpec, FieldCount> kFields { {
    { 1, { 135, 116, 185, 140 }, "Top margin" },
    { 2, { 135, 152, 185, 176 }, "Left margin" },
    { 3, { 135, 216, 185, 240 }, "Card width" },
    { 4, { 135, 252, 185, 276 }, "Card height" },
    { 5, { 135, 316, 185, 340 }, "Gap between rows" },
    { 6, { 135, 352, 185, 376 }, "Gap between columns" },
} };

constexpr int kUnitId = 1281;
constexpr int kFirstColourId = 1282;  // 1282 to 1287: the six test colours
constexpr int kCropMarksId = 1288;
constexpr int kPrinterSetupId = 1289;
constexpr int kTestPrintId = 1290;
constexpr int kDefaultsId = 1291;
constexpr int kCloseId = 1292;

constexpr std::array<ButtonSpec, 13> kButtons { {
    { kUnitId, BTN_FLAG_STANDARD, { 199, 70 }, MakeRect(0, 561, 56, 20), "mm/in" },
    { 1282, BTN_FLAG_STANDARD, { 45, 484 }, MakeRect(122, 561, 32, 16), "R" },
    { 1283, BTN_FLAG_STANDARD, { 70, 484 }, MakeRect(155, 561, 32, 16), "M" },
    { 1284, BTN_FLAG_STANDARD, { 95, 484 }, MakeRect(188, 561, 32, 16), "B" },
    { 1285, BTN_FLAG_STANDARD, { 120, 484 }, MakeRect(221, 561, 32, 16), "C" },
    { 1286, BTN_FLAG_STANDARD, { 145, 484 }, MakeRect(254, 561, 32, 16), "G" },
    { 1287, BTN_FLAG_STANDARD, { 170, 484 }, MakeRect(287, 561, 32, 16), "K" },
    { kCropMarksId, BTN_FLAG_STANDARD, { 321, 424 }, MakeRect(320, 561, 68, 16), "Marks on" },
    { kCropMarksId, BTN_FLAG_STANDARD, { 321, 424 }, MakeRect(388, 561, 68, 16), "Marks off" },
    { kPrinterSetupId, BTN_FLAG_STANDARD, { 211, 456 }, MakeRect(457, 561, 56, 20), "Printer" },
    { kTestPrintId, BTN_FLAG_STANDARD, { 211, 485 }, MakeRect(514, 561, 56, 20), "Test" },
    { kDefaultsId, BTN_FLAG_STANDARD, { 408, 521 }, MakeRect(570, 561, 80, 22), "Defaults" },
    { kCloseId, BTN_FLAG_STANDARD, { 548, 521 }, MakeRect(651, 561, 80, 22), "Close" },
} };
constexpr int kCropMarksOnButton = 7;   // index in kButtons
constexpr int kCropMarksOffButton = 8;

constexpr RECT kInchLabel = MakeRect(57, 561, 32, 24);
constexpr RECT kMillimetreLabel = MakeRect(89, 561, 32, 24);
constexpr int kUnitLabelX = 197;        // beside each field, at the field's top

constexpr RECT kSwatch { 145, 459, 186, 475 };
constexpr RECT kPreview = MakeRect(409, 89, 300, 400);

constexpr int kTestColourCount = 6;
constexpr std::array<const char*, kTestColourCount> kTestPictures { "test_r", "test_m", "test_b",
                                                                    "test_c", "test_g", "test_k" };
constexpr std::array<COLORREF, kTestColourCount> kTestColours {
    RGB(255, 0, 0), RGB(255, 0, 255), RGB(0, 0, 255), RGB(0, 255, 255), RGB(0, 255, 0), RGB(0, 0, 0),
};
// The test pictures have a card's proportions.
constexpr int kTestPictureWidth = 440;
constexpr int kTestPictureHeight = 264;

inline std::vector<PictureCut> Cuts()
{
    std::vector<PictureCut> cuts = CutsOf(DataFolder::Screen, kPicture, kFace, kButtons);
    cuts.push_back({ DataFolder::Screen, kPicture, kInchLabel });
    cuts.push_back({ DataFolder::Screen, kPicture, kMillimetreLabel });
    // The test pictures are drawn whole.
    for (const char* name : kTestPictures)
        cuts.push_back({ DataFolder::Screen, name, MakeRect(0, 0, kTestPictureWidth, kTestPictureHeight) });
    return cuts;
}

}  // namespace print_layout_table
