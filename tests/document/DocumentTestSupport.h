// Shared set-up of the card document tests: the application object, a host
// window, and a document whose protected helpers the tests may call to build
// cards the way the loads do.
#pragma once

#include <QApplication>
#include <gtest/gtest.h>

#include "document/CardDocument.h"
#include "document/CardFileReader.h"
#include "document/SavedCardFile.h"
#include "document/TemplateFile.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/GvLayerWindow.h"
#include "platform/window/App.h"
#include "platform/window/Wnd.h"
#include "tests/document/CardFixtures.h"

namespace doctest {

inline QApplication* EnsureApp()
{
    static int argc = 1;
    static char name[] = "document_tests";
    static char* argv[] = { name, nullptr };
    static QApplication* app = CreateQtApplication(argc, argv);
    return app;
}

class TestDocument : public CCardDocument {
public:
    using CCardDocument::ApplySavedPhotoState;
    using CCardDocument::CreateCardWindow;
    using CCardDocument::ExchangeBackPrintPhotos;
    using CCardDocument::ExchangeInPrintPhotos;
    using CCardDocument::PlacePhotoRecord;
    void SetCameFromSavedCard(BYTE flag) { m_cameFromSavedCard = flag; }
    void SetPhotosSwapped(BYTE flag) { m_photosSwapped = flag; }
};

// A picture block of the library (the caller hands it on).
inline PackedDib* PhotoBlock(int w, int h, int seed)
{
    CGvDib24* photo = cardfix::Photo(w, h, seed);
    PackedDib* block = photo->Detach();
    delete photo;
    return block;
}

// A block of the process heap, as the acquisition code hands photos over.
inline PackedDib* HeapPhotoBlock(int w, int h, int seed)
{
    PackedDib* block = PhotoBlock(w, h, seed);
    return static_cast<PackedDib*>(CGvLibBase::UnregisterBlock(block));
}

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        host.CreateEx(0, 0, "host", WS_POPUP | WS_VISIBLE, 0, 0, 900, 700, nullptr);
        doc.SetHost(&host, "", 10, 20, 30, 40);
    }

    CGvLayerCanvas& Canvas() { return *doc.GetCanvas(); }
    GvLayer& Row(int row) { return Canvas().layers[row]; }
    static void ExpectRect(const GvLayer& layer, int x, int y, int w, int h)
    {
        EXPECT_EQ(layer.x, x);
        EXPECT_EQ(layer.y, y);
        EXPECT_EQ(layer.width, w);
        EXPECT_EQ(layer.height, h);
    }

    CWnd host;
    TestDocument doc;
};

}  // namespace doctest
