/*
 * Checks creation through a class factory: the fixed numbers and names of the kinds, the typed
 * helper and the base factory's pivot tables. A stub factory answers one kind with the right
 * class, one with a foreign class and the others with null, so the kind asked for decides the
 * outcome. The typed helper passes the owner on, and turns a null or a foreign class into an
 * EXLSError that names the kind.
 */
#include "spreadsheet/model/XLSClassFactory5.h"

#include "spreadsheet/model/XLSErrorManager.h"

#include <gtest/gtest.h>

using namespace xls;

namespace {

class TOtherData : public TXc12Data {};

// Makes a drawing for xcftDrawing, a foreign class for xcftAutofilter, nothing else.
class TDrawingOnlyFactory : public TXLSClassFactory {
public:
    std::unique_ptr<TXc12Data> CreateAClass(TXLSClassFactoryType AClassType,
                                            TXc12Data* AOwner) override {
        // Recorded before the kind is looked at, so the owner is known even when null is returned.
        LastOwner = AOwner;
        if (AClassType == xcftDrawing) return std::make_unique<TXc12SheetDrawing>();
        if (AClassType == xcftAutofilter) return std::make_unique<TOtherData>();
        return nullptr;
    }
    TXc12Data* LastOwner = nullptr;
};

} // namespace

TEST(ClassFactory, KindsKeepTheirValues) {
    EXPECT_EQ(0, xcftNames);
    EXPECT_EQ(8, xcftConditionalFormat);
    EXPECT_EQ(9, xcftConditionalFormats);
    EXPECT_EQ(13, xcftVirtualCells);
    EXPECT_EQ("xcftAutofilterColumn", ClassFactoryTypeName(xcftAutofilterColumn));
}

TEST(ClassFactory, TypedCreationChecksTheClass) {
    TDrawingOnlyFactory f;
    TOtherData owner;
    auto d = CreateAClassAs<TXc12SheetDrawing>(f, xcftDrawing, &owner);
    ASSERT_TRUE(d);
    EXPECT_EQ(&owner, f.LastOwner);
    d->ClearWsDr();
    try {
        CreateAClassAs<TXc12SheetDrawing>(f, xcftMergedCells);
        FAIL();
    } catch (const EXLSError& e) {
        EXPECT_STREQ("Class factory made no xcftMergedCells", e.what());
    }
    try {
        CreateAClassAs<TXc12SheetDrawing>(f, xcftAutofilter);
        FAIL();
    } catch (const EXLSError& e) {
        EXPECT_STREQ("Class factory made the wrong class for xcftAutofilter", e.what());
    }
}

TEST(ClassFactory, PivotTablesDefaultToAnEmptyCollection) {
    TDrawingOnlyFactory f;
    auto p = f.CreatePivotTables();
    ASSERT_TRUE(p);
    // Only the address of this int matters: it stands for a cache that no pivot table uses.
    int cache = 0;
    EXPECT_EQ(nullptr, p->FindByCache(&cache));
    p->Clear();
}
