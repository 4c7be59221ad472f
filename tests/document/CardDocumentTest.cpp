// The card model: a document without a card, the blank card, the screen copy
// rule at 640 x 480, the photo-slot mapping and the printing copies.
#include "tests/document/DocumentTestSupport.h"

#include "imaging/GvDib24.h"

namespace {

using namespace doctest;

// Without a card even Select(-1) fails, although the same call succeeds once a blank card exists.
TEST_F(DocumentTest, FreshDocumentHasNoCard)
{
    EXPECT_EQ(doc.GetLayerWindow(), nullptr);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.Select(-1));
    EXPECT_FALSE(doc.Select(1));
    const bool any = doc.HasPhoto1() || doc.HasPhoto2() || doc.HasPhoto1Mask() || doc.HasPhoto2Mask() ||
                     doc.HasPhoto1Frame() || doc.HasPhoto2Frame() || doc.HasBackground() || doc.HasClip1() ||
                     doc.HasClip2() || doc.HasClip3() || doc.HasDrawing() || doc.HasDesignFrame() ||
                     doc.HasEffectText1() || doc.HasEffectText2() || doc.HasPlainText1() || doc.HasPlainText2() ||
                     doc.HasPlainText3() || doc.HasPlainText4() || doc.HasPlainText5();
    EXPECT_FALSE(any);
    // The count is taken before the blocks are made, so finding it unchanged shows that the
    // document takes over a block even when it refuses it, and frees it.
    const int blocks = CGvLibBase::GetBlockCount();
    EXPECT_EQ(doc.SetFullPhoto(PhotoBlock(20, 10, 1), 1), nullptr);
    EXPECT_EQ(doc.GetFullPhoto(1), nullptr);
    EXPECT_EQ(CGvLibBase::GetBlockCount(), blocks);  // the refused block is not leaked
    EXPECT_FALSE(doc.SetPhoto(1, HeapPhotoBlock(20, 10, 1)));
    EXPECT_EQ(CGvLibBase::GetBlockCount(), blocks);
}

