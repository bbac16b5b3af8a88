// The tests' own class factory of the model's classes. What the workbook interface adds to
// them is the least the model relies on: hyperlink corners on Ref, and the area operations of
// conditional formats and validations forwarded to their own area lists.
#pragma once

#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/XLSClassFactory5.h"
#include "spreadsheet/model/Xc12ConditionalFormatting5.h"
#include "spreadsheet/model/Xc12DataAutofilter5.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"

#include <memory>

namespace xls::test {

// Lets model tests create worksheet parts by kind without the workbook interface.
// TTestClassFactory turns a kind into an object and counts the requests; the collections receive
// the factory itself, and TTestConditionalFormats goes back to it for its members, so the factory
// must outlive them. Conditional formats and validations pass area edits to their own lists
// through one shared macro. Hyperlinks keep their owner and merely count calls of Parse, so that a
// test can tell whether and how often it ran.
class TTestHyperlink : public TXc12RefCorners<TXc12Hyperlink> {
public:
    explicit TTestHyperlink(TXc12Data* AOwner) : Owner(AOwner) {}
    void Parse() override { ++ParseCount; }
    TXc12Data* Owner;
    int ParseCount = 0;
};

// The six area operations of an item forwarded to its own area list AREAS; Include as given.
#define ZV_FORWARD_AREA_OPS(AREAS, INCLUDE)                                                        \
    bool Intersect(int32_t c1, int32_t r1, int32_t c2, int32_t r2) override {                      \
        return AREAS.AreaInAreas(c1, r1, c2, r2);                                                  \
    }                                                                                              \
    void Copy(int32_t c1, int32_t r1, int32_t c2, int32_t r2, int32_t dc, int32_t dr) override {   \
        AREAS.Copy(c1, r1, c2, r2, dc, dr);                                                        \
    }                                                                                              \
    void Delete(int32_t c1, int32_t r1, int32_t c2, int32_t r2) override {                         \
        AREAS.Delete(c1, r1, c2, r2);                                                              \
    }                                                                                              \
    void Include(int32_t c1, int32_t r1, int32_t c2, int32_t r2) override {                        \
        INCLUDE;                                                                                   \
    }                                                                                              \
    void Move(int32_t dc, int32_t dr) override {                                                   \
        AREAS.Move(dc, dr);                                                                        \
    }                                                                                              \
    void Move(int32_t c1, int32_t r1, int32_t c2, int32_t r2, int32_t dc, int32_t dr) override {   \
        AREAS.Move(c1, r1, c2, r2, dc, dr);                                                        \
    }

// A conditional format whose area edits all act on SQRef, Include among them.
class TTestConditionalFormat : public TXc12ConditionalFormatting {
public:
    // The commas inside the call's parentheses do not split the macro argument. c1 to r2 are the
    // parameters of the Include that the macro writes, so the names must match.
    ZV_FORWARD_AREA_OPS(SQRef, SQRef.Include(c1, r1, c2, r2))
    void Assign(const TXLSMoveCopyItem& A) override {
        // The cast is unchecked: A must really be a conditional format. The class name in front is
        // needed too, since a bare Assign would find this override, which hides the base's, and
        // recurse without end.
        TXc12ConditionalFormatting::Assign(static_cast<const TXc12ConditionalFormatting&>(A));
    }
};

// Differs from the conditional format in Include, which leaves the validation's areas as they are.
class TTestDataValidation : public TXc12DataValidation {
public:
    // The casts to void do nothing except mark the parameters as used. The outer parentheses hold
    // the commas together as one macro argument.
    ZV_FORWARD_AREA_OPS(Sqref, ((void)c1, (void)r1, (void)c2, (void)r2))
    void Assign(const TXLSMoveCopyItem& A) override {
        // As with conditional formats, the item passed must be of this kind, and the qualified
        // name prevents endless recursion.
        TXc12DataValidation::Assign(static_cast<const TXc12DataValidation&>(A));
    }
};
#undef ZV_FORWARD_AREA_OPS

class TTestConditionalFormats : public TXc12ConditionalFormattings {
public:
    using TXc12ConditionalFormattings::TXc12ConditionalFormattings;
    // Asking the factory and not constructing the member here yields a TTestConditionalFormat,
    // with the forwarded area operations, and counts it in Made.
    std::unique_ptr<TXc12ConditionalFormatting> CreateMember() override {
        return CreateAClassAs<TXc12ConditionalFormatting>(*ClassFactory(), xcftConditionalFormat);
    }
};

// Every kind the worksheet model asks for, and the cell store; defined names and cursors belong
// to the workbook.
class TTestClassFactory : public TXLSClassFactory {
public:
    // Cell stores have their own entry point and do not appear in Made. The strings and styles are
    // passed on as bare pointers, with no ownership taken.
    std::unique_ptr<TXc12CellStore> CreateCellStore(int32_t ASheetIndex, TXc12DataSST* ASST,
                                                    TXc12DataStyleSheet* AStyles) override {
        return std::make_unique<TXLSCellMMU>(ASheetIndex, ASST, AStyles);
    }
    std::unique_ptr<TXc12Data> CreateAClass(TXLSClassFactoryType AClassType,
                                            TXc12Data* AOwner) override {
        // Counted before the switch, so a kind answered with null is counted too. The kind is used
        // as an index unchecked and must be below XLS_CLASS_FACTORY_KINDS.
        ++Made[AClassType];
        switch (AClassType) {
        case xcftMergedCells:
            return std::make_unique<TXc12MergedCells>(this);
        case xcftMergedCellsMember:
            return std::make_unique<TXc12MergedCell>();
        case xcftHyperlinks:
            return std::make_unique<TXc12Hyperlinks>(this);
        case xcftHyperlinksMember:
            // The one kind that uses AOwner; the other cases ignore it.
            return std::make_unique<TTestHyperlink>(AOwner);
        case xcftDataValidations:
            return std::make_unique<TXc12DataValidations>(this);
        case xcftDataValidationsMember:
            return std::make_unique<TTestDataValidation>();
        case xcftConditionalFormat:
            return std::make_unique<TTestConditionalFormat>();
        case xcftConditionalFormats:
            return std::make_unique<TTestConditionalFormats>(this);
        case xcftAutofilter:
            return std::make_unique<TXc12AutoFilter>(this);
        case xcftAutofilterColumn:
            return std::make_unique<TXc12FilterColumn>();
        case xcftDrawing:
            return std::make_unique<TXc12SheetDrawing>();
        // A kind without a case gives null and no exception, so a test that needs another kind has
        // to add it above.
        default:
            return nullptr;
        }
    }
    // Requests per kind, indexed by TXLSClassFactoryType. Nothing here resets them: they add up
    // over the factory's life, so a test should compare differences if it makes objects in several
    // steps.
    int Made[XLS_CLASS_FACTORY_KINDS] = {};
};

// A workbook's worth of model for tests: factory, styles, strings and the sheet list.
struct TTestBook {
    // Must stay ahead of Sheets, which is given its address; being first, it is also destroyed
    // last, after the objects it made for the sheets.
    TTestClassFactory Factory;
    TXc12DataStyleSheet Styles;
    TXc12DataSST SST{&Styles};
    // Takes the addresses of the three members above, so it comes last and is destroyed first. For
    // the same reason a book must stay where it was built: in a copied or moved one, these
    // pointers would still lead to the old members.
    TXc12DataWorksheets Sheets{&Factory, &SST, &Styles};
};

} // namespace xls::test
