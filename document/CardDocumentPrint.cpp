// Printing the card being edited in all eight places of the sheet. The card is
// prepared as saving prepares its print composite (full-resolution photos with
// their crops and effects, the print scale, effect texts a pixel larger so
// their edges are not cut) and afterwards put back exactly as it was: the same
// layer rectangles, the same screen copies, and the modified flag untouched,
// since printing is not an edit.
#include "app/Messages.h"
#include "document/CardDocument.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/GvLayerWindow.h"
#include "platform/window/Wnd.h"
#include "print/PrintSheet.h"

namespace {

void SendPercent(CWnd* window, int percent)
{
    if (window)
        window->SendMessage(WM_WAIT_PROGRESS, static_cast<WPARAM>(percent), 0);
}

struct LayerBox {
    int x, y, width, height;
};

}  // namespace

bool CCardDocument::PrintCard(CGvPrinter* printer, double left, double top, double width, double height,
                              double gapLeft, double gapTop, int printScale, BYTE cropMarks, CWnd* progress)
{
    if (!m_layerWindow || !printer)
        return false;
    CGvLayerCanvas& canvas = m_layerWindow->canvas;
    const BYTE wasModified = canvas.modified;
    const int scale = SheetPrintScale(printScale);

    // The rectangles as the user left them: enlarging and shrinking again, and
    // the effect texts' extra pixel, must not move or grow anything.
    LayerBox boxes[GV_LAYER_COUNT];
    for (int i = 0; i < GV_LAYER_COUNT; ++i)
        boxes[i] = { canvas.layers[i].x, canvas.layers[i].y, canvas.layers[i].width, canvas.layers[i].height };

    ExchangeInPrintPhotos();
    bool enlarged = false;
    if (scale > 1) {
        enlarged = canvas.Resize(scale * m_canvasWidth, scale * m_canvasHeight) != FALSE;
        if (!enlarged)
            canvas.Resize(m_canvasWidth, m_canvasHeight);  // what memory cannot hold prints at the card's size
    }
    for (int row : { CARD_ROW_EFFECTTEXT1, CARD_ROW_EFFECTTEXT2 }) {
        const GvLayer& layer = canvas.layers[row];
        if (layer.type == GV_LAYER_EFFECTTEXT && layer.effectText)
            canvas.MoveResizeLayer(row, layer.x, layer.y, layer.width + 1, layer.height + 1, 0);
    }

    SendPercent(progress, 10);
    const int angle = m_landscape ? 0 : 270;
    const PrintSheetLayout layout { left, top, width, height, gapLeft, gapTop };
    const bool printed = PrintSheetDocument(
        printer, layout, cropMarks,
        [&](int, int, int, double x, double y) { return canvas.Print(printer, x, y, width, height, angle) != FALSE; },
        [&](int place) { SendPercent(progress, 20 + 10 * place); });

    ExchangeBackPrintPhotos();
    if (enlarged)
        canvas.Resize(m_canvasWidth, m_canvasHeight);
    // A row whose rectangle did not come back whole (the effect texts, or a
    // rounding of the enlargement) is laid out in it again on its own: its
    // children have their own boxes to go back to.
    for (int i = 0; i < GV_LAYER_COUNT; ++i) {
        const LayerBox& box = boxes[i];
        const GvLayer& layer = canvas.layers[i];
        if (layer.IsEmpty()
            || (layer.x == box.x && layer.y == box.y && layer.width == box.width && layer.height == box.height))
            continue;
        BYTE child[GV_LAYER_COUNT] {};
        for (int k = 0; k < GV_LAYER_COUNT; ++k)
            if (canvas.layers[k].parentIndex == i) {
                child[k] = 1;
                canvas.layers[k].parentIndex = -1;
            }
        canvas.MoveResizeLayer(i, box.x, box.y, box.width, box.height, 0);
        for (int k = 0; k < GV_LAYER_COUNT; ++k)
            if (child[k])
                canvas.layers[k].parentIndex = i;
    }
    canvas.modified = wasModified;
    m_layerWindow->Redraw(1);
    SendPercent(progress, 100);
    return printed;
}
