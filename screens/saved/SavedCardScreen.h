// The saved-card screen (stage 1): the cards of the save folder four to a
// page with thumbnail, date and title; open (through a large preview),
// delete, page, and the change of the save folder. The preview dialog also
// serves the print wizard.
#pragma once

#include <array>
#include <string>

#include "app/PictureButton.h"
#include "app/PictureWnd.h"
#include "document/Catalogue.h"
#include "screens/parts/ListCell.h"
#include "screens/templates/PreviewDialog.h"
#include "screens/parts/ScreenParts.h"

class CCardSettings;

// The catalogue of the save folder that the settings count with and every
// saved-card list reads.
CSavedCardCatalog& SavedCardCatalog();
// Makes `settings` count its saved cards by scanning that catalogue.
void ConnectSavedCardCatalog(CCardSettings& settings);

class CSavedCardCell : public CListCell {
public:
    CSavedCardCell() = default;
    ~CSavedCardCell() override;

    // `background` is the screen's picture (the cell takes `source` of it),
    // `strip` the picture the date digits are cut from.
    bool Create(CWnd* owner, const CDibImage& background, const CDibImage& strip, POINT position,
                const RECT& source, CSavedCardCatalog* catalog, int index);
    void Load(int cardIndex);
    void Clear();

    bool HoldsCard() const { return m_holdsCard; }
    int GetOrientation() const { return m_orientation; }
    const char* GetTitle() const { return m_title.data(); }
    int GetYear() const { return m_year; }
    int GetMonth() const { return m_month; }
    int GetDay() const { return m_day; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void DrawBackground(CDC* dc) override;

private:
    void DrawDate(CDC* dc);
    void DrawTitle(CDC* dc);

    bool m_holdsCard { false };
    std::array<char, kCardTitleBytes> m_title {};  // code-page bytes, terminated
    int m_orientation { 0 };
    int m_year { 0 };
    int m_month { 0 };
    int m_day { 0 };
    int m_index { 0 };  // place on the page, 0..3
    CSavedCardCatalog* m_catalog { nullptr };
    CDibImage m_thumbnail;
    DigitPictures m_digits;
};

class CSavedCardZoomDialog : public CPreviewDialog {
public:
    CSavedCardZoomDialog(CWnd* owner, CSavedCardCatalog* catalog, int entry, int orientation);

protected:
    void LoadPreview(CDibImage& preview, POINT& at) override;

private:
    CSavedCardCatalog* m_catalog;
    int m_entry;
    int m_orientation;
};

class CSavedCardScreen : public CListScreen {
public:
    CSavedCardScreen();

    bool Create(CWnd* owner);

    CSavedCardCell& GetCell(int i) { return m_cells[static_cast<size_t>(i)]; }
    CPictureButton* GetButton(int id);
    const char* GetSelectedPath() const { return m_path.c_str(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    void DrawBackground(CDC* dc) override;

private:
    void OnTimer();
    void OnButtonClicked(int id);
    void OnCellClick(WPARAM code, LPARAM cell);
    void Rescan(bool reportEmpty);
    void ShowPage();
    void HighlightSelection();
    void TurnPage(bool forward);
    void OpenSelected();
    void DeleteSelected();
    void ChangeFolder();
    void DrawDigits(CDC* dc);

    std::string m_path;       // file of the selected card when it was opened or deleted
    int m_orientation { 0 };  // of the selected card
    std::array<CSavedCardCell, 4> m_cells;
    DigitPictures m_digits;
    std::array<CPictureButton, 6> m_buttons;
};
