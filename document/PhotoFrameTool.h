// The photo-frame tool of the frame dialog: the photo of one slot as the card
// shows it, fitted into (15, 15, 210, 210) of a 240 x 240 layer window over the
// checkerboard, with a mask (what of the photo shows) and a frame picture over
// it that share one rectangle. The user previews mask and frame pairs from the
// frame library, moves and resizes them, and applying writes them into the
// photo's mask row and frame row of the card.
//
// Rectangles go between the card and the tool by the ratio of the photo's
// width in the tool to its width on the card, computed exactly in integers and
// truncated once; a mask that was shown as the card has it and not moved is
// left alone, so opening and confirming the dialog never shrinks it.
#pragma once

#include <memory>

class CWnd;
class CCardDocument;
class CGvDib32;
class CGvDibMask;
class CGvLayerWindow;

class CPhotoFrameTool {
public:
    CPhotoFrameTool();
    virtual ~CPhotoFrameTool();
    CPhotoFrameTool(const CPhotoFrameTool&) = delete;
    CPhotoFrameTool& operator=(const CPhotoFrameTool&) = delete;

    // False (no window) as for the trim tool: no document or card, a slot other
    // than 1 or 4, or no photo in its row.
    bool Create(CWnd* parent, int x, int y, int slot, CCardDocument* document);
    // Shows the mask of `maskPath` and, when given, the frame of `framePath`.
    // A mask that does not load changes nothing; a frame that does not load
    // leaves the new mask shown alone. Both failures give false.
    bool Preview(const char* maskPath, const char* framePath);
    // No mask and no frame in the tool (applying then removes the card's).
    void ClearPreview();
    // Back to the card's own mask and frame.
    void ShowCurrent();
    // Writes what the tool shows into the card and redraws it.
    void Apply();

    CGvLayerWindow* GetWindow() const { return m_window.get(); }
    int GetRow() const { return m_row; }
    double GetScale() const { return m_scale; }
    bool HasPreviewMask() const { return m_previewMask != nullptr; }
    bool HasPreviewFrame() const { return m_previewFrame != nullptr; }

    // Tool layers.
    static constexpr int kLayerBoard = 0;
    static constexpr int kLayerPhoto = 1;
    static constexpr int kLayerMask = 2;
    static constexpr int kLayerFrame = 3;

private:
    // False once the tool is not bound to a card; refreshes the card's window.
    bool HasCard();
    void DeletePreviewPictures();
    // Empties layers 2 and 3 and drops the previewed pictures; false without a card.
    bool ClearShown();
    void ShowCardMaskAndFrame();
    // Card rectangle to tool rectangle and back (x, y, width, height).
    void CardToTool(const int card[4], int tool[4]) const;
    void ToolToCard(const int tool[4], int card[4]) const;
    void RememberShown();
    bool ShownUnchanged() const;
    void SelectAndRedraw();

    CCardDocument* m_document { nullptr };
    CGvLayerWindow* m_cardWindow { nullptr };  // the card's; null when the slot held no photo
    std::unique_ptr<CGvLayerWindow> m_window;  // the tool's own
    int m_row { -1 };                          // 1 or 4
    double m_scale { 1.0 };                    // photo width in the tool / on the card
    CGvDibMask* m_previewMask { nullptr };     // owned until applied
    CGvDib32* m_previewFrame { nullptr };      // owned until applied
    bool m_showsCard { false };                // the tool shows the card's own mask and frame
    int m_shownRect[4] {};                     // their rectangle in the tool when shown
};
