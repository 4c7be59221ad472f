// The text page of step 2: edits the card's seven text rows, 12 and 13 effect
// texts (edge effect and shape) and 14 to 18 plain texts (optional shadow).
// For the chosen row the user types the text in the text input dialog, picks a
// face, bold and italic, an edge effect or a shadow, a shape, and two colours.
// Every change goes to the card document at once; the page keeps one slot per
// row only to drive its buttons and to style a text when it is created, so
// choices made for an empty row are applied to the text entered next.
#pragma once

#include <QComboBox>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "screens/step2/Step2SubPageParts.h"
#include "screens/parts/ButtonGroup.h"
#include "screens/step2/Step2PageLayout.h"

class CCardDocument;

// The font list: a drop-down list that tells when it closes, as the page
// takes the face chosen then.
class CFontComboBox : public QComboBox {
public:
    CFontComboBox(QWidget* parent, std::function<void()> closedUp);
    void hidePopup() override;

private:
    std::function<void()> m_closedUp;
};

struct TextSlot {
    BYTE present { 0 };               // the row holds a text
    int plain { 0 };                  // 0 effect text (rows 12, 13), 1 plain text
    int row { 12 };
    BYTE normal { 1 };                // neither bold nor italic
    BYTE bold { 0 };
    BYTE italic { 0 };
    BYTE shadow { 0 };                // plain text only
    int edge { 0 };                   // effect text 0..3; plain text 1 while the shadow is on
    int shape { 0 };                  // effect text 0..8
    COLORREF textColour { 0xFFFFFF };
    COLORREF secondColour { 0x000000 };  // effect colour, or the shadow's
    COLORREF shownColour { 0xFFFFFF };   // in the colour box
    int charset { 0 };
    std::string face;                 // code-page bytes
};

struct FaceEntry {
    std::string name;                 // code-page bytes
    int charset { 0 };
    std::string family;               // the installed family it names (UTF-8)
};

class CTextEditPage : public CStep2PictureSubPage {
public:
    CTextEditPage();
    ~CTextEditPage() override;

    // The page at its place in `owner` (the step-2 container); the document outlives it.
    bool Create(CWnd* owner, CCardDocument* document) override;

    int GetCurrentSlot() const { return m_current; }
    const TextSlot& GetSlot(int i) const { return m_slots[static_cast<size_t>(i)]; }
    int GetColourChoice() const { return m_colourChoice; }
    const std::vector<FaceEntry>& GetFaces() const { return m_faces; }
    // The face table entry whose name is exactly `name`, else entry 0 (-1 with no faces).
    int FindFace(const std::string& name) const;
    // The table entry a face name draws with (itself, or the face an alias
    // stands for); -1 when none does.
    int FindDrawingFace(const std::string& name, int charset) const;
    // Where a new text starts: the first face of the settings' list that is
    // installed, else a Japanese gothic face, else the first listed; -1 with no faces.
    int PreferredFace() const;
    CFontComboBox* GetFontBox() const { return m_fontBox; }
    CPictureButton* FindButton(int id);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    void DrawBackground(CDC* dc) override;

private:
    TextSlot& Current() { return m_slots[static_cast<size_t>(m_current)]; }
    bool IsPlain() const { return m_slots[static_cast<size_t>(m_current)].plain != 0; }

    void CreateFontBox();
    void FillFaces();
    void InitSlot(int row);
    void LoadEffectSlot(TextSlot& slot);
    void LoadPlainSlot(TextSlot& slot);
    void ShowSlot();
    void ShowEffectControls();
    void ShowPlainControls();
    void SelectFaceInBox(const std::string& face, int charset);
    void SelectPreferredFace();
    void RedrawColourBox();

    void OnButtonClicked(int id, int value);
    void OnButtonLatched(int id, int value);
    void OnButtonDblClk(int id);
    void OnToggle(int id, int value, bool on);
    void OnPageCommand(int row);
    void OnFontCloseUp();

    void SetNormal(bool on);
    void SetStyle(BYTE TextSlot::*style, bool on);
    void SetOutline(bool on);
    void SetShadowEdge(bool on);
    void SetReliefEdge(bool on);
    void SetEdge(int edge);
    void UncheckOtherEdges();
    void SetShape(int id, bool on);
    void ChooseColourTarget(int id);
    void SetEditedColour(COLORREF colour);
    void ApplyColours();
    void ApplyComboFont();
    void SetSlotFont(int entry);
    void ApplyStyles();
    void EnterText();
    void DeleteText();
    void ClearSlot(TextSlot& slot);
    void ChooseSlot(int id);

    std::vector<FaceEntry> m_faces;         // enumeration order, at most 1024
    CFontComboBox* m_fontBox { nullptr };   // owned by the page's widget
    std::array<TextSlot, 7> m_slots;
    int m_current { 0 };
    int m_colourChoice { 0 };               // 0 text colour, 1 second colour

    CButtonGroup<2> m_plainButtons;
    CButtonGroup<7> m_slotButtons;
    CButtonGroup<3> m_styleButtons;
    CButtonGroup<3> m_edgeButtons;
    CButtonGroup<8> m_shapeButtons;
    CButtonGroup<2> m_colourButtons;
    CSwatchBox m_swatches;
};

// Makes this page the text page of the step-2 container.
void RegisterTextPage();
