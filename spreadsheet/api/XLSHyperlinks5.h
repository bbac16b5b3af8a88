// A worksheet's hyperlinks: each covers a cell area and points at a web or mail address, a
// file, a network path or a place in the workbook. The address a caller gives is classified
// and percent-encoded; an address read from a file is kept as read. The list's area edits
// keep each link's record with its area.
#pragma once

#include "spreadsheet/model/Xc12ConditionalFormatting5.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace xls {

class TXc12Manager;
class TXLSHyperlinks;

// Percent-encodes the characters a link target may not hold as they are (blank, #, $, &, +,
// ",", ;, =, @, [, ], ^, `, {, }, ~, DEL); a "%" stays when two hexadecimal digits follow it
// (an escape already present), else it becomes "%25".
std::string EncodeFileHLink(std::string_view AText);

class TXLSHyperlink : public TXc12RefCorners<TXc12Hyperlink> {
public:
    explicit TXLSHyperlink(TXLSHyperlinks* AOwner) : FOwner(AOwner) {}
    TXLSHyperlinks* Owner() const { return FOwner; }

    // The Address property's writer: the text as it is given, classified, encoded and stored
    // (see the source). The model's own setter, which stores the text as it stands, is
    // TXc12Hyperlink::SetAddress.
    void SetAddress(std::string_view AValue);
    const std::string& Description() const { return Display; }
    void SetDescription(std::string_view A) { Display = std::string(A); }
    const std::string& ToolTip() const { return Tooltip; }
    void SetToolTip(std::string_view A) { Tooltip = std::string(A); }
    // The cell a workbook link points at; false for another kind or an address that holds no
    // single cell reference (the outputs are then untouched).
    bool GetWorkbookTarget(int32_t& ACol, int32_t& ARow) const;
    int32_t SheetIndex() const { return -1; }
    // An address read from a file: only its kind is found, the text stays as read.
    void Parse() override;

private:
    TXLSHyperlinkType Classify(std::string_view AValue, std::string* AStored);

    TXLSHyperlinks* FOwner; // not owned
};

class TXLSHyperlinks : public TXc12Hyperlinks {
public:
    TXLSHyperlinks(TXLSClassFactory* AClassFactory, TXc12Manager* AManager)
        : TXc12Hyperlinks(AClassFactory), FManager(AManager) {}
    TXc12Manager* Manager() const { return FManager; }
    TXLSHyperlink* AddLink() { return static_cast<TXLSHyperlink*>(Add()); }
    // The first link in list order whose area holds the cell, nullptr when none.
    TXLSHyperlink* Find(int32_t ACol, int32_t ARow) const;
    TXLSHyperlink& Items(int32_t AIndex) const {
        return static_cast<TXLSHyperlink&>(TXc12Hyperlinks::Items(AIndex));
    }

    // Links lying wholly inside the rectangle are copied (moved) by the offsets with their
    // records; links wholly inside the destination give way. Links that only meet the
    // rectangle stay where they are.
    void Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
              int32_t ADeltaRow) override;
    void Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
              int32_t ADeltaRow) override;
    using TXc12Hyperlinks::Move;
    // Links inside the rectangle go; a link it cuts keeps its record in each piece.
    void Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;

private:
    void RemoveInside(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
    // Shifts the link; false when it falls wholly off the sheet.
    static bool Shift(TCellArea& A, int32_t ADeltaCol, int32_t ADeltaRow);

    TXc12Manager* FManager; // not owned
};

} // namespace xls
