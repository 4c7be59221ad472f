/*
 * Fills a settings record with its defaults and converts the trapezoid and arch insets from
 * absolute lengths into ten-thousandths of the box. The `relative` fields tell the two forms
 * apart: 0 asks for conversion, 1 marks insets already in ten-thousandths, as the defaults are.
 * Conversion needs a box with positive sides and otherwise leaves the record unchanged.
 */
#include "textfx/TextEffectSettings.h"

#include <algorithm>
#include <cstring>

#include "platform/core/wintypes.h"

const char kDefaultTextFaceName[] = "\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9";

void InitTextEffectSettings(TextEffectSettings* s)
{
    // Clears everything first, so fields not set below, the flags among them, start at 0.
    std::memset(s, 0, sizeof *s);
    s->font.size = 200;
    s->font.charSet = 128;
    std::memcpy(s->font.faceName, kDefaultTextFaceName, sizeof kDefaultTextFaceName);
    s->layout.smoothing = 1;
    s->outline.colour = 0x808080;
    s->outline.offsetX = 2;
    s->outline.offsetY = 2;
    s->softShadow.colour = 255;
    s->softShadow.spreadRadius = 2;
    s->relief.offsetX = 2;
    s->relief.offsetY = 2;
    s->relief.strength = 20;
    s->relief.softWidth = 3;
    s->relief.softLevel = 6;
    s->dropShadow.offsetX = 10;
    s->dropShadow.offsetY = 8;
    s->circle.innerRatio = 6000;
    s->circle.outerSide = 1;
    s->arc.angle = 90;
    s->arc.direction = 1;
    s->trapezoid.horizontal[2] = 3000;
    s->trapezoid.horizontal[3] = 3000;
    s->trapezoid.relative = 1;
    s->arch.vertical[0] = 3000;
    s->arch.vertical[1] = 3000;
    s->arch.relative = 1;
}

namespace {
// An inset of 30 in a length of 200 gives 1500; 700 in 100 would give 70000 and becomes 65535.
std::uint16_t PerTenThousand(std::uint16_t inset, int length)
{
    // Large absolute insets on a small box saturate instead of wrapping.
    return static_cast<std::uint16_t>(std::clamp(MulDiv(inset, 10000, length), 0, 65535));
}
}  // namespace

void NormaliseShapeOffsets(TextEffectSettings* s)
{
    int w = s->font.boxWidth;
    int h = s->font.boxHeight;
    // Insets given for no box yet are converted against the first real one.
    if (w <= 0 || h <= 0)
        return;
    if (s->trapezoid.relative == 0) {
        for (auto& x : s->trapezoid.horizontal)
            x = PerTenThousand(x, w);
        for (auto& y : s->trapezoid.vertical)
            y = PerTenThousand(y, h);
        // Set after both loops, so that a later call does not convert the same insets twice.
        s->trapezoid.relative = 1;
    }
    if (s->arch.relative == 0) {
        for (auto& x : s->arch.horizontal)
            x = PerTenThousand(x, w);
        for (auto& y : s->arch.vertical)
            y = PerTenThousand(y, h);
        s->arch.relative = 1;
    }
}
