// Cards built from generated templates, saved and loaded back: rows,
// rectangles, texts, effects and crops survive; progress runs in order to
// 100; damaged files give their result codes and leave no "Kzm" file; a save
// that fails half-way leaves the previous card byte for byte; saves within
// one second keep each other's files; saving leaves the card as it was.
#include <cmath>
#include <functional>
#include <cstring>

#include "document/CardFileReader.h"
#include "document/SavedCardFile.h"
#include "document/TemplateFile.h"
#include "imaging/files/GvImageFile.h"
#include "imaging/GvDib24.h"
#include "imaging/GvDib32.h"
#include "imaging/GvEffectText.h"
#include "platform/system/Clock.h"
#include "tests/cardfiles/CardFilesSupport.h"
#include "tools/temwriter/TemWriter.h"

namespace {

using namespace cardfiles;

// Every save in these tests reads this clock, so file names can be written out in advance: 2024,
// 3, 5 and 9:07:03 give "Card20240305090703.DAT". The fields not set here stay zero from the
// braces.
SYSTEMTIME FixedTime()
{
    SYSTEMTIME t {};
    t.wYear = 2024;
    t.wMonth = 3;
    t.wDay = 5;
    t.wHour = 9;
    t.wMinute = 7;
    t.wSecond = 3;
    return t;
}

// Everything of a card that a save and a load must keep.
struct RowState {
    // StateOf fills this struct by position, so the order of these fields must match its
    // initialiser list. All of them but the last are plain ints, and two swapped ones would
    // compile without a word.
    int type, x, y, width, height, maskIndex, parentIndex;
    BYTE locked;
};

// A copy by value that shares nothing with the document, so it stays valid after later edits,
// saves or loads. In the arrays of two, index 0 is row 1 and index 1 is row 4, the two photo rows.
// Photo pixels are left out because JPEG changes them.
struct CardState {
    RowState rows[CARD_ROW_COUNT];
    std::string texts[CARD_ROW_COUNT];
    int photoWidth[2], photoHeight[2];
    BYTE halved[2];
    CGvRect crop[2];
    EffectSetting effects[2][kEffectCount];
    BYTE swapped, landscape;
};

// Each test gets its own folders, a host window, an empty document and a stopped clock. The host
// is declared before the document, so it is destroyed after it and the pointer given to SetHost
// stays good for the document's whole life.
class CardFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before a window is made, so this comes before
        // host.CreateEx. The object is a static, made by the first test that gets here and shared
        // by the later ones.
        EnsureApp();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string safe = name;
        // A parameterised test has a name such as "SavedCardLoadsBackAsItWasSaved/LandscapeSetA".
        // Left alone, the slash would put its scratch folder one level deeper.
        std::replace(safe.begin(), safe.end(), '/', '_');
        const std::string root = ScratchFolder(safe);
        templates = root + "tem/";
        saves = root + "save/";
        fs::create_directories(templates);
        fs::create_directories(saves);
        host.CreateEx(0, 0, "host", WS_POPUP | WS_VISIBLE, 0, 0, 900, 700, nullptr);
        // The document keeps the templates folder from this call, which is why LoadTemplate is
        // later given bare file names while LoadSavedCard is given full paths.
        doc.SetHost(&host, templates.c_str(), 345, 169, 433, 81);
        SetClockForTesting(FixedTime);
        // The folder is counted before the test, and TearDown compares with this number rather
        // than with zero, so files already lying there from something else don't fail the test.
        kzmBefore = CountKzmFiles();
    }
    void TearDown() override
    {
        // Both hooks outlive the fixture object, so they are cleared here for the next test.
        // GoogleTest runs TearDown even after a failed ASSERT in the body, so a test that stops
        // early leaves no hook behind either.
        SetClockForTesting({});
        SetSavedCardWriteFailureForTesting({});
        // At this point the test's local documents are gone but the fixture's document is still
        // alive, so a loaded card must not be holding a temporary file either.
        EXPECT_EQ(CountKzmFiles(), kzmBefore);
    }

    // Returns the bare file name, since the document adds the folder itself. The check is an
    // EXPECT because ASSERT macros can only be used in functions that return void.
    std::string WriteSample(bool landscape, int number = 1)
    {
        SampleTemplate sample;
        sample.landscape = landscape;
        sample.number = number;
        EXPECT_TRUE(WriteSampleTemplate(sample, templates, "", ""));
        return SampleTemplateName(sample) + ".Tem";
    }

    // Gives the live layer and not a copy, so what is read through it is the card as it stands at
    // that moment.
    GvLayer& Row(CCardDocument& d, int row) { return d.GetCanvas()->layers[row]; }

    static CardState StateOf(CCardDocument& d)
    {
        CardState s {};
        CGvLayerCanvas& canvas = *d.GetCanvas();
        for (int r = 0; r < CARD_ROW_COUNT; ++r) {
            const GvLayer& l = canvas.layers[r];
            s.rows[r] = RowState { l.type, l.x, l.y, l.width, l.height, l.maskIndex, l.parentIndex, l.locked };
            // The buffer is cleared for each row. Rows below 12 have no text to ask for and
            // compare as empty strings, and nothing of the row before can leak into the next.
            char text[CARD_TEXT_BYTES] {};
            // Effect texts and plain texts have different getters: rows 12 and 13 hold the effect
            // texts, and rows from 14 up hold the plain ones.
            if (r == 12 || r == 13)
                d.GetEffectTextString(r, text);
            else if (r >= 14)
                d.GetPlainTextString(r, text);
            s.texts[r] = text;
        }
        for (int p = 0; p < 2; ++p) {
            const int row = p == 0 ? 1 : 4;
            // A photo row may have no full photo. Its size is then recorded as 0 x 0 and its crop
            // keeps the initial value, so two cards that both lack the photo still compare as
            // equal.
            CGvDib24* photo = d.GetFullPhoto(row);
            s.photoWidth[p] = photo ? photo->GetWidth() : 0;
            s.photoHeight[p] = photo ? photo->GetHeight() : 0;
            if (photo)
                photo->GetViewRect(s.crop[p]);
            s.halved[p] = d.IsHalved(row);
            for (int e = 0; e < kEffectCount; ++e)
                s.effects[p][e] = d.GetEffects(row)[e];
        }
        s.swapped = d.ArePhotosSwapped();
        s.landscape = d.IsLandscape();
        return s;
    }

    // Uses EXPECT throughout, so one run reports every field that differs, with the row or photo
    // number from SCOPED_TRACE. A field added to the structs above must be added here as well, or
    // it is saved in the state but not compared.
    static void ExpectSameState(const CardState& a, const CardState& b)
    {
        for (int r = 0; r < CARD_ROW_COUNT; ++r) {
            SCOPED_TRACE("row " + std::to_string(r));
            EXPECT_EQ(a.rows[r].type, b.rows[r].type);
            EXPECT_EQ(a.rows[r].x, b.rows[r].x);
            EXPECT_EQ(a.rows[r].y, b.rows[r].y);
            EXPECT_EQ(a.rows[r].width, b.rows[r].width);
            EXPECT_EQ(a.rows[r].height, b.rows[r].height);
            EXPECT_EQ(a.rows[r].maskIndex, b.rows[r].maskIndex);
            EXPECT_EQ(a.rows[r].parentIndex, b.rows[r].parentIndex);
            EXPECT_EQ(a.rows[r].locked, b.rows[r].locked);
            EXPECT_EQ(a.texts[r], b.texts[r]);
        }
        for (int p = 0; p < 2; ++p) {
            SCOPED_TRACE("photo " + std::to_string(p));
            EXPECT_EQ(a.photoWidth[p], b.photoWidth[p]);
            EXPECT_EQ(a.photoHeight[p], b.photoHeight[p]);
            EXPECT_EQ(a.halved[p], b.halved[p]);
            EXPECT_EQ(a.crop[p].left, b.crop[p].left);
            EXPECT_EQ(a.crop[p].top, b.crop[p].top);
            EXPECT_EQ(a.crop[p].right, b.crop[p].right);
            EXPECT_EQ(a.crop[p].bottom, b.crop[p].bottom);
            for (int e = 0; e < kEffectCount; ++e) {
                EXPECT_EQ(a.effects[p][e].enabled, b.effects[p][e].enabled);
                EXPECT_EQ(a.effects[p][e].p1, b.effects[p][e].p1);
                EXPECT_EQ(a.effects[p][e].p2, b.effects[p][e].p2);
            }
        }
        EXPECT_EQ(a.swapped, b.swapped);
        EXPECT_EQ(a.landscape, b.landscape);
    }

    // Mean and largest channel difference of two pictures of the same size.
    static void PhotoDifference(CGvDib& a, CGvDib& b, double* mean, int* largest)
    {
        // On a size mismatch this returns from the helper only, and the caller goes on. The
        // outputs are then not written, so callers set both to 0 first; the test has already
        // failed by this line.
        ASSERT_EQ(a.GetWidth(), b.GetWidth());
        ASSERT_EQ(a.GetHeight(), b.GetHeight());
        // A 64-bit sum is needed for large pictures: 2000 x 1500 pixels with three channels
        // differing by 255 add up to 2,295,000,000, which is more than a 32-bit int can hold.
        long long sum = 0;
        *largest = 0;
        for (int y = 0; y < a.GetHeight(); ++y)
            for (int x = 0; x < a.GetWidth(); ++x) {
                const std::uint32_t p = a.GetPixel(x, y), q = b.GetPixel(x, y);
                // Shifts of 0, 8 and 16 pick the three low bytes of the pixel; the top byte is
                // ignored. If one pixel is 0x102030 in one picture and 0x122030 in the other, the
                // sum grows by 2 and the largest difference is at least 2.
                for (int shift : { 0, 8, 16 }) {
                    // Both bytes are turned into ints before the subtraction. As unsigned values,
                    // 3 - 5 would wrap round to a huge number and not give -2.
                    const int d = std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF));
                    sum += d;
                    *largest = std::max(*largest, d);
                }
            }
        *mean = static_cast<double>(sum) / (3.0 * a.GetWidth() * a.GetHeight());
    }

    static void CanvasDifference(CGvLayerCanvas& a, CGvLayerCanvas& b, double* mean, int* largest)
    {
        PhotoDifference(a, b, mean, largest);
    }

    // Copies the canvas pixel by pixel, row after row from the top, so the result can be held
    // against the canvas after it has been redrawn.
    static std::vector<std::uint32_t> Pixels(CGvLayerCanvas& canvas)
    {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < canvas.GetHeight(); ++y)
            for (int x = 0; x < canvas.GetWidth(); ++x)
                pixels.push_back(canvas.GetPixel(x, y));
        return pixels;
    }

    // A picture record of a saved card, decoded: its width and height.
    static std::pair<int, int> RecordPictureSize(CSavedCardFile& file, const PictureRecord& record)
    {
        // Decodes the record because the width stored in it can't be relied on for this: thumbnail
        // records carry 0. The block belongs to the caller and is freed below. A picture that
        // fails to decode gives 0 x 0, which matches none of the expected sizes.
        PackedDib* dib = file.LoadPicture(record);
        if (dib == nullptr)
            return { 0, 0 };
        // A DIB stored top row first has a negative height, so the sign is dropped. Both numbers
        // are copied out before the block is freed.
        const std::pair<int, int> size { dib->biWidth, std::abs(dib->biHeight) };
        CGvLibBase::Free(dib);
        return size;
    }

    std::string templates, saves;
    CWnd host;
    CCardDocument doc;
    int kzmBefore { 0 };
};

