// Editing of the picture rows: photos put into a slot, turned, exchanged in the
// stacking order, restored from the card's source file and removed; clips;
// the decoration frame. Restores read every picture of the source first and
// only then replace the rows, so a damaged or vanished source never costs the
// card the photo it shows.
#include "document/CardDocument.h"

#include <climits>
#include <cstdlib>
#include <utility>

#include "document/CardFileReader.h"
#include "document/SavedCardFile.h"
#include "document/TemplateFile.h"
#include "imaging/GvDib24.h"
#include "imaging/GvDib32.h"
#include "imaging/GvDibMask.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/GvLayerWindow.h"
#include "platform/system/Paths.h"

namespace {

// Largest layer side a record may ask for: far beyond any card at any print
// scale, small enough that a damaged record cannot ask for gigabytes of view.
constexpr int kMaxRecordSide = 8192;
// Corners may lie off the card on either side, so a record's x and y are limited by distance from
// zero. With the side limit, a right or bottom edge stays at or below 32767 + 8192 = 40959, so
// adding the two cannot overflow an int.
constexpr int kMaxRecordCorner = 32767;

struct Box {
    int x, y, width, height;
};

// Default boxes of a new photo and of a new clip.
constexpr Box kPhotoBoxLandscape[2] = { { 55, 66, 110, 132 }, { 275, 66, 110, 132 } };
// The portrait boxes are the landscape ones with x and y, and width and height, exchanged: { 55,
// 66, 110, 132 } becomes { 66, 55, 132, 110 }. A change to one table needs the same change in the
// other.
constexpr Box kPhotoBoxPortrait[2] = { { 66, 55, 132, 110 }, { 66, 275, 132, 110 } };
// Three clips put in one after another form a cascade, each box 10 pixels further right and down
// than the one before, so a new clip does not fully cover an earlier one.
constexpr Box kClipBoxLandscape[3] = { { 220, 132, 220, 132 }, { 230, 142, 220, 132 }, { 240, 152, 220, 132 } };
constexpr Box kClipBoxPortrait[3] = { { 132, 220, 132, 220 }, { 142, 230, 132, 220 }, { 152, 240, 132, 220 } };

bool IsPhotoSlot(int slot) { return slot == CARD_ROW_PHOTO1 || slot == CARD_ROW_PHOTO2; }
bool IsClipRow(int row) { return row >= CARD_ROW_CLIP1 && row <= CARD_ROW_CLIP3; }
// Expects one of the two photo rows; a different row number would come back as CARD_ROW_PHOTO1.
int OtherPhotoRow(int row) { return row == CARD_ROW_PHOTO1 ? CARD_ROW_PHOTO2 : CARD_ROW_PHOTO1; }

// A picture named by the screens from the settings: either separator, any case.
bool LoadPictureFile(CGvDib32& picture, const char* path)
{
    const std::string resolved = ResolvePathNoCase(ToNativeSeparators(path));
    // A file that loads but holds an empty image counts as a failure too. The picture object stays
    // with the caller, who deletes it on false.
    return picture.Load(resolved.c_str()) && !picture.IsEmptyImage();
}

// The crop of a photo turned with it, by the mapping the canvas applies to a
// layer's view rectangle (W and H are the turned picture's size).
void RotateCrop(CGvViewDib* photo, const CGvRect& r, int angle)
{
    // These must be read after the photo was turned. For 90 degrees, a 400 x 300 photo is now 300
    // x 400, so W is 300, and the crop (10, 20, 110, 220) becomes (300 - 220, 10, 300 - 20, 110) =
    // (80, 10, 280, 110): the 100 x 200 crop is now 200 x 100.
    const int W = photo->GetWidth();
    const int H = photo->GetHeight();
    switch (angle) {
    case 90: photo->SetViewRect(W - r.bottom, r.left, W - r.top, r.right); break;
    case 180: photo->SetViewRect(W - r.right, H - r.bottom, W - r.left, H - r.top); break;
    case 270: photo->SetViewRect(r.top, H - r.right, r.bottom, H - r.left); break;
    default: break;
    }
}

}  // namespace

// ---- record placement ----

