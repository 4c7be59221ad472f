/*
 * Cuts and draws the counter digits, paints the selection red and does the index arithmetic of
 * paged lists. The selected entry is `first + cell`, and the paging methods keep it below `count`
 * unless the list is empty.
 */
#include "screens/parts/ScreenParts.h"

#include <algorithm>

#include "platform/gdi/DC.h"

void CutDigits(DigitPictures& digits, const CDibImage& strip, const DigitStrip& layout)
{
    for (int d = 0; d <= 10; ++d) {
        const RECT r = d < 10 ? layout.Digit(d) : layout.separator;
        CutPicture(digits[static_cast<size_t>(d)], strip, r);
    }
}

void DrawPageDigits(CDC* dc, const DigitPictures& digits, int current, int count, const int* x, int y)
{
    DrawTwoDigits(dc, digits, current, x, y);
    digits[10].Draw(dc, x[2], y);
    DrawTwoDigits(dc, digits, count, x + 3, y);
}

void FillHighlight(CDC* dc, const RECT& rect)
{
    dc->FillSolidRect(rect, RGB(255, 0, 0));
}

void PagedSelection::OpenOnFirst(int newCount)
{
    count = std::max(0, newCount);
    first = 0;
    cell = 0;
}

void PagedSelection::OpenOnLast(int newCount)
{
    count = std::max(0, newCount);
    if (IsEmpty()) {
        first = 0;
        cell = 0;
        return;
    }
    first = PageCount() * perPage - perPage;
    // With 10 entries, 4 to a page, `first` is 8 and `cell` is 1, which selects entry 9.
    cell = count % perPage ? count % perPage - 1 : perPage - 1;
}

void PagedSelection::SelectionOntoPage()
{
    // Only a partly filled last page can get here, so the remainder is not zero.
    if (first + cell >= count)
        cell = count % perPage - 1;
}

void PagedSelection::Previous()
{
    if (IsEmpty())
        return;
    first -= perPage;
    if (first < 0)
        first = ((count - 1) / perPage) * perPage;
    SelectionOntoPage();
}

void PagedSelection::Next()
{
    if (IsEmpty())
        return;
    first += perPage;
    if (first >= count)
        first = 0;
    SelectionOntoPage();
}

void PagedSelection::KeepAfterRemoval(int newCount)
{
    count = std::max(0, newCount);
    if (IsEmpty()) {
        first = 0;
        cell = 0;
        return;
    }
    if (first + cell >= count) {
        // If 9 entries shrink to 8 with entry 8 selected, `cell` becomes 3 and `first` (8 - 3) / 4
        // * 4 = 4, which selects entry 7.
        cell = count % perPage ? count % perPage - 1 : perPage - 1;
        first = ((count - cell) / perPage) * perPage;
    }
}