// ---- round trips ----

struct RoundTrip {
    bool landscape;
    // Only the value 1 chooses text set A. The cases also pass 0 and 2, and both must give set B.
    BYTE setA;
    bool swap;
};

class CardRoundTrip : public CardFiles, public ::testing::WithParamInterface<RoundTrip> { };

// Follows one card through its life: load a template, check what it gave, edit, save, check that
// saving disturbed nothing, load the file into a second document, and restore the photos in a
// third. Each stage relies on the one before, so the steps can't be reordered.
TEST_P(CardRoundTrip, SavedCardLoadsBackAsItWasSaved)
{
    const RoundTrip c = GetParam();
    const std::string name = WriteSample(c.landscape);
    ProgressWindow progress;
    ASSERT_EQ(doc.LoadTemplate(name.c_str(), c.setA, &progress), CARD_LOADED);

    // What the template gave: every picture row in its place, halved coordinates.
    const CTemplateFile& tem = doc.GetTemplateFile();
    EXPECT_EQ(doc.IsLandscape(), c.landscape ? 1 : 0);
    EXPECT_EQ(doc.GetCanvasWidth(), c.landscape ? 440 : 264);
    // The expected layer type of rows 0 to 9. A 0 means that the row is empty, so its position is
    // not compared with a template record. The nine other entries are also the nine picture
    // messages counted in the progress check below.
    const int types[10] = { 6, 6, 127, 7, 6, 127, 7, 7, 7, 0 };
    for (int r = 0; r < 10; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        ASSERT_EQ(Row(doc, r).type, types[r]);
        if (types[r] == 0)
            continue;
        // Template records hold coordinates at twice the card's scale, and the halving is integer
        // division, so an odd value loses its half: 111 becomes 55.
        EXPECT_EQ(Row(doc, r).x, tem.GetPictureRecord(r).x / 2);
        EXPECT_EQ(Row(doc, r).width, tem.GetPictureRecord(r).width / 2);
    }
    EXPECT_EQ(Row(doc, 1).maskIndex, 2);
    EXPECT_EQ(Row(doc, 2).parentIndex, 1);
    EXPECT_EQ(Row(doc, 3).parentIndex, 2);
    EXPECT_EQ(Row(doc, 6).parentIndex, 5);
    EXPECT_EQ(Row(doc, 10).type, GV_LAYER_DIB32);
    EXPECT_EQ(Row(doc, 10).width, doc.GetCanvasWidth());
    EXPECT_EQ(Row(doc, 10).dib32->GetPixel(3, 3) >> 24, 0u);
    EXPECT_EQ(doc.IsHalved(1), 1);  // the first photo is above 640 x 480
    EXPECT_EQ(doc.IsHalved(4), 0);
    EXPECT_GT(doc.GetFullPhoto(1)->GetWidth(), 500);
    char text[CARD_TEXT_BYTES];
    ASSERT_TRUE(doc.GetEffectTextString(12, text));
    EXPECT_STREQ(text, c.setA == 1 ? "Happy Birthday!" : "Season's Greetings");
    ASSERT_TRUE(doc.GetPlainTextString(16, text));
    EXPECT_STREQ(text, c.setA == 1 ? "2025" : "Cheers");
    EXPECT_TRUE(doc.HasPlainText3());
    EXPECT_FALSE(doc.HasPlainText4());
    EXPECT_EQ(doc.CameFromSavedCard(), 0);
    EXPECT_FALSE(doc.IsModified());  // nothing to save yet

    // Progress in bytes: rising, inside 0..100, the last message 100.
    ASSERT_GE(progress.percents.size(), 3u);
    EXPECT_TRUE(std::is_sorted(progress.percents.begin(), progress.percents.end()));
    // The message before the last must be below 100. Since the list is sorted, this proves that
    // 100 is sent exactly once, at the end, and not while pictures are still being loaded.
    EXPECT_LT(progress.percents[progress.percents.size() - 2], 100);
    EXPECT_EQ(progress.percents.back(), 100);
    EXPECT_EQ(progress.percents.size(), 2u + 9u);  // first, one per picture, last

    // The user's changes: effects, a crop, the stacking order.
    EffectSetting* effects = doc.GetEffects(1);
    // Values a card may hold; what lies outside them is checked on loading.
    effects[2] = EffectSetting { 1, 0, 200 };
    effects[9] = EffectSetting { 1, 355, 7 };
    doc.GetFullPhoto(1)->SetViewRect(10, 20, 300, 400);
    doc.GetEffects(4)[0] = EffectSetting { 1, 1, 2 };
    if (c.swap)
        doc.SetPhotoOrder(1, 1);
    // Taken after the last edit and before the save, so the same snapshot serves three
    // comparisons: the document after saving, and the card as loaded again from the file.
    const CardState before = StateOf(doc);
    EXPECT_EQ(before.swapped, c.swap ? 1 : 0);
    // The edits above changed effects, a crop and perhaps the order, so the canvas is composed
    // afresh before its block is read. Otherwise the copy could show the card from before the
    // edits.
    doc.GetCanvas()->Redraw(1);
    const PackedDib* canvas = doc.GetCanvas()->GetBlock();
    // The block is copied because the save and the later redraw work on the same canvas; a kept
    // pointer would end up comparing the picture with itself.
    const std::vector<BYTE> shownBefore(reinterpret_cast<const BYTE*>(canvas),
                                        reinterpret_cast<const BYTE*>(canvas) + PackedDibByteSize(canvas));

    progress.percents.clear();
    // The 1 is the scale of the composite picture, and the 0 means that no earlier card file is
    // replaced.
    ASSERT_EQ(doc.Save(saves.c_str(), "My card", 1, 0, &progress), CARD_OK);
    // The rows the composite borrowed compose as before.
    doc.GetCanvas()->Redraw(1);
    canvas = doc.GetCanvas()->GetBlock();
    // Stops the test if the sizes differ, so the memcmp below can't read past the end of the
    // shorter block.
    ASSERT_EQ(PackedDibByteSize(canvas), shownBefore.size());
    EXPECT_EQ(std::memcmp(canvas, shownBefore.data(), shownBefore.size()), 0);
    // The full list of messages for one save: five fixed steps, twelve rows from 19 to 52 (19 + 3
    // * 11), fifteen steps from 55 to 97 (55 + 3 * 14), then 100. That makes 33 messages, and the
    // comparison is exact, so a change to the save steps has to be matched here.
    std::vector<int> expected { 1, 3, 8, 14, 16 };
    for (int r = 0; r < 12; ++r)
        expected.push_back(19 + 3 * r);
    for (int p = 0; p < 15; ++p)
        expected.push_back(55 + 3 * p);
    expected.push_back(100);
    EXPECT_EQ(progress.percents, expected);
    EXPECT_FALSE(doc.IsModified());
    // A successful save turns a document loaded from a template into one that came from a saved
    // card, and from then on its saved card file describes the file just written.
    EXPECT_EQ(doc.CameFromSavedCard(), 1);
    const std::string path = doc.GetSavedCardFile().GetPath();
    EXPECT_EQ(fs::path(path).filename().string(), "Card20240305090703.DAT");
    ExpectSameState(before, StateOf(doc));  // saving changed nothing of the card

    CSavedCardFile& saved = doc.GetSavedCardFile();
    EXPECT_STREQ(saved.GetTitle(), "My card");
    EXPECT_STREQ(saved.GetTemplateName(), name.c_str());
    EXPECT_EQ(saved.GetHeader().year, 2024);
    EXPECT_EQ(saved.GetHeader().day, 5);
    EXPECT_EQ(saved.GetHeader().value16, 1);  // the sample's kind, carried along
    // Orientation 0 is landscape and any other value is portrait, so the test compares with zero
    // and not with a given portrait value.
    EXPECT_EQ(saved.GetOrientation() == 0, c.landscape);

    // A new document is used so that nothing can survive in memory: whatever matches the snapshot
    // must have come from the file.
    CCardDocument loaded;
    loaded.SetHost(&host, templates.c_str(), 345, 169, 433, 81);
    progress.percents.clear();
    ASSERT_EQ(loaded.LoadSavedCard(path.c_str(), &progress), CARD_LOADED);
    EXPECT_EQ(progress.percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.percents.begin(), progress.percents.end()));
    ExpectSameState(before, StateOf(loaded));
    EXPECT_EQ(loaded.CameFromSavedCard(), 1);
    EXPECT_FALSE(loaded.IsModified());

    // A load gives the photos their crop and effects before their views are
    // made; a restore applies them to the placed photo: the same screen.
    CCardDocument restored;
    restored.SetHost(&host, templates.c_str(), 345, 169, 433, 81);
    ASSERT_EQ(restored.LoadSavedCard(path.c_str(), nullptr), CARD_LOADED);
    for (int slot : { CARD_ROW_PHOTO1, CARD_ROW_PHOTO2 })
        ASSERT_EQ(restored.RestorePhoto(slot), CARD_OK);
    // Both canvases are composed again just before the comparison, so neither shows a picture left
    // from an earlier stage.
    for (CCardDocument* d : { &loaded, &restored })
        d->GetCanvas()->Redraw(1);
    // The pixels may be compared exactly here, although photos are stored with loss, because both
    // documents decoded the same file and so have the same loss.
    const PackedDib* shown = loaded.GetCanvas()->GetBlock();
    ASSERT_EQ(PackedDibByteSize(shown), PackedDibByteSize(restored.GetCanvas()->GetBlock()));
    EXPECT_EQ(std::memcmp(shown, restored.GetCanvas()->GetBlock(), PackedDibByteSize(shown)), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CardRoundTrip,
                         ::testing::Values(RoundTrip { true, 1, false }, RoundTrip { true, 0, true },
                                           RoundTrip { false, 1, true }, RoundTrip { false, 2, false }),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) {
                             // GoogleTest needs a different name for each case, made of letters,
                             // digits and underscores. The values 0 and 2 both become "SetB", so
                             // those two cases stay apart only by orientation and swap:
                             // "LandscapeSetBSwapped" and "PortraitSetB". A new case must not
                             // repeat one of the four names.
                             return std::string(info.param.landscape ? "Landscape" : "Portrait") +
                                    (info.param.setA == 1 ? "SetA" : "SetB") + (info.param.swap ? "Swapped" : "");
                         });

