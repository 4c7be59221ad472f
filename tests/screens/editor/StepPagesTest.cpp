// The photo, decoration-frame and save-and-print pages of the card editor on a
// card of their own: the slot and delete button rules, pictures from a file,
// the library and a scanner put on the card within the size limits; frames
// listed, scrolled, chosen and put over the card in its orientation; the date,
// the memo written back only when changed, crop marks and printing.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <filesystem>
#include <fstream>

#include "acquire/CameraDialog.h"
#include "acquire/PictureImport.h"
#include "app/Messages.h"
#include "document/CardDocument.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/GvLayerWindow.h"
#include "platform/camera/Camera.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/gdi/DC.h"
#include "platform/system/Clock.h"
#include "print/PrintLayoutDialog.h"
#include "app/MessageDialogs.h"
#include "app/layouts/NoticeArt.h"
#include "platform/dialogs/Text.h"
#include "screens/library/ImageSourceDialog.h"
#include "screens/editor/Step1PhotoPage.h"
#include "screens/editor/Step3FramePage.h"
#include "screens/editor/Step4SavePrintPage.h"
#include "screens/library/StoredImageLibrary.h"
#include "tests/camera/JpegFixture.h"
#include "tests/import/BmpFixtures.h"
#include "tests/screens/ScreenTestSupport.h"
#include "tools/datagen/pictures/SampleStoredImages.h"

namespace {

namespace fs = std::filesystem;
using framework_test::ModalScript;
using framework_test::ProcessFor;
using framework_test::ProcessPending;
using screen_test::Acknowledge;
using screen_test::Answer;
using screen_test::Click;

// Keys as the keyboard gives them: each character pressed and released.
void Type(QWidget* widget, const QString& text)
{
    // Both events go through sendEvent, so the widget has handled them when each call returns. A
    // line end is sent as the Return key with the text "\r"; other characters carry key 0 and are
    // known by their text alone. Typing "a\n" therefore sends four events.
    for (const QChar c : text) {
        const bool enter = c == QLatin1Char('\n');
        const int key = enter ? Qt::Key_Return : 0;
        const QString typed = enter ? QStringLiteral("\r") : QString(c);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
        QApplication::sendEvent(widget, &release);
    }
}

// Makes the base class's CreateCardWindow callable from the tests, which need it to build a card
// of a chosen orientation instead of the blank one that SetUp makes.
class TestDocument : public CCardDocument {
public:
    using CCardDocument::CreateCardWindow;
};

// Holds one owner window, one card and at most one page at a time. The page is created with
// pointers to the other two, so it has to go before them.
class StepPageTest : public screen_test::ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // The recording owner is the host of the card and the parent of each page. Its log of
        // messages received is what TitlesPosted and the save test read.
        editor = std::make_unique<framework_test::RecordingOwner>();
        document.SetHost(editor.get(), "", 345, 169, 433, 81);
        document.NewBlankCard();
        pictures = root + "pictures/";
        fs::create_directories(pictures);
    }
    void TearDown() override
    {
        // The order counts: the page was given the document and the editor, and the document has
        // the editor as its host, so each goes before what it points to.
        page.reset();
        document.Reset();
        editor.reset();
        // The hook, the clock and the acquisition dialogs are set through free functions and would
        // outlast the test. They are replaced by empty functions, because the lambdas set by tests
        // capture local variables that no longer exist.
        SetPictureFileHookForTesting({});
        SetClockForTesting({});
        for (int s = 0; s < kSourceCount; ++s)
            SetAcquisitionDialog(s, {});
        ProgramFixture::TearDown();
    }
    template <class Page>
    Page& Make()
    {
        // The old page is destroyed before the new one is built, so a reference returned by an
        // earlier Make must not be used after the next. Destroying it also runs whatever the page
        // does on leaving, such as writing the memo back.
        page.reset();
        auto made = std::make_unique<Page>();
        EXPECT_TRUE(made->Create(editor.get(), &document));
        Page& result = *made;
        page = std::move(made);
        // Step titles are posted, not sent, so pending messages are run here to have the title in
        // the editor's log before the test looks.
        ProcessPending();
        return result;
    }
    std::string Picture(const std::string& name, int w, int h)
    {
        const std::string path = pictures + name;
        import_test::WriteFile(path, import_test::EncodeBmp({ 24, w, h, BI_RGB, false, 8 }));
        return path;
    }
    // A photo straight into a slot, as a picture from a file would arrive.
    void PutPhoto(int slot)
    {
        // This goes round the page, which is not told of the change. Tests call it before Make so
        // that the page finds the photo when it is created. A failed assertion leaves only this
        // helper, and the test goes on.
        CPictureImport import;
        ASSERT_TRUE(document.SetPhoto(slot, import.Load(Picture("p.bmp", 120, 90).c_str())));
    }
    // The click message goes to the page itself and not through the button window. It is sent, so
    // any modal dialog it opens runs inside this call, and a ModalScript has to exist beforehand.
    static void Press(CWnd& w, int id) { w.SendMessage(WM_BUTTON_CLICKED, id, 0); }
    // Gives the titles in the order they arrived. The message carries a pointer to the text and
    // the list keeps that pointer, not a copy. Tests that count titles clear the log first.
    std::vector<const char*> TitlesPosted() const
    {
        std::vector<const char*> titles;
        for (const auto& p : editor->log)
            if (p.message == WM_CHILD_NOTIFY && p.wParam == NOTIFY_STEP_TITLE)
                titles.push_back(reinterpret_cast<const char*>(p.lParam));
        return titles;
    }

    // Members are destroyed in reverse order of declaration, so the page goes before the document
    // and the document before the editor here too.
    std::unique_ptr<framework_test::RecordingOwner> editor;
    TestDocument document;
    std::unique_ptr<CStepPage> page;
    std::string pictures;
};

