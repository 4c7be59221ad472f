// Layer canvas. The difficulty is the change tracking: a partial redraw must
// find every area that changed (layer images report theirs through their views,
// records marked dirty add their whole rectangle), clear exactly that area and
// compose every layer into it again, bottom to top. Composition reads the rows
// of the 24- and 32-bit draw targets and of the 8-bit masks directly; anything
// else goes through the pixel accessors.
#include "imaging/GvLayerCanvas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "imaging/GvComposeRows.h"
#include "imaging/GvCoverage.h"
#include "imaging/GvEffectText.h"
#include "imaging/GvText.h"

namespace {
// Truncation toward zero of a computed coordinate, kept inside int (NaN gives 0).
int Trunc(double v)
{
    // NaN fails both range comparisons below, so without this test it would reach the cast, where
    // converting it to int is undefined.
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    // The lower limit is INT_MIN + 1, as in Clamp32, so a clamped coordinate can be negated
    // without overflow.
    if (v <= static_cast<double>(INT_MIN + 1))
        return INT_MIN + 1;
    return static_cast<int>(v);
}

// Callers add in long long and narrow here, so a sum past the int range sticks at the limit
// instead of wrapping: INT_MAX + 10 gives INT_MAX.
int Clamp32(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, INT_MIN + 1, INT_MAX));
}

// A rectangle moved by (dx, dy); empty stays empty.
CGvRect Offset(const CGvRect& r, long long dx, long long dy)
{
    CGvRect out;
    if (r.IsEmpty())
        return out;
    out.left = Clamp32(r.left + dx);
    out.top = Clamp32(r.top + dy);
    out.right = Clamp32(r.right + dx);
    out.bottom = Clamp32(r.bottom + dy);
    return out;
}

// Tests the edges as well as IsEmpty, because the row loops and the unsigned byte count in
// ClearArea need a width and height above zero.
bool HasPixels(const CGvRect& r)
{
    return !r.IsEmpty() && r.right > r.left && r.bottom > r.top;
}

bool IsImageType(int type)
{
    return type == GV_LAYER_DIB24 || type == GV_LAYER_DIB32 || type == GV_LAYER_MASK;
}

bool IsKnownType(int type)
{
    return IsImageType(type) || type == GV_LAYER_EFFECTTEXT || type == GV_LAYER_TEXT;
}

// A null object is of no type, since dynamic_cast of a null pointer gives null. Callers use this
// to refuse a mismatch before they touch the layer.
bool IsOfType(int type, CGvLibBase* object)
{
    switch (type) {
    case GV_LAYER_DIB24: return dynamic_cast<CGvDib24*>(object) != nullptr;
    case GV_LAYER_DIB32: return dynamic_cast<CGvDib32*>(object) != nullptr;
    case GV_LAYER_MASK: return dynamic_cast<CGvDibMask*>(object) != nullptr;
    case GV_LAYER_EFFECTTEXT: return dynamic_cast<CGvEffectText*>(object) != nullptr;
    case GV_LAYER_TEXT: return dynamic_cast<CGvText*>(object) != nullptr;
    default: return false;
    }
}

}  // namespace

CGvLayerCanvas::CGvLayerCanvas() = default;

// The canvas owns the objects in its records. Editing ends first because m_editedImage points at
// one of them.
CGvLayerCanvas::~CGvLayerCanvas()
{
    EndEdit();
    for (GvLayer& layer : layers)
        DeleteObjects(layer);
}

// Centres the largest box with the image's proportions inside the given one. A 400x200 image in a
// 200x200 box has ratio 2, so h is 100: the box becomes 200x100 and moves down by (200 - 100) / 2
// = 50. The inputs are passed by value, so the result pointers may point at the fields they were
// read from.
void CGvLayerCanvas::FitBox(int x, int y, int width, int height, int imageWidth, int imageHeight, int* fx, int* fy,
                            int* fw, int* fh)
{
    *fx = x, *fy = y, *fw = width, *fh = height;
    // Without a picture size there are no proportions to keep.
    if (imageWidth <= 0 || imageHeight <= 0)
        return;
    const double ratio = static_cast<double>(imageWidth) / imageHeight;
    const double h = width / ratio;
    // When the full width needs no less than the available height, the height is the limit
    // instead. A 100x100 image in a 200x100 box gives h = 200, so the width shrinks to 100 and x
    // moves right by 50.
    if (height > Trunc(h)) {
        *fy = Clamp32(static_cast<long long>(y) + Trunc((height - h) / 2));
        *fh = Trunc(h);
    } else {
        const double w = height * ratio;
        *fx = Clamp32(static_cast<long long>(x) + Trunc((width - w) / 2));
        *fw = Trunc(w);
    }
}

// Records ---------------------------------------------------------------------

CGvViewDib* CGvLayerCanvas::ImageOf(const GvLayer& layer)
{
    // The record's type decides which slot counts. Both text types give null, which keeps them out
    // of view sizing, rotation and editing.
    switch (layer.type) {
    case GV_LAYER_DIB24: return layer.dib24;
    case GV_LAYER_DIB32: return layer.dib32;
    case GV_LAYER_MASK: return layer.mask;
    default: return nullptr;
    }
}

CGvViewDib* CGvLayerCanvas::GetLayerImage(int index)
{
    return IsValidIndex(index) ? ImageOf(layers[index]) : nullptr;
}

// A text layer composes from the picture its object has rendered, which GetLayerImage does not
// hand out. An effect text has no such picture and gives null; Redraw lets it draw itself.
CGvViewDib* CGvLayerCanvas::ComposedImage(int index)
{
    if (IsValidIndex(index) && layers[index].type == GV_LAYER_TEXT)
        return layers[index].text ? &layers[index].text->GetImage() : nullptr;
    return GetLayerImage(index);
}

// Adds the record's present rectangle in canvas coordinates, right and bottom exclusive. Code that
// moves, resizes or removes a layer has to call this while the record still holds the old place,
// or the old pixels stay on the canvas.
void CGvLayerCanvas::MarkDirty(const GvLayer& layer)
{
    if (layer.width <= 0 || layer.height <= 0)
        return;
    CGvRect r;
    r.left = layer.x;
    r.top = layer.y;
    r.right = Clamp32(static_cast<long long>(layer.x) + layer.width);
    r.bottom = Clamp32(static_cast<long long>(layer.y) + layer.height);
    CGvSurface::AddDirty(r);
}

