// 24-bit colour image (B, G, R), the class used for photos, card canvases and
// most pictures; pixels read back with alpha 0xFF.
#pragma once

#include "imaging/GvViewDib.h"

class CGvDib24 : public CGvViewDib {
public:
    CGvDib24();
    ~CGvDib24() override;

    BOOL SetPixel(int x, int y, std::uint32_t colour) override;
    std::uint32_t GetPixel(int x, int y) override;
    BOOL Load(const char* path) override;
    BOOL ConvertFormat() override;
    BOOL SetViewSize(int width, int height) override;
    using CGvDib::Create;
    // Fill colour 0 (or any colour whose blue, green and red are 0) leaves black.
    virtual BOOL Create(int width, int height, std::uint32_t fillColour);

protected:
    bool IsOwnFormat(const PackedDib* block) const override;
    PixelRows DirectRows() override { return OwnRows(24); }
};
