/*
 * Fills pictures from files, rectangles and library blocks, and sets up, finds and draws what is
 * built from them. No function here keeps state: the caller owns the pictures and spans it passes.
 * A strip has to be loaded before CreateButtons cuts from it.
 */
#include "app/ScreenPieces.h"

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

void CutPicture(CDibImage& picture, const CDibImage& source, const RECT& rect)
{
    picture.Allocate(rect.right - rect.left, rect.bottom - rect.top, 24);
    picture.CopyFromRect(source.GetPackedDib(), rect);
}

void CreateButtons(CWnd* owner, std::span<const ScreenButton> table, std::span<CPictureButton> buttons,
                   const CDibImage& strip)
{
    // The shorter span sets the count: 5 rows with 3 buttons create 3, and neither span is read
    // past its end.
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

void DrawTwoDigits(CDC* dc, std::span<const CDibImage> digits, int value, const int* x, int y)
{
    if (digits.size() < 10)
        return;
    value = std::max(0, value);
    // The inner % 10 drops the hundreds: 123 gives 12, then 2, so 2 and 3 are drawn; 7 draws 0 and
    // 7.
    digits[static_cast<size_t>((value / 10) % 10)].Draw(dc, x[0], y);
    digits[static_cast<size_t>(value % 10)].Draw(dc, x[1], y);
}

bool TakeLibraryPicture(CDibImage& picture, PackedDib* block)
{
    picture.Free();
    if (block == nullptr)
        return false;
    if (block->biBitCount == 24 && block->biWidth > 0 && block->biHeight > 0 && block->biClrUsed == 0) {
        if (picture.Allocate(block->biWidth, block->biHeight, 24))
            picture.CopyFromDib(block);
    } else {
        picture.CopyFromQImage(PackedDibToQImage(block));
    }
    // Both ways of copying have read the block by now, and it is freed even when they gave no
    // 24-bit picture.
    CGvLibBase::Free(block);
    if (!picture.IsPicture24()) {
        picture.Free();
        return false;
    }
    return true;
}
