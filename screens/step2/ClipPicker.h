// The clip picker: the user's stored clips in ten cells, to choose one for a
// clip row of the card, with new, edit and delete. The thumbnails are read
// shortly after the dialog shows, so it opens at once.
#pragma once


#include "app/ScreenDialog.h"
#include "screens/parts/ButtonGroup.h"
#include "screens/materials/ClipCell.h"

class CClipPickerDialog : public CScreenDialog {
public:
    explicit CClipPickerDialog(CWnd* owner);
    ~CClipPickerDialog() override;

    // The clip list entry of the chosen cell; empty when there are no clips.
    const char* GetChosenClipName() const { return m_cells.GetChosenName(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CClipCellList& GetCells() { return m_cells; }
    CPictureButton* FindButton(int id) { return m_buttons.Find(id); }

protected:
    void CreateControls() override;

private:
    void OnButtonClicked(int id);
    void OnCellClick(WPARAM code, int index);

    CClipCellList m_cells;
    CButtonGroup<5> m_buttons;
};
