/*
 * Converts a BMP file or a global-memory picture to 32 bits per pixel. A conversion goes through
 * Begin, which clears the previous one, then a Prepare step on the calling thread, then Run,
 * called directly or on m_worker. A Source carries the ownership of the input from Prepare to Run,
 * which ends it through Release. The worker writes m_result before it sets m_done, so the result
 * may be read only once m_done is true. Failures are kept in m_failure and posted to the window.
 */
#include "acquire/BmpTo32Converter.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <vector>

#include "acquire/BmpFileRead.h"
#include "imaging/GvDibDecoder.h"
#include "imaging/PackedDib.h"
#include "imaging/files/FileIo.h"
#include "platform/window/Wnd.h"

namespace {

// Bit-field pictures and 16-bit ones are refused here, even when they passed the packed-picture
// check.
bool Allowed(const BITMAPINFOHEADER& h)
{
    switch (h.biCompression) {
    case BI_RGB: return h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 24
            || h.biBitCount == 32;
    case BI_RLE4: return h.biBitCount == 4;
    case BI_RLE8: return h.biBitCount == 8;
    default: return false;
    }
}

// Walks the run records within the recorded data: a literal run reaching past
// the data, or a delta move (0 2), makes the picture unusable here. Data that
// ends before its end-of-picture record leaves the rest black.
bool RunRecordsAcceptable(const BITMAPINFOHEADER* picture)
{
    const BYTE* p = PackedDibBits(picture);
    const BYTE* const end = p + picture->biSizeImage;
    const bool four = picture->biCompression == BI_RLE4;
    // A record is two bytes, so a single byte left at the end is ignored.
    while (end - p >= 2) {
        const BYTE count = p[0], value = p[1];
        p += 2;
        if (count != 0 || value == 0)
            continue;  // a run, or the end of a row
        if (value == 1)
            return true;
        if (value == 2)
            return false;
        // RLE4 packs two pixels into a byte: 5 literal pixels take 3 bytes, padded to 4. In RLE8
        // they take 5 bytes, padded to 6.
        std::size_t literal = four ? (value + 1u) / 2 : value;
        literal = (literal + 1) & ~std::size_t { 1 };  // padded to 16 bits
        // Compared with what is left before p moves, so p never passes the end.
        if (literal > static_cast<std::size_t>(end - p))
            return false;
        p += literal;
    }
    return true;
}

// Keeps a global block locked for one scope. A null handle or a failed lock leaves data null, and
// then nothing is unlocked.
struct GlobalLockGuard {
    HGLOBAL handle;
    void* data;
    explicit GlobalLockGuard(HGLOBAL h)
        : handle(h)
        , data(h ? GlobalLock(h) : nullptr)
    {
    }
    ~GlobalLockGuard()
    {
        if (data)
            GlobalUnlock(handle);
    }
};

}  // namespace

CBmpTo32Converter::~CBmpTo32Converter()
{
    // The worker writes m_result and other members, so it has to end before the result is freed
    // and the object goes away.
    if (m_worker.joinable())
        m_worker.join();
    if (m_result)
        GlobalFree(m_result);
}

void CBmpTo32Converter::SetMessages(UINT done, UINT progress, UINT failure)
{
    m_doneMessage = done;
    m_progressMessage = progress;
    m_failureMessage = failure;
}

void CBmpTo32Converter::Post(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // A report without a window is dropped. Reports are posted, not sent, so the worker does not
    // wait for the window to handle them.
    if (m_window && message >= WM_USER)
        m_window->PostMessage(message, wParam, lParam);
}

void CBmpTo32Converter::Fail(int code)
{
    // Recorded before the message goes out, so a window that asks GetFailure on receiving it finds
    // the code.
    m_failure = code;
    Post(m_failureMessage, 1, code);
}

