// Typed value lists: conversions of each item kind and the delimited texts.
#include "spreadsheet/foundation/vrkPLists.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/foundation/vrkPUtils.h"
#include "spreadsheet/foundation/vrkPXML.h"

#include <algorithm>

namespace {

// Converts lists of typed values to and from text, item by item or as one delimited text. The
// number, boolean and date-time kinds share one splitting loop and differ in their traits, which
// call the Xml conversions; enumerations and strings have their own code. A bad part of a
// delimited text, or an unknown enumeration name, goes to ReportError and the list carries on,
// whereas setting a single integer from bad text throws EConvertError. TBaseVrkList writes every
// kind through its virtual methods.
[[noreturn]] void NotAnInteger(std::string_view s) {
    throw rtl::EConvertError("'" + std::string(s) + "' is not a valid integer value");
}

// Only A to Z are folded, by adding 32 ('A' 65 becomes 'a' 97); other bytes, those of UTF-8
// letters included, must match exactly. Equal sizes are checked first so that b can be indexed
// along with a.
bool SameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

} // namespace

void TBaseVrkList::Write(TVrkWriteXML& AWriter, std::string_view AName) const {
    std::string text = GetDelimitedText();
    if (!text.empty()) AWriter.SimpleTextTag(AName, text);
}

void TBaseVrkList::WriteElements(TVrkWriteXML& AWriter, std::string_view AName) const {
    for (int i = 0; i < Count(); ++i)
        AWriter.SimpleTextTag(AName, GetAsString(i));
}

template <class T> void TItemVrkList<T>::SetDelimitedText(std::string_view AText) {
    FItems.clear();
    // Each piece is taken where it stands: cutting the front off the text each time would make
    // a long list quadratic.
    for (std::size_t pos = 0; pos < AText.size();) {
        // With no delimiter left, find gives npos and min turns it into the text's size, so pos
        // ends one past it and the loop stops. "1 2" gives "1" with pos 2, then "2" with pos 4.
        // Two delimiters in a row give an empty part, but one at the very end adds none.
        std::size_t end = std::min(AText.find(FDelimiter, pos), AText.size());
        std::string part(AText.substr(pos, end - pos));
        pos = end + 1;
        T value{};
        // A part that fails is skipped, so Count may be lower than the number of parts and later
        // items move up.
        if (Traits::TryRead(part, value))
            FItems.push_back(value);
        else
            ReportError();
    }
}

// The body of SetDelimitedText is visible only here, so a new item kind needs its own line or it
// will not link.
template class TItemVrkList<std::int32_t>;
template class TItemVrkList<std::uint64_t>;
template class TItemVrkList<double>;
template class TItemVrkList<bool>;
template class TItemVrkList<TVrkDateTime>;

std::int32_t TVrkItemTraits<std::int32_t>::FromText(std::string_view s) {
    std::int32_t v = 0;
    if (!XmlTryStrToInt(s, v)) NotAnInteger(s);
    return v;
}

bool TVrkItemTraits<std::int32_t>::TryRead(std::string_view s, std::int32_t& v) {
    return XmlTryStrToInt(s, v);
}

std::uint64_t TVrkItemTraits<std::uint64_t>::FromText(std::string_view s) {
    std::uint64_t v = 0;
    if (!XmlTryStrToInt(s, v)) NotAnInteger(s);
    return v;
}

bool TVrkItemTraits<std::uint64_t>::TryRead(std::string_view s, std::uint64_t& v) {
    return XmlTryStrToInt(s, v);
}

std::string TVrkItemTraits<double>::Text(double v) {
    return XmlFloatToStr(v);
}

double TVrkItemTraits<double>::FromText(std::string_view s) {
    return XmlStrToFloat(s);
}

bool TVrkItemTraits<double>::TryRead(std::string_view s, double& v) {
    return XmlTryStrToFloat(s, v);
}

bool TVrkItemTraits<bool>::FromText(std::string_view s) {
    return XmlStrToBool(s);
}

bool TVrkItemTraits<bool>::TryRead(std::string_view s, bool& v) {
    return XmlTryStrToBool(s, v);
}

