// The PDF object kinds, their serialisation and the text and number forms of a PDF file.
#include "graphics/pdf/QvGDIPdfTypes.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <zlib.h>

namespace {

const char KHex[] = "0123456789ABCDEF";

// AMinDigits is a floor that pads with zeros, not a width: with 2, the value 9 gives "09" and
// 0x20AC gives "20AC". It must stay at 8 or below, the size of buf, which also holds the longest
// 32-bit value.
void AppendHex(std::string& AOut, uint32_t AValue, int AMinDigits) {
    char buf[8];
    int n = 0;
    do {
        buf[n++] = KHex[AValue & 15];
        AValue >>= 4;
    } while (AValue || n < AMinDigits);
    // The digits were taken lowest first, so they are read back from the end.
    while (n)
        AOut += buf[--n];
}

bool IsAscii(std::string_view AText) {
    for (unsigned char c : AText)
        if (c >= 0x80) return false;
    return true;
}

// "00" to "99".
constexpr char KDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233"
    "34353637383940414243444546474849505152535455565758596061626364656667"
    "6869707172737475767778798081828384858687888990919293949596979899";

// Ten-thousandths as a decimal text without trailing zeros ("7.5075", "-0.09", "842"), written
// backwards so that it ends just before AEnd; its start. At most 22 characters.
char* PutTenThousandths(char* AEnd, int64_t AValue) {
    // Works from the last character to the first: fraction, point, whole part, sign. 75075 splits
    // into whole 7 and fraction 5075 and gives "7.5075".
    char* p = AEnd;
    const bool negative = AValue < 0;
    // Negated as unsigned because the lowest int64_t has no positive counterpart in its own type.
    uint64_t v = negative ? uint64_t(0) - uint64_t(AValue) : uint64_t(AValue);
    unsigned frac = static_cast<unsigned>(v % 10000);
    v /= 10000;
    if (frac) {
        // Counts the places left after trailing zeros go, so that zeros just after the point
        // survive: for 900 the fraction shrinks to 9 with two places left, which prints "09".
        int digits = 4;
        while (frac % 10 == 0) {
            frac /= 10;
            --digits;
        }
        for (int i = 0; i < digits; ++i, frac /= 10)
            *--p = char('0' + frac % 10);
        *--p = '.';
    }
    // Remembered so that the last step can tell whether a whole digit was written: a value below
    // one still needs its "0" before the point.
    char* const whole = p; // the whole part ends here
    while (v >= 10) {
        const char* pair = KDigitPairs + 2 * (v % 100);
        *--p = pair[1];
        *--p = pair[0];
        v /= 100;
    }
    // After the pairs v is below 10. For 842 the loop wrote "42" and 8 remains; for 42 nothing
    // remains and no leading zero may be added.
    if (v || p == whole) *--p = char('0' + v);
    if (negative) *--p = '-';
    return p;
}

void AppendTenThousandths(std::string& AOut, int64_t AValue) {
    char buf[32];
    AOut.append(PutTenThousandths(buf + sizeof buf, AValue), buf + sizeof buf);
}

// Trunc(v x 100 + 0.5) x 75: the x form in ten-thousandths of a point. A float times 100 plus
// one half is exact in a double (24 + 7 bits), so the cut toward zero is the exact one.
// Far-off values are clamped (never on a page).
int64_t PointsTenThousandths(float AValue) {
    // One unit is three quarters of a point: 96 becomes 9600.5, is cut to 9600, and times 75 makes
    // 720000, which prints as "72".
    double v = AValue;
    // Written as a negated range test so that NaN, which fails each comparison, lands here too and
    // becomes 0. The clamped result, 7.5e15, still fits int64_t.
    if (!(v > -1e12 && v < 1e12)) return std::isnan(v) ? 0 : (v > 0 ? 1e12 : -1e12) * 75 * 100;
    return static_cast<int64_t>(v * 100 + 0.5) * 75;
}

} // namespace

// ---- Objects ---------------------------------------------------------------------------------

