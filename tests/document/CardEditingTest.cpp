// Photo, clip and decoration-frame editing on cards built from generated
// templates and saved cards: default boxes, masks that follow their photo,
// turning, the stacking exchange, restores (and restores that must fail
// without costing the card its photo), clips and the decoration frame.
#include "tests/document/DocumentTestSupport.h"

#include "imaging/GvDib24.h"
#include "imaging/GvDib32.h"
#include "imaging/GvDibMask.h"

namespace {

using namespace doctest;
using namespace cardfix;

// The expected rectangle comes from the canvas's own FitBox. This checks that the document chose
// the right box for an image of iw x ih, not the fitting arithmetic itself.
void ExpectFitted(const GvLayer& layer, int bx, int by, int bw, int bh, int iw, int ih)
{
    int x, y, w, h;
    CGvLayerCanvas::FitBox(bx, by, bw, bh, iw, ih, &x, &y, &w, &h);
    EXPECT_EQ(layer.x, x);
    EXPECT_EQ(layer.y, y);
    EXPECT_EQ(layer.width, w);
    EXPECT_EQ(layer.height, h);
}

// The image goes through a scratch file to become BMP bytes, so the path must be writable.
std::vector<char> Bmp(CGvDib* image, const fs::path& scratch)
{
    return PictureBytes(image, scratch, GV_FILE_BMP);
}

// Fills a record that counts as present. The rectangle is stored as given: callers writing a
// template pass doubled coordinates, callers writing a saved card pass plain ones.
Picture Record(CGvDib* image, const fs::path& scratch, int x, int y, int w, int h)
{
    Picture p;
    p.present = true;
    p.x = x;
    p.y = y;
    p.w = w;
    p.h = h;
    p.bytes = Bmp(image, scratch);
    return p;
}

class Editing : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // Naming the folder after the running test keeps the tests from meeting each other's
        // files.
        folder = ScratchFolder("editing-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }

    // A template with a photo group in slots 1-3 and a clip in slot 7
    // (coordinates doubled, as templates keep them).
    fs::path WriteTemplateWithPhoto(bool damagedMask = false)
    {
        std::unique_ptr<CGvDib24> photo(Photo(90, 60, 11));
        std::unique_ptr<CGvDibMask> mask(new CGvDibMask);
        mask->Create(40, 40, 200);
        std::unique_ptr<CGvDib32> frame(Clip(40, 40, 0x80FF0000u));
        std::unique_ptr<CGvDib32> clip(Clip(30, 30, 0xFF00FF00u));
        std::vector<Picture> rows(10);
        // Halving drops the fraction: 41, 60, 180, 120 becomes 20, 30, 90, 60 on the card. The odd
        // 41 is there to pin down that rounding.
        rows[1] = Record(photo.get(), folder / "p.bmp", 41, 60, 180, 120);
        rows[2] = Record(mask.get(), folder / "m.bmp", 41, 60, 180, 120);
        // A damaged mask leaves the photo record before it readable, so a restore gets partway
        // through the group before it fails.
        rows[2].damaged = damagedMask;
        rows[3] = Record(frame.get(), folder / "f.bmp", 41, 60, 180, 120);
        rows[7] = Record(clip.get(), folder / "c.bmp", 500, 100, 100, 100);
        const fs::path path = folder / "Rose.Tem";
        WriteTemplate(path, rows);
        return path;
    }

    // Builds the card from the template as the template load does.
    void LoadTemplateCard(const fs::path& path)
    {
        // The card window has to exist before layers can be placed. The ASSERT macros require a
        // function returning void, and a failure here ends this helper but not the test that
        // called it.
        doc.CreateCardWindow(1);
        ASSERT_TRUE(doc.GetTemplateFile().Read(path.c_str()));
        const CTemplateFile& t = doc.GetTemplateFile();
        ASSERT_TRUE(doc.PlacePhotoRecord(t.GetPictureRecord(1), 1, 1));
        ASSERT_TRUE(doc.ReloadTemplatePicture(t.GetPictureRecord(2), 2, GV_LAYER_MASK));
        Canvas().SetLayerLocked(2, 1);
        // The parents form a chain, with the frame in row 3 hanging on the mask in row 2 and the
        // mask on the photo in row 1. The rows are filled in that order, so a parent is there
        // before its child refers to it.
        Canvas().SetLayerParent(2, 1);
        ASSERT_TRUE(doc.ReloadTemplatePicture(t.GetPictureRecord(3), 3, GV_LAYER_DIB32));
        Canvas().SetLayerLocked(3, 1);
        Canvas().SetLayerParent(3, 2);
        ASSERT_TRUE(doc.ReloadTemplatePicture(t.GetPictureRecord(7), 7, GV_LAYER_DIB32));
    }

    fs::path folder;
};

TEST_F(Editing, NewPhotosGoIntoTheDefaultBoxes)
{
    doc.NewBlankCard();
    ASSERT_TRUE(doc.SetPhoto(1, HeapPhotoBlock(400, 300, 1)));
    // The box is half of one card half, centred in it: 440 / 2 = 220 gives x = 55 and width 110,
    // and 264 gives y = 66 and height 132. Slot 4 gets the same box 220 further right, at 275.
    ExpectFitted(Row(1), 55, 66, 110, 132, 400, 300);
    EXPECT_EQ(Row(1).maskIndex, 2);
    EXPECT_EQ(Row(1).type, GV_LAYER_DIB24);
    ASSERT_TRUE(doc.SetPhoto(4, HeapPhotoBlock(300, 400, 2)));
    ExpectFitted(Row(4), 275, 66, 110, 132, 300, 400);
    EXPECT_EQ(doc.GetLayerWindow()->Tools().GetSelectedLayer(), 4);
    // Row 2 belongs to a mask and a null block holds no picture; both are refused with false.
    EXPECT_FALSE(doc.SetPhoto(2, HeapPhotoBlock(10, 10, 3)));
    EXPECT_FALSE(doc.SetPhoto(1, nullptr));
}

TEST_F(Editing, SwappedSlotOneBoxesLeftOnLandscapeAndLowerOnPortrait)
{
    doc.NewBlankCard();
    // Sets the flag alone, without moving layers, so slot 1 stands for row 4 from here on.
    doc.SetPhotosSwapped(1);
    ASSERT_TRUE(doc.SetPhoto(1, HeapPhotoBlock(200, 100, 4)));
    EXPECT_TRUE(Row(1).IsEmpty());
    // Although the photo lies in row 4, slot 1 keeps the left box of the landscape card.
    ExpectFitted(Row(4), 55, 66, 110, 132, 200, 100);

    doc.Reset();
    // The argument 0 makes a portrait card, 264 wide. Reset has cleared the swap flag, so it must
    // be set again.
    doc.CreateCardWindow(0);
    EXPECT_EQ(doc.GetCanvasWidth(), 264);
    doc.SetPhotosSwapped(1);
    ASSERT_TRUE(doc.SetPhoto(1, HeapPhotoBlock(200, 100, 5)));
    // On the swapped portrait card the photo in row 4 goes into the lower box, at y = 220 + 55 =
    // 275, and slot 4's photo in row 1 into the upper one at y = 55.
    ExpectFitted(Row(4), 66, 275, 132, 110, 200, 100);
    ASSERT_TRUE(doc.SetPhoto(4, HeapPhotoBlock(200, 100, 6)));
    ExpectFitted(Row(1), 66, 55, 132, 110, 200, 100);
}

TEST_F(Editing, NewPhotoKeepsTheTemplatePlaceAndTheMaskFollows)
{
    LoadTemplateCard(WriteTemplateWithPhoto());
    ExpectRect(Row(1), 20, 30, 90, 60);
    ASSERT_TRUE(doc.SetPhoto(1, HeapPhotoBlock(60, 60, 7)));
    // The place of the template's photo serves as the box for its successor instead of the default
    // box. The mask then has to take the fitted rectangle, or it would no longer cover the photo
    // exactly.
    ExpectFitted(Row(1), 20, 30, 90, 60, 60, 60);
    ExpectRect(Row(2), Row(1).x, Row(1).y, Row(1).width, Row(1).height);
    EXPECT_EQ(doc.GetFullPhoto(1)->GetWidth(), 60);

    // Removing the photo takes its mask and frame along and forgets the template's place, so the
    // next photo falls back to the default box.
    doc.RemovePhoto(1);
    EXPECT_TRUE(Row(1).IsEmpty());
    EXPECT_TRUE(Row(2).IsEmpty());
    EXPECT_TRUE(Row(3).IsEmpty());
    ASSERT_TRUE(doc.SetPhoto(1, HeapPhotoBlock(60, 60, 8)));
    ExpectFitted(Row(1), 55, 66, 110, 132, 60, 60);
}

TEST_F(Editing, FourTurnsGiveBackRectangleCropAndPicture)
{
    doc.NewBlankCard();
    // The screen copy is 641 x 481, since the halves of 1283 and 963 lose their fraction. Odd
    // sizes on both images would reveal an off-by-one in the turning.
    ASSERT_TRUE(doc.SetPhoto(1, HeapPhotoBlock(1283, 963, 9)));  // halved, odd sizes
    CGvDib24* full = doc.GetFullPhoto(1);
    full->SetViewRect(10, 20, 400, 300);
    Row(1).dib24->SetViewRect(5, 10, 200, 150);
    // A copy by value, because the row itself changes with the turns.
    const GvLayer before = Row(1);
    const std::uint32_t corner = full->GetPixel(0, 0);
    const std::uint32_t inner = full->GetPixel(17, 3);

    doc.RotatePhoto(1);
    EXPECT_EQ(Row(1).width, before.height);
    EXPECT_EQ(Row(1).height, before.width);
    EXPECT_EQ(full->GetWidth(), 963);
    // A clockwise turn sends pixel (x, y) to (height - 1 - y, x), so the corner (0, 0) lands at
    // (962, 0). The pointer is still used after the turn: the photo is turned in place.
    EXPECT_EQ(full->GetPixel(962, 0), corner);  // turned clockwise
    CGvRect crop;
    full->GetViewRect(crop);
    // The crop turns by its edges: left becomes height - bottom = 963 - 300 = 663, and top becomes
    // the old left, 10.
    EXPECT_EQ(crop.left, 963 - 300);
    EXPECT_EQ(crop.top, 10);
    // With the turn above this makes four, which must bring back every value exactly, with no
    // rounding drift.
    for (int i = 0; i < 3; ++i)
        doc.RotatePhoto(1);
    ExpectRect(Row(1), before.x, before.y, before.width, before.height);
    full->GetViewRect(crop);
    EXPECT_EQ(crop.left, 10);
    EXPECT_EQ(crop.top, 20);
    EXPECT_EQ(crop.right, 400);
    EXPECT_EQ(crop.bottom, 300);
    Row(1).dib24->GetViewRect(crop);
    EXPECT_EQ(crop.left, 5);
    EXPECT_EQ(crop.bottom, 150);
    EXPECT_EQ(full->GetPixel(17, 3), inner);
}

TEST_F(Editing, TurningAfterASwapTurnsTheSlotsOwnPhoto)
{
    doc.NewBlankCard();
    ASSERT_TRUE(doc.SetPhoto(1, HeapPhotoBlock(40, 20, 10)));
    ASSERT_TRUE(doc.SetPhoto(4, HeapPhotoBlock(30, 30, 11)));
    doc.SetPhotoOrder(1, 1);
    doc.RotatePhoto(1);
    // The 40 x 20 photo is 20 wide after the turn. Row 1 holds the other photo, whose width of 30
    // must not be read as proof of anything more, since it is square.
    EXPECT_EQ(doc.GetFullPhoto(4)->GetWidth(), 20);   // slot 1's photo, now in row 4
    EXPECT_EQ(doc.GetFullPhoto(1)->GetWidth(), 30);
    doc.RemovePhoto(4);
    EXPECT_TRUE(Row(1).IsEmpty());
    EXPECT_FALSE(Row(4).IsEmpty());
}

TEST_F(Editing, RestoreFromTheTemplateBringsTheWholeGroupBack)
{
    LoadTemplateCard(WriteTemplateWithPhoto());
    ASSERT_TRUE(doc.SetPhoto(1, HeapPhotoBlock(300, 100, 12)));
    doc.GetEffects(1)[3].enabled = 1;
    // Photo, effects and frame are all changed beforehand, so the restore has to rebuild each of
    // them and not just the picture.
    Canvas().DeleteLayer(3);
    EXPECT_EQ(doc.RestorePhoto(1), 0);
    EXPECT_EQ(doc.GetFullPhoto(1)->GetWidth(), 90);
    ExpectRect(Row(1), 20, 30, 90, 60);
    EXPECT_EQ(Row(1).maskIndex, 2);
    EXPECT_EQ(Row(2).type, GV_LAYER_MASK);
    EXPECT_EQ(Row(2).parentIndex, 1);
    // Type, parent and lock are checked because the restore must set up the links again exactly as
    // the template load did.
    EXPECT_EQ(Row(2).locked, 1);
    EXPECT_EQ(Row(3).type, GV_LAYER_DIB32);
    EXPECT_EQ(Row(3).parentIndex, 2);
    EXPECT_EQ(doc.GetEffects(1)[3].enabled, 0);
    EXPECT_EQ(doc.GetLayerWindow()->Tools().GetSelectedLayer(), 1);

    // The template's slot 4 is empty: restoring it empties the slot.
    ASSERT_TRUE(doc.SetPhoto(4, HeapPhotoBlock(20, 20, 13)));
    // An empty record is a success, not an error: the code is 0 and the slot ends up empty.
    EXPECT_EQ(doc.RestorePhoto(4), 0);
    EXPECT_TRUE(Row(4).IsEmpty());
}

TEST_F(Editing, FailedRestoresKeepThePhotoAndReportTheirCode)
{
    const fs::path path = WriteTemplateWithPhoto(true);  // the mask record runs past the file's end
    doc.CreateCardWindow(1);
    // Reading the template succeeds in spite of the damaged mask; the damage shows when the record
    // itself is needed.
    ASSERT_TRUE(doc.GetTemplateFile().Read(path.c_str()));
    ASSERT_TRUE(doc.SetPhoto(1, HeapPhotoBlock(50, 50, 14)));
    CGvDib24* photo = doc.GetFullPhoto(1);
    CGvDib24* screen = Row(1).dib24;

    // The code -2 stands for a record that cannot be used. Unchanged pointers show that nothing on
    // the card was replaced before the whole group had been read.
    EXPECT_EQ(doc.RestorePhoto(1), -2);
    EXPECT_EQ(doc.GetFullPhoto(1), photo);
    EXPECT_EQ(Row(1).dib24, screen);

    fs::remove(path);  // the template medium is gone
    // With the file gone the code is -1, for photos and clips alike.
    EXPECT_EQ(doc.RestorePhoto(1), -1);
    EXPECT_EQ(doc.RestoreClip(7), -1);
    EXPECT_EQ(Row(1).dib24, screen);
    // A row of the wrong kind gives -3 even though the file is missing too, so the row is judged
    // before the file is opened.
    EXPECT_EQ(doc.RestorePhoto(2), -3);
    EXPECT_EQ(doc.RestoreClip(10), -3);

    // A document without a card or a source file also answers -3.
    TestDocument empty;
    EXPECT_EQ(empty.RestorePhoto(1), -3);
    EXPECT_EQ(empty.RestoreClip(7), -3);
}

TEST_F(Editing, RestoreFromASavedCardFollowsTheSwapOfTheFile)
{
    // Saved while swapped: rows 1-3 of the file hold slot 4's group.
    std::unique_ptr<CGvDib24> inRows1(Photo(70, 50, 21));
    std::unique_ptr<CGvDib24> inRows4(Photo(50, 70, 22));
    SavedCard card;
    card.rows.resize(12);
    card.rows[1] = Record(inRows1.get(), folder / "a.bmp", 10, 10, 70, 50);
    card.rows[4] = Record(inRows4.get(), folder / "b.bmp", 200, 20, 50, 70);
    card.swapped = 1;
    // The crops are left, top, right, bottom; the first index is 0 for the group in rows 1-3 and 1
    // for the group in rows 4-6, as with the effects. The two differ so that a mix-up shows.
    card.crop[0][0] = 1, card.crop[0][1] = 2, card.crop[0][2] = 30, card.crop[0][3] = 40;
    card.crop[1][0] = 3, card.crop[1][1] = 4, card.crop[1][2] = 40, card.crop[1][3] = 60;
    card.effects[1][11].enabled = 1;
    const fs::path path = folder / "Card20240101000000.DAT";
    WriteSavedCard(path, card);

    doc.CreateCardWindow(1);
    ASSERT_TRUE(doc.GetSavedCardFile().Read(path.c_str()));
    doc.SetCameFromSavedCard(1);
    // The file says swapped and the document does not, so slot 1 is row 1 on the card but rows 4-6
    // in the file.
    doc.SetPhotosSwapped(0);  // the user has exchanged the photos back
    ASSERT_TRUE(doc.SetPhoto(1, HeapPhotoBlock(20, 20, 23)));

    EXPECT_EQ(doc.RestorePhoto(1), 0);
    ASSERT_NE(doc.GetFullPhoto(1), nullptr);
    EXPECT_EQ(doc.GetFullPhoto(1)->GetWidth(), 50);  // the records of rows 4-6
    // Saved cards keep plain coordinates, so the rectangle comes back without halving.
    ExpectRect(Row(1), 200, 20, 50, 70);
    CGvRect crop;
    doc.GetFullPhoto(1)->GetViewRect(crop);
    EXPECT_EQ(crop.left, 3);
    EXPECT_EQ(crop.bottom, 60);
    EXPECT_EQ(doc.GetEffects(1)[11].enabled, 1);
    const std::uint32_t px = Row(1).dib24->GetPixel(5, 5);
    EXPECT_EQ(px & 0xFF, (px >> 8) & 0xFF);  // grey applied to the screen copy
    const std::uint32_t raw = doc.GetFullPhoto(1)->GetPixel(5, 5);
    EXPECT_NE(raw & 0xFF, (raw >> 8) & 0xFF);  // and never to the photo

    // With the flags agreeing, slot 4 (row 4) takes rows 4-6 of the file too.
    doc.SetPhotosSwapped(1);
    // Slot 1 still reads rows 4-6 of the file, but the result now goes to row 4.
    EXPECT_EQ(doc.RestorePhoto(1), 0);  // slot 1 is row 4 now
    EXPECT_EQ(doc.GetFullPhoto(4)->GetWidth(), 50);

    // The saved card deleted meanwhile: the photo stays and the code says why.
    CGvDib24* shown = Row(4).dib24;
    fs::remove(path);
    EXPECT_EQ(doc.RestorePhoto(1), -1);
    EXPECT_EQ(Row(4).dib24, shown);
    EXPECT_EQ(doc.RestoreClip(8), -1);
}

TEST_F(Editing, ExtremeEffectSettingsOfASavedCardAreCheckedAndTheCardOpens)
{
    std::unique_ptr<CGvDib24> photo(Photo(40, 30, 31));
    SavedCard card;
    card.rows.resize(12);
    card.rows[1] = Record(photo.get(), folder / "a.bmp", 10, 10, 40, 30);
    card.rows[4] = Record(photo.get(), folder / "b.bmp", 200, 20, 40, 30);
    for (int e = 0; e < kEffectCount; ++e) {
        // Both ends of the integer range are used, in both orders, so that careless arithmetic on
        // the parameters would overflow.
        card.effects[0][e] = { 1, INT32_MIN, INT32_MAX };
        card.effects[1][e] = { -1, INT32_MAX, INT32_MIN };
    }
    const fs::path path = folder / "Card20240101000000.DAT";
    WriteSavedCard(path, card);

    ASSERT_EQ(doc.LoadSavedCard(path.c_str(), nullptr), CARD_LOADED);
    for (int row : { 1, 4 }) {
        const EffectSetting* effects = doc.GetEffects(row);
        for (int e = 0; e < kEffectCount; ++e) {
            SCOPED_TRACE(testing::Message() << "row " << row << " effect " << e);
            const EffectSetting stored = row == 1 ? EffectSetting { 1, INT32_MIN, INT32_MAX }
                                                  : EffectSetting { -1, INT32_MAX, INT32_MIN };
            // The loaded values must equal what CheckedEffectSetting makes of the stored ones, so
            // the test follows the checking rule without repeating its limits.
            const EffectSetting checked = CheckedEffectSetting(e, stored);
            EXPECT_EQ(effects[e].enabled, checked.enabled);
            EXPECT_EQ(effects[e].p1, checked.p1);
            EXPECT_EQ(effects[e].p2, checked.p2);
        }
        ASSERT_NE(Row(row).dib24, nullptr);
        EXPECT_EQ(Row(row).dib24->GetWidth(), 40);
        EXPECT_EQ(Row(row).dib24->GetHeight(), 30);
    }
    // Row 1 stores a low first value and a high second one, which still makes a range after the
    // check. Row 4 stores them the other way round and is switched off.
    EXPECT_EQ(doc.GetEffects(1)[4].enabled, 1);  // levels over the widest range
    EXPECT_EQ(doc.GetEffects(4)[4].enabled, 0);  // levels upside down: off

    // The card saves again with the checked settings and reopens as it was.
    const fs::path saves = folder / "saves";
    fs::create_directories(saves);
    // The folder is passed with a trailing slash. After the save the document's card file names
    // the new file, and that is the path reopened below.
    ASSERT_EQ(doc.Save((saves.string() + "/").c_str(), "t", 1, 0, nullptr), 0);
    TestDocument again;
    again.SetHost(&host, "", 10, 20, 30, 40);
    ASSERT_EQ(again.LoadSavedCard(doc.GetSavedCardFile().GetPath(), nullptr), CARD_LOADED);
    for (int e = 0; e < kEffectCount; ++e) {
        EXPECT_EQ(again.GetEffects(1)[e].p1, doc.GetEffects(1)[e].p1);
        EXPECT_EQ(again.GetEffects(4)[e].p2, doc.GetEffects(4)[e].p2);
    }
}

TEST_F(Editing, SavedCropsAreCheckedAgainstThePhoto)
{
    doc.NewBlankCard();
    ASSERT_TRUE(doc.SetPhoto(1, HeapPhotoBlock(800, 600, 24)));
    EffectSetting none[kEffectCount];
    // The saved crop counts in pixels of the full photo. The 800 x 600 photo has a halved screen
    // copy, so 100 to 300 becomes 50 to 150 there.
    doc.ApplySavedPhotoState(1, RECT { 100, 40, 300, 240 }, none);
    CGvRect crop;
    Row(1).dib24->GetViewRect(crop);
    EXPECT_EQ(crop.left, 50);
    EXPECT_EQ(crop.right, 150);
    doc.ApplySavedPhotoState(1, RECT { 0, 0, 0, 0 }, none);  // what a row without a photo stores
    // The call before set a crop, so this shows that an empty rectangle removes it from both
    // images instead of leaving it standing.
    EXPECT_FALSE(doc.GetFullPhoto(1)->HasViewRect());
    EXPECT_FALSE(Row(1).dib24->HasViewRect());
    // All four edges are equal, so the rectangle is empty in spite of its extreme values.
    doc.ApplySavedPhotoState(1, RECT { INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN }, none);
    EXPECT_FALSE(doc.GetFullPhoto(1)->HasViewRect());
    doc.ApplySavedPhotoState(1, RECT { 5000, 5000, 6000, 6000 }, none);  // off the photo
    EXPECT_FALSE(doc.GetFullPhoto(1)->HasViewRect());
}

TEST_F(Editing, ClipsSetRestoreAndRemove)
{
    LoadTemplateCard(WriteTemplateWithPhoto());
    // The template stores 500, 100, 100, 100, and halving gives this rectangle.
    ExpectRect(Row(7), 250, 50, 50, 50);
    std::unique_ptr<CGvDib32> wide(Clip(200, 100, 0xFF0000FFu));
    const fs::path clipPath = folder / "wide.clp";
    // The clip file holds ordinary BMP bytes under the .clp name.
    WriteAll(clipPath, Bmp(wide.get(), folder / "w.bmp"));

    // Row 10 is the drawing row; it is refused even though the file is good.
    EXPECT_FALSE(doc.SetClip(10, clipPath.c_str()));
    EXPECT_FALSE(doc.SetClip(8, (folder / "missing.clp").c_str()));
    EXPECT_TRUE(Row(8).IsEmpty());

    ASSERT_TRUE(doc.SetClip(8, clipPath.c_str()));
    // Row 8 was empty, so the clip is fitted into that row's default box.
    ExpectFitted(Row(8), 230, 142, 220, 132, 200, 100);
    EXPECT_EQ(Row(8).locked, 0);
    ASSERT_TRUE(doc.SetClip(7, clipPath.c_str()));  // fitted into the clip's own place
    ExpectFitted(Row(7), 250, 50, 50, 50, 200, 100);

    EXPECT_EQ(doc.RestoreClip(7), 0);
    ExpectRect(Row(7), 250, 50, 50, 50);
    // The width of 30 is that of the template's clip, so the picture came back as well as the
    // place.
    EXPECT_EQ(Row(7).dib32->GetWidth(), 30);
    EXPECT_EQ(doc.RestoreClip(8), 0);  // no record in the template: the row empties
    EXPECT_TRUE(Row(8).IsEmpty());
    doc.RemoveClip(7);
    EXPECT_TRUE(Row(7).IsEmpty());
}

TEST_F(Editing, PortraitClipBoxes)
{
    doc.CreateCardWindow(0);
    std::unique_ptr<CGvDib32> square(Clip(50, 50, 0xFF0000FFu));
    const fs::path clipPath = folder / "square.clp";
    WriteAll(clipPath, Bmp(square.get(), folder / "s.bmp"));
    ASSERT_TRUE(doc.SetClip(9, clipPath.c_str()));
    // The portrait box of row 9 is 132 x 220, the landscape size of 220 x 132 used for row 8 with
    // its sides exchanged.
    ExpectFitted(Row(9), 152, 240, 132, 220, 50, 50);
}

TEST_F(Editing, DecorationFrameIsStretchedOverTheCard)
{
    doc.NewBlankCard();
    std::unique_ptr<CGvDib32> frame(Clip(50, 30, 0xFF00FF00u));
    const fs::path framePath = folder / "frameh.dfr";
    WriteAll(framePath, Bmp(frame.get(), folder / "f.bmp"));
    // A missing file must leave the card without a frame, not with an empty layer.
    EXPECT_FALSE(doc.SetDesignFrame((folder / "none.dfr").c_str()));
    EXPECT_FALSE(doc.HasDesignFrame());
    // Upper case and backslashes together: the file written as "frameh.dfr" must still be found on
    // a file system that tells case apart and separates folders with slashes.
    std::string otherCase = (folder / "FRAMEH.DFR").string();
    for (char& c : otherCase)
        if (c == '/')
            c = '\\';
    ASSERT_TRUE(doc.SetDesignFrame(otherCase.c_str()));  // as a settings file may name it
    ExpectRect(Row(11), 0, 0, 440, 264);
    EXPECT_EQ(Row(11).locked, 1);
    // The canvas pixels are current only after a redraw, so it has to come before the pixel is
    // read.
    Canvas().Redraw(1);
    // The 50 x 30 frame is enlarged 8.8 times both ways to 440 x 264. The last pixel, (439, 263),
    // must be covered too, and it shows the frame's opaque green.
    EXPECT_EQ(Canvas().GetPixel(439, 263) & 0xFFFFFF, 0x00FF00u);
    doc.RemoveDesignFrame();
    EXPECT_FALSE(doc.HasDesignFrame());
}

// These calls must tolerate a document without a card window: the void ones return quietly, the
// others report false, and none of them creates a window.
TEST_F(Editing, OperationsWithoutACardDoNothing)
{
    doc.RotatePhoto(1);
    doc.SetPhotoOrder(1, 1);
    doc.RemovePhoto(1);
    doc.RemoveClip(7);
    doc.RemoveDesignFrame();
    EXPECT_EQ(doc.ArePhotosSwapped(), 0);
    EXPECT_FALSE(doc.SetClip(7, "/nonexistent"));
    EXPECT_FALSE(doc.SetDesignFrame("/nonexistent"));
    EXPECT_EQ(doc.GetLayerWindow(), nullptr);
}

}  // namespace
