// Drawing of the sample data pictures: dialog faces with their message and
// button strips whose frames (normal, pressed, latched, disabled) each carry the
// label and look plainly different. Used by the data generator to write the
// pictures and by the dialogs to draw a stand-in when a picture file is missing,
// so both show the same thing.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/layouts/ButtonStrip.h"
#include "app/layouts/PictureCut.h"

namespace picture_art {

inline QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

inline QFont LabelFont(int pixelSize, bool bold = false, bool condensed = false)
{
    QFont font(condensed ? QStringLiteral("DejaVu Sans Condensed") : QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Draws `text` in `box`, word-wrapped, with the largest pixel size from
// `maxPixel` down to `minPixel` that fits.
inline void DrawFittedText(QPainter& p, const QRect& box, const QString& text, int maxPixel, int minPixel,
                           int align, bool bold = false, bool condensed = false)
{
    const int flags = align | Qt::TextWordWrap;
    int size = maxPixel;
    for (; size > minPixel; --size) {
        const QFontMetrics metrics(LabelFont(size, bold, condensed));
        const QRect need = metrics.boundingRect(box, flags, text);
        if (need.width() <= box.width() && need.height() <= box.height())
            break;
    }
    p.setFont(LabelFont(size, bold, condensed));
    p.drawText(box, flags, text);
}

enum class FrameLook { Normal, Pressed, Latched, Disabled };

inline void DrawButtonFrame(QPainter& p, const QRect& r, const QString& label, FrameLook look)
{
    QColor face, text, light, dark;
    switch (look) {
    case FrameLook::Normal:
        face = QColor(0xE4, 0xEA, 0xF2), text = QColor(0x10, 0x20, 0x40);
        light = Qt::white, dark = QColor(0x50, 0x60, 0x78);
        break;
    case FrameLook::Pressed:
        face = QColor(0x8C, 0xA4, 0xC0), text = QColor(0x08, 0x10, 0x28);
        light = QColor(0x40, 0x50, 0x68), dark = QColor(0xE0, 0xE8, 0xF0);
        break;
    case FrameLook::Latched:
        face = QColor(0xF4, 0xC4, 0x4C), text = QColor(0x30, 0x18, 0x00);
        light = QColor(0x80, 0x50, 0x00), dark = QColor(0xFF, 0xEC, 0xB0);
        break;
    case FrameLook::Disabled:
        face = QColor(0xC8, 0xC8, 0xC8), text = QColor(0x7C, 0x7C, 0x7C);
        light = QColor(0xA8, 0xA8, 0xA8), dark = QColor(0xA8, 0xA8, 0xA8);
        break;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(r, face);
    p.setPen(light);
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    p.setPen(dark);
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    QRect box = r.adjusted(2, 1, -2, -1);
    if (look == FrameLook::Pressed || look == FrameLook::Latched)
        box.translate(1, 1);
    if (look == FrameLook::Latched) {
        // A mark on the left tells "on" apart without relying on colour alone.
        const int d = std::min(6, r.height() / 3);
        p.setBrush(QColor(0x30, 0x18, 0x00));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRect(r.left() + 3, r.center().y() - d / 2, d, d));
        box.setLeft(box.left() + d + 2);
    }
    p.setPen(text);
    p.setBrush(Qt::NoBrush);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int maxPixel = std::max(8, std::min(15, r.height() / 2));
    DrawFittedText(p, box, label, maxPixel, 7, Qt::AlignCenter, look == FrameLook::Latched, true);
    p.restore();
}

// The frames of one button strip, in the order the button cuts them.
inline void DrawButtonStrip(QPainter& p, const RECT& strip, int flags, const QString& label)
{
    const int count = ButtonFrameCount(flags);
    const int width = (strip.right - strip.left) / count;
    std::vector<FrameLook> looks { FrameLook::Normal, FrameLook::Pressed };
    if (flags & BTN_FLAG_LATCHED_FRAME)
        looks.push_back(FrameLook::Latched);
    if (flags & BTN_FLAG_DISABLED_FRAME)
        looks.push_back(FrameLook::Disabled);
    for (int i = 0; i < count; ++i) {
        const QRect frame(strip.left + i * width, strip.top, width, strip.bottom - strip.top);
        DrawButtonFrame(p, frame, label, looks[static_cast<size_t>(i)]);
    }
}

// A dialog or screen face: a heading band, the message and a small tag (the
// picture's name) in the lower right corner. `textArea` is where the message goes.
inline void DrawFace(QPainter& p, const QRect& r, const QString& heading, const QString& message,
                     const QString& tag, const QColor& accent, const QRect& textArea)
{
    p.save();
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
    shade.setColorAt(0, QColor(0xFA, 0xFB, 0xFD));
    shade.setColorAt(1, QColor(0xDC, 0xE2, 0xEA));
    p.fillRect(r, shade);
    const QRect band(r.left(), r.top(), r.width(), 30);
    p.fillRect(band, accent);
    p.setPen(Qt::white);
    DrawFittedText(p, band.adjusted(10, 0, -10, 0), heading, 16, 9, Qt::AlignVCenter | Qt::AlignLeft, true);
    p.setPen(accent.darker(160));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(QColor(0x14, 0x1C, 0x28));
    DrawFittedText(p, textArea, message, 17, 9, Qt::AlignCenter);
    if (!tag.isEmpty()) {
        p.setPen(QColor(0x70, 0x78, 0x88));
        p.setFont(LabelFont(9));
        p.drawText(QRect(r.left() + 4, r.bottom() - 16, r.width() - 10, 14), Qt::AlignRight | Qt::AlignVCenter,
                   tag);
    }
    p.restore();
}

// A picture as large as the furthest of its cuts, filled with a neutral grey.
inline QImage BlankPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x80, 0x88, 0x90));
    return image;
}

// The 24-bit BMP file of a picture: 14-byte file header, 40-byte header, no
// palette, bottom-up rows padded to four bytes.
inline std::vector<std::uint8_t> EncodeBmp24(const QImage& input)
{
    const QImage image = input.convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    const int stride = (w * 3 + 3) & ~3;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(stride) * static_cast<std::uint32_t>(h);
    std::vector<std::uint8_t> out(54 + pixelBytes, 0);
    auto put16 = [&](size_t at, std::uint32_t v) {
        out[at] = v & 0xFF;
        out[at + 1] = (v >> 8) & 0xFF;
    };
    auto put32 = [&](size_t at, std::uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, static_cast<std::uint32_t>(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    put32(22, static_cast<std::uint32_t>(h));
    put16(26, 1);
    put16(28, 24);
    put32(34, pixelBytes);
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* row = out.data() + 54 + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(stride);
        for (int x = 0; x < w; ++x) {
            row[3 * x] = static_cast<std::uint8_t>(qBlue(in[x]));
            row[3 * x + 1] = static_cast<std::uint8_t>(qGreen(in[x]));
            row[3 * x + 2] = static_cast<std::uint8_t>(qRed(in[x]));
        }
    }
    return out;
}

}  // namespace picture_art