// ---- step 1 ----

TEST_F(StepPageTest, PhotoPageStartsOnTheFirstFilledSlotAndPostsItsTitle)
{
    // With no photo at all the page falls back to the first slot, and there is nothing to delete.
    CPhotoStepPage& empty = Make<CPhotoStepPage>();
    EXPECT_EQ(empty.GetSlot(), CARD_ROW_PHOTO1);
    EXPECT_TRUE(empty.GetButton(1280)->IsOn());
    EXPECT_FALSE(empty.GetButton(1288)->IsDrawnEnabled());
    ASSERT_FALSE(TitlesPosted().empty());
    EXPECT_STREQ(TitlesPosted().back(), "step1_0t");

    // Only the second slot is filled, so a page that started on the first slot regardless would
    // fail here. The button states show that the choice is also drawn.
    PutPhoto(CARD_ROW_PHOTO2);
    CPhotoStepPage& second = Make<CPhotoStepPage>();
    EXPECT_EQ(second.GetSlot(), CARD_ROW_PHOTO2);
    EXPECT_TRUE(second.GetButton(1281)->IsOn());
    EXPECT_FALSE(second.GetButton(1280)->IsOn());
    EXPECT_TRUE(second.GetButton(1288)->IsDrawnEnabled());
    screen_test::SaveShot(second, "step1-page");
    // Without acquisition dialogs the camera and scanner are drawn disabled.
    for (int id : { 1283, 1284, 1285, 1286 })
        EXPECT_FALSE(second.GetButton(id)->IsDrawnEnabled()) << id;
}

TEST_F(StepPageTest, DeleteButtonFollowsTheChosenSlotOnly)
{
    PutPhoto(CARD_ROW_PHOTO1);
    CPhotoStepPage& p = Make<CPhotoStepPage>();
    EXPECT_TRUE(p.GetButton(1288)->IsDrawnEnabled());
    // The first slot still holds its photo, so a delete button that asked only whether the card
    // has a photo would stay enabled after this click.
    Click(*p.GetButton(1281));
    ProcessPending();
    EXPECT_EQ(p.GetSlot(), CARD_ROW_PHOTO2);
    EXPECT_FALSE(p.GetButton(1280)->IsOn());
    EXPECT_FALSE(p.GetButton(1288)->IsDrawnEnabled());
    EXPECT_FALSE(p.GetButton(1288)->AcceptsInput());
    // The editor's photo state says "a photo somewhere": the button still follows slot 4.
    p.SendMessage(WM_PAGE_COMMAND, PAGE_CMD_PHOTO_STATE, 1);
    EXPECT_FALSE(p.GetButton(1288)->IsDrawnEnabled());
    // Nothing on the card has changed since the button went dark; choosing the filled slot again
    // is enough to enable it.
    Click(*p.GetButton(1280));
    ProcessPending();
    EXPECT_TRUE(p.GetButton(1288)->IsDrawnEnabled());
}

TEST_F(StepPageTest, DeletingAsksFirst)
{
    PutPhoto(CARD_ROW_PHOTO1);
    CPhotoStepPage& p = Make<CPhotoStepPage>();
    // Each step of the script handles one dialog in turn. The first question is answered with 1
    // and the photo stays; the second with 0 and it goes. Two steps run prove that both presses
    // asked.
    ModalScript script({ [](CDialog* q) { Answer(q, 1); }, [](CDialog* q) { Answer(q, 0); } });
    Press(p, 1288);
    EXPECT_TRUE(document.HasPhoto1());
    Press(p, 1288);
    EXPECT_FALSE(document.HasPhoto1());
    EXPECT_FALSE(p.GetButton(1288)->IsDrawnEnabled());
    EXPECT_EQ(script.StepsRun(), 2u);
}

