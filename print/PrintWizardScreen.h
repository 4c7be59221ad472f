// The print wizard (stage 2): saved cards, up to eight different ones, on one
// sheet. The right half shows the sheet as eight places in two columns of
// four; the left half one of three panels chosen by tabs: the style (how many
// different cards the sheet holds), the saved cards to put into the places,
// and the print options. The screen keeps the places and the catalogue; the
// panels come and go with the tabs.
//
// A place is where a card shows on the screen (place i in column i mod 2, row
// i div 2); a sheet position is where it prints (column by column). The style
// maps one onto the other, so switching styles never loses a card.
#pragma once

#include <array>
#include <memory>

#include "app/PictureButton.h"
#include "app/PictureWnd.h"
#include "document/Catalogue.h"
#include "print/ArrangePanel.h"
#include "print/layouts/PrintWizardLayout.h"

class CMainFrame;
class CPrintStylePanel;
class CPrintPanel;

class CPrintWizardScreen : public CPictureWnd {
public:
    CPrintWizardScreen();
    ~CPrintWizardScreen() override;

    bool Create(CWnd* owner);

    // Used by the panels.
    void SetStyle(int style);
    int GetStyle() const { return m_style; }
    // The card of the place the style gives sheet position k (0-7): a catalogue index, or -1.
    int GetPlaceCard(int position) const;
    // Puts catalogue entry `index` into the current place and moves on to the
    // next place of the style. A card whose thumbnail cannot be read (its file
    // went or was damaged since the scan) is not placed: the user is told.
    void SetPlaceCard(int index);
    CSavedCardCatalog& GetCatalog() { return m_catalog; }

    int GetPanel() const { return m_panel; }
    int GetCurrentPlace() const { return m_current; }
    // The card shown in place i (0-7), or -1.
    int GetCardOfPlace(int place) const;
    const CDibImage& GetThumbnail(int place) const;
    CPrintStylePanel* GetStylePanel() const { return m_stylePanel.get(); }
    CPrintArrangePanel* GetArrangePanel() const { return m_arrangePanel.get(); }
    CPrintPanel* GetPrintPanel() const { return m_printPanel.get(); }
    CPictureButton* GetButton(int id);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    void DrawBackground(CDC* dc) override;

private:
    struct Place {
        int card { -1 };       // catalogue index, -1 = empty
        CDibImage thumbnail;   // 140 x 84
    };

    void OnClick(POINT point);
    void OnButtonClicked(int id);
    void OnTab(int id);
    void SwitchPanel();
    void DeletePanel();
    void EmptyPlace(Place& place);
    void DrawSheet(CDC* dc);
    void RedrawSheet();

    int m_panel { 0 };    // 0 style, 1 arrange, 2 print
    int m_style { print_wizard_layout::kStyleOne };
    int m_current { 0 };  // place (style 2) or row (style 1) that takes the next card
    std::array<Place, print_wizard_layout::kPlaceCount> m_places;
    CSavedCardCatalog m_catalog;
    CDibImage m_selectedFrame;  // 146 x 90
    CDibImage m_plainFrame;
    CDibImage m_emptyPlace;     // 140 x 84
    std::unique_ptr<CPrintStylePanel> m_stylePanel;
    std::unique_ptr<CPrintArrangePanel> m_arrangePanel;
    std::unique_ptr<CPrintPanel> m_printPanel;
    std::array<CPictureButton, print_wizard_layout::kButtons.size()> m_buttons;
};

// Makes the wizard the main frame's print-wizard screen; `preview` is the
// saved-card preview its arrange panel opens on a double click.
void RegisterPrintWizard(SavedCardPreview preview);
