// On this system a "drive" is a place in the file system: a disc's mount point,
// another mounted volume or the installation folder, whose content may be a
// copy of the disc. The list is built when the dialog opens, so a disc mounted
// meanwhile shows up on the next try.
#include "app/DriveDialog.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QStorageInfo>
#include <QWidget>
#include <algorithm>
#include <functional>

#include "app/CardPaths.h"
#include "app/Messages.h"
#include "app/layouts/FrameworkArt.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/system/Paths.h"
#include "platform/window/DCs.h"

namespace {

constexpr UINT_PTR kSelectTimer = 1;

std::vector<std::string>& ExtraPlaces()
{
    static std::vector<std::string> places;
    return places;
}

// The closing slash makes prefix comparisons stop at folder borders: "/media/disc/" is no prefix
// of "/media/disc2/". An empty path becomes "/".
std::string WithSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// Either sign is enough: the file system type, or a device name that starts like an optical
// drive's.
bool IsOptical(const QStorageInfo& volume)
{
    const QByteArray type = volume.fileSystemType().toLower();
    const QByteArray device = volume.device();
    return type == "iso9660" || type == "udf" || device.startsWith("/dev/sr") || device.startsWith("/dev/cdrom");
}

bool IsRemovableMount(const QString& root)
{
    // The slash at the end of each prefix means that "/mnt" itself does not count, only what is
    // mounted below it.
    return root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/"))
           || root.startsWith(QLatin1String("/mnt/"));
}

}  // namespace

// The drop-down list of places: a field showing the chosen entry; a click opens
// the entries as a pop-up menu, and choosing one is the list's close-up.
class CPlaceList : public CWnd {
public:
    CPlaceList(std::vector<std::string> labels, std::function<void()> closeUp)
        : m_labels(std::move(labels))
        , m_closeUp(std::move(closeUp))
    {
    }

    int GetCurSel() const { return m_current; }
    void SetCurSel(int index)
    {
        // An index outside the list becomes -1, which paints an empty field, so m_current can
        // index m_labels whenever it is not negative.
        m_current = index >= 0 && index < static_cast<int>(m_labels.size()) ? index : -1;
        Invalidate();
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_LBUTTONDOWN:
            DropDown();
            return 0;
        default:
            return CWnd::WindowProc(message, wParam, lParam);
        }
    }

private:
    static QFont ListFont()
    {
        QFont font(QStringLiteral("IPAPGothic"));
        font.setPixelSize(12);
        return font;
    }

    void OnPaint()
    {
        CPaintDC dc(this);
        QPainter* p = dc.GetPainter();
        RECT r;
        GetClientRect(&r);
        const QRect box(0, 0, r.right, r.bottom);
        p->fillRect(box, Qt::white);
        p->setPen(QColor(0x50, 0x60, 0x78));
        // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's size, so
        // the box is shrunk by one to keep the right and bottom edges inside the window.
        p->drawRect(box.adjusted(0, 0, -1, -1));
        // In a box 200 pixels wide, right() is 199 and the arrow field covers columns 182 to 198,
        // leaving the frame at column 199 visible.
        const QRect arrow(box.right() - 17, 1, 17, box.height() - 2);
        p->fillRect(arrow, QColor(0xE4, 0xEA, 0xF2));
        p->setBrush(QColor(0x10, 0x20, 0x40));
        p->setPen(Qt::NoPen);
        const QPoint c = arrow.center();
        const QPoint tip[3] = { QPoint(c.x() - 4, c.y() - 2), QPoint(c.x() + 4, c.y() - 2), QPoint(c.x(), c.y() + 3) };
        p->drawPolygon(tip, 3);
        if (m_current >= 0) {
            p->setPen(Qt::black);
            p->setFont(ListFont());
            const QRect text = box.adjusted(4, 0, -20, 0);
            // The middle is shortened, so the start of the volume's name and the end of its path
            // both stay readable.
            const QString label = QFontMetrics(ListFont()).elidedText(
                QString::fromStdString(m_labels[static_cast<size_t>(m_current)]), Qt::ElideMiddle, text.width());
            p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, label);
        }
    }

    void DropDown()
    {
        QWidget* field = GetSafeWidget();
        if (!field || m_labels.empty())
            return;
        // A pop-up of its own, not a child of the dialog's window.
        QMenu menu;
        menu.setFont(ListFont());
        for (size_t i = 0; i < m_labels.size(); ++i) {
            QAction* action = menu.addAction(QString::fromStdString(m_labels[i]));
            action->setCheckable(true);
            action->setChecked(static_cast<int>(i) == m_current);
            // Each action carries its index, since the action returned by the menu is the only
            // link back to the label.
            action->setData(static_cast<int>(i));
        }
        menu.setMinimumWidth(field->width());
        // Blocks until the menu closes. Closing it without a choice returns null, and then the
        // selection stays and no close-up is reported.
        QAction* chosen = menu.exec(field->mapToGlobal(QPoint(0, field->height())));
        if (!chosen)
            return;
        // The selection must be set before the callback runs, because the dialog's OnDriveCloseUp
        // reads it back through SelectedPlace.
        SetCurSel(chosen->data().toInt());
        if (m_closeUp)
            m_closeUp();
    }

    std::vector<std::string> m_labels;
    std::function<void()> m_closeUp;
    int m_current { -1 };
};

