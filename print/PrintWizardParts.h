// What the print wizard's screen, panels and cells share: the boxes they show,
// and the pieces they build from as the stage screens do (app/ScreenPieces.h).
#pragma once

#include <span>

#include "app/ScreenPieces.h"
#include "app/layouts/ButtonTable.h"

class CDC;

namespace print_wizard {

// The boxes the wizard shows.
constexpr int kQuestionPrint = 3;
constexpr int kQuestionClearSheet = 8;
constexpr int kErrorNotValid = 8;
constexpr int kErrorFileNotFound = 11;
constexpr int kErrorPrinter = 16;
constexpr int kErrorCardPicture = 21;

// Pictures, buttons, digits and thumbnails as the stage screens make them.
using ::CreateButtons;
using ::CutPicture;
using ::DrawTwoDigits;
using ::FindButton;
using ::TakeLibraryPicture;

}  // namespace print_wizard
