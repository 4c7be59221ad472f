// The framework's own sample pictures: the 22 questions, the 30 errors, the
// drive prompt, the wait box and the logo, each drawn with its message and the
// labels of its buttons. The generator writes them; the dialogs draw the same
// picture in place of a file that is missing, so a box is never answered blind.
#pragma once

#include <array>

#include "app/layouts/DriveDialogLayout.h"
#include "app/layouts/MessageLayout.h"
#include "app/layouts/PictureArt.h"
#include "app/layouts/SplashLayout.h"
#include "app/layouts/WaitLayout.h"

namespace framework_art {

// The texts of one question. A row with fewer than four labels leaves the rest null, so it needs
// at least as many labels as its layout has buttons.
struct QuestionText {
    const char* message;
    std::array<const char*, 4> labels;  // in the layout's creation order
};

// The row index is the question number, so the rows must stay in the order of kQuestions: row 16
// belongs to "md3_01", whose layout 4 creates ids 5123, 5124 and 5121, labelled "Replace", "As
// new" and "Cancel". A label in the wrong place would put a wrong name on a button without any
// compile error. The table is built at the first call and then shared.
inline const std::array<QuestionText, message_layout::kQuestionCount>& QuestionTexts()
{
    static const std::array<QuestionText, message_layout::kQuestionCount> texts { {
        { "The operation is complete.", { "OK" } },
        { "The stored image was placed on the card.", { "OK" } },
        { "The card was saved.", { "OK" } },
        { "Print the card now?\nCheck that the printer is ready and holds paper.", { "Print", "Cancel" } },
        { "Do you want to go ahead?", { "Yes", "No" } },
        { "Do you want to go ahead?", { "OK", "Cancel" } },
        { "Delete the selected picture?\nIts file is removed for good.", { "Delete", "Keep" } },
        { "Delete the selected phrase?", { "Delete", "Keep" } },
        { "Clear every place of the print sheet?", { "Clear", "Keep" } },
        { "Save the new card?", { "Save", "Cancel" } },
        { "Do you want to go ahead?", { "Yes", "No" } },
        { "Delete the selected saved card?\nIts file is removed for good.", { "Delete", "Keep" } },
        { "Insert the CD-ROM, then choose where it is.", { "OK", "Cancel" } },
        { "Delete this photo from the card?", { "Delete", "Keep" } },
        { "Delete this text from the card?", { "Delete", "Keep" } },
        { "Delete this clip picture from the card?", { "Delete", "Keep" } },
        { "Save the card.\nReplace the file it came from, or save it as a new card?",
          { "Replace", "As new", "Cancel" } },
        { "The new card has changed.\nSave it as a new card before leaving?", { "Save", "Don't save", "Stay" } },
        { "The layout values have changed.\nSave them before closing?", { "Save", "Don't save", "Stay" } },
        { "Start the card over.\nSave the card first?", { "Save", "Don't save", "Cancel" } },
        { "The card has changed.\nReplace its file, save it as a new card, or leave without saving?",
          { "Replace", "As new", "Don't save", "Stay" } },
        { "Go ahead?\nThis cannot be undone.", { "Go ahead", "Cancel" } },
    } };
    return texts;
}

// Indexed by error number, which is not the number in the picture's name: error 9, the colour
// depth message, has the picture "err_10". Rows 28 and 29 end with a colon because the box writes
// the folder below them.
inline const std::array<const char*, message_layout::kErrorCount>& ErrorTexts()
{
    static const std::array<const char*, message_layout::kErrorCount> texts { {
        "Something went wrong.",
        "The camera cannot be opened.\nCheck that it is connected and switched on.",
        "The camera does not answer.",
        "The camera holds no pictures.",
        "The scanner cannot be opened.",
        "The scan size is out of range.",
        "The scanner does not answer.",
        "Scanning with the scanner's own settings failed.",
        "This card or template file is not valid.",
        "The display shows fewer than 16 bits per pixel.\nPictures may look wrong.",
        "The picture cannot be read.",
        "The file cannot be found.",
        "There are no saved cards.",
        "The picture is too large.",
        "The picture is too small.",
        "There is not enough memory.",
        "The printer cannot be used.",
        "Scanning by size failed.",
        "The operation failed.",
        "There are too many saved cards.\nDelete one before saving another.",
        "A layout value lies outside its bounds.",
        "A picture of the card could not be read or written.",
        "The card was not saved.",
        "The disk is full.",
        "The card file cannot be written.",
        "Insert the CD-ROM.",
        "20 stored images or 10 user clips exist already.\nDelete one first.",
        "20 stock phrases exist already.\nDelete one first.",
        "The folder set for saved cards does not exist.\nCards are saved in this folder instead:",
        "The folder set for saved cards cannot be written.\nCards are saved in this folder instead:",
    } };
    return texts;
}

// The heading band's colour tells the kinds apart: blue for questions, the drive prompt, the wait
// box and notices, red for errors.
inline const QColor kQuestionAccent { 0x2A, 0x5C, 0x9A };
inline const QColor kErrorAccent { 0xA8, 0x30, 0x2C };

// Below the face: neutral grey, so unused strip places stand out.
inline QImage PictureOfSize(const RECT& face, int height)
{
    // The right edge serves as the width, which holds because the faces start at x 0. The height
    // is that of the whole picture, strips included.
    return picture_art::BlankPicture(face.right, height);
}

// Draws the face and then one strip for each button of the question's layout. The number must be 0
// to 21, as it indexes both tables unchecked.
inline QImage QuestionPicture(int number)
{
    using namespace message_layout;
    const Question& q = kQuestions[static_cast<size_t>(number)];
    const QuestionText& text = QuestionTexts()[static_cast<size_t>(number)];
    // All question strips lie in one row, so the bottom of strip 0, 281 + 26 = 307, is the height
    // for any number of buttons.
    QImage image = PictureOfSize(kFace, QuestionStrip(0).bottom);
    QPainter p(&image);
    picture_art::DrawFace(p, picture_art::ToQRect(kFace), QStringLiteral("Question"),
                          QString::fromUtf8(text.message),
                          QStringLiteral("%1 (question %2)").arg(QString::fromLatin1(q.picture)).arg(number),
                          kQuestionAccent, QRect(24, 44, 352, 160));
    // The layout's count bounds the loop, so null labels are not reached. With three buttons the
    // strips start at x 0, 100 and 200, and the fourth place stays grey.
    for (int k = 0; k < kLayouts[q.layout].count; ++k)
        picture_art::DrawButtonStrip(p, QuestionStrip(k), BTN_FLAG_STANDARD,
                                     QString::fromUtf8(text.labels[static_cast<size_t>(k)]));
    return image;
}

// Draws the face and its single OK strip, with an empty field for errors 28 and 29. The number
// must be 0 to 29.
inline QImage ErrorPicture(int number)
{
    using namespace message_layout;
    QImage image = PictureOfSize(kFace, kErrorStrip.bottom);
    QPainter p(&image);
    // With a detail the message area ends at y 40 + 108 = 148, clear of the field that starts at
    // 154; the usual area reaches down to 204 and would run into it.
    picture_art::DrawFace(p, picture_art::ToQRect(kFace), QStringLiteral("Error %1").arg(number),
                          QString::fromUtf8(ErrorTexts()[static_cast<size_t>(number)]),
                          QString::fromLatin1(kErrors[static_cast<size_t>(number)]), kErrorAccent,
                          ErrorHasDetail(number) ? picture_art::ToQRect(kErrorTextWithDetail) : QRect(24, 44, 352, 160));
    if (ErrorHasDetail(number)) {
        // The field the box writes its detail (a folder) into.
        const QRect field = picture_art::ToQRect(kErrorDetail);
        p.fillRect(field, Qt::white);
        p.setPen(QColor(0x90, 0x98, 0xA8));
        // A one-pixel outline reaches one pixel past the rectangle's width and height, so both are
        // reduced by one to keep it inside the field.
        p.drawRect(field.adjusted(0, 0, -1, -1));
    }
    picture_art::DrawButtonStrip(p, kErrorStrip, BTN_FLAG_STANDARD, QStringLiteral("OK"));
    return image;
}

// The drive prompt: Cancel ends the program, so its button says so.
inline QImage DrivePromptPicture()
{
    using namespace drive_layout;
    // OK and Cancel strips share one row, so the bottom of either gives the height.
    QImage image = PictureOfSize(kFace, kOkStrip.bottom);
    QPainter p(&image);
    picture_art::DrawFace(p, picture_art::ToQRect(kFace), QStringLiteral("CD-ROM"),
                          QStringLiteral("The data disc was not found.\nInsert it, or choose the folder that holds "
                                         "its content.\nQuit ends the program."),
                          QString::fromLatin1(kPicture), kQuestionAccent, QRect(24, 40, 352, 108));
    // DrawFace restores the painter's state when it is done, so pen and font have to be set again
    // here.
    p.setPen(QColor(0x14, 0x1C, 0x28));
    p.setFont(picture_art::LabelFont(13));
    // The label box runs from x 24 to 24 + 98 = 122 and is right-aligned, which leaves 6 pixels
    // before the list at 128.
    p.drawText(QRect(24, kListRect.top, kListRect.left - 30, 24), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Disc:"));
    // kListRect also covers the dropped-down list, 150 pixels in height, so only the closed field
    // of 24 is painted.
    p.fillRect(QRect(kListRect.left, kListRect.top, kListRect.right - kListRect.left, 24), Qt::white);
    picture_art::DrawButtonStrip(p, kOkStrip, BTN_FLAG_STANDARD, QStringLiteral("OK"));
    picture_art::DrawButtonStrip(p, kCancelStrip, BTN_FLAG_STANDARD, QStringLiteral("Quit"));
    return image;
}

// Draws the face with an empty trough and, apart from it, the single cell that CWaitDialog cuts
// out and repeats as progress.
inline QImage WaitPicture()
{
    using namespace wait_layout;
    QImage image = PictureOfSize(kFace, kCell.bottom);
    QPainter p(&image);
    picture_art::DrawFace(p, picture_art::ToQRect(kFace), QStringLiteral("Please wait"),
                          QStringLiteral("Working..."), QString(), kQuestionAccent, QRect(20, 32, 320, 24));
    // Uses the same start and step as CWaitDialog::DrawProgress and adds 2 pixels on each side, so
    // the row of cells lies within the outline. A cell height of 20 gives a trough of 24.
    const QRect trough(kFirstCellAt.x - 2, kFirstCellAt.y - 2, kCellStep * kCellCount + 4, kCell.bottom - kCell.top + 4);
    p.fillRect(trough, Qt::white);
    p.setPen(QColor(0x50, 0x60, 0x78));
    p.drawRect(trough.adjusted(0, 0, -1, -1));
    const QRect cell = picture_art::ToQRect(kCell);
    p.fillRect(cell, QColor(0x80, 0x88, 0x90));
    QLinearGradient shade(cell.topLeft(), cell.bottomLeft());
    shade.setColorAt(0, QColor(0x5C, 0xA0, 0xF0));
    shade.setColorAt(1, QColor(0x1E, 0x50, 0xA0));
    // The gradient is inset by one pixel, so the grey filled before it remains as a border: a 12 x
    // 20 cell keeps a blue core of 10 x 18.
    p.fillRect(cell.adjusted(1, 1, -1, -1), shade);
    return image;
}

// Draws the logo without DrawFace, as it has no heading band, message or buttons; the picture is
// therefore just as high as the face.
inline QImage LogoPicture()
{
    using namespace splash_layout;
    QImage image = PictureOfSize(kFace, kFace.bottom);
    QPainter p(&image);
    QLinearGradient shade(0, 0, 0, kFace.bottom);
    shade.setColorAt(0, QColor(0x1E, 0x3C, 0x6E));
    shade.setColorAt(1, QColor(0x0A, 0x14, 0x28));
    p.fillRect(picture_art::ToQRect(kFace), shade);
    p.setPen(QColor(0xC8, 0xD8, 0xF0));
    p.setFont(picture_art::LabelFont(18));
    // The text boxes are placed by fixed numbers, so centring follows their width of 400 and not
    // kFace. Their heights keep the lines apart: this one ends at y 100, where the next begins.
    p.drawText(QRect(0, 70, 400, 30), Qt::AlignCenter, QStringLiteral("VELIN Print Pathmaker"));
    p.setPen(Qt::white);
    p.setFont(picture_art::LabelFont(46, true));
    p.drawText(QRect(0, 100, 400, 70), Qt::AlignCenter, QStringLiteral("Foliant"));
    p.setPen(QColor(0xF4, 0xC4, 0x4C));
    p.setFont(picture_art::LabelFont(14));
    p.drawText(QRect(0, 172, 400, 24), Qt::AlignCenter, QStringLiteral("Photo cards, eight to a sheet"));
    p.setPen(QColor(0x90, 0xA0, 0xB8));
    p.setFont(picture_art::LabelFont(11));
    p.drawText(QRect(0, 260, 400, 20), Qt::AlignCenter, QStringLiteral("J6 BRIGHTWORKS LTD."));
    return image;
}

}  // namespace framework_art
