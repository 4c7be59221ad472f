/*
 * Plugs the concrete screens, step pages and dialogs into the frame, the editor and the print
 * wizard, which reach them through registered functions. The screen factories build a new screen
 * at each call, create it on the frame and hand its ownership to the caller. The application
 * object must exist first, because its settings are connected to the saved-card catalogue here.
 */
#include "screens/StageScreens.h"

#include <QLineEdit>

#include "acquire/CameraDialog.h"
#include "acquire/ScanDialogs.h"
#include "app/CardApp.h"
#include "app/MainFrame.h"
#include "print/PrintWizardScreen.h"
#include "screens/editor/CardEditorScreen.h"
#include "screens/menu/MainMenuScreen.h"
#include "screens/saved/SavedCardScreen.h"
#include "screens/library/ImageSourcePictures.h"
#include "screens/editor/Step1PhotoPage.h"
#include "screens/step2/Step2ClipPage.h"
#include "screens/step2/Step2Container.h"
#include "screens/step2/Step2DrawPage.h"
#include "screens/step2/Step2TextPage.h"
#include "screens/materials/UserMaterialsManager.h"
#include "screens/editor/StepPage.h"
#include "screens/templates/TemplateScreen.h"

namespace {

// Makes a factory for screens whose Create needs only the frame; the LPARAM of the switch is
// dropped.
template <class Screen>
ScreenFactory FactoryOf()
{
    return [](CMainFrame* frame, LPARAM) -> std::unique_ptr<CWnd> {
        auto screen = std::make_unique<Screen>();
        screen->Create(frame);
        return screen;
    };
}

}  // namespace

void RegisterStageScreens()
{
    ConnectSavedCardCatalog(theApp().settings);
    CMainFrame::SetScreenFactory(ScreenSlot::MainMenu, FactoryOf<CMainMenuScreen>());
    CMainFrame::SetScreenFactory(ScreenSlot::Templates, FactoryOf<CTemplateScreen>());
    CMainFrame::SetScreenFactory(ScreenSlot::OpenSaved, FactoryOf<CSavedCardScreen>());
    // Written out because the editor needs the LPARAM: 1 opens a card from a template, any other
    // value a saved card.
    CMainFrame::SetScreenFactory(ScreenSlot::CardEditor, [](CMainFrame* frame, LPARAM fromTemplate) -> std::unique_ptr<CWnd> {
        auto editor = std::make_unique<CCardEditorScreen>();
        editor->Create(frame, fromTemplate);
        return editor;
    });
    RegisterPhotoFrameAndSavePages();
    SetAcquisitionDialog(kSourceCamera, RunCameraDialog);
    SetAcquisitionDialog(kSourceSizedScan, RunScanSizeDialog);
    SetAcquisitionDialog(kSourceDriverScan, RunScanDriverDialog);
    RegisterStep2Pages();
    RegisterTextPage();
    RegisterClipArtPage();
    RegisterDrawingPage();
    RegisterClipManager();
    // The zoom dialog lives only for this call, and the wizard gets its DoModal result.
    RegisterPrintWizard([](CWnd* owner, CSavedCardCatalog* catalog, int entry, int orientation) {
        return CSavedCardZoomDialog(owner, catalog, entry, orientation).DoModal();
    });
}
