// Field editing: the floating seek lists over the registers, their keyboard handling, the
// number format of count, weight and volume edits, and storing typed entries in the registers.
#include "app/documents/ZorvDoc.h"

#include "app/common/AppHelpers.h"
#include "app/common/FreightLang.h"
#include "app/data/DM1.h"
#include "app/documents/ZorvDocEvents.h"
#include "app/documents/ZorvDocView.h"
#include "app/registers/frmItems.h"
#include "app/registers/frmReceivers.h"
#include "app/registers/frmSenders.h"
#include "app/settings/SysVar.h"
#include "graphics/controls/QvFMXListView.h"
#include "graphics/model/QvGDIManager.h"
#include "platform/db/Table.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/Exception.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Runs the floating lists under the fields of a form: addresses, goods and dangerous-goods texts.
// Opening an address or goods list sets FEditSeek, by which HandleEditTyping chooses the list to
// filter; a double click or Enter goes through CallPick to that list's handler, and HandleEditExit
// hides the lists and checks a typed number. Each row's tag holds its record's key, negated for a
// goods group, so a pick does not depend on the sorting. Before CreateLists has run the list
// pointers are null and are skipped. The save handlers go the other way, from the fields into the
// registers.
constexpr float kListRowHeight = 20;

// A floating list: not focusable (a click leaves the focus in the edit), hidden, bordered.
TQvFMXListView* NewFloatingList(QWidget* parent) {
    auto* list = new TQvFMXListView(parent);
    // Were the list to take the focus, HandleEditExit would hide it and clear FCurrEdit, which
    // HandleGoodsListDblClick needs for the pick. The viewport is a widget of its own and gets the
    // clicks, so it needs the same policy.
    list->setFocusPolicy(Qt::NoFocus);
    list->viewport()->setFocusPolicy(Qt::NoFocus);
    list->SetRowHeight(kListRowHeight);
    list->SetShowBorder(true);
    list->hide();
    return list;
}

// Shows up to ten rows: the list is as tall as its visible rows, no taller.
void FitHeight(TQvFMXListView* list) {
    // Three visible rows give 60 plus the header and 4 for the border, 25 rows give 200 plus the
    // same, and the rest is scrolled. The lower limit of 1 keeps a list without matches from
    // collapsing.
    const int rows = std::clamp(list->Rows().VisibleCount(), 1, 10);
    list->resize(list->width(), int(rows * kListRowHeight + list->HeaderHeight()) + 4);
}

// Frees a previous list (detached from the view first).
void FreeList(QPointer<TQvFMXListView>& list) {
    // The QPointer turns null by itself when the view has already destroyed the list along with
    // its other children, so nothing is deleted twice.
    if (!list) return;
    list->hide();
    list->setParent(nullptr);
    delete list.data();
    list = nullptr;
}

// Takes a pointer to member, so that a caller can name the table without touching DM1 before it
// has been checked here.
db::TTable& Table(db::TTable TDM1::*table) {
    if (!DM1)
        throw rtl::Exception(LangText("Databasen är inte öppen.", "The database is not open."));
    return DM1->*table;
}

// A widget other than a line edit gives empty text, which HandleEditTyping treats as no search.
std::string Text(const QWidget* w) {
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->text().toStdString();
    return {};
}

} // namespace

// ---- The three floating lists ----

void TZorvDoc::CreateLists() {
    QWidget* view = ControlParent();
    // The old lists go even when there is no view to hold new ones, so no pointer is left to a
    // list of an earlier form.
    FreeList(FSeekList);
    FreeList(FGoodsList);
    FreeList(FDangList);
    if (!view) return;

    FSeekList = NewFloatingList(view);
    // The column order is relied on elsewhere: OpenSeekList passes the fields as Name, City, and
    // HandleEditTyping filters columns 0 and 1.
    FSeekList->Columns().Add(LangText("Namn", "Name"), 150)->SetAutoSize(true);
    FSeekList->Columns().Add(LangText("Ort", "City"), 150);
    FSeekList->OnDblClick = [this](TQvFMXCustomListView*) { CallPick(FSeekList); };

    FGoodsList = NewFloatingList(view);
    {
        app::TUpdateScope update(*FGoodsList);
        FGoodsList->SetVertGridLines(true);
        for (int c = 0; c < 7; ++c) {
            TQvFMXListViewColumn* column = FGoodsList->Columns().Add("", 100);
            // These columns hold the count, weight and volume in the rows that FillGoods(false)
            // builds, so their digits line up on the right.
            if (c == 1 || c == 5 || c == 6) column->SetAlignment(TQvFMXTextAlign::Trailing);
        }
        FGoodsList->resize(680, FGoodsList->height());
    }
    FGoodsList->OnDblClick = [this](TQvFMXCustomListView*) { CallPick(FGoodsList); };
    FillGoods(false);

    QWidget* memo = FindControl("memFarligt");
    // A form without this memo has no dangerous-goods list; FDangList stays null and its users
    // check for that.
    if (!memo) return;
    FDangList = NewFloatingList(view);
    FDangList->SetVertGridLines(true);
    FDangList->Columns().Add("", 150);
    FDangList->Columns().Add("", 150)->SetAutoSize(true);
    FDangList->setGeometry(memo->x(), memo->y() + memo->height(), memo->width(), 160);
    FDangList->OnDblClick = [this](TQvFMXCustomListView*) { CallPick(FDangList); };
    FillDangerous();
}

