// Goods register with groups.
#include "app/registers/frmItems.h"

#include "app/common/FreightLang.h"
#include "app/data/DM1.h"
#include "app/registers/GoodsGroups.h"
#include "platform/db/Table.h"
#include "platform/gui/Actions.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Utf8.h"
#include "ui_frmItems.h"

#include <QKeyEvent>

#include "ui_frmPropsItem.h"
#include <algorithm>

#include <QDateTime>
#include <QLabel>

namespace {

// Tree entries keep the record's Id and a tag text: "g" for a group, "" for a member.
constexpr int IdRole = Qt::UserRole;
// One above IdRole, so both values sit side by side in column 0 of the same entry without
// overwriting each other.
constexpr int KindRole = Qt::UserRole + 1;

// The Id comes back from the entry's QVariant; an entry that never had one stored would read as 0,
// which is why FillTree only takes Ids above 0.
int EntryId(const QTreeWidgetItem* e) {
    return e->data(0, IdRole).toInt();
}

// Reads from the record the table's cursor stands on, so the caller has to position the table
// first, by First/Next or a successful FindKey.
std::string Str(const db::TTable& t, const char* field) {
    return t.FieldByName(field).AsString();
}

// Posts the record. A post that fails drops the change, so the shared table is not left in
// insert or edit state, where every later move would try the failed post again.
void PostOrCancel(db::TTable& t) {
    try {
        t.Post();
    } catch (...) {
        t.Cancel();
        // Passed on so that the caller stops as well: a group whose post failed gets no tree
        // entry, and a failed rename leaves the old name showing.
        throw;
    }
}

} // namespace

// Builds the window but loads no data; Execute does that later through FillList and FillTree. The
// texts and columns come first, then the list gets its callbacks, and last the actions and
// selection signals are connected.
TfrmItems::TfrmItems(TDM1& dm, QWidget* parent)
    : QDialog(parent), FDM(dm), ui(std::make_unique<Ui::TfrmItems>()) {
    ui->setupUi(this);
    LangText(this, "Gods", "Goods");
    LangText(ui->acClose, qfbClose);
    LangText(ui->acNewItem, "Nytt gods", "New goods");
    LangText(ui->acEditItem, "Redigera gods", "Edit goods");
    LangText(ui->acDelItem, "Radera gods", "Delete goods");
    LangText(ui->acNewGroup, "Ny grupp", "New group");
    LangText(ui->acEditGroup, "Redigera grupp", "Edit group");
    LangText(ui->acDelGroup, "Radera grupp", "Delete group");
    LangText(ui->acAddToGroup, "Gods --> grupp", "Goods --> group");
    LangText(ui->acRemoveFromGroup, "Gods <-- grupp", "Goods <-- group");
    LangText(ui->lblCapGroups, "Grupper", "Groups");
    constexpr auto right = TQvFMXTextAlign::Trailing;
    AddColumns(*ui->List, {{{"Godsmärkning", "Goods labeling"}, 0},
                           {{"Kolliantal", "No. of pack:s"}, 50, right},
                           {{"Kollislag", "Type of pack:s"}, 100},
                           {{"Varuslag", "Content"}, 150},
                           {{"Varunr.", "Content No."}, 150},
                           {{"Vikt", "Weight"}, 50, right},
                           {{"Volym", "Volume"}, 50, right}});
    auto* heading = new QLabel(QString::fromStdString(LangText("Grupper", "Groups")), this);
    heading->setObjectName("lblGroupsHeading");
    ui->ToolBar1->insertWidget(ui->acNewGroup, heading);
    // The left pane takes the extra width when the window grows.
    ui->Splitter1->setStretchFactor(0, 1);
    // Wide enough that every goods column shows its caption beside the groups.
    resize(std::max(width(), 1000), height());
    // 760 and 240 add up to the 1000 that the window is widened to; QSplitter shares the width out
    // in this proportion when the real space differs.
    ui->Splitter1->setSizes({760, 240});
    ui->List->setMinimumWidth(20); // the splitter keeps both sides at least 20 wide
    ui->pnlGroups->setMinimumWidth(20);
    FReg = std::make_unique<TRegisterList>(*ui->List, dm.tblItems);
    // Columns count from 0, so 3 is the type of goods.
    FReg->SortColumn = 3;
    // The texts must come in the order of the AddColumns call above. acAddToGroupExecute also
    // reads texts 0 and 3 of a row by position, so moving a column means changing that method and
    // SortColumn too.
    FReg->RowTexts = [](db::TTable& t) {
        const rtl::TFormatSettings& fs = rtl::TFormatSettings::User();
        return std::vector<std::string>{Str(t, "PackingMark"),
                                        Str(t, "Items"),
                                        Str(t, "PackingType"),
                                        Str(t, "ItemType"),
                                        Str(t, "ItemNo"),
                                        rtl::Format(fs, "%.2f", t.FieldByName("Weight").AsFloat()),
                                        rtl::Format(fs, "%.2f", t.FieldByName("Volume").AsFloat())};
    };
    // Each call builds a fresh edit window that lives until its Execute returns. An id of -1 asks
    // for a new entry.
    FReg->EditEntry = [this](int id) { return TfrmPropsItem(FDM, this).Execute(id); };
    // The handlers are plain public methods, so they can also be called directly; UpdateEnabling
    // then has to be called by whoever does so, except where the handler does it itself.
    const std::pair<QAction*, void (TfrmItems::*)()> actions[] = {
        {ui->acNewItem, &TfrmItems::acNewItemExecute},
        {ui->acEditItem, &TfrmItems::acEditItemExecute},
        {ui->acDelItem, &TfrmItems::acDelItemExecute},
        {ui->acNewGroup, &TfrmItems::acNewGroupExecute},
        {ui->acEditGroup, &TfrmItems::acEditGroupExecute},
        {ui->acDelGroup, &TfrmItems::acDelGroupExecute},
        {ui->acAddToGroup, &TfrmItems::acAddToGroupExecute},
        {ui->acRemoveFromGroup, &TfrmItems::acRemoveFromGroupExecute}};
    // The handler is copied into the lambda, which outlives this loop. UpdateEnabling follows each
    // handler because the handlers change rows, groups or the current entry, and with them which
    // actions make sense.
    for (const auto& [action, handler] : actions)
        gui::ConnectAction(action, this, [this, h = handler] {
            (this->*h)();
            UpdateEnabling();
        });
    gui::ConnectAction(ui->acClose, this, [this] { accept(); });
    ui->List->OnClick = [this](TQvFMXCustomListView*) { UpdateEnabling(); };
    ui->List->OnChanged = [this](TQvFMXCustomListView*) { UpdateEnabling(); };
    ui->List->OnDblClick = [this](TQvFMXCustomListView*) { gui::ExecuteAction(ui->acEditItem); };
    // Without this the window's eventFilter would not see the list's key presses.
    ui->List->installEventFilter(this);
    // Also fires when the code moves the current entry, as acNewGroupExecute does, so the buttons
    // follow without a further call.
    connect(ui->treeGroups, &QTreeWidget::currentItemChanged, this,
            [this] { gui::Guard([this] { UpdateEnabling(); }); });
}

