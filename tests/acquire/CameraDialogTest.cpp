// The camera screen on libgphoto2's directory camera (a folder of JPEG files
// taken as a camera): the pages and their selection, dates, the thumbnail
// cache, clicks on cells, taking a picture through the wait dialog, and the
// errors of a camera that is not there or holds nothing.
#include <sys/stat.h>
#include <utime.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "acquire/CameraDialog.h"
#include "app/WaitDialog.h"
#include "platform/camera/Camera.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/system/Paths.h"
#include "tests/acquire/AcquireTestSupport.h"
#include "tests/camera/JpegFixture.h"

namespace {

using namespace acquire_test;

class CameraScreen : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        card = m_dir.path().toStdString() + "/card/DCIM/100TEST/";
        QDir().mkpath(QString::fromStdString(card));
        camera::SetCameraForTesting("Directory Browse", "disk:" + m_dir.path().toStdString() + "/card");
    }
    void TearDown() override
    {
        camera::SetCameraForTesting("", "");
        ScreenFixture::TearDown();
    }
    // Picture n (1-based) of the camera, `red` telling the pictures apart.
    void AddPictures(int count, int width = 64, int height = 48)
    {
        for (int n = 1; n <= count; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "IMG_%04d.JPG", n);
            ASSERT_TRUE(jpeg_fixture::Write(card + name, jpeg_fixture::Encode(width, height, n * 2, 30, 90)));
        }
    }
    void SetTime(int n, long seconds)
    {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.JPG", n);
        utimbuf times { seconds, seconds };
        ASSERT_EQ(utime((card + name).c_str(), &times), 0);
    }
    int Run(std::vector<ModalScript::Step> steps)
    {
        ModalScript script(std::move(steps));
        CCameraDialog dialog(owner.get());
        const int result = dialog.DoModal();
        ProcessPending();
        return result;
    }
    // Lets the first timer tick show the last page.
    static CCameraDialog& Shown(CDialog* d)
    {
        ProcessFor(250);
        return *dynamic_cast<CCameraDialog*>(d);
    }
    static void Press(CDialog* d, int id) { d->SendMessage(WM_BUTTON_CLICKED, static_cast<WPARAM>(id), 0); }
    static std::vector<int> Filled(CCameraDialog& d)
    {
        std::vector<int> cells;
        for (int i = 0; i < 10; ++i) {
            if (d.GetCell(i).HasEntry())
                cells.push_back(i);
        }
        return cells;
    }

    std::string card;

private:
    QTemporaryDir m_dir;
};

TEST_F(CameraScreen, PagesStartAtTheLastPictureAndWrapBothWays)
{
    AddPictures(25);
    const int result = Run({ [&](CDialog* dialog) {
        CCameraDialog& d = Shown(dialog);
        EXPECT_EQ(d.GetPictureCount(), 25);
        EXPECT_EQ(d.GetPageStart(), 20);
        EXPECT_EQ(d.GetSelectedCell(), 4);
        EXPECT_TRUE(d.GetCell(4).IsSelected());
        EXPECT_EQ(Filled(d), (std::vector<int> { 0, 1, 2, 3, 4 }));
        SaveShot(d, "camera-last-page");
        Press(dialog, 1281);
        EXPECT_EQ(d.GetPageStart(), 10);
        EXPECT_EQ(d.GetSelectedCell(), 4);
        EXPECT_EQ(Filled(d).size(), 10u);
        Press(dialog, 1282);
        Press(dialog, 1282);
        EXPECT_EQ(d.GetPageStart(), 0);  // from 21-25 on to 1-10
        // Back from the first page to the last: cell 9 would lie past the end.
        d.GetCell(9).SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        ProcessPending();
        EXPECT_EQ(d.GetSelectedCell(), 9);
        Press(dialog, 1281);
        EXPECT_EQ(d.GetPageStart(), 20);
        EXPECT_EQ(d.GetSelectedCell(), 4);
        // Every thumbnail was read once, however often its page was shown.
        EXPECT_EQ(d.GetThumbnailReads(), 25);
        Press(dialog, 1284);
    } });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(owner->titles, (std::vector<std::string> { "step1_1t" }));
    EXPECT_TRUE(owner->deliveries.empty());
}

