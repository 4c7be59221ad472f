/*
 * Two modal screens fetch a picture over TWAIN: one scans a width and height typed in centimetres
 * or inches, the other asks the scanner only for a single picture and leaves size and resolution
 * alone. A click on the scan button opens the connection and its source, enables it and runs its
 * event loop. The picture is then taken out of the connection, the connection is closed, and the
 * owner gets the handle by message before the dialog ends with IDOK. Both share m_twain, which
 * CreateControls makes and whose failures arrive as thrown ints.
 */
#include "acquire/ScanDialogs.h"

#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "acquire/layouts/AcquireArt.h"
#include "app/CardApp.h"
#include "app/CardPaths.h"
#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/DCs.h"

namespace {

constexpr int kTextLimit = 15;  // what a 16-character read of an edit holds
constexpr float kCentimetresPerInch = 2.54f;

// CloseQuietly uses this too, so a connection that replaces a broken one starts with the same
// settings.
std::unique_ptr<CTwainConnection> NewConnection(CWnd* owner)
{
    auto twain = std::make_unique<CTwainConnection>(1, 0, "Scanwell 1.0", "J6 BRIGHTWORKS LTD.", "Scanwell", owner);
    twain->SetMessageLevel(0);
    return twain;
}

// "%5.2f" of any value, whatever its size.
std::string TwoDecimals(double value)
{
    // The largest double prints as 309 digits, a point and two decimals, 312 characters, so 512
    // hold any value with its sign and terminator.
    char text[512];
    std::snprintf(text, sizeof text, "%5.2f", value);
    return text;
}

// Text that doesn't start with a number gives 0; leading spaces, as TwoDecimals writes them for
// small values, are skipped.
double Number(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace

// ---- common ---------------------------------------------------------------

CScanScreen::CScanScreen(CWnd* owner, const char* picture, const RECT& face, const char* title)
    : CScreenDialog(IDD_SCREEN_CAPTION, owner, DataPaths().GetScreenPicturePath(picture), face, false)
{
    // The message is posted, so only the pointer travels: the title must stay valid until the
    // owner handles it, long after this constructor has returned.
    PostToOwner(WM_CHILD_NOTIFY, NOTIFY_STEP_TITLE, reinterpret_cast<LPARAM>(title));
}

CScanScreen::~CScanScreen() = default;

void CScanScreen::CreateConnection()
{
    m_twain = NewConnection(this);
}

// Lets no int escape, so callers can use it after a failure as well as after a success. Afterwards
// m_twain still holds a usable connection, either the closed one or a fresh one, and the user can
// try again.
void CScanScreen::CloseQuietly()
{
    if (!m_twain)
        return;
    try {
        m_twain->CloseAll();
    } catch (int) {
        // Its destructor drops whatever is still open without throwing.
        m_twain = NewConnection(this);
    }
}

void CScanScreen::ChooseScanner()
{
    if (!m_twain)
        return;
    SetButtonsTakeInput(false);
    try {
        m_twain->SelectSource(nullptr);
    } catch (int) {
        // Only a failed choice closes the connection here; after a successful one it is left as
        // SelectSource leaves it.
        CloseQuietly();
    }
    SetButtonsTakeInput(true);
}

// Passes ownership of the handle on. SendMessage returns only after the owner has dealt with it,
// so nothing here may touch the handle afterwards; without an owner nobody would free it, so that
// is done here. A null handle sends nothing.
void CScanScreen::HandOver(WPARAM code, HGLOBAL picture)
{
    if (!picture)
        return;
    if (m_owner)
        m_owner->SendMessage(WM_CHILD_NOTIFY, code, reinterpret_cast<LPARAM>(picture));
    else
        GlobalFree(picture);
}

// ---- scan by size ---------------------------------------------------------

CScanSizeDialog::CScanSizeDialog(CWnd* owner)
    : CScanScreen(owner, scan_size_layout::kPicture, scan_size_layout::kFace, acquire_layout::kScanSizeTitle)
{
}

CScanSizeDialog::~CScanSizeDialog()
{
    m_inchLabel.Free();
    m_centimetreLabel.Free();
}

void CScanSizeDialog::CreateControls()
{
    using namespace scan_size_layout;
    CDibImage picture;
    LoadPictureOrStandIn(picture, &acquire_art::ScanSizePicture);
    const PackedDib* dib = picture.GetPackedDib();
    for (size_t i = 0; i < kButtons.size(); ++i)
        m_buttons[i].CreateFromStrip(this, kButtons[i].id, BTN_FLAG_STANDARD, kButtons[i].at, dib, kButtons[i].strip, 0);
    // Both unit labels are cut out now because the picture is local and gone when this method
    // ends; OnPaint later picks one of the two.
    for (auto [label, rect] : { std::pair { &m_inchLabel, kInchLabel }, std::pair { &m_centimetreLabel, kCentimetreLabel } }) {
        label->Allocate(rect.right - rect.left, rect.bottom - rect.top, 24);
        label->CopyFromRect(dib, rect);
    }

    QWidget* client = GetSafeWidget();
    const CCardSettings& settings = theApp().settings;
    struct Edit {
        QPointer<QLineEdit>* edit;
        CLengthField* length;
        RECT rect;
        int id;
        const char* text;
    };
    for (const Edit& e : { Edit { &m_widthEdit, &m_width, kWidthEdit, kWidthEditId, settings.GetScanWidth() },
                           Edit { &m_heightEdit, &m_height, kHeightEdit, kHeightEditId, settings.GetScanHeight() } }) {
        // The client widget is the parent and deletes the edit. The members are QPointers, which
        // turn null when that happens, hence the null checks in the methods that use them.
        auto* edit = new QLineEdit(client);
        edit->setObjectName(e.id == kWidthEditId ? QStringLiteral("width") : QStringLiteral("height"));
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setGeometry(e.rect.left, e.rect.top, e.rect.right - e.rect.left, e.rect.bottom - e.rect.top);
        // The saved sizes are in centimetres, so the text and the length behind it start out as
        // the same number.
        e.length->Show(edit, QString::fromLatin1(e.text), Number(e.text));
        edit->show();
        *e.edit = edit;
    }
    CreateConnection();
    // Must agree with the centimetre values just shown; with 1 here they would be read as inches.
    m_inch = 0;
}

void CScanSizeDialog::SetButtonsTakeInput(bool take)
{
    for (CPictureButton& b : m_buttons)
        take ? b.AcceptInput() : b.IgnoreInput();
    for (QLineEdit* edit : { m_widthEdit.data(), m_heightEdit.data() }) {
        if (edit)
            edit->setEnabled(take);
    }
}

void CScanSizeDialog::OnPaint()
{
    CPaintDC dc(this);
    DrawBackground(&dc);
    const CDibImage& label = m_inch ? m_inchLabel : m_centimetreLabel;
    for (const POINT& at : scan_size_layout::kLabelAt)
        label.DrawAt(&dc, at);
}

// Centimetres in one unit of the text shown: with inches on, a 4 in the edit stands for 10.16 cm.
double CScanSizeDialog::PerUnit() const
{
    return m_inch ? kCentimetresPerInch : 1.0;
}

double CScanSizeDialog::Centimetres(const CLengthField& length, const QLineEdit* edit) const
{
    return length.Value(edit, PerUnit(), kTextLimit);
}

std::string CScanSizeDialog::EditText(const QLineEdit* edit) const
{
    return edit ? edit->text().left(kTextLimit).toLatin1().toStdString() : std::string();
}

void CScanSizeDialog::SwitchUnits()
{
    // The centimetres behind each field stay; only the text shows them in the other unit.
    const double width = Centimetres(m_width, m_widthEdit), height = Centimetres(m_height, m_heightEdit);
    // Both lengths have to be read before this flip, because PerUnit depends on m_inch:
    // afterwards, text typed in centimetres would be taken for inches.
    m_inch = m_inch ? 0 : 1;
    m_width.ShowIn(m_widthEdit, width, PerUnit());
    m_height.ShowIn(m_heightEdit, height, PerUnit());
    // The unit labels are painted by OnPaint, not by a control, so they change only with a
    // repaint.
    Invalidate();
}

void CScanSizeDialog::SwapSizes()
{
    if (!m_widthEdit || !m_heightEdit)
        return;
    // Both texts and both lengths are read before either field is written, since the first Show
    // overwrites what the second needs. Handing over the text along with the length keeps the
    // wording as typed.
    const QString widthText = m_widthEdit->text(), heightText = m_heightEdit->text();
    const double width = Centimetres(m_width, m_widthEdit), height = Centimetres(m_height, m_heightEdit);
    m_width.Show(m_widthEdit, heightText, height);
    m_height.Show(m_heightEdit, widthText, width);
}

void CScanSizeDialog::StartScan()
{
    const double widthCm = Centimetres(m_width, m_widthEdit), heightCm = Centimetres(m_height, m_heightEdit);
    // The limits apply to the number in the unit shown, so the two ranges differ slightly: 12
    // inches are 30.48 cm, while the centimetre limit is 30.
    const double w = m_width.ShownValue(m_widthEdit, PerUnit(), kTextLimit);
    const double h = m_height.ShownValue(m_heightEdit, PerUnit(), kTextLimit);
    const double lo = m_inch ? 2.0 : 5.0, hi = m_inch ? 12.0 : 30.0;
    // Written as a negated "inside the range" so that a value that is not a number, which fails
    // every comparison, is refused too. The dialog stays open for a correction.
    if (!(w >= lo && w <= hi && h >= lo && h <= hi)) {
        ShowError(this, 5);
        return;
    }
    if (!Scan(static_cast<float>(w), static_cast<float>(h), m_inch != 0)) {
        ShowError(this, 17);
        EndDialog(IDCANCEL);
        return;
    }
    // Settings are always stored in centimetres: 4 inches are saved as "10.16", whereas a size
    // typed in centimetres is saved as its own text, cut to 15 characters. They are written only
    // after a successful scan, so a failed one keeps the earlier sizes.
    const std::string width = m_inch ? TwoDecimals(widthCm) : EditText(m_widthEdit);
    const std::string height = m_inch ? TwoDecimals(heightCm) : EditText(m_heightEdit);
    CCardSettings& settings = theApp().settings;
    settings.SetScanWidth(width.c_str());
    settings.SetScanHeight(height.c_str());
    // Mouse messages left over from the scan are dropped before the dialog closes, so that they
    // don't act on the window behind it.
    CCardApp::FlushMouseMessages();
    SetCursorShape(CursorShape::Arrow);
    EndDialog(IDOK);
}

// Finds the scale in percent at which the area, scanned at 72 dots per inch, fits into 640 x 480
// pixels, held between 50 and 200. For 4 x 6 inches the sides allow 222 and 111 percent; the
// smaller wins, and a source working with factors gets 1.11. For 2 x 2 inches the result of 333 is
// cut to 200. A range of 0 to 0 counts as percent.
float CScanSizeDialog::ScaleFor(float widthInches, float heightInches, float rangeMin, float rangeMax)
{
    float s = std::min(64000.0f / (widthInches * 72.0f), 48000.0f / (heightInches * 72.0f));
    s = std::clamp(s, 50.0f, 200.0f);
    // Scaling is a factor (1.0 is full size); a source whose range reaches
    // only to 10 or less works that way too, not only the one from 0.5 to 2.0.
    const bool factor = (rangeMin == 0.5f && rangeMax == 2.0f) || (rangeMax > 0.0f && rangeMax <= 10.0f);
    return factor ? s * 0.01f : s;
}

bool CScanSizeDialog::Scan(float width, float height, bool inch)
{
    SetCursorShape(CursorShape::Wait);
    // From here on both sizes are in inches, which the image layout and ScaleFor work with.
    if (!inch) {
        width /= kCentimetresPerInch;
        height /= kCentimetresPerInch;
    }
    // Buttons and edits stay off until the connection is closed again, so a click during the event
    // loop can't start a second scan or end the dialog while m_twain is in use.
    SetButtonsTakeInput(false);
    bool scanned = false;
    try {
        CTwainConnection& t = *m_twain;
        t.Open();
        t.OpenSource();
        // TWAIN accepts the layout and the capabilities only while the source is open and not yet
        // enabled, so all of them have to be set between OpenSource and EnableSource.
        t.SetImageLayout(0, 0, width, height);
        TW_UINT32 lo = 0, hi = 0;
        t.GetCapabilityRange(ICAP_XSCALING, &lo, &hi);
        const float s = ScaleFor(width, height, CTwainConnection::FromFix32(lo), CTwainConnection::FromFix32(hi));
        const TW_UINT32 scale = CTwainConnection::Fix32ToItem(CTwainConnection::ToFix32(s));
        t.SetCapability(ICAP_XSCALING, TWTY_FIX32, scale);
        t.SetCapability(ICAP_YSCALING, TWTY_FIX32, scale);
        // Has to match the 72 in ScaleFor, or the scale no longer leads to the intended pixel
        // size.
        const TW_UINT32 dpi = CTwainConnection::Fix32ToItem(CTwainConnection::ToFix32(72.0f));
        t.SetCapability(ICAP_XRESOLUTION, TWTY_FIX32, dpi);
        t.SetCapability(ICAP_YRESOLUTION, TWTY_FIX32, dpi);
        t.SetTransferCount(1);
        t.EnableSource(0, 1);
        SetCursorShape(CursorShape::Wait);
        if (t.RunEventLoop()) {
            t.EndTransfer();
            scanned = true;
        }
    } catch (int) {
        scanned = false;
    }
    // The picture is the program's as soon as it came; it is freed when the scan failed after all.
    HGLOBAL picture = m_twain->TakeNativeImage();
    CloseQuietly();
    SetButtonsTakeInput(true);
    if (!scanned || !picture) {
        if (picture)
            GlobalFree(picture);
        return false;
    }
    HandOver(NOTIFY_SIZED_SCAN, picture);
    return true;
}

// Tests whether the TWAIN source manager can be opened, without opening a source, and closes it
// again either way. It uses m_twain unchecked, so CreateControls must have run.
bool CScanSizeDialog::CheckManager()
{
    SetCursorShape(CursorShape::Wait);
    bool ok = true;
    try {
        m_twain->Open();
    } catch (int) {
        ok = false;
    }
    SetCursorShape(CursorShape::Arrow);
    CloseQuietly();
    return ok;
}

void CScanSizeDialog::OnButtonClicked(int id)
{
    using namespace scan_size_layout;
    switch (id) {
    case kChooseId: ChooseScanner(); break;
    case kUnitsId: SwitchUnits(); break;
    case kSwapId: SwapSizes(); break;
    case kScanId: StartScan(); break;
    case kCancelId: EndDialog(IDCANCEL); break;
    default: break;
    }
}

LRESULT CScanSizeDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_BUTTON_PRESSED: return 0;
    case WM_BUTTON_CLICKED: OnButtonClicked(static_cast<int>(wParam)); return 0;
    default: return CScanScreen::WindowProc(message, wParam, lParam);
    }
}

