// The goods register (Items table) with its groups (ItemGroups table): the goods list, the
// group tree, and the edit window of one goods entry.
#pragma once

#include "app/registers/RegisterWindow.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class TDM1;
namespace Ui {
class TfrmItems;
class TfrmPropsItem;
} // namespace Ui

class TfrmItems : public QDialog {
    Q_OBJECT
public:
    TfrmItems(TDM1& dm, QWidget* parent = nullptr);
    ~TfrmItems() override;
    // Fills the list and the tree and shows the window modally; when anything changed, sets
    // the change mark (Tag 1) of the data module's Items table for the documents.
    void Execute();
    // Fills the goods list (sorted by type of goods) / the group tree from the tables.
    void FillList();
    void FillTree();

    void acNewItemExecute();
    void acEditItemExecute();
    void acDelItemExecute();
    void acNewGroupExecute();
    void acEditGroupExecute();
    void acDelGroupExecute();
    void acAddToGroupExecute();
    void acRemoveFromGroupExecute();
    void UpdateEnabling();

    TQvFMXListView& List() const;
    QTreeWidget& Tree() const;
    // A group's top-level entry, the group of a member entry, or null.
    static QTreeWidgetItem* GroupOf(QTreeWidgetItem* entry);
    // The goods Ids of a group entry's members, in tree order.
    static std::vector<std::int64_t> MemberIds(const QTreeWidgetItem* group);

    bool FChanged = false;

protected:
    // Enter in the goods list edits the highlighted goods, Delete deletes them (after the
    // question).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* AddGroupEntry(const std::string& name, int id);
    void AddMemberEntry(QTreeWidgetItem* group, int id, const std::string& label);
    void WriteMembers(QTreeWidgetItem* group);
    // Takes the goods out of every group it is a member of, in the tree and the table.
    void RemoveMemberEntries(int id);

    TDM1& FDM;
    std::unique_ptr<Ui::TfrmItems> ui;
    std::unique_ptr<TRegisterList> FReg;
};

class TfrmPropsItem : public TfrmPropsBase {
    Q_OBJECT
public:
    TfrmPropsItem(TDM1& dm, QWidget* parent = nullptr);
    ~TfrmPropsItem() override;
    using TfrmPropsBase::Execute;
    // A new entry prefilled with a goods row of a document.
    bool Execute(const std::string& packingMark, const std::string& items,
                 const std::string& packingType, const std::string& itemType,
                 const std::string& itemNo, const std::string& weight, const std::string& volume);

protected:
    bool CheckEntry() override;
    void AfterLoad() override;
    QWidget* FirstControl() const override;

private:
    std::unique_ptr<Ui::TfrmPropsItem> ui;
};
