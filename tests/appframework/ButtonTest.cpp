/*
 * Drives picture buttons, picture windows and the picture slider with window messages, then checks
 * the pixels in their backing stores, the state they report and the messages they post to their
 * owner. The fixtures paint a picture in memory, build a control from it and hold the owner that
 * logs what arrives. Mouse messages go through SendMessage and take effect before it returns,
 * while notifications are posted, so events have to be processed before the log is read. A
 * fixture's Make call replaces the control made before it, which ends references to the old one.
 */
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <cstdio>
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "app/Messages.h"
#include "app/PictureButton.h"
#include "app/PictureSlider.h"
#include "app/layouts/PictureArt.h"

namespace {

using framework_test::Posted;
using framework_test::ProcessPending;
using framework_test::RecordingOwner;

// A button hands both back with what it posts: in a log entry the id follows the message and the
// value comes last, as the full comparison in PressMoveOutReleaseCancels shows.
constexpr int kId = 4711;
constexpr int kValue = 33;

// A 300 x 26 strip of four solid frames: red, green, blue, grey.
const QRgb kFrameColours[4] = { qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200), qRgb(90, 90, 90) };

// Frames are 75 pixels wide (4 x 75 = 300), so the strip can also be cut into 2 frames of 150 or 3
// of 100 without a remainder. Painting ends before the copy is taken.
void FourFrameStrip(CDibImage& strip)
{
    QImage image(300, 26, QImage::Format_RGB32);
    QPainter p(&image);
    for (int i = 0; i < 4; ++i)
        p.fillRect(75 * i, 0, 75, 26, QColor(kFrameColours[i]));
    p.end();
    strip.CopyFromQImage(image);
}

// The colour at (10, 10) of frame `index` of a strip cut into `count` frames.
QRgb FrameColour(int index, int count)
{
    // The sample's x in the strip, divided by the width of a painted band, gives the colour. Frame
    // 1 of 3 starts at 100, so 110 / 75 = 1, green; frame 1 of 2 starts at 150, so 160 / 75 = 2,
    // blue.
    return kFrameColours[(index * (300 / count) + 10) / 75];
}

QRgb ShownColour(CPictureButton& button)
{
    // Lets pending repaints run before the pixel is read. It also delivers posted notifications,
    // so a test that has just called this can read the owner's log without pumping again.
    ProcessPending();
    return button.BackingStore().pixel(10, 10);
}

// Reduces the log to message numbers in order of arrival, for tests where the sequence matters and
// the id and value do not.
std::vector<UINT> Messages(const RecordingOwner& owner)
{
    std::vector<UINT> m;
    for (const Posted& p : owner.log)
        m.push_back(p.message);
    return m;
}

class PictureButtonTest : public ::testing::Test {
protected:
    // Runs after the members are constructed, so whatever the owner needs from the application at
    // construction has to come from the `app` member, not from here.
    void SetUp() override
    {
        framework_test::EnsureApp();
        FourFrameStrip(strip);
    }

    CPictureButton& Make(int flags)
    {
        // The previous button is destroyed here, before the new one is created as a window. A
        // reference returned by an earlier call must not be used afterwards.
        button = std::make_unique<CPictureButton>();
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(button->CreateFromStrip(&owner, kId, flags, POINT { 20, 30 }, strip.GetPackedDib(),
                                            MakeRect(0, 0, 300, 26), kValue));
        return *button;
    }

    // Coordinates are relative to the button, and the default (5, 5) lies inside every frame size
    // used here. MK_LBUTTON is set while the button is held, so the release passes 0.
    void Down(int x = 5, int y = 5) { button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
    void Up(int x = 5, int y = 5) { button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
    void Move(int x, int y) { button->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); }
    void DoubleClick(int x = 5, int y = 5) { button->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y)); }

    // Order matters: members are built from the top and destroyed from the bottom. The application
    // helper comes before the owner, and the button goes first at the end, while its strip and
    // owner still exist.
    framework_test::AppFirst app;
    RecordingOwner owner;
    CDibImage strip;
    std::unique_ptr<CPictureButton> button;
};

