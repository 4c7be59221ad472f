/*
 * Runs a modal Qt folder dialog and copies the choice into the caller's buffer as file-system
 * bytes; every refusal returns before the buffer is touched.
 */
#include "app/FolderBrowser.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <cstring>

#include "platform/window/Wnd.h"

namespace {

QString Existing(const char* folder)
{
    // An empty result makes the caller try its next candidate; a path that names a file counts as
    // missing too.
    if (!folder || !*folder)
        return QString();
    const QString path = QFile::decodeName(folder);
    return QFileInfo(path).isDir() ? path : QString();
}

}  // namespace

int BrowseForFolder(char* outPath, CWnd* owner, const char* root, const char* initial, const char* title,
                    UINT)
{
    QString start = Existing(initial);
    if (start.isEmpty())
        start = Existing(root);
    if (start.isEmpty())
        start = QDir::homePath();

    QFileDialog dialog(owner ? owner->GetSafeWidget() : nullptr);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // The same dialog on every desktop, and one that a test can answer.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setObjectName(QStringLiteral("BrowseForFolder"));
    dialog.setWindowTitle(title && *title ? QString::fromLocal8Bit(title) : QStringLiteral("Choose a folder"));
    dialog.setDirectory(start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return 2;
    const QByteArray chosen = QFile::encodeName(QDir::cleanPath(dialog.selectedFiles().first()));
    // The limit counts encoded bytes, not characters: 259 plus the terminator fills 260, so a name
    // with multi-byte letters reaches it sooner. The choice must also be an existing folder.
    if (chosen.isEmpty() || chosen.size() > 259 || !QFileInfo(dialog.selectedFiles().first()).isDir())
        return 2;
    std::memcpy(outPath, chosen.constData(), static_cast<size_t>(chosen.size()));
    outPath[chosen.size()] = '\0';
    return 1;
}
