/*
 * Keeps one page factory per step and turns a step number into a page for the editor. Registering
 * ignores a step outside the table, while making a page clamps it to the nearest one, so asking
 * for step 7 gives the last step's page.
 */
#include "screens/editor/StepPage.h"

#include <algorithm>
#include <array>

#include "app/CardPaths.h"
#include "app/Messages.h"
#include "screens/editor/StepPageLayout.h"

namespace {

using namespace card_editor_layout;

std::array<StepPageFactory, kStepCount>& Factories()
{
    static std::array<StepPageFactory, kStepCount> factories;
    return factories;
}

int ValidStep(int step)
{
    return std::clamp(step, 0, kStepCount - 1);
}

}  // namespace

void SetStepPageFactory(int step, StepPageFactory factory)
{
    if (step >= 0 && step < kStepCount)
        Factories()[static_cast<size_t>(step)] = std::move(factory);
}

std::unique_ptr<CStepPage> MakeStepPage(int step)
{
    step = ValidStep(step);
    // An empty factory and one that returns null both fall through, so the caller never receives
    // null.
    if (const StepPageFactory& factory = Factories()[static_cast<size_t>(step)]) {
        if (std::unique_ptr<CStepPage> page = factory())
            return page;
    }
    return std::make_unique<CEmptyStepPage>(step);
}

CEmptyStepPage::CEmptyStepPage(int step)
    : m_step(ValidStep(step))
{
}

bool CEmptyStepPage::Create(CWnd* editor, CCardDocument*)
{
    const std::string path = DataPaths().GetScreenPicturePath(step_page_layout::kPagePicture[m_step]);
    const bool created = CreateFromFileRect(editor, path, kPageAt, kPageSource);
    // The title is posted even when the picture could not be loaded; only the result tells of
    // that.
    PostToOwner(WM_CHILD_NOTIFY, NOTIFY_STEP_TITLE,
                reinterpret_cast<LPARAM>(step_page_layout::kTitlePicture[m_step]));
    return created;
}