void TPdfObject::SetObjectNumber(int32_t AValue) {
    // The number decides how the object is written: a positive one makes it indirect, so
    // containers refer to it; zero or less makes it direct again, so they hold its value in place.
    FObjectNumber = AValue;
    FObjectType = AValue > 0 ? otIndirectObject : otDirectObject;
}

// The form an object takes inside a container. A direct object is written out in full; an indirect
// or virtual one only as a reference such as "12 0 R", its value being written separately by
// WriteValueToStream.
void TPdfObject::WriteToStream(TPdfBuffer& AOut) const {
    if (FObjectType == otDirectObject) {
        InternalWriteStream(AOut);
        return;
    }
    AppendInt(AOut, FObjectNumber);
    AOut += ' ';
    AppendInt(AOut, FGenerationNumber);
    AOut += " R";
}

// Writes the definition that the references point to, "12 0 obj" to "endobj". Direct and virtual
// objects are refused: the first has no number of its own and the second has no value.
void TPdfObject::WriteValueToStream(TPdfBuffer& AOut) const {
    if (FObjectType != otIndirectObject)
        throw EPdfInvalidOperation("internal error wrong object type");
    AppendInt(AOut, FObjectNumber);
    AOut += ' ';
    AppendInt(AOut, FGenerationNumber);
    AOut += " obj\r\n";
    InternalWriteStream(AOut);
    AOut += "\r\nendobj\r\n";
}

// Holds nothing but the number of another object. The type is set here and not through
// SetObjectNumber, which would make it indirect; TPdfArray::Items and TPdfDictionary::Resolve
// recognise a reference by this type.
TPdfVirtualObject::TPdfVirtualObject(int32_t AObjectId) {
    FObjectNumber = AObjectId;
    FObjectType = otVirtualObject;
}

void TPdfBoolean::InternalWriteStream(TPdfBuffer& AOut) const {
    AOut += FValue ? "true" : "false";
}

void TPdfNull::InternalWriteStream(TPdfBuffer& AOut) const {
    AOut += "null";
}

void TPdfNumber::InternalWriteStream(TPdfBuffer& AOut) const {
    AppendInt(AOut, FValue);
}

void TPdfReal::InternalWriteStream(TPdfBuffer& AOut) const {
    AppendReal(AOut, FValue);
}

// Text with a character beyond the BMP goes out as hex digits in angle brackets, other text as an
// escaped literal in Windows-1252.
void TPdfString::InternalWriteStream(TPdfBuffer& AOut) const {
    if (_HasMultiByteString(FValue)) {
        AOut += '<';
        AOut += _StrToHex(FValue);
        AOut += '>';
        return;
    }
    AOut += '(';
    // Escaping comes before the conversion and works on UTF-8 bytes. That is sound because the
    // escaped characters are ASCII and never occur inside a multi-byte sequence.
    _WriteString(_EscapeText(FValue), AOut);
    AOut += ')';
}

// A literal is used only while each character is ASCII or U+00A0 to U+00FF, where Windows-1252 and
// Unicode agree. One character outside, such as the euro sign U+20AC, turns the whole text into
// UTF-16 hex with a header. Empty text gives "()".
void TPdfText::InternalWriteStream(TPdfBuffer& AOut) const {
    bool literal = true;
    size_t pos = 0;
    while (literal && pos < FValue.size()) {
        char32_t c = rtl::NextCodePoint(FValue, pos);
        literal = c < 0x80 || (c >= 0xA0 && c <= 0xFF);
    }
    if (literal) {
        AOut += '(';
        _WriteString(_EscapeText(FValue), AOut);
        AOut += ')';
        return;
    }
    AOut += '<';
    AOut += _GetUnicodeHeader();
    AOut += _StrToUnicodeHex(FValue);
    AOut += '>';
}