void TZorvDoc::SetEditSearch(TZorvSearchType searchType, QWidget* edit, db::TTable& dataSet,
                             const std::vector<std::string>& fields, const std::string& idField) {
    // Remembered for PickAddress, which has to look the row's tag up in the register the list was
    // filled from.
    FSeekListTarget = searchType;
    if (!FSeekList || !edit) return;
    {
        app::TUpdateScope update(*FSeekList);
        FSeekList->Clear();
        // The height of 200 is provisional; FitHeight sets the real one once the rows are in.
        FSeekList->setGeometry(edit->x(), edit->y() + edit->height() + 1, edit->width(), 200);
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
            std::vector<std::string> texts;
            for (const std::string& f : fields)
                texts.push_back(dataSet.FieldByName(f).AsString());
            // The key travels with the row, as sorting and filtering make its position in the list
            // useless for finding the record.
            FSeekList->Add(std::move(texts), false)
                ->SetTag(dataSet.FieldByName(idField).AsInteger());
        }
    }
    FSeekList->SortRows(0, true);
    FitHeight(FSeekList);
}

int TZorvDoc::DoFilter(TQvFMXCustomListView* list, const std::string& text,
                       const std::vector<int>& columns) {
    // Only the first slash splits: "berg/lund" looks for "berg" in the first column given and
    // "lund" in the second, while "a/b/c" looks for "a" and "b/c". Text without a slash goes to
    // the list as one search.
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos || columns.size() < 2) return list->Filter(text, 0);
    return list->Filter({text.substr(0, slash), text.substr(slash + 1)}, {columns[0], columns[1]});
}

void TZorvDoc::FillGoods(bool layoutB) {
    if (!FGoodsList || !DM1) return;
    db::TTable& groups = DM1->tblItemGroups;
    db::TTable& items = DM1->tblItems;
    {
        app::TUpdateScope update(*FGoodsList);
        FGoodsList->Clear();
        const std::string group = LangText("Grupp", "Group");
        // Each table is checked by itself, so a closed group register still leaves the items in
        // the list, and the other way round.
        if (groups.Active())
            for (groups.First(); !groups.Eof(); groups.Next())
                FGoodsList->Add({groups.FieldByName("Name").AsString(), "", "", group}, true)
                    ->SetTag(-groups.FieldByName("Id").AsInteger());
        if (items.Active())
            for (items.First(); !items.Eof(); items.Next()) {
                auto f = [&items](const char* name) { return items.FieldByName(name).AsString(); };
                // Both layouts fill seven cells, with blanks where layout B has nothing to show,
                // because the columns are fixed in CreateLists and addressed by number in
                // SetGoodsColumns and HandleEditTyping.
                std::vector<std::string> row =
                    layoutB
                        ? std::vector<std::string>{f("ItemType"),
                                                   f("PackingMark"),
                                                   "",
                                                   f("Items"),
                                                   "",
                                                   "",
                                                   ""}
                        : std::vector<std::string>{f("PackingMark"), f("Items"),  f("PackingType"),
                                                   f("ItemType"),    f("ItemNo"), f("Weight"),
                                                   f("Volume")};
                FGoodsList->Add(std::move(row), false)->SetTag(items.FieldByName("Id").AsInteger());
            }
    }
    FGoodsList->SortRows(3, true);
}

