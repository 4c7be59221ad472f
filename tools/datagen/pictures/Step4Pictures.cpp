// The step-4 save-and-print page ("step4_1").
#include "screens/editor/Step4Layout.h"
#include "tools/datagen/DataSetRegistry.h"
#include "tools/datagen/pictures/ScreenArt.h"

namespace {

using namespace step4_layout;

// Paints the whole page into one image and registers it with the data set. The registration at the
// end adds the cut list and hands over a lambda that calls the painting function, which builds its
// image from the same Cuts() list. The face goes down first because everything after it is drawn
// on top. The crop-mark sample is painted twice, once per state, through one shared helper, so the
// two pictures differ only in the ticks and the word beside them.
void DrawCropMarks(QPainter& p, const RECT& where, bool on)
{
    const QRect r = picture_art::ToQRect(where);
    p.fillRect(r, QColor(0xEE, 0xF1, 0xF5));
    const QRect card(r.left() + 6, r.top() + 6, 18, 13);
    p.setPen(QColor(0x90, 0x98, 0xA4));
    p.drawRect(card);
    if (on) {
        p.setPen(QPen(screen_art::kInk, 1));
        for (const QPoint c : { card.topLeft(), card.topRight(), card.bottomLeft(), card.bottomRight() }) {
            // The signs point away from the card, so each tick runs from 4 to 2 pixels outside its
            // corner; a top-left corner at y = 20 gets a tick from 16 to 18.
            const int dx = c.x() == card.left() ? -4 : 4, dy = c.y() == card.top() ? -4 : 4;
            p.drawLine(c.x(), c.y() + dy, c.x(), c.y() + dy * 2 / 4);
            p.drawLine(c.x() + dx, c.y(), c.x() + dx * 2 / 4, c.y());
        }
    }
    screen_art::Caption(p, QRect(r.left() + 28, r.top(), 26, r.height()), on ? QStringLiteral("On") : QStringLiteral("Off"),
                        11, true, Qt::AlignCenter);
}

QImage DrawSavePrintPage()
{
    const std::vector<PictureCut> cuts = Cuts();
    QImage image = screen_art::PictureFor(cuts);
    QPainter p(&image);
    screen_art::DrawFace(p, kFace, QStringLiteral("Save and print"), kPicture);
    screen_art::Caption(p, QRect(38, 54, 112, 17), QStringLiteral("Today:"), 12, false, Qt::AlignRight | Qt::AlignVCenter);
    // A single box spans all the date digits, from 3 pixels left of the first year digit to 3
    // pixels right of the last day digit.
    screen_art::Well(p, QRect(kYearX[0] - 3, kDateY - 2, kDayX[1] + kDigitSize.cx - kYearX[0] + 6, kDigitSize.cy + 4));
    screen_art::Caption(p, QRect(38, 160, 205, 16), QStringLiteral("Memo: the card's title"), 10);
    screen_art::Well(p, picture_art::ToQRect(kMemo));
    screen_art::Group(p, QRect(16, 280, 248, 100), QStringLiteral("Printing"));
    screen_art::Caption(p, QRect(84, 297, 170, 24), QStringLiteral("where the cards fall"), 11);
    screen_art::Caption(p, QRect(84, 347, 100, 24), QStringLiteral("crop marks"), 11);
    screen_art::DrawButtons(p, kButtons);
    screen_art::DrawDigitStrip(p, POINT { DigitRect(0).left, DigitRect(0).top }, kDigitSize.cx, kDigitSize.cy,
                               "0123456789", kSeparator);
    DrawCropMarks(p, kCropMarksOn, true);
    DrawCropMarks(p, kCropMarksOff, false);
    return image;
}

}  // namespace

TESSERA_DATA_SET(Step4Pictures)
{
    const std::vector<PictureCut> cuts = Cuts();
    set.AddCuts(cuts);
    set.AddPicture(DataFolder::Screen, kPicture, [] { return DrawSavePrintPage(); });
}
