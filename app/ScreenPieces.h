// Pieces the stage screens and the print wizard both build from: pictures of
// the screen folder and rectangles cut out of them, picture buttons made from a
// layout table, two-digit numbers drawn from digit pictures, and thumbnails
// taken over from the imaging library.
#pragma once

#include <span>
#include <string>

#include "app/DibImage.h"
#include "app/PictureButton.h"
#include "app/layouts/ScreenButton.h"
#include "imaging/PackedDib.h"

class CDC;

// The path of a picture of the screen folder.
std::string ScreenPicturePath(const char* name);
// The whole picture of the screen folder (asking for the disc while it cannot be
// opened); true when it gave a 24-bit picture.
bool LoadScreenPicture(CDibImage& picture, const char* name);
// `rect` of `source` as a picture of the rectangle's size (black where the source ends).
void CutPicture(CDibImage& picture, const CDibImage& source, const RECT& rect);

// Button i of the table cut from `strip` into buttons[i], each with value 0.
void CreateButtons(CWnd* owner, std::span<const ScreenButton> table, std::span<CPictureButton> buttons,
                   const CDibImage& strip);
// The button of `buttons` with this id, or null.
CPictureButton* FindButton(std::span<CPictureButton> buttons, int id);

// `value` in two digit places at (x[0], y) and (x[1], y): its last two digits, so
// a larger number never reaches for a picture outside the ten digits.
void DrawTwoDigits(CDC* dc, std::span<const CDibImage> digits, int value, const int* x, int y);

// Takes a picture block of the imaging library (null allowed) into `picture`
// as 24 bits and frees the block. False, the picture empty, without one.
bool TakeLibraryPicture(CDibImage& picture, PackedDib* block);
