// The colour mode is what the three mode buttons show. It is remembered per
// slot in the settings, but the settings forget it when a card is loaded or a
// photo restored while the card's effect settings keep effects 10 and 11; so
// the dialog takes the remembered mode only when the working settings agree
// with it, and otherwise reads the mode off the settings, both on opening and
// after undo (an undo point may hold another mode than the one before it).
#include "screens/step2/PhotoEffectsDialog.h"

#include <QWidget>

#include "app/CardApp.h"
#include "app/CardPaths.h"
#include "app/Messages.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/DCs.h"
#include "screens/parts/ScreenParts.h"

namespace {

using namespace photo_effects_layout;

constexpr int kSepia = 10;  // colour mode 2
constexpr int kGrey = 11;   // colour mode 1

using Renderer = PackedDib* (CPhotoEffectTool::*)() const;
using Choice = void (CPhotoEffectTool::*)();

// In the order of kSamples.
constexpr std::array<Renderer, kSamples.size()> kRenderers { {
    &CPhotoEffectTool::RenderEffect9Sample360, &CPhotoEffectTool::RenderEffect9Sample0,
    &CPhotoEffectTool::RenderEffect9Sample32, &CPhotoEffectTool::RenderEffect9Sample256,
    &CPhotoEffectTool::RenderEffect9Sample128, &CPhotoEffectTool::RenderEffect9Sample64,
    &CPhotoEffectTool::RenderEffect12Sample, &CPhotoEffectTool::RenderEffect4LowSample,
    &CPhotoEffectTool::RenderEffect4HighSample, &CPhotoEffectTool::RenderModeNoneSample,
    &CPhotoEffectTool::RenderModeEffect11Sample, &CPhotoEffectTool::RenderModeEffect10Sample,
} };

// Ties a button's id to the tool method that a click on it runs.
struct IdChoice {
    int id;
    Choice choice;
};

// Searched by id, so the order of the rows is free, unlike that of `kRenderers`, which is matched
// to the samples by position.
constexpr std::array<IdChoice, 11> kChoices { {
    { 1286, &CPhotoEffectTool::AdjustEffect6 },
    { 1287, &CPhotoEffectTool::AdjustEffect9Value192 },
    { 1288, &CPhotoEffectTool::AdjustEffect9Value0 },
    { 1289, &CPhotoEffectTool::AdjustEffect1 },
    { 1290, &CPhotoEffectTool::AdjustEffect2 },
    { 1291, &CPhotoEffectTool::PickEffect9Value360 },
    { 1292, &CPhotoEffectTool::PickEffect9Value0 },
    { 1293, &CPhotoEffectTool::PickEffect9Value32 },
    { 1294, &CPhotoEffectTool::PickEffect9Value256 },
    { 1295, &CPhotoEffectTool::PickEffect9Value128 },
    { 1296, &CPhotoEffectTool::PickEffect9Value64 },
} };

constexpr std::array<IdChoice, 3> kTones { {
    { 1297, &CPhotoEffectTool::PickEffect12 },
    { 1298, &CPhotoEffectTool::PickEffect4Low },
    { 1299, &CPhotoEffectTool::PickEffect4High },
} };

// An id that is not in the table changes nothing.
void Run(CPhotoEffectTool& tool, std::span<const IdChoice> choices, int id)
{
    for (const IdChoice& c : choices) {
        if (c.id == id) {
            (tool.*c.choice)();
            return;
        }
    }
}

// A value other than 1 or 2 falls back to the button for no mode, so the result is one of the
// three mode buttons.
int ModeButtonId(int mode)
{
    return mode == 1 ? kModeEffect11Id : mode == 2 ? kModeEffect10Id : kModeNoneId;
}

// The mode the working settings show, `preferred` when they agree with it.
int ModeOfSettings(const EffectSetting* working, int preferred)
{
    // Without working settings both effects count as off. When both are on, `preferred` decides
    // between 1 and 2, and with `preferred` 0 grey wins. If 2 was remembered but only grey is on,
    // the result is 1.
    const bool grey = working && working[kGrey].enabled != 0;
    const bool sepia = working && working[kSepia].enabled != 0;
    if ((preferred == 1 && grey) || (preferred == 2 && sepia) || (preferred == 0 && !grey && !sepia))
        return preferred;
    return grey ? 1 : sepia ? 2 : 0;
}

}  // namespace

