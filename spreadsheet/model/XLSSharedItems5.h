// The shared items of a pivot cache field: the distinct values a source column holds, each one
// of six kinds (boolean, date, error, blank, number, text), with equality, a hash, an identity
// and a display text and an order across kinds; a plain list of them and a list that keeps them
// unique through hash buckets.
#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "spreadsheet/model/Xc12Utils5.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

// The kinds, in the order Compare sorts them.
enum TXLSSharedItemsValueType : std::uint8_t {
    xsivtBoolean,
    xsivtDate,
    xsivtError,
    xsivtBlank,
    xsivtNumeric,
    xsivtString
};

// One shared item. Each kind answers only the typed getter and setter of its own type; every
// other one raises EXLSError "Invalid value type" and leaves the value unchanged.
class TXLSSharedItemsValue {
public:
    TXLSSharedItemsValue(const TXLSSharedItemsValue&) = delete;
    TXLSSharedItemsValue& operator=(const TXLSSharedItemsValue&) = delete;
    virtual ~TXLSSharedItemsValue() = default;

    TXLSSharedItemsValueType Type_() const { return FType; }
    // The pivot cache's mark of an item no record uses; nothing here reads it.
    bool Unused() const { return FUnused; }
    void SetUnused(bool AValue) { FUnused = AValue; }

    // Start at 0; per unit rotate left by 2 over 64 bits, then XOR the unit in. Units: the 8
    // bytes of a double, least significant first (-0 hashed as +0); an error's code byte; a
    // text's UTF-16 code units. Booleans 0/1, blanks 0.
    virtual std::uint64_t HashOf() const = 0;
    virtual bool GetAsBoolean() const;
    virtual rtl::TDateTime GetAsDate() const;
    virtual TXc12CellError GetAsError() const;
    virtual double GetAsNumeric() const;
    virtual const std::string& GetAsString() const;
    // The identity text that keys the value: invariant, one text per distinct value (numbers
    // and dates as the shortest text that reads back to the same double).
    virtual std::string GetAsIdString() const = 0;
    // The text shown for the value in AFormat's conventions; the base's is empty.
    virtual std::string GetAsText(const rtl::TFormatSettings& AFormat) const;
    virtual void SetAsBoolean(bool AValue);
    virtual void SetAsDate(rtl::TDateTime AValue);
    virtual void SetAsError(TXc12CellError AValue);
    virtual void SetAsNumeric(double AValue);
    virtual void SetAsString(std::string AValue);
    // A new value of the same kind and content; Unused starts false.
    virtual std::unique_ptr<TXLSSharedItemsValue> Clone() const = 0;

    bool EqualBoolean(bool AValue) const;
    bool EqualDate(rtl::TDateTime AValue) const;
    bool EqualBlank() const { return FType == xsivtBlank; }
    bool EqualError(TXc12CellError AValue) const;
    bool EqualNumeric(double AValue) const;
    // Code unit for code unit: letter case matters.
    bool EqualString(std::string_view AValue) const;
    // Same kind and, by kind, the same content (doubles compared exactly).
    bool Equal(const TXLSSharedItemsValue& AValue) const;

protected:
    explicit TXLSSharedItemsValue(TXLSSharedItemsValueType AType) : FType(AType) {}
    [[noreturn]] static void InvalidType();

private:
    friend class TXLSUniqueSharedItemsValues;
    TXLSSharedItemsValue* FNext = nullptr; // the next value of the same bucket
    TXLSSharedItemsValueType FType;
    bool FUnused = false;
};

class TXLSSharedItemsValueBoolean final : public TXLSSharedItemsValue {
public:
    explicit TXLSSharedItemsValueBoolean(bool AValue = false)
        : TXLSSharedItemsValue(xsivtBoolean), FValue(AValue) {}
    std::uint64_t HashOf() const override { return FValue ? 1 : 0; }
    bool GetAsBoolean() const override { return FValue; }
    void SetAsBoolean(bool AValue) override { FValue = AValue; }
    std::string GetAsIdString() const override;
    std::string GetAsText(const rtl::TFormatSettings& AFormat) const override;
    std::unique_ptr<TXLSSharedItemsValue> Clone() const override;

private:
    friend class TXLSSharedItemsValue;
    bool FValue;
};

class TXLSSharedItemsValueDate final : public TXLSSharedItemsValue {
public:
    explicit TXLSSharedItemsValueDate(rtl::TDateTime AValue = 0)
        : TXLSSharedItemsValue(xsivtDate), FValue(AValue) {}
    std::uint64_t HashOf() const override;
    rtl::TDateTime GetAsDate() const override { return FValue; }
    void SetAsDate(rtl::TDateTime AValue) override { FValue = AValue; }
    std::string GetAsIdString() const override;
    // The date in AFormat's short date format.
    std::string GetAsText(const rtl::TFormatSettings& AFormat) const override;
    std::unique_ptr<TXLSSharedItemsValue> Clone() const override;

private:
    friend class TXLSSharedItemsValue;
    rtl::TDateTime FValue;
};

