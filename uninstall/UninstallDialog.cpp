/*
 * Asks whether to remove the application and, on "Yes", runs the uninstall list. RunWithArgument
 * stores the installed uninstaller's path before the modal loop starts, and OnCancel later derives
 * the list's place from it. Buttons and Escape post commands to WindowProc, which also handles the
 * close box; only IDCANCEL leads to removal. RemoveTemporaryCopy is a separate last step for the
 * process that ran the dialog.
 */
#include "uninstall/UninstallDialog.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "platform/dialogs/MessageBox.h"
#include "platform/system/BootDelete.h"
#include "platform/system/Paths.h"
#include "platform/window/DCs.h"

namespace {

constexpr const char* kTitle = "Uninstall";
constexpr const char* kProduct = "VELIN Print Pathmaker Foliant";
constexpr const char* kQuestion = "Are you sure you want to remove this application?";
// RemoveTemporaryCopy knows a temporary copy by this prefix, so it must match the one
// CUninstallApp gives to GetTempFileNameA.
constexpr const char* kCopyPrefix = "~Un";

// Dialog units of the template, in client coordinates.
constexpr int kClientWidthDlu = 215;
constexpr int kClientHeightDlu = 50;

// Holds the path set for tests; empty means that the real path is looked up. As a local static it
// is built on first use, whatever the order of other static objects.
std::string& ModuleFileNameOverride()
{
    static std::string path;
    return path;
}

// The program's icon: a carton with a red minus sign.
QPixmap DrawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates below lie on a 32 by 32 grid; for a 16 pixel icon the factor is 0.5.
    p.scale(size / 32.0, size / 32.0);
    p.setPen(QPen(QColor(96, 64, 24), 1.2));
    p.setBrush(QColor(214, 170, 102));
    p.drawRect(QRectF(3, 11, 20, 17));
    QPainterPath lid;
    lid.moveTo(3, 11);
    lid.lineTo(8, 5);
    lid.lineTo(28, 5);
    lid.lineTo(23, 11);
    lid.closeSubpath();
    p.setBrush(QColor(232, 196, 138));
    p.drawPath(lid);
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.setBrush(QColor(220, 32, 32));
    p.drawEllipse(QRectF(15, 15, 16, 16));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(18.5, 21.5, 9, 3));
    return pixmap;
}

QIcon LoadProgramIcon()
{
    QIcon icon;
    // Each size is drawn on its own rather than shrunk from the other.
    icon.addPixmap(DrawIcon(32));
    icon.addPixmap(DrawIcon(16));
    return icon;
}

QFont DialogFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    return font;
}

// Dialog units to pixels with the dialog font's base units, rounded as the
// original platform rounds them.
struct DialogUnits {
    int baseX;
    int baseY;
    explicit DialogUnits(const QFont& font)
    {
        QFontMetrics metrics(font);
        const int alphabet =
            metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        // The text has 52 letters, so width / 26 is twice the average width, and adding 1 before
        // halving rounds it. A width of 364 gives 14, then 15 / 2 = 7. The lower bound of 1 keeps
        // sizes from collapsing to zero.
        baseX = std::max(1, (alphabet / 26 + 1) / 2);
        baseY = std::max(1, metrics.height());
    }
    // A horizontal unit is a quarter of baseX, a vertical one an eighth of baseY; the added half
    // divisor rounds to nearest. With baseX 7, X(5) is 37 / 4 = 9.
    int X(int dlu) const { return (dlu * baseX + 2) / 4; }
    int Y(int dlu) const { return (dlu * baseY + 4) / 8; }
    QRect Rect(int x, int y, int cx, int cy) const { return QRect(X(x), Y(y), X(cx), Y(cy)); }
};

