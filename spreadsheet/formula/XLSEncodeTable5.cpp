// The encoder's structured references (Table1[], Table1[Price], Table1[[#Headers],[Price]],
// Table1[[Price]:[Tax]]) and its debugging dumps.
//
// The items of a reference are written to the output at once, followed by their xptgTable
// token, so that an operator between two references can never take an item of the next one as
// its operand. xptgTable's Sheet always names the table's worksheet.
#include "spreadsheet/formula/XLSEncodeFmla5.h"

#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataTable5.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12DataXLinks5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <algorithm>

namespace xls {

namespace {

// One item of a reference as the precheck collects it. The value 0xFFFF for a column is larger
// than the number of any special item, so sorting by Special puts the columns last.
struct TTableArgData {
    TXLSTokenType Token;
    int32_t Special; // 0xFFFF for a column
    int32_t Index;
};

// Matches without regard to case and returns the 1-based place in the list: "headers" gives 3,
// "This Row" gives 5, an unknown word -1. The results are compared with the xtss constants, so the
// order of the list must agree with them.
int32_t SpecialOf(std::string_view AText) {
    static constexpr std::string_view kSpecials[] = {"ALL", "DATA", "HEADERS", "TOTALS",
                                                     "THIS ROW"};
    std::string u = rtl::UpperCase(AText);
    for (int32_t k = 0; k < 5; ++k)
        if (u == kSpecials[k]) return k + 1;
    return -1;
}

// The worksheet whose table list is ATables, -1 when none is.
int32_t SheetOfTables(TXc12Manager* AManager, const TXc12Tables* ATables) {
    // The lists are compared by address, not by content, so ATables must be the list object a
    // worksheet holds; a copy of it would give -1.
    for (int32_t i = 0; i < AManager->Worksheets().Count(); ++i)
        if (&AManager->Worksheets()[i].Tables() == ATables) return i;
    return -1;
}

// The rows between the header and the totals. A table on rows 4 to 10 with one header row and one
// totals row gives rows 5 to 9; the columns are those of the whole table.
TXLSPtgsArea DataArea(const TXc12Table& T) {
    return {xptgArea, static_cast<std::uint64_t>(T.Ref.Row1 + T.HeaderRowCount),
            static_cast<std::uint64_t>(T.Ref.Row2 - T.TotalsRowCount),
            static_cast<std::uint16_t>(T.Ref.Col1), static_cast<std::uint16_t>(T.Ref.Col2)};
}

} // namespace

// Finds a table by name: first in the current list, then in every worksheet (which then becomes
// the current list). The table's index, its list and sheet; -1 and error 4024 when none.
int32_t TXLSFormulaEncoder::SaveTable(std::string_view AName) {
    int32_t sheet = -1, idx = FTables ? FTables->Find(AName) : -1;
    TXc12Tables* list = FTables;
    if (idx >= 0) {
        sheet = SheetOfTables(FManager, list);
    } else {
        // Fills list and sheet along with the index. FTables switches only on a hit, so a failed
        // search leaves the current list as it was.
        idx = FManager->FindTable(AName, list, sheet);
        if (idx >= 0) FTables = list;
    }
    // The index is stored in a 16-bit field of the token, and 0xFFFF is kept out of the valid
    // range.
    if (idx < 0 || idx > 0xFFFE) {
        Error(4024, std::string(AName));
        return -1;
    }
    FTableIdx = idx;
    FTableSheet = sheet < 0 ? 0xFFFF : sheet;
    int32_t h = AllocPtgs(27, xptgTable);
    if (h < 0) return -1;
    // The 0 is the argument byte. It stays open here because the items are not counted yet;
    // AddTable fills it in once they are.
    WritePtg(P(h), TXLSPtgsTable{xptgTable, static_cast<std::uint16_t>(idx),
                                 static_cast<std::uint16_t>(FTableSheet), 0,
                                 DataArea(list->GetItems(idx))});
    FTableToken = h;
    return h;
}

// Walks the items without building a token and rejects bad specials and bad combinations of them.
// Columns are not looked up here; AddTable does that.
bool TXLSFormulaEncoder::PrecheckTable(int32_t AIndex) {
    const TXLSTokenList& T = *FTokens;
    // Past the end of the list the kind is xttNone, so the look-ahead below needs no bounds test
    // of its own.
    auto kind = [&](int32_t k) { return k < T.Count() ? T.Items(k).TokenType : xttNone; };
    std::vector<TTableArgData> args;
    std::string lastSpecial;
    for (int32_t i = AIndex; kind(i) == xttTableCol || kind(i) == xttTableSpecial;) {
        TTableArgData d{kind(i), 0xFFFF, i};
        if (d.Token == xttTableSpecial) {
            lastSpecial = rtl::UpperCase(T.AsString(i));
            d.Special = SpecialOf(lastSpecial);
            if (d.Special < 0) {
                Error(4026, lastSpecial);
                return false;
            }
        }
        args.push_back(d);
        TXLSTokenType next = kind(i + 1);
        if (next == xttRSqBracket) break;
        // A colon may join columns only: a special item followed by a colon, as in
        // [#Headers]:[Price], is error 4028. A special after the colon is not caught by this test.
        if (next == xttColon && d.Token == xttTableSpecial) {
            Error(4028);
            return false;
        }
        if (next != xttComma && next != xttColon) break;
        // Steps over the item and its separator. When no item follows the separator the loop
        // condition ends the walk.
        i += 2;
    }
    if (args.size() > 1) {
        std::vector<TTableArgData> sorted = args;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.Special < b.Special; });
        // After sorting, a special item comes first if there is one. If the reference itself began
        // with a column, the kinds differ: [Price],[#Headers] has 0xFFFF and 3, sorted 3 and
        // 0xFFFF, and is error 4030.
        if (args[0].Token != sorted[0].Token) {
            Error(4030);
            return false;
        }
        // One special may stand with columns, and Data may pair with Headers or Totals. Sorting
        // makes the written order irrelevant: [#Headers],[#Data] arrives as 2 and 3 and passes,
        // while [#Headers],[#Totals] arrives as 3 and 4 and fails. A third special fails too.
        if (sorted[0].Special != 0xFFFF) {
            int32_t first = sorted[0].Special, second = sorted[1].Special;
            bool ok = second == 0xFFFF ||
                      (first == xtssData && (second == xtssHeaders || second == xtssTotals));
            if (ok && sorted.size() > 2 && sorted[2].Special != 0xFFFF) ok = false;
            if (!ok) {
                Error(4026, lastSpecial);
                return false;
            }
        }
    }
    return true;
}

