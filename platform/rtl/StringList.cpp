// TStringList: the delimited-text rules follow the run-time library's, so texts stored by
// older versions read back the same.
#include "platform/rtl/StringList.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Utf8.h"

#include <algorithm>

namespace rtl {

namespace {

// Keeps an ordered list of text and object pairs and converts it to and from lines, delimited text
// and name=value entries. What the parsers read goes through Add to AddObject, which hands over to
// InsertSorted while sorted_ is set, so parsed text is ordered and filtered by Duplicates too.
// Sort, Find and IndexOf share Compare, because the binary search needs the items in exactly that
// order. SetString, InsertObject and Exchange throw on a sorted list to keep it.
bool IsBlank(char c) {
    return c != '\0' && static_cast<unsigned char>(c) <= ' ';
}

} // namespace

TStringList::Item& TStringList::At(int index) {
    return const_cast<Item&>(static_cast<const TStringList*>(this)->At(index));
}

const TStringList::Item& TStringList::At(int index) const {
    if (index < 0 || index >= Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<std::size_t>(index)];
}

int TStringList::Compare(std::string_view a, std::string_view b) const {
    return caseSensitive_ ? CompareStr(a, b) : CompareText(a, b);
}

void TStringList::SetString(int index, std::string text) {
    if (sorted_) throw Exception("Operation not allowed on sorted list");
    At(index).text = std::move(text);
}

int TStringList::Add(std::string text) {
    return AddObject(std::move(text), {});
}

int TStringList::AddObject(std::string text, std::any object) {
    if (sorted_) return InsertSorted(std::move(text), std::move(object));
    items_.push_back({std::move(text), std::move(object)});
    return Count() - 1;
}

int TStringList::InsertSorted(std::string text, std::any object) {
    int index;
    // Find sets index whether or not it succeeds. With dupAccept the new line goes before the
    // equal ones: adding b to a, b, b returns 1.
    if (Find(text, index)) {
        // The existing line keeps its text and object; the new object is dropped. With case
        // ignored, ABC counts as a duplicate of abc.
        if (Duplicates == TDuplicates::dupIgnore) return index;
        if (Duplicates == TDuplicates::dupError)
            throw Exception("String list does not allow duplicates");
    }
    items_.insert(items_.begin() + index, {std::move(text), std::move(object)});
    return index;
}

void TStringList::AddStrings(const TStringList& other) {
    for (const auto& item : other.items_)
        AddObject(item.text, item.object);
}

void TStringList::Insert(int index, std::string text) {
    InsertObject(index, std::move(text), {});
}

void TStringList::InsertObject(int index, std::string text, std::any object) {
    if (sorted_) throw Exception("Operation not allowed on sorted list");
    if (index < 0 || index > Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    items_.insert(items_.begin() + index, {std::move(text), std::move(object)});
}

void TStringList::Delete(int index) {
    // Called just for its range check, since erase on a bad position is undefined.
    At(index);
    items_.erase(items_.begin() + index);
}

void TStringList::Exchange(int a, int b) {
    if (sorted_) throw Exception("Operation not allowed on sorted list");
    std::swap(At(a), At(b));
}

int TStringList::IndexOf(std::string_view text) const {
    if (sorted_) {
        int index;
        return Find(text, index) ? index : -1;
    }
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (Compare(items_[i].text, text) == 0) return static_cast<int>(i);
    return -1;
}

bool TStringList::Find(std::string_view text, int& index) const {
    // Finds the first item not less than text, so in a, c a search for b gives index 1 and false.
    // The items must already be in Compare order.
    auto it = std::lower_bound(
        items_.begin(), items_.end(), text,
        [this](const Item& item, std::string_view t) { return Compare(item.text, t) < 0; });
    index = static_cast<int>(it - items_.begin());
    return it != items_.end() && Compare(it->text, text) == 0;
}

void TStringList::SetSorted(bool sorted) {
    if (sorted && !sorted_) {
        sorted_ = true;
        // Duplicates is not consulted here, so equal lines already in the list stay; clearing the
        // flag later leaves the order as it is.
        Sort();
    }
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
    caseSensitive_ = caseSensitive;
    // The two modes order differently: a, B with case ignored becomes B, a by byte value, and Find
    // would miss lines left in the old order.
    if (sorted_) Sort();
}

void TStringList::Sort() {
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return Compare(a.text, b.text) < 0; });
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare) {
    // Indexes are sorted instead of items because compare looks lines up in this list by index, so
    // the lines must stay put until the order is settled.
    std::vector<int> order(items_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (int i : order)
        sorted.push_back(std::move(items_[static_cast<std::size_t>(i)]));
    items_ = std::move(sorted);
}

std::string TStringList::Text() const {
    std::string out;
    for (const auto& item : items_) {
        out += item.text;
        out += LineBreak;
    }
    return out;
}

void TStringList::SetText(std::string_view text) {
    Clear();
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = text.find_first_of("\r\n", i);
        if (end == std::string_view::npos) end = text.size();
        Add(std::string(text.substr(i, end - i)));
        i = end;
        // CR LF is taken as one break, while LF CR is two and yields an extra empty line.
        if (i < text.size() && text[i] == '\r') ++i;
        if (i < text.size() && text[i] == '\n') ++i; // LF alone or after CR
    }
}

