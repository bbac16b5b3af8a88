// The data module.
#include "app/DM1.h"

#include "app/SysVar.h"
#include "app/TableDefs.h"
#include "app/frmPathDb.h"
#include "platform/db/DbError.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Utf8.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVariant>
#include <QWidget>

#include <cmath>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

// Creates, opens and repairs the program's tables and moves values between a table's current
// record and the widgets of a window. OpenTables closes everything, asks for a folder until one
// holds Receivers.dat, then runs OpenAll and returns to the question after an error.
// CreateDatabase deletes the old files and builds the tables anew, while VerifyDatabase leaves
// existing tables alone. OpenAll takes its folders from ProgDataPath, so that must be set first.
// TblToForm and FormToTbl pair a widget with the field of the same name, and the widget's tag
// picks the conversion.
const TDefaultLabel DefaultLabels[5] = {
    {"130x100x2", 13, 10, 21, 29.7, 1, 1.5, 1, 1, 1, 2},
    {"En etikett per ark", 16, 10, 16.4, 10.4, 1, 1, 0.1, 0.1, 1, 1},
    {"66x34x24", 6.6, 3.4, 21, 29.7, 0, 0, 0.4, 0.65, 3, 8},
    {"STE x 2", 10, 15.2, 21, 29.7, 0.05, 1, 0.32, 1, 2, 1},
    {"STE_A4", 9.5, 28, 21, 29.7, 0.5, 1, 0, 0, 2, 1},
};

