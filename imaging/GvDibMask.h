// 8-bit grey image (palette entry i = grey i): clip masks of other layers and the
// transparency part of the container files. Pixels are read and written as 0..255.
#pragma once

#include "imaging/GvViewDib.h"

class CGvDibMask : public CGvViewDib {
public:
    CGvDibMask();
    ~CGvDibMask() override;

    BOOL SetPixel(int x, int y, std::uint32_t value) override;
    std::uint32_t GetPixel(int x, int y) override;
    BOOL Load(const char* path) override;
    BOOL ConvertFormat() override;
    BOOL SetViewSize(int width, int height) override;
    using CGvDib::Create;
    // Grey palette; every pixel set to the fill value's low byte when it is not 0.
    virtual BOOL Create(int width, int height, std::uint32_t fillValue);

protected:
    bool IsOwnFormat(const PackedDib* block) const override;
    // Grey at once: a bare 8-bit block would be converted pixel by pixel.
    BOOL CreateBlank(int width, int height, int bitsPerPixel) override
    {
        return bitsPerPixel == 8 ? Create(width, height, 0u) : CGvViewDib::CreateBlank(width, height, bitsPerPixel);
    }
};
