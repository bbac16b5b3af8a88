// An ini file held whole in memory: "[Section]" lines followed by "Key=Value" lines.
#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rtl {

class TStringList;

// Sections and keys are matched ignoring letter case (Unicode letters included) and keep the
// spelling they were first written with. Keys and values are trimmed of blanks when read; a
// value may hold '=' and inner blanks. The file is read as UTF-8 (a byte order mark skipped),
// or as Windows-1252 when its bytes are not UTF-8, and written as UTF-8. Comment lines (';')
// and lines without '=' are kept in place but never read as keys.
//
// Changes stay in memory until UpdateFile(), which writes the whole file atomically and only
// when something changed. Nothing is written on destruction: a caller that changed values
// calls UpdateFile(), whose failure is reported by an exception.
class TMemIniFile {
public:
    // Reads the file when it exists. Throws rtl::Exception when it exists but cannot be read.
    explicit TMemIniFile(std::string fileName);

    const std::string& FileName() const { return fileName_; }
    // True when values changed since the file was read or last written.
    bool Modified() const { return modified_; }

    // Settings for ReadFloat and WriteFloat; the user's number format by default, as the
    // settings files keep floats.
    TFormatSettings FormatSettings = TFormatSettings::User();

    // The value, or def when the section or key is missing.
    std::string ReadString(std::string_view section, std::string_view ident,
                           std::string_view def) const;
    // Integers in decimal or hexadecimal ("$1F", "0x1F"); def when missing or no integer.
    int ReadInteger(std::string_view section, std::string_view ident, int def) const;
    // True for any non-zero integer; def when missing or no integer.
    bool ReadBool(std::string_view section, std::string_view ident, bool def) const;
    // def when missing or no number in FormatSettings.
    double ReadFloat(std::string_view section, std::string_view ident, double def) const;
    // "yyyy-mm-dd hh:nn:ss" (the time optional, a fraction of seconds allowed); def otherwise.
    TDateTime ReadDateTime(std::string_view section, std::string_view ident, TDateTime def) const;

    // Adds the section and key when missing. A line break in a value is stored as a blank
    // (it would end the line and start another key). A section name holding ']' or a line
    // break, or a key that is empty, holds '=' or a line break, or starts with '[' or ';',
    // throws rtl::Exception: it could not be read back.
    void WriteString(std::string_view section, std::string_view ident, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view ident, int value);
    // "1" or "0".
    void WriteBool(std::string_view section, std::string_view ident, bool value);
    void WriteFloat(std::string_view section, std::string_view ident, double value);
    void WriteDateTime(std::string_view section, std::string_view ident, TDateTime value);

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view ident) const;
    // Key names of a section / names of all sections / "Key=Value" lines of a section;
    // each clears the list first.
    void ReadSection(std::string_view section, TStringList& keys) const;
    void ReadSections(TStringList& sections) const;
    void ReadSectionValues(std::string_view section, TStringList& lines) const;
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view ident);
    void Clear();

    // The file's text as UpdateFile writes it.
    std::string ToText() const;
    // Replace everything with the ini text of a list's lines (marks the file changed) / the
    // lines of ToText().
    void SetStrings(const TStringList& lines);
    void GetStrings(TStringList& lines) const;
    // Writes the file atomically when Modified(). Throws rtl::Exception when it cannot be
    // written; the old file is then whole and Modified() stays true.
    void UpdateFile();

private:
    struct Line {
        std::string key;   // empty for a comment or a line without '='
        std::string value; // for such lines, the line as read
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
        // Lower-case key -> index in `lines` of its first line, so a look-up costs no scan.
        std::unordered_map<std::string, std::size_t> keys;
        void AddLine(Line line);
        void Reindex();
    };

    void Parse(std::string_view text);
    void Parse(const TStringList& lines);
    const Section* FindSection(std::string_view name) const;
    Section* FindSection(std::string_view name);
    const Line* FindLine(std::string_view section, std::string_view ident) const;
    Section& AddSection(std::string_view name);
    void ReindexSections();

    std::string fileName_;
    // sections_[0] holds the lines before the first section header (name "" is never listed).
    std::vector<Section> sections_;
    // Lower-case section name -> index in sections_ (from 1): reading n sections is linear.
    std::unordered_map<std::string, std::size_t> sectionIndex_;
    bool modified_ = false;
};

} // namespace rtl
