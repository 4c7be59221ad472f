// The typical request from the mouse, in one process on the generated data set:
// main menu, card kind, template, a phone's photo from a picture file (the file
// dialog answered by the test), a decoration frame, step 4 with a memo, save (a new
// card file), print (a PDF sheet whose eight cards are measured in
// millimetres), quit (the settings file written). Set TESSERA_SHOT_DIR to keep
// a picture of each stage.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <fstream>
#include <strings.h>

#include "app/MainFrame.h"
#include "document/CardDocument.h"
#include "imaging/GvDib24.h"
#include "screens/editor/CardEditorScreen.h"
#include "screens/library/ImageSourcePictures.h"
#include "screens/menu/MainMenuScreen.h"
#include "screens/editor/Step1PhotoPage.h"
#include "screens/editor/Step3FramePage.h"
#include "screens/editor/Step4SavePrintPage.h"
#include "screens/templates/TemplateScreen.h"
#include "screens/editor/CardEditorLayout.h"
#include "screens/menu/MainMenuLayout.h"
#include "screens/templates/TemplateLayout.h"
#include "tests/camera/JpegFixture.h"
#include "tests/screens/ScreensTestSupport.h"
#include "tests/screens/ScreenTestSupport.h"

namespace {

namespace fs = std::filesystem;
using screens_test::ModalAnswers;
using screens_test::WaitFor;
using screen_test::Click;
using screen_test::ProcessPending;

template <class Screen>
Screen* Shown(CMainFrame& frame, ScreenSlot slot)
{
    return dynamic_cast<Screen*>(frame.Screen(slot));
}

void Shot(CWnd& window, const char* name)
{
    screen_test::SaveShot(window, name);
}

int CardFiles(const std::string& folder)
{
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        n += strcasecmp(e.path().extension().c_str(), ".dat") == 0;
    return n;
}

// The page at 10 dots per millimetre, rendered by poppler.
QImage Rasterise(const std::string& pdf)
{
    const QString stem = QString::fromStdString(pdf + "-page");
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), { QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-png"),
                                               QStringLiteral("-singlefile"), QString::fromStdString(pdf), stem });
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        return QImage();
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

bool Inked(const QImage& page, int x, int y)
{
    const QRgb c = page.pixel(x, y);
    return qRed(c) < 235 || qGreen(c) < 235 || qBlue(c) < 235;
}

class TypicalCardTest : public screen_test::ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // Printed to a PDF file, as on a machine without printers; the settings
        // are read as the program reads them, so they are written at the end.
        SetDefaultPrinterForTesting(TestPrinter::PdfFile);
        BindDataPaths(nullptr);
        app = std::make_unique<CCardApp>();
        app->LoadSettingsAndVersion();
        BindDataPaths(&app->settings);
        saveFolder = root + "cards-typical/";
        fs::remove_all(saveFolder);
        fs::create_directories(saveFolder);
        Settings().SetSavePath(saveFolder.c_str());
        // A photo as a phone writes it: Exif, 4032 x 3024, bytes after its end.
        photo = root + "IMG_0001.JPG";
        jpeg_fixture::Write(photo, jpeg_fixture::CameraStyle(60, 140, 200));
        SetPictureFileHookForTesting([this] { return photo; });
        RegisterStageScreens();
    }
    void TearDown() override
    {
        SetPictureFileHookForTesting({});
        ProgramFixture::TearDown();
    }
    std::string saveFolder, photo;
};