// Keeps visible ASCII apart from the delimiters, "#" and "%", and writes the rest as "#" and hex
// digits: "A B" becomes "A#20B" and "A#B" becomes "A#23B", so that an escape cannot be confused
// with the name's own characters.
std::string TPdfName::EscapeName(std::string_view AValue) {
    std::string out;
    out.reserve(AValue.size());
    size_t pos = 0;
    while (pos < AValue.size()) {
        char32_t c = rtl::NextCodePoint(AValue, pos);
        bool plain = c >= 0x21 && c <= 0x7E &&
                     std::string_view("#%()/<>[]{}").find(char(c)) == std::string_view::npos;
        if (plain) {
            out += char(c);
            continue;
        }
        // Code points beyond the BMP are written unit by unit.
        std::string one;
        rtl::AppendUtf8(one, c);
        for (char16_t unit : rtl::Utf8ToUtf16(one)) {
            out += '#';
            AppendHex(out, unit, 2);
        }
    }
    return out;
}

void TPdfName::InternalWriteStream(TPdfBuffer& AOut) const {
    AOut += '/';
    // A shortcut for the common name that needs no escaping. The character test has to match the
    // one in EscapeName, or a name would be written differently depending on the path taken.
    if (IsAscii(FValue)) {
        bool plain = true;
        for (char c : FValue)
            plain = plain && c >= 0x21 && c <= 0x7E &&
                    std::string_view("#%()/<>[]{}").find(c) == std::string_view::npos;
        if (plain) {
            AOut += FValue;
            return;
        }
    }
    AOut += EscapeName(FValue);
}

// ---- Arrays ----------------------------------------------------------------------------------

std::unique_ptr<TPdfArray> TPdfArray::CreateNumArray(TPdfObjectMgr* AObjectMgr,
                                                     const std::vector<int32_t>& AArray) {
    auto array = std::make_unique<TPdfArray>(AObjectMgr);
    for (int32_t v : AArray)
        array->AddItem(std::make_unique<TPdfNumber>(v));
    return array;
}

void TPdfArray::AddItem(std::unique_ptr<TPdfObject> AItem) {
    // Refused here because writing and lookup use each stored item without testing it.
    if (!AItem) throw EPdfInvalidValue("internal error. wrong object.");
    FArray.push_back(std::move(AItem));
}

// Stores only the number the object has now, and the caller keeps the object. It must therefore
// have been numbered before it is added; a later change of number is not followed.
void TPdfArray::AddItem(const TPdfObject& AReferenced) {
    FArray.push_back(std::make_unique<TPdfVirtualObject>(AReferenced.ObjectNumber()));
}

// Gives the object itself even when the array holds only a reference to it. The result is nullptr
// when a reference cannot be followed for want of a manager; an index past the end throws
// std::out_of_range.
TPdfObject* TPdfArray::Items(size_t AIndex) const {
    TPdfObject* item = FArray.at(AIndex).get();
    if (item->ObjectType() != otVirtualObject) return item;
    return FObjectMgr ? FObjectMgr->GetObject(item->ObjectNumber()) : nullptr;
}

TPdfName* TPdfArray::FindName(std::string_view AName) const {
    // An item that resolves to nullptr or to another kind fails the cast and is passed over.
    for (size_t i = 0; i < FArray.size(); ++i)
        if (auto* name = dynamic_cast<TPdfName*>(Items(i)); name && name->Value() == AName)
            return name;
    return nullptr;
}

bool TPdfArray::RemoveName(std::string_view AName) {
    for (size_t i = 0; i < FArray.size(); ++i)
        if (auto* name = dynamic_cast<TPdfName*>(Items(i)); name && name->Value() == AName) {
            // Compares with the stored pointer because Items may have followed a reference: only a
            // name the array itself owns is erased.
            if (FArray[i].get() == name) FArray.erase(FArray.begin() + i);
            return true;
        }
    return false;
}

void TPdfArray::InternalWriteStream(TPdfBuffer& AOut) const {
    AOut += '[';
    // Each item is followed by a space, the last one too: "[1 2 ]". Items are written as stored,
    // so references stay references.
    for (const auto& item : FArray) {
        item->WriteToStream(AOut);
        AOut += ' ';
    }
    AOut += ']';
}

// ---- Dictionaries ----------------------------------------------------------------------------

