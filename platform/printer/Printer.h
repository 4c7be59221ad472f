// Printers: the print-dialog record that remembers the chosen printer and its
// settings between dialogs, the device context a document is printed on, and
// its documents and pages. Three kinds of device stand behind a record: a system
// printer (CUPS, through Qt), a PDF-file printer used when no printer is
// installed, and an in-memory page whose geometry a test sets.
//
// On every kind one device pixel is one printer dot, and the context's origin is
// the corner of the printable area (the paper's edge lies at minus the physical
// offsets), as on a real printer. The device itself always prints one copy: the
// program repeats its pages for the copy count the record holds.
#pragma once

#include <QImage>
#include <QRect>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/wintypes.h"
#include "platform/gdi/DC.h"

class QPrintDialog;

// Print-dialog flags.
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;

// Device-mode field bits.
constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERSIZE = 0x00000002;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr DWORD DM_PRINTQUALITY = 0x00000400;
constexpr DWORD DM_COLOR = 0x00000800;
constexpr DWORD DM_DUPLEX = 0x00001000;

constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;

// Paper codes of the sizes a user meets; other papers travel by their size.
constexpr short DMPAPER_LETTER = 1;
constexpr short DMPAPER_LEGAL = 5;
constexpr short DMPAPER_A3 = 8;
constexpr short DMPAPER_A4 = 9;
constexpr short DMPAPER_A5 = 11;
constexpr short DMPAPER_B5 = 13;  // JIS B5
constexpr short DMPAPER_POSTCARD = 43;  // Japanese postcard, 100 x 148 mm

constexpr short DMCOLOR_MONOCHROME = 1;
constexpr short DMCOLOR_COLOR = 2;

constexpr short DMDUP_SIMPLEX = 1;
constexpr short DMDUP_VERTICAL = 2;  // long edge
constexpr short DMDUP_HORIZONTAL = 3;  // short edge

// Error result of the document and page calls.
constexpr int SP_ERROR = -1;

enum class PrinterKind {
    System,  // a CUPS printer; an empty name is the default printer when the context is made
    PdfFile,  // writes each document into a PDF file (see PrintOutputFolder)
    Memory,  // tests: pages are kept as images (see SetMemoryPrinterForTesting)
};

// The settings of one printer.
struct DEVMODEA {
    DWORD dmFields { DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES };
    short dmOrientation { DMORIENT_PORTRAIT };
    short dmPaperSize { DMPAPER_A4 };  // 0: the paper given by its size below
    short dmCopies { 1 };
    short dmPrintQuality { 0 };  // dots per inch; 0 = the device's own
    short dmColor { DMCOLOR_COLOR };
    short dmDuplex { DMDUP_SIMPLEX };
    // The paper as the dialog chose it, portrait, for papers without a code above.
    double paperWidthMM { 210.0 };
    double paperHeightMM { 297.0 };
};

// Which printer.
struct DEVNAMES {
    PrinterKind kind { PrinterKind::System };
    std::string driver;  // "CUPS", "PDF" or "Memory"
    std::string device;  // the printer's name
    std::string output;  // PDF: a file the user chose in the dialog; empty = a new file per document
};

struct PRINTDLGA {
    DWORD lStructSize { 0 };
    DWORD Flags { 0 };
    WORD nCopies { 1 };
    std::unique_ptr<DEVMODEA> hDevMode;  // none when no printer is known
    std::unique_ptr<DEVNAMES> hDevNames;
};

// PD_RETURNDEFAULT: fills in the default printer's settings and names without a
// dialog (a system printer, or the PDF-file printer when none is installed).
// Otherwise shows the standard print dialog on the record's printer; when the
// user confirms, the record takes the chosen printer, settings and copy count and
// the result is TRUE; a cancelled dialog leaves the record as it was.
BOOL PrintDlgA(PRINTDLGA* record);

// The folder the PDF-file printer writes into: $TESSERA_PRINT_DIR when set,
// otherwise "Tessera prints" in the user's documents folder ($XDG_DOCUMENTS_DIR,
// normally ~/Documents). Created when the first document is printed.
std::string PrintOutputFolder();

class CPrinterDC;

// Makes a device context for the printer and settings, or null when the printer
// cannot be reached (no device names, or a system printer that no longer exists).
std::unique_ptr<CPrinterDC> CreateDCA(const DEVNAMES* names, const DEVMODEA* mode);

// A printer page as a drawing context. Drawing works only inside a page
// (between StartPage and EndPage of a started document).
class CPrinterDC : public CDC {
public:
    ~CPrinterDC() override;  // a document still open is ended

    PrinterKind Kind() const;
    bool IsLandscape() const;
    // Exact size of the printable area; HORZSIZE and VERTSIZE give it in whole millimetres.
    double PrintableWidthMM() const;
    double PrintableHeightMM() const;

    // > 0 when the document started, SP_ERROR otherwise.
    int StartDoc(const std::string& docName);
    // `pictures`: rectangles (device pixels) that opaque pictures will cover
    // on this page; a raster page leaves them to those pictures instead of
    // whitening them first, and whitens what of them is left at EndPage.
    int StartPage(const std::vector<QRect>& pictures = {});
    int EndPage();
    int EndDoc();
    bool IsDocStarted() const;
    // Copies the device itself prints (always 1: the program repeats its pages).
    int CopiesOnDevice() const;

    // The file the PDF-file printer writes (or wrote) the document to.
    std::string OutputPath() const;

    // Lines as on a printer: one dot wide with the default pen, end point left out.
    // On the vector devices this is one line rather than a row of dots.
    BOOL LineTo(int x, int y);

    void PixelsOverwritten(const QRect& device) override;
    void PrepareToDraw(const QRect& device) override;

    struct Impl;

private:
    friend std::unique_ptr<CPrinterDC> CreateDCA(const DEVNAMES*, const DEVMODEA*);
    explicit CPrinterDC(std::unique_ptr<Impl> impl);
    void EnterPage();
    void LeavePage();

    std::unique_ptr<Impl> m_impl;
};

// Tests ------------------------------------------------------------------------

// Geometry of the in-memory page, in device pixels and millimetres, portrait.
struct MemoryPrinterSetup {
    int horzRes { 4800 };  // printable width, pixels
    int vertRes { 4800 };
    double horzSizeMM { 200.0 };  // printable width, millimetres
    double vertSizeMM { 200.0 };
    int offsetX { 50 };  // printable corner from the paper's edge, pixels
    int offsetY { 50 };
    int paperWidth { 0 };  // whole paper, pixels; 0 = printable size plus twice the offset
    int paperHeight { 0 };
    bool startDocFails { false };  // StartDoc reports an error
    bool whitenWholePage { false };  // whiten every page whole, the places of pictures too (the reference)
};

struct MemoryPrintJob {
    std::string docName;
    bool landscape { false };
    bool ended { false };  // EndDoc was called
    DeviceCaps caps;
    std::vector<QImage> pages;  // whole paper, white, one image per ended page
};

// What PrintDlgA reports as the default printer.
enum class TestPrinter { Real, None, PdfFile, Memory };
void SetDefaultPrinterForTesting(TestPrinter printer);
// Makes the in-memory page the default printer, with this geometry.
void SetMemoryPrinterForTesting(const MemoryPrinterSetup& setup);
// Jobs printed on the in-memory page since the last call, oldest first.
std::vector<MemoryPrintJob> TakeMemoryPrintJobs();

// Answers the print dialog instead of a person: the hook sees the dialog (its
// options and its printer, which it may change) and returns whether it was confirmed.
void SetPrintDialogHookForTesting(std::function<bool(QPrintDialog&)> hook);
