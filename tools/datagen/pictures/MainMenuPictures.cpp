// The main menu's pictures: "menu_bas" behind, the buttons of "menu_bot", and
// the card-kind popup "menu_kat" with its own buttons outside its face.
#include "screens/menu/MainMenuLayout.h"
#include "tools/datagen/DataSetRegistry.h"
#include "tools/datagen/pictures/StageArt.h"

namespace {

using namespace main_menu_layout;
using namespace stage_art;

QImage MenuBackground()
{
    QImage image = StageBackground(QColor(0x24, 0x3E, 0x66), QColor(0x10, 0x1C, 0x30));
    QPainter p(&image);
    Text(p, QRect(14, 8, 290, 32), QStringLiteral("Main menu"), 20, Qt::white, Qt::AlignLeft | Qt::AlignVCenter, true);
    Text(p, QRect(14, 200, 290, 40), QStringLiteral("Your pictures and texts"), 15, QColor(0xC8, 0xD8, 0xF0));
    // Where the popup opens: the program's name and a sheet of eight cards.
    const QRect right(kPopupAt.x, kPopupAt.y, kPopupFace.right, kPopupFace.bottom);
    // Alpha 18 of 255 is about 7 percent white, so the gradient behind stays visible.
    p.fillRect(right, QColor(0xFF, 0xFF, 0xFF, 18));
    Text(p, QRect(right.left(), 60, right.width(), 30), QStringLiteral("VELIN Print Pathmaker"), 18,
         QColor(0xC8, 0xD8, 0xF0), Qt::AlignCenter);
    Text(p, QRect(right.left(), 92, right.width(), 60), QStringLiteral("Foliant"), 44, Qt::white, Qt::AlignCenter,
         true);
    Text(p, QRect(right.left(), 154, right.width(), 26), QStringLiteral("Photo cards, eight to a sheet"), 15,
         QColor(0xF4, 0xC4, 0x4C), Qt::AlignCenter);
    // The sheet's 220 by 310 pixels are fitted to the grid below: 12 + 102 + 94 leaves 12 at the
    // right, and 12 + 3 * 74 + 64 leaves 12 at the bottom. Change the sheet and the grid together.
    const QRect sheet(right.left() + 110, 200, 220, 310);
    p.fillRect(sheet, QColor(0xF8, 0xF8, 0xF4));
    const QColor colours[4] = { QColor(0x4C, 0x8C, 0xD8), QColor(0xE0, 0x78, 0x50), QColor(0x5C, 0xB0, 0x6C),
                                QColor(0xC8, 0x5C, 0xB0) };
    for (int i = 0; i < 8; ++i) {
        // Fills the left column from top to bottom, then the right one. Card 5 is in column 1, row
        // 1, so it lies at 114, 86 in the sheet. The colour follows the row, so cards side by side
        // share one.
        const QRect card(sheet.left() + 12 + (i / 4) * 102, sheet.top() + 12 + (i % 4) * 74, 94, 64);
        MiniCard(p, card, colours[i % 4], false);
    }
    return image;
}

QImage MenuStrips()
{
    QImage image = PictureForCuts(Cuts(), kStrip);
    QPainter p(&image);
    Strips(p, kButtons);
    return image;
}

// A kind's radio frame: a sample card and the kind's name; "on" is the pressed frame.
void KindFrame(QPainter& p, const QRect& r, const QString& name, const QString& detail, bool on, bool portrait)
{
    p.save();
    p.fillRect(r, on ? QColor(0xFF, 0xF0, 0xC0) : QColor(0xF4, 0xF6, 0xF9));
    p.setPen(on ? QColor(0xC0, 0x80, 0x00) : QColor(0x8A, 0x96, 0xA8));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // The chosen frame gets a second outline, 2 pixels inside the first; the larger cut at right
    // and bottom again makes up for drawRect's extra pixel.
    if (on)
        p.drawRect(r.adjusted(2, 2, -3, -3));
    // Both cards end left of the text, which starts at 180: the portrait one at 40 + 90 = 130, the
    // landscape one at 16 + 150 = 166.
    const QRect card = portrait ? QRect(r.left() + 40, r.top() + 20, 90, 140) : QRect(r.left() + 16, r.top() + 40, 150, 100);
    MiniCard(p, card, portrait ? QColor(0xE0, 0x78, 0x50) : QColor(0x4C, 0x8C, 0xD8), portrait);
    const QRect textBox(r.left() + 180, r.top() + 30, r.width() - 196, 60);
    Text(p, textBox, name, 22, kInk, Qt::AlignLeft | Qt::AlignVCenter, true);
    // QRect::bottom() is the last row inside the rectangle, so adding 4 leaves a gap of 3 rows
    // below the name.
    Text(p, QRect(textBox.left(), textBox.bottom() + 4, textBox.width(), 60), detail, 13, QColor(0x40, 0x4C, 0x60),
         Qt::AlignLeft | Qt::AlignTop);
    if (on)
        Text(p, QRect(textBox.left(), r.bottom() - 34, textBox.width(), 24), QStringLiteral("Chosen"), 14,
             QColor(0xA0, 0x60, 0x00), Qt::AlignLeft | Qt::AlignVCenter, true);
    p.restore();
}

// Builds the face and its buttons in one picture whose size comes from the cuts. The order of
// kPopupButtons matters: entries 0 and 1 are ordinary buttons drawn by Strips, entries 2 and 3 are
// the card kinds drawn by KindFrame.
QImage KindPopup()
{
    QImage image = PictureForCuts(Cuts(), kPopupPicture);
    QPainter p(&image);
    picture_art::DrawFace(p, ToQRect(kPopupFace), QStringLiteral("Choose the kind of card"), QString(), kPopupPicture,
                          kAccent, QRect());
    Strips(p, std::span(kPopupButtons, 2));
    // In the order of entries 2 and 3 of kPopupButtons; the labels come from the table but these
    // texts do not, so reordering the table means reordering them as well.
    const QString details[2] = { QStringLiteral("Birthdays, seasons and thanks, with your photos."),
                                 QStringLiteral("Short notes and invitations with a photo and a few lines.") };
    for (int k = 0; k < 2; ++k) {
        const ScreenButton& b = kPopupButtons[2 + k];
        // As with other button strips, the left half is the off frame and the right half the on
        // frame. The second kind, k == 1, is the one shown with a portrait card.
        const int w = (b.strip.right - b.strip.left) / 2;
        for (int f = 0; f < 2; ++f)
            KindFrame(p, QRect(b.strip.left + f * w, b.strip.top, w, b.strip.bottom - b.strip.top),
                      QString::fromUtf8(b.label), details[k], f == 1, k == 1);
    }
    return image;
}

}  // namespace

// The one table of cuts serves the pictures below; DrawChecked picks out the entries for each by
// folder and name. The names passed here must therefore be the ones used in the table, or a
// picture goes unmeasured.
TESSERA_DATA_SET(MainMenuPictures)
{
    set.AddCuts(Cuts());
    set.AddPicture(DataFolder::Screen, kBackground, [] { return MenuBackground(); });
    set.AddPicture(DataFolder::Screen, kStrip, [] { return MenuStrips(); });
    set.AddPicture(DataFolder::Screen, kPopupPicture, [] { return KindPopup(); });
}