TEST_F(CardFiles, PicturesSurviveSaveAndLoad)
{
    for (const bool landscape : { true, false }) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        // The same document loads the second template over the first card, so the portrait pass
        // also checks that nothing of the landscape card is left in it.
        ASSERT_EQ(doc.LoadTemplate(WriteSample(landscape).c_str(), 1, nullptr), CARD_LOADED);
        ASSERT_EQ(doc.Save(saves.c_str(), "t", 1, 0, nullptr), CARD_OK);
        CCardDocument loaded;
        loaded.SetHost(&host, templates.c_str(), 345, 169, 433, 81);
        ASSERT_EQ(loaded.LoadSavedCard(doc.GetSavedCardFile().GetPath(), nullptr), CARD_LOADED);
        // Every row but the photos is stored losslessly.
        for (int row : { 0, 2, 3, 5, 6, 7, 8, 10 }) {
            SCOPED_TRACE("row " + std::to_string(row));
            CGvViewDib* a = doc.GetCanvas()->GetLayerImage(row);
            CGvViewDib* b = loaded.GetCanvas()->GetLayerImage(row);
            ASSERT_TRUE(a != nullptr && b != nullptr);
            ASSERT_EQ(a->GetWidth(), b->GetWidth());
            ASSERT_EQ(a->GetHeight(), b->GetHeight());
            // Each comparison adds 0 or 1, so a failure shows how many pixels differ and not just
            // that some do.
            int differing = 0;
            for (int y = 0; y < a->GetHeight(); ++y)
                for (int x = 0; x < a->GetWidth(); ++x)
                    differing += a->GetPixel(x, y) != b->GetPixel(x, y);
            EXPECT_EQ(differing, 0);
        }
        // The photos pass through JPEG at quality 95; the card looks the same.
        for (int row : { 1, 4 }) {
            // Only the mean is checked. JPEG can move a single pixel by a lot at a sharp edge, so
            // the largest difference is fetched but has no limit.
            double mean = 0;
            int largest = 0;
            PhotoDifference(*doc.GetFullPhoto(row), *loaded.GetFullPhoto(row), &mean, &largest);
            EXPECT_LT(mean, 2.0) << row;
        }
        double mean = 0;
        int largest = 0;
        CanvasDifference(*doc.GetCanvas(), *loaded.GetCanvas(), &mean, &largest);
        // The limit for the whole card is half of that for a single photo, since the other picture
        // rows come back exactly and add no difference of their own.
        EXPECT_LT(mean, 1.0);
    }
}

