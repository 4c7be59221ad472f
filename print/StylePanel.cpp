/*
 * Lets the user choose how many different cards the sheet holds. Creation reads the style from the
 * wizard screen and checks its button; a latched button then passes the new style back to the
 * screen, which redraws the sheet, and releases the other buttons.
 */
#include "print/StylePanel.h"

#include "app/Messages.h"
#include "print/PrintWizardParts.h"
#include "print/PrintWizardScreen.h"

using namespace print_wizard_layout;

CPrintStylePanel::~CPrintStylePanel() = default;

bool CPrintStylePanel::Create(CPrintWizardScreen* screen)
{
    m_screen = screen;
    m_style = screen ? screen->GetStyle() : 0;
    CDibImage picture;
    LoadScreenPicture(picture, kStylePicture);
    // Lent to CreateControls during creation only, since the picture is a local.
    m_strip = &picture;
    const bool created = CreateFromDibRect(screen, picture.GetPackedDib(), kPanelAt, kPanelFace);
    m_strip = nullptr;
    return created;
}

void CPrintStylePanel::CreateControls()
{
    if (m_strip)
        print_wizard::CreateButtons(this, kStyleButtons, m_buttons, *m_strip);
    // Button ids follow the style numbers: style 2 has the first button's id plus 2.
    if (CPictureButton* button = GetButton(kStyleButtons[0].id + m_style))
        button->Check();
}

CPictureButton* CPrintStylePanel::GetButton(int id)
{
    return print_wizard::FindButton(m_buttons, id);
}

void CPrintStylePanel::OnLatched(int id)
{
    const int style = id - kStyleButtons[0].id;
    if (style < 0 || style >= kStyleCount)
        return;
    if (m_screen)
        m_screen->SetStyle(style);
    m_style = style;
    for (CPictureButton& button : m_buttons) {
        // The latched button is skipped, so exactly the chosen style stays pressed.
        if (button.GetId() != id)
            button.Uncheck();
    }
}

LRESULT CPrintStylePanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_BUTTON_LATCHED) {
        OnLatched(static_cast<int>(wParam));
        return 0;
    }
    return CPictureWnd::WindowProc(message, wParam, lParam);
}
