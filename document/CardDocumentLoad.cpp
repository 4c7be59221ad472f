// Building a card from a template container or from a saved card. Both start
// from an empty document, create the card's window for the file's orientation,
// fill the rows from the picture and text records and report progress in bytes
// of embedded pictures. Progress is reckoned in 64 bits over the records that
// really hold a picture, so no damaged size field can wrap the total, divide
// by zero or push the bar outside 0..100.
#include <algorithm>
#include <cstring>
#include <string>

#include "app/Messages.h"
#include "document/CardDocument.h"
#include "document/CardFileReader.h"
#include "document/SavedCardFile.h"
#include "document/TemplateFile.h"
#include "imaging/GvDib32.h"
#include "imaging/GvEffectText.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/GvLayerWindow.h"
#include "imaging/GvText.h"
#include "platform/codepage/CodePage.h"
#include "platform/system/Paths.h"
#include "platform/window/Wnd.h"

namespace {

void SendProgress(CWnd* window, std::int64_t done, std::int64_t total)
{
    if (window == nullptr)
        return;
    const std::int64_t percent = total > 0 ? std::clamp<std::int64_t>(done * 100 / total, 0, 100) : 100;
    window->SendMessage(WM_WAIT_PROGRESS, static_cast<WPARAM>(percent), 0);
}

void SendPercent(CWnd* window, int percent)
{
    if (window != nullptr)
        window->SendMessage(WM_WAIT_PROGRESS, static_cast<WPARAM>(percent), 0);
}

// The 5 % keeps the bar short of 100 until the final message.
std::int64_t WithMargin(std::int64_t total) { return total + total / 20; }

// How one picture row is placed: layer type, lock, mask and parent.
struct RowPlacement {
    int type;
    BYTE locked;
    int parent;  // -1 none
};

constexpr RowPlacement kRowPlacement[kSavedCardRowCount] = {
    { GV_LAYER_DIB24, 1, -1 },  // 0 background
    { GV_LAYER_DIB24, 0, -1 },  // 1 photo (full-resolution photo and screen copy)
    { GV_LAYER_MASK, 1, 1 },    // 2 its mask
    { GV_LAYER_DIB32, 1, 2 },   // 3 its frame
    { GV_LAYER_DIB24, 0, -1 },  // 4 photo
    { GV_LAYER_MASK, 1, 4 },    // 5 its mask
    { GV_LAYER_DIB32, 1, 5 },   // 6 its frame
    { GV_LAYER_DIB32, 0, -1 },  // 7..9 clips
    { GV_LAYER_DIB32, 0, -1 },
    { GV_LAYER_DIB32, 0, -1 },
    { GV_LAYER_DIB32, 1, -1 },  // 10 drawing
    { GV_LAYER_DIB32, 1, -1 },  // 11 decoration frame
};

// The box of a text record as the rectangle of a picture record, so both go
// through the same checks.
PictureRecord TextBoxRecord(const TextRecord& text)
{
    PictureRecord box;
    box.present = text.present;
    box.x = text.x;
    box.y = text.y;
    box.width = text.width;
    box.height = text.height;
    return box;
}

// Bytes of the present records that really lie in the file.
template <class Reader, class Record>
std::int64_t PictureBytes(const Reader& reader, int count, Record record)
{
    std::int64_t bytes = 0;
    for (int row = 0; row < count; ++row)
        if (reader.IsRecordInFile(record(row)))
            bytes += record(row).size;
    return bytes;
}

// Rows 0..count-1 from their records, in row order; progress after each
// picture when a window is given. False at the first picture that cannot be
// placed (the remaining records are not read).
template <class Record, class PlacePhoto, class PlacePicture>
bool PlacePictureRows(CGvLayerCanvas& canvas, int count, Record record, PlacePhoto placePhoto,
                      PlacePicture placePicture, CWnd* progress, std::int64_t& done, std::int64_t total)
{
    for (int row = 0; row < count; ++row) {
        const PictureRecord& r = record(row);
        if (!r.IsPresent())
            continue;
        const RowPlacement& place = kRowPlacement[row];
        bool placed = false;
        if (row == CARD_ROW_PHOTO1 || row == CARD_ROW_PHOTO2) {
            placed = placePhoto(r, row);
        } else if (placePicture(r, row, place.type)) {
            canvas.SetLayerLocked(row, place.locked);
            canvas.SetLayerParent(row, place.parent);
            placed = true;
        }
        if (!placed)
            return false;
        if (progress != nullptr) {
            done += r.size;
            SendProgress(progress, done, total);
        }
    }
    return true;
}

// A face the record leaves empty keeps the style's default.
void CopyFace(char* field, std::size_t size, const TextRecord& record)
{
    if (record.face[0] != '\0')
        CopyTextField(field, size, record.face, kAnsiCodePage);
}

}  // namespace

