// The tables of the database: folder, fields in order with types and sizes, indexes; and the
// functions that create the missing tables of a folder.
#pragma once

#include "platform/db/Field.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace db {
class TTable;
}
namespace rtl {
class TNewFileSet;
}

// One table: its canonical name (the file is "<Name>.dat"), fields and further indexes.
struct TTableDef {
    std::string Name;
    std::vector<db::TFieldDef> Fields;
    std::vector<db::TIndexDef> Indexes; // the primary index on Id comes first
};

// The definition of a table, its name compared without regard to case; nullptr when unknown.
const TTableDef* FindTableDef(std::string_view name);
// Puts the definition into a table object's FieldDefs and IndexDefs.
void AssignTableDef(db::TTable& table, const TTableDef& def);

// Each creates, in `folder`, the listed tables that do not exist yet (an existing table is
// not touched). A new table's file joins `files`, which puts it in place when committed;
// without a set the call makes and commits one of its own. Engine errors (folder missing or
// not writable) are raised; the set's files are then not put in place.
// Addresses, ItemGroups, Items, Labels, Mail, Receivers, Sender; `fillLabels`, when given, puts
// a new Labels table's first records into its new file (the table is open on it).
void CreateTablesData(const std::string& folder, rtl::TNewFileSet* files = nullptr,
                      const std::function<void(db::TTable&)>& fillLabels = {});
// Dangerous, then Doc.
void CreateTablesWaybill(const std::string& folder, rtl::TNewFileSet* files = nullptr);
void CreateTablesCMR(const std::string& folder, rtl::TNewFileSet* files = nullptr); // Doc
void CreateTablesDeliveryNote(const std::string& folder,
                              rtl::TNewFileSet* files = nullptr); // Doc