class TXLSSharedItemsValueError final : public TXLSSharedItemsValue {
public:
    explicit TXLSSharedItemsValueError(TXc12CellError AValue = errUnknown)
        : TXLSSharedItemsValue(xsivtError), FValue(AValue) {}
    std::uint64_t HashOf() const override { return FValue; }
    TXc12CellError GetAsError() const override { return FValue; }
    void SetAsError(TXc12CellError AValue) override { FValue = AValue; }
    // The cell error text ("#N/A"; "_ERROR_ERROR_" for the unknown error).
    std::string GetAsIdString() const override;
    std::string GetAsText(const rtl::TFormatSettings& AFormat) const override;
    std::unique_ptr<TXLSSharedItemsValue> Clone() const override;

private:
    friend class TXLSSharedItemsValue;
    TXc12CellError FValue;
};

class TXLSSharedItemsValueBlank final : public TXLSSharedItemsValue {
public:
    TXLSSharedItemsValueBlank() : TXLSSharedItemsValue(xsivtBlank) {}
    std::uint64_t HashOf() const override { return 0; }
    std::string GetAsIdString() const override { return "BLANK"; }
    std::string GetAsText(const rtl::TFormatSettings& AFormat) const override;
    std::unique_ptr<TXLSSharedItemsValue> Clone() const override;
};

class TXLSSharedItemsValueNumeric final : public TXLSSharedItemsValue {
public:
    explicit TXLSSharedItemsValueNumeric(double AValue = 0)
        : TXLSSharedItemsValue(xsivtNumeric), FValue(AValue) {}
    std::uint64_t HashOf() const override;
    double GetAsNumeric() const override { return FValue; }
    void SetAsNumeric(double AValue) override { FValue = AValue; }
    std::string GetAsIdString() const override;
    // With a fraction: two decimals ("2.50"); whole: the general number text ("3").
    std::string GetAsText(const rtl::TFormatSettings& AFormat) const override;
    std::unique_ptr<TXLSSharedItemsValue> Clone() const override;

private:
    friend class TXLSSharedItemsValue;
    double FValue;
};

class TXLSSharedItemsValueString final : public TXLSSharedItemsValue {
public:
    explicit TXLSSharedItemsValueString(std::string AValue = {})
        : TXLSSharedItemsValue(xsivtString), FValue(std::move(AValue)) {}
    std::uint64_t HashOf() const override;
    const std::string& GetAsString() const override { return FValue; }
    void SetAsString(std::string AValue) override { FValue = std::move(AValue); }
    std::string GetAsIdString() const override { return FValue; }
    std::string GetAsText(const rtl::TFormatSettings&) const override { return FValue; }
    std::unique_ptr<TXLSSharedItemsValue> Clone() const override;

private:
    friend class TXLSSharedItemsValue;
    std::string FValue;
};

// The hash of HashOf over a double's bytes and over a text's UTF-16 code units.
std::uint64_t SharedItemsHashDouble(double AValue);
std::uint64_t SharedItemsHashString(std::string_view AValue);
// The hash that picks a date's, number's or text's bucket: every bit of the double (-0 as +0)
// or of the text's bytes mixed in. HashOf folds a double into about 22 bits and a run of digits
// into fewer, so whole numbers and numbered texts would crowd into a few long buckets.
std::uint64_t SharedItemsBucketHash(double AValue);
// The bits of a double with -0 taken as +0, so the two zeros are one value.
inline std::uint64_t SharedItemsNumberBits(double AValue) {
    return std::bit_cast<std::uint64_t>(AValue == 0 ? 0.0 : AValue);
}
std::uint64_t SharedItemsBucketHash(std::string_view AValue);
// The order of Compare: kinds first (booleans .. texts); within a kind false before true,
// serials, codes and numbers ascending, texts by UTF-16 code units with ASCII letters folded
// (a prefix first). Negative, 0 or positive.
int CompareSharedItems(const TXLSSharedItemsValue& A, const TXLSSharedItemsValue& B);

// A list of values in the order they were added; it owns them.
class TXLSSharedItemsValues {
public:
    TXLSSharedItemsValues() = default;
    TXLSSharedItemsValues(const TXLSSharedItemsValues&) = delete;
    TXLSSharedItemsValues& operator=(const TXLSSharedItemsValues&) = delete;
    virtual ~TXLSSharedItemsValues() = default;

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // Outside the list raises the list's index error.
    TXLSSharedItemsValue* Items(int32_t AIndex) const;
    TXLSSharedItemsValue* operator[](int32_t AIndex) const { return Items(AIndex); }
    virtual void Clear() { FItems.clear(); }

