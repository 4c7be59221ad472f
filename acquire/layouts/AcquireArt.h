// The sample pictures of the acquisition screens, drawn from their layout
// tables: faces with their captions and wells, button strips, unit labels,
// the camera screen's cells and date digits, and the three step titles. The
// data generator writes them; a screen whose picture file is missing draws the
// same picture in its place.
#pragma once

#include <QImage>
#include <QPainter>
#include <QString>

#include "acquire/layouts/AcquireLayout.h"
#include "app/layouts/PictureArt.h"

namespace acquire_art {

inline const QColor kAccent { 0x2E, 0x6E, 0x5A };

// The painter state is saved and restored around the text, so the dark pen set here does not carry
// over into whatever the caller draws next.
inline void Caption(QPainter& p, const QRect& box, const QString& text, int pixelSize,
                    int align = Qt::AlignLeft | Qt::AlignVCenter)
{
    p.save();
    p.setPen(QColor(0x14, 0x1C, 0x28));
    picture_art::DrawFittedText(p, box, text, pixelSize, 7, align);
    p.restore();
}

// The outline lies one pixel outside the edit's rectangle, because drawRect paints one pixel past
// the given width and height. For kHeightEdit, left 77 and right 157, the white fill covers x 77
// to 156 and the lines fall on 76 and 157.
inline void Well(QPainter& p, const RECT& r)
{
    p.save();
    p.fillRect(picture_art::ToQRect(r), Qt::white);
    p.setPen(QColor(0x60, 0x68, 0x78));
    p.drawRect(picture_art::ToQRect(r).adjusted(-1, -1, 0, 0));
    p.restore();
}

// A template because the button arrays differ in length: five, three and four entries. It needs
// only a range whose elements have a strip and a label.
template <class Buttons>
void DrawButtons(QPainter& p, const Buttons& buttons)
{
    for (const auto& b : buttons)
        picture_art::DrawButtonStrip(p, b.strip, BTN_FLAG_STANDARD, QString::fromUtf8(b.label));
}

inline QImage ScanSizePicture()
{
    using namespace scan_size_layout;
    // The unit labels are the lowest part, ending at 445 + 32 = 477, so their bottom sets the
    // picture's height. A part placed below them would be cut off.
    QImage image = picture_art::BlankPicture(kFace.right, kCentimetreLabel.bottom);
    QPainter p(&image);
    picture_art::DrawFace(p, picture_art::ToQRect(kFace), QStringLiteral("Scan by size"),
                          QStringLiteral("Type the size of the area to scan.\nThe picture is made to fit 640 x 480."),
                          QString::fromLatin1(kPicture), acquire_art::kAccent, QRect(16, 74, 218, 56));
    // The captions are set by hand around the button positions in kButtons and must move with
    // them. A strip holds two frames, so the 72 wide strip gives a 36 wide button: placed at x 29
    // it ends at 65, and this caption starts at 78.
    Caption(p, QRect(78, 47, 160, 21), QStringLiteral("choose the scanner"), 11);
    Caption(p, QRect(20, 137, 148, 21), QStringLiteral("Units:"), 12, Qt::AlignRight | Qt::AlignVCenter);
    // The row's top and height come from the edit's rectangle, which keeps the word centred beside
    // its well; it ends at x 74, before the well at 77.
    Caption(p, QRect(8, kHeightEdit.top, 66, kHeightEdit.bottom - kHeightEdit.top), QStringLiteral("Height"), 12);
    Caption(p, QRect(8, kWidthEdit.top, 66, kWidthEdit.bottom - kWidthEdit.top), QStringLiteral("Width"), 12);
    Well(p, kHeightEdit);
    Well(p, kWidthEdit);
    Caption(p, QRect(90, 268, 150, 21), QStringLiteral("swap width and height"), 10);
    Caption(p, QRect(90, 313, 150, 21), QStringLiteral("start the scan"), 11);
    DrawButtons(p, kButtons);
    for (const auto& [rect, text] : { std::pair { kInchLabel, "in" }, std::pair { kCentimetreLabel, "cm" } }) {
        p.fillRect(picture_art::ToQRect(rect), QColor(0xEE, 0xF1, 0xF5));
        Caption(p, picture_art::ToQRect(rect), QString::fromLatin1(text), 15, Qt::AlignCenter);
    }
    return image;
}

inline QImage ScanDriverPicture()
{
    using namespace scan_driver_layout;
    // Index 1 is the lowest strip, ending at 428 + 26 = 454, while the last one ends at 444.
    // Reordering the buttons changes the height taken here.
    QImage image = picture_art::BlankPicture(kFace.right, kButtons[1].strip.bottom);
    QPainter p(&image);
    picture_art::DrawFace(p, picture_art::ToQRect(kFace), QStringLiteral("Scan with the scanner's settings"),
                          QStringLiteral("Choose the scanner, then scan:\nits own window lets you set the scan up."),
                          QString::fromLatin1(kPicture), acquire_art::kAccent, QRect(16, 44, 218, 80));
    Caption(p, QRect(40, 164, 170, 20), QStringLiteral("choose the scanner"), 12, Qt::AlignCenter);
    Caption(p, QRect(40, 305, 170, 20), QStringLiteral("open the scanner's window"), 12, Qt::AlignCenter);
    DrawButtons(p, kButtons);
    return image;
}

// Leaves its pen and font set in the painter. CameraPicture draws the digits last, so nothing
// after them inherits these.
inline void DrawDigit(QPainter& p, const RECT& r, const QString& text)
{
    p.fillRect(picture_art::ToQRect(r), Qt::white);
    p.setPen(QColor(0x20, 0x28, 0x38));
    p.setFont(picture_art::LabelFont(10, true, true));
    p.drawText(picture_art::ToQRect(r), Qt::AlignCenter, text);
}

inline QImage CameraPicture()
{
    using namespace camera_layout;
    // The first strip is the tallest of the bottom row: 321 + 40 = 361, against 347 for "Take" and
    // 332 for the digits.
    QImage image = picture_art::BlankPicture(kFace.right, kButtons[0].strip.bottom);
    QPainter p(&image);
    picture_art::DrawFace(p, picture_art::ToQRect(kFace), QStringLiteral("Photo from the camera"),
                          QStringLiteral("Click a picture, then Take. A double click takes it at once."),
                          QString::fromLatin1(kPicture), acquire_art::kAccent, QRect(16, 34, 440, 24));
    for (int i = 0; i < kCellCount; ++i) {
        const QRect cell = picture_art::ToQRect(CellRect(i));
        p.fillRect(cell, Qt::white);
        // The bottom inset is 78 - 60 - 1 = 17, so the grey area is 78 - 1 - 17 = 60 high and 82 -
        // 2 = 80 wide. That is the thumbnail's size at kThumbnailAt, and the white strip left
        // below it takes the date.
        p.fillRect(cell.adjusted(1, 1, -1, -(kCellHeight - kThumbnailHeight - 1)), QColor(0xD8, 0xDC, 0xE2));
        p.setPen(QColor(0x90, 0x98, 0xA4));
        // One pixel is taken off the width and height because drawRect adds it back; the outline
        // then stays within the 82 x 78 cell.
        p.drawRect(cell.adjusted(0, 0, -1, -1));
    }
    DrawButtons(p, kButtons);
    // Drawing order does not matter, since DigitRect gives the place: 1 goes to x 336, 9 to 400,
    // and 0 to 408, just before the separator at 416.
    for (int d = 0; d <= 9; ++d)
        DrawDigit(p, DigitRect(d), QString::number(d));
    DrawDigit(p, kSeparator, QStringLiteral("-"));
    return image;
}

// The size must stay that of kTitleFace, the rectangle the screens' cut lists use for every title.
// The text runs from x 20, clear of the 8 pixel bar, to 10 pixels before the right edge.
inline QImage TitlePicture(const QString& text)
{
    QImage image = picture_art::BlankPicture(acquire_layout::kTitleFace.right, acquire_layout::kTitleFace.bottom);
    QPainter p(&image);
    const QRect face = picture_art::ToQRect(acquire_layout::kTitleFace);
    p.fillRect(face, QColor(0xF4, 0xF7, 0xF5));
    p.fillRect(QRect(0, 0, 8, face.height()), kAccent);
    p.setPen(kAccent.darker(140));
    picture_art::DrawFittedText(p, face.adjusted(20, 0, -10, 0), text, 24, 10, Qt::AlignLeft | Qt::AlignVCenter,
                                true);
    return image;
}

inline QImage ScanSizeTitle()
{
    return TitlePicture(QStringLiteral("Step 1: scan a photo by size"));
}

inline QImage ScanDriverTitle()
{
    return TitlePicture(QStringLiteral("Step 1: scan with the scanner's window"));
}

inline QImage CameraTitle()
{
    return TitlePicture(QStringLiteral("Step 1: a photo from the camera"));
}

}  // namespace acquire_art
