// The stored-image library and the image-source dialog: thumbnails, names
// that never collide, files written before an image is listed, paging that
// stops at both ends, deleting both files, handing a picture to the owner,
// and the size checks and sources of the image-source dialog.
#include <gtest/gtest.h>

#include <QDir>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "acquire/PictureImport.h"
#include "app/Messages.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/system/Clock.h"
#include "screens/library/ImageSourceDialog.h"
#include "screens/library/StoredImageLibrary.h"
#include "tests/import/BmpFixtures.h"
#include "tests/screens/ScreenTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace stored_image_layout;
using framework_test::ModalScript;
using framework_test::ProcessFor;
using screen_test::Acknowledge;
using screen_test::Answer;
using screen_test::Click;

// A 24-bit picture: left half red, right half blue.
void HalfAndHalf(CDibImage& picture, int w, int h)
{
    // The loops below write three bytes per pixel, so the depth must be 24 here.
    picture.Allocate(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are stepped by the stride and not by 3 * w, because DIB rows are padded to four
            // bytes. The cast makes the product 64 bits wide.
            BYTE* p = picture.GetBits() + static_cast<long long>(y) * picture.GetRowStride() + 3 * x;
            // Each row is the same, so a test reads the same colour whether the rows are stored
            // from the top or from the bottom.
            const bool left = x < w / 2;
            // DIB pixels are stored blue, green, red: the left half sets the third byte and the
            // right half the first.
            p[0] = left ? 0 : 255, p[1] = 0, p[2] = left ? 255 : 0;
        }
}

// Gives a pixel as 0xRRGGBB, so red reads 0xFF0000 although its bytes lie in the other order.
std::uint32_t PixelAt(const CDibImage& picture, int x, int y)
{
    return import_test::Pixel24(picture.GetPackedDib(), x, y);
}

// Starts each test with an empty image folder and a clock the test controls. File names are built
// from the clock, so the tests can predict them to the second.
class StoredImageTest : public screen_test::ProgramFixture {
protected:
    void SetUp() override
    {
        // The base comes first: the data paths and the settings are used right after it.
        ProgramFixture::SetUp();
        folder = DataPaths().GetImageFolder();
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The settings keep their own list of images, so it is read again once the folder is
        // empty; otherwise images of an earlier test could still be counted.
        Settings().ListImages();
        // The clock looks at `seconds` on each call, so a test moves time on by changing that
        // field. With 0 the stem of a name is img20240307102000.
        SetClockForTesting([this] {
            SYSTEMTIME t {};
            t.wYear = 2024, t.wMonth = 3, t.wDay = 7, t.wHour = 10, t.wMinute = 20, t.wSecond = seconds;
            return t;
        });
    }
    // The clock holds `this` and the file hooks hold locals of the tests, so they are cleared
    // before those objects are used again after their end. Acquisition dialogs go too, because one
    // test expects to find none.
    void TearDown() override
    {
        SetClockForTesting({});
        SetPictureFileHookForTesting({});
        for (int s = 0; s < kSourceCount; ++s)
            SetAcquisitionDialog(s, {});
        fs::remove_all(folder);
        ProgramFixture::TearDown();
    }
    // `n` stored images, one second apart.
    void Store(int n)
    {
        // One 120 x 90 picture is saved n times; the images differ in their names and not in their
        // content.
        CDibImage picture;
        HalfAndHalf(picture, 120, 90);
        // `seconds` stays advanced after the loop, so an image added later gets a fresh name:
        // Store(19) uses seconds 0 to 18 and the next save falls on 19.
        for (int i = 0; i < n; ++i, ++seconds)
            ASSERT_TRUE(SaveStoredImage(Settings(), picture));
    }
    std::string WritePictureFile(const std::string& name, int w, int h)
    {
        // The path leads one level above the image folder, so the picture offered for import is
        // not counted by Files() or listed as a stored image.
        const std::string path = folder + "../" + name;
        import_test::WriteFile(path, import_test::EncodeBmp({ 24, w, h, BI_RGB, false, 8 }));
        return path;
    }
    // Counts what is on disk, apart from the list in the settings, so a test can show that the two
    // agree. Each image has a picture file, .img, and a thumbnail file, .ims.
    int Files(const char* extension) const
    {
        int n = 0;
        for (const auto& e : fs::directory_iterator(folder))
            n += e.path().extension() == extension;
        return n;
    }
    // Precondition: `d` is the library dialog; the cast result is used without a check.
    static CImageLibraryDialog& Library(CDialog* d) { return *dynamic_cast<CImageLibraryDialog*>(d); }
    // Sends the click message straight to the dialog and so passes by the button's own state; this
    // also reaches the handler of a button drawn disabled. The call returns when the handler is
    // done, including a box it opened.
    static void Press(CDialog* d, int id) { d->SendMessage(WM_BUTTON_CLICKED, id, 0); }
    static void Settle() { ProcessFor(150); }  // the library fills its cells on its first tick

