// Drawing shared by the sample pictures of the step-2 pages and the user clip
// dialogs: a face without a heading band (for dialogs whose field starts at
// the top), and a slider track with its thumb.
#pragma once

#include <QLinearGradient>
#include <QPainter>

#include "tools/datagen/pictures/ScreenArt.h"

namespace step2_art {

inline void PlainFace(QPainter& p, const RECT& face, const char* tag)
{
    const QRect r = picture_art::ToQRect(face);
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
    shade.setColorAt(0, QColor(0xFA, 0xFB, 0xFD));
    shade.setColorAt(1, QColor(0xDC, 0xE2, 0xEA));
    p.fillRect(r, shade);
    p.setPen(screen_art::kAccent.darker(160));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(QColor(0x70, 0x78, 0x88));
    p.setFont(picture_art::LabelFont(9));
    p.drawText(QRect(r.left() + 4, r.bottom() - 16, r.width() - 10, 14), Qt::AlignRight | Qt::AlignVCenter,
               QString::fromLatin1(tag));
}

// The track is part of the face; the thumb lies among the strips.
inline void Slider(QPainter& p, const RECT& track, const RECT& thumb)
{
    screen_art::Well(p, picture_art::ToQRect(track), QColor(0xD8, 0xDE, 0xE6));
    p.fillRect(QRect(track.left + 2, track.top + 5, track.right - track.left - 4, 2), QColor(0x50, 0x60, 0x78));
    const QRect knob = picture_art::ToQRect(thumb);
    p.fillRect(knob, screen_art::kAccent);
    p.setPen(Qt::white);
    p.drawRect(knob.adjusted(0, 0, -1, -1));
}

}  // namespace step2_art
