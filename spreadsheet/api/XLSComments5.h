// The programmer's notes of a worksheet: one wrapper per note of the sheet's model list, in the
// same order. A note is added at a cell with an author heading in its own font, found, read
// and deleted by cell or area; the fonts and the author of new notes persist between calls.
#pragma once

#include "spreadsheet/api/XLSStructEdit5.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

class TXc12Manager;
class TXc12DataStyleSheet;
class TXc12Comments;
class TXc12Comment;
class TXc12Font;
class TXLSComments;

// A font asked for notes: name, size in points, bold, italic.
struct TXLSCommentFont {
    std::string Name;
    int32_t Size = 0;
    bool Bold = false, Italic = false;
};

class TXLSComment {
public:
    TXLSComment(TXLSComments* AOwner, TXc12Comment* AComment)
        : FOwner(AOwner), FXc12Comment(AComment) {}

    int32_t Col() const;
    void SetCol(int32_t AValue);
    int32_t Row() const;
    void SetRow(int32_t AValue);
    // The author's name; empty without author. Setting takes the author of exactly that name
    // from the sheet's author list, adding one when there is none.
    std::string Author() const;
    void SetAuthor(std::string_view AValue);
    std::string PlainText() const;
    // Stores the text without any font runs.
    void SetPlainText(std::string_view AValue);
    // The text after "author:" when it begins so (the heading's line break kept), else all.
    std::string PlainTextNoAuthor() const;
    bool Visible() const { return true; }
    TXc12Comment* Xc12Comment() const { return FXc12Comment; }

private:
    TXLSComments* FOwner;       // not owned
    TXc12Comment* FXc12Comment; // the model note; not owned
};

class TXLSComments {
public:
    TXLSComments(TXc12Manager* AManager, TXc12Comments* AComments);
    ~TXLSComments();
    TXLSComments(const TXLSComments&) = delete;
    TXLSComments& operator=(const TXLSComments&) = delete;

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // The list's index error outside 0..Count-1.
    TXLSComment& Items(int32_t AIndex) const;
    // The first note at the cell; nullptr / -1 when none.
    TXLSComment* Find(int32_t ACol, int32_t ARow) const;
    int32_t FindIndex(int32_t ACol, int32_t ARow) const;

    // A new empty note at the end.
    TXLSComment* Add();
    // A note at the cell (replacing one there) headed "author:" + CR in the heading font when
    // an author is set, the text in the body font.
    TXLSComment* Add(int32_t ACol, int32_t ARow, std::string_view AText);
    // Sets the author for this and every later note, then as Add(col, row, text).
    TXLSComment* Add(int32_t ACol, int32_t ARow, std::string_view AAuthor, std::string_view AText);
    void SetAsPlainText(int32_t ACol, int32_t ARow, std::string_view AText) {
        Add(ACol, ARow, AText);
    }
    std::string GetAsPlainText(int32_t ACol, int32_t ARow) const;
    // A note at the cell (replacing one there) from text with simple formatting tags
    // ("<b>bold</b> <c:FF0000>red"), headed "<b>author:" + CR + "</b>" when an author is set;
    // the tags become the note's font runs. The anchor keeps the default shape's. A bad tag is
    // error 6005 of the error manager.
    TXLSComment* AddSimpleTags(int32_t ACol, int32_t ARow, std::string_view AText);
    void SetAsSimpleTags(int32_t ACol, int32_t ARow, std::string_view AText) {
        AddSimpleTags(ACol, ARow, AText);
    }
    // The note at the cell as simple tags (its runs as the tags that give them); empty when
    // there is none.
    std::string GetAsSimpleTags(int32_t ACol, int32_t ARow) const;

    // Removes the note at an index (the list's index error outside), at a cell, or every note
    // whose cell lies in the area (corners included).
    void Delete(int32_t AIndex);
    void Delete(int32_t ACol, int32_t ARow);
    void Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
    // Empties the notes and the sheet's authors.
    void Clear();
    // Appends a copy of each note of the other list (fonts and authors found or added here).
    void Assign(const TXLSComments& AOther);

    // The fonts of the body and of the heading of later notes; cleared: the default note
    // font (Tahoma 8, the heading bold).
    void Font(std::string_view AName, int32_t ASize, bool ABold, bool AItalic);
    void HeadingFont(std::string_view AName, int32_t ASize, bool ABold, bool AItalic);
    void ClearFont() { FFont.reset(); }
    void ClearHeadingFont() { FHeadingFont.reset(); }
    const std::string& Author() const { return FAuthor; }
    void ColWidthChanged(int32_t, int32_t) {}

    // The notes follow a structure edit of their sheet: inserted lines push the notes from
    // there on (those pushed past the sheet's edge go), deleted lines take their notes and
    // pull the later ones back, a delete with xdoComments removes the rectangle's notes.
    void FollowEdit(const TXLSSheetEdit& AEdit);
    // The rectangle's notes moved, or copied, by the offsets. A note already at a destination
    // cell gives way; notes that would leave the sheet are not carried (a move deletes them).
    void MoveCopy(bool AMove, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                  int32_t ADeltaCol, int32_t ADeltaRow);

    TXc12Comments& Xc12Comments() const { return *FXc12Comments; }

private:
    TXc12Font* MakeFont(const TXLSCommentFont* AFont, bool ABold) const;
    // A new note at the cell in place of one there: the default shape and the list's author.
    TXLSComment* NewNote(int32_t ACol, int32_t ARow);

    TXc12Manager* FManager; // not owned
    TXc12DataStyleSheet* FStyleSheet;
    TXc12Comments* FXc12Comments; // the sheet's model list; not owned
    std::string FAuthor;
    std::vector<std::unique_ptr<TXLSComment>> FItems;
    std::unique_ptr<TXLSCommentFont> FFont, FHeadingFont;
};

} // namespace xls
