// The print sheet shared by every print job: eight card places in two columns
// of four, laid out in millimetres from the paper's edge by the six layout
// values of the settings, crop marks beside each place, and the document that
// prints one such page per copy the printer reports.
//
// Header-only, so that the card document (which prints the card being edited)
// uses the same sheet without depending on the print library. What a job puts
// into a place is its own business; the sheet only says where and reports
// whether the whole document reached the printer.
#pragma once

#include <algorithm>
#include <functional>

#include "imaging/printer/GvPrinter.h"

constexpr char kPrintDocumentName[] = "VELIN Print Pathmaker";
constexpr int kSheetColumns = 2;
constexpr int kSheetRows = 4;
constexpr int kSheetPlaces = kSheetColumns * kSheetRows;

// The card is printed from a picture this many times its own size at most: a
// hand-edited scale beyond it would ask for a canvas of gigabytes, and the
// printer cannot show more detail anyway.
constexpr int kMaxPrintScale = 8;

// The enlargement a print scale setting asks for: 1 for 1 or less.
constexpr int SheetPrintScale(int printScale)
{
    return printScale <= 1 ? 1 : (printScale > kMaxPrintScale ? kMaxPrintScale : printScale);
}

// Places are numbered column by column: 0-3 the left column from the top, 4-7 the right one.
constexpr int SheetPlace(int column, int row) { return column * kSheetRows + row; }

struct PrintSheetLayout {
    double left { 0 };     // margin to the left column
    double top { 0 };      // margin to the top row
    double width { 0 };    // one card
    double height { 0 };
    double gapLeft { 0 };  // between the two columns
    double gapTop { 0 };   // between the rows

    // A card without area cannot be placed: printing it would report success for a blank page.
    bool IsPrintable() const { return width > 0 && height > 0; }
    double PlaceX(int column) const { return left + column * (width + gapLeft); }
    double PlaceY(int row) const { return top + row * (height + gapTop); }

    // Crop marks: their length outside the vertical edges (horizontal marks) and
    // the horizontal edges (vertical marks), half the gap but at most 2 mm, so
    // that marks of neighbouring places never cross; and how far in from the
    // corners they sit.
    double HorizontalMarkLength() const { return std::min(gapLeft / 2, 2.0); }
    double VerticalMarkLength() const { return std::min(gapTop / 2, 2.0); }
    double MarkInsetX() const { return width / 31.61666667; }
    double MarkInsetY() const { return height / 18.93333333; }
};

// The eight marks of the place whose corner is (x, y); none on an axis whose gap is 0.
inline void DrawSheetCropMarks(CGvPrinter* printer, const PrintSheetLayout& layout, double x, double y)
{
    const double w = layout.width, h = layout.height;
    const double a = layout.HorizontalMarkLength();
    const double b = layout.VerticalMarkLength();
    const double hx = layout.MarkInsetX();
    const double vy = layout.MarkInsetY();
    if (a > 0) {
        printer->DrawLine(x - a, y + vy, x, y + vy);
        printer->DrawLine(x + w, y + vy, x + w + a, y + vy);
        printer->DrawLine(x - a, y + h - vy, x, y + h - vy);
        printer->DrawLine(x + w, y + h - vy, x + w + a, y + h - vy);
    }
    if (b > 0) {
        printer->DrawLine(x + hx, y - b, x + hx, y);
        printer->DrawLine(x + w - hx, y - b, x + w - hx, y);
        printer->DrawLine(x + hx, y + h, x + hx, y + h + b);
        printer->DrawLine(x + w - hx, y + h, x + w - hx, y + h + b);
    }
}

// What a job does at one place (column, row, place number, corner in millimetres).
// A false result stops the document: a place that could not be drawn is a sheet
// that was not printed.
using SheetPlaceProc = std::function<bool(int column, int row, int place, double x, double y)>;
// After a place is done, its crop marks included (for the progress).
using SheetAfterPlaceProc = std::function<void(int place)>;
// Before each page starts: which page (one per copy, from 0) of how many; the
// job may reserve its pictures' places on the printer then.
using SheetBeforePageProc = std::function<void(int page, int pages)>;

// Prints the document: one page per copy, each with every place in place order,
// each place drawn by `drawPlace` and then given its crop marks when `cropMarks`
// is 1. True when the document started and every page was drawn and sent; false
// when no document could be started (no printer, a refused document, no copies)
// or a page or place failed, in which case the document is ended at once.
inline bool PrintSheetDocument(CGvPrinter* printer, const PrintSheetLayout& layout, BYTE cropMarks,
                               const SheetPlaceProc& drawPlace, const SheetAfterPlaceProc& afterPlace = {},
                               const SheetBeforePageProc& beforePage = {})
{
    if (!printer || !layout.IsPrintable())
        return false;
    const int copies = printer->StartDoc(kPrintDocumentName, 0);
    if (copies <= 0) {
        printer->EndDoc();  // a context whose document was refused stays open until then
        return false;
    }
    for (int copy = 0; copy < copies; ++copy) {
        if (beforePage)
            beforePage(copy, copies);
        if (printer->StartPage() <= 0) {
            printer->EndDoc();
            return false;
        }
        for (int column = 0; column < kSheetColumns; ++column) {
            for (int row = 0; row < kSheetRows; ++row) {
                const int place = SheetPlace(column, row);
                const double x = layout.PlaceX(column);
                const double y = layout.PlaceY(row);
                if (drawPlace && !drawPlace(column, row, place, x, y)) {
                    printer->EndPage();
                    printer->EndDoc();
                    return false;
                }
                if (cropMarks == 1)
                    DrawSheetCropMarks(printer, layout, x, y);
                if (afterPlace)
                    afterPlace(place);
            }
        }
        if (printer->EndPage() <= 0) {
            printer->EndDoc();
            return false;
        }
    }
    printer->EndDoc();
    return true;
}
