// The database made and opened while the main window is being built.
#pragma once

#include <memory>
#include <string>

class TDM1;

// Makes what `folder` lacks of a data folder: its tables (a new Labels table with the default
// sheets), the number series and the carried templates, put in place as one set of new files.
// Throws what the database module throws.
void MakeDataFolder(const std::string& folder);

// Starts, on a thread of its own, what the main window first does with the database: in the
// data folder that the settings name (ZorvLocal.ini's path, else the settings folder) it makes
// what is missing (where the window would: the settings folder, or a folder that exists) and
// opens every table after SQLite's check. The window takes the result where it opens the
// database, so the work runs while the application object and the window come up. Call once,
// early in main; a second call does nothing.
void StartOpeningDatabase();

// Waits for the work started above. The opened database module when it opened `folder`; null
// when none was started for that folder or anything failed: the caller then makes and opens
// the database itself, so that every failure is reported (in the language of the settings),
// and every question asked, as on any start.
std::unique_ptr<TDM1> TakeOpenedDatabase(const std::string& folder);
