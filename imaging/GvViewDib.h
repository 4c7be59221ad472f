// An image with a view image: a second copy of (part of) the picture at the size
// it is shown, kept up to date by resampling only the changed area. While the
// view image holds no block, the image itself is what is shown. The concrete
// classes create the view image object (of their own class) on the first
// SetViewSize.
#pragma once

#include <memory>

#include "imaging/GvDib.h"

class CGvViewDib : public CGvDib {
public:
    CGvViewDib();
    ~CGvViewDib() override;

    // Window (view) coordinates to image coordinates and back; a size (flag 1)
    // is only scaled. Nothing happens while the view image holds no block.
    void ViewToImage(int* x, int* y, BYTE sizeFlag) override;
    virtual BOOL SetViewSize(int width, int height);
    virtual BOOL DrawViewRect(CDC* dc, int x, int y, int left, int top, int right, int bottom);
    virtual BOOL DrawView(CDC* dc, int x, int y, BYTE whole);
    virtual void ImageToView(int* x, int* y, BYTE sizeFlag);

    void SetViewImage(std::unique_ptr<CGvViewDib> image);
    std::unique_ptr<CGvViewDib> DetachViewImage();
    CGvViewDib* GetViewImage() const { return m_viewImage.get(); }
    void SetViewRect(int left, int top, int right, int bottom);
    void ClearViewRect();
    void GetViewRect(CGvRect& out) const;
    bool HasViewRect() const { return !m_viewRect.IsEmpty(); }
    double GetScaleX() const { return m_scaleX; }
    double GetScaleY() const { return m_scaleY; }
    void UpdateView(BYTE whole);
    // The same update through GetPixel and SetPixel one pixel at a time: the
    // reference the row copy is checked against.
    void UpdateViewByPixel(BYTE whole);
    // The view image when it holds a block (brought up to date), else this image.
    CGvDib* GetDrawTarget();

    // These answer for the draw target (the view image is brought up to date).
    PackedDib* GetBitmapInfo();
    BITMAPINFOHEADER* GetHeader();
    RGBQUAD* GetPalette();
    BYTE* GetBits();
    bool IsDirty();
    void GetDirtyRect(CGvRect& out);
    // Commits the image and the view image.
    void CommitDirty();

    // Both free the view image's block (the view image object stays).
    PackedDib* Detach() override;
    void Free() override;

protected:
    // Makes this image a blank one of the given size in its class's own
    // format, as a view image is made before the picture is resampled into it.
    virtual BOOL CreateBlank(int width, int height, int bitsPerPixel) { return Create(width, height, bitsPerPixel, 0); }

private:
    void Update(BYTE whole, bool byPixel);
    void ResamplePixels(CGvViewDib& view, const CGvRect& d, const CGvRect& s);
    // Whole-byte pixels copied row by row; false when either image has none.
    bool ResampleRows(CGvViewDib& view, const CGvRect& d, const CGvRect& s);
    PixelRows ViewRows();

protected:
    // The view-size operation of a concrete class: its view image is an object
    // of that class, made on first use; true whatever the base operation gives.
    template <class Image>
    BOOL SetViewSizeAs(int width, int height)
    {
        if (!m_viewImage)
            SetViewImage(std::make_unique<Image>());
        CGvViewDib::SetViewSize(width, height);
        return TRUE;
    }

    std::unique_ptr<CGvViewDib> m_viewImage;  // same concrete class as this image
    CGvRect m_viewRect;                       // part of the image shown; empty = all
    double m_scaleX { 1.0 };                  // view width / shown width
    double m_scaleY { 1.0 };
};
