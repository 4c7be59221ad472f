// Shared set-up of the photo tool tests: the application object, a host window
// for the card and the tools, and a blank card with generated photos.
#pragma once

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "document/CardDocument.h"
#include "imaging/GvDib24.h"
#include "imaging/GvDib32.h"
#include "imaging/GvDibMask.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/GvLayerWindow.h"
#include "platform/window/App.h"
#include "platform/window/Wnd.h"

namespace phototest {

namespace fs = std::filesystem;

inline QApplication* EnsureApp()
{
    static int argc = 1;
    static char name[] = "phototools_tests";
    static char* argv[] = { name, nullptr };
    static QApplication* app = CreateQtApplication(argc, argv);
    return app;
}

// Pixel (x, y) of a photo made with this seed; every pixel of a photo up to
// 4096 wide differs from its neighbours, so crops can be located.
inline std::uint32_t PhotoPixel(int x, int y, int seed)
{
    return 0xFF000000u | (static_cast<std::uint32_t>((x + seed) & 0xFF) << 16)
        | (static_cast<std::uint32_t>((y + 3 * seed) & 0xFF) << 8) | static_cast<std::uint32_t>(((x >> 8) * 16 + (y >> 8) + seed) & 0xFF);
}

inline CGvDib24* Photo(int w, int h, int seed)
{
    auto* d = new CGvDib24;
    d->Create(w, h, 0u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d->SetPixel(x, y, PhotoPixel(x, y, seed));
    return d;
}

// A block of the process heap, as the screens hand photos to the card.
inline PackedDib* HeapPhoto(int w, int h, int seed)
{
    CGvDib24* photo = Photo(w, h, seed);
    PackedDib* block = photo->Detach();
    delete photo;
    return static_cast<PackedDib*>(CGvLibBase::UnregisterBlock(block));
}

inline fs::path Scratch(const std::string& name)
{
    const char* binary = std::getenv("TESSERA_BINARY_DIR");
    fs::path folder = fs::path(binary ? binary : fs::temp_directory_path().string()) / "phototools-scratch" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

inline std::string TestName()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "-" + info->name();
}

class CardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        host.CreateEx(0, 0, "host", WS_POPUP | WS_VISIBLE, 0, 0, 900, 700, nullptr);
        doc.SetHost(&host, "", 0, 0, 0, 0);
        doc.NewBlankCard();
    }

    CGvLayerCanvas& Card() { return *doc.GetCanvas(); }
    GvLayer& Row(int row) { return Card().layers[row]; }
    void SetPhoto(int slot, int w, int h, int seed) { ASSERT_TRUE(doc.SetPhoto(slot, HeapPhoto(w, h, seed))); }
    static CGvRect ViewRect(const CGvViewDib* image)
    {
        CGvRect r;
        image->GetViewRect(r);
        return r;
    }

    CWnd host;
    CCardDocument doc;
};

inline void ExpectRect(const CGvRect& r, int left, int top, int right, int bottom)
{
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

inline void ExpectLayer(const GvLayer& layer, int x, int y, int w, int h)
{
    EXPECT_EQ(layer.x, x);
    EXPECT_EQ(layer.y, y);
    EXPECT_EQ(layer.width, w);
    EXPECT_EQ(layer.height, h);
}

}  // namespace phototest
