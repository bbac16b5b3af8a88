// The database folder and its bound tables.
#include "platform/db/Database.h"

#include "platform/db/DbError.h"
#include "platform/db/Table.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace db {

// Holds raw, unowned pointers to bound tables, which enter and leave the list through Attach and
// Detach. Destruction leaves open tables open and clears their back pointers, so a table that
// outlives its database does not call Detach on it.
TDatabase::~TDatabase() {
    for (TTable* t : FTables)
        t->FDatabase = nullptr;
}

void TDatabase::SetDirectory(std::string folder) {
    if (folder == FDirectory) return;
    Close();
    FDirectory = std::move(folder);
}

void TDatabase::Open() {
    std::error_code ec;
    if (!std::filesystem::is_directory(FDirectory, ec))
        throw EDatabaseError("Database folder " + FDirectory + " does not exist");
    FConnected = true;
}

void TDatabase::Close() {
    // TTable::Close discards an unposted record but leaves the table bound.
    for (TTable* t : FTables)
        t->Close();
    FConnected = false;
}

void TDatabase::Attach(TTable* table) {
    if (std::find(FTables.begin(), FTables.end(), table) == FTables.end()) FTables.push_back(table);
}

void TDatabase::Detach(TTable* table) {
    std::erase(FTables, table);
}

} // namespace db
