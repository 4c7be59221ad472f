// The print-layout dialog ("mag"): where the eight cards of a sheet fall on
// the paper, as six values typed in millimetres or inches, shown at once on a
// scaled A4 page; a colour test sheet with the values as they stand, the
// printer set-up and the defaults. The settings hold the values as millimetre
// texts and change only when the user saves them on closing; nothing in
// between touches them, so a test print of half-typed values costs nothing.
#pragma once

#include <array>
#include <memory>

#include "app/PictureButton.h"
#include "app/LengthField.h"
#include "app/ScreenDialog.h"
#include "print/PrintLayoutPreview.h"
#include "print/PrintLayoutTable.h"
#include "print/TestPrint.h"

class QLineEdit;

class CPrintLayoutDialog : public CScreenDialog {
public:
    static constexpr double kMillimetresPerInch = 25.4;

    explicit CPrintLayoutDialog(CWnd* owner);
    ~CPrintLayoutDialog() override;

    // The six values in millimetres, in field order (print_layout_table::Field).
    using Values = std::array<double, print_layout_table::FieldCount>;
    Values ReadValues() const;

    void UpdatePreview();
    // True while the fields are being filled; otherwise every value within its bounds.
    bool CheckRanges() const;
    bool IsChanged() const;
    void SaveValues();
    void TestPrint();

    BYTE IsInches() const { return m_inches; }
    BYTE GetCropMarks() const { return m_cropMarks; }
    int GetTestColour() const { return m_testColour; }
    const Values& GetInitialValues() const { return m_initial; }
    QLineEdit* GetField(print_layout_table::Field field) const { return m_fields[field]; }
    CPrintLayoutPreview& GetPreview() { return m_preview; }
    // The button of a row of the table (both crop-mark faces carry id 1288).
    CPictureButton& GetButton(int tableIndex) { return m_buttons[static_cast<size_t>(tableIndex)]; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;

private:
    void OnPaint();
    void OnButtonClicked(int id);
    void SwitchUnit();
    void RestoreDefaults();
    void OnClose();
    void SetFieldTexts(const std::array<const char*, print_layout_table::FieldCount>& texts);
    void ShowCropMarkFace();
    void RedrawUnitLabels();
    void RedrawSwatch();

    BYTE m_inches { 0 };           // the fields show inches
    BYTE m_cropMarks { 1 };        // the test sheet gets crop marks
    BYTE m_notLoaded { 1 };        // until the fields are filled
    int m_testColour { 0 };        // index of print_layout_table::kTestColours
    Values m_initial {};           // millimetres, as the dialog found them
    CTestPrint m_testPrint;
    std::array<QLineEdit*, print_layout_table::FieldCount> m_fields {};  // children of the dialog's widget
    std::array<CLengthField, print_layout_table::FieldCount> m_lengths;  // millimetres behind each field
    CPrintLayoutPreview m_preview;
    CDibImage m_inchLabel;
    CDibImage m_millimetreLabel;
    CDibImage m_testPicture;
    std::array<CPictureButton, print_layout_table::kButtons.size()> m_buttons;
};
