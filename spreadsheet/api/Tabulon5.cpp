// The spreadsheet component and its class factory.
#include "spreadsheet/api/Tabulon5.h"

#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12ConditionalFormatting5.h"
#include "spreadsheet/model/Xc12DataAutofilter5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"

namespace xls {

// ---- The class factory ----------------------------------------------------------------------

namespace {

// The model's hyperlink with its corners on Ref.
class THyperlinkItem : public TXc12RefCorners<TXc12Hyperlink> {};

// A conditional format's area operations on its own area list.
class TConditionalFormatItem : public TXc12ConditionalFormatting {
public:
    bool Intersect(int32_t c1, int32_t r1, int32_t c2, int32_t r2) override {
        return SQRef.AreaInAreas(c1, r1, c2, r2);
    }
    void Copy(int32_t c1, int32_t r1, int32_t c2, int32_t r2, int32_t dc, int32_t dr) override {
        SQRef.Copy(c1, r1, c2, r2, dc, dr);
    }
    void Delete(int32_t c1, int32_t r1, int32_t c2, int32_t r2) override {
        SQRef.Delete(c1, r1, c2, r2);
    }
    void Include(int32_t c1, int32_t r1, int32_t c2, int32_t r2) override {
        SQRef.Include(c1, r1, c2, r2);
    }
    void Move(int32_t dc, int32_t dr) override { SQRef.Move(dc, dr); }
    void Move(int32_t c1, int32_t r1, int32_t c2, int32_t r2, int32_t dc, int32_t dr) override {
        SQRef.Move(c1, r1, c2, r2, dc, dr);
    }
    void Assign(const TXLSMoveCopyItem& A) override {
        TXc12ConditionalFormatting::Assign(static_cast<const TXc12ConditionalFormatting&>(A));
    }
};

// A data validation's area operations on its own area list; including an area adds nothing.
class TDataValidationItem : public TXc12DataValidation {
public:
    bool Intersect(int32_t c1, int32_t r1, int32_t c2, int32_t r2) override {
        return Sqref.AreaInAreas(c1, r1, c2, r2);
    }
    void Copy(int32_t c1, int32_t r1, int32_t c2, int32_t r2, int32_t dc, int32_t dr) override {
        Sqref.Copy(c1, r1, c2, r2, dc, dr);
    }
    void Delete(int32_t c1, int32_t r1, int32_t c2, int32_t r2) override {
        Sqref.Delete(c1, r1, c2, r2);
    }
    void Include(int32_t, int32_t, int32_t, int32_t) override {}
    void Move(int32_t dc, int32_t dr) override { Sqref.Move(dc, dr); }
    void Move(int32_t c1, int32_t r1, int32_t c2, int32_t r2, int32_t dc, int32_t dr) override {
        Sqref.Move(c1, r1, c2, r2, dc, dr);
    }
    void Assign(const TXLSMoveCopyItem& A) override {
        TXc12DataValidation::Assign(static_cast<const TXc12DataValidation&>(A));
    }
};

class TConditionalFormatList : public TXc12ConditionalFormattings {
public:
    using TXc12ConditionalFormattings::TXc12ConditionalFormattings;
    std::unique_ptr<TXc12ConditionalFormatting> CreateMember() override {
        return CreateAClassAs<TXc12ConditionalFormatting>(*ClassFactory(), xcftConditionalFormat);
    }
};

} // namespace

std::unique_ptr<TXc12Data> TXLSClassFactoryImpl::CreateAClass(TXLSClassFactoryType AClassType,
                                                              TXc12Data* AClassOwner) {
    (void)AClassOwner;
    (void)FOwner;
    switch (AClassType) {
    case xcftNames:
        return std::make_unique<TXc12DefinedNames>(this);
    case xcftNamesMember:
        return std::make_unique<TXc12DefinedName>();
    case xcftMergedCells:
        return std::make_unique<TXc12MergedCells>(this);
    case xcftMergedCellsMember:
        return std::make_unique<TXc12MergedCell>();
    case xcftHyperlinks:
        return std::make_unique<TXc12Hyperlinks>(this);
    case xcftHyperlinksMember:
        return std::make_unique<THyperlinkItem>();
    case xcftDataValidations:
        return std::make_unique<TXc12DataValidations>(this);
    case xcftDataValidationsMember:
        return std::make_unique<TDataValidationItem>();
    case xcftConditionalFormat:
        return std::make_unique<TConditionalFormatItem>();
    case xcftConditionalFormats:
        return std::make_unique<TConditionalFormatList>(this);
    case xcftAutofilter:
        return std::make_unique<TXc12AutoFilter>(this);
    case xcftAutofilterColumn:
        return std::make_unique<TXc12FilterColumn>();
    case xcftDrawing:
        return std::make_unique<TXc12SheetDrawing>();
    default: // xcftVirtualCells: the worksheet-bound cursor is not built yet
        return nullptr;
    }
}

// ---- The component --------------------------------------------------------------------------

TTabulon5::TTabulon5(const rtl::TFormatSettings& AFormat)
    : FErrors(std::make_unique<TXLSErrorManager>()),
      FClassFactoryImpl(std::make_unique<TXLSClassFactoryImpl>(this)),
      FManagerObj(std::make_unique<TXc12Manager>(FClassFactoryImpl.get(), FErrors.get(), AFormat)),
      FFormulasObj(std::make_unique<TXLSFormulaHandler>(FManagerObj.get(), AFormat)) {
    FManagerObj->CreateMembers();
    CreateMembers(FManagerObj.get(), FFormulasObj.get(), AFormat);
    FManagerObj->SetVersion(xvExcel2007);
    Clear(1);
}

TTabulon5::~TTabulon5() {
    DestroyMembers(); // the worksheet objects go while the model they stand on exists
}

void TTabulon5::Clear(int32_t ADefaulSheetsCount) {
    FManager->Clear();
    TXLSWorkbook::Clear();
    for (int32_t i = Fork(ADefaulSheetsCount, 0, 255); i > 0; --i)
        Add();
}

void TTabulon5::SetVersion(TExcelVersion AValue) {
    if (AValue == xvExcel97) FManager->SetVersion(xvExcel2007);
}

void TTabulon5::SetDirectWriteArea(int32_t ASheetIndex, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                                   int32_t ARow2) {
    FManager->EventCell().SetTargetArea(ASheetIndex, ACol1, ARow1, ACol2, ARow2);
}

void TTabulon5::BeforeRead() {
    FManager->BeforeRead();
}

void TTabulon5::AfterRead() {
    TXLSWorkbook::AfterRead();
    FManager->AfterRead();
}

} // namespace xls
