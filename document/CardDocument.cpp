// The card model: construction and reset, the host window, the photo-slot
// mapping, the full-resolution photos with their screen copies, and the small
// queries the screens ask. Loading, saving, editing and the text rows live in
// their own files.
#include "document/CardDocument.h"

#include <algorithm>
#include <cstring>

#include "document/SavedCardFile.h"
#include "document/TemplateFile.h"
#include "imaging/GvDib24.h"
#include "imaging/GvDib32.h"
#include "imaging/GvEffectText.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/GvLayerWindow.h"

namespace {

// Copies a terminated string into a fixed field; an empty field when it does
// not fit (a folder cut short would name another folder).
void CopyField(char* field, std::size_t size, const char* text)
{
    // Emptied first, so both early returns below leave an empty string and not the previous text.
    field[0] = '\0';
    if (text == nullptr)
        return;
    const std::size_t length = std::strlen(text);
    // The terminator needs a byte too: an 8-byte field takes at most 7 characters.
    if (length >= size)
        return;
    std::memcpy(field, text, length + 1);
}

}  // namespace

CCardDocument::CCardDocument()
    : m_templateFile(std::make_unique<CTemplateFile>()), m_savedCardFile(std::make_unique<CSavedCardFile>())
{
    ResetEffectSettings(m_effects[0]);
    ResetEffectSettings(m_effects[1]);
}

// The window goes before the photos, because a row may still show a block that a full photo or its
// filtered copy owns.
CCardDocument::~CCardDocument()
{
    // Screen copies held out of the rows go first: the rows hold the print copies then.
    ExchangeBackPrintPhotos();
    DeleteCardWindow();
    for (CGvDib24*& photo : m_fullPhoto) {
        delete photo;
        photo = nullptr;
    }
}

// Returns the card to an empty landscape one with the default pen. What SetHost stored (parent,
// template folder, window positions) is kept, so a new card window can be created without setting
// it again.
void CCardDocument::Reset()
{
    // Must come before the window and the photos are deleted: the rows may be borrowing blocks
    // from m_fullPhoto or m_filtered, and the held screen copies have no other owner.
    ExchangeBackPrintPhotos();
    DeleteCardWindow();
    m_templateName[0] = '\0';
    m_templateFile->Clear();
    m_savedCardFile->Clear();
    m_cameFromSavedCard = 0;
    m_landscape = 1;
    m_canvasWidth = 440;
    m_canvasHeight = 264;
    m_progressTotal = 0;
    m_progressDone = 0;
    m_photosSwapped = 0;
    for (int i = 0; i < 2; ++i) {
        delete m_fullPhoto[i];
        m_fullPhoto[i] = nullptr;
        ForgetFilteredPhoto(i);
        m_wideText[i] = WideText {};
        m_halved[i] = 0;
        ResetEffectSettings(m_effects[i]);
    }
    SetDefaultPen();
}

void CCardDocument::SetDefaultPen()
{
    m_drawingOn = 0;
    m_penTool = CARD_PEN_DRAW;
    m_penShape = CARD_SHAPE_FREEHAND;
    m_penWidth = 1;
    m_penAlpha = 255;
    m_fillTolerance = 1;
    m_penColour = 0xFF000000u;
}

void CCardDocument::SetHost(CWnd* parent, const char* templateFolder, int landscapeX, int landscapeY, int portraitX,
                            int portraitY)
{
    m_host = parent;
    CopyField(m_templateFolder, sizeof m_templateFolder, templateFolder);
    m_landscapeX = landscapeX;
    m_landscapeY = landscapeY;
    m_portraitX = portraitX;
    m_portraitY = portraitY;
}

// Reads the flag kept by the canvas, so without a card window the card counts as unmodified.
bool CCardDocument::IsModified() const
{
    return m_layerWindow && m_layerWindow->canvas.modified != 0;
}

// The pointer leads into the layer window and dies with it: fetch it again after CreateCardWindow,
// DeleteCardWindow or Reset.
CGvLayerCanvas* CCardDocument::GetCanvas() const
{
    return m_layerWindow ? &m_layerWindow->canvas : nullptr;
}

// Gives the index into m_fullPhoto, m_effects, m_halved, m_filtered and m_heldScreenCopy. Expects
// a row, not a slot; -1 for every other row, which callers test before indexing.
int CCardDocument::PhotoIndex(int row)
{
    if (row == CARD_ROW_PHOTO1)
        return 0;
    if (row == CARD_ROW_PHOTO2)
        return 1;
    return -1;
}

