// The card: a 24-bit picture composed from a fixed table of 32 layer records.
// Each record places one object (24-bit image, 32-bit image with alpha, 8-bit
// mask, effect text or plain text) at a rectangle of the canvas, optionally
// clipped by a mask layer and optionally tied to a parent layer that drags it
// along. The canvas owns every object put into it, recomposes only the area
// that changed, keeps an undo copy of the one image being painted on, and
// prints itself with plain text layers as real printer text.
//
// The records are public: the card document and the layer window read and
// write their fields directly. Every index that reaches the canvas (layer, mask,
// parent) is checked before it is used, so a bad index does nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/GvDib24.h"
#include "imaging/GvDib32.h"
#include "imaging/GvDibMask.h"

class CGvText;
class CGvEffectText;
class CGvPrinter;

constexpr int GV_LAYER_EMPTY = 0;
constexpr int GV_LAYER_DIB24 = 6;
constexpr int GV_LAYER_DIB32 = 7;
constexpr int GV_LAYER_MASK = 127;
constexpr int GV_LAYER_EFFECTTEXT = 128;
constexpr int GV_LAYER_TEXT = 129;

constexpr int GV_LAYER_COUNT = 32;

struct GvLayer {
    int type { GV_LAYER_EMPTY };
    int x { 0 };  // top-left corner, canvas pixels
    int y { 0 };
    int width { 0 };
    int height { 0 };
    int maskIndex { -1 };    // a GV_LAYER_MASK layer limiting this one's alpha
    int parentIndex { -1 };  // moving or resizing that layer moves this one along
    // Objects owned by the canvas; only the slot of the record's type is used.
    CGvDib24* dib24 { nullptr };
    CGvDib32* dib32 { nullptr };
    CGvDibMask* mask { nullptr };
    CGvEffectText* effectText { nullptr };
    CGvText* text { nullptr };
    BYTE visible { 1 };  // 0: neither composed nor hit
    BYTE locked { 0 };   // 1: composed but not hit
    BYTE dirty { 0 };    // 1: the next partial redraw recomposes the whole rectangle

    bool IsEmpty() const { return type == GV_LAYER_EMPTY; }
};

class CGvLayerCanvas : public CGvDib24 {
public:
    CGvLayerCanvas();
    ~CGvLayerCanvas() override;

    static bool IsValidIndex(int index) { return index >= 0 && index < GV_LAYER_COUNT; }
    // The record, or null for an index outside 0..31.
    GvLayer* GetLayer(int index) { return IsValidIndex(index) ? &layers[index] : nullptr; }

    // Recreates the picture at the new size (black) and scales every layer with it.
    BOOL Resize(int width, int height) { return Resize(width, height, 1); }
    // compose 0 leaves the picture to the next full Redraw (a caller about to
    // recompose anyway saves one composition).
    BOOL Resize(int width, int height, BYTE compose);

    // Objects are passed as their library base; the canvas takes them over. An
    // object that is not of the type named (or a type the canvas does not know,
    // or a bad index) is deleted and the layer is left empty.
    void SetLayer(int index, int type, int x, int y, int width, int height, CGvLibBase* object);
    // The image's proportions fitted into the box, centred in the other direction.
    void SetLayerFit(int index, int type, int x, int y, int width, int height, int imageWidth, int imageHeight,
                     CGvLibBase* object);
    // Replaces the object of an occupied layer, keeping its rectangle (the
    // rectangle arguments serve only an empty layer). Null does nothing.
    void ReplaceLayerObject(int index, int type, int x, int y, int width, int height, CGvLibBase* object);
    // The same, refitting the rectangle to the image inside the layer's old one.
    void ReplaceLayerObjectFit(int index, int type, int x, int y, int width, int height, int imageWidth,
                               int imageHeight, CGvLibBase* object);
    // Swaps the object of an occupied layer of that type for `object` and hands
    // the old one back (the caller owns it). Null means nothing was taken: the
    // caller keeps `object`.
    // `viewIsCurrent`: the object comes back untouched since it last showed in
    // this layer, so a view image already at the layer's size is kept as it is.
    CGvLibBase* ExchangeLayerObject(int index, int type, CGvLibBase* object, bool viewIsCurrent = false);
    void DeleteLayer(int index);
    // Empties the record without deleting its objects (the caller keeps them).
    void DetachLayer(int index);
    // Exchanges the two records; mask and parent links follow their layers.
    void SwapLayers(int a, int b);
    // View 1: (x, y) and the size are window coordinates. Descendants follow.
    void MoveLayer(int index, int x, int y, BYTE view);
    void MoveResizeLayer(int index, int x, int y, int width, int height, BYTE view);
    // Image layers only; 90 (clockwise), 180 or 270 degrees.
    BOOL RotateLayer(int index, int angle);
    // The topmost visible, unlocked layer under the point, -1 when none.
    int HitTest(int x, int y, BYTE view);
    // The next such layer below `start`, wrapping round to the top.
    int HitTestFrom(int x, int y, int start, BYTE view);
    // The image of a layer of type 6, 7 or 127; null otherwise.
    CGvViewDib* GetLayerImage(int index);

