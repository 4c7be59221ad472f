/*
 * Checks the paging arithmetic of PagedSelection on plain values, with no screen or files
 * involved. `first` is the zero-based index of the page's first item and `cell` the offset within
 * the page, so the selected index is first + cell; page numbers count from 1.
 */
#include <gtest/gtest.h>

#include "screens/parts/ScreenParts.h"

namespace {

PagedSelection List(int perPage, int count, int first = 0, int cell = 0)
{
    PagedSelection list;
    list.perPage = perPage;
    list.count = count;
    list.first = first;
    list.cell = cell;
    return list;
}

TEST(PagedSelection, SeventeenTemplatesWrapBothWaysAndTheSelectionMovesToTheLastFilledCell)
{
    // 17 items at 8 a page give pages starting at 0, 8 and 16. Keeping cell 5 on the last page
    // would select 21, past the final index 16, so the cell falls back to 0.
    PagedSelection list = List(8, 17, 0, 5);
    EXPECT_EQ(list.PageCount(), 3);
    list.Previous();  // page 1 -> page 3, which holds template 16 only
    EXPECT_EQ(list.first, 16);
    EXPECT_EQ(list.CurrentPage(), 3);
    EXPECT_EQ(list.cell, 0);
    EXPECT_EQ(list.Selected(), 16);
    list.Next();  // page 3 -> page 1, the cell stays
    EXPECT_EQ(list.first, 0);
    EXPECT_EQ(list.cell, 0);
    list.cell = 7;
    list.Next();
    EXPECT_EQ(list.first, 8);
    EXPECT_EQ(list.cell, 7);
}

struct Opening {
    int count;
    int page;
    int pages;
    int cell;
};

TEST(PagedSelection, SavedCardsOpenOnTheLastCard)
{
    // The last index is count - 1: for 6 cards at 4 a page that is 5, so page 2 and cell 1.
    for (const Opening& o : { Opening { 9, 3, 3, 0 }, Opening { 8, 2, 2, 3 }, Opening { 1, 1, 1, 0 },
                              Opening { 6, 2, 2, 1 } }) {
        PagedSelection list = List(4, 0);
        list.OpenOnLast(o.count);
        EXPECT_EQ(list.CurrentPage(), o.page) << o.count;
        EXPECT_EQ(list.PageCount(), o.pages) << o.count;
        EXPECT_EQ(list.cell, o.cell) << o.count;
        EXPECT_EQ(list.Selected(), o.count - 1) << o.count;
    }
}

TEST(PagedSelection, NineCardsNextWrapsToPageOneAndPreviousGoesToPageThree)
{
    PagedSelection list = List(4, 0);
    list.OpenOnLast(9);
    list.Next();
    EXPECT_EQ(list.CurrentPage(), 1);
    EXPECT_EQ(list.Selected(), 0);
    list.Previous();
    EXPECT_EQ(list.CurrentPage(), 3);
    EXPECT_EQ(list.Selected(), 8);
}

TEST(PagedSelection, RemovingTheOnlyCardOfTheLastPageSelectsTheLastCardBefore)
{
    PagedSelection list = List(4, 0);
    list.OpenOnLast(9);
    // The argument is the count after the removal. With 8 left, index 8 is gone and the selection
    // drops to 7: page 2, cell 3.
    list.KeepAfterRemoval(8);
    EXPECT_EQ(list.CurrentPage(), 2);
    EXPECT_EQ(list.cell, 3);
    EXPECT_EQ(list.Selected(), 7);
    // A card in the middle: the selection stays where it is.
    list.first = 0;
    list.cell = 1;
    list.KeepAfterRemoval(7);
    EXPECT_EQ(list.Selected(), 1);
}

TEST(PagedSelection, AnEmptyListKeepsItsIndicesAtZero)
{
    PagedSelection list = List(4, 1);
    list.KeepAfterRemoval(0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.first, 0);
    EXPECT_EQ(list.cell, 0);
    list.Next();
    list.Previous();
    EXPECT_EQ(list.first, 0);
    EXPECT_EQ(list.cell, 0);
    list.OpenOnLast(0);
    EXPECT_EQ(list.first, 0);
    // Selected() still gives a number on an empty list, so HoldsIndex has to be asked before that
    // number is used.
    EXPECT_FALSE(list.HoldsIndex(list.Selected()));
    EXPECT_EQ(list.PageCount(), 0);
}

}  // namespace
