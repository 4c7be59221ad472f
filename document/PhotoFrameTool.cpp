// Photo-frame tool. Layer 1 (the photo) is clipped by layer 2 (the mask), and
// layer 3 (the frame) is a child of layer 2, so moving or resizing the mask
// takes the frame along. The previewed pictures are kept at their own size and
// only copies are shown; the originals go to the card on Apply.
#include "document/PhotoFrameTool.h"

#include <algorithm>
#include <climits>
#include <string>

#include "document/CardDocument.h"
#include "document/PhotoTrimTool.h"
#include "imaging/GvDib24.h"
#include "imaging/GvDib32.h"
#include "imaging/GvDibMask.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/GvLayerWindow.h"
#include "platform/system/Paths.h"

namespace {

// The box the photo is fitted into.
constexpr int kPhotoBoxX = 15;
constexpr int kPhotoBoxY = 15;
constexpr int kPhotoBoxSide = 210;

int ClampInt(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, INT_MIN + 1, INT_MAX));
}

// Frame library files are named by the screens from the settings: either
// separator, any case.
bool LoadPicture(CGvDib& picture, const char* path)
{
    if (!path || !*path)
        return false;
    const std::string resolved = ResolvePathNoCase(ToNativeSeparators(path));
    return picture.Load(resolved.c_str()) && !picture.IsEmptyImage();
}

