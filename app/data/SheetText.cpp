// A workbook's first worksheet read as text, through the package layer and the simple DOM.
#include "app/data/SheetText.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Streams.h"
#include "spreadsheet/foundation/OPC_XLSX.h"
#include "spreadsheet/foundation/vrkPSimpleDOM.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Workbooks bigger than this are no language table; refused before reading them whole.
constexpr std::uintmax_t kMaxWorkbookBytes = 64u << 20;
// The sheet limits of the format.
constexpr int kMaxRows = 1048576;
// Column XFD is the last one: X=24, F=6, D=4 gives (24 * 26 + 6) * 26 + 4 = 16384. ParseCellRef
// compares its one-based column with this, ReadRows its zero-based one.
constexpr int kMaxCols = 16384;

// Drops a namespace prefix, so "x:row" and "row" both match "row"; a writer may bind the
// spreadsheet namespace to any prefix. The result is a view into the argument and lasts no longer
// than the text behind it.
std::string_view LocalName(std::string_view qname) {
    const std::size_t colon = qname.find(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

// Looks at direct children only and keeps document order. SharedStrings needs that order for its
// indexes, ReadRows for cells and rows that state no position.
std::vector<const TVrkDOMNode*> Children(const TVrkDOMNode& node, std::string_view local) {
    std::vector<const TVrkDOMNode*> found;
    for (int i = 0; i < node.Count(); ++i)
        if (LocalName(node.Items(i)->QName()) == local) found.push_back(node.Items(i));
    return found;
}

const TVrkDOMNode* Child(const TVrkDOMNode& node, std::string_view local) {
    for (int i = 0; i < node.Count(); ++i)
        if (LocalName(node.Items(i)->QName()) == local) return node.Items(i);
    return nullptr;
}

// The document element of a part; throws when the part is missing.
const TVrkDOMNode& Load(TVrkSimpleDOM& dom, std::unique_ptr<rtl::TStream> part, const char* what) {
    if (!part) throw rtl::Exception(std::string("The workbook has no ") + what);
    dom.LoadFromStream(part.get());
    if (dom.Root()->Count() == 0) throw rtl::Exception(std::string("Empty part: ") + what);
    // The node belongs to `dom`, so the caller keeps the DOM alive for as long as it uses the
    // result.
    return *dom.Root()->Items(0);
}

// The text of a shared or inline string: its <t>, or its runs' <t>s joined.
std::string StringItemText(const TVrkDOMNode& item) {
    if (const TVrkDOMNode* t = Child(item, "t")) return t->Content();
    std::string text;
    // Only the runs' own texts are joined. Phonetic hints ("rPh") also hold a "t", but are neither
    // "t" nor "r" themselves and so stay out.
    for (const TVrkDOMNode* run : Children(item, "r"))
        if (const TVrkDOMNode* t = Child(*run, "t")) text += t->Content();
    return text;
}

std::vector<std::string> SharedStrings(TOPC_XLSX& xlsx) {
    std::vector<std::string> strings;
    std::unique_ptr<rtl::TStream> part = xlsx.ReadSST();
    // A workbook without shared strings may lack this part, which is no error here, unlike a
    // missing workbook or worksheet part.
    if (!part) return strings;
    TVrkSimpleDOM dom;
    dom.PreserveSpaces = true; // a cell's text keeps its leading and trailing blanks
    // An item without text is added as an empty string too: cells refer to strings by position,
    // and leaving one out would shift all that follow.
    for (const TVrkDOMNode* si : Children(Load(dom, std::move(part), "shared strings"), "si"))
        strings.push_back(StringItemText(*si));
    return strings;
}

// The relationship id of the first <sheet> of workbook.xml.
std::string FirstSheetId(TOPC_XLSX& xlsx) {
    TVrkSimpleDOM dom;
    const TVrkDOMNode& book = Load(dom, xlsx.ReadWorkbook(), "workbook");
    const TVrkDOMNode* sheets = Child(book, "sheets");
    const TVrkDOMNode* sheet = sheets ? Child(*sheets, "sheet") : nullptr;
    if (sheet) {
        const TVrkDOMAttributes& attrs = sheet->Attributes();
        // The wanted attribute is usually "r:id", but the prefix is free, so the local name
        // decides. A bare "id" is passed over because it is not in the relationships namespace,
        // and "sheetId" does not match at all.
        for (int i = 0; i < attrs.Count(); ++i)
            if (attrs.Items(i)->Name != "id" && LocalName(attrs.Items(i)->Name) == "id")
                return attrs.Items(i)->Value;
    }
    throw rtl::Exception("The workbook has no worksheet");
}

std::string CellText(const TVrkDOMNode& c, const std::vector<std::string>& shared) {
    // A cell without a "t" attribute is a number by the format's default.
    const std::string type = c.Attributes().FindValueDef("t", "n");
    if (type == "inlineStr") {
        const TVrkDOMNode* is = Child(c, "is");
        return is ? StringItemText(*is) : std::string();
    }
    const TVrkDOMNode* v = Child(c, "v");
    if (!v) return {};
    const std::string& value = v->Content();
    if (type == "s") {
        // Text that is no integer becomes -1 and gives an empty cell, as does an index past the
        // end. With three shared strings, "2" gives the last one and "3" gives empty text.
        const long index = rtl::StrToIntDef(value, -1);
        return index >= 0 && std::size_t(index) < shared.size() ? shared[std::size_t(index)]
                                                                : std::string();
    }
    if (type == "b") return value == "1" ? "TRUE" : "FALSE";
    if (type == "n") {
        // The file writes numbers with a decimal point whatever the user's settings, so parsing is
        // invariant and only the output is local: "0.5" becomes "0,5" where the decimal sign is a
        // comma. Styles are not consulted, so a date stored as a number comes out as its serial
        // number.
        double number = 0;
        if (rtl::TryStrToFloat(value, number, rtl::TFormatSettings::Invariant()))
            return rtl::FloatToStr(number, rtl::TFormatSettings::User());
    }
    return value; // "str", "e", "d" and numbers that are no number stand as written
}

std::string ReadBytes(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    if (!in) throw rtl::Exception("Cannot open \"" + fileName + "\"");
    // The stream was opened at its end, so this position is the file size, known before any memory
    // is taken for the contents.
    const std::streamoff size = in.tellg();
    if (size < 0 || std::uintmax_t(size) > kMaxWorkbookBytes)
        throw rtl::Exception("Workbook too large: \"" + fileName + "\"");
    std::string bytes(std::size_t(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) throw rtl::Exception("Cannot read \"" + fileName + "\"");
    return bytes;
}

// The row number of a <row> (1-based "r"), or the one after `previous` when it states none.
int RowIndex(const TVrkDOMNode& row, int previous) {
    // Row numbers start at 1, so 0 can stand for "none stated". A row with r="5" gives 4, and a
    // following row without a number gives 5.
    const int r = rtl::StrToIntDef(row.Attributes().FindValue("r"), 0);
    return r > 0 && r <= kMaxRows ? r - 1 : previous + 1;
}

} // namespace

// Cells may leave out their reference ("r"): they then follow the cell before them.
void TSheetText::ReadRows(const TVrkDOMNode& data, const std::vector<std::string>& shared) {
    // Starting at -1 makes the first row without a number row 0; `col` works the same way within
    // each row.
    int row = -1;
    for (const TVrkDOMNode* rowNode : Children(data, "row")) {
        row = RowIndex(*rowNode, row);
        int col = -1;
        for (const TVrkDOMNode* c : Children(*rowNode, "c")) {
            int refCol = 0, refRow = 0;
            // Only the column is taken from the reference; the row is that of the enclosing <row>.
            // After a cell "C2" (column 2), a cell without a reference lands in column 3.
            if (ParseCellRef(c->Attributes().FindValue("r"), refCol, refRow))
                col = refCol;
            else
                ++col;
            // Reached only by counting on past XFD, as ParseCellRef refuses larger columns itself.
            if (col >= kMaxCols) continue;
            // A cell without a value is stored as empty text and still widens the used range. A
            // second cell at the same place replaces the first.
            FCells[{row, col}] = CellText(*c, shared);
            FLastRow = std::max(FLastRow, row);
            FLastCol = std::max(FLastCol, col);
        }
    }
}

// Letters are read as base-26 digits from A=1 to Z=26, then decimal digits follow: "AB12" gives c
// = 1 * 26 + 2 = 28 and r = 12, so column 27 and row 11. The caps of 3 letters and 7 digits keep
// the sums small; whatever they leave unread fails the length test below. Lower case and "$" are
// refused, and on false `col` and `row` are unchanged.
bool ParseCellRef(const std::string& ref, int& col, int& row) {
    std::size_t i = 0;
    long c = 0, r = 0;
    for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && i < 3; ++i)
        c = c * 26 + (ref[i] - 'A' + 1);
    const std::size_t letters = i;
    for (; i < ref.size() && ref[i] >= '0' && ref[i] <= '9' && i - letters < 7; ++i)
        r = r * 10 + (ref[i] - '0');
    if (letters == 0 || i == letters || i != ref.size() || r == 0 || c > kMaxCols || r > kMaxRows)
        return false;
    col = int(c - 1);
    row = int(r - 1);
    return true;
}

void TSheetText::Read(const std::string& fileName) {
    // Cleared before anything can throw, so a failed read leaves no cells of the previous
    // workbook.
    FCells.clear();
    FLastRow = FLastCol = -1;
    // Declared before `xlsx`, so the stream is destroyed after the package that was opened on it.
    rtl::TMemoryStream in(ReadBytes(fileName));
    TOPC_XLSX xlsx;
    xlsx.OpenRead(in);
    // Read before the rows, because CellText resolves shared cells by index into this list.
    const std::vector<std::string> shared = SharedStrings(xlsx);
    TVrkSimpleDOM dom;
    dom.PreserveSpaces = true; // inline strings keep their blanks too
    const TVrkDOMNode& sheet = Load(dom, xlsx.OpenAndReadSheet(FirstSheetId(xlsx)), "worksheet");
    if (const TVrkDOMNode* data = Child(sheet, "sheetData")) ReadRows(*data, shared);
    // Comes after ReadRows because a usable dimension replaces the range counted there. Of
    // "A1:D20" only the part after the colon counts, giving row 19 and column 3; a single
    // reference is taken whole, and one that does not parse leaves the counted range.
    if (const TVrkDOMNode* dim = Child(sheet, "dimension")) {
        const std::string ref = dim->Attributes().FindValue("ref");
        int col = 0, row = 0;
        if (ParseCellRef(ref.substr(ref.find(':') == std::string::npos ? 0 : ref.find(':') + 1),
                         col, row)) {
            FLastRow = row;
            FLastCol = col;
        }
    }
}

std::string TSheetText::GetAsString(int col, int row) const {
    // The key is row first, the reverse of the parameter order.
    const auto it = FCells.find({row, col});
    return it == FCells.end() ? std::string() : it->second;
}
