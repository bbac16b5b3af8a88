// Table definitions and their creation.
#include "app/data/TableDefs.h"

#include "platform/db/Table.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Utf8.h"

#include <initializer_list>

using db::TFieldType;

namespace {

// Only string fields state a size; the helpers below pass 0 for types that take none from here.
db::TFieldDef Str(const char* name, int size) {
    return {name, TFieldType::ftString, size};
}
db::TFieldDef Int(const char* name) {
    return {name, TFieldType::ftInteger, 0};
}
db::TFieldDef Dbl(const char* name) {
    return {name, TFieldType::ftFloat, 0};
}
db::TFieldDef Dat(const char* name) {
    return {name, TFieldType::ftDateTime, 0};
}
db::TFieldDef Memo(const char* name) {
    return {name, TFieldType::ftMemo, 0};
}

// Every table starts with the auto-increment Id and its unnamed primary index; further
// indexes are ascending, not unique and case-sensitive.
TTableDef Table(const char* name, std::initializer_list<db::TFieldDef> fields,
                std::initializer_list<db::TIndexDef> indexes = {}) {
    // The Id field and its index are put in first and the table's own entries appended, so Id
    // stays field 0 and the primary index stays index 0. "Doc" thus ends up with five fields (Id,
    // Number, Date, Filename, Name) and two indexes.
    TTableDef def{name, {{"Id", TFieldType::ftAutoInc, 0}}, {{"", "Id", true, true}}};
    def.Fields.insert(def.Fields.end(), fields);
    def.Indexes.insert(def.Indexes.end(), indexes);
    return def;
}

// The single list of table definitions, which FindTableDef searches and CreateMissing builds from.
// A change here reaches newly created tables only, since CreateMissing skips those that exist. An
// index over several fields names them with semicolons, as in "Number;Date".
const std::vector<TTableDef>& AllTables() {
    // Built once, on the first call, and constant afterwards, so pointers into it handed out by
    // FindTableDef stay valid.
    static const std::vector<TTableDef> tables = {
        Table("Addresses", {Str("Name", 80), Str("EMail", 128), Str("Company", 80)}),
        // Items: the member goods Ids, 8 hexadecimal digits each; a text without a length
        // limit, so a group keeps every member.
        Table("ItemGroups", {Str("Name", 30), Memo("Items")}),
        Table("Items",
              {Str("PackingMark", 40), Int("Items"), Str("PackingType", 20), Str("ItemType", 30),
               Str("ItemNo", 20), Dbl("Weight"), Dbl("Volume"), Dat("Date")}),
        Table("Labels", {Str("Name", 80), Dbl("Width"), Dbl("Height"), Dbl("PaperWidth"),
                         Dbl("PaperHeight"), Dbl("ColDist"), Dbl("RowDist"), Dbl("XOffs"),
                         Dbl("YOffs"), Int("ColCount"), Int("RowCount")}),
        Table("Mail",
              {Str("Number", 25), Dat("Date"), Str("To", 128), Str("Subject", 128), Int("Status"),
               Str("Mailfile", 30)},
              {{"iNumberDate", "Number;Date"}}),
        Table("Receivers",
              {Str("Name", 60), Str("Address", 60), Str("Zip", 20), Str("City", 40),
               Str("Country", 30), Str("DeliveryNotes1", 60), Str("DeliveryNotes2", 60),
               Str("DestCity", 40), Str("GAN", 20), Int("Avisering"), Str("PhoneFax", 20),
               Str("PallNr", 20), Str("FreightCo", 30), Int("Payment")}),
        Table("Sender", {Str("Name", 80), Str("Address", 80), Str("Zip", 20), Str("City", 40),
                         Str("Country", 20), Str("Phone", 20), Str("CustNo", 20)}),
        Table("Dangerous", {Str("Name", 80), Memo("Text")}),
        Table("Doc", {Str("Number", 20), Dat("Date"), Str("Filename", 25), Str("Name", 60)},
              {{"Number", "Number"}}),
    };
    return tables;
}

// One table object serves every table of the call and is released also after an error.
// `fill` gives the table named `fillName` its first records.
void CreateMissing(const std::string& folder, std::initializer_list<const char*> names,
                   rtl::TNewFileSet* files, const char* fillName = "",
                   const std::function<void(db::TTable&)>& fill = {}) {
    // Used only when the caller passes no set. If a table fails, the exception leaves before the
    // Commit below, so the tables made earlier in this call are not put in place either.
    rtl::TNewFileSet own;
    db::TTable table;
    table.SetDirectory(folder);
    for (const char* name : names) {
        table.SetTableName(name);
        // Makes the call repeatable: a folder that has some of the tables gets just the others,
        // and `fill` does not run for a table already there.
        if (table.Exists()) continue;
        // The result is dereferenced unchecked, so each name in the callers' lists must have an
        // entry in AllTables. Assigning replaces both definition lists whole, so nothing of the
        // previous table carries over in the shared object.
        AssignTableDef(table, *FindTableDef(name));
        table.SetExclusive(true);
        // The name is compared exactly here, letter case included, unlike in FindTableDef. The
        // default empty `fillName` equals no table name, so calls without a filler pass an empty
        // function for every table.
        table.CreateTable(files ? *files : own, std::string_view(name) == fillName
                                                    ? fill
                                                    : std::function<void(db::TTable&)>());
    }
    // A set given by the caller is left uncommitted, so the caller can gather several calls and
    // put all their files in place together.
    if (!files) own.Commit();
}

} // namespace

const TTableDef* FindTableDef(std::string_view name) {
    // A linear search is enough for this short list. "doc" finds "Doc", and the definition
    // returned carries the canonical spelling.
    for (const TTableDef& def : AllTables())
        if (rtl::SameText(def.Name, name)) return &def;
    return nullptr;
}

void AssignTableDef(db::TTable& table, const TTableDef& def) {
    table.FieldDefs = def.Fields;
    table.IndexDefs = def.Indexes;
}

// `fillLabels` runs only if Labels is really created by this call; an existing Labels table keeps
// its records as they are.
void CreateTablesData(const std::string& folder, rtl::TNewFileSet* files,
                      const std::function<void(db::TTable&)>& fillLabels) {
    CreateMissing(folder,
                  {"Addresses", "ItemGroups", "Items", "Labels", "Mail", "Receivers", "Sender"},
                  files, "Labels", fillLabels);
}

void CreateTablesWaybill(const std::string& folder, rtl::TNewFileSet* files) {
    CreateMissing(folder, {"Dangerous", "Doc"}, files);
}

// Shares the one "Doc" definition with the waybill and delivery note functions, so changing its
// fields changes new tables of all three.
void CreateTablesCMR(const std::string& folder, rtl::TNewFileSet* files) {
    CreateMissing(folder, {"Doc"}, files);
}

void CreateTablesDeliveryNote(const std::string& folder, rtl::TNewFileSet* files) {
    CreateMissing(folder, {"Doc"}, files);
}
