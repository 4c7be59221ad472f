// The camera layer on libgphoto2's directory camera: a folder of JPEG files
// taken as a camera. Picture order and count, dates, full pictures written
// byte for byte with their progress, thumbnails made for a camera that keeps
// none, and failures that leave no file behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <QDir>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "platform/camera/Camera.h"
#include "tests/camera/JpegFixture.h"

namespace {

// Each test gets its own fixture object, and so a fresh temporary folder: card/ is served as the
// camera, with two empty DCIM folders, and out/ takes what the tests save. Tests put files on the
// card first and open the device afterwards.
class DirectoryCamera : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp and makes gtest skip the test body, so no test runs on
        // paths under an invalid folder.
        ASSERT_TRUE(m_dir.isValid());
        root = m_dir.path().toStdString();
        // Beside card/, not inside it, so saved files never turn up as pictures on the camera.
        out = root + "/out";
        // 101TEST is made before 100TEST, so creation order differs from name order.
        QDir().mkpath(QString::fromStdString(root + "/card/DCIM/101TEST"));
        QDir().mkpath(QString::fromStdString(root + "/card/DCIM/100TEST"));
        QDir().mkpath(QString::fromStdString(out));
        camera::SetCameraForTesting("Directory Browse", "disk:" + root + "/card");
    }
    // The camera choice is set through a free function and would outlive the fixture. It is
    // replaced here, before m_dir deletes the folder it points to.
    void TearDown() override { camera::SetCameraForTesting("", ""); }

    // The path is relative to card/ and its folder must exist already, since the fixture's Write
    // only opens the file. Green and blue stay at 40, so red is what tells pictures of one size
    // apart. A failed write marks the test failed but still returns the path.
    std::string Add(const std::string& relative, int width = 320, int height = 240, int red = 200)
    {
        const std::string path = root + "/card/" + relative;
        EXPECT_TRUE(jpeg_fixture::Write(path, jpeg_fixture::Encode(width, height, red, 40, 40)));
        return path;
    }
    // Sets access and modification time alike, in seconds since 1970. The ASSERT needs a void
    // function and leaves only this helper; the calling test goes on.
    static void SetTime(const std::string& path, long seconds)
    {
        utimbuf times { seconds, seconds };
        ASSERT_EQ(utime(path.c_str(), &times), 0);
    }

    std::string root;
    std::string out;

private:
    QTemporaryDir m_dir;
};

TEST_F(DirectoryCamera, PicturesAreTheJpegFilesOfEveryFolderInNameOrder)
{
    // Added in the reverse of the expected order, each with its own red, so a wrong order shows up
    // as different bytes.
    const std::string a = Add("DCIM/101TEST/IMG_0001.JPG", 320, 240, 10);
    const std::string b = Add("DCIM/100TEST/IMG_0002.jpg", 320, 240, 20);
    const std::string c = Add("DCIM/100TEST/IMG_0001.jpeg", 320, 240, 30);
    // A fourth file that must not be counted: the count below stays 3.
    jpeg_fixture::Write(root + "/card/DCIM/100TEST/NOTES.TXT", { 'h', 'i' });
    camera::DeviceControl device;
    ASSERT_EQ(device.Open(0, 0), 0);
    ASSERT_EQ(device.GetPictureCount(), 3);
    // Takes no reference to the device, yet serves the pictures of whichever one is open, so Open
    // has to come first.
    camera::PictureControl picture;
    const std::string expected[] = { c, b, a };
    // Picture numbers start at 1, hence expected[n - 1]: number 1 is 100TEST/IMG_0001.jpeg and
    // number 3 is 101TEST/IMG_0001.JPG.
    for (short n = 1; n <= 3; ++n) {
        picture.SetPictureNumber(n);
        ASSERT_EQ(picture.SavePicture(0, out + "/p.jpg"), 0) << n;
        EXPECT_EQ(jpeg_fixture::Read(out + "/p.jpg"), jpeg_fixture::Read(expected[n - 1])) << n;
    }
    device.Close();
    EXPECT_EQ(device.GetPictureCount(), 0);
    // Once closed, nothing can be fetched.
    EXPECT_LT(picture.SavePicture(0, out + "/p.jpg"), 0);
    // The loop's last pass left p.jpg here, so the failed save must also remove an older file of
    // that name.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out + "/p.jpg")));
}