// The card file against its pictures written the plain way: each record holds
// exactly the file the image file class writes for that picture by path, and
// a record read in place decodes as that file does.
TEST_F(CardFiles, RecordsAreThePlainFilesOfTheirPictures)
{
    // The file type expected for each saved row, by row number; the photos in rows 1 and 4 share
    // one type. The list must have an entry for each row up to kSavedCardRowCount, because the
    // loop below indexes it directly.
    constexpr int kTypes[12] = { 4, 1, 2, 5, 1, 2, 5, 0, 0, 0, 5, 5 };
    CGvImageFile plain;
    const std::string scratch = saves + "plain";
    for (const bool landscape : { true, false }) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        ASSERT_EQ(doc.LoadTemplate(WriteSample(landscape).c_str(), 1, nullptr), CARD_LOADED);
        doc.GetEffects(1)[1] = EffectSetting { 1, 0, 255 };
        doc.GetEffects(1)[9] = EffectSetting { 1, 128, 255 };
        ASSERT_EQ(doc.Save(saves.c_str(), "t", 1, 1, nullptr), CARD_OK);
        CSavedCardFile& file = doc.GetSavedCardFile();
        const std::vector<char> card = ReadAll(file.GetPath());
        // Cuts a record's bytes out of the card as read from disk, from its offset up to offset +
        // size. A record at 1000 with size 50 gives bytes 1000 to 1049. It refers to the card
        // vector of this pass, so it can't be used outside the loop.
        auto recordBytes = [&](const PictureRecord& r) {
            return std::vector<char>(card.begin() + r.offset, card.begin() + r.offset + r.size);
        };
        // Every call writes over the same scratch file, so the bytes are read back at once and
        // returned as a copy.
        auto plainBytes = [&](CGvDib* image, int type) {
            EXPECT_TRUE(plain.Save(image, scratch.c_str(), type));
            return ReadAll(scratch);
        };
        CGvLayerCanvas& canvas = *doc.GetCanvas();
        CGvDib24 thumbnail, preview;
        // Builds the two small pictures again from the canvas as it is after the save. The byte
        // comparison below therefore also fails if saving left the canvas looking different from
        // what it stored.
        ASSERT_TRUE(thumbnail.CreateScaled(&canvas, landscape ? 120 : 72, landscape ? 72 : 120));
        ASSERT_TRUE(preview.CreateScaled(&canvas, landscape ? 300 : 180, landscape ? 180 : 300));
        EXPECT_TRUE(recordBytes(file.GetThumbnailRecord()) == plainBytes(&thumbnail, GV_FILE_CBMP));
        EXPECT_TRUE(recordBytes(file.GetPreviewRecord()) == plainBytes(&preview, GV_FILE_CBMP));
        int present = 0;
        for (int row = 0; row < kSavedCardRowCount; ++row) {
            SCOPED_TRACE("row " + std::to_string(row));
            const PictureRecord& record = file.GetRowRecord(row);
            if (!record.IsPresent())
                continue;
            ++present;
            // For a photo row the record holds the full photo and not the scaled picture on the
            // canvas. Other rows have no full photo, and their layer image is what was stored.
            CGvDib* image = doc.GetFullPhoto(row);
            if (image == nullptr)
                image = canvas.GetLayerImage(row);
            const std::vector<char> bytes = recordBytes(record);
            EXPECT_TRUE(bytes == plainBytes(image, kTypes[row]));
            // Puts the record's own bytes in the scratch file, over those plainBytes left there.
            // The two decodings below then start from the same bytes, once inside the card and
            // once as a file by itself.
            WriteAll(scratch, bytes);
            PackedDib* inPlace = file.LoadPicture(record);
            PackedDib* fromFile = plain.Load(scratch.c_str());
            ASSERT_TRUE(inPlace != nullptr && fromFile != nullptr);
            const std::size_t size = PackedDibByteSize(fromFile);
            EXPECT_EQ(PackedDibByteSize(inPlace), size);
            EXPECT_EQ(std::memcmp(inPlace, fromFile, size), 0);
            CGvLibBase::Free(inPlace);
            CGvLibBase::Free(fromFile);
        }
        // Absent rows are skipped in the loop, so without this count a save that stored no
        // pictures at all would pass.
        EXPECT_EQ(present, 10);
    }
}

