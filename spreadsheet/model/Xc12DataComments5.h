// The notes (cell comments) of a worksheet: each note's cell, rich text, author and the VML
// shape that draws its box, and the sheet's list of authors. A note holds exactly one use of
// each run's font, whichever way its runs were set, copied or freed.
#pragma once

#include "spreadsheet/foundation/vrkPSimpleDOM.h"
#include "spreadsheet/model/Xc12Common5.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12StyleItems5.h"
#include "spreadsheet/model/Xc12Utils5.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace xls {

class TXc12DataStyleSheet;
class TXc12Comments;

class TXc12Author : public TXLSStyleObject {
public:
    std::string Name;
    // Names compare with every letter folded ("Åsa" equals "åsa").
    bool Equal(const TXc12Author& AItem) const;
    uint64_t CalcHash() const { return 0; }
    void Assign(const TXc12Author& AItem) { Name = AItem.Name; }
};

// The authors of a sheet's notes; no built-in items. Add never looks for an existing author:
// the reader appends a part's authors in file order so that their indexes stay valid.
class TXc12Authors : public TXLSStyleList<TXc12Author> {
public:
    TXc12Author* Add(std::string AName = std::string());
    // The first author of that name (letters folded), nullptr when none.
    TXc12Author* Find(std::string_view AName) const;
    // The first author of that name, or a new one.
    TXc12Author* FindOrAdd(std::string_view AName);
    void Clear() { ClearItems(); }
    TXc12Author* GetItems(int32_t AIndex) const { return Items(AIndex); }
};

class TXc12Comment : public TXc12Data {
public:
    explicit TXc12Comment(TXc12Comments* AOwner) : FOwner(AOwner) {}
    // Releases the run fonts' uses and frees the shape.
    ~TXc12Comment() override;
    TXc12Comment(const TXc12Comment&) = delete;
    TXc12Comment& operator=(const TXc12Comment&) = delete;

    TXc12Comments* Owner() const { return FOwner; }
    int32_t Col() const { return FCol; }
    int32_t Row() const { return FRow; }
    // The first column (row) set is remembered as the cell the note was read at.
    void SetCol(int32_t AValue);
    void SetRow(int32_t AValue);
    int32_t OrigCol() const { return FOrigCol; }
    int32_t OrigRow() const { return FOrigRow; }
    TXLSCellArea Ref() const { return {FRow, FRow, FCol, FCol}; }

    std::string Text;
    std::string GUID;
    int32_t AuthorId = 0; // the author's index in the comments part being written
    int32_t Col1 = 0, Col1Offs = 0, Row1 = 0, Row1Offs = 0, Col2 = 0, Col2Offs = 0, Row2 = 0,
            Row2Offs = 0;      // the anchor of the box
    uint32_t Color = 0xFFFFE1; // RGB of the box

    // ---- Font runs: each holds one use of its font.
    int32_t Count() const { return static_cast<int32_t>(FFontRuns.size()); }
    const TXc12FontRun& GetItems(int32_t AIndex) const;
    const TXc12DynFontRunArray& FontRuns() const { return FFontRuns; }
    // Appends a run from character AIndex in AFont (a font of the note's style sheet), taking
    // one use of it.
    TXc12FontRun& AddFontRun(int32_t AIndex, TXc12Font* AFont);
    // The runs become ARuns (fonts of the note's style sheet); the old runs' uses are released
    // and one use of each new run's font is taken.
    void AssignFontRuns(const TXc12DynFontRunArray& ARuns);
    // Releases the runs' uses and empties the font and phonetic runs.
    void ClearFontRuns();
    TXc12DynPhoneticRunArray PhoneticRuns;

    // ---- Author: an item of the owner's author list, or while a part is read, its index.
    TXc12Author* Author() const { return FAuthor; }
    void SetAuthor(TXc12Author* AValue) { FAuthor = AValue; }
    int32_t TempAuthorId() const { return FTempAuthorId; }
    void SetTempAuthorId(int32_t AValue) { FTempAuthorId = AValue; }

    // ---- The note's v:shape of the sheet's VML drawing, nullptr when none.
    TVrkDOMNode* VML() const { return FVML.get(); }
    void SetVML(std::unique_ptr<TVrkDOMNode> ANode) { FVML = std::move(ANode); }
    // A new default shape (hidden, 120 x 59.25 pt, #ffffe1, shadowed) with the next note id.
    void SetDefault();
    // Writes the note's cell into the shape and shifts a read anchor by the distance moved
    // since the last update.
    void UpdateVML();

    // A copy of another note, possibly of another workbook: run fonts found or added in this
    // note's style sheet, the author found or added by name in this note's author list.
    void Assign(const TXc12Comment& AComment);

private:
    void ReleaseFonts();
    TXc12Comments* FOwner;
    int32_t FCol = 0, FRow = 0;
    int32_t FOrigCol = -1, FOrigRow = -1;
    TXc12DynFontRunArray FFontRuns;
    TXc12Author* FAuthor = nullptr; // not owned
    int32_t FTempAuthorId = 0;
    std::unique_ptr<TVrkDOMNode> FVML;
};

// The note ids of default shapes count across every workbook of the process; the last one given.
int32_t Xc12LastNoteId();

class TXc12Comments : public TXc12List<TXc12Comment> {
public:
    explicit TXc12Comments(TXc12DataStyleSheet* AStyles) : FStyles(AStyles) {}
    // Frees the notes before the authors they point at.
    ~TXc12Comments() override { FItems.clear(); }

    TXc12DataStyleSheet* Styles() const { return FStyles; }
    TXc12Authors& Authors() { return FAuthors; }
    const TXc12Authors& Authors() const { return FAuthors; }
    TXc12Comment* Add() { return Append(std::make_unique<TXc12Comment>(this)); }
    // The first note of the cell, nullptr when none.
    TXc12Comment* Find(int32_t ACol, int32_t ARow) const;
    // Frees the notes, then empties the author list.
    void Clear() override;
    TXc12Comment& GetItems(int32_t AIndex) const { return Items(AIndex); }

private:
    TXc12DataStyleSheet* FStyles;
    TXc12Authors FAuthors;
};

} // namespace xls
