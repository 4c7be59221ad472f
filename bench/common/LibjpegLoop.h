// The peer of the JPEG figures: libjpeg-turbo called in process with the
// wrapper's settings (blue, green, red rows, floating-point DCT, quality 95 for
// writing), rows bottom-up in a 4-byte-aligned buffer as the wrapper keeps them.
#pragma once

#include <jpeglib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

struct BgrPicture {
    int width { 0 };
    int height { 0 };
    std::size_t stride { 0 };
    std::vector<std::uint8_t> rows;  // bottom row first
};

// Decodes a JPEG stream (a file or memory opened as a stream); false on error.
inline bool LibjpegDecode(std::FILE* in, BgrPicture& out)
{
    jpeg_decompress_struct cinfo {};
    jpeg_error_mgr jerr {};
    cinfo.err = jpeg_std_error(&jerr);
    jerr.error_exit = [](j_common_ptr) { std::abort(); };
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, in);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGR;
    cinfo.dct_method = JDCT_FLOAT;
    jpeg_start_decompress(&cinfo);
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    out.stride = (static_cast<std::size_t>(out.width) * 3 + 3) & ~std::size_t(3);
    out.rows.resize(out.stride * static_cast<std::size_t>(out.height));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.rows.data() + out.stride * (cinfo.output_height - 1 - cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

inline bool LibjpegDecodeFile(const char* path, BgrPicture& out)
{
    std::FILE* in = std::fopen(path, "rb");
    if (!in)
        return false;
    const bool ok = LibjpegDecode(in, out);
    std::fclose(in);
    return ok;
}

// Encodes bottom-up rows at quality 95 onto a stream.
inline void LibjpegEncode(const std::uint8_t* rows, int width, int height, std::size_t stride, std::FILE* out)
{
    jpeg_compress_struct cinfo {};
    jpeg_error_mgr jerr {};
    cinfo.err = jpeg_std_error(&jerr);
    jerr.error_exit = [](j_common_ptr) { std::abort(); };
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    cinfo.dct_method = JDCT_FLOAT;
    jpeg_set_quality(&cinfo, 95, FALSE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows + stride * (cinfo.image_height - 1 - cinfo.next_scanline));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
}

}  // namespace bench
