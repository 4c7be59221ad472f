// The question and error boxes: picture names, button layouts and strips.
// A question picture is the 400 x 280 face with up to four 100 x 26 button
// strips side by side below it (at y 281); an error picture is the face with
// its OK strip at (0, 280), 140 x 26.
#pragma once

#include <array>
#include <vector>

#include "app/layouts/PictureCut.h"

namespace message_layout {

constexpr RECT kFace = MakeRect(0, 0, 400, 280);
constexpr int kButtonY = 215;
constexpr int kFirstButtonId = 5120;  // value = id - 5120

constexpr RECT QuestionStrip(int k)
{
    return MakeRect(100 * k, 281, 100, 26);
}

struct LayoutButton {
    int id;
    int x;
};

struct ButtonLayout {
    int count;
    std::array<LayoutButton, 4> buttons;  // in creation order; the k-th uses strip k
};

// Layouts 1 to 6 (index 0 unused).
constexpr std::array<ButtonLayout, 7> kLayouts { {
    { 0, {} },
    { 1, { { { 5120, 175 } } } },
    { 2, { { { 5120, 97 }, { 5121, 253 } } } },
    { 2, { { { 5120, 97 }, { 5122, 253 } } } },
    { 3, { { { 5123, 59 }, { 5124, 175 }, { 5121, 291 } } } },
    { 3, { { { 5123, 59 }, { 5125, 175 }, { 5121, 291 } } } },
    { 4, { { { 5127, 49 }, { 5124, 133 }, { 5125, 217 }, { 5121, 301 } } } },
} };

struct Question {
    const char* picture;
    int layout;
};

constexpr int kQuestionCount = 22;
constexpr std::array<Question, kQuestionCount> kQuestions { {
    { "md1_01", 1 }, { "md1_02", 1 }, { "md1_03", 1 }, { "md2_13", 2 }, { "md2_01", 2 }, { "md2_02", 3 },
    { "md2_03", 2 }, { "md2_04", 2 }, { "md2_05", 2 }, { "md2_06", 2 }, { "md2_07", 2 }, { "md2_08", 2 },
    { "md2_09", 3 }, { "md2_10", 2 }, { "md2_11", 2 }, { "md2_12", 2 }, { "md3_01", 4 }, { "md3_02", 5 },
    { "md3_03", 5 }, { "md3_04", 5 }, { "md4_01", 6 }, { "md2_14", 2 },
} };

constexpr int kErrorCount = 30;
constexpr int kInsertCdError = 25;  // from the "Minimum" folder, shown without the disc
// The save folder fell back because the configured one is missing (28) or
// cannot be written (29): these two boxes also show the folder cards go to.
constexpr int kErrorSaveFolderMissing = 28;
constexpr int kErrorSaveFolderReadOnly = 29;
constexpr std::array<const char*, kErrorCount> kErrors { {
    "err_01", "err_02", "err_03", "err_04", "err_05", "err_06", "err_07", "err_08", "err_09", "err_10",
    "err_11", "err_12", "err_13", "err_14", "err_15", "err_16", "err_17", "err_18", "err_19", "err_20",
    "err_21", "err_22", "err_23", "err_24", "err_25", "err_26", "err_27", "err_27b", "err_28", "err_29",
} };

// Where a box with a detail draws it (the folder), and where its picture's
// message stands instead of the usual text area.
constexpr RECT kErrorDetail = MakeRect(24, 154, 352, 52);
constexpr RECT kErrorTextWithDetail = MakeRect(24, 40, 352, 108);

constexpr bool ErrorHasDetail(int number)
{
    return number == kErrorSaveFolderMissing || number == kErrorSaveFolderReadOnly;
}

constexpr int kErrorButtonId = 5120;
constexpr POINT kErrorButtonAt { 165, 215 };
constexpr RECT kErrorStrip = MakeRect(0, 280, 140, 26);

constexpr DataFolder ErrorFolder(int number)
{
    return number == kInsertCdError ? DataFolder::Minimum : DataFolder::Message;
}

// Every rectangle cut from the question and error pictures.
inline std::vector<PictureCut> Cuts()
{
    std::vector<PictureCut> cuts;
    for (const Question& q : kQuestions) {
        cuts.push_back({ DataFolder::Message, q.picture, kFace });
        for (int k = 0; k < kLayouts[q.layout].count; ++k)
            cuts.push_back({ DataFolder::Message, q.picture, QuestionStrip(k) });
    }
    for (int n = 0; n < kErrorCount; ++n) {
        cuts.push_back({ ErrorFolder(n), kErrors[n], kFace });
        cuts.push_back({ ErrorFolder(n), kErrors[n], kErrorStrip });
    }
    return cuts;
}

}  // namespace message_layout
