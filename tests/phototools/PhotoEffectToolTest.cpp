// The colour-effect tool: settings copied in, the sources (the cropped photo on
// white), the choices and their undo point, each sample's forced and skipped
// entries, and Apply rebuilding the screen copy from the unfiltered photo.
#include "tests/phototools/PhotoToolTestSupport.h"

#include <vector>

#include "document/PhotoEffectTool.h"

namespace {

using namespace phototest;

// Flips the three colour bytes and forces full alpha, so white 0xFFFFFFFF becomes black
// 0xFF000000.
std::uint32_t Negative(std::uint32_t pixel)
{
    return (pixel ^ 0x00FFFFFFu) | 0xFF000000u;
}

void SetAll(EffectSetting* effects, EffectSetting value)
{
    for (int i = 0; i < kEffectCount; ++i)
        effects[i] = value;
}

// The pixels of a rendered block, which the call frees.
std::vector<std::uint32_t> Pixels(PackedDib* block)
{
    std::vector<std::uint32_t> out;
    CGvDib24 image;
    // A null block gives an empty vector, so a failed rendering shows up in the callers' size
    // checks instead of crashing.
    if (!block || !image.Attach(block, 0))
        return out;
    // Row by row from the top, so pixel (x, y) is found at index y * width + x.
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            out.push_back(image.GetPixel(x, y));
    return out;
}

class EffectTool : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        SetPhoto(1, 200, 150, 12);  // on the card at 110 x 82
    }

    // The sample source with these settings applied, worked out independently.
    std::vector<std::uint32_t> Expected(const EffectSetting* effects)
    {
        // ApplyPhotoEffects changes the image it is given, so it gets a copy and the tool's own
        // sample source stays as it was.
        auto* copy = new CGvDib24;
        copy->Copy(const_cast<CGvDib24*>(tool.GetSampleSource()));
        ApplyPhotoEffects(copy, effects);
        // Detach takes the block out of the image; it therefore survives the delete and is freed
        // by Pixels.
        PackedDib* block = copy->Detach();
        delete copy;
        return Pixels(block);
    }

    CPhotoEffectTool tool;
};

TEST_F(EffectTool, SetupTakesTheRowsSettingsAndShowsTheCroppedPhotoOnWhite)
{
    doc.GetEffects(1)[3] = EffectSetting { 1, 0, 255 };
    // A switched-off entry with values of its own, to check that parameters are copied whether or
    // not the entry is enabled.
    doc.GetEffects(1)[9] = EffectSetting { 0, 64, 100 };
    // A crop of 100 x 80 pixels; its right and bottom edges are exclusive, so its last pixel is
    // (119, 89).
    doc.GetFullPhoto(1)->SetViewRect(20, 10, 120, 90);
    CGvDib24* full = doc.GetFullPhoto(1);
    ASSERT_TRUE(tool.Setup(1, &doc));
    EXPECT_EQ(tool.GetRow(), 1);
    for (int i = 0; i < kEffectCount; ++i) {
        EXPECT_EQ(tool.GetWorking()[i].enabled, doc.GetEffects(1)[i].enabled);
        EXPECT_EQ(tool.GetUndo()[i].p1, doc.GetEffects(1)[i].p1);
    }
    EXPECT_EQ(tool.GetWorking()[9].p2, 100);

    // The card's proportions 110 x 82 fitted into 160: rows 20 to 138.
    const CGvDib24* preview = tool.GetPreviewSource();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->GetWidth(), 160);
    EXPECT_EQ(tool.GetSampleSource()->GetWidth(), 80);
    EXPECT_EQ(tool.GetSampleSource()->GetHeight(), 80);
    auto* p = const_cast<CGvDib24*>(preview);
    // Fitting 110 x 82 to a width of 160 gives 160 * 82 / 110, about 119 rows. The remaining 41
    // are split into 20 above and 21 below, so rows 19 and 139 are still white.
    EXPECT_EQ(p->GetPixel(0, 19), 0xFFFFFFFFu);
    EXPECT_EQ(p->GetPixel(0, 20), PhotoPixel(20, 10, 12));
    EXPECT_EQ(p->GetPixel(159, 138), PhotoPixel(119, 89, 12));
    EXPECT_EQ(p->GetPixel(80, 139), 0xFFFFFFFFu);
    // The document's photo is untouched.
    EXPECT_EQ(doc.GetFullPhoto(1), full);
    ExpectRect(ViewRect(full), 20, 10, 120, 90);

    // The preview applies the enabled entries (here the negative only).
    const std::vector<std::uint32_t> shown = Pixels(tool.RenderPreview());
    ASSERT_EQ(shown.size(), 160u * 160u);
    // Index 20 * 160 is the first pixel of row 20, where the photo begins.
    EXPECT_EQ(shown[20 * 160], Negative(PhotoPixel(20, 10, 12)));
    // The effects run over the whole square, so the white margin is inverted to black as well.
    EXPECT_EQ(shown[0], Negative(0xFFFFFFFFu));
}