// Makes the object ready for a new conversion. It waits for a worker still running, since both
// would write the same members, and frees an earlier result that TakeResult never collected. The
// window and message numbers are kept.
void CBmpTo32Converter::Begin()
{
    if (m_worker.joinable())
        m_worker.join();
    if (m_result)
        GlobalFree(m_result);
    m_result = nullptr;
    m_done = false;
    m_failure = BMP32_OK;
    m_lastProgress = 0;
    m_bitsPerPixel = m_width = m_height = m_paletteSize = m_sourceStride = 0;
    std::memset(m_fileHeader, 0, sizeof m_fileHeader);
}

// Locks the block and checks it against its real size. The block belongs to the converter from
// here on: a refused one is freed by Release, a good one stays locked until Run is done with it.
bool CBmpTo32Converter::PrepareDib(HGLOBAL dib, Source& source)
{
    m_sourceDib = dib;
    m_sourcePath.clear();
    source.dib = dib;
    source.picture = dib ? static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib)) : nullptr;
    source.bytes = dib ? GlobalSize(dib) : 0;
    if (!source.picture || ValidatePackedDib(source.picture, source.bytes) != PackedDibCheck::Ok) {
        Release(source);
        Fail(BMP32_UNSUPPORTED);
        return false;
    }
    return true;
}

bool CBmpTo32Converter::PrepareFile(const char* path, Source& source)
{
    m_sourceDib = nullptr;
    m_sourcePath = path ? path : "";
    BmpFileContents contents;
    switch (ReadBmpFileContents(path, &contents)) {
    case BmpReadResult::Ok: break;
    case BmpReadResult::ReadError: Fail(BMP32_READ_ERROR); return false;
    case BmpReadResult::NoMemory: Fail(BMP32_NO_MEMORY); return false;
    case BmpReadResult::Damaged: Fail(BMP32_UNSUPPORTED); return false;
    }
    std::memcpy(m_fileHeader, contents.fileHeader, sizeof m_fileHeader);
    // The library's block accounting is tied to the calling thread, which is why this happens here
    // and not in Run.
    source.file = NormaliseBmpContents(contents);
    if (!source.file) {
        Fail(BMP32_UNSUPPORTED);
        return false;
    }
    source.picture = source.file;
    source.bytes = PackedDibByteSize(source.file);
    return true;
}

// Frees whichever input the source holds and empties it, so a second call does nothing. Pointers
// into the picture are invalid afterwards.
void CBmpTo32Converter::Release(Source& source)
{
    if (source.dib) {
        GlobalUnlock(source.dib);
        GlobalFree(source.dib);
    }
    std::free(source.file);
    source = Source {};
    m_sourceDib = nullptr;
}

