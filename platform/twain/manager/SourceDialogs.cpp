/*
 * Builds two Qt dialogs for the scanner side: a modal picker over a list of devices, and an
 * options window generated from a SANE device's own option descriptors. For the options window,
 * Rebuild walks the descriptors and BuildOption turns each usable one into a form row. The
 * controls write to the device as soon as the user changes them, so the device, not the form,
 * holds the settings. When the device reports that a change had side effects, Rebuild runs again
 * from the event loop and reads the values back. Scan and Cancel are passed to the SaneSource,
 * whose handle the form uses for its option calls.
 */
#include "platform/twain/manager/SourceDialogs.h"

#include <sane/sane.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <climits>
#include <vector>

#include "platform/twain/manager/SaneSource.h"

namespace twain_manager {

// Blocks until the user decides. Rows are added in the order of the devices, so the row number
// written to chosen is also the index into that vector. On cancel, or with no row selected, it
// returns false and leaves chosen untouched.
bool RunSelectDialog(QWidget* parent, const std::vector<DeviceEntry>& devices, int preselect, int* chosen)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("twainSelectDialog"));
    dialog.setWindowTitle(QStringLiteral("Select a scanner"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* heading = new QLabel(devices.empty() ? QStringLiteral("No scanner was found.")
                                               : QStringLiteral("Scanners:"),
                               &dialog);
    layout->addWidget(heading);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("twainSourceList"));
    for (const DeviceEntry& d : devices)
        list->addItem(QString::fromLocal8Bit(d.label.c_str()));
    // An out-of-range preselect falls back to the first row: with three devices, both -1 and 5
    // select row 0.
    if (!devices.empty())
        list->setCurrentRow(preselect >= 0 && preselect < static_cast<int>(devices.size()) ? preselect : 0);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Select"));
    // With no devices the dialog still opens to show the message, but it can only be cancelled.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!devices.empty());
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    dialog.resize(360, 240);
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0)
        return false;
    *chosen = list->currentRow();
    return true;
}

