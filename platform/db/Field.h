// Field and index definitions of a table, and the typed field object through which the
// current record is read and written.
#pragma once

#include "platform/rtl/FormatSettings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace db {

class TTable;

// Field types of the table engine. Stored in SQLite as (declared type):
// ftAutoInc INTEGER PRIMARY KEY AUTOINCREMENT, ftString VARCHAR(n), ftInteger INTEGER,
// ftFloat DOUBLE, ftDateTime DATETIME (days since 1899-12-30 as a REAL), ftMemo TEXT.
enum class TFieldType { ftUnknown, ftAutoInc, ftString, ftInteger, ftFloat, ftDateTime, ftMemo };

struct TFieldDef {
    std::string Name;
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0; // maximum characters (UTF-16 units) of an ftString field, else 0
};

// An index; the primary index is the one on the auto-increment field and needs no SQL index.
struct TIndexDef {
    std::string Name;   // may be empty; a name is then made from the table and the fields
    std::string Fields; // field names separated by ';', as "Number;Date"
    bool Primary = false;
    bool Unique = false;
    bool Descending = false;
    bool CaseInsensitive = false;
};

// The value of one field in a record buffer: NULL, integer, double or UTF-8 text.
using TFieldValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// `v` as text for a field of type `type`: integers in decimal, numbers and date-times in `fs`.
std::string ValueToText(const TFieldValue& v, TFieldType type, const rtl::TFormatSettings& fs);

// A field of an open table: reads and writes the table's current record. Reading while the
// table has no current record gives the empty value; writing needs insert or edit state.
class TField {
public:
    TField(TTable& table, int index, TFieldDef def)
        : FTable(&table), FIndex(index), FDef(std::move(def)) {}

    const std::string& FieldName() const { return FDef.Name; }
    TFieldType DataType() const { return FDef.DataType; }
    int Size() const { return FDef.Size; }
    int Index() const { return FIndex; }

    bool IsNull() const;
    // Text form: integers in decimal, numbers and date-times in `fs` (the user's by default),
    // NULL as "". Setting text on a number field parses it with `fs` and throws
    // rtl::EConvertError when it is no number; an empty text sets NULL. Text longer than the
    // size of an ftString field is cut to that size.
    std::string AsString(const rtl::TFormatSettings& fs = rtl::TFormatSettings::User()) const;
    void SetAsString(std::string_view v,
                     const rtl::TFormatSettings& fs = rtl::TFormatSettings::User());
    // NULL reads as 0; a text that is no number throws rtl::EConvertError; a number field read
    // as integer is rounded (halves to even).
    std::int32_t AsInteger() const;
    void SetAsInteger(std::int32_t v);
    std::int64_t AsLargeInt() const;
    double AsFloat() const;
    void SetAsFloat(double v);
    double AsDateTime() const { return AsFloat(); }
    void SetAsDateTime(double v) { SetAsFloat(v); }
    void Clear(); // sets NULL

    const TFieldValue& Value() const;
    // Takes the value of a field of the same data type (of this or another table); another
    // type throws EDatabaseError.
    void Assign(const TField& source);

private:
    friend class TTable;
    [[noreturn]] void ThrowNotFound() const;
    void CheckSettable() const;
    void Set(TFieldValue v);
    void SetText(std::string_view v);

    TTable* FTable;
    int FIndex;
    TFieldDef FDef;
};

} // namespace db