void TZorvDoc::FillDangerous() {
    // With the register closed this returns before Clear, so rows read earlier stay in the list.
    if (!FDangList || !DM1 || !DM1->tblWaybillDan.Active()) return;
    db::TTable& dan = DM1->tblWaybillDan;
    app::TUpdateScope update(*FDangList);
    FDangList->Clear();
    for (dan.First(); !dan.Eof(); dan.Next())
        FDangList
            ->Add({dan.FieldByName("Name").AsString(), dan.FieldByName("Text").AsString()}, false)
            ->SetTag(dan.FieldByName("Id").AsInteger());
}

void TZorvDoc::ShowGoods(bool layoutB) {
    if (!FGoodsList) return;
    // Brings back the rows an earlier search hid; otherwise FitHeight would size the list for the
    // matches of that search.
    FGoodsList->Filter("", 0);
    // A changed goods register is read again before the list is judged empty: the first
    // entries stored while the document is shown must show up too.
    if (FSeekGoods && DM1 && DM1->tblItems.Tag != 0) {
        // A Tag other than 0 marks the item register as changed. Resetting it here means one
        // change costs one refill, not one at each opening.
        DM1->tblItems.Tag = 0;
        FillGoods(layoutB);
    }
    if (FSeekGoods && FGoodsList->Rows().Count() > 0) {
        FitHeight(FGoodsList);
        FGoodsList->show();
        FGoodsList->raise();
    } else {
        FGoodsList->hide();
    }
}

void TZorvDoc::OpenSeekList(TZorvSearchType searchType, QWidget* edit, db::TTable& table,
                            bool enabled, TZorvEditSeek seek) {
    SetEditSearch(searchType, edit, table, {"Name", "City"}, "Id");
    if (!FSeekList) return;
    FSeekList->Filter("", 0);
    // An empty register keeps the list closed even when seeking is enabled.
    const bool on = enabled && FSeekList->Rows().Count() > 0;
    FSeekList->setVisible(on);
    if (!on) return;
    FSeekList->raise();
    // Set only once the list is up, so typing in a field whose list stayed closed filters nothing;
    // HandleEditExit has put it back to sesNone when the previous field was left.
    FEditSeek = seek;
}

void TZorvDoc::PickAddress(
    const std::function<void(TZorvSearchType target, db::TTable& record)>& fill) {
    const TQvFMXRowItem* row = FSeekList ? FSeekList->Focused() : nullptr;
    db::TTable* table = nullptr;
    if (DM1 && FSeekListTarget == sltZorvSender) table = &DM1->tblSenders;
    if (DM1 && FSeekListTarget == sltZorvReceiver) table = &DM1->tblReceivers;
    // FindKey also moves the table to the picked record, so fill can read its fields at once. With
    // no focused row, or a record deleted meanwhile, fill is not called, but the list closes all
    // the same.
    if (row && table && table->FindKey(row->Tag())) fill(FSeekListTarget, *table);
    if (FSeekList) FSeekList->hide();
}

void TZorvDoc::OpenGoodsList(QWidget* edit, double x, bool layoutB) {
    if (!FGoodsList || !edit) return;
    const double scale = FSVG ? FSVG->Scale() : 1.0;
    // x comes in drawing units and is scaled to pixels, while the edit's own position is in pixels
    // already: at scale 1.5 an x of 40 becomes 60.
    FGoodsList->setGeometry(int(x * scale), edit->y() + edit->height() + 1, FGoodsList->width(),
                            240);
    int col = 0;
    // FCurrGoods is the row HandleSaveGoodsClick will store; 0 stands for no goods row and makes
    // it do nothing.
    if (!NameIsRow(edit->objectName().toStdString(), col, FCurrGoods)) FCurrGoods = 0;
    ShowGoods(layoutB);
    if (FBtnSaveGoods) FBtnSaveGoods->move(FBtnSaveGoods->x(), edit->y());
    if (TQvGDIManager* drawing = Drawing())
        drawing->ObjSetValue("rectGoods", "y", edit->y() / scale - 5);
    FEditSeek = sesGoods;
}

void TZorvDoc::HandleGoodsListDblClick() {
    // A pick counts only while the focus is in a cell of the search column, since the row to fill
    // is taken from there.
    if (!FCurrEdit || !StartsWith(FCurrEdit->objectName().toStdString(), FGoodsSearch)) return;
    PickGoods(FGoodsSearch, DocCurrRow(), [this](int row, int id) { AddGoodsRow(row, id); });
    // Summed once after PickGoods is done, as a group can fill several rows.
    SumAll();
}