TEST_F(CameraScreen, LastPageAndSelectionByCount)
{
    struct Case {
        int count, shown, first, pageStart, selected;
    };
    for (const Case& c : { Case { 20, 20, 0, 10, 9 }, Case { 1, 1, 0, 0, 0 }, Case { 100, 100, 0, 90, 9 },
                           Case { 150, 100, 50, 90, 9 } }) {
        QDir(QString::fromStdString(card)).removeRecursively();
        QDir().mkpath(QString::fromStdString(card));
        AddPictures(c.count, 16, 12);
        Run({ [&](CDialog* dialog) {
            CCameraDialog& d = Shown(dialog);
            EXPECT_EQ(d.GetPictureCount(), c.shown) << c.count;
            EXPECT_EQ(d.GetFirstPicture(), c.first) << c.count;
            EXPECT_EQ(d.GetPageStart(), c.pageStart) << c.count;
            EXPECT_EQ(d.GetSelectedCell(), c.selected) << c.count;
            Press(dialog, 1284);
        } });
    }
}

TEST_F(CameraScreen, ClicksSelectOnlyFilledCellsAndADoubleClickTakes)
{
    AddPictures(3, 320, 240);
    const int result = Run({
        [&](CDialog* dialog) {
            CCameraDialog& d = Shown(dialog);
            ASSERT_EQ(d.GetSelectedCell(), 2);
            d.GetCell(7).SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));  // empty
            d.GetCell(2).SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));  // already selected
            ProcessPending();
            EXPECT_EQ(d.GetSelectedCell(), 2);
            d.GetCell(0).SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
            ProcessPending();
            EXPECT_EQ(d.GetSelectedCell(), 0);
            EXPECT_TRUE(d.GetCell(0).IsSelected());
            EXPECT_FALSE(d.GetCell(2).IsSelected());
            // The selection frame is red around the thumbnail.
            const QImage cell = d.GetCell(0).BackingStore();
            EXPECT_EQ(cell.pixel(0, 0), qRgb(255, 0, 0));
            EXPECT_EQ(cell.pixel(81, 61), qRgb(255, 0, 0));
            EXPECT_NE(cell.pixel(1, 1), qRgb(255, 0, 0));
            d.GetCell(0).SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
            ProcessPending();
        },
        [](CDialog* wait) { EXPECT_NE(dynamic_cast<CWaitDialog*>(wait), nullptr); },
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(owner->deliveries.size(), 1u);
    const Delivery& got = owner->deliveries[0];
    EXPECT_EQ(got.code, NOTIFY_CAMERA_PICTURE);
    const BITMAPINFOHEADER* h = HeaderOf(got);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->biWidth, 320);
    EXPECT_EQ(h->biHeight, 240);
    EXPECT_EQ(h->biBitCount, 24);
    // Picture 1: red 2 below the white marker quarter (bottom row first in memory).
    const std::uint8_t* bottomLeft = got.bytes.data() + 40;
    EXPECT_NEAR(bottomLeft[2], 2, 6);
    EXPECT_NEAR(bottomLeft[0], 90, 6);
    // The camera's file is not left in the temporary folder.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(GetTempFolder() + "$J6JPEG$.JPG")));
}

// With more pictures than the screen holds, the newest hundred are listed:
// the last cell of the last page is the camera's last picture.
TEST_F(CameraScreen, TheNewestHundredPicturesAreListed)
{
    AddPictures(150, 16, 12);
    const int result = Run({ [&](CDialog* dialog) {
                                CCameraDialog& d = Shown(dialog);
                                ASSERT_EQ(d.GetSelectedCell(), 9);
                                Press(dialog, 1283);
                            },
                             [](CDialog*) {} });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(owner->deliveries.size(), 1u);
    ASSERT_FALSE(owner->deliveries[0].null);
    // Picture 150's red is 300 mod 256 = 44; picture 100's would be 200.
    EXPECT_NEAR(owner->deliveries[0].bytes[40 + 2], 44, 8);
}

