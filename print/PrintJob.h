// The print wizard's sheet: up to eight different saved cards, one per place,
// each rebuilt from its ".DAT" file as the print composite with the plain texts
// on top (so they print as printer text). Runs as the wait dialog's job.
//
// Every card of the sheet is read before the document starts: a card that
// cannot be read stops the job with its error before any page is printed, so
// a failing card never leaves a half-printed sheet behind.
#pragma once

#include <string>

#include "platform/core/wintypes.h"

class CGvPrinter;
class CGvLayerCanvas;
class CWnd;

// Result of CPrintJob::Print besides 0 and a card's load error (-1, -2, -3):
// nothing reached the printer (no printer at all, the device refused the
// document or a page, or the card size has no area).
constexpr int PRINT_JOB_NOT_PRINTED = -4;

class CPrintJob {
public:
    CPrintJob();
    virtual ~CPrintJob();
    CPrintJob(const CPrintJob&) = delete;
    CPrintJob& operator=(const CPrintJob&) = delete;

    // Place 0-7 (column by column); null or "" empties it. Other places are ignored.
    void SetFileName(const char* path, int place);
    const char* GetFileName(int place) const;

    // Millimetres from the paper's edge; the canvas is printed from a picture
    // `printScale` times the card's size when that is above 1. Progress as
    // WM_WAIT_PROGRESS to `progress`. 0 printed; -1, -2 or -3 the load error
    // of the first card (in place order) that cannot be read, before anything
    // is printed; PRINT_JOB_NOT_PRINTED.
    int Print(CGvPrinter* printer, double left, double top, double width, double height, double gapLeft,
              double gapTop, int printScale, BYTE cropMarks, CWnd* progress);

    // Builds the card of a saved card file in `canvas`: 0; -1 the file cannot
    // be opened; -2 its print composite cannot be read; -3 not a saved card.
    // Remembers the card's orientation and size.
    int LoadCard(const char* path, CGvLayerCanvas* canvas);

    BYTE IsLandscape() const { return m_landscape; }
    int GetCardWidth() const { return m_width; }
    int GetCardHeight() const { return m_height; }

protected:
    std::string m_fileNames[8];  // empty = no card in that place
    BYTE m_landscape { 1 };      // of the card loaded last
    int m_width { 0 };
    int m_height { 0 };
};
