// A first start's data folder, made while the main window is being built.
#pragma once

#include <string>

// Makes what `folder` lacks of a data folder: its tables (a new Labels table with the default
// sheets), the number series and the carried templates, put in place as one set of new files.
// Throws what the database module throws.
void MakeDataFolder(const std::string& folder);

// On a first start (the settings folder holds neither ZorvLocal.ini nor SysVar.ini, so the
// settings folder is the data folder) starts MakeDataFolder there on a thread of its own, so
// the database is made while the application object and the window come up. Does nothing on
// a later start, or when called again. Call early in main.
void StartFirstStartFolder();

// Waits for the folder started above. True when it was made for `folder`; false when none was
// started for it or making it failed: the caller then makes it itself, so that a failure is
// reported (in the language of the settings) as it always is.
bool FinishFirstStartFolder(const std::string& folder);