// Escape reaches the dialog when the focused button passes it on.
class EscapeAnswersNo : public QObject {
public:
    // The parent owns the filter and deletes it with itself, so the dialog keeps no pointer to it.
    EscapeAnswersNo(QObject* parent, CWnd* dialog)
        : QObject(parent)
        , m_dialog(dialog)
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        // Posted rather than called, so the dialog does not end while Qt is still delivering the
        // key. IDOK is the "No" answer.
        m_dialog->PostMessage(WM_COMMAND, IDOK, 0);
        return true;
    }

private:
    CWnd* m_dialog;
};

}  // namespace

CUninstallDialog::CUninstallDialog(CWnd* parent)
    : CDialog(parent, true)
    , m_icon(LoadProgramIcon())
{
}

CUninstallDialog::~CUninstallDialog() = default;

int CUninstallDialog::RunWithArgument(const char* argument)
{
    std::string text = argument ? argument : "";
    // Each quote is removed on its own, so a path with just one of them is accepted too.
    if (!text.empty() && text.front() == '"')
        text.erase(0, 1);
    if (!text.empty() && text.back() == '"')
        text.pop_back();
    // A path that is too long is refused before any dialog appears, since a cut one could name
    // another installation. The strict limit leaves room for the terminating zero copied below.
    if (text.size() >= kArgumentSize)
        return -1;
    std::memcpy(m_argument, text.c_str(), text.size() + 1);
    return DoModal();
}

BOOL CUninstallDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(kTitle);
    CreateControls();
    if (QWidget* widget = GetSafeWidget())
        widget->setWindowIcon(m_icon);
    return TRUE;
}

void CUninstallDialog::CreateControls()
{
    QWidget* widget = GetSafeWidget();
    if (!widget)
        return;
    const QFont font = DialogFont();
    const DialogUnits units(font);

    const int width = units.X(kClientWidthDlu);
    const int height = units.Y(kClientHeightDlu);
    // The template gives the client size, while MoveWindow takes the outer size, so the frame is
    // added on all sides.
    const RECT frame = FrameInsets(GetStyle());
    const int outerWidth = width + frame.left + frame.right;
    const int outerHeight = height + frame.top + frame.bottom;
    QRect screen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    // The primary screen's geometry carries its origin, which need not be 0, 0; the system metrics
    // serve when Qt reports no screen. On a 1920 pixel wide screen at origin 0, an outer width of
    // 400 puts the left edge at 760.
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screen = primary->geometry();
    MoveWindow(screen.x() + (screen.width() - outerWidth) / 2, screen.y() + (screen.height() - outerHeight) / 2,
               outerWidth, outerHeight, FALSE);

    auto* icon = new QLabel(widget);
    icon->setPixmap(m_icon.pixmap(32, 32));
    // Only the position follows the font; the pixmap keeps its 32 pixels.
    icon->setGeometry(units.X(5), units.Y(5), 32, 32);

    auto* product = new QLabel(QString::fromLatin1(kProduct), widget);
    product->setFont(font);
    product->setGeometry(units.Rect(35, 5, 175, 10));
    auto* question = new QLabel(QString::fromLatin1(kQuestion), widget);
    question->setFont(font);
    question->setGeometry(units.Rect(35, 17, 175, 8));

    // "No" carries the OK command and is the default; "Yes" carries the cancel
    // command, on which the uninstall runs.
    auto* no = new QPushButton(QStringLiteral("No"), widget);
    no->setObjectName(QStringLiteral("button1"));
    no->setFont(font);
    no->setGeometry(units.Rect(160, 30, 50, 15));
    no->setAutoDefault(true);
    no->setDefault(true);
    auto* yes = new QPushButton(QStringLiteral("Yes"), widget);
    yes->setObjectName(QStringLiteral("button2"));
    yes->setFont(font);
    yes->setGeometry(units.Rect(100, 30, 50, 15));
    yes->setAutoDefault(true);
    QWidget::setTabOrder(no, yes);

    // With widget as context, Qt drops the connection when the widget goes, so the captured this
    // is not used through a leftover button signal.
    QObject::connect(no, &QPushButton::clicked, widget, [this] { PostMessage(WM_COMMAND, IDOK, 0); });
    QObject::connect(yes, &QPushButton::clicked, widget, [this] { PostMessage(WM_COMMAND, IDCANCEL, 0); });
    // Dismissing the question must never remove anything: Escape means "No".
    widget->installEventFilter(new EscapeAnswersNo(widget, this));
    // With the focus here, a space bar pressed right away answers "No".
    no->setFocus();
}

