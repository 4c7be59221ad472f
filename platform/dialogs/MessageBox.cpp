/*
 * Shows a modal Qt box for a Win32-style call, or passes the call to a test's hook if one is set.
 * The hook is asked first, so it works without a QApplication. Otherwise owner, texts, icon and
 * buttons are set before exec() runs, and Qt's answer is mapped back to an ID constant.
 */
#include "platform/dialogs/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QWindow>

#include "platform/dialogs/Text.h"
#include "platform/window/Wnd.h"

namespace {
std::function<int(const MessageBoxCall&)>& Hook()
{
    // A function-local static is built on first use, so another file's static initialiser can
    // already set it.
    static std::function<int(const MessageBoxCall&)> hook;
    return hook;
}
}  // namespace

void SetMessageBoxHookForTesting(std::function<int(const MessageBoxCall&)> hook)
{
    Hook() = std::move(hook);
}

int MessageBoxA(CWnd* owner, const std::string& text, const std::string& caption, UINT type)
{
    if (auto& hook = Hook())
        return hook(MessageBoxCall { text, caption, type });
    // Qt cannot create widgets without an application object, so the answer is OK, even for a
    // Yes/No box.
    if (!qApp)
        return IDOK;

    // A window of its own above the owner's, so that blocking the owner's
    // window while the box runs does not block the box with it.
    QMessageBox box;
    if (QWidget* ownerWidget = owner && owner->GetSafeWidget() ? owner->GetSafeWidget()->window() : nullptr) {
        // winId() forces the native window into being, without which windowHandle() may be null.
        box.winId();
        ownerWidget->winId();
        if (box.windowHandle() && ownerWidget->windowHandle())
            box.windowHandle()->setTransientParent(ownerWidget->windowHandle());
    }
    CModalScope scope(&box);
    box.setWindowTitle(DecodeAnsiText(caption));
    box.setText(DecodeAnsiText(text));
    switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok ? IDOK : IDCANCEL;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? IDYES : IDNO;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return IDOK;
    }
}
