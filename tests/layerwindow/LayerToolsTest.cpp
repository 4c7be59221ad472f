// Tool logic of the layer window driven by scripted mouse messages, without a
// window: picking, dragging and resizing the frame with its limits and aspect
// keys, the double-click report (also when the parent removes the layer or the
// whole window), paint tools, and drags cut short by a tool change or a lost
// capture. The XOR frame drawing is checked on a plain picture.
#include <QApplication>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "imaging/GvLayerTools.h"
#include "imaging/GvLayerWindow.h"
#include "platform/gdi/DC.h"
#include "platform/window/App.h"

namespace {

QApplication* EnsureApp()
{
    static int argc = 1;
    static char name[] = "layer_tools_tests";
    static char* argv[] = { name, nullptr };
    static QApplication* app = CreateQtApplication(argc, argv);
    return app;
}

// A window stand-in that draws the XOR frames on a picture of its own, so the
// screen state can be checked, and records everything else.
class FakeHost : public CGvLayerToolHost {
public:
    explicit FakeHost(int w, int h)
        : screen(w, h, QImage::Format_RGB32)
    {
        screen.fill(Qt::black);
    }
    void XorFrame(const RECT& frame, int style) override
    {
        CDC dc(&screen);
        GvDrawXorFrame(&dc, frame, style);
        ++xors;
    }
    void ShowCanvas(BYTE) override { ++shows; }
    void ShowCursor(const GvCursorChoice& c) override { cursor = c; }
    void CaptureMouse() override { captured = true; }
    void ReleaseMouse() override { captured = false; }
    bool HoldsCapture() override { return captured; }
    void ReportDoubleClick(int layer) override
    {
        reports.push_back(layer);
        if (onReport)
            onReport(layer);
    }

    QImage screen;
    int xors { 0 };
    int shows { 0 };
    bool captured { false };
    GvCursorChoice cursor;
    std::vector<int> reports;
    std::function<void(int)> onReport;
};

class LayerTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        ASSERT_TRUE(canvas.Create(300, 200, 0u));
        auto* background = new CGvDib24;
        background->Create(300, 200, 0xFF404040);
        canvas.SetLayer(0, GV_LAYER_DIB24, 0, 0, 300, 200, background);
        canvas.SetLayerLocked(0, 1);
        // Layer 1: 20 x 40 showing a 20 x 10 picture (image aspect 0.5, frame aspect 2).
        auto* photo = new CGvDib24;
        photo->Create(20, 10, 0xFFFFFFFF);
        canvas.SetLayer(1, GV_LAYER_DIB24, 20, 20, 20, 40, photo);
        // Layers 3 and 4 overlap: 40 x 20 (frame aspect 0.5) showing 40 x 40 pictures.
        for (int i : { 3, 4 }) {
            auto* clip = new CGvDib32;
            clip->Create(40, 40, 0u);
            canvas.SetLayer(i, GV_LAYER_DIB32, 100, 20, 40, 20, clip);
        }
        canvas.Redraw(1);
        canvas.modified = 0;
        tools = std::make_unique<CGvLayerTools>(canvas, host);
    }

    bool Msg(UINT message, int x, int y, WPARAM keys = 0) { return tools->OnMouseMessage(message, keys, x, y); }
    void Click(int x, int y, WPARAM keys = 0)
    {
        Msg(WM_MOUSEMOVE, x, y, keys);
        Msg(WM_LBUTTONDOWN, x, y, keys | MK_LBUTTON);
        Msg(WM_LBUTTONUP, x, y, keys);
    }
    // Hover at `from`, press, move to `to`, release there; the keys are held
    // from the press on unless `keysAfterPress`.
    void Drag(int fx, int fy, int tx, int ty, WPARAM keys = 0, bool keysAfterPress = false)
    {
        const WPARAM pressKeys = keysAfterPress ? 0 : keys;
        Msg(WM_MOUSEMOVE, fx, fy, pressKeys);
        Msg(WM_LBUTTONDOWN, fx, fy, pressKeys | MK_LBUTTON);
        Msg(WM_MOUSEMOVE, tx, ty, keys | MK_LBUTTON);
        Msg(WM_LBUTTONUP, tx, ty, keys);
    }
    std::vector<int> Rect(int i) const
    {
        const GvLayer& l = canvas.layers[i];
        return { l.x, l.y, l.width, l.height };
    }
    std::vector<int> Frame() const
    {
        RECT f = tools->GetFrame();
        return { f.left, f.top, f.right, f.bottom };
    }

    CGvLayerCanvas canvas;
    FakeHost host { 300, 200 };
    std::unique_ptr<CGvLayerTools> tools;
};