// The photos with their effects and the composite's wider effect texts are
// made once and kept; every edit of a photo, its crop, its effects or a text,
// in any order, gives the composite a document that never saved before gives
// for the same card.
TEST_F(CardFiles, KeptPhotosAndTextsFollowEveryEdit)
{
    const std::string name = WriteSample(true);
    // Makes a new block at each call, because the same edit is run on several documents and each
    // needs its own. Detach takes the block out of the local picture, so it is still there when
    // that picture is destroyed.
    auto newPhoto = [](int w, int h) {
        CGvDib24 photo;
        photo.Create(w, h, 0u);
        // The pixels look like noise but depend only on x and y, so each document gets the same
        // photo and the saved bytes can be compared. The multiplication is unsigned, so its
        // overflow wraps in a defined way.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                photo.SetPixel(x, y, static_cast<std::uint32_t>(x * 7 + y * 3) * 2654435761u);
        return static_cast<PackedDib*>(CGvLibBase::UnregisterBlock(photo.Detach()));
    };
    // The edits build on each other and must stay in this order. The third changes p1 of the
    // effect the second switched on, and the one that uses SlotToRow runs while the photo order is
    // changed, so it must find the row the photo is in now.
    const std::vector<std::function<void(CCardDocument&)>> edits = {
        [](CCardDocument& d) { d.GetEffects(1)[1] = EffectSetting { 1, 0, 255 }; },
        [](CCardDocument& d) { d.GetEffects(1)[9] = EffectSetting { 1, 128, 255 }; },
        [](CCardDocument& d) { d.GetEffects(1)[9].p1 = 256; },
        [](CCardDocument& d) { d.GetFullPhoto(1)->SetViewRect(10, 20, 300, 200); },
        [](CCardDocument& d) { d.RotatePhoto(1); },
        [](CCardDocument& d) { d.GetEffects(4)[12] = EffectSetting { 1, 4, 255 }; },
        [](CCardDocument& d) { d.SetPhotoOrder(1, 1); },
        [](CCardDocument& d) { d.GetEffects(1)[1].enabled = 0; },
        [&](CCardDocument& d) { d.SetPhoto(1, newPhoto(700, 500)); },
        [](CCardDocument& d) { d.GetEffects(d.SlotToRow(1))[2] = EffectSetting { 1, 0, 255 }; },
        [](CCardDocument& d) { d.RotatePhoto(4); },
        [](CCardDocument& d) { d.SetPhotoOrder(1, 0); },
        [](CCardDocument& d) { d.SetEffectTextString(12, "Another text"); },
        [](CCardDocument& d) { d.SetEffectTextEdge(12, 1); },
        [](CCardDocument& d) { d.SetEffectTextColours(13, 0x0000FF, 0xFF0000); },
        [](CCardDocument& d) { d.SetEffectTextShape(13, 5); },
        [](CCardDocument& d) { d.GetCanvas()->MoveResizeLayer(12, 20, 30, 200, 60, 0); },
        [](CCardDocument& d) { d.SetEffectTextBold(12, 1); },
    };
    // The composite, and the preview as the screen showed the card: a save
    // leaves the canvas composed, so what the next edit leaves to redraw must
    // still be redrawn.
    auto composite = [&](CCardDocument& d) {
        // Saves with replace on, so a document that is saved many times keeps one file and not one
        // for each save.
        EXPECT_EQ(d.Save(saves.c_str(), "t", 1, 1, nullptr), CARD_OK);
        const CSavedCardFile& file = d.GetSavedCardFile();
        const std::vector<char> card = ReadAll(file.GetPath());
        std::vector<char> bytes;
        // Joins the composite and the preview into one byte list, so a single comparison covers
        // both pictures.
        for (const PictureRecord* r : { &file.GetCompositeRecord(), &file.GetPreviewRecord() })
            bytes.insert(bytes.end(), card.begin() + r->offset, card.begin() + r->offset + r->size);
        return bytes;
    };
    ASSERT_EQ(doc.LoadTemplate(name.c_str(), 1, nullptr), CARD_LOADED);
    // Saves once before the first edit, so there are already kept photos and texts that the edit
    // can make out of date. Without it the first edit would test nothing.
    composite(doc);
    for (std::size_t k = 0; k < edits.size(); ++k) {
        SCOPED_TRACE("after edit " + std::to_string(k));
        edits[k](doc);
        const std::vector<char> kept = composite(doc);
        EXPECT_TRUE(kept == composite(doc));  // a second save uses what the first made
        CCardDocument fresh;
        fresh.SetHost(&host, templates.c_str(), 345, 169, 433, 81);
        ASSERT_EQ(fresh.LoadTemplate(name.c_str(), 1, nullptr), CARD_LOADED);
        // Replays the edits from the first up to and including k on a document that has not saved
        // yet. After the third edit (k = 2) the fresh card has had edits 0, 1 and 2, the same as
        // the long-lived one.
        for (std::size_t j = 0; j <= k; ++j)
            edits[j](fresh);
        EXPECT_TRUE(kept == composite(fresh));
    }
    // Loads make the photos anew: a loaded card keeps what its first save made.
    const std::string path = doc.GetSavedCardFile().GetPath();
    const std::string copy = templates + "copy.DAT";
    // Saving the first loaded card replaces its file, so the second document is given a copy of
    // its own. The copy lies in the templates folder, away from the saves.
    fs::copy_file(path, copy);
    CCardDocument loaded, again;
    loaded.SetHost(&host, templates.c_str(), 345, 169, 433, 81);
    again.SetHost(&host, templates.c_str(), 345, 169, 433, 81);
    ASSERT_EQ(loaded.LoadSavedCard(path.c_str(), nullptr), CARD_LOADED);
    ASSERT_EQ(again.LoadSavedCard(copy.c_str(), nullptr), CARD_LOADED);
    const std::vector<char> first = composite(loaded);
    // The first call after loading has to make the photos and texts, and the second can use what
    // was kept. Equal bytes show that both ways give the same picture.
    EXPECT_TRUE(composite(loaded) == first);
    EXPECT_TRUE(composite(again) == first);
}

// An effect text from a saved record is fitted to its box once: the second
// fit in the same box, which the plain way makes, gives the same extent and
// the same pixels for every edge effect and shape.
TEST_F(CardFiles, SavedEffectTextIsFittedOnce)
{
    TextRecord record;
    record.present = 1;
    std::strcpy(record.text, "Happy\nBirthday!");
    record.textColour = 0x2040E0;
    record.secondColour = 0xE0E0E0;
    // Three boxes, four edges and nine shapes give 108 combinations. The odd sizes 61 x 23 and 301
    // x 95 are there beside the even one because rounding in the fit shows up there first.
    for (const auto& [w, h] : { std::pair { 180, 44 }, { 61, 23 }, { 301, 95 } })
        for (int edge = 0; edge <= 3; ++edge)
            for (int shape = 0; shape <= 8; ++shape) {
                SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " edge " + std::to_string(edge) + " shape "
                             + std::to_string(shape));
                record.edge = edge;
                record.shape = shape;
                std::unique_ptr<CGvEffectText> once(MakeEffectTextFromRecord(record, w, h));
                std::unique_ptr<CGvEffectText> twice(MakeEffectTextFromRecord(record, w, h));
                // Fits the second text again into the box it was made for. If the first fit were
                // not final, this one would change the extent or the pixels.
                twice->SetBoxSize(w, h);
                twice->Relayout();
                const CGvEffectTextStyle& a = once->GetStyle();
                const CGvEffectTextStyle& b = twice->GetStyle();
                // Both pictures below are made from the first text's extent, so the extents must
                // agree before anything is drawn.
                ASSERT_EQ(a.boxWidth, b.boxWidth);
                ASSERT_EQ(a.boxHeight, b.boxHeight);
                CGvDib24 pa, pb;
                // Four extra pixels each way leave a margin of two on every side, since the text
                // is drawn at (2, 2). The grey ground makes both light and dark pixels visible,
                // also those that land in the margin.
                ASSERT_TRUE(pa.Create(a.boxWidth + 4, a.boxHeight + 4, 0x808080u));
                ASSERT_TRUE(pb.Create(a.boxWidth + 4, a.boxHeight + 4, 0x808080u));
                once->Render(pa.GetHeader(), pa.GetBits(), 2, 2, 0, 0, a.boxWidth, a.boxHeight);
                twice->Render(pb.GetHeader(), pb.GetBits(), 2, 2, 0, 0, a.boxWidth, a.boxHeight);
                // Compares whole rows with their padding. The cast comes first so that the product
                // is worked out as a size_t and not as an int.
                EXPECT_EQ(std::memcmp(pa.GetBits(), pb.GetBits(), static_cast<std::size_t>(pa.GetStride()) * pa.GetHeight()), 0);
            }
}

