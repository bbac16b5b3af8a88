// The saved-documents window: the saved documents of every kind in one list with the
// receiver's data read from each file, a search, the goods rows of the focused document,
// deleting entries from the document tables and picking one to open.
#pragma once

#include "app/documents/ZorvDoc.h"

#include <QDialog>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QLineEdit;
class TDM1;
class TQvFMXListView;
class TQvFMXRowItem;
namespace db {
class TTable;
}
namespace Ui {
class TfrmSavedDocs;
}

class TfrmSavedDocs : public QDialog {
    Q_OBJECT

public:
    explicit TfrmSavedDocs(TDM1& dm, QWidget* parent = nullptr);
    ~TfrmSavedDocs() override;

    // Shows the window over `docs` (waybill, CMR note, delivery note; null entries skipped).
    // Returns the full path of the picked document and its kind; "" and zdtUnknown when the
    // window was closed without a pick. `deleted` tells whether entries were deleted.
    std::string Execute(const std::vector<TZorvDoc*>& docs, TZorvDocType& kind, bool& deleted);

    // Fills the list from the documents' tables and files, newest first (Execute calls it).
    void FillDocs(const std::vector<TZorvDoc*>& docs);
    // Widens the number, date and postcode columns to their widest text or caption (never
    // below their widths).
    void FitNumberAndDate();
    // Shows the goods rows 1 to 20 of a saved version-5 document in the lower list.
    void FillRows(const std::string& fileName);
    void edSearchTyping();
    void acShowExecute();
    void acDeleteExecute();
    void acCloseExecute();

    TQvFMXListView* Docs() const;
    TQvFMXListView* GoodsRows() const;
    QLineEdit* Search() const { return FSearch; }
    // The kind of a row of the list (zdtUnknown for a row not in it).
    TZorvDocType KindOf(const TQvFMXRowItem* row) const;

private:
    struct TEntry;
    void Setup();
    void HandleDocsChanged();
    db::TTable* TableOf(TZorvDocType kind) const;
    // The entries of one kind's table, with their files read.
    void ReadEntries(TZorvDocType kind, const std::string& path, std::vector<TEntry>& entries);

    std::unique_ptr<Ui::TfrmSavedDocs> ui;
    TDM1& FDM;
    QLineEdit* FSearch = nullptr;
    std::unordered_map<const TQvFMXRowItem*, TZorvDocType> FKinds;
    bool FDelete = false;
};
