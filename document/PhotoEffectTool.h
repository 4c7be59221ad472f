// The colour-effect tool of the effects dialog: a working copy and a one-step
// undo copy of the thirteen effect settings of one photo, a 160 x 160 preview
// and twelve 80 x 80 samples rendered from the photo as the card shows it
// (cropped, on white, unfiltered), and Apply, which writes the settings into
// the document and rebuilds the photo's screen copy from the unfiltered
// full-resolution photo, so effects never pile up.
//
// Each sample shows what its choice would give: the choice's entry is forced
// on with its values, the entries the choice switches off are left out, and
// every other enabled entry is applied as it stands.
#pragma once

#include <initializer_list>
#include <memory>

#include "document/EffectHelper.h"
#include "imaging/PackedDib.h"

class CCardDocument;
class CGvDib24;
class CGvLayerWindow;

constexpr int kEffectPreviewSize = 160;
constexpr int kEffectSampleSize = 80;

class CPhotoEffectTool {
public:
    CPhotoEffectTool();
    virtual ~CPhotoEffectTool();
    CPhotoEffectTool(const CPhotoEffectTool&) = delete;
    CPhotoEffectTool& operator=(const CPhotoEffectTool&) = delete;

    // Slot 1 or 4 of a document with a card whose row holds a photo: both
    // copies take the row's settings and the two sources are built. False
    // otherwise (the renderers then give null).
    bool Setup(int slot, CCardDocument* document);

    // New library blocks (24 bits) the caller owns, or null before a
    // successful Setup.
    PackedDib* RenderPreview() const;
    PackedDib* RenderEffect9Sample360() const;
    PackedDib* RenderEffect9Sample0() const;
    PackedDib* RenderEffect9Sample32() const;
    PackedDib* RenderEffect9Sample256() const;
    PackedDib* RenderEffect9Sample128() const;
    PackedDib* RenderEffect9Sample64() const;
    PackedDib* RenderEffect12Sample() const;
    PackedDib* RenderEffect4LowSample() const;
    PackedDib* RenderEffect4HighSample() const;
    PackedDib* RenderModeNoneSample() const;
    PackedDib* RenderModeEffect10Sample() const;
    PackedDib* RenderModeEffect11Sample() const;

    // The choices; each saves an undo point first.
    void AdjustEffect6();
    void AdjustEffect9Value192();
    void AdjustEffect9Value0();
    void AdjustEffect1();
    void AdjustEffect2();
    void AdjustEffect3();
    void PickEffect9Value360();
    void PickEffect9Value0();
    void PickEffect9Value32();
    void PickEffect9Value256();
    void PickEffect9Value128();
    void PickEffect9Value64();
    void PickEffect12();
    void PickEffect4Low();
    void PickEffect4High();
    void SetModeNone();
    void SetModeEffect10();
    void SetModeEffect11();

    void SaveUndo();
    // Exchanges the working and the undo copy; a second call redoes.
    void Undo();
    // An undo point, then every working entry {0, 0, 255}.
    void Reset();
    // The working settings into the document, the screen copy rebuilt.
    void Apply();

    const EffectSetting* GetWorking() const { return m_working; }
    const EffectSetting* GetUndo() const { return m_undo; }
    int GetRow() const { return m_row; }
    const CGvDib24* GetPreviewSource() const { return m_previewSource.get(); }
    const CGvDib24* GetSampleSource() const { return m_sampleSource.get(); }

private:
    // Entry `index` on with p1 (p2 kept); the listed entries off.
    void Choose(int index, int p1, std::initializer_list<int> off);
    void Choose(int index, int p1, int p2, std::initializer_list<int> off);
    // A sample: `forced` (when >= 0) applied with (p1, p2) whatever the working
    // copy says, the `skipped` entries left out.
    PackedDib* RenderSample(int forced, int p1, int p2, std::initializer_list<int> skipped) const;
    static PackedDib* Render(CGvDib24* source, const EffectSetting effects[kEffectCount]);
    // The photo as the card shows it, fitted on white into n x n.
    CGvDib24* BuildSource(int n) const;

    CCardDocument* m_document { nullptr };
    CGvLayerWindow* m_cardWindow { nullptr };  // the card's; null when the slot held no photo
    int m_row { -1 };                          // 1 or 4
    std::unique_ptr<CGvDib24> m_previewSource;  // 160 x 160
    std::unique_ptr<CGvDib24> m_sampleSource;   // 80 x 80
    EffectSetting m_working[kEffectCount];
    EffectSetting m_undo[kEffectCount];
};