// ---- scan with the scanner's window ---------------------------------------

CScanDriverDialog::CScanDriverDialog(CWnd* owner)
    : CScanScreen(owner, scan_driver_layout::kPicture, scan_driver_layout::kFace, acquire_layout::kScanDriverTitle)
{
}

CScanDriverDialog::~CScanDriverDialog() = default;

void CScanDriverDialog::CreateControls()
{
    using namespace scan_driver_layout;
    CDibImage picture;
    LoadPictureOrStandIn(picture, &acquire_art::ScanDriverPicture);
    for (size_t i = 0; i < kButtons.size(); ++i)
        m_buttons[i].CreateFromStrip(this, kButtons[i].id, BTN_FLAG_STANDARD, kButtons[i].at, picture.GetPackedDib(),
                                     kButtons[i].strip, 0);
    CreateConnection();
}

void CScanDriverDialog::SetButtonsTakeInput(bool take)
{
    for (CPictureButton& b : m_buttons)
        take ? b.AcceptInput() : b.IgnoreInput();
}

// Returns 0 when the picture went to the owner, -1 when the connection threw, and -2 when the
// event loop ended without a transfer or no picture came. An error thrown by EndTransfer also
// gives -1, and a picture that had already arrived is then freed.
int CScanDriverDialog::Acquire()
{
    SetCursorShape(CursorShape::Wait);
    SetButtonsTakeInput(false);
    int result = 0;
    try {
        CTwainConnection& t = *m_twain;
        t.Open();
        t.OpenSource();
        t.SetTransferCount(1);
        t.EnableSource(1, 1);
        SetCursorShape(CursorShape::Wait);
        if (!t.RunEventLoop())
            result = -2;
        else
            t.EndTransfer();
    } catch (int) {
        result = -1;
    }
    HGLOBAL picture = m_twain->TakeNativeImage();
    CloseQuietly();
    SetButtonsTakeInput(true);
    if (result != 0 || !picture) {
        if (picture)
            GlobalFree(picture);
        return result != 0 ? result : -2;
    }
    HandOver(NOTIFY_DRIVER_SCAN, picture);
    return 0;
}

