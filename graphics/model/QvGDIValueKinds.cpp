// Integer, enumerated, number-list, colour, text, 8-bit text, reference and text-list values.
#include "graphics/model/QvGDIValueKinds.h"

#include "graphics/foundation/QvGDIHTMLTypes.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIManagerIntf.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace {
const char* const InvalidAssign = "Invalid value type in Assign";
} // namespace

// ---- Integer ---------------------------------------------------------------------------------

void TQvGDIValueInteger::SetValue(int32_t AValue) {
    // An equal number returns before the flag is touched, so setting a fresh value to its own
    // default leaves it unflagged.
    if (AValue == FValue) return;
    // The write is passed as a lambda so that NotifyChange can place its own steps around it;
    // storing FValue beforehand would hide the old number from those steps.
    NotifyChange([&] { FValue = AValue; }, false);
    SetAssigned(true);
}

void TQvGDIValueInteger::SetAsString(const std::string& AText) {
    int i = 0;
    if (rtl::TryStrToInt(AText, i)) SetValue(i);
}

void TQvGDIValueInteger::SetAsFloat(double AValue) {
    SetValue(QvGDIRoundEvenInt32(AValue));
}

void TQvGDIValueInteger::Clear() {
    TQvGDIValue::Clear();
    // Goes back to 0, not to the default given to the constructor, and writes the field without
    // SetValue.
    FValue = 0;
}

void TQvGDIValueInteger::Assign(const TQvGDIValue* AValue) {
    TQvGDIValue::Assign(AValue);
    // The enumerated kinds inherit Type() from the integer value, so they pass this test too. The
    // number is then copied without comparing the two enumerations.
    if (AValue->Type() != qgvtInteger) throw QvGDIException(InvalidAssign);
    FValue = AValue->GetAsInteger();
}

// ---- Enumerated kinds ------------------------------------------------------------------------

namespace {
// N is deduced from the array, so the range test follows the table when entries are added. With
// four names, the indexes -1 and 4 both give an empty text.
template <size_t N> std::string NameAt(const char* const (&ANames)[N], int32_t AIndex) {
    return AIndex >= 0 && size_t(AIndex) < N ? ANames[AIndex] : std::string();
}
} // namespace

template <class E, TQvGDIValueEnumType K>
std::string TQvGDIValueEnumOf<E, K>::EnumAsString() const {
    // K is fixed for each instantiation, so every class uses just one of these cases. A kind
    // without a case, such as qgvetGeometryBox, ends in the default and has no name.
    switch (K) {
    case qgvetLineCap: {
        // The numbers 2 and 3 share the name "round", so this text can't be turned back into a
        // unique number.
        static const char* const caps[] = {"butt", "square", "round", "round"};
        return NameAt(caps, FValue);
    }
    case qgvetLineJoin: {
        static const char* const joins[] = {"miter", "bevel", "round", "miter-clip"};
        return NameAt(joins, FValue);
    }
    case qgvetAlign:
        return NameAt(QvGDIAlignNames, FValue);
    case qgvetVertAlign:
        return NameAt(QvGDIVertAlignNames, FValue);
    case qgvetOutOfScale:
        return NameAt(QvGDIOutOfScaleNames, FValue);
    case qgvetLayoutAlign:
        return NameAt(QvGDILayoutAlignNames, FValue);
    case qgvetChartSerieKind:
        return NameAt(QvGDIChartSerieKindNames, FValue);
    case qgvetChartSerieMarkerType:
        return NameAt(QvGDIChartSerieMarkerTypeName, FValue);
    case qgvetRotateText:
        return NameAt(QvGDIRotateTextNames, FValue);
    default:
        return {};
    }
}

// The body of EnumAsString is in this source file, so other units can link only to the
// instantiations listed here. A new enumeration needs its own line.
template class TQvGDIValueEnumOf<TQvGDIGeometryBoxType, qgvetGeometryBox>;
template class TQvGDIValueEnumOf<TQvGDILineCapType, qgvetLineCap>;
template class TQvGDIValueEnumOf<TQvGDILineJoinType, qgvetLineJoin>;
template class TQvGDIValueEnumOf<TQvGDIAlign, qgvetAlign>;
template class TQvGDIValueEnumOf<TQvGDIVertAlign, qgvetVertAlign>;
template class TQvGDIValueEnumOf<TQvGDIOutOfScale, qgvetOutOfScale>;
template class TQvGDIValueEnumOf<TQvGDILayoutAlign, qgvetLayoutAlign>;
template class TQvGDIValueEnumOf<TQvGDIChartSerieKind, qgvetChartSerieKind>;
template class TQvGDIValueEnumOf<TQvGDIChartSerieMarkerType, qgvetChartSerieMarkerType>;
template class TQvGDIValueEnumOf<TQvGDIRotateText, qgvetRotateText>;

