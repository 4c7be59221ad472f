// On this system a "drive" is a place in the file system: a disc's mount point,
// another mounted volume or the installation folder, whose content may be a
// copy of the disc. The list is built when the dialog opens, so a disc mounted
// meanwhile shows up on the next try.
#include "app/DriveDialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStorageInfo>
#include <QWidget>
#include <algorithm>

#include "app/CardPaths.h"
#include "app/Messages.h"
#include "app/layouts/FrameworkArt.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/system/Paths.h"

namespace {

constexpr UINT_PTR kSelectTimer = 1;

std::vector<std::string>& ExtraPlaces()
{
    static std::vector<std::string> places;
    return places;
}

std::string WithSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

bool IsOptical(const QStorageInfo& volume)
{
    const QByteArray type = volume.fileSystemType().toLower();
    const QByteArray device = volume.device();
    return type == "iso9660" || type == "udf" || device.startsWith("/dev/sr") || device.startsWith("/dev/cdrom");
}

bool IsRemovableMount(const QString& root)
{
    return root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/"))
           || root.startsWith(QLatin1String("/mnt/"));
}

}  // namespace

void SetExtraDiscPlacesForTesting(std::vector<std::string> paths)
{
    ExtraPlaces() = std::move(paths);
}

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
    for (const DiscPlace& p : places) {
        if (std::none_of(unique.begin(), unique.end(), [&](const DiscPlace& u) { return u.path == p.path; }))
            unique.push_back(p);
    }
    return unique;
}

RootParts SplitRoot(const std::string& root, const std::vector<DiscPlace>& places)
{
    const std::string full = WithSlash(root);
    const DiscPlace* best = nullptr;
    for (const DiscPlace& place : places) {
        if (place.path == "/" || full.compare(0, place.path.size(), place.path) != 0)
            continue;
        if (!best || place.path.size() > best->path.size())
            best = &place;
    }
    if (!best)
        return RootParts { full, std::string() };
    return RootParts { best->path, full.substr(best->path.size()) };
}

CDriveDialog::CDriveDialog(CWnd* owner)
    : CScreenDialog(IDD_SCREEN_CAPTION, owner, DataPaths().GetMinimumPicturePath(drive_layout::kPicture),
                    drive_layout::kFace, false)
{
}

CDriveDialog::~CDriveDialog() = default;

void CDriveDialog::CreateControls()
{
    using namespace drive_layout;
    CDibImage picture;
    if (!LoadPicture(picture)) {
        // Without its picture the prompt would be black, and one of its buttons quits.
        picture.CopyFromQImage(framework_art::DrivePromptPicture());
        SetBackgroundFrom(picture);
    }
    m_ok.CreateFromStrip(this, kOkId, BTN_FLAG_STANDARD, kOkAt, picture.GetPackedDib(), kOkStrip, 0);
    m_cancel.CreateFromStrip(this, kCancelId, BTN_FLAG_STANDARD, kCancelAt, picture.GetPackedDib(), kCancelStrip, 2);

    m_places = ListDiscPlaces();
    m_list = new QComboBox(GetSafeWidget());
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPointSize(9);
    m_list->setFont(font);
    m_list->setObjectName(QStringLiteral("places"));
    for (const DiscPlace& place : m_places)
        m_list->addItem(QString::fromStdString(place.label));
    m_list->setCurrentIndex(-1);
    const int fieldHeight = 24 - 2 * GetSystemMetrics(SM_CYDLGFRAME);
    m_list->setGeometry(kListRect.left, kListRect.top, kListRect.right - kListRect.left,
                        fieldHeight + 2 * GetSystemMetrics(SM_CYDLGFRAME));
    m_list->setMaxVisibleItems(std::max(1, (kListRect.bottom - kListRect.top) / 18));
    m_list->view()->setMinimumWidth(m_list->view()->sizeHintForColumn(0) + 24);
    QObject::connect(m_list, &QComboBox::activated, m_list, [this](int) { OnDriveCloseUp(); });
    m_list->show();
    SetTimer(kSelectTimer, 100);
}

void CDriveDialog::OnTimer(UINT_PTR id)
{
    if (id != kSelectTimer)
        return;
    KillTimer(kSelectTimer);
    m_drive = SplitRoot(DataPaths().GetCdRootInUse(), m_places).place;
    int found = -1;
    for (size_t i = 0; i < m_places.size(); ++i) {
        if (m_places[i].path == m_drive)
            found = static_cast<int>(i);
    }
    if (m_list)
        m_list->setCurrentIndex(found);
}

void CDriveDialog::OnDriveCloseUp()
{
    const int index = SelectedPlace();
    if (index >= 0 && index < static_cast<int>(m_places.size()))
        m_drive = m_places[static_cast<size_t>(index)].path;
}

int CDriveDialog::SelectedPlace() const
{
    return m_list ? m_list->currentIndex() : -1;
}

void CDriveDialog::ChoosePlaceForTesting(int index)
{
    if (!m_list)
        return;
    m_list->setCurrentIndex(index);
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
        OnTimer(wParam);
        return 0;
    case WM_BUTTON_CLICKED:
        OnButtonClicked(static_cast<int>(wParam));
        return 0;
    default:
        return CScreenDialog::WindowProc(message, wParam, lParam);
    }
}