TEST_F(DocumentTest, BlankCardHoldsBackgroundAndDrawingRows)
{
    doc.NewBlankCard();
    ASSERT_NE(doc.GetLayerWindow(), nullptr);
    EXPECT_EQ(doc.GetCanvasWidth(), 440);
    EXPECT_EQ(doc.GetCanvasHeight(), 264);
    EXPECT_TRUE(doc.HasBackground());
    EXPECT_TRUE(doc.HasDrawing());
    EXPECT_FALSE(doc.HasPhoto1());
    EXPECT_EQ(Row(0).locked, 1);
    EXPECT_EQ(Row(10).locked, 1);
    // The mask drops the top byte, leaving the colour to compare with white. The drawing row below
    // is compared unmasked, so its alpha must be zero as well.
    EXPECT_EQ(Canvas().GetPixel(100, 100) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(Row(10).dib32->GetPixel(5, 5), 0u);

    EXPECT_TRUE(doc.Select(-1));
    EXPECT_FALSE(doc.Select(7));  // empty row: asked for, not selected
    // The failed Select(7) leaves the earlier selection of -1 in place.
    EXPECT_EQ(doc.GetLayerWindow()->Tools().GetSelectedLayer(), -1);
    EXPECT_TRUE(doc.Select(0));
    EXPECT_EQ(doc.GetLayerWindow()->Tools().GetSelectedLayer(), 0);
}

TEST_F(DocumentTest, ResetDropsTheCardAndEverySetting)
{
    doc.NewBlankCard();
    ASSERT_TRUE(doc.SetPhoto(1, HeapPhotoBlock(40, 30, 2)));
    doc.GetEffects(1)[3].enabled = 1;
    // The exchange moves slot 1's photo and effects to row 4, which is why both rows are examined
    // after the reset.
    doc.SetPhotoOrder(1, 1);
    doc.Reset();
    EXPECT_EQ(doc.GetLayerWindow(), nullptr);
    EXPECT_EQ(doc.ArePhotosSwapped(), 0);
    EXPECT_EQ(doc.GetFullPhoto(1), nullptr);
    EXPECT_EQ(doc.GetFullPhoto(4), nullptr);
    EXPECT_EQ(doc.GetEffects(1)[3].enabled, 0);
    EXPECT_EQ(doc.GetEffects(4)[3].enabled, 0);
    // The reset restores the default second parameter of 255; merely zeroing the settings would
    // fail here.
    EXPECT_EQ(doc.GetEffects(4)[3].p2, 255);
    EXPECT_EQ(doc.IsLandscape(), 1);
}

// One photo size (w, h) with the expected halved flag and the expected size of the screen copy
// (sw, sh).
struct ScreenCopyCase {
    int w, h;
    BYTE halved;
    int sw, sh;
};

// GoogleTest finds this overload through the namespace of the parameter type, so it must stay
// beside the struct. Failures then show "641x480" instead of raw bytes.
void PrintTo(const ScreenCopyCase& c, std::ostream* os)
{
    *os << c.w << "x" << c.h;
}

class ScreenCopyRule : public DocumentTest, public ::testing::WithParamInterface<ScreenCopyCase> { };

TEST_P(ScreenCopyRule, HalvedOnlyAbove640By480)
{
    const ScreenCopyCase c = GetParam();
    doc.NewBlankCard();
    // The returned screen copy belongs to the caller, hence the unique_ptr, while the document
    // keeps the full photo at its original size.
    std::unique_ptr<CGvDib24> screen(doc.SetFullPhoto(PhotoBlock(c.w, c.h, 3), 1));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(doc.IsHalved(1), c.halved);
    EXPECT_EQ(screen->GetWidth(), c.sw);
    EXPECT_EQ(screen->GetHeight(), c.sh);
    ASSERT_NE(doc.GetFullPhoto(1), nullptr);
    EXPECT_EQ(doc.GetFullPhoto(1)->GetWidth(), c.w);
    EXPECT_EQ(doc.GetFullPhoto(1)->GetHeight(), c.h);
    // Nearest neighbour: the screen copy's first pixel is the photo's.
    EXPECT_EQ(screen->GetPixel(0, 0), doc.GetFullPhoto(1)->GetPixel(0, 0));
}

// Exceeding one limit is enough to halve both sides, with the fraction dropped: 641 x 480 gives
// 320 x 240. Halving happens once, so 1500 becomes 750 though that is still above 640, and a side
// of 1 stays 1 instead of becoming 0.
INSTANTIATE_TEST_SUITE_P(Sizes, ScreenCopyRule,
                         ::testing::Values(ScreenCopyCase { 640, 480, 0, 640, 480 },
                                           ScreenCopyCase { 641, 480, 1, 320, 240 },
                                           ScreenCopyCase { 640, 481, 1, 320, 240 },
                                           ScreenCopyCase { 1281, 961, 1, 640, 480 },
                                           ScreenCopyCase { 1500, 1, 1, 750, 1 }),
                         [](const ::testing::TestParamInfo<ScreenCopyCase>& info) {
                             // Test names may hold letters, digits and underscores and must be
                             // unique, which "641x480" satisfies.
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

TEST_F(DocumentTest, SetFullPhotoTakesRowsOneAndFourOnly)
{
    doc.NewBlankCard();
    std::unique_ptr<CGvDib24> first(doc.SetFullPhoto(PhotoBlock(30, 20, 4), 1));
    CGvDib24* kept = doc.GetFullPhoto(1);
    ASSERT_NE(kept, nullptr);
    // Row 2 is a mask row, not a photo row. The refusal returns null and must leave the photo of
    // row 1 as the very same object.
    EXPECT_EQ(doc.SetFullPhoto(PhotoBlock(30, 20, 5), 2), nullptr);
    EXPECT_EQ(doc.GetFullPhoto(1), kept);
    std::unique_ptr<CGvDib24> second(doc.SetFullPhoto(PhotoBlock(50, 40, 6), 4));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(doc.GetFullPhoto(4)->GetWidth(), 50);
    EXPECT_EQ(doc.GetFullPhoto(1), kept);
}

TEST_F(DocumentTest, SwappedSlotsMapToTheOtherRow)
{
    doc.NewBlankCard();
    ASSERT_TRUE(doc.SetPhoto(1, HeapPhotoBlock(40, 30, 7)));
    ASSERT_TRUE(doc.SetPhoto(4, HeapPhotoBlock(60, 30, 8)));
    // The pointers are remembered because the exchange must move the photo objects between the
    // rows; equal sizes or pixels would not tell a move from a copy.
    CGvDib24* photoOfSlot1 = doc.GetFullPhoto(1);
    CGvDib24* photoOfSlot4 = doc.GetFullPhoto(4);
    doc.GetEffects(1)[11].enabled = 1;
    doc.SetPhotoOrder(1, 1);  // slot 1 in front
    ASSERT_EQ(doc.ArePhotosSwapped(), 1);
    // Rows 1 and 4 trade places for the slots, while a row outside the photo groups, such as 7,
    // maps to itself.
    EXPECT_EQ(doc.SlotToRow(1), 4);
    EXPECT_EQ(doc.SlotToRow(4), 1);
    EXPECT_EQ(doc.SlotToRow(7), 7);
    // Photos, effects and the layers went together.
    EXPECT_EQ(doc.GetFullPhoto(4), photoOfSlot1);
    EXPECT_EQ(doc.GetFullPhoto(1), photoOfSlot4);
    EXPECT_EQ(doc.GetEffects(4)[11].enabled, 1);
    EXPECT_EQ(doc.GetEffects(1)[11].enabled, 0);
    // Mask links belong to the rows and are not carried along: row 4 still points to 5 and row 1
    // to 2.
    EXPECT_EQ(Row(4).maskIndex, 5);
    EXPECT_EQ(Row(1).maskIndex, 2);
    EXPECT_EQ(doc.GetLayerWindow()->Tools().GetSelectedLayer(), 4);

    doc.SetPhotoOrder(1, 1);  // already in front: nothing changes
    EXPECT_EQ(doc.GetFullPhoto(4), photoOfSlot1);

    // Select takes a slot and the selected layer is a row, so asking for slot 1 gives row 4 while
    // the photos are swapped.
    EXPECT_TRUE(doc.Select(1));
    EXPECT_EQ(doc.GetLayerWindow()->Tools().GetSelectedLayer(), 4);
    // DeleteLayer takes a row, not a slot. HasPhoto1 and HasPhoto2 answer for slots, so it is the
    // second one that turns false.
    Canvas().DeleteLayer(1);  // the photo of slot 4
    EXPECT_TRUE(doc.HasPhoto1());
    EXPECT_FALSE(doc.HasPhoto2());

    // The exchange also works with one side empty, and the selection ends on row 1, where the
    // remaining photo now lies.
    doc.SetPhotoOrder(4, 1);  // slot 4 in front again: back to normal
    EXPECT_EQ(doc.ArePhotosSwapped(), 0);
    EXPECT_EQ(doc.GetFullPhoto(1), photoOfSlot1);
    EXPECT_TRUE(doc.HasPhoto1());
    EXPECT_FALSE(doc.HasPhoto2());
    EXPECT_EQ(doc.GetLayerWindow()->Tools().GetSelectedLayer(), 1);
}

TEST_F(DocumentTest, PrintCopiesAreFilteredFullPhotosAndGoBack)
{
    doc.NewBlankCard();
    ASSERT_TRUE(doc.SetPhoto(1, HeapPhotoBlock(800, 600, 9)));
    // Halving makes the screen copy 400 x 300, so the width of 800 expected below can come only
    // from the full photo.
    ASSERT_EQ(doc.IsHalved(1), 1);
    CGvDib24* full = doc.GetFullPhoto(1);
    // The crop is set on the full photo, in its own pixels, and the print copy has to inherit it
    // unscaled.
    full->SetViewRect(100, 50, 500, 350);
    doc.GetEffects(1)[11] = EffectSetting { 1, 0, 255 };  // grey
    CGvDib24* screen = Row(1).dib24;
    const std::uint32_t before = full->GetPixel(10, 10);

    // Puts a filtered copy of the full photo into the row. The screen copy must survive meanwhile,
    // since the call that goes back has to return the same object.
    doc.ExchangeInPrintPhotos();
    CGvDib24* print = Row(1).dib24;
    ASSERT_NE(print, screen);
    EXPECT_EQ(print->GetWidth(), 800);
    CGvRect crop;
    print->GetViewRect(crop);
    EXPECT_EQ(crop.left, 100);
    EXPECT_EQ(crop.bottom, 350);
    const std::uint32_t grey = print->GetPixel(10, 10);
    // In a grey pixel the three colour bytes are equal, as in 0x5A5A5A, so the lowest is compared
    // with each of the others.
    EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF);
    EXPECT_EQ(grey & 0xFF, (grey >> 16) & 0xFF);
    EXPECT_EQ(full->GetPixel(10, 10), before);  // the photo itself is never filtered

    doc.ExchangeBackPrintPhotos();
    EXPECT_EQ(Row(1).dib24, screen);
}

TEST_F(DocumentTest, ScreenCopyRebuiltFromThePhotoKeepsTheCrop)
{
    doc.NewBlankCard();
    ASSERT_TRUE(doc.SetPhoto(4, HeapPhotoBlock(700, 400, 10)));
    // This crop is set on the screen copy, in screen pixels. The rebuilt copy, 350 wide after
    // halving 700, must take these numbers over without scaling them again.
    Row(4).dib24->SetViewRect(10, 20, 110, 180);
    doc.GetEffects(4)[3] = EffectSetting { 1, 0, 255 };  // negative
    // The caller owns the rebuilt copy and the row keeps the old one, which allows the two to be
    // compared below.
    std::unique_ptr<CGvDib24> rebuilt(doc.BuildScreenCopy(4));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->GetWidth(), 350);
    CGvRect crop;
    rebuilt->GetViewRect(crop);
    EXPECT_EQ(crop.left, 10);
    EXPECT_EQ(crop.bottom, 180);
    const std::uint32_t original = Row(4).dib24->GetPixel(3, 3) & 0xFFFFFF;
    // A negative inverts each colour byte, the same as XOR with 0xFF: 0x102030 becomes 0xEFDFCF.
    // The row's own copy is still unfiltered, because the effect was written straight into the
    // settings.
    EXPECT_EQ(rebuilt->GetPixel(3, 3) & 0xFFFFFF, original ^ 0xFFFFFFu);
    // Slot 1 has no photo, so there is nothing to build from.
    EXPECT_EQ(doc.BuildScreenCopy(1), nullptr);
}

}  // namespace