TEST_F(DirectoryCamera, TimesComeFromTheCameraAndOutOfRangeNumbersHaveNone)
{
    const std::string a = Add("DCIM/100TEST/A.JPG");
    SetTime(a, 981173106);  // 2001-02-03 04:05:06 UTC
    camera::DeviceControl device;
    ASSERT_EQ(device.Open(0, 0), 0);
    camera::PictureControl picture;
    picture.SetPictureNumber(1);
    EXPECT_EQ(picture.GetPictureTime(), 981173106);
    // With one picture on the card only number 1 is valid; these lie just below, just above and on
    // the negative side.
    for (short n : { 0, 2, -1 }) {
        picture.SetPictureNumber(n);
        EXPECT_EQ(picture.GetPictureTime(), 0) << n;
        EXPECT_LT(picture.SavePicture(0, out + "/x.jpg"), 0) << n;
    }
}

TEST_F(DirectoryCamera, FullPictureReportsProgressUpToTheEnd)
{
    Add("DCIM/100TEST/BIG.JPG", 1600, 1200);
    camera::DeviceControl device;
    ASSERT_EQ(device.Open(0, 0), 0);
    camera::PictureControl picture;
    std::vector<short> reported;
    picture.SetProgressHandler([&](short percent) { reported.push_back(percent); });
    picture.SetPictureNumber(1);
    ASSERT_EQ(picture.SavePicture(0, out + "/full.jpg"), 0);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), 100);
    // Repeated values are allowed. Sorted order, a last value of 100 and a first of at least 0
    // together keep every report within 0 to 100.
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_GE(reported.front(), 0);
    // Thumbnails report nothing.
    reported.clear();
    // The handler is still set, so an empty list shows that the thumbnail path does not call it.
    ASSERT_EQ(picture.SavePicture(1, out + "/thumb.jpg"), 0);
    EXPECT_TRUE(reported.empty());
}

TEST_F(DirectoryCamera, ThumbnailIsASmallJpegOfThePicture)
{
    struct Case {
        int width, height;
        std::pair<int, int> thumb;
    };
    const Case cases[] = {
        { 1600, 1200, { 200, 150 } },  // decoded at 1/8
        { 320, 240, { 160, 120 } },    // at 1/2
        { 100, 80, { 100, 80 } },      // small already
    };
    for (const Case& c : cases) {
        const std::string name = "DCIM/100TEST/T" + std::to_string(c.width) + ".JPG";
        Add(name, c.width, c.height);
        camera::DeviceControl device;
        ASSERT_EQ(device.Open(0, 0), 0);
        camera::PictureControl picture;
        picture.SetPictureNumber(1);
        ASSERT_EQ(picture.SavePicture(1, out + "/t.jpg"), 0);
        EXPECT_EQ(jpeg_fixture::SizeOf(jpeg_fixture::Read(out + "/t.jpg")), c.thumb) << c.width;
        // Keeps the next case's file as number 1. Left in place, T1600.JPG would sort before
        // T320.JPG and be fetched again.
        QFile::remove(QString::fromStdString(root + "/card/" + name));
    }
}

// A photo as a camera writes it: the full picture comes out byte for byte,
// trailing bytes and all, and its thumbnail is a small JPEG.
TEST_F(DirectoryCamera, ACameraStylePhotoIsWrittenWholeWithAThumbnail)
{
    const std::vector<unsigned char> photo = jpeg_fixture::CameraStyle(200, 40, 20);
    ASSERT_TRUE(jpeg_fixture::Write(root + "/card/DCIM/100TEST/IMG_0001.JPG", photo));
    camera::DeviceControl device;
    ASSERT_EQ(device.Open(0, 0), 0);
    ASSERT_EQ(device.GetPictureCount(), 1);
    camera::PictureControl picture;
    picture.SetPictureNumber(1);
    ASSERT_EQ(picture.SavePicture(0, out + "/full.jpg"), 0);
    // The photo has bytes after its end-of-image marker, so a copy that was re-encoded or stopped
    // at that marker would differ.
    EXPECT_EQ(jpeg_fixture::Read(out + "/full.jpg"), photo);
    ASSERT_EQ(picture.SavePicture(1, out + "/thumb.jpg"), 0);
    const auto [width, height] = jpeg_fixture::SizeOf(jpeg_fixture::Read(out + "/thumb.jpg"));
    EXPECT_GT(width, 0);
    // 504 is 4032 / 8. Both the embedded 160 x 120 thumbnail and a 504 x 378 decode at 1/8 pass
    // this and the 4:3 check below.
    EXPECT_LE(width, 504);
    EXPECT_EQ(width * 3, height * 4);
}

