/*
 * Turns a packed DIB into JPEG data through libjpeg. Save and SaveToStream first call Accept,
 * which checks the header and works out where the rows start and how far apart they lie. Encode
 * then sets up the codec on the calling thread and starts the worker, whose EncodeRows passes the
 * rows on through WriteRow. The picture is only read and must stay alive until the call returns.
 * The worker reports back through m_workerFailed and m_cancelled.
 */
#include "imaging/jpeg/PLOMJpegWriter.h"

#include <cstring>
#include <sys/stat.h>

PLOMJpegWriter::PLOMJpegWriter() = default;

PLOMJpegWriter::~PLOMJpegWriter() = default;

// Values outside the range move to the nearest limit: 0 becomes 5 and 100 becomes 95.
void PLOMJpegWriter::SetQuality(int quality) { m_quality = quality < 5 ? 5 : quality > 95 ? 95 : quality; }

void PLOMJpegWriter::SetInputBits(int bits) { m_inputBits = bits == 32 ? 32 : 24; }

void PLOMJpegWriter::SetMessageNumbers(UINT statusMessage, UINT progressMessage)
{
    m_statusMessage = statusMessage;
    m_progressMessage = progressMessage;
}

void PLOMJpegWriter::SetStatus(int status)
{
    m_status = status;
    JpegNotify(m_window, m_statusMessage, status, 0);
}

void PLOMJpegWriter::Fail(const char* text)
{
    // The text comes from this class, so no libjpeg message code goes with it.
    m_errorCode = 0;
    std::snprintf(m_errorText, sizeof m_errorText, "%s", text);
    SetStatus(JPEG_STATUS_WRITE_FAILED);
}

void PLOMJpegWriter::WriteRow(const BITMAPINFOHEADER* picture, int row)
{
    int height = picture->biHeight;
    // Bottom-up rows: JPEG row 0 is the last one in memory; top-down blocks in order.
    std::size_t memoryRow = height > 0 ? static_cast<std::size_t>(height - 1 - row) : static_cast<std::size_t>(row);
    // m_rows and m_stride come from Accept, so the picture must be the one accepted last. With a
    // height of 3, row 0 is read from memory row 2; with -3, from memory row 0. The cast is needed
    // because libjpeg's row type is not const.
    JSAMPROW line = const_cast<JSAMPROW>(m_rows + m_stride * memoryRow);
    jpeg_write_scanlines(&m_compressor, &line, 1);
}

void PLOMJpegWriter::SetUpStep(void* self)
{
    auto* writer = static_cast<PLOMJpegWriter*>(self);
    j_compress_ptr codec = &writer->m_compressor;
    jpeg_create_compress(codec);
    // The fourth byte of a 32-bit pixel is skipped by the colour conversion,
    // which is the same arithmetic for both layouts.
    const bool wide = writer->m_pictureBytes == 4;
    // Must be set before jpeg_set_defaults, which derives the file's colour space from it.
    codec->in_color_space = wide ? JCS_EXT_BGRX : JCS_EXT_BGR;
    jpeg_set_defaults(codec);
    codec->input_components = wide ? 4 : 3;
    codec->data_precision = 8;
    codec->image_width = static_cast<JDIMENSION>(writer->m_picture->biWidth);
    int height = writer->m_picture->biHeight;
    codec->image_height = static_cast<JDIMENSION>(height > 0 ? height : -height);
    // Set after jpeg_set_defaults, which would otherwise put the default DCT back.
    codec->dct_method = JDCT_FLOAT;
    jpeg_default_colorspace(codec);
    // FALSE lets scaled quantisation entries exceed 255: quality 5 multiplies the standard tables
    // by ten, so 99 becomes 990.
    jpeg_set_quality(codec, writer->m_quality, FALSE);
    jpeg_stdio_dest(codec, writer->m_file);
}

void PLOMJpegWriter::WorkerStep(void* self) { static_cast<PLOMJpegWriter*>(self)->EncodeRows(); }

// The worker's row loop; holds nothing with a destructor (a codec error jumps out).
void PLOMJpegWriter::EncodeRows()
{
    jpeg_start_compress(&m_compressor, TRUE);
    m_status = JPEG_STATUS_IDLE;
    // Finishing is valid only after image_height rows, so a cancelled run is aborted and Encode
    // returns false for it.
    m_cancelled = !JpegRunRows(
        m_window, m_progressMessage, static_cast<int>(m_compressor.image_height), m_cancel, m_percent,
        [this](int row) { WriteRow(m_picture, row); }, [this] { jpeg_finish_compress(&m_compressor); },
        [this] { jpeg_abort_compress(&m_compressor); });
}

void PLOMJpegWriter::WorkerMain(void* self) { static_cast<PLOMJpegWriter*>(self)->RunWorker(); }

