// JPEG files written with libjpeg for the camera and import tests: a picture
// of one colour with a marker square, so a decoded copy can be told from
// another; small ones, and photos laid out as cameras and phones write them.
#pragma once

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace jpeg_fixture {

// How a file is written beyond its pixels.
struct EncodeOptions {
    int quality { 95 };
    bool jfif { true };                // the JFIF segment libjpeg writes by default
    unsigned restartInterval { 0 };    // MCUs between restart markers, 0 for none
    std::vector<unsigned char> app1;   // an APP1 segment's contents right after the start of image
};

// Red, green, blue of the background; the top-left quarter is white.
inline std::vector<unsigned char> Encode(int width, int height, int r, int g, int b,
                                         const EncodeOptions& options = {})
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
    jpeg_set_quality(&c, options.quality, TRUE);
    c.write_JFIF_header = options.jfif ? TRUE : FALSE;
    c.restart_interval = options.restartInterval;
    jpeg_start_compress(&c, TRUE);
    if (!options.app1.empty())
        jpeg_write_marker(&c, JPEG_APP0 + 1, options.app1.data(), static_cast<unsigned>(options.app1.size()));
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

// The Exif segment a camera writes: "Exif", a little-endian TIFF header, the
// first directory (make, model, orientation 1, date) and the second one
// pointing at an embedded JPEG thumbnail, which has markers of its own.
inline std::vector<unsigned char> ExifSegment(const std::vector<unsigned char>& thumbnail)
{
    std::vector<unsigned char> t;  // the TIFF part; offsets count from its start
    auto u16 = [&](unsigned v) { t.push_back(static_cast<unsigned char>(v)), t.push_back(static_cast<unsigned char>(v >> 8)); };
    auto u32 = [&](unsigned long v) { u16(static_cast<unsigned>(v & 0xFFFF)), u16(static_cast<unsigned>(v >> 16)); };
    const std::string make = "Tessera Test Camera", model = "TC-1", date = "2026:05:01 10:20:30";
    const unsigned ifd0 = 8, ifd0Size = 2 + 4 * 12 + 4, ifd1 = ifd0 + ifd0Size, ifd1Size = 2 + 3 * 12 + 4;
    const unsigned makeAt = ifd1 + ifd1Size;
    const unsigned modelAt = makeAt + static_cast<unsigned>(make.size()) + 1;
    const unsigned dateAt = modelAt + static_cast<unsigned>(model.size()) + 1;
    const unsigned thumbAt = dateAt + static_cast<unsigned>(date.size()) + 1;
    t = { 'I', 'I', 0x2A, 0 };
    u32(ifd0);
    auto entry = [&](unsigned tag, unsigned type, unsigned long count, unsigned long value) { u16(tag), u16(type), u32(count), u32(value); };
    u16(4);
    entry(0x010F, 2, make.size() + 1, makeAt);
    entry(0x0110, 2, model.size() + 1, modelAt);
    entry(0x0112, 3, 1, 1);
    entry(0x0132, 2, date.size() + 1, dateAt);
    u32(ifd1);
    u16(3);
    entry(0x0103, 3, 1, 6);  // JPEG-compressed thumbnail
    entry(0x0201, 4, 1, thumbAt);
    entry(0x0202, 4, 1, thumbnail.size());
    u32(0);
    for (const std::string* text : { &make, &model, &date })
        t.insert(t.end(), text->c_str(), text->c_str() + text->size() + 1);
    t.insert(t.end(), thumbnail.begin(), thumbnail.end());
    static const unsigned char kName[6] { 'E', 'x', 'i', 'f', 0, 0 };
    t.insert(t.begin(), kName, kName + sizeof kName);
    return t;
}

// A photo as a camera or phone writes it: Exif in place of JFIF, with a 160 x
// 120 thumbnail, restart markers in the data, and bytes after the end-of-image
// marker that no decoder reads. Colours as for Encode.
inline std::vector<unsigned char> CameraStyle(int r, int g, int b, int width = 4032, int height = 3024)
{
    EncodeOptions options;
    options.quality = 90;
    options.jfif = false;
    options.restartInterval = 32;
    options.app1 = ExifSegment(Encode(160, 120, r, g, b));
    std::vector<unsigned char> file = Encode(width, height, r, g, b, options);
    static const char kTrailer[] = "\0\0\0\0trailing data a phone appends: depth map, motion clip, maker notes";
    file.insert(file.end(), kTrailer, kTrailer + sizeof kTrailer);
    return file;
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
