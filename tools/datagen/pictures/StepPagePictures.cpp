// Stand-in pictures of the card editor's four step pages: each page's face
// and its title, for a page whose own pictures are not in the set.
#include "screens/editor/StepPageLayout.h"
#include "tools/datagen/DataSetRegistry.h"
#include "tools/datagen/pictures/StageArt.h"

namespace {

using namespace card_editor_layout;
using namespace step_page_layout;
using namespace stage_art;

QImage PageFace(int step)
{
    QImage image(kPageSource.right, kPageSource.bottom, QImage::Format_RGB32);
    QPainter p(&image);
    const QString heading = QStringLiteral("Step %1").arg(step + 1);
    picture_art::DrawFace(p, image.rect(), heading, QString::fromUtf8(kStepName[step]), kPagePicture[step], kAccent,
                          QRect(20, 60, 240, 60));
    return image;
}

QImage PageTitle(int step)
{
    QImage image(kTitleSource.right, kTitleSource.bottom, QImage::Format_RGB32);
    QPainter p(&image);
    Gradient(p, image.rect(), QColor(0x3A, 0x6C, 0xAA), QColor(0x1E, 0x44, 0x7A));
    p.setPen(QColor(0xF4, 0xC4, 0x4C));
    p.setFont(picture_art::LabelFont(30, true));
    p.drawText(QRect(12, 0, 50, 60), Qt::AlignCenter, QString::number(step + 1));
    Text(p, QRect(72, 0, 380, 60), QString::fromUtf8(kStepName[step]), 24, Qt::white,
         Qt::AlignLeft | Qt::AlignVCenter, true);
    return image;
}

}  // namespace

// Runs after every other source (sources run in name order), so a page that
// brings its own face or title keeps it.
TESSERA_DATA_SET(ZzStepPageStandInPictures)
{
    std::vector<PictureCut> cuts;
    for (int step = 0; step < kStepCount; ++step) {
        cuts.push_back({ DataFolder::Screen, kPagePicture[step], kPageSource });
        cuts.push_back({ DataFolder::Screen, kTitlePicture[step], kTitleSource });
    }
    set.AddCuts(cuts);
    for (int step = 0; step < kStepCount; ++step) {
        if (!set.FindPicture(DataFolder::Screen, kPagePicture[step]))
            set.AddPicture(DataFolder::Screen, kPagePicture[step], [step] { return PageFace(step); });
        if (!set.FindPicture(DataFolder::Screen, kTitlePicture[step]))
            set.AddPicture(DataFolder::Screen, kTitlePicture[step], [step] { return PageTitle(step); });
    }
}