    std::string folder;
    // Second of the fixed minute that the clock reports; Store() advances it by one per image.
    int seconds { 0 };
};

// The longer side becomes 96 and the other follows in proportion: 640 x 480 gives 96 x 72, placed
// (96 - 72) / 2 = 12 rows down. For 9700 x 10 the height would come to 0, so one row is kept, at
// (96 - 1) / 2 = 47.
TEST(StoredImageThumbnail, ScaledByWholeStepsAndCentredOnWhite)
{
    // This test has no fixture, so it makes sure of the application object itself.
    framework_test::EnsureApp();
    struct Case {
        int w, h;
        QRect placed;
    } cases[] = {
        { 640, 480, QRect(0, 12, 96, 72) },
        { 480, 640, QRect(12, 0, 72, 96) },
        { 200, 200, QRect(0, 0, 96, 96) },
        { 9700, 10, QRect(0, 47, 96, 1) },  // wider than 96:1 keeps one row
        { 10, 9700, QRect(47, 0, 1, 96) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        CDibImage picture, thumbnail;
        HalfAndHalf(picture, c.w, c.h);
        ASSERT_TRUE(MakeStoredImageThumbnail(picture, thumbnail));
        ASSERT_EQ(thumbnail.GetWidth(), 96);
        ASSERT_EQ(thumbnail.GetHeight(), 96);
        const QRect& r = c.placed;
        // The first pixel of the placed area comes from the red half of the picture.
        EXPECT_EQ(PixelAt(thumbnail, r.left(), r.top()), 0xFF0000u);
        // A thumbnail one column wide has no room for both halves, so the check for blue at its
        // right end is then replaced by a comparison that holds.
        const bool wide = r.width() > 1;
        const QRgb white = 0xFFFFFFu;
        EXPECT_EQ(wide ? PixelAt(thumbnail, r.right(), r.bottom()) : 0x0000FFu, 0x0000FFu);
        // The pixel just outside each edge must be white. An edge on the border of the thumbnail
        // has no such pixel, so white is compared with itself. For 640 x 480 rows 11 and 84 are
        // read, and the left and right checks drop out.
        EXPECT_EQ(r.top() > 0 ? PixelAt(thumbnail, r.left(), r.top() - 1) : white, white);
        EXPECT_EQ(r.bottom() < 95 ? PixelAt(thumbnail, r.left(), r.bottom() + 1) : white, white);
        EXPECT_EQ(r.left() > 0 ? PixelAt(thumbnail, r.left() - 1, r.top()) : white, white);
        EXPECT_EQ(r.right() < 95 ? PixelAt(thumbnail, r.right() + 1, r.top()) : white, white);
    }
}

// Names are exact to a second, so a second save within it needs a suffix. Picture and thumbnail
// must share that suffix, or deleting one image would touch the files of the other.
TEST_F(StoredImageTest, SameSecondNeverSharesANameAndDeletingOneKeepsTheOther)
{
    CDibImage picture;
    HalfAndHalf(picture, 64, 64);
    ASSERT_TRUE(SaveStoredImage(Settings(), picture));
    ASSERT_TRUE(SaveStoredImage(Settings(), picture));  // the same second
    ASSERT_EQ(Settings().GetImageCount(), 2);
    EXPECT_STREQ(Settings().GetImageThumbName(0), "img20240307102000.ims");
    EXPECT_STREQ(Settings().GetImageThumbName(1), "img20240307102000-2.ims");
    EXPECT_EQ(Files(".img"), 2);
    EXPECT_EQ(Files(".ims"), 2);
    // The name of the second image begins with the stem of the first, so a delete that matched by
    // the beginning of the name would remove both.
    Settings().DeleteImage(0);
    EXPECT_TRUE(fs::exists(folder + "img20240307102000-2.img"));
    EXPECT_TRUE(fs::exists(folder + "img20240307102000-2.ims"));
    EXPECT_EQ(Files(".img"), 1);
    // The list read at the next start holds the survivor once.
    Settings().ListImages();
    // A count of 1 also shows that the .img and .ims files of a pair are read as one image.
    ASSERT_EQ(Settings().GetImageCount(), 1);
    EXPECT_STREQ(Settings().GetImageBodyName(0), "img20240307102000-2.img");
}

TEST_F(StoredImageTest, ImageIsListedOnlyWhenBothFilesWereWritten)
{
    fs::remove_all(folder);
    // A plain file takes the folder's name, without the final slash, so the folder can be neither
    // used nor created.
    std::ofstream(folder.substr(0, folder.size() - 1)) << "a file where the folder should be";
    CDibImage picture;
    HalfAndHalf(picture, 64, 64);
    EXPECT_FALSE(SaveStoredImage(Settings(), picture));
    EXPECT_EQ(Settings().GetImageCount(), 0);
    // The blocking file has to go before create_directories below can make a folder of that name.
    fs::remove(folder.substr(0, folder.size() - 1));

    // The thumbnail cannot be written (a folder holds its name): the picture's file goes too.
    fs::create_directories(folder + "img20240307102000.ims");
    // The clock still shows the same second, so this save wants the very thumbnail name that is
    // blocked.
    EXPECT_FALSE(SaveStoredImage(Settings(), picture));
    EXPECT_EQ(Settings().GetImageCount(), 0);
    // A picture left without its thumbnail would be half an image on disk, so the failed save has
    // to take it back.
    EXPECT_FALSE(fs::exists(folder + "img20240307102000.img"));
    fs::remove(folder + "img20240307102000.ims");

    // A new installation without the folder gets one.
    fs::remove_all(folder);
    EXPECT_TRUE(SaveStoredImage(Settings(), picture));
    EXPECT_EQ(Settings().GetImageCount(), 1);
}

TEST_F(StoredImageTest, AddingUntilFullJumpsToTheNewImageThenRefuses)
{
    Store(19);
    const std::string photo = WritePictureFile("photo.bmp", 320, 240);
    SetPictureFileHookForTesting([&] { return photo; });
    // -1 means that no error box was seen; Acknowledge() stores the number of the box here.
    int error = -1;
    int firstAfterAdd = -1, cellAfterAdd = -1;
    bool highlighted = false;
    // Each dialog that opens takes the next step of the script. The first step is still running
    // inside Press() while the steps for the boxes it opens run nested in it.
    ModalScript script({
        [&](CDialog* d) {
            Settle();
            EXPECT_EQ(Library(d).GetCount(), 19);
            Press(d, kAddId);
            // Press() has returned, so the source dialog is closed and the image is listed. The
            // new image has index 19; with ten cells to a page that is first 10, cell 9.
            firstAfterAdd = Library(d).GetFirst(), cellAfterAdd = Library(d).GetSelectedCell();
            highlighted = Library(d).GetCell(cellAfterAdd).IsHighlighted();
            Press(d, kAddId);  // twenty already: error 26
            Press(d, kCloseId);
        },
        [&](CDialog* source) {
            auto* dialog = dynamic_cast<CImageSourceDialog*>(source);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->GetMode(), 1);
            Click(*dialog->GetButton(image_source_layout::kFileId));
        },
        [&](CDialog* box) { Acknowledge(box, &error); },
    });
    CImageLibraryDialog library(nullptr, IMAGE_LIBRARY_CHOOSE);
    EXPECT_EQ(library.DoModal(), IDCANCEL);
    // Library, source dialog, error box: the second Add goes to the error without opening the
    // source dialog again.
    EXPECT_EQ(script.StepsRun(), 3u);
    EXPECT_EQ(Settings().GetImageCount(), 20);
    EXPECT_EQ(firstAfterAdd, 10);
    EXPECT_EQ(cellAfterAdd, 9);
    EXPECT_TRUE(highlighted);
    EXPECT_EQ(error, 26);
    EXPECT_EQ(Files(".img"), 20);
    EXPECT_EQ(Files(".ims"), 20);
}

