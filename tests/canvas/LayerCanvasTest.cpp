// Layer canvas: composition with alpha and masks, partial redraw, hit tests,
// moving, resizing and rotating layers with their children, undo through every
// kind of edit, bad indexes, and printing onto the in-memory printer page.
#include <QApplication>
#include <gtest/gtest.h>

#include "imaging/GvLayerCanvas.h"
#include "imaging/GvText.h"
#include "imaging/printer/GvPrinter.h"
#include "platform/window/App.h"

namespace {

// Builds the one QApplication of the test process on the first call and returns the same pointer
// afterwards. Fixtures may call it before each test, since Qt allows one application object at a
// time.
QApplication* EnsureApp()
{
    // Static because Qt keeps a reference to argc and goes on using argv for as long as the
    // application object lives; plain locals would dangle once this function returned.
    static int argc = 1;
    static char name[] = "canvas_tests";
    static char* argv[] = { name, nullptr };
    static QApplication* app = CreateQtApplication(argc, argv);
    return app;
}

// Returns a heap image that the caller owns until it is passed on. Tests hand it straight to
// SetLayer and don't delete it afterwards; only images that come back or are refused by
// ExchangeLayerObject are deleted by hand.
CGvDib24* Dib24(int w, int h, std::uint32_t colour)
{
    auto* d = new CGvDib24;
    d->Create(w, h, colour);
    return d;
}

CGvDib32* Dib32(int w, int h, std::uint32_t value)
{
    auto* d = new CGvDib32;
    d->Create(w, h, value);
    return d;
}

// A mask whose pixels all hold one value from 0 to 255, used as the weight of the layer that names
// it: 255 shows the layer fully and 0 hides it.
CGvDibMask* Mask(int w, int h, int value)
{
    auto* d = new CGvDibMask;
    d->Create(w, h, static_cast<std::uint32_t>(value));
    return d;
}

// Canvas pixel as 0xRRGGBB.
std::uint32_t At(CGvLayerCanvas& c, int x, int y)
{
    // The top byte is cut off so that expectations compare colour alone and don't depend on what
    // composition leaves in the alpha byte.
    return c.GetPixel(x, y) & 0xFFFFFF;
}

class Canvas : public ::testing::Test {
protected:
    void SetUp() override { EnsureApp(); }
    void Make(int w, int h) { ASSERT_TRUE(canvas.Create(w, h, 0u)); }
    CGvLayerCanvas canvas;
};

// The upper layer is black with alpha 0x80 = 128, so white keeps 255 - 128 = 127 = 0x7F in each
// channel. That layer covers x 2..5 and y 1..2: the first two probes are its opposite corners, the
// other three lie one pixel outside it.
TEST_F(Canvas, HalfAlphaBlackOverWhiteGives127)
{
    Make(8, 4);
    canvas.SetLayer(0, GV_LAYER_DIB24, 0, 0, 8, 4, Dib24(8, 4, 0xFFFFFF));
    canvas.SetLayer(1, GV_LAYER_DIB32, 2, 1, 4, 2, Dib32(4, 2, 0x80000000));
    canvas.Redraw(1);
    EXPECT_EQ(At(canvas, 2, 1), 0x7F7F7Fu);
    EXPECT_EQ(At(canvas, 5, 2), 0x7F7F7Fu);
    EXPECT_EQ(At(canvas, 1, 1), 0xFFFFFFu);
    EXPECT_EQ(At(canvas, 6, 1), 0xFFFFFFu);
    EXPECT_EQ(At(canvas, 2, 3), 0xFFFFFFu);
}

// With white over black the result equals the mask weight itself: 100 gives 0x64 and an outside
// value of 128 gives 0x80. Probes at x 2, 3, 6 and 7 stand on both sides of the mask's two ends,
// so a shift of one pixel shows.
TEST_F(Canvas, MaskLimitsTheLayerAndTheOutsideValueAppliesAroundIt)
{
    struct Case {
        int outside;
        int maskIndex;  // of layer 1
        std::uint32_t left, inside, right;
    };
    // Layer 1 is white over black; layer 2 is a mask of 100 covering x 3..6.
    const Case cases[] = {
        { 0, 2, 0x000000, 0x646464, 0x000000 },
        { 128, 2, 0x808080, 0x646464, 0x808080 },
        { 0, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF },   // not a mask layer: no effect
        { 0, 40, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF },  // no such layer: no effect
        { 0, -7, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF },
    };
    for (const Case& c : cases) {
        // A new canvas for each case keeps the mask link and outside value of one row from
        // reaching the next.
        CGvLayerCanvas cv;
        ASSERT_TRUE(cv.Create(10, 1, 0u));
        cv.SetLayer(0, GV_LAYER_DIB24, 0, 0, 10, 1, Dib24(10, 1, 0));
        cv.SetLayer(1, GV_LAYER_DIB24, 0, 0, 10, 1, Dib24(10, 1, 0xFFFFFF));
        cv.SetLayer(2, GV_LAYER_MASK, 3, 0, 4, 1, Mask(4, 1, 100));
        cv.SetLayerMask(1, c.maskIndex);
        cv.SetOutsideMaskValue(c.outside);
        cv.layers[2].visible = 0;  // the mask works whether it is visible or not
        cv.Redraw(1);
        SCOPED_TRACE(testing::Message() << "outside " << c.outside << " mask " << c.maskIndex);
        EXPECT_EQ(At(cv, 2, 0), c.left);
        EXPECT_EQ(At(cv, 3, 0), c.inside);
        EXPECT_EQ(At(cv, 6, 0), c.inside);
        EXPECT_EQ(At(cv, 7, 0), c.right);
    }
}

// The record claims 20 columns but the mask picture has 10. Columns 10 to 19 must take the outside
// value, here 0, which leaves the black canvas; neither stretching the mask nor reading past its
// row is acceptable.
TEST_F(Canvas, MaskRecordWiderThanItsPictureReadsOutsideValueBeyondThePicture)
{
    Make(20, 1);
    canvas.SetLayer(0, GV_LAYER_DIB24, 0, 0, 20, 1, Dib24(20, 1, 0xFFFFFF));
    canvas.SetLayer(1, GV_LAYER_MASK, 0, 0, 10, 1, Mask(10, 1, 255));
    canvas.SetLayerMask(0, 1);
    canvas.layers[1].width = 20;  // written behind the canvas's back, as the document may
    canvas.SetOutsideMaskValue(0);
    canvas.Redraw(1);
    EXPECT_EQ(At(canvas, 9, 0), 0xFFFFFFu);
    EXPECT_EQ(At(canvas, 10, 0), 0u);
    EXPECT_EQ(At(canvas, 19, 0), 0u);
}

// Three probes separate the cases: (1,1) lies in layers 0 and 3, (3,3) also in layer 5, and (8,8)
// in layer 0 alone. The white layer 6 would cover all three if its hidden state were ignored.
TEST_F(Canvas, HiddenLayersAreNotComposedAndHigherLayersLieOnTop)
{
    Make(10, 10);
    canvas.SetLayer(0, GV_LAYER_DIB24, 0, 0, 10, 10, Dib24(10, 10, 0x0000FF));
    canvas.SetLayer(3, GV_LAYER_DIB24, 0, 0, 5, 5, Dib24(5, 5, 0x00FF00));
    canvas.SetLayer(5, GV_LAYER_DIB24, 2, 2, 5, 5, Dib24(5, 5, 0xFF0000));
    canvas.SetLayer(6, GV_LAYER_DIB24, 0, 0, 10, 10, Dib24(10, 10, 0xFFFFFF));
    canvas.layers[6].visible = 0;
    // Locking affects picking, not drawing. At (4,4) the hit test passes over 6 and 5 and finds 3;
    // at (6,6) layer 3, which ends at 4, is out of reach too, so the background layer 0 answers.
    canvas.SetLayerLocked(5, 1);
    canvas.Redraw(1);
    EXPECT_EQ(At(canvas, 1, 1), 0x00FF00u);
    EXPECT_EQ(At(canvas, 3, 3), 0xFF0000u);  // 5 over 3
    EXPECT_EQ(At(canvas, 8, 8), 0x0000FFu);
    // Locked 5 is composed but not hit; hidden 6 neither.
    EXPECT_EQ(canvas.HitTest(4, 4, 0), 3);
    EXPECT_EQ(canvas.HitTest(6, 6, 0), 0);
}

// The visible byte is written directly, with no call that marks the layer dirty, so Redraw(0) has
// to notice by itself that visibility changed. It must do so in both directions: uncovering what
// lies below, then drawing the layer again.
TEST_F(Canvas, ShowingAHiddenLayerByItsByteRecomposesItOnThePartialRedraw)
{
    Make(10, 10);
    canvas.SetLayer(0, GV_LAYER_DIB24, 0, 0, 10, 10, Dib24(10, 10, 0));
    canvas.SetLayer(1, GV_LAYER_DIB24, 2, 2, 3, 3, Dib24(3, 3, 0xFFFFFF));
    canvas.Redraw(1);
    // Clears the changes left by the full redraw, so that the partial redraws below have nothing
    // but the visibility change to act on.
    canvas.CommitDirty();
    canvas.layers[1].visible = 0;
    canvas.Redraw(0);
    EXPECT_EQ(At(canvas, 3, 3), 0u);
    canvas.layers[1].visible = 1;
    canvas.Redraw(0);
    EXPECT_EQ(At(canvas, 3, 3), 0xFFFFFFu);
}

// A change at (2,3) in the image of a layer placed at (5,5) belongs at (7,8) on the canvas. The
// test checks that this one pixel is recomposed, that the reported dirty rectangle is exactly that
// pixel, and that a redraw without changes touches nothing.
TEST_F(Canvas, PartialRedrawRecomposesOnlyTheChangedArea)
{
    Make(20, 20);
    canvas.SetLayer(0, GV_LAYER_DIB24, 0, 0, 20, 20, Dib24(20, 20, 0x101010));
    canvas.SetLayer(1, GV_LAYER_DIB32, 5, 5, 10, 10, Dib32(10, 10, 0));
    canvas.Redraw(1);
    canvas.CommitDirty();
    // A mark on the canvas itself shows what is not recomposed.
    canvas.SetPixel(0, 0, 0xFFFF0000);
    CGvViewDib* image = canvas.GetLayerImage(1);
    ASSERT_NE(image, nullptr);
    image->SetPixel(2, 3, 0xFF00FF00);
    // Rectangles leave out their right and bottom edges, so 2,3,3,4 is a single pixel; moved by
    // the layer's position it becomes the 7,8,8,9 expected below.
    image->AddDirty(CGvRect(2, 3, 3, 4));
    canvas.Redraw(0);
    EXPECT_EQ(At(canvas, 7, 8), 0x00FF00u);
    EXPECT_EQ(At(canvas, 0, 0), 0xFF0000u);
    CGvRect dirty;
    canvas.CGvSurface::GetDirtyRect(dirty);
    EXPECT_EQ(dirty.left, 7);
    EXPECT_EQ(dirty.top, 8);
    EXPECT_EQ(dirty.right, 8);
    EXPECT_EQ(dirty.bottom, 9);
    // Nothing changed: a second partial redraw does nothing at all.
    canvas.CommitDirty();
    // Writes a colour that no layer holds. If the next partial redraw recomposed this pixel, the
    // green of the layer would come back and the blue would be lost.
    canvas.SetPixel(7, 8, 0xFF0000FF);
    canvas.Redraw(0);
    EXPECT_EQ(At(canvas, 7, 8), 0x0000FFu);
}

// A 2 x 2 picture shown at 8 x 8 turns each source pixel into a 4 x 4 block. The white pixel (1,0)
// therefore covers x 4..7 and y 0..3, and the probes sit on the borders of that block with hard
// edges, not blended ones.
TEST_F(Canvas, ImageLayersAreShownAtTheLayerSize)
{
    Make(8, 8);
    auto* image = Dib24(2, 2, 0);
    image->SetPixel(1, 0, 0xFFFFFFFF);
    canvas.SetLayer(0, GV_LAYER_DIB24, 0, 0, 8, 8, image);
    canvas.Redraw(1);
    EXPECT_EQ(At(canvas, 3, 3), 0u);
    EXPECT_EQ(At(canvas, 4, 0), 0xFFFFFFu);
    EXPECT_EQ(At(canvas, 7, 3), 0xFFFFFFu);
    EXPECT_EQ(At(canvas, 7, 4), 0u);
}

// A layer at 10 with width 20 is hit from 11 to 29: the left and top edges don't count. Layer 7 is
// one pixel wide, so 50 is its excluded edge and 51 is already outside, and it can't be hit at
// all.
TEST_F(Canvas, HitTestLeavesOutTheLeftAndTopEdgesAndCyclesDownwards)
{
    Make(100, 100);
    canvas.SetLayer(1, GV_LAYER_DIB24, 10, 10, 20, 20, Dib24(20, 20, 0));
    canvas.SetLayer(3, GV_LAYER_DIB24, 10, 10, 20, 20, Dib24(20, 20, 0));
    canvas.SetLayer(5, GV_LAYER_DIB24, 10, 10, 20, 20, Dib24(20, 20, 0));
    canvas.SetLayer(7, GV_LAYER_DIB24, 50, 10, 1, 20, Dib24(1, 20, 0));
    struct Case {
        int x, y, expected;
    };
    const Case cases[] = { { 10, 15, -1 }, { 11, 15, 5 }, { 29, 29, 5 }, { 30, 15, -1 }, { 15, 10, -1 },
                           { 50, 15, -1 }, { 51, 15, -1 } };
    for (const Case& c : cases)
        EXPECT_EQ(canvas.HitTest(c.x, c.y, 0), c.expected) << c.x << "," << c.y;
    // The search continues below the given index and wraps round to the top: 5 gives 3, 3 gives 1,
    // and 1 gives 5 again. A start index outside the layers begins at the top, and a point that no
    // layer covers gives -1.
    EXPECT_EQ(canvas.HitTestFrom(15, 15, 5, 0), 3);
    EXPECT_EQ(canvas.HitTestFrom(15, 15, 3, 0), 1);
    EXPECT_EQ(canvas.HitTestFrom(15, 15, 1, 0), 5);
    EXPECT_EQ(canvas.HitTestFrom(15, 15, -1, 0), 5);
    EXPECT_EQ(canvas.HitTestFrom(15, 15, 99, 0), 5);
    EXPECT_EQ(canvas.HitTestFrom(80, 80, 3, 0), -1);
}

// Masks and parents are stored as layer numbers, so a swap must rewrite them in the other layers:
// links to 1 become 4 and the reverse, while the link to 2 stays. The edited layer's number moves
// along with its image for the same reason.
TEST_F(Canvas, SwapRenumbersLinksAndEditingFollowsItsImage)
{
    Make(50, 50);
    auto* a = Dib24(4, 4, 0x111111);
    auto* b = Dib32(6, 6, 0xFF222222);
    canvas.SetLayer(1, GV_LAYER_DIB24, 1, 1, 4, 4, a);
    canvas.SetLayer(4, GV_LAYER_DIB32, 2, 2, 6, 6, b);
    canvas.SetLayer(8, GV_LAYER_DIB24, 0, 0, 2, 2, Dib24(2, 2, 0));
    canvas.SetLayer(9, GV_LAYER_DIB24, 0, 0, 2, 2, Dib24(2, 2, 0));
    canvas.SetLayer(10, GV_LAYER_DIB24, 0, 0, 2, 2, Dib24(2, 2, 0));
    canvas.SetLayerMask(8, 1);
    canvas.SetLayerParent(9, 4);
    canvas.SetLayerMask(10, 2);
    ASSERT_TRUE(canvas.BeginEdit(1));
    canvas.SwapLayers(1, 4);
    EXPECT_EQ(canvas.layers[8].maskIndex, 4);
    EXPECT_EQ(canvas.layers[9].parentIndex, 1);
    EXPECT_EQ(canvas.layers[10].maskIndex, 2);
    EXPECT_EQ(canvas.layers[4].dib24, a);
    EXPECT_EQ(canvas.layers[4].x, 1);
    EXPECT_EQ(canvas.layers[1].dib32, b);
    EXPECT_EQ(canvas.GetEditedLayer(), 4);
    canvas.DeleteLayer(4);  // the edited image goes: editing must end with it
    EXPECT_FALSE(canvas.IsEditing());
    EXPECT_FALSE(canvas.UndoEdit());
}

// Layer 3 hangs on 2, which hangs on 1, so one move has to pass down two levels. Moving layer 1
// from (10,10) to (20,15) adds (10,5) to both: layer 2 goes from (15,12) to (25,17) and layer 3
// from (14,11) to (24,16).
TEST_F(Canvas, ChildrenFollowTheirParentOnceEvenInACycle)
{
    Make(200, 200);
    canvas.SetLayer(1, GV_LAYER_DIB24, 10, 10, 40, 20, Dib24(40, 20, 0));
    canvas.SetLayer(2, GV_LAYER_MASK, 15, 12, 10, 6, Mask(10, 6, 255));
    canvas.SetLayer(3, GV_LAYER_DIB32, 14, 11, 12, 8, Dib32(12, 8, 0));
    canvas.SetLayerParent(2, 1);
    canvas.SetLayerParent(3, 2);
    canvas.modified = 0;
    canvas.MoveLayer(1, 20, 15, 0);
    EXPECT_EQ(canvas.modified, 1);
    EXPECT_EQ(canvas.layers[2].x, 25);
    EXPECT_EQ(canvas.layers[2].y, 17);
    EXPECT_EQ(canvas.layers[3].x, 24);
    EXPECT_EQ(canvas.layers[3].y, 16);

    // The position stays while the width goes from 40 to 80, so descendants double in width: 10
    // becomes 20 and 12 becomes 24. Heights keep their values because the parent's height doesn't
    // change.
    canvas.MoveResizeLayer(1, 20, 15, 80, 20, 0);
    EXPECT_EQ(canvas.layers[2].x, 25);  // offset kept
    EXPECT_EQ(canvas.layers[2].width, 20);  // size doubled
    EXPECT_EQ(canvas.layers[3].width, 24);
    EXPECT_EQ(canvas.layers[3].height, 8);
    EXPECT_EQ(canvas.GetLayerImage(2)->GetViewImage()->GetWidth(), 20);

    // Two layers naming each other: one move moves each once.
    canvas.SetLayer(5, GV_LAYER_DIB24, 100, 100, 5, 5, Dib24(5, 5, 0));
    canvas.SetLayer(6, GV_LAYER_DIB24, 110, 100, 5, 5, Dib24(5, 5, 0));
    // Following the links 5 to 6 to 5 without remembering visited layers would never end, or would
    // add the step twice. The step is (3,1), so layer 6 must end at (113,101).
    canvas.SetLayerParent(5, 6);
    canvas.SetLayerParent(6, 5);
    canvas.MoveLayer(5, 103, 101, 0);
    EXPECT_EQ(canvas.layers[5].x, 103);
    EXPECT_EQ(canvas.layers[6].x, 113);
    EXPECT_EQ(canvas.layers[6].y, 101);
}

// FitBox keeps the picture's proportions and centres it in the box. For 2000 x 1 in 352 x 88 the
// height is 0.176, cut to 0, and the top is (88 - 0.176) / 2 = 43.912, cut to 43; centring with
// the cut height would give 44. A picture without width gets the whole box.
TEST_F(Canvas, BoxFittingAndZeroSizedParents)
{
    int x, y, w, h;
    CGvLayerCanvas::FitBox(0, 0, 352, 88, 2000, 1, &x, &y, &w, &h);
    EXPECT_EQ(std::vector<int>({ x, y, w, h }), std::vector<int>({ 0, 43, 352, 0 }));
    CGvLayerCanvas::FitBox(0, 0, 100, 100, 100, 50, &x, &y, &w, &h);
    EXPECT_EQ(std::vector<int>({ x, y, w, h }), std::vector<int>({ 0, 25, 100, 50 }));
    CGvLayerCanvas::FitBox(0, 0, 100, 100, 50, 100, &x, &y, &w, &h);
    EXPECT_EQ(std::vector<int>({ x, y, w, h }), std::vector<int>({ 25, 0, 50, 100 }));
    CGvLayerCanvas::FitBox(5, 6, 100, 100, 0, 100, &x, &y, &w, &h);
    EXPECT_EQ(std::vector<int>({ x, y, w, h }), std::vector<int>({ 5, 6, 100, 100 }));

    // A 2000 x 1 picture fitted into the default box is a layer without height;
    // resizing it must not divide its children's sizes by zero.
    Make(440, 264);
    canvas.SetLayerFit(1, GV_LAYER_DIB24, 0, 0, 352, 88, 2000, 1, Dib24(2000, 1, 0xFFFFFF));
    EXPECT_EQ(canvas.layers[1].height, 0);
    canvas.SetLayer(2, GV_LAYER_DIB24, 10, 40, 30, 12, Dib24(30, 12, 0));
    canvas.SetLayerParent(2, 1);
    canvas.Redraw(1);
    EXPECT_EQ(At(canvas, 100, 43), 0u);  // the zero-height picture shows nothing
    // The parent moves from y 43 to 50, so the child goes from 40 to 47. Its height stays 12,
    // because growing from 0 to 20 gives no usable ratio, and its width stays 30 because 352 is
    // unchanged.
    canvas.MoveResizeLayer(1, 0, 50, 352, 20, 0);
    EXPECT_EQ(canvas.layers[2].width, 30);
    EXPECT_EQ(canvas.layers[2].height, 12);
    EXPECT_EQ(canvas.layers[2].y, 47);
    // Doubling the canvas from 440 x 264 scales by the canvas ratio, not the parent's, so the
    // child's size doubles even though its parent once had no height.
    EXPECT_TRUE(canvas.Resize(880, 528));
    EXPECT_EQ(canvas.layers[2].width, 60);
    EXPECT_EQ(canvas.layers[2].height, 24);
    EXPECT_EQ(canvas.layers[1].y, 100);
}

// The layer keeps its top-left corner while width and height change places. The image object is
// turned in place: the pointer taken before the call still shows the result, with pixel (0,0) of
// the 100 x 50 picture now at (49,0).
TEST_F(Canvas, RotateTurnsTheLayerAndItsViewRectangle)
{
    Make(300, 300);
    auto* image = Dib24(100, 50, 0);
    image->SetPixel(0, 0, 0xFFFFFFFF);
    canvas.SetLayer(1, GV_LAYER_DIB24, 10, 20, 100, 50, image);
    ASSERT_TRUE(canvas.RotateLayer(1, 90));
    EXPECT_EQ(canvas.layers[1].x, 10);
    EXPECT_EQ(canvas.layers[1].y, 20);
    EXPECT_EQ(canvas.layers[1].width, 50);
    EXPECT_EQ(canvas.layers[1].height, 100);
    EXPECT_EQ(image->GetPixel(49, 0) & 0xFFFFFF, 0xFFFFFFu);  // top-left went to top-right
    EXPECT_FALSE(image->HasViewRect());

    // The view rectangle has to turn with the pixels, or the layer would show another part of the
    // picture. Here (10,5,40,45) becomes top 5, 50 - 40 = 10, bottom 45 and 50 - 10 = 40.
    image->SetViewRect(10, 5, 40, 45);  // in the 50 x 100 picture
    ASSERT_TRUE(canvas.RotateLayer(1, 270));
    CGvRect r;
    image->GetViewRect(r);
    // 270: (r.top, H - r.right, r.bottom, H - r.left) with H = 50 after the turn.
    EXPECT_EQ(std::vector<int>({ r.left, r.top, r.right, r.bottom }), std::vector<int>({ 5, 10, 45, 40 }));
    EXPECT_EQ(canvas.layers[1].width, 100);

    // Refusals: a text layer has no pixels to turn, 45 is not a quarter turn, 31 is an empty layer
    // and -1 is no layer.
    canvas.SetLayer(2, GV_LAYER_TEXT, 0, 0, 10, 10, new CGvText);
    EXPECT_FALSE(canvas.RotateLayer(2, 90));
    EXPECT_FALSE(canvas.RotateLayer(1, 45));
    EXPECT_FALSE(canvas.RotateLayer(31, 90));
    EXPECT_FALSE(canvas.RotateLayer(-1, 90));
}

// Paints one pixel on the edited image the way a stroke reports it.
void Paint(CGvViewDib* image, int x, int y, std::uint32_t colour)
{
    // Both calls are needed to imitate a stroke: SetPixel changes the picture, and AddDirty
    // reports the one-pixel area that redraw and undo are to deal with.
    image->SetPixel(x, y, colour);
    image->AddDirty(CGvRect(x, y, x + 1, y + 1));
}

// Undo swaps the picture with the saved copy instead of discarding the stroke, which is why a
// second call brings it back. The redraw between stroke and undo matters: it handles the changed
// area for display, yet undo must still know that area.
TEST_F(Canvas, UndoExchangesTheLastStrokeAndASecondUndoRedoesIt)
{
    Make(20, 20);
    canvas.SetLayer(10, GV_LAYER_DIB32, 0, 0, 20, 20, Dib32(20, 20, 0));
    ASSERT_TRUE(canvas.BeginEdit(10));
    CGvViewDib* image = canvas.GetLayerImage(10);
    // As the layer window does it: each stroke is followed by a partial redraw.
    Paint(image, 3, 4, 0xFF123456);
    canvas.Redraw(0);
    EXPECT_TRUE(canvas.UndoEdit());
    canvas.Redraw(0);
    EXPECT_EQ(image->GetPixel(3, 4), 0u);
    EXPECT_EQ(canvas.GetPixel(3, 4) & 0xFFFFFF, 0u);
    EXPECT_TRUE(canvas.UndoEdit());
    canvas.Redraw(0);
    EXPECT_EQ(image->GetPixel(3, 4), 0xFF123456u);
    EXPECT_EQ(canvas.GetPixel(3, 4) & 0xFFFFFF, 0x123456u);
    // Commit makes the present picture the new starting point, so there is nothing to undo right
    // after it, and the next undo takes back the pixel at (5,5) but not the earlier one at (3,4).
    canvas.CommitEdit();
    EXPECT_FALSE(canvas.UndoEdit());
    Paint(image, 5, 5, 0xFF00FF00);
    canvas.Redraw(0);
    EXPECT_TRUE(canvas.UndoEdit());
    EXPECT_EQ(image->GetPixel(3, 4), 0xFF123456u);  // committed: stays
    EXPECT_EQ(image->GetPixel(5, 5), 0u);
    // A refused BeginEdit still ends the edit that was running on layer 10; it does not leave the
    // old one active.
    EXPECT_FALSE(canvas.BeginEdit(-1));
    EXPECT_FALSE(canvas.IsEditing());
}

// Each row changes the edited layer while a stroke is pending. Where the layer still has a
// picture, editing goes on with that picture; where the picture leaves the canvas, editing has to
// end and undo must refuse.
TEST_F(Canvas, EditingSurvivesEveryKindOfEditOfTheEditedLayer)
{
    enum Kind { Replace, ReplaceFit, Exchange, Rotate, Delete, Detach };
    struct Case {
        Kind kind;
        bool stillEditing;
    };
    const Case cases[] = { { Replace, true }, { ReplaceFit, true }, { Exchange, true },
                           { Rotate, true }, { Delete, false }, { Detach, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        CGvLayerCanvas cv;
        ASSERT_TRUE(cv.Create(40, 40, 0u));
        cv.SetLayer(10, GV_LAYER_DIB32, 0, 0, 30, 10, Dib32(30, 10, 0));
        ASSERT_TRUE(cv.BeginEdit(10));
        Paint(cv.GetLayerImage(10), 1, 1, 0xFF0000FF);
        CGvLibBase* handedBack = nullptr;
        // Detaching lets go of the picture without deleting it, so the record is copied first; the
        // copy is then the one way left to reach the image and free it.
        GvLayer detached;
        switch (c.kind) {
        case Replace: cv.ReplaceLayerObject(10, GV_LAYER_DIB32, 0, 0, 0, 0, Dib32(5, 5, 0xFF00FF00)); break;
        case ReplaceFit: cv.ReplaceLayerObjectFit(10, GV_LAYER_DIB32, 0, 0, 0, 0, 5, 5, Dib32(5, 5, 0xFF00FF00)); break;
        case Exchange: handedBack = cv.ExchangeLayerObject(10, GV_LAYER_DIB32, Dib32(5, 5, 0xFF00FF00)); break;
        case Rotate: ASSERT_TRUE(cv.RotateLayer(10, 90)); break;
        case Delete: cv.DeleteLayer(10); break;
        case Detach: detached = cv.layers[10]; cv.DetachLayer(10); break;
        }
        EXPECT_EQ(cv.IsEditing(), c.stillEditing);
        delete handedBack;  // the old image is gone: nothing may still point at it
        delete detached.dib32;
        if (!c.stillEditing) {
            EXPECT_FALSE(cv.UndoEdit());
            continue;
        }
        // The undo copy now belongs to the new (or turned) picture.
        CGvViewDib* image = cv.GetLayerImage(10);
        // The value differs by row, green after a replacement and 0 after the rotation, so it is
        // read rather than written down. (4,4) is the last pixel of the 5 x 5 replacements.
        const std::uint32_t before = image->GetPixel(4, 4);
        Paint(image, 4, 4, 0xFFABCDEF);
        EXPECT_TRUE(cv.UndoEdit());
        EXPECT_EQ(image->GetPixel(4, 4), before);
        cv.CommitEdit();
    }
}

// Exchange swaps the object and passes ownership of the old one to the caller, who deletes it.
// Replace and ReplaceFit take the new object and work within the rectangle the layer already has.
TEST_F(Canvas, ReplacingKeepsTheRectangleAndExchangeHandsTheOldObjectBack)
{
    Make(50, 50);
    auto* first = Dib24(10, 10, 0xFF0000);
    canvas.SetLayer(3, GV_LAYER_DIB24, 5, 6, 10, 10, first);
    canvas.modified = 0;
    auto* second = Dib24(20, 20, 0x00FF00);
    EXPECT_EQ(canvas.ExchangeLayerObject(3, GV_LAYER_DIB24, second), first);
    EXPECT_EQ(canvas.modified, 1);
    EXPECT_EQ(canvas.layers[3].dirty, 1);
    delete first;
    // Another type than the layer's, or an object of the wrong class: nothing taken.
    auto* wrong = Dib32(4, 4, 0);
    // Three refusals: a type other than the layer's, an object whose class doesn't match the type
    // given, and an empty layer. Since nothing is taken, the object still belongs to the test.
    EXPECT_EQ(canvas.ExchangeLayerObject(3, GV_LAYER_DIB32, wrong), nullptr);
    EXPECT_EQ(canvas.ExchangeLayerObject(3, GV_LAYER_DIB24, wrong), nullptr);
    EXPECT_EQ(canvas.ExchangeLayerObject(4, GV_LAYER_DIB24, wrong), nullptr);
    delete wrong;
    // The rectangle 0,0,99,99 is ignored because layer 3 already has one, so x stays 5 and width
    // stays 10.
    canvas.ReplaceLayerObject(3, GV_LAYER_DIB24, 0, 0, 99, 99, Dib24(8, 8, 0x0000FF));
    EXPECT_EQ(canvas.layers[3].x, 5);
    EXPECT_EQ(canvas.layers[3].width, 10);
    canvas.Redraw(1);
    EXPECT_EQ(At(canvas, 6, 7), 0x0000FFu);
    // Fitting a 2:1 picture into the old 10 x 10 rectangle.
    canvas.ReplaceLayerObjectFit(3, GV_LAYER_DIB24, 0, 0, 0, 0, 20, 10, Dib24(20, 10, 0));
    EXPECT_EQ(std::vector<int>({ canvas.layers[3].x, canvas.layers[3].y, canvas.layers[3].width, canvas.layers[3].height }),
              std::vector<int>({ 5, 8, 10, 5 }));
}

TEST_F(Canvas, BadIndexesAndWrongObjectsDoNothingAndLeakNothing)
{
    Make(20, 20);
    // Counted after the canvas exists, so the later comparison sees just the five refused images.
    // SetLayer and ReplaceLayerObject own what they're given even when they refuse it, and must
    // delete it.
    const int before = CGvLibBase::GetInstanceCount();
    canvas.SetLayer(32, GV_LAYER_DIB24, 0, 0, 5, 5, Dib24(5, 5, 0));
    canvas.SetLayer(-1, GV_LAYER_DIB24, 0, 0, 5, 5, Dib24(5, 5, 0));
    canvas.SetLayer(2, GV_LAYER_DIB32, 0, 0, 5, 5, Dib24(5, 5, 0));  // not a 32-bit image
    canvas.SetLayer(3, 55, 0, 0, 5, 5, Dib24(5, 5, 0));              // no such type
    canvas.ReplaceLayerObject(40, GV_LAYER_DIB24, 0, 0, 5, 5, Dib24(5, 5, 0));
    EXPECT_EQ(CGvLibBase::GetInstanceCount(), before);
    EXPECT_TRUE(canvas.layers[2].IsEmpty());
    EXPECT_TRUE(canvas.layers[3].IsEmpty());
    canvas.DeleteLayer(-3);
    canvas.DetachLayer(32);
    canvas.SwapLayers(0, 32);
    canvas.MoveLayer(99, 1, 1, 0);
    canvas.MoveResizeLayer(-2, 1, 1, 1, 1, 0);
    canvas.SetLayerDirty(77, 1);
    EXPECT_EQ(canvas.GetLayerImage(-1), nullptr);
    EXPECT_EQ(canvas.GetLayer(32), nullptr);
    EXPECT_FALSE(canvas.BeginEdit(32));
    canvas.SetLayer(1, GV_LAYER_DIB24, 0, 0, 5, 5, Dib24(5, 5, 0xFFFFFF));
    // Links to a missing parent or an empty mask layer must not stop the layer from moving or
    // being drawn; after the move it covers 2 to 6, so (3,3) is white.
    canvas.SetLayerParent(1, 1000);
    canvas.SetLayerMask(1, 31);  // an empty layer
    canvas.MoveLayer(1, 2, 2, 0);
    canvas.Redraw(1);
    EXPECT_EQ(At(canvas, 3, 3), 0xFFFFFFu);
}

// Layer 1 doubles to cover 20 to 59, hence white at 59 and black at 60. No Redraw is called here,
// so Resize has to recompose the canvas itself. For a text layer the text's own box must follow
// too, from 30 to 60.
TEST_F(Canvas, ResizeScalesEveryLayer)
{
    Make(100, 50);
    canvas.SetLayer(1, GV_LAYER_DIB24, 10, 10, 20, 20, Dib24(20, 20, 0xFFFFFF));
    canvas.SetLayer(14, GV_LAYER_TEXT, 4, 4, 30, 10, new CGvText);
    ASSERT_TRUE(canvas.Resize(200, 100));
    EXPECT_EQ(canvas.GetWidth(), 200);
    EXPECT_EQ(std::vector<int>({ canvas.layers[1].x, canvas.layers[1].y, canvas.layers[1].width, canvas.layers[1].height }),
              std::vector<int>({ 20, 20, 40, 40 }));
    EXPECT_EQ(canvas.layers[14].text->GetStyle().boxWidth, 60);
    EXPECT_EQ(At(canvas, 59, 59), 0xFFFFFFu);
    EXPECT_EQ(At(canvas, 60, 60), 0u);
    EXPECT_FALSE(canvas.Resize(0, 10));
}

// Replaces the printer by an in-memory page of 4800 pixels for 200 mm, which makes 24 pixels per
// millimetre. The choice is global to the process, so TearDown puts the real printer back for
// later tests.
class CanvasPrint : public Canvas {
protected:
    void SetUp() override
    {
        Canvas::SetUp();
        MemoryPrinterSetup setup;  // 24 pixels per millimetre, 50-pixel offsets
        setup.horzRes = 4800;
        setup.horzSizeMM = 200;
        setup.vertRes = 4800;
        setup.vertSizeMM = 200;
        SetMemoryPrinterForTesting(setup);
    }
    void TearDown() override { SetDefaultPrinterForTesting(TestPrinter::Real); }
};

// The bounding box of the pixels of one colour (0xRRGGBB) on a page.
QRect ColourBox(const QImage& page, QRgb colour)
{
    // The box starts inside out, so the first matching pixel sets all four sides. If right is
    // still -1 at the end, nothing matched and an empty rectangle is returned.
    int left = page.width(), top = page.height(), right = -1, bottom = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if ((page.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Millimetres become pixels at 24 each: 40 x 20 mm at (10,10) is 960 x 480 at (240,240), and the
// turned print at (10,60) is 480 x 960 at (240,1440). The job can be taken only after the page and
// document have ended.
TEST_F(CanvasPrint, ThePictureLandsOnTheMillimetreRectangleTurnedByTheAngle)
{
    Make(40, 20);
    canvas.SetLayer(0, GV_LAYER_DIB24, 0, 0, 20, 20, Dib24(20, 20, 0x0000FF));
    canvas.SetLayer(1, GV_LAYER_DIB24, 20, 0, 20, 20, Dib24(20, 20, 0xFF0000));
    canvas.SetLayer(14, GV_LAYER_TEXT, 2, 2, 10, 10, new CGvText);
    CGvPrinter printer;
    ASSERT_EQ(printer.StartDoc("Card", 0), 1);
    ASSERT_GT(printer.StartPage(), 0);
    EXPECT_TRUE(canvas.Print(&printer, 10, 10, 40, 20, 0));
    EXPECT_TRUE(canvas.Print(&printer, 10, 60, 20, 40, 90));
    // An angle that is not a quarter turn is refused, even with a page open.
    EXPECT_FALSE(canvas.Print(&printer, 10, 60, 20, 40, 45));
    printer.EndPage();
    printer.EndDoc();
    EXPECT_EQ(canvas.layers[14].visible, 1);
    auto jobs = TakeMemoryPrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    const QImage page = jobs[0].pages.at(0).convertToFormat(QImage::Format_RGB32);
    // 0 degrees: 10 mm = 240 device pixels from the paper's edge; blue left, red right.
    const QRect top(240, 240, 960, 480);
    EXPECT_EQ(page.pixel(top.left() + 5, top.top() + 5) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(page.pixel(top.right() - 5, top.top() + 5) & 0xFFFFFF, 0xFF0000u);
    // 90 degrees clockwise: the card's left half (blue) is on top.
    const QRect turned(240, 1440, 480, 960);
    EXPECT_EQ(page.pixel(turned.left() + 5, turned.top() + 5) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(page.pixel(turned.left() + 5, turned.bottom() - 5) & 0xFFFFFF, 0xFF0000u);
    // Red fills x 720..1199 from y 240 in the first print and y 1920..2399 in the turned one.
    // Their common box shows that no red lands outside the two rectangles.
    EXPECT_EQ(ColourBox(page, 0xFF0000), QRect(720, 240, 480, 960).united(QRect(240, 1920, 480, 480)));
}

// Neither a printer without a started page nor a null printer may print, and both refusals must
// leave the text layer visible, as a successful print does.
TEST_F(CanvasPrint, WithoutAPageNothingPrintsAndTextsComeBack)
{
    Make(10, 10);
    canvas.SetLayer(14, GV_LAYER_TEXT, 2, 2, 5, 5, new CGvText);
    CGvPrinter printer;
    EXPECT_FALSE(canvas.Print(&printer, 0, 0, 10, 10, 0));
    EXPECT_FALSE(canvas.Print(nullptr, 0, 0, 10, 10, 0));
    EXPECT_EQ(canvas.layers[14].visible, 1);
}

}  // namespace
