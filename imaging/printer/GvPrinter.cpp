/*
 * Prints lines and pictures whose positions are given in millimetres from the edge of the sheet.
 * StartDoc opens a device context and CreatePrinterDC derives the pixels per millimetre and the
 * unprintable margins, with which the drawing calls convert their arguments. Pictures for a page
 * are announced with ReservePicture before StartPage, which passes the list on and empties it.
 * PlaceDib also keeps the origin and scale of the last picture, which MapRect uses. EndDoc
 * releases the context and gives back the cursor that StartDoc replaced.
 */
#include "imaging/printer/GvPrinter.h"

#include <QCursor>
#include <QGuiApplication>

#include "platform/window/Wnd.h"

namespace {

CursorShape ShownCursor()
{
    // The override cursor belongs to QGuiApplication, so a program without one is answered with
    // the arrow before it is asked for.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return CursorShape::Arrow;
    const QCursor* cursor = QGuiApplication::overrideCursor();
    if (!cursor)
        return CursorShape::Arrow;
    switch (cursor->shape()) {
    case Qt::WaitCursor: return CursorShape::Wait;
    case Qt::CrossCursor: return CursorShape::Cross;
    case Qt::PointingHandCursor: return CursorShape::Hand;
    case Qt::SizeAllCursor: return CursorShape::SizeAll;
    case Qt::BlankCursor: return CursorShape::Blank;
    default: return CursorShape::Arrow;
    }
}

}  // namespace

CGvPrinter::CGvPrinter()
{
    m_printDialog.lStructSize = 66;
    // PD_RETURNDEFAULT fetches the default printer's settings without showing a dialog. The result
    // is not tested here; CreatePrinterDC checks for missing settings.
    m_printDialog.Flags = PD_RETURNDEFAULT;
    m_printDialog.nCopies = 1;
    PrintDlgA(&m_printDialog);
}

CGvPrinter::~CGvPrinter()
{
    m_dc.reset();  // ends a document still open
    if (m_cursorSaved)
        SetCursorShape(static_cast<CursorShape>(m_savedCursor));
}

bool CGvPrinter::ShowPrintDialog(DWORD flags)
{
    // Replaces PD_RETURNDEFAULT from the constructor, which would keep the dialog from appearing.
    m_printDialog.Flags = flags;
    return PrintDlgA(&m_printDialog) != FALSE;
}

bool CGvPrinter::CreatePrinterDC(BYTE flip)
{
    DEVMODEA* mode = m_printDialog.hDevMode.get();
    const DEVNAMES* names = m_printDialog.hDevNames.get();
    if (!mode || !names)
        return false;  // no printer installed

    // The mode belongs to the stored dialog settings, so a flip is made for this one context and
    // taken back afterwards; otherwise every second flipped document would come out unflipped.
    const DWORD savedFields = mode->dmFields;
    const short savedOrientation = mode->dmOrientation;
    if (flip == 1) {
        if (mode->dmFields & DM_ORIENTATION) {
            mode->dmOrientation = mode->dmOrientation == DMORIENT_PORTRAIT ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        } else {
            // Without a stated orientation the sheet counts as portrait, so the flip gives
            // landscape. The field bit must be set for the value to be heeded.
            mode->dmOrientation = DMORIENT_LANDSCAPE;
            mode->dmFields |= DM_ORIENTATION;
        }
    }
    m_dc = CreateDCA(names, mode);
    // The stored settings stay as the user chose them.
    mode->dmFields = savedFields;
    mode->dmOrientation = savedOrientation;
    if (!m_dc)
        return false;

    m_horzRes = m_dc->GetDeviceCaps(HORZRES);
    m_vertRes = m_dc->GetDeviceCaps(VERTRES);
    // The exact printable size: whole millimetres would scale the sheet by up to half a per cent.
    m_horzSize = m_dc->PrintableWidthMM();
    m_vertSize = m_dc->PrintableHeightMM();
    m_horzOffset = m_dc->GetDeviceCaps(PHYSICALOFFSETX);
    m_vertOffset = m_dc->GetDeviceCaps(PHYSICALOFFSETY);
    // Tested before the divisions below, which need sizes above zero.
    if (m_horzRes <= 0 || m_vertRes <= 0 || m_horzSize <= 0 || m_vertSize <= 0) {
        m_dc.reset();  // a device without a printable area cannot place anything
        m_pixelsPerMMX = m_pixelsPerMMY = 0;
        return false;
    }
    // For example, 4800 pixels over 203.2 mm give about 23.62 pixels per millimetre.
    m_pixelsPerMMX = m_horzRes / m_horzSize;
    m_pixelsPerMMY = m_vertRes / m_vertSize;
    return true;
}

int CGvPrinter::StartDoc(const char* docName, BYTE flip)
{
    if (m_dc)
        EndDoc();  // a document left open is finished before the next one
    // Saved once until it is given back, so that the wait cursor set below is not taken for the
    // earlier one.
    if (!m_cursorSaved) {
        m_savedCursor = static_cast<int>(ShownCursor());
        m_cursorSaved = true;
    }
    SetCursorShape(CursorShape::Wait);

    if (!CreatePrinterDC(flip)) {
        // Nothing for EndDoc to close: give the cursor back now.
        SetCursorShape(static_cast<CursorShape>(m_savedCursor));
        m_cursorSaved = false;
        return 0;
    }
    // The wait cursor stays as well, so EndDoc must be called even after this 0.
    if (m_dc->StartDoc(docName ? docName : "") <= 0)
        return 0;  // the context stays open until EndDoc
    return m_printDialog.nCopies;
}