// Empties every slot whatever the record's type says. The pointers are nulled so that a second
// call, or the destructor, finds nothing left to delete.
void CGvLayerCanvas::DeleteObjects(GvLayer& layer)
{
    delete layer.dib24;
    delete layer.dib32;
    delete layer.mask;
    delete layer.effectText;
    delete layer.text;
    layer.dib24 = nullptr;
    layer.dib32 = nullptr;
    layer.mask = nullptr;
    layer.effectText = nullptr;
    layer.text = nullptr;
}

void CGvLayerCanvas::ResetRecord(GvLayer& layer)
{
    // This drops the pointers without deleting them. DeleteLayer therefore calls DeleteObjects
    // first, while DetachLayer relies on the objects surviving.
    layer = GvLayer();
}

// Overwrites the slot without deleting what it held, so the caller deals with the old object
// first. A mismatched object leaves the slot null and returns false; passing nullptr is the way to
// vacate a slot.
bool CGvLayerCanvas::StoreObject(GvLayer& layer, int type, CGvLibBase* object)
{
    switch (type) {
    case GV_LAYER_DIB24: return (layer.dib24 = dynamic_cast<CGvDib24*>(object)) != nullptr;
    case GV_LAYER_DIB32: return (layer.dib32 = dynamic_cast<CGvDib32*>(object)) != nullptr;
    case GV_LAYER_MASK: return (layer.mask = dynamic_cast<CGvDibMask*>(object)) != nullptr;
    case GV_LAYER_EFFECTTEXT: return (layer.effectText = dynamic_cast<CGvEffectText*>(object)) != nullptr;
    case GV_LAYER_TEXT: return (layer.text = dynamic_cast<CGvText*>(object)) != nullptr;
    default: return false;
    }
}

CGvLibBase* CGvLayerCanvas::SlotObject(const GvLayer& layer, int type)
{
    switch (type) {
    case GV_LAYER_DIB24: return layer.dib24;
    case GV_LAYER_DIB32: return layer.dib32;
    case GV_LAYER_MASK: return layer.mask;
    case GV_LAYER_EFFECTTEXT: return layer.effectText;
    case GV_LAYER_TEXT: return layer.text;
    default: return nullptr;
    }
}

// Tells ExchangeLayerObject whether the existing view can be kept. Text layers have no image here
// and give false, after which SetImageViewSize does nothing for them.
bool CGvLayerCanvas::HasViewAtLayerSize(const GvLayer& layer)
{
    const CGvViewDib* image = ImageOf(layer);
    const CGvViewDib* view = image ? image->GetViewImage() : nullptr;
    return view && view->GetBlock() && view->GetWidth() == layer.width && view->GetHeight() == layer.height;
}

void CGvLayerCanvas::SetImageViewSize(GvLayer& layer)
{
    if (CGvViewDib* image = ImageOf(layer))
        image->SetViewSize(layer.width, layer.height);
}

// Takes ownership of the object in all cases: it is stored, or deleted when the index or type does
// not fit. A null object just empties the layer.
void CGvLayerCanvas::SetLayer(int index, int type, int x, int y, int width, int height, CGvLibBase* object)
{
    if (!IsValidIndex(index)) {
        delete object;
        return;
    }
    GvLayer& layer = layers[index];
    // Setting a layer to an object it already holds must not delete that object.
    for (int t : { GV_LAYER_DIB24, GV_LAYER_DIB32, GV_LAYER_MASK, GV_LAYER_EFFECTTEXT, GV_LAYER_TEXT })
        if (object && SlotObject(layer, t) == object)
            StoreObject(layer, t, nullptr);
    // This marks the old area dirty, ends editing of the layer and resets the record, so mask,
    // parent and lock go back to their defaults and must be set again after this call.
    DeleteLayer(index);
    modified = 1;
    if (!object)
        return;
    // The old content is already gone at this point, so a type that does not match its object
    // leaves the layer empty.
    if (!StoreObject(layer, type, object)) {
        delete object;
        ResetRecord(layer);
        return;
    }
    layer.type = type;
    layer.x = x;
    layer.y = y;
    layer.width = width;
    layer.height = height;
    SetImageViewSize(layer);
    // A new layer shows at the next partial redraw whatever its object reports.
    layer.dirty = 1;
}

void CGvLayerCanvas::SetLayerFit(int index, int type, int x, int y, int width, int height, int imageWidth,
                                 int imageHeight, CGvLibBase* object)
{
    if (!IsValidIndex(index)) {
        delete object;
        return;
    }
    MarkDirty(layers[index]);
    int fx, fy, fw, fh;
    FitBox(x, y, width, height, imageWidth, imageHeight, &fx, &fy, &fw, &fh);
    SetLayer(index, type, fx, fy, fw, fh, object);
}

// Swaps the content but keeps the record's place, mask, parent and other settings. The coordinates
// passed in count only when the layer is empty and SetLayer takes over. Unlike SetLayer, a null
// object changes nothing.
void CGvLayerCanvas::ReplaceLayerObject(int index, int type, int x, int y, int width, int height,
                                        CGvLibBase* object)
{
    if (!object)
        return;
    if (!IsValidIndex(index)) {
        delete object;
        return;
    }
    GvLayer& layer = layers[index];
    if (layer.IsEmpty()) {
        SetLayer(index, type, x, y, width, height, object);
        return;
    }
    // Checked before anything is deleted, so a mismatched object costs only itself and the layer
    // keeps its content.
    if (!IsOfType(type, object)) {
        delete object;
        return;
    }
    // Editing must stop before the old object is deleted, because the edit state points at it.
    // ResumeEdit below starts again with a copy of the new image.
    const bool wasEdited = EndEditFor(index);
    // If the record already holds this object, its slot is vacated first so that DeleteObjects
    // cannot destroy what is about to be stored.
    for (int t : { GV_LAYER_DIB24, GV_LAYER_DIB32, GV_LAYER_MASK, GV_LAYER_EFFECTTEXT, GV_LAYER_TEXT })
        if (SlotObject(layer, t) == object)
            StoreObject(layer, t, nullptr);
    DeleteObjects(layer);
    StoreObject(layer, type, object);
    // The record takes the object's type, so its slot is the one composed.
    layer.type = type;
    SetImageViewSize(layer);
    layer.dirty = 1;
    modified = 1;
    ResumeEdit(index, wasEdited);
}