// A box over the library blocks it: its Delete and Close take no click.
TEST_F(StoredImageTest, AnErrorOverTheLibraryBlocksItsButtons)
{
    Store(20);
    int questions = 0;
    bool blocked = false;
    ModalScript script({
        [&](CDialog* d) {
            Settle();
            // The error box opens and closes inside this call, so the next step runs before the
            // following line does.
            Press(d, kAddId);  // twenty already: error 26
            EXPECT_TRUE(d->IsWindow());
            Press(d, kCloseId);
        },
        [&](CDialog* box) {
            CImageLibraryDialog* library = nullptr;
            // The step is handed the box and not the library, so the library is looked up among
            // the top-level windows.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* l = dynamic_cast<CImageLibraryDialog*>(CWnd::FromWidget(w)))
                    library = l;
            ASSERT_NE(library, nullptr);
            blocked = !library->IsWindowEnabled();
            // Real mouse clicks on the buttons are needed here: Press() would reach the dialog's
            // handler even while the window is disabled.
            framework_test::MouseClick(library->GetButton(1));  // delete
            framework_test::MouseClick(library->GetButton(3));  // close
            // Leaves time for a click that was wrongly accepted to take effect before the check.
            ProcessFor(50);
            EXPECT_TRUE(library->IsWindow());
            Acknowledge(box, nullptr);
        },
        [&](CDialog* question) {
            // This step would run if the Delete click got through and asked its question; the test
            // expects it to stay unused.
            ++questions;
            Answer(question, 1);
        },
    });
    CImageLibraryDialog library(nullptr, IMAGE_LIBRARY_CHOOSE);
    EXPECT_EQ(library.DoModal(), IDCANCEL);
    EXPECT_TRUE(blocked);
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(script.extra, 0);
    EXPECT_EQ(Settings().GetImageCount(), 20);
    EXPECT_EQ(Files(".img"), 20);
}

