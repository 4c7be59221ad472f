// Text rows and the drawing pen: texts created in the default box, styled,
// read back and removed; colour orders; bounded getters; pen settings, and
// the strokes of each drawing tool painted through the card's layer window.
#include "tests/document/DocumentTestSupport.h"

#include "imaging/GvDib32.h"
#include "imaging/GvEffectText.h"
#include "imaging/GvText.h"

namespace {

using namespace doctest;

// Every test in this group starts from a fresh blank card. Rows 12 and 13 of that card take effect
// texts and rows 14 to 18 take plain texts.
class TextRows : public DocumentTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because it creates the host window and hands it to the
        // document before a card is made.
        DocumentTest::SetUp();
        doc.NewBlankCard();
    }
};

TEST_F(TextRows, NewTextsGoIntoTheDefaultBox)
{
    // Both kinds of text share one default box, and its place depends on the card's orientation.
    // The numbered queries follow the rows: HasEffectText1 answers for row 12 and HasPlainText3
    // for row 16, the third plain row.
    ASSERT_TRUE(doc.SetEffectText(12, "Hello", 0, "Arial"));
    EXPECT_EQ(Row(12).type, GV_LAYER_EFFECTTEXT);
    ExpectRect(Row(12), 44, 88, 352, 88);
    EXPECT_TRUE(doc.HasEffectText1());
    ASSERT_TRUE(doc.SetPlainText(16, "World", 0, "Arial"));
    EXPECT_EQ(Row(16).type, GV_LAYER_TEXT);
    ExpectRect(Row(16), 44, 88, 352, 88);
    EXPECT_EQ(Row(16).text->GetStyle().fit, 1);
    EXPECT_TRUE(doc.HasPlainText3());
    EXPECT_EQ(doc.GetLayerWindow()->Tools().GetSelectedLayer(), 16);

    // The blank card is dropped first, then a card window of orientation 0 is made directly. The
    // same calls now give a narrower box placed further down, again the same for both kinds of
    // text.
    doc.Reset();
    doc.CreateCardWindow(0);
    ASSERT_TRUE(doc.SetEffectText(13, "Portrait", 0, "Arial"));
    ExpectRect(Row(13), 26, 194, 208, 52);
    ASSERT_TRUE(doc.SetPlainText(18, "Portrait", 0, "Arial"));
    ExpectRect(Row(18), 26, 194, 208, 52);
}

// Canvas pixels of one colour (0xRRGGBB) inside a layer's rectangle.
int CountColour(CGvLayerCanvas& canvas, const GvLayer& layer, std::uint32_t colour)
{
    // The mask drops the alpha byte, so only red, green and blue are compared. Each match adds 1
    // through the bool result. The right and bottom edges are exclusive, and a layer without width
    // or height counts 0. Whatever else shows inside the rectangle is counted too, so the colour
    // looked for must not occur in the background.
    int count = 0;
    for (int y = layer.y; y < layer.y + layer.height; ++y)
        for (int x = layer.x; x < layer.x + layer.width; ++x)
            count += (canvas.GetPixel(x, y) & 0xFFFFFF) == colour;
    return count;
}

TEST_F(TextRows, TextsShowOnTheCardInTheirColours)
{
    ASSERT_TRUE(doc.SetEffectText(12, "Hello", 0, "Arial"));
    ASSERT_TRUE(doc.SetEffectTextColours(12, 0x0000FF, 0x000000));  // red letters
    ASSERT_TRUE(doc.SetPlainText(14, "Plain", 0, "Arial"));
    ASSERT_TRUE(doc.SetPlainTextColours(14, 0xFF0000, 0));  // blue letters
    // Both texts start in the same default box, so the plain one is moved down to keep it from
    // lying over the other. The boxes still share a few lines (88 to 175 against 170 to 257),
    // which does no harm because the two colours are counted separately.
    Canvas().MoveLayer(14, 44, 170, 0);
    doc.GetLayerWindow()->Redraw(1);
    // The setters take Windows colours with red in the low byte, while canvas pixels hold red in
    // the high one. Letters set as 0x0000FF are therefore looked for as 0xFF0000. A lower bound is
    // used because the exact number of letter pixels depends on the font.
    EXPECT_GT(CountColour(Canvas(), Row(12), 0xFF0000), 100);
    EXPECT_GT(CountColour(Canvas(), Row(14), 0x0000FF), 100);

    doc.RemovePlainText(14);
    doc.GetLayerWindow()->Redraw(1);
    // The row has been removed and can no longer supply the rectangle, so the place where the text
    // stood is spelled out by hand.
    GvLayer where;
    where.x = 44, where.y = 170, where.width = 352, where.height = 88;
    EXPECT_EQ(CountColour(Canvas(), where, 0x0000FF), 0);
}