void CGvLayerCanvas::ReplaceLayerObjectFit(int index, int type, int x, int y, int width, int height,
                                           int imageWidth, int imageHeight, CGvLibBase* object)
{
    if (!object)
        return;
    if (!IsValidIndex(index)) {
        delete object;
        return;
    }
    GvLayer& layer = layers[index];
    if (layer.IsEmpty()) {
        SetLayerFit(index, type, x, y, width, height, imageWidth, imageHeight, object);
        return;
    }
    if (!IsOfType(type, object)) {
        delete object;
        return;
    }
    // The old rectangle is marked before FitBox overwrites it. The strip left free by a smaller
    // fitted box would otherwise never be cleared.
    MarkDirty(layer);
    // The new box is fitted into the layer's current rectangle, not into the one passed in, so
    // fits add up: a 200x200 layer becomes 200x100 for a 2:1 image, and a square image after that
    // gets 100x100.
    FitBox(layer.x, layer.y, layer.width, layer.height, imageWidth, imageHeight, &layer.x, &layer.y, &layer.width,
           &layer.height);
    ReplaceLayerObject(index, type, layer.x, layer.y, layer.width, layer.height, object);
}

// On success the old object goes back to the caller, who owns it from then on. When the exchange
// is refused the new object is neither stored nor deleted, so it stays with the caller.
CGvLibBase* CGvLayerCanvas::ExchangeLayerObject(int index, int type, CGvLibBase* object, bool viewIsCurrent)
{
    if (!object || !IsValidIndex(index) || layers[index].IsEmpty())
        return nullptr;
    GvLayer& layer = layers[index];
    if (!IsKnownType(type)) {
        modified = 1;
        return nullptr;
    }
    // Only the slot that is composed can be exchanged; anything else would leave
    // the new object both unshown and owned twice.
    if (type != layer.type || !IsOfType(type, object) || SlotObject(layer, type) == object)
        return nullptr;
    const bool wasEdited = EndEditFor(index);
    CGvLibBase* old = SlotObject(layer, type);
    StoreObject(layer, type, object);
    // A caller that has already prepared the view can avoid rebuilding it, but its claim is
    // believed only if the view really has the layer's size.
    if (!viewIsCurrent || !HasViewAtLayerSize(layer))
        SetImageViewSize(layer);
    layer.dirty = 1;
    modified = 1;
    ResumeEdit(index, wasEdited);
    return old;
}

// The order matters: the dirty area needs the old rectangle, and editing must end before its image
// is deleted. Other records may still name this index as mask or parent; Compose ignores a mask
// index whose layer is no longer a mask.
void CGvLayerCanvas::DeleteLayer(int index)
{
    if (!IsValidIndex(index))
        return;
    GvLayer& layer = layers[index];
    MarkDirty(layer);
    EndEditFor(index);
    if (!layer.IsEmpty())
        modified = 1;
    DeleteObjects(layer);
    ResetRecord(layer);
}

// Like DeleteLayer, but the objects live on. Nothing is returned, so the caller must already hold
// the pointers and owns them afterwards.
void CGvLayerCanvas::DetachLayer(int index)
{
    if (!IsValidIndex(index) || layers[index].IsEmpty())
        return;
    modified = 1;
    MarkDirty(layers[index]);
    EndEditFor(index);
    ResetRecord(layers[index]);
}

void CGvLayerCanvas::SwapLayers(int a, int b)
{
    if (!IsValidIndex(a) || !IsValidIndex(b))
        return;
    std::swap(layers[a], layers[b]);
    // The remembered visibility travels with the record; otherwise the next partial redraw would
    // take a swap of a shown and a hidden layer for a visibility change.
    std::swap(m_shownVisible[a], m_shownVisible[b]);
    // References follow the layers to their new places: after swapping 3 and 5, a layer masked by
    // 3 is masked by 5. The else keeps an index that was just changed from being changed back.
    for (GvLayer& layer : layers) {
        if (layer.maskIndex == a)
            layer.maskIndex = b;
        else if (layer.maskIndex == b)
            layer.maskIndex = a;
        if (layer.parentIndex == a)
            layer.parentIndex = b;
        else if (layer.parentIndex == b)
            layer.parentIndex = a;
    }
    // The stacking order changed, so both rectangles need composing again even though neither
    // layer moved.
    MarkDirty(layers[a]);
    MarkDirty(layers[b]);
    // The undo copy belongs to the image, so editing follows it to its new index.
    if (m_editedLayer == a)
        m_editedLayer = b;
    else if (m_editedLayer == b)
        m_editedLayer = a;
}

void CGvLayerCanvas::SetLayerLocked(int index, BYTE locked)
{
    if (IsValidIndex(index))
        layers[index].locked = locked;
}

// Any number is accepted. Compose treats an index that is out of range, or that names no mask
// layer, as no mask. The canvas is not marked dirty here.
void CGvLayerCanvas::SetLayerMask(int index, int maskIndex)
{
    if (IsValidIndex(index))
        layers[index].maskIndex = maskIndex;
}

void CGvLayerCanvas::SetLayerParent(int index, int parentIndex)
{
    if (IsValidIndex(index))
        layers[index].parentIndex = parentIndex;
}

// Redraw reacts to the value 1 only, and leaves the byte standing while the layer is hidden.
void CGvLayerCanvas::SetLayerDirty(int index, BYTE dirty)
{
    if (IsValidIndex(index))
        layers[index].dirty = dirty;
}

// This is the weight of a masked layer where its mask has no pixels: 0 hides those parts, 255
// shows them as if unmasked.
void CGvLayerCanvas::SetOutsideMaskValue(int value)
{
    m_outsideMask = std::clamp(value, 0, 255);
}

// Geometry --------------------------------------------------------------------

