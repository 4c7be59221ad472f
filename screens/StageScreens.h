// Registers the stage screens with the main frame and connects the settings'
// saved-card count to the saved-card catalogue. The program calls it once,
// after the application object exists and before the frame is made.
//
// Step pages of the card editor plug in here too, one line each:
//   SetStepPageFactory(0, [] { return std::make_unique<CPhotoStepPage>(); });
// and so do the main menu's dialogs:
//   CMainMenuScreen::SetDialogRunner(CMainMenuScreen::MenuDialog::ImageLibrary, ...);
#pragma once

void RegisterStageScreens();
