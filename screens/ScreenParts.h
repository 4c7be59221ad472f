// Pieces every stage screen uses: its buttons cut from a strip by a layout
// table, digit pictures, the red selection behind a thumbnail, thumbnails
// taken from the imaging library, and the paging of a list of thumbnail cells.
#pragma once

#include <array>
#include <span>
#include <string>

#include "app/DibImage.h"
#include "app/PictureButton.h"
#include "screens/layouts/ScreenButton.h"

class CDC;

// The whole picture of the screen folder (asking for the disc while it cannot be opened).
bool LoadScreenPicture(CDibImage& picture, const char* name);
std::string ScreenPicturePath(const char* name);

// Button i of the table cut from `strip` into buttons[i], each with value 0.
void CreateButtons(CWnd* owner, std::span<const ScreenButton> table, std::span<CPictureButton> buttons,
                   const CDibImage& strip);
// The button of `buttons` with this id, or null.
CPictureButton* FindButton(std::span<CPictureButton> buttons, int id);

// Digits 0..9 and the separator (index 10) cut from a strip.
using DigitPictures = std::array<CDibImage, 11>;
void CutDigits(DigitPictures& digits, const CDibImage& strip, const DigitStrip& layout);
// `value` as two digits (tens and units of its last two places) at (x[0], y), (x[1], y).
void DrawTwoDigits(CDC* dc, const DigitPictures& digits, int value, const int* x, int y);
// "cc/pp" of a page counter at the five places of `x`.
void DrawPageDigits(CDC* dc, const DigitPictures& digits, int current, int count, const int* x, int y);

// The red rectangle (COLORREF 255) a selected cell shows behind its thumbnail.
void FillHighlight(CDC* dc, const RECT& rect);

// Takes a picture block of the imaging library (null allowed) into `picture`
// as 24 bits and frees the block. False, the picture empty, without one.
bool TakeLibraryPicture(CDibImage& picture, BITMAPINFOHEADER* block);

// A list of thumbnail cells shown `perPage` at a time: the catalogue index in
// the first cell, the selected cell, and the turns that wrap from the last
// page to the first and back. Every operation leaves an empty list alone.
struct PagedSelection {
    int perPage { 1 };
    int count { 0 };
    int first { 0 };  // a multiple of perPage
    int cell { 0 };   // 0..perPage-1

    bool IsEmpty() const { return count <= 0; }
    int Selected() const { return first + cell; }
    int PageCount() const { return count / perPage + (count % perPage ? 1 : 0); }
    int CurrentPage() const { return first / perPage + 1; }
    bool HoldsIndex(int index) const { return index >= 0 && index < count; }

    // A new count; the first page with cell 0 selected.
    void OpenOnFirst(int newCount);
    // A new count; the last page with the last entry selected.
    void OpenOnLast(int newCount);
    // One page back or on, wrapping; a selection past the end moves to the
    // last filled cell of the page.
    void Previous();
    void Next();
    // After entries went away: a selection past the end moves to the last
    // entry, on the page that holds it.
    void KeepAfterRemoval(int newCount);

private:
    void SelectionOntoPage();
};