// The conversion itself; it touches no counters of the imaging library, so it
// may run on the worker thread. The source is released at the end.
HGLOBAL CBmpTo32Converter::Run(Source& source)
{
    // h points into the source, so it must not be used after Release; the size and depth are
    // copied to members first.
    const BITMAPINFOHEADER& h = *source.picture;
    m_bitsPerPixel = h.biBitCount;
    m_width = h.biWidth;
    m_height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    m_paletteSize = PackedDibColourCount(&h);
    m_sourceStride = PackedDibStride(h.biWidth, h.biBitCount);
    if (!Allowed(h) || ((h.biCompression == BI_RLE4 || h.biCompression == BI_RLE8) && !RunRecordsAcceptable(&h))) {
        Release(source);
        Fail(BMP32_UNSUPPORTED);
        return nullptr;
    }

    HGLOBAL result = nullptr;
    if (h.biBitCount == 32) {
        // Already what is asked for: a handed-over block goes back as it is.
        if (source.dib) {
            // With source.dib cleared, the Release below does not free the block that is being
            // returned.
            GlobalUnlock(source.dib);
            result = source.dib;
            source.dib = nullptr;
        } else if ((result = GlobalAlloc(GMEM_MOVEABLE, source.bytes)) != nullptr) {
            std::memcpy(GlobalLock(result), source.picture, source.bytes);
            GlobalUnlock(result);
        }
        Release(source);
        if (!result) {
            Fail(BMP32_NO_MEMORY);
            return nullptr;
        }
    } else {
        const std::size_t rowBytes = static_cast<std::size_t>(m_width) * 4;
        const std::size_t pixels = rowBytes * static_cast<std::size_t>(m_height);
        // Checked before allocating: 16384 x 16384 pixels come to exactly 1 GB and still pass, one
        // more row does not.
        if (pixels > kBmp32MaxResultBytes) {
            Release(source);
            Fail(BMP32_NO_MEMORY);
            return nullptr;
        }
        result = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + pixels);
        try {
            // Thrown so that a failed allocation takes the same way out as one failing in the
            // decoder or the row buffer.
            if (!result)
                throw std::bad_alloc();
            GvDibDecoder decoder(source.picture);
            GlobalLockGuard target(result);
            auto* header = static_cast<BITMAPINFOHEADER*>(target.data);
            *header = BITMAPINFOHEADER {};
            header->biSize = sizeof(BITMAPINFOHEADER);
            header->biWidth = m_width;
            header->biHeight = m_height;
            header->biPlanes = 1;
            header->biBitCount = 32;
            header->biCompression = BI_RGB;
            header->biSizeImage = static_cast<DWORD>(pixels);
            auto* rows = reinterpret_cast<BYTE*>(header + 1);
            std::vector<std::uint32_t> line(static_cast<std::size_t>(m_width));
            for (int y = 0; y < m_height; ++y) {
                decoder.DecodeRow(y, line.data());
                // The result is stored bottom-up whatever the source was: of 3 rows, row 0 goes to
                // offset 2 x rowBytes and row 2 to offset 0.
                auto* out = reinterpret_cast<std::uint32_t*>(rows + rowBytes * static_cast<std::size_t>(m_height - 1 - y));
                for (int x = 0; x < m_width; ++x)
                    out[x] = line[static_cast<std::size_t>(x)] | 0xFF000000u;
                // Sent only when the whole percentage changes: 3 rows post 33 and 66, while 1000
                // rows post once every 10 rows. The 100 is left to the done message.
                const int percent = static_cast<int>(100LL * (y + 1) / m_height);
                if (percent < 100 && percent != m_lastProgress) {
                    m_lastProgress = percent;
                    Post(m_progressMessage, 0, percent);
                }
            }
        } catch (const std::bad_alloc&) {
            // The lock guard and the decoder were destroyed on leaving the try block, so the
            // result is unlocked and nothing reads the source any more.
            if (result)
                GlobalFree(result);
            Release(source);
            Fail(BMP32_NO_MEMORY);
            return nullptr;
        }
        Release(source);
    }
    m_lastProgress = 100;
    Post(m_doneMessage, 0, 100);
    return result;
}

HGLOBAL CBmpTo32Converter::ConvertDib(HGLOBAL dib)
{
    Begin();
    Source source;
    HGLOBAL result = PrepareDib(dib, source) ? Run(source) : nullptr;
    m_done = true;
    return result;
}

HGLOBAL CBmpTo32Converter::ConvertFile(const char* path)
{
    Begin();
    Source source;
    HGLOBAL result = PrepareFile(path, source) ? Run(source) : nullptr;
    m_done = true;
    return result;
}

// Starts Run on a thread of its own. Source holds plain pointers, so the copy in the lambda and
// the parameter name the same input, and only one of them may release it: the lambda once the
// thread exists, the parameter when it could not be created.
BOOL CBmpTo32Converter::StartWorker(bool prepared, Source source, BOOL noWait)
{
    if (!prepared) {
        // The Prepare step has already recorded its failure; setting m_done keeps a later Wait
        // from looping for ever.
        m_done = true;
        return FALSE;
    }
    try {
        m_worker = std::thread([this, source]() mutable {
            m_result = Run(source);
            m_done = true;
        });
    } catch (const std::system_error&) {
        Release(source);
        Fail(BMP32_NO_THREAD);
        m_done = true;
        return FALSE;
    }
    if (noWait)
        return TRUE;
    return Wait();
}

BOOL CBmpTo32Converter::ConvertDibAsync(HGLOBAL dib, CWnd* window, BOOL noWait)
{
    Begin();
    m_window = window;
    Source source;
    const bool prepared = PrepareDib(dib, source);
    return StartWorker(prepared, source, noWait);
}