BOOL CGvLayerCanvas::Resize(int width, int height, BYTE compose)
{
    // The old size has to be read before Create replaces it, as the scale factors come from it.
    const int oldWidth = GetWidth();
    const int oldHeight = GetHeight();
    if (!Create(width, height, 0u))
        return FALSE;
    // A canvas that had no picture has no scale to carry over.
    const double fx = oldWidth > 0 ? static_cast<double>(width) / oldWidth : 1.0;
    const double fy = oldHeight > 0 ? static_cast<double>(height) / oldHeight : 1.0;
    for (GvLayer& layer : layers) {
        if (layer.IsEmpty())
            continue;
        // Coordinates are cut toward zero: at half size, x = 25 becomes 12 and x = -25 becomes
        // -12.
        layer.x = Trunc(layer.x * fx);
        layer.width = Trunc(layer.width * fx);
        layer.y = Trunc(layer.y * fy);
        layer.height = Trunc(layer.height * fy);
        if (IsImageType(layer.type)) {
            SetImageViewSize(layer);
        } else if (layer.type == GV_LAYER_EFFECTTEXT && layer.effectText) {
            // Text is laid out anew in its scaled box, whereas image layers just get another view
            // size.
            layer.effectText->SetBoxSize(layer.width, layer.height);
            layer.effectText->Relayout();
        } else if (layer.type == GV_LAYER_TEXT && layer.text) {
            layer.text->SetBoxSize(layer.width, layer.height);
            layer.text->Render();
        }
    }
    if (compose == 1)
        Redraw(1);
    return TRUE;
}

// Moves a layer and, through parentIndex, everything below it. Positions are canvas coordinates,
// so a child is shifted by its parent's offset: with the parent going from 10 to 50, a child at 30
// goes to 70. The caller must have cleared m_moved; it stops the recursion when parents form a
// loop.
void CGvLayerCanvas::MoveStep(int index, int x, int y)
{
    if (m_moved[index])
        return;
    m_moved[index] = 1;
    GvLayer& layer = layers[index];
    const int oldX = layer.x, oldY = layer.y;
    for (int k = 0; k < GV_LAYER_COUNT; ++k) {
        if (layers[k].parentIndex == index)
            MoveStep(k, Clamp32(static_cast<long long>(layers[k].x) - oldX + x),
                     Clamp32(static_cast<long long>(layers[k].y) - oldY + y));
    }
    // Marked before and after the change, so the next redraw repairs the place left behind as well
    // as the new one.
    MarkDirty(layer);
    layer.x = x;
    layer.y = y;
    MarkDirty(layer);
}

void CGvLayerCanvas::MoveLayer(int index, int x, int y, BYTE view)
{
    if (!IsValidIndex(index) || layers[index].IsEmpty())
        return;
    std::memset(m_moved, 0, sizeof m_moved);
    if (view == 1)
        ViewToImage(&x, &y, 0);
    MoveStep(index, x, y);
    modified = 1;
}

// Works like MoveStep but also scales the children's size. Their distance from the parent is
// shifted, not scaled: a parent widened from 100 to 150 in place turns a child 41 wide into one 61
// wide, and the child's x stays as it was.
void CGvLayerCanvas::MoveResizeStep(int index, int x, int y, int width, int height)
{
    if (m_moved[index])
        return;
    m_moved[index] = 1;
    GvLayer& layer = layers[index];
    const int oldX = layer.x, oldY = layer.y;
    // A parent without width or height gives its children no scale.
    const double fx = layer.width != 0 ? static_cast<double>(width) / layer.width : 1.0;
    const double fy = layer.height != 0 ? static_cast<double>(height) / layer.height : 1.0;
    for (int k = 0; k < GV_LAYER_COUNT; ++k) {
        GvLayer& child = layers[k];
        if (child.parentIndex == index)
            MoveResizeStep(k, Clamp32(static_cast<long long>(child.x) - oldX + x),
                           Clamp32(static_cast<long long>(child.y) - oldY + y), Trunc(child.width * fx),
                           Trunc(child.height * fy));
    }
    MarkDirty(layer);
    layer.x = x;
    layer.y = y;
    layer.width = width;
    layer.height = height;
    if (IsImageType(layer.type)) {
        SetImageViewSize(layer);
    } else if (layer.type == GV_LAYER_EFFECTTEXT && layer.effectText) {
        layer.effectText->SetBoxSize(width, height);
        layer.effectText->Relayout();
        layer.dirty = 1;
    } else if (layer.type == GV_LAYER_TEXT && layer.text) {
        layer.text->SetBoxSize(width, height);
        layer.text->Render();
    }
    MarkDirty(layer);
}

void CGvLayerCanvas::MoveResizeLayer(int index, int x, int y, int width, int height, BYTE view)
{
    if (!IsValidIndex(index) || layers[index].IsEmpty())
        return;
    std::memset(m_moved, 0, sizeof m_moved);
    if (view == 1) {
        ViewToImage(&x, &y, 0);
        // The last argument is 1 for a size and 0 for a position, so width and height must not go
        // through the call above.
        ViewToImage(&width, &height, 1);
    }
    MoveResizeStep(index, x, y, width, height);
    modified = 1;
}

BOOL CGvLayerCanvas::RotateLayer(int index, int angle)
{
    CGvViewDib* image = GetLayerImage(index);
    if (!image || (angle != 90 && angle != 180 && angle != 270))
        return FALSE;
    GvLayer& layer = layers[index];
    // The undo copy has the old shape; it is made again from the turned image.
    const bool wasEdited = EndEditFor(index);
    CGvRect r;
    // The view rectangle is read before the turn, since the mapping below needs it in the old
    // coordinates.
    image->GetViewRect(r);
    const bool hadViewRect = image->HasViewRect();
    MarkDirty(layer);
    if (!image->Rotate(angle)) {
        ResumeEdit(index, wasEdited);
        return FALSE;
    }
    const int w = image->GetWidth(), h = image->GetHeight();
    // Here w and h are the size after the turn. For 90 degrees a 100x60 image becomes 60x100, and
    // the rectangle (10, 5)-(30, 25) becomes (35, 10)-(55, 30): the old top edge turns into the
    // right edge. For 270 degrees it becomes (5, 70)-(25, 90).
    if (hadViewRect) {
        if (angle == 90)
            image->SetViewRect(w - r.bottom, r.left, w - r.top, r.right);
        else if (angle == 180)
            image->SetViewRect(w - r.right, h - r.bottom, w - r.left, h - r.top);
        else
            image->SetViewRect(r.top, h - r.right, r.bottom, h - r.left);
    }
    // A quarter turn exchanges the sides while x and y stay, so the layer turns about its top left
    // corner and covers a different area, which is marked next.
    if (angle != 180)
        std::swap(layer.width, layer.height);
    MarkDirty(layer);
    image->SetViewSize(layer.width, layer.height);
    ResumeEdit(index, wasEdited);
    return TRUE;
}

