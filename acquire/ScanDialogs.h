// The two scanner screens. "step1_2" scans without the scanner's own window:
// the user types the size of the area in centimetres or inches and the scan
// is made at 72 dots per inch, scaled to fit 640 x 480. "step1_3" leaves the
// whole scan to the scanner's own window. Both let the user choose the
// scanner, and both send the scanned picture to their owner with a sent
// WM_CHILD_NOTIFY (lParam: the native picture's global-memory handle, which
// the receiver frees). Each owns one scanner connection for its lifetime.
#pragma once

#include <QPointer>
#include <array>
#include <memory>
#include <string>

#include "acquire/TwainConnection.h"
#include "acquire/layouts/AcquireLayout.h"
#include "app/PictureButton.h"
#include "app/LengthField.h"
#include "app/ScreenDialog.h"

class QLineEdit;

// Both screens: the connection, the button handling common to them and the
// hand-over of the picture.
class CScanScreen : public CScreenDialog {
public:
    CScanScreen(CWnd* owner, const char* picture, const RECT& face, const char* title);
    ~CScanScreen() override;

    CTwainConnection* GetTwain() const { return m_twain.get(); }

protected:
    void CreateConnection();
    // The manager's selection; a failure or a cancel leaves the screen as it was.
    void ChooseScanner();
    // Closes the connection after an error; a second failure there does not
    // leave the screen: the connection is then replaced by a fresh one.
    void CloseQuietly();
    // Sends the native picture of the transfer to the owner (or frees it when there is none).
    void HandOver(WPARAM code, HGLOBAL picture);
    // While a scan runs, the screen's buttons take no input: the scanner's
    // event loop runs inside the button handler.
    virtual void SetButtonsTakeInput(bool take) = 0;

    std::unique_ptr<CTwainConnection> m_twain;
};

class CScanSizeDialog : public CScanScreen {
public:
    explicit CScanSizeDialog(CWnd* owner);
    ~CScanSizeDialog() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool InInches() const { return m_inch != 0; }
    QLineEdit* GetWidthEdit() const { return m_widthEdit; }
    QLineEdit* GetHeightEdit() const { return m_heightEdit; }
    CPictureButton& GetButton(size_t index) { return m_buttons[index]; }

    // The scan of the top-left width x height of the bed (inches when `inch`, else centimetres).
    bool Scan(float width, float height, bool inch);
    // Opens and closes the manager once: false when it could not be opened.
    bool CheckManager();

    // The scaling sent for an area of width x height inches: the percentage
    // that fits 640 x 480 at 72 dots per inch, kept within 50 to 200, as a
    // factor when the source's range is a factor range.
    static float ScaleFor(float widthInches, float heightInches, float rangeMin, float rangeMax);

protected:
    void CreateControls() override;
    void SetButtonsTakeInput(bool take) override;

private:
    void OnPaint();
    void OnButtonClicked(int id);
    void SwitchUnits();
    void SwapSizes();
    void StartScan();
    std::string EditText(const QLineEdit* edit) const;
    double PerUnit() const;  // centimetres per shown unit
    double Centimetres(const CLengthField& length, const QLineEdit* edit) const;

    BYTE m_inch { 0 };                      // 0 centimetres, 1 inches
    QPointer<QLineEdit> m_widthEdit;        // id 1, a child of the dialog's widget
    QPointer<QLineEdit> m_heightEdit;       // id 2
    CLengthField m_width;                   // centimetres behind each field
    CLengthField m_height;
    CDibImage m_inchLabel;
    CDibImage m_centimetreLabel;
    std::array<CPictureButton, scan_size_layout::kButtons.size()> m_buttons;
};

class CScanDriverDialog : public CScanScreen {
public:
    explicit CScanDriverDialog(CWnd* owner);
    ~CScanDriverDialog() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CPictureButton& GetButton(size_t index) { return m_buttons[index]; }

    // 0 a picture was sent, -1 a scanner error, -2 no picture (the user closed the scanner's window).
    int Acquire();

protected:
    void CreateControls() override;
    void SetButtonsTakeInput(bool take) override;

private:
    void OnButtonClicked(int id);

    std::array<CPictureButton, scan_driver_layout::kButtons.size()> m_buttons;
};

// Each screen run modally for `owner`: IDOK when a picture was sent.
int RunScanSizeDialog(CWnd* owner);
int RunScanDriverDialog(CWnd* owner);