// Exchanges the two photo slots while m_photosSwapped is set and passes every other value through,
// -1 included. The mapping is its own inverse, so applying it twice undoes it: a value already
// mapped to a row must not be mapped again.
int CCardDocument::SlotToRow(int slot) const
{
    if (m_photosSwapped != 0) {
        if (slot == CARD_ROW_PHOTO1)
            return CARD_ROW_PHOTO2;
        if (slot == CARD_ROW_PHOTO2)
            return CARD_ROW_PHOTO1;
    }
    return slot;
}

// Accepts -1 as well as a row, and returns true for it. An empty row is still selected although
// the result is false, so false does not mean that the selection stayed as it was.
bool CCardDocument::Select(int slotOrRow)
{
    if (!m_layerWindow)
        return false;
    const int row = SlotToRow(slotOrRow);
    if (row != -1 && !CGvLayerCanvas::IsValidIndex(row))
        return false;
    m_layerWindow->SelectLayer(row, 1);
    return row == -1 || !m_layerWindow->canvas.layers[row].IsEmpty();
}

// Unlike Select, takes the row as given: no slot mapping and no range check here.
void CCardDocument::SelectRow(int row, BYTE showFrame)
{
    if (m_layerWindow)
        m_layerWindow->SelectLayer(row, showFrame);
}

void CCardDocument::Redraw(BYTE all)
{
    if (m_layerWindow)
        m_layerWindow->Redraw(all);
}

// Replaces any existing window, along with its canvas and layers, so pointers from GetCanvas or
// GetScreenCopy are stale afterwards. Landscape is 440 by 264, portrait 264 by 440, each with its
// own position from SetHost.
bool CCardDocument::CreateCardWindow(BYTE landscape)
{
    DeleteCardWindow();
    m_landscape = landscape != 0 ? 1 : 0;
    m_canvasWidth = m_landscape ? 440 : 264;
    m_canvasHeight = m_landscape ? 264 : 440;
    const int x = m_landscape ? m_landscapeX : m_portraitX;
    const int y = m_landscape ? m_landscapeY : m_portraitY;
    m_layerWindow = std::make_unique<CGvLayerWindow>(m_host, x, y, m_canvasWidth, m_canvasHeight, m_canvasWidth,
                                                     m_canvasHeight);
    return true;
}

void CCardDocument::DeleteCardWindow()
{
    m_layerWindow.reset();
}

// ---- full-resolution photos ----

BYTE CCardDocument::NeedsHalving(const CGvDib24* photo)
{
    // One side over its limit is enough; a photo exactly at both limits is kept at full size.
    return (photo->GetWidth() > kScreenCopyMaxWidth || photo->GetHeight() > kScreenCopyMaxHeight) ? 1 : 0;
}

