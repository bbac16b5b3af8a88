// Shared item values, their plain list and the unique list with hash buckets.
#include "spreadsheet/model/XLSSharedItems5.h"

#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSUtils5.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace xls {

namespace {

// The finaliser of MurmurHash3: every input bit reaches every output bit.
std::uint64_t Mix64(std::uint64_t h) {
    // Each step can be undone (a shift-xor, or a multiplication by an odd constant), so different
    // inputs never give the same result. Zero stays zero.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

// The UTF-16 code units of a UTF-8 text, one at a time.
class TUnits {
public:
    // Only a view is kept, so the text must outlive this object.
    explicit TUnits(std::string_view AText) : FText(AText) {}
    // FLow holds the second half of a surrogate pair still to be delivered. Zero can stand for
    // none because low surrogates start at 0xDC00.
    bool More() const { return FLow != 0 || FPos < FText.size(); }
    char16_t Next() {
        if (FLow) return std::exchange(FLow, u'\0');
        auto b = static_cast<unsigned char>(FText[FPos]);
        // An ASCII byte is its own code unit and needs no decoding.
        if (b < 0x80) {
            ++FPos;
            return b;
        }
        char32_t c = rtl::NextCodePoint(FText, FPos);
        if (c < 0x10000) return static_cast<char16_t>(c);
        // A character above U+FFFF becomes two units. U+1F600 leaves 0xF600 after the subtraction,
        // giving 0xD83D now and 0xDE00 on the next call.
        c -= 0x10000;
        FLow = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        return static_cast<char16_t>(0xD800 + (c >> 10));
    }

private:
    std::string_view FText;
    std::size_t FPos = 0;
    char16_t FLow = 0;
};

char16_t FoldAscii(char16_t c) {
    // Folding goes to upper case, so characters between the two letter ranges, such as the
    // underscore, sort after the letters.
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

// Texts by UTF-16 code units with the ASCII letters folded; a prefix comes first.
int CompareTexts(std::string_view A, std::string_view B) {
    std::size_t n = std::min(A.size(), B.size()), i = 0;
    // While both texts are ASCII, bytes and code units are the same and no decoding is needed. The
    // loop stops at the first other byte in either text, so i lies on a character boundary in both
    // and the rest can be handed to TUnits.
    while (i < n && static_cast<unsigned char>(A[i]) < 0x80 &&
           static_cast<unsigned char>(B[i]) < 0x80) {
        char16_t a = FoldAscii(static_cast<char16_t>(A[i]));
        char16_t b = FoldAscii(static_cast<char16_t>(B[i]));
        if (a != b) return a < b ? -1 : 1;
        ++i;
    }
    // Comparing units instead of code points puts characters above U+FFFF, which start with a
    // surrogate, before those from U+E000 to U+FFFF.
    TUnits ua(A.substr(i)), ub(B.substr(i));
    while (ua.More() && ub.More()) {
        char16_t a = FoldAscii(ua.Next()), b = FoldAscii(ub.Next());
        if (a != b) return a < b ? -1 : 1;
    }
    return ua.More() ? 1 : (ub.More() ? -1 : 0);
}

template <class T> int Sign(T A, T B) {
    // Only the less-than operator is used, so this also serves Booleans (false before true) and
    // error codes.
    return A < B ? -1 : (B < A ? 1 : 0);
}

// The shortest invariant text that reads back to the same double.
std::string ShortestText(double AValue) {
    char buf[32];
    // The shortest form of a double fits well within 32 characters, so the error code is not
    // checked. Negative zero is replaced first, otherwise it would read "-0".
    auto r = std::to_chars(buf, buf + sizeof buf, AValue == 0 ? 0.0 : AValue);
    // to_chars writes no terminating zero; the end comes from r.ptr.
    return std::string(buf, r.ptr);
}

} // namespace

std::uint64_t SharedItemsHashDouble(double AValue) {
    std::uint64_t bits = SharedItemsNumberBits(AValue), h = 0;
    // Bytes are taken from the lowest up. For the bits 0x3FF0000000000000 the first six leave h at
    // 0, the seventh makes it 0xF0, and the eighth gives 0x3C0 ^ 0x3F = 0x3FF.
    for (int i = 0; i < 8; ++i)
        h = std::rotl(h, 2) ^ ((bits >> (8 * i)) & 0xFF);
    return h;
}

std::uint64_t SharedItemsHashString(std::string_view AValue) {
    std::uint64_t h = 0;
    // Works on UTF-16 units, not bytes, and without folding case. "AB" gives 0x41, then 0x104 ^
    // 0x42 = 0x146; an empty text gives 0.
    for (TUnits u(AValue); u.More();)
        h = std::rotl(h, 2) ^ u.Next();
    return h;
}

std::uint64_t SharedItemsBucketHash(double AValue) {
    // Serves dates and numbers alike, so a date and a number with the same value share a bucket
    // and are told apart by their kind.
    return Mix64(SharedItemsNumberBits(AValue));
}

std::uint64_t SharedItemsBucketHash(std::string_view AValue) {
    // The length goes into the seed because the tail is padded with zero bytes; without it, texts
    // differing only in trailing zero bytes could hash alike.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ AValue.size();
    std::size_t i = 0;
    for (; i + 8 <= AValue.size(); i += 8) {
        std::uint64_t w;
        // The copy avoids an unaligned read. The word follows the machine's byte order, so the
        // hash can differ between platforms and suits only tables in memory.
        std::memcpy(&w, AValue.data() + i, 8);
        h = (h ^ Mix64(w)) * 0x9E3779B97F4A7C15ull;
    }
    std::uint64_t tail = 0;
    // Takes the 0 to 7 bytes left over: a text of 13 bytes gives one full word and a tail of 5.
    std::memcpy(&tail, AValue.data() + i, AValue.size() - i);
    return Mix64(h ^ tail);
}

// ---- values -------------------------------------------------------------------------------

void TXLSSharedItemsValue::InvalidType() {
    // Always throws, which is why the getters below have no return statement. A kind overrides
    // just the accessors that fit it; the rest end up here.
    throw EXLSError("Invalid value type");
}

bool TXLSSharedItemsValue::GetAsBoolean() const {
    InvalidType();
}
rtl::TDateTime TXLSSharedItemsValue::GetAsDate() const {
    InvalidType();
}
TXc12CellError TXLSSharedItemsValue::GetAsError() const {
    InvalidType();
}
double TXLSSharedItemsValue::GetAsNumeric() const {
    InvalidType();
}
const std::string& TXLSSharedItemsValue::GetAsString() const {
    InvalidType();
}
std::string TXLSSharedItemsValue::GetAsText(const rtl::TFormatSettings&) const {
    // Unlike the typed getters this does not throw: a kind without its own display text shows as
    // empty.
    return {};
}
void TXLSSharedItemsValue::SetAsBoolean(bool) {
    InvalidType();
}
void TXLSSharedItemsValue::SetAsDate(rtl::TDateTime) {
    InvalidType();
}
void TXLSSharedItemsValue::SetAsError(TXc12CellError) {
    InvalidType();
}
void TXLSSharedItemsValue::SetAsNumeric(double) {
    InvalidType();
}
void TXLSSharedItemsValue::SetAsString(std::string) {
    InvalidType();
}

bool TXLSSharedItemsValue::EqualBoolean(bool AValue) const {
    // The kind is tested before the cast, since the cast is valid only for an object of that very
    // class. The other Equal methods rely on the same order.
    return FType == xsivtBoolean &&
           static_cast<const TXLSSharedItemsValueBoolean*>(this)->FValue == AValue;
}

bool TXLSSharedItemsValue::EqualDate(rtl::TDateTime AValue) const {
    return FType == xsivtDate &&
           static_cast<const TXLSSharedItemsValueDate*>(this)->FValue == AValue;
}

bool TXLSSharedItemsValue::EqualError(TXc12CellError AValue) const {
    return FType == xsivtError &&
           static_cast<const TXLSSharedItemsValueError*>(this)->FValue == AValue;
}

bool TXLSSharedItemsValue::EqualNumeric(double AValue) const {
    return FType == xsivtNumeric &&
           static_cast<const TXLSSharedItemsValueNumeric*>(this)->FValue == AValue;
}

bool TXLSSharedItemsValue::EqualString(std::string_view AValue) const {
    // The match is exact, byte by byte, so "abc" and "ABC" are different values here although
    // CompareTexts ranks them as equal.
    return FType == xsivtString &&
           static_cast<const TXLSSharedItemsValueString*>(this)->FValue == AValue;
}

bool TXLSSharedItemsValue::Equal(const TXLSSharedItemsValue& AValue) const {
    // The argument's kind picks the test, and the test checks this object's own kind, so both must
    // agree. A date of 5 does not equal a number of 5.
    switch (AValue.FType) {
    case xsivtBoolean:
        return EqualBoolean(static_cast<const TXLSSharedItemsValueBoolean&>(AValue).FValue);
    case xsivtDate:
        return EqualDate(static_cast<const TXLSSharedItemsValueDate&>(AValue).FValue);
    case xsivtError:
        return EqualError(static_cast<const TXLSSharedItemsValueError&>(AValue).FValue);
    case xsivtBlank:
        return EqualBlank();
    case xsivtNumeric:
        return EqualNumeric(static_cast<const TXLSSharedItemsValueNumeric&>(AValue).FValue);
    case xsivtString:
        return EqualString(static_cast<const TXLSSharedItemsValueString&>(AValue).FValue);
    }
    return false;
}

std::string TXLSSharedItemsValueBoolean::GetAsIdString() const {
    return std::string(FValue ? G_StrTRUE : G_StrFALSE);
}
std::string TXLSSharedItemsValueBoolean::GetAsText(const rtl::TFormatSettings&) const {
    return GetAsIdString();
}
std::unique_ptr<TXLSSharedItemsValue> TXLSSharedItemsValueBoolean::Clone() const {
    // Only the value is handed to the new item; its place in a bucket chain is not. The other
    // Clone methods do the same.
    return std::make_unique<TXLSSharedItemsValueBoolean>(FValue);
}

std::uint64_t TXLSSharedItemsValueDate::HashOf() const {
    return SharedItemsHashDouble(FValue);
}
std::string TXLSSharedItemsValueDate::GetAsIdString() const {
    // The identifier is the plain serial number, independent of any regional setting, unlike the
    // display text below.
    return ShortestText(FValue);
}
std::string TXLSSharedItemsValueDate::GetAsText(const rtl::TFormatSettings& AFormat) const {
    return rtl::FormatDateTime("ddddd", FValue, AFormat);
}
std::unique_ptr<TXLSSharedItemsValue> TXLSSharedItemsValueDate::Clone() const {
    return std::make_unique<TXLSSharedItemsValueDate>(FValue);
}

std::string TXLSSharedItemsValueError::GetAsIdString() const {
    return CellErrorToErrorText(FValue);
}
std::string TXLSSharedItemsValueError::GetAsText(const rtl::TFormatSettings&) const {
    return GetAsIdString();
}
std::unique_ptr<TXLSSharedItemsValue> TXLSSharedItemsValueError::Clone() const {
    return std::make_unique<TXLSSharedItemsValueError>(FValue);
}

std::string TXLSSharedItemsValueBlank::GetAsText(const rtl::TFormatSettings&) const {
    return "(blank)";
}
std::unique_ptr<TXLSSharedItemsValue> TXLSSharedItemsValueBlank::Clone() const {
    return std::make_unique<TXLSSharedItemsValueBlank>();
}

std::uint64_t TXLSSharedItemsValueNumeric::HashOf() const {
    return SharedItemsHashDouble(FValue);
}
std::string TXLSSharedItemsValueNumeric::GetAsIdString() const {
    return ShortestText(FValue);
}
std::string TXLSSharedItemsValueNumeric::GetAsText(const rtl::TFormatSettings& AFormat) const {
    // A fraction is shown with two decimals, so 2.5 gives 2.50 and 1.234 loses a digit;
    // GetAsIdString keeps them all. The finite test matters for NaN, which differs from its own
    // truncation and would otherwise take this branch.
    if (std::isfinite(FValue) && FValue != std::trunc(FValue))
        return rtl::Format(AFormat, "%.2f", FValue);
    return rtl::FloatToStr(FValue, AFormat);
}
std::unique_ptr<TXLSSharedItemsValue> TXLSSharedItemsValueNumeric::Clone() const {
    return std::make_unique<TXLSSharedItemsValueNumeric>(FValue);
}

std::uint64_t TXLSSharedItemsValueString::HashOf() const {
    return SharedItemsHashString(FValue);
}
std::unique_ptr<TXLSSharedItemsValue> TXLSSharedItemsValueString::Clone() const {
    return std::make_unique<TXLSSharedItemsValueString>(FValue);
}

int CompareSharedItems(const TXLSSharedItemsValue& A, const TXLSSharedItemsValue& B) {
    // Different kinds never mix in the order: their rank in the enumeration decides before any
    // value is looked at.
    if (A.Type_() != B.Type_()) return A.Type_() < B.Type_() ? -1 : 1;
    switch (A.Type_()) {
    case xsivtBoolean:
        return Sign(A.GetAsBoolean(), B.GetAsBoolean());
    case xsivtDate:
        return Sign(A.GetAsDate(), B.GetAsDate());
    case xsivtError:
        return Sign(A.GetAsError(), B.GetAsError());
    case xsivtBlank:
        return 0;
    case xsivtNumeric:
        return Sign(A.GetAsNumeric(), B.GetAsNumeric());
    case xsivtString:
        // A result of 0 does not imply Equal, since the comparison folds ASCII case and
        // EqualString does not.
        return CompareTexts(A.GetAsString(), B.GetAsString());
    }
    return 0;
}

// ---- the plain list -----------------------------------------------------------------------

TXLSSharedItemsValue* TXLSSharedItemsValues::Items(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[static_cast<std::size_t>(AIndex)].get();
}

namespace {
template <class TPred>
bool AnyOf(const std::vector<std::unique_ptr<TXLSSharedItemsValue>>& AItems, TPred AEqual) {
    // The plain list has no index, so every search walks the items until the first match.
    return std::any_of(AItems.begin(), AItems.end(), [&](const auto& v) { return AEqual(*v); });
}
} // namespace

bool TXLSSharedItemsValues::FindBoolean(bool AValue) const {
    return AnyOf(FItems, [&](const TXLSSharedItemsValue& v) { return v.EqualBoolean(AValue); });
}
bool TXLSSharedItemsValues::FindNumeric(double AValue) const {
    return AnyOf(FItems, [&](const TXLSSharedItemsValue& v) { return v.EqualNumeric(AValue); });
}
bool TXLSSharedItemsValues::FindDate(rtl::TDateTime AValue) const {
    return AnyOf(FItems, [&](const TXLSSharedItemsValue& v) { return v.EqualDate(AValue); });
}
bool TXLSSharedItemsValues::FindError(TXc12CellError AValue) const {
    return AnyOf(FItems, [&](const TXLSSharedItemsValue& v) { return v.EqualError(AValue); });
}
bool TXLSSharedItemsValues::FindBlank() const {
    return AnyOf(FItems, [&](const TXLSSharedItemsValue& v) { return v.EqualBlank(); });
}
bool TXLSSharedItemsValues::FindString(std::string_view AValue) const {
    return AnyOf(FItems, [&](const TXLSSharedItemsValue& v) { return v.EqualString(AValue); });
}
bool TXLSSharedItemsValues::Find(const TXLSSharedItemsValue& AValue) const {
    return FindValue(AValue) >= 0;
}

int32_t TXLSSharedItemsValues::FindValue(const TXLSSharedItemsValue& AValue) const {
    // Returns the lowest matching index. The unique list does not redefine this in its own code,
    // so there too it is a linear walk, while its Find goes through the buckets.
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->Equal(AValue)) return static_cast<int32_t>(i);
    return -1;
}

bool TXLSSharedItemsValues::Add(std::unique_ptr<TXLSSharedItemsValue> AValue) {
    FItems.push_back(std::move(AValue));
    // Duplicates are accepted, so the answer is always true; in the unique list false reports a
    // value already present.
    return true;
}
bool TXLSSharedItemsValues::AddBoolean(bool AValue) {
    return Add(std::make_unique<TXLSSharedItemsValueBoolean>(AValue));
}
bool TXLSSharedItemsValues::AddDate(rtl::TDateTime AValue) {
    return Add(std::make_unique<TXLSSharedItemsValueDate>(AValue));
}
bool TXLSSharedItemsValues::AddError(TXc12CellError AValue) {
    return Add(std::make_unique<TXLSSharedItemsValueError>(AValue));
}
bool TXLSSharedItemsValues::AddBlank() {
    return Add(std::make_unique<TXLSSharedItemsValueBlank>());
}
bool TXLSSharedItemsValues::AddNumeric(double AValue) {
    return Add(std::make_unique<TXLSSharedItemsValueNumeric>(AValue));
}
bool TXLSSharedItemsValues::AddString(std::string_view AValue) {
    return Add(std::make_unique<TXLSSharedItemsValueString>(std::string(AValue)));
}

double TXLSSharedItemsValues::Compare(int32_t AIndex1, int32_t AIndex2) const {
    // The result is only ever -1, 0 or 1. An index outside the list raises the error from Items.
    return CompareSharedItems(*Items(AIndex1), *Items(AIndex2));
}

namespace {

// A value as Sort compares it: its kind, its number (a Boolean 0 or 1, a date's serial, an
// error's code) or, for a text of ASCII characters only, its letters folded once into a shared
// buffer (Folded, Length); a text with other characters is compared as it stands.
struct TSortKey {
    double Number;
    // Folded is an offset into the shared buffer, not a pointer, because the buffer may be
    // reallocated while the keys are built. Index is the value's position before sorting.
    std::uint32_t Folded, Length, Index;
    TXLSSharedItemsValueType Kind;
    bool Ascii;
};

} // namespace

void TXLSSharedItemsValues::Sort() {
    // The order of CompareSharedItems, kept stable, through compact keys: the values' getters
    // and texts are not reached at every comparison.
    std::vector<TSortKey> keys(FItems.size());
    std::string folded;
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        const TXLSSharedItemsValue& v = *FItems[i];
        TSortKey& k = keys[i];
        // Blanks keep the number 0, so they all tie and stay in their present order.
        k = {0, 0, 0, static_cast<std::uint32_t>(i), v.Type_(), false};
        switch (v.Type_()) {
        case xsivtBoolean:
            k.Number = v.GetAsBoolean() ? 1 : 0;
            break;
        case xsivtDate:
            k.Number = v.GetAsDate();
            break;
        case xsivtError:
            k.Number = v.GetAsError();
            break;
        case xsivtBlank:
            break;
        case xsivtNumeric:
            k.Number = v.GetAsNumeric();
            break;
        case xsivtString: {
            const std::string& t = v.GetAsString();
            k.Ascii = std::all_of(t.begin(), t.end(),
                                  [](char c) { return static_cast<unsigned char>(c) < 0x80; });
            // A text that would push offsets past 32 bits is treated like a non-ASCII one. It then
            // goes through CompareTexts, which gives the same order more slowly.
            if (!k.Ascii || folded.size() + t.size() > UINT32_MAX) {
                k.Ascii = false;
                break;
            }
            k.Folded = static_cast<std::uint32_t>(folded.size());
            k.Length = static_cast<std::uint32_t>(t.size());
            for (char c : t)
                folded.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
            break;
        }
        }
    }
    // Taken only after the last push_back, since growing the buffer would invalidate the pointer.
    const char* base = folded.data();
    std::stable_sort(keys.begin(), keys.end(), [&](const TSortKey& A, const TSortKey& B) {
        if (A.Kind != B.Kind) return A.Kind < B.Kind;
        if (A.Kind != xsivtString) return A.Number < B.Number;
        // One key without folded letters is enough to need the full comparison. Mixing both ways
        // stays consistent, because for ASCII texts the folded bytes equal the units CompareTexts
        // uses.
        if (!A.Ascii || !B.Ascii)
            return CompareTexts(FItems[A.Index]->GetAsString(), FItems[B.Index]->GetAsString()) < 0;
        // For "ab" and "ABC" the first two folded bytes match, so the lengths 2 and 3 decide and
        // the shorter text comes first.
        const int c = std::memcmp(base + A.Folded, base + B.Folded, std::min(A.Length, B.Length));
        return c != 0 ? c < 0 : A.Length < B.Length;
    });
    std::vector<std::unique_ptr<TXLSSharedItemsValue>> sorted;
    sorted.reserve(FItems.size());
    // Values are moved only now because the comparison above still reads them through FItems. The
    // moves pass on ownership but leave the objects in place, so pointers to them, including the
    // bucket chains of the unique list, stay valid.
    for (const TSortKey& k : keys)
        sorted.push_back(std::move(FItems[k.Index]));
    FItems.swap(sorted);
}

