// The text effect engine's one public object: turns a text and a
// TextEffectSettings into pixels of a caller's bitmap. It owns a main block for
// the text itself and, for the outline, soft shadow and relief, an effect block
// (a copy of the main block with the effect's class and margins) whose
// coverage is the raw material of the effect. It keeps the extent of the whole
// rendering and the position of the text inside it, and distributes a
// requested box between the two blocks so that the rendering fills it exactly.
//
// Usage, as the effect text layer does it: construct from initialised settings,
// set parameter records, switch the effect and the shape on, then set the font
// part (with its box and fit to box) so both blocks are laid out for the box;
// Relayout builds the coverages; RenderClipped blends into a 24-bit DIB.
// Coverage is built at most once per change; colour and transparency changes
// only composite again. Rasterising can raise CMemoryException.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/wintypes.h"
#include "textfx/TextBlock.h"
#include "textfx/TextEffectSettings.h"

class CTextEffectRenderer {
public:
    CTextEffectRenderer(const TextEffectSettings& settings, const char* text);
    ~CTextEffectRenderer();
    CTextEffectRenderer(const CTextEffectRenderer&) = delete;
    CTextEffectRenderer& operator=(const CTextEffectRenderer&) = delete;

    // The main block's settings with the renderer's flags and the extent in the box fields.
    void GetSettings(TextEffectSettings* settings) const;
    TextEffectSettings GetSettings() const;

    void SetFont(const TextFontSettings& font);
    void SetText(const char* text);
    void SetBold(std::uint8_t bold);
    void SetItalic(std::uint8_t italic);
    void SetSmoothing(std::uint8_t smoothing);
    void SetAlignment(int alignment);
    void SetVertical(std::uint8_t vertical);
    void SetCharSpacing(int spacing);
    void SetLineSpacing(int spacing);
    void SetRotation(int rotation);  // tenths of a degree, taken modulo 3600
    void SetTextColour(const TextColourParams& colour);

    void SetCircle(bool on);
    void SetArc(bool on);
    void SetTrapezoid(bool on);
    void SetArch(bool on);
    void SetCircleParams(const TextCircleParams& params);
    void SetArcParams(const TextArcParams& params);
    void SetTrapezoidParams(const TextTrapezoidParams& params);
    void SetArchParams(const TextArchParams& params);

    void SetOutline(bool on);
    void SetSoftShadow(bool on);
    void SetRelief(bool on);
    void SetDropShadow(bool on);
    void SetOutlineParams(const TextOutlineParams& params);
    void SetSoftShadowParams(const TextSoftShadowParams& params);
    void SetReliefParams(const TextReliefParams& params);
    void SetDropShadowParams(const TextDropShadowParams& params);
    void RemoveEffect();

    // Distributes `size` between the blocks (nothing when it equals the extent).
    void SetBoxSize(SIZE size);
    // Builds the coverage of both blocks.
    void Relayout();
    void FreeBitmaps();
    void UpdateExtent();

    // Blends the whole extent into a 24-bit DIB with its top-left at (x, y).
    void Render(const BITMAPINFOHEADER* header, std::uint8_t* bits, int x, int y);
    // Blends the part (left, top, right, bottom) of the extent into a 24-bit
    // DIB with that part's top-left at (x, y). Other depths are left alone.
    void RenderClipped(const BITMAPINFOHEADER* header, std::uint8_t* bits, int x, int y, int left, int top,
        int right, int bottom);
    // Sets the box to the rectangle's size and writes colour with 7-bit alpha
    // into a 32-bit DIB at the rectangle's top-left. Other depths are left alone.
    void RenderInRect(const BITMAPINFOHEADER* header, std::uint8_t* bits, const RECT& rect);

    // Class-wide: the finer blending of the text and outline composites (off at start).
    static void SetQualityMode(bool on);

    SIZE GetExtent() const { return m_extent; }
    POINT GetOrigin() const { return m_origin; }
    std::uint32_t GetFlags() const { return m_flags; }
    const CTextBlock* MainBlock() const { return m_main.get(); }
    const CTextBlock* EffectBlock() const { return m_effect.get(); }

private:
    struct Distribution {
        SIZE main;
        SIZE effect;
    };
    static Distribution Distribute(const TextEffectSettings& settings, std::uint32_t effectClass, bool hasEffect, SIZE box);
    void SwitchEffect(std::uint32_t effectClass, bool on);
    template <typename F>
    void OnBlocks(F&& f)
    {
        f(*m_main);
        if (m_effect)
            f(*m_effect);
    }
    // A change to both blocks that can change their boxes.
    template <typename F>
    void Relaid(F&& f)
    {
        OnBlocks(f);
        UpdateExtent();
    }
    POINT MainPlacement() const;

    void CompositeOutline(const BITMAPINFOHEADER* header, std::uint8_t* bits, int x, int y, int l, int t, int r, int b);
    void CompositeSoftShadow(const BITMAPINFOHEADER* header, std::uint8_t* bits, int x, int y, int l, int t, int r, int b);
    void CompositeRelief(const BITMAPINFOHEADER* header, std::uint8_t* bits, int x, int y, int l, int t, int r, int b);
    void CompositeDropShadow(const BITMAPINFOHEADER* header, std::uint8_t* bits, int x, int y, int l, int t, int r, int b);
    void CompositeOutlineRgba(const BITMAPINFOHEADER* header, std::uint8_t* bits, const RECT& rect);
    void CompositeSoftShadowRgba(const BITMAPINFOHEADER* header, std::uint8_t* bits, const RECT& rect);
    void CompositeReliefRgba(const BITMAPINFOHEADER* header, std::uint8_t* bits, const RECT& rect);

    std::uint32_t m_flags { 0 };
    std::unique_ptr<CTextBlock> m_main;
    std::unique_ptr<CTextBlock> m_effect;
    SIZE m_extent { 0, 0 };
    POINT m_origin { 0, 0 };
};
