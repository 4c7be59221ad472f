// The dialogs of the user's own materials: the clip picker ("uc_s2"), the user
// materials manager ("uc_m"), the phrase dialog ("new_text") and the clip
// editor ("us_w"). The clip cells' backgrounds are cut from the faces, so the
// faces show a frame where each cell lies.
#include "screens/materials/ClipListLayout.h"
#include "screens/materials/UserClipEditorLayout.h"
#include "tools/datagen/DataSetRegistry.h"
#include "tools/datagen/pictures/ScreenArt.h"
#include "tools/datagen/pictures/Step2Art.h"

namespace {

using picture_art::ToQRect;

// Paints four dialog faces and registers each with its own cut list. The picker and the manager
// share the header captions and the numbered cells, so a change to either helper shows in both. In
// each drawing the face comes first and the buttons last, with boxes and captions between them.
// The cells must follow the face, since they are painted over it.
void DrawCells(QPainter& p)
{
    for (int i = 0; i < clip_list_layout::kCellCount; ++i) {
        const QRect cell = ToQRect(clip_list_layout::CellRect(i));
        screen_art::Well(p, cell, QColor(0xF4, 0xF6, 0xF9));
        p.setPen(QColor(0xB0, 0xB8, 0xC4));
        p.setFont(picture_art::LabelFont(10));
        p.drawText(cell, Qt::AlignCenter, QString::number(i + 1));
    }
}

// The captions stand at fixed coordinates that serve both dialogs, and the limit of 10 is plain
// text, not taken from kCellCount.
void DrawClipHeader(QPainter& p)
{
    screen_art::Caption(p, QRect(41, 62, 300, 20), QStringLiteral("Your clips (up to 10)"), 12, true);
    screen_art::Caption(p, QRect(70, 91, 110, 26), QStringLiteral("Add a clip"), 11);
    screen_art::Caption(p, QRect(220, 91, 130, 26), QStringLiteral("Edit its transparency"), 11);
}

// The layout namespace is opened inside the function because the dialogs' layouts reuse names such
// as kFace, kPicture and Cuts; opening them together at file level would make those names
// ambiguous.
QImage DrawPicker()
{
    using namespace clip_picker_layout;
    QImage image = screen_art::PictureFor(Cuts());
    QPainter p(&image);
    screen_art::DrawFace(p, kFace, QStringLiteral("Choose a clip"), kPicture);
    DrawClipHeader(p);
    DrawCells(p);
    screen_art::DrawButtons(p, kButtons);
    return image;
}

// The upper half is the same as the picker's; the phrase part begins at y = 358, below the cells.
QImage DrawManager()
{
    using namespace clip_manager_layout;
    QImage image = screen_art::PictureFor(Cuts());
    QPainter p(&image);
    screen_art::DrawFace(p, kFace, QStringLiteral("My materials"), kPicture);
    DrawClipHeader(p);
    DrawCells(p);
    screen_art::Caption(p, QRect(41, 358, 300, 20), QStringLiteral("Stock phrases (up to 20)"), 12, true);
    screen_art::Caption(p, QRect(70, 386, 110, 26), QStringLiteral("Add a phrase"), 11);
    screen_art::Caption(p, QRect(220, 386, 130, 26), QStringLiteral("Edit the phrase"), 11);
    screen_art::Well(p, ToQRect(kPhraseList));
    screen_art::DrawButtons(p, kButtons);
    return image;
}

// This dialog takes a face without a title text, so the caption under the edit box is the only
// wording drawn here apart from the buttons.
QImage DrawPhraseDialog()
{
    using namespace phrase_dialog_layout;
    QImage image = screen_art::PictureFor(Cuts());
    QPainter p(&image);
    screen_art::PlainFace(p, kFace, kPicture);
    screen_art::Well(p, ToQRect(kEdit));
    screen_art::Caption(p, QRect(22, 55, 220, 21), QStringLiteral("Type the phrase"), 11);
    screen_art::DrawButtons(p, kButtons);
    return image;
}

QImage DrawClipEditor()
{
    using namespace clip_editor_layout;
    QImage image = screen_art::PictureFor(Cuts());
    QPainter p(&image);
    screen_art::DrawFace(p, kFace, QStringLiteral("Edit the clip"), kPicture);
    screen_art::Caption(p, QRect(22, 40, 220, 70),
                        QStringLiteral("Click the clip to make that part transparent."), 11);
    // The box is one pixel larger than the canvas on each side, hence the offset of -1 and the
    // extra 2 in the size. The canvas itself covers the middle, and the rim stays visible as a
    // border.
    screen_art::Well(p, QRect(kCanvasAt.x - 1, kCanvasAt.y - 1, kClipEditorSide + 2, kClipEditorSide + 2),
                     QColor(0xC8, 0xC8, 0xC8));
    screen_art::Caption(p, QRect(280, 30, 190, 20), QStringLiteral("Fill from the point"), 11);
    screen_art::Caption(p, QRect(280, 56, 190, 20), QStringLiteral("Every pixel of that colour"), 11);
    screen_art::Caption(p, QRect(255, 112, 215, 18), QStringLiteral("Tolerance"), 11, true);
    // The slider is drawn with its track and thumb from the layout, under the Tolerance caption.
    step2_art::Slider(p, kSliderTrack, kSliderThumb);
    screen_art::Caption(p, QRect(302, 183, 170, 23), QStringLiteral("Undo"), 11);
    screen_art::Caption(p, QRect(302, 216, 170, 23), QStringLiteral("Make it all opaque"), 11);
    screen_art::Caption(p, QRect(302, 249, 170, 23), QStringLiteral("Invert transparency"), 11);
    screen_art::DrawButtons(p, kButtons);
    return image;
}

}  // namespace

// Each cut list is added next to its siblings before the pictures. The lambdas capture nothing, so
// they depend on no local state of this function.
TESSERA_DATA_SET(UserClipPictures)
{
    set.AddCuts(clip_picker_layout::Cuts());
    set.AddCuts(clip_manager_layout::Cuts());
    set.AddCuts(phrase_dialog_layout::Cuts());
    set.AddCuts(clip_editor_layout::Cuts());
    set.AddPicture(DataFolder::Screen, clip_picker_layout::kPicture, [] { return DrawPicker(); });
    set.AddPicture(DataFolder::Screen, clip_manager_layout::kPicture, [] { return DrawManager(); });
    set.AddPicture(DataFolder::Screen, phrase_dialog_layout::kPicture, [] { return DrawPhraseDialog(); });
    set.AddPicture(DataFolder::Screen, clip_editor_layout::kPicture, [] { return DrawClipEditor(); });
}