// ---- the unique list ----------------------------------------------------------------------

namespace {
void CheckBucketCount(uint32_t ASize) {
    // Booleans use buckets 0 and 1 directly, so both must exist. With a size of 1 the reciprocal
    // in SetBucketCount would also wrap around to 0.
    if (ASize < 2) throw EXLSError("A unique value list needs at least 2 buckets");
}
} // namespace

TXLSUniqueSharedItemsValues::TXLSUniqueSharedItemsValues(uint32_t ASize) {
    CheckBucketCount(ASize);
    SetBucketCount(ASize);
}

void TXLSUniqueSharedItemsValues::SetBucketCount(uint32_t ASize) {
    // Drops every chain head without touching the items, so the list has to be empty by now;
    // Resize clears it first.
    FBuckets.assign(ASize, nullptr);
    FDivisor = ASize;
    // This is 2^128 / ASize rounded up, for example 2^127 for 2 buckets. It belongs to FDivisor,
    // and the two must change together with the number of buckets.
    FReciprocal = ~TUInt128{0} / ASize + 1; // ASize >= 2
}

int32_t TXLSUniqueSharedItemsValues::BucketLength(uint32_t ABucket) const {
    if (ABucket >= FBuckets.size()) RaiseListIndexError(ABucket);
    int32_t n = 0;
    for (const TXLSSharedItemsValue* v = FBuckets[ABucket]; v; v = v->FNext)
        ++n;
    return n;
}

