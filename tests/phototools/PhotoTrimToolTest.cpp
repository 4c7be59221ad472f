// The crop tool: the selection built from the crop, the selection written back
// as the crop of the screen copy and (doubled when halved) of the full photo,
// stability when nothing moved, the slot mapping, and the refusals.
#include "tests/phototools/PhotoToolTestSupport.h"

#include "document/PhotoTrimTool.h"

namespace {

using namespace phototest;

class TrimTool : public CardTest {
protected:
    CGvLayerCanvas& Tool() { return tool.GetWindow()->canvas; }
    GvLayer& Selection() { return Tool().layers[2]; }
    // The user's drag, as the layer window's move tool ends it.
    void MoveSelection(int x, int y, int w, int h) { Tool().MoveResizeLayer(2, x, y, w, h, 0); }
    void SetCrop(int row, int l, int t, int r, int b)
    {
        doc.GetScreenCopy(row)->SetViewRect(l, t, r, b);
        doc.GetFullPhoto(row)->SetViewRect(l, t, r, b);
    }

    CPhotoTrimTool tool;
};

TEST(Checkerboard, GreyAtTheCornerAndAlternatingByTenPixelSquares)
{
    std::unique_ptr<CGvDib24> board(NewCheckerboard(45, 25));
    ASSERT_TRUE(board);
    EXPECT_EQ(board->GetWidth(), 45);
    EXPECT_EQ(board->GetHeight(), 25);
    const struct {
        int x, y;
        std::uint32_t colour;
    } cases[] = { { 0, 0, 0xFFC8C8C8u }, { 9, 9, 0xFFC8C8C8u }, { 10, 0, 0xFFFFFFFFu }, { 0, 10, 0xFFFFFFFFu },
                  { 10, 10, 0xFFC8C8C8u }, { 44, 24, 0xFFC8C8C8u }, { 29, 19, 0xFFFFFFFFu } };
    for (const auto& c : cases)
        EXPECT_EQ(board->GetPixel(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST_F(TrimTool, UncroppedPhotoOpensWithTheSelectionOverTheWholePicture)
{
    SetPhoto(1, 200, 100, 3);
    ASSERT_TRUE(tool.Create(&host, 31, 61, 1, &doc));
    ASSERT_TRUE(tool.GetWindow());
    EXPECT_EQ(tool.GetRow(), 1);
    ExpectLayer(Tool().layers[1], 0, 60, 240, 120);
    ExpectLayer(Selection(), 0, 60, 240, 120);
    EXPECT_EQ(Selection().type, GV_LAYER_MASK);
    EXPECT_EQ(Tool().layers[1].maskIndex, 2);
    EXPECT_TRUE(Tool().layers[0].locked && Tool().layers[1].locked);
    ExpectRect(tool.GetCrop(), 0, 0, 200, 100);
    EXPECT_EQ(tool.GetWindow()->Tools().GetTool(), GV_TOOL_MOVE);
    EXPECT_EQ(tool.GetWindow()->Tools().GetSelectedLayer(), 2);
    EXPECT_TRUE(tool.GetWindow()->Tools().IsFrameShown());
    // Above and below the fitted photo the checkerboard shows.
    EXPECT_EQ(Tool().GetPixel(0, 0), 0xFFC8C8C8u);
    EXPECT_EQ(Tool().GetPixel(10, 0), 0xFFFFFFFFu);
}

TEST_F(TrimTool, OutsideTheSelectionThePhotoShowsAtHalfStrength)
{
    SetPhoto(1, 200, 100, 5);
    SetCrop(1, 50, 25, 150, 75);
    ASSERT_TRUE(tool.Create(&host, 0, 0, 1, &doc));
    ExpectRect(tool.GetCrop(), 50, 25, 150, 75);
    ExpectLayer(Selection(), 60, 90, 120, 60);
    // Inside: the photo itself (view (100, 40) samples picture (83, 33)).
    EXPECT_EQ(Tool().GetPixel(100, 100), PhotoPixel(83, 33, 5));
    // Outside: half way between the checkerboard (grey here) and the photo.
    const std::uint32_t photo = PhotoPixel(8, 8, 5), shown = Tool().GetPixel(10, 70);
    for (int shift : { 0, 8, 16 }) {
        const unsigned s = (photo >> shift) & 0xFF;
        EXPECT_EQ((shown >> shift) & 0xFF, (0xC8u * 127 + s * 128) / 255) << shift;
    }
}

TEST_F(TrimTool, HalvedPhotoGetsTheSelectionDoubledOnItsFullResolutionPhoto)
{
    SetPhoto(1, 960, 480, 7);  // screen copy 480 x 240, shown at half scale in the tool
    ASSERT_TRUE(doc.IsHalved(1));
    ASSERT_TRUE(tool.Create(&host, 0, 0, 1, &doc));
    ExpectLayer(Tool().layers[1], 0, 60, 240, 120);
    MoveSelection(5, 70, 50, 100);
    tool.Apply();
    ExpectRect(ViewRect(doc.GetScreenCopy(1)), 10, 20, 110, 220);
    ExpectRect(ViewRect(doc.GetFullPhoto(1)), 20, 40, 220, 440);
    EXPECT_TRUE(doc.IsModified());
    // The card shows the crop: its corner is the full photo's pixel (20, 40).
    EXPECT_EQ(Card().GetPixel(Row(1).x, Row(1).y), PhotoPixel(20, 40, 7));
}

TEST_F(TrimTool, CropToTheEdgeOfAnOddSizedHalvedPhotoReachesItsLastPixel)
{
    SetPhoto(1, 961, 481, 2);  // screen copy 480 x 240
    ASSERT_TRUE(tool.Create(&host, 0, 0, 1, &doc));
    MoveSelection(100, 110, 140, 70);  // view (100, 50)-(240, 120)
    tool.Apply();
    ExpectRect(ViewRect(doc.GetScreenCopy(1)), 200, 100, 480, 240);
    ExpectRect(ViewRect(doc.GetFullPhoto(1)), 400, 200, 961, 481);
}

TEST_F(TrimTool, OpeningAndApplyingWithoutAMoveKeepsTheCropExactly)
{
    SetPhoto(1, 500, 300, 9);  // a scale of 0.48: no crop edge maps onto a whole view pixel
    SetCrop(1, 7, 13, 333, 251);
    for (int round = 0; round < 3; ++round) {
        CPhotoTrimTool again;
        ASSERT_TRUE(again.Create(&host, 0, 0, 1, &doc));
        again.Apply();
        ExpectRect(ViewRect(doc.GetScreenCopy(1)), 7, 13, 333, 251);
        ExpectRect(ViewRect(doc.GetFullPhoto(1)), 7, 13, 333, 251);
    }
    // Moved and put back with ResetSelection is not moved either.
    ASSERT_TRUE(tool.Create(&host, 0, 0, 1, &doc));
    const GvLayer before = Selection();
    MoveSelection(1, 1, 30, 30);
    tool.ResetSelection();
    ExpectLayer(Selection(), before.x, before.y, before.width, before.height);
    tool.Apply();
    ExpectRect(ViewRect(doc.GetScreenCopy(1)), 7, 13, 333, 251);
}

TEST_F(TrimTool, WholePictureSelectionAndSelectionsPartlyOrWhollyOffThePicture)
{
    SetPhoto(1, 200, 100, 4);
    SetCrop(1, 50, 25, 150, 75);
    ASSERT_TRUE(tool.Create(&host, 0, 0, 1, &doc));
    tool.SelectWholePicture();
    ExpectLayer(Selection(), 0, 60, 240, 120);
    tool.Apply();
    ExpectRect(ViewRect(doc.GetScreenCopy(1)), 0, 0, 200, 100);

    MoveSelection(200, 150, 100, 100);  // view (200, 90)-(300, 190) at a scale of 1.2
    tool.Apply();
    ExpectRect(ViewRect(doc.GetScreenCopy(1)), 167, 75, 200, 100);

    MoveSelection(0, 0, 30, 30);  // above the picture: nothing to crop to
    tool.Apply();
    ExpectRect(ViewRect(doc.GetScreenCopy(1)), 167, 75, 200, 100);
    ExpectRect(ViewRect(doc.GetFullPhoto(1)), 167, 75, 200, 100);
}

TEST_F(TrimTool, DraggingTheSelectionWithTheMouseMovesTheCrop)
{
    SetPhoto(1, 200, 100, 6);
    SetCrop(1, 50, 25, 150, 75);
    ASSERT_TRUE(tool.Create(&host, 0, 0, 1, &doc));
    CGvLayerTools& mouse = tool.GetWindow()->Tools();
    mouse.OnMouseMessage(WM_MOUSEMOVE, 0, 120, 120);
    mouse.OnMouseMessage(WM_LBUTTONDOWN, MK_LBUTTON, 120, 120);
    mouse.OnMouseMessage(WM_MOUSEMOVE, MK_LBUTTON, 130, 125);
    mouse.OnMouseMessage(WM_LBUTTONUP, 0, 130, 125);
    ExpectLayer(Selection(), 70, 95, 120, 60);
    tool.Apply();
    ExpectRect(ViewRect(doc.GetScreenCopy(1)), 58, 29, 158, 79);
}

TEST_F(TrimTool, SlotOneWhileSwappedTrimsThePhotoInRowFour)
{
    SetPhoto(1, 200, 100, 1);
    SetPhoto(4, 300, 150, 50);
    doc.SetPhotoOrder(1, 1);
    ASSERT_TRUE(doc.ArePhotosSwapped());
    ASSERT_TRUE(tool.Create(&host, 0, 0, 1, &doc));
    EXPECT_EQ(tool.GetRow(), 4);
    EXPECT_EQ(Tool().layers[1].dib24->GetWidth(), 200);
    MoveSelection(60, 90, 120, 60);
    tool.Apply();
    ExpectRect(ViewRect(doc.GetScreenCopy(4)), 50, 25, 150, 75);
    EXPECT_FALSE(doc.GetScreenCopy(1)->HasViewRect());
    EXPECT_FALSE(doc.GetFullPhoto(1)->HasViewRect());
}

TEST_F(TrimTool, RefusesWithoutACardAPhotoSlotOrAPhoto)
{
    SetPhoto(1, 200, 100, 1);
    CCardDocument noCard;
    const struct {
        CCardDocument* document;
        int slot;
    } cases[] = { { nullptr, 1 }, { &noCard, 1 }, { &doc, 2 }, { &doc, 0 }, { &doc, 4 } };
    for (const auto& c : cases) {
        CPhotoTrimTool refused;
        EXPECT_FALSE(refused.Create(&host, 0, 0, c.slot, c.document)) << c.slot;
        EXPECT_EQ(refused.GetWindow(), nullptr);
        refused.Apply();
        refused.ResetSelection();
    }
    EXPECT_FALSE(doc.GetScreenCopy(1)->HasViewRect());
}

TEST_F(TrimTool, ApplyAfterTheCardWasReplacedOrClosedDoesNothing)
{
    SetPhoto(1, 200, 100, 1);
    ASSERT_TRUE(tool.Create(&host, 0, 0, 1, &doc));
    MoveSelection(60, 90, 120, 60);
    doc.NewBlankCard();
    SetPhoto(1, 300, 100, 2);  // another picture than the tool shows
    tool.Apply();
    EXPECT_FALSE(doc.GetScreenCopy(1)->HasViewRect());
    doc.Reset();
    tool.Apply();
    tool.ResetSelection();
}

}  // namespace
