/*
 * Manages two separate collections in one dialog: clips, handled by the cell list, and phrases,
 * handled here. The settings hold the phrases and the list widget only shows them, row i standing
 * for phrase i. Each change therefore goes to the settings first and then to the same row of the
 * list. Buttons, cell clicks, the timer and list double clicks all arrive through the window
 * procedure.
 */
#include "screens/materials/UserMaterialsManager.h"

#include <QListWidget>

#include "app/CardApp.h"
#include "app/CardPaths.h"
#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "platform/dialogs/MessageBox.h"
#include "screens/menu/MainMenuScreen.h"
#include "screens/materials/PhraseDialog.h"
#include "screens/step2/TextInputDialog.h"
#include "screens/materials/ClipListLayout.h"

namespace {

using namespace clip_manager_layout;

constexpr int kDeletePhraseQuestion = 7;
constexpr int kPhrasesFullError = 27;

CCardSettings& Settings() { return theApp().settings; }

// The caller owns the returned item until it is added to the list. The width hint is 0 because
// only the height matters for the rows.
QListWidgetItem* NewPhraseItem(const char* phrase)
{
    auto* item = new QListWidgetItem(DecodeForEdit(phrase));
    item->setSizeHint(QSize(0, kPhraseItemHeight));
    return item;
}

}  // namespace

CClipManagerDialog::CClipManagerDialog(CWnd* owner)
    : CScreenDialog(IDD_SCREEN_CAPTION, owner, DataPaths().GetScreenPicturePath(kPicture), kFace, false)
{
}

CClipManagerDialog::~CClipManagerDialog() = default;

void CClipManagerDialog::CreateControls()
{
    CDibImage picture;
    LoadPicture(picture);
    const PackedDib* dib = picture.GetPackedDib();
    m_buttons.Create(this, kButtons, dib, 0);
    m_cells.Create(this, dib);

    m_phrases = new QListWidget(GetSafeWidget());
    m_phrases->setObjectName(QStringLiteral("phrases"));
    m_phrases->setGeometry(kPhraseList.left, kPhraseList.top, kPhraseList.right - kPhraseList.left,
                           kPhraseList.bottom - kPhraseList.top);
    m_phrases->setUniformItemSizes(true);
    m_phrases->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Filling in index order sets up the match between row and phrase number on which editing and
    // deleting rely.
    for (int i = 0; i < Settings().GetPhraseCount(); ++i)
        m_phrases->addItem(NewPhraseItem(Settings().GetPhrase(i)));
    // With a row chosen from the start, Edit and Delete have a target before the user clicks in
    // the list.
    if (m_phrases->count() > 0)
        m_phrases->setCurrentRow(0);
    // Editing replaces the double-clicked item, so the request is posted and runs after the list
    // has finished with its signal. Using the list as context ends the connection when the list is
    // destroyed.
    QObject::connect(m_phrases, &QListWidget::itemDoubleClicked, m_phrases, [this] {
        PostMessage(WM_COMMAND, MAKEWPARAM(kPhraseListId, LBN_DBLCLK), 0);
    });
    m_phrases->show();
    m_cells.StartLoading(this);
}

// The cell list judges the click first, and the editor opens only if it returns true.
void CClipManagerDialog::OnCellClick(WPARAM code, int index)
{
    if (m_cells.OnCellClick(code, index))
        m_cells.EditChosen(this);
}

void CClipManagerDialog::NewPhrase()
{
    // The limit is tested before the dialog opens, so the user does not type a phrase that cannot
    // be stored.
    if (Settings().GetPhraseCount() >= CCardSettings::kMaxPhrases) {
        ShowError(this, kPhrasesFullError);
        return;
    }
    CPhraseDialog dialog(this);
    if (dialog.DoModal() == IDOK && !dialog.GetText().empty()) {
        const std::string phrase = dialog.GetText();
        Settings().AddPhrase(phrase.c_str());
        // The new phrase is read back from the last index, so the row shows what the settings
        // hold. With three phrases before, it is read at index 3 and becomes row 3.
        m_phrases->addItem(NewPhraseItem(Settings().GetPhrase(Settings().GetPhraseCount() - 1)));
    }
    CCardApp::FlushMouseMessages();
}

