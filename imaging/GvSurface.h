// Abstract base of everything that can be painted on. All paint primitives
// (dabs, lines, boxes, ellipses, flood fill, colour replacement, pasting) are
// built here on two pixel accessors that each concrete class supplies, so one
// set of drawing rules serves every pixel format. Changes are tracked in the
// dirty rectangle; a commit moves it into the update rectangle.
#pragma once

#include <cstdint>

#include "imaging/GvBrush.h"
#include "imaging/GvRect.h"
#include "imaging/GvStrokeGrid.h"

// Whether the drawing primitives may address the rows of 24- and 32-bit images
// directly (the default) or go through the pixel accessors for every pixel. Both
// give the same pixels; the accessor route is the reference the tests hold the
// direct one to.
void GvSetDirectPixelRows(bool on);
bool GvDirectPixelRows();

class CGvSurface : public virtual CGvLibBase {
public:
    CGvSurface();
    CGvSurface(const CGvSurface&) = delete;
    CGvSurface& operator=(const CGvSurface&) = delete;
    ~CGvSurface() override;

    // Pixel colours are 0xAARRGGBB.
    virtual BOOL SetPixel(int x, int y, std::uint32_t colour) = 0;
    virtual std::uint32_t GetPixel(int x, int y) = 0;
    virtual void SetBrush(const CGvBrush& brush);
    virtual void PSet(int x, int y);
    virtual void Line(int x0, int y0, int x1, int y1);
    virtual void Box(int x0, int y0, int x1, int y1);
    virtual void BoxFill(int x0, int y0, int x1, int y1);
    virtual void Ellipse(int cx, int cy, int rx, int ry);
    virtual void EllipseFill(int cx, int cy, int rx, int ry);
    virtual void FloodFill(int x, int y, int tolerance);
    virtual void ReplaceColour(int x, int y, int tolerance);
    virtual void Paste(CGvSurface* source, int x, int y, BYTE whole);
    virtual void PasteBlend(CGvSurface* source, int x, int y, BYTE whole);
    // Window coordinates to image coordinates, in place; a size (sizeFlag 1) is
    // only scaled. Nothing here; the view image classes convert.
    virtual void ViewToImage(int* x, int* y, BYTE sizeFlag);
    virtual std::uint32_t Blend(std::uint32_t destination, std::uint32_t source, int weight);
    virtual std::uint32_t BlendAlpha(std::uint32_t destination, std::uint32_t source, int weight);

    CGvBrush& GetBrush() { return m_brush; }
    const CGvBrush& GetBrush() const { return m_brush; }

    void BeginStroke();
    void EndStroke();
    bool IsStrokeOpen() const { return m_grid.IsActive(); }

    void SetRects(int left, int top, int right, int bottom);  // bounds, clip and dirty
    void SetRects(const CGvRect& rect);
    void GetBounds(CGvRect& out) const;
    void SetClip(int left, int top, int right, int bottom);
    void SetClip(const CGvRect& rect);
    void GetClip(CGvRect& out) const;
    void SetViewCoords(BYTE flag) { m_viewCoords = flag; }
    BYTE GetViewCoords() const { return m_viewCoords; }

    // Changes of a surface = update united with dirty.
    bool HasChanges();
    void GetChanges(CGvRect& out);
    void ClearChanges();
    void AddDirty(const CGvRect& rect);
    void SetDirtyRect(const CGvRect& rect);
    void SetDirtyRect(int left, int top, int right, int bottom);
    bool IsDirty() const;
    void GetDirtyRect(CGvRect& out);  // clips the dirty rectangle to the bounds first
    void CommitDirty();

    // The update rectangle, for the classes that refresh views from it.
    const CGvRect& UpdateRect() const { return m_update; }

    // Counts changes of the pixels: every pixel write, every new picture and every
    // reported change (AddDirty) moves it on, so what is worked out from the
    // pixels (the image's coverage runs) knows when to work it out again. Code
    // that writes rows directly calls NotePixelsChanged (or AddDirty) afterwards.
    void NotePixelsChanged() { ++m_pixelVersion; }
    std::uint64_t PixelVersion() const { return m_pixelVersion; }

protected:
    // Rows of 24- or 32-bit pixels that may be addressed directly: row y starts at
    // first + y * step. bytesPerPixel is 0 when pixels go through the accessors
    // only. The direct routes give exactly what SetPixel and GetPixel would.
    struct PixelRows {
        BYTE* first { nullptr };
        std::ptrdiff_t step { 0 };
        int bytesPerPixel { 0 };
        int width { 0 };
        int height { 0 };
        BYTE* Row(int y) const { return first + step * y; }
    };
    virtual PixelRows DirectRows();
    // Direct rows when the clip lies inside them, else none.
    PixelRows DirectRowsForClip();

    struct FillSeed {
        int x, y;
        int parentLeft, parentRight, parentRow;
        int live;
    };

    void HorizontalSpan(int x0, int x1, int y);
    bool MatchesSeed(int x, int y, std::uint32_t seed, int tolerance);
    void FillPixel(int x, int y);
    bool PushSeed(const FillSeed& seed);
    void PasteArea(CGvSurface* source, int x, int y, BYTE whole, bool blend);
    template <class Pixels>
    void StampDab(Pixels& pixels, const BYTE* stamp, int s, int left, int top, int i0, int i1, int j0, int j1);
    template <class Pixels>
    void RunFloodFill(Pixels& pixels, int x, int y, int tolerance);
    template <class Pixels>
    void RunSegmentFill(Pixels& pixels, int x, int y);
    template <bool Exact, bool Visited, class Pixels>
    void RunFloodFillMatching(Pixels& pixels, int x, int y, int tolerance);

    CGvBrush m_brush;
    CGvRect m_bounds;
    CGvRect m_clip;
    CGvRect m_dirty;
    CGvRect m_update;
    BYTE m_viewCoords { 1 };
    CGvStrokeGrid m_grid { 128, 128 };
    std::uint64_t m_pixelVersion { 0 };
    FillSeed* m_fillStack { nullptr };
    int m_fillTop { -1 };
    int m_fillCapacity { 0 };
    bool m_fillAborted { false };
    BYTE* m_visited { nullptr };
    int m_visitedRowBytes { 0 };
};