// Replaces the decimal number that the integer base would write. The table must follow the
// numbering of TQvGDIAlign, since FValue is the index.
std::string TQvGDIValueEnumAlign::GetAsString() const {
    static const char* const names[] = {"leading", "center", "trailing"};
    return NameAt(names, FValue);
}

// Two spellings lead to each number, but GetAsString writes only one: "end" is stored as
// qgaTrailing and comes back as "trailing".
void TQvGDIValueEnumAlign::SetAsString(const std::string& AText) {
    if (AText == "leading" || AText == "start")
        SetValue(qgaLeading);
    else if (AText == "center" || AText == "middle")
        SetValue(qgaCenter);
    else if (AText == "trailing" || AText == "end")
        SetValue(qgaTrailing);
}

std::string TQvGDIValueEnumVertAlign::GetAsString() const {
    return NameAt(QvGDIVertAlignNames, FValue);
}

void TQvGDIValueEnumVertAlign::SetAsString(const std::string& AText) {
    // The position in the name table is taken as the enumeration number, so table and enumeration
    // must keep the same order. The bound 4 must not exceed the length of the table.
    for (int i = 0; i < 4; ++i)
        if (AText == QvGDIVertAlignNames[i]) return SetValue(i);
    // Reached only when no table name matched exactly; these lower-case words are a second
    // vocabulary for the same numbers.
    if (AText == "top")
        SetValue(qgvaLeading);
    else if (AText == "middle")
        SetValue(qgvaCenter);
    else if (AText == "baseline")
        SetValue(qgvaBaseline);
    else if (AText == "bottom")
        SetValue(qgvaTrailing);
}

// ---- List of numbers -------------------------------------------------------------------------

std::string TQvGDIValueFloatArray::GetAsString() const {
    // Reserves the largest possible text up front: kFloatChars for each number and one character
    // for a blank. FloatToChars can then write straight into the buffer, provided it stays within
    // kFloatChars.
    std::string s(FValues.size() * (1 + rtl::kFloatChars), '\0');
    char* out = s.data();
    for (size_t i = 0; i < FValues.size(); ++i) {
        if (i > 0) *out++ = ' ';
        out = rtl::FloatToChars(out, FValues[i]);
    }
    // Cuts the unused rest off. For an empty list the buffer has no characters, out hasn't moved,
    // and the result is an empty text.
    s.resize(size_t(out - s.data()));
    return s;
}

void TQvGDIValueFloatArray::SetAsString(const std::string& AText) {
    // Reads into a local list first, so an exception from the reader leaves the old numbers in
    // place.
    TDynDoubleArray values;
    SvgStrToFloatArray(AText, values, 1);
    FValues = std::move(values);
}

std::string TQvGDIValueFloatArray::AsText() const {
    std::string s;
    // This form is for display and loses digits: the numbers 0.5 and 3 become "0.5 3.0" where the
    // user's decimal mark is a point. GetAsString is the one meant for reading back.
    for (double x : FValues) {
        if (!s.empty()) s += ' ';
        s += rtl::Format(rtl::TFormatSettings::User(), "%.1f", x);
    }
    return s;
}

void TQvGDIValueFloatArray::SetValue(const std::vector<double>& AValues) {
    NotifyChange([&] { FValues = AValues; }, false);
}

double TQvGDIValueFloatArray::GetItems(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) throw QvGDIException("Index out or range");
    return FValues[AIndex];
}

void TQvGDIValueFloatArray::SetItems(int AIndex, double AValue) {
    // Unlike GetItems, which throws, an index outside the list is ignored here.
    if (AIndex >= 0 && AIndex < Count()) FValues[AIndex] = AValue;
}

void TQvGDIValueFloatArray::Assign(const TQvGDIValue* AValue) {
    TQvGDIValue::Assign(AValue);
    if (AValue->Type() != qgvtFloatArray) throw QvGDIException(InvalidAssign);
    FValues = static_cast<const TQvGDIValueFloatArray*>(AValue)->FValues;
}

// ---- Colour ----------------------------------------------------------------------------------

