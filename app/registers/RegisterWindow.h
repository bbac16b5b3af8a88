// What every register window shares: list columns, filling a list from a table (rows carry
// their record's Id), the enabling of the row actions, new / edit / delete of entries, the
// list-window base that wires them, and the edit-window base with its checks on OK.
#pragma once

#include "graphics/controls/QvFMXListView.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The property of a number edit that takes no number below zero (a count, a weight, a volume).
inline constexpr const char* kNonNegative = "nonNegative";

class QAction;
class QLabel;
class QLineEdit;
class TDM1;
namespace db {
class TTable;
}

// A Swedish / English text pair.
struct TLangPair {
    const char* Sve;
    const char* Eng;
    std::string Text() const;
};

// One list column; Width 0 means auto-sized (takes the width the others leave).
struct TColumnDef {
    TLangPair Caption;
    float Width = 150;
    TQvFMXTextAlign Align = TQvFMXTextAlign::Leading;
};

// Adds the columns with their captions in the current language and shows the header.
void AddColumns(TQvFMXCustomListView& list, std::initializer_list<TColumnDef> columns);

// The list part of a register window: fills the list from the table and runs the row actions.
// The window owns it and connects its actions to it.
class TRegisterList {
public:
    TRegisterList(TQvFMXCustomListView& list, db::TTable& table) : FList(list), FTable(table) {}
    // The question for deleting the entry named `name` ("Radera avsändare "Test C"?").
    static std::string DeleteQuestion(const TLangPair& noun, const std::string& name);

    // The texts of the current record's row; an empty vector leaves the record out.
    std::function<std::vector<std::string>(db::TTable&)> RowTexts;
    // Opens the edit window for the Id (-1 new); true when it saved.
    std::function<bool(int id)> EditEntry;
    // Column the rows are sorted by (ascending) after a fill; -1 keeps the table order.
    int SortColumn = 0;
    // Disabled until a row is focused (any may be null).
    std::vector<QAction*> RowActions;

    // Clears the list, adds one row per record in Id order with the record's Id as tag,
    // sorts, and re-evaluates the enabling.
    void Fill();
    // Enables the row actions exactly when a row is focused.
    void UpdateEnabling();
    // New entry: the edit window with -1; a saved entry refills the list. True when saved.
    bool New();
    // Edits the focused row's entry; a saved change refills the list. True when saved.
    bool Edit();
    // Asks "Radera <noun> "<name>"?" for one selected row ("Radera N markerade poster?" for
    // several); on yes deletes the record of every selected row found by its tag, calling
    // `beforeDelete` (if given) with its Id first, and removes those rows; a row whose record
    // is gone stays. The number deleted.
    int DeleteSelected(const TLangPair& noun, const std::function<void(int id)>& beforeDelete = {});
    // "Radera <noun> "<name>"?" for the focused row; on yes deletes its record and refills
    // the list.
    bool DeleteFocused(const TLangPair& noun);
    // The question DeleteSelected asks; "" when no row is selected.
    std::string DeleteQuestion(const TLangPair& noun) const;
    // The focused row's record Id, -1 when no row is focused.
    int FocusedId() const;

    TQvFMXCustomListView& List() { return FList; }

private:
    TQvFMXCustomListView& FList;
    db::TTable& FTable;
};

// The list window of a register. A derived window builds its layout, then calls WireRegister;
// it connects its close action (and its select action, if any) itself.
class TfrmRegister : public QDialog {
    Q_OBJECT
public:
    // New entry / edit the focused row's entry; a save refills the list.
    virtual void acNewExecute();
    virtual void acEditExecute();
    // Deletes the selected rows or the focused one, as the register does.
    virtual void acDeleteExecute() = 0;
    TQvFMXListView& List() const;

protected:
    // The controls the shared part runs; Select is null in a window without a select mode.
    struct TRegisterControls {
        TQvFMXListView* List;
        QAction* New;
        QAction* Edit;
        QAction* Delete;
        QAction* Select = nullptr;
    };