TEST_F(LayerTools, APressAndReleaseSelectsAndMovesNothing)
{
    Click(30, 40);
    EXPECT_EQ(tools->GetSelectedLayer(), 1);
    EXPECT_TRUE(tools->IsFrameShown());
    EXPECT_EQ(Frame(), std::vector<int>({ 20, 20, 40, 60 }));
    EXPECT_EQ(tools->GetHitZone(), GV_ZONE_MOVE);
    EXPECT_EQ(host.cursor.shown, GvCursor::SizeAll);
    EXPECT_EQ(canvas.modified, 0);
    EXPECT_EQ(Rect(1), std::vector<int>({ 20, 20, 20, 40 }));
    EXPECT_FALSE(host.captured);
    // The locked background is never picked.
    Click(250, 150);
    EXPECT_EQ(tools->GetSelectedLayer(), -1);
    EXPECT_FALSE(tools->IsFrameShown());
}

TEST_F(LayerTools, DraggingInsideTheFrameMovesTheLayerAndStopsAtTheWindowEdges)
{
    Click(30, 40);
    Drag(30, 40, 45, 50);
    EXPECT_EQ(Rect(1), std::vector<int>({ 35, 30, 20, 40 }));
    EXPECT_EQ(canvas.modified, 1);
    // Fully off the left: the frame stops with its right edge at 5.
    Drag(45, 50, -500, 50);
    EXPECT_EQ(Frame()[2], 5);
    EXPECT_EQ(Rect(1)[0], -15);
    // And off the bottom: the top edge stops at H - 5.
    Drag(-10, 40, -10, 900);
    EXPECT_EQ(Frame()[1], 195);
}

TEST_F(LayerTools, EdgesAndCornersKeepTheMinimumSize)
{
    Click(30, 40);
    Drag(40, 40, 25, 40);  // right edge 15 to the left of a 20-pixel frame
    EXPECT_EQ(Rect(1), std::vector<int>({ 20, 20, 9, 40 }));
    Drag(20, 60, 200, 10);  // bottom-left corner far past the top-right one
    EXPECT_EQ(Rect(1), std::vector<int>({ 20, 20, 9, 9 }));
}

TEST_F(LayerTools, ShiftKeepsTheFrameAspectCtrlTheImageAspectBothKeysNeither)
{
    struct Case {
        WPARAM keys;
        int height;
    };
    // Bottom-right corner of layer 3 (40 x 20, frame aspect 0.5, image aspect 1)
    // dragged to a width of 100 and 7 pixels down.
    const Case cases[] = { { MK_SHIFT, 50 }, { MK_CONTROL, 100 }, { MK_SHIFT | MK_CONTROL, 27 }, { 0, 27 } };
    for (const Case& c : cases) {
        canvas.MoveResizeLayer(3, 100, 20, 40, 20, 0);
        canvas.SetLayerLocked(4, 1);
        tools->SelectLayer(3, 1);
        // Keys held at the press would pick instead (Shift and Ctrl together).
        Drag(140, 40, 200, 47, c.keys, true);
        EXPECT_EQ(Rect(3), std::vector<int>({ 100, 20, 100, c.height })) << c.keys;
    }
}

TEST_F(LayerTools, ShiftCtrlPressOnTheFrameCyclesThroughTheLayersBelow)
{
    Click(120, 30);
    EXPECT_EQ(tools->GetSelectedLayer(), 4);
    Click(120, 30, MK_SHIFT | MK_CONTROL);
    EXPECT_EQ(tools->GetSelectedLayer(), 3);
    Click(120, 30, MK_SHIFT | MK_CONTROL);
    EXPECT_EQ(tools->GetSelectedLayer(), 4);
    Click(120, 30, MK_SHIFT);  // one key alone starts a drag instead
    EXPECT_EQ(tools->GetSelectedLayer(), 4);
}

