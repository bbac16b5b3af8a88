// The programmer's notes over the sheet's model note list.
#include "spreadsheet/api/XLSComments5.h"

#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/XLSUtils5.h"
#include "spreadsheet/model/Xc12DataComments5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/richtext/XLSFontRunBuilder.h"

#include <algorithm>
#include <set>
#include <utility>

namespace xls {

// ---- One note --------------------------------------------------------------------------------

int32_t TXLSComment::Col() const {
    return FXc12Comment->Col();
}

void TXLSComment::SetCol(int32_t AValue) {
    FXc12Comment->SetCol(AValue);
}

int32_t TXLSComment::Row() const {
    return FXc12Comment->Row();
}

void TXLSComment::SetRow(int32_t AValue) {
    FXc12Comment->SetRow(AValue);
}

// A note without an author gives an empty name.
std::string TXLSComment::Author() const {
    return FXc12Comment->Author() ? FXc12Comment->Author()->Name : std::string();
}

// Names are matched exactly: folding letters would turn a note by "anna" into one by "Anna".
void TXLSComment::SetAuthor(std::string_view AValue) {
    // Notes share the entries of one author list. The search stops at the first equal name, and an
    // entry is added only if there is none.
    TXc12Authors& authors = FOwner->Xc12Comments().Authors();
    TXc12Author* author = nullptr;
    for (int32_t i = 0; i < authors.Count() && !author; ++i)
        if (authors.GetItems(i)->Name == AValue) author = authors.GetItems(i);
    FXc12Comment->SetAuthor(author ? author : authors.Add(std::string(AValue)));
}

std::string TXLSComment::PlainText() const {
    return FXc12Comment->Text;
}

void TXLSComment::SetPlainText(std::string_view AValue) {
    // The runs belong to positions in the old text, so they go before it is replaced.
    FXc12Comment->ClearFontRuns();
    FXc12Comment->Text = AValue;
}

std::string TXLSComment::PlainTextNoAuthor() const {
    const std::string& text = FXc12Comment->Text;
    const std::string head = Author() + ":";
    // A text shorter than the head simply compares unequal, since compare limits the length
    // itself.
    return text.compare(0, head.size(), head) == 0 ? text.substr(head.size()) : text;
}

// ---- The list --------------------------------------------------------------------------------

TXLSComments::TXLSComments(TXc12Manager* AManager, TXc12Comments* AComments)
    : FManager(AManager), FStyleSheet(&AManager->StyleSheet()), FXc12Comments(AComments) {
    // Each wrapper points at the model note with the same index. Adding, deleting and clearing
    // must change both lists alike, because Delete uses one index for both.
    for (int32_t i = 0; i < AComments->Count(); ++i)
        FItems.push_back(std::make_unique<TXLSComment>(this, &AComments->GetItems(i)));
}

TXLSComments::~TXLSComments() = default;

TXLSComment& TXLSComments::Items(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return *FItems[static_cast<std::size_t>(AIndex)];
}

// Searches in list order and returns the first note on the cell, or -1.
int32_t TXLSComments::FindIndex(int32_t ACol, int32_t ARow) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (FItems[static_cast<std::size_t>(i)]->Col() == ACol &&
            FItems[static_cast<std::size_t>(i)]->Row() == ARow)
            return i;
    return -1;
}

TXLSComment* TXLSComments::Find(int32_t ACol, int32_t ARow) const {
    const int32_t i = FindIndex(ACol, ARow);
    return i < 0 ? nullptr : FItems[static_cast<std::size_t>(i)].get();
}

// Appends to both lists at once. The caller still has to give the note its cell.
TXLSComment* TXLSComments::Add() {
    FItems.push_back(std::make_unique<TXLSComment>(this, FXc12Comments->Add()));
    return FItems.back().get();
}

// ABold counts only if no font was set through Font or HeadingFont; otherwise the set font
// decides.
TXc12Font* TXLSComments::MakeFont(const TXLSCommentFont* AFont, bool ABold) const {
    TXc12Fonts& fonts = FStyleSheet->Fonts();
    return AFont ? fonts.MakeCommentFont(AFont->Name, AFont->Size, AFont->Bold, AFont->Italic)
                 : fonts.MakeCommentFont(ABold);
}

// A cell keeps one note, so an existing one is deleted first. Any pointer to that note is invalid
// afterwards.
TXLSComment* TXLSComments::NewNote(int32_t ACol, int32_t ARow) {
    if (const int32_t i = FindIndex(ACol, ARow); i >= 0) Delete(i);
    TXLSComment* c = Add();
    TXc12Comment& note = *c->Xc12Comment();
    // The defaults come first, so that they cannot undo the cell and author set next.
    note.SetDefault();
    note.SetCol(ACol);
    note.SetRow(ARow);
    c->SetAuthor(FAuthor);
    return c;
}

