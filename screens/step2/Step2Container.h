// Step 2 of the card editor: one container with four tabs (photo, text, clip
// art, drawing) and exactly one sub-page under them. Choosing a tab deletes the
// page shown and builds the chosen one anew from the card document; the
// editor's WM_PAGE_COMMAND with a card row switches to the page that edits the
// row and passes the row on; the pages' step titles go on to the editor.
//
// Sub-pages plug in by a factory per page:
//   SetStep2SubPageFactory(step2_layout::kTextPage, [] { return std::make_unique<CTextEditPage>(); });
// A sub-page derives from CStep2SubPage. Its Create(container, document)
// builds its window at step2_layout::kSubPageAt in the container and posts
// WM_CHILD_NOTIFY NOTIFY_STEP_TITLE (lParam: its title picture's name, a
// literal) to the container, which posts it on to the editor. It receives
// WM_PAGE_COMMAND (card row, 0) posted by the container after a double click on
// one of its rows on the card. It is deleted through its virtual destructor
// when another tab is chosen or the step is left, so whatever it switched on
// in the document (the drawing page's drawing mode) it switches off there.
// A page without a registered factory shows its face and title alone.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "app/PictureButton.h"
#include "app/PictureWnd.h"
#include "screens/editor/StepPage.h"
#include "screens/step2/Step2Layout.h"

class CCardDocument;

class CStep2SubPage : public CPictureWnd {
public:
    // Builds the page in `container` (its owner and parent); the document
    // outlives the page.
    virtual bool Create(CWnd* container, CCardDocument* document) = 0;
};

using Step2SubPageFactory = std::function<std::unique_ptr<CStep2SubPage>()>;

// Page 0..3 (step2_layout::kPhotoPage ...). An empty factory puts the
// stand-in page back (for the photo page: the photo page itself).
void SetStep2SubPageFactory(int page, Step2SubPageFactory factory);
// A new page: the registered one, else the built-in photo page or the stand-in.
std::unique_ptr<CStep2SubPage> MakeStep2SubPage(int page);

// A page whose own code is not registered: its face and its title.
class CEmptyStep2SubPage : public CStep2SubPage {
public:
    explicit CEmptyStep2SubPage(int page);
    bool Create(CWnd* container, CCardDocument* document) override;
    int GetPage() const { return m_page; }

private:
    int m_page;
};

class CEditStepPage : public CStepPage {
public:
    CEditStepPage() = default;
    ~CEditStepPage() override;

    // The window from "step2_1" at (50, 20) in the editor, showing the photo page.
    bool Create(CWnd* editor, CCardDocument* document) override;

    int GetCurrentPage() const { return m_current; }
    // The sub-page shown (null only while none could be made).
    CStep2SubPage* GetSubPage() const;
    CPictureButton& GetTab(int page) { return m_tabs[static_cast<size_t>(page)]; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;

private:
    void OnButtonLatched(int id);
    void OnChildNotify(WPARAM code, LPARAM lParam);
    void OnPageCommand(WPARAM row);
    void ShowPage(int page);
    void DestroyPages();
    void UncheckOtherTabs();

    CCardDocument* m_document { nullptr };
    int m_current { step2_layout::kPhotoPage };
    std::array<CPictureButton, step2_layout::kPageCount> m_tabs;
    std::array<std::unique_ptr<CStep2SubPage>, step2_layout::kPageCount> m_pages;  // at most one at a time
};

// Makes the container the card editor's step 2 page.
void RegisterStep2Pages();