bool CCardDocument::RecordRect(const PictureRecord& record, BYTE fromTemplate, int* x, int* y, int* width,
                               int* height) const
{
    // The checks run on local copies and the outputs are written last, so a refused record leaves
    // the caller's variables unset.
    int rx = record.x, ry = record.y, rw = record.width, rh = record.height;
    // Template records are in units of half a canvas pixel: x 110 and width 220 give 55 and 110.
    // Halving comes before the range check, so a template width of 1 becomes 0 and is refused,
    // while 16384 becomes 8192 and still passes.
    if (fromTemplate) {
        rx /= 2;
        ry /= 2;
        rw /= 2;
        rh /= 2;
    }
    if (rw < 1 || rh < 1 || rw > kMaxRecordSide || rh > kMaxRecordSide || std::abs(rx) > kMaxRecordCorner ||
        std::abs(ry) > kMaxRecordCorner)
        return false;
    *x = rx;
    *y = ry;
    *width = rw;
    *height = rh;
    return true;
}

PackedDib* CCardDocument::LoadRecordBlock(const PictureRecord& record, BYTE fromTemplate)
{
    // A record's offset and size mean something only in the file it was read from, so fromTemplate
    // has to name that same file.
    return fromTemplate ? m_templateFile->LoadPicture(record) : m_savedCardFile->LoadPicture(record);
}

CGvLibBase* CCardDocument::LoadRecordObject(const PictureRecord& record, int type, BYTE fromTemplate)
{
    // The class created here must match the layer type the caller later gives to SetLayer, since
    // the canvas is told the type separately from the object. An unknown type returns before the
    // file is read.
    CGvDib* image = nullptr;
    switch (type) {
    case GV_LAYER_DIB24: image = new CGvDib24; break;
    case GV_LAYER_DIB32: image = new CGvDib32; break;
    case GV_LAYER_MASK: image = new CGvDibMask; break;
    default: return nullptr;
    }
    PackedDib* block = LoadRecordBlock(record, fromTemplate);
    if (block == nullptr || !image->Attach(block, 1)) {  // Attach frees a block it refuses
        delete image;
        return nullptr;
    }
    return image;
}

// Reads the rectangle and the picture before it calls SetLayer, so on false the row still shows
// what it showed before.
bool CCardDocument::ReloadPicture(const PictureRecord& record, int row, int type, BYTE fromTemplate)
{
    int x, y, w, h;
    if (!m_layerWindow || !CGvLayerCanvas::IsValidIndex(row) || !RecordRect(record, fromTemplate, &x, &y, &w, &h))
        return false;
    CGvLibBase* object = LoadRecordObject(record, type, fromTemplate);
    if (object == nullptr)
        return false;
    m_layerWindow->canvas.SetLayer(row, type, x, y, w, h, object);
    return true;
}

bool CCardDocument::ReloadTemplatePicture(const PictureRecord& record, int row, int type)
{
    return ReloadPicture(record, row, type, 1);
}

bool CCardDocument::ReloadSavedPicture(const PictureRecord& record, int row, int type)
{
    return ReloadPicture(record, row, type, 0);
}

bool CCardDocument::PlacePhotoRecord(const PictureRecord& record, int row, BYTE fromTemplate,
                                     const CSavedCardFile* saved)
{
    int x, y, w, h;
    if (!m_layerWindow || PhotoIndex(row) < 0 || !RecordRect(record, fromTemplate, &x, &y, &w, &h))
        return false;
    // Two pictures come out of one block: the document holds the full-resolution photo for saving
    // and printing, and the screen copy returned here becomes the layer's object.
    CGvDib24* screen = SetFullPhoto(LoadRecordBlock(record, fromTemplate), row);
    if (screen == nullptr)
        return false;
    // Effects and crops belong to the rows as the file stores them (photo 0 is row 1).
    if (saved != nullptr) {
        const int photo = row == CARD_ROW_PHOTO1 ? 0 : 1;
        // The screen copy is handed over explicitly because it is not in the row yet; SetLayer
        // below puts it there with the saved effects and crop already applied.
        ApplySavedPhotoState(row, saved->GetCrop(photo), saved->GetEffects(photo), screen);
    }
    CGvLayerCanvas& canvas = m_layerWindow->canvas;
    canvas.SetLayer(row, GV_LAYER_DIB24, x, y, w, h, screen);
    // The mask of a photo lives in the row right after it, and the photo's frame in the row after
    // that; the editing functions below rely on this order.
    canvas.SetLayerMask(row, row + 1);
    return true;
}