TEST_F(PictureButtonTest, FourFramesOfAStripInTheirOrder)
{
    // The two optional frames join normal and pressed, giving four frames of 300 / 4 = 75 pixels.
    // The toggle flag is what lets one click leave the button on, so that the latched frame can be
    // seen.
    CPictureButton& b = Make(BTN_FLAG_STANDARD | BTN_FLAG_DISABLED_FRAME | BTN_FLAG_LATCHED_FRAME | BTN_FLAG_TOGGLE);
    EXPECT_EQ(b.GetFrameCount(), 4);
    EXPECT_EQ(b.GetFrameSize().cx, 75);
    EXPECT_EQ(b.GetFrameSize().cy, 26);
    RECT client;
    b.GetClientRect(&client);
    EXPECT_EQ(client.right, 75);
    EXPECT_EQ(client.bottom, 26);
    EXPECT_EQ(b.GetSafeWidget()->pos(), QPoint(20, 30));

    EXPECT_EQ(ShownColour(b), kFrameColours[0]);  // normal
    Down();
    EXPECT_EQ(ShownColour(b), kFrameColours[1]);  // pressed
    Up();
    EXPECT_EQ(ShownColour(b), kFrameColours[2]);  // latched while on
    b.ShowDisabled();
    EXPECT_EQ(ShownColour(b), kFrameColours[3]);  // disabled
    b.ShowEnabled();
    // Showing the button disabled did not lose its on state: the latched frame returns, not the
    // normal one.
    EXPECT_EQ(ShownColour(b), kFrameColours[2]);
}

TEST_F(PictureButtonTest, FramesLeftOutOfTheStripShiftTheOthers)
{
    // Normal, pressed, disabled: the disabled frame is the last of three.
    CPictureButton& b = Make(BTN_FLAG_DISABLED_FRAME);
    // Three frames of 300 / 3 = 100 pixels. The painted bands stay 75 wide, so expected colours
    // come from FrameColour and not straight from the table.
    EXPECT_EQ(b.GetFrameSize().cx, 100);
    b.ShowDisabled();
    EXPECT_EQ(ShownColour(b), FrameColour(2, 3));
    b.ShowEnabled();
    Down();
    EXPECT_EQ(ShownColour(b), FrameColour(1, 3));
    // A button without a disabled frame cannot be shown disabled.
    CPictureButton& plain = Make(0);
    // This has to leave the button as it was, since a strip of two frames has no picture for the
    // disabled state.
    plain.ShowDisabled();
    EXPECT_TRUE(plain.IsDrawnEnabled());
}

TEST_F(PictureButtonTest, PressMoveOutReleaseCancels)
{
    Make(BTN_FLAG_STANDARD);
    Down();
    // The press takes the mouse capture, which is how moves beyond the edge still reach the
    // button.
    EXPECT_EQ(CWnd::GetCapture(), button.get());
    Move(140, 20);  // still inside the 150 x 26 button
    EXPECT_TRUE(button->IsPressed());
    // x runs from 0 to 149, so 150 is the first column outside. Leaving cancels at once and gives
    // up the capture; the release that follows adds nothing to the log.
    Move(150, 20);  // outside
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    Up(150, 20);
    ProcessPending();
    const std::vector<Posted> expected { { WM_BUTTON_PRESSED, kId, kValue }, { WM_BUTTON_CANCELLED, kId, kValue } };
    EXPECT_EQ(owner.log, expected);
    EXPECT_EQ(ShownColour(*button), kFrameColours[0]);
}

TEST_F(PictureButtonTest, DoubleClickOfAPlainButton)
{
    Make(BTN_FLAG_STANDARD);
    Down();
    Up();
    // A double click arrives as press, release, double click, release. The second release must
    // stay silent, or the log would end with another click.
    DoubleClick();
    Up();
    ProcessPending();
    EXPECT_EQ(Messages(owner), (std::vector<UINT> { WM_BUTTON_PRESSED, WM_BUTTON_CLICKED, WM_BUTTON_DBLCLK }));
}

