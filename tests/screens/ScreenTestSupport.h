// Shared by the tests of the card screens and dialogs: the program's
// application object on a scratch installation with the generated data set
// (written once per test program), the print tests' memory printer of A4 paper
// at ten dots per millimetre, and answers given to question and error boxes by pressing their
// buttons as a user would.
#pragma once

#include <QImage>
#include <QWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CardApp.h"
#include "app/CardPaths.h"
#include "app/MessageDialogs.h"
#include "app/layouts/PictureArt.h"
#include "platform/printer/Printer.h"
#include "tests/appframework/FrameworkTestSupport.h"
#include "tests/print/PrintTestCards.h"

namespace screen_test {

using framework_test::Click;
using framework_test::ProcessPending;

using printfix::kDotsPerMM;

inline MemoryPrinterSetup A4Paper()
{
    return printfix::A4Page();
}

// A program folder for the tests: the build's installation lent by links
// (pictures, templates, frames), with its own settings file and nothing of the
// user's (stored images, clips, saved cards). Without an installation the data
// set is drawn into it instead.
inline const std::string& DataSetFolder()
{
    static std::unique_ptr<QTemporaryDir> dir = [] {
        framework_test::EnsureApp();
        auto d = std::make_unique<QTemporaryDir>();
        if (!d->isValid())
            std::abort();  // never let the tests work on "/" instead
        const std::string target = d->path().toStdString() + "/";
        namespace fs = std::filesystem;
        const char* install = std::getenv("TESSERA_INSTALL_DIR");
        std::error_code ec;
        if (install && fs::exists(fs::path(install) / "Tessera.ini", ec)) {
            for (const auto& entry : fs::directory_iterator(install, ec)) {
                const std::string name = entry.path().filename().string();
                if (name == "Tessera.ini") {
                    fs::copy_file(entry.path(), target + name, ec);
                } else if (name == "Disc") {
                    // A folder of its own, so tests can put files on the "disc" too.
                    fs::create_directory(target + name, ec);
                    for (const auto& inner : fs::directory_iterator(entry.path(), ec))
                        fs::create_directory_symlink(inner.path(), target + name + "/" + inner.path().filename().string(), ec);
                } else if (entry.is_directory() && name != "ImageManager" && name != "UserClip") {
                    fs::create_directory_symlink(entry.path(), target + name, ec);
                }
            }
        } else {
            WriteDataSet(target);
        }
        return d;
    }();
    static const std::string path = dir->path().toStdString() + "/";
    return path;
}

// The application object of one test, its settings read from the data set.
class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        framework_test::EnsureApp();
        ResetQuitForTesting();
        root = DataSetFolder();
        setenv("TESSERA_INSTALL_DIR", root.c_str(), 1);
        setenv("TESSERA_PRINT_DIR", (m_prints.path() + "/prints").toLocal8Bit().constData(), 1);
        SetMemoryPrinterForTesting(A4Paper());
        TakeMemoryPrintJobs();
        app = std::make_unique<CCardApp>();
        app->settings.Load((root + "Tessera.ini").c_str());
        BindDataPaths(&app->settings);
    }
    void TearDown() override
    {
        CDialog::SetModalHookForTesting({});
        SetPrintDialogHookForTesting({});
        BindDataPaths(nullptr);
        app.reset();
        SetDefaultPrinterForTesting(TestPrinter::Real);
        TakeMemoryPrintJobs();
        unsetenv("TESSERA_PRINT_DIR");
    }
    CCardSettings& Settings() { return app->settings; }
    std::string PrintFolder() const { return m_prints.path().toStdString() + "/prints/"; }

    std::string root;
    std::unique_ptr<CCardApp> app;

private:
    QTemporaryDir m_prints;
};

// Presses the button of answer `value` in the question box that is open.
inline bool Answer(CDialog* dialog, int value)
{
    auto* question = dynamic_cast<CMessageDialog*>(dialog);
    CPictureButton* button = question ? question->FindButton(5120 + value) : nullptr;
    if (!button)
        return false;
    Click(*button);
    return true;
}

// Presses OK in the error box that is open; its number goes to `number`.
inline bool Acknowledge(CDialog* dialog, int* number = nullptr)
{
    auto* error = dynamic_cast<CErrorDialog*>(dialog);
    if (!error)
        return false;
    if (number)
        *number = error->GetNumber();
    Click(error->GetButton());
    return true;
}

// What a window shows now (its backing store).
inline QImage Shot(CWnd& window)
{
    return window.BackingStore().copy();
}

// With TESSERA_SHOT_DIR set, saves what the window shows with its children as
// <name>.png there, for a person to look at.
inline void SaveShot(CWnd& window, const std::string& name)
{
    const char* folder = std::getenv("TESSERA_SHOT_DIR");
    if (folder && *folder && window.GetSafeWidget())
        window.GetSafeWidget()->grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// A 24-bit BMP file of a Qt image, as a user's picture file.
inline bool WriteBmp(const std::string& path, const QImage& image)
{
    const std::vector<std::uint8_t> bytes = picture_art::EncodeBmp24(image);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

inline QRgb Colour(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace screen_test