int CGvLayerCanvas::HitTest(int x, int y, BYTE view)
{
    return HitTestFrom(x, y, -1, view);
}

// Searches downward from just below start, then wraps round from the top layer to start itself.
// With start 3 it tries 2, 1, 0, then the last index down to 3, so passing the previous hit steps
// through overlapping layers. With -1 the first loop does nothing and the second covers every
// layer.
int CGvLayerCanvas::HitTestFrom(int x, int y, int start, BYTE view)
{
    if (view == 1)
        ViewToImage(&x, &y, 0);
    auto hit = [&](int i) {
        const GvLayer& l = layers[i];
        // The left and top edge pixels themselves do not count.
        return !l.IsEmpty() && l.visible && !l.locked && x > l.x && y > l.y
            && static_cast<long long>(x) < static_cast<long long>(l.x) + l.width
            && static_cast<long long>(y) < static_cast<long long>(l.y) + l.height;
    };
    // The minimum keeps a start beyond the last layer inside the array; this loop then covers all
    // layers and the second finds nothing left to do.
    for (int i = std::min(start - 1, GV_LAYER_COUNT - 1); i >= 0; --i)
        if (hit(i))
            return i;
    for (int i = GV_LAYER_COUNT - 1; i >= std::max(start, 0); --i)
        if (hit(i))
            return i;
    return -1;
}

// Composition -----------------------------------------------------------------

void CGvLayerCanvas::ClearArea(const CGvRect& area)
{
    // The rows are written directly at three bytes a pixel and without clipping, so the area has
    // to lie inside the canvas.
    if (!HasPixels(area))
        return;
    const std::size_t bytes = static_cast<std::size_t>(area.right - area.left) * 3;
    for (int y = area.top; y < area.bottom; ++y)
        std::memset(RowOf(y) + static_cast<std::ptrdiff_t>(area.left) * 3, 0, bytes);
}

bool CGvLayerCanvas::CoveredByFirstLayer(const CGvRect& area)
{
    // The first layer that draws anything decides: an unmasked 24-bit picture
    // copies every pixel of its rectangle, so clearing under it first is wasted.
    for (int i = 0; i < GV_LAYER_COUNT; ++i) {
        const GvLayer& layer = layers[i];
        if (!layer.visible)
            continue;
        if (layer.type == GV_LAYER_EFFECTTEXT && layer.effectText)
            return false;
        // Masks and empty records draw nothing themselves, so the search goes on to the next
        // layer.
        if (layer.type != GV_LAYER_DIB24 && layer.type != GV_LAYER_DIB32 && layer.type != GV_LAYER_TEXT)
            continue;
        CGvViewDib* image = ComposedImage(i);
        if (!image)
            continue;
        CGvDib* target = image->GetDrawTarget();
        // A mask, an empty target or another pixel depth means some pixels may stay unwritten or
        // be mixed with what lies below, so the area must be cleared.
        if (layer.type != GV_LAYER_DIB24 || target->IsEmptyImage() || target->GetBitsPerPixel() != 24
            || (IsValidIndex(layer.maskIndex) && layers[layer.maskIndex].type == GV_LAYER_MASK
                && layers[layer.maskIndex].mask))
            return false;
        // Compose draws only where the layer's box and its target overlap. A layer at x = 10, 100
        // wide with a target of 80, covers up to 90, so an area reaching to 95 still needs
        // clearing.
        const long long right = static_cast<long long>(layer.x) + std::min(layer.width, target->GetWidth());
        const long long bottom = static_cast<long long>(layer.y) + std::min(layer.height, target->GetHeight());
        return area.left >= layer.x && area.top >= layer.y && area.right <= right && area.bottom <= bottom;
    }
    return false;
}