namespace {
// Reads the channels of "rgb(" / "rgba(" (percentages of 255) into 0..255 bytes.
uint32_t ColorByte(double AValue) {
    // The mask keeps the result within eight bits, so a channel can't spill into its neighbour
    // when the callers shift and combine the three.
    return static_cast<uint32_t>(QvGDIRoundEven(ForkF(AValue, 0, 255)) & 0xFF);
}

// The value of hexadecimal digits; a character that is no digit raises the conversion error
// of an integer text.
uint64_t HexColor(std::string_view ADigits) {
    // Each digit moves the sum up four bits: "1A" gives 1, then 1 * 16 + 10 = 26. The callers pass
    // two or six digits, far from the sixteen that fill 64 bits.
    uint64_t v = 0;
    for (char c : ADigits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            throw rtl::EConvertError("'$" + std::string(ADigits) +
                                     "' is not a valid integer value");
        v = v << 4 | uint64_t(d);
    }
    return v;
}

// The items of a channel list into AValues (percentages of AReference); the count of items,
// which may exceed the room (only the room is filled then).
size_t ChannelList(std::string_view AText, std::span<double> AValues, double AReference) {
    return SvgStrToFloats(AText, AValues, AReference);
}

bool ParseColorFunction(std::string_view AText, size_t APrefix, size_t ACount, uint64_t& AColor,
                        double& AOpacity) {
    // Requires at least the prefix and one closing character, so the length computed below can't
    // wrap around. For "rgb(1,2,3)" the prefix is 4 and the size 10, which leaves the five
    // characters "1,2,3".
    if (AText.size() < APrefix + 1) return false;
    double v[4];
    // Only a matching count lets the code go on, so no unfilled element of v is read. On a
    // mismatch AColor keeps what the caller put there.
    if (ChannelList(AText.substr(APrefix, AText.size() - APrefix - 1), v, 255) != ACount)
        return false;
    // Red ends up in the highest of the three bytes: 255, 128, 0 gives 0xFF8000.
    AColor = (ColorByte(v[0]) << 16) | (ColorByte(v[1]) << 8) | ColorByte(v[2]);
    if (ACount == 4) AOpacity = v[3];
    return true;
}
// "hsl(h, s%, l%)" / "hsla(h, s%, l%, a)": the hue in degrees, saturation and lightness in
// percent (read against 100).
bool ParseHslFunction(std::string_view AText, size_t APrefix, size_t ACount, uint64_t& AColor,
                      double& AOpacity) {
    if (AText.size() < APrefix + 1) return false;
    double v[4];
    if (ChannelList(AText.substr(APrefix, AText.size() - APrefix - 1), v, 100) != ACount)
        return false;
    // Brings any hue into one turn and scales it to 0..1. For -120 the inner fmod keeps -120,
    // adding 360 gives 240, and the result is 2/3. The outer fmod is for positive hues, where 120
    // + 360 = 480 must return to 120.
    double h = std::fmod(std::fmod(v[0], 360) + 360, 360) / 360;
    double sat = ForkF(v[1] / 100, 0, 1), l = ForkF(v[2] / 100, 0, 1);
    // p and q are the lowest and highest channel levels. Saturation 1 and lightness 0.5 give q = 1
    // and p = 0; saturation 0 makes both equal to the lightness, which yields a grey.
    double q = l < 0.5 ? l * (1 + sat) : l + sat - l * sat, p = 2 * l - q;
    auto channel = [&](double t) {
        // The callers pass h shifted by at most a third, so t lies between -1/3 and 4/3 and one
        // step of 1 brings it back into range.
        t = t < 0 ? t + 1 : t > 1 ? t - 1 : t;
        double c = t < 1.0 / 6   ? p + (q - p) * 6 * t
                   : t < 0.5     ? q
                   : t < 2.0 / 3 ? p + (q - p) * (2.0 / 3 - t) * 6
                                 : p;
        return ColorByte(c * 255);
    };
    // For a hue of 120 degrees h is 1/3. Green reads the plateau at q and blue reads p at t = 0,
    // while red sits at 2/3, where the falling slope reaches p; with full saturation and lightness
    // 0.5 this gives 0x00FF00.
    AColor = (channel(h + 1.0 / 3) << 16) | (channel(h) << 8) | channel(h - 1.0 / 3);
    if (ACount == 4) AOpacity = v[3];
    return true;
}
} // namespace

