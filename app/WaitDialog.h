// The progress box of the long operations: it opens, paints, runs its job 100 ms
// later inside its timer handler, shows the progress the job reports as up to 20
// cells, and ends with the job's result as its own.
#pragma once

#include "app/ScreenDialog.h"

// A job: gets the wait dialog (to send WM_WAIT_PROGRESS with the percent done)
// and the caller's data; returns the result the modal call hands back.
using WaitJobProc = int (*)(CWnd* dialog, void* data);

class CWaitDialog : public CScreenDialog {
public:
    CWaitDialog(CWnd* owner, WaitJobProc job, void* data);
    ~CWaitDialog() override;

    unsigned int GetCellsShown() const { return m_cellsShown; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    void DrawProgress(CDC* dc);

private:
    void OnPaint();
    void OnTimer(UINT_PTR id);
    LRESULT OnProgress(WPARAM percent);

    unsigned int m_cellsShown { 2 };  // progress cells drawn now
    WaitJobProc m_job { nullptr };
    void* m_jobData { nullptr };      // handed to the job unchanged
    CDibImage m_cell;                 // one 12 x 20 progress cell
};
