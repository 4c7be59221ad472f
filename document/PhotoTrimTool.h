// The crop tool of the trimming dialog: the photo of one slot, fitted into a
// 240 x 240 layer window of its own over the transparency checkerboard, and a
// movable, resizable selection (a full mask the photo is clipped by; outside it
// the photo shows at half strength). Applying turns the selection back into
// picture pixels and makes it the view rectangle of the card's screen copy and
// of the full-resolution photo.
//
// The difficulty is the two scale conversions: truncating both ways loses a
// pixel or two each time the dialog is opened and confirmed, so a selection
// that was not moved keeps the crop exactly, and moved ones are rounded.
#pragma once

#include <memory>

#include "imaging/GvRect.h"

class CWnd;
class CCardDocument;
class CGvDib24;
class CGvLayerWindow;

// Side of the trim and frame tools' windows.
constexpr int kPhotoToolSize = 240;

// The transparency checkerboard: 10 x 10 squares of light grey 0xFFC8C8C8 and
// white, grey at (0, 0), each row of squares starting with the other colour.
// Null when the picture cannot be made.
CGvDib24* NewCheckerboard(int width, int height);
// A square layer window at (x, y) in `parent` whose locked layer 0 is the
// checkerboard, for the photo tools and the clip editor.
std::unique_ptr<CGvLayerWindow> NewCheckerboardWindow(CWnd* parent, int x, int y, int size);
// The row that holds a photo slot (1 or 4) when the document has a card and
// that row holds a 24-bit photo; -1 otherwise.
int PhotoToolRow(const CCardDocument* document, int slot);

class CPhotoTrimTool {
public:
    CPhotoTrimTool();
    virtual ~CPhotoTrimTool();
    CPhotoTrimTool(const CPhotoTrimTool&) = delete;
    CPhotoTrimTool& operator=(const CPhotoTrimTool&) = delete;

    // Builds the tool's window at (x, y) in `parent`. False (no window) without
    // a document or card, for a slot other than 1 or 4, or when the slot's row
    // holds no photo.
    bool Create(CWnd* parent, int x, int y, int slot, CCardDocument* document);
    // The selection back onto the crop the tool opened with (or last applied).
    void ResetSelection();
    // The selection over the whole picture.
    void SelectWholePicture();
    // The selection becomes the crop of the screen copy and, doubled for a
    // halved photo, of the full-resolution photo. A selection that misses the
    // picture changes nothing.
    void Apply();

    CGvLayerWindow* GetWindow() const { return m_window.get(); }
    int GetRow() const { return m_row; }
    // In screen-copy pixels.
    const CGvRect& GetCrop() const { return m_crop; }
    // In the tool's window, relative to the picture layer's corner.
    const CGvRect& GetCropView() const { return m_cropView; }
    const CGvRect& GetWholePicture() const { return m_wholePicture; }

private:
    // False once the tool is not bound to a card; refreshes the card's window.
    bool HasCard();
    void MoveSelection(const CGvRect& view);
    // Picture pixels to the tool's window (relative to layer 1) and back, rounded.
    CGvRect PictureToView(const CGvRect& picture) const;
    CGvRect ViewToPicture(int left, int top, int right, int bottom) const;

    CCardDocument* m_document { nullptr };
    CGvLayerWindow* m_cardWindow { nullptr };  // the card's; null when the slot held no photo
    std::unique_ptr<CGvLayerWindow> m_window;  // the tool's own
    CGvRect m_crop;                            // screen-copy pixels
    CGvRect m_cropView;                        // the crop in the tool's window, relative to layer 1
    CGvRect m_wholePicture;                    // the whole picture, the same way
    int m_row { -1 };                          // 1 or 4
};