TEST_F(CardFiles, ThumbnailPreviewAndCompositeSizes)
{
    for (const bool landscape : { true, false }) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        ASSERT_EQ(doc.LoadTemplate(WriteSample(landscape).c_str(), 1, nullptr), CARD_LOADED);
        // Only a scale above 1 enlarges the composite: 3 gives 1320 x 792 for a landscape card,
        // while 1, 0 and -1 all give 440 x 264. The thumbnail and preview keep their sizes
        // whatever the scale.
        for (const int scale : { 3, 1, 0, -1 }) {
            ASSERT_EQ(doc.Save(saves.c_str(), "t", scale, 1, nullptr), CARD_OK);
            CSavedCardFile& saved = doc.GetSavedCardFile();
            const int f = scale > 1 ? scale : 1;
            const auto thumb = RecordPictureSize(saved, saved.GetThumbnailRecord());
            const auto preview = RecordPictureSize(saved, saved.GetPreviewRecord());
            const auto composite = RecordPictureSize(saved, saved.GetCompositeRecord());
            EXPECT_EQ(thumb, landscape ? std::make_pair(120, 72) : std::make_pair(72, 120));
            EXPECT_EQ(preview, landscape ? std::make_pair(300, 180) : std::make_pair(180, 300));
            EXPECT_EQ(composite, landscape ? std::make_pair(440 * f, 264 * f) : std::make_pair(264 * f, 440 * f));
            EXPECT_EQ(saved.GetThumbnailRecord().width, 0);
        }
        // Replacing saves of one card leave exactly one file.
        EXPECT_EQ(FilesIn(saves).size(), landscape ? 1u : 2u);
    }
}

TEST_F(CardFiles, RepeatedSavesDoNotGrowTheEffectTexts)
{
    ASSERT_EQ(doc.LoadTemplate(WriteSample(true).c_str(), 1, nullptr), CARD_LOADED);
    const CardState before = StateOf(doc);
    const std::vector<std::uint32_t> shown = Pixels(*doc.GetCanvas());
    // Goes up to scale 3 and back, because the composite is drawn larger than the card. A text box
    // left at the larger size would show in the state or the pixels compared below.
    for (const int scale : { 1, -1, 3, 1 })
        ASSERT_EQ(doc.Save(saves.c_str(), "t", scale, 1, nullptr), CARD_OK);
    ExpectSameState(before, StateOf(doc));
    EXPECT_TRUE(Pixels(*doc.GetCanvas()) == shown);  // the card on screen as it was

    const std::string path = doc.GetSavedCardFile().GetPath();
    // The document loads its own file over itself, so the path was copied to a string first and
    // doesn't depend on what the load does to the old one.
    ASSERT_EQ(doc.LoadSavedCard(path.c_str(), nullptr), CARD_LOADED);
    ExpectSameState(before, StateOf(doc));
    EXPECT_EQ(Row(doc, 12).width, doc.GetSavedCardFile().GetTextRecord(12).width);
}

// ---- names and replacing ----

TEST_F(CardFiles, SavesWithinOneSecondKeepEachOthersFiles)
{
    ASSERT_EQ(doc.LoadTemplate(WriteSample(true).c_str(), 1, nullptr), CARD_LOADED);
    ASSERT_EQ(doc.Save(saves.c_str(), "first", 1, 0, nullptr), CARD_OK);
    const std::string first = doc.GetSavedCardFile().GetPath();
    ASSERT_EQ(doc.Save(saves.c_str(), "second", 1, 0, nullptr), CARD_OK);
    const std::string second = doc.GetSavedCardFile().GetPath();
    EXPECT_NE(first, second);
    // FilesIn sorts by character code, and '-' comes before '.', so the "-2" name is listed ahead
    // of the plain one.
    EXPECT_EQ(FilesIn(saves), (std::vector<std::string> { "Card20240305090703-2.DAT", "Card20240305090703.DAT" }));

    // Replacing in the same second writes a third name, then removes only the second.
    ASSERT_EQ(doc.Save(saves.c_str(), "third", 1, 1, nullptr), CARD_OK);
    EXPECT_EQ(FilesIn(saves), (std::vector<std::string> { "Card20240305090703-3.DAT", "Card20240305090703.DAT" }));
    for (const std::string& name : FilesIn(saves)) {
        CCardDocument other;
        other.SetHost(&host, templates.c_str(), 0, 0, 0, 0);
        EXPECT_EQ(other.LoadSavedCard((saves + name).c_str(), nullptr), CARD_LOADED) << name;
    }
    EXPECT_STREQ(doc.GetSavedCardFile().GetTitle(), "third");
}

TEST_F(CardFiles, ReplacingACardFromATemplateDeletesNothing)
{
    ASSERT_EQ(doc.LoadTemplate(WriteSample(true).c_str(), 1, nullptr), CARD_LOADED);
    // An unrelated file with a card's ending is put in the folder to show that replacing doesn't
    // clear out other files. The two files expected below are this one and the new card.
    fs::copy_file(templates + doc.GetTemplateName(), saves + "Other.DAT");
    ASSERT_EQ(doc.Save(saves.c_str(), "t", 1, 1, nullptr), CARD_OK);
    EXPECT_EQ(FilesIn(saves).size(), 2u);
    EXPECT_TRUE(fs::exists(templates + doc.GetTemplateName()));
}

// The card file is open while the pictures are encoded: a picture that cannot
// be encoded must still leave nothing in the folder.
TEST_F(CardFiles, APictureThatCannotBeEncodedLeavesNoFile)
{
    ASSERT_EQ(doc.LoadTemplate(WriteSample(true).c_str(), 1, nullptr), CARD_LOADED);
    CGvLayerCanvas& canvas = *doc.GetCanvas();
    ASSERT_EQ(canvas.layers[CARD_ROW_CLIP1].type, GV_LAYER_DIB32);
    const GvLayer& clip = canvas.layers[CARD_ROW_CLIP1];
    // The row keeps its type and rectangle but gets a picture that was never created, so the save
    // takes the row as filled and then has nothing to encode.
    canvas.SetLayer(CARD_ROW_CLIP1, GV_LAYER_DIB32, clip.x, clip.y, clip.width, clip.height, new CGvDib32);
    EXPECT_EQ(doc.Save(saves.c_str(), "t", 1, 0, nullptr), CARD_ERR_PICTURE);
    EXPECT_TRUE(FilesIn(saves).empty());
}

