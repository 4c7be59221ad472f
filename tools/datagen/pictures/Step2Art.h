// Drawing shared by the sample pictures of the step-2 pages and the user clip
// dialogs: a slider track with its thumb.
#pragma once

#include <QPainter>

#include "tools/datagen/pictures/ScreenArt.h"

namespace step2_art {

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
