// The sheet job runs inside the wait dialog, which shows its progress; what
// it returns decides the box the user sees afterwards, because a sheet that
// did not print must not look like one that did.
#include "print/PrintPanel.h"

#include "app/CardApp.h"
#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "app/WaitDialog.h"
#include "document/CardDocument.h"
#include "document/Catalogue.h"
#include "imaging/printer/GvPrinter.h"
#include "platform/window/DCs.h"
#include "print/PrintLayoutDialog.h"
#include "print/PrintWizardParts.h"
#include "print/PrintWizardScreen.h"

using namespace print_wizard_layout;

namespace {

using namespace print_wizard;

// ShowMessage's answer to the print question that stops the job; any other answer prints.
constexpr int kAnswerCancel = 1;

}  // namespace

CPrintPanel::~CPrintPanel() = default;

// The picture is a local, so m_source lends it to CreateControls only while the window is being
// created and is cleared before the picture goes.
bool CPrintPanel::Create(CPrintWizardScreen* screen, CSavedCardCatalog* catalog)
{
    m_screen = screen;
    m_catalog = catalog;
    // The wizard builds a new panel at each tab switch, so crop marks start off again every time
    // the print tab is opened.
    m_cropMarks = 0;
    CDibImage picture;
    LoadScreenPicture(picture, kPrintPicture);
    m_source = &picture;
    const bool created = CreateFromDibRect(screen, picture.GetPackedDib(), kPanelAt, kPanelFace);
    m_source = nullptr;
    return created;
}

void CPrintPanel::CreateControls()
{
    // Without the picture there is nothing to cut the buttons and labels from.
    if (!m_source)
        return;
    print_wizard::CreateButtons(this, kPrintButtons, m_buttons, *m_source);
    print_wizard::CutPicture(m_paperLabel, *m_source, kPaperLabel);
    print_wizard::CutPicture(m_marksOn, *m_source, kMarksOnPicture);
    print_wizard::CutPicture(m_marksOff, *m_source, kMarksOffPicture);
}

CPictureButton* CPrintPanel::GetButton(int id)
{
    return print_wizard::FindButton(m_buttons, id);
}

// A position outside the array gives the same empty string as a position without a card.
const char* CPrintPanel::GetFileName(int position) const
{
    return position >= 0 && position < static_cast<int>(m_fileNames.size())
               ? m_fileNames[static_cast<size_t>(position)].c_str()
               : "";
}

// Results without a case of their own, negative ones included, end as the printer error; only 0
// means that no box is shown.
int CPrintPanel::ErrorOfResult(int result)
{
    switch (result) {
    case 0: return 0;
    case CARD_ERR_FILE: return kErrorFileNotFound;
    case CARD_ERR_PICTURE: return kErrorCardPicture;
    case CARD_ERR_MAGIC: return kErrorNotValid;
    default: return kErrorPrinter;  // PRINT_JOB_NOT_PRINTED: nothing reached a printer
    }
}

// Position k counts down the printed columns, and the screen turns it into a place through the
// current style. The names are collected before the question, so GetFileName tells what the sheet
// would hold even after a cancel.
void CPrintPanel::PrintSheet()
{
    for (int k = 0; k < static_cast<int>(m_fileNames.size()); ++k) {
        const int card = m_screen ? m_screen->GetPlaceCard(k) : -1;
        // Starting empty clears the name an earlier print left in this position when it no longer
        // holds a card.
        char path[kCataloguePathBytes] = "";
        if (card != -1 && m_catalog)
            m_catalog->GetFilePath(card, path, sizeof path);
        m_fileNames[static_cast<size_t>(k)] = path;
    }
    if (ShowMessage(this, kQuestionPrint) == kAnswerCancel)
        return;
    // The job gets this panel as its data, so the panel must outlive the modal dialog.
    CWaitDialog wait(this, &CPrintPanel::PrintSheetJob, this);
    const int result = wait.DoModal();
    if (QuitPosted())
        return;  // the loop was ended, not the job
    if (const int error = ErrorOfResult(result))
        ShowError(this, error);
}

// Static, so that the wait dialog can call it through a plain function pointer; the panel comes
// back through `data`. All eight names are handed over, empty ones too, so that m_job keeps none
// from the sheet before.
int CPrintPanel::PrintSheetJob(CWnd* wait, void* data)
{
    auto* panel = static_cast<CPrintPanel*>(data);
    for (int k = 0; k < static_cast<int>(panel->m_fileNames.size()); ++k)
        panel->m_job.SetFileName(panel->m_fileNames[static_cast<size_t>(k)].c_str(), k);
    // The layout is read when the job runs, not when the panel is created. The lengths are kept as
    // text in the settings and turned into numbers here.
    const CCardSettings& s = theApp().settings;
    return panel->m_job.Print(theApp().printer.get(), StringToDouble(s.GetLeftMargin()),
                              StringToDouble(s.GetTopMargin()), StringToDouble(s.GetCardWidth()),
                              StringToDouble(s.GetCardHeight()), StringToDouble(s.GetGapLeftMargin()),
                              StringToDouble(s.GetGapTopMargin()), s.GetPrintScale(), panel->m_cropMarks, wait);
}

void CPrintPanel::OnButtonClicked(int id)
{
    switch (id) {
    case kLayoutDialog: {
        CPrintLayoutDialog dialog(this);
        // The dialog lives on the stack, so the pointer is valid only during DoModal and must be
        // null again before this block ends.
        m_layoutDialog = &dialog;
        dialog.DoModal();
        m_layoutDialog = nullptr;
        break;
    }
    case kCropMarks:
        // The value stays 0 or 1, because the sheet draws its marks only when the flag is exactly
        // 1.
        m_cropMarks = m_cropMarks ? 0 : 1;
        if (IsWindow()) {
            CClientDC dc(this);
            DrawCropMarkPicture(&dc);
        }
        break;
    case kPrinterSetup:
        // Without a printer object the click does nothing.
        if (CGvPrinter* printer = theApp().printer.get())
            printer->ShowPrintDialog(PD_HIDEPRINTTOFILE | PD_NOPAGENUMS | PD_NOSELECTION);
        break;
    case kPrintSheet: PrintSheet(); break;
    default: break;
    }
}

// The base paints the panel's picture first; the label and the crop mark picture go on top of it,
// so the order matters.
void CPrintPanel::DrawBackground(CDC* dc)
{
    CPictureWnd::DrawBackground(dc);
    m_paperLabel.DrawAt(dc, kPaperLabelAt);
    DrawCropMarkPicture(dc);
}

void CPrintPanel::DrawCropMarkPicture(CDC* dc)
{
    (m_cropMarks ? m_marksOn : m_marksOff).DrawAt(dc, kMarksPictureAt);
}

LRESULT CPrintPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_BUTTON_CLICKED) {
        OnButtonClicked(static_cast<int>(wParam));
        return 0;
    }
    return CPictureWnd::WindowProc(message, wParam, lParam);
}