namespace {
// The colour keywords (lower case) in an open-addressing table hashed by length and three
// characters, built once from the keyword dictionary: colours are read for nearly every shape.
class TKeywordTable {
public:
    TKeywordTable() {
        for (const auto& [name, color] : G_QVRHHTMLColors())
            FTable.Add(name, color); // the dictionary lives as long as the program
    }
    // ALower: a lower-case text.
    uint64_t Find(std::string_view ALower) const {
        // Left uninitialised because it is read only when Find reports a hit.
        uint32_t color;
        return FTable.Find(ALower, color) ? color : QvGDIColorUnset;
    }

private:
    TQvGDINameTable<uint32_t, 512> FTable; // over three times the keywords
};

// A colour keyword in any case: 0x00RRGGBB, or QvGDIColorUnset for another text.
uint64_t KeywordColor(std::string_view AText) {
    // Built on the first call and kept; the language guarantees that this happens once, even when
    // several threads arrive together.
    static const TKeywordTable keywords;
    char lower[24]; // longer than every keyword
    // Short texts are folded in a stack buffer, which spares an allocation per lookup. Longer ones
    // take the general lower-casing below.
    if (AText.size() <= sizeof lower) {
        bool ascii = true;
        for (size_t i = 0; i < AText.size(); ++i) {
            const char c = AText[i];
            // The cast matters where char is signed: bytes from 0x80 up would otherwise be
            // negative and pass as ASCII.
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
            lower[i] = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
        }
        if (ascii) return keywords.Find(std::string_view(lower, AText.size()));
    }
    // Letters outside ASCII may lower-case to ASCII ones.
    return keywords.Find(rtl::LowerCase(AText));
}
} // namespace

bool ParseColorValue(std::string_view AText, uint64_t& AColor, double& AOpacity) {
    // Both results are set before any test. The function parsers leave AColor alone on failure, so
    // the branches below can ignore their return values and the last line still reports the
    // outcome.
    AColor = QvGDIColorUnset;
    AOpacity = 1;
    if (AText.empty()) return false;
    if (AText.size() == 7 && AText[0] == '#') {
        AColor = HexColor(AText.substr(1));
    } else if (AText.size() == 4 && AText[0] == '#') {
        // Doubles each digit, so "#f80" is read as "ff8800".
        const char d[] = {AText[1], AText[1], AText[2], AText[2], AText[3], AText[3]};
        AColor = HexColor({d, 6});
    } else if (AText.size() == 9 && AText[0] == '#') { // #rrggbbaa
        AColor = HexColor(AText.substr(1, 6));
        // The last two digits are the opacity as a share of 255: "80" is 128, about 0.502.
        AOpacity = double(HexColor(AText.substr(7, 2))) / 255;
    } else if (AText.size() == 5 && AText[0] == '#') { // #rgba
        const char d[] = {AText[1], AText[1], AText[2], AText[2], AText[3], AText[3]};
        AColor = HexColor({d, 6});
        // The single opacity digit is doubled as well: "8" becomes "88", which is 136 / 255, about
        // 0.533.
        const char a[] = {AText[4], AText[4]};
        AOpacity = double(HexColor({a, 2})) / 255;
    } else if (AText.starts_with("hsl(")) {
        ParseHslFunction(AText, 4, 3, AColor, AOpacity);
    } else if (AText.starts_with("hsla(")) {
        ParseHslFunction(AText, 5, 4, AColor, AOpacity);
    } else if (AText == "transparent") {
        // Counts as a successful read, since QvGDIColorNone differs from the unset marker. The
        // comparison is exact, unlike the keyword lookup further down.
        AColor = QvGDIColorNone; // no paint
    } else if (AText.starts_with("rgb(")) {
        ParseColorFunction(AText, 4, 3, AColor, AOpacity);
    } else if (AText.starts_with("rgba(")) {
        ParseColorFunction(AText, 5, 4, AColor, AOpacity);
    } else if (const uint64_t keyword = KeywordColor(AText); keyword != QvGDIColorUnset) {
        AColor = keyword;
    } else if (AText == "none") {
        AColor = QvGDIColorNone;
    }
    // Six hexadecimal digits reach at most 0xFFFFFF, so a colour written with "#" can't be
    // mistaken for the marker.
    return AColor != QvGDIColorUnset;
}

std::string TQvGDIValueColor::GetAsString() const {
    // A 64-bit number needs up to sixteen hexadecimal digits and the closing zero, which fits.
    // Small numbers are padded, so 0xFF is written as "0000FF".
    char buf[24];
    std::snprintf(buf, sizeof buf, "%06llX", static_cast<unsigned long long>(FValue));
    return buf;
}