// Expects AIndex on the first token after the table name and its bracket, or on the first item
// when there is no name. Each item goes to the output as it is read, and the table token follows
// them all. On success AIndex is left on the closing bracket, or on the last token used when there
// is no name.
bool TXLSFormulaEncoder::AddTable(int32_t& AIndex) {
    const TXLSTokenList& T = *FTokens;
    auto kind = [&](int32_t k) { return k < T.Count() ? T.Items(k).TokenType : xttNone; };
    bool named = AIndex > 0 && kind(AIndex - 1) == xttTable;
    std::string tableName;
    if (named) {
        tableName = T.AsString(AIndex - 1);
        std::uint16_t pending = FAttrCount; // blanks before the name go with the table token
        // The count is zero while the table token is allocated and is put back after it, so the
        // token built next takes the blanks.
        FAttrCount = 0;
        if (SaveTable(tableName) < 0) return false;
        FAttrCount = pending;
    } else {
        // Without a name, the table is the one found at the formula's own cell in the current
        // list. No other worksheet is searched.
        int32_t idx = FTables ? FTables->Find(FCol, FRow) : -1;
        if (idx < 0) {
            Error(4024, "at " + ColRowToRefStr(FCol, FRow));
            return false;
        }
        FTableIdx = idx;
        int32_t sheet = SheetOfTables(FManager, FTables);
        FTableSheet = sheet < 0 ? 0xFFFF : sheet;
        if ((FTableToken = AllocPtgs(27, xptgTable)) < 0) return false;
        tableName = FTables->GetItems(idx).Name;
        WritePtg(P(FTableToken), TXLSPtgsTable{xptgTable, static_cast<std::uint16_t>(idx),
                                               static_cast<std::uint16_t>(FTableSheet), 0,
                                               DataArea(FTables->GetItems(idx))});
    }
    int32_t tableToken = FTableToken;
    // Taken only now, because SaveTable may have switched FTables to the list of another sheet,
    // and the index is valid in that list only.
    const TXc12Table& tb = FTables->GetItems(FTableIdx);
    TXLSPtgsArea data = DataArea(tb);
    int32_t argc = 1;
    // Set by a colon and used after the next item, which turns infix into postfix: [Price]:[Tax]
    // is written as Price, Tax, xptgRange.
    bool range = false;
    while (kind(AIndex) == xttTableCol || kind(AIndex) == xttTableSpecial) {
        std::string_view text = T.AsString(AIndex);
        int32_t h;
        if (kind(AIndex) == xttTableCol) {
            int32_t pos = tb.FindCol(text);
            if (pos < 0) {
                Error(4025, std::string(text));
                return false;
            }
            if ((h = AllocPtgs(26, xptgTableCol)) < 0) return false;
            // FindCol counts from the table's first column, while the area needs a sheet column:
            // position 2 in a table that starts at column 3 gives column 5.
            auto c = static_cast<std::uint16_t>(tb.Ref.Col1 + pos);
            WritePtg(P(h), TXLSPtgsTableCol{xptgTableCol,
                                            static_cast<std::uint16_t>(FTableIdx),
                                            static_cast<std::uint16_t>(pos),
                                            {xptgArea, data.Row1, data.Row2, c, c}});
        } else {
            int32_t sp = SpecialOf(text);
            if (sp < 0) {
                Error(4026, rtl::UpperCase(text));
                return false;
            }
            // Starts as the data rows, so the Data item needs no branch below.
            TXLSPtgsArea a = data;
            std::uint8_t err = 0;
            if (sp == xtssAll) {
                a.Row1 = static_cast<std::uint64_t>(tb.Ref.Row1);
                a.Row2 = static_cast<std::uint64_t>(tb.Ref.Row2);
            } else if (sp == xtssHeaders) {
                // With no header rows the formula below puts Row2 one above Row1, which wraps
                // around when Row1 is 0. The err value makes sure that these rows are replaced by
                // 0 further down.
                err = tb.HeaderRowCount > 0 ? 0 : 4;
                a.Row1 = static_cast<std::uint64_t>(tb.Ref.Row1);
                a.Row2 = static_cast<std::uint64_t>(tb.Ref.Row1 + tb.HeaderRowCount - 1);
            } else if (sp == xtssTotals) {
                err = tb.TotalsRowCount > 0 ? 0 : 4;
                a.Row1 = static_cast<std::uint64_t>(tb.Ref.Row2 - tb.TotalsRowCount + 1);
                a.Row2 = static_cast<std::uint64_t>(tb.Ref.Row2);
            }
            // This Row has no fixed rows at encoding time, and a missing header or totals row has
            // none at all. Only the columns of the area stay meaningful in these cases.
            if (sp == xtssThisRow || err) a.Row1 = a.Row2 = 0;
            if ((h = AllocPtgs(24, xptgTableSpecial)) < 0) return false;
            WritePtg(P(h),
                     TXLSPtgsTableSpecial{xptgTableSpecial, static_cast<std::uint8_t>(sp), err, a});
        }
        Append(h);
        if (range) {
            if ((h = AllocPtgs(1, xptgRange)) < 0) return false;
            Append(h);
            range = false;
        }
        ++AIndex;
        if (kind(AIndex) == xttComma) {
            // Counts commas, not items: [#Headers],[Price]:[Tax] gives 2, because xptgRange joins
            // the two columns into one argument.
            ++argc;
            ++AIndex;
        } else if (kind(AIndex) == xttColon) {
            range = true;
            ++AIndex;
        } else {
            break;
        }
    }
    if (named && kind(AIndex) != xttRSqBracket) {
        Error(4027, tableName);
        return false;
    }
    if (!named) --AIndex;
    // The count shares its byte with the XLS_TABLE_IMPLICIT flag, so a count that reached the
    // flag's value could not be told from it.
    if (argc >= XLS_TABLE_IMPLICIT) {
        Error(4021, tableName);
        return false;
    }
    // Byte 5 follows the id, the 2-byte table index and the 2-byte sheet. The token is addressed
    // by its offset again, since a pointer kept from before would not survive growth of the
    // buffer.
    P(tableToken)[5] = static_cast<std::uint8_t>(argc | (named ? 0 : XLS_TABLE_IMPLICIT));
    Append(tableToken);
    return true;
}

