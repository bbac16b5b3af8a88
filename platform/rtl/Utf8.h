// UTF-8 text helpers: UTF-16 lengths and positions, Unicode case folding without ICU,
// and the Windows-1252 code page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rtl {

// True when s is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view s);

// Decodes the code point at byte offset pos and advances pos past it. A byte that does not
// start a well-formed sequence yields U+FFFD and advances by one byte. pos must be < s.size().
char32_t NextCodePoint(std::string_view s, std::size_t& pos);

// Appends the UTF-8 form of c (a surrogate or a value above U+10FFFF appends U+FFFD).
void AppendUtf8(std::string& out, char32_t c);

// Conversions; malformed input becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);

// Length of s in UTF-16 code units, the unit in which the file formats count characters.
std::size_t Utf16Length(std::string_view s);
// Byte offset of the UTF-16 position pos (0-based); s.size() when pos lies at or past the end.
std::size_t Utf16PosToByte(std::string_view s, std::size_t pos);
// UTF-16 position (0-based) of the byte offset pos, which should start a character.
std::size_t ByteToUtf16Pos(std::string_view s, std::size_t pos);
// The part of s from UTF-16 position start (0-based) of at most count UTF-16 units; a
// character that would be cut in half (a surrogate pair) is left out.
std::string Utf16Copy(std::string_view s, std::size_t start, std::size_t count = std::string::npos);

// Simple Unicode case mappings of Latin (Basic, Latin-1 Supplement, Extended-A, Extended
// Additional), Greek and Cyrillic letters; other characters are returned unchanged.
char32_t UpperCaseChar(char32_t c);
char32_t LowerCaseChar(char32_t c);
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);

// Compares case-insensitively, code point by code point after lower-casing:
// < 0, 0 or > 0. Malformed bytes compare by their byte value, after every character.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// Byte-wise comparison: < 0, 0 or > 0.
int CompareStr(std::string_view a, std::string_view b);

// Windows-1252 to UTF-8; the five bytes the code page leaves undefined map to the C1 controls
// of the same value, so every byte string survives a round trip.
std::string Cp1252ToUtf8(std::string_view s);
// UTF-8 to Windows-1252; a character the code page lacks (or a malformed byte) becomes '?'.
std::string Utf8ToCp1252(std::string_view s);
// UTF-8 text from bytes of a file: a UTF-8 byte order mark is skipped; bytes that are not
// well-formed UTF-8 are read as Windows-1252.
std::string TextFromFileBytes(std::string_view bytes);

} // namespace rtl
