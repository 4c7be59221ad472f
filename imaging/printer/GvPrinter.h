// The imaging library's printer: keeps the print-dialog record (the default
// printer from the start, or the one the user chose last), opens the printer's
// device context for a document, and draws lines and packed bitmaps at places
// and sizes given in millimetres from the paper's edge. The device origin is the
// printable corner, so every millimetre position is shifted by the device's
// physical offsets.
#pragma once

#include <memory>
#include <vector>

#include "imaging/GvLibBase.h"
#include "imaging/PackedDib.h"
#include "platform/printer/Printer.h"

class CGvPrinter : public virtual CGvLibBase {
public:
    CGvPrinter();
    ~CGvPrinter() override;

    CGvPrinter(const CGvPrinter&) = delete;
    CGvPrinter& operator=(const CGvPrinter&) = delete;

    // Runs the print dialog with these flags; true when the user confirmed (the
    // chosen printer, settings and copy count then stay in the record).
    bool ShowPrintDialog(DWORD flags);

    // Opens the device context and starts a document; flip 1 prints across the
    // other orientation without changing the stored settings. Returns the copy
    // count the record holds, or 0 when no document could be started.
    int StartDoc(const char* docName, BYTE flip);
    // An opaque picture will be drawn over this millimetre rectangle of the
    // next page (DrawDib or DrawTurnedDib with the same rectangle): the device
    // need not whiten it first.
    void ReservePicture(double x, double y, double width, double height);
    int StartPage();
    int EndPage();
    // Ends the document, closes the device context and restores the cursor.
    void EndDoc();

    // Millimetres from the paper's edge; false unless a document is printing.
    bool DrawLine(double x1, double y1, double x2, double y2);
    // Stretches the whole picture into the rectangle.
    bool DrawDib(const PackedDib* dib, double x, double y, double width, double height);
    // The same for the picture turned clockwise by 90 or 270 degrees, as
    // DrawDib draws a turned copy of it, where the device can pick the pixels
    // straight from the picture; false, with nothing drawn, where it cannot.
    bool DrawTurnedDib(const PackedDib* dib, int angle, double x, double y, double width, double height);
    // Picture pixels of the last DrawDib to device pixels, in place.
    void MapRect(int* x, int* y, int* width, int* height) const;

    // The open device context (for printer text), or null.
    CPrinterDC* GetDC() const { return m_dc.get(); }
    const PRINTDLGA& GetPrintDialogRecord() const { return m_printDialog; }

protected:
    bool CreatePrinterDC(BYTE flip);
    bool CanDraw() const;
    // Maps the millimetre rectangle of a picture (turned a quarter or not) to
    // the device and keeps its origin and scale for MapRect; `device` receives
    // the corner and the size. False when nothing can be drawn.
    bool PlaceDib(const PackedDib* dib, bool quarterTurn, double x, double y, double width, double height,
                  RECT* device);

    PRINTDLGA m_printDialog;  // device mode, device names and copy count, kept between dialogs
    std::unique_ptr<CPrinterDC> m_dc;  // between StartDoc and EndDoc
    double m_horzRes { 0 };  // device pixels of the printable area
    double m_vertRes { 0 };
    double m_horzSize { 0 };  // printable area in millimetres
    double m_vertSize { 0 };
    double m_horzOffset { 0 };  // printable corner from the paper's edge, device pixels
    double m_vertOffset { 0 };
    double m_pixelsPerMMX { 0 };
    double m_pixelsPerMMY { 0 };
    double m_dibOriginX { 0 };  // device position of the last picture drawn
    double m_dibOriginY { 0 };
    double m_dibScaleX { 0 };  // device pixels per picture pixel of that picture
    double m_dibScaleY { 0 };
    std::vector<QRect> m_reserved;  // device rectangles of the next page's pictures
    bool m_cursorSaved { false };
    int m_savedCursor { 0 };  // the cursor shown before the document started
};