TEST_F(PictureButtonTest, RealMouseEventsArriveInTheSameOrder)
{
    CPictureButton& b = Make(BTN_FLAG_STANDARD);
    QWidget* w = b.GetSafeWidget();
    const QPointF at(10, 10);
    const QPointF global = w->mapToGlobal(at);
    // sendEvent hands the event to the widget before returning, so the four calls arrive in the
    // order written. The last argument is the set of buttons still down after the event, hence
    // none on a release.
    auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    ProcessPending();
    EXPECT_EQ(Messages(owner), (std::vector<UINT> { WM_BUTTON_PRESSED, WM_BUTTON_CLICKED, WM_BUTTON_DBLCLK }));
}

TEST_F(PictureButtonTest, ToggleClickedTwice)
{
    // Two frames of 150 pixels: while on, the sample comes from x = 160 of the strip, which is
    // blue.
    CPictureButton& b = Make(BTN_FLAG_TOGGLE);  // no latched frame: shows the pressed one while on
    Down();
    Up();
    EXPECT_TRUE(b.IsOn());
    EXPECT_EQ(ShownColour(b), FrameColour(1, 2));
    Down();
    Up();
    EXPECT_FALSE(b.IsOn());
    EXPECT_EQ(ShownColour(b), kFrameColours[0]);
    // Switching on ends in LATCHED and switching off in CLICKED, so the owner can tell the two
    // from the message alone. ShownColour has already delivered the last of them.
    EXPECT_EQ(Messages(owner), (std::vector<UINT> { WM_BUTTON_PRESSED, WM_BUTTON_LATCHED, WM_BUTTON_PRESSED,
                                                    WM_BUTTON_CLICKED }));
}

TEST_F(PictureButtonTest, RadioThatIsOnIgnoresClicks)
{
    CPictureButton& b = Make(BTN_FLAG_RADIO);
    b.Check();
    ProcessPending();
    EXPECT_TRUE(owner.log.empty());  // Check posts nothing
    // Already on, the radio button does not even report the press. Only after Uncheck does a click
    // go through, and it ends in LATCHED as for a toggle.
    Down();
    Up();
    ProcessPending();
    EXPECT_TRUE(owner.log.empty());
    b.Uncheck();
    Down();
    Up();
    ProcessPending();
    EXPECT_EQ(Messages(owner), (std::vector<UINT> { WM_BUTTON_PRESSED, WM_BUTTON_LATCHED }));
    EXPECT_TRUE(b.IsOn());

    // Check and Uncheck do nothing for a plain button.
    CPictureButton& plain = Make(0);
    plain.Check();
    EXPECT_FALSE(plain.IsOn());
}

TEST_F(PictureButtonTest, DisabledButtonStillReportsDoubleClicks)
{
    CPictureButton& b = Make(BTN_FLAG_DISABLED_FRAME);
    b.ShowDisabled();
    // Press and release are swallowed while the disabled frame shows; the double click alone gets
    // through.
    Down();
    Up();
    DoubleClick();
    ProcessPending();
    EXPECT_EQ(Messages(owner), (std::vector<UINT> { WM_BUTTON_DBLCLK }));

    // Starts the second half with an empty log. IgnoreInput silences the double click too, and
    // ShowEnabled does not lift it: the later press and release still post nothing.
    owner.log.clear();
    b.IgnoreInput();
    DoubleClick();
    b.ShowEnabled();
    Down();
    Up();
    ProcessPending();
    EXPECT_TRUE(owner.log.empty());
    EXPECT_EQ(ShownColour(b), kFrameColours[0]);  // ignoring input does not change the look
}

TEST_F(PictureButtonTest, HotAreaIsInvisibleAndClickable)
{
    // The owner's picture shows through where the hot area lies.
    CPictureWnd screen;
    CDibImage face(200, 100);
    // Green is the middle byte, so this number gives the same colour whether red or blue comes
    // first.
    face.Fill(0x00C000);
    ASSERT_TRUE(screen.CreateFromDibRect(&owner, face.GetPackedDib(), POINT { 0, 0 }, MakeRect(0, 0, 200, 100)));
    CPictureButton hot;
    ASSERT_TRUE(hot.CreateHotArea(&owner, kId, BTN_FLAG_HOT_AREA, MakeRect(50, 20, 150, 80), kValue));
    // Relative to the hot area, not to the picture below it.
    hot.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    hot.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    ProcessPending();
    EXPECT_EQ(Messages(owner), (std::vector<UINT> { WM_BUTTON_PRESSED, WM_BUTTON_CLICKED }));
    // Grabs the owner together with its children. (100, 50) lies within the hot area, so anything
    // the area painted itself would change this pixel.
    const QImage shot = owner.GetSafeWidget()->grab().toImage();
    EXPECT_EQ(shot.pixel(100, 50), qRgb(0, 0xC0, 0));
}

