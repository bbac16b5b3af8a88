// Notes and authors: font uses of the runs, copies across workbooks, the default VML shape and
// keeping the shape in line with the note's cell.
#include "spreadsheet/model/Xc12DataComments5.h"

#include "spreadsheet/model/XLSUtils5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include "platform/rtl/Utf8.h"

#include <atomic>
#include <charconv>

namespace xls {

namespace {

// Keeps the font uses of a note's runs balanced while notes are built, copied and freed, and ties
// each note to its cell, its author and its VML shape. Assign maps another note's fonts and author
// to this note's own style sheet and author list, then passes the runs to AssignFontRuns, which
// takes the uses. SetCol and SetRow change only the numbers; the shape follows when UpdateVML is
// called. The counter is atomic because notes of every workbook in the process draw ids from it.
std::atomic<int32_t> NoteIdCounter{0};

// One line; "%d" takes the note id.
constexpr std::string_view DefaultShape =
    "<v:shape id=\"vodka_%d\" type=\"#_x0000_t202\" "
    "style=\"position:absolute;width:120pt;height:59.25pt;visibility:hidden\" "
    "fillcolor=\"#ffffe1\" o:insetmode=\"auto\">  <v:fill color2=\"#ffffe1\"/>  "
    "<v:shadow on=\"t\" color=\"black\" obscured=\"t\"/>  <v:path o:connecttype=\"none\"/>  "
    "<v:textbox style=\"mso-direction-alt:auto\">    <div style=\"text-align:left\"/>  "
    "</v:textbox>  <x:ClientData ObjectType=\"Note\">    <x:MoveWithCells/>    "
    "<x:SizeWithCells/>    <x:AutoFill>False</x:AutoFill>    <x:Row>1</x:Row>    "
    "<x:Column>1</x:Column>  </x:ClientData></v:shape>";

// A whole number, or 0 for any other text.
int32_t AnchorValue(std::string_view S) {
    // "12" gives 12. "12px" also parses as 12, but the scan stops before the end of the text, so
    // the result is 0, as for an empty or overflowing number.
    int32_t v = 0;
    auto [p, ec] = std::from_chars(S.data(), S.data() + S.size(), v);
    return ec == std::errc() && p == S.data() + S.size() ? v : 0;
}

} // namespace

int32_t Xc12LastNoteId() {
    return NoteIdCounter.load();
}

// ---- Authors ----------------------------------------------------------------------------------

bool TXc12Author::Equal(const TXc12Author& AItem) const {
    return rtl::SameText(Name, AItem.Name);
}

TXc12Author* TXc12Authors::Add(std::string AName) {
    auto a = std::make_unique<TXc12Author>();
    a->Name = std::move(AName);
    return TXLSStyleList::Add(std::move(a));
}

TXc12Author* TXc12Authors::Find(std::string_view AName) const {
    for (const auto& a : FItems)
        if (rtl::SameText(a->Name, AName)) return a.get();
    return nullptr;
}

TXc12Author* TXc12Authors::FindOrAdd(std::string_view AName) {
    TXc12Author* a = Find(AName);
    return a ? a : Add(std::string(AName));
}

// ---- Notes ------------------------------------------------------------------------------------

TXc12Comment::~TXc12Comment() {
    ReleaseFonts();
}

void TXc12Comment::SetCol(int32_t AValue) {
    FCol = AValue;
    // -1 means no cell was set yet. SetCol(3) and then SetCol(5) leave 3 here, and UpdateVML takes
    // the difference of 2 as the distance moved.
    if (FOrigCol < 0) FOrigCol = AValue;
}

void TXc12Comment::SetRow(int32_t AValue) {
    FRow = AValue;
    if (FOrigRow < 0) FOrigRow = AValue;
}

const TXc12FontRun& TXc12Comment::GetItems(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FFontRuns[std::size_t(AIndex)];
}

void TXc12Comment::ReleaseFonts() {
    // The fonts have to be released while the array still names them. A note without an owner or
    // style sheet only drops its runs.
    if (FOwner && FOwner->Styles()) FOwner->Styles()->XFEditor().FreeFonts(FFontRuns);
    FFontRuns.clear();
}

TXc12FontRun& TXc12Comment::AddFontRun(int32_t AIndex, TXc12Font* AFont) {
    if (AFont) AFont->Use();
    FFontRuns.push_back({AIndex, AFont});
    // The reference holds only until the next change of the runs, since the vector may move its
    // items.
    return FFontRuns.back();
}

void TXc12Comment::AssignFontRuns(const TXc12DynFontRunArray& ARuns) {
    // A copy first: ARuns may be this note's own runs. Uses before releases, so that a font of
    // both the old and the new runs never reaches 0 between.
    TXc12DynFontRunArray runs = ARuns;
    for (const auto& r : runs)
        if (r.Font) r.Font->Use();
    ReleaseFonts();
    FFontRuns = std::move(runs);
}

void TXc12Comment::ClearFontRuns() {
    ReleaseFonts();
    PhoneticRuns.clear();
}

void TXc12Comment::Assign(const TXc12Comment& AComment) {
    FCol = AComment.FCol;
    FRow = AComment.FRow;
    FOrigCol = AComment.FOrigCol;
    FOrigRow = AComment.FOrigRow;
    Text = AComment.Text;

    TXc12DataStyleSheet* styles = FOwner ? FOwner->Styles() : nullptr;
    TXc12DynFontRunArray runs = AComment.FFontRuns;
    for (auto& r : runs) {
        if (!r.Font || !styles) continue;
        TXc12Fonts& fonts = styles->Fonts();
        if (fonts.Contains(r.Font)) continue;
        // The font is looked up by its content, so copying several notes with the same foreign
        // font adds it to this style sheet once.
        TXc12Font* f = fonts.Find(*r.Font);
        if (!f) {
            f = fonts.Add();
            f->Assign(*r.Font);
        }
        r.Font = f;
    }
    AssignFontRuns(runs);
    PhoneticRuns = AComment.PhoneticRuns;

    // The other note's author belongs to another list and may be freed with it, so only the name
    // is carried over.
    FAuthor =
        AComment.FAuthor && FOwner ? FOwner->Authors().FindOrAdd(AComment.FAuthor->Name) : nullptr;
    FTempAuthorId = AComment.FTempAuthorId;
    GUID = AComment.GUID;
    FVML = AComment.FVML ? AComment.FVML->Clone() : nullptr;
    AuthorId = AComment.AuthorId;
    Col1 = AComment.Col1;
    Col1Offs = AComment.Col1Offs;
    Row1 = AComment.Row1;
    Row1Offs = AComment.Row1Offs;
    Col2 = AComment.Col2;
    Col2Offs = AComment.Col2Offs;
    Row2 = AComment.Row2;
    Row2Offs = AComment.Row2Offs;
    Color = AComment.Color;
}

void TXc12Comment::SetDefault() {
    FVML.reset();
    const int32_t id = ++NoteIdCounter;
    std::string text(DefaultShape);
    text.replace(text.find("%d"), 2, std::to_string(id));
    TVrkSimpleDOM dom;
    dom.LoadFromString(text);
    // Detach takes the node out of the DOM, which is destroyed at the end of this method.
    if (dom.Root()->Count() > 0) FVML = dom.Root()->Detach(0);
}

void TXc12Comment::UpdateVML() {
    if (!FVML) return;
    TVrkDOMNode* data = FVML->Find("x:ClientData");
    if (!data) return;
    if (TVrkDOMNode* n = data->Find("x:Column")) n->SetContent(std::to_string(FCol));
    if (TVrkDOMNode* n = data->Find("x:Row")) n->SetContent(std::to_string(FRow));
    // A note read at column 3 and now at column 5 gives 2. An original column that was never set
    // gives no shift.
    const int32_t dCol = FOrigCol < 0 ? 0 : FCol - FOrigCol;
    const int32_t dRow = FOrigRow < 0 ? 0 : FRow - FOrigRow;
    TVrkDOMNode* anchor = data->Find("x:Anchor");
    if ((dCol == 0 && dRow == 0) || !anchor) return;
    // The anchor now stands for the current cell: a second write does not shift it again.
    FOrigCol = FCol;
    FOrigRow = FRow;

    std::vector<std::string> values;
    std::string rest = anchor->Content();
    for (;;) {
        const std::size_t comma = rest.find(',');
        // After the last comma find returns npos, so substr takes the whole rest and the final
        // value is stored before the loop ends.
        values.push_back(TrimWS(rest.substr(0, comma)));
        if (comma == std::string::npos) break;
        rest.erase(0, comma + 1);
    }
    if (values.size() != 8) return;
    // Values 0 and 4 are columns, 2 and 6 rows; the others are offsets and stay. With a move of 2
    // columns and 1 row, "1, 15, 0, 2, 3, 15, 4, 2" becomes "3,15,1,2,5,15,5,2".
    for (std::size_t i : {0u, 4u})
        values[i] = std::to_string(AnchorValue(values[i]) + dCol);
    for (std::size_t i : {2u, 6u})
        values[i] = std::to_string(AnchorValue(values[i]) + dRow);
    std::string joined = values[0];
    for (std::size_t i = 1; i < values.size(); ++i)
        joined += "," + values[i];
    anchor->SetContent(joined);
}

// ---- The list ---------------------------------------------------------------------------------

TXc12Comment* TXc12Comments::Find(int32_t ACol, int32_t ARow) const {
    for (const auto& c : FItems)
        if (c->Col() == ACol && c->Row() == ARow) return c.get();
    return nullptr;
}

void TXc12Comments::Clear() {
    TXc12List::Clear();
    FAuthors.Clear();
}

} // namespace xls