namespace {

// The folders are created from this list, but the calls that create and open the tables spell the
// names out again; a renamed folder must change in all these places.
const char* const KindFolders[] = {"Zorvand", "CMR", "Eget"};
// CreateDatabase deletes the files of these tables by name. A data table left out here would keep
// its old file when the tables are created again.
const char* const DataTables[] = {"Addresses", "ItemGroups", "Items", "Labels",
                                  "Mail",      "Receivers",  "Sender"};
// Settings files of a database; ZorvLocal.ini (where the database is) stays.
const char* const SettingsFiles[] = {"SysVar.ini", "Zorvand.ini",       "CMR.ini",    "UserDoc.ini",
                                     "Labels.ini", "PrintSettings.ini", "Zorvand.che"};

// An empty path stops here, before anything is created or deleted in a folder nobody chose.
std::string Folder(const std::string& folder) {
    if (folder.empty()) throw db::EDatabaseError("No data folder given");
    return rtl::IncludeTrailingPathDelimiter(folder);
}

bool HasFile(const std::string& folder, const char* name) {
    return !rtl::FindFileIgnoreCase(folder, name).empty();
}

// Removes the regular files of `folder` for which `doomed` (given the lower-case name) holds.
template <class P> void RemoveFiles(const std::string& folder, P doomed) {
    std::error_code ec;
    // The paths are collected first and deleted afterwards, because it is unspecified whether a
    // directory iterator still sees entries removed during the walk.
    std::vector<fs::path> victims;
    // With the error code, a folder that does not exist ends the loop at once instead of throwing;
    // CreateDatabase relies on this for kind folders not created yet.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && doomed(rtl::LowerCase(it->path().filename().string())))
            victims.push_back(it->path());
    for (const fs::path& p : victims)
        fs::remove(p); // throws when a file cannot go
}

bool EndsWith(const std::string& s, std::string_view tail) {
    // The size test comes first, since the subtraction would wrap around for a name shorter than
    // the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Days since 1899-12-30 and back.
QDateTime ToQDateTime(double dt) {
    // floor keeps the remainder between 0 and 1 for negative values too. 1.25 is day 1 plus a
    // quarter of a day: 31 December 1899, 06:00.
    double days = std::floor(dt);
    // Most times have no exact binary fraction, so the milliseconds are rounded; cutting them off
    // could turn 08:00 into 07:59:59.999.
    qint64 ms = std::llround((dt - days) * 86400000.0);
    return QDateTime(QDate(1899, 12, 30).addDays(static_cast<qint64>(days)), QTime(0, 0))
        .addMSecs(ms);
}

double FromQDateTime(const QDateTime& t) {
    double days = static_cast<double>(QDate(1899, 12, 30).daysTo(t.date()));
    // The time is added as a fraction of the day: 06:00 is 21600000 ms and adds 0.25.
    return days + t.time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

// Only names the tables and opens none. The data path may still be empty afterwards; OpenTables
// then asks for it.
TDM1::TDM1(const std::string& dataPath) {
    if (!dataPath.empty()) SetDataPath(dataPath);
    tblReceivers.SetTableName("Receivers");
    tblItems.SetTableName("Items");
    tblItemGroups.SetTableName("ItemGroups");
    tblLabels.SetTableName("Labels");
    tblMail.SetTableName("Mail");
    tblAddresses.SetTableName("Addresses");
    tblSenders.SetTableName("Sender");
    tblWaybill.SetTableName("Doc");
    tblWaybillDan.SetTableName("Dangerous");
    tblCMR.SetTableName("Doc");
    tblDeliveryNote.SetTableName("Doc");
}

TDM1::~TDM1() {
    CloseAll();
}

void TDM1::SetDataPath(const std::string& path) {
    // Folder throws on an empty path before either variable changes.
    ProgDocPath = ProgDataPath = Folder(path);
}

// Where Receivers.dat or the Doc.dat of a kind folder exists, the creating call for that folder is
// skipped, so existing records stay.
bool TDM1::VerifyDatabase(const std::string& folder) {
    const std::string dir = Folder(folder);
    fs::create_directories(dir);
    if (!HasFile(dir, "Receivers.dat")) CreateTablesData(dir);
    for (const char* kind : KindFolders)
        fs::create_directories(dir + kind);
    if (!HasFile(dir + "Zorvand", "Doc.dat")) CreateTablesWaybill(dir + "Zorvand/");
    if (!HasFile(dir + "CMR", "Doc.dat")) CreateTablesCMR(dir + "CMR/");
    if (!HasFile(dir + "Eget", "Doc.dat")) CreateTablesDeliveryNote(dir + "Eget/");
    return true;
}

bool TDM1::CreateDatabase(const std::string& folder) {
    const std::string dir = Folder(folder);
    CloseAll(); // no table may stay open on a file that goes
    std::set<std::string> doomed;
    for (const char* t : DataTables) {
        std::string n = rtl::LowerCase(t);
        // The names are in lower case because RemoveFiles hands over lower-case names: "Items"
        // gives items.dat, items.idx and items.dat-journal.
        doomed.insert({n + ".dat", n + ".idx", n + ".dat-journal"});
    }
    for (const char* s : SettingsFiles)
        doomed.insert(rtl::LowerCase(s));
    RemoveFiles(dir, [&](const std::string& n) { return doomed.count(n) > 0; });
    for (const char* kind : KindFolders) {
        // In the kind folders the ending decides, not a list of names, so the .xml and .tpl files
        // there go together with the tables.
        RemoveFiles(dir + kind, [](const std::string& n) {
            return EndsWith(n, ".dat") || EndsWith(n, ".idx") || EndsWith(n, ".dat-journal") ||
                   EndsWith(n, ".xml") || EndsWith(n, ".tpl");
        });
    }
    fs::create_directories(dir);
    for (const char* kind : KindFolders)
        fs::create_directories(dir + kind);
    CreateTablesData(dir);
    CreateTablesWaybill(dir + "Zorvand/");
    CreateTablesCMR(dir + "CMR/");
    CreateTablesDeliveryNote(dir + "Eget/");
    return true;
}

void TDM1::CloseAll() {
    // The flag falls first, so it claims no open database even if Close throws.
    FIsOpen = false;
    DB1.Close();
}

// Does not set FIsOpen; that is left to the callers. An exception may leave some tables open,
// which is why OpenTables calls CloseAll after a failure.
void TDM1::OpenAll() {
    const std::string dir = Folder(ProgDataPath);
    DB1.SetDirectory(dir);
    DB1.Open();
    tblReceivers.Open();
    tblItems.Open();
    tblItemGroups.Open();
    tblLabels.Open();
    // The test runs at each opening, so a user who deletes every label gets the default ones back
    // next time.
    if (tblLabels.IsEmpty()) AddDefaultLabels();
    tblMail.Open();
    tblAddresses.Open();
    tblSenders.Open();
    // The directory must be set before Open: three tables are named "Doc", and only the folder
    // tells them apart.
    tblWaybill.SetDirectory(dir + "Zorvand/");
    tblWaybillDan.SetDirectory(dir + "Zorvand/");
    tblWaybill.Open();
    tblWaybillDan.Open();
    tblCMR.SetDirectory(dir + "CMR/");
    tblCMR.Open();
    tblDeliveryNote.SetDirectory(dir + "Eget/");
    tblDeliveryNote.Open();
}

void TDM1::AddDefaultLabels() {
    // All the labels go in or none. A half-filled table would no longer be empty, and OpenAll
    // would never add the rest.
    tblLabels.StartTransaction();
    try {
        for (const TDefaultLabel& l : DefaultLabels) {
            tblLabels.Insert();
            tblLabels.FieldByName("Name").SetAsString(l.Name);
            // Pairs each field name with its value so that one loop stores all the sizes; a size
            // added to TDefaultLabel needs an entry here as well.
            const std::pair<const char*, double> sizes[] = {
                {"Width", l.Width},           {"Height", l.Height},
                {"PaperWidth", l.PaperWidth}, {"PaperHeight", l.PaperHeight},
                {"ColDist", l.ColDist},       {"RowDist", l.RowDist},
                {"XOffs", l.XOffs},           {"YOffs", l.YOffs}};
            for (auto& [name, v] : sizes)
                tblLabels.FieldByName(name).SetAsFloat(v);
            tblLabels.FieldByName("ColCount").SetAsInteger(l.ColCount);
            tblLabels.FieldByName("RowCount").SetAsInteger(l.RowCount);
            tblLabels.Post();
        }
        tblLabels.Commit();
    } catch (...) {
        tblLabels.Rollback();
        // Passed on so that OpenTables sees the failed opening and asks for a folder again.
        throw;
    }
    tblLabels.First();
}

// OpenTables tells three answers apart: an empty text gives up, CreateTablesMarker asks for new
// tables, anything else is a folder. The marker is no path and must not reach SetDataPath.
std::string TDM1::AskPath() {
    if (FOnAskPath) {
        std::string r = FOnAskPath(true);
        if (!r.empty() && r != CreateTablesMarker) SetDataPath(r);
        return r;
    }
    TfrmPathDb dialog;
    return dialog.Execute(true);
}

void TDM1::OpenTables(bool open) {
    CloseAll();
    if (!open) return;
    // Find the database: ask while the data folder holds none.
    bool create = false;
    // The test runs again after each answer, so a chosen folder without Receivers.dat leads to the
    // next question.
    while (ProgDataPath.empty() || !HasFile(ProgDataPath, "Receivers.dat")) {
        std::string r = AskPath();
        // Giving up is no error: the method returns with FIsOpen false, as CloseAll left it, and
        // the caller has to look at that.
        if (r.empty()) return;
        if (r == CreateTablesMarker) CreateDatabase(ProgDataPath);
    }
    // Open; after an error ask again. Choosing "create" there creates the database too.
    while (!FIsOpen) {
        try {
            if (create) CreateDatabase(ProgDataPath);
            create = false;
            OpenAll();
            FIsOpen = true;
        } catch (const std::exception&) {
            // OpenAll may have stopped halfway; the tables already open are closed before another
            // folder is tried.
            CloseAll();
            std::string r = AskPath();
            if (r.empty()) return;
            // The choice is only noted here. The creation runs in the next round inside the try,
            // so a failure in it leads back to the question too.
            create = r == CreateTablesMarker;
        }
    }
}

bool TDM1::RepairDatabase() {
    const bool wasOpen = FIsOpen;
    DB1.Close();
    // A table whose repair returns false is only counted, so the remaining ones still get their
    // turn.
    int failed = 0;
    for (db::TTable* t :
         {&tblReceivers, &tblItems, &tblItemGroups, &tblLabels, &tblMail, &tblAddresses,
          &tblSenders, &tblWaybill, &tblWaybillDan, &tblCMR, &tblDeliveryNote})
        if (!t->Repair(false)) ++failed;
    OpenAll();
    FIsOpen = wasOpen;
    return failed == 0;
}

// ------------------------------------------------------------------ controls <-> record

namespace {

bool IsBound(const QWidget* w) {
    bool ok = false;
    int tag = w->property("tag").toInt(&ok);
    // ok is false when the property is missing. That passes over the inner widgets Qt builds, such
    // as the line edit inside a spin box, which findChildren returns as well.
    return ok && tag >= 100 && tag <= 199;
}

// An editable combo box is an edit with a list, as the form designer's combo edit.
QLineEdit* AsEdit(QWidget* w) {
    return qobject_cast<QLineEdit*>(w);
}
QComboBox* AsComboEdit(QWidget* w) {
    auto* c = qobject_cast<QComboBox*>(w);
    return c && c->isEditable() ? c : nullptr;
}
QComboBox* AsDropDown(QWidget* w) {
    auto* c = qobject_cast<QComboBox*>(w);
    return c && !c->isEditable() ? c : nullptr;
}

} // namespace

void TDM1::TblToForm(db::TTable& table, QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!IsBound(w)) continue;
        const int tag = w->property("tag").toInt();
        // The object name is the field name, so renaming a widget in a form cuts its link to the
        // table.
        const std::string name = w->objectName().toStdString();
        if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            spin->setValue(table.FieldByName(name).AsInteger());
        } else if (auto* date = qobject_cast<QDateTimeEdit*>(w)) {
            date->setDateTime(ToQDateTime(table.FieldByName(name).AsDateTime()));
        } else if (AsEdit(w) || AsComboEdit(w)) {
            db::TField& f = table.FieldByName(name);
            // Tag 101 shows a number with two decimals, 2.5 as 2.50 with the separator of FFormat.
            // FormToTbl reads the text back with the same settings.
            std::string text =
                tag == 101 ? rtl::Format(FFormat, "%.2f", f.AsFloat()) : f.AsString(FFormat);
            if (auto* e = AsEdit(w))
                e->setText(QString::fromStdString(text));
            else
                AsComboEdit(w)->setEditText(QString::fromStdString(text));
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
            memo->setPlainText(QString::fromStdString(table.FieldByName(name).AsString(FFormat)));
        } else if (auto* list = AsDropDown(w)) {
            const int v = table.FieldByName(name).AsInteger();
            int index = -1;
            // With tag 100 the field holds the data of the chosen item, with other tags its
            // position. Items of a positional list can't be reordered without changing the meaning
            // of stored records.
            if (tag == 100) {
                // An item without data would convert to 0 and wrongly match a field value of 0,
                // hence the isValid test.
                for (int i = 0; i < list->count() && index < 0; ++i)
                    if (list->itemData(i).isValid() && list->itemData(i).toInt() == v) index = i;
            } else {
                // A position outside the list selects nothing: with three items, 0 to 2 are valid
                // and 3 gives -1.
                index = v < 0 || v >= list->count() ? -1 : v;
            }
            list->setCurrentIndex(index);
        }
    }
}