// ---- photos ----

bool CCardDocument::SetPhoto(int slot, PackedDib* dib)
{
    if (dib == nullptr)
        return false;
    // From here on the block belongs to this function, so a refused slot or a document without a
    // window has to free it rather than leave it to the caller.
    CGvLibBase::RegisterBlock(dib);
    if (!m_layerWindow || !IsPhotoSlot(slot)) {
        CGvLibBase::Free(dib);
        return false;
    }
    // A slot is the photo as the user names it, a row is its place in the stack. They part once
    // the photos are exchanged, so full photos, effects and layers are all addressed by row.
    const int row = SlotToRow(slot);
    CGvDib24* screen = SetFullPhoto(dib, row);
    if (screen == nullptr)
        return false;

    // A landscape card boxes by the slot asked for, a portrait one by the row the photo lands in.
    const Box& box = m_landscape ? kPhotoBoxLandscape[slot == CARD_ROW_PHOTO1 ? 0 : 1]
                                 : kPhotoBoxPortrait[row == CARD_ROW_PHOTO1 ? 0 : 1];
    CGvLayerCanvas& canvas = m_layerWindow->canvas;
    canvas.ReplaceLayerObjectFit(row, GV_LAYER_DIB24, box.x, box.y, box.width, box.height, screen->GetWidth(),
                                 screen->GetHeight(), screen);
    canvas.SetLayerMask(row, row + 1);
    // The fit can leave the photo with another rectangle than the default box, so the mask takes
    // its size from the layer as it is now and not from box.
    const GvLayer& photo = canvas.layers[row];
    if (!canvas.layers[row + 1].IsEmpty())
        canvas.MoveResizeLayer(row + 1, photo.x, photo.y, photo.width, photo.height, 0);
    // Effects chosen for the previous photo in this row must not carry over to the new one.
    ResetEffectSettings(m_effects[PhotoIndex(row)]);
    Redraw(0);
    SelectRow(row, 1);
    return true;
}

void CCardDocument::RotatePhoto(int slot)
{
    if (!m_layerWindow || !IsPhotoSlot(slot))
        return;
    const int row = SlotToRow(slot);
    CGvLayerCanvas& canvas = m_layerWindow->canvas;
    // The layer is turned first; if the canvas refuses, the full photo is left alone and the two
    // stay in the same orientation.
    if (!canvas.RotateLayer(row, 90))
        return;
    // Saving and printing use the full-resolution photo, so it must turn with its screen copy. The
    // crop is read before the turn and set again afterwards in the turned picture's coordinates; a
    // photo without a crop is not given one.
    if (CGvDib24* photo = m_fullPhoto[PhotoIndex(row)]) {
        const bool cropped = photo->HasViewRect();
        CGvRect crop;
        photo->GetViewRect(crop);
        if (photo->Rotate(90) && cropped)
            RotateCrop(photo, crop, 90);
        // The filtered picture kept for this photo was made from the unturned one and no longer
        // fits it.
        ForgetFilteredPhoto(PhotoIndex(row));
    }
    const GvLayer& layer = canvas.layers[row];
    if (!canvas.layers[row + 1].IsEmpty())
        canvas.MoveResizeLayer(row + 1, layer.x, layer.y, layer.width, layer.height, 0);
    Redraw(0);
    SelectRow(row, 1);
}

void CCardDocument::SetPhotoOrder(int slot, BYTE front)
{
    if (!m_layerWindow || !IsPhotoSlot(slot))
        return;
    // The photos count as swapped when photo 1 is to be in front or photo 2 behind. Slot 1 with
    // front 1 gives true == true, so 1; slot 2 with front 1 gives false == true, so 0; slot 2 with
    // front 0 gives 1.
    const BYTE wanted = (slot == CARD_ROW_PHOTO1) == (front == 1) ? 1 : 0;
    if ((m_photosSwapped != 0 ? 1 : 0) == wanted)
        return;
    m_photosSwapped = wanted;
    CGvLayerCanvas& canvas = m_layerWindow->canvas;
    // Photo, mask and frame change places as a group, so each photo keeps its own mask and frame.
    for (int i = 0; i < 3; ++i)
        canvas.SwapLayers(CARD_ROW_PHOTO1 + i, CARD_ROW_PHOTO2 + i);
    // Everything the document holds per photo is indexed by row, so it has to follow the layers.
    // An array left out here would pair one photo's layer with the other's full picture, filtered
    // copy, halving flag or effects.
    std::swap(m_fullPhoto[0], m_fullPhoto[1]);
    std::swap(m_filtered[0], m_filtered[1]);
    std::swap(m_halved[0], m_halved[1]);
    for (int i = 0; i < kEffectCount; ++i)
        std::swap(m_effects[0][i], m_effects[1][i]);
    Redraw(0);
    SelectRow(slot == CARD_ROW_PHOTO1 ? CARD_ROW_PHOTO2 : CARD_ROW_PHOTO1, 1);
}

