// Plain XML read straight from the streaming reader's buffer, for an element's ReadDirect: start
// tags with unprefixed attributes, end tags and short texts under a known prefix. Each scan
// returns nullptr for anything it does not take (the element rules then read it), also when the
// data ends first.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

class TVRKReader;

// A start tag read directly: its attributes as they stand in the buffer.
struct TVrkDirectTag {
    static constexpr int kMost = 12; // more make the tag one for the rules
    struct TAttr {
        const char *Name, *NameEnd, *Value, *ValueEnd;
        bool Decode; // the value needs XmlDecodeValue (only when the scan allowed it)
    };
    TAttr Attrs[kMost];
    int Count;
    bool Empty; // ended by "/>"
    std::string_view Name(int AIndex) const {
        return {Attrs[AIndex].Name,
                static_cast<std::size_t>(Attrs[AIndex].NameEnd - Attrs[AIndex].Name)};
    }
    std::string_view Value(int AIndex) const {
        return {Attrs[AIndex].Value,
                static_cast<std::size_t>(Attrs[AIndex].ValueEnd - Attrs[AIndex].Value)};
    }
};

inline bool VrkIsBlank(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The bytes that end a name in a tag, as the streaming reader has them.
inline bool VrkEndsName(char c) {
    return VrkIsBlank(c) || c == '>' || c == '/' || c == '=' || c == '?' || c == '"' || c == '\'' ||
           c == '<';
}

// Whether p begins with APrefix and the local name ALocal ending there (the data holds at least
// one more byte).
inline bool VrkIsDirectName(const char* p, const char* end, std::string_view APrefix,
                            std::string_view ALocal) {
    const std::size_t n = APrefix.size() + ALocal.size();
    if (end - p <= static_cast<std::ptrdiff_t>(n)) return false;
    if (!APrefix.empty() && std::memcmp(p, APrefix.data(), APrefix.size()) != 0) return false;
    return std::memcmp(p + APrefix.size(), ALocal.data(), ALocal.size()) == 0 && VrkEndsName(p[n]);
}

// The attributes of a start tag, from just after its name: blank-separated, unprefixed names
// (no namespace declaration), '=' right after the name, quoted values that need no decoding
// (with ADecodable: any value, marked when it needs decoding). Returns the position after the
// tag's '>'.
const char* VrkScanDirectTag(const char* p, const char* end, TVrkDirectTag& ATag,
                             bool ADecodable = false);

// The end tag of APrefix ALocal at p ('<'); the position after it.
const char* VrkScanDirectEnd(const char* p, const char* end, std::string_view APrefix,
                             std::string_view ALocal);

// The text of a child from p up to its end tag; decoded into AScratch when it needs it (a bad
// reference is left to the rules, which report it with its place). Returns the position after
// the end tag.
const char* VrkScanDirectText(const char* p, const char* end, std::string_view APrefix,
                              std::string_view ALocal, std::string_view& AText,
                              std::string& AScratch);

// Hands a tag's attributes (none needing decoding) to the reader, for the element's
// ReadAttributes.
void VrkGiveDirectAttributes(TVRKReader& AReader, const TVrkDirectTag& ATag);
