// The step-2 text, clip art and drawing pages ("step2_2", "step2_3",
// "step2_4") with their title pictures, and the text input dialog
// ("step2_2w"). The colour box and the swatches of the text and drawing pages
// are hot areas over the face, so the face shows them.
#include "screens/step2/Step2ClipLayout.h"
#include "screens/step2/Step2DrawLayout.h"
#include "screens/step2/Step2TextLayout.h"
#include "screens/step2/TextInputLayout.h"
#include "tools/datagen/DataSetRegistry.h"
#include "tools/datagen/pictures/ScreenArt.h"
#include "tools/datagen/pictures/Step2Art.h"

namespace {

using picture_art::ToQRect;

// `page` selects the name in the title and isn't checked, so it must be a valid index of
// kSubPageName. The image takes its size from kTitleSource, but the text box is a fixed 440 by 60.
QImage PageTitle(int page)
{
    const QString name = QString::fromUtf8(step2_layout::kSubPageName[page]);
    QImage image(step2_page::kTitleSource.right, step2_page::kTitleSource.bottom, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient shade(image.rect().topLeft(), image.rect().bottomLeft());
    shade.setColorAt(0, QColor(0x3A, 0x6C, 0xAA));
    shade.setColorAt(1, QColor(0x1E, 0x44, 0x7A));
    p.fillRect(image.rect(), shade);
    p.setPen(Qt::white);
    picture_art::DrawFittedText(p, QRect(16, 0, 440, 60), QStringLiteral("2  Edit the card: %1").arg(name), 24, 10,
                                Qt::AlignLeft | Qt::AlignVCenter, true);
    return image;
}

// Keeps the cuts that belong to one picture, since a page's Cuts() may also list areas of others,
// and a canvas for this picture must be derived from its own. If no name matches, PictureFor gets
// an empty list.
QImage PictureOfCuts(const std::vector<PictureCut>& cuts, const char* picture)
{
    std::vector<PictureCut> own;
    // Converting to std::string compares the characters; comparing the two pointers would fail for
    // equal names stored in different places.
    for (const PictureCut& c : cuts)
        if (std::string(c.name) == picture)
            own.push_back(c);
    return screen_art::PictureFor(own);
}

// The colour box's frame and the swatches in their colours.
void DrawSwatches(QPainter& p, POINT box)
{
    // The box is painted before the swatches so that it can't cover them. Its frame and the
    // swatches are both placed from `box`, so moving that one point moves the whole block.
    screen_art::Well(p, ToQRect(step2_page::ColourBoxRect(box)), QColor(0xFF, 0xFF, 0xFF));
    for (int i = 0; i < step2_page::kSwatchCount; ++i) {
        const COLORREF c = step2_page::kSwatchColours[static_cast<size_t>(i)];
        const QRect r = ToQRect(step2_page::SwatchRect(box, i));
        // A COLORREF keeps red in its lowest byte, the reverse of a QRgb, so the parts are taken
        // out one by one. Passing the number on whole would swap red and blue.
        p.fillRect(r, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        p.setPen(QColor(0x50, 0x58, 0x64));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

// The spans only refer to the button arrays, so a call copies no buttons. Groups are drawn in the
// order given, and a later one covers an earlier one where they overlap.
void DrawGroups(QPainter& p, std::initializer_list<std::span<const ButtonSpec>> groups)
{
    for (std::span<const ButtonSpec> group : groups)
        screen_art::DrawButtons(p, group);
}

// The face goes first and the button groups last, with captions, the font well and the colour box
// in between, so that nothing painted later hides a strip.
QImage DrawTextPage()
{
    using namespace step2_text_layout;
    QImage image = PictureOfCuts(Cuts(), kPicture);
    QPainter p(&image);
    screen_art::DrawFace(p, kFace, QStringLiteral("Texts"), kPicture);
    screen_art::Caption(p, QRect(100, 45, 140, 21), QStringLiteral("Type the text"), 11);
    screen_art::Caption(p, QRect(10, 88, 110, 16), QStringLiteral("Effect texts"), 11, true);
    screen_art::Caption(p, QRect(10, 118, 92, 16), QStringLiteral("Plain texts"), 11, true);
    screen_art::Caption(p, QRect(25, 145, 200, 16), QStringLiteral("Face"), 11, true);
    // Just the left, top and right of kFontBox are used; the well is 24 high whatever its bottom
    // is.
    screen_art::Well(p, QRect(kFontBox.left, kFontBox.top, kFontBox.right - kFontBox.left, 24));
    screen_art::Caption(p, QRect(8, 211, 44, 20), QStringLiteral("Style"), 11, true);
    screen_art::Caption(p, QRect(30, 265, 190, 14), QStringLiteral("Shapes: trapezoids, arches, arcs"), 10);
    screen_art::Caption(p, QRect(10, 296, 90, 20), QStringLiteral("Colour of"), 11, true);
    screen_art::Caption(p, QRect(150, 296, 95, 20), QStringLiteral("letters / effect"), 10);
    // The caption for opening more colours sits at a fixed y of 356, so it must be moved by hand
    // if kColourBoxAt changes.
    DrawSwatches(p, kColourBoxAt);
    screen_art::Caption(p, QRect(10, 356, 230, 14), QStringLiteral("Double-click the box for more colours"), 9);
    screen_art::Caption(p, QRect(130, 374, 110, 21), QStringLiteral("Delete the text"), 10);
    DrawGroups(p, { kPlainButtons, kSlotButtons, kStyleButtons, kEdgeButtons, kShapeButtons, kColourChoiceButtons });
    return image;
}

QImage DrawClipPage()
{
    using namespace step2_clip_layout;
    QImage image = PictureOfCuts(Cuts(), kPicture);
    QPainter p(&image);
    // This page takes the face shared by the step-2 pages, where the text and drawing pages use a
    // kFace of their own.
    screen_art::DrawFace(p, step2_page::kPageFace, QStringLiteral("Clip art"), kPicture);
    screen_art::Caption(p, QRect(120, 111, 120, 21), QStringLiteral("Choose a clip"), 11);
    screen_art::Caption(p, QRect(120, 156, 120, 21), QStringLiteral("Remove the clip"), 11);
    screen_art::Caption(p, QRect(10, 250, 230, 40), QStringLiteral("Put back the clips the card came with"), 10);
    DrawGroups(p, { kRowButtons, kPlainButtons });
    return image;
}

QImage DrawDrawingPage()
{
    using namespace step2_draw_layout;
    QImage image = PictureOfCuts(Cuts(), kPicture);
    QPainter p(&image);
    screen_art::DrawFace(p, kFace, QStringLiteral("Drawing"), kPicture);
    screen_art::Caption(p, QRect(10, 38, 200, 16), QStringLiteral("Tool"), 11, true);
    screen_art::Caption(p, QRect(10, 140, 200, 16), QStringLiteral("Shape"), 11, true);
    screen_art::Caption(p, QRect(10, 197, 200, 16), QStringLiteral("Width"), 11, true);
    screen_art::Caption(p, QRect(10, 254, 200, 16), QStringLiteral("Colour"), 11, true);
    DrawSwatches(p, kColourBoxAt);
    screen_art::Caption(p, QRect(10, 322, 200, 16), QStringLiteral("Opacity"), 11, true);
    // The slider is painted straight onto the finished face: first the track, then the thumb at
    // its position from the layout.
    step2_art::Slider(p, kSliderTrack, kSliderThumb);
    DrawGroups(p, { kToolButtons, kShapeButtons, kWidthButtons, kPlainButtons });
    return image;
}

QImage DrawTextInput()
{
    using namespace text_input_layout;
    QImage image = screen_art::PictureFor(Cuts());
    QPainter p(&image);
    screen_art::PlainFace(p, kFace, kPicture);
    screen_art::Well(p, ToQRect(kEdit));
    // The limit is just text in the picture and isn't taken from the layout, so a change of the
    // real limit has to be repeated here.
    screen_art::Caption(p, QRect(436, 25, 125, 60), QStringLiteral("At most 200 characters"), 11);
    screen_art::Caption(p, QRect(32, 120, 300, 18), QStringLiteral("Stock phrases"), 11, true);
    screen_art::Well(p, ToQRect(kPhraseList));
    screen_art::DrawButtons(p, kButtons);
    return image;
}

}  // namespace

TESSERA_DATA_SET(Step2SubPagePictures)
{
    set.AddCuts(step2_text_layout::Cuts());
    set.AddCuts(step2_clip_layout::Cuts());
    set.AddCuts(step2_draw_layout::Cuts());
    set.AddCuts(text_input_layout::Cuts());
    set.AddPicture(DataFolder::Screen, step2_text_layout::kPicture, [] { return DrawTextPage(); });
    set.AddPicture(DataFolder::Screen, step2_clip_layout::kPicture, [] { return DrawClipPage(); });
    set.AddPicture(DataFolder::Screen, step2_draw_layout::kPicture, [] { return DrawDrawingPage(); });
    set.AddPicture(DataFolder::Screen, text_input_layout::kPicture, [] { return DrawTextInput(); });
    // The page constant has to belong to the same page as the title picture, because it alone
    // decides which name PageTitle writes.
    set.AddPicture(DataFolder::Screen, step2_text_layout::kTitlePicture, [] { return PageTitle(step2_layout::kTextPage); });
    set.AddPicture(DataFolder::Screen, step2_clip_layout::kTitlePicture, [] { return PageTitle(step2_layout::kClipArtPage); });
    set.AddPicture(DataFolder::Screen, step2_draw_layout::kTitlePicture, [] { return PageTitle(step2_layout::kDrawingPage); });
}