    TfrmRegister(TDM1& dm, QWidget* parent);
    ~TfrmRegister() override;
    // Keys in the list: Enter opens the focused row (selects it in select mode), Delete
    // deletes it (after the question).
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Makes FReg on `table` with TProps as the edit window: New, Edit and Delete run the
    // handlers above, Select, Edit and Delete are enabled with a focused row, and a double click
    // runs Select in select mode and Edit otherwise.
    template <class TProps> void WireRegister(db::TTable& table, TRegisterControls controls) {
        WireList(table, controls);
        FReg->EditEntry = [this](int id) { return TProps(FDM, this).Execute(id); };
    }
    // Select mode: Select is shown only in it.
    void SetSelectMode(bool select);

    TDM1& FDM;
    std::unique_ptr<TRegisterList> FReg;
    bool FSelect = false;

private:
    void WireList(db::TTable& table, TRegisterControls controls);
    TRegisterControls FControls{};
};

// Texts of an edit window; the messages are shown as information dialogs unless ErrorDialogs.
struct TPropsTexts {
    TLangPair CaptionNew, CaptionEdit;
    TLangPair NotFoundOpen, NotFoundOk; // the record is gone (on opening, on OK)
    bool ErrorDialogs = false;
    bool NameRequired = true; // "Namn saknas" for a name of only blanks
    bool UniqueNames = false; // names compared ignoring letter case
};

// The edit window of one register entry. A derived window builds its layout (controls named
// like their fields, bound by tag) and then calls Wire().
class TfrmPropsBase : public QDialog {
    Q_OBJECT
public:
    TfrmPropsBase(TDM1& dm, db::TTable& table, TPropsTexts texts, QWidget* parent);

    // Opens the entry with this Id (-1 new) and shows the window; true when it was saved.
    bool Execute(int id);
    // What Execute does before showing: caption, the record copied in (or the message that it
    // is gone), FPrevName, the focus.
    virtual void LoadEntry(int id);
    // OK: runs the checks in order, keeps the window open after the first failure, else saves
    // the entry and accepts.
    void btnOkClick();

    int FId = -1;
    std::string FPrevName;

protected:
    void Wire();
    // Opens a new entry with these edits prefilled; true when it was saved.
    bool ExecuteNew(std::initializer_list<std::pair<QLineEdit*, std::string>> texts);
    void Message(const std::string& text) const;
    QLineEdit* NameEdit() const;
    // Checks after the record, name and number tests (the goods window's); true to go on.
    virtual bool CheckEntry() { return true; }
    // Every bound number edit (tag 101: a number in the user's format, 102: a whole number)
    // holds a number or nothing, and one carrying the property kNonNegative no number below
    // zero, and none a number that reads two ways ("1.250" where the decimal separator is a
    // comma); the first that does not is named in a message and gets the focus. True when all
    // are numbers.
    bool CheckNumbers();
    // Marks the number edit whose text reads two ways (app::IsAmbiguousNumber) and tells the
    // user how to type it.
    void TellAmbiguous(QLineEdit* edit);
    // What the user calls the control: the text of its label "lbl<name>", else its name.
    std::string FieldCaption(const QWidget* control) const;
    // Called before the record is copied in (the label window's initial values).
    virtual void BeforeLoad() {}
    // Called after the record is copied in, found or not.
    virtual void AfterLoad() {}
    // The control that gets the focus on opening.
    virtual QWidget* FirstControl() const;

    TDM1& FDM;
    db::TTable& FTable;

private:
    bool Save();
    // Tells an ambiguous number of the tag-101 `edit` once its field is left.
    void WireAmbiguous(QLineEdit* edit);
    TPropsTexts FTexts;
    // The edit and text last told as ambiguous, so that leaving the field for OK tells once.
    const QLineEdit* FTold = nullptr;
    std::string FToldText;
};

// The captions of the address block that the sender and the receiver edit windows share:
// name, address, zip, city and country.
void LangAddressLabels(QLabel* name, QLabel* address, QLabel* zip, QLabel* city, QLabel* country);