void TZorvDoc::SetGoodsColumns(const std::array<float, 7>& widths) {
    if (!FGoodsList) return;
    TQvFMXListViewColumns& columns = FGoodsList->Columns();
    for (int c = 0; c < 7; ++c) {
        columns.GetColumn(c)->SetWidth(widths[std::size_t(c)]);
        // A width of 0 hides the column, which is how a form shows fewer than the seven columns
        // that CreateLists made.
        columns.GetColumn(c)->SetVisible(widths[std::size_t(c)] > 0);
    }
    for (int c : {1, 5, 6})
        columns.GetColumn(c)->SetMargRight(2);
    for (int c : {2, 3, 4})
        columns.GetColumn(c)->SetMargLeft(10);
}

void TZorvDoc::HideLists() {
    for (TQvFMXListView* list : {FSeekList.data(), FGoodsList.data(), FDangList.data()})
        if (list) list->hide();
}

TQvFMXCustomListView* TZorvDoc::VisibleList() const {
    for (TQvFMXListView* list : {FSeekList.data(), FGoodsList.data(), FDangList.data()})
        if (list && !list->isHidden()) return list;
    return nullptr;
}

void TZorvDoc::CallPick(TQvFMXCustomListView* list) {
    if (!list) return;
    if (list == FSeekList)
        HandleSeekListDblClick();
    else if (list == FGoodsList)
        HandleGoodsListDblClick();
    else if (list == FDangList)
        HandleDangerousListDblClick();
}

// ---- Edit events ----

void TZorvDoc::HandleEditEnter(QWidget* sender) {
    auto* edit = qobject_cast<QLineEdit*>(sender);
    // The goods list opens only in an empty search cell. In a filled one FEditSeek stays as it
    // was, so correcting the text does not bring the list up.
    if (edit && edit->text().isEmpty() &&
        StartsWith(edit->objectName().toStdString(), FGoodsSearch))
        OpenGoodsList(edit, FGoodsListX, FGoodsLayoutB);
    FCurrEdit = sender;
    SetEditStyle(FCurrEdit, kEditStyleFocus);
}

void TZorvDoc::HandleEditExit(QWidget*) {
    HideLists();
    FEditSeek = sesNone;
    // Kept in a local and cleared at once, so the early returns below cannot leave FCurrEdit
    // pointing at a field that has lost the focus.
    QWidget* edit = FCurrEdit;
    FCurrEdit = nullptr;
    if (!edit) return;
    // The plain style comes first, so a field marked invalid before loses the mark when mended;
    // the checks below mark it again if needed.
    SetEditStyle(edit, kEditStyle);
    auto* line = qobject_cast<QLineEdit*>(edit);
    const int tag = edit->property("tag").toInt();
    // An edit without the property gives 0 and is no goods number. Fields marked with kNumberEdit
    // still go through the check for ambiguous numbers, but are not reformatted.
    const bool goods = tag == 2 || tag == 6 || tag == 7;
    if (!line || (!goods && !edit->property(kNumberEdit).toBool())) return;
    double value = 0;
    const std::string text = line->text().toStdString();
    // Refused where it was typed and kept as typed: a number that reads two ways is not taken
    // until it is typed again, and no count, weight or volume is below zero.
    if (app::IsAmbiguousNumber(text, FFormat))
        return RefuseTyped(line, app::AmbiguousNumberText(text, FFormat));
    if (!goods) return;
    // Text that cannot be read as a number passes this test and is caught by ShowGoodsNumber,
    // which leads to the invalid mark without a dialog.
    if (ReadNumber(text, value) && value < 0) return RefuseTyped(line, app::NegativeValueText());
    if (ShowGoodsNumber(line, tag)) {
        // The totals add up the rows as they now stand, as they will when the saved document
        // is reopened: typing summed the number before it was rounded.
        SumAll();
    } else if (!line->text().trimmed().isEmpty()) {
        SetEditStyle(line, kEditStyleInvalid);
    }
}

void TZorvDoc::RefuseTyped(QLineEdit* line, const std::string& message) {
    // The message once the change of focus is over, then the focus back in the field.
    SetEditStyle(line, kEditStyleInvalid);
    // With the edit as the timer's context, Qt drops the call if the edit is deleted before it
    // runs. The message is captured by value because the caller's string may be gone by then.
    QTimer::singleShot(0, line, [line, message] {
        gui::ErrorDialog(message);
        line->setFocus();
        line->selectAll();
    });
}

