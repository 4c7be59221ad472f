// A backend whose cancel never comes back, behind the source manager: the
// failed transfer still ends, as the scan's failure, the hung device takes no
// more calls but can be closed, and the other devices scan as before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/twain/TwainFixture.h"

namespace {

using namespace twain_test;

TEST_F(TwainManager, HungCancelEndsTheScanAndOtherDevicesStillScan)
{
    std::ofstream(ConfigDir() + "/dll.conf") << "test\nhung\n";
    // SANE's dll backend looks for backends in this folder first.
    setenv("LD_LIBRARY_PATH", HUNG_BACKEND_DIR, 1);
    OpenManager();
    TW_IDENTITY s = OpenSource("hung:0");
    ASSERT_EQ(Enable(&s, false), TWRC_SUCCESS);
    ASSERT_EQ(NextSourceMessage(&s), MSG_XFERREADY);
    TW_IMAGEINFO info {};
    ASSERT_EQ(Call(&s, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    TW_HANDLE picture = nullptr;
    EXPECT_EQ(Call(&s, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &picture), TWRC_FAILURE);
    EXPECT_EQ(picture, nullptr);
    EXPECT_EQ(Condition(&s), TWCC_OPERATIONERROR);
    EXPECT_EQ(Call(&s, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
    EXPECT_EQ(Condition(&s), TWCC_OPERATIONERROR);
    EXPECT_EQ(Call(&s, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &s), TWRC_SUCCESS);
    opened.clear();
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent), TWRC_SUCCESS);

    // A new session finds the other backend's devices and scans.
    const Scan scan = UnattendedScan(1.0, 1.0, 1.0, "test:0");
    ASSERT_EQ(scan.rc, TWRC_XFERDONE);
    EXPECT_GT(scan.Header()->biWidth, 0);
}

}  // namespace
