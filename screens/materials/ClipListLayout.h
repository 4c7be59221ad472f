// The two dialogs that list the user's clips in ten 84 x 84 cells: the clip
// picker ("uc_s2") and the user materials manager ("uc_m", which adds the
// phrase list), and the phrase dialog ("new_text"). The cells lie at the same
// places in both lists, their backgrounds cut from the dialog's own picture.
#pragma once

#include <array>
#include <vector>

#include "app/layouts/ButtonTable.h"

namespace clip_list_layout {

constexpr int kCellCount = 10;
constexpr int kCellsPerRow = 5;
constexpr int kCellSize = 84;
constexpr POINT kThumbnailAt { 2, 2 };

constexpr int kNewClipId = 1280;
constexpr int kDeleteClipId = 1281;
constexpr int kEditClipId = 1282;

// Cell i = 5r + c.
constexpr RECT CellRect(int i)
{
    return MakeRect(40 + 94 * (i % kCellsPerRow), 139 + 94 * (i / kCellsPerRow), kCellSize, kCellSize);
}

inline void AppendCellCuts(std::vector<PictureCut>& cuts, const char* picture)
{
    for (int i = 0; i < kCellCount; ++i)
        cuts.push_back({ DataFolder::Screen, picture, CellRect(i) });
}

}  // namespace clip_list_layout

namespace clip_picker_layout {

constexpr const char* kPicture = "uc_s2";
constexpr RECT kFace = MakeRect(0, 0, 540, 380);

constexpr int kOkId = 1283;
constexpr int kCancelId = 1284;

constexpr std::array<ButtonSpec, 5> kButtons { {
    { clip_list_layout::kNewClipId, BTN_FLAG_STANDARD, { 41, 91 }, MakeRect(0, 381, 52, 26), "New" },
    { clip_list_layout::kEditClipId, BTN_FLAG_STANDARD, { 191, 91 }, MakeRect(53, 381, 52, 26), "Edit" },
    { clip_list_layout::kDeleteClipId, BTN_FLAG_STANDARD, { 362, 94 }, MakeRect(106, 381, 80, 20), "Delete" },
    { kOkId, BTN_FLAG_STANDARD, { 42, 327 }, MakeRect(187, 381, 112, 30), "Use this clip" },
    { kCancelId, BTN_FLAG_STANDARD, { 318, 345 }, MakeRect(300, 381, 80, 20), "Cancel" },
} };

inline std::vector<PictureCut> Cuts()
{
    std::vector<PictureCut> cuts = CutsOf(DataFolder::Screen, kPicture, kFace, kButtons);
    clip_list_layout::AppendCellCuts(cuts, kPicture);
    return cuts;
}

}  // namespace clip_picker_layout

namespace clip_manager_layout {

constexpr const char* kPicture = "uc_m";
constexpr RECT kFace = MakeRect(0, 0, 540, 560);

constexpr int kNewPhraseId = 1283;
constexpr int kEditPhraseId = 1284;
constexpr int kDeletePhraseId = 1285;
constexpr int kCloseId = 1380;

// Both edit buttons share one strip.
constexpr std::array<ButtonSpec, 7> kButtons { {
    { clip_list_layout::kNewClipId, BTN_FLAG_STANDARD, { 41, 91 }, MakeRect(0, 561, 52, 26), "New" },
    { clip_list_layout::kEditClipId, BTN_FLAG_STANDARD, { 191, 91 }, MakeRect(53, 561, 52, 26), "Edit" },
    { clip_list_layout::kDeleteClipId, BTN_FLAG_STANDARD, { 362, 94 }, MakeRect(106, 561, 80, 20), "Delete" },
    { kNewPhraseId, BTN_FLAG_STANDARD, { 41, 386 }, MakeRect(187, 561, 52, 26), "New" },
    { kEditPhraseId, BTN_FLAG_STANDARD, { 191, 386 }, MakeRect(53, 561, 52, 26), "Edit" },
    { kDeletePhraseId, BTN_FLAG_STANDARD, { 362, 389 }, MakeRect(293, 561, 80, 20), "Delete" },
    { kCloseId, BTN_FLAG_STANDARD, { 362, 530 }, MakeRect(374, 561, 80, 20), "Close" },
} };

constexpr RECT kPhraseList { 41, 434, 500, 507 };
constexpr int kPhraseListId = 1;
constexpr int kPhraseItemHeight = 18;

inline std::vector<PictureCut> Cuts()
{
    std::vector<PictureCut> cuts = CutsOf(DataFolder::Screen, kPicture, kFace, kButtons);
    clip_list_layout::AppendCellCuts(cuts, kPicture);
    return cuts;
}

}  // namespace clip_manager_layout

namespace phrase_dialog_layout {

constexpr const char* kPicture = "new_text";
constexpr RECT kFace = MakeRect(0, 0, 566, 91);

constexpr int kOkId = 1281;
constexpr int kCancelId = 1282;

constexpr std::array<ButtonSpec, 2> kButtons { {
    { kOkId, BTN_FLAG_STANDARD, { 261, 55 }, MakeRect(0, 92, 72, 21), "OK" },
    { kCancelId, BTN_FLAG_STANDARD, { 401, 55 }, MakeRect(73, 92, 72, 21), "Cancel" },
} };

constexpr RECT kEdit { 22, 17, 544, 41 };
constexpr int kEditId = 40000;
constexpr int kMaxCharacters = 1023;  // longer texts are refused with a message

inline std::vector<PictureCut> Cuts() { return CutsOf(DataFolder::Screen, kPicture, kFace, kButtons); }

}  // namespace phrase_dialog_layout