// Uses the same sums and the same truncation as PlaceDib, so the reserved rectangle matches the
// one drawn later. Without a started document nothing is reserved.
void CGvPrinter::ReservePicture(double x, double y, double width, double height)
{
    if (!CanDraw())
        return;
    // Where PlaceDib puts a picture of that rectangle.
    m_reserved.emplace_back(static_cast<int>(x * m_pixelsPerMMX - m_horzOffset),
                            static_cast<int>(y * m_pixelsPerMMY - m_vertOffset),
                            static_cast<int>(width * m_pixelsPerMMX), static_cast<int>(height * m_pixelsPerMMY));
}

int CGvPrinter::StartPage()
{
    const int result = m_dc ? m_dc->StartPage(m_reserved) : 0;
    // Emptied even when no page was started, so that reservations do not carry over to a later
    // page.
    m_reserved.clear();
    return result;
}

int CGvPrinter::EndPage()
{
    return m_dc ? m_dc->EndPage() : 0;
}

void CGvPrinter::EndDoc()
{
    m_reserved.clear();
    if (m_dc) {
        m_dc->EndDoc();
        m_dc.reset();
    }
    if (m_cursorSaved) {
        SetCursorShape(static_cast<CursorShape>(m_savedCursor));
        m_cursorSaved = false;
    }
}

bool CGvPrinter::CanDraw() const
{
    // A context whose document did not start has no page to draw on.
    return m_dc && m_dc->IsDocStarted();
}

bool CGvPrinter::DrawLine(double x1, double y1, double x2, double y2)
{
    if (!CanDraw())
        return false;
    // Device coordinates begin at the printable area, not at the paper's edge, so the margin is
    // subtracted: at 23.62 pixels per millimetre and a margin of 100, 10 mm becomes 136.
    m_dc->MoveTo(static_cast<int>(x1 * m_pixelsPerMMX - m_horzOffset), static_cast<int>(y1 * m_pixelsPerMMY - m_vertOffset));
    return m_dc->LineTo(static_cast<int>(x2 * m_pixelsPerMMX - m_horzOffset),
                        static_cast<int>(y2 * m_pixelsPerMMY - m_vertOffset))
        != FALSE;
}

bool CGvPrinter::PlaceDib(const PackedDib* dib, bool quarterTurn, double x, double y, double width, double height,
                          RECT* device)
{
    if (!CanDraw())
        return false;
    if (!dib || ValidatePackedDibHeader(dib) != PackedDibCheck::Ok)
        return false;
    const int dibHeight = dib->biHeight < 0 ? -dib->biHeight : dib->biHeight;
    // A quarter turn swaps the sides: a picture of 300 by 200 pixels fills its rectangle as 200 by
    // 300.
    const int pictureWidth = quarterTurn ? dibHeight : dib->biWidth;
    const int pictureHeight = quarterTurn ? dib->biWidth : dibHeight;

    // Reached only after all tests, so a refused picture leaves the mapping of the one before it
    // for MapRect.
    m_dibOriginX = x * m_pixelsPerMMX - m_horzOffset;
    m_dibOriginY = y * m_pixelsPerMMY - m_vertOffset;
    const double deviceWidth = width * m_pixelsPerMMX;
    const double deviceHeight = height * m_pixelsPerMMY;
    m_dibScaleX = deviceWidth / pictureWidth;
    m_dibScaleY = deviceHeight / pictureHeight;
    device->left = static_cast<int>(m_dibOriginX);
    device->top = static_cast<int>(m_dibOriginY);
    device->right = static_cast<int>(deviceWidth);  // the size
    device->bottom = static_cast<int>(deviceHeight);
    return true;
}

bool CGvPrinter::DrawDib(const PackedDib* dib, double x, double y, double width, double height)
{
    RECT to;
    if (!PlaceDib(dib, false, x, y, width, height, &to))
        return false;
    const int pictureHeight = dib->biHeight < 0 ? -dib->biHeight : dib->biHeight;
    // The context stretches by picking source pixels (colour on colour), never by blending.
    return m_dc->StretchDIBits(to.left, to.top, to.right, to.bottom, 0, 0, dib->biWidth, pictureHeight,
                               PackedDibBits(dib), dib, DIB_RGB_COLORS, SRCCOPY)
        != 0;
}

bool CGvPrinter::DrawTurnedDib(const PackedDib* dib, int angle, double x, double y, double width, double height)
{
    RECT to;
    // The angle is tested first, so a wrong one does not disturb the stored mapping.
    if ((angle != 90 && angle != 270) || !PlaceDib(dib, true, x, y, width, height, &to))
        return false;
    return m_dc->StretchTurnedDIBits(to.left, to.top, to.right, to.bottom, PackedDibBits(dib), dib, angle);
}

// Converts picture pixels, counted after any turn, to device pixels of the last placed picture.
// Positions get scale and origin, sizes the scale alone: with a scale of 5.9 and an origin of 136,
// x = 100 becomes 726 and a width of 100 becomes 590. Null arguments are skipped.
void CGvPrinter::MapRect(int* x, int* y, int* width, int* height) const
{
    if (x)
        *x = static_cast<int>(*x * m_dibScaleX + m_dibOriginX);
    if (y)
        *y = static_cast<int>(*y * m_dibScaleY + m_dibOriginY);
    if (width)
        *width = static_cast<int>(*width * m_dibScaleX);
    if (height)
        *height = static_cast<int>(*height * m_dibScaleY);
}
