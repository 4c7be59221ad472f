// The wizard's arrange panel: the saved cards four to a page, page turns that
// wrap, a large preview on a double click, and the button that puts the
// selected card into the wizard's current place.
#pragma once

#include <array>
#include <functional>

#include "app/PictureButton.h"
#include "app/PictureWnd.h"
#include "print/PrintCell.h"
#include "print/layouts/PrintWizardLayout.h"

class CPrintWizardScreen;
class CSavedCardCatalog;

// Opens the large preview of catalogue entry `entry` (laid out by its
// orientation) modally over `owner`; IDOK when the user takes the card.
using SavedCardPreview = std::function<int(CWnd* owner, CSavedCardCatalog* catalog, int entry, int orientation)>;

class CPrintArrangePanel : public CPictureWnd {
public:
    CPrintArrangePanel() = default;
    ~CPrintArrangePanel() override;

    // The preview every arrange panel opens; without one a double click only selects.
    static void SetCardPreview(SavedCardPreview preview);

    bool Create(CPrintWizardScreen* screen, CSavedCardCatalog* catalog);

    int GetPageCount() const { return m_pageCount; }
    int GetCurrentPage() const { return m_currentPage; }
    int GetCardCount() const { return m_cardCount; }
    int GetFirst() const { return m_first; }
    int GetSelectedCell() const { return m_selected; }
    CPrintCardCell& GetCell(int i) { return m_cells[static_cast<size_t>(i)]; }
    CPictureButton* GetButton(int id);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    void DrawBackground(CDC* dc) override;

private:
    void OnFirstLoad();
    void OnButtonClicked(int id);
    void OnCellClick(WPARAM code, int cell);
    void ReloadCells();
    void TurnTo(int first);
    void SelectCell(int cell);
    void DrawDigits(CDC* dc);

    int m_pageCount { 0 };
    int m_currentPage { 1 };  // from 1
    int m_cardCount { 0 };
    int m_first { 0 };        // catalogue index in cell 0, a multiple of 4
    int m_selected { 0 };     // 0-3
    CPrintWizardScreen* m_screen { nullptr };
    std::array<CPrintCardCell, print_wizard_layout::kCellsPerPage> m_cells;
    CSavedCardCatalog* m_catalog { nullptr };
    std::array<CDibImage, 11> m_digits;  // 0-9, then the separator
    const CDibImage* m_source { nullptr };  // the whole picture, during creation only
    std::array<CPictureButton, print_wizard_layout::kArrangeButtons.size()> m_buttons;
};