TEST_F(TextRows, RowsOutsideTheirRangeAreRefused)
{
    // The refused rows lie just outside each range: 14 follows the effect rows, while 13 and 19
    // enclose the plain ones. Row 14 would be valid for a plain text, so the check that it stays
    // empty shows that the wrong kind of text was not put there.
    EXPECT_FALSE(doc.SetEffectText(14, "x", 0, "Arial"));
    EXPECT_FALSE(doc.SetPlainText(13, "x", 0, "Arial"));
    EXPECT_FALSE(doc.SetPlainText(19, "x", 0, "Arial"));
    EXPECT_TRUE(Row(14).IsEmpty());
    // This document never got a host or a card, so the setters must return false without relying
    // on a canvas.
    TestDocument noCard;
    EXPECT_FALSE(noCard.SetEffectText(12, "x", 0, "Arial"));
    EXPECT_FALSE(noCard.SetPlainTextBold(14, 1));
}

TEST_F(TextRows, SecondSetKeepsTheStyleAndEmptyTextDeletes)
{
    ASSERT_TRUE(doc.SetEffectText(12, "First", 0, "Arial"));
    ASSERT_TRUE(doc.SetEffectTextColours(12, 0x0000FF, 0x00FF00));
    ASSERT_TRUE(doc.SetEffectTextEdge(12, 2));
    ASSERT_TRUE(doc.SetEffectTextShape(12, 7));
    ASSERT_TRUE(doc.SetEffectTextBold(12, 1));
    // The row is already occupied, so only the string is taken from this call. The charset 128 and
    // the face "Other" are ignored, which is why the getters below still report 0 and "Arial".
    ASSERT_TRUE(doc.SetEffectText(12, "Second", 128, "Other"));
    char text[1024];
    ASSERT_TRUE(doc.GetEffectTextString(12, text));
    EXPECT_STREQ(text, "Second");
    int charset = -1;
    char face[32];
    ASSERT_TRUE(doc.GetEffectTextFont(12, &charset, face));
    EXPECT_EQ(charset, 0);
    EXPECT_STREQ(face, "Arial");
    COLORREF a = 0, b = 0;
    ASSERT_TRUE(doc.GetEffectTextColours(12, &a, &b));
    EXPECT_EQ(a, 0x0000FFu);  // stored exactly as given
    EXPECT_EQ(b, 0x00FF00u);
    int edge = 0, shape = 0;
    BYTE bold = 0;
    EXPECT_TRUE(doc.GetEffectTextEdge(12, &edge));
    EXPECT_TRUE(doc.GetEffectTextShape(12, &shape));
    EXPECT_TRUE(doc.GetEffectTextBold(12, &bold));
    EXPECT_EQ(edge, 2);
    EXPECT_EQ(shape, 7);
    EXPECT_EQ(bold, 1);

    // An empty string and a null pointer both delete the text, and the call still reports success.
    ASSERT_TRUE(doc.SetEffectText(12, "", 0, "Arial"));
    EXPECT_TRUE(Row(12).IsEmpty());
    ASSERT_TRUE(doc.SetPlainText(14, "x", 0, "Arial"));
    ASSERT_TRUE(doc.SetPlainText(14, nullptr, 0, "Arial"));
    EXPECT_TRUE(Row(14).IsEmpty());
}

TEST_F(TextRows, EffectValuesOutsideTheirRangesAreRefused)
{
    ASSERT_TRUE(doc.SetEffectText(13, "x", 0, "Arial"));
    EXPECT_FALSE(doc.SetEffectTextEdge(13, 4));
    EXPECT_FALSE(doc.SetEffectTextEdge(13, -1));
    EXPECT_FALSE(doc.SetEffectTextShape(13, 9));
    // Starting from -1 proves that the getter wrote the value. The 0 it reads is the edge the text
    // was created with, so the refused calls did not store a clamped number either.
    int edge = -1;
    ASSERT_TRUE(doc.GetEffectTextEdge(13, &edge));
    EXPECT_EQ(edge, 0);
}

