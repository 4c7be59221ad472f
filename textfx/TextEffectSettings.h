// The one flat record that configures the text effect engine: font, layout,
// text colour, a flag word (shape bits and the edge-effect class), and the
// parameters of every effect and shape. Each part is also the parameter record
// of one renderer setter, so a caller can change one aspect alone. The record
// owns nothing and is copied whole; every glyph block keeps its own copy.
//
// Units: lengths in pixels; ratios per 10000 of a reference length; colours are
// COLORREF (0x00BBGGRR); transparencies run from 0 (opaque) to 128 (invisible);
// soft-edge widths are radii, soft-edge levels bend the softened edge.
#pragma once

#include <cstdint>

// Flag word.
constexpr std::uint32_t TFX_TRAPEZOID = 0x1;
constexpr std::uint32_t TFX_ARCH = 0x2;
constexpr std::uint32_t TFX_WARP_MASK = 0x3;
constexpr std::uint32_t TFX_CIRCLE = 0x10;
constexpr std::uint32_t TFX_ARC = 0x20;
constexpr std::uint32_t TFX_CURVE_MASK = 0x30;
constexpr std::uint32_t TFX_OUTLINE = 0x100;
constexpr std::uint32_t TFX_SOFT_SHADOW = 0x200;
constexpr std::uint32_t TFX_RELIEF = 0x400;
constexpr std::uint32_t TFX_DROP_SHADOW = 0x800;
constexpr std::uint32_t TFX_EFFECT_MASK = 0xF00;

constexpr int kTextFaceNameSize = 32;

// Members are left unset by construction (value-initialise with {} for zeros);
// callers fill a record with InitTextEffectSettings.
struct TextFontSettings {
    std::int32_t size;       // tenths of a point; 0 becomes 200 when a block is built
    std::int32_t boxWidth;   // the box the text must fill (fit to box), pixels
    std::int32_t boxHeight;
    std::uint8_t fitToBox;   // 1: scale the text to fill the box
    std::uint8_t charSet;    // LOGFONT character set
    std::uint8_t italic;
    std::uint8_t bold;       // weight 700 instead of 400
    char faceName[kTextFaceNameSize];  // ANSI code-page bytes, zero-terminated

    bool operator==(const TextFontSettings&) const = default;
};

struct TextLayoutParams {
    std::uint8_t smoothing;    // 1: anti-alias the edges of the coverage
    std::uint8_t vertical;     // 1: lines become columns, right to left
    std::int32_t alignment;    // 0 start, 1 centre, 2 end
    std::int16_t charSpacing;  // per 10000 of the widest character
    std::int16_t lineSpacing;  // per 10000 of the character height
    std::int16_t rotation;     // of each character, tenths of a degree, 0 to 3599

    bool operator==(const TextLayoutParams&) const = default;
};

struct TextColourParams {
    std::uint32_t colour;
    std::uint8_t transparency;
    std::uint8_t softWidth;  // softening of the text's own coverage
    std::int8_t softLevel;
};

struct TextOutlineParams {
    std::uint32_t colour;
    std::int8_t offsetX;
    std::int8_t offsetY;
    std::uint8_t transparency;
    std::uint8_t softWidth;
    std::int32_t softLevel;  // only its low byte counts, read as a signed byte
};

struct TextSoftShadowParams {
    std::uint32_t colour;
    std::uint8_t spreadRadius;  // growth of the shadow before softening
    std::uint8_t transparency;
    std::uint8_t softWidth;     // its level is the text's soft-edge level
};

struct TextReliefParams {
    std::int8_t offsetX;  // half the distance between the light and the dark copy
    std::int8_t offsetY;
    std::uint8_t strength;  // 20 is the usual strength
    std::uint8_t softWidth;
    std::int8_t softLevel;
};

struct TextDropShadowParams {
    std::uint32_t nearColour;
    std::uint32_t farColour;
    std::int8_t offsetX;  // displacement of the farthest step
    std::int8_t offsetY;
    std::uint8_t transparency;
};

struct TextCircleParams {
    std::uint16_t innerRatio;  // first line's radius per 10000 of its outer edge
    std::uint8_t evenSpacing;  // 1: characters spread evenly round the whole circle
    std::uint8_t outerSide;    // 1: clockwise over the top, baselines on the circle

    bool operator==(const TextCircleParams&) const = default;
};

struct TextArcParams {
    std::int32_t angle;       // degrees spanned by the longest line
    std::uint8_t direction;   // 1: bulges upward, baselines on the arc

    bool operator==(const TextArcParams&) const = default;
};

struct TextTrapezoidParams {
    // Left-at-top, right-at-top, left-at-bottom, right-at-bottom insets.
    std::uint16_t horizontal[4];
    // Top-at-left, bottom-at-left, top-at-right, bottom-at-right insets.
    std::uint16_t vertical[4];
    std::uint8_t relative;  // 1: per 10000 of the bitmap; 0: pixels of the current box

    bool operator==(const TextTrapezoidParams&) const = default;
};

struct TextArchParams {
    std::uint16_t vertical[2];    // top edge, bottom edge
    std::uint16_t horizontal[2];  // left edge, right edge
    std::uint8_t variant;   // 1: insets largest on the middle line (a waist)
    std::uint8_t relative;

    bool operator==(const TextArchParams&) const = default;
};

struct TextEffectSettings {
    TextFontSettings font;
    TextLayoutParams layout;
    TextColourParams text;
    std::uint32_t flags;
    TextOutlineParams outline;
    TextSoftShadowParams softShadow;
    TextReliefParams relief;
    TextDropShadowParams dropShadow;
    TextCircleParams circle;
    TextArcParams arc;
    TextTrapezoidParams trapezoid;
    TextArchParams arch;
};

// The default face, "ＭＳ Ｐ明朝", as code-page 932 bytes.
extern const char kDefaultTextFaceName[];

// Zeroes the record and sets the defaults.
void InitTextEffectSettings(TextEffectSettings* settings);

// Converts absolute trapezoid and arch insets (relative flag 0) to per-10000
// values against the record's current box, then marks them relative.
void NormaliseShapeOffsets(TextEffectSettings* settings);
