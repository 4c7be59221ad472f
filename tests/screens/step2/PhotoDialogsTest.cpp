// The crop, colour-effects and photo-frame dialogs, opened from the photo
// page's buttons on a card from a sample template, driven from inside their
// modal loops as a user would drive them.
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "imaging/GvDib24.h"
#include "imaging/GvDibMask.h"
#include "screens/step2/PhotoEffectsDialog.h"
#include "screens/step2/PhotoFrameDialog.h"
#include "screens/step2/PhotoTrimDialog.h"
#include "tests/screens/Step2TestSupport.h"

namespace {

using namespace step2_test;
namespace fs = std::filesystem;

// Opens the dialog of `buttonId` on the page and runs `inside` in its loop;
// whether a dialog of that class opened.
template <class Dialog>
bool RunFromPage(PhotoPageFixture& fixture, CPhotoEditPage& page, int buttonId, std::function<void(Dialog&)> inside)
{
    // Set from inside the modal loop. It stays false if no dialog opens or one of another class
    // does, so callers assert the result; otherwise the checks in `inside` could be skipped
    // without a failure.
    bool opened = false;
    ModalScript script({ [&](CDialog* d) {
        auto* dialog = dynamic_cast<Dialog*>(d);
        if (!dialog)
            return;
        opened = true;
        ProcessPending();
        inside(*dialog);
    } });
    // The click does not return until the dialog has closed, so `inside` has to end by pressing a
    // button that closes it. The script is built beforehand because nothing after this line runs
    // while the dialog is open.
    Click(*page.GetButton(buttonId));
    ProcessPending();
    (void)fixture;
    return opened;
}

// For buttons that leave the dialog open; the closing ones get a plain Click as the last step. A
// null button ends only this helper, and the calling test goes on with the failure recorded.
void PressIn(CPictureButton* button)
{
    ASSERT_NE(button, nullptr);
    Click(*button);
    ProcessPending();
}

// The view rectangle is the part of the picture in use, which these tests read as the crop.
CGvRect ViewRect(const CGvViewDib* image)
{
    CGvRect r;
    image->GetViewRect(r);
    return r;
}

bool SameRect(const CGvRect& a, const CGvRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// ---- crop ----

using Step2TrimDialog = PhotoPageFixture;

// The trim tool's canvas holds the photo as layer 1 and the crop frame as layer 2. The tests move
// layer 2 directly instead of dragging with the mouse.
TEST_F(Step2TrimDialog, CancelAfterMovingTheFrameLeavesTheCrop)
{
    const CGvRect crop = ViewRect(doc->GetScreenCopy(1));
    ASSERT_TRUE(RunFromPage<CTrimDialog>(*this, *page, step2_layout::kCropId, [&](CTrimDialog& d) {
        SaveShot(d, "trim-dialog");
        CGvLayerCanvas& tool = d.GetTool().GetWindow()->canvas;
        // A copy, so it keeps the starting position while the layer itself is moved.
        const GvLayer shown = tool.layers[2];
        tool.MoveResizeLayer(2, shown.x + 20, shown.y + 10, shown.width / 2, shown.height / 2, 0);
        PressIn(d.GetButton(photo_trim_layout::kResetId));  // back on the crop, still open
        EXPECT_EQ(tool.layers[2].x, shown.x);
        EXPECT_EQ(tool.layers[2].width, shown.width);
        EXPECT_TRUE(d.IsModal());
        // Moved a second time because reset has just put the frame back. Without this, cancel
        // would have no change to throw away.
        tool.MoveResizeLayer(2, shown.x + 20, shown.y + 10, shown.width / 2, shown.height / 2, 0);
        Click(*d.GetButton(photo_trim_layout::kCancelId));
    }));
    EXPECT_TRUE(SameRect(ViewRect(doc->GetScreenCopy(1)), crop));
}

// Slot 4 is chosen on the page first, and the dialog must pick up that row. Slot 1's crop is kept
// to show that it is left alone.
TEST_F(Step2TrimDialog, CropMakesTheFrameTheCropOfTheChosenSlot)
{
    PressOnPage(step2_layout::kSlot4Id);
    const CGvRect crop1 = ViewRect(doc->GetScreenCopy(1));
    ASSERT_TRUE(RunFromPage<CTrimDialog>(*this, *page, step2_layout::kCropId, [&](CTrimDialog& d) {
        EXPECT_EQ(d.GetTool().GetRow(), 4);
        CGvLayerCanvas& tool = d.GetTool().GetWindow()->canvas;
        const GvLayer photo = tool.layers[1];
        // The frame is set a quarter in from the photo's left and top, at half its size. A layer
        // 400 wide gets a frame starting 100 in and 200 wide.
        tool.MoveResizeLayer(2, photo.x + photo.width / 4, photo.y + photo.height / 4, photo.width / 2,
                             photo.height / 2, 0);
        Click(*d.GetButton(photo_trim_layout::kApplyId));
    }));
    const CGvRect crop = ViewRect(doc->GetScreenCopy(4));
    const int w = doc->GetScreenCopy(4)->GetWidth(), h = doc->GetScreenCopy(4)->GetHeight();
    // The canvas shows the photo at its own scale, so the fractions are compared against the
    // screen copy's size: w / 4 for the left edge, w / 2 for the width. Two pixels are allowed for
    // rounding between the scales.
    EXPECT_NEAR(crop.left, w / 4, 2);
    EXPECT_NEAR(crop.right - crop.left, w / 2, 2);
    EXPECT_NEAR(crop.top, h / 4, 2);
    EXPECT_TRUE(SameRect(ViewRect(doc->GetScreenCopy(1)), crop1));
}

// ---- colour effects ----

class Step2EffectDialog : public PhotoPageFixture {
protected:
    // The tint buttons, which are all held down together whenever a colour mode other than 0 is
    // on.
    static constexpr int kTints[] = { 1291, 1292, 1293, 1294, 1295, 1296 };
    static void ExpectTints(CEffectDialog& d, bool latched)
    {
        for (int id : kTints)
            EXPECT_EQ(d.GetSampleButton(id)->IsLatched(), latched) << id;
    }
    // Mode 0 is no colour mode, 1 goes with effect 11 and 2 with effect 10. Exactly one of the
    // three mode buttons may be latched, and the tints follow: up in mode 0, held in the other
    // two.
    static void ExpectModeLatch(CEffectDialog& d, int mode)
    {
        using namespace photo_effects_layout;
        EXPECT_EQ(d.GetColourMode(), mode);
        EXPECT_EQ(d.GetSampleButton(kModeNoneId)->IsLatched(), mode == 0);
        EXPECT_EQ(d.GetSampleButton(kModeEffect11Id)->IsLatched(), mode == 1);
        EXPECT_EQ(d.GetSampleButton(kModeEffect10Id)->IsLatched(), mode == 2);
        ExpectTints(d, mode != 0);
    }
    // Sample buttons act when the mouse button comes up, so that message alone is enough to
    // trigger one.
    static void Release(CEffectPreviewButton* b)
    {
        ASSERT_NE(b, nullptr);
        b->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(40, 40));
        ProcessPending();
    }
    bool Run(std::function<void(CEffectDialog&)> inside)
    {
        return RunFromPage<CEffectDialog>(*this, *page, step2_layout::kEffectsId, std::move(inside));
    }
    // Points at the document's own settings for the row, indexed by effect number. Tests write
    // through it to prepare a card before the dialog opens and read it again after closing.
    EffectSetting* Effects(int row) { return doc->GetEffects(row); }
};

TEST_F(Step2EffectDialog, TheRememberedModeLatchesItsButtonAndHoldsTheTints)
{
    // Effect 10 on the card and remembered mode 2 agree, so the dialog has to open with that
    // mode's button latched.
    Effects(1)[10] = EffectSetting { 1, 0, 255 };
    Settings().SetPhotoColorSetting1(2);
    ASSERT_TRUE(Run([&](CEffectDialog& d) {
        SaveShot(d, "effect-dialog-sepia");
        ExpectModeLatch(d, 2);
        EXPECT_FALSE(d.GetPreview().IsEmpty());
        EXPECT_FALSE(d.GetSampleButton(1291)->GetSample().IsEmpty());
        Release(d.GetSampleButton(1291));  // held: ignored
        EXPECT_EQ(d.GetTool().GetWorking()[9].enabled, 0);
        // Leaving the mode has to switch effect 10 off in the working settings too, and frees the
        // tints.
        Release(d.GetSampleButton(photo_effects_layout::kModeNoneId));
        ExpectModeLatch(d, 0);
        EXPECT_EQ(d.GetTool().GetWorking()[10].enabled, 0);
        // The same button that was ignored a moment ago now works: tint 1291 turns on effect 9
        // with 360 as its first value.
        Release(d.GetSampleButton(1291));
        EXPECT_EQ(d.GetTool().GetWorking()[9].enabled, 1);
        EXPECT_EQ(d.GetTool().GetWorking()[9].p1, 360);
        // Copied before the press. If pressing the latched button counted as an action, a new undo
        // point would hold effect 9 enabled and the comparison would fail.
        const EffectSetting undo9 = d.GetTool().GetUndo()[9];
        Release(d.GetSampleButton(photo_effects_layout::kModeNoneId));  // latched: nothing
        EXPECT_EQ(d.GetTool().GetUndo()[9].enabled, undo9.enabled);
        Release(d.GetSampleButton(photo_effects_layout::kModeEffect11Id));  // the latch moves
        ExpectModeLatch(d, 1);
        Click(*d.GetButton(photo_effects_layout::kCancelId));
    }));
    // Cancel: neither the card nor the remembered mode changed.
    EXPECT_EQ(Effects(1)[10].enabled, 1);
    EXPECT_EQ(Effects(1)[9].enabled, 0);
    EXPECT_EQ(Effects(1)[11].enabled, 0);
    EXPECT_EQ(Settings().GetPhotoColorSetting1(), 2);
}

// Effect 1's second value of 200 serves as a marker: undo has to restore the values as they were,
// not merely switch the effects back on.
TEST_F(Step2EffectDialog, ResetThenUndoGivesBackTheSettingsAndTheMode)
{
    Effects(1)[11] = EffectSetting { 1, 0, 255 };
    Effects(1)[1] = EffectSetting { 1, 0, 200 };
    Settings().SetPhotoColorSetting1(1);
    ASSERT_TRUE(Run([&](CEffectDialog& d) {
        ExpectModeLatch(d, 1);
        PressIn(d.GetButton(photo_effects_layout::kResetId));
        ExpectModeLatch(d, 0);
        EXPECT_EQ(d.GetTool().GetWorking()[1].enabled, 0);
        PressIn(d.GetButton(photo_effects_layout::kUndoId));
        ExpectModeLatch(d, 1);
        EXPECT_EQ(d.GetTool().GetWorking()[1].p2, 200);
        EXPECT_EQ(d.GetTool().GetWorking()[11].enabled, 1);
        Click(*d.GetButton(photo_effects_layout::kCancelId));
    }));
}

// A tone sample has no held state, so a second release is a fresh action. The undo settings show
// this, as they hold the state from before the latest action.
TEST_F(Step2EffectDialog, ToneSamplesNeverStayLatchedAndActOnEveryRelease)
{
    ASSERT_TRUE(Run([&](CEffectDialog& d) {
        CEffectPreviewButton* mosaic = d.GetSampleButton(1297);
        Release(mosaic);
        EXPECT_FALSE(mosaic->IsLatched());
        // After the first release the working copy has effect 12 on and the undo point has it off.
        // After the second, the undo point has it on too.
        EXPECT_EQ(d.GetTool().GetWorking()[12].enabled, 1);
        EXPECT_EQ(d.GetTool().GetUndo()[12].enabled, 0);
        Release(mosaic);  // acted on again: its undo point now holds the mosaic
        EXPECT_EQ(d.GetTool().GetUndo()[12].enabled, 1);
        Release(d.GetSampleButton(1298));
        // Sample 1298 narrows the range evenly from both ends: 50 up from 0, and 205, which is 50
        // down from 255.
        EXPECT_EQ(d.GetTool().GetWorking()[4].p1, 50);
        EXPECT_EQ(d.GetTool().GetWorking()[4].p2, 205);
        Click(*d.GetButton(photo_effects_layout::kCancelId));
    }));
    EXPECT_EQ(Effects(1)[12].enabled, 0);
}

// Slot 1's mode is set to 0 and its effects are left untouched, so a write to the wrong slot would
// show up in the last checks.
TEST_F(Step2EffectDialog, OkPutsTheSettingsOnTheCardAndRemembersTheModeOfItsSlotOnly)
{
    Settings().SetPhotoColorSetting1(0);
    PressOnPage(step2_layout::kSlot4Id);
    ASSERT_TRUE(Run([&](CEffectDialog& d) {
        Release(d.GetSampleButton(photo_effects_layout::kModeEffect11Id));
        PressIn(d.GetButton(1289));  // sharper: effect 1 on
        Click(*d.GetButton(photo_effects_layout::kOkId));
    }));
    EXPECT_EQ(Settings().GetPhotoColorSetting4(), 1);
    EXPECT_EQ(Settings().GetPhotoColorSetting1(), 0);
    EXPECT_EQ(Effects(4)[11].enabled, 1);
    EXPECT_EQ(Effects(4)[1].enabled, 1);
    EXPECT_EQ(Effects(1)[11].enabled, 0);
    // The screen copy shows the grey photo.
    CGvDib24* shown = doc->GetScreenCopy(4);
    // The centre pixel is split into its three colour bytes. In a grey pixel they are equal,
    // whatever its brightness, so sharpening on top does not disturb the check.
    const std::uint32_t c = shown->GetPixel(shown->GetWidth() / 2, shown->GetHeight() / 2);
    EXPECT_EQ((c >> 16) & 0xFF, c & 0xFF);
    EXPECT_EQ((c >> 8) & 0xFF, c & 0xFF);
}

// The mode follows the settings it stands for: an undo point taken in
// another mode brings that mode back, and a card whose remembered mode was
// forgotten opens in the mode its settings show.
TEST_F(Step2EffectDialog, TheModeFollowsTheSettingsAfterUndoAndOnOpening)
{
    ASSERT_TRUE(Run([&](CEffectDialog& d) {
        Release(d.GetSampleButton(photo_effects_layout::kModeEffect11Id));
        // The undo point for this adjustment is taken with mode 1 already on. Undo must therefore
        // return to mode 1, not to the mode 0 the dialog opened in.
        PressIn(d.GetButton(1286));
        PressIn(d.GetButton(photo_effects_layout::kUndoId));  // undoes the adjustment only
        EXPECT_EQ(d.GetTool().GetWorking()[11].enabled, 1);
        ExpectModeLatch(d, 1);
        Click(*d.GetButton(photo_effects_layout::kCancelId));
    }));
    // The card and the remembered mode are made to disagree: effect 10 is on while the setting
    // says 0. The settings win, and the dialog opens in mode 2.
    Effects(1)[10] = EffectSetting { 1, 0, 255 };
    Settings().SetPhotoColorSetting1(0);  // as after loading a saved card
    ASSERT_TRUE(Run([&](CEffectDialog& d) {
        ExpectModeLatch(d, 2);
        Click(*d.GetButton(photo_effects_layout::kCancelId));
    }));
}

// ---- photo frames ----

class Step2FrameDialog : public PhotoPageFixture {
protected:
    // Waits inside the modal loop before each test body, since the timer needs messages to be
    // processed and the list would otherwise still be loading.
    bool Run(std::function<void(CPhotoFrameDialog&)> inside)
    {
        return RunFromPage<CPhotoFrameDialog>(*this, *page, step2_layout::kFrameId, [&](CPhotoFrameDialog& d) {
            ProcessFor(250);  // the thumbnails load on a timer
            inside(d);
        });
    }
    // `cell` is a position on the visible page, not an entry in the list. A double click is sent
    // in the order Windows uses, down, up, double click, up, so the cell is selected before it is
    // acted on.
    static void PressAt(CPhotoFrameDialog& d, int cell, bool twice = false)
    {
        const RECT r = photo_frame_layout::CellRect(cell);
        const LPARAM at = MAKELPARAM(r.left + 5, r.top + 5);
        d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        d.SendMessage(WM_LBUTTONUP, 0, at);
        if (twice) {
            d.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
            d.SendMessage(WM_LBUTTONUP, 0, at);
        }
        ProcessPending();
    }
    // A thumbnail folder of the test's own, holding `names`.
    void UseThumbnails(const std::vector<std::string>& names)
    {
        // The fixture's address keeps the name apart from that of another fixture alive at the
        // same time. The setting takes a path relative to the data root, so the files are written
        // under that root.
        const std::string relative = "frames-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "/";
        const std::string folder = DataPaths().GetDataRootInUse() + relative;
        fs::create_directories(folder);
        // The files hold no image data, so these tests depend only on their names.
        for (const std::string& name : names)
            std::ofstream(folder + name) << "not a picture";
        Settings().SetPhotoFrameThumbPath(relative.c_str());
    }
};

TEST_F(Step2FrameDialog, ListsTheFramesWithTheirMasksAndFramePictures)
{
    ASSERT_TRUE(Run([&](CPhotoFrameDialog& d) {
        ASSERT_EQ(d.GetFrameCount(), 20);
        EXPECT_EQ(d.GetFrame(0).thumbnail, "pf01.pfs");
        EXPECT_EQ(d.GetFrame(0).mask, "pf01.pfm");
        EXPECT_EQ(d.GetFrame(0).frame, "pf01.pfr");
        EXPECT_EQ(d.GetFrame(19).thumbnail, "pf20.pfs");
        // Entries count from 0, so 18 is pf19, which has no mask, and 19 is pf20, which has no
        // frame picture. The tests on trying frames use these two.
        EXPECT_EQ(d.GetFrame(18).mask, "");
        EXPECT_EQ(d.GetFrame(19).frame, "");
        EXPECT_FALSE(d.GetFrame(8).picture.IsEmpty());
        // The selected cell shows a red rim round its thumbnail.
        const QImage shot = d.GetSafeWidget()->grab().toImage();
        SaveShot(d, "frame-dialog");
        const RECT cell0 = photo_frame_layout::CellRect(0), cell1 = photo_frame_layout::CellRect(1);
        // Masking drops alpha. QImage pixels keep red in the high byte, so red is 0xFF0000 here,
        // the reverse of the COLORREF order.
        EXPECT_EQ(shot.pixel(cell0.left, cell0.top + 30) & 0xFFFFFF, 0xFF0000u);
        EXPECT_NE(shot.pixel(cell1.left, cell1.top + 30) & 0xFFFFFF, 0xFF0000u);
        Click(*d.GetButton(photo_frame_layout::kCancelId));
    }));
}

// A page has nine cells, so 20 frames start pages at 0, 9 and 18, and the last page holds entries
// 18 and 19 only.
TEST_F(Step2FrameDialog, PagesWrapAndASelectionPastTheEndMovesToTheLastFrame)
{
    using namespace photo_frame_layout;
    ASSERT_TRUE(Run([&](CPhotoFrameDialog& d) {
        PressIn(d.GetButton(kNextId));
        PressIn(d.GetButton(kNextId));
        EXPECT_EQ(d.GetFirst(), 18);
        PressIn(d.GetButton(kNextId));
        EXPECT_EQ(d.GetFirst(), 0);
        PressAt(d, 8);
        EXPECT_EQ(d.GetSelectedCell(), 8);
        // Going back from the first page wraps to the last one. Cell 8 there would be entry 18 + 8
        // = 26, past the end, so the selection moves to 19 - 18 = cell 1.
        PressIn(d.GetButton(kPreviousId));
        EXPECT_EQ(d.GetFirst(), 18);
        EXPECT_EQ(d.GetSelectedCell(), 1);  // entry 19
        // Cell 5 would be entry 23, so the press must leave the selection where it was.
        PressAt(d, 5);  // an empty cell
        EXPECT_EQ(d.GetSelectedCell(), 1);
        PressAt(d, 0);
        EXPECT_EQ(d.GetSelectedCell(), 0);
        Click(*d.GetButton(kCancelId));
    }));
}

TEST_F(Step2FrameDialog, TryingOnNeedsAMaskAndTakesTheFramePictureWhenThereIsOne)
{
    using namespace photo_frame_layout;
    ASSERT_TRUE(Run([&](CPhotoFrameDialog& d) {
        PressAt(d, 0, true);  // a double click tries pf01 on
        SaveShot(d, "frame-dialog-tried");
        EXPECT_TRUE(d.GetTool().HasPreviewMask());
        EXPECT_TRUE(d.GetTool().HasPreviewFrame());
        // Clearing takes the tried mask away, so the false result for pf19 below cannot be
        // confused with a leftover from pf01.
        PressIn(d.GetButton(kClearId));
        EXPECT_FALSE(d.GetTool().HasPreviewMask());
        // Two pages on, the first visible entry is 18, so cells 0 and 1 are pf19 and pf20.
        PressIn(d.GetButton(kNextId));
        PressIn(d.GetButton(kNextId));
        PressAt(d, 0);  // pf19: no mask
        PressIn(d.GetButton(kPreviewId));
        EXPECT_FALSE(d.GetTool().HasPreviewMask());
        PressAt(d, 1, true);  // pf20: a mask alone
        EXPECT_TRUE(d.GetTool().HasPreviewMask());
        EXPECT_FALSE(d.GetTool().HasPreviewFrame());
        Click(*d.GetButton(kCancelId));
    }));
}

TEST_F(Step2FrameDialog, OnlyOkPutsTheTriedFrameOnTheCard)
{
    using namespace photo_frame_layout;
    // The mask is compared by address: cancel must leave the very same object on the row, and OK
    // must put a different one there.
    const CGvDibMask* mask = Row(2).mask;
    const bool hadFrame = doc->HasPhoto1Frame();
    ASSERT_TRUE(Run([&](CPhotoFrameDialog& d) {
        PressAt(d, 3, true);
        ASSERT_TRUE(d.GetTool().HasPreviewMask());
        Click(*d.GetButton(kCancelId));
    }));
    EXPECT_EQ(Row(2).mask, mask);
    EXPECT_EQ(doc->HasPhoto1Frame(), hadFrame);
    // The same frame is tried again, so the closing button is the only difference between the two
    // runs.
    ASSERT_TRUE(Run([&](CPhotoFrameDialog& d) {
        PressAt(d, 3, true);
        Click(*d.GetButton(kOkId));
    }));
    EXPECT_NE(Row(2).mask, mask);
    EXPECT_TRUE(doc->HasPhoto1Mask());
    EXPECT_TRUE(doc->HasPhoto1Frame());
}

TEST_F(Step2FrameDialog, AtMostAHundredFramesSortedWithoutRegardToCase)
{
    std::vector<std::string> names { "b.pfs", "A.PFS", "c.Pfs", "readme.txt", "d.pfs.bak" };
    // These run from z100 to z199, all with three digits, so they sort in number order after the
    // letters above. With b, A and c they make 103 names ending in .pfs, three more than the list
    // may hold.
    for (int i = 0; i < 100; ++i)
        names.push_back("z" + std::to_string(100 + i) + ".pfs");
    UseThumbnails(names);
    ASSERT_TRUE(Run([&](CPhotoFrameDialog& d) {
        ASSERT_EQ(d.GetFrameCount(), 100);
        EXPECT_EQ(d.GetFrame(0).thumbnail, "A.PFS");
        EXPECT_EQ(d.GetFrame(1).thumbnail, "b.pfs");
        EXPECT_EQ(d.GetFrame(2).thumbnail, "c.Pfs");
        EXPECT_EQ(d.GetFrame(0).mask, "");  // no "A.pfm" in the body folder
        Click(*d.GetButton(photo_frame_layout::kCancelId));
    }));
}

// With no entries, paging has nothing to wrap round to, and neither a double click nor the preview
// button has a frame to try on. First entry and selected cell both stay at 0.
TEST_F(Step2FrameDialog, AnEmptyListSelectsNothingAndOkKeepsTheCard)
{
    using namespace photo_frame_layout;
    UseThumbnails({});
    const CGvDibMask* mask = Row(2).mask;
    ASSERT_TRUE(Run([&](CPhotoFrameDialog& d) {
        EXPECT_EQ(d.GetFrameCount(), 0);
        PressIn(d.GetButton(kPreviousId));
        PressIn(d.GetButton(kNextId));
        EXPECT_EQ(d.GetFirst(), 0);
        EXPECT_EQ(d.GetSelectedCell(), 0);
        PressAt(d, 0, true);
        PressIn(d.GetButton(kPreviewId));
        EXPECT_FALSE(d.GetTool().HasPreviewMask());
        const QImage shot = d.GetSafeWidget()->grab().toImage();
        const RECT cell0 = CellRect(0);
        // Cell 0 is still the selected number, but with no frame in it no red rim may be drawn.
        EXPECT_NE(shot.pixel(cell0.left, cell0.top + 30) & 0xFFFFFF, 0xFF0000u);
        Click(*d.GetButton(kOkId));
    }));
    EXPECT_EQ(Row(2).mask, mask);  // the card's own mask, shown and not moved, is kept
}

}  // namespace