TEST_F(StoredImageTest, PagesStopAtBothEndsAndTheSelectionStaysOnAnImage)
{
    Store(15);
    struct State {
        int first, cell;
    };
    std::vector<State> seen;
    ModalScript script({ [&](CDialog* d) {
        CImageLibraryDialog& lib = Library(d);
        Settle();
        // Notes the page and the cell after each action; the list is compared once the dialog has
        // closed.
        auto note = [&] { seen.push_back({ lib.GetFirst(), lib.GetSelectedCell() }); };
        Click(lib.GetCell(7));
        screen_test::ProcessPending();
        note();  // 0, 7
        // Cell 7 of the second page would be image 17, but the last of the 15 images is 14, so the
        // selection moves back to cell 4.
        Press(d, kNextId);
        note();  // 10, 4: the last image
        Press(d, kNextId);
        note();  // stops
        Press(d, kPreviousId);
        note();  // 0, 4
        Press(d, kPreviousId);
        note();  // stops
        Click(lib.GetCell(9));
        screen_test::ProcessPending();
        // The same limit applies from cell 9: image 19 does not exist, so the selection lands on
        // cell 4 again.
        Press(d, kNextId);
        EXPECT_FALSE(lib.GetCell(9).HoldsPicture());
        Click(lib.GetCell(9));  // an empty cell takes no click
        screen_test::ProcessPending();
        note();  // 10, 4
        Press(d, kCloseId);
    } });
    CImageLibraryDialog library(nullptr, IMAGE_LIBRARY_MANAGE);
    library.DoModal();
    const std::vector<std::pair<int, int>> expected { { 0, 7 }, { 10, 4 }, { 10, 4 }, { 0, 4 }, { 0, 4 }, { 10, 4 } };
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen[i].first, expected[i].first) << i;
        EXPECT_EQ(seen[i].cell, expected[i].second) << i;
    }
}