void CCardDocument::RemovePhoto(int slot)
{
    if (!m_layerWindow || !IsPhotoSlot(slot))
        return;
    const int row = SlotToRow(slot);
    CGvLayerCanvas& canvas = m_layerWindow->canvas;
    // The mask and the frame go with the photo they belong to.
    for (int i = 0; i < 3; ++i)
        canvas.DeleteLayer(row + i);
    Redraw(0);
    SelectRow(row, 1);
}

namespace {

// Pictures read for a restore before any row is touched.
struct RestoredGroup {
    // The group owns these objects until they are handed to the document or the canvas. Handing
    // over goes through std::exchange, which leaves null behind, so the destructor frees just what
    // an early return or a missing step left here.
    CGvDib24* photo { nullptr };   // the full-resolution photo
    CGvDib24* screen { nullptr };  // its screen copy
    BYTE halved { 0 };
    int photoRect[4] {};
    CGvLibBase* mask { nullptr };
    int maskRect[4] {};
    CGvLibBase* frame { nullptr };
    int frameRect[4] {};

    ~RestoredGroup()
    {
        delete photo;
        delete screen;
        delete mask;
        delete frame;
    }
};

}  // namespace

// A wrong slot or a missing window gives CARD_ERR_MAGIC, a vanished source CARD_ERR_FILE, an
// unusable record or picture CARD_ERR_PICTURE. A record that is simply not present is no error:
// its row ends up empty and the result is CARD_OK.
int CCardDocument::RestorePhoto(int slot)
{
    if (!m_layerWindow || !IsPhotoSlot(slot))
        return CARD_ERR_MAGIC;
    const int row = SlotToRow(slot);
    // Save sets this flag, so after a first save the photo comes back from the saved card and no
    // longer from the template. The negated flag is what the record functions below take as
    // fromTemplate.
    const BYTE fromSaved = m_cameFromSavedCard;
    if (fromSaved ? !m_savedCardFile->Exists() : !m_templateFile->Exists())
        return CARD_ERR_FILE;

    // The group of the source that holds what this row shows now.
    int group = row;
    // A saved card stores its rows in the order they had when saved, so what counts is whether the
    // order differs from the file's. Saved unswapped and swapped now, row CARD_ROW_PHOTO1 is found
    // in the file's CARD_ROW_PHOTO2 group; saved swapped and still swapped, the rows match. A
    // template has no such flag, so there the present order alone decides.
    if (fromSaved) {
        const bool fileSwapped = m_savedCardFile->GetSwapFlag() != 0;
        if ((m_photosSwapped != 0) != fileSwapped)
            group = OtherPhotoRow(row);
    } else if (m_photosSwapped != 0) {
        group = OtherPhotoRow(row);
    }
    const PictureRecord* records[3];
    for (int i = 0; i < 3; ++i)
        records[i] = fromSaved ? &m_savedCardFile->GetRowRecord(group + i) : &m_templateFile->GetPictureRecord(group + i);

    RestoredGroup restored;
    if (records[0]->IsPresent()) {
        int* r = restored.photoRect;
        if (!RecordRect(*records[0], !fromSaved, &r[0], &r[1], &r[2], &r[3]))
            return CARD_ERR_PICTURE;
        PackedDib* block = LoadRecordBlock(*records[0], !fromSaved);
        if (block == nullptr)
            return CARD_ERR_PICTURE;
        restored.photo = new CGvDib24;
        if (!restored.photo->Attach(block, 1))
            return CARD_ERR_PICTURE;
        // The halving flag is decided on the full photo and kept beside it, because m_halved must
        // describe the screen copy that was really made.
        restored.halved = NeedsHalving(restored.photo);
        restored.screen = MakeScreenCopy(restored.photo, restored.halved);
        if (restored.screen == nullptr)
            return CARD_ERR_PICTURE;
    }
    // Mask and frame are read by the same steps. The object pointers lead into restored, so a mask
    // already loaded is freed when the frame then fails.
    const struct {
        int recordIndex;
        int type;
        CGvLibBase** object;
        int* rect;
    } parts[2] = { { 1, GV_LAYER_MASK, &restored.mask, restored.maskRect },
                   { 2, GV_LAYER_DIB32, &restored.frame, restored.frameRect } };
    for (const auto& part : parts) {
        const PictureRecord& record = *records[part.recordIndex];
        if (!record.IsPresent())
            continue;
        int* r = part.rect;
        if (!RecordRect(record, !fromSaved, &r[0], &r[1], &r[2], &r[3]))
            return CARD_ERR_PICTURE;
        *part.object = LoadRecordObject(record, part.type, !fromSaved);
        if (*part.object == nullptr)
            return CARD_ERR_PICTURE;
    }

    // Everything is read: now the rows change.
    CGvLayerCanvas& canvas = m_layerWindow->canvas;
    // All three rows are emptied first, so a mask or frame the source does not have disappears and
    // does not stay around the restored photo.
    for (int i = 0; i < 3; ++i)
        canvas.DeleteLayer(row + i);
    const int index = PhotoIndex(row);
    if (restored.photo != nullptr) {
        delete m_fullPhoto[index];
        m_fullPhoto[index] = std::exchange(restored.photo, nullptr);
        // The filtered picture kept for this index came from the photo just deleted.
        ForgetFilteredPhoto(index);
        m_halved[index] = restored.halved;
        const int* r = restored.photoRect;
        canvas.SetLayer(row, GV_LAYER_DIB24, r[0], r[1], r[2], r[3], std::exchange(restored.screen, nullptr));
        canvas.SetLayerMask(row, row + 1);
    }
    if (restored.mask != nullptr) {
        const int* r = restored.maskRect;
        canvas.SetLayer(row + 1, GV_LAYER_MASK, r[0], r[1], r[2], r[3], std::exchange(restored.mask, nullptr));
        canvas.SetLayerLocked(row + 1, 1);
        // The mask hangs on the photo and the frame on the mask, so moving or resizing the photo
        // takes both along.
        canvas.SetLayerParent(row + 1, row);
    }
    if (restored.frame != nullptr) {
        const int* r = restored.frameRect;
        canvas.SetLayer(row + 2, GV_LAYER_DIB32, r[0], r[1], r[2], r[3], std::exchange(restored.frame, nullptr));
        canvas.SetLayerLocked(row + 2, 1);
        canvas.SetLayerParent(row + 2, row + 1);
    }
    if (fromSaved) {
        if (!canvas.layers[row].IsEmpty()) {
            // Crops and effects are looked up by the file's group, not by the row: with the order
            // changed since saving, row CARD_ROW_PHOTO1 may need the file's photo 1, the second
            // one. This runs after SetLayer because the state is applied to the picture now in the
            // row.
            const int photoNumber = group == CARD_ROW_PHOTO1 ? 0 : 1;
            ApplySavedPhotoState(row, m_savedCardFile->GetCrop(photoNumber), m_savedCardFile->GetEffects(photoNumber));
        }
    } else {
        // The template branch takes no effects from its source, so the settings of the photo
        // replaced are cleared.
        ResetEffectSettings(m_effects[index]);
    }
    Redraw(0);
    SelectRow(row, 1);
    return CARD_OK;
}

