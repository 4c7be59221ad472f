// One card being edited. The card lives in a layer window whose canvas holds
// it as 19 fixed rows (CardRow); beside the two photo rows the document keeps
// the photos at full resolution, uncropped and unfiltered, with their colour
// effects, so that saving and printing work from the real pixels while the
// screen shows a copy of at most 640 x 480. The two photo slots can change
// places in the stacking order, so every operation that takes a slot maps it
// to a row first (SlotToRow).
//
// A document without a layer window has no card: every editing operation is
// then a no-op that returns false, null or -3. Nothing here shows a message;
// the screens turn results into pictures. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "document/EffectHelper.h"
#include "imaging/PackedDib.h"
#include "platform/core/wintypes.h"

class CWnd;
class CGvDib24;
class CGvDib32;
class CGvLibBase;
class CGvLayerWindow;
class CGvLayerCanvas;
class CGvPrinter;
class CGvText;
class CGvEffectText;
class CGvEffectTextStyle;
class CTemplateFile;   // document/TemplateFile.h
class CSavedCardFile;  // document/SavedCardFile.h
struct PictureRecord;  // document/CardFileReader.h: the 288-byte picture record, decoded
struct TextRecord;     // document/CardFileReader.h: the 1100-byte text record, decoded

// Row numbers of a card: the index of the canvas layer that holds the row.
// Layers 19..31 stay empty. The row number is also the object code the card
// screens exchange; -1 means no row.
enum CardRow : int {
    CARD_ROW_NONE = -1,
    CARD_ROW_BACKGROUND = 0,
    CARD_ROW_PHOTO1 = 1,
    CARD_ROW_MASK1 = 2,
    CARD_ROW_FRAME1 = 3,
    CARD_ROW_PHOTO2 = 4,
    CARD_ROW_MASK2 = 5,
    CARD_ROW_FRAME2 = 6,
    CARD_ROW_CLIP1 = 7,
    CARD_ROW_CLIP2 = 8,
    CARD_ROW_CLIP3 = 9,
    CARD_ROW_DRAWING = 10,
    CARD_ROW_DESIGNFRAME = 11,
    CARD_ROW_EFFECTTEXT1 = 12,
    CARD_ROW_EFFECTTEXT2 = 13,
    CARD_ROW_TEXT1 = 14,
    CARD_ROW_TEXT5 = 18,
    CARD_ROW_COUNT = 19,
};

// Result codes of the loads, the save and the restores.
constexpr int CARD_LOADED = 1;         // loads
constexpr int CARD_OK = 0;             // save, restores
constexpr int CARD_ERR_FILE = -1;      // file cannot be opened or written; restore: source gone
constexpr int CARD_ERR_PICTURE = -2;   // a picture cannot be extracted, decoded or encoded
constexpr int CARD_ERR_MAGIC = -3;     // wrong magic; restore: no card or not a photo slot / clip row

// Pen tools and shapes of the drawing row.
constexpr int CARD_PEN_DRAW = 0;
constexpr int CARD_PEN_FILL = 1;
constexpr int CARD_PEN_ERASE = 2;
constexpr int CARD_SHAPE_FREEHAND = 0;
constexpr int CARD_SHAPE_LINE = 1;
constexpr int CARD_SHAPE_BOX = 2;
constexpr int CARD_SHAPE_ELLIPSE = 3;

constexpr int CARD_PATH_BYTES = 260;
constexpr int CARD_TEXT_BYTES = 1024;  // text of a text row, terminator included
constexpr int CARD_FACE_BYTES = 32;    // face name, terminator included

// Pictures above this size get a screen copy of half their size.
constexpr int kScreenCopyMaxWidth = 640;
constexpr int kScreenCopyMaxHeight = 480;

class CCardDocument {
public:
    CCardDocument();
    virtual ~CCardDocument();
    CCardDocument(const CCardDocument&) = delete;
    CCardDocument& operator=(const CCardDocument&) = delete;

    // ---- model (CardDocument.cpp) ----