// Ten images fill the page exactly, so Next must not turn to an empty page starting at 10.
TEST_F(StoredImageTest, TenImagesMakeOnePage)
{
    Store(10);
    int first = -1;
    ModalScript script({ [&](CDialog* d) {
        Settle();
        Press(d, kNextId);
        first = Library(d).GetFirst();
        EXPECT_TRUE(Library(d).GetCell(9).HoldsPicture());
        Press(d, kCloseId);
    } });
    CImageLibraryDialog library(nullptr, IMAGE_LIBRARY_MANAGE);
    library.DoModal();
    EXPECT_EQ(first, 0);
}

TEST_F(StoredImageTest, DeletingRemovesBothFilesAndSelectsTheLastImageOfThePageBefore)
{
    // The eleventh image, index 10, is alone on the second page and was saved at second 10, which
    // gives the name checked at the end.
    Store(11);
    ModalScript script({
        [&](CDialog* d) {
            CImageLibraryDialog& lib = Library(d);
            Settle();
            Press(d, kNextId);
            EXPECT_EQ(lib.GetFirst(), 10);
            EXPECT_EQ(lib.GetSelectedCell(), 0);
            // The two presses meet the two question steps in turn: answer 1 keeps the image and
            // answer 0 deletes it.
            Press(d, kDeleteId);  // kept
            EXPECT_EQ(lib.GetCount(), 11);
            Press(d, kDeleteId);  // deleted
            EXPECT_EQ(lib.GetCount(), 10);
            // The second page is empty now, so the view goes back to the page before and selects
            // its last image, cell 9.
            EXPECT_EQ(lib.GetFirst(), 0);
            EXPECT_EQ(lib.GetSelectedCell(), 9);
            EXPECT_TRUE(lib.GetCell(9).IsHighlighted());
            Press(d, kCloseId);
        },
        [&](CDialog* q) {
            EXPECT_EQ(dynamic_cast<CMessageDialog*>(q)->GetNumber(), 6);
            Answer(q, 1);
        },
        [&](CDialog* q) { Answer(q, 0); },
    });
    CImageLibraryDialog library(nullptr, IMAGE_LIBRARY_MANAGE);
    library.DoModal();
    EXPECT_EQ(script.StepsRun(), 3u);
    EXPECT_EQ(Files(".img"), 10);
    EXPECT_EQ(Files(".ims"), 10);
    EXPECT_FALSE(fs::exists(folder + "img20240307102010.img"));
    EXPECT_FALSE(fs::exists(folder + "img20240307102010.ims"));
}

TEST_F(StoredImageTest, ChosenImageIsPostedToTheOwnerAndSaidToBeHandedOver)
{
    Store(3);
    framework_test::RecordingOwner owner;
    int question = -1;
    ModalScript script({
        [&](CDialog* d) {
            CImageLibraryDialog& lib = Library(d);
            Settle();
            EXPECT_TRUE(lib.GetButton(2).IsDrawnEnabled());
            screen_test::SaveShot(lib, "stored-images");
            EXPECT_EQ(lib.GetCell(1).GetYear(), 2024);
            EXPECT_EQ(lib.GetCell(1).GetMonth(), 3);
            EXPECT_EQ(lib.GetCell(1).GetDay(), 7);
            // The double click both selects the cell and uses its image, so no click comes before
            // it.
            lib.GetCell(1).SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
            screen_test::ProcessPending();
        },
        [&](CDialog* q) {
            question = dynamic_cast<CMessageDialog*>(q)->GetNumber();
            Answer(q, 0);
        },
    });
    CImageLibraryDialog library(&owner, IMAGE_LIBRARY_CHOOSE);
    EXPECT_EQ(library.DoModal(), IDOK);
    // The picture is posted to the owner and not sent, so the queue must be worked off before the
    // log is read.
    screen_test::ProcessPending();
    EXPECT_EQ(question, 1);
    ASSERT_EQ(owner.log.size(), 1u);
    EXPECT_EQ(owner.log[0].message, WM_CHILD_NOTIFY);
    EXPECT_EQ(owner.log[0].wParam, NOTIFY_STORED_PICTURE);
    // The message carries a pointer to a packed DIB. Its receiver owns the block, hence the free()
    // at the end.
    auto* dib = reinterpret_cast<PackedDib*>(owner.log[0].lParam);
    ASSERT_NE(dib, nullptr);
    // 120 x 90 is the size of the stored picture; the thumbnail would be 96 x 96.
    EXPECT_EQ(dib->biWidth, 120);
    EXPECT_EQ(dib->biHeight, 90);
    EXPECT_EQ(import_test::Pixel24(dib, 0, 0), 0xFF0000u);
    std::free(dib);
}

