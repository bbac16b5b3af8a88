// Typed access to the fields of a table's current record.
#include "platform/db/Field.h"

#include "platform/db/DbError.h"
#include "platform/db/Table.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"

#include <cmath>
#include <limits>

namespace db {

namespace {

// Converts between the alternatives of TFieldValue and the types callers ask for. Reads take the
// value from the table's current record by field index and convert according to the alternative
// actually held. Writes choose the stored form from the declared type, then pass CheckSettable and
// reach the table, which demands insert or edit state and marks the record modified. An index
// below 0 marks a field that the opened table lacks, and both paths refuse it.
bool IsNumberType(TFieldType t) {
    return t == TFieldType::ftInteger || t == TFieldType::ftAutoInc || t == TFieldType::ftFloat ||
           t == TFieldType::ftDateTime;
}

std::int64_t RoundToInt(double d) {
    // The bound lies just under 2^63 (about 9.22e18), so the cast below cannot overflow; NaN and
    // infinities have no integer form.
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        throw rtl::EConvertError("'" + rtl::FloatToStr(d) + "' is not a valid integer value");
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<std::int64_t>(std::nearbyint(d));
}

std::string DateTimeText(double v, const rtl::TFormatSettings& fs) {
    // Date only at midnight, else date and time, as the run-time library's "c" format.
    return rtl::FormatDateTime("c", v, fs);
}

} // namespace

std::string ValueToText(const TFieldValue& v, TFieldType type, const rtl::TFormatSettings& fs) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* i = std::get_if<std::int64_t>(&v)) {
        // A DATETIME column has NUMERIC affinity, so SQLite hands back a date stored as 45000.0 as
        // the integer 45000; it must still print as a date.
        if (type == TFieldType::ftDateTime) return DateTimeText(static_cast<double>(*i), fs);
        return std::to_string(*i);
    }
    if (auto* d = std::get_if<double>(&v)) {
        if (type == TFieldType::ftDateTime) return DateTimeText(*d, fs);
        if (type == TFieldType::ftInteger || type == TFieldType::ftAutoInc)
            return std::to_string(RoundToInt(*d));
        return rtl::FloatToStr(*d, fs);
    }
    return {};
}

const TFieldValue& TField::Value() const {
    if (FIndex < 0) ThrowNotFound();
    return FTable->FieldValue(FIndex);
}

void TField::ThrowNotFound() const {
    throw EDatabaseError("Field '" + FDef.Name + "' not found");
}

void TField::CheckSettable() const {
    if (FIndex < 0) throw EDatabaseError("Field '" + FDef.Name + "' not found");
    // The table leaves this field out of its INSERT and UPDATE statements because SQLite assigns
    // the key, so a value set here would never reach the file.
    if (FDef.DataType == TFieldType::ftAutoInc)
        throw EDatabaseError("Field '" + FDef.Name + "' cannot be modified");
}

void TField::Set(TFieldValue v) {
    CheckSettable();
    FTable->SetFieldValue(FIndex, std::move(v));
}

// A text goes into the record's string in place, without a value built around it first.
void TField::SetText(std::string_view v) {
    CheckSettable();
    FTable->SetFieldText(FIndex, v);
}

bool TField::IsNull() const {
    return std::holds_alternative<std::monostate>(Value());
}

std::string TField::AsString(const rtl::TFormatSettings& fs) const {
    if (FIndex < 0) ThrowNotFound();
    const TFieldValue& v = FTable->FieldValue(FIndex);
    if (auto* s = std::get_if<std::string>(&v)) return *s; // most fields hold text
    if (std::holds_alternative<std::monostate>(v)) return {};
    return ValueToText(v, FDef.DataType, fs);
}

void TField::SetAsString(std::string_view v, const rtl::TFormatSettings& fs) {
    switch (FDef.DataType) {
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
        // On an ftAutoInc field Clear still throws, since it goes through CheckSettable.
        if (v.empty()) return Clear();
        return Set(rtl::StrToInt64(v));
    case TFieldType::ftFloat:
    case TFieldType::ftDateTime:
        if (v.empty()) return Clear();
        return Set(rtl::StrToFloat(v, fs));
    // With Size 3, "äöü" has six bytes but three units and is stored whole, while "abcd" becomes
    // "abc". A Size of 0 means no limit.
    case TFieldType::ftString:
        // A text has no more UTF-16 units than bytes: one within the size in bytes fits.
        if (FDef.Size > 0 && v.size() > static_cast<std::size_t>(FDef.Size) &&
            rtl::Utf16Length(v) > static_cast<std::size_t>(FDef.Size))
            return SetText(rtl::Utf16Copy(v, 0, static_cast<std::size_t>(FDef.Size)));
        return SetText(v);
    default:
        return SetText(v);
    }
}

std::int64_t TField::AsLargeInt() const {
    const TFieldValue& v = Value();
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) return RoundToInt(*d);
    if (auto* s = std::get_if<std::string>(&v)) return s->empty() ? 0 : rtl::StrToInt64(*s);
    return 0;
}

std::int32_t TField::AsInteger() const {
    std::int64_t v = AsLargeInt();
    // Checked before narrowing, because the cast would otherwise silently change a value such as
    // 3000000000.
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        throw rtl::EConvertError("'" + std::to_string(v) + "' is not a valid integer value");
    return static_cast<std::int32_t>(v);
}

void TField::SetAsInteger(std::int32_t v) {
    // Float and date-time fields take a double, so the buffer holds the same alternative as after
    // SetAsFloat.
    if (IsNumberType(FDef.DataType) && FDef.DataType != TFieldType::ftInteger &&
        FDef.DataType != TFieldType::ftAutoInc)
        return Set(static_cast<double>(v));
    if (IsNumberType(FDef.DataType)) return Set(static_cast<std::int64_t>(v));
    // Only non-number types get here, so the digits are stored as text and obey the field size:
    // 12345 in a field of Size 3 becomes "123".
    SetAsString(std::to_string(v));
}

double TField::AsFloat() const {
    const TFieldValue& v = Value();
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (auto* s = std::get_if<std::string>(&v)) return s->empty() ? 0 : rtl::StrToFloat(*s);
    return 0;
}

void TField::SetAsFloat(double v) {
    switch (FDef.DataType) {
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
        return Set(RoundToInt(v));
    case TFieldType::ftFloat:
    case TFieldType::ftDateTime:
        return Set(v);
    default:
        SetAsString(rtl::FloatToStr(v));
    }
}

void TField::Clear() {
    Set(std::monostate{});
}

void TField::Assign(const TField& source) {
    if (source.DataType() != DataType())
        throw EDatabaseError("Field '" + source.FieldName() + "' does not match the type of '" +
                             FieldName() + "'");
    // Set takes its argument by value, so the source is copied before the record changes and
    // assigning a field to itself works.
    Set(source.Value());
}

} // namespace db
