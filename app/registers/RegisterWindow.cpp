// Register list and edit-window pattern.
#include "app/registers/RegisterWindow.h"

#include "app/common/AppHelpers.h"
#include "app/common/FreightLang.h"
#include "app/data/DM1.h"
#include "platform/db/Table.h"
#include "platform/gui/Actions.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Utf8.h"

#include <QAbstractButton>

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

// Runs a register's list window and the edit window of its entries on top of a database table.
// WireRegister ties the actions, clicks and keys to a TRegisterList, which keeps each record's Id
// as the tag of its row and finds the record again by it. New and Edit open the edit window
// through EditEntry: LoadEntry fills the controls, btnOkClick checks them and Save posts the
// record, after which the list is refilled. The table's cursor moves along the way, so a record is
// sought again by Id before it is changed or deleted.
std::string TLangPair::Text() const {
    return LangText(Sve, Eng);
}

void AddColumns(TQvFMXCustomListView& list, std::initializer_list<TColumnDef> columns) {
    for (const TColumnDef& def : columns) {
        TQvFMXListViewColumn* col = list.Columns().Add();
        col->SetCaption(def.Caption.Text());
        col->SetAlignment(def.Align);
        // A fixed width never hides its own caption (cell padding 4 + 4, sort mark room 12).
        const float caption = static_cast<float>(list.fontMetrics().horizontalAdvance(
                                  QString::fromStdString(def.Caption.Text()))) +
                              20.0f;
        // A caption 140 wide needs 160 here, so a Width of 150 is raised to 160 while 200 stays as
        // it is.
        if (def.Width > 0)
            col->SetWidth(std::max(def.Width, caption));
        else
            col->SetAutoSize(true);
    }
    list.SetShowColumns(true);
}

// ------------------------------------------------------------------ list

void TRegisterList::Fill() {
    {
        app::TUpdateScope update(FList);
        FList.Clear();
        UpdateEnabling();
        for (FTable.First(); !FTable.Eof(); FTable.Next()) {
            std::vector<std::string> texts = RowTexts(FTable);
            if (texts.empty()) continue;
            // The tag, not the position, ties a row to its record, so the sort below may reorder
            // rows freely.
            FList.Add(texts, false)->SetTag(FTable.FieldByName("Id").AsInteger());
        }
        if (SortColumn >= 0) FList.SortRows(SortColumn, true);
    }
    UpdateEnabling();
}

void TRegisterList::UpdateEnabling() {
    const bool focused = FList.Focused() != nullptr;
    for (QAction* a : RowActions)
        if (a) a->setEnabled(focused);
}

int TRegisterList::FocusedId() const {
    return FList.Focused() ? FList.Focused()->Tag() : -1;
}

bool TRegisterList::New() {
    // EditEntry must be set by now, as WireRegister does; calling an empty std::function throws
    // std::bad_function_call.
    const bool saved = EditEntry(-1);
    if (saved) Fill();
    UpdateEnabling();
    return saved;
}

bool TRegisterList::Edit() {
    if (!FList.Focused()) return false;
    const bool saved = EditEntry(FList.Focused()->Tag());
    // The refill rebuilds the rows from the table; after a cancelled edit the list is left as it
    // was.
    if (saved) Fill();
    UpdateEnabling();
    return saved;
}

namespace {

// What names a row's entry for the user: its first cell that is not empty.
std::string RowName(const TQvFMXRowItem& row) {
    // Only the first 8 cells are tried. Cells "", " " and "Test" give "Test"; a row with nothing
    // but blanks there gives an empty name.
    for (int c = 0; c < 8; ++c)
        if (std::string text = row.GetText(c); !rtl::Trim(text).empty()) return text;
    return {};
}

} // namespace

std::string TRegisterList::DeleteQuestion(const TLangPair& noun, const std::string& name) {
    return LangText(std::string("Radera ") + noun.Sve + " \"" + name + "\"?",
                    std::string("Delete ") + noun.Eng + " \"" + name + "\"?");
}

