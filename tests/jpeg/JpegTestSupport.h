// Test pictures for the JPEG wrapper: 24-bit packed DIBs made in memory, and
// JPEG files written straight through libjpeg for the colour spaces the
// wrapper itself never writes (greyscale, CMYK).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <jpeglib.h>
#include <jerror.h>
#include <string>
#include <vector>

#include "platform/core/wintypes.h"

namespace jpeg_test {

inline std::size_t Stride24(int width) { return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t(3); }

struct Bgr {
    std::uint8_t b, g, r;
};

// A bottom-up 24-bit block from malloc; colour(x, y) with y counted from the top.
inline BITMAPINFOHEADER* MakePicture(int width, int height, const std::function<Bgr(int, int)>& colour)
{
    std::size_t stride = Stride24(width);
    auto* dib = static_cast<BITMAPINFOHEADER*>(std::calloc(1, 40 + stride * height));
    dib->biSize = 40;
    dib->biWidth = width;
    dib->biHeight = height;
    dib->biPlanes = 1;
    dib->biBitCount = 24;
    dib->biSizeImage = static_cast<DWORD>(stride * height);
    auto* bits = reinterpret_cast<std::uint8_t*>(dib + 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Bgr c = colour(x, y);
            std::uint8_t* p = bits + stride * (height - 1 - y) + 3 * x;
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
        }
    return dib;
}

inline Bgr PixelAt(const BITMAPINFOHEADER* dib, int x, int y)
{
    const auto* bits = reinterpret_cast<const std::uint8_t*>(dib + 1);
    const std::uint8_t* p = bits + Stride24(dib->biWidth) * (dib->biHeight - 1 - y) + 3 * x;
    return { p[0], p[1], p[2] };
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::vector<std::uint8_t> out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        out.push_back(static_cast<std::uint8_t>(c));
    std::fclose(f);
    return out;
}

// A JPEG of `components` channels (1 greyscale, 3 RGB, 4 CMYK), every sample
// of channel k equal to value + k.
inline std::vector<std::uint8_t> EncodeRaw(int width, int height, int components, int value)
{
    jpeg_compress_struct c {};
    jpeg_error_mgr err {};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = width;
    c.image_height = height;
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * components);
    for (int x = 0; x < width; ++x)
        for (int k = 0; k < components; ++k)
            row[static_cast<std::size_t>(x) * components + k] = static_cast<std::uint8_t>(value + k);
    for (int y = 0; y < height; ++y) {
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&c, &line, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<std::uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

}  // namespace jpeg_test
