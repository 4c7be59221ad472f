// The image-source dialog ("im_w"): one picture from a picture file, the
// camera or a scanner, checked against the size limits and handed to the
// caller. Mode 0 opens the file dialog at once and closes when it is done;
// mode 1 lets the user choose the source and stays open after a refusal.
#pragma once

#include <array>

#include "app/PictureButton.h"
#include "app/ScreenDialog.h"
#include "screens/library/ImageSourcePictures.h"
#include "screens/library/ImageSourceLayout.h"

constexpr BYTE IMAGE_SOURCE_FILE_AT_ONCE = 0;
constexpr BYTE IMAGE_SOURCE_CHOOSE = 1;

class CImageSourceDialog : public CScreenDialog {
public:
    CImageSourceDialog(CWnd* owner, BYTE mode);
    ~CImageSourceDialog() override;

    // After IDOK: the picture (a process-heap block) for the caller to take
    // over; null otherwise. A picture not taken is freed with the dialog.
    PackedDib* GetPicture();

    BYTE GetMode() const { return m_mode; }
    int GetSource() const { return m_source; }
    CPictureButton* GetButton(int id);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;

private:
    void OnButtonClicked(int id);
    void OnButtonLatched(int id);
    void FromFile();
    void Acquire();
    void Accept();

    BYTE m_mode;
    bool m_accepted { false };  // ended with IDOK: the picture passed
    int m_source { kSourceCamera };
    CPictureInbox m_inbox;
    std::array<CPictureButton, image_source_layout::kButtons.size()> m_buttons;
};
