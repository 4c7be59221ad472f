/*
 * Decodes a JPEG stream into a packed DIB. LoadFromStream runs SetUpStep under a guard to read the
 * header, allocates the picture from the output size and starts WorkerMain, which leads through
 * RunWorker and WorkerStep to DecodeRows. A codec error jumps back to the guard, is rethrown as a
 * PLOMJpeg and ends as a status with stored text on the thread where it arose. The worker leaves
 * its outcome in m_workerFailed and m_cancelled, which the calling thread reads once the row loop
 * has returned.
 */
#include "imaging/jpeg/PLOMJpegReader.h"

#include <cstdlib>
#include <cstring>

#include "platform/core/HugePages.h"

namespace {

// Refuses progressive files with an absurd number of scans (see kJpegMaxScans).
void LimitScans(j_common_ptr codec)
{
    auto* decompressor = reinterpret_cast<j_decompress_ptr>(codec);
    if (decompressor->is_decompressor && decompressor->input_scan_number > kJpegMaxScans) {
        auto* manager = reinterpret_cast<JpegErrorManager*>(codec->err);
        std::snprintf(manager->text, sizeof manager->text, "Too many scans in a progressive JPEG file (%d)",
                      decompressor->input_scan_number);
        codec->err->msg_code = 0;
        // A progress monitor has no return value with which to stop the codec, so it leaves by the
        // same jump as a codec error.
        std::longjmp(manager->jump, 1);
    }
}

}  // namespace

PLOMJpegReader::PLOMJpegReader() = default;

PLOMJpegReader::~PLOMJpegReader() = default;

// Set this between loads: SetUpStep, AllocateDib and DecodeRows each read m_outputBits and must
// see the same value.
void PLOMJpegReader::SetOutputBits(int bits) { m_outputBits = bits == 32 ? 32 : 24; }

void PLOMJpegReader::SetMessageNumbers(UINT statusMessage, UINT progressMessage)
{
    m_statusMessage = statusMessage;
    m_progressMessage = progressMessage;
}

void PLOMJpegReader::SetStatus(int status)
{
    m_status = status;
    JpegNotify(m_window, m_statusMessage, status, 0);
}

void PLOMJpegReader::StoreError(const PLOMJpeg& error)
{
    m_errorCode = error.GetCode();
    std::snprintf(m_errorText, sizeof m_errorText, "%s", error.GetMessage());
}