void TQvGDIValueColor::SetAsString(const std::string& AText) {
    uint64_t color = 0;
    // Needed only to call the parser. This value has no place for an opacity, so the one in
    // "rgba(...)" is dropped here.
    double opacity = 1;
    if (ParseColorValue(AText, color, opacity)) SetValue(color);
}

void TQvGDIValueColor::SetAsFloat(double AValue) {
    SetValue(static_cast<uint64_t>(QvGDIRoundEven(AValue)));
}

void TQvGDIValueColor::SetValue(uint64_t AValue) {
    if (AValue == FValue) return;
    NotifyChange([&] { FValue = AValue; }, false);
    SetAssigned(true);
}

void TQvGDIValueColor::Clear() {
    TQvGDIValue::Clear();
    // Leaves 0, which is black, and not QvGDIColorNone; only the latter means no paint.
    FValue = 0;
}

void TQvGDIValueColor::Assign(const TQvGDIValue* AValue) {
    TQvGDIValue::Assign(AValue);
    if (AValue->Type() != qgvtColor) throw QvGDIException(InvalidAssign);
    FValue = static_cast<const TQvGDIValueColor*>(AValue)->FValue;
}

// ---- Text ------------------------------------------------------------------------------------

bool TQvGDIValueString::GetAsBoolean() const {
    // Accepts "TRUE" as well as "1", while IsBoolean recognises just the exact lower-case words.
    return FValue == "1" || rtl::LowerCase(FValue) == "true";
}

int32_t TQvGDIValueString::GetAsInteger() const {
    return rtl::StrToIntDef(FValue, 0);
}

double TQvGDIValueString::GetAsFloat() const {
    double x = 0;
    return QvGDIValueTryStrToFloat(FValue, x) ? x : 0.0;
}

void TQvGDIValueString::SetValue(const std::string& AValue) {
    // The comparison is case-sensitive, so changing "true" to "True" counts as a change and
    // notifies.
    if (AValue == FValue) return;
    NotifyChange([&] { FValue = AValue; }, false);
    SetAssigned(true);
}

void TQvGDIValueString::Clear() {
    TQvGDIValue::Clear();
    FValue.clear();
}

void TQvGDIValueString::Assign(const TQvGDIValue* AValue) {
    TQvGDIValue::Assign(AValue);
    if (AValue->Type() != qgvtString) throw QvGDIException(InvalidAssign);
    FValue = static_cast<const TQvGDIValueString*>(AValue)->FValue;
}

// ---- 8-bit text ------------------------------------------------------------------------------

TQvGDIValueZString::TQvGDIValueZString(TQvGDIValueOwner* AOwner) : TQvGDIValue(AOwner) {}

void TQvGDIValueZString::SetValue(const std::string& AText) {
    FValue.clear();
    for (size_t pos = 0; pos < AText.size();)
        FValue.push_back(static_cast<char>(rtl::NextCodePoint(AText, pos) & 0xFF));
    FValue.push_back(0);
}

std::string TQvGDIValueZString::GetValue() const {
    std::string s;
    // Stops before the closing 0 byte, which isn't part of the text.
    for (size_t i = 0; i + 1 < FValue.size(); ++i)
        rtl::AppendUtf8(s, static_cast<unsigned char>(FValue[i]));
    return s;
}

void TQvGDIValueZString::SetAnsiValue(const std::string& ABytes) {
    // The bytes are taken as they are, without decoding. A 0 byte among them counts in Length(),
    // but a reader of ZeroValue() that expects a C string stops there.
    FValue.assign(ABytes.begin(), ABytes.end());
    FValue.push_back(0);
}

void TQvGDIValueZString::SetAsFloat(double AValue) {
    SetValue(rtl::Format(rtl::TFormatSettings::User(), "%.2f", AValue));
}

void TQvGDIValueZString::Clear() {
    // Leaves one 0 byte rather than an empty vector, because Empty() reads the first element and
    // Length() subtracts one from the size.
    FValue.assign(1, 0);
}

bool TQvGDIValueZString::ZCompareNC(const std::string& AText) const {
    // The closing 0 is left out of the length. Equal lengths also make the index valid in both
    // texts in the loop below.
    if (AText.size() != FValue.size() - 1) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < AText.size(); ++i)
        if (lower(FValue[i]) != lower(AText[i])) return false;
    return true;
}

// ---- Object reference ------------------------------------------------------------------------

std::string TQvGDIValueObject::GetAsString() const {
    return FValue ? FValue->OwnerIdText() : "None";
}