TEST_F(LayerTools, DoubleClickReportsTheSelectedLayerOnce)
{
    Msg(WM_MOUSEMOVE, 120, 30);
    Msg(WM_LBUTTONDOWN, 120, 30, MK_LBUTTON);
    Msg(WM_LBUTTONUP, 120, 30);
    Msg(WM_LBUTTONDBLCLK, 120, 30, MK_LBUTTON);
    Msg(WM_LBUTTONUP, 120, 30);
    EXPECT_EQ(host.reports, std::vector<int>({ 4 }));
    EXPECT_EQ(tools->GetSelectedLayer(), 4);
    // Without a selection nothing is reported.
    Click(250, 150);
    Msg(WM_LBUTTONDBLCLK, 250, 150, MK_LBUTTON);
    Msg(WM_LBUTTONUP, 250, 150);
    EXPECT_EQ(host.reports.size(), 1u);
}

TEST_F(LayerTools, ALayerRemovedByTheParentDuringTheReportIsDeselected)
{
    Click(120, 30);
    host.onReport = [&](int layer) { canvas.DeleteLayer(layer); };
    Msg(WM_LBUTTONDBLCLK, 120, 30, MK_LBUTTON);
    Msg(WM_LBUTTONUP, 120, 30);
    EXPECT_EQ(tools->GetSelectedLayer(), -1);
    EXPECT_FALSE(tools->IsFrameShown());
    Drag(120, 30, 150, 60);  // now picks layer 3 and moves it, nothing stale
    EXPECT_EQ(tools->GetSelectedLayer(), 3);
}

TEST_F(LayerTools, TheToolsDestroyedDuringTheReportAreNotTouchedAgain)
{
    Click(120, 30);
    host.onReport = [&](int) { tools.reset(); };
    EXPECT_FALSE(Msg(WM_LBUTTONDBLCLK, 120, 30, MK_LBUTTON));
    EXPECT_EQ(tools, nullptr);
}

TEST_F(LayerTools, FrameToolsClearTheSelectionPaintToolsHideIt)
{
    Click(30, 40);
    tools->SetTool(GV_TOOL_PSET);
    EXPECT_EQ(tools->GetSelectedLayer(), 1);
    EXPECT_FALSE(tools->IsFrameShown());
    EXPECT_STREQ(host.cursor.name, "GVRES_CUR_PSET");
    EXPECT_EQ(host.cursor.shown, GvCursor::Arrow);
    tools->SetTool(GV_TOOL_MOVE);
    EXPECT_EQ(tools->GetSelectedLayer(), -1);
    // With the move tool a press picks nothing.
    Click(30, 40);
    EXPECT_EQ(tools->GetSelectedLayer(), -1);
    // The screen is back as it was: every frame drawn was removed again.
    QImage clean(300, 200, QImage::Format_RGB32);
    clean.fill(Qt::black);
    EXPECT_EQ(host.screen, clean);
}

// Pixels of a layer's image that differ from `background`.
int ChangedPixels(CGvViewDib* image, std::uint32_t background)
{
    int n = 0;
    for (int y = 0; y < image->GetHeight(); ++y)
        for (int x = 0; x < image->GetWidth(); ++x)
            n += image->GetPixel(x, y) != background;
    return n;
}

class PaintTools : public LayerTools {
protected:
    void SetUp() override
    {
        LayerTools::SetUp();
        auto* drawing = new CGvDib32;
        drawing->Create(300, 200, 0u);
        drawing->GetBrush().SetColour(0xFFFF0000);
        canvas.SetLayer(10, GV_LAYER_DIB32, 0, 0, 300, 200, drawing);
        image = canvas.GetLayerImage(10);
        ASSERT_TRUE(canvas.BeginEdit(10));
        tools->SelectLayer(10, 0);
    }
    CGvViewDib* image { nullptr };
};

