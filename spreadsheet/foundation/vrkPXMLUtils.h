// The attributes of the start tag the streaming reader is reporting: by index with name hashes
// (how generated parsers walk them), by name through a lazily sorted index, and a snatch mode
// that records which attributes a handler consumed so the rest can be reported as unknown.
#pragma once

#include "platform/rtl/StringList.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A byte range inside the reader's buffer (or the writer's pending text). pEnd points one past
// the last byte; an empty range has pEnd == pStart. Valid only during the callback.
struct TVrkXMLString {
    const char* pStart = nullptr;
    const char* pEnd = nullptr;

    std::string_view View() const {
        return pStart ? std::string_view(pStart, static_cast<std::size_t>(pEnd - pStart))
                      : std::string_view();
    }
    bool Empty() const { return pEnd == pStart; }
};

// One attribute. The reader fills the ranges; the texts are built when first asked for, except
// the value of one that needs decoding (entities, references, line ends, non-ASCII), which is
// decoded at once so that a bad reference fails at its tag. Entries added as texts have empty
// ranges and both texts.
struct TVrkXmlAttribute {
    TVrkXMLString Attribute;        // name as written, prefix included
    TVrkXMLString Value;            // bytes between the quotes
    mutable std::string sAttr;      // name text (valid with kNameText)
    mutable std::string sVal;       // decoded value text (valid with kValueText)
    std::int32_t Flag = 0;          // 1 when consumed in snatch mode
    mutable std::uint8_t Texts = 0; // which texts are valid

    static constexpr std::uint8_t kNameText = 1, kValueText = 2;
    // The name, and the decoded value, without building a text where none is needed.
    std::string_view NameView() const {
        return (Texts & kNameText) ? std::string_view(sAttr) : Attribute.View();
    }
    std::string_view ValueView() const {
        return (Texts & kValueText) ? std::string_view(sVal) : Value.View();
    }
    const std::string& NameText() const {
        if (!(Texts & kNameText)) {
            sAttr.assign(Attribute.View());
            Texts |= kNameText;
        }
        return sAttr;
    }
    const std::string& ValueText() const {
        if (!(Texts & kValueText)) {
            sVal.assign(Value.View());
            Texts |= kValueText;
        }
        return sVal;
    }
};

using TVrkXmlAttributeArray = std::vector<TVrkXmlAttribute>;

// Decodes the raw bytes of an attribute value (attribute = true) or of element text into AOut:
// the five predefined entities by exact name, decimal and hexadecimal character references,
// an unknown entity or an '&' without ';' kept as written. Attribute values: TAB, LF, CR and
// CR LF become one blank (XML attribute normalisation). Element text: CR LF and CR become LF,
// CDATA sections are taken as they stand, and every "_xHHHH_" gives its UTF-16 unit ("_x005F_"
// the underscore; a surrogate pair of two escapes one character, a lone surrogate U+FFFD).
// Malformed UTF-8 becomes U+FFFD. A bad character reference (no digits, zero, a
// surrogate, beyond U+10FFFF) throws EVrkXmlError.
void XmlDecodeValue(std::string_view ARaw, std::string& AOut, bool AAttribute);
// Whether XmlDecodeValue would change ARaw (when it does not, the raw bytes are the text).
bool XmlNeedsDecoding(std::string_view ARaw, bool AAttribute);
// The UTF-16 unit of an escape "_xHHHH_" at ARaw[AAt], else -1.
int EscapedUnit(std::string_view ARaw, std::size_t AAt);

class TVrkXMLAttributeList {
public:
    // The reader's form: FAttributes[0, ACount) hold fresh ranges; decodes the values that need
    // it (throws EVrkXmlError for a bad reference), the other texts are built when asked for.
    void Fill(int ACount);
    // Appends an entry holding only texts.
    void Add(std::string AName, std::string AValue);
    // Appends the texts of the first ACount entries of another array.
    void Assign(const TVrkXmlAttributeArray& AAttributes, int ACount);
    void Assign(const TVrkXMLAttributeList& AList) { Assign(AList.FAttributes, AList.FCount); }
    void Clear();
    // Drops the prefix ("r:id" -> "id") of every name with a ':' after its first character.
    void ClearNamespace();

    int Count() const { return FCount; }
    const std::string& GetAttributes(int AIndex) const { return FAttributes[AIndex].NameText(); }
    const std::string& GetValues(int AIndex) const { return FAttributes[AIndex].ValueText(); }
    // The same without building texts (valid during the reader's callback).
    std::string_view NameView(int AIndex) const { return FAttributes[AIndex].NameView(); }
    std::string_view ValueView(int AIndex) const { return FAttributes[AIndex].ValueView(); }
    // Hashes of the name's bytes (entries filled by the reader).
    std::uint64_t GetHashA(int AIndex) const;
    std::uint64_t GetHashB(int AIndex) const;
    std::uint64_t GetHashC(int AIndex) const;
    std::uint64_t GetHashD(int AIndex) const;
    // name="value" with the value as it stands (not escaped).
    std::string AsXmlText2(int AIndex) const;
    std::string AsXmlText() const;

    // By exact name: a number >= 0 (place in name order) or -1. Marks the attribute consumed
    // in snatch mode.
    int Find(std::string_view AName);
    // The value trimmed of blanks and control characters; empty and false when absent.
    bool Find(std::string_view AName, std::string& AValue);
    std::string AsString(std::string_view AName);
    std::string AsStringDef(std::string_view AName, std::string_view ADefault);
    // "true", "1", "t" / "false", "0", "f" in any case; ADefault otherwise.
    bool AsBoolDef(std::string_view AName, bool ADefault);
    // "unbounded" gives 2147483647; ADefault when absent or not a 32-bit integer.
    std::int32_t AsIntegerDef(std::string_view AName, std::int32_t ADefault);
    // Index of the first of AEnums equal to the value; ADefault otherwise (recorded for
    // EnumError in snatch mode).
    int AsEnumDef(std::string_view AName, const std::vector<std::string>& AEnums, int ADefault);
    // The recorded unmatched enumeration value, cleared.
    std::string EnumError();
    // Adds name=value of every attribute whose prefix begins with APrefix.
    void CollectPrefixed(std::string_view APrefix, rtl::TStringList& AList);

    void BeginSnatch() { FSnatching = true; }
    // Snatch mode off; ABadAttributes gets the names not consumed, in document order.
    void EndSnatch(rtl::TStringList& ABadAttributes);

    TVrkXmlAttributeArray FAttributes;

private:
    void Sort();

    std::vector<int> FSortList; // entries in name order
    bool FSorted = false;
    int FCount = 0;
    bool FSnatching = false;
    std::string FBadEnumValue;
};

// Name hashes over bytes, unsigned 64-bit with wrap-around. The generated parsers compare them
// with constants, so they are exact. B's multiplier wraps at 32 bits (attribute names) or at
// 64 bits (element names, AWide).
std::uint64_t VrkByteHashA(std::string_view ABytes, std::uint64_t AStart = 0);
std::uint64_t VrkByteHashB(std::string_view ABytes, bool AWide = false);
std::uint64_t VrkByteHashC(std::string_view ABytes);
std::uint64_t VrkByteHashD(std::string_view ABytes);