// Draws one layer's share of the redraw area onto the canvas. Redraw has stored that share as the
// target's dirty rectangle, in layer coordinates. Rows go through coverage runs where those are
// available, else through GvComposeRowReference, and unusual pixel formats go through GetPixel and
// SetPixel.
void CGvLayerCanvas::Compose(CGvDib* view, const GvLayer& layer)
{
    if (!view->CGvSurface::IsDirty())
        return;
    CGvRect r;
    view->CGvSurface::GetDirtyRect(r);
    // Nothing of a layer shows outside its own rectangle or outside the canvas,
    // whatever size its draw target has.
    r.Intersect(0, 0, std::max(layer.width, 0), std::max(layer.height, 0));
    // These are the canvas bounds in layer coordinates: with layer.x = -20 and a canvas 100 wide,
    // columns 20 to 120 remain. The row pointers below are not checked again, so this clipping
    // keeps them inside the canvas.
    r.Intersect(Clamp32(-static_cast<long long>(layer.x)), Clamp32(-static_cast<long long>(layer.y)),
                Clamp32(static_cast<long long>(GetWidth()) - layer.x),
                Clamp32(static_cast<long long>(GetHeight()) - layer.y));

    const GvLayer* maskLayer = nullptr;
    CGvDib* mask = nullptr;
    // The mask layer's visible byte is not consulted, so a hidden mask layer still masks.
    if (IsValidIndex(layer.maskIndex) && layers[layer.maskIndex].type == GV_LAYER_MASK
        && layers[layer.maskIndex].mask) {
        maskLayer = &layers[layer.maskIndex];
        mask = maskLayer->mask->GetDrawTarget();
    }

    if (HasPixels(r) && !view->IsEmptyImage()) {
        const int bpp = view->GetBitsPerPixel();
        // An empty mask does not rule out the row path, because it has no pixels to read and the
        // whole layer then takes the outside weight.
        const bool fast = (bpp == 24 || bpp == 32) && (!mask || mask->IsEmptyImage() || mask->GetBitsPerPixel() == 8);
        // The part of the layer (in its own coordinates) where mask pixels exist:
        // inside the mask layer's rectangle and inside its draw target.
        long long mLeft = 0, mTop = 0, mRight = 0, mBottom = 0;
        if (maskLayer) {
            const int mw = std::min(maskLayer->width, mask->IsEmptyImage() ? 0 : mask->GetWidth());
            const int mh = std::min(maskLayer->height, mask->IsEmptyImage() ? 0 : mask->GetHeight());
            // A mask at canvas x = 50 over a layer at x = 30 gives mLeft = 20, so layer column 20
            // reads mask column 0. The differences are long long because two int positions can lie
            // further apart than an int holds.
            mLeft = static_cast<long long>(maskLayer->x) - layer.x;
            mTop = static_cast<long long>(maskLayer->y) - layer.y;
            mRight = mLeft + std::max(mw, 0);
            mBottom = mTop + std::max(mh, 0);
        }
        const int outside = maskLayer ? m_outsideMask : 255;
        // By coverage runs: only the parts of a row that show anything are
        // visited (the source's runs for 32-bit layers, the mask's for masked
        // 24-bit ones).
        bool byRuns = fast && GvGetComposePath() != GvComposePath::Reference;
        const GvComposeKernels& kernels = GvActiveComposeKernels();
        const GvCoverage* sourceRuns = byRuns && bpp == 32 ? view->Coverage() : nullptr;
        const GvCoverage* maskRuns = byRuns && bpp == 24 && maskLayer && !mask->IsEmptyImage() ? mask->Coverage() : nullptr;
        // Without the runs it needs, a layer falls back to the reference rows. An unmasked 24-bit
        // layer, or one whose mask is empty, needs none and stays on this path.
        if ((bpp == 32 && !sourceRuns) || (bpp == 24 && maskLayer && !mask->IsEmptyImage() && !maskRuns))
            byRuns = false;
        for (int sy = r.top; sy < r.bottom; ++sy) {
            const int cy = layer.y + sy;
            const bool maskRow = maskLayer && sy >= mTop && sy < mBottom;
            if (byRuns) {
                BYTE* canvasRow = RowOf(cy);
                const BYTE* sourceRow = view->RowOf(sy);
                const int sb = bpp / 8;
                auto at = [&](int sx) { return canvasRow + static_cast<std::ptrdiff_t>(layer.x + sx) * 3; };
                auto from = [&](int sx) { return sourceRow + static_cast<std::ptrdiff_t>(sx) * sb; };
                // The masked columns of this row, [a0, a1); none outside the mask's rows.
                int a0 = r.right, a1 = r.right;
                const BYTE* maskRowBytes = nullptr;
                if (maskRow) {
                    // Clamping keeps r.left <= a0 <= a1 <= r.right, so the three parts meet
                    // without gap or overlap. For a row 0 to 100 and a mask from 20 to 60, the
                    // parts are 0-20 outside, 20-60 masked and 60-100 outside.
                    a0 = static_cast<int>(std::clamp<long long>(mLeft, r.left, r.right));
                    a1 = static_cast<int>(std::clamp<long long>(mRight, a0, r.right));
                    if (a1 > a0)
                        maskRowBytes = mask->RowOf(static_cast<int>(sy - mTop));
                }
                // Valid only when the row has masked columns, since maskRowBytes is null
                // otherwise. The callers check for a non-empty span first.
                auto maskAt = [&](int sx) { return maskRowBytes + (sx - mLeft); };
                // Columns [x0, x1) outside the mask, at the outside weight.
                auto outsidePart = [&](int x0, int x1, bool opaque) {
                    // At weight 0 the canvas keeps what the layers below have drawn.
                    if (x1 <= x0 || outside <= 0)
                        return;
                    if (sb == 3) {
                        if (outside >= 255)
                            std::memcpy(at(x0), from(x0), static_cast<std::size_t>(x1 - x0) * 3);
                        else
                            kernels.blend24(at(x0), from(x0), nullptr, outside, x1 - x0);
                    } else if (opaque && outside >= 255) {
                        kernels.copy32(at(x0), from(x0), x1 - x0);
                    } else {
                        kernels.blend32(at(x0), from(x0), nullptr, outside, x1 - x0);
                    }
                };
                if (sb == 3) {
                    // Without a mask on this row a0 and a1 both equal r.right, so this call takes
                    // the entire row and the one after the runs takes nothing.
                    outsidePart(r.left, a0, true);
                    if (a1 > a0 && maskRuns) {
                        const int my = static_cast<int>(sy - mTop);
                        // Runs are in mask columns and mLeft shifts them into layer columns: with
                        // mLeft = 20, run 5-15 covers 25-35. Columns in no run are left untouched,
                        // so the runs have to include every mask pixel above zero.
                        for (const GvCoverageRun* run = maskRuns->RowBegin(my); run != maskRuns->RowEnd(my); ++run) {
                            const int x0 = static_cast<int>(std::max<long long>(run->begin + mLeft, a0));
                            const int x1 = static_cast<int>(std::min<long long>(run->end + mLeft, a1));
                            if (x1 <= x0)
                                continue;
                            if (run->opaque)
                                std::memcpy(at(x0), from(x0), static_cast<std::size_t>(x1 - x0) * 3);
                            else
                                kernels.blend24(at(x0), from(x0), maskAt(x0), 0, x1 - x0);
                        }
                    }
                    outsidePart(a1, r.right, true);
                    continue;
                }
                // A run is split at the mask's edges. Run 10-50 with masked columns 20-40 gives
                // 10-20 outside, 20-40 masked and 40-50 outside. A run 10-15 ends before the mask,
                // so its other two spans come out reversed and are skipped.
                for (const GvCoverageRun* run = sourceRuns->RowBegin(sy); run != sourceRuns->RowEnd(sy); ++run) {
                    const int x0 = std::max(run->begin, r.left), x1 = std::min(run->end, r.right);
                    if (x1 <= x0)
                        continue;
                    outsidePart(x0, std::min(x1, a0), run->opaque);
                    const int m0 = std::max(x0, a0), m1 = std::min(x1, a1);
                    if (m1 > m0)
                        kernels.blend32(at(m0), from(m0), maskAt(m0), 0, m1 - m0);
                    outsidePart(std::max(x0, a1), x1, run->opaque);
                }
                continue;
            }
            if (fast) {
                BYTE* d = RowOf(cy) + static_cast<std::ptrdiff_t>(layer.x + r.left) * 3;
                const int sb = bpp / 8;
                const BYTE* s = view->RowOf(sy) + static_cast<std::ptrdiff_t>(r.left) * sb;
                if (!maskRow) {
                    GvComposeRowReference(d, s, sb, nullptr, outside, r.right - r.left);
                    continue;
                }
                const int a0 = static_cast<int>(std::clamp<long long>(mLeft, r.left, r.right));
                const int a1 = static_cast<int>(std::clamp<long long>(mRight, a0, r.right));
                GvComposeRowReference(d, s, sb, nullptr, outside, a0 - r.left);
                if (a1 > a0) {
                    // The pointer starts at the mask column that belongs to layer column a0, which
                    // is above 0 when the redraw area begins inside the mask.
                    const BYTE* m = mask->RowOf(static_cast<int>(sy - mTop)) + (a0 - mLeft);
                    GvComposeRowReference(d + (a0 - r.left) * 3, s + (a0 - r.left) * sb, sb, m, 0, a1 - a0);
                }
                GvComposeRowReference(d + (a1 - r.left) * 3, s + (a1 - r.left) * sb, sb, nullptr, outside, r.right - a1);
                continue;
            }
            for (int sx = r.left; sx < r.right; ++sx) {
                const std::uint32_t s = view->GetPixel(sx, sy);
                int a = static_cast<int>(s >> 24);
                // Only a 32-bit source is read with its own alpha; for other depths the top byte
                // is replaced by full opacity.
                if (bpp != 32)
                    a = 255;
                int v = outside;
                if (maskRow && sx >= mLeft && sx < mRight)
                    v = static_cast<int>(mask->GetPixel(static_cast<int>(sx - mLeft), static_cast<int>(sy - mTop)) & 0xFF);
                // The mask limits the alpha rather than multiplying it: alpha 200 under a mask
                // value of 128 gives 128.
                a = std::min(a, v);
                if (a == 0)
                    continue;
                const int cx = layer.x + sx;
                if (a == 255) {
                    SetPixel(cx, cy, s | 0xFF000000u);
                    continue;
                }
                const std::uint32_t d = GetPixel(cx, cy);
                const std::uint32_t mixed = 0xFF000000u | std::uint32_t(GvMix((d >> 16) & 0xFF, (s >> 16) & 0xFF, a)) << 16
                    | std::uint32_t(GvMix((d >> 8) & 0xFF, (s >> 8) & 0xFF, a)) << 8 | GvMix(d & 0xFF, s & 0xFF, a);
                SetPixel(cx, cy, mixed);
            }
        }
    }
    // Reached even when clipping left nothing to draw, so the rectangle Redraw stored does not
    // linger in the target.
    view->CGvSurface::CommitDirty();
    if (maskLayer)
        maskLayer->mask->CommitDirty();
}

