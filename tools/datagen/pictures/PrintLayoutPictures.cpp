// The print-layout dialog ("mag") and its six test pictures: a card-sized
// picture of each test colour with a registration pattern, so a test sheet
// shows whether the cards fill their places.
#include "print/PrintLayoutTable.h"
#include "tools/datagen/DataSetRegistry.h"
#include "tools/datagen/pictures/ScreenArt.h"

namespace {

using namespace print_layout_table;

// Paints the print-layout dialog and one test picture per test colour, and registers both kinds of
// drawing as callbacks with the data set. The dialog takes the rectangles of its fields, swatch,
// preview and buttons from the layout table, while group frames and most captions use fixed
// coordinates. The colour index ties the parts together: index i means button 1 + i in the dialog,
// entry i of kTestColours and entry i of kTestPictures, so these tables must keep the same order.
QImage DrawLayoutDialog()
{
    const std::vector<PictureCut> cuts = Cuts();
    // The size comes from the furthest right and bottom edge in the whole cut table, with no
    // filtering by picture name.
    QImage image = screen_art::PictureFor(cuts);
    QPainter p(&image);
    screen_art::DrawFace(p, kFace, QStringLiteral("Print layout"), kPicture);
    screen_art::Caption(p, QRect(24, 70, 170, 20), QStringLiteral("Units (millimetres or inches):"), 11);
    screen_art::Group(p, QRect(16, 100, 370, 90), QStringLiteral("Margins"));
    screen_art::Group(p, QRect(16, 200, 370, 90), QStringLiteral("Card size"));
    screen_art::Group(p, QRect(16, 300, 370, 90), QStringLiteral("Gaps"));
    screen_art::Group(p, QRect(16, 412, 370, 100), QStringLiteral("Test sheet"));
    for (const FieldSpec& f : kFields) {
        screen_art::Caption(p, QRect(26, f.rect.top, 104, f.rect.bottom - f.rect.top), QString::fromUtf8(f.label), 12);
        screen_art::Well(p, picture_art::ToQRect(f.rect));
    }
    screen_art::Caption(p, QRect(26, 424, 280, 16), QStringLiteral("Crop marks on the test sheet:"), 11,
                        false, Qt::AlignRight | Qt::AlignVCenter);
    screen_art::Caption(p, QRect(26, 459, 112, 16), QStringLiteral("Colour:"), 11, false,
                        Qt::AlignRight | Qt::AlignVCenter);
    screen_art::Well(p, picture_art::ToQRect(kSwatch).adjusted(-1, -1, 1, 1));
    screen_art::Caption(p, QRect(409, 66, 300, 20), QStringLiteral("A4 page"), 12, true, Qt::AlignCenter);
    screen_art::Well(p, picture_art::ToQRect(kPreview).adjusted(-2, -2, 2, 2), QColor(0x50, 0x58, 0x64));
    screen_art::DrawButtons(p, kButtons);
    // The colour buttons show their colour rather than a letter alone.
    for (int i = 0; i < kTestColourCount; ++i) {
        // The colour buttons start at entry 1 of kButtons. This loop has to follow DrawButtons,
        // which would otherwise paint its labelled frames over the colours.
        const RECT& strip = kButtons[static_cast<size_t>(1 + i)].strip;
        const COLORREF c = kTestColours[static_cast<size_t>(i)];
        for (int frame = 0; frame < 2; ++frame) {
            const int w = (strip.right - strip.left) / 2;
            const QRect r(strip.left + frame * w, strip.top, w, strip.bottom - strip.top);
            // Frame 0 is inset by 3 pixels on each side, frame 1 by 4 at left and top but 2 at
            // right and bottom, so the patch keeps its size and moves one pixel right and down.
            p.fillRect(r.adjusted(3 + frame, 3 + frame, -3 + frame, -3 + frame), QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    }
    for (const auto& [rect, text] : { std::pair { kInchLabel, "in" }, std::pair { kMillimetreLabel, "mm" } }) {
        p.fillRect(picture_art::ToQRect(rect), QColor(0xEE, 0xF1, 0xF5));
        screen_art::Caption(p, picture_art::ToQRect(rect), QString::fromLatin1(text), 13, true, Qt::AlignCenter);
    }
    return image;
}

QImage DrawTestPicture(int colour)
{
    // The index is not checked: it must lie between 0 and kTestColourCount - 1.
    const COLORREF c = kTestColours[static_cast<size_t>(colour)];
    const QColor ink(GetRValue(c), GetGValue(c), GetBValue(c));
    QImage image(kTestPictureWidth, kTestPictureHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    // A solid border at the very edge, a cross through the centre and a grid of
    // steps: on paper each shows how the picture lies in its place.
    p.fillRect(0, 0, kTestPictureWidth, 6, ink);
    p.fillRect(0, kTestPictureHeight - 6, kTestPictureWidth, 6, ink);
    p.fillRect(0, 0, 6, kTestPictureHeight, ink);
    p.fillRect(kTestPictureWidth - 6, 0, 6, kTestPictureHeight, ink);
    p.setPen(QPen(ink, 2));
    p.drawLine(kTestPictureWidth / 2, 16, kTestPictureWidth / 2, kTestPictureHeight - 16);
    p.drawLine(16, kTestPictureHeight / 2, kTestPictureWidth - 16, kTestPictureHeight / 2);
    for (int i = 0; i < 8; ++i) {
        QColor step = ink;
        // Multiplying before dividing keeps the integer steps: alpha is 31 for i = 0, 127 for i =
        // 3 and 255 for i = 7. Dividing first would give 0 for the first seven squares.
        step.setAlpha(255 * (i + 1) / 8);
        p.fillRect(40 + i * 45, 40, 40, 40, step);
    }
    p.setPen(ink);
    p.setFont(picture_art::LabelFont(22, true));
    p.drawText(QRect(0, 150, kTestPictureWidth, 40), Qt::AlignCenter, QStringLiteral("TEST PRINT"));
    return image;
}

}  // namespace

TESSERA_DATA_SET(PrintLayoutPictures)
{
    const std::vector<PictureCut> cuts = Cuts();
    set.AddCuts(cuts);
    set.AddPicture(DataFolder::Screen, kPicture, [] { return DrawLayoutDialog(); });
    // Capturing i by value lets each callback keep its own colour after the loop has moved on.
    for (int i = 0; i < kTestColourCount; ++i)
        set.AddPicture(DataFolder::Screen, kTestPictures[static_cast<size_t>(i)], [i] { return DrawTestPicture(i); });
}