LRESULT CUninstallDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_COMMAND:
        // The command id is in the low word. Other ids are swallowed without effect.
        if (LOWORD(wParam) == IDOK)
            OnOK();
        else if (LOWORD(wParam) == IDCANCEL)
            OnCancel();
        return 0;
    case WM_CLOSE:
        // The close box answers "No" as well.
        OnOK();
        return 0;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

void CUninstallDialog::OnPaint()
{
    CPaintDC dc(this);
    RECT client {};
    GetClientRect(&client);
    // This grey is used only without a widget; otherwise the palette's window colour lets the
    // background match the theme.
    QColor face(192, 192, 192);
    if (QWidget* widget = GetSafeWidget())
        face = widget->palette().color(QPalette::Window);
    dc.FillSolidRect(client, RGB(face.red(), face.green(), face.blue()));
    if (IsIconic() && dc.GetPainter()) {
        const QPixmap pixmap = m_icon.pixmap(32, 32);
        // Centres the icon, with the added 1 rounding an odd remainder up: a client width of 35
        // gives (35 - 32 + 1) / 2 = 2.
        dc.GetPainter()->drawPixmap((client.right - pixmap.width() + 1) / 2, (client.bottom - pixmap.height() + 1) / 2,
                                    pixmap);
    }
}

void CUninstallDialog::OnOK()
{
    // Ends the dialog without touching m_files, so nothing is removed.
    EndDialog(IDOK);
}

void CUninstallDialog::OnCancel()
{
    // The list lies beside the installed uninstaller that the argument names.
    std::error_code ec;
    // A relative argument is resolved against the current folder before the uninstall starts. If
    // that fails, the argument is used as given.
    std::string installed = std::filesystem::absolute(ToNativeSeparators(m_argument), ec).string();
    if (ec)
        installed = m_argument;
    const std::string list =
        ResolvePathNoCase(CUninstallFiles::FormatPathParts(installed.c_str(), "DP") + "Uninstall.ini");
    // The result only selects the closing message. The dialog stays open as the owner of that box
    // and ends with IDCANCEL either way.
    const bool allRemoved = m_files.RunUninstall(list.c_str());
    MessageBoxA(this, allRemoved ? kCompleted : kIncomplete, kTitle, MB_OK);
    EndDialog(IDCANCEL);
}

std::string CUninstallDialog::GetModuleFileName()
{
    if (!ModuleFileNameOverride().empty())
        return ModuleFileNameOverride();
    std::error_code ec;
    // On Linux this link names the running executable. An error gives an empty string, on which
    // InitInstance ends without asking and RemoveTemporaryCopy does nothing.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

void CUninstallDialog::SetModuleFileNameForTesting(std::string path)
{
    // An empty path brings the real lookup back.
    ModuleFileNameOverride() = std::move(path);
}

void CUninstallDialog::RemoveTemporaryCopy()
{
    const std::filesystem::path self = GetModuleFileName();
    // Searching backwards from position 0 tests the start of the name only. An installed
    // uninstaller that had to run in place lacks the prefix, so its file and folder are left alone
    // here.
    if (self.empty() || self.filename().string().rfind(kCopyPrefix, 0) != 0)
        return;
    // A null target with this flag asks for deletion at the next start.
    if (CUninstallFiles::GetPlatform() == UNINST_PLATFORM_NT)
        MoveFileExA(self.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    // Must come after the dialog is done, as the folder removed is the one this program runs from.
    RemoveHandedTempFolder(self.parent_path().string());
}
