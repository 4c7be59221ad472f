// The print-layout dialog: the A4 preview's pixels, the values refused outside
// their bounds, millimetres and inches both ways, the defaults, the closing
// question, and a test sheet printed where the preview puts the cards.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <cmath>
#include <functional>
#include <vector>

#include "app/Messages.h"
#include "platform/dialogs/MessageBox.h"
#include "print/PrintLayoutDialog.h"
#include "tests/screens/ScreenTestSupport.h"

namespace {

using namespace print_layout_table;
using screen_test::Acknowledge;
using screen_test::Answer;
using screen_test::Click;

// Runs the real dialog modally under a script. The first step gets the layout dialog, and the
// later steps get the message boxes in the order they open.
class LayoutDialogTest : public screen_test::ProgramFixture {
protected:
    // Runs the dialog; `steps` handle it and every box it opens, in order.
    int Run(std::vector<framework_test::ModalScript::Step> steps)
    {
        // The script must exist before DoModal, which does not return until the dialog has closed.
        framework_test::ModalScript script(std::move(steps));
        CPrintLayoutDialog dialog(nullptr);
        const int result = dialog.DoModal();
        // Tests compare this count with the number of steps they gave: a lower count means that an
        // expected box never opened.
        stepsRun = script.StepsRun();
        extraBoxes = script.extra;
        return result;
    }
    static CPrintLayoutDialog& Layout(CDialog* d) { return *dynamic_cast<CPrintLayoutDialog*>(d); }
    static void Type(CPrintLayoutDialog& d, Field f, const char* text) { d.GetField(f)->setText(QString::fromLatin1(text)); }
    // The message is handled before this returns, including any box it opens. A step can therefore
    // press a button and check the dialog's state on its next line, after the script has answered
    // the box.
    static void Press(CPrintLayoutDialog& d, int id) { d.SendMessage(WM_BUTTON_CLICKED, id, 0); }
    static std::string Text(CPrintLayoutDialog& d, Field f) { return d.GetField(f)->text().toStdString(); }

