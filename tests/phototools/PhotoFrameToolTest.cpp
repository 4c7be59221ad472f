// The photo-frame tool: previews placed on the photo, the rectangle carried
// between the tool and the card, previews that fail, clearing and showing the
// card's own mask and frame again, and who owns the previewed pictures.
#include "tests/phototools/PhotoToolTestSupport.h"

#include <deque>

#include "document/PhotoFrameTool.h"

namespace {

using namespace phototest;

// Exercises CPhotoFrameTool from opening it on a photo slot to writing its mask and frame back to
// the card. The fixture saves small mask and frame files in a scratch folder and puts one photo on
// a blank card. A test opens the tool with Create, changes what it shows with Preview,
// ClearPreview, ShowCurrent or a layer move, and then mostly calls Apply and looks at the card's
// rows. Layers 1, 2 and 3 of the tool hold the photo, the mask and the frame, as rows 1, 2 and 3
// of the card do. The expected rectangles follow from one scale, 210 / 110, with fractions cut
// off.
constexpr std::uint32_t kRed = 0xFFFF0000u;

class FrameTool : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        folder = Scratch(TestName());
        // A mask that hides the left half, a frame that is a red top row.
        CGvDibMask mask;
        mask.Create(60, 60, 255u);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 30; ++x)
                mask.SetPixel(x, y, 0);
        ASSERT_TRUE(mask.Save(Path("a.pfm"), GV_FILE_BMP));
        CGvDibMask other;
        // The sizes differ on purpose: a mask 60 wide came from a.pfm, one 40 wide from b.pfm and
        // one 100 wide from the card, so a width check tells which picture is in place.
        other.Create(40, 20, 200u);
        ASSERT_TRUE(other.Save(Path("b.pfm"), GV_FILE_BMP));
        CGvDib32 frame;
        frame.Create(60, 60, 0u);
        for (int x = 0; x < 60; ++x)
            frame.SetPixel(x, 0, kRed);
        ASSERT_TRUE(frame.Save(Path("a.pfr"), GV_FILE_BMP));
        SetPhoto(1, 200, 150, 8);  // on the card at (55, 90) 110 x 82
        // The rectangles expected in the tests below are worked out from this one, so a change in
        // the card's layout shows up here first.
        ExpectLayer(Row(1), 55, 90, 110, 82);
    }

    const char* Path(const char* name)
    {
        // A call such as Preview(Path(..), Path(..)) needs both strings alive at once. Adding to
        // the end of a deque leaves its elements where they are, whereas a growing vector would
        // move them and leave the first pointer dangling.
        paths.push_back((folder / name).string());
        return paths.back().c_str();
    }

    // A mask and frame pair on the card, as a template places them.
    void PutCardMaskAndFrame(int x, int y, int w, int h)
    {
        auto* mask = new CGvDibMask;
        mask->Create(100, 70, 255u);
        Card().SetLayer(2, GV_LAYER_MASK, x, y, w, h, mask);
        Card().SetLayerLocked(2, 1);
        Card().SetLayerParent(2, 1);
        auto* frame = new CGvDib32;
        frame->Create(100, 70, 0x8000FF00u);
        Card().SetLayer(3, GV_LAYER_DIB32, x, y, w, h, frame);
        Card().SetLayerLocked(3, 1);
        Card().SetLayerParent(3, 2);
    }

    // Needs a successful Create first: after a refused one GetWindow() is null.
    CGvLayerCanvas& Tool() { return tool.GetWindow()->canvas; }
    GvLayer& ToolLayer(int index) { return Tool().layers[index]; }

    fs::path folder;
    std::deque<std::string> paths;  // stable addresses for the c_str()s handed out
    // Destroyed before host and doc, which belong to the base class, so the window and card it was
    // given outlive it.
    CPhotoFrameTool tool;
};

