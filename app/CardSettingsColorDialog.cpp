/*
 * Lets the user pick a colour and edit the custom slots, through a hook if one is set and
 * otherwise through Qt's own dialog. Colours become QColor on the way in and COLORREF on the way
 * out, and the member colour changes only on IDOK.
 */
#include "app/CardSettingsColorDialog.h"

#include <QApplication>
#include <algorithm>
#include <QColorDialog>

#include "platform/dialogs/MessageBox.h"

namespace {

ColorDialogHook& Hook()
{
    static ColorDialogHook hook;
    return hook;
}

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF FromQColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

}  // namespace

void SetColorDialogHookForTesting(ColorDialogHook hook)
{
    Hook() = std::move(hook);
}

int CCardColorDialog::DoModal(int customColors[kCustomColors])
{
    if (auto& hook = Hook()) {
        COLORREF chosen = m_color;
        // The third argument starts as the current colour, so a hook that returns IDOK without
        // setting it changes nothing.
        int result = hook(m_color, customColors, chosen);
        if (result == IDOK)
            m_color = chosen;
        return result;
    }
    if (!qApp)
        return IDCANCEL;

    // Qt keeps one process-wide set of custom colours; each of our two dialogs
    // has its own, so ours are put in before the run and taken back after it.
    const int slotCount = std::min(kCustomColors, QColorDialog::customCount());
    QColor shown[kCustomColors];
    for (int i = 0; i < slotCount; ++i) {
        shown[i] = customColors[i] == -1 ? QColor(Qt::white) : ToQColor(static_cast<COLORREF>(customColors[i]));
        QColorDialog::setCustomColor(i, shown[i]);
    }

    QColorDialog dialog(ToQColor(m_color));
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    int result = dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;

    for (int i = 0; i < slotCount; ++i) {
        QColor now = QColorDialog::customColor(i);
        // Slots are taken back even after a cancel, but only where the colour differs from the one
        // shown, so an untouched -1 survives although it appeared as white.
        if (now.rgb() != shown[i].rgb())
            customColors[i] = static_cast<int>(FromQColor(now));
    }
    if (result == IDOK)
        m_color = FromQColor(dialog.selectedColor());
    return result;
}