void PLOMJpegWriter::RunWorker()
{
    // Encode cannot catch what is thrown on another thread, so both handlers leave m_workerFailed
    // for it.
    try {
        if (!JpegRunGuarded(m_error, &PLOMJpegWriter::WorkerStep, this))
            JpegThrowError(m_error);
    } catch (const PLOMJpeg& error) {
        m_errorCode = error.GetCode();
        std::snprintf(m_errorText, sizeof m_errorText, "%s", error.GetMessage());
        m_workerFailed = true;
        SetStatus(JPEG_STATUS_WRITE_FAILED);
    } catch (...) {
        m_workerFailed = true;
        Fail("JPEG worker failed");
    }
}

// Only uncompressed 24-bit pictures (32-bit ones too when asked for) whose
// rows the codec can take; the pixels follow the palette when the header
// counts colours.
bool PLOMJpegWriter::Accept(const BITMAPINFOHEADER* picture)
{
    const bool wide = picture && picture->biBitCount == 32 && m_inputBits == 32;
    // The header does not tell how long the block is; the caller must make sure that the palette
    // and all rows are there.
    if (!picture || picture->biSize != sizeof(BITMAPINFOHEADER) || (picture->biBitCount != 24 && !wide)
        || picture->biCompression != BI_RGB || picture->biWidth < 1 || picture->biWidth > JPEG_MAX_DIMENSION
        || picture->biHeight == 0 || picture->biHeight < -JPEG_MAX_DIMENSION
        || picture->biHeight > JPEG_MAX_DIMENSION || picture->biClrUsed > 256) {
        Fail("Not a 24-bit picture the JPEG writer can take");
        return false;
    }
    m_pictureBytes = wide ? 4 : 3;
    // A width of 5 at 24 bits gives (15 + 3) & ~3 = 16 bytes per row.
    m_stride = (static_cast<std::size_t>(picture->biWidth) * m_pictureBytes + 3) & ~static_cast<std::size_t>(3);
    // Palette entries take 4 bytes each, so 16 colours put the first row 64 bytes after the
    // header.
    m_rows = reinterpret_cast<const unsigned char*>(picture + 1) + 4 * static_cast<std::size_t>(picture->biClrUsed);
    return true;
}

bool PLOMJpegWriter::Encode(const BITMAPINFOHEADER* picture, std::FILE* file, CWnd* window)
{
    m_window = window;
    m_picture = picture;
    m_percent = 0;
    m_workerFailed = false;
    m_cancelled = false;
    m_file = file;

    bool ok = false;
    std::memset(&m_compressor, 0, sizeof m_compressor);
    // The error manager must be in place before the first codec call, as jpeg_create_compress can
    // already fail.
    m_compressor.err = JpegInstallErrorManager(m_error);
    try {
        if (!JpegRunGuarded(m_error, &PLOMJpegWriter::SetUpStep, this))
            JpegThrowError(m_error);
        if (JpegRunRowLoop(m_window, &PLOMJpegWriter::WorkerMain, this))
            ok = !m_workerFailed && !m_cancelled;
        else
            SetStatus(JPEG_STATUS_NO_THREAD);
    } catch (const PLOMJpeg& error) {
        m_errorCode = error.GetCode();
        std::snprintf(m_errorText, sizeof m_errorText, "%s", error.GetMessage());
        SetStatus(JPEG_STATUS_WRITE_FAILED);
    }
    jpeg_destroy_compress(&m_compressor);
    m_file = nullptr;
    m_picture = nullptr;
    return ok;
}

bool PLOMJpegWriter::Save(const BITMAPINFOHEADER* picture, const char* path, CWnd* window)
{
    m_window = window;
    // Accept comes before fopen because mode "wb" empties an existing file, and a refused picture
    // must leave it as it was.
    if (!Accept(picture))
        return false;
    std::FILE* file = path ? std::fopen(path, "wb") : nullptr;
    if (!file) {
        SetStatus(JPEG_STATUS_OPEN_FAILED);
        return false;
    }
    bool ok = Encode(picture, file, window);
    // Buffered bytes may be written only at fclose, so its failure counts too. Testing ok keeps
    // the text of an earlier failure.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        Fail("The JPEG file could not be written");
    }
    // A half-written picture is worse than none; devices and the like stay.
    struct stat st {};
    if (!ok && stat(path, &st) == 0 && S_ISREG(st.st_mode))
        std::remove(path);
    return ok;
}

bool PLOMJpegWriter::SaveToStream(const BITMAPINFOHEADER* picture, std::FILE* stream, CWnd* window)
{
    m_window = window;
    if (!Accept(picture))
        return false;
    if (!stream) {
        SetStatus(JPEG_STATUS_OPEN_FAILED);
        return false;
    }
    bool ok = Encode(picture, stream, window);
    // The stream stays open, so flushing is what brings late write errors to light; ferror catches
    // those raised before.
    if (ok && (std::fflush(stream) != 0 || std::ferror(stream))) {
        ok = false;
        Fail("The JPEG file could not be written");
    }
    return ok;
}