// ---- clips ----

bool CCardDocument::SetClip(int row, const char* path)
{
    if (!m_layerWindow || !IsClipRow(row) || path == nullptr)
        return false;
    auto* clip = new CGvDib32;
    // The picture is loaded before the canvas is touched, so an unreadable file leaves the clip
    // already in the row.
    if (!LoadPictureFile(*clip, path)) {
        delete clip;
        return false;
    }
    const int k = row - CARD_ROW_CLIP1;
    const Box& box = m_landscape ? kClipBoxLandscape[k] : kClipBoxPortrait[k];
    m_layerWindow->canvas.ReplaceLayerObjectFit(row, GV_LAYER_DIB32, box.x, box.y, box.width, box.height,
                                                clip->GetWidth(), clip->GetHeight(), clip);
    Redraw(0);
    SelectRow(row, 1);
    return true;
}

int CCardDocument::RestoreClip(int row)
{
    if (!m_layerWindow || !IsClipRow(row))
        return CARD_ERR_MAGIC;
    const BYTE fromSaved = m_cameFromSavedCard;
    if (fromSaved ? !m_savedCardFile->Exists() : !m_templateFile->Exists())
        return CARD_ERR_FILE;
    // Changing the photo order moves the photo groups and not the clips, so the row number is the
    // same in the source.
    const PictureRecord& record = fromSaved ? m_savedCardFile->GetRowRecord(row) : m_templateFile->GetPictureRecord(row);
    CGvLibBase* clip = nullptr;
    int x = 0, y = 0, w = 0, h = 0;
    if (record.IsPresent()) {
        if (!RecordRect(record, !fromSaved, &x, &y, &w, &h))
            return CARD_ERR_PICTURE;
        clip = LoadRecordObject(record, GV_LAYER_DIB32, !fromSaved);
        if (clip == nullptr)
            return CARD_ERR_PICTURE;
    }
    CGvLayerCanvas& canvas = m_layerWindow->canvas;
    // Reached once the source has been read without error. A source without a clip in this row
    // leaves it empty, which still counts as success.
    canvas.DeleteLayer(row);
    if (clip != nullptr)
        canvas.SetLayer(row, GV_LAYER_DIB32, x, y, w, h, clip);
    Redraw(0);
    SelectRow(row, 1);
    return CARD_OK;
}