TEST_F(CardFiles, InterruptedSaveLeavesThePreviousCardAndDocument)
{
    ASSERT_EQ(doc.LoadTemplate(WriteSample(true).c_str(), 1, nullptr), CARD_LOADED);
    ASSERT_EQ(doc.Save(saves.c_str(), "first", 1, 0, nullptr), CARD_OK);
    const std::string path = doc.GetSavedCardFile().GetPath();
    const std::vector<char> bytes = ReadAll(path);
    // The header is copied, not pointed to, so it can be compared byte for byte after the failed
    // save.
    const std::vector<BYTE> header(doc.GetSavedCardFile().GetHeaderBytes(),
                                   doc.GetSavedCardFile().GetHeaderBytes() + kSavedCardHeaderBytes);
    // Moves the clock on by a minute, so the next save has a name of its own,
    // "Card20240305090803.DAT", and can't be confused with the first card.
    SetClockForTesting([] {
        SYSTEMTIME t = FixedTime();
        t.wMinute = 8;
        return t;
    });
    doc.GetEffects(1)[4] = EffectSetting { 1, 3, 4 };
    doc.SetEffectTextString(12, "changed");
    doc.GetCanvas()->MoveLayer(7, 5, 5, 0);
    ASSERT_TRUE(doc.IsModified());

    // The write fails half-way through the pictures.
    SetSavedCardWriteFailureForTesting([&bytes](std::uint64_t written) { return written > bytes.size() / 2; });
    ProgressWindow progress;
    // The hook gets the number of bytes written so far and reports a failure once that passes half
    // the size of the first card. Replace is on, so this also shows that the old card is not
    // removed until the new one is complete.
    EXPECT_EQ(doc.Save(saves.c_str(), "second", 1, 1, &progress), CARD_ERR_FILE);
    EXPECT_TRUE(ReadAll(path) == bytes);
    EXPECT_EQ(FilesIn(saves), std::vector<std::string> { fs::path(path).filename().string() });
    EXPECT_STREQ(doc.GetSavedCardFile().GetPath(), path.c_str());
    EXPECT_EQ(std::memcmp(doc.GetSavedCardFile().GetHeaderBytes(), header.data(), header.size()), 0);
    EXPECT_STREQ(doc.GetSavedCardFile().GetTitle(), "first");
    EXPECT_TRUE(doc.IsModified());
    // A progress window must not be told 100 for a save that failed.
    EXPECT_NE(progress.percents.back(), 100);

    // A restore still reads the card the header describes.
    EXPECT_EQ(doc.RestorePhoto(1), CARD_OK);

    // Takes the failure away and saves again with the same document. It succeeds and removes the
    // first card, so the failed attempt left the document able to save and still aware of which
    // file it replaces.
    SetSavedCardWriteFailureForTesting({});
    ASSERT_EQ(doc.Save(saves.c_str(), "second", 1, 1, nullptr), CARD_OK);
    EXPECT_EQ(FilesIn(saves), std::vector<std::string> { "Card20240305090803.DAT" });
}

TEST_F(CardFiles, SaveIntoAMissingFolderFailsAndChangesNothing)
{
    ASSERT_EQ(doc.LoadTemplate(WriteSample(true).c_str(), 1, nullptr), CARD_LOADED);
    // A missing folder is reported as a file error and not created. The document must then still
    // count as one that came from a template, with an empty path.
    EXPECT_EQ(doc.Save((saves + "none/").c_str(), "t", 1, 0, nullptr), CARD_ERR_FILE);
    EXPECT_EQ(doc.CameFromSavedCard(), 0);
    EXPECT_STREQ(doc.GetSavedCardFile().GetPath(), "");
    // A document with no host and no card has nothing to save; it gives the same result code and
    // writes no file.
    CCardDocument empty;
    EXPECT_EQ(empty.Save(saves.c_str(), "t", 1, 0, nullptr), CARD_ERR_FILE);
    EXPECT_TRUE(FilesIn(saves).empty());
}

// ---- damaged files ----

enum class Target { Template, SavedCard };

struct Damage {
    const char* name;
    Target target;
    // Changes the bytes in memory, after the whole file has been read and before it is written
    // back, so it may also shorten the file.
    std::function<void(std::vector<char>&)> change;
    int result;
};

// The value is 64 bits wide so that callers can pass 0xFFFFFFFF or a file size without a cast.
// Only the low 32 bits are stored, so 0xFFFFFFFF is written as -1. There is no range check: the
// four bytes at the given place must lie inside the vector.
void Put32(std::vector<char>& bytes, std::size_t at, std::int64_t value)
{
    PutLe32(reinterpret_cast<BYTE*>(bytes.data()) + at, static_cast<std::int32_t>(value));
}

// Gives where a picture record starts in the file. The cases add the place of a field inside the
// record, such as + 24 or + 28, and with nothing added they change its first byte.
constexpr std::size_t kTemSlot(int slot) { return kTemplatePictureOffset + kPictureRecordBytes * slot; }
constexpr std::size_t kDatRow(int row) { return kSavedRowOffset + kPictureRecordBytes * row; }

class DamagedFiles : public CardFiles, public ::testing::WithParamInterface<Damage> { };

// Makes a good file, damages it on disk and loads it into a document that has seen neither. The
// fixture's TearDown then checks that the failed load left no temporary file.
TEST_P(DamagedFiles, GiveTheirResultCodes)
{
    const Damage& c = GetParam();
    const std::string name = WriteSample(true);
    std::string path = templates + name;
    // A saved card can't be generated directly, so a good one is made first by loading the
    // template and saving it. Template cases damage the generated file itself.
    if (c.target == Target::SavedCard) {
        ASSERT_EQ(doc.LoadTemplate(name.c_str(), 1, nullptr), CARD_LOADED);
        ASSERT_EQ(doc.Save(saves.c_str(), "t", 1, 0, nullptr), CARD_OK);
        path = doc.GetSavedCardFile().GetPath();
    }
    std::vector<char> bytes = ReadAll(path);
    c.change(bytes);
    WriteAll(path, bytes);

    CCardDocument d;
    d.SetHost(&host, templates.c_str(), 345, 169, 433, 81);
    ProgressWindow progress;
    // Templates are loaded with 0, which selects text set B, because the text damages below are
    // written into that set.
    const int result = c.target == Target::Template ? d.LoadTemplate(name.c_str(), 0, &progress)
                                                    : d.LoadSavedCard(path.c_str(), &progress);
    EXPECT_EQ(result, c.result);
    // The layer window must exist exactly when the load succeeded, so a damaged file can't leave a
    // half-built card on the screen.
    EXPECT_EQ(d.GetLayerWindow() != nullptr, result == CARD_LOADED);
    for (int p : progress.percents) {
        EXPECT_GE(p, 0);
        EXPECT_LE(p, 100);
    }
    if (result == CARD_LOADED) {
        char text[CARD_TEXT_BYTES];
        // The damaged text fields have no terminating zero. The getter may refuse the text, but if
        // it returns one it must end inside the buffer.
        if (d.GetEffectTextString(12, text)) {
            EXPECT_LT(std::strlen(text), static_cast<std::size_t>(CARD_TEXT_BYTES));
        }
    }
}

