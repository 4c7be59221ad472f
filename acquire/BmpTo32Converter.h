// Turns a BMP file or a packed picture into a 32-bit packed picture (alpha
// 255) in global memory, on the calling thread or on a worker thread of its
// own that reports progress, the end and failures to a window. Inputs: no
// compression at 1, 4, 8, 24 or 32 bits, RLE4 at 4 and RLE8 at 8 bits; run
// records are checked against their data first (a delta move is refused), and
// the rows are decoded by the imaging library.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "platform/twain/GlobalMemory.h"
#include "platform/core/wintypes.h"

class CWnd;

// Failure codes.
constexpr int BMP32_OK = 0;
constexpr int BMP32_NO_THREAD = 1;
constexpr int BMP32_READ_ERROR = 2;
constexpr int BMP32_NO_MEMORY = 3;
constexpr int BMP32_UNSUPPORTED = 4;  // or damaged

// The message number every report uses until it is changed.
constexpr UINT kBmp32DefaultMessage = 0x464;
// Largest 32-bit picture made; a larger one is failure 3 before anything is allocated.
constexpr std::size_t kBmp32MaxResultBytes = std::size_t { 1 } << 30;

class CBmpTo32Converter {
public:
    CBmpTo32Converter() = default;
    ~CBmpTo32Converter();  // waits for a worker that still runs

    CBmpTo32Converter(const CBmpTo32Converter&) = delete;
    CBmpTo32Converter& operator=(const CBmpTo32Converter&) = delete;

    // Where reports go (none by default): the done message with lParam 100,
    // progress messages between rows with the percentage in lParam (below
    // 100), the failure message with wParam 1 and the code in lParam. Nothing
    // is posted with a message number below 0x400.
    void SetWindow(CWnd* window) { m_window = window; }
    void SetMessages(UINT done, UINT progress, UINT failure);

    // Converts on the calling thread; the new picture, or null with the
    // failure recorded. ConvertDib takes its block over: a 32-bit block comes
    // back as it is, any other is freed once read (also on failure).
    HGLOBAL ConvertDib(HGLOBAL dib);
    HGLOBAL ConvertFile(const char* path);
    // The same on a new thread, reporting to `window`. Without noWait the call
    // runs the message loop until the conversion is done; with it, it returns
    // at once and Wait or IsDone tell the end. True when no failure was
    // recorded (so far); the picture is taken with TakeResult.
    BOOL ConvertDibAsync(HGLOBAL dib, CWnd* window, BOOL noWait);
    BOOL ConvertFileAsync(const char* path, CWnd* window, BOOL noWait);
    BOOL Wait();
    HGLOBAL TakeResult();

    // What follows the file header, as it is (checked against the file).
    HGLOBAL ReadFile(const char* path);
    // A BMP file of a packed picture: "BM", pixel offset 54 + 4 x palette
    // size, file size that plus the image size, then header, palette, pixels.
    BOOL WriteFile(HGLOBAL dib, const char* path);
    // Every alpha byte of a 32-bit picture to 255; other depths are failure 4.
    BOOL SetOpaque(HGLOBAL dib);

    bool IsDone() const { return m_done.load(); }
    int GetFailure() const { return m_failure.load(); }
    int GetLastProgress() const { return m_lastProgress.load(); }
    int GetBitsPerPixel() const { return m_bitsPerPixel; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

private:
    // The source of one conversion, made ready on the calling thread.
    struct Source {
        HGLOBAL dib { nullptr };               // a handed-over block, or
        BITMAPINFOHEADER* file { nullptr };    // a file's picture (process heap)
        const BITMAPINFOHEADER* picture { nullptr };
        std::size_t bytes { 0 };
    };
    void Begin();
    bool PrepareDib(HGLOBAL dib, Source& source);
    bool PrepareFile(const char* path, Source& source);
    void Release(Source& source);
    HGLOBAL Run(Source& source);
    BOOL StartWorker(bool prepared, Source source, BOOL noWait);
    void Fail(int code);
    void Post(UINT message, WPARAM wParam, LPARAM lParam) const;

    CWnd* m_window { nullptr };
    UINT m_doneMessage { kBmp32DefaultMessage };
    UINT m_progressMessage { kBmp32DefaultMessage };
    UINT m_failureMessage { kBmp32DefaultMessage };
    std::atomic<int> m_lastProgress { 0 };
    HGLOBAL m_sourceDib { nullptr };           // the block being converted
    std::string m_sourcePath;                  // or the file
    std::thread m_worker;
    std::atomic<bool> m_done { false };
    std::atomic<int> m_failure { BMP32_OK };
    int m_bitsPerPixel { 0 };
    int m_width { 0 };
    int m_height { 0 };
    BYTE m_fileHeader[14] {};
    int m_paletteSize { 0 };
    int m_sourceStride { 0 };
    HGLOBAL m_result { nullptr };
};