    // Deletes the card and both full-resolution photos and sets every member
    // back to its default, the pen members included.
    void Reset();
    // The parent of the layer window, the template folder (copied) and the
    // corner of the card in the parent for each orientation.
    void SetHost(CWnd* parent, const char* templateFolder, int landscapeX, int landscapeY, int portraitX,
                 int portraitY);
    bool IsModified() const;      // the layer window's modified flag; false without a card
    BYTE ArePhotosSwapped() const { return m_photosSwapped; }
    // Slots 1 and 4 are mapped through the swap flag, other rows taken as they
    // are. Selects with the frame shown; true for -1 or an occupied row.
    bool Select(int slotOrRow);
    // Rows 1 and 4 only, with a card: takes over `dib` (a library block) as the
    // row's full-resolution photo (24 bits) and returns a new screen copy for
    // the caller to place, halved when the photo is wider than 640 or higher
    // than 480. Null (the block freed, the previous photo kept) otherwise.
    CGvDib24* SetFullPhoto(PackedDib* dib, int row);

    bool HasPhoto1() const;
    bool HasPhoto2() const;
    bool HasPhoto1Mask() const;
    bool HasPhoto2Mask() const;
    bool HasPhoto1Frame() const;
    bool HasPhoto2Frame() const;
    bool HasBackground() const;
    bool HasClip1() const;
    bool HasClip2() const;
    bool HasClip3() const;
    bool HasDrawing() const;
    bool HasDesignFrame() const;
    bool HasEffectText1() const;
    bool HasEffectText2() const;
    bool HasPlainText1() const;
    bool HasPlainText2() const;
    bool HasPlainText3() const;
    bool HasPlainText4() const;
    bool HasPlainText5() const;

    // The card's window (null without a card) and its canvas.
    CGvLayerWindow* GetLayerWindow() const { return m_layerWindow.get(); }
    CGvLayerCanvas* GetCanvas() const;
    // Slot 1 or 4 to the row that holds it now; any other number unchanged.
    int SlotToRow(int slot) const;
    BYTE IsLandscape() const { return m_landscape; }
    BYTE CameFromSavedCard() const { return m_cameFromSavedCard; }
    int GetCanvasWidth() const { return m_canvasWidth; }
    int GetCanvasHeight() const { return m_canvasHeight; }
    const char* GetTemplateFolder() const { return m_templateFolder; }
    const char* GetTemplateName() const { return m_templateName; }
    // Rows 1 and 4; null, 0 or null for other rows.
    CGvDib24* GetFullPhoto(int row) const;
    BYTE IsHalved(int row) const;
    EffectSetting* GetEffects(int row);
    const EffectSetting* GetEffects(int row) const;
    // The row's screen copy (the image of a type-6 layer in row 1 or 4), or null.
    CGvDib24* GetScreenCopy(int row) const;
    // A new screen copy rebuilt from the row's full-resolution photo: scaled to
    // screen size, the row's enabled effects applied, the current crop kept.
    // Null without a full-resolution photo. The caller places it.
    CGvDib24* BuildScreenCopy(int row) const;

    CTemplateFile& GetTemplateFile() { return *m_templateFile; }
    CSavedCardFile& GetSavedCardFile() { return *m_savedCardFile; }
    const CTemplateFile& GetTemplateFile() const { return *m_templateFile; }
    const CSavedCardFile& GetSavedCardFile() const { return *m_savedCardFile; }

    BYTE IsDrawingOn() const { return m_drawingOn; }
    int GetPenTool() const { return m_penTool; }
    int GetPenShape() const { return m_penShape; }
    int GetPenWidth() const { return m_penWidth; }
    int GetPenAlpha() const { return m_penAlpha; }
    int GetFillTolerance() const { return m_fillTolerance; }
    std::uint32_t GetPenPixelColour() const { return m_penColour; }  // 0xAARRGGBB

    // ---- loading (CardDocumentLoad.cpp) ----

    // Template file name without folder; text set A when the flag is 1, else
    // set B. Progress as WM_WAIT_PROGRESS to `progress`. 1, -1, -2 or -3.
    int LoadTemplate(const char* templateName, BYTE textSetA, CWnd* progress);
    // Full path of a ".DAT" file. 1, -1, -2 or -3.
    int LoadSavedCard(const char* path, CWnd* progress);

    // ---- saving (CardDocumentSave.cpp) ----