TPdfDictionaryElement::TPdfDictionaryElement(std::string AKey, std::unique_ptr<TPdfObject> AValue,
                                             bool AIsInternal)
    : FKey(std::move(AKey)), FValue(std::move(AValue)), FIsInternal(AIsInternal) {
    // Tests the member, as the parameter has already been moved from.
    if (!FValue) throw EPdfInvalidValue("internal error. wrong object.");
}

TPdfObject* TPdfDictionary::Resolve(TPdfObject* AValue) const {
    if (!AValue || AValue->ObjectType() != otVirtualObject) return AValue;
    return FObjectMgr ? FObjectMgr->GetObject(AValue->ObjectNumber()) : nullptr;
}

// A linear search in the order of insertion. The adding methods first remove an entry of the same
// key, so there is at most one match. nullptr means either no such key or a reference that could
// not be followed.
TPdfObject* TPdfDictionary::ValueByName(std::string_view AKey) const {
    for (const auto& e : FArray)
        if (e->Key() == AKey) return Resolve(e->Value());
    return nullptr;
}

// Defines the lookups by kind. Each gives nullptr when the key is absent and also when its value
// is of another kind, so callers cannot tell the two apart.
#define ZV_PDF_TYPED_LOOKUP(Name, Kind)                                                            \
    Kind* TPdfDictionary::Name(std::string_view AKey) const {                                      \
        return dynamic_cast<Kind*>(ValueByName(AKey));                                             \
    }
ZV_PDF_TYPED_LOOKUP(PdfBooleanByName, TPdfBoolean)
ZV_PDF_TYPED_LOOKUP(PdfNumberByName, TPdfNumber)
ZV_PDF_TYPED_LOOKUP(PdfTextByName, TPdfText)
ZV_PDF_TYPED_LOOKUP(PdfRealByName, TPdfReal)
ZV_PDF_TYPED_LOOKUP(PdfStringByName, TPdfString)
ZV_PDF_TYPED_LOOKUP(PdfNameByName, TPdfName)
ZV_PDF_TYPED_LOOKUP(PdfDictionaryByName, TPdfDictionary)
ZV_PDF_TYPED_LOOKUP(PdfArrayByName, TPdfArray)
#undef ZV_PDF_TYPED_LOOKUP

TPdfObject* TPdfDictionary::AddItem(std::string_view AKey, std::unique_ptr<TPdfObject> AValue) {
    // Tested before the old entry is removed, so a refused value leaves the dictionary as it was.
    if (!AValue) throw EPdfInvalidValue("internal error. wrong object.");
    // Adding replaces: the old value is destroyed, which ends pointers to it, and the new entry
    // goes to the end of the order.
    RemoveItem(AKey);
    // Taken before ownership moves into the entry. The returned pointer lasts until the key is
    // replaced or removed.
    TPdfObject* value = AValue.get();
    FArray.push_back(
        std::make_unique<TPdfDictionaryElement>(std::string(AKey), std::move(AValue), false));
    return value;
}

// As with arrays, only the current object number is stored, so the object needs its number first
// and stays with its owner.
void TPdfDictionary::AddItem(std::string_view AKey, const TPdfObject& AReferenced) {
    RemoveItem(AKey);
    FArray.push_back(std::make_unique<TPdfDictionaryElement>(
        std::string(AKey), std::make_unique<TPdfVirtualObject>(AReferenced.ObjectNumber()), false));
}

void TPdfDictionary::AddNumberItem(std::string_view AKey, int32_t AValue) {
    AddItem(AKey, std::make_unique<TPdfNumber>(AValue));
}

void TPdfDictionary::AddNameItem(std::string_view AKey, std::string AValue) {
    AddItem(AKey, std::make_unique<TPdfName>(std::move(AValue)));
}

// An internal entry is found by the lookups like the others but left out when the dictionary is
// written, so it can carry data meant for the program alone.
void TPdfDictionary::AddInternalItem(std::string_view AKey, std::unique_ptr<TPdfObject> AValue) {
    if (!AValue) throw EPdfInvalidValue("internal error. wrong object.");
    RemoveItem(AKey);
    FArray.push_back(
        std::make_unique<TPdfDictionaryElement>(std::string(AKey), std::move(AValue), true));
}

