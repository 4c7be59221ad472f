/*
 * Keeps one slot per sub-page, with at most one filled, and drives it from two kinds of message: a
 * latched tab, and a card row sent by the editor. Both end in OnButtonLatched, which empties the
 * slots, records the new page number and has ShowPage build the page through the factory table. A
 * row command first makes the switch with a synchronous send, then posts the row to the new page.
 * Factories have to be registered before a page is built, since the table is read at that moment.
 */
#include "screens/step2/Step2Container.h"

#include "app/CardPaths.h"
#include "app/Messages.h"
#include "screens/parts/ScreenParts.h"
#include "screens/step2/Step2PhotoPage.h"

namespace {

using namespace step2_layout;

std::array<Step2SubPageFactory, kPageCount>& Factories()
{
    // A local static is built on first use, so registration works however early it is called.
    static std::array<Step2SubPageFactory, kPageCount> factories;
    return factories;
}

bool ValidPage(int page)
{
    return page >= 0 && page < kPageCount;
}

}  // namespace

void SetStep2SubPageFactory(int page, Step2SubPageFactory factory)
{
    if (ValidPage(page))
        Factories()[static_cast<size_t>(page)] = std::move(factory);
}

std::unique_ptr<CStep2SubPage> MakeStep2SubPage(int page)
{
    if (!ValidPage(page))
        return nullptr;
    if (const Step2SubPageFactory& factory = Factories()[static_cast<size_t>(page)]) {
        // A factory that yields null falls through to the built-in choice below, as an
        // unregistered page does.
        if (std::unique_ptr<CStep2SubPage> made = factory())
            return made;
    }
    if (page == kPhotoPage)
        return std::make_unique<CPhotoEditPage>();
    return std::make_unique<CEmptyStep2SubPage>(page);
}

// An invalid number becomes the text page, so m_page can index the picture and title tables: 7
// turns into 1.
CEmptyStep2SubPage::CEmptyStep2SubPage(int page)
    : m_page(ValidPage(page) ? page : kTextPage)
{
}

bool CEmptyStep2SubPage::Create(CWnd* container, CCardDocument*)
{
    const std::string path = DataPaths().GetScreenPicturePath(kSubPagePicture[m_page]);
    const bool created = CreateFromFileRect(container, path, kSubPageAt, m_page == kPhotoPage ? kPhotoFace : kSubPageFace);
    // The posted pointer is read later, which works because the titles are literals that live as
    // long as the program.
    PostToOwner(WM_CHILD_NOTIFY, NOTIFY_STEP_TITLE, reinterpret_cast<LPARAM>(kSubPageTitle[m_page]));
    return created;
}

CEditStepPage::~CEditStepPage()
{
    DestroyPages();
}

bool CEditStepPage::Create(CWnd* editor, CCardDocument* document)
{
    m_document = document;
    return CreateFromFileRect(editor, DataPaths().GetScreenPicturePath(kPicture), kContainerAt, kContainerFace);
}

CStep2SubPage* CEditStepPage::GetSubPage() const
{
    return m_pages[static_cast<size_t>(m_current)].get();
}

void CEditStepPage::CreateControls()
{
    CDibImage picture;
    LoadScreenPicture(picture, kPicture);
    CreateButtons(this, kTabs, m_tabs, picture);
    m_current = kPhotoPage;
    m_tabs[kPhotoPage].Check();
    ShowPage(kPhotoPage);
}

// The slot stays null until Create has returned, so GetSubPage gives null while the new page is
// being built.
void CEditStepPage::ShowPage(int page)
{
    std::unique_ptr<CStep2SubPage> made = MakeStep2SubPage(page);
    if (made)
        made->Create(this, m_document);
    m_pages[static_cast<size_t>(page)] = std::move(made);
}

void CEditStepPage::DestroyPages()
{
    for (auto& page : m_pages)
        page.reset();
}

void CEditStepPage::UncheckOtherTabs()
{
    for (int page = 0; page < kPageCount; ++page) {
        if (page != m_current)
            m_tabs[static_cast<size_t>(page)].Uncheck();
    }
}

void CEditStepPage::OnButtonLatched(int id)
{
    const int page = id - kFirstTabId;
    if (ValidPage(page) && !m_pages[static_cast<size_t>(page)]) {
        // The old page goes first: the drawing page's destructor ends drawing mode, and run later
        // it would undo what the new page had set up.
        DestroyPages();
        m_current = page;
        ShowPage(page);
    }
    UncheckOtherTabs();
}

void CEditStepPage::OnChildNotify(WPARAM code, LPARAM lParam)
{
    if (code == NOTIFY_STEP_TITLE)
        PostToOwner(WM_CHILD_NOTIFY, NOTIFY_STEP_TITLE, lParam);
}

void CEditStepPage::OnPageCommand(WPARAM row)
{
    const int r = static_cast<int>(row);
    int page = -1;
    if (IsPhotoRow(r))
        page = kPhotoPage;
    else if (IsClipRow(r))
        page = kClipArtPage;
    else if (IsTextRow(r))
        page = kTextPage;
    // Row 10, for example, belongs to none of the three groups and changes nothing.
    if (page < 0)
        return;
    // Row 8 gives page 2 and tab id 1284. The send returns only after the page exists, so the
    // lookup below finds it.
    SendMessage(WM_BUTTON_LATCHED, static_cast<WPARAM>(kFirstTabId + page), 0);
    if (CStep2SubPage* shown = m_pages[static_cast<size_t>(page)].get())
        shown->PostMessage(WM_PAGE_COMMAND, row, 0);
    // The latch handler only unchecks the other tabs; with no real click behind it, the chosen one
    // has to be checked here.
    m_tabs[static_cast<size_t>(page)].Check();
}

LRESULT CEditStepPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_BUTTON_PRESSED:
    case WM_BUTTON_CLICKED:
        return 0;
    case WM_BUTTON_LATCHED:
        OnButtonLatched(static_cast<int>(wParam));
        return 0;
    case WM_CHILD_NOTIFY:
        OnChildNotify(wParam, lParam);
        return 0;
    case WM_PAGE_COMMAND:
        OnPageCommand(wParam);
        return 0;
    default:
        return CStepPage::WindowProc(message, wParam, lParam);
    }
}

void RegisterStep2Pages()
{
    SetStepPageFactory(1, [] { return std::make_unique<CEditStepPage>(); });
}