// Returns a new object that the caller owns, or null when scaling fails. Halves round down: 1201
// by 801 becomes 600 by 400. The photo itself is not resized.
CGvDib24* CCardDocument::MakeScreenCopy(CGvDib24* photo, BYTE halved)
{
    int w = photo->GetWidth();
    int h = photo->GetHeight();
    if (halved) {
        w = std::max(1, w / 2);  // a photo one pixel high stays one pixel high
        h = std::max(1, h / 2);
    }
    auto* copy = new CGvDib24;
    if (!copy->CreateScaled(photo, w, h)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// Takes over dib on every path: it is freed on refusal or ends up owned by the stored photo. The
// returned screen copy belongs to the caller, who has to put it into the row; this method does not
// touch the row. Null means that the previous photo, if any, is still in place.
CGvDib24* CCardDocument::SetFullPhoto(PackedDib* dib, int row)
{
    const int index = PhotoIndex(row);
    if (dib == nullptr)
        return nullptr;
    if (index < 0 || !m_layerWindow) {
        CGvLibBase::Free(dib);
        return nullptr;
    }
    auto* photo = new CGvDib24;
    if (!photo->Attach(dib, 1)) {  // a block that is no picture is freed by Attach
        delete photo;
        return nullptr;
    }
    const BYTE halved = NeedsHalving(photo);
    CGvDib24* screen = MakeScreenCopy(photo, halved);
    if (screen == nullptr) {
        delete photo;
        return nullptr;
    }
    // Everything that can fail is done by now, so the old photo is given up only once its
    // replacement and the screen copy both exist.
    delete m_fullPhoto[index];
    m_fullPhoto[index] = photo;
    ForgetFilteredPhoto(index);
    m_halved[index] = halved;
    return screen;
}

CGvDib24* CCardDocument::GetFullPhoto(int row) const
{
    const int index = PhotoIndex(row);
    return index < 0 ? nullptr : m_fullPhoto[index];
}

BYTE CCardDocument::IsHalved(int row) const
{
    const int index = PhotoIndex(row);
    return index < 0 ? 0 : m_halved[index];
}

// Points at the live settings. Changing them redraws nothing by itself, but FilteredFullPhoto
// compares them on its next call and rebuilds its picture when they differ.
EffectSetting* CCardDocument::GetEffects(int row)
{
    const int index = PhotoIndex(row);
    return index < 0 ? nullptr : m_effects[index];
}

const EffectSetting* CCardDocument::GetEffects(int row) const
{
    const int index = PhotoIndex(row);
    return index < 0 ? nullptr : m_effects[index];
}

// Takes a row, not a slot, and does not hand over ownership. Between ExchangeInPrintPhotos and
// ExchangeBackPrintPhotos the row holds the print copy, so that is what comes back then.
CGvDib24* CCardDocument::GetScreenCopy(int row) const
{
    if (!m_layerWindow || PhotoIndex(row) < 0)
        return nullptr;
    const GvLayer& layer = m_layerWindow->canvas.layers[row];
    return layer.type == GV_LAYER_DIB24 ? layer.dib24 : nullptr;
}

// Makes a fresh screen copy from the untouched full photo, so effects are applied to original
// pixels and not on top of earlier ones. The caller owns the result; the row keeps its present
// copy.
CGvDib24* CCardDocument::BuildScreenCopy(int row) const
{
    const int index = PhotoIndex(row);
    if (index < 0 || m_fullPhoto[index] == nullptr)
        return nullptr;
    CGvDib24* photo = m_fullPhoto[index];
    CGvDib24* copy = MakeScreenCopy(photo, m_halved[index]);
    if (copy == nullptr)
        return nullptr;
    ApplyPhotoEffects(copy, m_effects[index]);
    CGvRect crop;
    // The crop of the copy now in the row wins; it is already in screen-copy pixels and needs no
    // halving. Only without such a copy is the photo's own crop converted.
    if (CGvDib24* current = GetScreenCopy(row)) {
        current->GetViewRect(crop);
    } else if (photo->HasViewRect()) {
        photo->GetViewRect(crop);
        // Halving can close a narrow crop: 100 to 101 would give 50 to 50, so the right and bottom
        // edges are kept at least one pixel past the left and top, here 50 to 51.
        if (m_halved[index])
            crop.Set(crop.left / 2, crop.top / 2, std::max(crop.left / 2 + 1, crop.right / 2),
                     std::max(crop.top / 2 + 1, crop.bottom / 2));
    }
    if (!crop.IsEmpty())
        copy->SetViewRect(crop.left, crop.top, crop.right, crop.bottom);
    return copy;
}

void CCardDocument::ApplySavedPhotoState(int row, const RECT& crop, const EffectSetting effects[kEffectCount])
{
    ApplySavedPhotoState(row, crop, effects, GetScreenCopy(row));
}

// Restores effects and crop for a photo that SetFullPhoto has already stored; without one nothing
// changes. The crop is in full-photo pixels. The screen copy is passed separately so that one not
// yet in its row can be prepared; with null, the settings and the photo's crop are still stored.
// The full photo gets only the crop: its effects are applied later, to a copy, by
// FilteredFullPhoto.
void CCardDocument::ApplySavedPhotoState(int row, const RECT& crop, const EffectSetting effects[kEffectCount],
                                         CGvDib24* screen)
{
    const int index = PhotoIndex(row);
    if (index < 0 || m_fullPhoto[index] == nullptr)
        return;
    // The file is outside input: its settings are brought into what the
    // program itself can set before anything draws with them.
    for (int i = 0; i < kEffectCount; ++i)
        m_effects[index][i] = CheckedEffectSetting(i, effects[i]);
    CGvDib24* photo = m_fullPhoto[index];
    if (screen != nullptr)
        ApplyPhotoEffects(screen, m_effects[index]);

    // A crop from a file is checked against the photo: the empty rectangle, a
    // zero one (what a row without a photo stores) or one that misses the photo
    // shows the whole photo.
    CGvRect c(crop.left, crop.top, crop.right, crop.bottom);
    if (!c.IsEmpty())
        c.Intersect(0, 0, photo->GetWidth(), photo->GetHeight());
    if (c.IsEmpty() || c.Width() <= 0 || c.Height() <= 0) {
        photo->ClearViewRect();
        if (screen != nullptr)
            screen->ClearViewRect();
        return;
    }
    photo->SetViewRect(c.left, c.top, c.right, c.bottom);
    if (screen != nullptr) {
        // The same rounding as in BuildScreenCopy: a crop from 300 to 301 becomes 150 to 151,
        // never an empty one.
        if (m_halved[index]) {
            const int left = c.left / 2;
            const int top = c.top / 2;
            screen->SetViewRect(left, top, std::max(left + 1, c.right / 2), std::max(top + 1, c.bottom / 2));
        } else {
            screen->SetViewRect(c.left, c.top, c.right, c.bottom);
        }
    }
}

// ---- printing copies ----

namespace {
// A photo's block lent to its row for the print composite: the photo keeps
// owning it, so the row's object never frees it.
class LentPhoto final : public CGvDib24 {
public:
    // Runs before the base class destructors, so the block is already let go when they clean up.
    ~LentPhoto() override { CGvDib::Detach(); }
};
}  // namespace

// Puts full-resolution pictures into the photo rows and parks the screen copies in
// m_heldScreenCopy until ExchangeBackPrintPhotos. A row for which a step fails keeps its screen
// copy, so the composite can still be made, at screen resolution for that photo. While the blocks
// are lent, the full photos and filtered pictures must stay alive.
void CCardDocument::ExchangeInPrintPhotos()
{
    if (!m_layerWindow)
        return;
    CGvLayerCanvas& canvas = m_layerWindow->canvas;
    for (int index = 0; index < 2; ++index) {
        const int row = index == 0 ? CARD_ROW_PHOTO1 : CARD_ROW_PHOTO2;
        CGvDib24* photo = m_fullPhoto[index];
        // A row already exchanged is skipped. A second exchange would overwrite the held pointer
        // and lose the screen copy.
        if (photo == nullptr || m_heldScreenCopy[index] != nullptr)
            continue;
        // The effects are applied once to the photo and kept for the next
        // save or print; the row borrows that picture's block.
        CGvDib24* source = photo;
        if (AnyEffectEnabled(m_effects[index]))
            source = FilteredFullPhoto(index);
        else
            ForgetFilteredPhoto(index);
        if (source == nullptr || source->GetBlock() == nullptr)
            continue;
        auto* copy = new LentPhoto;
        if (!copy->Attach(source->GetBlock(), 0)) {
            delete copy;
            continue;
        }
        // The crop comes from the photo, not from the source: the check in FilteredFullPhoto does
        // not compare crops, so a kept filtered picture may date from an earlier one.
        if (photo->HasViewRect()) {
            CGvRect crop;
            photo->GetViewRect(crop);
            copy->SetViewRect(crop.left, crop.top, crop.right, crop.bottom);
        }
        CGvLibBase* old = canvas.ExchangeLayerObject(row, GV_LAYER_DIB24, copy);
        if (old == nullptr) {
            delete copy;  // the row's photo was removed: nothing to print there
            continue;
        }
        m_heldScreenCopy[index] = dynamic_cast<CGvDib24*>(old);
    }
}

// Returns the photo with its effects applied, reusing the last result while it still matches. The
// picture stays owned by m_filtered, so the pointer is good only until ForgetFilteredPhoto or a
// rebuild. Null when there is no photo or the copy cannot be made.
CGvDib24* CCardDocument::FilteredFullPhoto(int index)
{
    FilteredPhoto& filtered = m_filtered[index];
    CGvDib24* photo = m_fullPhoto[index];
    if (photo == nullptr)
        return nullptr;
    // Compares the object, its block and the raw bytes of the settings, not the pixels: a change
    // made inside the same block goes unnoticed unless ForgetFilteredPhoto is called.
    const bool current = filtered.picture && filtered.source == photo && filtered.sourceBlock == photo->GetBlock()
        && std::memcmp(filtered.effects, m_effects[index], sizeof filtered.effects) == 0;
    if (current)
        return filtered.picture.get();
    // The outdated picture is freed before the new one is made, so two full-size filtered copies
    // are not held at once. If the copy then fails, the entry is left empty and the next call
    // tries again.
    ForgetFilteredPhoto(index);
    auto made = std::make_unique<CGvDib24>();
    if (!made->Copy(photo))
        return nullptr;
    ApplyPhotoEffects(made.get(), m_effects[index]);
    filtered.picture = std::move(made);
    filtered.source = photo;
    filtered.sourceBlock = photo->GetBlock();
    std::memcpy(filtered.effects, m_effects[index], sizeof filtered.effects);
    return filtered.picture.get();
}

// Assigning an empty record frees the picture and clears what it was compared by. Not to be called
// while a row borrows the picture's block.
void CCardDocument::ForgetFilteredPhoto(int index)
{
    m_filtered[index] = FilteredPhoto {};
}

// Undoes ExchangeInPrintPhotos row by row. With nothing held it does nothing, which lets Reset and
// the destructor call it unconditionally.
void CCardDocument::ExchangeBackPrintPhotos()
{
    for (int index = 0; index < 2; ++index) {
        CGvDib24* held = m_heldScreenCopy[index];
        if (held == nullptr)
            continue;
        // Cleared before the exchange, since from here on the copy belongs either to the row or to
        // the delete below.
        m_heldScreenCopy[index] = nullptr;
        const int row = index == 0 ? CARD_ROW_PHOTO1 : CARD_ROW_PHOTO2;
        // The held copy was left alone: its view still shows it at the row's size.
        CGvLibBase* copy = m_layerWindow ? m_layerWindow->canvas.ExchangeLayerObject(row, GV_LAYER_DIB24, held, true)
                                         : nullptr;
        // Null means that there is no window or the row did not take the copy back, so the held
        // copy has no owner and is deleted. Otherwise the object that came out of the row is the
        // print copy; deleting it leaves the lent block with its owner.
        if (copy == nullptr)
            delete held;
        else
            delete copy;
    }
}

// ---- present queries ----

namespace {

// Any layer type counts as present, not just a picture. The row is not range-checked, so callers
// pass known rows only.
bool RowHolds(const CGvLayerWindow* window, int row)
{
    return window != nullptr && window->canvas.layers[row].type != GV_LAYER_EMPTY;
}

}  // namespace

// The photo queries speak of slots: while the photos are swapped, HasPhoto1 looks at the row of
// photo 2.
bool CCardDocument::HasPhoto1() const { return RowHolds(m_layerWindow.get(), SlotToRow(CARD_ROW_PHOTO1)); }
bool CCardDocument::HasPhoto2() const { return RowHolds(m_layerWindow.get(), SlotToRow(CARD_ROW_PHOTO2)); }
// A photo's mask is one row after it and its frame two. The offset is added after the mapping, so
// both follow their photo through a swap; SlotToRow would return a mask or frame row unchanged.
bool CCardDocument::HasPhoto1Mask() const { return RowHolds(m_layerWindow.get(), SlotToRow(CARD_ROW_PHOTO1) + 1); }
bool CCardDocument::HasPhoto2Mask() const { return RowHolds(m_layerWindow.get(), SlotToRow(CARD_ROW_PHOTO2) + 1); }
bool CCardDocument::HasPhoto1Frame() const { return RowHolds(m_layerWindow.get(), SlotToRow(CARD_ROW_PHOTO1) + 2); }
bool CCardDocument::HasPhoto2Frame() const { return RowHolds(m_layerWindow.get(), SlotToRow(CARD_ROW_PHOTO2) + 2); }
bool CCardDocument::HasBackground() const { return RowHolds(m_layerWindow.get(), CARD_ROW_BACKGROUND); }
bool CCardDocument::HasClip1() const { return RowHolds(m_layerWindow.get(), CARD_ROW_CLIP1); }
bool CCardDocument::HasClip2() const { return RowHolds(m_layerWindow.get(), CARD_ROW_CLIP2); }
bool CCardDocument::HasClip3() const { return RowHolds(m_layerWindow.get(), CARD_ROW_CLIP3); }
bool CCardDocument::HasDrawing() const { return RowHolds(m_layerWindow.get(), CARD_ROW_DRAWING); }
bool CCardDocument::HasDesignFrame() const { return RowHolds(m_layerWindow.get(), CARD_ROW_DESIGNFRAME); }
bool CCardDocument::HasEffectText1() const { return RowHolds(m_layerWindow.get(), CARD_ROW_EFFECTTEXT1); }
bool CCardDocument::HasEffectText2() const { return RowHolds(m_layerWindow.get(), CARD_ROW_EFFECTTEXT2); }
// The five plain texts sit in consecutive rows from CARD_ROW_TEXT1, and are not affected by the
// photo swap.
bool CCardDocument::HasPlainText1() const { return RowHolds(m_layerWindow.get(), CARD_ROW_TEXT1); }
bool CCardDocument::HasPlainText2() const { return RowHolds(m_layerWindow.get(), CARD_ROW_TEXT1 + 1); }
bool CCardDocument::HasPlainText3() const { return RowHolds(m_layerWindow.get(), CARD_ROW_TEXT1 + 2); }
bool CCardDocument::HasPlainText4() const { return RowHolds(m_layerWindow.get(), CARD_ROW_TEXT1 + 3); }
bool CCardDocument::HasPlainText5() const { return RowHolds(m_layerWindow.get(), CARD_ROW_TEXT1 + 4); }