void CGvLayerCanvas::MarkComposed()
{
    // The bookkeeping of a partial redraw, without its composing.
    for (int i = 0; i < GV_LAYER_COUNT; ++i) {
        GvLayer& layer = layers[i];
        m_shownVisible[i] = layer.visible;
        // A hidden layer keeps its dirty byte and its pending image changes for the time it is
        // shown again.
        if (!layer.visible || layer.IsEmpty())
            continue;
        layer.dirty = 0;
        if (CGvViewDib* image = ComposedImage(i)) {
            image->IsDirty();  // brings the view up to date before its changes are dropped
            image->CommitDirty();
        }
    }
    CGvSurface::CommitDirty();
}

// Works in three passes: collect the area, store it in every target that will be composed, then
// compose by rising index. Targets get their rectangles before any drawing, so unchanged layers
// above or below a changed one are drawn again too.
void CGvLayerCanvas::Redraw(BYTE all)
{
    if (IsEmptyImage())
        return;
    CGvRect& area = m_work1;
    if (all == 1) {
        // Everything is recomposed, so the records' dirty bytes are consumed too.
        for (int i = 0; i < GV_LAYER_COUNT; ++i) {
            m_shownVisible[i] = layers[i].visible;
            if (layers[i].visible)
                layers[i].dirty = 0;
        }
        area.Set(0, 0, GetWidth(), GetHeight());
        CGvSurface::SetDirtyRect(area);
    } else {
        for (int i = 0; i < GV_LAYER_COUNT; ++i) {
            GvLayer& layer = layers[i];
            // A layer shown or hidden by writing its visible byte needs its area again.
            if (layer.visible != m_shownVisible[i] && !layer.IsEmpty())
                MarkDirty(layer);
            m_shownVisible[i] = layer.visible;
            if (!layer.visible || layer.IsEmpty())
                continue;
            CGvViewDib* image = ComposedImage(i);
            // Asking brings the view up to date, so nothing is committed unseen.
            const bool changed = image && image->IsDirty();
            // The dirty byte takes precedence over the image's narrower rectangle. It also serves
            // effect texts, which have no image to report a change.
            if (layer.dirty == 1) {
                layer.dirty = 0;
                MarkDirty(layer);
            } else if (changed) {
                CGvRect d;
                image->GetDirtyRect(d);
                // The image reports in its own coordinates. They are clipped to the layer's box
                // and then moved: columns 5-15 of a layer at x = 40 become 45-55 on the canvas.
                d.Intersect(0, 0, std::max(layer.width, 0), std::max(layer.height, 0));
                if (HasPixels(d))
                    CGvSurface::AddDirty(Offset(d, layer.x, layer.y));
            }
            if (image)
                image->CommitDirty();
        }
        // Collects what was added above together with what earlier moves, swaps and deletions
        // left. The canvas does not commit this rectangle here, so it is still set when the redraw
        // ends.
        CGvSurface::GetDirtyRect(area);
        if (area.IsEmpty())
            return;
    }

    for (int i = 0; i < GV_LAYER_COUNT; ++i) {
        GvLayer& layer = layers[i];
        if (!layer.visible || (layer.type != GV_LAYER_DIB24 && layer.type != GV_LAYER_DIB32 && layer.type != GV_LAYER_TEXT))
            continue;
        CGvViewDib* image = ComposedImage(i);
        if (!image)
            continue;
        CGvDib* target = image->GetDrawTarget();
        // The canvas area is shifted back into layer coordinates: area 50-80 over a layer at x =
        // 30 becomes 20-50.
        CGvRect r = Offset(area, -static_cast<long long>(layer.x), -static_cast<long long>(layer.y));
        CGvRect bounds;
        target->GetBounds(bounds);
        if (bounds.IsEmpty())
            r.SetEmpty();
        r.Intersect(bounds);
        // This replaces whatever the target had pending. The explicit CGvSurface call sets the
        // surface's own rectangle and bypasses any override.
        target->CGvSurface::SetDirtyRect(r);
    }

    if (!CoveredByFirstLayer(area))
        ClearArea(area);

    for (int i = 0; i < GV_LAYER_COUNT; ++i) {
        GvLayer& layer = layers[i];
        if (!layer.visible)
            continue;
        if (layer.type == GV_LAYER_DIB24 || layer.type == GV_LAYER_DIB32 || layer.type == GV_LAYER_TEXT) {
            if (CGvViewDib* image = ComposedImage(i))
                Compose(image->GetDrawTarget(), layer);
        } else if (layer.type == GV_LAYER_EFFECTTEXT && layer.effectText) {
            CGvRect r = Offset(area, -static_cast<long long>(layer.x), -static_cast<long long>(layer.y));
            r.Intersect(0, 0, std::max(layer.width, 0), std::max(layer.height, 0));
            // An effect text draws straight into the canvas bits. It receives the destination
            // corner in canvas coordinates and the part to draw in its own box coordinates.
            if (HasPixels(r))
                layer.effectText->Render(CGvDib::GetHeader(), CGvDib::GetBits(), layer.x + r.left, layer.y + r.top,
                                         r.left, r.top, r.right, r.bottom);
        }
    }
}

