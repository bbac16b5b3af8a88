// TMemIniFile: parsing keeps every line it cannot use, so a rewrite loses nothing.
#include "platform/rtl/IniFile.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Utf8.h"

#include <charconv>
#include <cmath>
#include <filesystem>

namespace rtl {

namespace {

// Keeps an INI file in memory as sections of lines in file order, with look-up tables from
// lower-case names to positions. Parsing fills both, reads go through the tables, and writes
// change the lines and set modified_, which UpdateFile checks before it writes the text back.
// Section 0 holds the lines before the first header; it has no name, is left out of the section
// table and must exist at all times. The tables store positions, so removing a section or a line
// requires rebuilding the table concerned.
bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// Reads "yyyy-mm-dd[ hh:nn[:ss[.zzz]]]".
bool ParseDateTime(std::string_view s, TDateTime& dt) {
    // Year, month, day, hour, minute, second, millisecond. Parts that are not given stay 0, so a
    // date alone means midnight.
    int part[7] = {0, 0, 0, 0, 0, 0, 0};
    const char seps[] = " -- ::."; // the separator before part n
    const char* p = s.data();
    const char* end = s.data() + s.size();
    int n = 0;
    for (; n < 7; ++n) {
        if (n > 0) {
            if (p == end) break;
            if (*p != seps[n] && !(n == 3 && *p == 'T')) return false;
            ++p;
        }
        auto r = std::from_chars(p, end, part[n]);
        // from_chars skips no blanks and reports overflow, so a doubled space or an oversized
        // number ends here. It does accept a minus sign; the range checks of the encode calls
        // refuse negative parts.
        if (r.ec != std::errc() || r.ptr == p) return false;
        if (n == 6) { // a fraction of a second, to milliseconds
            int digits = static_cast<int>(r.ptr - p);
            // Scales by the number of digits read: ".5" is 5 * 10^2 = 500 and ".1234" is 1234 *
            // 10^-1, rounded to 123.
            part[6] = static_cast<int>(std::lround(part[6] * std::pow(10.0, 3 - digits)));
            // ".9996" rounds to 1000, which TryEncodeTime would refuse, so it is held at 999.
            if (part[6] > 999) part[6] = 999;
        }
        p = r.ptr;
    }
    // n is the number of parts read: 3 is a date, 5 adds hours and minutes, 6 seconds, 7 a
    // fraction. An hour without minutes (4) and text left over are refused.
    if (p != end || n < 3 || n == 4) return false;
    TDateTime date, time;
    if (!TryEncodeDate(part[0], part[1], part[2], date)) return false;
    if (!TryEncodeTime(part[3], part[4], part[5], part[6], time)) return false;
    dt = date + time;
    return true;
}

} // namespace

TMemIniFile::TMemIniFile(std::string fileName) : fileName_(std::move(fileName)) {
    sections_.push_back({});
    // With the error code, exists() reports a path it cannot query as false instead of throwing,
    // and the object starts empty.
    std::error_code ec;
    if (std::filesystem::exists(fileName_, ec)) Parse(TextFromFileBytes(ReadFileBytes(fileName_)));
}

void TMemIniFile::Parse(std::string_view text) {
    TStringList lines;
    lines.SetText(text);
    Parse(lines);
}

void TMemIniFile::Parse(const TStringList& lines) {
    Section* current = &sections_[0];
    for (int i = 0; i < lines.Count(); ++i) {
        std::string_view raw = lines[i];
        std::string_view s = TrimView(raw);
        // Blank lines are not stored; ToText puts its own in front of section headers.
        if (s.empty()) continue;
        if (s.front() == '[' && s.back() == ']' && s.size() >= 2) {
            std::string_view name = TrimView(s.substr(1, s.size() - 2));
            // A header seen before, in any letter case, continues the earlier section, so its
            // lines are merged there.
            current = FindSection(name);
            if (!current) current = &AddSection(name);
            continue;
        }
        // The first '=' splits the line: "a = b=c" has the key "a" and the value "b=c".
        auto eq = s.find('=');
        // An empty key marks a line kept only as text: a comment, a line without '=', or one like
        // "=5". It is stored untrimmed, so its indentation survives a rewrite.
        if (s.front() == ';' || eq == std::string_view::npos || TrimView(s.substr(0, eq)).empty())
            current->AddLine({{}, std::string(raw)});
        else
            current->AddLine(
                {std::string(TrimView(s.substr(0, eq))), std::string(TrimView(s.substr(eq + 1)))});
    }
}

void TMemIniFile::Section::AddLine(Line line) {
    // Must run before the push_back, while lines.size() is still the new line's position. A
    // repeated key stays in lines and is written out again, but look-ups reach the first one.
    if (!line.key.empty()) keys.emplace(LowerCase(line.key), lines.size()); // the first one wins
    lines.push_back(std::move(line));
}

void TMemIniFile::Section::Reindex() {
    keys.clear();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].key.empty()) keys.emplace(LowerCase(lines[i].key), i);
}