void TPdfDictionary::RemoveItem(std::string_view AKey) {
    for (auto it = FArray.begin(); it != FArray.end(); ++it)
        if ((*it)->Key() == AKey) {
            // Erasing invalidates the iterator; returning at once is correct because keys are
            // unique.
            FArray.erase(it);
            return;
        }
}

void TPdfDictionary::InternalWriteStream(TPdfBuffer& AOut) const {
    AOut += "<<\r\n";
    for (const auto& e : FArray) {
        if (e->IsInternal()) continue;
        AOut += '/';
        // Keys are written as they are, without the escaping TPdfName applies to its value, so
        // they must already be plain name characters.
        AOut += e->Key();
        AOut += ' ';
        // Uses the stored value, not Resolve, so that a reference is written as one instead of
        // copying the object into the dictionary.
        e->Value()->WriteToStream(AOut);
        AOut += "\r\n";
    }
    AOut += ">>";
}

// ---- Streams ---------------------------------------------------------------------------------

TPdfStream::TPdfStream(TPdfObjectMgr* AObjectMgr)
    : FAttributes(std::make_unique<TPdfDictionary>(AObjectMgr)) {
    // Both entries exist from the start: the length is a placeholder that each write replaces, and
    // the empty filter list marks the data as not yet encoded.
    FAttributes->AddNumberItem("Length", 0);
    FAttributes->AddItem("Filter", std::make_unique<TPdfArray>(AObjectMgr));
}

// A stream longer than this that names no filter of its own is written deflated.
constexpr size_t kFlateMinBytes = 256;

namespace {

// A compressor per level, kept by the thread and reset between streams: a reset one writes the
// bytes a fresh one would, without allocating its quarter megabyte of tables for each stream.
class TDeflaters {
public:
    TDeflaters() = default;
    // Not copyable: zlib's internal state points back to its z_stream, and two copies would both
    // release it.
    TDeflaters(const TDeflaters&) = delete;
    TDeflaters& operator=(const TDeflaters&) = delete;
    ~TDeflaters() {
        for (TSlot& slot : FSlots)
            if (slot.Ready) deflateEnd(&slot.Stream);
    }
    // The compressor of the level (-1 to 9), ready for a stream; nullptr when zlib fails.
    z_stream* Get(int ALevel) {
        // Level -1, zlib's default, takes slot 0 and level 9 slot 10. The range is not tested
        // here; PdfDeflate does so before calling.
        TSlot& slot = FSlots[ALevel + 1];
        if (slot.Ready) return deflateReset(&slot.Stream) == Z_OK ? &slot.Stream : nullptr;
        slot.Stream = z_stream{};
        // A failed start leaves Ready false, so the next call tries again and the destructor has
        // nothing to release.
        slot.Ready = deflateInit(&slot.Stream, ALevel) == Z_OK;
        return slot.Ready ? &slot.Stream : nullptr;
    }

private:
    struct TSlot {
        z_stream Stream{};
        bool Ready = false;
    };
    TSlot FSlots[11];
};

} // namespace