std::string TRegisterList::DeleteQuestion(const TLangPair& noun) const {
    const std::vector<TQvFMXRowItem*>& selected = FList.Selected();
    if (selected.empty()) return {};
    if (selected.size() == 1) return DeleteQuestion(noun, RowName(*selected.front()));
    const std::string n = std::to_string(selected.size());
    return LangText("Radera " + n + " markerade poster?", "Delete " + n + " selected entries?");
}

int TRegisterList::DeleteSelected(const TLangPair& noun,
                                  const std::function<void(int id)>& beforeDelete) {
    // With nothing selected the function returns before asking, so the empty question is never
    // shown.
    if (FList.Selected().empty() || !gui::ConfDialog(DeleteQuestion(noun))) return 0;
    int deleted = 0;
    // A copy, so that deselecting a row inside the loop cannot disturb the iteration.
    const std::vector<TQvFMXRowItem*> selected = FList.Selected();
    for (TQvFMXRowItem* row : selected) {
        if (FTable.FindKey(row->Tag())) {
            // The callback runs while the record still exists. It must leave FTable on this
            // record, because Delete acts on the current one.
            if (beforeDelete) beforeDelete(row->Tag());
            FTable.Delete();
            ++deleted;
        } else {
            row->SetSelected(false); // its record is gone: the row stays
        }
    }
    // Only rows whose records were deleted are still selected here. With three rows selected and
    // one record already gone, two rows go, one stays and the result is 2.
    FList.DeleteSelected();
    UpdateEnabling();
    return deleted;
}

bool TRegisterList::DeleteFocused(const TLangPair& noun) {
    const TQvFMXRowItem* row = FList.Focused();
    if (!row || !gui::ConfDialog(DeleteQuestion(noun, RowName(*row)))) return false;
    // A record that is already gone gives false, the same result as no focused row or a "no" to
    // the question; the list is then not refilled.
    const bool found = FTable.FindKey(row->Tag());
    if (found) {
        FTable.Delete();
        // Fill clears the list, so `row` must not be used after this call.
        Fill();
    }
    UpdateEnabling();
    return found;
}

// ------------------------------------------------------------------ list window

TfrmRegister::TfrmRegister(TDM1& dm, QWidget* parent) : QDialog(parent), FDM(dm) {}

TfrmRegister::~TfrmRegister() = default;