bool TZorvDoc::ShowGoodsNumber(QLineEdit* line, int tag) const {
    double value = 0;
    const std::string text = line->text().toStdString();
    // A count is a number of parcels: a fraction is not rounded away but left as typed (so
    // nothing is lost) for saving to refuse until mended. So is a number of more digits than a
    // document keeps, or a negative one: rounding it would change it unseen.
    if (!ReadNumber(text, value) || value < 0 || TooManyDigits(text) ||
        (tag == 2 && value != std::floor(value)))
        return false;
    // A count is shown without decimals, weight and volume with their own settings: at one decimal
    // a weight of 12.34 is shown as 12.3.
    const int decimals = tag == 2 ? 0 : tag == 6 ? FDecimalsWeight : FDecimalsVolume;
    const QString shown = QString::fromStdString(FormatNumber(value, decimals));
    // Setting equal text again would still move the cursor and clear the edit's undo history.
    if (line->text() != shown) line->setText(shown);
    return true;
}

void TZorvDoc::HandleEditTyping(QWidget* sender) {
    // Lowered through QString because a lowering byte by byte would miss letters such as Å, which
    // take two bytes in UTF-8.
    const std::string text = QString::fromStdString(Text(sender)).toLower().toStdString();
    auto filter = [&](TQvFMXListView* list, bool on, const std::vector<int>& columns) {
        if (!list) return;
        if (!on) {
            list->hide();
            return;
        }
        const int shown = DoFilter(list, text, columns);
        FitHeight(list);
        // Empty text shows the whole list, and a search without a match hides it. FEditSeek stays
        // set, so deleting a letter can bring the list back.
        list->setVisible((text.empty() || shown > 0) && list->Rows().Count() > 0);
        if (!list->isHidden()) list->raise();
    };
    switch (FEditSeek) {
    case sesSender:
        filter(FSeekList, FSeekSender, {0, 1});
        break;
    case sesReceiver:
        filter(FSeekList, FSeekReceiver, {0, 1});
        break;
    case sesGoods:
        // In the first layout these are the packing mark and the goods type, so "a/b" searches the
        // mark for "a" and the type for "b".
        filter(FGoodsList, FSeekGoods, {0, 3});
        break;
    default:
        break;
    }
}

bool TZorvDoc::HandleEditKeyDown(QWidget*, int key, const QString& text,
                                 Qt::KeyboardModifiers shift) {
    TQvFMXCustomListView* list = VisibleList();
    // True means the key was used by the list, false leaves it to the field. With no list open,
    // the cursor keys and Enter keep their usual work there.
    if (!list) return false;
    const bool noChar =
        text.isEmpty() || key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
    if (key == Qt::Key_Escape) {
        HideLists();
        return true;
    }
    const bool moves = key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End ||
                       key == Qt::Key_Home || key == Qt::Key_Up || key == Qt::Key_Down;
    // A key that carries a character belongs to the field, even if its code is among the moving
    // keys.
    if (moves && noChar && list->Rows().VisibleCount() > 0) {
        // The focused row may have been filtered away since; moving on from it would start at a
        // row nobody sees, so the first visible one is taken instead.
        if (list->Focused() && list->Focused()->Visible())
            list->KeyDown(key, shift);
        else
            list->SetFocused(list->Rows().FirstVisible());
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && list->Focused()) {
        CallPick(list);
        return true;
    }
    return false;
}

// ---- Storing typed entries in the registers ----

void TZorvDoc::HandleSaveSenderClick() {
    const std::string name = FindControlDef("edAvsAdr1");
    const std::string city = FindControlDef("edAvsOrt");
    // Table throws when the database is closed, so DM1 can be dereferenced further down.
    db::TTable& senders = Table(&TDM1::tblSenders);
    // An existing sender is a question, not a refusal: OK goes on to the window, Cancel stops.
    if (senders.Locate("Name;City", {name, city}, true) &&
        !gui::ErrorDialog(LangText("Avsändaren finns redan: ", "The sender exists already: ") +
                              name + "/" + city,
                          gui::TMsgDlgBtn::mbOK | gui::TMsgDlgBtn::mbCancel))
        return;
    TfrmPropsSender window(*DM1, ControlParent() ? ControlParent()->window() : nullptr);
    window.Execute(name, FindControlDef("edAvsAdr2"), FindControlDef("edAvsPostnummer"), city,
                   FindControlDef("edAvsTfn"), FindControlDef("edAvsGAN"));
}

