// The database: a folder of table files. Tables bound to it take its folder; disconnecting
// closes them.
#pragma once

#include <string>
#include <vector>

namespace db {

class TTable;

class TDatabase {
public:
    TDatabase() = default;
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    // The folder; changing it while connected disconnects first.
    void SetDirectory(std::string folder);
    const std::string& Directory() const { return FDirectory; }

    // Connecting checks that the folder exists (EDatabaseError otherwise). Disconnecting
    // closes every bound table.
    void Open();
    void Close();
    void SetConnected(bool connected) { connected ? Open() : Close(); }
    bool Connected() const { return FConnected; }

private:
    friend class TTable;
    void Attach(TTable* table);
    void Detach(TTable* table);

    std::string FDirectory;
    bool FConnected = false;
    std::vector<TTable*> FTables; // bound tables, not owned
};

} // namespace db
