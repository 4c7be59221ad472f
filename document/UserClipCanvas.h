// User clips: pictures with transparency the user keeps for the clip rows,
// stored as 32-bit BMP files (".clp") so every pixel carries its alpha.
// CUserClipThumbnailer writes new clip files and makes the 80 x 80 thumbnails
// of the clip lists; CUserClipCanvas is the editor's 200 x 200 surface, where
// the fill and replace-colour tools make parts of a clip transparent.
//
// Both show transparency over the checkerboard of the photo tools. A clip file
// is replaced only once its new contents are completely on disk, so a failed
// save keeps the clip the user had.
#pragma once

#include <memory>
#include <string>

#include "imaging/GvDib24.h"
#include "imaging/PackedDib.h"

class CWnd;
class CGvDib32;
class CGvLayerWindow;

constexpr int kClipThumbnailSize = 80;
constexpr int kClipEditorSize = 200;

class CUserClipThumbnailer {
public:
    CUserClipThumbnailer();
    virtual ~CUserClipThumbnailer();

    // `dib` (a library block) passes to the call, whatever the result: it is
    // made 32 bits (alpha 0xFF for a picture without alpha) and saved as a BMP
    // file at `path`. The result of the save.
    bool SaveClip(PackedDib* dib, const char* path);
    // The clip of `path` fitted over the checkerboard, 80 x 80, 24 bits; a new
    // library block the caller owns, or null when the file does not load.
    PackedDib* MakeThumbnail(const char* path);

private:
    CGvDib24 m_checkerboard;  // 80 x 80
};

class CUserClipCanvas {
public:
    CUserClipCanvas();
    virtual ~CUserClipCanvas();
    CUserClipCanvas(const CUserClipCanvas&) = delete;
    CUserClipCanvas& operator=(const CUserClipCanvas&) = delete;

    // The editor surface at (x, y) in `parent`, with the clip of `path` when
    // it loads (the result). The window is there either way.
    bool Create(CWnd* parent, int x, int y, const char* path);
    void UseFillTool();
    void UseReplaceColourTool();
    void SetTolerance(int tolerance);
    int GetTolerance() const;
    // Takes back the last change (a second call redoes it).
    void Undo();
    // Every pixel of the clip fully opaque; undoable.
    void MakeOpaque();
    // Every alpha a becomes 255 - a; undoable.
    void InvertTransparency();
    // The clip (at its own size) back to its file; false without a clip.
    bool Save();
    bool IsModified() const;

    CGvLayerWindow* GetWindow() const { return m_window.get(); }
    // The clip being edited, or null.
    CGvDib32* GetClip() const;
    const std::string& GetPath() const { return m_path; }

    static constexpr int kLayerBoard = 0;
    static constexpr int kLayerClip = 1;

private:
    // Runs `change` on every pixel of the clip as one undoable edit.
    template <typename Change>
    void ChangeAllPixels(Change change);

    std::string m_path;                        // the clip's file; empty when none loaded
    std::unique_ptr<CGvLayerWindow> m_window;  // owns both layers
};
