// A list of texts with an object per line, sorting, name=value access and the delimited-text
// forms of the run-time library (the check-mark text "0:1;1:0;2:1;", comma text).
#pragma once

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// What Add does on a sorted list when the text is already there.
enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
public:
    TStringList() = default;

    int Count() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    // Index checked; an index out of range throws rtl::Exception "List index out of bounds (i)".
    const std::string& operator[](int index) const { return At(index).text; }
    const std::string& Strings(int index) const { return At(index).text; }
    void SetString(int index, std::string text);
    // The object of a line: any value, held by the list (a pointer, an id, ...).
    std::any& Objects(int index) { return At(index).object; }
    const std::any& Objects(int index) const { return At(index).object; }

    // Appends (or, when sorted, inserts in order) and returns the index; on a sorted list a
    // duplicate is ignored (returning the existing index) or refused per Duplicates.
    int Add(std::string text);
    int AddObject(std::string text, std::any object);
    void AddStrings(const TStringList& other);
    // Throws rtl::Exception on a sorted list or an index out of 0..Count.
    void Insert(int index, std::string text);
    void InsertObject(int index, std::string text, std::any object);
    void Delete(int index);
    void Exchange(int a, int b);
    void Clear() { items_.clear(); }

    // First index of text (per CaseSensitive; binary search when sorted), -1 when absent.
    int IndexOf(std::string_view text) const;
    // Sorted lists: true when found; index is the match or the place to insert.
    bool Find(std::string_view text, int& index) const;

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool caseSensitive);
    TDuplicates Duplicates = TDuplicates::dupIgnore;
    void Sort();
    // Sorts with compare(list, a, b) < 0 meaning line a goes before line b (stable).
    void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);

    // Lines joined, each followed by LineBreak. Setting splits at LF, CR LF or CR; a final
    // line break adds no empty line.
    std::string Text() const;
    void SetText(std::string_view text);
    std::string LineBreak = "\n";

    // Items joined by Delimiter; an item holding a blank or control character (unless
    // StrictDelimiter), the quote character or the delimiter is quoted with QuoteChar (inner
    // quotes doubled); one empty item alone gives two quote characters.
    // Setting: items split at Delimiter; unless StrictDelimiter, blanks and control characters
    // also split and are trimmed around items; a quoted item may hold anything; a delimiter
    // at the very end adds an empty item.
    std::string DelimitedText() const;
    void SetDelimitedText(std::string_view text);
    char Delimiter = ',';
    char QuoteChar = '"';
    bool StrictDelimiter = false;
    // DelimitedText with ',', '"' and no strict delimiter, whatever the settings.
    std::string CommaText() const;
    void SetCommaText(std::string_view text);

    // Name=value lines.
    char NameValueSeparator = '=';
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    // The value of the first line whose name matches (per CaseSensitive); "" when none.
    std::string Values(std::string_view name) const;
    // Sets the value of the line with that name, adding a line when there is none; an
    // empty value deletes the line.
    void SetValue(std::string_view name, std::string_view value);
    int IndexOfName(std::string_view name) const;

    // UTF-8 file (a byte order mark skipped; bytes that are not UTF-8 read as Windows-1252).
    // Saving writes Text atomically. Both throw rtl::Exception on failure.
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const;

    std::vector<std::string> ToVector() const;

private:
    struct Item {
        std::string text;
        std::any object;
    };
    Item& At(int index);
    const Item& At(int index) const;
    int Compare(std::string_view a, std::string_view b) const;
    int InsertSorted(std::string text, std::any object);

    std::vector<Item> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
};

} // namespace rtl
