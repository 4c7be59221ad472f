// Pieces every stage screen uses beyond those it shares with the print wizard
// (app/ScreenPieces.h): digit pictures and page counters, the red selection
// behind a thumbnail, and the paging of a list of thumbnail cells.
#pragma once

#include <array>
#include <span>
#include <string>

#include "app/ScreenPieces.h"

class CDC;

// Digits 0..9 and the separator (index 10) cut from a strip.
using DigitPictures = std::array<CDibImage, 11>;
void CutDigits(DigitPictures& digits, const CDibImage& strip, const DigitStrip& layout);
// "cc/pp" of a page counter at the five places of `x`.
void DrawPageDigits(CDC* dc, const DigitPictures& digits, int current, int count, const int* x, int y);

// The red rectangle (COLORREF 255) a selected cell shows behind its thumbnail.
void FillHighlight(CDC* dc, const RECT& rect);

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
