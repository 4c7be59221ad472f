// The colour dialog of the settings record: picks one colour and lets the user
// edit a set of 16 custom colours, which the record keeps and writes to the
// settings file. Colours are Windows colour values (0x00BBGGRR); a custom colour
// of -1 is an unused slot (shown white, kept -1 unless the user changes it).
#pragma once

#include <functional>

#include "platform/core/wintypes.h"

class CCardColorDialog {
public:
    static constexpr int kCustomColors = 16;

    // Runs the dialog modally, starting from the colour chosen last; returns IDOK
    // (the chosen colour is then GetColor) or IDCANCEL.
    int DoModal(int customColors[kCustomColors]);
    COLORREF GetColor() const { return m_color; }

private:
    COLORREF m_color { 0 };
};

// Tests: answers every colour dialog instead of a person. The hook may change the
// custom colours and sets `chosen`; it returns IDOK or IDCANCEL. An empty function
// restores the real dialog.
using ColorDialogHook = std::function<int(COLORREF initial, int customColors[16], COLORREF& chosen)>;
void SetColorDialogHookForTesting(ColorDialogHook hook);