TEST_F(TextRows, PlainColoursCrossInWindowsOrder)
{
    ASSERT_TRUE(doc.SetPlainText(15, "Red", 0, "Arial"));
    // Plain texts keep their colours in pixel order, so the setter swaps the outer bytes:
    // 0x00123456 has red 0x56, green 0x34 and blue 0x12 and is stored as 0x00563412. The getter
    // swaps them back, so callers see the value they passed in.
    ASSERT_TRUE(doc.SetPlainTextColours(15, 0x000000FF, 0x00123456));
    EXPECT_EQ(Row(15).text->GetTextColour(), 0x00FF0000u);
    EXPECT_EQ(Row(15).text->GetShadowColour(), 0x00563412u);
    COLORREF text = 0, shadow = 0;
    ASSERT_TRUE(doc.GetPlainTextColours(15, &text, &shadow));
    EXPECT_EQ(text, 0x000000FFu);
    EXPECT_EQ(shadow, 0x00123456u);

    ASSERT_TRUE(doc.SetPlainTextShadow(15, 1));
    ASSERT_TRUE(doc.SetPlainTextItalic(15, 1));
    // Unlike a second SetPlainText, this setter does replace the face of an existing text.
    ASSERT_TRUE(doc.SetPlainTextFont(15, 0, "Courier"));
    ASSERT_TRUE(doc.SetPlainTextString(15, "Changed"));
    BYTE shadowOn = 0, italic = 0;
    EXPECT_TRUE(doc.GetPlainTextShadow(15, &shadowOn));
    EXPECT_TRUE(doc.GetPlainTextItalic(15, &italic));
    EXPECT_EQ(shadowOn, 1);
    EXPECT_EQ(italic, 1);
    char face[32];
    int charset = 0;
    EXPECT_TRUE(doc.GetPlainTextFont(15, &charset, face));
    EXPECT_STREQ(face, "Courier");
    char buffer[64];
    EXPECT_TRUE(doc.GetPlainTextString(15, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Changed");
    doc.RemovePlainText(15);
    EXPECT_FALSE(doc.HasPlainText2());
}

TEST_F(TextRows, SettersOnAnEmptyRowChangeNothingAndGettersClear)
{
    EXPECT_FALSE(doc.SetEffectTextString(13, "x"));
    EXPECT_FALSE(doc.SetEffectTextColours(13, 1, 2));
    EXPECT_FALSE(doc.SetPlainTextShadow(17, 1));
    EXPECT_TRUE(Row(13).IsEmpty());
    // All outputs start with values other than the cleared ones, so the checks below can tell a
    // getter that clears them from one that returns early and leaves them alone.
    char text[16] = "junk";
    int charset = 7;
    char face[32] = "junk";
    COLORREF a = 5, b = 6;
    BYTE flag = 9;
    int edge = 9;
    EXPECT_FALSE(doc.GetEffectTextString(13, text));
    EXPECT_FALSE(doc.GetEffectTextFont(13, &charset, face));
    EXPECT_FALSE(doc.GetEffectTextColours(13, &a, &b));
    EXPECT_FALSE(doc.GetEffectTextItalic(13, &flag));
    EXPECT_FALSE(doc.GetEffectTextShape(13, &edge));
    EXPECT_STREQ(text, "");
    EXPECT_EQ(charset, 0);
    EXPECT_STREQ(face, "");
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(edge, 0);
    EXPECT_FALSE(doc.GetPlainTextBold(17, &flag));
}

TEST_F(TextRows, GettersFillOnlyTheBufferGivenAndKeepCharactersWhole)
{
    std::string longText(1023, 'a');
    ASSERT_TRUE(doc.SetPlainText(14, longText.c_str(), 0, "Arial"));
    char small[256];
    // The buffer is filled without a terminator, so a length of 255 proves that the getter itself
    // wrote the closing zero into the last of the 256 bytes.
    std::memset(small, 'X', sizeof small);
    ASSERT_TRUE(doc.GetPlainTextString(14, small, sizeof small));
    EXPECT_EQ(std::strlen(small), 255u);

    // Double-byte text (code page 932): a cut never splits a character.
    const std::string kana = "\x82\xa0\x82\xa2\x82\xa4";
    ASSERT_TRUE(doc.SetEffectText(12, kana.c_str(), 128, "Gothic"));
    // There is room for five bytes and the terminator. Each of the three characters takes two
    // bytes, so a plain cut at five would keep the lead byte of the third without its second half.
    // The getter stops at four bytes, after two whole characters.
    char five[6];
    ASSERT_TRUE(doc.GetEffectTextString(12, five, sizeof five));
    EXPECT_EQ(std::string(five), kana.substr(0, 4));
    char whole[16];
    ASSERT_TRUE(doc.GetEffectTextString(12, whole, sizeof whole));
    EXPECT_EQ(std::string(whole), kana);
}

// ---- drawing ----

class Drawing : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        doc.NewBlankCard();
        // Drawing mode has to be on before the pen is set up, since the pen setters are ignored
        // while no drawing is active.
        doc.SetDrawingMode(1);
        doc.SetPenTool(0);
        doc.SetPenShape(0);
        doc.SetPenWidth(4);
        doc.SetPenColour(0x0000FF);  // red
        doc.SetPenAlpha(255);
    }

    // The drawing lives in row 10 as a 32-bit picture. The row must exist, because the pointer is
    // used unchecked.
    CGvDib32& Drawing10() { return *Row(10).dib32; }
    // SendMessage returns only after the window has handled the message, so a test can look at the
    // pixels straight afterwards.
    void Mouse(UINT message, WPARAM keys, int x, int y)
    {
        doc.GetLayerWindow()->SendMessage(message, keys, MAKELPARAM(x, y));
    }
    // Plays a whole drag: press, a move to the midpoint, a move to the end, release. The release
    // carries no button flag, as on Windows, where the button is already up by then.
    void Stroke(int x0, int y0, int x1, int y1)
    {
        Mouse(WM_LBUTTONDOWN, MK_LBUTTON, x0, y0);
        Mouse(WM_MOUSEMOVE, MK_LBUTTON, (x0 + x1) / 2, (y0 + y1) / 2);
        Mouse(WM_MOUSEMOVE, MK_LBUTTON, x1, y1);
        Mouse(WM_LBUTTONUP, 0, x1, y1);
    }
    // Unpainted pixels are fully transparent, so any alpha other than 0 counts as paint.
    bool Painted(int x, int y) { return (Drawing10().GetPixel(x, y) >> 24) != 0; }
};

