// The colour-effects dialog of the photo page: a 160 x 160 preview of the
// photo with the working settings of the effect tool, twelve sample buttons
// each showing what its choice would give, five adjustment buttons, undo,
// reset, OK and cancel. The colour mode (0 neither effect, 1 effect 11, 2
// effect 10) is remembered per photo slot in the settings; tints can be picked
// only in mode 0, so their buttons show latched and ignore clicks otherwise.
#pragma once

#include <array>

#include "app/DibImage.h"
#include "app/PictureButton.h"
#include "app/ScreenDialog.h"
#include "document/PhotoEffectTool.h"
#include "screens/step2/PhotoEffectsLayout.h"

class CCardDocument;

// A sample button: one face (mode 1) or a normal and a latched face (modes 4
// and 8) with an 80 x 80 sample picture over it. It reacts to the release
// only, with no pressed face; mode 8 latches itself when clicked, mode 4 is
// latched by its dialog; a latched button ignores clicks.
class CEffectPreviewButton : public CPictureButton {
public:
    CEffectPreviewButton() = default;
    ~CEffectPreviewButton() override;

    // `sample` is a library block taken over (null allowed).
    bool Create(CWnd* owner, int id, int mode, const RECT& rect, const CDibImage& strip, const RECT& stripRect,
                int value, PackedDib* sample, POINT sampleAt);
    void Latch();
    void Unlatch();
    // Frees the old sample and takes `sample` (a library block, null allowed).
    void SetSample(PackedDib* sample);

    bool IsLatched() const { return m_latched; }
    int GetMode() const { return m_mode; }
    const CDibImage& GetSample() const { return m_sample; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CutFaces(const CDibImage& strip, const RECT& stripRect);
    void Paint(CDC* dc);
    void RedrawNow();
    void OnLButtonUp();

    CWnd* m_owner { nullptr };
    int m_mode { photo_effects_layout::kModeSingle };
    bool m_latched { false };
    CDibImage m_normalFace;
    CDibImage m_latchedFace;  // modes 4 and 8
    CDibImage m_sample;
    POINT m_sampleAt { 0, 0 };
};

class CEffectDialog : public CScreenDialog {
public:
    CEffectDialog(CWnd* owner, CCardDocument* document, int slot);
    ~CEffectDialog() override;

    int GetColourMode() const { return m_mode; }
    int GetPreviousColourMode() const { return m_previousMode; }
    CPhotoEffectTool& GetTool() { return m_tool; }
    CPictureButton* GetButton(int id);
    CEffectPreviewButton* GetSampleButton(int id);
    const CDibImage& GetPreview() const { return m_preview; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;

private:
    void OnButtonClicked(int id, int value);
    void OnPlainButton(int id);
    void OnModeButton(int id);
    void ShowModeLatches();
    void LatchModeButton();
    void UndoMode();
    void ClearMode();
    void RefreshSamples();
    void RefreshPreview();
    void DrawPreview(CDC* dc);
    void StoreMode();

    CCardDocument* m_document;
    int m_slot;
    CPhotoEffectTool m_tool;
    CDibImage m_preview;
    int m_mode { 0 };
    int m_previousMode { 0 };
    bool m_closing { false };
    std::array<CPictureButton, photo_effects_layout::kButtons.size()> m_buttons;
    std::array<CEffectPreviewButton, photo_effects_layout::kSamples.size()> m_samples;
};