void CCardDocument::RemoveClip(int row)
{
    if (!m_layerWindow || !IsClipRow(row))
        return;
    m_layerWindow->canvas.DeleteLayer(row);
    Redraw(0);
    SelectRow(row, 1);
}

// ---- decoration frame and blank card ----

bool CCardDocument::SetDesignFrame(const char* path)
{
    if (!m_layerWindow || path == nullptr)
        return false;
    auto* frame = new CGvDib32;
    if (!LoadPictureFile(*frame, path)) {
        delete frame;
        return false;
    }
    CGvLayerCanvas& canvas = m_layerWindow->canvas;
    // The frame's box is the whole canvas whatever the size of the picture file, and the layer is
    // locked in that place.
    canvas.SetLayer(CARD_ROW_DESIGNFRAME, GV_LAYER_DIB32, 0, 0, m_canvasWidth, m_canvasHeight, frame);
    canvas.SetLayerLocked(CARD_ROW_DESIGNFRAME, 1);
    Redraw(0);
    return true;
}

void CCardDocument::RemoveDesignFrame()
{
    if (!m_layerWindow)
        return;
    m_layerWindow->canvas.DeleteLayer(CARD_ROW_DESIGNFRAME);
    Redraw(0);
}

void CCardDocument::NewBlankCard()
{
    Reset();
    CreateCardWindow(1);
    CGvLayerCanvas& canvas = m_layerWindow->canvas;
    // Save writes a picture row only if its layer has the type listed for that row, so the
    // background has to be a 24-bit picture and the drawing below a 32-bit one.
    auto* background = new CGvDib24;
    background->Create(m_canvasWidth, m_canvasHeight, 0xFFFFFFFFu);
    canvas.SetLayer(CARD_ROW_BACKGROUND, GV_LAYER_DIB24, 0, 0, m_canvasWidth, m_canvasHeight, background);
    canvas.SetLayerLocked(CARD_ROW_BACKGROUND, 1);
    auto* drawing = new CGvDib32;
    // All bits zero, alpha included, gives an empty drawing layer over the white background.
    drawing->Create(m_canvasWidth, m_canvasHeight, 0u);
    canvas.SetLayer(CARD_ROW_DRAWING, GV_LAYER_DIB32, 0, 0, m_canvasWidth, m_canvasHeight, drawing);
    canvas.SetLayerLocked(CARD_ROW_DRAWING, 1);
    Redraw(1);
}