TEST_F(EffectTool, UndoExchangesTheCopiesAndResetCanBeUndone)
{
    ASSERT_TRUE(tool.Setup(1, &doc));
    tool.PickEffect12();
    tool.PickEffect9Value64();
    // Each choice sets its own undo point, so this takes back only the second one: entry 9 goes
    // off while entry 12 stays on.
    tool.Undo();
    EXPECT_EQ(tool.GetWorking()[9].enabled, 0);
    EXPECT_EQ(tool.GetWorking()[12].enabled, 1);
    // Undo swaps the working and undo copies rather than dropping one, which is why a second call
    // brings the choice back.
    tool.Undo();  // redo
    EXPECT_EQ(tool.GetWorking()[9].enabled, 1);
    EXPECT_EQ(tool.GetWorking()[9].p1, 64);

    tool.Reset();
    for (int i = 0; i < kEffectCount; ++i) {
        EXPECT_EQ(tool.GetWorking()[i].enabled, 0);
        EXPECT_EQ(tool.GetWorking()[i].p2, 255);
    }
    // Reset sets an undo point too, so the values it cleared return.
    tool.Undo();
    EXPECT_EQ(tool.GetWorking()[9].p1, 64);
    EXPECT_EQ(tool.GetWorking()[12].enabled, 1);
}

// One row of the table: the method to call and its expected effect on the entries.
struct Choice {
    const char* name;
    void (CPhotoEffectTool::*choose)();
    int on;       // -1: none
    // Every entry starts with p1 11 and p2 77, so a p1 of 11 in the table likewise means that the
    // value is kept.
    int p1, p2;   // of the entry switched on; p2 77 means kept
    std::vector<int> off;
};

const Choice kChoices[] = {
    { "AdjustEffect6", &CPhotoEffectTool::AdjustEffect6, 6, 11, 77, { 4, 5 } },
    { "AdjustEffect9Value192", &CPhotoEffectTool::AdjustEffect9Value192, 9, 192, 77, {} },
    { "AdjustEffect9Value0", &CPhotoEffectTool::AdjustEffect9Value0, 9, 0, 77, {} },
    { "AdjustEffect1", &CPhotoEffectTool::AdjustEffect1, 1, 11, 77, { 2 } },
    { "AdjustEffect2", &CPhotoEffectTool::AdjustEffect2, 2, 11, 77, { 1 } },
    { "AdjustEffect3", &CPhotoEffectTool::AdjustEffect3, 3, 11, 77, {} },
    { "PickEffect9Value360", &CPhotoEffectTool::PickEffect9Value360, 9, 360, 77, {} },
    { "PickEffect9Value0", &CPhotoEffectTool::PickEffect9Value0, 9, 0, 77, {} },
    { "PickEffect9Value32", &CPhotoEffectTool::PickEffect9Value32, 9, 32, 77, {} },
    { "PickEffect9Value256", &CPhotoEffectTool::PickEffect9Value256, 9, 256, 77, {} },
    { "PickEffect9Value128", &CPhotoEffectTool::PickEffect9Value128, 9, 128, 77, {} },
    { "PickEffect9Value64", &CPhotoEffectTool::PickEffect9Value64, 9, 64, 77, {} },
    { "PickEffect12", &CPhotoEffectTool::PickEffect12, 12, 4, 77, {} },
    { "PickEffect4Low", &CPhotoEffectTool::PickEffect4Low, 4, 50, 205, { 5, 6 } },
    { "PickEffect4High", &CPhotoEffectTool::PickEffect4High, 4, -50, 305, { 5, 6 } },
    { "SetModeNone", &CPhotoEffectTool::SetModeNone, -1, 0, 0, { 10, 11 } },
    { "SetModeEffect10", &CPhotoEffectTool::SetModeEffect10, 10, 11, 77, { 11 } },
    { "SetModeEffect11", &CPhotoEffectTool::SetModeEffect11, 11, 11, 77, { 10 } },
};

