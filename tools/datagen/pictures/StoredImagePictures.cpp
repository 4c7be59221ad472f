// The image-source dialog ("im_w") and the stored-image library ("im_m"); and
// three stored images (a wide, a tall and a square picture with their
// thumbnails) for tests and demonstrations. A new installation has no stored
// images of its own, so these are not part of the installed set.
#include "tools/datagen/pictures/SampleStoredImages.h"

#include "screens/library/ImageSourceLayout.h"
#include "screens/library/StoredImageLayout.h"
#include "tools/datagen/DataSetRegistry.h"
#include "tools/datagen/pictures/SamplePhotos.h"
#include "tools/datagen/pictures/ScreenArt.h"

namespace {

// Draws two dialog faces and registers them, and separately builds sample images in memory. Each
// face follows the same path: an image made from the layout's cut list, then the face, captions
// and boxes, and the buttons last. The samples do not pass through the registration at all; a
// caller gets them from SampleStoredImages() as encoded bytes with a base name.
QImage DrawImageSource()
{
    using namespace image_source_layout;
    const std::vector<PictureCut> cuts = Cuts();
    QImage image = screen_art::PictureFor(cuts);
    QPainter p(&image);
    screen_art::DrawFace(p, kFace, QStringLiteral("Get a picture"), kPicture);
    screen_art::Caption(p, QRect(12, 36, 206, 18), QStringLiteral("A picture file (BMP or JPEG):"), 11);
    screen_art::Caption(p, QRect(110, 56, 110, 22), QStringLiteral("opens the file list"), 10);
    screen_art::Group(p, QRect(10, 92, 210, 150), QStringLiteral("Camera or scanner"));
    screen_art::Caption(p, QRect(110, 214, 110, 22), QStringLiteral("from the source chosen"), 10);
    screen_art::DrawButtons(p, kButtons);
    return image;
}

// The limit of 20 in the caption is plain text, so a change to the limit needs an edit here as
// well. Cells are drawn for one page only, kCellsPerPage of them.
QImage DrawImageLibrary()
{
    using namespace stored_image_layout;
    const std::vector<PictureCut> cuts = Cuts();
    QImage image = screen_art::PictureFor(cuts);
    QPainter p(&image);
    screen_art::DrawFace(p, kFace, QStringLiteral("Stored pictures"), kPicture);
    screen_art::Caption(p, QRect(27, 36, 500, 22), QStringLiteral("Up to 20 pictures, kept for your cards. Click one to select it."), 12);
    for (int i = 0; i < kCellsPerPage; ++i) {
        const RECT r = CellRect(i);
        p.fillRect(picture_art::ToQRect(r), QColor(0xF4, 0xF6, 0xF9));
        // kThumbnailAt is an offset within the cell, so the cell's own corner is added to it.
        screen_art::Well(p, QRect(r.left + kThumbnailAt.x, r.top + kThumbnailAt.y, kThumbnailSide, kThumbnailSide),
                         QColor(0xE2, 0xE6, 0xEC));
        p.setPen(QColor(0xB0, 0xB8, 0xC4));
        // With a one-pixel pen, Qt's drawRect covers one column and one row more than the
        // rectangle's size, so the shrink keeps the frame inside the cell.
        p.drawRect(picture_art::ToQRect(r).adjusted(0, 0, -1, -1));
    }
    screen_art::Caption(p, QRect(22, 318, 250, 22), QStringLiteral("Your pictures:"), 12, true);
    screen_art::Caption(p, QRect(385, 300, 180, 16), QStringLiteral("For the card:"), 11);
    screen_art::DrawButtons(p, kButtons);
    // This strip starts at the digit 1 and ends with 0, so its origin is DigitRect(1) and not
    // DigitRect(0).
    screen_art::DrawDigitStrip(p, POINT { DigitRect(1).left, DigitRect(1).top }, kDigitSize.cx, kDigitSize.cy,
                               "1234567890", kSeparator);
    return image;
}

}  // namespace

TESSERA_DATA_SET(StoredImagePictures)
{
    const std::vector<PictureCut> source = image_source_layout::Cuts();
    const std::vector<PictureCut> library = stored_image_layout::Cuts();
    set.AddCuts(source);
    set.AddCuts(library);
    set.AddPicture(DataFolder::Screen, image_source_layout::kPicture, [] { return DrawImageSource(); });
    set.AddPicture(DataFolder::Screen, stored_image_layout::kPicture, [] { return DrawImageLibrary(); });
}

std::vector<SampleStoredImage> SampleStoredImages()
{
    struct Sample {
        const char* base;
        int width, height, scene;
    };
    // The three shapes exercise both ways of fitting a picture into a square thumbnail, and the
    // case where no fitting is needed.
    static constexpr Sample kSamples[] = {
        { "img20240315101500", 640, 480, 0 },
        { "img20240402183012", 480, 640, 1 },
        { "img20240519090145", 300, 300, 2 },
    };
    std::vector<SampleStoredImage> images;
    for (const Sample& s : kSamples) {
        const QImage picture = sample_photos::Scene(s.width, s.height, s.scene);
        // The thumbnail is made from the picture just drawn, not from a second drawing, so the two
        // show the same scene.
        images.push_back({ s.base, picture_art::EncodeBmp24(picture),
                           picture_art::EncodeBmp24(sample_photos::Thumbnail(picture, 96, 96)) });
    }
    return images;
}