TEST_F(PaintTools, AClickWithoutMovingPaintsOneDabAndQuickClicksEachPaint)
{
    tools->SetTool(GV_TOOL_PSET);
    Click(50, 60);
    EXPECT_EQ(ChangedPixels(image, 0), 1);
    EXPECT_EQ(image->GetPixel(50, 60), 0xFFFF0000u);
    EXPECT_EQ(canvas.GetPixel(50, 60) & 0xFFFFFF, 0xFF0000u);
    // The second press of a quick pair arrives as a double click.
    Msg(WM_LBUTTONDOWN, 70, 60, MK_LBUTTON);
    Msg(WM_LBUTTONUP, 70, 60);
    Msg(WM_LBUTTONDBLCLK, 72, 60, MK_LBUTTON);
    Msg(WM_LBUTTONUP, 72, 60);
    EXPECT_EQ(ChangedPixels(image, 0), 3);
    EXPECT_TRUE(host.reports.empty());
    // Undo takes back the last stroke only.
    EXPECT_TRUE(canvas.UndoEdit());
    EXPECT_EQ(ChangedPixels(image, 0), 2);
}

TEST_F(PaintTools, FreehandLineJoinsTheMousePositions)
{
    tools->SetTool(GV_TOOL_PSETLINE);
    Msg(WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
    Msg(WM_MOUSEMOVE, 20, 10, MK_LBUTTON);
    Msg(WM_MOUSEMOVE, 20, 15, MK_LBUTTON);
    Msg(WM_LBUTTONUP, 20, 15);
    EXPECT_EQ(ChangedPixels(image, 0), 11 + 5);
    EXPECT_EQ(canvas.GetPixel(15, 10) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(PaintTools, ShapesAreRubberBandedAndDrawnOnRelease)
{
    struct Case {
        int tool;
        int style;
        int changed;
    };
    const Case cases[] = { { GV_TOOL_LINE, GV_FRAME_LINE, 11 }, { GV_TOOL_BOX, GV_FRAME_BOX, 40 },
                           { GV_TOOL_BOXFILL, GV_FRAME_BOX, 100 } };
    for (const Case& c : cases) {
        canvas.layers[10].dib32->Create(300, 200, 0u);
        canvas.BeginEdit(10);
        tools->SetTool(c.tool);
        Msg(WM_LBUTTONDOWN, 100, 100, MK_LBUTTON);
        Msg(WM_MOUSEMOVE, 105, 104, MK_LBUTTON);
        EXPECT_TRUE(tools->IsFrameShown());
        EXPECT_EQ(tools->GetFrameStyle(), c.style);
        EXPECT_EQ(ChangedPixels(image, 0), 0);
        Msg(WM_MOUSEMOVE, 110, 110, MK_LBUTTON);
        Msg(WM_LBUTTONUP, 110, 110);
        EXPECT_FALSE(tools->IsFrameShown());
        EXPECT_EQ(ChangedPixels(image, 0), c.changed) << c.tool;
        // A release without a move draws nothing.
        Click(50, 50);
        EXPECT_EQ(ChangedPixels(image, 0), c.changed) << c.tool;
    }
    QImage clean(300, 200, QImage::Format_RGB32);
    clean.fill(Qt::black);
    EXPECT_EQ(host.screen, clean);
}

TEST_F(PaintTools, FillActsOnTheReleasePoint)
{
    tools->SetTool(GV_TOOL_PAINT);
    Msg(WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    EXPECT_EQ(ChangedPixels(image, 0), 0);
    Msg(WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(ChangedPixels(image, 0), 300 * 200);
}

TEST_F(PaintTools, ALostCaptureEndsTheDragAndTheNextClickActsNormally)
{
    tools->SetTool(GV_TOOL_LINE);
    Msg(WM_LBUTTONDOWN, 100, 100, MK_LBUTTON);
    Msg(WM_MOUSEMOVE, 150, 120, MK_LBUTTON);
    tools->OnCaptureLost();
    EXPECT_FALSE(tools->IsLeftDragging());
    EXPECT_FALSE(tools->IsFrameShown());
    // The release of the lost drag and then a click draw nothing.
    Msg(WM_LBUTTONUP, 150, 120);
    Click(30, 30);
    EXPECT_EQ(ChangedPixels(image, 0), 0);
    // A capture taken away without a word: the stale flags give way to the press.
    Msg(WM_LBUTTONDOWN, 100, 100, MK_LBUTTON);
    host.captured = false;
    Msg(WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
    EXPECT_TRUE(tools->IsLeftDragging());
    Msg(WM_MOUSEMOVE, 20, 10, MK_LBUTTON);
    Msg(WM_LBUTTONUP, 20, 10);
    EXPECT_EQ(ChangedPixels(image, 0), 11);
    EXPECT_EQ(image->GetPixel(10, 10), 0xFFFF0000u);
}

TEST_F(PaintTools, AToolChangeMidDragEndsItWithoutActing)
{
    tools->SetTool(GV_TOOL_SELECT);
    Click(30, 40);
    Msg(WM_LBUTTONDOWN, 30, 40, MK_LBUTTON);
    Msg(WM_MOUSEMOVE, 60, 70, MK_LBUTTON);
    tools->SetTool(GV_TOOL_PAINT);
    EXPECT_FALSE(tools->IsLeftDragging());
    EXPECT_FALSE(host.captured);
    tools->SelectLayer(10, 0);
    Msg(WM_LBUTTONUP, 60, 70);  // no fill, no move
    EXPECT_EQ(ChangedPixels(image, 0), 0);
    EXPECT_EQ(Rect(1), std::vector<int>({ 20, 20, 20, 40 }));
    // A pen stroke cut short keeps what it painted and closes its stroke.
    tools->SetTool(GV_TOOL_PSETLINE);
    Msg(WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
    Msg(WM_MOUSEMOVE, 14, 10, MK_LBUTTON);
    tools->SetTool(GV_TOOL_PSET);
    EXPECT_FALSE(image->IsStrokeOpen());
    EXPECT_EQ(ChangedPixels(image, 0), 5);
}

TEST(XorFrame, DrawingTwiceRestoresAndCornersAreInvertedOnce)
{
    EnsureApp();
    QImage picture(60, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 6, 100));
    const QImage original = picture;
    const RECT frame { 10, 8, 40, 30 };
    for (int style : { GV_FRAME_SELECTION, GV_FRAME_LINE, GV_FRAME_BOX, GV_FRAME_ELLIPSE }) {
        {
            CDC dc(&picture);
            GvDrawXorFrame(&dc, frame, style);
        }
        if (style == GV_FRAME_SELECTION) {
            for (QPoint p : { QPoint(7, 5), QPoint(13, 11), QPoint(10, 8), QPoint(43, 33), QPoint(37, 5) })
                EXPECT_EQ(picture.pixel(p) & 0xFFFFFF, ~original.pixel(p) & 0xFFFFFF) << p.x() << "," << p.y();
            EXPECT_EQ(picture.pixel(14, 8), original.pixel(14, 8));  // the dashes begin at left + 5
            EXPECT_EQ(picture.pixel(25, 20), original.pixel(25, 20));
        }
        if (style == GV_FRAME_BOX) {
            for (QPoint p : { QPoint(10, 8), QPoint(40, 8), QPoint(10, 30), QPoint(40, 30), QPoint(20, 8) })
                EXPECT_EQ(picture.pixel(p) & 0xFFFFFF, ~original.pixel(p) & 0xFFFFFF) << p.x() << "," << p.y();
        }
        {
            CDC dc(&picture);
            GvDrawXorFrame(&dc, frame, style);
        }
        EXPECT_EQ(picture, original) << style;
    }
    // A band reaching off the picture to the left: the part inside, once.
    const RECT band { 5, 20, 25, 10 };
    {
        CDC dc(&picture);
        GvDrawXorFrame(&dc, band, GV_FRAME_ELLIPSE);
    }
    EXPECT_EQ(picture.pixel(25, 20) & 0xFFFFFF, ~original.pixel(25, 20) & 0xFFFFFF);
    int leftColumn = 0;
    for (int y = 0; y < 40; ++y)
        leftColumn += picture.pixel(0, y) != original.pixel(0, y);
    EXPECT_EQ(leftColumn, 2);
    {
        CDC dc(&picture);
        GvDrawXorFrame(&dc, band, GV_FRAME_ELLIPSE);
    }
    EXPECT_EQ(picture, original);
}

}  // namespace
