// Text forms of typed values inside spreadsheet XML parts, the name hashes the generated parsers
// switch on, small string helpers, the Base64 decoder of inline data and the parse-error sink.
// Texts are UTF-8; numbers always use '.' whatever the locale.
#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// An error met while reading or writing spreadsheet XML (malformed input, a bad value).
class EVrkXmlError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

enum TVrkErrorMsg { xemUnknownAttribute, xemUnknownElement, xemInvalidValue, xemMissingValue };

// Event of the generated element classes: the handler may clear AWriteElement.
using TWriteElementEvent = std::function<void(void* ASender, bool& AWriteElement)>;

// The error sink a generated parser document shares with its element objects. It keeps the
// last message only, calls its event and never raises.
class TVrkPErrors {
public:
    using TErrorEvent = std::function<void(TVrkPErrors* ASender)>;

    // Sets LastErrorText to "Row <ARow>: Unknown Attribute <AArgs>" (or "Unknown Element",
    // "Invalid value", "Missing value")
    // and calls the event when one is set.
    void Error(TVrkErrorMsg AMsg, std::string_view AArgs, int ARow);
    // Sets LastErrorText to AText as it stands (a report passed on from another part's reader)
    // and calls the event when one is set.
    void Report(std::string AText);
    void SetErrorEvent(TErrorEvent AEvent) { OnError = std::move(AEvent); }
    const std::string& LastErrorText() const { return FLastErrorText; }
    int Count() const { return 0; }
    void GetDuplicates(std::vector<std::string>&) const {}

    TErrorEvent OnError;

private:
    std::string FLastErrorText;
};

// Values to text.
std::string XmlIntToStr(std::int64_t AValue);
// Upper-case hexadecimal, at least ADigits digits; a negative value as its 32-bit two's
// complement.
std::string XmlIntToHexStr(std::int32_t AValue, int ADigits = 6);
// The shortest text that reads back to the same double, in the general form: fixed notation
// when 1E-4 <= |v| < 1E15, else "1.5E20" / "1E-6" (no '+', no leading zeros in the exponent).
std::string XmlFloatToStr(double AValue);
// "yyyy-mm-ddThh:nn:ssZ" of the value as it stands (milliseconds dropped).
std::string XmlDateTimeToStr(rtl::TDateTime AValue);
// The same texts written at AOut, which has room for kVrkNumberChars bytes; they return the end
// (writers format values without making strings). AZone false leaves out the "Z"; AFraction
// writes the milliseconds of the seconds, when there are any, in the digits they need
// ("12:30:00.5").
inline constexpr std::size_t kVrkNumberChars = 48;
char* XmlFloatToChars(char* AOut, double AValue);
char* XmlDateTimeToChars(char* AOut, rtl::TDateTime AValue, bool AZone, bool AFraction = false);
inline std::string XmlBoolToStr(bool AValue) {
    return AValue ? "1" : "0";
}

// Text to values.
// A decimal number with '.' (optional sign, fraction, exponent); 0 when the text is not one.
double XmlStrToFloat(std::string_view AText);
bool XmlTryStrToFloat(std::string_view AText, double& AValue);
// "true", "1", "t" and "false", "0", "f" in any case; anything else throws EVrkXmlError
// "Invalid boolean value "<text>"".
bool XmlStrToBool(std::string_view AText);
// The same six words; false (value unchanged) for any other text.
bool XmlTryStrToBool(std::string_view AText, bool& AValue);
// The date-time form XmlDateTimeToStr writes ("Z" and a time optional); 0 when it fails.
rtl::TDateTime XmlStrToDateTime(std::string_view AText);
// Always throws EVrkXmlError "Not implemented: TryXmlStrToDateTime".
bool XmlTryStrToDateTime(std::string_view AText, rtl::TDateTime& AValue);
// A decimal integer within the 32-bit range.
bool XmlTryStrToInt(std::string_view AText, std::int32_t& AValue);
// The full unsigned 64-bit range; a negative 64-bit value is stored in two's complement.
bool XmlTryStrToInt(std::string_view AText, std::uint64_t& AValue);
// "#RRGGBB" as hexadecimal after '#', anything else as a decimal integer; ADefault otherwise.
std::int32_t XmlStrHexToIntDef(std::string_view AText, std::int32_t ADefault);

// Hashes of name texts; the generated parsers compare them with constants, so they are exact.
// A: sum of the bytes of the UTF-16 code units (low and high byte added separately).
std::uint64_t CalcHash_A(std::string_view AText);
// B: h = h * a + u per UTF-16 unit (64-bit wrap), a = a * 378551 (32-bit wrap), a from 63689.
std::uint64_t CalcHash_B(std::string_view AText);

// String helpers; positions are 1-based byte positions (the characters searched are ASCII).
int CPos(char AChar, std::string_view AText);  // -1 when absent
int RCPos(char AChar, std::string_view AText); // -1 when absent
// Returns the text before the first AChar and leaves the text after it in AText; without
// AChar returns all of AText and empties it.
std::string SplitAtChar(char AChar, std::string& AText);
// The text after the first ':', or the whole name.
std::string NameOfQName(std::string_view AQName);
// Cleans a value in place: LF and CR at both ends go, TABs go, an LF or CR (or a CR LF / LF CR
// pair) inside becomes one blank.
void HtmlCheckText(std::string& AText);
// Decodes Base64, skipping every byte that is not in the alphabet (padding, blanks, line
// breaks); a trailing group of three values gives two bytes, of two values one byte.
std::string VRKDecodeBase64(std::string_view AText);
