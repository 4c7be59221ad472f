// The manager's and the source's own windows: the list in which the user
// picks the scanner (the manager's default source from then on), and the
// source's dialog that shows the device's options with Scan and Cancel. Object
// names let tests find and work them as a user would.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/twain/Twain.h"

class QDialog;
class QWidget;

namespace twain_manager {

class SaneSource;

struct DeviceEntry {
    std::string name;    // the SANE device name
    std::string label;   // what the list shows
};

// Runs the selection modally; true with the chosen row, false when cancelled.
// The dialog is "twainSelectDialog", its list "twainSourceList".
bool RunSelectDialog(QWidget* parent, const std::vector<DeviceEntry>& devices, int preselect, int* chosen);

// The source's dialog "twainSourceDialog": one control per option the device
// offers (named after the option), the buttons "scan" and "cancel". It blocks
// the program's other windows while it is open but returns at once, so the
// program's event loop runs meanwhile. Closing it by its frame is Cancel.
class SourceOptionsDialog {
public:
    SourceOptionsDialog(SaneSource* source, QWidget* parent, const TW_IDENTITY& identity);
    ~SourceOptionsDialog();

    void Show();
    // While a picture is transferred the controls are disabled.
    void SetBusy(bool busy);
    QDialog* Widget() const;

private:
    void Rebuild();
    void BuildOption(int index);

    SaneSource* m_source;
    QDialog* m_dialog;             // owned, deleted directly (never later)
    QWidget* m_form { nullptr };   // rebuilt when the device reloads its options
};

}  // namespace twain_manager