void TXLSUniqueSharedItemsValues::Clear() {
    // The heads are reset before the items are freed, so no bucket is left pointing at a destroyed
    // value.
    std::fill(FBuckets.begin(), FBuckets.end(), nullptr);
    TXLSSharedItemsValues::Clear();
}

void TXLSUniqueSharedItemsValues::Resize(uint32_t ASize) {
    // Checked before clearing, so a refused size leaves the contents intact. An accepted one
    // discards all values; nothing is rehashed.
    CheckBucketCount(ASize);
    Clear();
    SetBucketCount(ASize);
}

template <class TPred>
bool TXLSUniqueSharedItemsValues::FindIn(uint32_t ABucket, TPred AEqual) const {
    // Values of several kinds can share a chain, so the predicate has to test the kind as well as
    // the value.
    for (const TXLSSharedItemsValue* v = FBuckets[ABucket]; v; v = v->FNext)
        if (AEqual(*v)) return true;
    return false;
}

bool TXLSUniqueSharedItemsValues::Insert(uint32_t ABucket,
                                         std::unique_ptr<TXLSSharedItemsValue> AValue) {
    // The new value becomes the head of its chain, while FItems keeps the order of insertion. The
    // raw pointers are set before ownership moves into FItems. Duplicates are not checked here;
    // each Add method does that first.
    AValue->FNext = FBuckets[ABucket];
    FBuckets[ABucket] = AValue.get();
    FItems.push_back(std::move(AValue));
    return true;
}

