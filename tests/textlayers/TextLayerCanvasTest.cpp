// Both text layers on a layer canvas: where their pixels land, the plain
// text's shadow offset, a partial redraw after a move; a plain text printed on
// the in-memory printer page as printer text turned by each quarter turn.
#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "imaging/GvEffectText.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/GvText.h"
#include "imaging/printer/GvPrinter.h"
#include "platform/gdi/DC.h"
#include "platform/window/App.h"
#include "tests/imaging/ImagingTestSupport.h"

namespace {

// Function-local statics create the application once and hand the same one to later callers. argc
// and argv are static as well because QApplication keeps referring to them for as long as it
// lives.
QApplication* EnsureApp()
{
    static int argc = 1;
    static char name[] = "textlayer_tests";
    static char* argv[] = { name, nullptr };
    static QApplication* app = CreateQtApplication(argc, argv);
    return app;
}

// Saves a picture for a person to look at when TESSERA_TEXTLAYER_SAMPLES names a folder.
void Sample(const QImage& image, const char* name)
{
    // Without the variable nothing is written. The result of save is not looked at, so a sample
    // that cannot be stored does not fail a test.
    if (const char* folder = std::getenv("TESSERA_TEXTLAYER_SAMPLES"))
        image.save(QString::fromUtf8(folder) + "/" + name + ".png");
}

struct Box {
    int left { INT_MAX }, top { INT_MAX }, right { -1 }, bottom { -1 };
    int count { 0 };
    // Takes the right and bottom limits as exclusive, unlike the stored edges. The count is needed
    // because an empty box, with left at INT_MAX and right at -1, would otherwise lie inside any
    // area.
    bool Inside(int l, int t, int r, int b) const { return count > 0 && left >= l && top >= t && right < r && bottom < b; }
    // The edges are inclusive, hence the 1: columns 10 to 14 are 5 wide.
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

// The caller supplies the test for a pixel, so the same scan serves the canvas and a printed page.
Box Find(int width, int height, const std::function<bool(int, int)>& match)
{
    Box box;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (match(x, y)) {
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
    return box;
}

// Drops the top byte before comparing, so whatever the canvas holds there does not matter.
Box CanvasColour(CGvLayerCanvas& canvas, std::uint32_t rgb)
{
    return Find(canvas.GetWidth(), canvas.GetHeight(),
                [&](int x, int y) { return (canvas.GetPixel(x, y) & 0xFFFFFF) == rgb; });
}

// The card's paper: composition starts from black.
CGvDib24* White(int w, int h)
{
    // The pointer goes straight to SetLayer, and the tests do not delete it afterwards.
    auto* paper = new CGvDib24;
    paper->Create(w, h, 0xFFFFFF);
    return paper;
}

// Returns a fitted text that is already rendered, ready to become a layer. The text is copied
// without a length check, so it must be shorter than the style's field.
CGvText* PlainText(const char* text, int w, int h, std::uint32_t colour, std::uint32_t shadowColour)
{
    CGvTextStyle style;
    std::strcpy(style.text, text);
    std::strcpy(style.face, "Liberation Serif");
    style.fit = 1;
    // Callers give the layer the same width and height in SetLayer, so the rendered image matches
    // the layer's box.
    style.boxWidth = w;
    style.boxHeight = h;
    style.textColour = colour;
    style.shadowColour = shadowColour;
    // Passing one colour twice switches the shadow off: the resize test does this with 0xFF0000 so
    // that the red it measures is text alone.
    style.shadow = shadowColour != colour;
    auto* layer = new CGvText;
    layer->SetStyle(style);
    layer->Render();
    return layer;
}

class TextLayers : public ::testing::Test {
protected:
    // Qt needs an application object before fonts can be used, so it is made before the test body
    // runs.
    void SetUp() override { EnsureApp(); }
};

TEST_F(TextLayers, BothLayersComposeInsideTheirBoxesWithTheShadowBehindTheText)
{
    CGvLayerCanvas canvas;
    ASSERT_TRUE(canvas.Create(240, 160, 0xFFFFFF));
    canvas.SetLayer(0, GV_LAYER_DIB24, 0, 0, 240, 160, White(240, 160));
    // The pointer is kept because the checks below ask this same object for its shadow offset
    // after the canvas has drawn it.
    CGvText* plain = PlainText("Plain Ag", 160, 50, 0xFF0000, 0x0000FF);
    canvas.SetLayer(16, GV_LAYER_TEXT, 30, 10, 160, 50, plain);

    CGvEffectTextStyle style;
    std::strcpy(style.text, "Effect");
    std::strcpy(style.face, "Liberation Sans");
    style.boxWidth = 180;
    style.boxHeight = 60;
    style.edgeEffect = 1;          // outline
    // COLORREF keeps red in the low byte, while the canvas is searched with red in the high one.
    // Black and pure green read the same in both orders, so the values can be reused unchanged
    // below.
    style.textColour = 0x000000;   // COLORREF
    style.effectColour = 0x00FF00;
    auto* effect = new CGvEffectText;
    effect->SetStyle(style);
    effect->Relayout();
    canvas.SetLayer(12, GV_LAYER_EFFECTTEXT, 20, 80, 180, 60, effect);
    canvas.Redraw(1);
    Sample(PackedDibToQImage(canvas.GetHeader(), canvas.GetBits()), "canvas");

    const Box red = CanvasColour(canvas, 0xFF0000), blue = CanvasColour(canvas, 0x0000FF);
    // The limits are the layer's position plus its size: 30 + 160 = 190 and 10 + 50 = 60.
    EXPECT_TRUE(red.Inside(30, 10, 190, 60)) << red.left << "," << red.top << " " << red.right << "," << red.bottom;
    ASSERT_GT(red.count, 100);
    // With an offset of 0 the edge comparisons below would hold even if the shadow were not moved
    // at all.
    ASSERT_GT(plain->GetShadowOffset(), 0);
    EXPECT_TRUE(blue.Inside(30, 10, 190, 60));
    EXPECT_EQ(blue.right, red.right + plain->GetShadowOffset());
    EXPECT_EQ(blue.bottom, red.bottom + plain->GetShadowOffset());

    const Box black = CanvasColour(canvas, 0x000000), green = CanvasColour(canvas, 0x00FF00);
    EXPECT_TRUE(black.Inside(20, 80, 200, 140));
    EXPECT_TRUE(green.Inside(20, 80, 200, 140));
    EXPECT_GT(black.count, 200);
    EXPECT_GT(green.count, 100);
    // With offsets (5, 5) the outline is a copy right of and below the letters.
    EXPECT_GT(green.left, black.left);
    EXPECT_GT(green.right, black.right);
    EXPECT_GT(green.bottom, black.bottom);
    // Nothing else changed.
    const Box touched = Find(canvas.GetWidth(), canvas.GetHeight(), [&](int x, int y) {
        // The same two half-open rectangles as given to SetLayer; a pixel outside both must still
        // be the white of layer 0.
        const bool inLayer = (x >= 30 && x < 190 && y >= 10 && y < 60) || (x >= 20 && x < 200 && y >= 80 && y < 140);
        return !inLayer && (canvas.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    });
    EXPECT_EQ(touched.count, 0);

    // A partial redraw after a move recomposes both places.
    canvas.MoveLayer(16, 40, 12, 0);
    canvas.Redraw(0);
    // The layer went from (30, 10) to (40, 12), so the text must move by 10 and 2. Red left at the
    // old place would pull the left edge back or raise the count, and red lost at the new place
    // would lower it.
    const Box moved = CanvasColour(canvas, 0xFF0000);
    EXPECT_EQ(moved.left, red.left + 10);
    EXPECT_EQ(moved.top, red.top + 2);
    EXPECT_EQ(moved.count, red.count);
}

TEST_F(TextLayers, ResizingAPlainTextLayerFitsTheTextToTheNewBox)
{
    CGvLayerCanvas canvas;
    ASSERT_TRUE(canvas.Create(200, 100, 0xFFFFFF));
    canvas.SetLayer(0, GV_LAYER_DIB24, 0, 0, 200, 100, White(200, 100));
    canvas.SetLayer(14, GV_LAYER_TEXT, 10, 10, 80, 20, PlainText("Grow", 80, 20, 0xFF0000, 0xFF0000));
    canvas.Redraw(1);
    const Box small = CanvasColour(canvas, 0xFF0000);
    // The box doubles in width and quadruples in height, so a refitted text can grow on both axes.
    // Merely moving the old image would leave its size unchanged.
    canvas.MoveResizeLayer(14, 10, 10, 160, 80, 0);
    canvas.Redraw(0);
    const Box large = CanvasColour(canvas, 0xFF0000);
    EXPECT_TRUE(large.Inside(10, 10, 170, 90));
    EXPECT_GT(large.Height(), small.Height() * 2);
    // Multiplies before dividing to stay in whole numbers: a small text 40 wide asks for more than
    // 60.
    EXPECT_GT(large.Width(), small.Width() * 3 / 2);
}

class PrintedText : public TextLayers {
protected:
    void SetUp() override
    {
        // The application has to exist before the printer is replaced and anything is drawn.
        TextLayers::SetUp();
        MemoryPrinterSetup setup;  // 24 pixels per millimetre, printable corner at (50, 50)
        SetMemoryPrinterForTesting(setup);
    }
    // Puts the real printer back even after a failed assertion, so the in-memory one does not stay
    // in place for later tests.
    void TearDown() override { SetDefaultPrinterForTesting(TestPrinter::Real); }

    static QImage TakePage()
    {
        // The loops below print one job per pass and expect exactly one here each time, so taking
        // the jobs must also empty the list.
        auto jobs = TakeMemoryPrintJobs();
        // A wrong number of jobs or a job without pages is reported as a null image, which callers
        // check before they read pixels.
        if (jobs.size() != 1 || jobs[0].pages.empty())
            return QImage();
        // One fixed format lets pages be compared and searched without regard to how the printer
        // stored them.
        return jobs[0].pages[0].convertToFormat(QImage::Format_RGB32);
    }
    static Box Ink(const QImage& page, QRgb rgb)
    {
        return Find(page.width(), page.height(), [&](int x, int y) { return (page.pixel(x, y) & 0xFFFFFF) == rgb; });
    }
};

TEST_F(PrintedText, DrawOnDCTurnsTheLayoutAboutItsCorner)
{
    CGvText text;
    CGvTextStyle style;
    std::strcpy(style.text, "Abcdef");
    std::strcpy(style.face, "Liberation Serif");
    // Fit is not set, so the height stays 120 and the box is derived from the text.
    style.charHeight = 120;
    style.textColour = 0xFF0000;
    ASSERT_TRUE(text.SetStyle(style));
    const int w = text.GetStyle().boxWidth, h = text.GetStyle().boxHeight;
    // The quarter turns can be told apart only if the layout is clearly longer than it is high; a
    // nearly square one would fit the expected area of a wrong turn.
    ASSERT_GT(w, 2 * h);

    // The printable corner is at pixel 50 of the page, so device position 2000 is found at page
    // pixel 2050.
    const int X = 2000, Y = 2000, page = 50;  // device anchor; device origin on the page
    struct Case {
        int angle;
        int l, t, r, b;  // where the ink must lie, device pixels
    };
    // The turn is clockwise about the layout's top left corner: at 90 degrees what ran right runs
    // down, and what ran down runs left. With w = 300 and h = 121 the ink must lie in x 1879 to
    // 2000 and y 2000 to 2300.
    const Case cases[] = {
        { 0, X, Y, X + w, Y + h },
        { 90, X - h, Y, X, Y + w },
        { 180, X - w, Y - h, X, Y },
        { 270, X, Y - w, X + h, Y },
    };
    for (const Case& c : cases) {
        CGvPrinter printer;
        ASSERT_EQ(printer.StartDoc("Text", 0), 1);
        ASSERT_GT(printer.StartPage(), 0);
        EXPECT_TRUE(text.DrawOnDC(printer.GetDC(), X, Y, c.angle));
        printer.EndPage();
        printer.EndDoc();
        const QImage image = TakePage();
        ASSERT_FALSE(image.isNull());
        // The crop is centred on the anchor and reaches w + 20 pixels each way, so it shows the
        // text whichever way it is turned.
        Sample(image.copy(X + page - w - 20, Y + page - w - 20, 2 * w + 40, 2 * w + 40),
               ("printed-" + std::to_string(c.angle)).c_str());
        const Box ink = Ink(image, 0xFF0000);
        const std::string where = "angle " + std::to_string(c.angle);
        // Page offsets are added to the device limits, with 2 pixels of tolerance on each side.
        EXPECT_TRUE(ink.Inside(c.l + page - 2, c.t + page - 2, c.r + page + 2, c.b + page + 2))
            << where << ": " << ink.left - page << "," << ink.top - page << " " << ink.right - page << ","
            << ink.bottom - page;
        // Along the text the ink spans most of the layout's width.
        const bool across = c.angle == 90 || c.angle == 270;
        // A text printed unturned, or scaled down to fit the wrong side, would pass the area check
        // in part but not this length.
        EXPECT_GT(across ? ink.Height() : ink.Width(), w * 8 / 10) << where;
        EXPECT_LT(across ? ink.Width() : ink.Height(), h) << where;
    }
    // Without a device context the call must return false rather than draw.
    EXPECT_FALSE(text.DrawOnDC(nullptr, 0, 0, 0));
}

TEST_F(PrintedText, UnderlineAndStrikeoutArePrintedOnTheRowsTheScreenShows)
{
    CGvText text;
    CGvTextStyle style;
    std::strcpy(style.text, "HHxx");
    std::strcpy(style.face, "Liberation Serif");
    style.charHeight = 120;
    style.textColour = 0xFF0000;
    style.underline = 1;
    style.strikeout = 1;
    ASSERT_TRUE(text.SetStyle(style));
    ASSERT_TRUE(text.Render());
    // Pulled in by a few pixels at both ends, so the exact columns where the lines begin and end
    // do not decide whether a row counts as full.
    const int left = text.GetCharX(0) + 2, right = text.GetStyle().boxWidth - 4;
    // Coordinates are relative to the text's box and the pixel test is passed in, so the screen
    // image and the printed page go through the same scan and give comparable row numbers.
    auto fullRows = [&](auto inked, int height) {
        std::vector<int> rows;
        for (int y = 0; y < height; ++y) {
            bool full = true;
            for (int x = left; x < right && full; ++x)
                full = inked(x, y);
            if (full)
                rows.push_back(y);
        }
        return rows;
    };
    CGvDib32& image = text.GetImage();
    const std::vector<int> screen
        = fullRows([&](int x, int y) { return image.GetPixel(x, y) == 0xFFFF0000u; }, image.GetHeight());
    // There must be at least a row for each of the two lines; two empty lists would compare equal
    // at the end.
    ASSERT_GE(screen.size(), 2u);

    const int X = 400, Y = 300, page = 50;
    CGvPrinter printer;
    ASSERT_EQ(printer.StartDoc("Lines", 0), 1);
    ASSERT_GT(printer.StartPage(), 0);
    EXPECT_TRUE(text.DrawOnDC(printer.GetDC(), X, Y, 0));
    printer.EndPage();
    printer.EndDoc();
    const QImage printed = TakePage();
    ASSERT_FALSE(printed.isNull());
    Sample(printed.copy(X + page - 10, Y + page - 10, text.GetStyle().boxWidth + 20, text.GetStyle().boxHeight + 20),
           "printed-lines");
    // Box row 0 is page row 300 + 50 = 350. The row numbers can match the screen's because
    // DrawOnDC prints one layout pixel as one device pixel.
    const std::vector<int> paper = fullRows(
        [&](int x, int y) { return (printed.pixel(X + page + x, Y + page + y) & 0xFFFFFF) == 0xFF0000u; },
        text.GetStyle().boxHeight);
    EXPECT_EQ(paper, screen);
}

TEST_F(PrintedText, TheCanvasPrintsItsPlainTextAsPrinterTextInTheTurnedBox)
{
    CGvLayerCanvas canvas;
    // The scale follows from this size: turned, the picture is 100 pixels wide and fills 50 mm at
    // 24 pixels per millimetre, so 1200 / 100 = 12.
    ASSERT_TRUE(canvas.Create(200, 100, 0xFFFFFF));
    canvas.SetLayer(0, GV_LAYER_DIB24, 0, 0, 200, 100, White(200, 100));
    canvas.SetLayer(16, GV_LAYER_TEXT, 20, 10, 120, 40, PlainText("Printed", 120, 40, 0xFF0000, 0x0000FF));
    CGvPrinter printer;
    ASSERT_EQ(printer.StartDoc("Card", 0), 1);
    ASSERT_GT(printer.StartPage(), 0);
    // 90 degrees: the 100 x 200 turned picture fills 50 x 100 mm at (10, 10) mm, 12 device pixels a pixel.
    EXPECT_TRUE(canvas.Print(&printer, 10, 10, 50, 100, 90));
    printer.EndPage();
    printer.EndDoc();
    const QImage page = TakePage();
    ASSERT_FALSE(page.isNull());
    Sample(page.copy(240, 240, 1200, 2400), "canvas-printed-90");
    // The layer (20, 10, 120 x 40) turns to x 50..90, y 20..140 of the turned picture.
    const int base = 240;  // 10 mm from the paper's edge
    const Box red = Ink(page, 0xFF0000);
    EXPECT_TRUE(red.Inside(base + 50 * 12, base + 20 * 12, base + 90 * 12, base + 140 * 12))
        << red.left << "," << red.top << " " << red.right << "," << red.bottom;
    // The word is longer than it is high, so a tall narrow ink box shows that the text was turned
    // along with the picture.
    EXPECT_GT(red.Height(), red.Width() * 2);
    EXPECT_GT(red.Height(), 120 * 12 * 6 / 10);
    // Printer text is drawn at the printer's resolution, far finer than the canvas's pixels.
    EXPECT_GT(red.count, 20000);
    const Box blue = Ink(page, 0x0000FF);
    EXPECT_GT(blue.count, 0);
    // Printing takes the text layer out of the composed picture for a while, and it must be
    // visible again afterwards.
    EXPECT_EQ(canvas.layers[16].visible, 1);
}

}  // namespace

namespace {

// Two texts apart, one beside a half-transparent picture.
void FillCard(CGvLayerCanvas& canvas)
{
    // A failed ASSERT returns from this helper alone, not from the test that called it.
    ASSERT_TRUE(canvas.Create(200, 100, 0u));
    // Called with the same arguments for both cards, since the later byte comparison needs
    // identical pictures.
    canvas.SetLayer(0, GV_LAYER_DIB24, 0, 0, 200, 100, NoisePicture(200, 100, 5));
    auto* glass = new CGvDib32;
    // Half transparent on purpose: blending it a second time over its own result would change the
    // pixels, so a faulty redraw shows up. It covers x 120 to 180 and y 40 to 90 and so overlaps
    // the lower text, but not the upper one.
    glass->Create(60, 50, 0x80FF8000u);
    canvas.SetLayer(7, GV_LAYER_DIB32, 120, 40, 60, 50, glass);
    canvas.SetLayer(14, GV_LAYER_TEXT, 10, 5, 90, 30, PlainText("Top", 90, 30, 0xFF0000, 0x0000FF));
    canvas.SetLayer(16, GV_LAYER_TEXT, 100, 60, 90, 30, PlainText("Low", 90, 30, 0x00FF00, 0x0000FF));
    canvas.Redraw(1);
}

}  // namespace

TEST_F(PrintedText, AfterPrintingTheCanvasIsAsAWholeRedrawLeavesIt)
{
    // Printing composes the picture without the texts and then shows them
    // again: the canvas must end with every pixel a whole redraw gives, and
    // with all of it still marked for the window, whichever turn was printed.
    for (int angle : { 0, 90, 270 }) {
        CGvLayerCanvas printed, reference;
        FillCard(printed);
        FillCard(reference);
        // Clears what FillCard marked, so that the rectangle read at the end comes from printing.
        // The class name in the call selects the base version even if the canvas overrides it.
        printed.CGvSurface::CommitDirty();
        CGvPrinter printer;
        ASSERT_EQ(printer.StartDoc("Card", 0), 1);
        ASSERT_GT(printer.StartPage(), 0);
        EXPECT_TRUE(printed.Print(&printer, 10, 10, 50, 100, angle));
        printer.EndPage();
        printer.EndDoc();
        // The page itself is not needed here, but it has to be taken so that the next turn starts
        // with an empty list.
        TakePage();
        reference.Redraw(1);
        // Covers whole rows by their stride, padding included; the cast comes first so the product
        // is computed in std::size_t.
        const std::size_t bytes = static_cast<std::size_t>(reference.GetStride()) * reference.GetHeight();
        EXPECT_EQ(std::memcmp(printed.GetBits(), reference.GetBits(), bytes), 0) << angle;
        CGvRect marked;
        printed.CGvSurface::GetDirtyRect(marked);
        EXPECT_EQ(marked.left, 0);
        EXPECT_EQ(marked.top, 0);
        EXPECT_EQ(marked.right, 200);
        EXPECT_EQ(marked.bottom, 100);
    }
}

TEST_F(PrintedText, ACardNotShownAgainPrintsTheSamePageUncomposed)
{
    // A picture with plain texts (the picture larger than the canvas, shown
    // through its view) prints from the layer's own picture; with a second
    // picture shown too it is composed as Print does. The page is the same
    // either way, at every turn.
    for (bool alone : { true, false }) {
        // Half turns are included here, unlike in the test above, because both printing paths have
        // to agree at each angle.
        for (int angle : { 0, 90, 180, 270 }) {
            QImage pages[2];
            // Each way gets a canvas of its own, built alike, so nothing the first print leaves
            // behind can influence the second.
            for (int way = 0; way < 2; ++way) {
                CGvLayerCanvas canvas;
                ASSERT_TRUE(canvas.Create(200, 100, 0u));
                // The picture is twice the layer's size in both directions, so printing straight
                // from it has to respect the part and scale that the layer shows.
                canvas.SetLayer(0, GV_LAYER_DIB24, 0, 0, 200, 100, NoisePicture(400, 200, 9));
                canvas.SetLayer(14, GV_LAYER_TEXT, 10, 5, 90, 30, PlainText("Top", 90, 30, 0xFF0000, 0x0000FF));
                if (!alone) {
                    auto* glass = new CGvDib32;
                    glass->Create(60, 50, 0x80FF8000u);
                    canvas.SetLayer(7, GV_LAYER_DIB32, 120, 40, 60, 50, glass);
                }
                canvas.Redraw(1);
                // Starts from a clean mark, so the full 200 x 100 found afterwards was set by the
                // printing call.
                canvas.CGvSurface::CommitDirty();
                CGvPrinter printer;
                ASSERT_EQ(printer.StartDoc("Card", 0), 1);
                ASSERT_GT(printer.StartPage(), 0);
                const BOOL ok = way == 0 ? canvas.Print(&printer, 10, 10, 50, 100, angle)
                                         : canvas.PrintWithoutComposing(&printer, 10, 10, 50, 100, angle);
                EXPECT_TRUE(ok);
                printer.EndPage();
                printer.EndDoc();
                pages[way] = TakePage();
                EXPECT_EQ(canvas.layers[14].visible, 1);
                // The canvas is marked for a whole redraw, which brings it back.
                CGvRect marked;
                canvas.CGvSurface::GetDirtyRect(marked);
                EXPECT_EQ(marked.right - marked.left, 200);
                EXPECT_EQ(marked.bottom - marked.top, 100);
            }
            // Two null images compare equal, so a print that failed both ways would pass the next
            // line without this check.
            ASSERT_FALSE(pages[0].isNull());
            EXPECT_TRUE(pages[0] == pages[1]) << (alone ? "alone, " : "with a second picture, ") << angle;
        }
    }
}