TEST_F(StepPageTest, PictureFromAFileGoesOnTheCardWithinTheLimits)
{
    // Set to a value other than 0, so that the 0 checked at the end can only come from the picture
    // having been put on the card.
    Settings().SetPhotoColorSetting1(2);
    CPhotoStepPage& p = Make<CPhotoStepPage>();
    const int max = Settings().GetMaxImageWidth();
    // The two widths lie on either side of the limit: a picture exactly as wide as the maximum is
    // accepted, one pixel more is refused.
    const std::string exact = Picture("exact.bmp", max, 80), wider = Picture("wider.bmp", max + 1, 80);
    std::string chosen = wider;
    // The hook holds `chosen` by reference, so assigning the other path later changes what the
    // next press picks without setting the hook again.
    SetPictureFileHookForTesting([&] { return chosen; });
    int error = -1;
    {
        // Two dialogs come up in this order: one that the script leaves alone, then the error box,
        // whose number is stored in `error`. The start value of -1 cannot be taken for a reported
        // number.
        ModalScript script({ [](CDialog*) {}, [&](CDialog* box) { Acknowledge(box, &error); } });
        Press(p, 1282);
    }
    EXPECT_EQ(error, 13);
    EXPECT_FALSE(document.HasPhoto1());
    chosen = exact;
    {
        ModalScript script({ [](CDialog*) {} });
        Press(p, 1282);
        // No dialog followed the first one, so the accepted picture raised no error box.
        EXPECT_EQ(script.extra, 0);
    }
    ASSERT_TRUE(document.HasPhoto1());
    EXPECT_EQ(document.GetFullPhoto(CARD_ROW_PHOTO1)->GetWidth(), max);
    EXPECT_TRUE(p.GetButton(1288)->IsDrawnEnabled());
    EXPECT_EQ(Settings().GetPhotoColorSetting1(), 0);
}

TEST_F(StepPageTest, WithoutAMaximumInTheSettingsEveryPictureIsTooLarge)
{
    // The settings file as a user may have cut it: no MaxImageWidth key.
    std::ifstream in(root + "Tessera.ini", std::ios::binary);
    std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = ini.find("MaxImageWidth=");
    ASSERT_NE(at, std::string::npos);
    // Removes the whole line, its line end included: with the key at 10 and the line end at 27, 27
    // - 10 + 1 = 18 characters go.
    ini.erase(at, ini.find('\n', at) - at + 1);
    // The stream is a temporary and is closed at the end of this statement, so the text is on disk
    // before Load reads it.
    std::ofstream(root + "cut.ini", std::ios::binary) << ini;
    // The data paths are bound by the address of the settings, so they are unbound while the
    // application object is replaced and bound again once the cut file is loaded.
    BindDataPaths(nullptr);
    app = std::make_unique<CCardApp>();
    ASSERT_TRUE(Settings().Load((root + "cut.ini").c_str()));
    BindDataPaths(&Settings());
    // A missing key reads as -1, and any width is greater than that. This is why even the 80 by 80
    // picture below is refused with error 13.
    ASSERT_EQ(Settings().GetMaxImageWidth(), -1);
    CPhotoStepPage& p = Make<CPhotoStepPage>();
    const std::string small = Picture("small.bmp", 80, 80);
    SetPictureFileHookForTesting([&] { return small; });
    int error = -1;
    ModalScript script({ [](CDialog*) {}, [&](CDialog* box) { Acknowledge(box, &error); } });
    Press(p, 1282);
    EXPECT_EQ(error, 13);
    EXPECT_FALSE(document.HasPhoto1());
}

TEST_F(StepPageTest, StoredImageChosenInTheLibraryIsPutOnTheCard)
{
    const std::string folder = DataPaths().GetImageFolder();
    // The folder is emptied first, so that the count after ListImages is exactly the three
    // samples.
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const SampleStoredImage& s : SampleStoredImages()) {
        // A stored image is two files with the same base name: the picture in .img and its
        // thumbnail in .ims.
        import_test::WriteFile(folder + s.base + ".img", s.body);
        import_test::WriteFile(folder + s.base + ".ims", s.thumb);
    }
    Settings().ListImages();
    ASSERT_EQ(Settings().GetImageCount(), 3);
    CPhotoStepPage& p = Make<CPhotoStepPage>();
    // The second slot is chosen before the library opens, and the picture has to land there and
    // not in the first empty slot.
    Click(*p.GetButton(1281));
    ProcessPending();
    bool placedWhileAsked = false;
    ModalScript script({
        [](CDialog* d) {
            // Lets the dialog's messages and timers run for a while before the double click on its
            // second cell.
            ProcessFor(150);
            dynamic_cast<CImageLibraryDialog*>(d)->GetCell(1).SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
        },
        [&](CDialog* q) {
            ProcessPending();  // the posted picture arrives while the question is shown
            placedWhileAsked = document.HasPhoto2();
            Answer(q, 0);
        },
    });
    Press(p, 1287);
    ProcessPending();
    EXPECT_TRUE(placedWhileAsked);
    ASSERT_TRUE(document.HasPhoto2());
    EXPECT_EQ(document.GetFullPhoto(CARD_ROW_PHOTO2)->GetWidth(), 480);
    EXPECT_EQ(document.GetFullPhoto(CARD_ROW_PHOTO2)->GetHeight(), 640);
    fs::remove_all(folder);
}

