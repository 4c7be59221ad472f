// The drawing page: drawing mode for exactly its lifetime, the pen it hands to
// the document, tools that gate the colour controls and the shape buttons,
// clear with both answers, the opacity slider's ends.
#include "screens/step2/Step2DrawPage.h"
#include "screens/step2/Step2DrawLayout.h"
#include "tests/screens/Step2PagesTestSupport.h"

namespace {

using namespace step2_pages_test;
using namespace step2_draw_layout;

// Fixture for the drawing page on its own, without the container. Presses go through the page's
// buttons, and the results are read from the document's pen, which is what the page has to keep in
// step with its controls.
class DrawingPage : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        page = std::make_unique<CDrawingPage>();
        ASSERT_TRUE(page->Create(container.get(), doc.get()));
        ProcessPending();
    }
    void TearDown() override
    {
        // The hook lives outside the fixture and may hold references to a test's locals, so it is
        // emptied here. The page is then destroyed while the document it draws on still exists.
        SetColorDialogHookForTesting({});
        page.reset();
        PageFixture::TearDown();
    }
    void Swatch(int i) { Press(page->FindButton(kFirstSwatchId + i)); }
    // The thumb is pressed at 5,5 and moved once to x, in its own client coordinates. The drag
    // therefore covers x - 5 pixels: -60 asks for 65 pixels to the left.
    void DragOpacityTo(int x)
    {
        CPictureSliderThumb& thumb = *page->GetSlider().GetThumb();
        thumb.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        thumb.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 5));
        thumb.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, 5));
        ProcessPending();
    }

    std::unique_ptr<CDrawingPage> page;
};

TEST_F(DrawingPage, StartsWithARedPenInDrawingModeAndEndsItWhenDeleted)
{
    EXPECT_EQ(doc->IsDrawingOn(), 1);
    EXPECT_EQ(doc->GetPenTool(), CARD_PEN_DRAW);
    EXPECT_EQ(doc->GetPenShape(), CARD_SHAPE_FREEHAND);
    EXPECT_EQ(doc->GetPenWidth(), 1);
    EXPECT_EQ(doc->GetPenAlpha(), 255);
    // Pen colours are COLORREF values with red in the lowest byte, so 0x0000FF is pure red.
    EXPECT_EQ(doc->GetPenColour(), 0x0000FFu);
    EXPECT_EQ(page->GetSlider().GetThumb()->GetValue(), 255);
    EXPECT_TRUE(page->FindButton(kPenId)->IsOn());
    EXPECT_TRUE(page->FindButton(kFirstShapeId)->IsOn());
    EXPECT_TRUE(page->FindButton(kFirstWidthId)->IsOn());
    EXPECT_EQ(Titles(), std::vector<std::string> { "step2_4t" });
    // The colour box shows the pen colour.
    const QImage shot = screen_test::Shot(*page);
    EXPECT_EQ(shot.pixel(kColourBox.left + 5, kColourBox.top + 5), screen_test::Colour(0x0000FF));

    // Only the page is destroyed; the document lives on, so it can still be asked whether drawing
    // mode ended.
    page.reset();
    EXPECT_EQ(doc->IsDrawingOn(), 0);
}

TEST_F(DrawingPage, ShapesWidthsAndSwatchesReachThePen)
{
    Press(page->FindButton(kFirstShapeId + 2));
    Press(page->FindButton(kFirstWidthId + 3));
    // Swatch 9 gives 0x008080, equal red and green at half strength with no blue: a dark yellow.
    // The colour box has to be repainted with it as well.
    Swatch(9);
    EXPECT_EQ(doc->GetPenShape(), CARD_SHAPE_BOX);
    EXPECT_EQ(doc->GetPenWidth(), 16);
    EXPECT_EQ(doc->GetPenColour(), 0x008080u);
    EXPECT_FALSE(page->FindButton(kFirstShapeId)->IsOn());
    EXPECT_FALSE(page->FindButton(kFirstWidthId)->IsOn());
    EXPECT_EQ(screen_test::Shot(*page).pixel(kColourBox.left + 5, kColourBox.top + 5), screen_test::Colour(0x008080));
}

// The colour chosen before the eraser, 0x00FF00 from swatch 2, is the one to watch: it must
// survive both attempts to change it and return with the pen.
TEST_F(DrawingPage, TheEraserIgnoresColoursAndThePenGetsItsColourBack)
{
    Swatch(2);
    Press(page->FindButton(kEraserId));
    EXPECT_EQ(doc->GetPenTool(), CARD_PEN_ERASE);
    EXPECT_FALSE(page->FindButton(kPenId)->IsOn());
    int dialogs = 0;
    // Stands in for the colour dialog and counts its openings. It answers IDOK with a colour no
    // swatch press here produces, so 0x123456 in the pen can only have come through the dialog.
    SetColorDialogHookForTesting([&](COLORREF, int*, COLORREF& chosen) {
        ++dialogs;
        chosen = 0x123456;
        return IDOK;
    });
    // Both ways of choosing a colour are tried under the eraser. The count stays at 0 and the page
    // still holds green.
    Swatch(5);
    DoubleClick(*page->FindButton(kColourBoxId));
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(page->GetPenColour(), 0x00FF00u);

    Press(page->FindButton(kPenId));
    EXPECT_EQ(doc->GetPenTool(), CARD_PEN_DRAW);
    EXPECT_EQ(doc->GetPenColour(), 0x00FF00u);
    DoubleClick(*page->FindButton(kColourBoxId));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(doc->GetPenColour(), 0x123456u);
}

