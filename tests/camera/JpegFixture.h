// Small JPEG files written with libjpeg for the camera tests: a picture of one
// colour with a marker square, so a decoded copy can be told from another.
#pragma once

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace jpeg_fixture {

// Red, green, blue of the background; the top-left quarter is white.
inline std::vector<unsigned char> Encode(int width, int height, int r, int g, int b)
{
    jpeg_compress_struct c {};
    jpeg_error_mgr err {};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    while (c.next_scanline < c.image_height) {
        const bool top = c.next_scanline < static_cast<JDIMENSION>(height / 2);
        for (int x = 0; x < width; ++x) {
            const bool marker = top && x < width / 2;
            row[3 * x] = static_cast<unsigned char>(marker ? 255 : r);
            row[3 * x + 1] = static_cast<unsigned char>(marker ? 255 : g);
            row[3 * x + 2] = static_cast<unsigned char>(marker ? 255 : b);
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<unsigned char> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

inline bool Write(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

inline std::vector<unsigned char> Read(const std::string& path)
{
    std::vector<unsigned char> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    unsigned char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return bytes;
}

// Width and height of a JPEG, or 0 x 0 when it does not decode.
inline std::pair<int, int> SizeOf(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return { 0, 0 };
    jpeg_decompress_struct d {};
    jpeg_error_mgr err {};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, bytes.data(), static_cast<unsigned long>(bytes.size()));
    std::pair<int, int> size { 0, 0 };
    if (jpeg_read_header(&d, TRUE) == JPEG_HEADER_OK)
        size = { static_cast<int>(d.image_width), static_cast<int>(d.image_height) };
    jpeg_destroy_decompress(&d);
    return size;
}

}  // namespace jpeg_fixture