    // 0 saved, -1 the card file cannot be created or written, -2 a picture
    // cannot be encoded.
    int Save(const char* saveFolder, const char* cardTitle, int printScale, BYTE replace, CWnd* progress);

    // ---- printing (with the print jobs) ----

    bool PrintCard(CGvPrinter* printer, double left, double top, double width, double height, double gapLeft,
                   double gapTop, int printScale, BYTE cropMarks, CWnd* progress);

    // ---- photo, clip and decoration-frame editing (CardEditing*.cpp) ----

    // Slot 1 or 4; `dib` is handed over (a block of the process heap, taken
    // into the library's accounting). Fitted into the row's rectangle or the
    // default box, effects reset, row selected.
    bool SetPhoto(int slot, PackedDib* dib);
    void RotatePhoto(int slot);
    // front 1 brings the slot's photo in front of the other, else behind it.
    void SetPhotoOrder(int slot, BYTE front);
    // From the saved card or the template the card came from; the current
    // photo group stays until every picture of the restored one has been read.
    // 0, -1 (source gone), -2 (a picture unreadable) or -3.
    int RestorePhoto(int slot);
    void RemovePhoto(int slot);
    bool SetClip(int row, const char* path);  // rows 7..9
    int RestoreClip(int row);                 // 0, -1, -2 or -3
    void RemoveClip(int row);
    bool SetDesignFrame(const char* path);    // stretched over the card, row 11
    void RemoveDesignFrame();
    // Place one picture record as the loads do (types 6, 7, 127; the template
    // rectangle halved, the saved one as stored), without progress. False,
    // the card kept, when the picture cannot be read.
    bool ReloadTemplatePicture(const PictureRecord& record, int row, int type);
    bool ReloadSavedPicture(const PictureRecord& record, int row, int type);
    // A white landscape card with a transparent drawing row.
    void NewBlankCard();

    // ---- text rows (CardText*.cpp) ----
    // Effect texts are rows 12 and 13, plain texts rows 14 to 18. Every
    // operation needs a card and a row of its range, else false. Getters clear
    // their outputs first; buffers are filled up to their size (never a
    // double-byte character cut in half) and always terminated.

    bool SetEffectText(int row, const char* text, int charset, const char* face);
    void RemoveEffectText(int row);
    bool SetEffectTextString(int row, const char* text);
    bool SetEffectTextFont(int row, int charset, const char* face);
    bool SetEffectTextColours(int row, COLORREF textColour, COLORREF edgeColour);  // stored as given
    bool SetEffectTextBold(int row, BYTE bold);
    bool SetEffectTextItalic(int row, BYTE italic);
    bool SetEffectTextEdge(int row, int edge);    // 0..3
    bool SetEffectTextShape(int row, int shape);  // 0..8
    bool GetEffectTextString(int row, char* buffer, int bufferSize = CARD_TEXT_BYTES) const;
    bool GetEffectTextFont(int row, int* charset, char* face, int faceSize = CARD_FACE_BYTES) const;
    bool GetEffectTextColours(int row, COLORREF* textColour, COLORREF* edgeColour) const;
    bool GetEffectTextBold(int row, BYTE* bold) const;
    bool GetEffectTextItalic(int row, BYTE* italic) const;
    bool GetEffectTextEdge(int row, int* edge) const;
    bool GetEffectTextShape(int row, int* shape) const;

    bool SetPlainText(int row, const char* text, int charset, const char* face);
    void RemovePlainText(int row);
    bool SetPlainTextString(int row, const char* text);
    bool SetPlainTextFont(int row, int charset, const char* face);
    // COLORREF in and out; the text object holds 0x00RRGGBB.
    bool SetPlainTextColours(int row, COLORREF textColour, COLORREF shadowColour);
    bool SetPlainTextBold(int row, BYTE bold);
    bool SetPlainTextItalic(int row, BYTE italic);
    bool SetPlainTextShadow(int row, BYTE shadow);
    bool GetPlainTextString(int row, char* buffer, int bufferSize = CARD_TEXT_BYTES) const;
    bool GetPlainTextFont(int row, int* charset, char* face, int faceSize = CARD_FACE_BYTES) const;
    bool GetPlainTextColours(int row, COLORREF* textColour, COLORREF* shadowColour) const;
    bool GetPlainTextBold(int row, BYTE* bold) const;
    bool GetPlainTextItalic(int row, BYTE* italic) const;
    bool GetPlainTextShadow(int row, BYTE* shadow) const;

