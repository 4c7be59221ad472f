// The source manager module against SANE's test backend: listing and opening
// devices, the state rules, negotiation, unattended scans in every pixel
// format the backend gives, the size the program negotiates, the source's own
// dialog, the selection and the default source, injected read failures, late
// messages of an ended session, and the wait for a source's message.
#include <gtest/gtest.h>

#include "tests/twain/TwainFixture.h"

namespace {

using namespace twain_test;

// Pixel (x, y) of a packed picture as grey or B, G, R, after its palette.
std::uint32_t PixelOf(const std::vector<std::uint8_t>& dib, int x, int y)
{
    const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
    // A zero biClrUsed stands for the full palette: 2 colours at 1 bit, 256 at 8 bits. Deeper
    // pictures have no palette here.
    const int colours = h->biBitCount <= 8 ? (h->biClrUsed ? static_cast<int>(h->biClrUsed) : 1 << h->biBitCount) : 0;
    const auto* palette = reinterpret_cast<const RGBQUAD*>(dib.data() + 40);
    // Rows are padded to whole 4-byte units: 72 pixels take 12 bytes at 1 bit, 72 at 8 bits and
    // 216 at 24 bits.
    const std::size_t stride = ((static_cast<std::size_t>(h->biWidth) * h->biBitCount + 31) / 32) * 4;
    // Rows are stored from the bottom up, so y = 0, the top of the picture, is the last row of the
    // block.
    const std::uint8_t* row = dib.data() + 40 + 4 * colours + stride * static_cast<std::size_t>(h->biHeight - 1 - y);
    int index = 0;
    switch (h->biBitCount) {
    // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted right by 5.
    case 1: index = (row[x >> 3] >> (7 - (x & 7))) & 1; break;
    case 8: index = row[x]; break;
    default: return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    }
    // The palette colour is packed as a 24-bit pixel is, blue lowest, so callers compare every
    // format with the same value.
    const RGBQUAD& q = palette[index];
    return q.rgbBlue | (q.rgbGreen << 8) | (q.rgbRed << 16);
}

// The list is walked with its own identity, separate from the sources opened later. Both devices
// are then held open at once, which is why their Ids must differ.
TEST_F(TwainManager, ListsTheDevicesAndOpensTheFirstAsDefault)
{
    OpenManager();
    std::vector<std::string> names;
    TW_IDENTITY s {};
    for (TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &s); rc == TWRC_SUCCESS;
         rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &s)) {
        names.push_back(s.ProductName);
        // The unary plus hands gtest a value instead of a reference to the field.
        EXPECT_NE(+s.Id, 0u);
        EXPECT_EQ(+s.SupportedGroups, DG_CONTROL | DG_IMAGE);
    }
    EXPECT_EQ(names, (std::vector<std::string> { "test:0", "test:1" }));
    // The loop has already run off the end; asking once more must still report the end and not
    // start over.
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &s), TWRC_ENDOFLIST);

    TW_IDENTITY def = OpenSource();
    EXPECT_STREQ(def.ProductName, "test:0");
    TW_IDENTITY byName = OpenSource("test:1");
    EXPECT_STREQ(byName.ProductName, "test:1");
    EXPECT_NE(def.Id, byName.Id);

    // Opened by a direct call because OpenSource expects success. The failure is the manager's, so
    // the condition is asked of it, not of a source.
    TW_IDENTITY missing {};
    std::strcpy(missing.ProductName, "nothing:9");
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &missing), TWRC_FAILURE);
    EXPECT_EQ(Condition(nullptr), TWCC_NODS);
}

TEST_F(TwainManager, RefusesStepsOutOfOrder)
{
    TW_IDENTITY s {};
    // The manager is not open yet, so even listing is refused.
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &s), TWRC_FAILURE);
    EXPECT_EQ(Condition(nullptr), TWCC_SEQERROR);
    OpenManager();
    s = OpenSource();
    // The manager stays open while a source is; a source stays open while enabled.
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent), TWRC_FAILURE);
    EXPECT_EQ(Condition(nullptr), TWCC_SEQERROR);
    // The source is open but not enabled, so there is nothing to disable.
    EXPECT_EQ(Call(&s, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_FAILURE);
    // The dialog is shown so that the source is enabled while no scan has begun: the transfer
    // asked for below must then be refused and leave the handle null.
    ASSERT_EQ(Enable(&s, true), TWRC_SUCCESS);
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &s), TWRC_FAILURE);
    // Negotiation belongs before enabling.
    EXPECT_EQ(SetOne(&s, CAP_XFERCOUNT, TWTY_INT16, 1), TWRC_FAILURE);
    EXPECT_EQ(Condition(&s), TWCC_SEQERROR);
    TW_HANDLE picture = nullptr;
    EXPECT_EQ(Call(&s, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &picture), TWRC_FAILURE);
    EXPECT_EQ(picture, nullptr);
    TW_IDENTITY stranger {};
    // No source was opened with this Id. There is no source to ask for the reason, so the manager
    // gives it.
    stranger.Id = 999;
    EXPECT_EQ(Call(&stranger, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Condition(nullptr), TWCC_BADDEST);
}

