// User clip thumbnails and the clip editor surface. The editor paints with a
// brush that writes only alpha (colour 0, alpha 255, alpha link off), so the
// fill and replace tools cut pixels out without touching their colour; every
// change is one edit of the canvas's undo copy.
#include "document/UserClipCanvas.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "document/PhotoTrimTool.h"
#include "imaging/GvDib32.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/GvLayerWindow.h"
#include "platform/system/Paths.h"

namespace {

bool LoadClip(CGvDib32& clip, const char* path)
{
    if (!path || !*path)
        return false;
    const std::string resolved = ResolvePathNoCase(ToNativeSeparators(path));
    return clip.Load(resolved.c_str()) && !clip.IsEmptyImage();
}

// Writes the BMP beside the target and renames it into place, so a save that
// fails half way (a full disk) leaves the old file as it was.
bool SaveClipFile(CGvDib* clip, const std::string& path)
{
    if (!clip || clip->IsEmptyImage() || path.empty())
        return false;
    const std::string target = ToNativeSeparators(path);
    const std::string temp = target + "." + std::to_string(::getpid()) + ".tmp";
    std::error_code error;
    if (!clip->Save(temp.c_str(), GV_FILE_BMP)) {
        std::filesystem::remove(temp, error);
        return false;
    }
    std::filesystem::rename(temp, target, error);
    if (error) {
        std::filesystem::remove(temp, error);
        return false;
    }
    return true;
}

}  // namespace

// ---- thumbnails ----

CUserClipThumbnailer::CUserClipThumbnailer()
{
    if (CGvDib24* board = NewCheckerboard(kClipThumbnailSize, kClipThumbnailSize)) {
        m_checkerboard.Attach(board->Detach(), 0);
        delete board;
    }
}

CUserClipThumbnailer::~CUserClipThumbnailer() = default;

bool CUserClipThumbnailer::SaveClip(PackedDib* dib, const char* path)
{
    if (!dib)
        return false;
    CGvDib32 clip;
    if (!clip.Attach(dib, 1))  // a block that is no picture is freed here
        return false;
    return path && SaveClipFile(&clip, path);
}

PackedDib* CUserClipThumbnailer::MakeThumbnail(const char* path)
{
    auto* clip = new CGvDib32;
    auto* board = new CGvDib24;
    if (!LoadClip(*clip, path) || !board->Copy(&m_checkerboard)) {
        delete clip;
        delete board;
        return nullptr;
    }
    CGvLayerCanvas canvas;
    if (!canvas.Create(kClipThumbnailSize, kClipThumbnailSize, 0u)) {
        delete clip;
        delete board;
        return nullptr;
    }
    canvas.SetLayer(0, GV_LAYER_DIB24, 0, 0, kClipThumbnailSize, kClipThumbnailSize, board);
    canvas.SetLayerFit(1, GV_LAYER_DIB32, 0, 0, kClipThumbnailSize, kClipThumbnailSize, clip->GetWidth(),
                       clip->GetHeight(), clip);
    canvas.Redraw(1);
    return canvas.Detach();
}

// ---- editor ----

CUserClipCanvas::CUserClipCanvas() = default;
CUserClipCanvas::~CUserClipCanvas() = default;

CGvDib32* CUserClipCanvas::GetClip() const
{
    if (!m_window)
        return nullptr;
    const GvLayer& layer = m_window->canvas.layers[kLayerClip];
    return layer.type == GV_LAYER_DIB32 ? layer.dib32 : nullptr;
}

bool CUserClipCanvas::Create(CWnd* parent, int x, int y, const char* path)
{
    m_window.reset();
    m_path.clear();
    m_window = NewCheckerboardWindow(parent, x, y, kClipEditorSize);
    CGvLayerCanvas& canvas = m_window->canvas;

    auto* clip = new CGvDib32;
    const bool loaded = LoadClip(*clip, path);
    if (loaded) {
        m_path = path;
        canvas.SetLayerFit(kLayerClip, GV_LAYER_DIB32, 0, 0, kClipEditorSize, kClipEditorSize, clip->GetWidth(),
                           clip->GetHeight(), clip);
        canvas.SetLayerLocked(kLayerClip, 1);
        m_window->SelectLayer(kLayerClip, 0);
        CGvBrush& brush = clip->GetBrush();
        brush.SetLinkAlpha(0);  // first, so the colour keeps its zero alpha
        brush.SetAlpha(255);
        brush.SetColour(0u);
        brush.SetMode(GV_BRUSH_ALPHA);
        canvas.BeginEdit(kLayerClip);
        m_window->SetTolerance(0);
        m_window->SetTool(GV_TOOL_PAINT);
    } else {
        delete clip;
    }
    m_window->Redraw(1);
    canvas.modified = 0;  // building the surface is no edit
    return loaded;
}

void CUserClipCanvas::UseFillTool()
{
    if (m_window)
        m_window->SetTool(GV_TOOL_PAINT);
}

void CUserClipCanvas::UseReplaceColourTool()
{
    if (m_window)
        m_window->SetTool(GV_TOOL_REPLACE);
}

void CUserClipCanvas::SetTolerance(int tolerance)
{
    if (m_window)
        m_window->SetTolerance(tolerance);
}

int CUserClipCanvas::GetTolerance() const
{
    return m_window ? m_window->GetTolerance() : 0;
}

void CUserClipCanvas::Undo()
{
    if (!m_window)
        return;
    if (m_window->canvas.UndoEdit())
        m_window->canvas.modified = 1;
    m_window->Redraw(0);
}

template <typename Change>
void CUserClipCanvas::ChangeAllPixels(Change change)
{
    CGvDib32* clip = GetClip();
    if (!clip || clip->IsEmptyImage())
        return;
    CGvLayerCanvas& canvas = m_window->canvas;
    // What came before is kept, so Undo takes back this change alone.
    canvas.CommitEdit();
    for (int y = 0; y < clip->GetHeight(); ++y)
        for (int x = 0; x < clip->GetWidth(); ++x)
            clip->SetPixel(x, y, change(clip->GetPixel(x, y)));
    clip->AddDirty(CGvRect(0, 0, clip->GetWidth(), clip->GetHeight()));
    canvas.modified = 1;
    m_window->Redraw(0);
}

void CUserClipCanvas::MakeOpaque()
{
    ChangeAllPixels([](std::uint32_t pixel) { return pixel | 0xFF000000u; });
}

void CUserClipCanvas::InvertTransparency()
{
    ChangeAllPixels([](std::uint32_t pixel) { return pixel ^ 0xFF000000u; });
}

bool CUserClipCanvas::Save()
{
    CGvDib32* clip = GetClip();
    if (!clip || m_path.empty() || !SaveClipFile(clip, m_path))
        return false;
    m_window->canvas.modified = 0;
    return true;
}

bool CUserClipCanvas::IsModified() const
{
    return m_window && m_window->canvas.modified != 0;
}