TMemIniFile::Section& TMemIniFile::AddSection(std::string_view name) {
    // Taken before the push_back, when the size equals the new section's position.
    sectionIndex_.emplace(LowerCase(name), sections_.size());
    sections_.push_back({std::string(name), {}, {}});
    return sections_.back();
}

void TMemIniFile::ReindexSections() {
    sectionIndex_.clear();
    for (std::size_t i = 1; i < sections_.size(); ++i)
        sectionIndex_.emplace(LowerCase(sections_[i].name), i);
}

const TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name) const {
    auto it = sectionIndex_.find(LowerCase(name));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name) {
    // The const was added only to share the look-up; the object is not const here, so removing it
    // is allowed.
    return const_cast<Section*>(static_cast<const TMemIniFile*>(this)->FindSection(name));
}

const TMemIniFile::Line* TMemIniFile::FindLine(std::string_view section,
                                               std::string_view ident) const {
    const Section* s = FindSection(section);
    if (!s) return nullptr;
    auto it = s->keys.find(LowerCase(ident));
    return it == s->keys.end() ? nullptr : &s->lines[it->second];
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view ident,
                                    std::string_view def) const {
    const Line* line = FindLine(section, TrimView(ident));
    // A key with an empty value returns "" and not def; the default is for a missing line only.
    return std::string(line ? std::string_view(line->value) : def);
}

int TMemIniFile::ReadInteger(std::string_view section, std::string_view ident, int def) const {
    return StrToIntDef(ReadString(section, ident, ""), def);
}

