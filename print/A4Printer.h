// A printer preset to A4 paper. Nothing constructs one: the sheet layout is
// measured from the paper's edge whatever paper the user's printer holds.
#pragma once

#include "imaging/printer/GvPrinter.h"

class CA4Printer : public CGvPrinter {
public:
    CA4Printer()
    {
        if (DEVMODEA* mode = m_printDialog.hDevMode.get()) {
            mode->dmFields = DM_PAPERSIZE;
            mode->dmPaperSize = DMPAPER_A4;
        }
    }
    ~CA4Printer() override = default;
};