void TZorvDoc::HandleSaveReceiverClick() {
    const std::string name = FindControlDef("edMotAdr1");
    const std::string city = FindControlDef("edMotOrt");
    db::TTable& receivers = Table(&TDM1::tblReceivers);
    if (receivers.Locate("Name;City", {name, city}, true) &&
        !gui::ErrorDialog(LangText("Mottagaren finns redan: ", "The receiver exists already: ") +
                              name + "/" + city,
                          gui::TMsgDlgBtn::mbOK | gui::TMsgDlgBtn::mbCancel))
        return;
    auto checked = [this](const char* box) { return FindControlDef(box) == "1"; };
    // One value from two boxes, the first ticked one winning: with both ticked the notice is "1",
    // with neither "0". The payer below is chosen the same way, but is left empty when no box is
    // ticked.
    const std::string notice = checked("cbAvisTfn") ? "1" : checked("cbAvisFax") ? "2" : "0";
    const std::string payer = checked("cbAvsBet")     ? "1"
                              : checked("cbMotBet")   ? "2"
                              : checked("cbAnnanBet") ? "3"
                                                      : "";
    // The window gets a bare list, so each value counts by its place; the empty fifth one keeps
    // those after it in position.
    const std::vector<std::string> values{name,
                                          FindControlDef("edMotAdr2"),
                                          FindControlDef("edMotPostnummer"),
                                          city,
                                          "",
                                          FindControlDef("edBestOrt"),
                                          FindControlDef("edMotGAN"),
                                          notice,
                                          FindControlDef("edAvisering"),
                                          FindControlDef("edLevAnv1"),
                                          FindControlDef("edLevAnv2"),
                                          FindControlDef("edMotRegNr"),
                                          FindControlDef("edTranspFrtg"),
                                          payer};
    TfrmPropsReceiver window(*DM1, ControlParent() ? ControlParent()->window() : nullptr);
    window.Execute(values);
}

void TZorvDoc::HandleSaveGoodsClick() {
    if (FCurrGoods <= 0) return;
    // Called only for its check: it throws when the database is closed, before DM1 is dereferenced
    // for the window.
    Table(&TDM1::tblItems);
    auto col = [this](int c) {
        return FindControlDef("edC" + std::to_string(c) + "R" + std::to_string(FCurrGoods));
    };
    TfrmPropsItem window(*DM1, ControlParent() ? ControlParent()->window() : nullptr);
    if (window.Execute(col(1), col(2), col(3), col(4), col(5), col(6), col(7))) FillGoods(false);
}

void TZorvDoc::HandleSaveDangerousClick() {
    std::string name;
    if (!gui::InputQueryDialog(LangText("Spara Farligt gods", "Save dangerous"),
                               LangText("Namn", "Name"), name))
        return;
    // Trimmed before the search, so that a name with a stray blank is not stored beside the same
    // name without it.
    name = QString::fromStdString(name).trimmed().toStdString();
    if (name.empty()) return;
    db::TTable& dan = Table(&TDM1::tblWaybillDan);
    // Unlike a sender or receiver, a name already in use is refused outright, since it is all that
    // tells the entries apart for this check.
    if (dan.Locate("Name", {name}, true)) {
        gui::ErrorDialog(LangText("Namnet finns redan", "Name already exists"));
        return;
    }
    auto* memo = qobject_cast<QPlainTextEdit*>(FindControl("memFarligt"));
    dan.Insert();
    dan.FieldByName("Name").SetAsString(name);
    // On a form without the memo the entry is stored with an empty text.
    dan.FieldByName("Text").SetAsString(memo ? memo->toPlainText().toStdString() : std::string());
    dan.Post();
    FillDangerous();
}

void TZorvDoc::HandleSaveTemplateClick() {
    SaveTemplate();
}

void TZorvDoc::HandleEditDocClick() {
    // Opens the fields and swaps the buttons back. The number is then replaced, so that the edited
    // document does not go on under the number of the one it was made from.
    SetReadOnly(false);
    FindAndSetEdit("edZorvNr", GetNewNumber());
    FCleanState.clear(); // a new document, saved nowhere yet
}
