// The test sheet of the print-layout dialog: one given picture stretched,
// unturned, into all eight places of the sheet, with or without crop marks, so
// the user can check the layout values on real paper. It runs directly, without
// a wait dialog.
#pragma once

#include "imaging/PackedDib.h"
#include "platform/core/wintypes.h"

class CGvPrinter;

class CTestPrint {
public:
    CTestPrint();
    virtual ~CTestPrint();

    // Millimetres from the paper's edge. Without a picture only the crop marks
    // are printed. True when every page reached the printer; false when no
    // document could be started (no printer at all, or the device refused it)
    // or the card size has no area.
    bool Print(CGvPrinter* printer, double left, double top, double width, double height, double gapLeft,
               double gapTop, BYTE cropMarks, const PackedDib* picture);
};
