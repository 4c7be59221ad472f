// A thumbnail made from a camera's picture when the camera keeps none of its
// own: the decoder scales by 1/2, 1/4 or 1/8 while it decodes, so even a large
// photo gives its thumbnail quickly. libjpeg's error exit jumps back here.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "platform/camera/Camera.h"

namespace camera {

namespace {

// Turns the bytes of a JPEG picture into a smaller JPEG, passing through one uncompressed RGB
// image in memory. MakeThumbnailJpeg checks its arguments, owns a Work and hands it to Shrink,
// which decodes at reduced scale and then encodes the rows. Each codec has its own ErrorJump,
// armed by a setjmp in Shrink before the codec is created. Whether Shrink returns normally or
// through a jump, the destructor of Work releases what was created.
struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void ExitByJump(j_common_ptr info)
{
    // The cast works only because manager is the first member of ErrorJump, so the err pointer is
    // also the address of the whole struct.
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

void Quiet(j_common_ptr, int)
{
}

// Everything that must survive the jump lives outside the guarded function.
struct Work {
    jpeg_decompress_struct in {};
    jpeg_compress_struct out {};
    ErrorJump inError {};
    ErrorJump outError {};
    bool inCreated { false };
    bool outCreated { false };
    unsigned char* buffer { nullptr };
    unsigned long bufferSize { 0 };
    std::vector<unsigned char> rows;

    ~Work()
    {
        if (inCreated)
            jpeg_destroy_decompress(&in);
        if (outCreated)
            jpeg_destroy_compress(&out);
        // jpeg_mem_dest allocates the output with malloc when it starts from a null buffer, hence
        // free and not delete.
        std::free(buffer);
    }
};

bool Shrink(Work& w, const unsigned char* data, unsigned long size, int width)
{
    w.in.err = jpeg_std_error(&w.inError.manager);
    w.inError.manager.error_exit = ExitByJump;
    w.inError.manager.emit_message = Quiet;
    if (setjmp(w.inError.jump))
        return false;
    jpeg_create_decompress(&w.in);
    w.inCreated = true;
    jpeg_mem_src(&w.in, data, size);
    if (jpeg_read_header(&w.in, TRUE) != JPEG_HEADER_OK)
        return false;
    w.in.out_color_space = JCS_RGB;
    w.in.scale_num = 1;
    w.in.scale_denom = 1;
    // Takes the strongest reduction that is still at least the wanted width. For width 160, a
    // picture 1000 wide fails at 8 (125) and stops at 4 (250); one 300 wide fails even at 2 (150)
    // and keeps its full size.
    for (unsigned denom = 8; denom > 1; denom /= 2) {
        if (w.in.image_width / denom >= static_cast<unsigned>(width)) {
            w.in.scale_denom = denom;
            break;
        }
    }
    jpeg_start_decompress(&w.in);
    const JDIMENSION outWidth = w.in.output_width, outHeight = w.in.output_height;
    if (outWidth == 0 || outHeight == 0 || w.in.output_components != 3)
        return false;
    w.rows.resize(static_cast<std::size_t>(outWidth) * 3 * outHeight);
    while (w.in.output_scanline < outHeight) {
        JSAMPROW row = w.rows.data() + static_cast<std::size_t>(w.in.output_scanline) * outWidth * 3;
        jpeg_read_scanlines(&w.in, &row, 1);
    }
    jpeg_finish_decompress(&w.in);

    w.out.err = jpeg_std_error(&w.outError.manager);
    w.outError.manager.error_exit = ExitByJump;
    w.outError.manager.emit_message = Quiet;
    if (setjmp(w.outError.jump))
        return false;
    jpeg_create_compress(&w.out);
    w.outCreated = true;
    jpeg_mem_dest(&w.out, &w.buffer, &w.bufferSize);
    w.out.image_width = outWidth;
    w.out.image_height = outHeight;
    w.out.input_components = 3;
    w.out.in_color_space = JCS_RGB;
    jpeg_set_defaults(&w.out);
    jpeg_set_quality(&w.out, 85, TRUE);
    jpeg_start_compress(&w.out, TRUE);
    while (w.out.next_scanline < outHeight) {
        JSAMPROW row = w.rows.data() + static_cast<std::size_t>(w.out.next_scanline) * outWidth * 3;
        jpeg_write_scanlines(&w.out, &row, 1);
    }
    jpeg_finish_compress(&w.out);
    return true;
}

}  // namespace

bool MakeThumbnailJpeg(const unsigned char* data, unsigned long size, int width, std::string* out)
{
    if (!data || size < 4 || width <= 0)
        return false;
    Work work;
    if (!Shrink(work, data, size, width) || !work.buffer)
        return false;
    // The size is final only once jpeg_finish_compress has run, which a true result from Shrink
    // guarantees. The bytes are copied because work frees its buffer on return.
    out->assign(reinterpret_cast<const char*>(work.buffer), work.bufferSize);
    return true;
}

}  // namespace camera
