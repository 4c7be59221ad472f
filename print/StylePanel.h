// The wizard's style panel: three radio buttons for one card in every place,
// four cards each twice along its row, or eight different cards.
#pragma once

#include <array>

#include "app/PictureButton.h"
#include "app/PictureWnd.h"
#include "print/layouts/PrintWizardLayout.h"

class CPrintWizardScreen;

class CPrintStylePanel : public CPictureWnd {
public:
    CPrintStylePanel() = default;
    ~CPrintStylePanel() override;

    bool Create(CPrintWizardScreen* screen);

    int GetStyle() const { return m_style; }
    CPictureButton* GetButton(int id);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;

private:
    void OnLatched(int id);

    CPrintWizardScreen* m_screen { nullptr };
    int m_style { 0 };                 // the one shown checked
    const CDibImage* m_strip { nullptr };  // during creation only
    std::array<CPictureButton, print_wizard_layout::kStyleButtons.size()> m_buttons;
};