// Defined here, where ui_frmItems.h is included: the unique_ptr can only delete the Ui class when
// its full type is known, and the header just declares it.
TfrmItems::~TfrmItems() = default;

// Handles a key only when it comes from the goods list and a row is focused; everything else goes
// to QDialog unchanged.
bool TfrmItems::eventFilter(QObject* watched, QEvent* event) {
    if (watched != ui->List || event->type() != QEvent::KeyPress || !ui->List->Focused())
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad's Enter arrives with KeypadModifier set, so that flag is masked out before the
    // test. Plain Enter on either key block passes, while Ctrl+Enter or Shift+Delete is left to
    // the dialog.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QDialog::eventFilter(watched, event);
    QAction* action = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ? ui->acEditItem
                      : key->key() == Qt::Key_Delete                              ? ui->acDelItem
                                                                                  : nullptr;
    if (!action) return QDialog::eventFilter(watched, event);
    gui::ExecuteAction(action);
    // Marks the key as used up. Passed on, Enter could also press the dialog's default button.
    return true;
}

TQvFMXListView& TfrmItems::List() const {
    return *ui->List;
}

QTreeWidget& TfrmItems::Tree() const {
    return *ui->treeGroups;
}

void TfrmItems::Execute() {
    FillList();
    FillTree();
    exec();
    // Checked after the modal loop whatever way the window was closed, because the changes are
    // posted as they are made and closing does not undo them.
    if (FChanged) FDM.tblItems.Tag = 1;
}

void TfrmItems::FillList() {
    FReg->Fill();
    UpdateEnabling();
}