std::string TStringList::DelimitedText() const {
    // An empty result would read back as no items, so a lone empty item is written as a quoted
    // one.
    if (items_.size() == 1 && items_[0].text.empty()) return std::string(2, QuoteChar);
    std::string out;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const std::string& s = items_[i].text;
        // NUL is tested by itself because IsBlank leaves it out. Empty items inside a longer list
        // need no quotes: a, empty, b gives a,,b and reads back as three.
        bool quote = std::any_of(s.begin(), s.end(), [this](char c) {
            return c == '\0' || (!StrictDelimiter && IsBlank(c)) || c == QuoteChar ||
                   c == Delimiter;
        });
        if (i) out += Delimiter;
        if (quote) {
            out += QuoteChar;
            for (char c : s) {
                if (c == QuoteChar) out += QuoteChar;
                out += c;
            }
            out += QuoteChar;
        } else {
            out += s;
        }
    }
    return out;
}

void TStringList::SetDelimitedText(std::string_view text) {
    Clear();
    std::size_t i = 0, n = text.size();
    auto skipBlanks = [&] {
        if (!StrictDelimiter)
            while (i < n && IsBlank(text[i]))
                ++i;
    };
    skipBlanks();
    while (i < n) {
        std::string item;
        if (text[i] == QuoteChar) {
            // Quoted: up to the closing quote, a doubled quote standing for one.
            for (++i; i < n; ++i) {
                if (text[i] == QuoteChar) {
                    // Given "a""b", the middle pair adds one quote and the last one ends the item
                    // as a"b. Without a closing quote the item runs to the end of the text.
                    if (i + 1 < n && text[i + 1] == QuoteChar) {
                        item += QuoteChar;
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    item += text[i];
                }
            }
        } else {
            std::size_t start = i;
            while (i < n && text[i] != Delimiter && (StrictDelimiter || !IsBlank(text[i])))
                ++i;
            item.assign(text.substr(start, i - start));
        }
        Add(std::move(item));
        skipBlanks();
        if (i < n && text[i] == Delimiter) {
            // In "a," the comma is the last byte and stands for an empty second item, which the
            // loop would not reach. Outside strict mode, a blank after that comma makes i + 1
            // differ from n, so nothing is added.
            if (i + 1 == n) Add(std::string());
            ++i;
            skipBlanks();
        }
    }
}

std::string TStringList::CommaText() const {
    TStringList copy;
    copy.Delimiter = ',';
    copy.QuoteChar = '"';
    copy.StrictDelimiter = false;
    copy.items_ = items_;
    return copy.DelimitedText();
}

void TStringList::SetCommaText(std::string_view text) {
    char d = Delimiter, q = QuoteChar;
    bool strict = StrictDelimiter;
    Delimiter = ',', QuoteChar = '"', StrictDelimiter = false;
    SetDelimitedText(text);
    Delimiter = d, QuoteChar = q, StrictDelimiter = strict;
}

std::string TStringList::Names(int index) const {
    const std::string& s = At(index).text;
    auto sep = s.find(NameValueSeparator);
    return sep == std::string::npos ? std::string() : s.substr(0, sep);
}

std::string TStringList::ValueFromIndex(int index) const {
    const std::string& s = At(index).text;
    auto sep = s.find(NameValueSeparator);
    return sep == std::string::npos ? std::string() : s.substr(sep + 1);
}

int TStringList::IndexOfName(std::string_view name) const {
    // Scanned in order even when sorted, because the sort covers whole lines, not names: "a b=1"
    // comes before "a=1", as a blank is below the separator.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        std::string_view s = items_[i].text;
        auto sep = s.find(NameValueSeparator);
        if (sep != std::string_view::npos && Compare(s.substr(0, sep), name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

std::string TStringList::Values(std::string_view name) const {
    int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
    int i = IndexOfName(name);
    // Built before the list changes, so name and value may point into one of its own lines.
    std::string line = std::string(name) + NameValueSeparator + std::string(value);
    if (value.empty()) {
        if (i >= 0) Delete(i);
    } else if (i < 0) {
        Add(std::move(line));
    } else if (sorted_) {
        // The new value can change where the line belongs, so it is taken out and added again in
        // order.
        Delete(i);
        Add(std::move(line));
    } else {
        items_[static_cast<std::size_t>(i)].text = std::move(line);
    }
}

void TStringList::LoadFromFile(const std::string& path) {
    // The file is read and decoded before SetText clears the list, so a failed read leaves the old
    // lines in place.
    SetText(TextFromFileBytes(ReadFileBytes(path)));
}

void TStringList::SaveToFile(const std::string& path) const {
    WriteFileAtomic(path, Text());
}

std::vector<std::string> TStringList::ToVector() const {
    std::vector<std::string> out;
    out.reserve(items_.size());
    for (const auto& item : items_)
        out.push_back(item.text);
    return out;
}

} // namespace rtl