TEST_F(FrameTool, PhotoIsFittedIntoItsBoxAndScaledByWidth)
{
    ASSERT_TRUE(tool.Create(&host, 46, 76, 1, &doc));
    ExpectLayer(ToolLayer(1), 15, 41, 210, 156);
    EXPECT_EQ(ToolLayer(1).maskIndex, 2);
    // The widths decide the scale: 210 / 110 is about 1.909, while the cut-off heights would give
    // 156 / 82, about 1.902.
    EXPECT_DOUBLE_EQ(tool.GetScale(), 210.0 / 110.0);
    EXPECT_TRUE(ToolLayer(2).IsEmpty());
    EXPECT_TRUE(ToolLayer(3).IsEmpty());
    EXPECT_EQ(tool.GetWindow()->Tools().GetTool(), GV_TOOL_MOVE);
    // The photo as the card shows it: the card's view picture of 110 x 82.
    EXPECT_EQ(ToolLayer(1).dib24->GetWidth(), 110);
}

TEST_F(FrameTool, PreviewCoversThePhotoAndApplyHandsBothPicturesToTheCard)
{
    {
        CPhotoFrameTool scoped;
        ASSERT_TRUE(scoped.Create(&host, 0, 0, 1, &doc));
        ASSERT_TRUE(scoped.Preview(Path("a.pfm"), Path("a.pfr")));
        CGvLayerCanvas& t = scoped.GetWindow()->canvas;
        ExpectLayer(t.layers[2], 15, 41, 210, 156);
        ExpectLayer(t.layers[3], 15, 41, 210, 156);
        EXPECT_EQ(t.layers[2].type, GV_LAYER_MASK);
        EXPECT_EQ(t.layers[3].type, GV_LAYER_DIB32);
        EXPECT_EQ(t.layers[3].parentIndex, 2);
        // The mask hides the photo's left half; the frame's top row lies over all.
        EXPECT_EQ(t.GetPixel(17, 119), 0xFFC8C8C8u);
        EXPECT_NE(t.GetPixel(220, 119), 0xFFC8C8C8u);
        EXPECT_EQ(t.GetPixel(120, 41), kRed);

        scoped.Apply();
        // Apply hands the pictures over, so the tool must stop counting them as its own; the card
        // still uses them after the tool's destructor has run.
        EXPECT_FALSE(scoped.HasPreviewMask());
        EXPECT_FALSE(scoped.HasPreviewFrame());
    }
    // The tool is gone; the card keeps the pictures it was given.
    ExpectLayer(Row(2), 55, 90, 110, 81);
    // The height is 81 and not the photo's 82: the tool's 156 divided by 210 / 110 is 81.7, and
    // the fraction is dropped.
    ExpectLayer(Row(3), 55, 90, 110, 81);
    ASSERT_EQ(Row(2).type, GV_LAYER_MASK);
    ASSERT_EQ(Row(3).type, GV_LAYER_DIB32);
    EXPECT_EQ(Row(2).mask->GetWidth(), 60);
    EXPECT_EQ(Row(3).dib32->GetPixel(10, 0), kRed);
    EXPECT_EQ(Row(2).parentIndex, 1);
    EXPECT_EQ(Row(3).parentIndex, 2);
    EXPECT_TRUE(Row(2).locked && Row(3).locked);
    EXPECT_EQ(Row(1).maskIndex, 2);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(FrameTool, CardMaskAndFrameAreShownAndComeBackUnchangedWhenNotMoved)
{
    // A rectangle whose conversions both truncate: written back naively it
    // would creep to (59, 94, 99, 69).
    PutCardMaskAndFrame(60, 95, 100, 70);
    for (int round = 0; round < 3; ++round) {
        CPhotoFrameTool again;
        ASSERT_TRUE(again.Create(&host, 0, 0, 1, &doc));
        CGvLayerCanvas& t = again.GetWindow()->canvas;
        // From the card's (60, 95) 100 x 70: x is 15 + 5 * 1.909 = 24.5, y is 41 + 5 * 1.909 =
        // 50.5, and the size is 190.9 x 133.6, each cut to a whole number.
        ExpectLayer(t.layers[2], 24, 50, 190, 133);
        ExpectLayer(t.layers[3], 24, 50, 190, 133);
        EXPECT_EQ(t.layers[3].parentIndex, 2);
        EXPECT_EQ(t.layers[2].mask->GetWidth(), 100);  // the card's view picture
        again.Apply();
        ExpectLayer(Row(2), 60, 95, 100, 70);
        ExpectLayer(Row(3), 60, 95, 100, 70);
    }
}

TEST_F(FrameTool, MovedCardMaskIsMovedOnTheCardWithItsFrame)
{
    PutCardMaskAndFrame(60, 95, 100, 70);
    CGvLibBase* cardMask = Row(2).mask;
    ASSERT_TRUE(tool.Create(&host, 0, 0, 1, &doc));
    // Only x changes, from 24 to 45, and the frame follows because its parent is layer 2.
    Tool().MoveLayer(2, 45, 50, 0);
    ExpectLayer(ToolLayer(3), 45, 50, 190, 133);
    tool.Apply();
    // Once moved, the whole rectangle is converted back, y and size included: x is 55 + 30 / 1.909
    // = 70.7, y is 90 + 9 / 1.909 = 94.7, and 190 x 133 becomes 99.5 x 69.7. With the fractions
    // cut this gives (70, 94) 99 x 69.
    ExpectLayer(Row(2), 70, 94, 99, 69);
    ExpectLayer(Row(3), 70, 94, 99, 69);
    EXPECT_EQ(Row(2).mask, cardMask);  // moved, not replaced
}

TEST_F(FrameTool, FrameThatDoesNotLoadLeavesTheNewMaskAloneOnTheToolAndTheCard)
{
    PutCardMaskAndFrame(60, 95, 100, 70);
    ASSERT_TRUE(tool.Create(&host, 0, 0, 1, &doc));
    // False does not mean that nothing happened: the new mask is already in place, and the card's
    // own frame has gone from the tool, so Apply empties row 3 as well.
    EXPECT_FALSE(tool.Preview(Path("a.pfm"), Path("missing.pfr")));
    ASSERT_EQ(ToolLayer(2).type, GV_LAYER_MASK);
    EXPECT_EQ(ToolLayer(2).mask->GetWidth(), 60);
    EXPECT_TRUE(ToolLayer(3).IsEmpty());
    EXPECT_TRUE(tool.HasPreviewMask());
    EXPECT_FALSE(tool.HasPreviewFrame());
    tool.Apply();
    EXPECT_EQ(Row(2).mask->GetWidth(), 60);
    EXPECT_TRUE(Row(3).IsEmpty());
}

TEST_F(FrameTool, MaskThatDoesNotLoadChangesNothing)
{
    ASSERT_TRUE(tool.Create(&host, 0, 0, 1, &doc));
    ASSERT_TRUE(tool.Preview(Path("a.pfm"), Path("a.pfr")));
    // Unlike a missing frame, a missing mask stops the call before anything is replaced, so the
    // earlier pair stays and can still be applied.
    EXPECT_FALSE(tool.Preview(Path("missing.pfm"), Path("a.pfr")));
    EXPECT_FALSE(tool.Preview(nullptr, nullptr));
    EXPECT_TRUE(tool.HasPreviewMask());
    EXPECT_TRUE(tool.HasPreviewFrame());
    EXPECT_EQ(ToolLayer(2).mask->GetWidth(), 60);
    EXPECT_FALSE(ToolLayer(3).IsEmpty());
    tool.Apply();
    EXPECT_EQ(Row(2).mask->GetWidth(), 60);
    EXPECT_EQ(Row(3).type, GV_LAYER_DIB32);
}

TEST_F(FrameTool, SecondPreviewKeepsTheRectangleTheUserGaveTheFirst)
{
    ASSERT_TRUE(tool.Create(&host, 0, 0, 1, &doc));
    ASSERT_TRUE(tool.Preview(Path("a.pfm"), Path("a.pfr")));
    Tool().MoveResizeLayer(2, 30, 40, 100, 80, 0);
    ExpectLayer(ToolLayer(3), 30, 40, 100, 80);
    // A null frame path is a valid request for a mask alone: the call succeeds and the old frame
    // is removed.
    ASSERT_TRUE(tool.Preview(Path("b.pfm"), nullptr));
    ExpectLayer(ToolLayer(2), 30, 40, 100, 80);
    EXPECT_EQ(ToolLayer(2).mask->GetWidth(), 40);
    EXPECT_TRUE(ToolLayer(3).IsEmpty());
    ASSERT_TRUE(tool.Preview(Path("a.pfm"), Path("a.pfr")));
    ExpectLayer(ToolLayer(2), 30, 40, 100, 80);
    ExpectLayer(ToolLayer(3), 30, 40, 100, 80);
}

TEST_F(FrameTool, ApplyAfterClearPreviewRemovesMaskAndFrameFromTheCard)
{
    PutCardMaskAndFrame(60, 95, 100, 70);
    ASSERT_TRUE(tool.Create(&host, 0, 0, 1, &doc));
    // Clearing also takes away the card's own pair, not just a preview, and Apply then carries
    // that emptiness to the card. ShowCurrent is the call that brings the card's pair back.
    tool.ClearPreview();
    EXPECT_TRUE(ToolLayer(2).IsEmpty());
    EXPECT_TRUE(ToolLayer(3).IsEmpty());
    tool.Apply();
    EXPECT_TRUE(Row(2).IsEmpty());
    EXPECT_TRUE(Row(3).IsEmpty());
}

TEST_F(FrameTool, ShowCurrentDropsThePreviewForTheCardsOwnPictures)
{
    PutCardMaskAndFrame(60, 95, 100, 70);
    ASSERT_TRUE(tool.Create(&host, 0, 0, 1, &doc));
    ASSERT_TRUE(tool.Preview(Path("a.pfm"), Path("a.pfr")));
    tool.ShowCurrent();
    EXPECT_FALSE(tool.HasPreviewMask());
    EXPECT_FALSE(tool.HasPreviewFrame());
    ExpectLayer(ToolLayer(2), 24, 50, 190, 133);
    EXPECT_EQ(ToolLayer(2).mask->GetWidth(), 100);
    tool.Apply();
    // The shown pair counts as unmoved after ShowCurrent, so the card's exact rectangle survives
    // and not the truncated (59, 94) 99 x 69.
    ExpectLayer(Row(2), 60, 95, 100, 70);
}

TEST_F(FrameTool, PreviewedPicturesNotHandedOverAreFreedWithTheTool)
{
    // Counted after SetUp, so the card's photo is already included and only what the block below
    // creates can make a difference.
    const int before = CGvLibBase::GetInstanceCount();
    const int blocks = CGvLibBase::GetBlockCount();
    {
        CPhotoFrameTool scoped;
        ASSERT_TRUE(scoped.Create(&host, 0, 0, 1, &doc));
        ASSERT_TRUE(scoped.Preview(Path("a.pfm"), Path("a.pfr")));
        // Replaces a pair that was never applied. The counts match afterwards only if this call or
        // the destructor also frees the first pair.
        ASSERT_TRUE(scoped.Preview(Path("b.pfm"), Path("a.pfr")));
    }
    EXPECT_EQ(CGvLibBase::GetInstanceCount(), before);
    EXPECT_EQ(CGvLibBase::GetBlockCount(), blocks);
    EXPECT_TRUE(Row(2).IsEmpty());
}

TEST_F(FrameTool, RefusesAnEmptySlotAndDoesNothingAfterwards)
{
    // SetUp fills slot 1 only, so slot 4 has no photo to open.
    EXPECT_FALSE(tool.Create(&host, 0, 0, 4, &doc));
    EXPECT_FALSE(tool.Create(&host, 0, 0, 3, &doc));
    EXPECT_FALSE(tool.Create(&host, 0, 0, 1, nullptr));
    EXPECT_EQ(tool.GetWindow(), nullptr);
    EXPECT_FALSE(tool.Preview(Path("a.pfm"), Path("a.pfr")));
    tool.ClearPreview();
    tool.ShowCurrent();
    tool.Apply();
    EXPECT_TRUE(Row(5).IsEmpty());
    EXPECT_TRUE(Row(2).IsEmpty());
}

TEST_F(FrameTool, SlotFourWhileSwappedWritesIntoRowsTwoAndThree)
{
    SetPhoto(4, 200, 150, 9);
    doc.SetPhotoOrder(1, 1);  // slot 4 now lies in rows 1-3
    ASSERT_TRUE(tool.Create(&host, 0, 0, 4, &doc));
    // The row, not the slot number, decides where Apply writes: counting from slot 4 would put the
    // mask into row 5, which is checked to be empty below.
    EXPECT_EQ(tool.GetRow(), 1);
    ASSERT_TRUE(tool.Preview(Path("b.pfm"), nullptr));
    tool.Apply();
    EXPECT_EQ(Row(2).type, GV_LAYER_MASK);
    EXPECT_EQ(Row(2).parentIndex, 1);
    EXPECT_TRUE(Row(5).IsEmpty());
}

}  // namespace
