// The wizard's print panel: the print-layout dialog, crop marks on or off, the
// printer set-up, and printing the sheet (every card read first, inside the
// wait dialog). A sheet that did not print is reported with the reason.
#pragma once

#include <array>
#include <string>

#include "app/PictureButton.h"
#include "app/PictureWnd.h"
#include "print/PrintJob.h"
#include "print/layouts/PrintWizardLayout.h"

class CPrintWizardScreen;
class CPrintLayoutDialog;
class CSavedCardCatalog;

class CPrintPanel : public CPictureWnd {
public:
    CPrintPanel() = default;
    ~CPrintPanel() override;

    bool Create(CPrintWizardScreen* screen, CSavedCardCatalog* catalog);

    // Collects the card of every sheet position, asks, prints in the wait dialog.
    void PrintSheet();
    // The error box that tells what a result of the sheet job means: 0 for success.
    static int ErrorOfResult(int result);

    BYTE GetCropMarks() const { return m_cropMarks; }
    const char* GetFileName(int position) const;
    CPictureButton* GetButton(int id);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    void DrawBackground(CDC* dc) override;

private:
    static int PrintSheetJob(CWnd* wait, void* panel);
    void OnButtonClicked(int id);
    void DrawCropMarkPicture(CDC* dc);

    BYTE m_cropMarks { 0 };
    std::array<std::string, 8> m_fileNames;  // one per sheet position, empty = no card
    CDibImage m_paperLabel;
    CDibImage m_marksOn;
    CDibImage m_marksOff;
    CPrintWizardScreen* m_screen { nullptr };
    CSavedCardCatalog* m_catalog { nullptr };
    CPrintJob m_job;
    CPrintLayoutDialog* m_layoutDialog { nullptr };  // while it is open
    const CDibImage* m_source { nullptr };  // the whole picture, during creation only
    std::array<CPictureButton, print_wizard_layout::kPrintButtons.size()> m_buttons;
};