bool TMemIniFile::ReadBool(std::string_view section, std::string_view ident, bool def) const {
    // Any integer but 0 is true, so "2" reads as true. The default passes through the integer read
    // as 1 or 0.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

double TMemIniFile::ReadFloat(std::string_view section, std::string_view ident, double def) const {
    // Uses the same FormatSettings as WriteFloat; changing them between a write and a read can
    // make the stored text unreadable.
    return StrToFloatDef(ReadString(section, ident, ""), def, FormatSettings);
}

TDateTime TMemIniFile::ReadDateTime(std::string_view section, std::string_view ident,
                                    TDateTime def) const {
    TDateTime dt;
    // ParseDateTime sets dt only when it succeeds, so dt must not be used otherwise.
    return ParseDateTime(ReadString(section, ident, ""), dt) ? dt : def;
}

void TMemIniFile::WriteString(std::string_view section, std::string_view ident,
                              std::string_view value) {
    section = TrimView(section);
    ident = TrimView(ident);
    // Both name checks come before any change, so a throw leaves the sections as they were.
    if (section.empty() || section.find(']') != std::string_view::npos || HasLineBreak(section))
        throw Exception("Invalid section name \"" + std::string(section) + "\" for " + fileName_);
    // Such keys would read back differently: "a=b" with the value 1 would become the key "a" with
    // "b=1", a leading ';' would make a comment, and "[x" with the value "y]" a section header.
    if (ident.empty() || ident.find('=') != std::string_view::npos || HasLineBreak(ident) ||
        ident.front() == '[' || ident.front() == ';')
        throw Exception("Invalid key name \"" + std::string(ident) + "\" for " + fileName_);
    std::string text(value);
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    std::string stored(TrimView(text)); // what a read gives back

    Section* s = FindSection(section);
    if (!s) s = &AddSection(section);
    auto it = s->keys.find(LowerCase(ident));
    if (it != s->keys.end()) {
        Line& line = s->lines[it->second];
        // Compared with the cleaned text, so writing a value that differs only in outer blanks
        // does not mark the file as modified.
        if (line.value == stored) return;
        line.value = std::move(stored);
        modified_ = true;
        return;
    }
    s->AddLine({std::string(ident), std::move(stored)});
    modified_ = true;
}

void TMemIniFile::WriteInteger(std::string_view section, std::string_view ident, int value) {
    WriteString(section, ident, std::to_string(value));
}

void TMemIniFile::WriteBool(std::string_view section, std::string_view ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

void TMemIniFile::WriteFloat(std::string_view section, std::string_view ident, double value) {
    WriteString(section, ident, FloatToStr(value, FormatSettings));
}

void TMemIniFile::WriteDateTime(std::string_view section, std::string_view ident, TDateTime value) {
    int h, n, s, ms;
    DecodeTime(value, h, n, s, ms);
    // Both forms are ones ParseDateTime reads. The invariant settings matter because ':' in a
    // format stands for the settings' time separator.
    WriteString(section, ident,
                FormatDateTime(ms ? "yyyy-mm-dd hh:nn:ss.zzz" : "yyyy-mm-dd hh:nn:ss", value,
                               TFormatSettings::Invariant()));
}

bool TMemIniFile::SectionExists(std::string_view section) const {
    return FindSection(TrimView(section)) != nullptr;
}

bool TMemIniFile::ValueExists(std::string_view section, std::string_view ident) const {
    return FindLine(TrimView(section), TrimView(ident)) != nullptr;
}

void TMemIniFile::ReadSection(std::string_view section, TStringList& keys) const {
    keys.Clear();
    // Lists keys in file order, repeated ones included; an unknown section leaves the list empty.
    if (const Section* s = FindSection(TrimView(section)))
        for (const Line& line : s->lines)
            if (!line.key.empty()) keys.Add(line.key);
}

void TMemIniFile::ReadSections(TStringList& sections) const {
    sections.Clear();
    for (std::size_t i = 1; i < sections_.size(); ++i)
        sections.Add(sections_[i].name);
}

void TMemIniFile::ReadSectionValues(std::string_view section, TStringList& lines) const {
    lines.Clear();
    if (const Section* s = FindSection(TrimView(section)))
        for (const Line& line : s->lines)
            if (!line.key.empty()) lines.Add(line.key + "=" + line.value);
}

void TMemIniFile::EraseSection(std::string_view section) {
    // Starts at 1 so that section 0 cannot be erased, even by an empty name.
    for (std::size_t i = 1; i < sections_.size(); ++i) {
        if (SameText(sections_[i].name, TrimView(section))) {
            sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(i));
            ReindexSections();
            modified_ = true;
            return;
        }
    }
}

void TMemIniFile::DeleteKey(std::string_view section, std::string_view ident) {
    Section* s = FindSection(TrimView(section));
    if (!s) return;
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        // The empty-key test keeps comment lines from matching a blank ident.
        if (!it->key.empty() && SameText(it->key, TrimView(ident))) {
            s->lines.erase(it);
            // The lines after the erased one moved up, so the stored positions are stale. A later
            // line with the same key now becomes the one that reads find.
            s->Reindex();
            modified_ = true;
            return;
        }
    }
}

void TMemIniFile::Clear() {
    // Tested before the contents go; clearing an already empty object does not mark it as
    // modified.
    if (sections_.size() > 1 || !sections_[0].lines.empty()) modified_ = true;
    sections_.assign(1, {});
    sectionIndex_.clear();
}

std::string TMemIniFile::ToText() const {
    std::string out;
    auto appendLines = [&out](const Section& s) {
        for (const Line& line : s.lines) {
            if (line.key.empty())
                out += line.value;
            else
                out += line.key + "=" + line.value;
            out += '\n';
        }
    };
    appendLines(sections_[0]);
    for (std::size_t i = 1; i < sections_.size(); ++i) {
        // No blank line at the very start. As parsing drops blank lines, repeated rewrites do not
        // pile them up.
        if (!out.empty()) out += '\n';
        out += "[" + sections_[i].name + "]\n";
        appendLines(sections_[i]);
    }
    return out;
}

void TMemIniFile::SetStrings(const TStringList& lines) {
    sections_.assign(1, {});
    sectionIndex_.clear();
    Parse(lines);
    // Set even when the new lines equal the old ones, so the next UpdateFile writes.
    modified_ = true;
}

void TMemIniFile::GetStrings(TStringList& lines) const {
    lines.SetText(ToText());
}

void TMemIniFile::UpdateFile() {
    if (!modified_) return;
    WriteFileAtomic(fileName_, ToText());
    // Cleared only after the write returns; if it throws, the changes stay pending for a later
    // call.
    modified_ = false;
}

} // namespace rtl