BITMAPINFOHEADER* PLOMJpegReader::AllocateDib(int width, int height)
{
    // The sides are tested first and the product is formed in long long, so a huge picture cannot
    // wrap round to a small size.
    if (width < 1 || height < 1 || width > kJpegMaxSide || height > kJpegMaxSide
        || static_cast<long long>(width) * height > kJpegMaxPixels)
        return nullptr;
    const bool withAlpha = m_outputBits == 32;
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes and (15 + 3) &
    // ~3 gives 16, so one pad byte.
    std::size_t stride = withAlpha ? static_cast<std::size_t>(width) * 4
                                   : (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
    std::size_t bytes = sizeof(BITMAPINFOHEADER) + stride * static_cast<std::size_t>(height);
    // Every row is decoded before the block is handed out: only the header
    // and the pad bytes at the row ends need clearing.
    // A block source gives its blocks their memory advice itself.
    auto* picture = static_cast<BITMAPINFOHEADER*>(m_blockSource ? m_blockSource(bytes) : std::malloc(bytes));
    if (!picture)
        return nullptr;
    if (!m_blockSource)
        platform::AdviseHugePages(picture, bytes);
    std::memset(picture, 0, sizeof(BITMAPINFOHEADER));
    const std::size_t used = static_cast<std::size_t>(width) * (withAlpha ? 4 : 3);
    if (used < stride) {
        auto* rows = reinterpret_cast<unsigned char*>(picture + 1);
        for (int y = 0; y < height; ++y)
            std::memset(rows + stride * static_cast<std::size_t>(y) + used, 0, stride - used);
    }
    picture->biSize = sizeof(BITMAPINFOHEADER);
    picture->biWidth = width;
    picture->biHeight = height;
    picture->biPlanes = 1;
    picture->biBitCount = static_cast<WORD>(m_outputBits);
    if (withAlpha)
        picture->biSizeImage = static_cast<DWORD>(stride * static_cast<std::size_t>(height));
    return picture;
}

// The argument only chooses the destination, since libjpeg delivers its scanlines strictly in
// order; rows must therefore be asked for as 0, 1, 2 and so on. With a height of 3, row 0 lands in
// the third row in memory.
void PLOMJpegReader::ReadRow(BITMAPINFOHEADER* picture, int row)
{
    std::size_t stride = picture->biBitCount == 32
        ? static_cast<std::size_t>(picture->biWidth) * 4
        : (static_cast<std::size_t>(picture->biWidth) * 3 + 3) & ~static_cast<std::size_t>(3);
    JSAMPROW line = reinterpret_cast<JSAMPROW>(picture + 1)
        + stride * static_cast<std::size_t>(picture->biHeight - 1 - row);
    jpeg_read_scanlines(&m_decompressor, &line, 1);
}

// Creates the decompressor, reads the header and fixes the output: blue, green,
// red rows (greyscale files are expanded; CMYK files fail when decoding starts),
// full size, floating-point inverse DCT.
void PLOMJpegReader::SetUpStep(void* self)
{
    auto* reader = static_cast<PLOMJpegReader*>(self);
    j_decompress_ptr codec = &reader->m_decompressor;
    jpeg_create_decompress(codec);
    reader->m_progress = jpeg_progress_mgr { LimitScans, 0, 0, 0, 0 };
    // Installed after jpeg_create_decompress, which clears the structure except for its error
    // manager and client data.
    codec->progress = &reader->m_progress;
    jpeg_stdio_src(codec, reader->m_file);
    jpeg_read_header(codec, TRUE);
    // These settings follow jpeg_read_header because that call fills in defaults of its own.
    codec->out_color_space = reader->m_outputBits == 32 ? JCS_EXT_BGRA : JCS_EXT_BGR;
    codec->dct_method = JDCT_FLOAT;
    codec->scale_num = codec->scale_denom = 1;
    codec->buffered_image = FALSE;
    codec->raw_data_out = FALSE;
    // Fills in output_width and output_height early, as the picture is allocated before
    // jpeg_start_decompress runs on the worker.
    jpeg_calc_output_dimensions(codec);
}

void PLOMJpegReader::WorkerStep(void* self) { static_cast<PLOMJpegReader*>(self)->DecodeRows(); }

// The worker's row loop. Runs under the worker's guard: it must hold nothing
// with a destructor, since a codec error jumps straight out of it.
void PLOMJpegReader::DecodeRows()
{
    jpeg_start_decompress(&m_decompressor);
    // ReadRow takes its addresses from the picture's header while the codec writes output_width
    // pixels, so the two must agree before the first row.
    if (m_decompressor.output_components != (m_outputBits == 32 ? 4 : 3) || static_cast<LONG>(m_decompressor.output_width) != m_picture->biWidth
        || static_cast<LONG>(m_decompressor.output_height) != m_picture->biHeight) {
        std::snprintf(m_error.text, sizeof m_error.text, "Unexpected JPEG output format");
        m_error.pub.msg_code = 0;
        std::longjmp(m_error.jump, 1);
    }
    m_status = JPEG_STATUS_IDLE;
    // A full run ends with jpeg_finish_decompress, a cancelled one with jpeg_abort_decompress,
    // because libjpeg treats finishing before the last row as an error.
    m_cancelled = !JpegRunRows(
        m_window, m_progressMessage, m_picture->biHeight, m_cancel, m_percent, [this](int row) { ReadRow(m_picture, row); },
        [this] { jpeg_finish_decompress(&m_decompressor); }, [this] { jpeg_abort_decompress(&m_decompressor); });
}

void PLOMJpegReader::WorkerMain(void* self) { static_cast<PLOMJpegReader*>(self)->RunWorker(); }

void PLOMJpegReader::RunWorker()
{
    // An exception leaving a thread function would end the program, so everything thrown is turned
    // into a flag and a status here.
    try {
        if (!JpegRunGuarded(m_error, &PLOMJpegReader::WorkerStep, this))
            JpegThrowError(m_error);
    } catch (const PLOMJpeg& error) {
        StoreError(error);
        m_workerFailed = true;
        SetStatus(JPEG_STATUS_READ_FAILED);
    } catch (...) {
        m_errorCode = 0;
        std::snprintf(m_errorText, sizeof m_errorText, "JPEG worker failed");
        m_workerFailed = true;
        SetStatus(JPEG_STATUS_READ_FAILED);
    }
}

BITMAPINFOHEADER* PLOMJpegReader::Load(const char* path, CWnd* window)
{
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    BITMAPINFOHEADER* picture = LoadFromStream(file, window);
    if (file)
        std::fclose(file);
    return picture;
}

BITMAPINFOHEADER* PLOMJpegReader::LoadFromStream(std::FILE* file, CWnd* window)
{
    m_window = window;
    m_picture = nullptr;
    // Results of an earlier call are reset, but m_cancel is not: a request made before the call
    // still counts.
    m_percent = 0;
    m_workerFailed = false;
    m_cancelled = false;
    if (!file) {
        SetStatus(JPEG_STATUS_OPEN_FAILED);
        return nullptr;
    }
    m_file = file;
    bool ok = false;
    // jpeg_destroy_decompress also runs after a failed set-up; in a cleared structure it finds no
    // memory manager and has nothing to release.
    std::memset(&m_decompressor, 0, sizeof m_decompressor);
    m_decompressor.err = JpegInstallErrorManager(m_error);
    try {
        if (!JpegRunGuarded(m_error, &PLOMJpegReader::SetUpStep, this))
            JpegThrowError(m_error);
        m_picture = AllocateDib(static_cast<int>(m_decompressor.output_width),
                                static_cast<int>(m_decompressor.output_height));
        if (!m_picture) {
            SetStatus(JPEG_STATUS_NO_MEMORY);
        } else {
            if (JpegRunRowLoop(m_window, &PLOMJpegReader::WorkerMain, this))
                ok = !m_workerFailed && !m_cancelled;
            else
                SetStatus(JPEG_STATUS_NO_THREAD);
        }
    } catch (const PLOMJpeg& error) {
        StoreError(error);
        SetStatus(JPEG_STATUS_READ_FAILED);
    }

    jpeg_destroy_decompress(&m_decompressor);
    m_file = nullptr;
    if (ok)
        return m_picture;
    // Drops a partly filled picture, so an override of AllocateDib must also return memory that
    // free() accepts. Null is allowed.
    std::free(m_picture);
    m_picture = nullptr;
    return nullptr;
}