BOOL CBmpTo32Converter::ConvertFileAsync(const char* path, CWnd* window, BOOL noWait)
{
    Begin();
    m_window = window;
    Source source;
    const bool prepared = PrepareFile(path, source);
    return StartWorker(prepared, source, noWait);
}

// Needs a conversion to have been started, since m_done is false in a new object and nothing else
// ends the loop.
BOOL CBmpTo32Converter::Wait()
{
    // The window's reports are delivered meanwhile, as a message loop would.
    while (!m_done) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // m_done is set just before the thread function returns, so the thread still has to be joined.
    if (m_worker.joinable())
        m_worker.join();
    return m_failure == BMP32_OK ? TRUE : FALSE;
}

// Gives the picture away: the caller frees it, and a second call returns null. Before the
// conversion is done it returns null without waiting.
HGLOBAL CBmpTo32Converter::TakeResult()
{
    if (!m_done)
        return nullptr;
    if (m_worker.joinable())
        m_worker.join();
    HGLOBAL result = m_result;
    m_result = nullptr;
    return result;
}

// Returns a copy in global memory that the caller frees. It leaves m_failure and a running
// conversion alone.
HGLOBAL CBmpTo32Converter::ReadFile(const char* path)
{
    BmpFileContents contents;
    if (ReadBmpFileContents(path, &contents) != BmpReadResult::Ok)
        return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, contents.bytes);
    if (block) {
        std::memcpy(GlobalLock(block), contents.block, contents.bytes);
        GlobalUnlock(block);
    }
    std::free(contents.block);
    return block;
}

BOOL CBmpTo32Converter::WriteFile(HGLOBAL dib, const char* path)
{
    GlobalLockGuard lock(dib);
    const auto* picture = static_cast<const BITMAPINFOHEADER*>(lock.data);
    if (!picture || !path || ValidatePackedDib(picture, GlobalSize(dib)) != PackedDibCheck::Ok)
        return FALSE;
    // Header and palette (with the masks of a bit-field picture), then the image.
    const std::size_t body = PackedDibByteSize(picture);
    // A 2 x 2 picture with 256 colours has its pixels at 14 + 40 + 1024 = 1078 and, with two rows
    // of 4 bytes, a file size of 1086.
    const std::size_t offset = 14 + PackedDibPixelOffset(picture);
    BYTE header[14] { 'B', 'M' };
    GvWriteU32(header + 2, static_cast<std::uint32_t>(14 + body));
    GvWriteU32(header + 10, static_cast<std::uint32_t>(offset));
    GvFile file(path, "wb");
    if (!file.IsOpen())
        return FALSE;
    const bool ok = file.Write(header, sizeof header) && file.Write(picture, body);
    // Close is called first, so it runs even after a failed write, and its own failure counts too.
    // A partly written file is removed.
    if (!file.Close() || !ok) {
        GvRemoveOutput(path);
        return FALSE;
    }
    return TRUE;
}

// Changes the block in place; it stays the caller's, also on failure. The failure is recorded but
// not posted.
BOOL CBmpTo32Converter::SetOpaque(HGLOBAL dib)
{
    GlobalLockGuard lock(dib);
    auto* picture = static_cast<BITMAPINFOHEADER*>(lock.data);
    if (!picture || ValidatePackedDib(picture, GlobalSize(dib)) != PackedDibCheck::Ok || picture->biBitCount != 32
        || picture->biCompression != BI_RGB) {
        m_failure = BMP32_UNSUPPORTED;
        return FALSE;
    }
    BYTE* p = PackedDibBits(picture);
    const std::size_t count = static_cast<std::size_t>(picture->biWidth)
        * static_cast<std::size_t>(picture->biHeight < 0 ? -picture->biHeight : picture->biHeight);
    // A pixel is stored as blue, green, red, alpha, so the alpha is byte 3 of each four. Rows of
    // 32-bit pixels have no padding, which lets one loop cover the whole image.
    for (std::size_t i = 0; i < count; ++i)
        p[4 * i + 3] = 255;
    return TRUE;
}
