// Device contexts: one drawing interface over a window's backing store, a
// printer page or one of our own pixel buffers. Coordinates are device pixels;
// colours are COLORREF (0x00BBGGRR), as the drawing code hands them over.
#pragma once

#include <memory>

#include "platform/core/wintypes.h"

class QPainter;
class QPaintDevice;
class QImage;
class QRect;
class CWnd;

// Raster operations for lines and shapes.
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_COPYPEN = 13;

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;

// Raster operation of picture transfers.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr UINT DIB_RGB_COLORS = 0;

// Device capabilities.
constexpr int HORZSIZE = 4;    // millimetres
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;     // pixels
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;

struct DeviceCaps {
    int horzRes { 0 };     // printable width in pixels
    int vertRes { 0 };
    int horzSize { 0 };    // printable width in millimetres
    int vertSize { 0 };
    int physicalOffsetX { 0 };
    int physicalOffsetY { 0 };
    int physicalWidth { 0 };
    int physicalHeight { 0 };
    int logPixelsX { 96 };
    int logPixelsY { 96 };
    int bitsPixel { 24 };
    int planes { 1 };
};

class CDC {
public:
    // A context drawing with `painter` (not owned) on a device with these capabilities.
    CDC(QPainter* painter, const DeviceCaps& caps);
    // A context drawing on `image` (kept alive by the caller) until it is destroyed.
    explicit CDC(QImage* image);
    virtual ~CDC();

    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    QPainter* GetPainter() const { return m_painter; }

    int GetDeviceCaps(int index) const;
    const DeviceCaps& Caps() const { return m_caps; }
    void SetCaps(const DeviceCaps& caps) { m_caps = caps; }

    void FillSolidRect(const RECT& rect, COLORREF colour);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);

    int SetROP2(int mode);
    int GetROP2() const { return m_rop2; }
    // Selects a pen; width 0 means one pixel.
    void SetPen(int style, int width, COLORREF colour);
    // A solid fill for Rectangle and Ellipse, or none (hollow).
    void SetBrush(COLORREF colour);
    void SetNullBrush();

    POINT MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    // Right and bottom exclusive, as in GDI.
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Ellipse(int left, int top, int right, int bottom);
    COLORREF SetPixel(int x, int y, COLORREF colour);
    COLORREF GetPixel(int x, int y) const;

    // Draws a packed-bitmap picture (header, palette, rows). For the usual
    // bottom-up picture, (xSrc, ySrc) is the lower-left corner of the source
    // rectangle. Returns the number of scan lines drawn, 0 on a bad picture.
    int StretchDIBits(int xDst, int yDst, int cxDst, int cyDst, int xSrc, int ySrc, int cxSrc, int cySrc,
                      const void* bits, const BITMAPINFOHEADER* info, UINT usage, DWORD rop);
    int SetDIBitsToDevice(int xDst, int yDst, int cx, int cy, int xSrc, int ySrc,
                          const void* bits, const BITMAPINFOHEADER* info);
    // The whole 24-bit picture turned clockwise by 90 or 270 degrees, drawn as
    // StretchDIBits draws a bottom-up turned copy of it, without making the
    // copy. False, with nothing drawn, where the context cannot pick it that
    // way (the caller then turns a copy).
    bool StretchTurnedDIBits(int xDst, int yDst, int cxDst, int cyDst, const void* bits, const BITMAPINFOHEADER* info,
                             int angle);

    // Picture transfers tell the device what they cover (device pixels): the
    // rectangle a transfer wrote itself, and the one Qt is about to draw a
    // picture into. A printer page uses this to whiten late what only a
    // picture was going to cover.
    virtual void PixelsOverwritten(const QRect& device) { (void)device; }
    virtual void PrepareToDraw(const QRect& device) { (void)device; }

    // Intersects further drawing with a rectangle.
    void IntersectClipRect(const RECT& rect);

    // Finishes pending drawing (nothing to wait for here).
    static BOOL GdiFlush() { return TRUE; }

protected:
    void ApplyPenAndMode();

    QPainter* m_painter { nullptr };
    std::unique_ptr<QPainter> m_ownedPainter;
    QImage* m_image { nullptr };
    DeviceCaps m_caps;
    int m_rop2 { R2_COPYPEN };
    int m_penStyle { PS_SOLID };
    int m_penWidth { 0 };
    COLORREF m_penColour { 0 };
    bool m_hasBrush { true };
    COLORREF m_brushColour { 0xFFFFFF };
    POINT m_current { 0, 0 };
};

// Large stretched transfers of 24-bit pictures onto 32-bit raster pages are
// written by our own loop with the pixels Qt would pick; tests turn it off to
// compare with Qt's own transfer.
void SetStretchByProbesForTesting(bool enabled);

// Converts a packed-bitmap picture to a Qt image (RGB32), or a null image when the
// header is not a picture we can draw. `bits` may be null: the rows then follow
// the header and its palette.
QImage PackedDibToQImage(const BITMAPINFOHEADER* info, const void* bits = nullptr);