// The steps of zlib's compress2 (all the input, then the finish), on a kept compressor.
std::string PdfDeflate(std::string_view AData, int ALevel) {
    // Keeps the slot index within the table. An empty result means failure and cannot be mistaken
    // for success, since even empty input deflates to a few bytes.
    if (ALevel < -1 || ALevel > 9) return {};
    // One set for each thread, so no lock is needed.
    thread_local TDeflaters deflaters;
    z_stream* stream = deflaters.Get(ALevel);
    if (!stream) return {};
    // The bound is the worst case for this input, so deflate does not run out of room; the excess
    // is cut off at the end.
    std::string out(compressBound(static_cast<uLong>(AData.size())), '\0');
    stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AData.data()));
    stream->next_out = reinterpret_cast<Bytef*>(out.data());
    // zlib counts available bytes in a uInt, which can be narrower than size_t, so larger buffers
    // are handed over in portions. Both counts start at zero to make the first pass load them.
    const uInt max = static_cast<uInt>(-1);
    size_t inLeft = AData.size(), outLeft = out.size();
    stream->avail_in = stream->avail_out = 0;
    int status;
    do {
        if (stream->avail_out == 0) {
            stream->avail_out = outLeft > max ? max : static_cast<uInt>(outLeft);
            outLeft -= stream->avail_out;
        }
        if (stream->avail_in == 0) {
            stream->avail_in = inLeft > max ? max : static_cast<uInt>(inLeft);
            inLeft -= stream->avail_in;
        }
        // Finishing is requested once the last portion has been handed over. Z_OK means there is
        // more to do; Z_STREAM_END is the one good ending.
        status = deflate(stream, inLeft ? Z_NO_FLUSH : Z_FINISH);
    } while (status == Z_OK);
    if (status != Z_STREAM_END) return {};
    out.resize(stream->total_out);
    return out;
}

// The data goes out as stored, or deflated with "FlateDecode" in its filter list for the
// length of the write (the object itself keeps its plain data and empty list).
void TPdfStream::InternalWriteStream(TPdfBuffer& AOut) const {
    TPdfArray* filter = FAttributes->PdfArrayByName("Filter");
    std::string packed;
    // A filter already in the list means the data is encoded by the caller and must go out
    // untouched.
    if (filter && filter->ItemCount() == 0 && FStream.size() > kFlateMinBytes) {
        packed = PdfDeflate(FStream);
        // The packed form is kept only when it is smaller. From here on an empty packed stands for
        // "written plain".
        if (!packed.empty() && packed.size() < FStream.size())
            filter->AddItem(std::make_unique<TPdfName>("FlateDecode"));
        else
            packed.clear();
    }
    const std::string& data = packed.empty() ? FStream : packed;
    // Set before the attributes are written, because the dictionary precedes the data and must
    // state the size of the bytes that really follow, packed or not.
    if (TPdfNumber* length = FAttributes->PdfNumberByName("Length"))
        length->SetValue(static_cast<int32_t>(data.size()));
    else
        FAttributes->AddNumberItem("Length", static_cast<int32_t>(data.size()));
    FAttributes->WriteToStream(AOut);
    // Restores the empty list. Were the name left in, the next write would take the plain data for
    // already encoded and label it as deflated.
    if (!packed.empty()) filter->RemoveName("FlateDecode");
    AOut += "\r\nstream\r\n";
    AOut += data;
    // This line break is not part of the data and is not counted in Length.
    AOut += "\nendstream";
}

void TPdfBinary::InternalWriteStream(TPdfBuffer& AOut) const {
    AOut += FStream;
}

// ---- Text forms ------------------------------------------------------------------------------

void _WriteString(std::string_view AText, TPdfBuffer& AOut) {
    // ASCII bytes are the same in Windows-1252, so the conversion is skipped for them.
    if (IsAscii(AText))
        AOut.append(AText);
    else
        AOut += rtl::Utf8ToCp1252(AText);
}

bool _HasMultiByteString(std::string_view AText) {
    for (unsigned char c : AText)
        if (c >= 0xF0) return true; // the lead byte of a 4-byte sequence: beyond the BMP
    return false;
}

// Two digits for a unit up to 0xFF, more above that: "en" gives "656E".
std::string _StrToHex(std::string_view AText) {
    std::string out;
    for (char16_t unit : rtl::Utf8ToUtf16(AText))
        AppendHex(out, unit, 2);
    return out;
}