bool TXLSUniqueSharedItemsValues::FindBoolean(bool AValue) const {
    // The bucket rule of each kind appears in its Find method, its Add method and BucketFor. All
    // three must agree, or a stored value would not be found and could be added twice.
    return FindIn(AValue ? 1 : 0, [&](const auto& v) { return v.EqualBoolean(AValue); });
}
bool TXLSUniqueSharedItemsValues::FindNumeric(double AValue) const {
    return FindIn(BucketOf(SharedItemsBucketHash(AValue)),
                  [&](const auto& v) { return v.EqualNumeric(AValue); });
}
bool TXLSUniqueSharedItemsValues::FindDate(rtl::TDateTime AValue) const {
    return FindIn(BucketOf(SharedItemsBucketHash(AValue)),
                  [&](const auto& v) { return v.EqualDate(AValue); });
}
bool TXLSUniqueSharedItemsValues::FindError(TXc12CellError AValue) const {
    // The error code itself serves as the hash, without mixing.
    return FindIn(BucketOf(AValue), [&](const auto& v) { return v.EqualError(AValue); });
}
bool TXLSUniqueSharedItemsValues::FindBlank() const {
    // Bucket 0 is shared with the Boolean false and with whatever hashes there; EqualBlank picks
    // out the blank.
    return FindIn(0, [](const auto& v) { return v.EqualBlank(); });
}
bool TXLSUniqueSharedItemsValues::FindString(std::string_view AValue) const {
    return FindIn(BucketOf(SharedItemsBucketHash(AValue)),
                  [&](const auto& v) { return v.EqualString(AValue); });
}