    // ---- drawing row (CardTextPen.cpp) ----
    // Each needs a card whose row 10 holds a 32-bit layer.

    void SetDrawingMode(BYTE on);
    void SetPenTool(int tool);     // CARD_PEN_*
    void SetPenShape(int shape);   // CARD_SHAPE_*
    void SetPenWidth(int width);   // 1..256
    void SetPenColour(COLORREF colour);
    COLORREF GetPenColour() const;
    void SetPenAlpha(int alpha);   // 0..255
    void SetFillTolerance(int tolerance);
    void UndoDrawing();            // a second call redoes
    void ClearDrawing();           // undoable

protected:
    // ---- helpers shared by the loads, the save and the editing ----

    // Index 0 for row 1, 1 for row 4, -1 otherwise.
    static int PhotoIndex(int row);
    // 1 when a photo of this size is shown at half size.
    static BYTE NeedsHalving(const CGvDib24* photo);
    // A nearest-neighbour copy of the photo, at half size when `halved`
    // (never below one pixel); null when it cannot be made.
    static CGvDib24* MakeScreenCopy(CGvDib24* photo, BYTE halved);
    // Creates the layer window for the orientation at its origin in the host
    // (landscape 440 x 264, portrait 264 x 440) and sets the landscape flag and
    // canvas size. Any previous window is deleted first.
    bool CreateCardWindow(BYTE landscape);
    void DeleteCardWindow();
    // Rectangle of a record in canvas units: halved for a template. False for
    // a size the card cannot hold (not positive, or far beyond the card).
    bool RecordRect(const PictureRecord& record, BYTE fromTemplate, int* x, int* y, int* width, int* height) const;
    // The picture of a record as a new image of the layer type (6: 24 bits,
    // 7: 32 bits with alpha, 127: mask), read through the matching reader.
    // Null when it cannot be read or decoded.
    CGvLibBase* LoadRecordObject(const PictureRecord& record, int type, BYTE fromTemplate);
    PackedDib* LoadRecordBlock(const PictureRecord& record, BYTE fromTemplate);
    bool ReloadPicture(const PictureRecord& record, int row, int type, BYTE fromTemplate);
    // A photo record into row 1 or 4: full-resolution photo, screen copy set as
    // type 6 at the record's rectangle, mask index row + 1. False when the
    // picture cannot be read (nothing changed then).
    // With `saved`, the photo's crop and effects from that card are applied to
    // the screen copy before it is placed, so its view is made once.
    bool PlacePhotoRecord(const PictureRecord& record, int row, BYTE fromTemplate,
                          const CSavedCardFile* saved = nullptr);
    // After a photo came from a saved card: the crop (full-resolution pixels;
    // the screen copy gets it halved when the row is halved; an empty crop
    // shows the whole photo) and the 13 effects, applied to the screen copy
    // (the row's, unless one not yet placed is given).
    void ApplySavedPhotoState(int row, const RECT& crop, const EffectSetting effects[kEffectCount]);
    void ApplySavedPhotoState(int row, const RECT& crop, const EffectSetting effects[kEffectCount], CGvDib24* screen);
    // Text records into rows 12-13 (effect texts) and 14-18 (plain texts); the
    // template's rectangle halved. Implemented with the loads.
    void PlaceEffectTextRecord(const TextRecord& record, int row, BYTE fromTemplate);
    void PlacePlainTextRecord(const TextRecord& record, int row, BYTE fromTemplate);
    // Saving and printing: filtered full-resolution copies (crop as view
    // rectangle, effects applied) go into rows 1 and 4 in place of the screen
    // copies, and come out again. Between the two calls the screen copies are
    // held in m_heldScreenCopy.
    void ExchangeInPrintPhotos();
    void ExchangeBackPrintPhotos();
    // The effect text or plain text of a row of that kind, or null.
    CGvEffectText* EffectTextOf(int row) const;
    CGvText* PlainTextOf(int row) const;
    // After a change of a text row: dirty, partial redraw, select with frame.
    void TextRowChanged(int row);
    // A change of the row's text of that kind, then TextRowChanged; false
    // when the row holds none.
    template <typename Change>
    bool EditEffectText(int row, Change change);
    template <typename Change>
    bool EditPlainText(int row, Change change);
    // Deletes a text row, redraws and selects the (now empty) row; true.
    bool RemoveTextRow(int row);
    // The drawing row's picture when drawing operations may run, else null.
    CGvDib32* DrawingPicture() const;
    void ApplyPenShape();
    void SetDefaultPen();
    void Redraw(BYTE all);
    void SelectRow(int row, BYTE showFrame);

