// Drawing of the stage screens' sample pictures: backgrounds with headings and
// recessed places where windows and cells lie, button strips from the layout
// tables, digit strips, and pictures sized to the furthest rectangle the code
// cuts from them.
#pragma once

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <span>
#include <vector>

#include "app/layouts/PictureArt.h"
#include "app/layouts/ScreenButton.h"

namespace stage_art {

using picture_art::ToQRect;

inline const QColor kInk { 0x14, 0x1C, 0x28 };
inline const QColor kAccent { 0x2A, 0x5C, 0x9A };
inline const QColor kWarm { 0xC8, 0x6A, 0x2C };

// Neutral grey, as large as the furthest cut of `name` (at least `minimum`).
inline QImage PictureForCuts(const std::vector<PictureCut>& cuts, const char* name, QSize minimum = QSize())
{
    int w = minimum.width(), h = minimum.height();
    for (const PictureCut& c : cuts) {
        if (std::string(c.name) == name) {
            w = std::max<int>(w, c.rect.right);
            h = std::max<int>(h, c.rect.bottom);
        }
    }
    return picture_art::BlankPicture(w, h);
}

inline void Gradient(QPainter& p, const QRect& r, const QColor& top, const QColor& bottom)
{
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
    shade.setColorAt(0, top);
    shade.setColorAt(1, bottom);
    p.fillRect(r, shade);
}

// A stage screen's whole picture: 800 x 567 in soft shades.
inline QImage StageBackground(const QColor& top, const QColor& bottom)
{
    QImage image(kStageScreenSize.cx, kStageScreenSize.cy, QImage::Format_RGB32);
    QPainter p(&image);
    Gradient(p, image.rect(), top, bottom);
    return image;
}

inline void Text(QPainter& p, const QRect& box, const QString& text, int maxPixel, const QColor& colour,
                 int align = Qt::AlignLeft | Qt::AlignVCenter, bool bold = false)
{
    p.save();
    p.setPen(colour);
    picture_art::DrawFittedText(p, box, text, maxPixel, 7, align, bold);
    p.restore();
}

// A recessed place: a window or cell lies here.
inline void Well(QPainter& p, const QRect& r, const QColor& fill = QColor(0xF4, 0xF6, 0xF9))
{
    p.save();
    p.fillRect(r, fill);
    p.setPen(QColor(0x8A, 0x96, 0xA8));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(Qt::white);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.restore();
}

inline void Band(QPainter& p, const QRect& r, const QColor& colour, const QString& heading, int pixel = 20)
{
    p.fillRect(r, colour);
    Text(p, r.adjusted(14, 0, -14, 0), heading, pixel, Qt::white, Qt::AlignLeft | Qt::AlignVCenter, true);
}

inline void Strips(QPainter& p, std::span<const ScreenButton> buttons)
{
    for (const ScreenButton& b : buttons)
        picture_art::DrawButtonStrip(p, b.strip, b.flags, QString::fromUtf8(b.label));
}

// Ten digits and the separator of a digit strip, dark on light.
inline void Digits(QPainter& p, const DigitStrip& digits, const QColor& ink = kInk,
                   const QColor& paper = QColor(0xF4, 0xF6, 0xF9))
{
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(picture_art::LabelFont(digits.size.cy - 2, true, true));
    p.setPen(ink);
    for (int d = 0; d <= 10; ++d) {
        const QRect r = ToQRect(d < 10 ? digits.Digit(d) : digits.separator);
        p.fillRect(r, paper);
        // The separator sits in its left seven pixels: the next digit follows seven pixels on.
        const QRect glyph = d < 10 ? r : QRect(r.left(), r.top(), std::min(r.width(), 7), r.height());
        p.drawText(glyph, Qt::AlignCenter, d < 10 ? QString::number(d) : QStringLiteral("/"));
    }
    p.restore();
}

// A miniature card, for the menus' illustrations.
inline void MiniCard(QPainter& p, const QRect& r, const QColor& colour, bool portrait)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QColor(0x50, 0x60, 0x78));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 4, 4);
    const QRect photo = portrait ? QRect(r.left() + r.width() / 6, r.top() + r.height() / 8, r.width() * 2 / 3,
                                         r.height() / 2)
                                 : QRect(r.left() + r.width() / 10, r.top() + r.height() / 6, r.width() * 2 / 5,
                                         r.height() * 2 / 3);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(photo, 3, 3);
    p.setBrush(colour.lighter(150));
    const int lines = 3;
    for (int i = 0; i < lines; ++i) {
        const QRect line = portrait ? QRect(r.left() + r.width() / 6, photo.bottom() + 8 + i * 8, r.width() * 2 / 3, 4)
                                    : QRect(photo.right() + 10, r.top() + r.height() / 4 + i * 12,
                                            r.right() - photo.right() - 20, 5);
        p.drawRect(line);
    }
    p.restore();
}

}  // namespace stage_art