// A scanner that hands over palette and 16-bit pictures: both become 24-bit
// photos; its step title goes on to the editor and the page's comes back after.
TEST_F(StepPageTest, ScannedPicturesOfAnyDepthBecome24BitPhotos)
{
    int depth = 8;
    // This function plays the scanner's dialog and runs inside the press of the scan button. The
    // title is posted and waits in the queue; the picture is sent and is dealt with before
    // SendMessage returns. ProcessPending then delivers the title while the dialog still counts as
    // open, so it comes before the page's own title.
    SetAcquisitionDialog(kSourceDriverScan, [&](CWnd* owner) {
        owner->PostMessage(WM_CHILD_NOTIFY, NOTIFY_STEP_TITLE, reinterpret_cast<LPARAM>("step1_3t"));
        const std::vector<std::uint8_t> block = import_test::EncodeBlock({ depth, 100, 70, BI_RGB, false, 8 });
        HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, block.size());
        // A moveable block has no fixed address until it is locked, so it is locked for the copy
        // and unlocked before the handle is passed on.
        std::memcpy(GlobalLock(handle), block.data(), block.size());
        GlobalUnlock(handle);
        owner->SendMessage(WM_CHILD_NOTIFY, NOTIFY_DRIVER_SCAN, reinterpret_cast<LPARAM>(handle));
        ProcessPending();
        return IDOK;
    });
    CPhotoStepPage& p = Make<CPhotoStepPage>();
    ASSERT_TRUE(p.GetButton(1285)->IsDrawnEnabled());
    EXPECT_TRUE(p.GetButton(1285)->IsOn());  // the only source there is
    EXPECT_EQ(p.GetSource(), kSourceDriverScan);
    for (int bits : { 8, 16 }) {
        depth = bits;
        // Cleared in each round, so that exactly two titles are expected: the scanner's, then the
        // page's.
        editor->log.clear();
        Press(p, 1286);
        ProcessPending();
        ASSERT_TRUE(document.HasPhoto1()) << bits;
        CGvDib24* photo = document.GetFullPhoto(CARD_ROW_PHOTO1);
        EXPECT_EQ(photo->GetBitsPerPixel(), 24);
        // The mask drops the top byte, leaving the 24 colour bits. Both depths are compared with
        // the same expected colour, so widening the 16-bit picture must not shift it.
        EXPECT_EQ(photo->GetPixel(3, 1) & 0xFFFFFF, import_test::PatternColour(3, 1, 8)) << bits;
        const auto titles = TitlesPosted();
        ASSERT_EQ(titles.size(), 2u);
        EXPECT_STREQ(titles[0], "step1_3t");
        EXPECT_STREQ(titles[1], "step1_0t");
    }
}

// The file dialog lists every picture the import reads, however its name is spelt.
TEST(PictureFileDialog, FilterMatchesEveryExtensionInAnyCase)
{
    const QString filter = PictureFileFilter();
    // Takes the text from the first opening to the last closing bracket and splits it at spaces:
    // "X (*.jpg *.bmp)" would give the patterns *.jpg and *.bmp.
    const qsizetype open = filter.indexOf(QLatin1Char('(')), close = filter.lastIndexOf(QLatin1Char(')'));
    ASSERT_TRUE(open > 0 && close > open);
    const QStringList patterns = filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '));
    // The wildcard conversion anchors the pattern to the whole name, so photo.jpg.txt does not
    // pass as a .jpg. Matching heeds case by default, so the filter itself must cover each
    // spelling: *.jpg alone would not list IMG_0001.JPG.
    auto listed = [&](const QString& name) {
        for (const QString& p : patterns)
            if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(p)).match(name).hasMatch())
                return true;
        return false;
    };
    for (const char* name : { "IMG_0001.JPG", "photo.jpg", "scan.Jpeg", "old.JPE", "web.jfif", "card.BMP", "x.dib",
                              "packed.BM_" })
        EXPECT_TRUE(listed(QString::fromLatin1(name))) << name;
    for (const char* name : { "notes.txt", "photo.png", "photo.jpg.txt" })
        EXPECT_FALSE(listed(QString::fromLatin1(name))) << name;
}

// The camera's own screen on a folder taken as a camera: a phone-style photo
// goes on the card; a picture that arrives unreadable shows error 10 and the
// card keeps the photo it had.
TEST_F(StepPageTest, CameraPhotosGoOnTheCardAndAnUnreadableOneIsReported)
{
    const std::string folder = root + "camera-card/";
    fs::remove_all(folder);
    fs::create_directories(folder + "DCIM/100TEST/");
    const std::string file = folder + "DCIM/100TEST/IMG_0001.JPG";
    // The camera and its dialog are set before the page is made, because the page settles which
    // source is chosen when it is created.
    camera::SetCameraForTesting("Directory Browse", "disk:" + folder);
    SetAcquisitionDialog(kSourceCamera, RunCameraDialog);
    CPhotoStepPage& p = Make<CPhotoStepPage>();
    ASSERT_EQ(p.GetSource(), kSourceCamera);
    auto take = [](CDialog* camera) {
        ProcessFor(250);  // the first page
        camera->SendMessage(WM_BUTTON_CLICKED, 1283, 0);
    };
    int error = 0;
    // The readable picture has to come first, as it puts the photo on the card that the second
    // round must leave alone. The width of 4032 checked after both rounds shows that it was kept.
    for (const bool readable : { true, false }) {
        ASSERT_TRUE(jpeg_fixture::Write(file, readable ? jpeg_fixture::CameraStyle(200, 40, 20)
                                                       : std::vector<unsigned char> { 0xFF, 0xD8, 0xFF, 0xE1, 0, 9 }));
        // Both rounds begin with the camera dialog and one that is left alone; only the unreadable
        // picture needs a third step, for the error box.
        std::vector<ModalScript::Step> steps { take, [](CDialog*) {} };
        if (!readable)
            steps.push_back([&](CDialog* box) { Acknowledge(box, &error); });
        ModalScript script(std::move(steps));
        Press(p, 1286);
        ProcessPending();
        ASSERT_TRUE(document.HasPhoto1()) << readable;
        EXPECT_EQ(document.GetFullPhoto(CARD_ROW_PHOTO1)->GetWidth(), 4032) << readable;
    }
    EXPECT_EQ(error, 10);
    // The fixture's TearDown does not reset the camera, so it is done here.
    camera::SetCameraForTesting("", "");
    fs::remove_all(folder);
}