// ---- Debugging texts ---------------------------------------------------------------------------

std::string TXLSFormulaEncoder::PtgText(int32_t APtgs) const {
    const std::uint8_t* p = FBuffer.data() + APtgs;
    // Indexed by the distance from xptgAdd, so the order of the texts must match the order of the
    // token ids up to xptgNotEqual.
    static const char* const kOps[] = {"+", "-",  "*", "/",  "^", "&",
                                       "<", "<=", "=", ">=", ">", "<>"};
    std::uint8_t id = p[0];
    if (id >= xptgAdd && id <= xptgNotEqual) return kOps[id - xptgAdd];
    auto refText = [&](std::uint64_t r, std::uint16_t c) {
        // Only the low half of the 64-bit row is the row with its absolute flag; the cast drops
        // whatever the high half carries.
        auto row = static_cast<std::uint32_t>(r);
        return ColRowToRefStr(c & XLS_COL_MASK, static_cast<int32_t>(row & XLS_ROW_MASK),
                              (c & XLS_COL_ABS) != 0, (row & XLS_ROW_ABS) != 0);
    };
    auto areaText = [&](const TXLSPtgsArea& a) {
        return refText(a.Row1, a.Col1) + ":" + refText(a.Row2, a.Col2);
    };
    auto sheet = [&](int32_t s) {
        // An index past the last worksheet, such as the 0xFFFF marker, is printed as a number
        // instead of being looked up.
        return s < FManager->Worksheets().Count() ? FManager->Worksheets()[s].Name
                                                  : std::to_string(s);
    };
    switch (id) {
    case xptgISect:
        return p[1] >= 2 ? "{I + ws * " + std::to_string(p[1]) + "}" : "{I}";
    case xptgUnion:
        return "{U}";
    case xptgRange:
        return ":";
    case xptgUPlus:
        return "u+";
    case xptgUMinus:
        return "u-";
    case xptgPercent:
        return "%";
    case xptgParen:
        return "(";
    case xptgErr:
        return CellErrorToErrorText(p[1]);
    case xptgBool:
        return p[1] ? "TRUE" : "FALSE";
    case xptgNum:
        return rtl::FloatToStr(ReadPtg<TXLSPtgsNum>(p).Value);
    case xptgInt:
        return std::to_string(ReadPtg<TXLSPtgsInt>(p).Value);
    case xptgStr:
        return PtgString(p);
    case xptgArray: {
        auto a = ReadPtg<TXLSPtgsArray>(p);
        return "{a[" + std::to_string(a.Cols) + ":" + std::to_string(a.Rows) + "]}";
    }
    case xptgFunc:
        return G_XLSExcelFuncNames().FindName(ReadU16(p + 1));
    case xptgFuncVar:
        // The argument count takes byte 1 here, so the function number starts at byte 2, one later
        // than in xptgFunc.
        return G_XLSExcelFuncNames().FindName(ReadU16(p + 2)) + "(" + std::to_string(p[1]) + ")";
    case xptgUserFunc:
        return PtgString(p) + "(" + std::to_string(p[1]) + ")";
    case xptgName: {
        std::uint16_t n = ReadU16(p + 1);
        auto& names = FManager->Workbook().DefinedNames();
        return n == 0xFFFF || n >= names.Count() ? "#NAME?" : names[n]->Name();
    }
    case xptgRef:
        return refText(ReadPtg<TXLSPtgsRef>(p).Row, ReadPtg<TXLSPtgsRef>(p).Col);
    case xptgArea:
        return areaText(ReadPtg<TXLSPtgsArea>(p));
    case xptgRef1d: {
        auto r = ReadPtg<TXLSPtgsRef1d>(p);
        return sheet(r.Sheet) + "!" + refText(r.Ref.Row, r.Ref.Col);
    }
    case xptgArea1d: {
        auto a = ReadPtg<TXLSPtgsArea1d>(p);
        return sheet(a.Sheet) + "!" + areaText(a.Area);
    }
    case xptgRef3d: {
        auto r = ReadPtg<TXLSPtgsRef3d>(p);
        return sheet(r.Sheet1) + ":" + sheet(r.Sheet2) + "!" + refText(r.Ref.Row, r.Ref.Col);
    }
    case xptgArea3d: {
        auto a = ReadPtg<TXLSPtgsArea3d>(p);
        return sheet(a.Sheet1) + ":" + sheet(a.Sheet2) + "!" + areaText(a.Area);
    }
    case xptgXRef1d: {
        auto r = ReadPtg<TXLSPtgsXRef1d>(p);
        return "[" + std::to_string(r.ExtBook + 1) + "]" + std::to_string(r.Sheet) + "!" +
               refText(r.Ref.Row, r.Ref.Col);
    }
    case xptgXArea1d: {
        auto a = ReadPtg<TXLSPtgsXArea1d>(p);
        return "[" + std::to_string(a.ExtBook + 1) + "]" + std::to_string(a.Sheet) + "!" +
               areaText(a.Area);
    }
    case xptgRef1dError:
    case xptgRef3dError:
        // The error code follows the id, an 8-byte row and a 2-byte column: 1 + 8 + 2 = 11. An
        // area has two rows and two columns, which puts it at 1 + 16 + 4 = 21.
        return CellErrorToErrorText(p[11]);
    case xptgArea1dError:
    case xptgArea3dError:
        return CellErrorToErrorText(p[21]);
    case xptgWS:
    case xptgWSAfter:
        return p[1] >= 2 ? "{ws * " + std::to_string(p[1]) + "}" : "{ws}";
    case xptgArrayChildFmla:
        return "{array child}";
    case xptgMissArg:
        return "{,}";
    default:
        // The table tokens have no case above, so the items of a structured reference show up as
        // this text as well.
        return "{?}";
    }
}

std::string TXLSFormulaEncoder::Dump() const {
    std::string s;
    for (int32_t h : FPostfix)
        s += PtgText(h) + " ";
    return s;
}

// Prints from the bottom of the stack to its top. Unary and binary signs look the same, and an
// operator without a case adds nothing, so the text can be shorter than the stack.
std::string TXLSFormulaEncoder::DumpStack() const {
    std::string s;
    for (int32_t h : FStack) {
        switch (Id(h)) {
        case xptgAdd:
        case xptgUPlus:
            s += "+";
            break;
        case xptgSub:
        case xptgUMinus:
            s += "-";
            break;
        case xptgMul:
            s += "*";
            break;
        case xptgDiv:
            s += "/";
            break;
        case xptgPower:
            s += "^";
            break;
        case xptgParen:
            s += "(";
            break;
        case xptgComma:
            s += ",";
            break;
        case xptgUserFunc:
            s += PtgString(FBuffer.data() + h);
            break;
        default:
            break;
        }
    }
    return s;
}

} // namespace xls