// A photo laid out as cameras and phones write it: its thumbnail is shown and
// the whole photo is taken at full size.
TEST_F(CameraScreen, ACameraStylePhotoIsShownAndTaken)
{
    ASSERT_TRUE(jpeg_fixture::Write(card + "IMG_0001.JPG", jpeg_fixture::CameraStyle(200, 40, 20)));
    const int result = Run({ [&](CDialog* dialog) {
                                CCameraDialog& d = Shown(dialog);
                                EXPECT_NE(d.GetCell(0).GetEntryPicture(), nullptr);
                                Press(dialog, 1283);
                            },
                             [](CDialog*) {} });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(owner->deliveries.size(), 1u);
    const BITMAPINFOHEADER* h = HeaderOf(owner->deliveries[0]);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->biWidth, 4032);
    EXPECT_EQ(h->biHeight, 3024);
    const std::uint8_t* bottomLeft = owner->deliveries[0].bytes.data() + 40;
    EXPECT_NEAR(bottomLeft[2], 200, 6);
    EXPECT_NEAR(bottomLeft[1], 40, 6);
    EXPECT_NEAR(bottomLeft[0], 20, 6);
}

TEST_F(CameraScreen, DatesAreShownFromTheCameraTime)
{
    AddPictures(2);
    SetTime(1, 981173106);  // 2001-02-03 04:05:06 UTC
    SetTime(2, 0);
    Run({ [&](CDialog* dialog) {
        CCameraDialog& d = Shown(dialog);
        EXPECT_EQ(d.GetCacheEntry(0).time, 981173106);
        EXPECT_EQ(d.GetCell(0).GetYear(), 2001);
        EXPECT_EQ(d.GetCell(0).GetMonth(), 2);
        EXPECT_EQ(d.GetCell(0).GetDay(), 3);
        EXPECT_EQ(d.GetCell(1).GetYear(), 0);
        // The dated cell shows digits where the other shows its background.
        ProcessPending();
        const QImage dated = d.GetCell(0).BackingStore().copy(2, 66, 78, 11);
        const QImage plain = d.GetCell(1).BackingStore().copy(2, 66, 78, 11);
        EXPECT_NE(dated, plain);
        EXPECT_NE(d.GetCell(0).GetEntryPicture(), nullptr);
        Press(dialog, 1284);
    } });
}

TEST_F(CameraScreen, AnUnreadablePictureShowsNoThumbnailAndIsSentAsNull)
{
    jpeg_fixture::Write(card + "IMG_0001.JPG", { 0xFF, 0xD8, 0xFF, 0xE0, 0, 1, 2 });
    const int result = Run({ [&](CDialog* dialog) {
                                CCameraDialog& d = Shown(dialog);
                                EXPECT_TRUE(d.GetCell(0).HasEntry());
                                EXPECT_EQ(d.GetCell(0).GetEntryPicture(), nullptr);
                                Press(dialog, 1283);
                            },
                             [](CDialog*) {} });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(owner->deliveries.size(), 1u);
    EXPECT_TRUE(owner->deliveries[0].null);
}

TEST_F(CameraScreen, NoCameraOrNoPictureEndsWithItsError)
{
    struct Case {
        const char* what;
        std::string model;
        int error;
    };
    for (const Case& c : { Case { "no camera", "No Such Camera Model", 1 }, Case { "empty card", "", 3 } }) {
        if (!c.model.empty())
            camera::SetCameraForTesting(c.model, "");
        else
            camera::SetCameraForTesting("Directory Browse", "disk:" + card);
        std::vector<int> errors;
        const int result = Run({ [&](CDialog* e) { errors.push_back(AcknowledgeError(e)); } });
        EXPECT_EQ(result, IDCANCEL) << c.what;
        EXPECT_EQ(errors, std::vector<int> { c.error }) << c.what;
    }
}

}  // namespace