TEST_F(EffectTool, EachChoiceSwitchesItsEntryOnAndItsRivalsOffAfterAnUndoPoint)
{
    for (const Choice& c : kChoices) {
        // Starting with everything off shows that the chosen entry is switched on; starting with
        // everything on shows that its rivals are switched off. In both runs the unrelated entries
        // must keep their state.
        for (int start : { 0, 1 }) {
            SetAll(doc.GetEffects(1), EffectSetting { start, 11, 77 });
            ASSERT_TRUE(tool.Setup(1, &doc));
            (tool.*c.choose)();
            for (int i = 0; i < kEffectCount; ++i) {
                const EffectSetting& e = tool.GetWorking()[i];
                const bool off = std::find(c.off.begin(), c.off.end(), i) != c.off.end();
                // The chosen entry is on, a rival is off, and the rest keep the start value. For
                // SetModeNone the index -1 matches no entry, so only the rivals change.
                const int enabled = i == c.on ? 1 : off ? 0 : start;
                EXPECT_EQ(e.enabled, enabled) << c.name << " entry " << i << " from " << start;
                // Rivals lose only their enabled flag; their parameters stay, ready for when they
                // are switched on again.
                EXPECT_EQ(e.p1, i == c.on ? c.p1 : 11) << c.name << " entry " << i;
                EXPECT_EQ(e.p2, i == c.on ? c.p2 : 77) << c.name << " entry " << i;
                // The undo copy must show the state from before the choice, for the changed
                // entries as well.
                EXPECT_EQ(tool.GetUndo()[i].enabled, start) << c.name << " undo " << i;
            }
        }
    }
}

// One row of the sample table: the entry a rendering forces on with fixed parameters, and those it
// leaves out.
struct Sample {
    const char* name;
    PackedDib* (CPhotoEffectTool::*render)() const;
    int forced;
    int p1, p2;
    std::vector<int> skipped;
};

// Samples bring their own parameters where the choices keep the stored ones: PickEffect9Value64
// leaves p2 alone, but its sample uses 255, and the samples for entries 10 and 11 use 0 and 255.
const Sample kSamples[] = {
    { "Effect9Sample360", &CPhotoEffectTool::RenderEffect9Sample360, 9, 360, 255, {} },
    { "Effect9Sample0", &CPhotoEffectTool::RenderEffect9Sample0, 9, 0, 255, {} },
    { "Effect9Sample32", &CPhotoEffectTool::RenderEffect9Sample32, 9, 32, 255, {} },
    { "Effect9Sample256", &CPhotoEffectTool::RenderEffect9Sample256, 9, 256, 255, {} },
    { "Effect9Sample128", &CPhotoEffectTool::RenderEffect9Sample128, 9, 128, 255, {} },
    { "Effect9Sample64", &CPhotoEffectTool::RenderEffect9Sample64, 9, 64, 255, {} },
    { "Effect12Sample", &CPhotoEffectTool::RenderEffect12Sample, 12, 4, 255, {} },
    { "Effect4LowSample", &CPhotoEffectTool::RenderEffect4LowSample, 4, 50, 205, { 5, 6 } },
    { "Effect4HighSample", &CPhotoEffectTool::RenderEffect4HighSample, 4, -50, 305, { 5, 6 } },
    { "ModeNoneSample", &CPhotoEffectTool::RenderModeNoneSample, -1, 0, 0, { 10, 11 } },
    { "ModeEffect10Sample", &CPhotoEffectTool::RenderModeEffect10Sample, 10, 0, 255, { 11 } },
    { "ModeEffect11Sample", &CPhotoEffectTool::RenderModeEffect11Sample, 11, 0, 255, { 10 } },
};