TEST_F(TwainManager, OpeningTheManagerAgainStartsAfresh)
{
    OpenManager();
    TW_IDENTITY s = OpenSource();
    ASSERT_EQ(Enable(&s, true), TWRC_SUCCESS);
    // As a freshly loaded manager would be: the old source (and its dialog) is gone.
    ASSERT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent), TWRC_SUCCESS);
    EXPECT_EQ(Call(&s, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Condition(nullptr), TWCC_BADDEST);
    // The old entry must go before the next open: the new source gets the same Id, so closing the
    // stale entry would close the new source.
    opened.clear();
    TW_IDENTITY again = OpenSource();
    EXPECT_EQ(again.Id, s.Id);
}

TEST_F(TwainManager, NegotiationAnswers)
{
    OpenManager();
    TW_IDENTITY s = OpenSource();
    // Scaling is a factor from 0.5 to 2.0, read as a range.
    TW_CAPABILITY cap { ICAP_XSCALING, TWON_RANGE, nullptr };
    // The source allocates the container and the program frees it, so the handle starts as null.
    ASSERT_EQ(Call(&s, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_SUCCESS);
    ASSERT_EQ(cap.ConType, TWON_RANGE);
    ASSERT_GE(GlobalSize(cap.hContainer), sizeof(TW_RANGE));
    TW_RANGE range;
    std::memcpy(&range, GlobalLock(cap.hContainer), sizeof range);
    GlobalUnlock(cap.hContainer);
    GlobalFree(cap.hContainer);
    EXPECT_EQ(range.ItemType, TWTY_FIX32);
    // Both limits are exact in 16.16 fixed point, so no tolerance is needed.
    EXPECT_DOUBLE_EQ(Unfix(range.MinValue), 0.5);
    EXPECT_DOUBLE_EQ(Unfix(range.MaxValue), 2.0);

    // Above the limit of 2.0, yet not refused: TWRC_CHECKSTATUS says the request was accepted with
    // a change, unlike the plain failures below.
    EXPECT_EQ(SetOne(&s, ICAP_XSCALING, TWTY_FIX32, FixItem(3.0)), TWRC_CHECKSTATUS);
    // The cast makes -1 the item 0xFFFF with the upper half zero, as a 16-bit value is carried in
    // a 32-bit item.
    EXPECT_EQ(SetOne(&s, CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT16>(-1)), TWRC_CHECKSTATUS);
    EXPECT_EQ(SetOne(&s, CAP_XFERCOUNT, TWTY_INT16, 0), TWRC_FAILURE);
    EXPECT_EQ(Condition(&s), TWCC_BADVALUE);
    EXPECT_EQ(SetOne(&s, 0x1234, TWTY_INT16, 0), TWRC_FAILURE);
    EXPECT_EQ(Condition(&s), TWCC_BADCAP);
    // The value is fine but the type is not: resolution is set as TWTY_FIX32 elsewhere.
    EXPECT_EQ(SetOne(&s, ICAP_XRESOLUTION, TWTY_INT16, 72), TWRC_FAILURE);
    // The test device's bed is 200 mm square: a larger area is cut to it.
    EXPECT_EQ(SetLayout(&s, 0, 0, 5, 5), TWRC_SUCCESS);  // 127 mm, a whole number
    EXPECT_EQ(SetLayout(&s, 0, 0, 2, 3), TWRC_CHECKSTATUS);  // 50.8 mm, cut to whole millimetres
    // About 210 x 297 mm, over the bed in both directions.
    EXPECT_EQ(SetLayout(&s, 0, 0, 8.27, 11.69), TWRC_CHECKSTATUS);
    // Left and right are equal, so the area has no width; this is refused, not adjusted.
    EXPECT_EQ(SetLayout(&s, 1, 1, 1, 2), TWRC_FAILURE);
}

// The depth here is that of the picture handed over, not of the device: 16 bits per sample are
// reduced to 8, giving 8-bit grey or 24-bit colour.
struct FormatCase {
    const char* what;
    std::vector<std::string> conf;
    int bits;
    std::uint32_t white;  // the pixel a white scan gives
};

TEST_F(TwainManager, EveryPixelFormatGivesAPictureOfTheNegotiatedSize)
{
    const FormatCase cases[] = {
        { "grey 8", { "mode Gray", "depth 8" }, 8, 0xFFFFFF },
        { "grey 16", { "mode Gray", "depth 16" }, 8, 0xFFFFFF },
        { "line art", { "mode Gray", "depth 1" }, 1, 0xFFFFFF },
        { "colour 8", { "mode Color", "depth 8" }, 24, 0xFFFFFF },
        { "colour 16", { "mode Color", "depth 16" }, 24, 0xFFFFFF },
        { "colour three-pass", { "mode Color", "depth 8", "three-pass true" }, 24, 0xFFFFFF },
    };
    for (const FormatCase& c : cases) {
        // The cases are constant, so the picture option is added to a copy.
        std::vector<std::string> conf = c.conf;
        conf.push_back("test-picture \"Solid white\"");
        WriteTestConf(conf);
        // 2 x 1.5 inches at 72 dpi and half scale: 72 x 54 pixels.
        Scan scan = UnattendedScan(2.0, 1.5, 0.5);
        // Closed before the checks, so the next case's configuration is read by a new session. The
        // scan keeps its own copy of the picture and stays valid.
        CloseEverything();
        ASSERT_EQ(scan.rc, TWRC_XFERDONE) << c.what;
        EXPECT_EQ(+scan.info.ImageWidth, 72) << c.what;
        EXPECT_EQ(+scan.info.ImageLength, 54) << c.what;
        EXPECT_EQ(+scan.info.BitsPerPixel, c.bits) << c.what;
        // The reported resolution includes the scaling: 72 dpi at one half is 36.
        EXPECT_NEAR(scan.info.XResolution.Whole + scan.info.XResolution.Frac / 65536.0, 36.0, 0.01) << c.what;
        const BITMAPINFOHEADER* h = scan.Header();
        EXPECT_EQ(h->biSize, 40u);
        EXPECT_EQ(h->biWidth, 72) << c.what;
        EXPECT_EQ(h->biHeight, 54) << c.what;
        EXPECT_EQ(h->biBitCount, c.bits) << c.what;
        const int colours = c.bits <= 8 ? 1 << c.bits : 0;
        EXPECT_EQ(h->biClrUsed, static_cast<DWORD>(colours));
        const std::size_t stride = ((72u * c.bits + 31) / 32) * 4;
        // The block is header, palette and rows with nothing over. For 8-bit grey that is 40 +
        // 1024 + 72 * 54 = 4952 bytes, for 24-bit colour 40 + 216 * 54 = 11704.
        EXPECT_EQ(scan.handleSize, 40 + 4u * colours + stride * 54) << c.what;
        EXPECT_EQ(h->biSizeImage, stride * 54) << c.what;
        // Two opposite corners and a point inside. Pixel (71, 53) is the last column of the bottom
        // row, so a picture cut short on either side would show.
        for (const auto& [x, y] : { std::pair { 0, 0 }, std::pair { 71, 53 }, std::pair { 35, 20 } })
            EXPECT_EQ(PixelOf(scan.dib, x, y), c.white) << c.what << " at " << x << "," << y;
    }
}

TEST_F(TwainManager, ThreePassScanGivesTheSinglePassPicture)
{
    // One complete session for each configuration; the manager is closed again so that the second
    // scan reads the new options.
    auto scanWith = [this](std::vector<std::string> conf) {
        conf.push_back("test-picture \"Color pattern\"");
        WriteTestConf(conf);
        Scan scan = UnattendedScan(1.5, 1.0, 1.0);
        CloseEverything();
        return scan;
    };
    const Scan single = scanWith({ "mode Color", "depth 8" });
    const Scan threePass = scanWith({ "mode Color", "depth 8", "three-pass true" });
    ASSERT_EQ(single.rc, TWRC_XFERDONE);
    ASSERT_EQ(single.Header()->biWidth, 108);
    ASSERT_EQ(single.Header()->biHeight, 71);  // the device gives whole millimetres: 25 mm
    // Header and pixels are compared together, so size, depth and padding must agree as well.
    EXPECT_EQ(threePass.dib, single.dib);
    // The pattern is no single colour, so the frames really were merged by colour.
    int colours = 0;
    const std::uint32_t first = PixelOf(single.dib, 0, 0);
    // Every third pixel in each direction, 24 rows of 36 samples, is enough to tell a pattern from
    // a plain area.
    for (int y = 0; y < 71; y += 3) {
        for (int x = 0; x < 108; x += 3)
            colours += PixelOf(single.dib, x, y) != first;
    }
    EXPECT_GT(colours, 10);
}

// A hand scanner cannot tell its length in advance, so the image information says -1, and only the
// header of the finished picture has the real height.
TEST_F(TwainManager, UnknownLengthScanIsSizedWhenItEnds)
{
    WriteTestConf({ "mode Gray", "depth 8", "hand-scanner true", "test-picture \"Solid black\"" });
    Scan scan = UnattendedScan(1.0, 1.0, 1.0);
    ASSERT_EQ(scan.rc, TWRC_XFERDONE);
    EXPECT_EQ(+scan.info.ImageLength, -1);
    EXPECT_GT(scan.Header()->biHeight, 0);
    // The rounding gives the padded row length at 8 bits: a width of 71 would take 72 bytes.
    EXPECT_EQ(scan.handleSize, 40 + 4u * 256 + ((scan.Header()->biWidth + 3u) & ~3u) * scan.Header()->biHeight);
    EXPECT_EQ(PixelOf(scan.dib, 0, 0), 0u);
}

// One pass over the cases that the stress test repeats with the processor loaded.
TEST_F(TwainManager, ReadFailuresBecomeConditionsOrACancel)
{
    ReadFailureCases();
}

TEST_F(TwainManager, SourceDialogScansWithTheOptionsChosenThereAndCancels)
{
    OpenManager();
    TW_IDENTITY s = OpenSource();
    ASSERT_EQ(SetOne(&s, CAP_XFERCOUNT, TWTY_INT16, 1), TWRC_SUCCESS);
    ASSERT_EQ(Enable(&s, true), TWRC_SUCCESS);
    QDialog* dialog = nullptr;
    // The test holds no pointer to the dialog, so it is found among the application's windows by
    // its object name.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "twainSourceDialog" && w->isVisible())
            dialog = qobject_cast<QDialog*>(w);
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isModal());
    auto* mode = dialog->findChild<QComboBox*>("mode");
    ASSERT_NE(mode, nullptr);
    const int colour = mode->findText("Color");
    ASSERT_GE(colour, 0);
    mode->setCurrentIndex(colour);
    // Setting the index in code does not emit activated, which Qt keeps for a choice by the user,
    // so it is emitted by hand.
    emit mode->activated(colour);
    auto* scan = dialog->findChild<QPushButton*>("scan");
    ASSERT_NE(scan, nullptr);
    scan->click();
    ASSERT_EQ(NextSourceMessage(&s), MSG_XFERREADY);
    // A second scan must not be started while this transfer is outstanding.
    EXPECT_FALSE(scan->isEnabled());
    Scan picture = Transfer(&s);
    ASSERT_EQ(picture.rc, TWRC_XFERDONE);
    // The colour depth shows that the mode chosen in the dialog reached the device.
    EXPECT_EQ(picture.Header()->biBitCount, 24);
    // The test device's defaults: 80 x 100 mm.
    EXPECT_EQ(+picture.info.ImageWidth, picture.Header()->biWidth);

    // After the transfer the dialog takes input again; its Cancel asks to be closed.
    EXPECT_TRUE(scan->isEnabled());
    dialog->findChild<QPushButton*>("cancel")->click();
    // Cancel only asks: the source stays enabled until the program disables it, as the next call
    // does.
    EXPECT_EQ(NextSourceMessage(&s), MSG_CLOSEDSREQ);
    EXPECT_EQ(Call(&s, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
    // Hidden windows are listed too, so this checks that the dialog is gone and not merely closed
    // from view.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == "twainSourceDialog");
}

TEST_F(TwainManager, SelectionSetsTheDefaultSourceOrIsCancelled)
{
    OpenManager();
    // Must be called before the selection: that call blocks in a modal dialog, and the timer fires
    // inside the dialog's own event loop. A negative row rejects the dialog, any other is selected
    // and accepted.
    auto answer = [](int row) {
        QTimer::singleShot(0, [row] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ASSERT_EQ(dialog->objectName(), "twainSelectDialog");
            auto* list = dialog->findChild<QListWidget*>("twainSourceList");
            ASSERT_EQ(list->count(), 2);
            if (row < 0) {
                dialog->reject();
                return;
            }
            list->setCurrentRow(row);
            dialog->accept();
        });
    };
    TW_IDENTITY s {};
    answer(-1);
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &s), TWRC_CANCEL);
    answer(1);
    ASSERT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &s), TWRC_SUCCESS);
    EXPECT_STREQ(s.ProductName, "test:1");
    // The choice outlives the manager: an empty identity opens it next time.
    ASSERT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent), TWRC_SUCCESS);
    // The source is opened by an empty name, so test:1 can only come from the saved choice;
    // without one the first device would be opened.
    OpenManager();
    TW_IDENTITY def = OpenSource();
    EXPECT_STREQ(def.ProductName, "test:1");
}