template <class Image>
Image* CopyOf(CGvDib* source)
{
    auto* copy = new Image;
    if (!source || !copy->Copy(source)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

void RectOf(const GvLayer& layer, int r[4])
{
    r[0] = layer.x;
    r[1] = layer.y;
    r[2] = layer.width;
    r[3] = layer.height;
}

}  // namespace

CPhotoFrameTool::CPhotoFrameTool() = default;

CPhotoFrameTool::~CPhotoFrameTool()
{
    m_window.reset();
    DeletePreviewPictures();
}

bool CPhotoFrameTool::HasCard()
{
    // The card's window is asked for afresh: a load may have replaced it.
    if (!m_document || !m_cardWindow)
        return false;
    m_cardWindow = m_document->GetLayerWindow();
    return m_cardWindow && m_window;
}

void CPhotoFrameTool::DeletePreviewPictures()
{
    delete m_previewMask;
    delete m_previewFrame;
    m_previewMask = nullptr;
    m_previewFrame = nullptr;
}

bool CPhotoFrameTool::Create(CWnd* parent, int x, int y, int slot, CCardDocument* document)
{
    m_window.reset();
    DeletePreviewPictures();
    m_document = document;
    m_cardWindow = nullptr;
    m_showsCard = false;
    m_row = PhotoToolRow(document, slot);
    if (m_row < 0)
        return false;
    const GvLayer& card = document->GetCanvas()->layers[m_row];
    // The photo as the card shows it: cropped and at the size of its row.
    CGvDib24* photo = CopyOf<CGvDib24>(card.dib24->GetDrawTarget());
    if (card.width < 1 || card.height < 1 || !photo) {
        delete photo;
        m_row = -1;
        return false;
    }
    m_cardWindow = document->GetLayerWindow();
    m_cardWindow->SelectLayer(m_row, 1);

    m_window = NewCheckerboardWindow(parent, x, y, kPhotoToolSize);
    CGvLayerCanvas& canvas = m_window->canvas;
    canvas.SetLayerFit(kLayerPhoto, GV_LAYER_DIB24, kPhotoBoxX, kPhotoBoxY, kPhotoBoxSide, kPhotoBoxSide,
                       photo->GetWidth(), photo->GetHeight(), photo);
    canvas.SetLayerLocked(kLayerPhoto, 1);
    canvas.SetLayerMask(kLayerPhoto, kLayerMask);
    if (canvas.layers[kLayerPhoto].width < 1 || canvas.layers[kLayerPhoto].height < 1) {
        // A sliver of a photo fits into the box as nothing: no scale to work with.
        m_window.reset();
        m_cardWindow = nullptr;
        m_row = -1;
        return false;
    }
    m_scale = static_cast<double>(canvas.layers[kLayerPhoto].width) / card.width;

    ShowCardMaskAndFrame();
    m_window->SetTool(GV_TOOL_MOVE);
    SelectAndRedraw();
    return true;
}

void CPhotoFrameTool::CardToTool(const int m[4], int t[4]) const
{
    const GvLayer& c = m_cardWindow->canvas.layers[m_row];
    const GvLayer& p = m_window->canvas.layers[kLayerPhoto];
    const long long cw = c.width, pw = p.width;
    t[0] = ClampInt((p.x * cw - (static_cast<long long>(c.x) - m[0]) * pw) / cw);
    t[1] = ClampInt((p.y * cw - (static_cast<long long>(c.y) - m[1]) * pw) / cw);
    t[2] = ClampInt(m[2] * pw / cw);
    t[3] = ClampInt(m[3] * pw / cw);
}

void CPhotoFrameTool::ToolToCard(const int t[4], int m[4]) const
{
    const GvLayer& c = m_cardWindow->canvas.layers[m_row];
    const GvLayer& p = m_window->canvas.layers[kLayerPhoto];
    const long long cw = c.width, pw = p.width;
    m[0] = ClampInt((c.x * pw - (static_cast<long long>(p.x) - t[0]) * cw) / pw);
    m[1] = ClampInt((c.y * pw - (static_cast<long long>(p.y) - t[1]) * cw) / pw);
    m[2] = std::max(1, ClampInt(t[2] * cw / pw));
    m[3] = std::max(1, ClampInt(t[3] * cw / pw));
}

void CPhotoFrameTool::ShowCardMaskAndFrame()
{
    CGvLayerCanvas& canvas = m_window->canvas;
    const CGvLayerCanvas& card = m_cardWindow->canvas;
    const GvLayer& mask = card.layers[m_row + 1];
    const GvLayer& frame = card.layers[m_row + 2];
    const bool hasMask = mask.type == GV_LAYER_MASK && mask.mask;
    const bool hasFrame = frame.type == GV_LAYER_DIB32 && frame.dib32;
    // Mask and frame share the mask's rectangle; a frame without a mask keeps its own.
    int r[4], t[4];
    RectOf(hasMask ? mask : frame, r);
    CardToTool(r, t);
    if (hasMask) {
        canvas.SetLayer(kLayerMask, GV_LAYER_MASK, t[0], t[1], t[2], t[3],
                        CopyOf<CGvDibMask>(mask.mask->GetDrawTarget()));
        canvas.SetLayerLocked(kLayerMask, 1);
    }
    if (hasFrame) {
        canvas.SetLayer(kLayerFrame, GV_LAYER_DIB32, t[0], t[1], t[2], t[3],
                        CopyOf<CGvDib32>(frame.dib32->GetDrawTarget()));
        canvas.SetLayerLocked(kLayerFrame, 1);
        canvas.SetLayerParent(kLayerFrame, kLayerMask);
    }
    m_showsCard = true;
    RememberShown();
}

void CPhotoFrameTool::RememberShown()
{
    const CGvLayerCanvas& canvas = m_window->canvas;
    const GvLayer& shown = canvas.layers[kLayerMask].IsEmpty() ? canvas.layers[kLayerFrame] : canvas.layers[kLayerMask];
    RectOf(shown, m_shownRect);
}

bool CPhotoFrameTool::ShownUnchanged() const
{
    if (!m_showsCard)
        return false;
    const CGvLayerCanvas& canvas = m_window->canvas;
    const GvLayer& shown = canvas.layers[kLayerMask].IsEmpty() ? canvas.layers[kLayerFrame] : canvas.layers[kLayerMask];
    int r[4];
    RectOf(shown, r);
    return std::equal(r, r + 4, m_shownRect);
}

void CPhotoFrameTool::SelectAndRedraw()
{
    m_window->SelectLayer(kLayerMask, 1);
    m_window->Redraw(1);
}

bool CPhotoFrameTool::Preview(const char* maskPath, const char* framePath)
{
    if (!HasCard())
        return false;
    // Everything stays as it was when the mask cannot be shown, so what the
    // tool shows is always what Apply writes.
    auto* mask = new CGvDibMask;
    CGvDibMask* shownMask = LoadPicture(*mask, maskPath) ? CopyOf<CGvDibMask>(mask) : nullptr;
    if (!shownMask) {
        delete mask;
        return false;
    }
    DeletePreviewPictures();
    m_previewMask = mask;
    m_showsCard = false;
    CGvLayerCanvas& canvas = m_window->canvas;
    const GvLayer& photo = canvas.layers[kLayerPhoto];
    canvas.ReplaceLayerObject(kLayerMask, GV_LAYER_MASK, photo.x, photo.y, photo.width, photo.height, shownMask);
    canvas.SetLayerLocked(kLayerMask, 1);

    bool result = true;
    CGvDib32* shownFrame = nullptr;
    if (framePath) {
        auto* frame = new CGvDib32;
        shownFrame = LoadPicture(*frame, framePath) ? CopyOf<CGvDib32>(frame) : nullptr;
        if (shownFrame)
            m_previewFrame = frame;
        else
            delete frame;
        result = shownFrame != nullptr;
    }
    if (shownFrame) {
        const GvLayer& m = canvas.layers[kLayerMask];
        canvas.ReplaceLayerObject(kLayerFrame, GV_LAYER_DIB32, m.x, m.y, m.width, m.height, shownFrame);
        canvas.SetLayerLocked(kLayerFrame, 1);
        canvas.SetLayerParent(kLayerFrame, kLayerMask);
    } else {
        // No stale frame: a mask previewed alone is applied alone.
        canvas.DeleteLayer(kLayerFrame);
    }
    SelectAndRedraw();
    return result;
}

bool CPhotoFrameTool::ClearShown()
{
    if (!HasCard())
        return false;
    m_window->canvas.DeleteLayer(kLayerMask);
    m_window->canvas.DeleteLayer(kLayerFrame);
    DeletePreviewPictures();
    m_showsCard = false;
    return true;
}

void CPhotoFrameTool::ClearPreview()
{
    if (!ClearShown())
        return;
    m_window->SelectLayer(-1, 0);
    m_window->Redraw(1);
}

void CPhotoFrameTool::ShowCurrent()
{
    if (!ClearShown())
        return;
    ShowCardMaskAndFrame();
    SelectAndRedraw();
}

void CPhotoFrameTool::Apply()
{
    if (!HasCard())
        return;
    CGvLayerCanvas& card = m_cardWindow->canvas;
    const GvLayer& photo = card.layers[m_row];
    if (photo.type != GV_LAYER_DIB24 || photo.width < 1)
        return;
    const int maskRow = m_row + 1, frameRow = m_row + 2;
    const GvLayer& shown = m_window->canvas.layers[kLayerMask];
    if (ShownUnchanged()) {
        // The card's own mask and frame, not moved: nothing to write back.
    } else if (shown.IsEmpty()) {
        card.DeleteLayer(maskRow);
        card.DeleteLayer(frameRow);
    } else {
        int t[4], r[4];
        RectOf(shown, t);
        ToolToCard(t, r);
        if (m_previewMask) {
            card.SetLayer(maskRow, GV_LAYER_MASK, r[0], r[1], r[2], r[3], m_previewMask);
            m_previewMask = nullptr;
            card.SetLayerLocked(maskRow, 1);
            card.SetLayerParent(maskRow, m_row);
            card.SetLayerMask(m_row, maskRow);
            if (m_previewFrame) {
                card.SetLayer(frameRow, GV_LAYER_DIB32, r[0], r[1], r[2], r[3], m_previewFrame);
                m_previewFrame = nullptr;
                card.SetLayerLocked(frameRow, 1);
                card.SetLayerParent(frameRow, maskRow);
            } else {
                card.DeleteLayer(frameRow);
            }
        } else if (!card.layers[maskRow].IsEmpty()) {
            card.MoveResizeLayer(maskRow, r[0], r[1], r[2], r[3], 0);
        }
    }
    m_cardWindow->Redraw(1);
    // What the tool shows is now the card's own.
    m_showsCard = true;
    RememberShown();
}