TXLSComment* TXLSComments::Add(int32_t ACol, int32_t ARow, std::string_view AText) {
    TXLSComment* c = NewNote(ACol, ARow);
    TXc12Comment& note = *c->Xc12Comment();
    note.Text = FAuthor.empty() ? std::string(AText) : FAuthor + ":\r" + std::string(AText);
    note.Col1 = 1;
    note.Row1 = 1;
    note.Col2 = 4;
    note.Row2 = 6;
    int32_t body = 0;
    if (!FAuthor.empty()) {
        note.AddFontRun(0, MakeFont(FHeadingFont.get(), true));
        // Run positions count UTF-16 units, not the bytes of the UTF-8 text. For "Anna" the body
        // starts at 4 + 1 = 5, just after the colon, so the heading font covers "Anna:".
        body = static_cast<int32_t>(rtl::Utf16Length(FAuthor)) + 1;
    }
    // Without an author there is no heading, and this run starts at 0 and covers the whole text.
    note.AddFontRun(body, MakeFont(FFont.get(), false));
    return c;
}

TXLSComment* TXLSComments::Add(int32_t ACol, int32_t ARow, std::string_view AAuthor,
                               std::string_view AText) {
    // The author stays set and is also used for notes added later without one.
    FAuthor = AAuthor;
    return Add(ACol, ARow, AText);
}

TXLSComment* TXLSComments::AddSimpleTags(int32_t ACol, int32_t ARow, std::string_view AText) {
    // Parsed first: a bad tag that raises leaves the cell's note as it was.
    TXLSFontRunBuilder builder(FManager);
    // The heading is written as tags too, so the builder works out the positions of all runs in
    // one pass.
    builder.FromSimpleTags(FAuthor.empty() ? std::string(AText)
                                           : "<b>" + FAuthor + ":\r</b>" + std::string(AText));
    TXLSComment* c = NewNote(ACol, ARow);
    TXc12Comment& note = *c->Xc12Comment();
    // The builder's text is the one its runs refer to, so both must be taken together.
    note.Text = builder.FText;
    note.AssignFontRuns(builder.FRuns);
    // The note took its own use of every run font; the builder's go.
    FStyleSheet->XFEditor().FreeFonts(builder.FRuns);
    return c;
}

std::string TXLSComments::GetAsSimpleTags(int32_t ACol, int32_t ARow) const {
    const TXLSComment* c = Find(ACol, ARow);
    if (!c) return {};
    const TXc12Comment& note = *c->Xc12Comment();
    return FontRunsToSimpleTags(note.Text, note.FontRuns(), *FStyleSheet->Fonts().DefaultFont());
}

std::string TXLSComments::GetAsPlainText(int32_t ACol, int32_t ARow) const {
    const TXLSComment* c = Find(ACol, ARow);
    return c ? c->PlainText() : std::string();
}

void TXLSComments::Delete(int32_t AIndex) {
    // Called only for its index check, which must come before the erase: erasing at a bad position
    // is undefined.
    Items(AIndex);
    // The wrapper goes before the model note it points to.
    FItems.erase(FItems.begin() + AIndex);
    FXc12Comments->Delete(AIndex);
}

void TXLSComments::Delete(int32_t ACol, int32_t ARow) {
    if (const int32_t i = FindIndex(ACol, ARow); i >= 0) Delete(i);
}

void TXLSComments::Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    // Walks backwards, so a deletion only shifts notes already visited. All four bounds are
    // inclusive.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const TXLSComment& c = *FItems[static_cast<std::size_t>(i)];
        if (c.Col() >= ACol1 && c.Col() <= ACol2 && c.Row() >= ARow1 && c.Row() <= ARow2) Delete(i);
    }
}

void TXLSComments::Clear() {
    // The wrappers go first, as they point into the model list.
    FItems.clear();
    FXc12Comments->Clear();
}

void TXLSComments::Assign(const TXLSComments& AOther) {
    for (int32_t i = 0; i < AOther.Count(); ++i)
        Add()->Xc12Comment()->Assign(*AOther.Items(i).Xc12Comment());
}

