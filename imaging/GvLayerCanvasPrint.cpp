// Printing of the layer canvas, apart from the rest so that only programs that
// print a canvas need the printer library: the composed bitmap goes to the
// page as a picture, plain texts go as printer text fitted to their mapped box.
#include <cstring>

#include "imaging/GvLayerCanvas.h"
#include "imaging/GvText.h"
#include "imaging/printer/GvPrinter.h"

// Printing --------------------------------------------------------------------

BOOL CGvLayerCanvas::PrintBitmap(CGvPrinter* printer, double x, double y, double width, double height, int angle)
{
    if (angle != 0 && angle != 90 && angle != 180 && angle != 270)
        return FALSE;
    if (!printer)
        return FALSE;
    Redraw(1);
    // Unturned, the canvas's own picture goes to the page; a quarter turn is
    // picked from it straight into the page where the device can do that, and
    // only otherwise needs a turned copy.
    if (angle == 0)
        return printer->DrawDib(GetBlock(), x, y, width, height) ? TRUE : FALSE;
    if (printer->DrawTurnedDib(GetBlock(), angle, x, y, width, height))
        return TRUE;
    CGvDib24 copy;
    if (!CopyTurned(copy, angle))
        return FALSE;
    return printer->DrawDib(copy.GetBlock(), x, y, width, height) ? TRUE : FALSE;
}

BOOL CGvLayerCanvas::Print(CGvPrinter* printer, double x, double y, double width, double height, int angle)
{
    if (angle != 0 && angle != 90 && angle != 180 && angle != 270)
        return FALSE;
    if (!printer)
        return FALSE;
    BYTE visible[GV_LAYER_COUNT];
    for (int i = 0; i < GV_LAYER_COUNT; ++i) {
        visible[i] = layers[i].visible;
        if (layers[i].type == GV_LAYER_TEXT)
            layers[i].visible = 0;
    }
    BOOL ok = PrintBitmap(printer, x, y, width, height, angle);
    const int w = GetWidth(), h = GetHeight();
    for (int i = 0; ok && i < GV_LAYER_COUNT; ++i) {
        const GvLayer& layer = layers[i];
        if (layer.type != GV_LAYER_TEXT || !visible[i] || !layer.text)
            continue;
        int ax, ay, bw, bh;
        switch (angle) {
        case 90: ax = h - layer.y, ay = layer.x, bw = layer.height, bh = layer.width; break;
        case 180: ax = w - layer.x, ay = h - layer.y, bw = layer.width, bh = layer.height; break;
        case 270: ax = layer.y, ay = w - layer.x, bw = layer.height, bh = layer.width; break;
        default: ax = layer.x, ay = layer.y, bw = layer.width, bh = layer.height; break;
        }
        printer->MapRect(&ax, &ay, &bw, &bh);
        // The box as the text reads: on a quarter turn the page's height is the
        // text's width.
        const bool quarter = angle == 90 || angle == 270;
        CGvTextStyle style;
        style.CopyFrom(layer.text->GetStyle());
        style.boxWidth = quarter ? bh : bw;
        style.boxHeight = quarter ? bw : bh;
        style.fit = 1;
        CGvText text;
        text.SetStyle(style);
        text.DrawOnDC(printer->GetDC(), ax, ay, angle);
    }
    // The picture was composed whole just before with the texts hidden; showing
    // them again needs only their own areas, which the partial redraw finds by
    // their visible bytes. The whole picture is still marked for the window to
    // show, and a partial redraw would take that mark as its area: it is set
    // aside meanwhile and put back with what the redraws add. The texts come
    // back one at a time, since a partial redraw composes the one rectangle
    // round all it finds, and two texts far apart span most of the card.
    CGvRect marked;
    CGvSurface::GetDirtyRect(marked);
    CGvRect none;
    none.SetEmpty();
    for (int i = 0; i < GV_LAYER_COUNT; ++i) {
        if (layers[i].visible == visible[i])
            continue;
        CGvSurface::SetDirtyRect(none);
        layers[i].visible = visible[i];
        Redraw(0);
        CGvRect redrawn;
        CGvSurface::GetDirtyRect(redrawn);
        marked.Union(redrawn);
    }
    CGvSurface::SetDirtyRect(marked);
    return ok;
}