// ---- text rows ----

CGvEffectText* MakeEffectTextFromRecord(const TextRecord& record, int width, int height)
{
    CGvEffectTextStyle style;
    CopyTextField(style.text, sizeof style.text, record.text, kAnsiCodePage);
    CopyFace(style.face, sizeof style.face, record);
    style.charset = record.charset;
    style.textColour = record.textColour;
    style.effectColour = record.secondColour;
    style.bold = record.bold;
    style.italic = record.italic;
    style.edgeEffect = record.edge;
    style.shapeEffect = record.shape;
    style.boxWidth = width;
    style.boxHeight = height;
    auto* text = new CGvEffectText;
    text->SetStyle(style);
    // A saved box is the layer's own; the text is fitted to it once (a second
    // fit in the same box gives the same layout).
    text->Relayout();
    return text;
}

CGvText* MakePlainTextFromRecord(const TextRecord& record, int width, int height)
{
    CGvTextStyle style;
    CopyTextField(style.text, sizeof style.text, record.text, kAnsiCodePage);
    CopyFace(style.face, sizeof style.face, record);
    style.charset = record.charset;
    style.textColour = record.textColour;
    style.shadowColour = record.secondColour;
    style.bold = record.bold;
    style.italic = record.italic;
    style.shadow = record.shadow;
    style.fit = 1;
    style.boxWidth = width;
    style.boxHeight = height;
    auto* text = new CGvText;
    text->SetStyle(style);
    text->Render();
    return text;
}

void CCardDocument::PlaceEffectTextRecord(const TextRecord& record, int row, BYTE fromTemplate)
{
    int x, y, w, h;
    if (!m_layerWindow || !record.IsPresent() || !RecordRect(TextBoxRecord(record), fromTemplate, &x, &y, &w, &h))
        return;
    CGvLayerCanvas& canvas = m_layerWindow->canvas;
    canvas.SetLayer(row, GV_LAYER_EFFECTTEXT, x, y, w, h, MakeEffectTextFromRecord(record, w, h));
    canvas.SetLayerDirty(row, 1);
}

void CCardDocument::PlacePlainTextRecord(const TextRecord& record, int row, BYTE fromTemplate)
{
    int x, y, w, h;
    if (!m_layerWindow || !record.IsPresent() || !RecordRect(TextBoxRecord(record), fromTemplate, &x, &y, &w, &h))
        return;
    CGvLayerCanvas& canvas = m_layerWindow->canvas;
    canvas.SetLayer(row, GV_LAYER_TEXT, x, y, w, h, MakePlainTextFromRecord(record, w, h));
    canvas.SetLayerDirty(row, 1);
}

// ---- the loads ----

