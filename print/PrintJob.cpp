#include "print/PrintJob.h"

#include <memory>
#include <vector>

#include "app/Messages.h"
#include "document/CardDocument.h"
#include "document/SavedCardFile.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/GvText.h"
#include "platform/codepage/CodePage.h"
#include "platform/window/Wnd.h"
#include "print/PrintSheet.h"

namespace {

constexpr int kLandscapeWidth = 440;
constexpr int kLandscapeHeight = 264;
// A text box beyond these cannot belong to a card: the record is damaged, and
// rendering it would ask for an image of gigabytes.
constexpr int kMaxTextSide = 4096;
constexpr int kMaxTextCorner = 32767;

void SendPercent(CWnd* window, int percent)
{
    if (window)
        window->SendMessage(WM_WAIT_PROGRESS, static_cast<WPARAM>(percent), 0);
}

bool IsUsableBox(const TextRecord& record)
{
    return record.width >= 1 && record.height >= 1 && record.width <= kMaxTextSide && record.height <= kMaxTextSide
        && record.x >= -kMaxTextCorner && record.x <= kMaxTextCorner && record.y >= -kMaxTextCorner
        && record.y <= kMaxTextCorner;
}

// A plain text of a saved card, fitted into its box as the card showed it.
CGvText* MakePlainText(const TextRecord& record)
{
    CGvTextStyle style;
    CopyTextField(style.text, sizeof style.text, record.text, kAnsiCodePage);
    if (record.face[0] != '\0')
        CopyTextField(style.face, sizeof style.face, record.face, kAnsiCodePage);
    style.charset = record.charset;
    style.textColour = record.textColour;
    style.shadowColour = record.secondColour;
    style.bold = record.bold;
    style.italic = record.italic;
    style.shadow = record.shadow;
    style.boxWidth = record.width;
    style.boxHeight = record.height;
    style.fit = 1;
    auto* text = new CGvText;
    text->SetStyle(style);
    text->Render();
    return text;
}

// One card of the sheet, read once however many places show it.
struct SheetCard {
    std::unique_ptr<CGvLayerCanvas> canvas { std::make_unique<CGvLayerCanvas>() };
    BYTE landscape { 1 };
    int width { 0 };
    int height { 0 };
};

}  // namespace

CPrintJob::CPrintJob() = default;
CPrintJob::~CPrintJob() = default;

void CPrintJob::SetFileName(const char* path, int place)
{
    if (place < 0 || place >= kSheetPlaces)
        return;
    m_fileNames[place] = path ? path : "";
}

const char* CPrintJob::GetFileName(int place) const
{
    return place >= 0 && place < kSheetPlaces ? m_fileNames[place].c_str() : "";
}

int CPrintJob::LoadCard(const char* path, CGvLayerCanvas* canvas)
{
    if (!canvas)
        return CARD_ERR_FILE;
    CSavedCardFile file;
    if (!path || !*path || !file.Read(path))
        return CARD_ERR_FILE;
    if (!file.HasMagic())
        return CARD_ERR_MAGIC;

    if (file.GetOrientation() != 0) {
        m_landscape = 0;
        m_width = kLandscapeHeight;
        m_height = kLandscapeWidth;
    } else {
        m_landscape = 1;
        m_width = kLandscapeWidth;
        m_height = kLandscapeHeight;
    }
    if (!canvas->Create(m_width, m_height, 0u))
        return CARD_ERR_PICTURE;

    PackedDib* block = file.LoadPicture(file.GetCompositeRecord());
    if (!block)
        return CARD_ERR_PICTURE;
    auto* composite = new CGvDib24;
    if (!composite->Attach(block, 1)) {  // a refused block is freed by Attach
        delete composite;
        return CARD_ERR_PICTURE;
    }
    canvas->SetLayer(0, GV_LAYER_DIB24, 0, 0, m_width, m_height, composite);

    // The effect texts are part of the composite; the plain texts are not.
    for (int row = 14; row <= 18; ++row) {
        const TextRecord& record = file.GetTextRecord(row);
        if (!record.IsPresent() || !IsUsableBox(record))
            continue;
        canvas->SetLayer(row, GV_LAYER_TEXT, record.x, record.y, record.width, record.height, MakePlainText(record));
        canvas->SetLayerDirty(row, 1);
    }
    canvas->Redraw(1);
    return 0;
}

