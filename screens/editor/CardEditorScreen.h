// The card editor (stage 4): it owns the card document for its whole life,
// loads the chosen template (a new card) or the chosen saved card into it in
// the wait dialog, shows the card's window in the orientation picture and one
// step page at a time beside the four step tabs, saves the card as a new file
// or over its own file, and asks to save a changed card before it is left or
// started over.
#pragma once

#include <array>
#include <memory>

#include "app/PictureButton.h"
#include "app/PictureWnd.h"
#include "document/CardDocument.h"
#include "screens/editor/StepPage.h"

// Shows the title rectangle of a step page's title picture.
class CStepTitleWnd : public CPictureWnd {
public:
    ~CStepTitleWnd() override;
};

class CCardEditorScreen : public CPictureWnd {
public:
    CCardEditorScreen();
    ~CCardEditorScreen() override;

    // `fromTemplate` is the stage switch's argument: 1 a new card from the
    // chosen template, anything else the chosen saved card.
    bool Create(CWnd* owner, LPARAM fromTemplate);

    // Save results beyond the document's: the folder holds too many cards.
    static constexpr int kSaveRefusedFull = -4;
    static constexpr int kMaxSavedCards = 396;

    // True while the card is a new one from a template; false for a saved
    // card, and from its first successful save on.
    bool IsFromTemplate() const { return m_fromTemplate; }
    bool IsLoaded() const { return m_loaded; }
    int GetCurrentStep() const { return m_step; }
    CStepPage* GetPage(int step) const;
    CStepTitleWnd* GetTitleWindow() const { return m_titleWnd.get(); }
    CCardDocument& GetDocument() { return m_document; }
    CPictureButton* GetButton(int id);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    void DrawBackground(CDC* dc) override;

private:
    void OnTimer(UINT_PTR id);
    void OnButtonClicked(int id);
    void OnButtonLatched(int id);
    void OnChildNotify(WPARAM code, LPARAM lParam);
    void OnPageCommand(WPARAM code);
    void OnLayerDblClk(int row);

    void SetAllInput(bool accept);
    void SetHostFolder();
    // False when a saved card could not be read at all: the editor then goes
    // back to the saved-card screen instead of showing an empty card.
    bool LoadCard();
    int LoadFromTemplate();
    int LoadFromSavedCard();
    void ShowStep(int step);
    void DestroyPages();
    void UncheckOtherTabs(int step);
    void ShowStepTitle(const char* name);
    void UpdatePhotoState();
    void StoreMemo();
    bool AskToSave();
    void StartOver();
    void SaveRequested();
    int SaveAsNew();
    int SaveReplacing();
    int RunSave(BYTE replace);
    int RunJob(int (*job)(CWnd*, void*));

    bool m_fromTemplate { false };
    bool m_loaded { false };                     // the first load has run
    POINT m_frameAt { 0, 0 };
    CDibImage m_framePicture;                    // "card_w" or "card_h"
    std::unique_ptr<CStepTitleWnd> m_titleWnd;
    CCardDocument m_document;
    std::array<std::unique_ptr<CStepPage>, 4> m_pages;  // at most one at a time
    std::array<CPictureButton, 7> m_buttons;     // tabs 1280..1283, 1381, 1380, 1284
    int m_step { 0 };
};