// ---- CEffectPreviewButton ----

CEffectPreviewButton::~CEffectPreviewButton() = default;

bool CEffectPreviewButton::Create(CWnd* owner, int id, int mode, const RECT& rect, const CDibImage& strip,
                                  const RECT& stripRect, int value, PackedDib* sample, POINT sampleAt)
{
    // These are set before anything is cut or drawn: CutFaces needs the mode to know how many
    // faces the strip holds, and painting needs the place of the sample.
    m_owner = owner;
    m_mode = mode;
    m_sampleAt = sampleAt;
    TakeLibraryPicture(m_sample, sample);
    if (!CreateHotArea(owner, id, 0, rect, value))
        return false;
    // The hot area is made to let its owner show through; this one draws itself.
    QWidget* widget = GetSafeWidget();
    widget->setAttribute(Qt::WA_OpaquePaintEvent, true);
    BackingStore() = QImage(widget->size(), QImage::Format_RGB32);
    CutFaces(strip, stripRect);
    // The first drawing has to wait for CutFaces, because Paint draws from the faces cut there.
    RedrawNow();
    return true;
}

// A button with two states has its normal face in the left half of the strip and the latched one
// in the right half. A strip rectangle 120 wide gives two faces of 60, the second starting 60
// further right; in kModeSingle the one face takes the whole width.
void CEffectPreviewButton::CutFaces(const CDibImage& strip, const RECT& stripRect)
{
    const int faces = m_mode == kModeSingle ? 1 : 2;
    const int width = (stripRect.right - stripRect.left) / faces;
    const int height = stripRect.bottom - stripRect.top;
    m_normalFace.Allocate(width, height, 24);
    m_normalFace.CopyFromRect(strip.GetPackedDib(), MakeRect(stripRect.left, stripRect.top, width, height));
    if (faces == 2) {
        m_latchedFace.Allocate(width, height, 24);
        m_latchedFace.CopyFromRect(strip.GetPackedDib(), MakeRect(stripRect.left + width, stripRect.top, width, height));
    }
}

// A kModeSingle button has no latched face, so it keeps its normal look even while latched. The
// sample goes on top of the face and is left out when there is none.
void CEffectPreviewButton::Paint(CDC* dc)
{
    const bool latchedFace = m_mode != kModeSingle && m_latched;
    (latchedFace ? m_latchedFace : m_normalFace).Draw(dc, 0, 0);
    if (!m_sample.IsEmpty())
        m_sample.DrawAt(dc, m_sampleAt);
}

// Draws at once instead of waiting for a paint message. Without a window it does nothing, so a
// latch may be set before the button is created.
void CEffectPreviewButton::RedrawNow()
{
    if (!IsWindow())
        return;
    CClientDC dc(this);
    Paint(&dc);
}

// Latching from code does not notify the owner, so the dialog can set its buttons without starting
// a chain of clicks. It also makes the button deaf to clicks until Unlatch.
void CEffectPreviewButton::Latch()
{
    if (m_latched)
        return;
    m_latched = true;
    RedrawNow();
}

void CEffectPreviewButton::Unlatch()
{
    if (!m_latched)
        return;
    m_latched = false;
    RedrawNow();
}

void CEffectPreviewButton::SetSample(PackedDib* sample)
{
    TakeLibraryPicture(m_sample, sample);
    RedrawNow();
}

// A latched button ignores the click, so choosing the mode already in force does not reach the
// tool again. A kModeSelfLatch button latches before the owner is told, so the owner's handler
// finds it latched and has only the others to release.
void CEffectPreviewButton::OnLButtonUp()
{
    if (m_latched)
        return;
    if (m_mode == kModeSelfLatch)
        m_latched = true;
    NotifyOwner(WM_BUTTON_CLICKED);
    RedrawNow();
}