// Derives each state from the focused row and the current tree entry. With goods focused and a
// member entry current, adding and removing are enabled while editing and deleting the group are
// not; with a group entry current it is the reverse for removing, editing and deleting.
void TfrmItems::UpdateEnabling() {
    const bool row = ui->List->Focused() != nullptr;
    QTreeWidgetItem* entry = ui->treeGroups->currentItem();
    const bool group = entry && !entry->parent();
    ui->acEditItem->setEnabled(row);
    ui->acDelItem->setEnabled(row);
    ui->acEditGroup->setEnabled(group);
    ui->acDelGroup->setEnabled(group);
    // A member entry is enough here, since acAddToGroupExecute finds its group through GroupOf.
    ui->acAddToGroup->setEnabled(row && entry);
    ui->acRemoveFromGroup->setEnabled(entry && entry->parent());
}

// ------------------------------------------------------------------ group tree

QTreeWidgetItem* TfrmItems::GroupOf(QTreeWidgetItem* entry) {
    // The tree has just two levels, groups and their members, so one step up reaches the group.
    // Null comes back as null.
    return entry && entry->parent() ? entry->parent() : entry;
}

// Widened to 64 bits because the group text functions work with that type. WriteMembers stores the
// result and acAddToGroupExecute searches it for duplicates.
std::vector<std::int64_t> TfrmItems::MemberIds(const QTreeWidgetItem* group) {
    std::vector<std::int64_t> ids;
    for (int i = 0; i < group->childCount(); ++i)
        ids.push_back(EntryId(group->child(i)));
    return ids;
}

// Passing the tree as parent appends the entry at the top level and hands its ownership to the
// tree. Having no parent entry is what marks it as a group for the rest of the code.
QTreeWidgetItem* TfrmItems::AddGroupEntry(const std::string& name, int id) {
    auto* e = new QTreeWidgetItem(ui->treeGroups, {QString::fromStdString(name)});
    e->setData(0, IdRole, id);
    e->setData(0, KindRole, QStringLiteral("g"));
    e->setExpanded(true);
    return e;
}

void TfrmItems::AddMemberEntry(QTreeWidgetItem* group, int id, const std::string& label) {
    auto* e = new QTreeWidgetItem(group, {QString::fromStdString(label)});
    e->setData(0, IdRole, id);
    e->setData(0, KindRole, QString());
    // Opens the group even if the user had collapsed it, so that the new member can be seen.
    group->setExpanded(true);
}

// Rebuilds the tree from the tables. Clearing deletes the entries, so pointers to them held by a
// caller are invalid afterwards and the current entry is lost.
void TfrmItems::FillTree() {
    ui->treeGroups->clear();
    db::TTable& groups = FDM.tblItemGroups;
    db::TTable& items = FDM.tblItems;
    for (groups.First(); !groups.Eof(); groups.Next()) {
        QTreeWidgetItem* g =
            AddGroupEntry(Str(groups, "Name"), groups.FieldByName("Id").AsInteger());
        // The lookup moves the cursor of the Items table, not that of the groups being walked, so
        // the outer loop is undisturbed. Ids without a goods record get no entry, and since
        // WriteMembers stores what the tree holds, the next write of that group leaves them out.
        for (std::int64_t id : GroupItemsFromText(Str(groups, "Items")))
            if (id > 0 && items.FindKey(id))
                AddMemberEntry(g, static_cast<int>(id),
                               GoodsLabel(Str(items, "ItemType"), Str(items, "PackingMark")));
    }
    UpdateEnabling();
}

// Stores the members as the tree shows them, so callers must change the tree first and call this
// afterwards. A group with no record left is passed over silently.
void TfrmItems::WriteMembers(QTreeWidgetItem* group) {
    db::TTable& groups = FDM.tblItemGroups;
    if (!groups.FindKey(EntryId(group))) return;
    groups.Edit();
    groups.FieldByName("Items").SetAsString(GroupItemsToText(MemberIds(group)));
    PostOrCancel(groups);
}

// ------------------------------------------------------------------ goods actions

void TfrmItems::acNewItemExecute() {
    // False leaves the list and FChanged as they were.
    if (!FReg->EditEntry(-1)) return;
    FChanged = true;
    FillList();
}

void TfrmItems::acEditItemExecute() {
    const int id = FReg->FocusedId();
    if (id < 0 || !FReg->EditEntry(id)) return;
    // The edited record is looked up again so that the label is built from what was stored. Only
    // the texts of the matching entries change, which keeps the current entry and the open groups;
    // the group records hold Ids and need no write. Goods 7 in two groups gets its new label in
    // both.
    if (FDM.tblItems.FindKey(id)) {
        const QString label = QString::fromStdString(
            GoodsLabel(Str(FDM.tblItems, "ItemType"), Str(FDM.tblItems, "PackingMark")));
        for (int g = 0; g < ui->treeGroups->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = ui->treeGroups->topLevelItem(g);
            for (int i = 0; i < group->childCount(); ++i)
                if (EntryId(group->child(i)) == id) group->child(i)->setText(0, label);
        }
    }
    FChanged = true;
    // Filled anew because the edit may have changed the type of goods, by which the list is
    // sorted.
    FillList();
}