void SetExtraDiscPlacesForTesting(std::vector<std::string> paths)
{
    ExtraPlaces() = std::move(paths);
}

// Collects places in order of preference: optical volumes, the extra places, other removable
// mounts and last the installation folder. Volumes that are neither optical nor under a removable
// mount folder are left out.
std::vector<DiscPlace> ListDiscPlaces()
{
    std::vector<DiscPlace> optical, other;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString root = volume.rootPath();
        DiscPlace place;
        place.path = WithSlash(root.toStdString());
        const QString name = volume.name().isEmpty() ? root : volume.name();
        place.label = (name + QStringLiteral("  (") + root + QStringLiteral(")")).toStdString();
        place.optical = IsOptical(volume);
        if (place.optical)
            optical.push_back(place);
        else if (IsRemovableMount(root))
            other.push_back(place);
    }
    std::vector<DiscPlace> places = optical;
    for (const std::string& extra : ExtraPlaces())
        places.push_back({ WithSlash(extra), extra, false });
    places.insert(places.end(), other.begin(), other.end());
    const std::string program = WithSlash(GetProgramFolder());
    places.push_back({ program, "Installation folder  (" + program + ")", false });
    // One entry per place.
    std::vector<DiscPlace> unique;
    // The first entry for a path wins, so the order above also decides which label and optical
    // flag remain. An installation folder that is itself an optical mount point keeps the volume's
    // entry.
    for (const DiscPlace& p : places) {
        if (std::none_of(unique.begin(), unique.end(), [&](const DiscPlace& u) { return u.path == p.path; }))
            unique.push_back(p);
    }
    return unique;
}

// Splits a root into the longest listed place that contains it and the remainder. With
// "/media/disc/" listed, "/media/disc/data" gives "/media/disc/" and "data/".
RootParts SplitRoot(const std::string& root, const std::vector<DiscPlace>& places)
{
    const std::string full = WithSlash(root);
    const DiscPlace* best = nullptr;
    for (const DiscPlace& place : places) {
        // "/" would be a prefix of any absolute path, so it is not accepted as a match.
        if (place.path == "/" || full.compare(0, place.path.size(), place.path) != 0)
            continue;
        if (!best || place.path.size() > best->path.size())
            best = &place;
    }
    // A root outside the listed places becomes a place of its own with an empty remainder.
    if (!best)
        return RootParts { full, std::string() };
    return RootParts { best->path, full.substr(best->path.size()) };
}

