// PrintDlgA: the default printer without a dialog, or the standard print dialog
// on the record's printer. The record keeps what the user chose for the next
// documents; the copy count stays in the record, never on the device.
#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/printer/PrinterInternal.h"

using namespace printer_detail;

namespace {

std::function<bool(QPrintDialog&)>& DialogHook()
{
    static std::function<bool(QPrintDialog&)> hook;
    return hook;
}

// A file name shown in the dialog for the PDF-file printer when the user has
// chosen none: left as it is, each document gets a new file in the print folder.
QString SuggestedPdfFile()
{
    return QString::fromStdString(PrintOutputFolder() + "/Tessera print.pdf");
}

BOOL ReturnDefault(PRINTDLGA* record)
{
    auto names = std::make_unique<DEVNAMES>();
    auto mode = std::make_unique<DEVMODEA>();
    if (!DefaultPrinter(names.get(), mode.get())) {
        record->hDevNames.reset();
        record->hDevMode.reset();
        return FALSE;
    }
    record->hDevNames = std::move(names);
    record->hDevMode = std::move(mode);
    return TRUE;
}

}  // namespace

BOOL PrintDlgA(PRINTDLGA* record)
{
    if (!record)
        return FALSE;
    if (record->Flags & PD_RETURNDEFAULT)
        return ReturnDefault(record);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return FALSE;

    const DEVNAMES pdfNames { PrinterKind::PdfFile, "PDF", "PDF file", {} };
    DEVNAMES names;
    DEVMODEA mode;
    if (record->hDevNames && record->hDevMode) {
        names = *record->hDevNames;
        mode = *record->hDevMode;
    } else if (!DefaultPrinter(&names, &mode)) {
        names = pdfNames;
        mode = DEVMODEA {};
    }
    const bool wasMemory = names.kind == PrinterKind::Memory;
    if (wasMemory)
        names = pdfNames;  // the dialog shows the in-memory page as a file printer
    std::unique_ptr<QPrinter> printer = MakeQPrinter(names, mode);
    if (!printer) {
        // The chosen printer has gone: start from the default one.
        names = DEVNAMES {};
        printer = MakeQPrinter(names, mode);
    }
    const QString suggested = SuggestedPdfFile();
    if (printer->outputFormat() == QPrinter::PdfFormat)
        printer->setOutputFileName(names.output.empty() ? suggested : QString::fromStdString(names.output));
    printer->setCopyCount(std::max<int>(1, record->nCopies));

    QPrintDialog dialog(printer.get());
    dialog.setOption(QAbstractPrintDialog::PrintSelection, !(record->Flags & PD_NOSELECTION));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, !(record->Flags & PD_NOPAGENUMS));
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // Without a system printer the PDF file is the only way to print, so it stays offered.
    const bool fileIsOnlyPrinter = QPrinterInfo::availablePrinterNames().isEmpty();
    dialog.setOption(QAbstractPrintDialog::PrintToFile,
                     !(record->Flags & PD_HIDEPRINTTOFILE) || fileIsOnlyPrinter
                         || printer->outputFormat() == QPrinter::PdfFormat);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, false);

    bool accepted;
    if (auto& hook = DialogHook())
        accepted = hook(dialog);
    else
        accepted = dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return FALSE;

    auto newNames = std::make_unique<DEVNAMES>();
    if (printer->outputFormat() == QPrinter::PdfFormat) {
        const QString file = printer->outputFileName();
        if (wasMemory && file == suggested) {
            *newNames = DEVNAMES { PrinterKind::Memory, "Memory", "Memory page", {} };
        } else {
            *newNames = pdfNames;
            if (!file.isEmpty() && file != suggested)
                newNames->output = file.toStdString();
        }
    } else {
        *newNames = DEVNAMES { PrinterKind::System, "CUPS", printer->printerName().toStdString(), {} };
    }
    auto newMode = std::make_unique<DEVMODEA>(ReadDevMode(*printer));
    record->nCopies = static_cast<WORD>(newMode->dmCopies);
    newMode->dmCopies = 1;
    record->hDevNames = std::move(newNames);
    record->hDevMode = std::move(newMode);
    return TRUE;
}

void SetPrintDialogHookForTesting(std::function<bool(QPrintDialog&)> hook)
{
    DialogHook() = std::move(hook);
}