    size_t stepsRun { 0 };
    // Boxes that opened without a step for them.
    int extraBoxes { 0 };
};

TEST(LayoutPreview, ScalesEachLengthToWholePixels)
{
    // The page is 300 by 400 pixels for 210 by 297 mm, and each length is cut to whole pixels
    // before it is added. Across, 10 mm gives 14, 86 gives 122 and a gap of 5 gives 7, so column 1
    // starts at 14 + 122 + 7 = 143. Down, 10 mm gives 13, 54 gives 72 and a gap gives 6, so the
    // rows are 78 apart.
    const auto g = CPrintLayoutPreview::GeometryOf(10, 10, 86, 54, 5, 5);
    EXPECT_EQ(g.width, 122);
    EXPECT_EQ(g.height, 72);
    EXPECT_EQ(g.ColumnX(0), 14);
    EXPECT_EQ(g.ColumnX(1), 143);
    const int rows[] = { 13, 91, 169, 247 };
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(g.RowY(r), rows[r]);
    // Nonsense typed into a field still gives a page that can be drawn.
    const auto huge = CPrintLayoutPreview::GeometryOf(1e300, -1e300, 1e12, 0, 0, 0);
    // Values this large do not fit an int, so they are limited to a million either way before the
    // conversion.
    EXPECT_EQ(huge.left, 1000000);
    EXPECT_EQ(huge.top, -1000000);
}

TEST_F(LayoutDialogTest, PreviewDrawsTheStoredLayoutInTheTestColour)
{
    QImage before, after;
    Run({ [&](CDialog* d) {
        CPrintLayoutDialog& dialog = Layout(d);
        // Pending paint events have to run first, or the picture taken would show an older state.
        screen_test::ProcessPending();
        before = screen_test::Shot(dialog.GetPreview());
        screen_test::SaveShot(dialog, "print-layout");
        Press(dialog, 1284);  // blue
        screen_test::ProcessPending();
        after = screen_test::Shot(dialog.GetPreview());
        Press(dialog, kCloseId);
    } });
    ASSERT_EQ(before.size(), QSize(300, 400));
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
    // The sample settings: margins 10, cards 86 x 54, gaps 5.
    for (const QPoint corner : { QPoint(14, 13), QPoint(136, 13), QPoint(143, 91), QPoint(265, 319), QPoint(14, 247) })
        EXPECT_EQ(before.pixel(corner), red) << corner.x() << "," << corner.y();
    EXPECT_EQ(before.pixel(75, 13), red);   // top edge
    EXPECT_EQ(before.pixel(14, 50), red);   // left edge
    EXPECT_EQ(before.pixel(15, 14), white); // inside
    EXPECT_EQ(before.pixel(140, 50), white);  // in the gap between the columns
    EXPECT_EQ(before.pixel(13, 13), white);
    // The preview is redrawn in the new colour at once, without anything being saved.
    EXPECT_EQ(after.pixel(14, 13), blue);
    EXPECT_EQ(stepsRun, 1u);  // closing on unchanged values asks nothing
}

TEST_F(LayoutDialogTest, ValuesOutsideTheirBoundsAreRefusedUntilMended)
{
    int error = -1;
    const int result = Run({
        [&](CDialog* d) {
            CPrintLayoutDialog& dialog = Layout(d);
            Type(dialog, CardWidth, "95");  // bound 90
            Press(dialog, kCloseId);        // error 20, the dialog stays
            // The error box has already been opened and acknowledged by the second step when this
            // line runs.
            EXPECT_TRUE(dialog.IsModal());
            EXPECT_EQ(Text(dialog, CardWidth), "95");
            Type(dialog, CardWidth, "80");
            // The width is now within its bound, so the second refusal comes from the row gap
            // alone.
            Type(dialog, RowGap, "-1");     // bound 0
            Press(dialog, kCloseId);
            Type(dialog, RowGap, "7.5");
            Press(dialog, kCloseId);        // question 18: save
        },
        [&](CDialog* box) { EXPECT_TRUE(Acknowledge(box, &error)); },
        [&](CDialog* box) { EXPECT_TRUE(Acknowledge(box, &error)); },
        [&](CDialog* box) {
            EXPECT_EQ(dynamic_cast<CMessageDialog*>(box)->GetNumber(), 18);
            EXPECT_TRUE(Answer(box, 3));
        },
    });
    EXPECT_EQ(result, IDOK);
    // Both boxes write to this variable, so the value checked is that of the second, for the row
    // gap.
    EXPECT_EQ(error, 20);
    EXPECT_EQ(stepsRun, 4u);
    EXPECT_STREQ(Settings().GetCardWidth(), "80.00");
    // The row gap is stored under the name GapTopMargin. Saved values have two decimals and are
    // padded with a space to five characters.
    EXPECT_STREQ(Settings().GetGapTopMargin(), " 7.50");
    EXPECT_STREQ(Settings().GetLeftMargin(), "10.00");
}

TEST_F(LayoutDialogTest, ClosingAnswersStaySaveOrDiscard)
{
    // Answer 5 discards the change and 3 saves it. Both rounds first give answer 1, which keeps
    // the dialog open.
    for (int answer : { 5, 3 }) {
        // Reset for each round, so that the second does not start from a value the first may have
        // saved.
        Settings().SetCardHeight("54.00");
        int questions = 0;
        Run({
            [&](CDialog* d) {
                CPrintLayoutDialog& dialog = Layout(d);
                Type(dialog, CardHeight, "50");
                Press(dialog, kCloseId);  // stay
                EXPECT_TRUE(dialog.IsModal());
                Press(dialog, kCloseId);
            },
            [&](CDialog* box) { ++questions, Answer(box, 1); },
            [&](CDialog* box) { ++questions, Answer(box, answer); },
        });
        // The typed 50 must survive the first answer, or the second press would close without
        // asking.
        EXPECT_EQ(questions, 2);
        EXPECT_STREQ(Settings().GetCardHeight(), answer == 3 ? "50.00" : "54.00") << answer;
    }
}

TEST_F(LayoutDialogTest, ShowingOtherUnitsKeepsTheMillimetresAndOnlyTypedValuesAreConverted)
{
    std::vector<std::string> inches, back;
    CPrintLayoutDialog::Values inchValues {}, backValues {};
    Run({
        [&](CDialog* d) {
            CPrintLayoutDialog& dialog = Layout(d);
            Press(dialog, kUnitId);
            EXPECT_EQ(dialog.IsInches(), 1);
            for (int f = 0; f < FieldCount; ++f)
                inches.push_back(Text(dialog, static_cast<Field>(f)));
            // Read while inches are showing, yet the values come back in millimetres.
            inchValues = dialog.ReadValues();
            Press(dialog, kUnitId);
            EXPECT_EQ(dialog.IsInches(), 0);
            for (int f = 0; f < FieldCount; ++f)
                back.push_back(Text(dialog, static_cast<Field>(f)));
            backValues = dialog.ReadValues();
            Press(dialog, kCloseId);  // nothing was edited: closes without a question
        },
    });
    // The texts are rounded: 10 / 25.4 is 0.394 and shows as 0.39, and 86 / 25.4 is 3.386 and
    // shows as 3.39.
    const std::vector<std::string> expectInches { " 0.39", " 0.39", " 3.39", " 2.13", " 0.20", " 0.20" };
    EXPECT_EQ(inches, expectInches);
    // Converting the shown 3.39 back would give 86.11, so switching units twice would alter the
    // stored layout. The dialog therefore keeps the millimetres of fields that were not edited.
    EXPECT_EQ(inchValues[CardWidth], 86.0);  // the stored millimetres, not 3.39 in read back
    const std::vector<std::string> expectBack { "10.00", "10.00", "86.00", "54.00", " 5.00", " 5.00" };
    EXPECT_EQ(back, expectBack);
    EXPECT_EQ(backValues, (CPrintLayoutDialog::Values { 10, 10, 86, 54, 5, 5 }));
    EXPECT_EQ(stepsRun, 1u);
    EXPECT_EQ(extraBoxes, 0);
    EXPECT_STREQ(Settings().GetCardWidth(), "86.00");

    // A value typed in inches is converted; the untouched ones keep their millimetres.
    Run({
        [&](CDialog* d) {
            CPrintLayoutDialog& dialog = Layout(d);
            Press(dialog, kUnitId);
            Type(dialog, CardWidth, "3.5");
            Press(dialog, kUnitId);
            // 3.5 * 25.4 = 88.9.
            EXPECT_EQ(Text(dialog, CardWidth), "88.90");
            Press(dialog, kCloseId);
        },
        [&](CDialog* box) {
            EXPECT_EQ(dynamic_cast<CMessageDialog*>(box)->GetNumber(), 18);
            Answer(box, 3);  // save
        },
    });
    EXPECT_EQ(stepsRun, 2u);
    EXPECT_STREQ(Settings().GetCardWidth(), "88.90");
    // 2.13 inches read back would have been stored as 54.10, so this shows that the height was not
    // converted.
    EXPECT_STREQ(Settings().GetCardHeight(), "54.00");
    EXPECT_STREQ(Settings().GetGapTopMargin(), " 5.00");
}

TEST_F(LayoutDialogTest, DefaultsComeBackInMillimetres)
{
    Run({
        [&](CDialog* d) {
            CPrintLayoutDialog& dialog = Layout(d);
            Type(dialog, TopMargin, "3");
            Type(dialog, CardWidth, "70");
            Press(dialog, kUnitId);
            // The first question is answered with 1, which leaves both the typed values and the
            // inches as they are.
            Press(dialog, kDefaultsId);  // cancelled: nothing changes
            EXPECT_EQ(dialog.IsInches(), 1);
            // The second question is answered with 0, which accepts: the defaults replace the
            // fields and the units return to millimetres.
            Press(dialog, kDefaultsId);
            EXPECT_EQ(dialog.IsInches(), 0);
            EXPECT_EQ(Text(dialog, TopMargin), "10.00");
            EXPECT_EQ(Text(dialog, CardWidth), "86.00");
            // The sample settings equal the defaults, so nothing counts as changed and closing
            // asks no question.
            EXPECT_FALSE(dialog.IsChanged());
            Press(dialog, kCloseId);
        },
        [&](CDialog* box) { Answer(box, 1); },
        [&](CDialog* box) {
            EXPECT_EQ(dynamic_cast<CMessageDialog*>(box)->GetNumber(), 21);
            Answer(box, 0);
        },
    });
    EXPECT_EQ(stepsRun, 3u);
    EXPECT_EQ(extraBoxes, 0);
}

TEST_F(LayoutDialogTest, StoredGapOfZeroIsShownAndUnusableValuesOfferTheDefaults)
{
    Settings().SetGapTopMargin("0");
    Run({ [&](CDialog* d) {
        CPrintLayoutDialog& dialog = Layout(d);
        // The stored text is shown as it is, without two decimals. A gap of zero is usable, so it
        // must not be mistaken for a missing value.
        EXPECT_EQ(Text(dialog, RowGap), "0");
        EXPECT_EQ(Text(dialog, CardWidth), "86.00");
        Press(dialog, kCloseId);
    } });
    EXPECT_EQ(stepsRun, 1u);

    // A card without a width cannot be printed: the defaults are shown, and
    // since they are not what is stored, closing offers to store them.
    Settings().SetCardWidth("");
    Run({
        [&](CDialog* d) {
            CPrintLayoutDialog& dialog = Layout(d);
            EXPECT_EQ(Text(dialog, CardWidth), "86.00");
            // The defaults replace the whole set and not just the unusable width, so the stored
            // gap of 0 gives way to 5.00 as well.
            EXPECT_EQ(Text(dialog, RowGap), "5.00");
            Press(dialog, kCloseId);
        },
        [&](CDialog* box) { Answer(box, 3); },
    });
    EXPECT_EQ(stepsRun, 2u);
    EXPECT_STREQ(Settings().GetCardWidth(), "86.00");
    // The field showed "5.00", while the saved text is padded again.
    EXPECT_STREQ(Settings().GetGapTopMargin(), " 5.00");
}

TEST_F(LayoutDialogTest, UnchangedValuesCloseEvenWithoutBoundsInTheSettings)
{
    Settings().SetTopMargin("40");  // beyond its bound of 25, as a hand-edited file may hold
    const int result = Run({ [&](CDialog* d) { Press(Layout(d), kCloseId); } });
    // Bounds are checked for changed values only, so a user can always leave a dialog whose stored
    // values break them.
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(stepsRun, 1u);
    EXPECT_EQ(extraBoxes, 0);
}

TEST_F(LayoutDialogTest, CropMarkFacesFollowTheFlag)
{
    Run({ [&](CDialog* d) {
        CPrintLayoutDialog& dialog = Layout(d);
        EXPECT_EQ(dialog.GetCropMarks(), 1);
        // Two buttons stand for one flag, one face for each state, and exactly one of them is
        // visible.
        EXPECT_TRUE(dialog.GetButton(kCropMarksOnButton).IsWindowVisible());
        EXPECT_FALSE(dialog.GetButton(kCropMarksOffButton).IsWindowVisible());
        // Clicking the visible face clears the flag and brings up the other face.
        Click(dialog.GetButton(kCropMarksOnButton));
        screen_test::ProcessPending();
        EXPECT_EQ(dialog.GetCropMarks(), 0);
        EXPECT_FALSE(dialog.GetButton(kCropMarksOnButton).IsWindowVisible());
        EXPECT_TRUE(dialog.GetButton(kCropMarksOffButton).IsWindowVisible());
        Press(dialog, kCloseId);
    } });
}

// The test sheet with values typed but not saved: each of the eight pictures
// fills the place the preview outlines, within the preview's whole pixels.
TEST_F(LayoutDialogTest, TestSheetLandsWhereThePreviewShowsIt)
{
    CPrintLayoutPreview::Geometry preview {};
    Run({ [&](CDialog* d) {
        CPrintLayoutDialog& dialog = Layout(d);
        Type(dialog, LeftMargin, "20");
        Type(dialog, TopMargin, "15");
        Type(dialog, CardWidth, "80");
        Type(dialog, CardHeight, "50");
        Type(dialog, ColumnGap, "8");
        Type(dialog, RowGap, "6");
        Press(dialog, 1286);  // green
        // The geometry is taken now, because the fields are changed back further down.
        preview = dialog.GetPreview().GetGeometry();
        Press(dialog, kTestPrintId);
        // Putting the stored values back lets the dialog close without the saving question, for
        // which this script has no step.
        Type(dialog, LeftMargin, "10");
        Type(dialog, TopMargin, "10");
        Type(dialog, CardWidth, "86");
        Type(dialog, CardHeight, "54");
        Type(dialog, ColumnGap, "5");
        Type(dialog, RowGap, "5");
        Press(dialog, kCloseId);
    } });
    EXPECT_STREQ(Settings().GetLeftMargin(), "10.00");
    const std::vector<MemoryPrintJob> jobs = TakeMemoryPrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].pages.size(), 1u);
    const QImage& page = jobs[0].pages[0];
    // Preview pixels per millimetre, about 1.43 across and 1.35 down, used to turn preview
    // positions back into millimetres.
    const double fx = 300 / 210.0, fy = 400 / 297.0;
    auto isGreen = [&](int x, int y) {
        const QRgb c = page.pixel(x, y);
        return qGreen(c) > 200 && qRed(c) < 60 && qBlue(c) < 60;
    };
    for (int column = 0; column < 2; ++column) {
        for (int row = 0; row < 4; ++row) {
            // The picture's solid border marks the place's edges on paper.
            const double previewX = preview.ColumnX(column) / fx, previewY = preview.RowY(row) / fy;
            // Columns repeat every 80 + 8 = 88 mm and rows every 50 + 6 = 56 mm, so the last card,
            // column 1 in row 3, starts at 108 mm and 183 mm.
            const int expectLeft = (20 + column * 88) * screen_test::kDotsPerMM;
            const int expectTop = (15 + row * 56) * screen_test::kDotsPerMM;
            // The search for each edge starts 30 dots outside the expected place and moves
            // inwards. It looks 300 dots along the other direction, well away from the corner, so
            // a small error there cannot disturb it.
            int left = expectLeft - 30, top = expectTop - 30;
            while (left < expectLeft + 30 && !isGreen(left, expectTop + 300))
                ++left;
            while (top < expectTop + 30 && !isGreen(expectLeft + 300, top))
                ++top;
            EXPECT_NEAR(left / double(screen_test::kDotsPerMM), 20 + column * 88, 0.2) << column << "," << row;
            EXPECT_NEAR(top / double(screen_test::kDotsPerMM), 15 + row * 56, 0.2) << column << "," << row;
            // Each length of the preview is cut to whole pixels on its own, so
            // it may lie short by one pixel per length it adds up.
            const double printedX = left / double(screen_test::kDotsPerMM), printedY = top / double(screen_test::kDotsPerMM);
            EXPECT_LE(previewX, printedX + 0.1);
            // Column 1 adds up a margin, a width and a gap, so it may fall short by up to 1 + 2 =
            // 3 pixels, or 2.1 mm. Here 28 + 114 + 11 = 153 pixels is 107.1 mm against the printed
            // 108. Row 3 adds up seven lengths and is allowed seven pixels.
            EXPECT_LT(printedX - previewX, (1 + 2 * column) / fx) << column << "," << row;
            EXPECT_LE(previewY, printedY + 0.1);
            EXPECT_LT(printedY - previewY, (1 + 2 * row) / fy) << column << "," << row;
        }
    }
}

TEST_F(LayoutDialogTest, FailedTestSheetIsReported)
{
    MemoryPrinterSetup broken = screen_test::A4Paper();
    broken.startDocFails = true;
    // Set before the dialog runs, so that the test print meets the failing printer.
    SetMemoryPrinterForTesting(broken);
    int error = -1;
    Run({
        [&](CDialog* d) {
            Press(Layout(d), kTestPrintId);
            Press(Layout(d), kCloseId);
        },
        [&](CDialog* box) { Acknowledge(box, &error); },
    });
    // The variable starts at -1, so 16 also proves that the box was opened and acknowledged.
    EXPECT_EQ(error, 16);
}

}  // namespace
