// The workbook's defined names as the programmer sees them: each definition compiled by the
// formula engine and classified as a formula, one cell, an area or a reference to a deleted
// sheet; kept valid when sheets are inserted or deleted; turned back into text for the user
// and for the package writer. A definition that does not compile keeps its text, which is
// written back as read.
#pragma once

#include "platform/rtl/StringList.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace xls {

class TXc12Manager;
class TXLSFormulaHandler;
class TXLSNames;

class TXLSName : public TXc12DefinedName {
public:
    explicit TXLSName(TXLSNames* AParent) : FParent(AParent) {}
    TXLSNames* Parent() const { return FParent; }

    // Renaming to the text of an existing global name reports 4032 and changes nothing.
    void SetNameText(std::string_view AValue);
    // The definition as the user reads it; an empty text when it never compiled.
    std::string GetDefinition() const;
    // Replaces the definition and compiles it (4011 when it does not compile).
    void SetDefinition(std::string_view AValue);
    // The area of a cell, area or deleted-sheet name; nullptr for a formula.
    const TXLS3dCellArea* Area() const;
    // Classifies the tokens again after they were rewritten in place.
    void Update();
    // A cell or area name holds the cell of the sheet.
    bool Hit(int32_t ASheetIndex, int32_t ACol, int32_t ARow) const;
    void ClearDefinition();
    // Compiles the stored text when there are no tokens yet, then classifies. A cell or area
    // of a sheet whose index the tokens cannot hold (past 255) is kept as its area alone.
    void Compile();
    // A cell or area name kept without tokens.
    bool BeyondTokens() const {
        return Ptgs.empty() && (SimpleName == xsntRef || SimpleName == xsntArea);
    }
    // The package form; the text as read when the definition never compiled.
    std::string GetContent() const override;

private:
    std::string Text(bool AFileForm) const;

    TXLSNames* FParent; // not owned
};

class TXLSNames : public TXc12DefinedNames {
public:
    explicit TXLSNames(TXLSClassFactory* AClassFactory);
    TXc12Manager* Manager() const { return FManager; }
    TXLSFormulaHandler* Formulas() const { return FFormulas; }
    // The workbook binds its model root and formula handler once both exist.
    void Bind(TXc12Manager* AManager, TXLSFormulaHandler* AFormulas) {
        FManager = AManager, FFormulas = AFormulas;
    }

    // A global name for one cell or area of the named sheet (an unknown sheet reports 4016).
    TXLSName* Add(std::string_view AName, std::string_view ASheetName, int32_t ACol, int32_t ARow);
    TXLSName* Add(std::string_view AName, std::string_view ASheetName, int32_t ACol1, int32_t ARow1,
                  int32_t ACol2, int32_t ARow2);
    // A name with a definition text; -1 makes it global.
    TXLSName* Add(std::string_view AName, std::string_view ADefinition, int32_t ALocalSheetId);
    // A name local to the named sheet.
    TXLSName* Add(std::string_view AName, std::string_view ADefinition,
                  std::string_view ASheetName);
    using TXc12DefinedNames::Add;
    // The global name of that text, letters folded; nullptr when none.
    TXLSName* Find(std::string_view AName);
    TXLSName* Items(int32_t AIndex) const { return static_cast<TXLSName*>(GetItems(AIndex)); }
    // Appends the global names and those local to ASheetId (with each entry as object).
    void ToStrings(int32_t ASheetId, rtl::TStringList& AList, bool ASetObject) const;
    // One line per name: "name","definition","Workbook" or the sheet's name.
    void DumpNames(rtl::TStringList& AList) const;
    // The first cell or area name that holds the cell.
    TXLSName* Hit(int32_t ASheetIndex, int32_t ACol, int32_t ARow) const;

    // Reports a numbered message through the workbook's error manager.
    void Report(int32_t ANumber, const std::string& AText = std::string()) const;

protected:
    TXLSName* DoAdd(std::string_view AName, std::string_view ADefinition, int32_t ALocalSheetId);

private:
    TXc12Manager* FManager = nullptr;        // not owned
    TXLSFormulaHandler* FFormulas = nullptr; // not owned
};

// The operations the workbook alone calls.
class TXLSNames_Int : public TXLSNames {
public:
    using TXLSNames::TXLSNames;
    // Compiles every name after a package was read.
    void AfterRead();
    // ACount sheets inserted (> 0) or -ACount deleted at ASheetIndex: local names of deleted
    // sheets are deleted, sheet references follow, names of deleted sheets read "#REF!".
    void AdjustSheetIndex(int32_t ASheetIndex, int32_t ACount);
    // The cell and area names of a sheet past the tokens' one-byte sheet index (kept as their
    // area alone) follow ACount rows (ARows) or columns inserted before AAt, or -ACount
    // deleted from there on, of sheet ASheetIndex, by the formula engine's rules.
    void AdjustBeyondTokens(bool ARows, int32_t ASheetIndex, int32_t AAt, int32_t ACount);
    // Whether the hash of global names is in step with the list. Setting it true rebuilds the
    // hash (a hash only marked valid would find stale names); false makes the next look-up
    // rebuild it.
    bool HashValid() const { return TXLSNames::HashValid(); }
    void SetHashValid(bool AValue) {
        if (AValue)
            BuildHash();
        else
            InvalidateHash();
    }
};

} // namespace xls
