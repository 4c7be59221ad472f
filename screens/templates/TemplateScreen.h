// The template screen (stage 3): the templates of the chosen card kind eight
// to a page, the selection, a large preview before the choice and, for
// templates with two text sets, the choice of set. Accepting stores the
// template in the settings and opens the card editor on a new card.
#pragma once

#include <array>
#include <memory>

#include "app/PictureButton.h"
#include "app/PictureWnd.h"
#include "document/Catalogue.h"
#include "screens/parts/ListCell.h"
#include "screens/templates/PreviewDialog.h"
#include "screens/parts/ScreenParts.h"

// One cell of the page: a thumbnail on the screen's background, red behind
// it when selected, and the template's mark below.
class CTemplateCell : public CListCell {
public:
    CTemplateCell() = default;
    ~CTemplateCell() override;

    // `background` is the screen's picture (the cell takes `source` of it),
    // `strip` the picture the six marks are cut from.
    bool Create(CWnd* owner, const CDibImage& background, const CDibImage& strip, POINT position,
                const RECT& source, int index);
    void Load(CTemplateCatalog& catalog, int templateIndex);
    void Clear();

    int GetTemplateIndex() const { return m_templateIndex; }
    int GetMarkCode() const { return m_markCode; }
    bool HasThumbnail() const { return m_thumbnail.IsPicture24(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void DrawBackground(CDC* dc) override;

private:
    int m_index { 0 };                 // place on the page, 0..7
    RECT m_highlightRect { 0, 0, 0, 0 };
    int m_markCode { -1 };
    int m_templateIndex { -1 };        // -1: empty cell
    POINT m_thumbAt { 0, 0 };
    CDibImage m_thumbnail;
    std::array<CDibImage, 6> m_marks;
};

// The preview of a catalogue entry, wide or tall by its name.
class CTemplatePreviewDialog : public CPreviewDialog {
public:
    CTemplatePreviewDialog(CWnd* owner, const char* picture, std::span<const ScreenButton> buttons,
                           CTemplateCatalog* catalog, int entry);

protected:
    void LoadPreview(CDibImage& preview, POINT& at) override;

private:
    CTemplateCatalog* m_catalog;
    int m_entry;
};

// The preview of a template that has one text set: OK chooses it.
class CTemplateZoomDialog : public CTemplatePreviewDialog {
public:
    CTemplateZoomDialog(CWnd* owner, CTemplateCatalog* catalog, int entry);
};

// The preview of a template with two text sets: each set's button chooses
// the template with that set (results 1 and 2, the choice stored in the
// settings as 0 or 1); cancel ends with 0.
class CTemplateTextZoomDialog : public CTemplatePreviewDialog {
public:
    CTemplateTextZoomDialog(CWnd* owner, CTemplateCatalog* catalog, int entry);

protected:
    void OnButtonClicked(int id) override;
};

class CTemplateScreen : public CListScreen {
public:
    CTemplateScreen();

    bool Create(CWnd* owner);

    CTemplateCell& GetCell(int i) { return m_cells[static_cast<size_t>(i)]; }
    CPictureButton* GetButton(int id);
    CTemplateCatalog& GetCatalog() { return m_catalog; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    void DrawBackground(CDC* dc) override;

private:
    void OnTimer();
    void OnButtonClicked(int id);
    void OnChildNotify(WPARAM code, LPARAM cell);
    void ShowPage();
    void TurnPage(bool forward);
    void SelectCell(int cell);
    void DrawDigits(CDC* dc);
    bool ChooseTemplate(int entry);

    CTemplateCatalog m_catalog;
    std::array<CTemplateCell, 8> m_cells;
    DigitPictures m_digits;
    std::array<CDibImage, 2> m_kindPictures;
    std::array<CPictureButton, 4> m_buttons;
};
