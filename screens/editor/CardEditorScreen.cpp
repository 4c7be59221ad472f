// Saving never lets the card go when it did not succeed: a save chosen in the
// question before leaving or starting over that fails keeps the editor open
// with the card as it was (the user has been told why). After a successful
// save the editor follows the file it wrote: the card counts as a saved card
// from then on (a second save can replace that file rather than add another),
// and the settings name that file, so a later start over reloads what was
// saved and never a file that a replacing save deleted. A save made by the
// start over itself is kept, and the card still starts over from where it
// came from: its template, or its own file as it was (after a replacing save
// that file is gone, and the new one is the card's own).
#include "screens/editor/CardEditorScreen.h"

#include <string>

#include "app/CardApp.h"
#include "app/CardPaths.h"
#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "app/WaitDialog.h"
#include "document/SavedCardFile.h"
#include "platform/window/DCs.h"
#include "screens/parts/ScreenParts.h"
#include "screens/editor/CardEditorLayout.h"

namespace {

using namespace card_editor_layout;

constexpr UINT_PTR kLoadTimer = 1;

// Questions and errors of the editor.
constexpr int kQuestionSaved = 2;
constexpr int kQuestionSaveNew = 9;
constexpr int kQuestionSaveHow = 16;
constexpr int kQuestionLeaveNew = 17;
constexpr int kQuestionStartOver = 19;
constexpr int kQuestionLeaveSaved = 20;
constexpr int kErrorNotValid = 8;
constexpr int kErrorFileMissing = 11;
constexpr int kErrorTooManyCards = 19;
constexpr int kErrorPicture = 21;
constexpr int kErrorNotSaved = 22;
constexpr int kErrorCannotWrite = 24;

// Answers (button values).
constexpr int kAnswerGo = 0;
constexpr int kAnswerStay = 1;
constexpr int kAnswerSave = 3;
constexpr int kAnswerSaveNew = 4;
constexpr int kAnswerSaveReplacing = 7;

CCardSettings& Settings()
{
    return theApp().settings;
}

int CardKind()
{
    return Settings().GetCardKind() == 1 ? 1 : 0;
}

int LoadTemplateJob(CWnd* dialog, void* data)
{
    CCardSettings& s = Settings();
    return static_cast<CCardDocument*>(data)->LoadTemplate(s.GetTemplateName(), s.GetTextSetChoice() == 0 ? 1 : 0,
                                                           dialog);
}

int LoadSavedCardJob(CWnd* dialog, void* data)
{
    return static_cast<CCardDocument*>(data)->LoadSavedCard(Settings().GetSavedCardPath(), dialog);
}

int SaveNewCardJob(CWnd* dialog, void* data)
{
    CCardSettings& s = Settings();
    if (*s.GetSavePath() == '\0')
        return CARD_ERR_FILE;  // no folder can take the card
    return static_cast<CCardDocument*>(data)->Save(s.GetSavePath(), s.GetCardTitle(), s.GetPrintScale(), 0, dialog);
}

int SaveReplacingJob(CWnd* dialog, void* data)
{
    CCardSettings& s = Settings();
    if (*s.GetSavePath() == '\0')
        return CARD_ERR_FILE;
    return static_cast<CCardDocument*>(data)->Save(s.GetSavePath(), s.GetCardTitle(), s.GetPrintScale(), 1, dialog);
}

bool OpensStepTwo(int row)
{
    return row == CARD_ROW_PHOTO1 || row == CARD_ROW_PHOTO2 || (row >= CARD_ROW_CLIP1 && row <= CARD_ROW_CLIP3) ||
           (row >= CARD_ROW_EFFECTTEXT1 && row <= CARD_ROW_TEXT5);
}

}  // namespace

CStepTitleWnd::~CStepTitleWnd() = default;

CCardEditorScreen::CCardEditorScreen() = default;

CCardEditorScreen::~CCardEditorScreen()
{
    KillTimer(kLoadTimer);
    DestroyPages();
    m_framePicture.Free();
}

bool CCardEditorScreen::Create(CWnd* owner, LPARAM fromTemplate)
{
    m_fromTemplate = fromTemplate == 1;
    return CreateFromFile(owner, ScreenPicturePath(kBackground));
}

