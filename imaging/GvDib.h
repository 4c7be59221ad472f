// An image surface whose pixels live in one PackedDib block of 1, 4, 8, 16, 24 or
// 32 bits per pixel. Coordinates count from the top-left corner; pixel (x, y)
// lies in memory row height - 1 - y. The concrete 24-bit, 32-bit and mask classes
// convert every block they receive into their own format (ConvertFormat).
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/GvSurface.h"
#include "imaging/PackedDib.h"

class CDC;
class CGvDib;
class GvCoverage;

// File types of CGvDib::Save.
constexpr int GV_FILE_BMP = 0;
constexpr int GV_FILE_JPEG = 1;
constexpr int GV_FILE_RUNL = 2;
constexpr int GV_FILE_JPGMASK = 3;
constexpr int GV_FILE_CBMP = 4;
constexpr int GV_FILE_CBMPMASK = 5;

// The picture-file reader and writer live beside this library (imaging/files) and
// plug in here, so the image classes can load and save by path without this
// library depending on the file formats. Until they are installed, Load and
// Save fail.
struct GvImageFileHooks {
    PackedDib* (*load)(const char* path) { nullptr };  // a library block, or null
    BOOL (*save)(CGvDib* image, const char* path, int type) { nullptr };
};
void SetGvImageFileHooks(const GvImageFileHooks& hooks);
const GvImageFileHooks& GetGvImageFileHooks();

class CGvDib : public CGvSurface {
public:
    CGvDib();
    ~CGvDib() override;

    BOOL SetPixel(int x, int y, std::uint32_t colour) override;  // 8, 24 and 32 bits
    std::uint32_t GetPixel(int x, int y) override;              // 0 for other depths
    virtual BOOL Load(const char* path);
    virtual BOOL Create(int width, int height, int bitsPerPixel, int colourCount);
    virtual BOOL Copy(CGvDib* source);
    virtual BOOL CreateFrom(CGvSurface* source, const CGvRect& rect);
    virtual BOOL CreateScaled(CGvDib* source, int width, int height);  // nearest neighbour
    virtual BOOL BlitFrom(CGvSurface* source, const CGvRect& rect);
    virtual BOOL Save(const char* path, int type);
    virtual BOOL DrawRect(CDC* dc, int x, int y, int left, int top, int right, int bottom);
    virtual BOOL Draw(CDC* dc, int x, int y, BYTE whole);
    virtual BOOL ConvertFormat();  // the class's own format; unchanged here

    // Takes ownership of `block` (null frees the current one). The header is
    // checked first: a block whose fields do not describe a picture is freed and
    // refused (false, image empty). With convert 1 the class's ConvertFormat runs.
    BOOL Attach(PackedDib* block, BYTE convert);
    // Gives the block up without freeing it; it stays counted by CGvLibBase.
    virtual PackedDib* Detach();
    virtual void Free();

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetBitsPerPixel() const { return m_bitsPerPixel; }
    int GetStride() const;
    int GetColourCount() const;
    // The image's own block (for a view image class, GetBitmapInfo and friends
    // answer for the picture shown; these never do).
    PackedDib* GetBlock() const { return m_block; }
    PackedDib* GetBitmapInfo() const { return m_block; }
    BITMAPINFOHEADER* GetHeader() const { return m_header; }
    RGBQUAD* GetPalette() const { return m_palette; }
    BYTE* GetBits() const { return m_pixels; }
    bool IsEmptyImage() const { return m_block == nullptr; }
    // Start of the memory row that holds image row y (no range check).
    BYTE* RowOf(int y) const { return m_pixels + static_cast<std::ptrdiff_t>(m_topDown ? y : m_height - 1 - y) * m_stride; }

    BOOL Rotate(int angle);  // 90 (clockwise on screen), 180 or 270
    // `out` becomes this image turned, as out.Copy(this) then out.Rotate(angle)
    // make it, turned straight from these rows when they allow it.
    BOOL CopyTurned(CGvDib& out, int angle) const;
    // The runs of what is not transparent in each row of a 32-bit picture or a
    // mask, worked out again only after the pixels changed; null for other depths.
    const GvCoverage* Coverage();

    // Draws the part [left, right) x [top, bottom) of the picture 1:1 with its
    // top-left corner at (dstX, dstY); the part is clipped to the image first, and
    // nothing is drawn when nothing is left of it or the image is empty.
    void DrawPart(CDC* dc, int dstX, int dstY, int left, int top, int right, int bottom) const;

protected:
    // Direct rows of this image's own block when it holds `bits` bits per pixel in
    // plain rows (the 24- and 32-bit classes, whose accessors are plain stores).
    PixelRows OwnRows(int bits) const
    {
        if (!m_block || !m_plainRows || m_bitsPerPixel != bits || m_height <= 0)
            return {};
        return { RowOf(0), m_topDown ? m_stride : -static_cast<std::ptrdiff_t>(m_stride), bits / 8, m_width, m_height };
    }
    // A turn of an image of whole-byte pixels in its own format into `out`
    // (already made at the turned size), straight from row to row.
    void TurnDirect(CGvDib& out, int angle, int bytes) const;
    // Replaces the block by that of `temp` (a plain 32-bit or own-format image),
    // through Attach with conversion; false, image untouched, when temp is empty.
    BOOL TakeWorkingImage(CGvDib& temp);
    void ClearFields();
    // Every pixel through SetPixel.
    void FillPixels(std::uint32_t value);
    // Whether a block is already in this class's own format (never in this
    // class). Scaling and turning a picture of the own format move its pixels
    // as they are, which gives what the 32-bit route gives, without the detour.
    virtual bool IsOwnFormat(const PackedDib* block) const;
    // An empty image of the same depth and palette as `like`, for those moves.
    static bool MakeSameFormat(CGvDib& temp, const CGvDib& like, int width, int height);

    PackedDib* m_block { nullptr };       // owned, CGvLibBase block
    BITMAPINFOHEADER* m_header { nullptr };  // same address as the block
    RGBQUAD* m_palette { nullptr };       // block + 40
    BYTE* m_pixels { nullptr };           // block + 40 + 4 x colour count
    int m_width { 0 };
    int m_height { 0 };                   // rows, always positive
    int m_bitsPerPixel { 0 };
    int m_colourCount { 0 };
    int m_stride { 0 };
    bool m_topDown { false };             // rows stored top row first (only before conversion)
    bool m_plainRows { false };           // rows addressable by stride (not run-length)
    std::unique_ptr<GvCoverage> m_coverage;  // made on the first Coverage()
};