uint32_t TXLSUniqueSharedItemsValues::BucketFor(const TXLSSharedItemsValue& AValue) const {
    switch (AValue.Type_()) {
    case xsivtBoolean:
        return AValue.GetAsBoolean() ? 1 : 0;
    case xsivtDate:
        // The same hash as for numbers below; the kind takes no part in choosing the bucket.
        return BucketOf(SharedItemsBucketHash(AValue.GetAsDate()));
    case xsivtError:
        return BucketOf(AValue.GetAsError());
    case xsivtBlank:
        return 0;
    case xsivtNumeric:
        return BucketOf(SharedItemsBucketHash(AValue.GetAsNumeric()));
    case xsivtString:
        return BucketOf(SharedItemsBucketHash(AValue.GetAsString()));
    }
    return 0;
}

bool TXLSUniqueSharedItemsValues::Find(const TXLSSharedItemsValue& AValue) const {
    return FindIn(BucketFor(AValue), [&](const auto& v) { return v.Equal(AValue); });
}

bool TXLSUniqueSharedItemsValues::Add(std::unique_ptr<TXLSSharedItemsValue> AValue) {
    uint32_t b = BucketFor(*AValue);
    // On a duplicate the passed object is destroyed with the parameter, so a caller must not go on
    // using a raw pointer to it after false.
    if (FindIn(b, [&](const auto& v) { return v.Equal(*AValue); })) return false;
    // The object was made elsewhere and may carry the unused mark; it is cleared only for a value
    // that is really taken in.
    AValue->SetUnused(false);
    return Insert(b, std::move(AValue));
}

