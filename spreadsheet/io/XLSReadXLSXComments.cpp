// The package reader's notes: the sheet's legacy VML drawing into the sheet's DOM, the comments
// part into the sheet's note list, and each note joined to its VML shape by column and row.
#include "spreadsheet/io/XLSReadXLSX5.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12FileData5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <map>

namespace xls {

namespace {

// A whole number, or ADefault for an empty text or any other text.
int32_t IntOr(std::string_view S, int32_t ADefault) {
    S = rtl::TrimView(S);
    int32_t v = 0;
    auto [end, ec] = std::from_chars(S.data(), S.data() + S.size(), v);
    return ec == std::errc() && end == S.data() + S.size() && !S.empty() ? v : ADefault;
}

// The integer text of a client-data child; -1 when absent or not a number.
int32_t ClientDataInt(const TVrkDOMNode& AShape, std::string_view AName) {
    const TVrkDOMNode* n = AShape.Find("x:ClientData/" + std::string(AName));
    return n ? IntOr(n->Content(), -1) : -1;
}

// fillcolor "#rrggbb" as 0xRRGGBB; a text that is not a number gives the note colour.
uint32_t FillColor(std::string_view AValue) {
    AValue = rtl::TrimView(AValue);
    if (!AValue.empty() && AValue.front() == '#') AValue.remove_prefix(1);
    uint32_t v = 0;
    auto [end, ec] = std::from_chars(AValue.data(), AValue.data() + AValue.size(), v, 16);
    if (ec != std::errc() || end != AValue.data() + AValue.size() || AValue.empty() || v > 0xFFFFFF)
        return 0xFFFFE1;
    return v;
}

// The note takes the shape's colour and anchor: "col1, col1Offs, row1, row1Offs, col2,
// col2Offs, row2, row2Offs"; a missing or bad value takes the default of a note at the cell.
void TakeShape(TXc12Comment& ANote, const TVrkDOMNode& AShape) {
    if (const TVrkDOMAttribute* a = AShape.Attributes().Find("fillcolor"))
        ANote.Color = FillColor(a->Value);
    const int32_t col = ANote.Col(), row = ANote.Row();
    const int32_t defaults[8] = {col + 1, 15, row <= 1 ? 0 : row - 1, 10, col + 3, 31, row + 3, 9};
    std::string_view rest;
    std::string text;
    if (const TVrkDOMNode* n = AShape.Find("x:ClientData/x:Anchor")) text = n->Content();
    rest = text;
    int32_t values[8];
    for (int i = 0; i < 8; ++i) {
        const std::size_t comma = rest.find(',');
        values[i] = IntOr(rest.substr(0, comma), defaults[i]);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    ANote.Col1 = values[0];
    ANote.Col1Offs = values[1];
    ANote.Row1 = values[2];
    ANote.Row1Offs = values[3];
    ANote.Col2 = values[4];
    ANote.Col2Offs = values[5];
    ANote.Row2 = values[6];
    ANote.Row2Offs = values[7];
}

// The namespaces of legacy drawings with the prefixes this library looks for and writes.
constexpr std::pair<std::string_view, std::string_view> kVmlPrefixes[] = {
    {"urn:schemas-microsoft-com:vml", "v"},
    {"urn:schemas-microsoft-com:office:office", "o"},
    {"urn:schemas-microsoft-com:office:excel", "x"}};

std::string_view VmlPrefixOf(std::string_view AUri) {
    for (const auto& [uri, prefix] : kVmlPrefixes)
        if (uri == AUri) return prefix;
    return {};
}

// The prefix of a qualified name, empty without one.
std::string_view PrefixOf(std::string_view AQName) {
    const std::size_t colon = AQName.find(':');
    return colon == std::string_view::npos ? std::string_view() : AQName.substr(0, colon);
}

// True when some element binds v, o or x to another namespace: renaming would then be wrong.
bool VmlPrefixTaken(const TVrkDOMNode& ANode, int ADepth = 0) {
    if (ADepth > 256) return true;
    for (int i = 0; i < ANode.Attributes().Count(); ++i) {
        const TVrkDOMAttribute& a = *ANode.Attributes().Items(i);
        if (!a.Name.starts_with("xmlns:")) continue;
        std::string_view prefix = std::string_view(a.Name).substr(6);
        if ((prefix == "v" || prefix == "o" || prefix == "x") && VmlPrefixOf(a.Value) != prefix)
            return true;
    }
    for (int i = 0; i < ANode.Count(); ++i)
        if (VmlPrefixTaken(*ANode.Items(i), ADepth + 1)) return true;
    return false;
}

// Renames the VML names of ANode and below to the prefixes v, o and x, by the declarations in
// scope (AScope: a file's prefix, or "" for the default namespace, to ours); a declaration of
// another prefix for these namespaces is renamed with them.
void UseVmlPrefixes(TVrkDOMNode& ANode, std::map<std::string, std::string, std::less<>> AScope,
                    int ADepth = 0) {
    if (ADepth > 256) return;
    TVrkDOMAttributes& attrs = ANode.Attributes();
    for (int i = 0; i < attrs.Count(); ++i) {
        TVrkDOMAttribute& a = *attrs.Items(i);
        if (a.Name != "xmlns" && !a.Name.starts_with("xmlns:")) continue;
        std::string prefix = a.Name.size() > 5 ? a.Name.substr(6) : std::string();
        std::string_view ours = VmlPrefixOf(a.Value);
        if (ours.empty()) {
            AScope.erase(prefix);
            continue;
        }
        AScope[prefix] = std::string(ours);
        if (!prefix.empty() && prefix != ours && !attrs.Find("xmlns:" + std::string(ours)))
            a.Name = "xmlns:" + std::string(ours);
    }
    auto rename = [&](std::string& AName, bool AElement) {
        std::string_view prefix = PrefixOf(AName);
        if (prefix.empty() && !AElement) return; // an unprefixed attribute has no namespace
        auto at = AScope.find(prefix);
        if (at == AScope.end() || at->second == prefix) return;
        AName = at->second + ":" + AName.substr(prefix.empty() ? 0 : prefix.size() + 1);
    };
    std::string name = ANode.QName();
    rename(name, true);
    ANode.SetQName(std::move(name));
    for (int i = 0; i < attrs.Count(); ++i)
        if (!attrs.Items(i)->Name.starts_with("xmlns")) rename(attrs.Items(i)->Name, false);
    for (int i = 0; i < ANode.Count(); ++i)
        UseVmlPrefixes(*ANode.Items(i), AScope, ADepth + 1);
}

// Shapes are found, and new note shapes written, under the prefixes v, o and x: a part that
// names the VML namespaces otherwise is renamed to them, its top element declaring all three.
void NormalizeVmlPrefixes(TVrkSimpleDOM& ADom) {
    if (ADom.Empty() || ADom.Root()->Count() == 0) return;
    TVrkDOMNode& top = *ADom.Root()->Items(0);
    if (VmlPrefixTaken(top)) return;
    UseVmlPrefixes(top, {});
    for (const auto& [uri, prefix] : kVmlPrefixes)
        if (!top.Attributes().Find("xmlns:" + std::string(prefix)))
            top.Attributes().Add("xmlns:" + std::string(prefix), uri);
}

} // namespace

// The VML part whole into the sheet's DOM, its own relationships as "type&target" lines. A
// part that is missing or does not parse leaves the DOM empty, with a warning.
void TXLSReadXLSX::ReadVmlDrawing(const std::string& ARId) {
    TVrkSimpleDOM& dom = FCurrSheet->VmlDrawing();
    std::vector<std::string> rels;
    try {
        std::unique_ptr<rtl::TStream> data = FManager.FileData().OPC().ReadVmlDrawing(ARId, rels);
        if (!data) return;
        dom.LoadFromStream(data.get());
        NormalizeVmlPrefixes(dom);
    } catch (const std::exception& e) {
        dom.Clear();
        Warn(std::string("VML drawing not read: ") + e.what());
        return;
    }
    for (std::string& r : rels)
        FCurrSheet->VmlDrawingRels().Add(std::move(r));
}

// One note of the comments part. A ref that is no cell skips the note with a warning.
void TXLSReadXLSX::OnComment(TVRKBase* ASender) {
    auto& e = static_cast<sml::TCT_Comment&>(*ASender);
    int32_t col = 0, row = 0;
    if (!RefStrToColRow(e.FRef, col, row)) {
        Warn("Note at \"" + e.FRef + "\" skipped: not a cell");
        return;
    }
    TXc12Comment* note = FCurrSheet->Comments().Add();
    TXc12DynFontRunArray runs;
    GetRst(e.FText, note->Text, runs);
    if (runs.empty()) {
        TXc12FontRun run;
        run.Font = FManager.StyleSheet().Fonts().DefaultFont();
        run.Font->IncRef();
        runs.push_back(run);
    }
    note->AssignFontRuns(runs);
    for (const TXc12FontRun& r : runs) // AssignFontRuns took its own uses
        if (r.Font) r.Font->DecRef();
    note->SetCol(col);
    note->SetRow(row);
    note->GUID = e.FGuid;
    note->SetTempAuthorId(static_cast<int32_t>(std::min<uint32_t>(e.FAuthorId, INT32_MAX)));
}

// The comments part of the sheet, then each note joined to the VML shape at its cell: the
// shape leaves the sheet's DOM for the note. Shapes of no note stay in the DOM. An author index
// outside the author list leaves the note without author, with a warning.
void TXLSReadXLSX::ReadComments(const std::string& ASheetRId) {
    TXc12Comments& notes = FCurrSheet->Comments();
    const int32_t first = notes.Count();
    std::unique_ptr<rtl::TStream> data;
    try {
        data = FManager.FileData().OPC().ReadComments(ASheetRId);
    } catch (const std::exception& e) {
        Warn(std::string("Notes not read: ") + e.what());
    }
    if (data) {
        std::unique_ptr<sml::TVRKDocXLSX> doc = NewDoc();
        sml::TCT_Comments& c = doc->Comments();
        c.FCommentList.FOnReadComment = [this](TVRKBase* s) { OnComment(s); };
        doc->LoadFromStream(*data);
        TXc12Authors& authors = notes.Authors();
        const int32_t base = authors.Count();
        for (const std::string& name : c.FAuthors.FAuthorVrkList)
            authors.Add(name);
        const int64_t count = authors.Count() - base;
        for (int32_t i = first; i < notes.Count(); ++i) {
            TXc12Comment& n = notes.GetItems(i);
            if (n.TempAuthorId() < count) {
                n.SetAuthor(authors.GetItems(base + n.TempAuthorId()));
            } else {
                n.SetAuthor(nullptr);
                Warn("Note at " + ColRowToRefStr(n.Col(), n.Row()) + ": author " +
                     std::to_string(n.TempAuthorId()) + " is not in the author list");
            }
        }
    }

    TVrkSimpleDOM& dom = FCurrSheet->VmlDrawing();
    if (dom.Empty() || notes.Count() == first) return;
    TVrkDOMNode* top = dom.Root()->Items(0);
    for (int i = 0; i < top->Count();) {
        TVrkDOMNode* shape = top->Items(i);
        const int32_t col = shape->QName() == "v:shape" ? ClientDataInt(*shape, "x:Column") : -1;
        const int32_t row = shape->QName() == "v:shape" ? ClientDataInt(*shape, "x:Row") : -1;
        TXc12Comment* note = col >= 0 && row >= 0 ? notes.Find(col, row) : nullptr;
        if (!note || note->VML()) {
            ++i;
            continue;
        }
        TakeShape(*note, *shape);
        note->SetVML(top->Detach(i)); // the next shape moves into position i
    }
}

} // namespace xls
