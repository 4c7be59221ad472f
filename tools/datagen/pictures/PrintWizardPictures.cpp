// The print wizard's pictures: the screen with the paper the eight places lie
// on, its tabs, buttons and place frames; the style panel with a small sheet
// on each style button; the arrange panel with its cells, page buttons and
// digits; the print panel with its options.
#include <QPainterPath>

#include "print/layouts/PrintWizardLayout.h"
#include "tools/datagen/DataSetRegistry.h"
#include "tools/datagen/pictures/ScreenArt.h"

namespace {

using namespace print_wizard_layout;
using picture_art::ToQRect;

// Paints the five pictures of the print wizard and registers each as a callback under its own
// name. The screen background has a fixed size; the strip and the three panels start from
// PictureOf, which sizes them by their cuts. Each panel then lays down its face and draws its
// controls on top, so the order of the calls decides what stays visible. Tabs and style buttons
// are strips of two equal frames side by side, off on the left and on on the right.
const QColor kPaper { 0xFF, 0xFF, 0xFF };
const QColor kSelected { 0xE8, 0x7A, 0x1E };

// The cut table covers several pictures, so only the cuts bearing this name count towards the
// size. A name without cuts gives a picture of 1 x 1, the minimum PictureFor starts from.
QImage PictureOf(const char* name)
{
    std::vector<PictureCut> mine;
    for (const PictureCut& c : Cuts()) {
        if (std::string(c.name) == name)
            mine.push_back(c);
    }
    return screen_art::PictureFor(mine);
}

void Shade(QPainter& p, const QRect& r, const QColor& top, const QColor& bottom)
{
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
    shade.setColorAt(0, top);
    shade.setColorAt(1, bottom);
    p.fillRect(r, shade);
}

// A panel's face: the heading with its step number and a line of help.
void PanelFace(QPainter& p, int step, const QString& heading, const QString& help)
{
    // The face covers the panel's area, so a panel calls this before it draws anything else there.
    screen_art::DrawFace(p, kPanelFace, QStringLiteral("%1   %2").arg(step).arg(heading), "");
    screen_art::Caption(p, QRect(20, 44, 340, 60), help, 14);
}

// A sheet in miniature: the eight places with the number of the card each prints.
void MiniSheet(QPainter& p, const QRect& paper, int style, bool on)
{
    p.save();
    p.fillRect(paper.translated(2, 2), QColor(0, 0, 0, 60));
    p.fillRect(paper, kPaper);
    p.setPen(QColor(0x90, 0x98, 0xA4));
    p.drawRect(paper.adjusted(0, 0, -1, -1));
    // Two columns with three gaps of 4 and four rows with five gaps of 3. For the 56 x 84 sheet of
    // a style button this gives w = 22 and h = 17, with one spare row of pixels at the bottom.
    const int w = (paper.width() - 12) / 2, h = (paper.height() - 15) / 4;
    for (int place = 0; place < kPlaceCount; ++place) {
        const int c = place % 2, r = place / 2;
        const QRect card(paper.left() + 4 + c * (w + 4), paper.top() + 3 + r * (h + 3), w, h);
        // Places run left to right, then down. Place 5 is column 1, row 2, and shows card 1 in
        // kStyleOne, card 3 in kStyleFour (both places of a row share a card) and card 6
        // otherwise.
        const int number = style == kStyleOne ? 1 : (style == kStyleFour ? r + 1 : place + 1);
        // The hue follows the card number, so equal cards look equal: card 1 has hue 0, card 8 has
        // hue 280. The modulo keeps the hue within the range fromHsv accepts.
        p.fillRect(card, QColor::fromHsv((number - 1) * 40 % 360, on ? 120 : 70, on ? 250 : 235));
        p.setPen(screen_art::kInk);
        p.setFont(picture_art::LabelFont(std::max(7, h - 4), true, true));
        p.drawText(card, Qt::AlignCenter, QString::number(number));
    }
    p.restore();
}

void StyleButton(QPainter& p, const ButtonSpec& b, int style)
{
    // The strip holds both frames, so one frame is half its width.
    const int w = (b.strip.right - b.strip.left) / 2, h = b.strip.bottom - b.strip.top;
    for (int frame = 0; frame < 2; ++frame) {
        const bool on = frame == 1;  // a radio button shows its pressed frame while it is on
        const QRect r(b.strip.left + frame * w, b.strip.top, w, h);
        p.save();
        Shade(p, r, on ? QColor(0xFF, 0xE4, 0x9C) : QColor(0xF4, 0xF6, 0xFA),
              on ? QColor(0xF0, 0xB8, 0x48) : QColor(0xDC, 0xE2, 0xEA));
        p.setPen(on ? kSelected.darker(130) : QColor(0x90, 0x98, 0xA4));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        if (on)
            p.drawRect(r.adjusted(1, 1, -2, -2));
        p.restore();
        // The sheet has a fixed size and ends 92 pixels below the frame's top. The caption starts
        // at h - 29, so a frame lower than 121 pixels would let the two overlap.
        MiniSheet(p, QRect(r.left() + 18, r.top() + 8, 56, 84), style, on);
        screen_art::Caption(p, QRect(r.left() + 2, r.bottom() - 28, w - 4, 26), QString::fromUtf8(b.label), 12, on,
                            Qt::AlignCenter);
    }
}

// The tabs carry their label along their length.
void TabStrip(QPainter& p, const ButtonSpec& b, int step)
{
    const int w = (b.strip.right - b.strip.left) / 2, h = b.strip.bottom - b.strip.top;
    for (int frame = 0; frame < 2; ++frame) {
        const bool on = frame == 1;
        const QRect r(b.strip.left + frame * w, b.strip.top, w, h);
        p.save();
        p.fillRect(r, QColor(0x80, 0x88, 0x90));
        QPainterPath tab;
        // The shape runs 6 pixels past the frame's right edge, and the clip below cuts that part
        // off. Only the left corners look round, and the right side ends straight.
        tab.addRoundedRect(QRectF(r.adjusted(2, 1, 6, -1)), 8, 8);
        p.setClipRect(r);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.fillPath(tab, on ? QColor(0xEE, 0xF1, 0xF5) : QColor(0x5A, 0x74, 0x98));
        p.setPen(on ? kSelected : QColor(0x3A, 0x4C, 0x66));
        p.drawPath(tab);
        // Moving the origin to the frame's centre before turning makes the label rotate in place.
        // It must follow the tab's shape, which uses picture coordinates; restore() then undoes
        // both the turn and the clip.
        p.translate(r.center().x() + 1, r.center().y());
        p.rotate(-90);
        p.setPen(on ? screen_art::kInk : Qt::white);
        p.setFont(picture_art::LabelFont(14, true));
        // Width and height are swapped because the axes are turned: a frame of 40 x 120 gives a
        // text box of 120 x 40 around the origin.
        p.drawText(QRect(-h / 2, -w / 2, h, w), Qt::AlignCenter, QStringLiteral("%1 %2").arg(step).arg(b.label));
        p.restore();
    }
}

QImage DrawScreen()
{
    QImage image(kScreenSize.cx, kScreenSize.cy, QImage::Format_RGB32);
    QPainter p(&image);
    // A new QImage has undefined pixels, so this first fill has to cover the whole picture.
    Shade(p, image.rect(), QColor(0x6A, 0x84, 0xA8), QColor(0x3C, 0x4E, 0x6A));
    // The tabs' column and the panels' place.
    p.fillRect(QRect(0, 0, 50, kScreenSize.cy), QColor(0x80, 0x88, 0x90));
    p.fillRect(QRect(kPanelAt.x, kPanelAt.y, 380, 500), QColor(0xEE, 0xF1, 0xF5));
    p.setPen(Qt::white);
    picture_art::DrawFittedText(p, QRect(455, 16, 320, 30), QStringLiteral("Print wizard"), 22, 10,
                                Qt::AlignLeft | Qt::AlignVCenter, true);
    picture_art::DrawFittedText(p, QRect(455, 48, 320, 40),
                                QStringLiteral("Up to eight saved cards on one sheet of paper."), 13, 8,
                                Qt::AlignLeft | Qt::AlignVCenter);
    // The paper the places lie on.
    const QRect paper(kSheetArea.left - 12, kSheetArea.top - 12, kSheetArea.right - kSheetArea.left + 24,
                      kSheetArea.bottom - kSheetArea.top + 24);
    // The paper reaches 12 pixels beyond kSheetArea on each side. Its shadow goes down first so
    // that only the offset edge shows.
    p.fillRect(paper.translated(4, 4), QColor(0, 0, 0, 70));
    p.fillRect(paper, kPaper);
    p.setPen(QColor(0xE6, 0xEA, 0xF0));
    for (int i = 0; i < kPlaceCount; ++i) {
        const POINT f = FrameAt(i);
        // drawRect covers one pixel more than the given width and height, so this line runs just
        // outside an area of 146 x 90 that starts at FrameAt(i).
        p.drawRect(QRect(f.x - 1, f.y - 1, 147, 91));
    }
    p.setPen(Qt::white);
    picture_art::DrawFittedText(p, QRect(paper.left(), paper.bottom() + 6, paper.width(), 26),
                                QStringLiteral("Click a place to choose where the next card goes."), 12, 8,
                                Qt::AlignLeft | Qt::AlignVCenter);
    return image;
}

QImage DrawStrip()
{
    QImage image = PictureOf(kStrip);
    QPainter p(&image);
    // The first kTabCount entries of kButtons are the tabs and need turned labels; the entries
    // after them are drawn as ordinary buttons.
    for (int t = 0; t < kTabCount; ++t)
        TabStrip(p, kButtons[static_cast<size_t>(t)], t + 1);
    for (size_t i = kTabCount; i < kButtons.size(); ++i)
        screen_art::DrawButtons(p, std::span(&kButtons[i], 1));
    // The selected frame: an orange border around the empty place.
    p.fillRect(ToQRect(kSelectedFrame), kSelected);
    // Filling again one pixel further in leaves a rim of the darker orange.
    p.fillRect(ToQRect(kSelectedFrame).adjusted(1, 1, -1, -1), kSelected.lighter(115));
    const QRect empty = ToQRect(kEmptyPlace);
    p.fillRect(empty, QColor(0xF3, 0xF5, 0xF8));
    p.save();
    p.setPen(QPen(QColor(0xA8, 0xB0, 0xBC), 1, Qt::DashLine));
    // The far sides give up 7 instead of 6 because of drawRect's extra pixel, so the dashes lie 6
    // pixels inside all round.
    p.drawRect(empty.adjusted(6, 6, -7, -7));
    p.restore();
    screen_art::Caption(p, empty, QStringLiteral("Empty"), 13, false, Qt::AlignCenter);
    // The plain frame: a thin grey line.
    p.fillRect(ToQRect(kPlainFrame), kPaper);
    p.setPen(QColor(0xB4, 0xBC, 0xC8));
    p.drawRect(ToQRect(kPlainFrame).adjusted(1, 1, -2, -2));
    return image;
}

QImage DrawStylePanel()
{
    QImage image = PictureOf(kStylePicture);
    QPainter p(&image);
    PanelFace(p, 1, QStringLiteral("Style of the sheet"),
              QStringLiteral("How many different cards go on the sheet? One card in all eight places, "
                             "four cards each twice along its row, or eight different cards."));
    // s serves both as the table index and as the style value, so kStyleButtons must be ordered by
    // style.
    for (int s = 0; s < kStyleCount; ++s)
        StyleButton(p, kStyleButtons[static_cast<size_t>(s)], s);
    return image;
}

void DigitStrip(QPainter& p)
{
    p.save();
    // Step 10 is the separator, which shares the drawing of the ten digits.
    for (int d = 0; d <= 10; ++d) {
        const QRect cell = ToQRect(d < 10 ? Digit(d) : kDigitSeparator);
        p.fillRect(cell, QColor(0xEE, 0xF1, 0xF5));
        p.setPen(screen_art::kInk);
        p.setFont(picture_art::LabelFont(12, true, true));
        p.drawText(cell, Qt::AlignCenter, d < 10 ? QString::number(d) : QStringLiteral("/"));
    }
    p.restore();
}

QImage DrawArrangePanel()
{
    QImage image = PictureOf(kArrangePicture);
    QPainter p(&image);
    PanelFace(p, 2, QStringLiteral("Cards on the sheet"),
              QStringLiteral("Choose a saved card and put it into the chosen place of the sheet. "
                             "Double-click a card to see it large."));
    // Well draws its border one pixel outside the given rectangle, so the cell keeps its full
    // kCellSize.
    for (const POINT& at : kCellAt)
        screen_art::Well(p, QRect(at.x, at.y, kCellSize.cx, kCellSize.cy), QColor(0xFA, 0xFB, 0xFD));
    screen_art::Caption(p, QRect(54, 112, 270, 24), QStringLiteral("Saved cards"), 13, true);
    screen_art::Caption(p, QRect(104, 428, 48, 16), QStringLiteral("Page"), 11, false,
                        Qt::AlignRight | Qt::AlignVCenter);
    screen_art::DrawButtons(p, kArrangeButtons);
    DigitStrip(p);
    return image;
}

QImage DrawPrintPanel()
{
    QImage image = PictureOf(kPrintPicture);
    QPainter p(&image);
    PanelFace(p, 3, QStringLiteral("Print"),
              QStringLiteral("Check where the cards fall on the paper, switch the crop marks, "
                             "choose the printer and print the sheet."));
    screen_art::Caption(p, QRect(67, 173, 185, 25), QStringLiteral("Paper"), 13);
    screen_art::Caption(p, QRect(115, 226, 250, 24), QStringLiteral("Margins, card size and gaps"), 13);
    screen_art::Caption(p, QRect(115, 278, 138, 24), QStringLiteral("Crop marks"), 13);
    screen_art::DrawButtons(p, kPrintButtons);
    const std::pair<RECT, const char*> labels[] = { { kPaperLabel, "A4" }, { kMarksOnPicture, "On" },
                                                    { kMarksOffPicture, "Off" } };
    for (const auto& [rect, text] : labels) {
        const QRect r = ToQRect(rect);
        // Shrinking by one pixel keeps the border, which Well draws outside its rectangle, within
        // the label's own rectangle.
        screen_art::Well(p, r.adjusted(1, 1, -1, -1));
        screen_art::Caption(p, r, QString::fromLatin1(text), 14, true, Qt::AlignCenter);
    }
    return image;
}

}  // namespace

// The cuts of all the pictures are registered together, once.
TESSERA_DATA_SET(PrintWizardPictures)
{
    set.AddCuts(Cuts());
    set.AddPicture(DataFolder::Screen, kBackground, [] { return DrawScreen(); });
    set.AddPicture(DataFolder::Screen, kStrip, [] { return DrawStrip(); });
    set.AddPicture(DataFolder::Screen, kStylePicture, [] { return DrawStylePanel(); });
    set.AddPicture(DataFolder::Screen, kArrangePicture, [] { return DrawArrangePanel(); });
    set.AddPicture(DataFolder::Screen, kPrintPicture, [] { return DrawPrintPanel(); });
}