bool TXLSUniqueSharedItemsValues::AddBoolean(bool AValue) {
    uint32_t b = AValue ? 1 : 0;
    // The value is compared before any object is made, so a duplicate costs no allocation. The
    // typed Add methods below work the same way.
    if (FindIn(b, [&](const auto& v) { return v.EqualBoolean(AValue); })) return false;
    return Insert(b, std::make_unique<TXLSSharedItemsValueBoolean>(AValue));
}

bool TXLSUniqueSharedItemsValues::AddDate(rtl::TDateTime AValue) {
    uint32_t b = BucketOf(SharedItemsBucketHash(AValue));
    if (FindIn(b, [&](const auto& v) { return v.EqualDate(AValue); })) return false;
    return Insert(b, std::make_unique<TXLSSharedItemsValueDate>(AValue));
}

bool TXLSUniqueSharedItemsValues::AddError(TXc12CellError AValue) {
    uint32_t b = BucketOf(AValue);
    if (FindIn(b, [&](const auto& v) { return v.EqualError(AValue); })) return false;
    return Insert(b, std::make_unique<TXLSSharedItemsValueError>(AValue));
}

bool TXLSUniqueSharedItemsValues::AddBlank() {
    // There can be at most one blank, as blanks have no value to differ in.
    if (FindBlank()) return false;
    return Insert(0, std::make_unique<TXLSSharedItemsValueBlank>());
}

bool TXLSUniqueSharedItemsValues::AddNumeric(double AValue) {
    uint32_t b = BucketOf(SharedItemsBucketHash(AValue));
    if (FindIn(b, [&](const auto& v) { return v.EqualNumeric(AValue); })) return false;
    return Insert(b, std::make_unique<TXLSSharedItemsValueNumeric>(AValue));
}

bool TXLSUniqueSharedItemsValues::AddString(std::string_view AValue) {
    uint32_t b = BucketOf(SharedItemsBucketHash(AValue));
    if (FindIn(b, [&](const auto& v) { return v.EqualString(AValue); })) return false;
    // The text is copied only here, once it is known to be new, so AValue need not outlive the
    // call.
    return Insert(b, std::make_unique<TXLSSharedItemsValueString>(std::string(AValue)));
}

} // namespace xls