CStepPage* CCardEditorScreen::GetPage(int step) const
{
    return step >= 0 && step < kStepCount ? m_pages[static_cast<size_t>(step)].get() : nullptr;
}

CPictureButton* CCardEditorScreen::GetButton(int id)
{
    return FindButton(m_buttons, id);
}

void CCardEditorScreen::SetAllInput(bool accept)
{
    for (CPictureButton& b : m_buttons) {
        if (accept)
            b.AcceptInput();
        else
            b.IgnoreInput();
    }
}

void CCardEditorScreen::SetHostFolder()
{
    // Asked again at every load: a disc found in the prompt may lie elsewhere.
    const std::string folder = DataPaths().GetTemplateBodyFolder(CardKind());
    m_document.SetHost(this, folder.c_str(), kLandscapeCard.x, kLandscapeCard.y, kPortraitCard.x, kPortraitCard.y);
}

void CCardEditorScreen::CreateControls()
{
    CDibImage strip;
    LoadScreenPicture(strip, kStrip);
    CreateButtons(this, kButtons, m_buttons, strip);
    SetAllInput(false);

    const bool wide = m_fromTemplate ? Settings().IsCurrentTemplateWide() == 1
                                     : Settings().GetSavedCardOrientation() == 0;
    LoadScreenPicture(m_framePicture, wide ? kLandscapeFrame : kPortraitFrame);
    m_frameAt = kFrameAt;
    Invalidate();

    SetHostFolder();
    m_step = 0;
    SetTimer(kLoadTimer, kLoadTimerMs);
}

void CCardEditorScreen::DrawBackground(CDC* dc)
{
    CPictureWnd::DrawBackground(dc);
    if (m_framePicture.IsPicture24())
        m_framePicture.DrawAt(dc, m_frameAt);
}

void CCardEditorScreen::OnTimer(UINT_PTR id)
{
    if (id != kLoadTimer)
        return;
    KillTimer(kLoadTimer);
    if (m_fromTemplate)
        DataPaths().EnsureTemplateBody(CardKind(), Settings().GetTemplateName());
    const bool loaded = LoadCard();
    m_loaded = true;
    if (!loaded)
        return;
    SetAllInput(true);
    CCardApp::FlushMouseMessages();
    ShowStep(m_step);
    UpdatePhotoState();
}

int CCardEditorScreen::RunJob(int (*job)(CWnd*, void*))
{
    CWaitDialog dialog(this, job, &m_document);
    return dialog.DoModal();
}

int CCardEditorScreen::LoadFromTemplate()
{
    if (DataPaths().EnsureTemplateBody(CardKind(), Settings().GetTemplateName()))
        Invalidate();
    SetHostFolder();
    return RunJob(LoadTemplateJob);
}

int CCardEditorScreen::LoadFromSavedCard()
{
    SetHostFolder();
    return RunJob(LoadSavedCardJob);
}

bool CCardEditorScreen::LoadCard()
{
    Settings().SetPhotoColorSetting1(0);
    Settings().SetPhotoColorSetting4(0);
    const int result = m_fromTemplate ? LoadFromTemplate() : LoadFromSavedCard();
    if (result == CARD_ERR_MAGIC) {
        ShowError(this, kErrorNotValid);
    } else if (result == CARD_ERR_PICTURE) {
        ShowError(this, kErrorPicture);
    } else if (result == CARD_ERR_FILE) {
        // A saved card lies in the save folder, not on the disc: asking for
        // the disc would send the user after the wrong thing.
        if (m_fromTemplate)
            ShowInsertCdError(this);
        else
            ShowError(this, kErrorFileMissing);
    }
    if (!m_fromTemplate && (result == CARD_ERR_FILE || result == CARD_ERR_MAGIC)) {
        // Nothing of the card was read; an empty card in its place could only
        // be saved over a file that is not there. The saved-card screen lists
        // the folder afresh when it opens.
        PostToOwner(WM_STAGE_SWITCH, STAGE_OPEN_SAVED, 0);
        return false;
    }
    return true;
}

void CCardEditorScreen::DestroyPages()
{
    m_titleWnd.reset();
    for (auto& page : m_pages)
        page.reset();
}