LRESULT CEffectPreviewButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        CPaintDC dc(this);
        Paint(&dc);
        return 0;
    }
    case WM_LBUTTONUP:
        OnLButtonUp();
        return 0;
    // The button acts on release alone; these messages are swallowed so that the base class does
    // not handle them.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
        return 0;
    default:
        return CPictureButton::WindowProc(message, wParam, lParam);
    }
}

// ---- CEffectDialog ----

CEffectDialog::CEffectDialog(CWnd* owner, CCardDocument* document, int slot)
    : CScreenDialog(IDD_SCREEN_CAPTION, owner, DataPaths().GetScreenPicturePath(kPicture), kFace, false)
    , m_document(document)
    , m_slot(slot)
{
}

CEffectDialog::~CEffectDialog() = default;

CPictureButton* CEffectDialog::GetButton(int id)
{
    return FindButton(m_buttons, id);
}

// `kSamples` and `m_samples` run in parallel, so the index found in one is used in the other. An
// unknown id gives null, and the mode and tint code uses the result without a test, so the ids it
// passes must stay in `kSamples`.
CEffectPreviewButton* CEffectDialog::GetSampleButton(int id)
{
    for (size_t i = 0; i < kSamples.size(); ++i) {
        if (kSamples[i].id == id)
            return &m_samples[i];
    }
    return nullptr;
}

void CEffectDialog::CreateControls()
{
    CDibImage picture;
    LoadPicture(picture);
    for (size_t i = 0; i < kButtons.size(); ++i) {
        const ValuedButton& b = kButtons[i];
        m_buttons[i].CreateFromStrip(this, b.id, BTN_FLAG_STANDARD, b.at, picture.GetPackedDib(), b.strip, b.value);
    }
    // The tool has to be set up before the first render: the preview and the samples below are all
    // made by it.
    m_tool.Setup(m_slot, m_document);
    TakeLibraryPicture(m_preview, m_tool.RenderPreview());
    for (size_t i = 0; i < kSamples.size(); ++i) {
        const SampleButton& s = kSamples[i];
        m_samples[i].Create(this, s.id, s.mode, s.rect, picture, s.strip, s.value, (m_tool.*kRenderers[i])(),
                            s.sampleAt);
    }
    const CCardSettings& settings = theApp().settings;
    // Slot 4 has its own remembered mode, and any other slot reads that of slot 1. StoreMode is
    // stricter and writes only for slots 1 and 4.
    const int remembered = m_slot == 4 ? settings.GetPhotoColorSetting4() : settings.GetPhotoColorSetting1();
    // Both start equal, so an undo before any mode was chosen has the opening mode as its
    // preferred one.
    m_mode = m_previousMode = ModeOfSettings(m_tool.GetWorking(), remembered);
    LatchModeButton();
    ShowModeLatches();
}

// Opening and undo change the mode without a click, so no button has latched itself and it is done
// here.
void CEffectDialog::LatchModeButton()
{
    GetSampleButton(ModeButtonId(m_mode))->Latch();
}

// Releases the mode buttons that are not in force but does not latch the one that is. The tint
// buttons follow the mode: in modes 1 and 2 they are latched and so refuse clicks, and in mode 0
// they are released. Going from 0 to 1, for example, releases the other two mode buttons and
// latches the tints.
void CEffectDialog::ShowModeLatches()
{
    auto tints = [this](bool latched) {
        for (int i = 0; i < kTintCount; ++i) {
            CEffectPreviewButton* b = GetSampleButton(kFirstTintId + i);
            latched ? b->Latch() : b->Unlatch();
        }
    };
    if (m_mode != 0)
        GetSampleButton(kModeNoneId)->Unlatch();
    else
        tints(false);
    if (m_mode == 2)
        tints(true);
    else
        GetSampleButton(kModeEffect10Id)->Unlatch();
    if (m_mode == 1)
        tints(true);
    else
        GetSampleButton(kModeEffect11Id)->Unlatch();
}

// Runs after the tool's own undo, since it reads the settings that are now working. The two modes
// change places: after going from 0 to 1, an undo that turns both effects off gives mode 0 and
// leaves 1 as the previous one.
void CEffectDialog::UndoMode()
{
    const int mode = ModeOfSettings(m_tool.GetWorking(), m_previousMode);
    m_previousMode = m_mode;
    m_mode = mode;
    LatchModeButton();
    ShowModeLatches();
}