    std::unique_ptr<CGvLayerWindow> m_layerWindow;     // the card; null = no card
    std::unique_ptr<CTemplateFile> m_templateFile;     // header and path of the template the card came from
    std::unique_ptr<CSavedCardFile> m_savedCardFile;   // header and path of the card's saved file
    CWnd* m_host { nullptr };                          // parent of the layer window
    int m_landscapeX { 0 };                            // corner of a landscape card in the host
    int m_landscapeY { 0 };
    int m_portraitX { 0 };                             // corner of a portrait card
    int m_portraitY { 0 };
    char m_templateFolder[CARD_PATH_BYTES] {};         // template containers; ends in a separator
    char m_templateName[CARD_PATH_BYTES] {};           // name and extension, no folder
    BYTE m_cameFromSavedCard { 0 };                    // source of the restores, header kept on save
    BYTE m_landscape { 1 };
    int m_canvasWidth { 440 };
    int m_canvasHeight { 264 };
    std::int64_t m_progressTotal { 0 };                // bytes, for the loads' progress
    std::int64_t m_progressDone { 0 };
    BYTE m_photosSwapped { 0 };                        // slot 1 in rows 4-6 and slot 4 in rows 1-3
    CGvDib24* m_fullPhoto[2] { nullptr, nullptr };     // owned; rows 1 and 4, uncropped, unfiltered
    BYTE m_halved[2] { 0, 0 };                         // the row's screen copy is half size
    EffectSetting m_effects[2][kEffectCount];          // rows 1 and 4
    BYTE m_drawingOn { 0 };                            // row 10 in drawing mode
    int m_penTool { CARD_PEN_DRAW };
    int m_penShape { CARD_SHAPE_FREEHAND };
    int m_penWidth { 1 };
    int m_penAlpha { 255 };
    int m_fillTolerance { 1 };
    std::uint32_t m_penColour { 0xFF000000u };         // 0xAARRGGBB, top byte = pen alpha
    CGvDib24* m_heldScreenCopy[2] { nullptr, nullptr };  // screen copies out of the rows while printing

    // The full-resolution photo of rows 1 and 4 with the row's effects
    // applied, made once for saving and printing and kept while the photo and
    // its effects stay as they were made from.
    struct FilteredPhoto {
        std::unique_ptr<CGvDib24> picture;       // null: none made
        const CGvDib24* source { nullptr };      // the photo it was made from
        const PackedDib* sourceBlock { nullptr };
        EffectSetting effects[kEffectCount];     // the effects it has
    };
    // The filtered photo of a row index (0 or 1), made when it is missing or
    // out of date; null when it cannot be made.
    CGvDib24* FilteredFullPhoto(int index);
    // Every change of a row's photo drops its filtered photo.
    void ForgetFilteredPhoto(int index);
    FilteredPhoto m_filtered[2];

    // The composite's effect texts, a pixel wider and higher than rows 12
    // and 13, kept with the row's style and the box they were fitted to, so a
    // text that did not change is not fitted again at the next save.
    struct WideText {
        std::unique_ptr<CGvEffectText> text;       // null while in the canvas
        std::unique_ptr<CGvEffectTextStyle> from;  // the row's style it was made from
        int width { 0 };
        int height { 0 };
    };
    // The wide copy of `row`'s text for a box of width x height, kept or new;
    // the caller owns it until it hands it back with KeepWideText.
    CGvEffectText* TakeWideText(int k, const CGvEffectText& row, int width, int height);
    void KeepWideText(int k, CGvEffectText* text);
    WideText m_wideText[2];
};