TEST_F(Drawing, PenColourCarriesThePenAlpha)
{
    EXPECT_EQ(doc.GetPenPixelColour(), 0xFFFF0000u);
    doc.SetPenAlpha(128);
    doc.SetPenColour(0x00FF00);
    EXPECT_EQ(doc.GetPenPixelColour(), 0x8000FF00u);
    EXPECT_EQ(doc.GetPenColour(), 0x00FF00u);
    // The eraser paints with colour 0 at full strength, which replaces pixels by transparent ones
    // whatever the pen's alpha is. The pen's own colour and alpha are kept and return with tool 0.
    doc.SetPenTool(2);
    EXPECT_EQ(Drawing10().GetBrush().GetColour(), 0u);
    EXPECT_EQ(Drawing10().GetBrush().GetAlpha(), 255);
    doc.SetPenTool(0);
    EXPECT_EQ(Drawing10().GetBrush().GetColour(), 0x8000FF00u);
    EXPECT_EQ(Drawing10().GetBrush().GetAlpha(), 128);
}

TEST_F(Drawing, ToolsFollowShapeAndPenTool)
{
    // The last case shows that an unknown shape number falls back to freehand.
    const struct {
        int shape;
        int tool;
    } cases[] = { { 0, GV_TOOL_PSETLINE }, { 1, GV_TOOL_LINE }, { 2, GV_TOOL_BOXFILL }, { 3, GV_TOOL_CIRCLEFILL },
                  { 7, GV_TOOL_PSETLINE } };
    for (const auto& c : cases) {
        doc.SetPenShape(c.shape);
        EXPECT_EQ(doc.GetLayerWindow()->Tools().GetTool(), c.tool) << c.shape;
        EXPECT_EQ(doc.GetLayerWindow()->Tools().GetSelectedLayer(), 10);
        EXPECT_FALSE(doc.GetLayerWindow()->Tools().IsFrameShown());
    }
    doc.SetPenTool(1);
    EXPECT_EQ(doc.GetLayerWindow()->Tools().GetTool(), GV_TOOL_PAINT);
    doc.SetFillTolerance(40);
    EXPECT_EQ(doc.GetLayerWindow()->GetTolerance(), 40);
    // Leaving drawing mode also restores the selection tool, drops the selected layer and ends
    // editing on the canvas.
    doc.SetDrawingMode(0);
    EXPECT_EQ(doc.GetLayerWindow()->Tools().GetTool(), GV_TOOL_SELECT);
    EXPECT_EQ(doc.GetLayerWindow()->Tools().GetSelectedLayer(), -1);
    EXPECT_FALSE(Canvas().IsEditing());
}