// Keeps notes on their cells when the sheet is edited. Rows and columns share one path through pos
// and setPos; kinds without a case leave the notes alone.
void TXLSComments::FollowEdit(const TXLSSheetEdit& AEdit) {
    const bool rows = AEdit.Kind == xsekInsertRows || AEdit.Kind == xsekDeleteRows;
    const int32_t last = rows ? XLS_MAXROW : XLS_MAXCOL;
    auto pos = [&](const TXLSComment& C) { return rows ? C.Row() : C.Col(); };
    auto setPos = [&](TXLSComment& C, int32_t P) { rows ? C.SetRow(P) : C.SetCol(P); };
    switch (AEdit.Kind) {
    case xsekInsertRows:
    case xsekInsertColumns: {
        const int32_t at = rows ? AEdit.Row1 : AEdit.Col1;
        const int32_t count = rows ? AEdit.DeltaRow : AEdit.DeltaCol;
        for (int32_t i = Count() - 1; i >= 0; --i) {
            TXLSComment& c = Items(i);
            if (pos(c) < at) continue;
            // A note that would pass the sheet's last row or column is deleted. Inserting 3 rows
            // at 10 moves a note from row 12 to 15 and leaves one in row 9.
            if (pos(c) > last - count)
                Delete(i);
            else
                setPos(c, pos(c) + count);
        }
        break;
    }
    case xsekDeleteRows:
    case xsekDeleteColumns: {
        const int32_t first = rows ? AEdit.Row1 : AEdit.Col1;
        const int32_t end = rows ? AEdit.Row2 : AEdit.Col2;
        for (int32_t i = Count() - 1; i >= 0; --i) {
            TXLSComment& c = Items(i);
            // Deleting rows 5-7 moves a note from row 9 to 6, since 7 - 5 + 1 = 3 rows go, and
            // removes one in row 6.
            if (pos(c) > end)
                setPos(c, pos(c) - (end - first + 1));
            else if (pos(c) >= first)
                Delete(i);
        }
        break;
    }
    case xsekDelete:
        // Clearing cells removes their notes only if the edit asks for it.
        if (AEdit.Options & DelOpt(xdoComments))
            Delete(AEdit.Col1, AEdit.Row1, AEdit.Col2, AEdit.Row2);
        break;
    default:
        break;
    }
}

// Works in three steps: collect the notes to carry, delete those in the way, then set the new
// cells. Positions change last because the earlier tests rely on the old ones.
void TXLSComments::MoveCopy(bool AMove, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                            int32_t ADeltaCol, int32_t ADeltaRow) {
    // Without an offset the notes would land on themselves, and a copy would delete its originals.
    if (ADeltaCol == 0 && ADeltaRow == 0) return;
    auto inSource = [&](const TXLSComment& C) {
        return C.Col() >= ACol1 && C.Col() <= ACol2 && C.Row() >= ARow1 && C.Row() <= ARow2;
    };
    auto onSheet = [&](const TXLSComment& C) {
        const int32_t c = C.Col() + ADeltaCol, r = C.Row() + ADeltaRow;
        return c >= 0 && c <= XLS_MAXCOL && r >= 0 && r <= XLS_MAXROW;
    };
    // The notes carried; a copy makes them first, so that the originals may give way below.
    std::vector<TXLSComment*> carried;
    // Copies are appended during the loop; the old count keeps them from being copied again and
    // from the deletion below.
    const int32_t before = Count();
    for (int32_t i = 0; i < before; ++i) {
        TXLSComment& c = Items(i);
        if (!inSource(c) || !onSheet(c)) continue;
        if (AMove) {
            carried.push_back(&c);
        } else {
            TXLSComment* copy = Add();
            copy->Xc12Comment()->Assign(*c.Xc12Comment());
            // The copy must not share the identifier of its original.
            copy->Xc12Comment()->GUID.clear();
            carried.push_back(copy);
        }
    }
    // The cells the carried notes will occupy; other notes there have to give way.
    std::set<std::pair<int32_t, int32_t>> landing;
    for (const TXLSComment* c : carried)
        landing.emplace(c->Col() + ADeltaCol, c->Row() + ADeltaRow);
    for (int32_t i = before - 1; i >= 0; --i) {
        TXLSComment& c = Items(i);
        const bool moves = AMove && inSource(c);
        // A moved note goes only if it would leave the sheet, even when it stands on a landing
        // cell. Moving rows 0-1 down by one keeps the note in row 1, which moves on itself, but
        // deletes one in row 2. When copying, the original in row 1 gives way to the copy from row
        // 0.
        if (moves ? !onSheet(c) : landing.count({c.Col(), c.Row()}) != 0) Delete(i);
    }
    for (TXLSComment* c : carried) {
        c->SetCol(c->Col() + ADeltaCol);
        c->SetRow(c->Row() + ADeltaRow);
    }
}

// Applies to the text of notes made later by the plain Add; existing notes keep their runs.
void TXLSComments::Font(std::string_view AName, int32_t ASize, bool ABold, bool AItalic) {
    if (!FFont) FFont = std::make_unique<TXLSCommentFont>();
    *FFont = {std::string(AName), ASize, ABold, AItalic};
}

// The same for the author heading, which is bold by default until this is called.
void TXLSComments::HeadingFont(std::string_view AName, int32_t ASize, bool ABold, bool AItalic) {
    if (!FHeadingFont) FHeadingFont = std::make_unique<TXLSCommentFont>();
    *FHeadingFont = {std::string(AName), ASize, ABold, AItalic};
}

} // namespace xls