void CCardEditorScreen::UncheckOtherTabs(int step)
{
    for (int i = 0; i < kStepCount; ++i) {
        if (i != step)
            m_buttons[static_cast<size_t>(i)].Uncheck();
    }
}

void CCardEditorScreen::ShowStep(int step)
{
    if (step < 0 || step >= kStepCount || m_pages[static_cast<size_t>(step)])
        return;
    DestroyPages();
    UncheckOtherTabs(step);
    std::unique_ptr<CStepPage> page = MakeStepPage(step);
    page->Create(this, &m_document);
    m_pages[static_cast<size_t>(step)] = std::move(page);
    m_buttons[static_cast<size_t>(step)].Check();
}

void CCardEditorScreen::ShowStepTitle(const char* name)
{
    m_titleWnd.reset();
    if (name == nullptr || *name == '\0')
        return;
    auto title = std::make_unique<CStepTitleWnd>();
    title->CreateFromFileRect(this, ScreenPicturePath(name), kTitleAt, kTitleSource);
    m_titleWnd = std::move(title);
}

void CCardEditorScreen::UpdatePhotoState()
{
    LPARAM state = 0;
    if (m_document.HasPhoto1()) {
        m_document.Select(CARD_ROW_PHOTO1);
        state = 1;
    } else if (m_document.HasPhoto2()) {
        m_document.Select(CARD_ROW_PHOTO2);
        state = 2;
    } else {
        m_document.Select(CARD_ROW_NONE);
    }
    if (CStepPage* page = GetPage(0))
        page->PostMessage(WM_PAGE_COMMAND, PAGE_CMD_PHOTO_STATE, state);
}

void CCardEditorScreen::StoreMemo()
{
    if (CStepPage* page = GetPage(3))
        page->StoreMemo();
}

int CCardEditorScreen::RunSave(BYTE replace)
{
    TellSaveFolderOnce(Settings(), this);
    const int result = RunJob(replace ? SaveReplacingJob : SaveNewCardJob);
    switch (result) {
    case CARD_ERR_MAGIC: ShowError(this, kErrorNotValid); break;
    case CARD_ERR_PICTURE: ShowError(this, kErrorPicture); break;
    case CARD_ERR_FILE:
        ShowError(this, kErrorCannotWrite);
        ShowError(this, kErrorNotSaved);
        break;
    default: ShowMessage(this, kQuestionSaved); break;
    }
    if (result == CARD_OK) {
        // From now on this is the card of that file.
        m_fromTemplate = false;
        Settings().SetSavedCardPath(m_document.GetSavedCardFile().GetPath());
        Settings().SetSavedCardOrientation(m_document.IsLandscape() ? 0 : 1);
    }
    return result;
}

int CCardEditorScreen::SaveAsNew()
{
    if (Settings().CountSavedCards() >= kMaxSavedCards) {
        ShowError(this, kErrorTooManyCards);
        return kSaveRefusedFull;
    }
    return RunSave(0);
}

int CCardEditorScreen::SaveReplacing()
{
    return RunSave(1);
}

bool CCardEditorScreen::AskToSave()
{
    if (!m_document.IsModified())
        return true;
    if (m_fromTemplate) {
        switch (ShowMessage(this, kQuestionLeaveNew)) {
        case kAnswerStay: return false;
        case kAnswerSave: return SaveAsNew() == CARD_OK;
        default: return true;
        }
    }
    switch (ShowMessage(this, kQuestionLeaveSaved)) {
    case kAnswerStay: return false;
    case kAnswerSaveNew: return SaveAsNew() == CARD_OK;
    case kAnswerSaveReplacing: return SaveReplacing() == CARD_OK;
    default: return true;
    }
}