TEST_F(StoredImageTest, UnreadableImageIsReportedAndNothingIsHandedOver)
{
    Store(2);
    // The picture file is overwritten and its thumbnail left alone, so the image is still listed
    // and the failure shows when it is used.
    std::ofstream(folder + Settings().GetImageBodyName(0), std::ios::trunc) << "damaged";
    framework_test::RecordingOwner owner;
    int error = -1;
    bool stillOpen = false;
    ModalScript script({
        [&](CDialog* d) {
            Settle();
            Press(d, kUseId);
            // Read after the error box has closed: the library must stay open so that another
            // image can be chosen.
            stillOpen = d->IsModal();
            Press(d, kCloseId);
        },
        [&](CDialog* box) { Acknowledge(box, &error); },
    });
    CImageLibraryDialog library(&owner, IMAGE_LIBRARY_CHOOSE);
    EXPECT_EQ(library.DoModal(), IDCANCEL);
    screen_test::ProcessPending();
    EXPECT_EQ(error, 10);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(script.extra, 0);  // no "handed to the card"
    EXPECT_TRUE(owner.log.empty());
}

TEST_F(StoredImageTest, FromTheMainMenuTheUseButtonIsOffAndDoubleClicksOnlySelect)
{
    Store(3);
    framework_test::RecordingOwner owner;
    ModalScript script({ [&](CDialog* d) {
        CImageLibraryDialog& lib = Library(d);
        Settle();
        EXPECT_FALSE(lib.GetButton(2).IsDrawnEnabled());
        lib.GetCell(2).SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
        screen_test::ProcessPending();
        EXPECT_EQ(lib.GetSelectedCell(), 2);
        // Press() passes by the disabled button, so this shows that the dialog itself also ignores
        // the command in this mode.
        Press(d, kUseId);
        EXPECT_TRUE(d->IsModal());
        Press(d, kCloseId);
    } });
    CImageLibraryDialog library(&owner, IMAGE_LIBRARY_MANAGE);
    EXPECT_EQ(library.DoModal(), IDCANCEL);
    EXPECT_EQ(script.extra, 0);
    EXPECT_TRUE(owner.log.empty());
}

// In this mode the file is asked for at once, and a refusal ends the dialog instead of leaving it
// open. The sizes probe both limits: one pixel over the greatest width is refused, the least
// height itself is accepted.
TEST_F(StoredImageTest, FileAtOnceClosesOnCancelAndOnRefusal)
{
    const std::string big = WritePictureFile("big.bmp", Settings().GetMaxImageWidth() + 1, 64);
    const std::string exact = WritePictureFile("exact.bmp", 64, Settings().GetMinImageHeight());
    const std::string note = folder + "../note.jpg";
    std::ofstream(note) << "no picture in here";
    struct Case {
        std::string path;
        int result;
        int error;
    } cases[] = { { "", IDCANCEL, -1 }, { big, IDCANCEL, 13 }, { note, IDCANCEL, 10 }, { exact, IDOK, -1 } };
    for (const Case& c : cases) {
        SetPictureFileHookForTesting([&] { return c.path; });
        int error = -1;
        // The first step belongs to the source dialog and presses nothing, because the mode starts
        // the file choice by itself.
        ModalScript script({ [](CDialog*) {}, [&](CDialog* box) { Acknowledge(box, &error); } });
        CImageSourceDialog source(nullptr, IMAGE_SOURCE_FILE_AT_ONCE);
        EXPECT_EQ(source.DoModal(), c.result) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
        // The picture belongs to the caller. It is null unless the dialog ended with IDOK, and
        // free() accepts null.
        PackedDib* picture = source.GetPicture();
        EXPECT_EQ(picture != nullptr, c.result == IDOK);
        std::free(picture);
    }
}