void CScanDriverDialog::OnButtonClicked(int id)
{
    using namespace scan_driver_layout;
    switch (id) {
    case kChooseId: ChooseScanner(); break;
    case kScanId: {
        const int result = Acquire();
        // Only a thrown failure gets a message; -2, such as a scan that brought no picture, closes
        // the screen silently. Both end it with IDCANCEL.
        if (result == -1)
            ShowError(this, 7);
        if (result != 0) {
            EndDialog(IDCANCEL);
            break;
        }
        SetCursorShape(CursorShape::Arrow);
        CCardApp::FlushMouseMessages();
        EndDialog(IDOK);
        break;
    }
    case kCancelId: EndDialog(IDCANCEL); break;
    default: break;
    }
}

LRESULT CScanDriverDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Swallowed, because the buttons act on the click and not on the press. Painting is left to
    // the base class, as this screen has no labels of its own to draw.
    case WM_BUTTON_PRESSED: return 0;
    case WM_BUTTON_CLICKED: OnButtonClicked(static_cast<int>(wParam)); return 0;
    default: return CScanScreen::WindowProc(message, wParam, lParam);
    }
}

// When this returns IDOK the owner has already received the picture, since HandOver sends it
// before EndDialog is called.
int RunScanSizeDialog(CWnd* owner)
{
    CScanSizeDialog dialog(owner);
    return dialog.DoModal();
}

int RunScanDriverDialog(CWnd* owner)
{
    CScanDriverDialog dialog(owner);
    return dialog.DoModal();
}
