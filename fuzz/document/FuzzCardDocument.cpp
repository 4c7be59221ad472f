// What the card readers hand on. By default the input is a template (".Tem")
// or a saved card (".DAT", told apart by the magic) loaded into a real card
// document with its canvas, photo effects and text layout; a card that loads
// is redrawn, printed on the in-memory page, saved and the saved card opened
// again, which must succeed. With FUZZ_PRINT_WIZARD the input is a saved card
// as the print wizard reads it: listed, its thumbnail, preview and sheet
// thumbnail taken, and a sheet printed from it in two places.
#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "document/CardDocument.h"
#include "document/Catalogue.h"
#include "document/SavedCardFile.h"
#include "document/TemplateFile.h"
#include "fuzz/imagefiles/FuzzImageFile.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/printer/GvPrinter.h"
#include "platform/printer/Printer.h"
#include "platform/window/App.h"
#include "platform/window/Wnd.h"
#include "print/PrintJob.h"

namespace {

namespace fs = std::filesystem;

struct World {
    std::string folder;  // ends in '/'
    std::unique_ptr<CWnd> host;
    std::unique_ptr<CGvPrinter> printer;
};

World& TheWorld()
{
    static World world;
    return world;
}

void StartWorld(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    World& w = TheWorld();
    w.folder = GetTempFolder() + "fuzz-card-" + std::to_string(getpid()) + "/";
    fs::create_directories(w.folder + "saves");
    CreateQtApplication(*argc, *argv);
    fuzz_imagefile::InputPath();  // message boxes answered from here on
    w.host = std::make_unique<CWnd>();
    w.host->CreateEx(0, 0, "host", WS_POPUP, 0, 0, 900, 700, nullptr);
    // A small page keeps each run short; the sheet layout does not depend on it.
    MemoryPrinterSetup page;
    page.horzRes = page.vertRes = 800;
    page.horzSizeMM = page.vertSizeMM = 200.0;
    page.offsetX = page.offsetY = 10;
    SetMemoryPrinterForTesting(page);
    w.printer = std::make_unique<CGvPrinter>();
}

// ---- seeds ----

PictureRecord Append(std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>& picture, int x, int y,
                     int width, int height)
{
    PictureRecord record;
    record.present = 1;
    record.x = x;
    record.y = y;
    record.width = width;
    record.height = height;
    record.offset = static_cast<std::uint32_t>(file.size());
    record.size = static_cast<std::uint32_t>(picture.size());
    file.insert(file.end(), picture.begin(), picture.end());
    return record;
}

TextRecord Text(const char* text, int x, int y, int edge, int shape)
{
    TextRecord record;
    record.present = 1;
    record.x = x;
    record.y = y;
    record.width = 160;
    record.height = 40;
    std::strcpy(record.text, text);
    std::strcpy(record.face, "DejaVu Sans");
    record.textColour = 0x0000FF;
    record.secondColour = 0xFFFF00;
    record.bold = 1;
    record.edge = edge;
    record.shape = shape;
    return record;
}

// The picture rows of a card as the saver writes them: photos as JPEG and as
// a plain bitmap, masks run-length, frames and the drawing with their masks.
const int kRowTypes[kSavedCardRowCount] = { GV_FILE_CBMP, GV_FILE_JPEG, GV_FILE_RUNL, GV_FILE_CBMPMASK,
                                            GV_FILE_BMP, GV_FILE_RUNL, GV_FILE_CBMPMASK, GV_FILE_BMP,
                                            GV_FILE_BMP, GV_FILE_BMP, GV_FILE_CBMPMASK, GV_FILE_CBMPMASK };

// Every effect of both photos switched on, with the values of `kind`: 0 the
// program's own, 1 the extremes of 32 bits, 2 upside-down and just outside.
std::vector<std::uint8_t> SavedCardSeed(int kind, int landscape)
{
    std::vector<std::uint8_t> file(kSavedCardHeaderBytes, 0);
    auto header = std::make_unique<SavedCardHeader>();
    header->orientation = landscape ? 0 : 1;
    std::strcpy(header->title, "seed");
    std::strcpy(header->templateName, "seed.Tem");
    header->thumbnail = Append(file, fuzz_imagefile::SeedFile(GV_FILE_CBMP, 12, 8), 0, 0, 0, 0);
    header->preview = Append(file, fuzz_imagefile::SeedFile(GV_FILE_CBMP, 30, 18), 0, 0, 0, 0);
    header->composite = Append(file, fuzz_imagefile::SeedFile(GV_FILE_CBMP, 44, 26), 0, 0, 0, 0);
    for (int row = 0; row < kSavedCardRowCount; ++row) {
        const int w = row == 0 ? 44 : 20 + row, h = row == 0 ? 26 : 14 + row;
        header->rows[row] = Append(file, fuzz_imagefile::SeedFile(kRowTypes[row], w, h), 4 * row, 3 * row, w, h);
    }
    header->texts[0] = Text("Seed", 20, 20, 1 + kind, 2 + kind);
    header->texts[1] = Text("Two", 40, 120, 3, 8);
    header->texts[2] = Text("plain", 10, 200, 1, 0);
    header->crops[0] = RECT { 1, 1, 15, 11 };
    header->crops[1] = RECT { INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN };
    for (int photo = 0; photo < 2; ++photo) {
        for (int e = 0; e < kEffectCount; ++e) {
            EffectSetting& s = header->effects[photo][e];
            s.enabled = 1;
            if (kind == 0)
                s = EffectSetting { 1, e == 4 ? 50 : e == 9 ? 192 : e == 12 ? 4 : e == 7 ? 8 : 0, e == 4 ? 205 : 255 };
            else if (kind == 1)
                s = EffectSetting { photo == 0 ? 1 : -1, photo == 0 ? INT32_MIN : INT32_MAX,
                                    photo == 0 ? INT32_MAX : INT32_MIN };
            else
                s = EffectSetting { 7, 1000 + e, -1 - e };
        }
    }
    header->swapped = static_cast<BYTE>(kind == 2);
    EncodeSavedCardHeader(*header, file.data());
    return file;
}

std::vector<std::uint8_t> TemplateSeed(int landscape)
{
    std::vector<std::uint8_t> file(kTemplateHeaderBytes, 0);
    auto header = std::make_unique<TemplateHeader>();
    header->orientation = landscape ? 0 : 1;
    const int types[kTemplatePictureCount] = { GV_FILE_CBMP, GV_FILE_JPEG, GV_FILE_RUNL, GV_FILE_CBMPMASK,
                                               GV_FILE_BMP, GV_FILE_RUNL, GV_FILE_CBMPMASK, GV_FILE_BMP,
                                               GV_FILE_BMP, GV_FILE_BMP };
    for (int slot = 0; slot < kTemplatePictureCount; ++slot) {
        const int w = 18 + slot, h = 12 + slot;
        header->pictures[slot] = Append(file, fuzz_imagefile::SeedFile(types[slot], w, h), 8 * slot, 6 * slot, 2 * w, 2 * h);
    }
    for (int j = 0; j < kTemplateTextCount; ++j) {
        header->textsA[j] = Text("A", 20 + 10 * j, 40 * j, j % 4, j);
        header->textsB[j] = Text("B", 30, 30 * j, 1, 8 - j);
    }
    EncodeTemplateHeader(*header, file.data());
    return file;
}

FuzzSeeds Seeds()
{
    FuzzSeeds seeds;
    for (int landscape : { 1, 0 }) {
        for (int kind = 0; kind < 3; ++kind)
            seeds.push_back(SavedCardSeed(kind, landscape));
#ifndef FUZZ_PRINT_WIZARD
        seeds.push_back(TemplateSeed(landscape));
#endif
    }
    return seeds;
}

bool WriteFileBytes(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

void ClearFolder(const std::string& folder)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        fs::remove_all(entry.path(), ec);
}

#ifndef FUZZ_PRINT_WIZARD

void RunDocument(const std::uint8_t* data, std::size_t size)
{
    World& w = TheWorld();
    const bool isTemplate = size >= 16 && std::memcmp(data, "J6-CCardTemplate", 16) == 0;
    const std::string path = w.folder + (isTemplate ? "fuzz.Tem" : "fuzz.DAT");
    if (!WriteFileBytes(path, data, size))
        return;
    CCardDocument doc;
    doc.SetHost(w.host.get(), w.folder.c_str(), 10, 20, 30, 40);
    const int loaded = isTemplate ? doc.LoadTemplate("fuzz.Tem", 1, nullptr) : doc.LoadSavedCard(path.c_str(), nullptr);
    if (loaded == CARD_LOADED) {
        doc.GetCanvas()->Redraw(1);
        doc.PrintCard(w.printer.get(), 10, 10, 86, 54, 5, 5, 1, 1, nullptr);
        TakeMemoryPrintJobs();
        const std::string saves = w.folder + "saves/";
        if (doc.Save(saves.c_str(), "fuzz", 1, 0, nullptr) == 0) {
            // What the program wrote itself must open again.
            const std::string written = doc.GetSavedCardFile().GetPath();
            CCardDocument again;
            again.SetHost(w.host.get(), w.folder.c_str(), 10, 20, 30, 40);
            if (again.LoadSavedCard(written.c_str(), nullptr) != CARD_LOADED)
                __builtin_trap();
        }
        ClearFolder(saves);
    }
    std::remove(path.c_str());
}

#else

void RunPrintWizard(const std::uint8_t* data, std::size_t size)
{
    World& w = TheWorld();
    const std::string saves = w.folder + "saves/";
    const std::string path = saves + "Card20240101000000.DAT";
    if (!WriteFileBytes(path, data, size))
        return;
    CSavedCardCatalog catalogue;
    if (catalogue.Scan(saves.c_str()) == 1) {
        int orientation = 0, year = 0, month = 0, day = 0;
        char title[kCardTitleBytes] = {};
        fuzz_imagefile::CheckBlock(catalogue.LoadInfo(0, &orientation, title, &year, &month, &day));
        if (std::memchr(title, 0, sizeof title) == nullptr)
            __builtin_trap();
        fuzz_imagefile::CheckBlock(catalogue.LoadPreview(0));
        fuzz_imagefile::CheckBlock(catalogue.LoadSlotThumbnail(0));
    }
    CPrintJob job;
    job.SetFileName(path.c_str(), 0);
    job.SetFileName(path.c_str(), 5);
    job.Print(w.printer.get(), 10, 10, 86, 54, 5, 5, 2, 1, nullptr);
    TakeMemoryPrintJobs();
    ClearFolder(saves);
}

#endif

}  // namespace

TESSERA_FUZZ_SEEDS_THEN(Seeds, StartWorld)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
#ifdef FUZZ_PRINT_WIZARD
    RunPrintWizard(data, size);
#else
    RunDocument(data, size);
#endif
    return 0;
}
