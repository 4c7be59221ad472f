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
    return PrintPicture(*this, printer, x, y, width, height, angle);
}

BOOL CGvLayerCanvas::PrintPicture(const CGvDib& picture, CGvPrinter* printer, double x, double y, double width,
                                  double height, int angle)
{
    // Unturned, the picture itself goes to the page; a quarter turn is picked
    // from it straight into the page where the device can do that, and only
    // otherwise needs a turned copy.
    if (angle == 0)
        return printer->DrawDib(picture.GetBlock(), x, y, width, height) ? TRUE : FALSE;
    if (printer->DrawTurnedDib(picture.GetBlock(), angle, x, y, width, height))
        return TRUE;
    CGvDib24 copy;
    if (!picture.CopyTurned(copy, angle))
        return FALSE;
    return printer->DrawDib(copy.GetBlock(), x, y, width, height) ? TRUE : FALSE;
}

CGvDib* CGvLayerCanvas::SolePicture()
{
    // Composing copies an unmasked 24-bit layer over the whole canvas row by
    // row, and the texts are printed apart: with nothing else shown, the
    // canvas's picture would be that layer's picture, pixel for pixel.
    const PackedDib* own = GetBlock();
    if (!own)
        return nullptr;
    CGvDib* sole = nullptr;
    for (int i = 0; i < GV_LAYER_COUNT; ++i) {
        const GvLayer& layer = layers[i];
        if (layer.IsEmpty() || !layer.visible || layer.type == GV_LAYER_TEXT || layer.type == GV_LAYER_MASK)
            continue;
        if (sole || layer.type != GV_LAYER_DIB24 || !layer.dib24 || layer.x != 0 || layer.y != 0
            || layer.width != GetWidth() || layer.height != GetHeight())
            return nullptr;
        if (IsValidIndex(layer.maskIndex) && layers[layer.maskIndex].type == GV_LAYER_MASK && layers[layer.maskIndex].mask)
            return nullptr;
        sole = layer.dib24->GetDrawTarget();
    }
    const PackedDib* block = sole ? sole->GetBlock() : nullptr;
    if (!block || block->biBitCount != 24 || block->biCompression != BI_RGB || block->biClrUsed != 0
        || block->biWidth != own->biWidth || block->biHeight != own->biHeight)
        return nullptr;
    return sole;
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
    const BOOL ok = PrintBitmap(printer, x, y, width, height, angle);
    if (ok)
        PrintTexts(printer, angle, visible);
    ShowTextsAgain(visible);
    return ok;
}

BOOL CGvLayerCanvas::PrintWithoutComposing(CGvPrinter* printer, double x, double y, double width, double height,
                                           int angle)
{
    if (angle != 0 && angle != 90 && angle != 180 && angle != 270)
        return FALSE;
    if (!printer)
        return FALSE;
    CGvDib* sole = SolePicture();
    if (!sole)
        return Print(printer, x, y, width, height, angle);
    const BOOL ok = PrintPicture(*sole, printer, x, y, width, height, angle);
    if (ok) {
        BYTE visible[GV_LAYER_COUNT];
        for (int i = 0; i < GV_LAYER_COUNT; ++i)
            visible[i] = layers[i].visible;
        PrintTexts(printer, angle, visible);
    }
    // Whatever the picture holds now, the next partial redraw composes all of it.
    CGvSurface::AddDirty(CGvRect(0, 0, GetWidth(), GetHeight()));
    return ok;
}

void CGvLayerCanvas::PrintTexts(CGvPrinter* printer, int angle, const BYTE* visible)
{
    const int w = GetWidth(), h = GetHeight();
    for (int i = 0; i < GV_LAYER_COUNT; ++i) {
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
}

void CGvLayerCanvas::ShowTextsAgain(const BYTE* visible)
{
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
}

