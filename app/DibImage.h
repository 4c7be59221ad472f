// The screens' 24-bit picture: loading with the wait cursor, cutting rectangles
// out of another picture, pasting with clipping, filling and drawing. Every
// copy clips against both pictures, so a source smaller than the rectangle cut
// from it (a damaged data file) leaves the uncovered part black.
#pragma once

#include "app/DibBuffer.h"

class CDC;
class QImage;

class CDibImage : public CDibBuffer {
public:
    CDibImage() = default;
    CDibImage(int width, int height) { Allocate(width, height, 24); }

    // LoadFile between the wait and the arrow cursor.
    bool Load(const std::string& path);

    // Copies `rect` of a 24-bit source into this picture's top-left corner.
    void CopyFromRect(const PackedDib* source, const RECT& rect);
    void CopyFromDib(const PackedDib* source);
    void CopyFromImage(const CDibImage& source) { CopyFromDib(source.GetPackedDib()); }
    void CopyFromImageRect(const CDibImage& source, const RECT& rect) { CopyFromRect(source.GetPackedDib(), rect); }

    // Copies the whole source with its top-left corner at `offset` (may be negative),
    // skipping every pixel that falls outside this picture.
    void Paste(const PackedDib* source, POINT offset);
    void PasteImage(const CDibImage& source, POINT offset) { Paste(source.GetPackedDib(), offset); }

    void Draw(CDC* dc, int x, int y) const;
    void DrawAt(CDC* dc, POINT point) const { Draw(dc, point.x, point.y); }
    void DrawStretched(CDC* dc, const RECT& rect) const;

    // Byte 0 of each pixel = bits 0-7 of the value, byte 1 = bits 8-15, byte 2 = bits 16-23.
    void Fill(DWORD value);

    // True when the picture holds a 24-bit block (what every copy, paste, fill and draw needs).
    bool IsPicture24() const;

    // Becomes a 24-bit copy of a Qt image (stand-in pictures drawn at run time).
    bool CopyFromQImage(const QImage& image);
};