TEST_F(TwainManager, MessagesOfAnEndedSessionAreNotTheSourcesAnyMore)
{
    OpenManager();
    TW_IDENTITY s = OpenSource();
    ASSERT_EQ(Enable(&s, false), TWRC_SUCCESS);  // posts a transfer-ready
    ASSERT_EQ(Call(&s, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
    // Enabling again posts a second transfer-ready while the first is still in the queue.
    ASSERT_EQ(Enable(&s, false), TWRC_SUCCESS);
    TW_UINT16 rc = 0;
    // The first message fetched is the ended session's and must not be taken for the new one.
    // NextMessage is used because NextSourceMessage would silently pass over it.
    EXPECT_EQ(NextMessage(&s, &rc), MSG_NULL);
    EXPECT_EQ(rc, TWRC_NOTDSEVENT);
    EXPECT_EQ(NextMessage(&s, &rc), MSG_XFERREADY);
    EXPECT_EQ(rc, TWRC_DSEVENT);
}

TEST_F(TwainManager, WaitForASourceMessageEndsWhenTheProgramQuits)
{
    // Set before the wait, so that the quit arrives while TwainGetMessage is already waiting; the
    // manager is not open, so no source can wake it.
    QTimer::singleShot(10, [] { PostQuitMessage(0); });
    TW_WINDOWMESSAGE msg {};
    EXPECT_FALSE(TwainGetMessage(&msg));
    EXPECT_EQ(msg.message, WM_QUIT);
    // Leaves no quit behind for whatever runs next in this process.
    ResetQuitForTesting();
}

TEST(TwainModuleFiles, OnlyARealModuleWithAnEntryPointLoads)
{
    // There is no fixture here to create the application.
    EnsureApp();
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    EXPECT_FALSE(TwainFileExists(folder + kDsmFileName));
    EXPECT_EQ(TwainLoadModule(folder + kDsmFileName), nullptr);
    std::ofstream(folder + "text.so") << "not a module";
    EXPECT_TRUE(TwainFileExists(folder + "text.so"));
    // Being a file is not enough: the text exists but cannot be loaded as a library.
    EXPECT_EQ(TwainLoadModule(folder + "text.so"), nullptr);
    EXPECT_FALSE(TwainFileExists(folder));  // a folder is no file
    // A real library without the manager's entry point: it loads, the lookup gives null, and it
    // must still be freed.
    void* libc = TwainLoadModule("libc.so.6");
    ASSERT_NE(libc, nullptr);
    EXPECT_EQ(TwainGetEntry(libc), nullptr);
    TwainFreeModule(libc);

    SetTwainSystemFolderForTesting(folder);
    EXPECT_EQ(GetTwainSystemFolder(), folder);
    // The folder setting lasts beyond this test, so it is taken back before other tests load the
    // manager.
    SetTwainSystemFolderForTesting("");
    EXPECT_NE(GetTwainSystemFolder(), folder);
}

TEST(GlobalMemory, HandlesKnowTheirSizeAndRefuseStrangers)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 6);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 6u);
    auto* bytes = static_cast<std::uint8_t*>(GlobalLock(h));
    EXPECT_EQ(std::count(bytes, bytes + 6, 0), 6);
    // False here means that no lock remains, not that the call failed; the second call gives the
    // same answer.
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));  // not locked any more
    std::size_t size = 0;
    // Detaching hands over the bare block and its size; from then on it is the caller's, released
    // with std::free and not GlobalFree.
    void* block = GlobalDetach(h, &size);
    EXPECT_EQ(size, 6u);
    std::free(block);

    // An ordinary heap block that GlobalAlloc never gave out. It must be recognised as foreign and
    // left alone, which is why it can still be freed normally below.
    void* stranger = std::calloc(1, 64);
    EXPECT_EQ(GlobalSize(stranger), 0u);
    EXPECT_EQ(GlobalLock(stranger), nullptr);
    // GlobalFree returns the handle when it refuses and null when it succeeds.
    EXPECT_EQ(GlobalFree(stranger), stranger);
    std::free(stranger);
    EXPECT_EQ(GlobalSize(nullptr), 0u);
    // A request for zero bytes must also go through allocation and release without an error.
    EXPECT_EQ(GlobalFree(GlobalAlloc(0, 0)), nullptr);
}

}  // namespace
