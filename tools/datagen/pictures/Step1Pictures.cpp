// The step-1 photo page ("step1_0").
#include "screens/editor/Step1Layout.h"
#include "tools/datagen/DataSetRegistry.h"
#include "tools/datagen/pictures/ScreenArt.h"

namespace {

using namespace step1_layout;

// Later calls paint over earlier ones, so the plain face must come first and the buttons last, or
// the face would hide what stands on it.
QImage DrawPhotoPage()
{
    const std::vector<PictureCut> cuts = Cuts();
    QImage image = screen_art::PictureFor(cuts);
    QPainter p(&image);
    screen_art::PlainFace(p, kFace, kPicture);
    screen_art::Caption(p, QRect(20, 58, 240, 18), QStringLiteral("Choose the photo place above, then:"), 11);
    // A group and its caption are placed separately, so both must move together: this box spans y
    // 88 to 132 and its caption runs from 107 to 128.
    screen_art::Group(p, QRect(16, 88, 248, 44), QStringLiteral("From a picture file"));
    screen_art::Caption(p, QRect(90, 107, 170, 21), QStringLiteral("BMP or JPEG"), 11);
    screen_art::Group(p, QRect(16, 180, 248, 174), QStringLiteral("From a camera or scanner"));
    screen_art::Caption(p, QRect(90, 328, 170, 21), QStringLiteral("from the source chosen"), 11);
    screen_art::Group(p, QRect(16, 362, 248, 40), QStringLiteral("From the stored pictures"));
    screen_art::Caption(p, QRect(90, 373, 170, 21), QStringLiteral("choose one of yours"), 11);
    screen_art::Caption(p, QRect(114, 425, 150, 21), QStringLiteral("Delete this photo"), 11);
    screen_art::DrawButtons(p, kButtons);
    return image;
}

}  // namespace

TESSERA_DATA_SET(Step1Pictures)
{
    const std::vector<PictureCut> cuts = Cuts();
    set.AddCuts(cuts);
    // The lambda captures nothing, because DrawPhotoPage asks Cuts() again, so it doesn't depend
    // on the local `cuts` still existing.
    set.AddPicture(DataFolder::Screen, kPicture, [] { return DrawPhotoPage(); });
}
