// The saved-card screen's pictures: "sai_bas" behind the four cells and
// "sai_bot" with its buttons and both sizes of digits.
#include "screens/saved/SavedCardLayout.h"
#include "tools/datagen/DataSetRegistry.h"
#include "tools/datagen/pictures/StageArt.h"

namespace {

using namespace saved_card_layout;
using namespace stage_art;

// Paints the saved-card screen's background and its strip picture, and registers both with the
// cuts. The background has the fixed stage size and places its contents by the layout's cell
// rectangles, while the strip picture is sized by its own cuts. Both share paper colours, so
// digits copied from the strip blend into the wells of the background.
QImage SavedBackground()
{
    QImage image = StageBackground(QColor(0xF4, 0xF0, 0xEA), QColor(0xDC, 0xD4, 0xC8));
    QPainter p(&image);
    Band(p, QRect(0, 0, kStageScreenSize.cx, 40), kWarm, QStringLiteral("Open a saved card"));
    for (int i = 0; i < kCellsPerPage; ++i) {
        const RECT s = kCellSource[i];
        const QRect cell(s.left, s.top, s.right - s.left, s.bottom - s.top);
        Well(p, cell, QColor(0xFC, 0xFA, 0xF6));
        Text(p, QRect(cell.left() + 168, cell.top() + kDateY - 2, 68, 17), QStringLiteral("Saved"), 11,
             QColor(0x70, 0x64, 0x54), Qt::AlignLeft | Qt::AlignVCenter);
        // kTitleBox is relative to the cell, so the cell's corner is added.
        const QRect title(cell.left() + kTitleBox.left, cell.top() + kTitleBox.top, kTitleBox.right - kTitleBox.left,
                          kTitleBox.bottom - kTitleBox.top);
        p.setPen(QColor(0xD8, 0xD0, 0xC4));
        // With drawRect's extra pixel the outline lies 2 pixels outside the title box on each
        // side, leaving one clear pixel between.
        p.drawRect(title.adjusted(-2, -2, 1, 1));
    }
    Well(p, QRect(kPageDigitArea.left, kPageDigitArea.top, kPageDigitArea.right - kPageDigitArea.left,
                  kPageDigitArea.bottom - kPageDigitArea.top));
    Text(p, QRect(250, kPageDigitY - 2, 64, 20), QStringLiteral("Page"), 12, QColor(0x70, 0x64, 0x54),
         Qt::AlignRight | Qt::AlignVCenter);
    return image;
}

QImage SavedStrips()
{
    QImage image = PictureForCuts(Cuts(), kStrip);
    QPainter p(&image);
    Strips(p, kButtons);
    Digits(p, kScreenDigits);
    // The paper colour equals the cells' well fill in SavedBackground; change both together. The
    // screen digits rely on the matching defaults of Digits and Well in the same way.
    Digits(p, kCellDigits, QColor(0x50, 0x40, 0x30), QColor(0xFC, 0xFA, 0xF6));
    return image;
}

}  // namespace

TESSERA_DATA_SET(SavedCardPictures)
{
    set.AddCuts(Cuts());
    set.AddPicture(DataFolder::Screen, kBackground, [] { return SavedBackground(); });
    set.AddPicture(DataFolder::Screen, kStrip, [] { return SavedStrips(); });
}