// Copies runs of ordinary characters in one piece. For "a(b" the bracket at index 1 flushes "a",
// then adds the backslash and the bracket; the final append brings "b".
void AppendEscaped(TPdfBuffer& AOut, std::string_view AText) {
    size_t plain = 0; // start of the characters not yet appended
    for (size_t i = 0; i < AText.size(); ++i) {
        const char c = AText[i];
        char escaped;
        switch (c) {
        case '(':
        case ')':
        case '\\':
            escaped = c;
            break;
        case '\r':
            escaped = 'r';
            break;
        case '\n':
            escaped = 'n';
            break;
        case '\t':
            escaped = 't';
            break;
        case '\b':
            escaped = 'b';
            break;
        case '\f':
            escaped = 'f';
            break;
        default:
            // Continues the for loop, leaving the character in the pending run.
            continue;
        }
        AOut.append(AText.data() + plain, i - plain);
        AOut += '\\';
        AOut += escaped;
        plain = i + 1;
    }
    AOut.append(AText.data() + plain, AText.size() - plain);
}

std::string _EscapeText(std::string_view AText) {
    std::string out;
    out.reserve(AText.size() + 8);
    AppendEscaped(out, AText);
    return out;
}

std::string _GetUnicodeHeader() {
    // The byte order mark, then the language code between two escape characters. The code takes
    // one byte per letter, hence _StrToHex and not the four-digit form used for the text.
    return "FEFF001B" + _StrToHex("en") + "001B";
}

// Exactly four digits for each UTF-16 unit, so a character beyond the BMP appears as its two
// surrogates: U+1F600 gives "D83DDE00".
std::string _StrToUnicodeHex(std::string_view AText) {
    std::string out;
    for (char16_t unit : rtl::Utf8ToUtf16(AText))
        AppendHex(out, unit, 4);
    return out;
}

// Gives 16 characters for a four-digit year, the length _PdfDateToDateTime expects. Milliseconds
// are dropped and no time zone is written.
std::string _DateTimeToPdfDate(rtl::TDateTime ADate) {
    int y, m, d, h, n, s, ms;
    rtl::DecodeDate(ADate, y, m, d);
    rtl::DecodeTime(ADate, h, n, s, ms);
    char buf[40];
    std::snprintf(buf, sizeof buf, "D:%04d%02d%02d%02d%02d%02d", y, m, d, h, n, s);
    return buf;
}

rtl::TDateTime _PdfDateToDateTime(std::string_view AText) {
    // Sixteen units in sixteen bytes means that each character is one byte, so the byte positions
    // below are character positions.
    if (rtl::Utf16Length(AText) != 16 || AText.size() != 16) throw rtl::EConvertError("");
    // AStart counts from 1: the year is at 3, after the two characters of the prefix.
    auto part = [&](size_t AStart, size_t ALen) {
        return rtl::StrToInt(AText.substr(AStart - 1, ALen));
    };
    return rtl::EncodeDate(part(3, 4), part(7, 2), part(9, 2)) +
           rtl::EncodeTime(part(11, 2), part(13, 2), part(15, 2), 0);
}

std::string _GetTypeOf(const TPdfDictionary& ADictionary) {
    TPdfName* type = ADictionary.PdfNameByName("Type");
    return type ? type->Value() : std::string();
}

// ---- Number forms ----------------------------------------------------------------------------

void AppendInt(TPdfBuffer& AOut, int64_t AValue) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, AValue);
    AOut.append(buf, res.ptr);
}

namespace {

constexpr double KPowersOfTen[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};

// The text of a value that is the double nearest to a decimal with at most six places (and at
// least 1e-4, below which the general form turns to an exponent): those decimals have at most 15
// significant digits within the clamped range, so they are exactly what 15 significant digits
// print, without the general formatter. False for any other value.
bool AppendShortDecimal(TPdfBuffer& AOut, double AValue) {
    const double magnitude = std::abs(AValue);
    // The negated form also turns away NaN. With the upper limit, the scaled value is at most
    // 1e15, which a double holds exactly.
    if (!(magnitude >= 1e-4 && magnitude <= 1e9)) return false;
    for (int places = 0; places <= 6; ++places) {
        // Tries the fewest places first, so no trailing zeros arise: 7.5 rounds to 8 with no
        // places, which does not match, then to 75 with one, and 75 / 10 gives 7.5 back.
        const double scaled = std::round(magnitude * KPowersOfTen[places]);
        if (scaled / KPowersOfTen[places] != magnitude) continue;
        uint64_t digits = static_cast<uint64_t>(scaled);
        char buf[32];
        char* end = buf + sizeof buf;
        char* p = end;
        for (int i = 0; i < places; ++i, digits /= 10)
            *--p = char('0' + digits % 10);
        if (places) *--p = '.';
        // Runs at least once, which puts the "0" before the point in "0.25".
        do {
            *--p = char('0' + digits % 10);
            digits /= 10;
        } while (digits);
        if (AValue < 0) *--p = '-';
        AOut.append(p, end);
        return true;
    }
    return false;
}

} // namespace

