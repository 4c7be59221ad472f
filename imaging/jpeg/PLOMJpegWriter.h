// Encodes a 24-bit (or, when asked, 32-bit) packed DIB into a JPEG file: baseline YCbCr, the standard
// tables, floating-point forward DCT, at the quality last set. The row loop runs
// on a worker thread of its own while the caller waits; rows go straight from
// the picture to the codec as blue, green, red scanlines.
#pragma once

#include <atomic>

#include "imaging/jpeg/PLOMJpeg.h"

class PLOMJpegWriter {
public:
    PLOMJpegWriter();
    virtual ~PLOMJpegWriter();

    PLOMJpegWriter(const PLOMJpegWriter&) = delete;
    PLOMJpegWriter& operator=(const PLOMJpegWriter&) = delete;

    // Stored clamped to 5..95.
    void SetQuality(int quality);
    int GetQuality() const { return m_quality; }

    // 32: pictures of 32 bits (blue, green, red and a fourth byte that is not
    // coded) are taken as well, and code to the bytes of their 24-bit copy.
    // Any other value: 24-bit pictures only (the default).
    void SetInputBits(int bits);
    int GetInputBits() const { return m_inputBits; }

    // Encodes a 24-bit uncompressed picture; returns when encoding has ended.
    // On failure the file is removed and the status (and for codec errors the
    // code and text) tells why.
    bool Save(const BITMAPINFOHEADER* picture, const char* path, CWnd* window);
    // The same file bytes written to an open stream from its position; on
    // failure the caller removes what was written.
    bool SaveToStream(const BITMAPINFOHEADER* picture, std::FILE* stream, CWnd* window);

    // Hands JPEG row `row` of the picture to the codec as one scanline.
    virtual void WriteRow(const BITMAPINFOHEADER* picture, int row);

    int GetStatus() const { return m_status; }
    int GetPercent() const { return m_percent; }
    int GetErrorCode() const { return m_errorCode; }
    const char* GetErrorText() const { return m_errorText; }
    void SetMessageNumbers(UINT statusMessage, UINT progressMessage);
    void SetCancel(bool cancel) { m_cancel = cancel ? 1 : 0; }

private:
    static void SetUpStep(void* self);
    static void WorkerStep(void* self);
    static void WorkerMain(void* self);
    void RunWorker();
    void EncodeRows();
    void SetStatus(int status);
    void Fail(const char* text);
    bool Accept(const BITMAPINFOHEADER* picture);
    bool Encode(const BITMAPINFOHEADER* picture, std::FILE* file, CWnd* window);

    CWnd* m_window { nullptr };                      // where messages go; none = no messages
    const BITMAPINFOHEADER* m_picture { nullptr };   // the source block
    int m_percent { 0 };                             // rows done, in percent
    int m_status { JPEG_STATUS_IDLE };               // last status code
    int m_quality { 75 };                            // 5..95
    int m_inputBits { 24 };                          // 32: 32-bit pictures accepted too
    int m_pictureBytes { 3 };                        // bytes per pixel of the picture being coded
    int m_errorCode { 0 };                           // libjpeg message code of the last codec error
    char m_errorText[kJpegErrorTextLength] {};       // libjpeg's text of the last codec error
    std::atomic<int> m_cancel { 0 };                 // stops the worker before its next row
    UINT m_statusMessage { WM_JPEG_WRITE_STATUS };
    UINT m_progressMessage { WM_JPEG_WRITE_STATUS };
    bool m_workerFailed { false };
    bool m_cancelled { false };
    const unsigned char* m_rows { nullptr };         // the picture's pixels
    std::size_t m_stride { 0 };
    std::FILE* m_file { nullptr };                   // open during Save
    jpeg_compress_struct m_compressor {};
    JpegErrorManager m_error;
};
