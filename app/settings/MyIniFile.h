// The program's ini file: typed reads and writes of the keys in IniKeys.h, and the check marks
// of a list (one text "0:1;1:0;2:1;" holding each item's index and mark).
#pragma once

#include "app/settings/IniKeys.h"
#include "platform/rtl/IniFile.h"

#include <string>
#include <string_view>
#include <vector>

class QListWidget;

class TMyIniFile : public rtl::TMemIniFile {
public:
    using rtl::TMemIniFile::TMemIniFile;

    std::string Read(const TIniText& k) const { return ReadString(k.Section, k.Key, k.Default); }
    int Read(const TIniInt& k) const { return ReadInteger(k.Section, k.Key, k.Default); }
    bool Read(const TIniBool& k) const { return ReadBool(k.Section, k.Key, k.Default); }
    // Floats follow the user's number format (FormatSettings).
    double Read(const TIniFloat& k) const { return ReadFloat(k.Section, k.Key, k.Default); }
    void Write(const TIniText& k, const std::string& v) { WriteString(k.Section, k.Key, v); }
    void Write(const TIniInt& k, int v) { WriteInteger(k.Section, k.Key, v); }
    void Write(const TIniBool& k, bool v) { WriteBool(k.Section, k.Key, v); }
    void Write(const TIniFloat& k, double v) { WriteFloat(k.Section, k.Key, v); }

    // Writes the check marks of the list's items (items without a check box count as unchecked).
    void WriteCheckListBox(const QListWidget* list, const std::string& section,
                           const std::string& key);
    // Sets every item to `defaultChecked`, then applies the stored marks.
    void ReadCheckListBox(QListWidget* list, const std::string& section, const std::string& key,
                          bool defaultChecked) const;
};

// The check-list text of a list of marks: "0:1;1:0;2:1;"; "" for no items.
std::string CheckListText(const std::vector<bool>& checked);
// Applies a check-list text to marks: pieces cut at ';' (empty ones skipped), each cut at its
// first ':' into index and state; an index that is no integer or out of range is skipped; state
// "1" checks, "0" unchecks, any other state is skipped.
void ApplyCheckListText(std::string_view text, std::vector<bool>& checked);
