// Decodes a JPEG file into a 24-bit packed DIB. The row loop runs on a worker
// thread of its own while the caller waits for it; the rows go straight from
// the codec into the picture, blue, green, red, bottom row last in the file
// first in memory. The picture is allocated on the calling thread before the
// worker starts (the worker never allocates library blocks).
#pragma once

#include <atomic>

#include "imaging/jpeg/PLOMJpeg.h"

class PLOMJpegReader {
public:
    PLOMJpegReader();
    virtual ~PLOMJpegReader();

    PLOMJpegReader(const PLOMJpegReader&) = delete;
    PLOMJpegReader& operator=(const PLOMJpegReader&) = delete;

    // Decodes the file; returns when decoding has ended. The picture comes from
    // the process heap (malloc), every pixel decoded and its pad bytes zero;
    // the caller owns it. Null on any failure, with the status (and for codec
    // errors the code and text) set.
    BITMAPINFOHEADER* Load(const char* path, CWnd* window);
    // The same from an open stream at its position (the stream stays open).
    BITMAPINFOHEADER* LoadFromStream(std::FILE* stream, CWnd* window);

    // 24 (the default) or 32: the latter gives blue, green, red and an opaque
    // fourth byte per pixel, for pictures that get their alpha elsewhere.
    void SetOutputBits(int bits);
    int GetOutputBits() const { return m_outputBits; }

    // Where the pictures' blocks come from: a function giving an uncleared
    // block of the process heap (that free() releases), or null for malloc.
    void SetBlockSource(void* (*source)(std::size_t bytes)) { m_blockSource = source; }

    // The picture, header and pads cleared: 40-byte header, no palette, rows of (3 x width
    // + 3) rounded down to 4 bytes (4 x width bytes at 32 bits, with the image
    // size in the header). Null when too large or no memory.
    virtual BITMAPINFOHEADER* AllocateDib(int width, int height);
    // Reads the codec's next scanline into JPEG row `row` of the picture.
    virtual void ReadRow(BITMAPINFOHEADER* picture, int row);

    int GetStatus() const { return m_status; }
    int GetPercent() const { return m_percent; }
    int GetErrorCode() const { return m_errorCode; }
    const char* GetErrorText() const { return m_errorText; }
    // Message numbers; below WM_USER nothing is posted.
    void SetMessageNumbers(UINT statusMessage, UINT progressMessage);
    // Tested by the worker before each row.
    void SetCancel(bool cancel) { m_cancel = cancel ? 1 : 0; }

private:
    static void SetUpStep(void* self);
    static void WorkerStep(void* self);
    static void WorkerMain(void* self);
    void RunWorker();
    void DecodeRows();
    void SetStatus(int status);
    void StoreError(const PLOMJpeg& error);

    CWnd* m_window { nullptr };                  // where messages go; none = no messages
    BITMAPINFOHEADER* m_picture { nullptr };     // the block being filled
    int m_percent { 0 };                         // rows done, in percent
    int m_status { JPEG_STATUS_IDLE };           // last status code
    int m_errorCode { 0 };                       // libjpeg message code of the last codec error
    char m_errorText[kJpegErrorTextLength] {};   // libjpeg's text of the last codec error
    std::atomic<int> m_cancel { 0 };             // stops the worker before its next row
    void* (*m_blockSource)(std::size_t) { nullptr };  // null: malloc
    int m_outputBits { 24 };                     // bits per pixel of the picture made
    UINT m_statusMessage { WM_JPEG_READ_STATUS };
    UINT m_progressMessage { WM_JPEG_READ_STATUS };
    bool m_workerFailed { false };               // the worker caught a codec error
    bool m_cancelled { false };                  // the worker stopped on the cancel flag
    std::FILE* m_file { nullptr };               // open during Load
    jpeg_decompress_struct m_decompressor {};
    jpeg_progress_mgr m_progress {};             // limits the scans of progressive files
    JpegErrorManager m_error;
};