void CClipManagerDialog::EditPhrase()
{
    // The row is -1 when nothing is chosen, and the range check turns that away before the
    // settings are asked.
    const int i = m_phrases->currentRow();
    if (Settings().GetPhraseCount() <= 0 || i < 0 || i >= Settings().GetPhraseCount())
        return;
    // The settings hold the phrase's bytes; the list only shows them.
    const std::string old = Settings().GetPhrase(i);
    CPhraseDialog dialog(this);
    dialog.SetText(old.c_str());
    // An emptied field changes nothing, even with OK; removing a phrase is left to DeletePhrase.
    if (dialog.DoModal() == IDOK && !dialog.GetText().empty()) {
        Settings().SetPhrase(i, dialog.GetText().c_str());
        // takeItem hands the item over to the caller, so it must be deleted here. The replacement
        // goes in at the same index to keep rows and phrases aligned, and is then selected again.
        delete m_phrases->takeItem(i);
        m_phrases->insertItem(i, NewPhraseItem(Settings().GetPhrase(i)));
        m_phrases->setCurrentRow(i);
    }
    CCardApp::FlushMouseMessages();
}

void CClipManagerDialog::DeletePhrase()
{
    if (Settings().GetPhraseCount() <= 0)
        return;
    const int answer = ShowMessage(this, kDeletePhraseQuestion);
    // The row is read after the question has closed, so the phrase deleted is the one selected at
    // that moment. Only answer 0 deletes.
    const int i = m_phrases->currentRow();
    if (answer == 0 && i >= 0 && i < Settings().GetPhraseCount()) {
        // Both sides drop the same index, so later entries move up together: after deleting 1 of 0
        // to 3, old phrase 2 is phrase 1 and row 1.
        Settings().DeletePhrase(i);
        delete m_phrases->takeItem(i);
        if (m_phrases->count() > 0)
            m_phrases->setCurrentRow(0);
    }
    CCardApp::FlushMouseMessages();
}

void CClipManagerDialog::OnButtonClicked(int id)
{
    switch (id) {
    case clip_list_layout::kNewClipId: m_cells.AddClip(this); break;
    case clip_list_layout::kEditClipId: m_cells.EditChosen(this); break;
    case clip_list_layout::kDeleteClipId: m_cells.DeleteChosen(this); break;
    case kNewPhraseId: NewPhrase(); break;
    case kEditPhraseId: EditPhrase(); break;
    case kDeletePhraseId: DeletePhrase(); break;
    case kCloseId: EndDialog(IDOK); break;
    default: break;
    }
}

LRESULT CClipManagerDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER: m_cells.OnTimer(this, wParam); return 0;
    case WM_BUTTON_PRESSED: return 0;
    case WM_BUTTON_CLICKED: OnButtonClicked(static_cast<int>(wParam)); return 0;
    case WM_CELL_CLICK: OnCellClick(wParam, static_cast<int>(lParam)); return 0;
    case WM_COMMAND:
        // Only the double click posted by the list leads to an edit; other commands end here and
        // do not reach the base class.
        if (LOWORD(wParam) == kPhraseListId && HIWORD(wParam) == LBN_DBLCLK)
            EditPhrase();
        return 0;
    default: return CScreenDialog::WindowProc(message, wParam, lParam);
    }
}

// Has to run before the menu creates its buttons, or the menu shows this one disabled until it
// next refreshes them. The dialog lives on the stack of the runner, which returns once the dialog
// has closed.
void RegisterClipManager()
{
    CMainMenuScreen::SetDialogRunner(CMainMenuScreen::MenuDialog::ClipManager, [](CWnd* owner) {
        CClipManagerDialog manager(owner);
        manager.DoModal();
    });
}
