// The value collector of shared items, and the shared items' reading and deriving.
#include "spreadsheet/schema/pivot/PvtFields.h"

#include "platform/rtl/Utf8.h"

#include <bit>
#include <cmath>
#include <limits>

namespace pivot {

namespace {

// Collects a column's values by kind and turns the result into the attributes and items of a
// shared items element. Values come in through the Add methods, most of which end in Collect,
// where the value list holds the distinct values and an open-addressing table finds their
// positions again. FUsed has to be set before the first value goes in, because without it values
// are counted but not kept. On reading, AfterTag feeds each parsed item to the collector; for
// generated content, Derive goes the other way and rebuilds flags, ranges and items from it. Sort
// moves the values, so it rebuilds the table too.
constexpr double kMaxDouble = std::numeric_limits<double>::max();

// The text's length in UTF-16 code units.
std::size_t Utf16Length(std::string_view AText) {
    std::size_t n = 0;
    // A two-byte character counts 1 and a four-byte one 2, so "a", "é" and one four-byte character
    // take 7 bytes but give 4 units.
    for (unsigned char c : AText) {
        if ((c & 0xC0) != 0x80) ++n; // a lead or ASCII byte starts a character
        if (c >= 0xF0) ++n;          // four bytes: a surrogate pair
    }
    return n;
}

} // namespace

// The range fields have no initialisers of their own, so Clear gives them their first values.
TXLSSharedItemsValuesHash::TXLSSharedItemsValuesHash() {
    Clear();
}

void TXLSSharedItemsValuesHash::Clear() {
    FBooleanCount = FDateCount = FErrorCount = FBlankCount = 0;
    FNumericCount = FIntegerCount = FStringCount = 0;
    // The ranges start inverted so that the first value replaces both ends: after a first 5,
    // minimum and maximum are both 5. NaN fails both comparisons and leaves the range alone.
    FMinValue = FMinDate = kMaxDouble;
    FMaxValue = FMaxDate = -kMaxDouble;
    FLongText = false;
    FValueList.Clear();
    FSlots.clear();
}

void TXLSSharedItemsValuesHash::Reserve(std::size_t ARows) {
    // The slot count has to stay a power of two, because probing masks with the size minus one.
    // For 100 rows it doubles from 16 to 256, the first power not below 200. A table that is
    // already large enough is left as it is.
    std::size_t slots = 16;
    while (slots < ARows * 2)
        slots *= 2;
    if (slots > FSlots.size()) Rehash(slots);
}

// Has to give the same key as the Add method of each kind. Sort re-indexes with these keys, and a
// key that differed would make later look-ups miss the value and add it twice.
std::uint64_t TXLSSharedItemsValuesHash::KeyOf(const xls::TXLSSharedItemsValue& AValue) {
    switch (AValue.Type_()) {
    case xls::xsivtBoolean:
        return AValue.GetAsBoolean() ? 1 : 0;
    case xls::xsivtDate:
        return xls::SharedItemsNumberBits(static_cast<double>(AValue.GetAsDate()));
    case xls::xsivtError:
        return AValue.GetAsError();
    case xls::xsivtBlank:
        return 0;
    case xls::xsivtNumeric:
        return xls::SharedItemsNumberBits(AValue.GetAsNumeric());
    case xls::xsivtString:
        return xls::SharedItemsBucketHash(AValue.GetAsString());
    }
    return 0;
}

// Moves the slots into a table of ASlots entries, a power of two. The entries are already
// distinct, so each takes the first free slot without being compared. Positions do not change,
// only where they are stored.
void TXLSSharedItemsValuesHash::Rehash(std::size_t ASlots) {
    std::vector<TSlot> old(ASlots);
    old.swap(FSlots);
    const std::size_t mask = ASlots - 1;
    for (const TSlot& s : old) {
        if (s.Position == 0) continue;
        std::size_t i = SlotHash(s.Kind, s.Key) & mask;
        while (FSlots[i].Position != 0)
            i = (i + 1) & mask;
        FSlots[i] = s;
    }
}

// With FUsed set, the counter rises only for a value not met before; without it, for each value.
// Strings "a", "a", "b" therefore count 2 in a field that keeps its values and 3 in one that does
// not.
template <class TEq, class TMake>
int32_t TXLSSharedItemsValuesHash::Collect(std::uint8_t AKind, std::uint64_t AKey, TEq AEqual,
                                           TMake AMake, int32_t& ACounter) {
    if (!FUsed) {
        ++ACounter;
        return -1;
    }
    if (FSlots.empty()) Rehash(16);
    const std::size_t mask = FSlots.size() - 1;
    std::size_t i = SlotHash(AKind, AKey) & mask;
    // The loop ends because at least half of the slots are empty. The kind is compared as well as
    // the key, since a blank and the Boolean false both have key 0. AEqual then separates
    // different texts with the same hash.
    for (; FSlots[i].Position != 0; i = (i + 1) & mask) {
        const TSlot& s = FSlots[i];
        if (s.Key == AKey && s.Kind == AKind && AEqual(s.Position - 1)) return s.Position - 1;
    }
    const int32_t p = FValueList.Count();
    FValueList.Add(AMake());
    // The slot found above has to be filled before any growth, because Rehash moves everything and
    // i would no longer fit.
    FSlots[i] = {AKey, p + 1, AKind};
    ++ACounter;
    // With 16 slots, the eighth value still fits (16 is not above 16); the ninth doubles the table
    // to 32.
    if (static_cast<std::size_t>(p + 1) * 2 > FSlots.size()) Rehash(FSlots.size() * 2);
    return p;
}

// The key holds the whole value, so equal keys mean equal values and the comparison just answers
// true. The other kinds apart from text do the same.
int32_t TXLSSharedItemsValuesHash::AddBoolean(bool AValue) {
    return Collect(
        xls::xsivtBoolean, AValue ? 1 : 0, [](int32_t) { return true; },
        [&] { return std::make_unique<xls::TXLSSharedItemsValueBoolean>(AValue); }, FBooleanCount);
}

// AddDateTime has already widened the date range and failed to find the value; this method does
// not touch the range.
int32_t TXLSSharedItemsValuesHash::AddNewDateTime(rtl::TDateTime AValue) {
    return Collect(
        xls::xsivtDate, xls::SharedItemsNumberBits(static_cast<double>(AValue)),
        [](int32_t) { return true; },
        [&] { return std::make_unique<xls::TXLSSharedItemsValueDate>(AValue); }, FDateCount);
}

int32_t TXLSSharedItemsValuesHash::AddError(xls::TXc12CellError AValue) {
    return Collect(
        xls::xsivtError, AValue, [](int32_t) { return true; },
        [&] { return std::make_unique<xls::TXLSSharedItemsValueError>(AValue); }, FErrorCount);
}

int32_t TXLSSharedItemsValuesHash::Add() {
    return Collect(
        xls::xsivtBlank, 0, [](int32_t) { return true; },
        [&] { return std::make_unique<xls::TXLSSharedItemsValueBlank>(); }, FBlankCount);
}

int32_t TXLSSharedItemsValuesHash::AddNewFloat(double AValue) {
    const int32_t before = FNumericCount;
    int32_t p = Collect(
        xls::xsivtNumeric, xls::SharedItemsNumberBits(AValue), [](int32_t) { return true; },
        [&] { return std::make_unique<xls::TXLSSharedItemsValueNumeric>(AValue); }, FNumericCount);
    // A changed counter shows that the number was new, so integers are counted on the same basis
    // as numbers and Derive can compare the two.
    if (FNumericCount != before && IsInteger(AValue)) ++FIntegerCount;
    return p;
}

int32_t TXLSSharedItemsValuesHash::AddString(std::string_view AValue) {
    const int32_t before = FStringCount;
    int32_t p = Collect(
        xls::xsivtString, xls::SharedItemsBucketHash(AValue),
        [&](int32_t p) { return FValueList[p]->EqualString(AValue); },
        [&] { return std::make_unique<xls::TXLSSharedItemsValueString>(std::string(AValue)); },
        FStringCount);
    // UTF-8 text never has more UTF-16 units than bytes, so the byte test spares short texts the
    // scan. 200 "é" are 400 bytes but 200 units, not long; 256 of them are.
    if (FStringCount != before && !FLongText && AValue.size() > 255 && Utf16Length(AValue) > 255)
        FLongText = true;
    return p;
}

int32_t TXLSSharedItemsValuesHash::GetCount() const {
    return FUsed ? FValueList.Count() : 0;
}

bool TXLSSharedItemsValuesHash::CanSort() const {
    const int32_t n =
        FBooleanCount + FDateCount + FErrorCount + FBlankCount + FNumericCount + FStringCount;
    // The first test also keeps an empty collector from dividing by zero. Three texts and one
    // number give 0.75 and pass; two texts and one number do not.
    return FStringCount > 1 && static_cast<double>(FStringCount) / n >= 0.75;
}

// Ties pass, and so does a collector with nothing in it.
bool TXLSSharedItemsValuesHash::IsNumeric() const {
    for (int32_t c :
         {FBooleanCount, FDateCount, FErrorCount, FBlankCount, FIntegerCount, FStringCount})
        if (FNumericCount < c) return false;
    return true;
}

bool TXLSSharedItemsValuesHash::MatchesNames(const std::string* ANames, int ACount,
                                             const rtl::TFormatSettings& AFormat) const {
    const int32_t n = std::min<int32_t>(FValueList.Count(), 26);
    for (int32_t i = 0; i < n; ++i) {
        std::string text = FValueList[i]->GetAsText(AFormat);
        // Empty names are skipped, or an empty text would match them.
        for (int k = 0; k < ACount; ++k)
            if (!ANames[k].empty() && rtl::SameText(text, ANames[k])) return true;
    }
    return false;
}

bool TXLSSharedItemsValuesHash::IsMonthText(const rtl::TFormatSettings& AFormat) const {
    return MatchesNames(AFormat.ShortMonthNames.data(), 12, AFormat) ||
           MatchesNames(AFormat.LongMonthNames.data(), 12, AFormat);
}

bool TXLSSharedItemsValuesHash::IsDayText(const rtl::TFormatSettings& AFormat) const {
    return MatchesNames(AFormat.ShortDayNames.data(), 7, AFormat) ||
           MatchesNames(AFormat.LongDayNames.data(), 7, AFormat);
}

// Positions handed out before the sort may afterwards name other values, so callers must not keep
// them across it.
void TXLSSharedItemsValuesHash::Sort() {
    FValueList.Sort();
    // The minimum of 16 gives a valid mask even when nothing has been indexed yet.
    std::size_t slots = std::max<std::size_t>(FSlots.size(), 16);
    while (slots < static_cast<std::size_t>(FValueList.Count()) * 2)
        slots *= 2;
    FSlots.assign(slots, TSlot());
    const std::size_t mask = FSlots.size() - 1;
    for (int32_t p = 0; p < FValueList.Count(); ++p) {
        const xls::TXLSSharedItemsValue& v = *FValueList[p];
        const auto kind = static_cast<std::uint8_t>(v.Type_());
        const std::uint64_t key = KeyOf(v);
        std::size_t i = SlotHash(kind, key) & mask;
        while (FSlots[i].Position != 0)
            i = (i + 1) & mask;
        FSlots[i] = {key, p + 1, kind};
    }
}

// --- TCT_SharedItems ---

// Each value child read is collected once it has ended (its attributes and children read);
// the item itself stays in its position for writing back.
void TCT_SharedItems::AfterTag(TVRKReader&) {
    if (FItems.Count() == 0) return;
    const auto& item = FItems[FItems.Count() - 1];
    // Set before collecting, since otherwise the value would only be counted and would have no
    // position to flag below.
    FValues.FUsed = true;
    int32_t p = -1;
    bool unused = false;
    // The kind numbers 0 to 5 are the ones Derive passes when it adds items; both switches have to
    // agree.
    switch (item.Kind) {
    case 0:
        p = FValues.Add();
        unused = static_cast<const TCT_Missing&>(*item.Object).FU;
        break;
    case 1: {
        const auto& n = static_cast<const TCT_Number&>(*item.Object);
        p = FValues.AddFloat(n.FV);
        unused = n.FU;
        break;
    }
    case 2: {
        const auto& b = static_cast<const TCT_Boolean&>(*item.Object);
        p = FValues.AddBoolean(b.FV);
        unused = b.FU;
        break;
    }
    case 3: {
        const auto& e = static_cast<const TCT_Error&>(*item.Object);
        p = FValues.AddError(xls::ErrorTextToCellError(e.FV));
        unused = e.FU;
        break;
    }
    case 4: {
        const auto& s = static_cast<const TCT_String&>(*item.Object);
        p = FValues.AddString(s.FV);
        unused = s.FU;
        break;
    }
    case 5: {
        const auto& d = static_cast<const TCT_DateTime&>(*item.Object);
        p = FValues.AddDateTime(d.FV);
        unused = d.FU;
        break;
    }
    }
    // A repeated value resolves to the entry kept first, so one flagged occurrence marks that
    // entry and a later unflagged one does not clear it.
    if (unused && p >= 0) FValues.FValueList[p]->SetUnused(true);
}

void TCT_SharedItems::Clear() {
    ClearGenerated();
    FValues.Clear();
}

void TCT_SharedItems::Derive() {
    const TXLSSharedItemsValuesHash& v = FValues;
    // Not Clear, which would also empty the collector that everything below reads from.
    ClearGenerated();
    FWasRead = false;
    const bool text = v.FStringCount > 0, number = v.FNumericCount > 0, date = v.FDateCount > 0;
    const bool boolean = v.FBooleanCount > 0, error = v.FErrorCount > 0;
    FContainsSemiMixedTypes = text || v.FBlankCount > 0;
    // False only when dates are the sole kind; blanks do not matter. Dates with blanks give false,
    // dates with one number give true.
    FContainsNonDate = !(date && !text && !number && !boolean && !error);
    FContainsDate = date;
    FContainsString = text;
    FContainsBlank = v.FBlankCount > 0;
    // Blanks are not counted as a kind: numbers with blanks give 1 and stay unmixed, numbers with
    // texts give 2.
    FContainsMixedTypes = int(text) + int(number) + int(date) + int(boolean) + int(error) >= 2;
    FContainsNumber = number;
    // For 1, 2 and 2.5 the counts are 2 integers against 3 numbers, so the flag is false.
    FContainsInteger = number && v.FIntegerCount == v.FNumericCount;
    if (number) {
        FMinValue = v.FMinValue;
        FMaxValue = v.FMaxValue;
        FMinValueSet = FMaxValueSet = true;
    }
    if (date) {
        FMinDate = v.FMinDate;
        FMaxDate = v.FMaxDate;
        FMinDateSet = FMaxDateSet = true;
    }
    FLongText = v.FLongText;
    // A field that keeps no values gets its flags and ranges but neither a count nor items.
    if (!v.FUsed) return;
    FCount = static_cast<std::uint32_t>(v.GetCount());
    FCountSet = true;
    // Items are written in list order because pivot items refer to shared values by index.
    for (int32_t i = 0; i < v.FValueList.Count(); ++i) {
        const xls::TXLSSharedItemsValue& value = *v.FValueList[i];
        const bool u = value.Unused();
        switch (value.Type_()) {
        case xls::xsivtBlank:
            FItems.Add<TCT_Missing>(0, FOwner)->FU = u;
            break;
        case xls::xsivtNumeric: {
            auto* n = FItems.Add<TCT_Number>(1, FOwner);
            n->FV = value.GetAsNumeric();
            n->FU = u;
            break;
        }
        case xls::xsivtBoolean: {
            auto* b = FItems.Add<TCT_Boolean>(2, FOwner);
            b->FV = value.GetAsBoolean();
            b->FU = u;
            break;
        }
        case xls::xsivtError: {
            auto* e = FItems.Add<TCT_Error>(3, FOwner);
            e->FV = value.GetAsIdString();
            e->FU = u;
            break;
        }
        case xls::xsivtString: {
            auto* s = FItems.Add<TCT_String>(4, FOwner);
            s->FV = value.GetAsString();
            s->FU = u;
            break;
        }
        case xls::xsivtDate: {
            auto* d = FItems.Add<TCT_DateTime>(5, FOwner);
            d->FV = value.GetAsDate();
            d->FU = u;
            break;
        }
        }
    }
}

} // namespace pivot
