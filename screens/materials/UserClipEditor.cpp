/*
 * Edits one stored clip by turning button and slider messages into calls on the canvas, which does
 * the picture work and the saving. The window procedure sorts the messages: latches choose the
 * tool, clicks run one-off actions and slider moves set the tolerance. The tool number, the
 * checked radio and the canvas's active tool describe the same choice, so they have to change
 * together.
 */
#include "screens/materials/UserClipEditor.h"

#include "app/CardPaths.h"
#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "platform/dialogs/MessageBox.h"
#include "screens/materials/UserClipEditorLayout.h"

namespace {

using namespace clip_editor_layout;

// "The operation failed.": the clip file could not be written.
constexpr int kSaveFailedError = 18;

}  // namespace

// A null name becomes an empty one, and a longer name keeps its first 259 bytes: of 300, the last
// 41 are dropped.
CClipEditDialog::CClipEditDialog(CWnd* owner, const char* clipName)
    : CScreenDialog(IDD_SCREEN_CAPTION, owner, DataPaths().GetScreenPicturePath(kPicture), kFace, false)
    , m_clipName(std::string(clipName ? clipName : "").substr(0, 259))
{
}

CClipEditDialog::~CClipEditDialog() = default;

void CClipEditDialog::CreateControls()
{
    CDibImage picture;
    LoadPicture(picture);
    const PackedDib* dib = picture.GetPackedDib();
    m_buttons.Create(this, kButtons, dib, 0);
    m_slider.Create(this, dib, kSliderAt, kSliderTrack, kSliderThumb, kToleranceSlider, 0);
    // An unreadable clip still opens, as a bare checkerboard; saving it then fails and says so.
    m_canvas.Create(this, kCanvasAt.x, kCanvasAt.y, DataPaths().GetUserClipFile(m_clipName).c_str());
    m_tool = 0;
    // FindButton gives null until the group has been created, so this has to follow
    // m_buttons.Create. The tool number, radio, canvas tool and tolerance are each set here so
    // that they agree before the first input.
    FindButton(kFillToolId)->Check();
    m_canvas.UseFillTool();
    m_canvas.SetTolerance(0);
}

// The latched radio is checked already, so only the other one is cleared. A further tool would
// need its radio cleared in both branches.
void CClipEditDialog::OnButtonLatched(int id)
{
    if (id == kFillToolId) {
        FindButton(kReplaceToolId)->Uncheck();
        m_tool = 0;
        m_canvas.UseFillTool();
    } else if (id == kReplaceToolId) {
        FindButton(kFillToolId)->Uncheck();
        m_tool = 1;
        m_canvas.UseReplaceColourTool();
    }
}

void CClipEditDialog::OnButtonClicked(int id)
{
    switch (id) {
    case kUndoId: m_canvas.Undo(); break;
    case kOpaqueId: m_canvas.MakeOpaque(); break;
    case kInvertId: m_canvas.InvertTransparency(); break;
    case kSaveId:
        if (!m_canvas.Save())
            ShowError(this, kSaveFailedError);
        break;
    case kCloseId: EndDialog(IDOK); break;
    default: break;
    }
}

// The slider number is compared first, so a value from another slider would not alter the
// tolerance.
void CClipEditDialog::OnSliderChanged(int slider, int value)
{
    if (slider == kToleranceSlider)
        m_canvas.SetTolerance(value);
}

LRESULT CClipEditDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_BUTTON_PRESSED: return 0;
    case WM_BUTTON_CLICKED: OnButtonClicked(static_cast<int>(wParam)); return 0;
    case WM_BUTTON_LATCHED: OnButtonLatched(static_cast<int>(wParam)); return 0;
    case WM_SLIDER_CHANGED: OnSliderChanged(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    default: return CScreenDialog::WindowProc(message, wParam, lParam);
    }
}