// Reset sets mode 0 outright instead of reading it off the settings. The mode before it is kept,
// so an undo of the reset can prefer it.
void CEffectDialog::ClearMode()
{
    m_previousMode = m_mode;
    m_mode = 0;
    GetSampleButton(kModeNoneId)->Latch();
    GetSampleButton(kModeEffect11Id)->Unlatch();
    GetSampleButton(kModeEffect10Id)->Unlatch();
    for (int i = 0; i < kTintCount; ++i)
        GetSampleButton(kFirstTintId + i)->Unlatch();
}

// For slots other than 1 and 4 nothing is remembered.
void CEffectDialog::StoreMode()
{
    CCardSettings& settings = theApp().settings;
    if (m_slot == 1)
        settings.SetPhotoColorSetting1(m_mode);
    else if (m_slot == 4)
        settings.SetPhotoColorSetting4(m_mode);
}

void CEffectDialog::OnModeButton(int id)
{
    // Taken before the change, for UndoMode. The mode numbers run crosswise to the effects: effect
    // 10 is mode 2 and effect 11 is mode 1.
    m_previousMode = m_mode;
    if (id == kModeNoneId) {
        m_mode = 0;
        m_tool.SetModeNone();
    } else if (id == kModeEffect10Id) {
        m_mode = 2;
        m_tool.SetModeEffect10();
    } else if (id == kModeEffect11Id) {
        m_mode = 1;
        m_tool.SetModeEffect11();
    }
    ShowModeLatches();
}

// Undo and reset change the tool first and the mode buttons second. OK stores the mode and applies
// the working settings before closing; Cancel does neither. Both set `m_closing`, which tells
// OnButtonClicked to skip the redrawing.
void CEffectDialog::OnPlainButton(int id)
{
    switch (id) {
    case kUndoId:
        m_tool.Undo();
        UndoMode();
        break;
    case kResetId:
        m_tool.Reset();
        ClearMode();
        break;
    case kOkId:
        StoreMode();
        m_tool.Apply();
        m_closing = true;
        EndDialog(IDOK);
        break;
    case kCancelId:
        m_closing = true;
        EndDialog(IDCANCEL);
        break;
    default:
        break;
    }
}

// The button's value names its group and the id picks the action within it. The samples and the
// preview are rendered from the tool, so after any click that leaves the dialog open all of them
// are made anew, even when the id matched nothing.
void CEffectDialog::OnButtonClicked(int id, int value)
{
    switch (value) {
    case kValueAdjust:
    case kValueTint:
        Run(m_tool, kChoices, id);
        break;
    case kValueMode:
        OnModeButton(id);
        break;
    case kValueTone:
        Run(m_tool, kTones, id);
        break;
    case kValuePlain:
        OnPlainButton(id);
        break;
    default:
        break;
    }
    // A closing dialog shows nothing more: thirteen renders would only delay it.
    if (m_closing)
        return;
    RefreshSamples();
    RefreshPreview();
}

void CEffectDialog::RefreshSamples()
{
    // Each new sample replaces the old one and is drawn at once.
    for (size_t i = 0; i < kSamples.size(); ++i)
        m_samples[i].SetSample((m_tool.*kRenderers[i])());
}

// The new preview is drawn straight over the old one without repainting the background.
void CEffectDialog::RefreshPreview()
{
    TakeLibraryPicture(m_preview, m_tool.RenderPreview());
    CClientDC dc(this);
    DrawPreview(&dc);
}

void CEffectDialog::DrawPreview(CDC* dc)
{
    if (!m_preview.IsEmpty())
        m_preview.DrawAt(dc, kPreviewAt);
}

LRESULT CEffectDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        CPaintDC dc(this);
        // The background would cover the preview, so it is painted first.
        DrawBackground(&dc);
        DrawPreview(&dc);
        return 0;
    }
    case WM_BUTTON_PRESSED:
        return 0;
    case WM_BUTTON_CLICKED:
        OnButtonClicked(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    default:
        return CScreenDialog::WindowProc(message, wParam, lParam);
    }
}