// NaN, the infinities and both zeros become "0", as PDF has no text for the first two and needs no
// "-0".
void AppendReal(TPdfBuffer& AOut, double AValue) {
    if (!std::isfinite(AValue) || AValue == 0) {
        AOut += '0';
        return;
    }
    // Readers hold numbers in 32-bit or 64-bit integers and floats: far-off values are clamped.
    AValue = std::clamp(AValue, -1e9, 1e9);
    if (AppendShortDecimal(AOut, AValue)) return;
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::general, 15);
    std::string_view text(buf, res.ptr - buf);
    if (text.find('e') == std::string_view::npos) {
        AOut.append(text);
        return;
    }
    // PDF has no exponent form: tiny values in fixed form, huge ones as whole numbers.
    if (std::abs(AValue) < 1) {
        // Reached for magnitudes under 1e-4: 0.00001 prints as "1e-05" in the general form, then
        // with 20 places here, and trimming leaves "0.00001".
        res = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::fixed, 20);
        text = std::string_view(buf, res.ptr - buf);
        while (text.back() == '0')
            text.remove_suffix(1);
        if (text.back() == '.') text.remove_suffix(1);
        // A value too small for 20 places has been trimmed to "0" or "-0"; the sign is dropped.
        AOut.append(text == "-0" ? std::string_view("0") : text);
    } else {
        res = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::fixed, 0);
        AOut.append(buf, res.ptr);
    }
}

void AppendX(TPdfBuffer& AOut, float AValue) {
    AppendTenThousandths(AOut, PointsTenThousandths(AValue));
}

void AppendY(TPdfBuffer& AOut, float AValue) {
    // Turns the axis over: y counts down from the top in the input and up in PDF, with the top at
    // 842 points. 0 gives "842" and 96 gives "770".
    AppendTenThousandths(AOut, 8420000 - PointsTenThousandths(AValue));
}

// Builds the whole operator line backwards in one buffer and appends it once: 96, 96 and "m" give
// "72 770 m" and a line feed. Hence the parts are written in reverse, y before x.
void AppendPoint(TPdfBuffer& AOut, float AX, float AY, std::string_view AOperator) {
    char buf[64];
    char* end = buf + sizeof buf;
    char* p = end;
    *--p = '\n';
    // The cut to 8 characters keeps the line within buf: two numbers of at most 22, the operator,
    // two spaces and the line feed make 55.
    const size_t n = std::min(AOperator.size(), size_t(8));
    p -= n;
    std::copy_n(AOperator.data(), n, p);
    *--p = ' ';
    p = PutTenThousandths(p, 8420000 - PointsTenThousandths(AY));
    *--p = ' ';
    p = PutTenThousandths(p, PointsTenThousandths(AX));
    AOut.append(p, end);
}

// Clamps before narrowing, since converting a double beyond the range of float is undefined. NaN
// is handled first because clamp would pass it through.
float PdfCoord(double AValue) {
    if (std::isnan(AValue)) return 0;
    return static_cast<float>(std::clamp(AValue, -1e12, 1e12));
}

std::string _FloatToStrR(double AValue) {
    std::string out;
    AppendReal(out, AValue);
    return out;
}

std::string _FloatToStrRX(double AValue) {
    std::string out;
    AppendX(out, PdfCoord(AValue));
    return out;
}

std::string _FloatToStrRY(double AValue) {
    std::string out;
    AppendY(out, PdfCoord(AValue));
    return out;
}