std::string TVrkItemTraits<TVrkDateTime>::Text(TVrkDateTime v) {
    return XmlDateTimeToStr(v.Value);
}

TVrkDateTime TVrkItemTraits<TVrkDateTime>::FromText(std::string_view s) {
    return {XmlStrToDateTime(s)};
}

bool TVrkItemTraits<TVrkDateTime>::TryRead(std::string_view s, TVrkDateTime& v) {
    return XmlTryStrToDateTime(s, v.Value);
}

// Returns the position in the names, not the ordinal; the first match wins.
int TEnumVrkList::Lookup(std::string_view AName) const {
    for (std::size_t i = 0; i < FEnums->size(); ++i)
        if (SameAscii((*FEnums)[i].Name, AName)) return static_cast<int>(i);
    return -1;
}

std::string TEnumVrkList::GetAsString(int AIndex) const {
    // Index is used rather than Enum, because an ordinal need not equal the name's position.
    return (*FEnums)[FItems[AIndex].Index].Name;
}

void TEnumVrkList::SetAsString(int AIndex, std::string_view AValue) {
    int at = Lookup(AValue);
    // An unknown name leaves the old item as it was.
    if (at < 0) return ReportError();
    FItems[AIndex] = {(*FEnums)[at].Ordinal, at};
}

void TEnumVrkList::Add(std::string_view AName) {
    int at = Lookup(AName);
    if (at < 0) return ReportError();
    FItems.push_back({(*FEnums)[at].Ordinal, at});
}

void TEnumVrkList::Add(int) {
    throw rtl::Exception("Not implemented");
}

std::string TEnumVrkList::GetDelimitedText() const {
    std::string out;
    // The names hold the prefix but the XML text does not, so it is cut off here and put back in
    // SetDelimitedText. A name shorter than the prefix would make substr throw.
    for (const TVrkEnumData& item : FItems)
        out += (*FEnums)[item.Index].Name.substr(FPrefix.size()) + " ";
    if (!out.empty()) out.pop_back();
    return out;
}

void TEnumVrkList::SetDelimitedText(std::string_view AText) {
    FItems.clear();
    for (std::size_t pos = 0; pos < AText.size();) {
        std::size_t end = std::min(AText.find(FDelimiter, pos), AText.size());
        // Add reports an unknown name and returns, so the remaining parts are still read.
        Add(FPrefix + std::string(AText.substr(pos, end - pos)));
        pos = end + 1;
    }
}

namespace {

rtl::TStringList Delimited(char ADelimiter) {
    rtl::TStringList list;
    list.Delimiter = ADelimiter;
    list.QuoteChar = '"';
    // Without this the string list would also split at blanks: with ',' as delimiter, "a b,c" must
    // give "a b" and "c".
    list.StrictDelimiter = true;
    return list;
}

} // namespace

std::string TStringVrkList::GetDelimitedText() const {
    rtl::TStringList list = Delimited(FDelimiter);
    for (const std::string& item : FItems)
        list.Add(item);
    return list.DelimitedText();
}

void TStringVrkList::SetDelimitedText(std::string_view AText) {
    rtl::TStringList list = Delimited(FDelimiter);
    list.SetDelimitedText(AText);
    // Cleared only after the text is parsed into the local list, so AText may point into one of
    // this list's own items.
    FItems.clear();
    for (int i = 0; i < list.Count(); ++i)
        FItems.push_back(list[i]);
}

void TStringVrkList::AddNameValue(std::string_view AName, std::string_view AValue) {
    std::string item(AName);
    item += "=\"";
    XmlEscape(item, AValue, true);
    // The closing blank lets VrkRootAttributes join items with nothing between them: a and x give
    // a="x" and a blank.
    item += "\" ";
    FItems.push_back(std::move(item));
}

int TStringVrkList::IndexOf(std::string_view AValue) const {
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (rtl::SameText(FItems[i], AValue)) return static_cast<int>(i);
    return -1;
}

std::string TStringVrkList::Text() const {
    // An empty list gives an empty text, a single empty item a lone LF.
    std::string out;
    for (const std::string& item : FItems)
        out += item + "\n";
    return out;
}
