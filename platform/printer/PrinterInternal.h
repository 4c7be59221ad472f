// Shared between the record, the dialog and the device contexts of the printer
// layer; not for the rest of the program.
#pragma once

#include <QRegion>
#include <memory>
#include <string>

#include "platform/printer/Printer.h"

class QPrinter;

namespace printer_detail {

// Dots per inch of the PDF-file printer.
constexpr int kPdfResolution = 600;

// A Qt printer set up from the record's names and settings (one copy, printable
// area as the origin), or null when the system printer named does not exist.
// Not for the in-memory page.
std::unique_ptr<QPrinter> MakeQPrinter(const DEVNAMES& names, const DEVMODEA& mode);

// The settings a Qt printer holds, as a device mode.
DEVMODEA ReadDevMode(const QPrinter& printer);

// The printer the record falls back to: a system printer when one is
// installed, else the PDF-file printer (or what a test chose).
bool DefaultPrinter(DEVNAMES* names, DEVMODEA* mode);

TestPrinter CurrentTestPrinter();
const MemoryPrinterSetup& CurrentMemorySetup();
void RecordMemoryJob(MemoryPrintJob job);
// The in-memory page's raster, kept from page to page: a page of the paper's
// size that no finished page shares any more (else a new one), white except
// inside `keep`, which holds what it held.
QImage TakeBlankMemoryPage(int width, int height, const QRegion& keep = QRegion());
// Whitens the part of the page inside `area`.
void WhitenPage(QImage& page, const QRegion& area);
// A finished page goes to the job and stays at hand for the next one.
void KeepMemoryPage(const QImage& page);

// A new file name in the print folder for a document of this name.
std::string NewPdfPath(const std::string& docName);

}  // namespace printer_detail