void TfrmItems::acDelItemExecute() {
    // The group clean-up and the change mark hang on the callback, so a deletion that never
    // reaches it changes neither.
    FReg->DeleteSelected({"gods", "goods"}, [this](int id) {
        RemoveMemberEntries(id);
        FChanged = true;
    });
    UpdateEnabling();
}

void TfrmItems::RemoveMemberEntries(int id) {
    for (int g = 0; g < ui->treeGroups->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = ui->treeGroups->topLevelItem(g);
        bool removed = false;
        // Runs backwards because takeChild moves the later entries down one place. With members 5,
        // 7, 7, 9 and id 7, index 2 goes first and then index 1; counting up, the second 7 would
        // slide into index 1 and be skipped.
        for (int i = group->childCount() - 1; i >= 0; --i)
            if (EntryId(group->child(i)) == id) {
                // takeChild gives the entry to the caller, who must delete it.
                delete group->takeChild(i);
                removed = true;
            }
        // After the inner loop, so a group is posted once however many entries it lost, and
        // untouched groups are not written.
        if (removed) WriteMembers(group);
    }
}

// ------------------------------------------------------------------ group actions

void TfrmItems::acNewGroupExecute() {
    std::string name;
    // A name of blanks alone is treated like a cancelled dialog.
    if (!gui::InputQueryDialog(LangText("Ny grupp", "New group"), LangText("Namn", "Name"), name) ||
        rtl::Trim(name).empty())
        return;
    db::TTable& groups = FDM.tblItemGroups;
    // Checked before Insert, so a name already taken leaves the table without a started record.
    if (groups.Locate("Name", {name}, true)) {
        gui::InfoDialog(LangText("Det finns redan en grupp med det namnet.",
                                 "There is allready a group with this name."));
        return;
    }
    groups.Insert();
    groups.FieldByName("Name").SetAsString(name);
    PostOrCancel(groups);
    // The Id is read after the post, while the table still stands on the new record. Making the
    // entry current lets goods be added to the new group at once.
    ui->treeGroups->setCurrentItem(AddGroupEntry(name, groups.FieldByName("Id").AsInteger()));
    FChanged = true;
}

void TfrmItems::acEditGroupExecute() {
    // Called with a member entry current, this edits the group that holds it.
    QTreeWidgetItem* group = GroupOf(ui->treeGroups->currentItem());
    if (!group) return;
    const std::string old = group->text(0).toStdString();
    std::string name = old;
    if (!gui::InputQueryDialog(LangText("Redigera grupp", "Edit group"), LangText("Namn", "Name"),
                               name) ||
        rtl::SameText(name, old))
        return;
    db::TTable& groups = FDM.tblItemGroups;
    if (groups.FindKey(EntryId(group))) {
        groups.Edit();
        groups.FieldByName("Name").SetAsString(name);
        PostOrCancel(groups);
        // Changed after the post, so the tree never shows a name the table refused.
        group->setText(0, QString::fromStdString(name));
    }
    FChanged = true;
}

void TfrmItems::acDelGroupExecute() {
    QTreeWidgetItem* group = ui->treeGroups->currentItem();
    // Unlike editing, deleting does not climb from a member to its group: a group has to be chosen
    // itself.
    if (!group || group->parent()) return;
    const std::string name = group->text(0).toStdString();
    if (!gui::ConfDialog(
            LangText("Radera grupp \"" + name + "\" ?", "Delete group \"" + name + "\" ?")))
        return;
    if (FDM.tblItemGroups.FindKey(EntryId(group))) {
        FDM.tblItemGroups.Delete();
        // Deleting the entry also deletes its member entries and takes it out of the tree. The
        // goods records are not touched.
        delete group;
    }
    FChanged = true;
}