TEST_F(PictureButtonTest, AutoRepeatPostsRepeats)
{
    Make(0);
    button->StartAutoRepeat(10, 10);
    // Repeats come from a timer: wait for two, however busy the machine is.
    for (int waited = 0; waited < 5000; waited += 10) {
        // Up to 500 rounds of 10 ms, leaving as soon as two repeats are logged. Only a lower bound
        // is checked, since more may arrive.
        framework_test::ProcessFor(10);
        const auto sofar = Messages(owner);
        if (std::count(sofar.begin(), sofar.end(), WM_BUTTON_REPEAT) >= 2)
            break;
    }
    // Stopped before the last pump, so that the final count is taken with the timer no longer
    // running.
    button->StopAutoRepeat();
    ProcessPending();
    const auto m = Messages(owner);
    EXPECT_GE(std::count(m.begin(), m.end(), WM_BUTTON_REPEAT), 2);
}

// --- picture windows ------------------------------------------------------

TEST(PictureWindow, TakesTheSizeOfItsPictureOrOfTheRectangleCut)
{
    framework_test::EnsureApp();
    QImage image(30, 20, QImage::Format_RGB32);
    // Red encodes x and green encodes y, so a pixel read back tells which source pixel it came
    // from. The largest values, 29 * 8 = 232 and 19 * 12 = 228, still fit a byte.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            image.setPixel(x, y, qRgb(x * 8, y * 12, 77));
    const std::vector<std::uint8_t> bmp = picture_art::EncodeBmp24(image);
    const std::string path = std::string(::testing::TempDir()) + "picture_window.dat";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bmp.data(), 1, bmp.size(), f);
    std::fclose(f);

    RecordingOwner owner;
    CPictureWnd whole;
    ASSERT_TRUE(whole.CreateFromFile(&owner, path));
    RECT r;
    whole.GetClientRect(&r);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 20);

    // A rectangle reaching past the picture (a damaged file): the rest stays black.
    CPictureWnd part;
    // Cuts 40 x 30 from (20, 10) of a 30 x 20 picture, so only the top left 10 x 10 pixels have a
    // source. The window keeps the full size asked for.
    ASSERT_TRUE(part.CreateFromFileRect(&owner, path, POINT { 100, 50 }, MakeRect(20, 10, 40, 30)));
    part.GetClientRect(&r);
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.bottom, 30);
    EXPECT_EQ(part.GetSafeWidget()->pos(), QPoint(100, 50));
    ProcessPending();
    // (5, 5) maps to source (25, 15). The next two map to x = 35 and y = 22, past the right and
    // the bottom edge.
    EXPECT_EQ(part.BackingStore().pixel(5, 5), qRgb(25 * 8, 15 * 12, 77));
    EXPECT_EQ(part.BackingStore().pixel(15, 5), qRgb(0, 0, 0));
    EXPECT_EQ(part.BackingStore().pixel(5, 12), qRgb(0, 0, 0));

    // A missing file: the window opens all the same, black.
    CPictureWnd missing;
    ASSERT_TRUE(missing.CreateFromFileRect(&owner, path + ".gone", POINT { 0, 0 }, MakeRect(0, 0, 10, 10)));
    ProcessPending();
    EXPECT_EQ(missing.BackingStore().pixel(5, 5), qRgb(0, 0, 0));
}

// --- slider ---------------------------------------------------------------

class PictureSliderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        framework_test::EnsureApp();
        // Track 0..200 x 0..20, thumb (0, 30) 20 x 20.
        picture.Allocate(200, 50, 24);
        picture.Fill(0x808080);
    }

    // The thumb belongs to the slider made here, so the reference lasts until the next call.
    CPictureSliderThumb& Make(int initialOffset)
    {
        slider = std::make_unique<CPictureSlider>();
        EXPECT_TRUE(slider->Create(&owner, picture.GetPackedDib(), POINT { 10, 10 }, MakeRect(0, 0, 200, 20),
                                   MakeRect(0, 30, 20, 20), 3, initialOffset));
        return *slider->GetThumb();
    }

    // Delivers what is waiting, checks that it came from slider id 3 and empties the log, so each
    // call returns only the values since the last one. A slider made with another id would fail
    // the check.
    std::vector<LPARAM> Values()
    {
        ProcessPending();
        std::vector<LPARAM> values;
        for (const Posted& p : owner.log) {
            EXPECT_EQ(p.message, WM_SLIDER_CHANGED);
            EXPECT_EQ(p.wParam, 3u);
            values.push_back(p.lParam);
        }
        owner.log.clear();
        return values;
    }

    framework_test::AppFirst app;
    RecordingOwner owner;
    CDibImage picture;
    std::unique_ptr<CPictureSlider> slider;
};

TEST_F(PictureSliderTest, ValuesAtBothEnds)
{
    CPictureSliderThumb& thumb = Make(0);
    // Track width less thumb width: 200 - 20 = 180. Offsets 0..180 are scaled to values 0..255.
    EXPECT_EQ(thumb.GetMaxOffset(), 180);
    EXPECT_EQ(thumb.GetValue(), 0);
    thumb.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    thumb.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(500, 5));  // far right: clamped
    EXPECT_EQ(thumb.GetOffset(), 180);
    EXPECT_EQ(thumb.GetValue(), 255);
    EXPECT_EQ(thumb.GetSafeWidget()->pos(), QPoint(180, 0));
    thumb.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(Values(), (std::vector<LPARAM> { 255, 255, 255 }));  // begin, move, end, all read when handled

    thumb.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // Positions are relative to the thumb, which now stands at 180. From the press at 5 to -95 is
    // -100, giving offset 80 and value 20400 / 180 = 113, rounded down.
    thumb.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-95, 5));  // 100 to the left
    EXPECT_EQ(thumb.GetOffset(), 80);
    EXPECT_EQ(thumb.GetValue(), 80 * 255 / 180);
    thumb.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(Values().back(), 80 * 255 / 180);

    // An initial offset beyond the end is lowered to it.
    EXPECT_EQ(Make(999).GetOffset(), 180);
}

TEST_F(PictureSliderTest, DraggedFarBelowSnapsBack)
{
    CPictureSliderThumb& thumb = Make(60);
    thumb.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    thumb.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(45, 35));  // 40 right, 35 down: still near
    EXPECT_EQ(thumb.GetOffset(), 100);
    // x is back at the press point, so sideways movement alone would leave the offset at 100. The
    // 60 comes from snapping back to where the drag began, and its value is 15300 / 180 = 85.
    thumb.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 41));  // more than two thumb heights down
    EXPECT_EQ(thumb.GetOffset(), 60);
    EXPECT_EQ(thumb.GetSafeWidget()->pos(), QPoint(60, 0));
    thumb.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 41));
    EXPECT_EQ(Values().back(), 60 * 255 / 180);
}

TEST_F(PictureSliderTest, ThumbAsWideAsTheTrackReportsZero)
{
    slider = std::make_unique<CPictureSlider>();
    // Track and thumb are both 20 wide, so the largest offset is 0. Scaling by it would divide by
    // zero; the value has to be 0 instead, and neither the initial offset 5 nor a drag may move
    // the thumb.
    ASSERT_TRUE(slider->Create(&owner, picture.GetPackedDib(), POINT { 0, 0 }, MakeRect(0, 0, 20, 20),
                               MakeRect(0, 30, 20, 20), 1, 5));
    CPictureSliderThumb& thumb = *slider->GetThumb();
    EXPECT_EQ(thumb.GetValue(), 0);
    thumb.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    thumb.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(15, 5));
    EXPECT_EQ(thumb.GetOffset(), 0);
    EXPECT_EQ(thumb.GetValue(), 0);
    thumb.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

}  // namespace