TEST_F(EffectTool, EachSampleForcesItsEntryAndSkipsTheOnesItsChoiceSwitchesOff)
{
    // Working copy: equalise, sepia and grey on, hue rotation off at 200.
    EffectSetting* stored = doc.GetEffects(1);
    stored[6] = EffectSetting { 1, 0, 255 };
    stored[9] = EffectSetting { 0, 200, 90 };
    stored[10] = EffectSetting { 1, 0, 128 };
    stored[11] = EffectSetting { 1, 0, 128 };
    ASSERT_TRUE(tool.Setup(1, &doc));
    for (const Sample& s : kSamples) {
        EffectSetting expected[kEffectCount];
        std::copy(stored, stored + kEffectCount, expected);
        for (int i : s.skipped)
            expected[i].enabled = 0;
        // The forced entry replaces the stored one completely, including its parameters, so entry
        // 9 with p1 200 and p2 90 becomes 64 and 255 in the sample for 64.
        if (s.forced >= 0)
            expected[s.forced] = EffectSetting { 1, s.p1, s.p2 };
        const std::vector<std::uint32_t> rendered = Pixels((tool.*s.render)());
        ASSERT_EQ(rendered.size(), 80u * 80u) << s.name;
        // Compared as a plain truth value, so a mismatch names the sample without printing two
        // lists of 6400 pixels.
        EXPECT_TRUE(rendered == Expected(expected)) << s.name;
    }
    // The fixture tells skipping apart: with equalise kept the high-levels
    // sample would look otherwise.
    EffectSetting withSix[kEffectCount];
    std::copy(stored, stored + kEffectCount, withSix);
    // The settings of the high-levels sample, except that entry 6 stays on. If this gave the same
    // picture, the loop above could not tell whether entry 6 was skipped.
    withSix[4] = EffectSetting { 1, -50, 305 };
    withSix[5].enabled = 0;
    EXPECT_FALSE(Pixels(tool.RenderEffect4HighSample()) == Expected(withSix));
    // And forcing: hue rotation by 64 shows although the working copy has it off.
    EXPECT_FALSE(Pixels(tool.RenderEffect9Sample64()) == Expected(stored));
}

TEST_F(EffectTool, AnEmptySlotRefusesSetupAndRendersNothing)
{
    // Only row 1 has a photo in this fixture, so rows 4 and 2 are refused, as are a missing
    // document and one without a card.
    EXPECT_FALSE(tool.Setup(4, &doc));
    EXPECT_EQ(tool.RenderPreview(), nullptr);
    for (const Sample& s : kSamples)
        EXPECT_EQ((tool.*s.render)(), nullptr) << s.name;
    EXPECT_FALSE(tool.Setup(1, nullptr));
    EXPECT_FALSE(tool.Setup(2, &doc));
    CCardDocument noCard;
    EXPECT_FALSE(tool.Setup(1, &noCard));
    // After a refused setup, a choice followed by Apply must leave the document's settings alone.
    tool.AdjustEffect3();
    tool.Apply();
    EXPECT_EQ(doc.GetEffects(1)[3].enabled, 0);
}

TEST_F(EffectTool, ApplyRebuildsTheScreenCopyFromTheUnfilteredPhotoKeepingTheCrop)
{
    SetPhoto(4, 960, 480, 21);  // halved: screen copy 480 x 240
    // The same crop in two scales: the screen copy is half the photo's size, so (40, 20, 240, 220)
    // becomes (20, 10, 120, 110).
    doc.GetFullPhoto(4)->SetViewRect(40, 20, 240, 220);
    doc.GetScreenCopy(4)->SetViewRect(20, 10, 120, 110);
    CGvDib24* before = doc.GetScreenCopy(4);
    ASSERT_TRUE(tool.Setup(4, &doc));
    tool.AdjustEffect3();
    // Applying twice shows which picture is the starting point: a negative made from the already
    // filtered screen copy would return the original colours in the second round.
    for (int round = 0; round < 2; ++round) {
        tool.Apply();
        CGvDib24* screen = doc.GetScreenCopy(4);
        ASSERT_TRUE(screen);
        // The pointer was taken before the first Apply, so it says something only about that
        // round.
        if (round == 0) {
            EXPECT_NE(screen, before);
        }
        EXPECT_EQ(doc.GetEffects(4)[3].enabled, 1);
        EXPECT_EQ(screen->GetWidth(), 480);
        // Negative once, however often applied.
        EXPECT_EQ(screen->GetPixel(0, 0), Negative(PhotoPixel(0, 0, 21)));
        // Pixel (30, 17) of the halved copy corresponds to (60, 34) in the full photo.
        EXPECT_EQ(screen->GetPixel(30, 17), Negative(PhotoPixel(60, 34, 21)));
        ExpectRect(ViewRect(screen), 20, 10, 120, 110);
        // The row's top-left corner on the card shows the crop's origin, (40, 20) in the full
        // photo, so the card itself has been redrawn with the effect.
        EXPECT_EQ(Card().GetPixel(Row(4).x, Row(4).y), Negative(PhotoPixel(40, 20, 21)));
    }
    // The full photo must stay unfiltered, as later calls to Apply start from it.
    EXPECT_EQ(doc.GetFullPhoto(4)->GetPixel(0, 0), PhotoPixel(0, 0, 21));
    EXPECT_TRUE(doc.IsModified());
    // The other photo keeps its settings.
    EXPECT_EQ(doc.GetEffects(1)[3].enabled, 0);
}

}  // namespace