TEST_F(Drawing, EachStrokeKindLeavesItsPixels)
{
    Stroke(20, 20, 80, 20);  // freehand
    EXPECT_EQ(Drawing10().GetPixel(50, 20), 0xFFFF0000u);
    EXPECT_FALSE(Painted(50, 30));

    doc.SetPenShape(1);  // line
    // The line's midpoint is (70, 80); the second point lies 20 pixels above it.
    Stroke(20, 60, 120, 100);
    EXPECT_TRUE(Painted(70, 80));
    EXPECT_FALSE(Painted(70, 60));

    doc.SetPenShape(2);  // filled box
    Stroke(200, 100, 250, 150);
    EXPECT_TRUE(Painted(225, 125));
    EXPECT_TRUE(Painted(201, 149));
    EXPECT_FALSE(Painted(260, 125));

    doc.SetPenShape(3);  // filled ellipse around the press point
    // The drag distance gives the half axes, here 20 across and 10 down. A point 15 to the right
    // of the centre is therefore inside, and one 15 below it is outside.
    Stroke(350, 200, 330, 190);
    EXPECT_TRUE(Painted(350, 200));
    EXPECT_TRUE(Painted(365, 200));
    EXPECT_FALSE(Painted(350, 215));

    doc.SetPenShape(0);
    doc.SetPenTool(2);  // erase across the box
    doc.SetPenWidth(16);
    // A width of 16 around y = 125 clears only a band through the box, so y = 105 keeps its paint.
    Stroke(190, 125, 260, 125);
    EXPECT_EQ(Drawing10().GetPixel(225, 125) >> 24, 0u);
    EXPECT_TRUE(Painted(225, 105));

    doc.SetPenTool(0);
    doc.SetPenTool(1);  // fill the transparent rest
    doc.SetPenColour(0xFF0000);
    // The fill starts at the top right and has to flow around the strokes to reach (5, 250).
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 400, 30);
    Mouse(WM_LBUTTONUP, 0, 400, 30);
    EXPECT_EQ(Drawing10().GetPixel(5, 250), 0xFF0000FFu);
    EXPECT_EQ(Drawing10().GetPixel(50, 20), 0xFFFF0000u);  // the red stroke stays
}

TEST_F(Drawing, ClearingIsUndoable)
{
    Stroke(20, 20, 80, 20);
    ASSERT_TRUE(Painted(50, 20));
    doc.ClearDrawing();
    EXPECT_FALSE(Painted(50, 20));
    // Undo exchanges the current and the previous state, so a second call brings the clearing
    // back.
    doc.UndoDrawing();
    EXPECT_TRUE(Painted(50, 20));
    doc.UndoDrawing();  // and redoable
    EXPECT_FALSE(Painted(50, 20));
}

TEST_F(Drawing, NothingHappensWithoutADrawingRow)
{
    // Drawing is switched off before its row is deleted. Switching it on again then finds no row
    // and stays off, and the pen keeps the tool 0 and width 4 from the set-up.
    doc.SetDrawingMode(0);
    Canvas().DeleteLayer(10);
    doc.SetDrawingMode(1);
    EXPECT_EQ(doc.IsDrawingOn(), 0);
    doc.SetPenTool(1);
    EXPECT_EQ(doc.GetPenTool(), 0);
    doc.SetPenWidth(9);
    EXPECT_EQ(doc.GetPenWidth(), 4);
    doc.SetFillTolerance(77);
    EXPECT_NE(doc.GetLayerWindow()->GetTolerance(), 77);
    doc.ClearDrawing();
    doc.UndoDrawing();
    EXPECT_TRUE(Row(10).IsEmpty());
}

}  // namespace