TEST_F(StoredImageTest, ChooseModeStaysOpenAfterARefusedPicture)
{
    const std::string tiny = WritePictureFile("tiny.bmp", 20, 20);
    SetPictureFileHookForTesting([&] { return tiny; });
    int error = -1;
    ModalScript script({
        [&](CDialog* d) {
            auto* dialog = dynamic_cast<CImageSourceDialog*>(d);
            screen_test::ProcessPending();
            screen_test::SaveShot(*dialog, "image-source");
            // Without acquisition dialogs the sources are drawn disabled and deaf.
            for (int id : { 1281, 1282, 1283, image_source_layout::kAcquireId }) {
                EXPECT_FALSE(dialog->GetButton(id)->IsDrawnEnabled()) << id;
                EXPECT_FALSE(dialog->GetButton(id)->AcceptsInput()) << id;
            }
            Press(d, image_source_layout::kFileId);
            // The error box has been closed by now; unlike the mode that asks at once, this one
            // lets the user try another source.
            EXPECT_TRUE(d->IsModal());
            Press(d, image_source_layout::kCancelId);
        },
        [&](CDialog* box) { Acknowledge(box, &error); },
    });
    CImageSourceDialog source(nullptr, IMAGE_SOURCE_CHOOSE);
    EXPECT_EQ(source.DoModal(), IDCANCEL);
    // Too small is error 14, a different number from the 13 for a picture that is too large.
    EXPECT_EQ(error, 14);
    EXPECT_EQ(source.GetPicture(), nullptr);
}

// A scanner that hands over an 8-bit palette picture: it arrives as 24 bits.
TEST_F(StoredImageTest, AcquiredPicturesArriveAs24Bits)
{
    SetAcquisitionDialog(kSourceSizedScan, [](CWnd* owner) {
        const std::vector<std::uint8_t> block = import_test::EncodeBlock({ 8, 80, 70, BI_RGB, false, 8 });
            // A movable block has no fixed address, so it must be locked for the copy and unlocked
            // before the handle is handed on.
            HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, block.size());
        std::memcpy(GlobalLock(handle), block.data(), block.size());
        GlobalUnlock(handle);
        // The picture is sent, not posted, so the dialog has it before IDOK reports success.
        owner->SendMessage(WM_CHILD_NOTIFY, NOTIFY_SIZED_SCAN, reinterpret_cast<LPARAM>(handle));
        return IDOK;
    });
    ModalScript script({ [&](CDialog* d) {
        auto* dialog = dynamic_cast<CImageSourceDialog*>(d);
        EXPECT_FALSE(dialog->GetButton(1281)->IsDrawnEnabled());  // no camera here
        EXPECT_TRUE(dialog->GetButton(1282)->IsOn());               // the first source there is
        EXPECT_EQ(dialog->GetSource(), kSourceSizedScan);
        Press(d, image_source_layout::kAcquireId);
    } });
    CImageSourceDialog source(nullptr, IMAGE_SOURCE_CHOOSE);
    ASSERT_EQ(source.DoModal(), IDOK);
    PackedDib* picture = source.GetPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->biBitCount, 24);
    EXPECT_EQ(picture->biWidth, 80);
    // The bit count alone would not show a wrong palette lookup, so one pixel is compared with the
    // colour the test pattern has there.
    EXPECT_EQ(import_test::Pixel24(picture, 3, 1), import_test::PatternColour(3, 1, 8));
    std::free(picture);
}

}  // namespace