// Sets the fields only; putting the table into an edit state before and posting after it are the
// caller's part.
void TDM1::FormToTbl(QWidget* window, db::TTable& table) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!IsBound(w)) continue;
        const int tag = w->property("tag").toInt();
        const std::string name = w->objectName().toStdString();
        if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            // cleanText leaves out the prefix and suffix of the spin box, which would make the
            // conversion fail and store 0.
            table.FieldByName(name).SetAsInteger(
                rtl::StrToIntDef(spin->cleanText().trimmed().toStdString(), 0));
        } else if (auto* date = qobject_cast<QDateTimeEdit*>(w)) {
            table.FieldByName(name).SetAsDateTime(FromQDateTime(date->dateTime()));
        } else if (AsEdit(w) || AsComboEdit(w)) {
            db::TField& f = table.FieldByName(name);
            const std::string text =
                (AsEdit(w) ? AsEdit(w)->text() : AsComboEdit(w)->currentText()).toStdString();
            // Unreadable text in a numeric field is stored as 0 and raises no error, so a form
            // that must refuse it has to check before this call.
            if (tag == 101)
                f.SetAsFloat(rtl::StrToFloatDef(text, 0, FFormat));
            else if (tag == 102)
                f.SetAsInteger(rtl::StrToIntDef(text, 0));
            else
                f.SetAsString(text, FFormat);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
            table.FieldByName(name).SetAsString(memo->toPlainText().toStdString(), FFormat);
        } else if (auto* list = AsDropDown(w)) {
            db::TField& f = table.FieldByName(name);
            if (tag == 100) {
                const QVariant data = list->currentIndex() >= 0 ? list->currentData() : QVariant();
                if (data.isValid())
                    f.SetAsInteger(data.toInt());
                else
                    f.Clear(); // nothing chosen: no value rather than a made-up one
            } else {
                // Without a selection this stores -1, which TblToForm shows as no selection again.
                f.SetAsInteger(list->currentIndex());
            }
        }
    }
}
