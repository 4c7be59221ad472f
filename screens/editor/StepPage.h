// The step pages of the card editor and the point where they plug in. The
// editor shows one page at a time beside its step tabs: it creates the page
// of the chosen step through the factory registered for that step and calls
// Create with itself as owner and its card document; choosing another tab
// deletes the page. A step with no registered factory gets CEmptyStepPage,
// which shows the step's page picture and title and nothing else.
//
// A page posts WM_CHILD_NOTIFY to the editor: NOTIFY_STEP_TITLE with lParam a
// pointer to the title picture's name (a string that outlives the message:
// a literal), NOTIFY_SAVE_REQUEST from the save button. The editor posts
// WM_PAGE_COMMAND PAGE_CMD_PHOTO_STATE to step 1 and WM_PAGE_COMMAND with a
// card row to step 2.
#pragma once

#include <functional>
#include <memory>

#include "app/PictureWnd.h"

class CCardDocument;

class CStepPage : public CPictureWnd {
public:
    // Builds the page in `editor` (its owner and parent) from the document's
    // current state; the document outlives the page.
    virtual bool Create(CWnd* editor, CCardDocument* document) = 0;
    // The save-and-print page keeps its memo as the card title; the others
    // have nothing to keep.
    virtual void StoreMemo() { }
};

using StepPageFactory = std::function<std::unique_ptr<CStepPage>()>;

// Step 0..3 (tabs 1280..1283). An empty factory puts the empty page back.
void SetStepPageFactory(int step, StepPageFactory factory);
// A new page of the step: the registered one, else the empty page.
std::unique_ptr<CStepPage> MakeStepPage(int step);

// The stand-in page of a step: its picture's face at (50, 20) and its title.
class CEmptyStepPage : public CStepPage {
public:
    explicit CEmptyStepPage(int step);
    bool Create(CWnd* editor, CCardDocument* document) override;
    int GetStep() const { return m_step; }

private:
    int m_step;
};