void CCardEditorScreen::StartOver()
{
    StoreMemo();
    const int answer = ShowMessage(this, kQuestionStartOver);
    if (answer == kAnswerStay)
        return;
    // A save makes the editor the card of the file it wrote; starting over
    // still returns to what this card came from: a new card to its template, a
    // saved card to its own file as it was before this save.
    const bool fromTemplate = m_fromTemplate;
    const std::string savedPath = Settings().GetSavedCardPath();
    const int savedOrientation = Settings().GetSavedCardOrientation();
    bool restoreSource = true;
    if (answer == kAnswerSave) {
        if (m_fromTemplate) {
            if (SaveAsNew() != CARD_OK)
                return;
        } else {
            const int how = ShowMessage(this, kQuestionSaveHow);
            if (how == kAnswerSaveNew) {
                if (SaveAsNew() != CARD_OK)
                    return;
            } else if (how == kAnswerSave) {
                // Replacing writes a new file and deletes the old one: the
                // card's own file is now the new one, and the reload reads it.
                if (SaveReplacing() != CARD_OK)
                    return;
                restoreSource = false;
            } else {
                return;
            }
        }
    }
    if (restoreSource) {
        m_fromTemplate = fromTemplate;
        Settings().SetSavedCardPath(savedPath.c_str());
        Settings().SetSavedCardOrientation(savedOrientation);
    }
    SetAllInput(false);
    // The pages hold on to the card's objects: they go before the card does.
    DestroyPages();
    if (!LoadCard())
        return;
    SetAllInput(true);
    CCardApp::FlushMouseMessages();
    m_step = 0;
    ShowStep(0);
    UpdatePhotoState();
}

void CCardEditorScreen::SaveRequested()
{
    StoreMemo();
    if (m_fromTemplate) {
        if (ShowMessage(this, kQuestionSaveNew) == kAnswerGo)
            SaveAsNew();
        return;
    }
    switch (ShowMessage(this, kQuestionSaveHow)) {
    case kAnswerSave: SaveReplacing(); break;
    case kAnswerSaveNew: SaveAsNew(); break;
    default: break;
    }
}

void CCardEditorScreen::OnButtonClicked(int id)
{
    switch (id) {
    case kMainMenu:
    case kQuit:
        StoreMemo();
        if (AskToSave())
            PostToOwner(WM_STAGE_SWITCH, id == kMainMenu ? STAGE_MAIN_MENU : STAGE_QUIT, 0);
        break;
    case kStartOver: StartOver(); break;
    default: break;
    }
}

void CCardEditorScreen::OnButtonLatched(int id)
{
    if (id >= kStep1Tab && id < kStep1Tab + kStepCount)
        m_step = id - kStep1Tab;
    ShowStep(m_step);
}

void CCardEditorScreen::OnChildNotify(WPARAM code, LPARAM lParam)
{
    if (code == NOTIFY_STEP_TITLE)
        ShowStepTitle(reinterpret_cast<const char*>(lParam));
    else if (code == NOTIFY_SAVE_REQUEST)
        SaveRequested();
}

void CCardEditorScreen::OnPageCommand(WPARAM code)
{
    if (code != PAGE_CMD_CLOSE_REQUEST)
        return;
    // A request that a box's loop delivers comes while the editor is already
    // asking, saving or loading: that one answers for the user.
    if (CModalScope::Depth() > 0)
        return;
    StoreMemo();
    if (AskToSave())
        PostToOwner(WM_STAGE_SWITCH, STAGE_QUIT, 0);
}

void CCardEditorScreen::OnLayerDblClk(int row)
{
    if (!OpensStepTwo(row))
        return;
    SendMessage(WM_BUTTON_LATCHED, kStep1Tab + 1, 0);
    if (CStepPage* page = GetPage(1))
        page->PostMessage(WM_PAGE_COMMAND, static_cast<WPARAM>(row), 0);
}

LRESULT CCardEditorScreen::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_BUTTON_PRESSED: return 0;
    case WM_BUTTON_CLICKED: OnButtonClicked(static_cast<int>(wParam)); return 0;
    case WM_BUTTON_LATCHED: OnButtonLatched(static_cast<int>(wParam)); return 0;
    case WM_CHILD_NOTIFY: OnChildNotify(wParam, lParam); return 0;
    case WM_PAGE_COMMAND: OnPageCommand(wParam); return 0;
    case WM_LAYER_DBLCLK: OnLayerDblClk(static_cast<int>(wParam)); return 0;
    default: return CPictureWnd::WindowProc(message, wParam, lParam);
    }
}