// Called by WireRegister, which sets EditEntry afterwards; RowTexts is not set here and must be
// given before the first Fill. The layout has to be complete, since the button loop at the end
// reaches only buttons that exist now.
void TfrmRegister::WireList(db::TTable& table, TRegisterControls controls) {
    FControls = controls;
    FReg = std::make_unique<TRegisterList>(*controls.List, table);
    // Select may be null here; UpdateEnabling skips null actions.
    FReg->RowActions = {controls.Select, controls.Edit, controls.Delete};
    gui::ConnectAction(controls.New, this, [this] { acNewExecute(); });
    gui::ConnectAction(controls.Edit, this, [this] { acEditExecute(); });
    gui::ConnectAction(controls.Delete, this, [this] { acDeleteExecute(); });
    controls.List->OnClick = [this](TQvFMXCustomListView*) { FReg->UpdateEnabling(); };
    controls.List->OnChanged = [this](TQvFMXCustomListView*) { FReg->UpdateEnabling(); };
    // FSelect is read at each double click, so a later SetSelectMode takes effect without wiring
    // again.
    controls.List->OnDblClick = [this](TQvFMXCustomListView*) {
        gui::ExecuteAction(FSelect && FControls.Select ? FControls.Select : FControls.Edit);
    };
    // The filter sees the list's key presses before the list itself does.
    controls.List->installEventFilter(this);
    // No button of a register window is a default button: Enter in a seek field must not
    // press one (the seek field would be cleared).
    for (QPushButton* button : findChildren<QPushButton*>()) {
        // Push buttons in a QDialog are auto-default from the start, so clearing only the default
        // flag would not be enough.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

bool TfrmRegister::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FControls.List && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the numeric keypad carries KeypadModifier; without masking it, that key would
        // fail the test for no modifiers.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::NoModifier && FControls.List->Focused()) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                gui::ExecuteAction(FSelect && FControls.Select ? FControls.Select : FControls.Edit);
                // Returning true ends the key press here, so neither the list nor the dialog
                // handles it as well. Keys with Ctrl, Shift or Alt, and keys without a focused
                // row, go on to QDialog.
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                gui::ExecuteAction(FControls.Delete);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

TQvFMXListView& TfrmRegister::List() const {
    // FControls.List is null until WireRegister has run, so List() may only be called after it.
    return *FControls.List;
}

void TfrmRegister::SetSelectMode(bool select) {
    // Call this after WireRegister: before it Select is null, so the mode would be stored but the
    // action's visibility left unchanged.
    FSelect = select;
    if (FControls.Select) FControls.Select->setVisible(select);
}

void TfrmRegister::acNewExecute() {
    FReg->New();
}

void TfrmRegister::acEditExecute() {
    FReg->Edit();
}

// ------------------------------------------------------------------ edit window

void LangAddressLabels(QLabel* name, QLabel* address, QLabel* zip, QLabel* city, QLabel* country) {
    LangText(name, "Namn", "Name");
    LangText(address, "Adress", "Address");
    LangText(zip, "Postnummer", "Zip");
    LangText(city, "Ort", "City");
    LangText(country, "Land", "Country");
}

TfrmPropsBase::TfrmPropsBase(TDM1& dm, db::TTable& table, TPropsTexts texts, QWidget* parent)
    : QDialog(parent), FDM(dm), FTable(table), FTexts(texts) {}

namespace {

// Reads the dynamic property "tag". A widget without one, or with one that is no integer, gives 0,
// which lies outside the ranges tested below and so leaves the widget unbound.
int Tag(const QWidget* w) {
    bool ok = false;
    const int tag = w->property("tag").toInt(&ok);
    return ok ? tag : 0;
}

} // namespace

bool TfrmPropsBase::CheckNumbers() {
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        const int tag = Tag(edit);
        if (tag != 101 && tag != 102) continue;
        const std::string text = rtl::Trim(edit->text().toStdString());
        // Tested before reading, because a text that reads two ways could otherwise pass as a
        // number with the wrong value.
        if (tag == 101 && app::IsAmbiguousNumber(text, FDM.FFormat)) {
            TellAmbiguous(edit);
            edit->setFocus();
            edit->selectAll();
            return false;
        }
        double f = 0;
        int i = 0;
        const bool number = (tag == 101 && app::ReadTypedNumber(text, f, FDM.FFormat)) ||
                            (tag == 102 && rtl::TryStrToInt(text, i));
        // Each edit sets only one of f and i and the other stays 0, so one test serves both tags.
        // "-3" in a tag-102 edit gives i = -3 and is refused only if the edit carries
        // kNonNegative.
        if (number && (f < 0 || i < 0) && edit->property(kNonNegative).toBool()) {
            Message(app::NegativeValueText());
            edit->setFocus();
            edit->selectAll();
            return false;
        }
        // An empty field passes; a required number has to be enforced in CheckEntry.
        if (text.empty() || number) continue;
        const std::string field = FieldCaption(edit);
        Message(tag == 101 ? LangText("\"" + text + "\" är inget tal. Fältet \"" + field +
                                          "\" ska vara ett tal, till exempel " +
                                          rtl::FloatToStr(1.5, FDM.FFormat) + ".",
                                      "\"" + text + "\" is no number. The field \"" + field +
                                          "\" takes a number, for example " +
                                          rtl::FloatToStr(1.5, FDM.FFormat) + ".")
                           : LangText("\"" + text + "\" är inget heltal. Fältet \"" + field +
                                          "\" ska vara ett heltal, till exempel 12.",
                                      "\"" + text + "\" is no whole number. The field \"" + field +
                                          "\" takes a whole number, for example 12."));
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    return true;
}

void TfrmPropsBase::TellAmbiguous(QLineEdit* edit) {
    const std::string text = rtl::Trim(edit->text().toStdString());
    edit->setStyleSheet(QStringLiteral("background: #ffd6d6; border: 1px solid #d00000;"));
    // Noted before the message opens: if a queued check from WireAmbiguous runs while it is shown,
    // it finds the same edit and text and stays silent.
    FTold = edit;
    FToldText = text;
    Message(app::AmbiguousNumberText(text, FDM.FFormat));
}

void TfrmPropsBase::WireAmbiguous(QLineEdit* edit) {
    // Told as soon as the field is left (OK tells it in its checks), then marked until it is
    // typed again; the message once the change of focus is over.
    connect(edit, &QLineEdit::textEdited, edit, [edit] { edit->setStyleSheet({}); });
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
        // editingFinished also comes when Enter is pressed with the focus still in the edit; that
        // case is left to the checks on OK.
        if (edit->hasFocus() || !app::IsAmbiguousNumber(edit->text().toStdString(), FDM.FFormat))
            return;
        // A zero timer runs once control is back in the event loop. With `edit` as its context,
        // the call is dropped if the edit is destroyed first. The text is read anew inside, since
        // it may have changed. FTold is not reset, so leaving the same text a second time is not
        // told again, but CheckNumbers still stops it on OK.
        QTimer::singleShot(0, edit, [this, edit] {
            const std::string text = rtl::Trim(edit->text().toStdString());
            if (!isVisible() || !app::IsAmbiguousNumber(text, FDM.FFormat) ||
                (FTold == edit && FToldText == text))
                return; // closed, typed again, or told by OK meanwhile
            TellAmbiguous(edit);
            edit->setFocus();
            edit->selectAll();
        });
    });
}

