// Saving a card: the card file is built under a hidden name in the save
// folder, each picture written behind the header's place as soon as it is
// encoded and the header, which needs their sizes, last; the file gets its card
// name only when it is complete on disk, and the document's header, path and
// flags change only after that succeeded, so a failed save leaves the previous
// card, the folder and the document as they were. The print composite is drawn
// on the live canvas; everything it changes there (photos, visibility, size,
// the effect texts' boxes) is put back exactly, on every path out.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/Messages.h"
#include "document/CardDocument.h"
#include "document/CardFileReader.h"
#include "document/SavedCardFile.h"
#include "document/TemplateFile.h"
#include "imaging/GvDib24.h"
#include "imaging/GvEffectText.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/GvLayerWindow.h"
#include "imaging/GvText.h"
#include "imaging/files/FileIo.h"
#include "imaging/files/GvImageFile.h"
#include "platform/codepage/CodePage.h"
#include "platform/system/Clock.h"
#include "platform/system/Paths.h"
#include "platform/window/Wnd.h"

namespace {

// Largest print scale the composite is drawn at, as for printing: far beyond
// any printer's need, and a hand-edited setting cannot ask for gigabytes.
constexpr int kMaxPrintScale = 8;

constexpr int kThumbnailLong = 120, kThumbnailShort = 72;
constexpr int kPreviewLong = 300, kPreviewShort = 180;

// File type and layer type of each picture row in a saved card.
struct RowFormat {
    int layerType;
    int fileType;
};

constexpr RowFormat kRowFormat[kSavedCardRowCount] = {
    { GV_LAYER_DIB24, GV_FILE_CBMP },      // 0 background
    { GV_LAYER_DIB24, GV_FILE_JPEG },      // 1 photo: the full-resolution photo
    { GV_LAYER_MASK, GV_FILE_RUNL },       // 2 mask
    { GV_LAYER_DIB32, GV_FILE_CBMPMASK },  // 3 photo frame
    { GV_LAYER_DIB24, GV_FILE_JPEG },      // 4 photo
    { GV_LAYER_MASK, GV_FILE_RUNL },       // 5 mask
    { GV_LAYER_DIB32, GV_FILE_CBMPMASK },  // 6 photo frame
    { GV_LAYER_DIB32, GV_FILE_BMP },       // 7..9 clips
    { GV_LAYER_DIB32, GV_FILE_BMP },
    { GV_LAYER_DIB32, GV_FILE_BMP },
    { GV_LAYER_DIB32, GV_FILE_CBMPMASK },  // 10 drawing
    { GV_LAYER_DIB32, GV_FILE_CBMPMASK },  // 11 decoration frame
};

void SendPercent(CWnd* window, int percent)
{
    if (window != nullptr)
        window->SendMessage(WM_WAIT_PROGRESS, static_cast<WPARAM>(percent), 0);
}

std::string FolderWithSeparator(const char* folder)
{
    std::string path = ToNativeSeparators(folder);
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

// Runs a function when the scope ends.
template <class F>
class ScopeExit {
public:
    explicit ScopeExit(F f) : m_f(std::move(f)) {}
    ~ScopeExit()
    {
        if (m_armed)
            m_f();
    }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    void Run()
    {
        if (m_armed) {
            m_armed = false;
            m_f();
        }
    }

private:
    F m_f;
    bool m_armed { true };
};

// The pictures of one save in file order, each written into the card file as
// soon as it is encoded.
class SavedPictures {
public:
    explicit SavedPictures(CSavedCardWriter& file) : m_file(file) {}

    // Encodes `image` as `type`, hands its bytes to the card file and fills
    // `record` with the running offset and the size. False when it cannot be
    // encoded (or the card would pass the 4 GiB its offsets can address).
    bool Add(CGvDib* image, int type, PictureRecord* record)
    {
        GvMemoryFile file;
        if (image == nullptr || !file.Stream() || !m_imageFile.SaveToStream(image, file.Stream(), type)
            || !file.Finish() || file.Size() == 0)
            return false;
        const std::uint64_t size = file.Size();
        if (m_offset + size > 0xFFFFFFFFull)
            return false;
        record->present = 1;
        record->offset = static_cast<std::uint32_t>(m_offset);
        record->size = static_cast<std::uint32_t>(size);
        m_offset += size;
        m_file.AddPart(file.Data(), record->size);
        return true;
    }

private:
    CGvImageFile m_imageFile;
    CSavedCardWriter& m_file;
    std::uint64_t m_offset { kSavedCardHeaderBytes };
};

// The canvas scaled to a thumbnail or preview size, nearest neighbour.
bool AddScaledCanvas(SavedPictures& pictures, CGvLayerCanvas& canvas, int width, int height, PictureRecord* record)
{
    CGvDib24 scaled;
    return scaled.CreateScaled(&canvas, width, height) && pictures.Add(&scaled, GV_FILE_CBMP, record);
}

struct LayerBox {
    int x, y, width, height;
};

// Puts every layer back at its box: the composite's wider effect texts and
// any rounding of the enlargement must not stay with the card. A layer is
// laid out again on its own; its children have their own boxes to go back to.
void RestoreLayerBoxes(CGvLayerCanvas& canvas, const LayerBox boxes[GV_LAYER_COUNT])
{
    for (int i = 0; i < GV_LAYER_COUNT; ++i) {
        const LayerBox& box = boxes[i];
        const GvLayer& layer = canvas.layers[i];
        if (layer.IsEmpty() ||
            (layer.x == box.x && layer.y == box.y && layer.width == box.width && layer.height == box.height))
            continue;
        int children[GV_LAYER_COUNT];
        int count = 0;
        for (int k = 0; k < GV_LAYER_COUNT; ++k)
            if (canvas.layers[k].parentIndex == i) {
                children[count++] = k;
                canvas.layers[k].parentIndex = -1;
            }
        canvas.MoveResizeLayer(i, box.x, box.y, box.width, box.height, 0);
        for (int c = 0; c < count; ++c)
            canvas.layers[children[c]].parentIndex = i;
    }
}

// Copies the pixels of a picture of the same size and format back.
bool RestorePixels(CGvDib24& target, CGvDib24& picture)
{
    if (target.GetWidth() != picture.GetWidth() || target.GetHeight() != picture.GetHeight() ||
        target.GetStride() != picture.GetStride() || target.CGvDib::GetBits() == nullptr)
        return false;
    std::memcpy(target.CGvDib::GetBits(), picture.CGvDib::GetBits(),
                static_cast<std::size_t>(picture.GetStride()) * static_cast<std::size_t>(picture.GetHeight()));
    return true;
}

void FillRect(std::int32_t* x, std::int32_t* y, std::int32_t* w, std::int32_t* h, const GvLayer& layer)
{
    *x = layer.x;
    *y = layer.y;
    *w = layer.width;
    *h = layer.height;
}

}  // namespace

int CCardDocument::Save(const char* saveFolder, const char* cardTitle, int printScale, BYTE replace, CWnd* progress)
{
    if (!m_layerWindow || saveFolder == nullptr)
        return CARD_ERR_FILE;
    CGvLayerCanvas& canvas = m_layerWindow->canvas;

    // 1, 2: the file to replace, the time, the name.
    const std::string replacedPath = m_cameFromSavedCard && replace == 1 ? m_savedCardFile->GetPath() : "";
    const SYSTEMTIME now = GetLocalTimeNow();
    char baseName[64];
    std::snprintf(baseName, sizeof baseName, "Card%04d%02d%02d%02d%02d%02d", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond);
    const std::string folder = FolderWithSeparator(saveFolder);

    // 3: the header is built apart; the reader's changes only once the file is there.
    auto header = std::make_unique<SavedCardHeader>();
    if (m_cameFromSavedCard) {
        const SavedCardHeader& previous = m_savedCardFile->GetHeader();
        header->value16 = previous.value16;
        header->orientation = previous.orientation;
        std::memcpy(header->templateName, previous.templateName, sizeof header->templateName);
    } else {
        header->value16 = m_templateFile->GetValue16();
        header->orientation = m_templateFile->GetOrientation();
        CopyTextField(header->templateName, sizeof header->templateName, m_templateName, kAnsiCodePage);
    }
    // A card that never read its template (a blank card) still says what it is.
    if ((header->orientation == 0) != (m_landscape != 0))
        header->orientation = m_landscape ? 0 : 1;
    CopyTextField(header->title, sizeof header->title, cardTitle, kAnsiCodePage);
    header->year = now.wYear;
    header->month = now.wMonth;
    header->day = now.wDay;

    // The card file is made under a hidden name before the first picture; one
    // that cannot be made or written is reported once every picture is
    // encoded, so a picture's failure still comes first.
    CSavedCardWriter file(folder);
    SavedPictures pictures(file);
    const int W = m_canvasWidth;
    const int H = m_canvasHeight;

    // 4, 5: thumbnail and preview of the card as shown.
    Redraw(0);
    CGvDib24 shown;  // what the screen shows, to put back after the composite
    const bool haveShown = shown.Copy(&canvas) != FALSE;
    if (!AddScaledCanvas(pictures, canvas, m_landscape ? kThumbnailLong : kThumbnailShort,
                         m_landscape ? kThumbnailShort : kThumbnailLong, &header->thumbnail))
        return CARD_ERR_PICTURE;
    SendPercent(progress, 1);
    if (!AddScaledCanvas(pictures, canvas, m_landscape ? kPreviewLong : kPreviewShort,
                         m_landscape ? kPreviewShort : kPreviewLong, &header->preview))
        return CARD_ERR_PICTURE;
    SendPercent(progress, 3);

    // 6: the print composite.
    {
        const int scale = std::min(printScale, kMaxPrintScale);
        const BYTE wasModified = canvas.modified;
        BYTE visible[GV_LAYER_COUNT];
        LayerBox boxes[GV_LAYER_COUNT];
        for (int i = 0; i < GV_LAYER_COUNT; ++i) {
            const GvLayer& layer = canvas.layers[i];
            visible[i] = layer.visible;
            boxes[i] = LayerBox { layer.x, layer.y, layer.width, layer.height };
        }
        bool resized = false;
        // The composite's effect texts are copies one pixel larger: the
        // card's own text objects are not laid out for it.
        CGvEffectText* heldTexts[2] { nullptr, nullptr };
        LayerBox heldBoxes[2] {};
        auto restore = ScopeExit([&] {
            for (int k = 0; k < 2; ++k) {
                if (heldTexts[k] == nullptr)
                    continue;
                const int row = CARD_ROW_EFFECTTEXT1 + k;
                KeepWideText(k, static_cast<CGvEffectText*>(
                                    canvas.ExchangeLayerObject(row, GV_LAYER_EFFECTTEXT, heldTexts[k])));
                GvLayer& layer = canvas.layers[row];
                layer.width = heldBoxes[k].width;
                layer.height = heldBoxes[k].height;
            }
            ExchangeBackPrintPhotos();
            for (int i = 0; i < GV_LAYER_COUNT; ++i)
                canvas.layers[i].visible = visible[i];
            if (resized)
                canvas.Resize(W, H);
            RestoreLayerBoxes(canvas, boxes);
            canvas.modified = wasModified;
            // The rows are as they were, so the picture is the one shown before
            // and nothing is left for the next redraw to compose again.
            if (haveShown && RestorePixels(canvas, shown))
                canvas.MarkComposed();
            else
                Redraw(1);
        });

        ExchangeInPrintPhotos();
        for (GvLayer& layer : canvas.layers)
            if (layer.type == GV_LAYER_TEXT)
                layer.visible = 0;
        if (scale > 1) {
            resized = true;
            if (!canvas.Resize(scale * W, scale * H))
                return CARD_ERR_PICTURE;
        }
        SendPercent(progress, 8);
        for (int k = 0; k < 2; ++k) {
            const int row = CARD_ROW_EFFECTTEXT1 + k;
            GvLayer& layer = canvas.layers[row];
            if (layer.type != GV_LAYER_EFFECTTEXT || layer.effectText == nullptr)
                continue;
            CGvEffectText* wide = TakeWideText(k, *layer.effectText, layer.width + 1, layer.height + 1);
            heldBoxes[k] = LayerBox { layer.x, layer.y, layer.width, layer.height };
            heldTexts[k] = static_cast<CGvEffectText*>(canvas.ExchangeLayerObject(row, GV_LAYER_EFFECTTEXT, wide));
            if (heldTexts[k] == nullptr) {
                delete wide;
                m_wideText[k] = WideText {};
                continue;
            }
            layer.width += 1;
            layer.height += 1;
        }
        canvas.Redraw(1);
        const bool composed = pictures.Add(&canvas, GV_FILE_CBMP, &header->composite);
        SendPercent(progress, 14);
        restore.Run();
        SendPercent(progress, 16);
        if (!composed)
            return CARD_ERR_PICTURE;
    }

    // 7: the picture rows.
    for (int row = 0; row < kSavedCardRowCount; ++row) {
        const GvLayer& layer = canvas.layers[row];
        PictureRecord& record = header->rows[row];
        record = PictureRecord {};
        if (layer.type == kRowFormat[row].layerType) {
            CGvDib* image = GetFullPhoto(row);
            if (image == nullptr)
                image = canvas.GetLayerImage(row);
            if (!pictures.Add(image, kRowFormat[row].fileType, &record))
                return CARD_ERR_PICTURE;
            FillRect(&record.x, &record.y, &record.width, &record.height, layer);
        }
        SendPercent(progress, 19 + 3 * row);
    }

    // 8: the text rows, each only with a text of its kind.
    for (int row = CARD_ROW_EFFECTTEXT1; row <= CARD_ROW_TEXT5; ++row) {
        const GvLayer& layer = canvas.layers[row];
        TextRecord& record = header->texts[row - CARD_ROW_EFFECTTEXT1];
        if (CGvEffectText* text = EffectTextOf(row)) {
            record.present = 1;
            CopyTextField(record.text, sizeof record.text, text->GetText(), kAnsiCodePage);
            CopyTextField(record.face, sizeof record.face, text->GetFace(), kAnsiCodePage);
            record.charset = text->GetCharset();
            record.textColour = text->GetTextColour();
            record.secondColour = text->GetEffectColour();
            record.bold = text->GetBold();
            record.italic = text->GetItalic();
            record.edge = text->GetEdgeEffect();
            record.shape = text->GetShapeEffect();
            FillRect(&record.x, &record.y, &record.width, &record.height, layer);
        } else if (CGvText* plain = PlainTextOf(row)) {
            record.present = 1;
            CopyTextField(record.text, sizeof record.text, plain->GetText(), kAnsiCodePage);
            CopyTextField(record.face, sizeof record.face, plain->GetFace(), kAnsiCodePage);
            record.charset = plain->GetCharset();
            record.textColour = plain->GetTextColour();
            record.secondColour = plain->GetShadowColour();
            record.bold = plain->GetBold();
            record.italic = plain->GetItalic();
            record.edge = plain->GetShadow() ? 1 : 0;
            record.shape = 0;
            FillRect(&record.x, &record.y, &record.width, &record.height, layer);
        }
    }

    // 9, 10: crops, effects, the swap flag.
    for (int photo = 0; photo < 2; ++photo) {
        RECT& crop = header->crops[photo];
        crop = RECT { 0, 0, 0, 0 };
        if (CGvDib24* full = m_fullPhoto[photo]) {
            CGvRect view;
            full->GetViewRect(view);
            crop = RECT { view.left, view.top, view.right, view.bottom };
        }
        for (int e = 0; e < kEffectCount; ++e)
            header->effects[photo][e] = m_effects[photo][e];
    }
    header->swapped = m_photosSwapped != 0 ? 1 : 0;

    // 11: the card file, complete before it gets its name.
    std::vector<BYTE> bytes(kSavedCardHeaderBytes);
    EncodeSavedCardHeader(*header, bytes.data());
    // The wait dialog's steps of the file's parts, thumbnail to row 11.
    for (int part = 0; part < 3 + kSavedCardRowCount; ++part)
        SendPercent(progress, 55 + 3 * part);
    const std::string written = file.Commit(bytes.data(), baseName);
    if (written.empty())
        return CARD_ERR_FILE;

    // 12: the card replaced goes only now; the document follows the new file.
    if (!replacedPath.empty() && replacedPath != written) {
        struct stat st {};
        if (stat(replacedPath.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            unlink(replacedPath.c_str());
    }
    struct stat st {};
    const std::uint64_t fileSize = stat(written.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    m_savedCardFile->Adopt(*header, written, fileSize);
    m_cameFromSavedCard = 1;
    canvas.modified = 0;
    SendPercent(progress, 100);
    return CARD_OK;
}

namespace {

bool SameEffectTextStyle(const CGvEffectTextStyle& a, const CGvEffectTextStyle& b)
{
    return std::strcmp(a.text, b.text) == 0 && std::strcmp(a.face, b.face) == 0 && a.boxWidth == b.boxWidth
        && a.boxHeight == b.boxHeight && a.bold == b.bold && a.italic == b.italic && a.edgeEffect == b.edgeEffect
        && a.shapeEffect == b.shapeEffect && a.textColour == b.textColour && a.effectColour == b.effectColour
        && a.charset == b.charset;
}

}  // namespace

CGvEffectText* CCardDocument::TakeWideText(int k, const CGvEffectText& row, int width, int height)
{
    WideText& kept = m_wideText[k];
    if (kept.text && kept.from && kept.width == width && kept.height == height
        && SameEffectTextStyle(*kept.from, row.GetStyle()))
        return kept.text.release();
    kept = WideText {};
    auto wide = std::make_unique<CGvEffectText>();
    wide->SetStyle(row.GetStyle());
    wide->SetBoxSize(width, height);
    wide->Relayout();
    kept.from = std::make_unique<CGvEffectTextStyle>(row.GetStyle());
    kept.width = width;
    kept.height = height;
    return wide.release();
}

void CCardDocument::KeepWideText(int k, CGvEffectText* text)
{
    m_wideText[k].text.reset(text);
    if (!text)
        m_wideText[k] = WideText {};
}