TEST_F(TypicalCardTest, MenuTemplatePhotoFrameSavePrintQuit)
{
    auto* frame = new CMainFrame(1024, 768, "1.0.0");
    app->m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOWNORMAL);
    ProcessPending();

    // Main menu, the card-kind popup, the first kind.
    auto* menu = Shown<CMainMenuScreen>(*frame, ScreenSlot::MainMenu);
    ASSERT_NE(menu, nullptr);
    Click(*menu->GetButton(main_menu_layout::kNewCard));
    ProcessPending();
    ASSERT_NE(menu->GetPopup(), nullptr);
    Click(*menu->GetPopup()->GetButton(main_menu_layout::kKind0));
    ProcessPending();
    Click(*menu->GetPopup()->GetButton(main_menu_layout::kPopupOk));
    ProcessPending();

    // The first template with its text set A.
    auto* templates = Shown<CTemplateScreen>(*frame, ScreenSlot::Templates);
    ASSERT_NE(templates, nullptr);
    ASSERT_TRUE(WaitFor([&] { return templates->IsScanned(); }));
    {
        ModalAnswers modals({ ModalAnswers::Press(template_layout::kTextSetA) });
        Click(*templates->GetButton(template_layout::kOk));
        ProcessPending();
    }
    auto* editor = Shown<CCardEditorScreen>(*frame, ScreenSlot::CardEditor);
    ASSERT_NE(editor, nullptr);
    {
        ModalAnswers modals;
        ASSERT_TRUE(WaitFor([&] { return editor->IsLoaded(); }));
    }
    ProcessPending();
    CCardDocument& card = editor->GetDocument();
    ASSERT_NE(card.GetLayerWindow(), nullptr);

    // Step 1: a photo from a picture file goes into the first photo place.
    auto* photos = dynamic_cast<CPhotoStepPage*>(editor->GetPage(0));
    ASSERT_NE(photos, nullptr);
    {
        ModalAnswers modals;
        Click(*photos->GetButton(step1_layout::kFileId));
        ProcessPending();
        EXPECT_EQ(modals.seen, (std::vector<std::string> { "other" }));  // the image-source box, nothing else
    }
    ProcessPending();
    ASSERT_NE(card.GetFullPhoto(CARD_ROW_PHOTO1), nullptr);
    EXPECT_EQ(card.GetFullPhoto(CARD_ROW_PHOTO1)->GetWidth(), 4032);
    EXPECT_EQ(card.GetFullPhoto(CARD_ROW_PHOTO1)->GetHeight(), 3024);
    EXPECT_TRUE(photos->GetButton(step1_layout::kDeleteId)->IsDrawnEnabled());
    Shot(*frame, "typical-1-photo");

    // Step 3: a double click on the first frame puts it over the card.
    Click(*editor->GetButton(card_editor_layout::kStep1Tab + 2));
    ProcessPending();
    auto* frames = dynamic_cast<CFrameStepPage*>(editor->GetPage(2));
    ASSERT_NE(frames, nullptr);
    ASSERT_GT(frames->GetCount(), 0);
    const POINT cell { step3_layout::kCells[0].x + 20, step3_layout::kCells[0].y + 20 };
    for (UINT message : { WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP })
        frames->SendMessage(message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(cell.x, cell.y));
    ProcessPending();
    EXPECT_TRUE(card.HasDesignFrame());
    Shot(*frame, "typical-2-frame");

    // Step 4: a memo, then the card is saved as a new file.
    Click(*editor->GetButton(card_editor_layout::kStep1Tab + 3));
    ProcessPending();
    auto* finish = dynamic_cast<CSavePrintPage*>(editor->GetPage(3));
    ASSERT_NE(finish, nullptr);
    for (const QChar c : QStringLiteral("Summer 2024")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(finish->GetMemo(), &press);
    }
    Shot(*frame, "typical-3-save-print");
    {
        ModalAnswers modals({ ModalAnswers::Answer(0), ModalAnswers::Answer(0) });
        Click(finish->GetButton(0));  // save
        ProcessPending();
        EXPECT_EQ(modals.seen, (std::vector<std::string> { "question 9", "question 2" }));
    }
    EXPECT_EQ(CardFiles(saveFolder), 1);
    EXPECT_STREQ(Settings().GetCardTitle(), "Summer 2024");

    // Print: the question, then the sheet in the wait box.
    {
        ModalAnswers modals({ ModalAnswers::Answer(0) });
        Click(finish->GetButton(2));  // print
        ASSERT_TRUE(WaitFor([&] { return modals.waits == 1 && !finish->GetButton(2).IsPressed(); }));
        ProcessPending();
        EXPECT_EQ(modals.seen, (std::vector<std::string> { "question 3" }));
    }
    std::vector<std::string> pdfs;
    for (const auto& e : fs::directory_iterator(PrintFolder()))
        if (e.path().extension() == ".pdf")
            pdfs.push_back(e.path().string());
    ASSERT_EQ(pdfs.size(), 1u);
    const QImage page = Rasterise(pdfs[0]);
    ASSERT_FALSE(page.isNull());
    if (const char* shots = std::getenv("TESSERA_SHOT_DIR"); shots && *shots)
        page.scaledToWidth(600, Qt::SmoothTransformation).save(QString::fromUtf8(shots) + "/typical-4-sheet.png");
    // Eight cards of 86 x 54 mm, 10 mm from the paper's top and left edges,
    // 5 mm apart, column by column; each edge within half a millimetre.
    const double mm = 10.0;
    for (int column = 0; column < 2; ++column) {
        for (int row = 0; row < 4; ++row) {
            SCOPED_TRACE(testing::Message() << "column " << column << ", row " << row);
            const double left = 10 + column * 91, top = 10 + row * 59;
            const int midX = static_cast<int>((left + 43) * mm), midY = static_cast<int>((top + 27) * mm);
            int x0 = static_cast<int>((left - 2) * mm), x1 = static_cast<int>((left + 88) * mm);
            int y0 = static_cast<int>((top - 2) * mm), y1 = static_cast<int>((top + 56) * mm);
            while (x0 < midX && !Inked(page, x0, midY))
                ++x0;
            while (x1 > midX && !Inked(page, x1, midY))
                --x1;
            while (y0 < midY && !Inked(page, midX, y0))
                ++y0;
            while (y1 > midY && !Inked(page, midX, y1))
                --y1;
            EXPECT_NEAR(x0 / mm, left, 0.5);
            EXPECT_NEAR((x1 + 1) / mm, left + 86, 0.5);
            EXPECT_NEAR(y0 / mm, top, 0.5);
            EXPECT_NEAR((y1 + 1) / mm, top + 54, 0.5);
        }
    }

    // Quit: the card is unchanged since its save, so nothing is asked.
    {
        ModalAnswers modals;
        Click(*editor->GetButton(card_editor_layout::kQuit));
        ProcessPending();
        EXPECT_TRUE(modals.seen.empty());
    }
    EXPECT_TRUE(QuitPosted());
    app->m_pMainWnd = nullptr;
    delete frame;
    const std::string ini = root + "Tessera.ini";
    app.reset();  // the application object writes the settings at exit
    std::ifstream in(ini, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("SavePath=" + saveFolder + "\r\n"), std::string::npos);
    app = std::make_unique<CCardApp>();  // for the fixture's tear-down
}

}  // namespace