std::string TfrmPropsBase::FieldCaption(const QWidget* control) const {
    if (const auto* label = findChild<QLabel*>("lbl" + control->objectName()))
        return label->text().toStdString();
    return control->objectName().toStdString();
}

// Finds the controls by type, tag and object name, so it must run after the layout is built;
// controls added later get no limits and no connections.
void TfrmPropsBase::Wire() {
    // A text field takes no more than its table column holds, so nothing is cut off on save.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        const int tag = Tag(edit);
        if (tag == 101) WireAmbiguous(edit);
        // Tags 101 and 102 are numbers, checked by CheckNumbers instead; the other tags from 100
        // to 199 get a length limit if their object name matches a text field of the table.
        if (tag < 100 || tag > 199 || tag == 101 || tag == 102) continue;
        if (const db::TField* f = FTable.FindField(edit->objectName().toStdString()))
            if (f->DataType() == db::TFieldType::ftString && f->Size() > 0) {
                edit->setMaxLength(f->Size());
                // Room for most of what the field holds without scrolling inside it.
                const int chars = std::min(f->Size(), 36);
                // A field of 50 characters gets room for 36 and one of 10 gets room for 10; a
                // larger minimum width from the layout is kept.
                edit->setMinimumWidth(
                    std::max(edit->minimumWidth(), chars * edit->fontMetrics().averageCharWidth()));
            }
    }
    for (QComboBox* combo : findChildren<QComboBox*>()) {
        const int tag = Tag(combo);
        // A combo box that is not editable has no line edit to limit.
        if (tag < 100 || tag > 199 || !combo->isEditable() || !combo->lineEdit()) continue;
        if (const db::TField* f = FTable.FindField(combo->objectName().toStdString()))
            if (f->DataType() == db::TFieldType::ftString && f->Size() > 0)
                combo->lineEdit()->setMaxLength(f->Size());
    }
    if (auto* ok = findChild<QAbstractButton*>("btnOk")) {
        LangText(ok, qfbOk);
        // Save rethrows a failed post, and Qt does not support exceptions passing through its
        // signal delivery, so the handler runs inside gui::Guard.
        connect(ok, &QAbstractButton::clicked, this,
                [this] { gui::Guard([this] { btnOkClick(); }); });
    }
    if (auto* cancel = findChild<QAbstractButton*>("btnCancel")) {
        LangText(cancel, qfbCancel);
        connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    }
}