TEST_F(DirectoryCamera, AFailedSaveLeavesNoFileBehind)
{
    // Starts like a JPEG but breaks off after seven bytes. It still counts as a picture, and fails
    // only when a thumbnail has to be made from it.
    jpeg_fixture::Write(root + "/card/DCIM/100TEST/BROKEN.JPG", { 0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3 });
    camera::DeviceControl device;
    ASSERT_EQ(device.Open(0, 0), 0);
    ASSERT_EQ(device.GetPictureCount(), 1);
    // The previous picture's file must not be read as this one's thumbnail.
    jpeg_fixture::Write(out + "/t.jpg", jpeg_fixture::Encode(8, 8, 1, 2, 3));
    camera::PictureControl picture;
    picture.SetPictureNumber(1);
    EXPECT_LT(picture.SavePicture(1, out + "/t.jpg"), 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out + "/t.jpg")));
    // A link put where the file goes is replaced, not followed.
    const std::string victim = out + "/victim";
    jpeg_fixture::Write(victim, { 'k', 'e', 'e', 'p' });
    ASSERT_EQ(symlink(victim.c_str(), (out + "/full.jpg").c_str()), 0);
    // Succeeds for the same broken file because a full picture is copied without being decoded.
    // Written through the link, its seven bytes would have replaced "keep".
    EXPECT_EQ(picture.SavePicture(0, out + "/full.jpg"), 0);
    EXPECT_EQ(jpeg_fixture::Read(victim), (std::vector<unsigned char> { 'k', 'e', 'e', 'p' }));
}

TEST_F(DirectoryCamera, NoCameraMeansANegativeOpen)
{
    camera::SetCameraForTesting("No Such Camera Model", "");
    camera::DeviceControl device;
    EXPECT_LT(device.Open(0, 0), 0);
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(device.GetPictureCount(), 0);
    camera::PictureControl picture;
    picture.SetPictureNumber(1);
    EXPECT_EQ(picture.GetPictureTime(), 0);

    // An empty card opens and holds nothing.
    camera::SetCameraForTesting("Directory Browse", "disk:" + root + "/card");
    // The same device object is opened again, so a failed Open must leave it usable. The card
    // holds only the two empty folders from SetUp.
    ASSERT_EQ(device.Open(0, 0), 0);
    EXPECT_EQ(device.GetPictureCount(), 0);
    EXPECT_TRUE(camera::CameraDriversInstalled());
}

TEST(Thumbnail, RefusesBytesThatAreNoJpeg)
{
    std::string out;
    // The opening marker bytes are right but the segment length after them is zero, so checking
    // the first bytes alone would not refuse this.
    const unsigned char junk[] = { 0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0, 9, 9 };
    EXPECT_FALSE(camera::MakeThumbnailJpeg(junk, sizeof junk, 160, &out));
    EXPECT_FALSE(camera::MakeThumbnailJpeg(nullptr, 0, 160, &out));
    const std::vector<unsigned char> good = jpeg_fixture::Encode(64, 48, 0, 0, 255);
    ASSERT_TRUE(camera::MakeThumbnailJpeg(good.data(), good.size(), 160, &out));
    // 64 x 48 is already within the limit of 160, so the size is kept and not enlarged.
    EXPECT_EQ(jpeg_fixture::SizeOf(std::vector<unsigned char>(out.begin(), out.end())), std::make_pair(64, 48));
}

}  // namespace