TEST_F(DrawingPage, FillDrawsShapesAndWidthsDisabledUntilAnotherToolIsChosen)
{
    Press(page->FindButton(kFillId));
    EXPECT_EQ(doc->GetPenTool(), CARD_PEN_FILL);
    // One loop covers the shape buttons and the four width buttons. It relies on their ids running
    // on without a gap, since each id's button is used without a null check.
    for (int id = kFirstShapeId; id < kFirstWidthId + 4; ++id)
        EXPECT_FALSE(page->FindButton(id)->IsDrawnEnabled()) << id;
    Press(page->FindButton(kFirstShapeId + 1));  // deaf while disabled
    EXPECT_EQ(doc->GetPenShape(), CARD_SHAPE_FREEHAND);

    Press(page->FindButton(kEraserId));
    for (int id = kFirstShapeId; id < kFirstWidthId + 4; ++id)
        EXPECT_TRUE(page->FindButton(id)->IsDrawnEnabled()) << id;
}

TEST_F(DrawingPage, ClearAskedFirstAndThenResetsToolsButKeepsColourAndOpacity)
{
    CGvDib32* drawing = Row(CARD_ROW_DRAWING).dib32;
    ASSERT_NE(drawing, nullptr);
    // The top byte is alpha, so this is one opaque green pixel. It shows later whether the drawing
    // was wiped.
    drawing->SetPixel(10, 10, 0xFF00FF00u);
    Swatch(4);
    // The exact opacity reached depends on the slider's travel, so it is read back and compared
    // after the clear instead of being written as a number.
    DragOpacityTo(-60);  // part of the way left
    const int opacity = page->GetPenOpacity();
    ASSERT_LT(opacity, 255);
    Press(page->FindButton(kEraserId));
    Press(page->FindButton(kFirstWidthId + 2));

    {
        // Answer 1 to question 21 declines. The pixel and the eraser, tool 1, must be as before,
        // and the step count proves that the question was really asked.
        ModalScript script({ AnswerQuestion(21, 1) });
        Press(page->FindButton(kClearId));
        EXPECT_EQ(script.StepsRun(), 1u);
    }
    EXPECT_EQ(drawing->GetPixel(10, 10), 0xFF00FF00u);
    EXPECT_EQ(page->GetTool(), 1);

    {
        // Answer 0 goes ahead with the clear.
        ModalScript script({ AnswerQuestion(21, 0) });
        Press(page->FindButton(kClearId));
    }
    // The row is looked up again, so the check also holds if clearing gives it a new bitmap.
    // Shifting by 24 leaves the alpha byte, and 0 means fully transparent.
    EXPECT_EQ(Row(CARD_ROW_DRAWING).dib32->GetPixel(10, 10) >> 24, 0u);
    EXPECT_EQ(page->GetTool(), 0);
    EXPECT_EQ(page->GetWidthChoice(), 0);
    EXPECT_TRUE(page->FindButton(kPenId)->IsOn());
    EXPECT_FALSE(page->FindButton(kEraserId)->IsOn());
    EXPECT_TRUE(page->FindButton(kFirstWidthId)->IsOn());
    EXPECT_EQ(doc->GetPenTool(), CARD_PEN_DRAW);
    EXPECT_EQ(doc->GetPenWidth(), 1);
    // Swatch 4's blue, 0xFF0000 as a COLORREF, and the dragged opacity outlast the clear, while
    // tool and width return to their first choices.
    EXPECT_EQ(doc->GetPenColour(), 0xFF0000u);
    EXPECT_EQ(doc->GetPenAlpha(), opacity);
    EXPECT_EQ(doc->IsDrawingOn(), 1);
}

TEST_F(DrawingPage, OpacitySliderEnds)
{
    // Both drags are meant to overshoot the track, so the value has to stop at 0 and at 255
    // instead of running past them.
    DragOpacityTo(-500);
    EXPECT_EQ(page->GetPenOpacity(), 0);
    EXPECT_EQ(doc->GetPenAlpha(), 0);
    DragOpacityTo(500);
    EXPECT_EQ(page->GetPenOpacity(), 255);
    EXPECT_EQ(doc->GetPenAlpha(), 255);
    screen_test::SaveShot(*page, "step2_drawing_page");
}

}  // namespace