void TfrmPropsBase::Message(const std::string& text) const {
    if (FTexts.ErrorDialogs)
        gui::ErrorDialog(text);
    else
        gui::InfoDialog(text);
}

QLineEdit* TfrmPropsBase::NameEdit() const {
    // Null in a window without an edit called "Name"; the name checks on OK and the default focus
    // are then skipped.
    return findChild<QLineEdit*>("Name");
}

QWidget* TfrmPropsBase::FirstControl() const {
    return NameEdit();
}

bool TfrmPropsBase::Execute(int id) {
    LoadEntry(id);
    // exec blocks until the window closes. The record has been saved by the time it returns
    // Accepted, since btnOkClick accepts only after Save succeeds.
    return exec() == QDialog::Accepted;
}

bool TfrmPropsBase::ExecuteNew(std::initializer_list<std::pair<QLineEdit*, std::string>> texts) {
    // The texts are set before LoadEntry runs and survive it because Id -1 copies no record in; an
    // override of BeforeLoad or AfterLoad can still replace them.
    for (const auto& [edit, text] : texts)
        edit->setText(QString::fromStdString(text));
    return Execute(-1);
}

void TfrmPropsBase::LoadEntry(int id) {
    // Set before BeforeLoad, so overrides can tell a new entry from an existing one.
    FId = id;
    BeforeLoad();
    if (id < 0) {
        setWindowTitle(QString::fromStdString(FTexts.CaptionNew.Text()));
    } else {
        setWindowTitle(QString::fromStdString(FTexts.CaptionEdit.Text()));
        // When the record is gone the window still opens after the message, and btnOkClick then
        // refuses to save.
        if (FTable.FindKey(id))
            FDM.TblToForm(FTable, this);
        else
            Message(FTexts.NotFoundOpen.Text());
        // Taken from the edit rather than the record, so btnOkClick compares two texts from the
        // same control.
        if (QLineEdit* name = NameEdit()) FPrevName = name->text().toStdString();
    }
    AfterLoad();
    if (QWidget* first = FirstControl()) first->setFocus();
}

void TfrmPropsBase::btnOkClick() {
    // Each failed check returns without accepting, so the window stays open with what was typed.
    if (FId >= 0 && !FTable.FindKey(FId)) {
        Message(FTexts.NotFoundOk.Text());
        return;
    }
    QLineEdit* name = NameEdit();
    const std::string typed = name ? name->text().toStdString() : std::string();
    if (FTexts.NameRequired && name && rtl::Trim(typed).empty()) {
        Message(TLangPair{"Namn saknas", "Name is missing"}.Text());
        name->setFocus();
        return;
    }
    // An entry whose name is unchanged, or changed only in letter case, skips the search, which
    // would find its own record: "Test" may become "TEST". A new entry is always searched for.
    if (FTexts.UniqueNames && name && (FId < 0 || !rtl::SameText(typed, FPrevName)) &&
        FTable.Locate("Name", {typed}, true)) {
        Message(LangText("Namnet \"" + typed + "\" finns redan.",
                         "Name \"" + typed + "\" allready exists"));
        name->setFocus();
        return;
    }
    // CheckEntry runs only once the numbers have passed, so an override can rely on readable
    // number fields.
    if (!CheckNumbers() || !CheckEntry()) return;
    if (Save()) accept();
}

bool TfrmPropsBase::Save() {
    if (FId >= 0) {
        // The name test may have moved the cursor.
        if (!FTable.FindKey(FId)) {
            Message(FTexts.NotFoundOk.Text());
            return false;
        }
        // Edit changes the record under the cursor, so it must follow the FindKey above directly.
        FTable.Edit();
    } else {
        FTable.Insert();
    }
    try {
        FDM.FormToTbl(this, FTable);
        FTable.Post();
    } catch (...) {
        // Leaves edit or insert mode, so that a failed save does not keep a half-done record open
        // in the table. The exception then goes on to the caller, accept is not reached and the
        // user can try again.
        if (FTable.State() != db::TDataSetState::dsBrowse) FTable.Cancel();
        throw;
    }
    return true;
}
