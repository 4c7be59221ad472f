#include "print/TestPrint.h"

#include "print/PrintSheet.h"

CTestPrint::CTestPrint() = default;
CTestPrint::~CTestPrint() = default;

bool CTestPrint::Print(CGvPrinter* printer, double left, double top, double width, double height, double gapLeft,
                       double gapTop, BYTE cropMarks, const PackedDib* picture)
{
    const PrintSheetLayout layout { left, top, width, height, gapLeft, gapTop };
    return PrintSheetDocument(printer, layout, cropMarks, [&](int, int, int, double x, double y) {
        // The same picture every time: a picture the printer refuses fails the first place.
        return !picture || printer->DrawDib(picture, x, y, width, height);
    });
}