// ---- step 3 ----

class FramePageTest : public StepPageTest {
protected:
    void SetUp() override
    {
        StepPageTest::SetUp();
        thumbs = root + "TestFrames/Sum/";
        bodies = root + "Disc/TestFrames/Body/";
        // Thumbnails and bodies lie in separate trees, the bodies below Disc. Both are wiped so
        // that frames written by an earlier test are not listed.
        fs::remove_all(root + "TestFrames");
        fs::remove_all(root + "Disc/TestFrames");
        fs::create_directories(thumbs);
        fs::create_directories(bodies);
    }
    void TearDown() override
    {
        // MakeFrames points the settings at the test folders; this points them back at the sample
        // frames.
        Settings().SetDesignFrameThumbPath("DesignFrame/Sum/");
        Settings().SetDesignFrameBodyPath("DesignFrame/Body/");
        StepPageTest::TearDown();
    }
    // `n` frames "f00".."fNN" with both bodies; the thumbnails' colours tell them apart.
    void MakeFrames(int n)
    {
        // Only tests that call MakeFrames leave the sample frames. Files already there are not
        // deleted: 12 after 9 adds three frames, and 0 leaves the old ones in place.
        Settings().SetDesignFrameThumbPath("TestFrames/Sum/");
        Settings().SetDesignFrameBodyPath("TestFrames/Body/");
        for (int i = 0; i < n; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "f%02d", i);
            import_test::WriteFile(thumbs + name + ".dfs", import_test::EncodeBmp({ 24, 90, 54, BI_RGB, false, 8 }));
            // Entry 0 gives f00.dfs, f00h.dfr and f00v.dfr: one thumbnail, a wide body for a
            // landscape card and a tall one for a portrait card. The bodies have 32 bits a pixel,
            // the thumbnails 24.
            import_test::WriteFile(bodies + name + "h.dfr", import_test::EncodeBmp({ 32, 44, 26, BI_RGB, false, 8 }));
            import_test::WriteFile(bodies + name + "v.dfr", import_test::EncodeBmp({ 32, 26, 44, BI_RGB, false, 8 }));
        }
    }
    // Lists the entry in each of the six cells, counted down the left column (0 to 2) and then the
    // right (3 to 5). An empty cell gives -1.
    std::vector<int> Shown(const CFrameStepPage& p)
    {
        std::vector<int> entries;
        for (int cell = 0; cell < 6; ++cell)
            entries.push_back(p.EntryOfCell(cell));
        return entries;
    }
    static void ClickAt(CWnd& w, int x, int y, UINT message = WM_LBUTTONDOWN)
    {
        w.SendMessage(message, MK_LBUTTON, MAKELPARAM(x, y));
    }
    std::string thumbs, bodies;
};

TEST_F(FramePageTest, SampleFramesAreListedWithTheBodyOfTheCardsOrientation)
{
    CFrameStepPage& p = Make<CFrameStepPage>();
    ASSERT_GE(p.GetCount(), 6);
    EXPECT_STREQ(TitlesPosted().back(), "step3_1t");
    // The names must rise strictly with case ignored, which also rules out duplicates. It is why
    // the upper-case DF09_WIDE comes after df01_rose and is looked for at the end.
    for (int i = 0; i + 1 < p.GetCount(); ++i)
        EXPECT_LT(strcasecmp(p.GetThumbnailName(i).c_str(), p.GetThumbnailName(i + 1).c_str()), 0);
    const int wide = p.GetCount() - 1;
    EXPECT_EQ(p.GetThumbnailName(wide), "DF09_WIDE.DFS");
    EXPECT_EQ(p.GetFrameName(wide), "DF09_WIDEh.dfr");
    EXPECT_EQ(p.GetFrameName(0), "df01_roseh.dfr");

    // On a portrait card the frame without a portrait body is listed but cannot be applied.
    document.Reset();
    // Reset drops the card, so the host is given again before the new window is made. The page is
    // made anew as well, since the body names depend on the card's orientation.
    document.SetHost(editor.get(), "", 345, 169, 433, 81);
    document.CreateCardWindow(0);
    CFrameStepPage& portrait = Make<CFrameStepPage>();
    EXPECT_EQ(portrait.GetFrameName(0), "df01_rosev.dfr");
    EXPECT_EQ(portrait.GetFrameName(wide), "");
}