    // 0: recomposes the area that changed; 1: the whole canvas.
    void Redraw(BYTE all);
    // For a caller that has put back the pixels of a composition of exactly
    // the layers as they stand now: what the next partial redraw would
    // recompose is taken as done.
    void MarkComposed();

    // Millimetres from the paper's edge; the angle turns the card clockwise.
    // Plain texts are printed as printer text. False for another angle, and
    // when the printer has no page to draw on.
    BOOL Print(CGvPrinter* printer, double x, double y, double width, double height, int angle);
    BOOL PrintBitmap(CGvPrinter* printer, double x, double y, double width, double height, int angle);
    // Prints as Print does, for a canvas that is not shown again: where only
    // one unmasked 24-bit layer over the whole canvas shows (the texts aside),
    // that layer's picture goes to the page as the composed picture would, and
    // the canvas is left uncomposed, marked for the next redraw.
    BOOL PrintWithoutComposing(CGvPrinter* printer, double x, double y, double width, double height, int angle);

    // Painting with undo on one image layer.
    BOOL BeginEdit(int index);
    void EndEdit();
    void CommitEdit();
    // Exchanges the changes since the last commit with the undo copy; a second
    // call redoes them. True when something was exchanged.
    BOOL UndoEdit();
    bool IsEditing() const { return m_editing != 0; }
    int GetEditedLayer() const { return m_editedLayer; }

    void SetLayerLocked(int index, BYTE locked);
    void SetLayerMask(int index, int maskIndex);
    void SetLayerParent(int index, int parentIndex);
    void SetLayerDirty(int index, BYTE dirty);
    void SetOutsideMaskValue(int value);  // 0..255
    int GetOutsideMaskValue() const { return m_outsideMask; }

    // Box fitting: the image's proportions fill the box in one direction and
    // are centred in the other. Out: the fitted rectangle (x, y, width, height).
    static void FitBox(int x, int y, int width, int height, int imageWidth, int imageHeight, int* fx, int* fy,
                       int* fw, int* fh);

    BYTE modified { 0 };  // set by every change of the layer table; the document reads and clears it
    GvLayer layers[GV_LAYER_COUNT];

protected:
    // The image composed for a layer: the images of 6, 7 and 127 and the plain
    // text's image; null for other types or a missing object.
    CGvViewDib* ComposedImage(int index);
    void MarkDirty(const GvLayer& layer);
    void DeleteObjects(GvLayer& layer);
    static void ResetRecord(GvLayer& layer);
    // Stores `object` in the slot of `type` after checking its class; false
    // when it is not of that type.
    static bool StoreObject(GvLayer& layer, int type, CGvLibBase* object);
    static CGvLibBase* SlotObject(const GvLayer& layer, int type);
    void SetImageViewSize(GvLayer& layer);
    static CGvViewDib* ImageOf(const GvLayer& layer);  // the picture of a picture layer, else null
    static bool HasViewAtLayerSize(const GvLayer& layer);
    // Editing follows the layer through replacements: the edit ends before the
    // old image goes and starts again (with a fresh undo copy) on the new one.
    bool EndEditFor(int index);
    void ResumeEdit(int index, bool wasEdited);
    // The undo copy belongs to the image of the edited layer; anything else
    // (the record emptied or its object changed behind the canvas) ends editing.
    bool EditedImageIntact();
    void MoveStep(int index, int x, int y);
    void MoveResizeStep(int index, int x, int y, int width, int height);
    void Compose(CGvDib* view, const GvLayer& layer);
    // Printing: a picture of the canvas's size into the millimetre rectangle,
    // turned; the plain texts shown in `visible` as printer text; the texts
    // hidden for composing shown again.
    static BOOL PrintPicture(const CGvDib& picture, CGvPrinter* printer, double x, double y, double width,
                             double height, int angle);
    void PrintTexts(CGvPrinter* printer, int angle, const BYTE* visible);
    void ShowTextsAgain(const BYTE* visible);
    // The image whose picture the composed canvas would be, or null (see PrintWithoutComposing).
    CGvDib* SolePicture();
    void ClearArea(const CGvRect& area);
    // True when the first layer composed overwrites every pixel of the area.
    bool CoveredByFirstLayer(const CGvRect& area);

    BYTE m_moved[GV_LAYER_COUNT] {};
    CGvRect m_work1;
    CGvRect m_work2;
    int m_outsideMask { 0 };
    BYTE m_editing { 0 };
    int m_editedLayer { -1 };
    std::unique_ptr<CGvViewDib> m_backup;  // copy of the edited image, same class
    CGvViewDib* m_editedImage { nullptr };  // the edited layer's own image (not owned)
    BYTE m_shownVisible[GV_LAYER_COUNT] {};  // visible bytes as the last redraw found them
};