// The source pointer is kept and used by the button handlers and by every Rebuild, so the source
// must outlive this dialog.
SourceOptionsDialog::SourceOptionsDialog(SaneSource* source, QWidget* parent, const TW_IDENTITY& identity)
    : m_source(source)
    , m_dialog(new QDialog(parent))
{
    m_dialog->setObjectName(QStringLiteral("twainSourceDialog"));
    m_dialog->setWindowTitle(QString::fromLocal8Bit(identity.ProductFamily) + QStringLiteral(" (") +
                             QString::fromLocal8Bit(identity.ProductName) + QStringLiteral(")"));
    m_dialog->setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(m_dialog);
    auto* scroll = new QScrollArea(m_dialog);
    scroll->setObjectName(QStringLiteral("options"));
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll);
    auto* buttons = new QDialogButtonBox(m_dialog);
    QPushButton* scan = buttons->addButton(QStringLiteral("Scan"), QDialogButtonBox::AcceptRole);
    scan->setObjectName(QStringLiteral("scan"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    layout->addWidget(buttons);
    // The button box's accepted signal is left unconnected, so Scan does not close the window.
    QObject::connect(scan, &QPushButton::clicked, m_dialog, [this] { m_source->UserScan(); });
    // Cancel goes through reject so that it ends in the same rejected handler as Escape and the
    // close box.
    QObject::connect(cancel, &QPushButton::clicked, m_dialog, &QDialog::reject);
    // Cancel, Escape and the frame's close box: the source asks to be closed.
    QObject::connect(m_dialog, &QDialog::rejected, m_dialog, [this] { m_source->UserCancel(); });
    m_dialog->resize(420, 480);
    // Has to come after the scroll area is created and named, because Rebuild looks it up by that
    // name.
    Rebuild();
}

SourceOptionsDialog::~SourceOptionsDialog()
{
    // This also destroys the child widgets and drops a Rebuild still waiting on its timer, since
    // the dialog is that timer's context object.
    delete m_dialog;
}

QDialog* SourceOptionsDialog::Widget() const
{
    return m_dialog;
}

void SourceOptionsDialog::Show()
{
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

// Locks the options and the Scan button together; Cancel stays enabled so the user can still back
// out.
void SourceOptionsDialog::SetBusy(bool busy)
{
    if (m_form)
        m_form->setEnabled(!busy);
    if (auto* scan = m_dialog->findChild<QPushButton*>(QStringLiteral("scan")))
        scan->setEnabled(!busy);
}

void SourceOptionsDialog::Rebuild()
{
    auto* scroll = m_dialog->findChild<QScrollArea*>(QStringLiteral("options"));
    // takeWidget hands ownership to the caller, so the old form is deleted here. On the first call
    // it returns null, and the delete does nothing.
    delete scroll->takeWidget();
    m_form = new QWidget;
    m_form->setObjectName(QStringLiteral("form"));
    new QFormLayout(m_form);
    // Option 0 in SANE holds the number of options, so the walk starts at 1 and stops at the first
    // null descriptor.
    for (int i = 1; sane_get_option_descriptor(m_source->Handle(), i); ++i)
        BuildOption(i);
    // The form is handed over once its layout exists and is filled; QScrollArea does not show a
    // layout added afterwards unless the widget is shown explicitly.
    scroll->setWidget(m_form);
}

// Adds at most one row for the option. Inactive, read-only and advanced options get none, nor do
// numeric arrays. Handlers capture the handle, index and size by value because they run long after
// this call returns.
void SourceOptionsDialog::BuildOption(int index)
{
    SANE_Handle handle = m_source->Handle();
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, index);
    auto* form = static_cast<QFormLayout*>(m_form->layout());
    const QString title = QString::fromUtf8(d->title ? d->title : "");
    if (d->type == SANE_TYPE_GROUP) {
        auto* heading = new QLabel(QStringLiteral("<b>%1</b>").arg(title.toHtmlEscaped()), m_form);
        form->addRow(heading);
        return;
    }
    if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap) || (d->cap & SANE_CAP_ADVANCED))
        return;
    // The size is in bytes, so a numeric option of one 4-byte word passes, while a table of 256
    // words (1024 bytes) does not.
    const bool single = d->size == static_cast<SANE_Int>(sizeof(SANE_Word));

    // After a change the device may have moved other options: show them anew.
    auto changed = [this](SANE_Int info) {
        // Rebuild deletes the very control whose signal is being handled, so it is put off until
        // control returns to the event loop. An inexact result counts too, because the device
        // stored another value than the one shown.
        if (info & (SANE_INFO_RELOAD_OPTIONS | SANE_INFO_INEXACT | SANE_INFO_RELOAD_PARAMS))
            QTimer::singleShot(0, m_dialog, [this] { Rebuild(); });
    };
    auto setWord = [handle, index, changed](SANE_Word w) {
        SANE_Int info = 0;
        if (sane_control_option(handle, index, SANE_ACTION_SET_VALUE, &w, &info) == SANE_STATUS_GOOD)
            changed(info);
    };
    QWidget* control = nullptr;
    switch (d->type) {
    case SANE_TYPE_BOOL: {
        SANE_Word value = SANE_FALSE;
        sane_control_option(handle, index, SANE_ACTION_GET_VALUE, &value, nullptr);
        auto* box = new QCheckBox(m_form);
        box->setChecked(value == SANE_TRUE);
        // Connected after the initial state is set, so filling the form does not write to the
        // device. The spin boxes below keep the same order.
        QObject::connect(box, &QCheckBox::toggled, box, [setWord](bool on) { setWord(on ? SANE_TRUE : SANE_FALSE); });
        control = box;
        break;
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        if (!single)
            return;
        SANE_Word value = 0;
        sane_control_option(handle, index, SANE_ACTION_GET_VALUE, &value, nullptr);
        const bool fixed = d->type == SANE_TYPE_FIXED;
        // SANE_Fixed carries 16 fraction bits: the word 4915200 is shown as 75.
        auto shown = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : static_cast<double>(w); };
        if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
            auto* combo = new QComboBox(m_form);
            const SANE_Word* list = d->constraint.word_list;
            // Element 0 is the count and the values follow, so value i lands in row i - 1. With
            // {3, 75, 150, 300} and a current value of 150, the match at i = 2 selects row 1. The
            // raw word is kept as item data, so nothing is parsed back from the text.
            for (int i = 1; i <= list[0]; ++i) {
                combo->addItem(QString::number(shown(list[i])), QVariant(static_cast<int>(list[i])));
                if (list[i] == value)
                    combo->setCurrentIndex(i - 1);
            }
            QObject::connect(combo, &QComboBox::activated, combo,
                             [combo, setWord](int row) { setWord(combo->itemData(row).toInt()); });
            control = combo;
        } else if (fixed) {
            auto* spin = new QDoubleSpinBox(m_form);
            spin->setDecimals(2);
            // Without this, typing 300 would send 3, 30 and 300 to the device in turn.
            spin->setKeyboardTracking(false);
            if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
                spin->setRange(SANE_UNFIX(d->constraint.range->min), SANE_UNFIX(d->constraint.range->max));
                if (d->constraint.range->quant)
                    spin->setSingleStep(SANE_UNFIX(d->constraint.range->quant));
            } else {
                // The whole numbers a 16.16 fixed value can hold.
                spin->setRange(-32768.0, 32767.0);
            }
            // The range must be set first, because setValue clamps: against the default maximum of
            // 99.99, a value of 300 would be cut.
            spin->setValue(SANE_UNFIX(value));
            QObject::connect(spin, &QDoubleSpinBox::valueChanged, spin, [setWord](double v) { setWord(SANE_FIX(v)); });
            control = spin;
        } else {
            auto* spin = new QSpinBox(m_form);
            spin->setKeyboardTracking(false);
            if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
                spin->setRange(d->constraint.range->min, d->constraint.range->max);
                if (d->constraint.range->quant)
                    spin->setSingleStep(d->constraint.range->quant);
            } else {
                spin->setRange(INT_MIN, INT_MAX);
            }
            spin->setValue(value);
            QObject::connect(spin, &QSpinBox::valueChanged, spin, [setWord](int v) { setWord(v); });
            control = spin;
        }
        break;
    }
    case SANE_TYPE_STRING: {
        // One byte more than the option's size, so the text stays terminated even if the device
        // fills all of it.
        std::vector<char> value(static_cast<std::size_t>(d->size > 0 ? d->size : 1) + 1, 0);
        sane_control_option(handle, index, SANE_ACTION_GET_VALUE, value.data(), nullptr);
        const SANE_Int size = d->size;
        auto setText = [handle, index, size, changed](const QByteArray& text) {
            // The option's size includes the terminating zero, so longer text is cut: a size of 8
            // takes 7 bytes. The zero fill supplies the terminator.
            std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 1), 0);
            std::copy_n(text.constData(), std::min<std::size_t>(static_cast<std::size_t>(text.size()), buffer.size() - 1),
                        buffer.begin());
            SANE_Int info = 0;
            if (sane_control_option(handle, index, SANE_ACTION_SET_VALUE, buffer.data(), &info) == SANE_STATUS_GOOD)
                changed(info);
        };
        if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list) {
            auto* combo = new QComboBox(m_form);
            for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s) {
                // The item data keeps the device's original bytes, so the choice goes back exactly
                // as listed, whatever the conversion for display did.
                combo->addItem(QString::fromUtf8(*s), QByteArray(*s));
                if (std::string(*s) == value.data())
                    combo->setCurrentIndex(combo->count() - 1);
            }
            QObject::connect(combo, &QComboBox::activated, combo,
                             [combo, setText](int row) { setText(combo->itemData(row).toByteArray()); });
            control = combo;
        } else {
            auto* edit = new QLineEdit(QString::fromUtf8(value.data()), m_form);
            // Writes on Return or when the field loses focus, not on each keystroke.
            QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, setText] { setText(edit->text().toUtf8()); });
            control = edit;
        }
        break;
    }
    case SANE_TYPE_BUTTON: {
        auto* button = new QPushButton(title, m_form);
        QObject::connect(button, &QPushButton::clicked, button, [handle, index, changed] {
            SANE_Int info = 0;
            // A button option has no value; setting it with a null pointer triggers its action.
            if (sane_control_option(handle, index, SANE_ACTION_SET_VALUE, nullptr, &info) == SANE_STATUS_GOOD)
                changed(info);
        });
        control = button;
        break;
    }
    default: return;
    }
    control->setObjectName(QString::fromUtf8(d->name ? d->name : ""));
    if (d->desc)
        control->setToolTip(QString::fromUtf8(d->desc));
    // A button already carries the title on its face, so its row label stays empty.
    form->addRow(d->type == SANE_TYPE_BUTTON ? QString() : title, control);
}

}  // namespace twain_manager
