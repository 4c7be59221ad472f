// Small pieces the print wizard's screen, panels and cells share: their
// pictures from the screen folder, rectangles cut out of them, buttons made
// from a layout table, and thumbnails taken over from the imaging library.
#pragma once

#include <span>

#include "app/DibImage.h"
#include "app/PictureButton.h"
#include "screens/layouts/ButtonTable.h"

class CDC;

namespace print_wizard {

// The boxes the wizard shows.
constexpr int kQuestionPrint = 3;
constexpr int kQuestionClearSheet = 8;
constexpr int kErrorNotValid = 8;
constexpr int kErrorFileNotFound = 11;
constexpr int kErrorPrinter = 16;
constexpr int kErrorCardPicture = 21;

// The whole picture of the screen folder; true when it gave a 24-bit picture.
bool LoadPicture(CDibImage& picture, const char* name);
// `rect` of `source` as a picture of the rectangle's size (black where the source ends).
void CutPicture(CDibImage& picture, const CDibImage& source, const RECT& rect);
// A picture block of the imaging library (null allowed) as a 24-bit picture;
// the block is freed. False, the picture empty, when there was none.
bool TakeLibraryPicture(CDibImage& picture, PackedDib* block);

// Button i of the table cut from `strip` into buttons[i], each with value 0.
void CreateButtons(CWnd* owner, std::span<const ButtonSpec> table, std::span<CPictureButton> buttons,
                   const CDibImage& strip);
CPictureButton* FindButton(std::span<CPictureButton> buttons, int id);

// `value` in two digit places (its last two digits, so a larger number never
// reaches for a picture outside the eleven), at x[0] and x[1].
void DrawTwoDigits(CDC* dc, std::span<const CDibImage> digits, int value, const int* x, int y);

}  // namespace print_wizard