TEST_F(FramePageTest, ChosenFrameIsPutOverTheWholeCardWithItsAlpha)
{
    CFrameStepPage& p = Make<CFrameStepPage>();
    CGvLayerCanvas* canvas = document.GetCanvas();
    ASSERT_NE(canvas, nullptr);
    // Taken before any frame is applied, as the colour that the clear middle of the frame must
    // leave unchanged.
    const auto centre = canvas->GetPixel(220, 132) & 0xFFFFFF;
    // Cell 1 (the second frame) by a double click: it applies at once.
    ClickAt(p, 60, 210, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(document.HasDesignFrame());
    // Redraws the canvas so that the pixels read below include the frame just applied.
    canvas->Redraw(1);
    EXPECT_EQ(canvas->GetPixel(220, 132) & 0xFFFFFF, centre);          // clear middle
    const std::uint32_t edge = canvas->GetPixel(2, 132) & 0xFFFFFF;   // opaque band
    EXPECT_NE(edge, centre);
    // A pixel here must differ both from the bare card and from the solid band, which holds only
    // if the two are blended. A frame laid on without its alpha would match the band or the card.
    const std::uint32_t fading = canvas->GetPixel(19, 132) & 0xFFFFFF;  // inside the fade
    EXPECT_NE(fading, centre);
    EXPECT_NE(fading, edge);
    Press(p, step3_layout::kRemoveId);
    EXPECT_FALSE(document.HasDesignFrame());
    // Applying the selected cell by the button does the same.
    ClickAt(p, 150, 130);
    EXPECT_EQ(p.GetSelectedCell(), 3);
    ProcessPending();
    screen_test::SaveShot(p, "step3-page");
    Press(p, step3_layout::kApplyId);
    EXPECT_TRUE(document.HasDesignFrame());
}

TEST_F(FramePageTest, ScrollingByColumnsWrapsAsTheListRuns)
{
    MakeFrames(9);
    CFrameStepPage& p = Make<CFrameStepPage>();
    ASSERT_EQ(p.GetCount(), 9);
    // One press moves on by a column of three, so the first entry runs 0, 3, 6 and then back to 0.
    Press(p, step3_layout::kOnId);
    EXPECT_EQ(p.GetFirst(), 3);
    Press(p, step3_layout::kOnId);
    EXPECT_EQ(p.GetFirst(), 6);
    EXPECT_EQ(Shown(p), (std::vector<int> { 6, 7, 8, 0, 1, 2 }));  // the first column follows on
    Press(p, step3_layout::kOnId);
    EXPECT_EQ(p.GetFirst(), 0);

    MakeFrames(12);
    CFrameStepPage& twelve = Make<CFrameStepPage>();
    Press(twelve, step3_layout::kBackId);
    // Going back from the start lands on 6, not 9: the last two full columns are shown, entries 6
    // to 11.
    EXPECT_EQ(twelve.GetFirst(), 6);
}

TEST_F(FramePageTest, EmptyCellsAndGapsSelectNothing)
{
    MakeFrames(2);
    CFrameStepPage& p = Make<CFrameStepPage>();
    // The right column repeats the list from its start; the third row has no entry.
    EXPECT_EQ(Shown(p), (std::vector<int> { 0, 1, -1, 0, 1, -1 }));
    // Cell 0 is selected first, so that a stray click which selected another cell or cleared the
    // choice would show.
    ClickAt(p, 60, 140);     // cell 0
    ClickAt(p, 60, 280);     // cell 2: empty
    EXPECT_EQ(p.GetSelectedCell(), 0);
    ClickAt(p, 138, 150);    // between the columns
    ClickAt(p, 60, 187);     // between the rows
    EXPECT_EQ(p.GetSelectedCell(), 0);
    ClickAt(p, 60, 280, WM_LBUTTONDBLCLK);  // an empty cell applies nothing
    EXPECT_FALSE(document.HasDesignFrame());

    MakeFrames(0);
    // MakeFrames(0) has left the two earlier thumbnails in place. Removing the folder empties the
    // list and also covers a thumbnail folder that does not exist.
    fs::remove_all(thumbs);
    CFrameStepPage& none = Make<CFrameStepPage>();
    EXPECT_EQ(none.GetCount(), 0);
    // With a count of 0 there is nothing to wrap round, and both scroll buttons must leave the
    // first entry at 0.
    Press(none, step3_layout::kBackId);
    Press(none, step3_layout::kOnId);
    EXPECT_EQ(none.GetFirst(), 0);
    ClickAt(none, 60, 140, WM_LBUTTONDBLCLK);
    Press(none, step3_layout::kApplyId);
    EXPECT_FALSE(document.HasDesignFrame());
}

TEST_F(FramePageTest, DamagedFrameIsReported)
{
    MakeFrames(1);
    // Only the landscape body is spoilt, the one this card uses. The thumbnail stays good, so the
    // frame is still listed and can be chosen.
    std::ofstream(bodies + "f00h.dfr", std::ios::trunc) << "damaged";
    CFrameStepPage& p = Make<CFrameStepPage>();
    int error = -1;
    ModalScript script({ [&](CDialog* box) { Acknowledge(box, &error); } });
    // No cell is clicked before this, so the test also relies on the first cell being selected
    // from the start.
    Press(p, step3_layout::kApplyId);
    EXPECT_EQ(error, 10);
    EXPECT_FALSE(document.HasDesignFrame());
}

// ---- step 4 ----

TEST_F(StepPageTest, DateOfTheDayInDigits)
{
    // The clock is fixed before the page is made, and the one-digit month and day make leading
    // zeros necessary.
    SetClockForTesting([] {
        SYSTEMTIME t {};
        t.wYear = 1999, t.wMonth = 3, t.wDay = 7;
        return t;
    });
    CSavePrintPage& p = Make<CSavePrintPage>();
    EXPECT_EQ(p.GetYear(), 1999);
    EXPECT_EQ(p.GetMonth(), 3);
    EXPECT_EQ(p.GetDay(), 7);
    p.UpdateWindow();
    ProcessPending();
    const QImage shown = screen_test::Shot(p);
    CDibImage strip;
    strip.Load(DataPaths().GetScreenPicturePath(step4_layout::kPicture));
    const QImage digits = PackedDibToQImage(strip.GetPackedDib());
    using namespace step4_layout;
    // Compares one digit on the page with the same digit in the picture strip, pixel by pixel.
    // Both are brought to one format first, because QImage treats images of different formats as
    // unequal.
    auto sameDigit = [&](int digit, int x) {
        const RECT r = DigitRect(digit);
        return shown.copy(x, kDateY, kDigitSize.cx, kDigitSize.cy).convertToFormat(QImage::Format_RGB32)
            == digits.copy(r.left, r.top, kDigitSize.cx, kDigitSize.cy).convertToFormat(QImage::Format_RGB32);
    };
    // The date is drawn as 1999, 03 and 07, so both the month and the day begin with a 0.
    const int expected[8] = { 1, 9, 9, 9, 0, 3, 0, 7 };
    const int xs[8] = { kYearX[0], kYearX[1], kYearX[2], kYearX[3], kMonthX[0], kMonthX[1], kDayX[0], kDayX[1] };
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(sameDigit(expected[i], xs[i])) << i;
    screen_test::SaveShot(p, "step4-page");
}

TEST_F(StepPageTest, MemoIsStoredBackOnlyWhenChanged)
{
    // A title longer than the memo holds survives a visit.
    const std::string longTitle(400, 'x');
    Settings().SetCardTitle(longTitle.c_str());
    {
        CSavePrintPage& p = Make<CSavePrintPage>();
        EXPECT_EQ(p.GetMemo()->toPlainText().size(), 255);
        // Leaving the page is the moment at which the memo could be written back. It shows only
        // 255 of the 400 characters, so storing it unchanged would cut the title short.
        page.reset();
    }
    EXPECT_EQ(std::string(Settings().GetCardTitle()), longTitle);

    // Typed text comes back on the next visit, with line ends as card titles keep them.
    Settings().SetCardTitle("");
    {
        CSavePrintPage& p = Make<CSavePrintPage>();
        // The memo counts a line end as "\n" and the stored title as "\r\n", so the text is
        // converted on the way out and again on the next visit.
        Type(p.GetMemo(), QStringLiteral("Summer\n2024"));
        page.reset();
    }
    EXPECT_STREQ(Settings().GetCardTitle(), "Summer\r\n2024");
    CSavePrintPage& again = Make<CSavePrintPage>();
    EXPECT_EQ(again.GetMemo()->toPlainText(), QStringLiteral("Summer\n2024"));

    // The memo holds 255 characters at most, however they arrive.
    again.GetMemo()->selectAll();
    // Inserting text this way sends no key events, so a limit kept only in the key handling would
    // let all 300 characters through.
    again.GetMemo()->insertPlainText(QString(300, QLatin1Char('y')));
    EXPECT_LE(again.GetMemo()->toPlainText().size(), 255);
}

TEST_F(StepPageTest, TheMemoLeavesOutCharactersTheCodePageCannotHold)
{
    // The notice is given once and then held back, so that memory is cleared here; otherwise an
    // earlier test could have used it up.
    ResetRefusedCharacterNoticeForTesting();
    Settings().SetCardTitle("");
    int notices = 0;
    framework_test::ModalScript script({ [&](CDialog* d) {
        auto* box = dynamic_cast<CErrorDialog*>(d);
        ASSERT_NE(box, nullptr);
        notices += box->GetNotice() == notice_layout::RefusedCharacter;
        screen_test::Acknowledge(d);
    } });
    {
        CSavePrintPage& p = Make<CSavePrintPage>();
        // Typing loses the ñ of the first word and the whole second word, leaving "Ao", two spaces
        // and the last word. The insertion below then adds only its space, so both ways into the
        // memo are filtered.
        Type(p.GetMemo(), QString::fromUtf8("Año ñé 日本"));
        p.GetMemo()->insertPlainText(QString::fromUtf8(" €✓"));
        EXPECT_EQ(p.GetMemo()->toPlainText(), QString::fromUtf8("Ao  日本 "));
        page.reset();
    }
    EXPECT_EQ(notices, 1);  // said once, then silent
    EXPECT_EQ(script.extra, 0);
    EXPECT_EQ(std::string(Settings().GetCardTitle()), EncodeAnsiText(QString::fromUtf8("Ao  日本 ")));
}

TEST_F(StepPageTest, SaveButtonStoresTheMemoAndAsksTheEditor)
{
    CSavePrintPage& p = Make<CSavePrintPage>();
    p.GetMemo()->setPlainText(QStringLiteral("For Grandma"));
    // Creating the page has already posted a title. With the log cleared, the save request must be
    // the single message that follows.
    editor->log.clear();
    Press(p, step4_layout::kSaveId);
    ProcessPending();
    // The page is still open here, so the title was stored by the button and not by leaving the
    // page.
    EXPECT_STREQ(Settings().GetCardTitle(), "For Grandma");
    ASSERT_EQ(editor->log.size(), 1u);
    EXPECT_EQ(editor->log[0].wParam, NOTIFY_SAVE_REQUEST);
}

TEST_F(StepPageTest, PrintingAsksFirstAndTakesTheCropMarks)
{
    CSavePrintPage& p = Make<CSavePrintPage>();
    EXPECT_EQ(p.GetCropMarks(), 0);
    {
        ModalScript script({ [](CDialog* q) { Answer(q, 1); } });
        Press(p, step4_layout::kPrintId);
    }
    // Taking the jobs also empties the list, so each later call sees only what was printed since.
    // A refused question must leave none.
    EXPECT_TRUE(TakeMemoryPrintJobs().empty());

    // Accepts the question, leaves the next dialog alone and returns the first printed page. If
    // there is no job or no page it returns a null image, so callers check for that before reading
    // pixels.
    auto printOnce = [&] {
        ModalScript script({ [](CDialog* q) { Answer(q, 0); }, [](CDialog*) {} });
        Press(p, step4_layout::kPrintId);
        std::vector<MemoryPrintJob> jobs = TakeMemoryPrintJobs();
        EXPECT_EQ(jobs.size(), 1u);
        return jobs.empty() || jobs[0].pages.empty() ? QImage() : jobs[0].pages[0];
    };
    // Left of the first place, beside its top edge: a crop mark or white paper.
    const int markX = (10 - 1) * screen_test::kDotsPerMM, markY = (10 + 3) * screen_test::kDotsPerMM;
    // Looks down a single column over 30 rows around the expected height, so a thin line across it
    // is found even if rounding moves it by a few dots.
    auto darkNear = [&](const QImage& page) {
        for (int y = markY - 15; y < markY + 15; ++y)
            if (qRed(page.pixel(markX, y)) < 128)
                return true;
        return false;
    };
    const QImage plain = printOnce();
    ASSERT_FALSE(plain.isNull());
    EXPECT_FALSE(darkNear(plain));
    Press(p, step4_layout::kCropMarksId);
    EXPECT_EQ(p.GetCropMarks(), 1);
    const QImage marked = printOnce();
    ASSERT_FALSE(marked.isNull());
    EXPECT_TRUE(darkNear(marked));

    // A new page starts without crop marks.
    EXPECT_EQ(Make<CSavePrintPage>().GetCropMarks(), 0);
}

TEST_F(StepPageTest, FailedPrintIsReported)
{
    // Ordinary A4 paper on a printer that fails when the document is started, so the failure comes
    // after the question has been accepted.
    MemoryPrinterSetup broken = screen_test::A4Paper();
    broken.startDocFails = true;
    SetMemoryPrinterForTesting(broken);
    CSavePrintPage& p = Make<CSavePrintPage>();
    int error = -1;
    // Three dialogs in turn: the question is accepted, the next is left alone, and the error box
    // gives its number.
    ModalScript script({ [](CDialog* q) { Answer(q, 0); }, [](CDialog*) {}, [&](CDialog* box) { Acknowledge(box, &error); } });
    Press(p, step4_layout::kPrintId);
    EXPECT_EQ(error, 16);
}

TEST_F(StepPageTest, LayoutButtonOpensTheLayoutDialog)
{
    CSavePrintPage& p = Make<CSavePrintPage>();
    bool layout = false;
    // The step has to close the dialog itself, because the press does not return while it is open.
    // The close message is sent whatever kind of dialog came up, and the cast records whether it
    // was the right one.
    ModalScript script({ [&](CDialog* d) {
        layout = dynamic_cast<CPrintLayoutDialog*>(d) != nullptr;
        d->SendMessage(WM_BUTTON_CLICKED, print_layout_table::kCloseId, 0);
    } });
    Press(p, step4_layout::kLayoutId);
    EXPECT_TRUE(layout);
}

}  // namespace