CDriveDialog::CDriveDialog(CWnd* owner)
    : CScreenDialog(IDD_SCREEN_CAPTION, owner, DataPaths().GetMinimumPicturePath(drive_layout::kPicture),
                    drive_layout::kFace, false)
{
}

// Defined here because destroying m_list needs the complete CPlaceList, which exists only in this
// source file.
CDriveDialog::~CDriveDialog() = default;

void CDriveDialog::CreateControls()
{
    using namespace drive_layout;
    CDibImage picture;
    // Without its picture the prompt would be black, and one of its buttons quits.
    LoadPictureOrStandIn(picture, &framework_art::DrivePromptPicture);
    m_ok.CreateFromStrip(this, kOkId, BTN_FLAG_STANDARD, kOkAt, picture.GetPackedDib(), kOkStrip, 0);
    m_cancel.CreateFromStrip(this, kCancelId, BTN_FLAG_STANDARD, kCancelAt, picture.GetPackedDib(), kCancelStrip, 2);

    // The labels are built in the order of m_places, so an index in the list is also an index into
    // m_places. Reordering one without the other would select the wrong place.
    m_places = ListDiscPlaces();
    std::vector<std::string> labels;
    for (const DiscPlace& place : m_places)
        labels.push_back(place.label);
    // The callback holds a plain pointer to the dialog, so the list must not outlive it; m_list
    // keeps the list owned by the dialog.
    m_list = std::make_unique<CPlaceList>(std::move(labels), [this] { OnDriveCloseUp(); });
    // The selection field (24 - 2 x the dialog frame) with its own frame: 24 pixels.
    m_list->CreateEx(0, 0, "", WS_CHILD | WS_VISIBLE, kListRect.left, kListRect.top, kListRect.right - kListRect.left,
                     24, this);
    // The entry for the root in use is selected by this timer, not here, so the field is empty for
    // about the first 100 ms.
    SetTimer(kSelectTimer, 100);
}

void CDriveDialog::OnTimer(UINT_PTR id)
{
    if (id != kSelectTimer)
        return;
    // Timers repeat until killed; the initial selection is to be made just once.
    KillTimer(kSelectTimer);
    // A choice made before the timer fired must not be replaced by the initial selection.
    if (m_chosen)
        return;
    // If the root in use lies in none of the listed places, m_drive still receives it, but no
    // entry matches and the field stays empty.
    m_drive = SplitRoot(DataPaths().GetCdRootInUse(), m_places).place;
    int found = -1;
    for (size_t i = 0; i < m_places.size(); ++i) {
        if (m_places[i].path == m_drive)
            found = static_cast<int>(i);
    }
    if (m_list)
        m_list->SetCurSel(found);
}

void CDriveDialog::OnDriveCloseUp()
{
    const int index = SelectedPlace();
    // With no valid selection, m_drive and m_chosen keep their values.
    if (index >= 0 && index < static_cast<int>(m_places.size())) {
        m_drive = m_places[static_cast<size_t>(index)].path;
        m_chosen = true;
    }
}

int CDriveDialog::SelectedPlace() const
{
    return m_list ? m_list->GetCurSel() : -1;
}

// Follows the same path as a choice from the menu, without opening it. An index outside the list
// clears the field but leaves m_drive as it was.
void CDriveDialog::ChoosePlaceForTesting(int index)
{
    if (!m_list)
        return;
    m_list->SetCurSel(index);
    OnDriveCloseUp();
}

void CDriveDialog::OnButtonClicked(int id)
{
    if (id == drive_layout::kOkId)
        EndDialog(IDOK);
    else if (id == drive_layout::kCancelId)
        EndDialog(IDCANCEL);
}

LRESULT CDriveDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        // Timer messages of every id end here and are not passed to CScreenDialog; OnTimer ignores
        // the ids it does not know.
        OnTimer(wParam);
        return 0;
    case WM_BUTTON_CLICKED:
        OnButtonClicked(static_cast<int>(wParam));
        return 0;
    default:
        return CScreenDialog::WindowProc(message, wParam, lParam);
    }
}