int CCardDocument::LoadTemplate(const char* templateName, BYTE textSetA, CWnd* progress)
{
    Reset();
    if (templateName == nullptr || std::strlen(templateName) >= sizeof m_templateName)
        return CARD_ERR_FILE;
    std::memcpy(m_templateName, templateName, std::strlen(templateName) + 1);
    const std::string path = ResolvePathNoCase(ToNativeSeparators(std::string(m_templateFolder) + m_templateName));
    CTemplateFile& file = *m_templateFile;
    if (!file.Read(path.c_str()))
        return CARD_ERR_FILE;
    if (!file.HasMagic())
        return CARD_ERR_MAGIC;

    auto record = [&file](int slot) -> const PictureRecord& { return file.GetPictureRecord(slot); };
    m_progressDone = static_cast<std::int64_t>(kTemplateHeaderBytes);
    m_progressTotal = WithMargin(m_progressDone + PictureBytes(file, kTemplatePictureCount, record));
    SendProgress(progress, m_progressDone, m_progressTotal);

    CreateCardWindow(file.GetOrientation() == 0 ? 1 : 0);
    CGvLayerCanvas& canvas = m_layerWindow->canvas;
    if (!PlacePictureRows(
            canvas, kTemplatePictureCount, record,
            [this](const PictureRecord& r, int row) { return PlacePhotoRecord(r, row, 1); },
            [this](const PictureRecord& r, int row, int type) { return ReloadPicture(r, row, type, 1); },
            progress, m_progressDone, m_progressTotal)) {
        DeleteCardWindow();
        return CARD_ERR_PICTURE;
    }

    // The drawing row: the whole card, fully transparent.
    auto* drawing = new CGvDib32;
    if (!drawing->Create(m_canvasWidth, m_canvasHeight, 0u)) {
        delete drawing;
        DeleteCardWindow();
        return CARD_ERR_PICTURE;
    }
    canvas.SetLayer(CARD_ROW_DRAWING, GV_LAYER_DIB32, 0, 0, m_canvasWidth, m_canvasHeight, drawing);
    canvas.SetLayerLocked(CARD_ROW_DRAWING, 1);

    const BYTE setA = textSetA == 1 ? 1 : 0;
    for (int j = 0; j < kTemplateTextCount; ++j) {
        const TextRecord& text = file.GetTextRecord(setA, j);
        if (j < 2)
            PlaceEffectTextRecord(text, CARD_ROW_EFFECTTEXT1 + j, 1);
        else
            PlacePlainTextRecord(text, CARD_ROW_TEXT1 + (j - 2), 1);
    }

    // A card just loaded has no changes to save.
    canvas.modified = 0;
    SendPercent(progress, 100);
    Redraw(1);
    return CARD_LOADED;
}

int CCardDocument::LoadSavedCard(const char* path, CWnd* progress)
{
    Reset();
    if (path == nullptr)
        return CARD_ERR_FILE;
    const std::string resolved = ResolvePathNoCase(ToNativeSeparators(path));
    CSavedCardFile& file = *m_savedCardFile;
    if (!file.Read(resolved.c_str()))
        return CARD_ERR_FILE;
    if (!file.HasMagic())
        return CARD_ERR_MAGIC;

    auto record = [&file](int row) -> const PictureRecord& { return file.GetRowRecord(row); };
    m_progressDone = static_cast<std::int64_t>(kSavedCardHeaderBytes);
    m_progressTotal = WithMargin(m_progressDone + PictureBytes(file, kSavedCardRowCount, record));
    SendProgress(progress, m_progressDone, m_progressTotal);

    CreateCardWindow(file.GetOrientation() == 0 ? 1 : 0);
    CGvLayerCanvas& canvas = m_layerWindow->canvas;
    if (!PlacePictureRows(
            canvas, kSavedCardRowCount, record,
            [this, &file](const PictureRecord& r, int row) { return PlacePhotoRecord(r, row, 0, &file); },
            [this](const PictureRecord& r, int row, int type) { return ReloadPicture(r, row, type, 0); },
            progress, m_progressDone, m_progressTotal)) {
        DeleteCardWindow();
        return CARD_ERR_PICTURE;
    }

    for (int row = CARD_ROW_EFFECTTEXT1; row <= CARD_ROW_EFFECTTEXT2; ++row)
        PlaceEffectTextRecord(file.GetTextRecord(row), row, 0);
    for (int row = CARD_ROW_TEXT1; row <= CARD_ROW_TEXT5; ++row)
        PlacePlainTextRecord(file.GetTextRecord(row), row, 0);

    m_photosSwapped = file.GetSwapFlag();
    m_cameFromSavedCard = 1;

    // A card just loaded has no changes to save.
    canvas.modified = 0;
    SendPercent(progress, 100);
    Redraw(1);
    return CARD_LOADED;
}
