// Step 1 of the card editor: the user picks one of the card's two photo
// places and fills it from a picture file, the camera, a scanner or the
// stored-image library, or deletes its photo. Every picture is checked
// against the size limits before the card takes it over.
#pragma once

#include <array>

#include "app/PictureButton.h"
#include "screens/library/ImageSourcePictures.h"
#include "screens/editor/StepPage.h"
#include "screens/editor/Step1Layout.h"

class CCardDocument;

// Plugs the photo (step 1), decoration-frame (step 3) and save-and-print
// (step 4) pages into the card editor, and the stored-image library into the
// main menu.
void RegisterPhotoFrameAndSavePages();

class CPhotoStepPage : public CStepPage {
public:
    CPhotoStepPage() = default;
    ~CPhotoStepPage() override;

    bool Create(CWnd* editor, CCardDocument* document) override;

    int GetSlot() const { return m_slot; }
    int GetSource() const { return m_source; }
    CPictureButton* GetButton(int id);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;

private:
    void OnButtonClicked(int id);
    void OnButtonLatched(int id);
    void OnChildNotify(WPARAM code, LPARAM lParam);
    void OnPageCommand(WPARAM code, LPARAM lParam);
    void SelectSlot(int slot);
    void UpdateDeleteButton();
    // Hands the inbox's picture to the card when it passes the size check.
    void PutOnCard();
    void FromFile();
    void Acquire();
    void DeletePhoto();
    void PostTitle();

    int m_slot { 1 };                    // CARD_ROW_PHOTO1 or CARD_ROW_PHOTO2
    int m_source { kSourceCamera };
    CPictureInbox m_inbox;               // the picture last delivered
    CCardDocument* m_document { nullptr };
    std::array<CPictureButton, step1_layout::kButtons.size()> m_buttons;
};
