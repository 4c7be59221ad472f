// 32-bit colour image with a per-pixel alpha byte (B, G, R, A), for clips, text
// layers and pictures with transparency.
#pragma once

#include "imaging/GvViewDib.h"

class CGvDib32 : public CGvViewDib {
public:
    CGvDib32();
    ~CGvDib32() override;

    BOOL SetPixel(int x, int y, std::uint32_t colour) override;
    std::uint32_t GetPixel(int x, int y) override;
    BOOL Load(const char* path) override;
    BOOL ConvertFormat() override;
    BOOL SetViewSize(int width, int height) override;
    // Colour from `colour`, alpha from the low byte of `mask` (0 where the mask
    // does not reach). False, nothing changed, when either input is missing or empty.
    virtual BOOL MergeColourAndMask(CGvDib* colour, CGvDib* mask);
    using CGvDib::Create;
    // A fill of 0 leaves black with alpha 0.
    virtual BOOL Create(int width, int height, std::uint32_t fillValue);

protected:
    bool IsOwnFormat(const PackedDib* block) const override;
    PixelRows DirectRows() override { return OwnRows(32); }
};