    // True when some value is Equal to the argument (a scan in list order).
    virtual bool FindBoolean(bool AValue) const;
    virtual bool FindNumeric(double AValue) const;
    virtual bool FindDate(rtl::TDateTime AValue) const;
    virtual bool FindError(TXc12CellError AValue) const;
    virtual bool FindBlank() const;
    virtual bool FindString(std::string_view AValue) const;
    virtual bool Find(const TXLSSharedItemsValue& AValue) const;
    // The position of the first value Equal to AValue, -1 when none.
    int32_t FindValue(const TXLSSharedItemsValue& AValue) const;

    // Appends; the plain list takes no notice of duplicates and answers true.
    virtual bool Add(std::unique_ptr<TXLSSharedItemsValue> AValue);
    virtual bool AddBoolean(bool AValue);
    virtual bool AddDate(rtl::TDateTime AValue);
    virtual bool AddError(TXc12CellError AValue);
    virtual bool AddBlank();
    virtual bool AddNumeric(double AValue);
    virtual bool AddString(std::string_view AValue);

    // CompareSharedItems of the values at two positions (positions are checked).
    double Compare(int32_t AIndex1, int32_t AIndex2) const;
    // Sorts in the order of Compare; values that compare equal keep their order.
    void Sort();

protected:
    std::vector<std::unique_ptr<TXLSSharedItemsValue>> FItems;
};

// A value list that holds no two equal values. Values are found through buckets: a boolean
// goes to bucket 0 or 1, a blank to 0, an error to its code, a date, number or text to a mixed
// hash of its bytes (SharedItemsBucketHash), each modulo the bucket count. Sorting reorders the
// list; the buckets still find every value.
class TXLSUniqueSharedItemsValues : public TXLSSharedItemsValues {
public:
    // ASize is the bucket count; fewer than 2 raises EXLSError (a boolean needs two buckets).
    explicit TXLSUniqueSharedItemsValues(uint32_t ASize = 256);

    uint32_t BucketCount() const { return static_cast<uint32_t>(FBuckets.size()); }
    // The number of values in a bucket.
    int32_t BucketLength(uint32_t ABucket) const;

    void Clear() override;
    // Clear, then ASize empty buckets (fewer than 2 raises and changes nothing).
    void Resize(uint32_t ASize);

    bool FindBoolean(bool AValue) const override;
    bool FindNumeric(double AValue) const override;
    bool FindDate(rtl::TDateTime AValue) const override;
    bool FindError(TXc12CellError AValue) const override;
    bool FindBlank() const override;
    bool FindString(std::string_view AValue) const override;
    bool Find(const TXLSSharedItemsValue& AValue) const override;

    // True when the value was new and appended, false when an equal one is held. Add with a
    // value object takes it over either way (a duplicate is freed).
    bool Add(std::unique_ptr<TXLSSharedItemsValue> AValue) override;
    bool AddBoolean(bool AValue) override;
    bool AddDate(rtl::TDateTime AValue) override;
    bool AddError(TXc12CellError AValue) override;
    bool AddBlank() override;
    bool AddNumeric(double AValue) override;
    bool AddString(std::string_view AValue) override;

private:
    // AHash modulo the bucket count, through the count's 128-bit reciprocal: a multiplication
    // in place of a 64-bit division per value, exact for every hash (Lemire et al., "Faster
    // remainder by direct computation").
    uint32_t BucketOf(uint64_t AHash) const {
        const TUInt128 low = FReciprocal * AHash;
        const TUInt128 bottom =
            (static_cast<TUInt128>(static_cast<uint64_t>(low)) * FDivisor) >> 64;
        return static_cast<uint32_t>((bottom + (low >> 64) * FDivisor) >> 64);
    }
    void SetBucketCount(uint32_t ASize);
    uint32_t BucketFor(const TXLSSharedItemsValue& AValue) const;
    template <class TPred> bool FindIn(uint32_t ABucket, TPred AEqual) const;
    bool Insert(uint32_t ABucket, std::unique_ptr<TXLSSharedItemsValue> AValue);

    // The first value of each bucket, chained through FNext; the list owns the values.
    std::vector<TXLSSharedItemsValue*> FBuckets;
    __extension__ typedef unsigned __int128 TUInt128;
    TUInt128 FReciprocal = 0; // 2^128 / the bucket count, rounded up
    uint64_t FDivisor = 0;    // the bucket count
};

} // namespace xls