// Editing ---------------------------------------------------------------------

bool CGvLayerCanvas::EndEditFor(int index)
{
    const bool was = m_editing && m_editedLayer == index;
    if (was)
        EndEdit();
    return was;
}

// Resuming takes a fresh copy, so edits made before the interruption can no longer be undone.
// Nothing happens if the layer has no image now.
void CGvLayerCanvas::ResumeEdit(int index, bool wasEdited)
{
    if (wasEdited && GetLayerImage(index))
        BeginEdit(index);
}

bool CGvLayerCanvas::EditedImageIntact()
{
    if (!m_editing)
        return false;
    // Only the pointers are compared, so an image that has since been replaced is not touched; the
    // outdated edit is dropped instead.
    if (!m_backup || !IsValidIndex(m_editedLayer) || GetLayerImage(m_editedLayer) != m_editedImage) {
        EndEdit();
        return false;
    }
    return true;
}

// Keeps a copy of the image so that edits can be undone. The rule the edit methods share is that
// image and copy differ only inside the image's change rectangle, which is why that rectangle is
// cleared once the copy exists.
BOOL CGvLayerCanvas::BeginEdit(int index)
{
    EndEdit();
    CGvViewDib* image = GetLayerImage(index);
    if (!image || image->IsEmptyImage())
        return FALSE;
    std::unique_ptr<CGvViewDib> backup;
    switch (layers[index].type) {
    case GV_LAYER_DIB24: backup = std::make_unique<CGvDib24>(); break;
    case GV_LAYER_DIB32: backup = std::make_unique<CGvDib32>(); break;
    // GetLayerImage returned an image, so the type left over here can only be the mask.
    default: backup = std::make_unique<CGvDibMask>(); break;
    }
    // The copy is held locally until it has succeeded. On failure the canvas is simply not
    // editing, as the earlier edit was ended above.
    if (!backup->Copy(image))
        return FALSE;
    m_backup = std::move(backup);
    m_editedImage = image;
    m_editedLayer = index;
    m_editing = 1;
    image->ClearChanges();
    return TRUE;
}

// The image keeps its edited pixels; just the copy and the way back are given up.
void CGvLayerCanvas::EndEdit()
{
    m_backup.reset();
    m_editedImage = nullptr;
    m_editedLayer = -1;
    m_editing = 0;
}

// Accepts the edits so far by copying only the changed rectangle into the backup. Editing stays
// on, and a later undo returns to this state.
void CGvLayerCanvas::CommitEdit()
{
    if (!EditedImageIntact())
        return;
    if (m_editedImage->HasChanges()) {
        CGvRect changes;
        m_editedImage->GetChanges(changes);
        m_backup->BlitFrom(m_editedImage, changes);
        m_editedImage->ClearChanges();
    }
}

// Exchanges the changed pixels between image and backup instead of just restoring them. The change
// rectangle is not cleared here, so a second call brings the edits back.
BOOL CGvLayerCanvas::UndoEdit()
{
    if (!EditedImageIntact())
        return FALSE;
    if (!m_editedImage->HasChanges())
        return FALSE;
    CGvRect area;
    m_editedImage->GetChanges(area);
    // Only pixels both pictures have are exchanged.
    CGvRect backupBounds;
    m_backup->GetBounds(backupBounds);
    if (backupBounds.IsEmpty())
        return FALSE;
    area.Intersect(backupBounds);
    if (!HasPixels(area))
        return FALSE;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            // The edited pixel must be saved before it is overwritten. If the image has 7 and the
            // backup 3, they hold 3 and 7 afterwards.
            const std::uint32_t mine = m_editedImage->GetPixel(x, y);
            m_editedImage->SetPixel(x, y, m_backup->GetPixel(x, y));
            m_backup->SetPixel(x, y, mine);
        }
    }
    // Reported in image coordinates, so the next partial redraw picks the area up through the
    // layer.
    m_editedImage->AddDirty(area);
    return TRUE;
}
