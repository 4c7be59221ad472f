// The photo page of step 2: a choice of photo slot (1 or 4) and the photo
// tools on the chosen slot: crop, colour effects and photo frame (modal
// dialogs), turn, in front of or behind the other photo, restore both photos
// from the card's source, and delete. Tools on an empty slot do nothing.
#pragma once

#include <array>

#include "app/PictureButton.h"
#include "screens/step2/Step2Container.h"

class CPhotoEditPage : public CStep2SubPage {
public:
    CPhotoEditPage() = default;
    ~CPhotoEditPage() override;

    // The window from "step2_1" (15, 73)-(265, 480), at (15, 73) in the container.
    bool Create(CWnd* container, CCardDocument* document) override;

    int GetSlot() const { return m_slot; }
    CPictureButton* GetButton(int id);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;

private:
    void OnButtonClicked(int id);
    void OnButtonLatched(int id);
    void OnPageCommand(WPARAM row);
    void ShowSlot(int slot);
    bool SlotHasPhoto() const;
    void RestorePhotos();
    void DeletePhoto();
    template <class Dialog>
    void RunDialog();

    CCardDocument* m_document { nullptr };
    int m_slot { 1 };
    std::array<CPictureButton, step2_layout::kPhotoButtons.size()> m_buttons;
};
