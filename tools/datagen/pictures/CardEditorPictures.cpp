// The card editor's pictures: "card_bas" behind, the tabs and buttons of
// "card_bot", and the two orientation pictures that frame the card's window.
#include "screens/editor/CardEditorLayout.h"
#include "tools/datagen/DataSetRegistry.h"
#include "tools/datagen/pictures/StageArt.h"

namespace {

using namespace card_editor_layout;
using namespace stage_art;

QImage EditorBackground()
{
    QImage image = StageBackground(QColor(0xE8, 0xEE, 0xF6), QColor(0xC4, 0xD0, 0xE0));
    QPainter p(&image);
    p.fillRect(QRect(0, 0, 46, kStageScreenSize.cy), QColor(0x2A, 0x5C, 0x9A));
    Text(p, QRect(2, 4, 42, 30), QStringLiteral("Steps"), 11, Qt::white, Qt::AlignCenter, true);
    // The wells start one pixel before the place of the page or title and are two pixels larger,
    // which leaves a one-pixel rim on each side. Using right and bottom as width and height relies
    // on source rectangles that start at 0,0.
    Well(p, QRect(kPageAt.x - 1, kPageAt.y - 1, kPageSource.right + 2, kPageSource.bottom + 2));
    Well(p, QRect(kTitleAt.x - 1, kTitleAt.y - 1, kTitleSource.right + 2, kTitleSource.bottom + 2),
         QColor(0xDC, 0xE4, 0xEE));
    p.fillRect(QRect(0, 526, kStageScreenSize.cx, kStageScreenSize.cy - 526), QColor(0x9C, 0xAC, 0xC4));
    return image;
}

// A step tab: the step's number large, its name turned along the tab.
void TabFrame(QPainter& p, const QRect& r, int step, const QString& name, bool on)
{
    // The save and restore pair keeps the rotation, pen and font set here from reaching the next
    // frame, which is drawn with the same painter.
    p.save();
    p.fillRect(r, on ? QColor(0xF4, 0xC4, 0x4C) : QColor(0xE4, 0xEA, 0xF2));
    p.setPen(on ? QColor(0x80, 0x50, 0x00) : QColor(0x50, 0x60, 0x78));
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height.
    // Shrinking by one keeps the outline inside the frame, so it does not spill into the
    // neighbouring one.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(on ? QColor(0x30, 0x18, 0x00) : kInk);
    p.setFont(picture_art::LabelFont(24, true));
    p.drawText(QRect(r.left(), r.top() + 4, r.width(), 30), Qt::AlignCenter, QString::number(step));
    // After the quarter turn, x runs down the tab and y runs to the left. The text box is
    // therefore as long as the tab is high, less 40, and as high as the tab is wide, centred on
    // the tab's middle. Starting at 36, it ends 4 pixels above the bottom.
    p.translate(r.left() + r.width() / 2, r.top() + 36);
    p.rotate(90);
    p.setFont(picture_art::LabelFont(11, on, true));
    p.drawText(QRect(0, -r.width() / 2, r.height() - 40, r.width()), Qt::AlignLeft | Qt::AlignVCenter, name);
    p.restore();
}

QImage EditorStrips()
{
    QImage image = PictureForCuts(Cuts(), kStrip);
    QPainter p(&image);
    static const char* const names[kStepCount] = { "Photos", "Edit", "Frame", "Save, print" };
    for (int step = 0; step < kStepCount; ++step) {
        // The first kStepCount entries of kButtons are the step tabs, in the order of the names
        // above; the entries after them go to Strips below.
        const RECT s = kButtons[step].strip;
        // A strip holds two equal frames side by side, off then on: a strip 80 pixels wide has
        // them at 0 and 40.
        const int w = (s.right - s.left) / 2;
        for (int f = 0; f < 2; ++f)
            TabFrame(p, QRect(s.left + f * w, s.top, w, s.bottom - s.top), step + 1, QString::fromUtf8(names[step]),
                     f == 1);
    }
    Strips(p, std::span(kButtons).subspan(kStepCount));
    return image;
}

// The frame round the card: a one-pixel border outside the card's window.
QImage OrientationPicture(bool landscape)
{
    QImage image(kFrameSize.cx, kFrameSize.cy, QImage::Format_RGB32);
    QPainter p(&image);
    // A new QImage has undefined pixels, so the fill of the whole rectangle must come before the
    // rest.
    Gradient(p, image.rect(), QColor(0xD8, 0xE0, 0xEA), QColor(0xB8, 0xC4, 0xD4));
    const POINT card = landscape ? kLandscapeCard : kPortraitCard;
    const SIZE size = landscape ? kLandscapeCardSize : kPortraitCardSize;
    // The card's place is given on the screen and the picture has its own origin: a card at x 200
    // in a frame at x 150 starts at 50.
    const QRect inside(card.x - kFrameAt.x, card.y - kFrameAt.y, size.cx, size.cy);
    // Shifted by 4 both ways; the white card then covers all but a strip along its right and
    // bottom.
    p.fillRect(inside.adjusted(4, 4, 4, 4), QColor(0x70, 0x7C, 0x90));  // shadow
    p.fillRect(inside, Qt::white);
    p.setPen(QColor(0x30, 0x3C, 0x50));
    // Because drawRect reaches one pixel further right and down, moving only the left and top
    // edges out puts the line just outside the card on all four sides.
    p.drawRect(inside.adjusted(-1, -1, 0, 0));
    const QString label = landscape ? QStringLiteral("Landscape card") : QStringLiteral("Portrait card");
    // The landscape label is centred across the picture's width. The portrait one stands to the
    // right of the card, from 8 past its edge to 4 short of the picture's edge.
    if (landscape)
        Text(p, QRect(10, 30, kFrameSize.cx - 20, 30), label, 14, QColor(0x40, 0x4C, 0x60), Qt::AlignCenter);
    else
        Text(p, QRect(inside.right() + 8, 20, kFrameSize.cx - inside.right() - 12, 60), label, 12,
             QColor(0x40, 0x4C, 0x60), Qt::AlignLeft | Qt::AlignTop);
    return image;
}

}  // namespace

TESSERA_DATA_SET(CardEditorPictures)
{
    set.AddCuts(Cuts());
    set.AddPicture(DataFolder::Screen, kBackground, [] { return EditorBackground(); });
    set.AddPicture(DataFolder::Screen, kStrip, [] { return EditorStrips(); });
    set.AddPicture(DataFolder::Screen, kLandscapeFrame, [] { return OrientationPicture(true); });
    set.AddPicture(DataFolder::Screen, kPortraitFrame, [] { return OrientationPicture(false); });
}
