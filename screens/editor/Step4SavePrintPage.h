// Step 4 of the card editor: today's date, the card's memo (the title that
// saved-card lists show), and the buttons that save the card, choose the
// printer, open the print-layout dialog, switch crop marks and print the card
// eight times on a sheet inside the wait dialog.
//
// The memo holds at most 255 characters while a card title may be longer, so
// the memo is written back as the title only when the user changed it: just
// visiting the page never cuts a title.
#pragma once

#include <QString>
#include <array>
#include <string>

#include "app/DibImage.h"
#include "app/PictureButton.h"
#include "screens/parts/ScreenParts.h"
#include "screens/editor/StepPage.h"
#include "screens/editor/Step4Layout.h"

class CCardDocument;
class QPlainTextEdit;

// The print jobs of the wait dialog (data = the card document): the card in
// all eight places with the layout of the settings, with or without crop
// marks; 1 when the sheet reached the printer, else 0.
int PrintCardWithMarksJob(CWnd* dialog, void* document);
int PrintCardJob(CWnd* dialog, void* document);

class CSavePrintPage : public CStepPage {
public:
    CSavePrintPage() = default;
    ~CSavePrintPage() override;

    bool Create(CWnd* editor, CCardDocument* document) override;
    // The memo as the card title, when it was changed since the page was made.
    void StoreMemo() override;

    int GetYear() const { return m_year; }
    int GetMonth() const { return m_month; }
    int GetDay() const { return m_day; }
    BYTE GetCropMarks() const { return m_cropMarks; }
    QPlainTextEdit* GetMemo() const { return m_memo; }
    CPictureButton& GetButton(int tableIndex) { return m_buttons[static_cast<size_t>(tableIndex)]; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;

private:
    void OnPaint();
    void OnButtonClicked(int id);
    void Print();
    void RedrawCropMarks();

    int m_year { 0 };
    int m_month { 0 };
    int m_day { 0 };
    BYTE m_cropMarks { 0 };
    std::string m_memoBuffer;             // the memo as code-page bytes, as last stored or shown
    QString m_memoShown;                  // the memo's text when it was last shown or stored
    QPlainTextEdit* m_memo { nullptr };   // a child of the page's widget
    CCardDocument* m_document { nullptr };
    DigitPictures m_digits;               // 0 to 9, then the separator
    CDibImage m_cropMarksOn;
    CDibImage m_cropMarksOff;
    std::array<CPictureButton, step4_layout::kButtons.size()> m_buttons;
};
