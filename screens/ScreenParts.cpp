/*
 * Cuts a stage screen's buttons and digits out of strip pictures, draws page counters, takes over
 * library pictures and keeps the arithmetic of paged thumbnail lists. Digit pictures have to be
 * cut before a counter is drawn from them. PagedSelection holds numbers only: the Open functions
 * set its count, the page turns move first and cell, and first stays a multiple of perPage.
 */
#include "screens/ScreenParts.h"

#include <QImage>
#include <algorithm>

#include "app/CardPaths.h"
#include "imaging/GvLibBase.h"
#include "platform/gdi/DC.h"

std::string ScreenPicturePath(const char* name)
{
    return DataPaths().GetScreenPicturePath(name);
}

bool LoadScreenPicture(CDibImage& picture, const char* name)
{
    picture.Load(ScreenPicturePath(name));
    return picture.IsPicture24();
}

void CreateButtons(CWnd* owner, std::span<const ScreenButton> table, std::span<CPictureButton> buttons,
                   const CDibImage& strip)
{
    // The shorter of the two spans decides, so surplus table rows or buttons are left untouched.
    const size_t n = std::min(table.size(), buttons.size());
    for (size_t i = 0; i < n; ++i) {
        const ScreenButton& b = table[i];
        buttons[i].CreateFromStrip(owner, b.id, b.flags, b.at, strip.GetPackedDib(), b.strip, 0);
    }
}

CPictureButton* FindButton(std::span<CPictureButton> buttons, int id)
{
    for (CPictureButton& b : buttons) {
        if (b.GetId() == id)
            return &b;
    }
    return nullptr;
}

void CutDigits(DigitPictures& digits, const CDibImage& strip, const DigitStrip& layout)
{
    // Runs to 10 inclusive: the last round cuts the separator into the slot DrawPageDigits reads.
    for (int d = 0; d <= 10; ++d) {
        const RECT r = d < 10 ? layout.Digit(d) : layout.separator;
        CDibImage& picture = digits[static_cast<size_t>(d)];
        picture.Allocate(r.right - r.left, r.bottom - r.top, 24);
        picture.CopyFromRect(strip.GetPackedDib(), r);
    }
}

void DrawTwoDigits(CDC* dc, const DigitPictures& digits, int value, const int* x, int y)
{
    // Only two places: a larger number shows its last two digits, never
    // a picture outside the table.
    value = std::max(0, value);
    digits[static_cast<size_t>((value / 10) % 10)].Draw(dc, x[0], y);
    digits[static_cast<size_t>(value % 10)].Draw(dc, x[1], y);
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

bool TakeLibraryPicture(CDibImage& picture, BITMAPINFOHEADER* block)
{
    picture.Free();
    if (block == nullptr)
        return false;
    // Only a plain bottom-up 24-bit block is copied directly; a palette, another depth or a
    // negative height goes through QImage.
    if (block->biBitCount == 24 && block->biWidth > 0 && block->biHeight > 0 && block->biClrUsed == 0) {
        if (picture.Allocate(block->biWidth, block->biHeight, 24))
            picture.CopyFromDib(block);
    } else {
        picture.CopyFromQImage(PackedDibToQImage(block));
    }
    // Freed on both paths, even when the copy failed, so the caller must not use the block
    // afterwards.
    CGvLibBase::Free(block);
    if (!picture.IsPicture24()) {
        picture.Free();
        return false;
    }
    return true;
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
    // A remainder of 0 means a full last page. With perPage 4, count 10 gives first 8, cell 1;
    // count 8 gives first 4, cell 3.
    cell = count % perPage ? count % perPage - 1 : perPage - 1;
}

void PagedSelection::SelectionOntoPage()
{
    // True only on a partly filled last page, so the remainder is not 0 here and cell cannot
    // become -1.
    if (first + cell >= count)
        cell = count % perPage - 1;
}

void PagedSelection::Previous()
{
    if (IsEmpty())
        return;
    first -= perPage;
    // Uses count - 1 so that a full last page is found: 8 entries by 4 give 4, not 8.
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
        cell = count % perPage ? count % perPage - 1 : perPage - 1;
        // Subtracting cell first lands on the page's start: 8 entries by 4 give cell 3, then (8 -
        // 3) / 4 * 4 = 4.
        first = ((count - cell) / perPage) * perPage;
    }
}
