// The user materials manager, opened from the main menu: the user's clips
// (up to ten, in the same cells as the clip picker: add, edit, delete) and the
// stock phrases (up to twenty, in a list: add, edit, delete). Clip files change
// on disk at once; the phrases live in the settings, which write them at exit.
// It closes only through its close button.
#pragma once

#include <string>

#include "app/ScreenDialog.h"
#include "screens/materials/ClipCell.h"
#include "screens/parts/ButtonGroup.h"

class QListWidget;

class CClipManagerDialog : public CScreenDialog {
public:
    explicit CClipManagerDialog(CWnd* owner);
    ~CClipManagerDialog() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CClipCellList& GetCells() { return m_cells; }
    QListWidget* GetPhraseList() const { return m_phrases; }
    CPictureButton* FindButton(int id) { return m_buttons.Find(id); }

protected:
    void CreateControls() override;

private:
    void OnButtonClicked(int id);
    void OnCellClick(WPARAM code, int index);
    void NewPhrase();
    void EditPhrase();
    void DeletePhrase();

    CClipCellList m_cells;
    QListWidget* m_phrases { nullptr };  // mirrors the settings' phrases; owned by the widget
    CButtonGroup<7> m_buttons;
};

// Makes this dialog the one the main menu's user materials button opens.
void RegisterClipManager();
