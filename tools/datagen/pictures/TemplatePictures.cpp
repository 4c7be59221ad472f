// The template screen's pictures: "ten_bas" behind the eight cells, "ten_bot"
// with buttons, page digits, the two card-kind pictures and the six marks,
// and the two previews "zoom" and "zoom_te".
#include "screens/templates/TemplateLayout.h"
#include "tools/datagen/DataSetRegistry.h"
#include "tools/datagen/pictures/StageArt.h"

namespace {

using namespace template_layout;
using namespace stage_art;

// Paints four pictures for one screen and registers them under a single cut list. The background
// holds the fixed parts, with empty boxes where cells, card kind and page digits belong, while the
// strip picture holds the pieces that are cut out and shown there. The two previews share one
// function and differ in picture name, heading and buttons.
QImage TemplateBackground()
{
    QImage image = StageBackground(QColor(0xF2, 0xF4, 0xF8), QColor(0xD2, 0xDC, 0xE8));
    QPainter p(&image);
    Band(p, QRect(0, 0, kStageScreenSize.cx, 44), kAccent, QStringLiteral("Choose a design for your card"));
    Text(p, QRect(101, 50, 500, 26), QStringLiteral("Click a design, then OK. Double-click opens it at once."), 13,
         QColor(0x40, 0x4C, 0x60));
    for (const POINT at : kCellAt)
        Well(p, QRect(at.x, at.y, kCellSize.cx, kCellSize.cy), QColor(0xFA, 0xFB, 0xFD));
    // The box leaves a border of 2 pixels on each side of a 200 x 28 area at kKindAt.
    Well(p, QRect(kKindAt.x - 2, kKindAt.y - 2, 204, 32), QColor(0xE4, 0xEA, 0xF2));
    Text(p, QRect(260, kKindAt.y, 190, 28), QStringLiteral("Kind of card:"), 13, QColor(0x40, 0x4C, 0x60),
         Qt::AlignRight | Qt::AlignVCenter);
    // The width works out to a right edge at kPageDigitX[4] + 10, so one box holds all five digit
    // places.
    Well(p, QRect(kPageDigitX[0] - 4, kPageDigitY - 3, kPageDigitX[4] + 14 - kPageDigitX[0], 21));
    Text(p, QRect(250, kPageDigitY - 4, 66, 22), QStringLiteral("Page"), 12, QColor(0x40, 0x4C, 0x60),
         Qt::AlignRight | Qt::AlignVCenter);
    return image;
}

// Letters and colours are parallel tables, read with the same index; an entry added to one needs
// its partner in the other.
const char* const kMarkLetters[kMarkCount + 1] = { "F", "G", "S", "I", "P", "C", "?" };
const QColor kMarkColours[kMarkCount + 1] = { QColor(0xD0, 0x40, 0x40), QColor(0x40, 0x90, 0x40),
                                              QColor(0x30, 0x70, 0xC0), QColor(0xC0, 0x80, 0x20),
                                              QColor(0x90, 0x40, 0xB0), QColor(0x20, 0x90, 0x90),
                                              QColor(0x80, 0x80, 0x80) };

QImage TemplateStrips()
{
    // The height of 168 matches the row of marks below, which starts at 148 and is 20 high.
    QImage image = PictureForCuts(Cuts(), kStrip, QSize(200, 168));
    QPainter p(&image);
    Strips(p, kButtons);
    Digits(p, kDigits);
    const char* const kinds[2] = { "Greeting cards", "Message cards" };
    for (int k = 0; k < 2; ++k) {
        const QRect r = ToQRect(kKindPicture[k]);
        p.fillRect(r, k == 0 ? QColor(0x4C, 0x8C, 0xD8) : QColor(0xE0, 0x78, 0x50));
        Text(p, r.adjusted(6, 0, -6, 0), QString::fromUtf8(kinds[k]), 15, Qt::white, Qt::AlignCenter, true);
    }
    // The six marks and the seventh place that no cell cuts.
    p.setRenderHint(QPainter::Antialiasing, true);
    // The bound is inclusive because both tables hold kMarkCount + 1 entries; the last one is the
    // grey question mark.
    for (int k = 0; k <= kMarkCount; ++k) {
        const QRect r(20 * k, 148, 20, 20);
        p.fillRect(r, QColor(0xFA, 0xFB, 0xFD));
        p.setBrush(kMarkColours[k]);
        p.setPen(Qt::NoPen);
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        // The pen was switched off for the disc, and text is drawn with the pen, so without this
        // line the letter would not appear.
        p.setPen(Qt::white);
        p.setFont(picture_art::LabelFont(12, true));
        p.drawText(r, Qt::AlignCenter, QString::fromUtf8(kMarkLetters[k]));
    }
    return image;
}

// The picture name also selects which of the cuts size the image, so it must be one that Cuts()
// knows.
QImage Preview(const char* picture, const QString& heading, std::span<const ScreenButton> buttons)
{
    QImage image = PictureForCuts(Cuts(), picture);
    QPainter p(&image);
    picture_art::DrawFace(p, ToQRect(kZoomFace), heading, QString(), picture, kAccent, QRect());
    Well(p, QRect(kPreviewArea.left, kPreviewArea.top, kPreviewArea.right - kPreviewArea.left,
                  kPreviewArea.bottom - kPreviewArea.top));
    Strips(p, buttons);
    return image;
}

}  // namespace

TESSERA_DATA_SET(TemplatePictures)
{
    // Cuts() covers several pictures at once, so it is added a single time here and not once per
    // picture.
    set.AddCuts(Cuts());
    set.AddPicture(DataFolder::Screen, kBackground, [] { return TemplateBackground(); });
    set.AddPicture(DataFolder::Screen, kStrip, [] { return TemplateStrips(); });
    set.AddPicture(DataFolder::Screen, kZoomPicture,
                   [] { return Preview(kZoomPicture, QStringLiteral("Preview"), kZoomButtons); });
    set.AddPicture(DataFolder::Screen, kTextZoomPicture, [] {
        return Preview(kTextZoomPicture, QStringLiteral("Preview: choose the texts"), kTextZoomButtons);
    });
}
