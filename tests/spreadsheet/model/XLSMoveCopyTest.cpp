// Area-bound items: a list applies copying, moving and deleting to all its items, and items
// touching a range are copied into another list, clipped and shifted.
#include "spreadsheet/model/XLSCellAreas5.h"
#include "spreadsheet/model/XLSMoveCopy5.h"

#include <gtest/gtest.h>

using namespace xls;

namespace {

// An item as the workbook's conditional formats make them: edits go to its area list.
struct TAreaItem : TXLSMoveCopyItem {
    TCellAreas Areas;
    std::vector<std::string> Calls;

    bool Intersect(int32_t c1, int32_t r1, int32_t c2, int32_t r2) override {
        return Areas.AreaInAreas(c1, r1, c2, r2);
    }
    void Copy(int32_t c1, int32_t r1, int32_t c2, int32_t r2, int32_t dc, int32_t dr) override {
        Calls.push_back("Copy " + std::to_string(dc) + "," + std::to_string(dr));
        Areas.Copy(c1, r1, c2, r2, dc, dr);
    }
    void Delete(int32_t c1, int32_t r1, int32_t c2, int32_t r2) override {
        Areas.Delete(c1, r1, c2, r2);
    }
    void Include(int32_t c1, int32_t r1, int32_t c2, int32_t r2) override {
        Areas.Include(c1, r1, c2, r2);
    }
    void Move(int32_t dc, int32_t dr) override { Areas.Move(dc, dr); }
    void Move(int32_t c1, int32_t r1, int32_t c2, int32_t r2, int32_t dc, int32_t dr) override {
        Areas.Move(c1, r1, c2, r2, dc, dr);
    }
    void Assign(const TXLSMoveCopyItem& s) override {
        Areas.Assign(static_cast<const TAreaItem&>(s).Areas);
    }
};

struct TAreaList : TXLSMoveCopyList {
    TXLSMoveCopyItem* Add() override { return Append(std::make_unique<TAreaItem>()); }
    TAreaItem& At(int i) { return static_cast<TAreaItem&>(Items(i)); }
    TAreaItem& Add(const char* text) {
        auto& item = static_cast<TAreaItem&>(*Add());
        item.Areas.SetDelimitedText(text);
        return item;
    }
};

} // namespace

TEST(MoveCopyList, EditsReachEveryItem) {
    TAreaList list;
    list.MoveLocal(0, 0, 5, 5, 1, 1); // empty: nothing
    list.DeleteLocal(0, 0, 5, 5);
    list.Add("A1:B2");
    list.Add("D4");
    list.CopyLocal(0, 0, 1, 1, 0, 0);
    EXPECT_EQ(list.At(0).Calls, (std::vector<std::string>{"Copy 0,0"}));
    EXPECT_EQ(list.At(1).Calls, (std::vector<std::string>{"Copy 0,0"}));
    list.CopyLocal(0, 0, 1, 1, 5, 0);
    EXPECT_EQ(list.At(0).Areas.DelimitedText(), "A1:B2 F1:G2");
    list.MoveLocal(3, 3, 3, 3, 0, 2);
    EXPECT_EQ(list.At(1).Areas.DelimitedText(), "D6");
    list.DeleteLocal(3, 5, 3, 5);
    EXPECT_EQ(list.At(1).Areas.Count(), 0); // an item left without areas stays in the list
    EXPECT_EQ(list.Count(), 2);
}

TEST(MoveCopyList, CopyItemsToAnotherSheet) {
    TAreaList src, dest, other;
    src.Add("A1:C3");
    src.Add("E5");
    src.Add("B2:B10");
    TXLSMoveCopyRefs touching;
    src.CopyList(touching, 1, 1, 2, 2);
    ASSERT_EQ(touching.size(), 2u);
    EXPECT_EQ(touching[0], &src.Items(0));
    dest.InsertList(touching, 1, 1, 2, 2, 10, 20);
    ASSERT_EQ(dest.Count(), 2);
    EXPECT_EQ(dest.At(0).Areas.DelimitedText(), "K21:L22");
    EXPECT_EQ(dest.At(1).Areas.DelimitedText(), "K21:K22");
    other.Add("B2");
    TXLSMoveCopyRefs foreign{&other.Items(0)};
    src.DeleteList(foreign, 1, 1, 2, 2); // not this list's item: untouched
    EXPECT_EQ(other.At(0).Areas.DelimitedText(), "B2");
    src.DeleteList(touching, 1, 1, 2, 2); // a move: the range leaves the source items
    EXPECT_FALSE(src.Items(0).Intersect(1, 1, 2, 2));
    EXPECT_EQ(src.At(2).Areas.DelimitedText(), "B4:B10");
    EXPECT_EQ(src.At(1).Areas.DelimitedText(), "E5");
}