void TfrmItems::acAddToGroupExecute() {
    QTreeWidgetItem* group = GroupOf(ui->treeGroups->currentItem());
    auto* row = ui->List->Focused() ? ui->List->Focused()->AsString() : nullptr;
    if (!group || !row) return;
    const std::vector<std::int64_t> members = MemberIds(group);
    // The row's Tag is its goods Id, the same number that the member entries carry.
    if (std::find(members.begin(), members.end(), row->Tag()) != members.end()) {
        gui::InfoDialog(LangText(
            "Godset finns redan i gruppen \"" + group->text(0).toStdString() + "\".",
            "The goods are in the group \"" + group->text(0).toStdString() + "\" already."));
        return;
    }
    // Text 3 is the type of goods and text 0 the labeling, the same two values in the same order
    // as in FillTree, so the label does not change at the next rebuild.
    AddMemberEntry(group, row->Tag(), GoodsLabel(row->GetText(3), row->GetText(0)));
    WriteMembers(group);
    FChanged = true; // documents must reload the groups
}

void TfrmItems::acRemoveFromGroupExecute() {
    QTreeWidgetItem* member = ui->treeGroups->currentItem();
    if (!member || !member->parent()) return;
    // Fetched before the delete, after which the member pointer can no longer be asked for its
    // parent.
    QTreeWidgetItem* group = member->parent();
    delete member;
    // The member is gone from the tree by now, so the stored list is written without it.
    WriteMembers(group);
    FChanged = true;
    // Must come last: it deletes the entry that group points to.
    FillTree();
}

// ------------------------------------------------------------------ edit window

TfrmPropsItem::TfrmPropsItem(TDM1& dm, QWidget* parent)
    : TfrmPropsBase(dm, dm.tblItems,
                    {{"Nytt gods", "New goods"},
                     {"Redigera gods", "Edit goods"},
                     {"Kan inte hitta gods", "Can not find goods"},
                     {"Kan inte hitta gods", "Can not find goods"},
                     /*ErrorDialogs*/ false,
                     /*NameRequired*/ false},
                    parent),
      ui(std::make_unique<Ui::TfrmPropsItem>()) {
    ui->setupUi(this);
    for (QWidget* edit : {static_cast<QWidget*>(ui->Items), static_cast<QWidget*>(ui->Weight),
                          static_cast<QWidget*>(ui->Volume)})
        edit->setProperty(kNonNegative, true);
    LangText(ui->lblPackingMark, "Godsmärkning", "Goods labeling");
    LangText(ui->lblItems, "Kolliantal", "No. of packages");
    LangText(ui->lblPackingType, "Kollislag", "Package type");
    LangText(ui->lblItemType, "Varuslag", "Type of goods");
    LangText(ui->lblItemNo, "Varunummer", "Goods number");
    LangText(ui->lblWeight, "Vikt", "Weight");
    LangText(ui->lblVolume, "Volym", "Volume");
    LangText(ui->lblDate, "Datum", "Date");
    Wire();
}

TfrmPropsItem::~TfrmPropsItem() = default;

QWidget* TfrmPropsItem::FirstControl() const {
    return ui->PackingMark;
}

bool TfrmPropsItem::Execute(const std::string& packingMark, const std::string& items,
                            const std::string& packingType, const std::string& itemType,
                            const std::string& itemNo, const std::string& weight,
                            const std::string& volume) {
    // The date is not among the prefilled fields; AfterLoad takes care of it.
    return ExecuteNew({{ui->PackingMark, packingMark},
                       {ui->Items, items},
                       {ui->PackingType, packingType},
                       {ui->ItemType, itemType},
                       {ui->ItemNo, itemNo},
                       {ui->Weight, weight},
                       {ui->Volume, volume}});
}

void TfrmPropsItem::AfterLoad() {
    // The order matters: a negative FId is a new entry and needs no lookup, and the field may only
    // be read once FindKey has put the table on the record. A stored date is therefore kept, while
    // a new entry or an empty date starts with the current time.
    const bool noDate = FId < 0 || !FTable.FindKey(FId) || FTable.FieldByName("Date").IsNull();
    if (noDate) ui->Date->setDateTime(QDateTime::currentDateTime());
}

// Joins the trimmed texts and accepts the entry as soon as one character remains. Seven fields of
// blanks are refused, while a lone "0" in one of them is enough. The date does not count, since
// AfterLoad fills it in for new entries.
bool TfrmPropsItem::CheckEntry() {
    std::string all;
    for (const QLineEdit* e : {ui->PackingMark, ui->Items, ui->PackingType, ui->ItemType,
                               ui->ItemNo, ui->Weight, ui->Volume})
        all += rtl::Trim(e->text().toStdString());
    if (!all.empty()) return true;
    gui::InfoDialog("Alla fält är tomma");
    return false;
}
