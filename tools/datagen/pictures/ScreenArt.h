// Drawing helpers for the sample pictures of the card screens and dialogs:
// a picture large enough for every cut of its table, a face with a heading,
// captions, white fields and the button strips of a table, each frame labelled.
#pragma once

#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <span>

#include "app/layouts/PictureArt.h"
#include "app/layouts/ButtonTable.h"

namespace screen_art {

inline const QColor kInk { 0x14, 0x1C, 0x28 };
inline const QColor kAccent { 0x2A, 0x5C, 0x9A };
inline const QColor kMuted { 0x60, 0x6C, 0x7C };

// Grey, as large as the furthest cut of the picture.
inline QImage PictureFor(std::span<const PictureCut> cuts)
{
    int w = 1, h = 1;
    for (const PictureCut& c : cuts) {
        w = std::max(w, static_cast<int>(c.rect.right));
        h = std::max(h, static_cast<int>(c.rect.bottom));
    }
    return picture_art::BlankPicture(w, h);
}

// A face: light shade, a heading band and the picture's name in the corner.
inline void DrawFace(QPainter& p, const RECT& face, const QString& heading, const char* tag)
{
    picture_art::DrawFace(p, picture_art::ToQRect(face), heading, QString(), QString::fromLatin1(tag), kAccent,
                          QRect());
}

// A page face without a heading band (its buttons start at the top): a soft
// shade, a border and the picture's name in the corner.
inline void PlainFace(QPainter& p, const RECT& face, const char* tag)
{
    const QRect r = picture_art::ToQRect(face);
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
    shade.setColorAt(0, QColor(0xFA, 0xFB, 0xFD));
    shade.setColorAt(1, QColor(0xDC, 0xE2, 0xEA));
    p.fillRect(r, shade);
    p.setPen(kAccent.darker(160));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(kMuted);
    p.setFont(picture_art::LabelFont(9));
    p.drawText(QRect(r.left() + 4, r.bottom() - 16, r.width() - 10, 14), Qt::AlignRight | Qt::AlignVCenter,
               QString::fromLatin1(tag));
}

inline void Caption(QPainter& p, const QRect& box, const QString& text, int pixels = 12, bool bold = false,
                    int align = Qt::AlignLeft | Qt::AlignVCenter)
{
    p.save();
    p.setPen(kInk);
    picture_art::DrawFittedText(p, box, text, pixels, 7, align, bold);
    p.restore();
}

// A sunken white box (fields, wells behind thumbnails).
inline void Well(QPainter& p, const QRect& r, const QColor& fill = Qt::white)
{
    p.save();
    p.fillRect(r, fill);
    p.setPen(QColor(0x90, 0x98, 0xA4));
    p.drawRect(r.adjusted(-1, -1, 0, 0));
    p.restore();
}

// A titled group frame.
inline void Group(QPainter& p, const QRect& r, const QString& title)
{
    p.save();
    p.setPen(QColor(0xA8, 0xB4, 0xC4));
    p.drawRoundedRect(r, 6, 6);
    p.setPen(kAccent);
    p.setFont(picture_art::LabelFont(11, true));
    const QRect label(r.left() + 10, r.top() - 8, QFontMetrics(p.font()).horizontalAdvance(title) + 8, 16);
    p.fillRect(label, QColor(0xEE, 0xF1, 0xF5));
    p.drawText(label, Qt::AlignCenter, title);
    p.restore();
}

inline void DrawButtons(QPainter& p, std::span<const ButtonSpec> buttons)
{
    for (const ButtonSpec& b : buttons)
        picture_art::DrawButtonStrip(p, b.strip, b.flags, QString::fromUtf8(b.label));
}

// Digits side by side in one row of `cells` (each w x h), drawn in `order`
// ("0123456789" or "1234567890"), then a separator cell of its own width.
inline void DrawDigitStrip(QPainter& p, POINT first, int w, int h, const char* order, const RECT& separator)
{
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (int i = 0; order[i]; ++i) {
        const QRect cell(first.x + i * w, first.y, w, h);
        p.fillRect(cell, Qt::white);
        p.setPen(kInk);
        p.setFont(picture_art::LabelFont(h - 1, true, true));
        p.drawText(cell, Qt::AlignCenter, QString(QChar::fromLatin1(order[i])));
    }
    const QRect sep = picture_art::ToQRect(separator);
    p.fillRect(sep, Qt::white);
    p.setPen(kInk);
    p.setFont(picture_art::LabelFont(h - 1, true, true));
    p.drawText(sep, Qt::AlignCenter, QStringLiteral("."));
    p.restore();
}

}  // namespace screen_art