// The cases fall in two groups. A wrong or cut signature, or a picture record that points outside
// the file or has an impossible size, stops the load with a code. An odd switch, text, crop or
// effect value, or a template cut to 32 bytes, must still load.
const Damage kDamages[] = {
    { "TemShortMagic", Target::Template, [](std::vector<char>& b) { b.resize(10); }, CARD_ERR_MAGIC },
    { "TemShortHeader", Target::Template, [](std::vector<char>& b) { b.resize(32); }, CARD_LOADED },
    { "TemCutInRecord", Target::Template, [](std::vector<char>& b) { b.resize(kTemSlot(1) + 20); }, CARD_ERR_PICTURE },
    { "TemWrongMagic", Target::Template, [](std::vector<char>& b) { b[3] = 'X'; }, CARD_ERR_MAGIC },
    { "TemSavedMagic", Target::Template,
      [](std::vector<char>& b) { std::memcpy(b.data(), kSavedCardMagic, 16); }, CARD_ERR_MAGIC },
    { "TemPresent2", Target::Template, [](std::vector<char>& b) { b[kTemSlot(7)] = 2; }, CARD_LOADED },
    { "TemOffsetPastEnd", Target::Template,
      [](std::vector<char>& b) { Put32(b, kTemSlot(1) + 24, static_cast<std::int64_t>(b.size())); }, CARD_ERR_PICTURE },
    { "TemSizeAllOnes", Target::Template, [](std::vector<char>& b) { Put32(b, kTemSlot(2) + 28, 0xFFFFFFFFll); },
      CARD_ERR_PICTURE },
    { "TemNegativeSize", Target::Template, [](std::vector<char>& b) { Put32(b, kTemSlot(0) + 28, -200); },
      CARD_ERR_PICTURE },
    { "TemNegativeWidth", Target::Template, [](std::vector<char>& b) { Put32(b, kTemSlot(3) + 16, -5); },
      CARD_ERR_PICTURE },
    { "TemHugeHeight", Target::Template, [](std::vector<char>& b) { Put32(b, kTemSlot(8) + 20, 0x7FFFFFFF); },
      CARD_ERR_PICTURE },
    { "TemUnterminatedText", Target::Template,
      [](std::vector<char>& b) {
          // The text starts at 20 and is 1024 bytes long, so it ends at 1044, exactly where the
          // second fill begins. Neither field has a zero left, and a reader that looks for one
          // would run from the first into the second.
          std::memset(b.data() + kTemplateTextSetBOffset + 20, 'A', 1024);
          std::memset(b.data() + kTemplateTextSetBOffset + 1044, 'F', 32);
          Put32(b, kTemplateTextSetBOffset + 1092, 77);
          Put32(b, kTemplateTextSetBOffset + 1096, -4);
      },
      CARD_LOADED },
    { "TemHugeTextBox", Target::Template,
      [](std::vector<char>& b) { Put32(b, kTemplateTextSetBOffset + kTextRecordBytes * 3 + 12, 0x7FFFFFFF); },
      CARD_LOADED },
    { "DatWrongMagic", Target::SavedCard, [](std::vector<char>& b) { b[0] = 'K'; }, CARD_ERR_MAGIC },
    { "DatTemplateMagic", Target::SavedCard,
      [](std::vector<char>& b) { std::memcpy(b.data(), kTemplateMagic, 16); }, CARD_ERR_MAGIC },
    { "DatHeaderOnly", Target::SavedCard, [](std::vector<char>& b) { b.resize(kSavedCardHeaderBytes); },
      CARD_ERR_PICTURE },
    { "DatSizeAllOnes", Target::SavedCard, [](std::vector<char>& b) { Put32(b, kDatRow(1) + 28, 0xFFFFFFFFll); },
      CARD_ERR_PICTURE },
    { "DatOffsetPastEnd", Target::SavedCard, [](std::vector<char>& b) { Put32(b, kDatRow(10) + 24, 0x7FFFFF00); },
      CARD_ERR_PICTURE },
    { "DatPresent2", Target::SavedCard, [](std::vector<char>& b) { b[kDatRow(5)] = 2; }, CARD_LOADED },
    { "DatSwap2OddCropAndEffects", Target::SavedCard,
      [](std::vector<char>& b) {
          b[kSavedSwapOffset] = 2;
          Put32(b, kSavedCropOffset, 500);       // right < left
          Put32(b, kSavedCropOffset + 8, 100);
          // Each effect takes 12 bytes, so effect 7 starts at 84. Its three numbers get a switch
          // that is neither 0 nor 1 and the two ends of the int range, where careless arithmetic
          // would overflow.
          Put32(b, kSavedEffectOffset + 12 * 7, 9);
          Put32(b, kSavedEffectOffset + 12 * 7 + 4, INT32_MIN);
          Put32(b, kSavedEffectOffset + 12 * 7 + 8, INT32_MAX);
      },
      CARD_LOADED },
    { "DatUnterminatedTitle", Target::SavedCard,
      [](std::vector<char>& b) {
          // Fills 1284 bytes in one run from byte 36, so the title has no terminator and neither
          // has what follows it in that range.
          std::memset(b.data() + 36, 'T', 1024 + 260);
          std::memset(b.data() + kSavedTextOffset + 20, 'Q', 1024);
      },
      CARD_LOADED },
};

INSTANTIATE_TEST_SUITE_P(Cases, DamagedFiles, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// A missing template, a missing card and a null name give the same code, and none of them leaves a
// layer window behind.
TEST_F(CardFiles, MissingFilesGiveMinusOne)
{
    EXPECT_EQ(doc.LoadTemplate("none.Tem", 1, nullptr), CARD_ERR_FILE);
    EXPECT_EQ(doc.LoadSavedCard((saves + "none.DAT").c_str(), nullptr), CARD_ERR_FILE);
    EXPECT_EQ(doc.LoadTemplate(nullptr, 1, nullptr), CARD_ERR_FILE);
    EXPECT_EQ(doc.GetLayerWindow(), nullptr);
}

TEST_F(CardFiles, TemplateWithoutPicturesLoadsTextsOnly)
{
    CTemWriter writer(2);  // any non-zero orientation is portrait
    writer.SetText(1, 0, "only text", 11, 21, 200, 40);
    // SetText returns the record it filled, so a value can be put in directly. The 11 given for
    // the other text comes back as 11, while the 111 stored here is halved and comes back as 55.
    TextRecord* odd = writer.SetText(1, 2, "odd", 0, 0, 10, 10);
    odd->x = 111;  // an odd template coordinate
    ASSERT_TRUE(writer.Write(templates + "empty.Tem"));
    ProgressWindow progress;
    ASSERT_EQ(doc.LoadTemplate("empty.Tem", 1, &progress), CARD_LOADED);
    EXPECT_EQ(doc.IsLandscape(), 0);
    // With no pictures there are just two messages. 18312 / 20 is 915, so the first is 1831200 /
    // 19227, which integer division makes 95, and the second is 100.
    EXPECT_EQ(progress.percents, (std::vector<int> { static_cast<int>(18312 * 100 / (18312 + 18312 / 20)), 100 }));
    EXPECT_FALSE(doc.HasBackground());
    EXPECT_TRUE(doc.HasDrawing());
    EXPECT_TRUE(doc.HasEffectText1());
    EXPECT_EQ(Row(doc, 14).x, 55);
    EXPECT_EQ(Row(doc, 12).x, 11);
}

TEST_F(CardFiles, PlainTextShadowIsOnForAnyNonZeroSwitch)
{
    // Values an effect text could not hold still switch a plain text's shadow on.
    const std::int32_t switches[] = { 77, -1, 0, 1 };
    CTemWriter writer(0);
    // Places the four texts at y = 10, 40, 70 and 100. At 24 high they don't overlap, and each
    // gets its own switch value through the record that SetText returns.
    for (int i = 0; i < 4; ++i)
        writer.SetText(1, 2 + i, "shade", 10, 10 + 30 * i, 120, 24)->edge = switches[i];
    ASSERT_TRUE(writer.Write(templates + "shadow.Tem"));
    ASSERT_EQ(doc.LoadTemplate("shadow.Tem", 1, nullptr), CARD_LOADED);
    for (int i = 0; i < 4; ++i) {
        // Starts at 9, which is neither of the expected answers, so a getter that returns true
        // without writing the value fails the check.
        BYTE shadow = 9;
        ASSERT_TRUE(doc.GetPlainTextShadow(CARD_ROW_TEXT1 + i, &shadow)) << switches[i];
        EXPECT_EQ(shadow, switches[i] != 0 ? 1 : 0) << switches[i];
    }
}

}  // namespace