TQvGDIObject* TQvGDIValueObject::Value() const {
    return FValue ? FValue->OwnerObject() : nullptr;
}

void TQvGDIValueObject::SetValue(TQvGDIValueOwner* AObject) {
    // Compares the references themselves, not the objects' id texts. The pointer is not owned:
    // nothing here frees it, and the referenced owner must outlive its use.
    if (AObject == FValue) return;
    FValue = AObject;
    FireOnChange();
    SetAssigned(true);
}

void TQvGDIValueObject::Clear() {
    TQvGDIValue::Clear();
    FValue = nullptr;
}

void TQvGDIValueObject::Assign(const TQvGDIValue* AValue) {
    TQvGDIValue::Assign(AValue);
    // A source of another kind leaves the reference unchanged and raises nothing, unlike the
    // number, colour and text kinds.
    if (AValue->Type() == qgvtObject)
        FValue = static_cast<const TQvGDIValueObject*>(AValue)->FValue;
}

// ---- List of texts ---------------------------------------------------------------------------

std::string QvGDIDelimitedText(const std::vector<std::string>& AItems) {
    // Tells a list with one empty item from a list with none, which gives an empty text.
    // QvGDISplitDelimited reads the two back as one item and no items.
    if (AItems.size() == 1 && AItems[0].empty()) return "''";
    std::string s;
    for (size_t i = 0; i < AItems.size(); ++i) {
        if (i) s += ';';
        const std::string& item = AItems[i];
        if (item.find_first_of(";'") == std::string::npos) {
            s += item;
            continue;
        }
        s += '\'';
        for (char c : item) {
            // A quote inside a quoted item is doubled so the reader doesn't take it for the end.
            // The items a;b and it's are written as 'a;b';'it''s'.
            if (c == '\'') s += '\'';
            s += c;
        }
        s += '\'';
    }
    return s;
}

std::vector<std::string> QvGDISplitDelimited(const std::string& AText) {
    std::vector<std::string> items;
    if (AText.empty()) return items;
    size_t i = 0;
    while (true) {
        std::string item;
        // Only a quote at the very start of an item opens quoting; in a'b it is an ordinary
        // character.
        if (i < AText.size() && AText[i] == '\'') {
            ++i;
            while (i < AText.size()) {
                if (AText[i] == '\'') {
                    // Two quotes in a row stand for one and the item goes on; a single one closes
                    // it. If none closes it, the item runs to the end of the text, delimiters
                    // included.
                    if (i + 1 < AText.size() && AText[i + 1] == '\'') {
                        item += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += AText[i++];
            }
            // Text after the closing quote up to the delimiter belongs to the item.
            while (i < AText.size() && AText[i] != ';')
                item += AText[i++];
        } else {
            while (i < AText.size() && AText[i] != ';')
                item += AText[i++];
        }
        items.push_back(std::move(item));
        if (i >= AText.size()) break;
        ++i; // the delimiter
        // A delimiter at the very end means one more, empty item: "a;" gives "a" and an empty
        // text.
        if (i == AText.size()) {
            items.emplace_back();
            break;
        }
    }
    return items;
}

void TQvGDIValueStringList::Changed() {
    // The two ways exclude each other: inside a drawing the list marks it dirty and doesn't raise
    // OnChange itself, which happens only without a drawing.
    if (TQvGDIManagerIntf* m = Drawing())
        m->SetDirty(true);
    else
        FireOnChange();
    SetAssigned(true);
}

void TQvGDIValueStringList::SetItems(std::vector<std::string> AItems) {
    FItems = std::move(AItems);
    Changed();
}

void TQvGDIValueStringList::Add(const std::string& AItem) {
    FItems.push_back(AItem);
    Changed();
}

void TQvGDIValueStringList::Clear() {
    TQvGDIValue::Clear();
    // An already empty list stops here, so the drawing isn't marked dirty and the value isn't
    // flagged again.
    if (FItems.empty()) return;
    FItems.clear();
    Changed();
}

void TQvGDIValueStringList::Assign(const TQvGDIValue* AValue) {
    TQvGDIValue::Assign(AValue);
    // Goes through SetItems, so a copied list also marks the drawing dirty and flags the value.
    // The parameter is a full copy made before the old items are replaced, so assigning a list to
    // itself keeps its items.
    if (AValue->Type() == qgvtStringList)
        SetItems(static_cast<const TQvGDIValueStringList*>(AValue)->FItems);
}
