// The value collector of a cache field's shared items: counts the values of a column by kind,
// follows the range of its numbers and dates, notes long texts and, for a field a pivot table
// uses, keeps the distinct values in the order first met (a value's position is its shared-item
// index). Its index of positions grows with its content.
#pragma once

#include "platform/rtl/FormatSettings.h"
#include "spreadsheet/foundation/vrkRuntime.h"
#include "spreadsheet/model/XLSSharedItems5.h"

#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pivot {

class TXLSSharedItemsValuesHash {
public:
    TXLSSharedItemsValuesHash();

    // Collect one value; each answers the value's position among the distinct values (-1 for
    // a field that keeps none, FUsed false).
    int32_t AddBoolean(bool AValue);
    int32_t AddDateTime(rtl::TDateTime AValue) {
        if (AValue <= FMinDate) FMinDate = AValue;
        if (AValue >= FMaxDate) FMaxDate = AValue;
        const int32_t p = Find(xls::xsivtDate, xls::SharedItemsNumberBits(double(AValue)));
        return p >= 0 ? p : AddNewDateTime(AValue);
    }
    int32_t AddError(xls::TXc12CellError AValue);
    int32_t Add(); // a blank
    // A number met before is found inline: a column of numbers calls this for every cell.
    int32_t AddFloat(double AValue) {
        if (AValue <= FMinValue) FMinValue = AValue;
        if (AValue >= FMaxValue) FMaxValue = AValue;
        if (!FUsed) { // only counted
            ++FNumericCount;
            if (IsInteger(AValue)) ++FIntegerCount;
            return -1;
        }
        const int32_t p = Find(xls::xsivtNumeric, xls::SharedItemsNumberBits(AValue));
        return p >= 0 ? p : AddNewFloat(AValue);
    }
    int32_t AddString(std::string_view AValue);

    // Counters and ranges to their start, the distinct values emptied; FUsed stays.
    void Clear();
    // Room for about ARows distinct values without growing.
    void Reserve(std::size_t ARows);
    // The number of distinct values (0 for a field that keeps none).
    int32_t GetCount() const;
    // More than one text and at least three quarters of the values texts.
    bool CanSort() const;
    // Numbers are at least as many as each other kind.
    bool IsNumeric() const;
    // Some of the first 26 values reads as a month (day) name of AFormat, long or short, in
    // any case.
    bool IsMonthText(const rtl::TFormatSettings& AFormat) const;
    bool IsDayText(const rtl::TFormatSettings& AFormat) const;
    // Sorts the distinct values (CompareSharedItems) and renumbers them.
    void Sort();

    int32_t FBooleanCount = 0, FDateCount = 0, FErrorCount = 0, FBlankCount = 0;
    int32_t FNumericCount = 0, FIntegerCount = 0, FStringCount = 0;
    double FMinValue, FMaxValue;
    rtl::TDateTime FMinDate, FMaxDate;
    bool FLongText = false;
    bool FUsed = false;
    xls::TXLSSharedItemsValues FValueList;

private:
    // A whole number within the 32-bit range (NaN is none).
    static bool IsInteger(double AValue) {
        return AValue >= -2147483647.0 && AValue <= 2147483647.0 &&
               AValue == static_cast<double>(static_cast<std::int32_t>(AValue));
    }
    // One slot of the index: the value's kind and key (a number's or date's bits, a Boolean,
    // an error code, 0 for a blank, a text's hash) and its position + 1 (0: an empty slot).
    struct TSlot {
        std::uint64_t Key = 0;
        int32_t Position = 0;
        std::uint8_t Kind = 0;
    };
    // Spreads every bit of a value's kind and key over the low bits that pick its first slot.
    static std::uint64_t SlotHash(std::uint8_t AKind, std::uint64_t AKey) {
        std::uint64_t h = AKey + (AKind + 1) * 0x9E3779B97F4A7C15ULL;
        h ^= h >> 30;
        h *= 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 27;
        h *= 0x94D049BB133111EBULL;
        return h ^ (h >> 31);
    }
    // The position of a value other than a text already kept, else -1 (also for a field that
    // keeps none).
    int32_t Find(std::uint8_t AKind, std::uint64_t AKey) const {
        if (!FUsed || FSlots.empty()) return -1;
        const std::size_t mask = FSlots.size() - 1;
        for (std::size_t i = SlotHash(AKind, AKey) & mask; FSlots[i].Position != 0;
             i = (i + 1) & mask)
            if (FSlots[i].Key == AKey && FSlots[i].Kind == AKind) return FSlots[i].Position - 1;
        return -1;
    }
    // A number or date not found: counted, and kept when the field keeps its values.
    int32_t AddNewFloat(double AValue);
    int32_t AddNewDateTime(rtl::TDateTime AValue);
    // The value of AKind and AKey: its position, found or added (AMake gives its object);
    // AEqual(position) tells whether a text of the same hash is the one collected.
    template <class TEq, class TMake>
    int32_t Collect(std::uint8_t AKind, std::uint64_t AKey, TEq AEqual, TMake AMake,
                    int32_t& ACounter);
    static std::uint64_t KeyOf(const xls::TXLSSharedItemsValue& AValue);
    void Rehash(std::size_t ASlots);
    bool MatchesNames(const std::string* ANames, int ACount,
                      const rtl::TFormatSettings& AFormat) const;

    std::vector<TSlot> FSlots; // open addressing, at most half full
};

// What the generated shared items add: the collector and the feeding of cell values.
class TSharedItemsBase : public TVRKBase {
public:
    using TVRKBase::TVRKBase;
    int32_t UpdateNum(double AValue) { return FValues.AddFloat(AValue); }
    int32_t UpdateDate(rtl::TDateTime AValue) { return FValues.AddDateTime(AValue); }
    int32_t UpdateString(std::string_view AValue) { return FValues.AddString(AValue); }
    int32_t UpdateBoolean(bool AValue) { return FValues.AddBoolean(AValue); }
    int32_t UpdateError(xls::TXc12CellError AValue) { return FValues.AddError(AValue); }
    int32_t UpdateBlank() { return FValues.Add(); }

    TXLSSharedItemsValuesHash FValues;
};

} // namespace pivot
