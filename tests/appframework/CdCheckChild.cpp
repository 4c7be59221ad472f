// A program that asks for a picture on a disc that is missing, so the parent
// test can watch the prompt from outside: "quit" answers it with Quit (the
// process must end at once with exit code 0, writing nothing), "choose" picks
// the second disc. On a normal end the settings are written, as the program
// writes them at exit.
#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <string>

#include "app/CardPaths.h"
#include "app/CardSettings.h"
#include "app/DriveDialog.h"
#include "app/MessageDialogs.h"
#include "platform/window/App.h"

namespace {

void Click(CWnd& button)
{
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

CPictureButton* Button(CWnd& window, int id)
{
    for (QObject* child : window.GetSafeWidget()->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        auto* b = w ? dynamic_cast<CPictureButton*>(CWnd::FromWidget(w)) : nullptr;
        if (b && b->GetSafeWidget() == w && b->GetId() == id)
            return b;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    const std::string install = argv[1], disc1 = argv[2], disc2 = argv[3], mode = argv[4];
    QApplication* app = CreateQtApplication(argc, argv);

    CCardSettings settings;
    settings.Load((install + "Tessera.ini").c_str());
    BindDataPaths(&settings);
    SetExtraDiscPlacesForTesting({ disc1, disc2 });

    CDialog::SetModalHookForTesting([&](CDialog* dialog) {
        if (auto* error = dynamic_cast<CErrorDialog*>(dialog)) {
            std::printf("shown: error %d\n", error->GetNumber());
            Click(error->GetButton());
        } else if (auto* drive = dynamic_cast<CDriveDialog*>(dialog)) {
            std::printf("shown: drive\n");
            std::fflush(stdout);
            if (mode == "choose") {
                for (size_t i = 0; i < drive->Places().size(); ++i) {
                    if (drive->Places()[i].path == disc2)
                        drive->ChoosePlaceForTesting(static_cast<int>(i));
                }
                Click(*Button(*drive, 5120));
            } else {
                Click(*Button(*drive, 5122));
            }
        }
    });

    const std::string path = DataPaths().GetScreenPicturePath("p_wait");
    std::printf("path=%s\n", path.c_str());
    settings.SetScanWidth("29.50");
    settings.Save();
    delete app;
    return 0;
}