int CPrintJob::Print(CGvPrinter* printer, double left, double top, double width, double height, double gapLeft,
                     double gapTop, int printScale, BYTE cropMarks, CWnd* progress)
{
    // Every card first, in place order; a path given twice is read once.
    std::vector<SheetCard> cards;
    int cardOfPlace[kSheetPlaces];
    for (int place = 0; place < kSheetPlaces; ++place) {
        cardOfPlace[place] = -1;
        if (m_fileNames[place].empty())
            continue;
        for (int earlier = 0; earlier < place; ++earlier)
            if (cardOfPlace[earlier] >= 0 && m_fileNames[earlier] == m_fileNames[place])
                cardOfPlace[place] = cardOfPlace[earlier];
        if (cardOfPlace[place] >= 0)
            continue;
        SheetCard card;
        const int result = LoadCard(m_fileNames[place].c_str(), card.canvas.get());
        if (result != 0)
            return result;
        card.landscape = m_landscape;
        card.width = m_width;
        card.height = m_height;
        cardOfPlace[place] = static_cast<int>(cards.size());
        cards.push_back(std::move(card));
    }

    // One card at a time is held at the print scale; it goes back to its own
    // size when a place shows another card, so the sheet needs the memory of one
    // enlarged canvas, not eight. A card printed for the last time (no later
    // place of the last page shows it) is let go at once instead.
    // Printing a card composes it whole, so the resizes here leave that to it.
    const int scale = SheetPrintScale(printScale);
    int lastPlace[kSheetPlaces];
    for (int place = 0; place < kSheetPlaces; ++place)
        if (cardOfPlace[place] >= 0)
            lastPlace[cardOfPlace[place]] = place;
    bool lastPage = false;
    int enlarged = -1;
    auto enlarge = [&](int index) {
        if (scale == 1 || enlarged == index)
            return;
        if (enlarged >= 0)
            cards[enlarged].canvas->Resize(cards[enlarged].width, cards[enlarged].height, 0);
        enlarged = -1;
        SheetCard& card = cards[index];
        if (card.canvas->Resize(scale * card.width, scale * card.height, 0))
            enlarged = index;
        else
            card.canvas->Resize(card.width, card.height, 0);  // what memory cannot hold prints at the card's size
    };

    const PrintSheetLayout layout { left, top, width, height, gapLeft, gapTop };
    const bool printed = PrintSheetDocument(
        printer, layout, cropMarks,
        [&](int column, int row, int place, double x, double y) {
            const int index = cardOfPlace[place];
            if (index < 0)
                return true;
            SheetCard& card = cards[index];
            enlarge(index);
            SendPercent(progress, 6 + 48 * column + 12 * row);
            // The job's canvases are never shown: a card that is its composite alone goes to the page uncomposed.
            const bool ok
                = card.canvas->PrintWithoutComposing(printer, x, y, width, height, card.landscape ? 0 : 270) != FALSE;
            if (lastPage && place == lastPlace[index]) {
                card.canvas.reset();
                if (enlarged == index)
                    enlarged = -1;
            }
            return ok;
        },
        [&](int place) { SendPercent(progress, 12 * (1 + place)); },
        [&](int page, int pages) {
            lastPage = page + 1 == pages;
            // Every card covers its place with an opaque picture.
            for (int place = 0; place < kSheetPlaces; ++place)
                if (cardOfPlace[place] >= 0)
                    printer->ReservePicture(layout.PlaceX(place / kSheetRows), layout.PlaceY(place % kSheetRows), width,
                                            height);
        });
    return printed ? 0 : PRINT_JOB_NOT_PRINTED;
}
