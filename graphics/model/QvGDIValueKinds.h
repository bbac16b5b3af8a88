#pragma once
// The value kinds that hold one number, text, colour or reference, or one flat list: integers
// and the enumerated kinds, lists of numbers, colours with the colour-text parser, texts, 8-bit
// texts, object references and lists of texts.
#include "graphics/foundation/QvGDITypes.h"
#include "graphics/model/QvGDIValue.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---- Integer and enumerated kinds ------------------------------------------------------------

class TQvGDIValueInteger : public TQvGDIValue {
public:
    // The start number is set directly: no notification, not flagged.
    TQvGDIValueInteger(TQvGDIValueOwner* AOwner, int32_t ADefault)
        : TQvGDIValue(AOwner), FValue(ADefault) {}

    bool GetAsBoolean() const override { return FValue == 1; }
    void SetAsBoolean(bool AValue) override { SetValue(AValue ? 1 : 0); }
    std::string GetAsString() const override { return std::to_string(FValue); }
    // A text that is no integer changes nothing.
    void SetAsString(const std::string& AText) override;
    int32_t GetAsInteger() const override { return FValue; }
    void SetAsInteger(int32_t AValue) override { SetValue(AValue); }
    double GetAsFloat() const override { return FValue; }
    void SetAsFloat(double AValue) override;
    TQvGDIValueType Type() const override { return qgvtInteger; }
    void Clear() override;
    void Assign(const TQvGDIValue* AValue) override;
    std::string AsText() const override { return GetAsString(); }

    int32_t Value() const { return FValue; }
    void SetValue(int32_t AValue);
    int32_t RawValue() const { return FValue; }
    void SetRawValue(int32_t AValue) { FValue = AValue; }

protected:
    int32_t FValue = 0;
};

enum TQvGDIValueEnumType : uint8_t {
    qgvetGeometryBox,
    qgvetLineCap,
    qgvetLineJoin,
    qgvetAlign,
    qgvetVertAlign,
    qgvetOutOfScale,
    qgvetLayoutAlign,
    qgvetChartSerieKind,
    qgvetChartSerieMarkerType,
    qgvetRotateText
};

// An integer value whose number is one of an enumeration.
class TQvGDIValueEnum : public TQvGDIValueInteger {
public:
    using TQvGDIValueInteger::TQvGDIValueInteger;
    virtual TQvGDIValueEnumType EnumType() const = 0;
    // The enumeration's name of the number (empty where the kind has none).
    virtual std::string EnumAsString() const { return {}; }
};

// One enumerated class per enumeration; E is the enumeration type.
template <class E, TQvGDIValueEnumType K> class TQvGDIValueEnumOf : public TQvGDIValueEnum {
public:
    TQvGDIValueEnumOf(TQvGDIValueOwner* AOwner, int32_t ADefault)
        : TQvGDIValueEnum(AOwner, ADefault) {}
    TQvGDIValueEnumType EnumType() const override { return K; }
    std::string EnumAsString() const override;
    E ValueEnum() const { return static_cast<E>(FValue); }
    void SetValueEnum(E AValue) { SetValue(static_cast<int32_t>(AValue)); }
};

using TQvGDIValueEnumGeometryBox = TQvGDIValueEnumOf<TQvGDIGeometryBoxType, qgvetGeometryBox>;
using TQvGDIValueEnumLineCap = TQvGDIValueEnumOf<TQvGDILineCapType, qgvetLineCap>;
using TQvGDIValueEnumLineJoin = TQvGDIValueEnumOf<TQvGDILineJoinType, qgvetLineJoin>;
using TQvGDIValueEnumOutOfScale = TQvGDIValueEnumOf<TQvGDIOutOfScale, qgvetOutOfScale>;
using TQvGDIValueEnumLayoutAlign = TQvGDIValueEnumOf<TQvGDILayoutAlign, qgvetLayoutAlign>;
using TQvGDIValueEnumChartSerieKind = TQvGDIValueEnumOf<TQvGDIChartSerieKind, qgvetChartSerieKind>;
using TQvGDIValueEnumChartSerieMarkerType =
    TQvGDIValueEnumOf<TQvGDIChartSerieMarkerType, qgvetChartSerieMarkerType>;
using TQvGDIValueEnumRotateText = TQvGDIValueEnumOf<TQvGDIRotateText, qgvetRotateText>;

// Horizontal alignment: written "leading", "center", "trailing"; also reads "start", "middle",
// "end" (case-sensitive; other texts change nothing).
class TQvGDIValueEnumAlign : public TQvGDIValueEnumOf<TQvGDIAlign, qgvetAlign> {
public:
    using TQvGDIValueEnumOf::TQvGDIValueEnumOf;
    std::string GetAsString() const override;
    void SetAsString(const std::string& AText) override;
};

// Vertical alignment: written as its name ("Baseline"); reads the names and "top", "middle",
// "baseline", "bottom".
class TQvGDIValueEnumVertAlign : public TQvGDIValueEnumOf<TQvGDIVertAlign, qgvetVertAlign> {
public:
    using TQvGDIValueEnumOf::TQvGDIValueEnumOf;
    std::string GetAsString() const override;
    void SetAsString(const std::string& AText) override;
};

// ---- List of numbers -------------------------------------------------------------------------

class TQvGDIValueFloatArray : public TQvGDIValue {
public:
    explicit TQvGDIValueFloatArray(TQvGDIValueOwner* AOwner) : TQvGDIValue(AOwner) {}

    bool GetAsBoolean() const override { return false; }
    void SetAsBoolean(bool) override {}
    // The numbers with a point, separated by single blanks, so the number-list reader takes
    // them back in every locale.
    std::string GetAsString() const override;
    // Replaces the list directly (no notification, no flag).
    void SetAsString(const std::string& AText) override;
    int32_t GetAsInteger() const override { return 0; }
    void SetAsInteger(int32_t) override {}
    double GetAsFloat() const override { return 0; }
    void SetAsFloat(double) override {}
    TQvGDIValueType Type() const override { return qgvtFloatArray; }
    // Empties the list; the assigned flag stays.
    void Clear() override { FValues.clear(); }
    void Assign(const TQvGDIValue* AValue) override;
    // Fixed-point numbers with one decimal in the user's form.
    std::string AsText() const override;

    const std::vector<double>& Values() const { return FValues; }
    // Replaces the list with notification (no unchanged test, no assigned flag).
    void SetValue(const std::vector<double>& AValues);
    // Raises "Index out or range" outside the list.
    double GetItems(int AIndex) const;
    // Outside the list nothing changes; no notification.
    void SetItems(int AIndex, double AValue);
    int Count() const { return static_cast<int>(FValues.size()); }

private:
    std::vector<double> FValues;
};

// ---- Colour ----------------------------------------------------------------------------------

// Colour numbers: the low 32 bits are 0xAARRGGBB. 0xFF000000 is "none" (no paint);
// 0xF0000000 marks a text that is no colour and is never stored by the text setter.
inline constexpr uint64_t QvGDIColorNone = 0xFF000000;
inline constexpr uint64_t QvGDIColorUnset = 0xF0000000;

// Reads the CSS colour forms of SVG: "#rrggbb", "#rgb", "rgb(r,g,b)", "rgba(r,g,b,a)", the
// colour keywords (any case), "none"; "currentColor" and anything else give no colour.
// True when AColor was set. A "#" text with non-hexadecimal digits raises a conversion error.
bool ParseColorValue(std::string_view AText, uint64_t& AColor, double& AOpacity);

class TQvGDIValueColor : public TQvGDIValue {
public:
    TQvGDIValueColor(TQvGDIValueOwner* AOwner, uint64_t ADefault)
        : TQvGDIValue(AOwner), FValue(ADefault) {}

    // Upper-case hexadecimal, at least six digits ("FF0000", "FF000000").
    std::string GetAsString() const override;
    // ParseColorValue; a text that is no colour changes nothing.
    void SetAsString(const std::string& AText) override;
    int32_t GetAsInteger() const override { return static_cast<int32_t>(uint32_t(FValue)); }
    // Sign-extended to 64 bits.
    void SetAsInteger(int32_t AValue) override { SetValue(uint64_t(int64_t(AValue))); }
    double GetAsFloat() const override { return static_cast<double>(FValue); }
    void SetAsFloat(double AValue) override;
    TQvGDIValueType Type() const override { return qgvtColor; }
    void Clear() override;
    void Assign(const TQvGDIValue* AValue) override;
    std::string AsText() const override { return GetAsString(); }

    uint64_t Value() const { return FValue; }
    void SetValue(uint64_t AValue);
    uint64_t RawValue() const { return FValue; }
    void SetRawValue(uint64_t AValue) { FValue = AValue; }

private:
    uint64_t FValue = 0;
};

// ---- Text ------------------------------------------------------------------------------------

class TQvGDIValueString : public TQvGDIValue {
public:
    TQvGDIValueString(TQvGDIValueOwner* AOwner, std::string ADefault)
        : TQvGDIValue(AOwner), FValue(std::move(ADefault)) {}

    bool GetAsBoolean() const override;
    void SetAsBoolean(bool AValue) override { SetValue(AValue ? "true" : "false"); }
    std::string GetAsString() const override { return FValue; }
    void SetAsString(const std::string& AText) override { SetValue(AText); }
    int32_t GetAsInteger() const override;
    void SetAsInteger(int32_t AValue) override { SetValue(std::to_string(AValue)); }
    // The text read in either number form; 0 when it is none.
    double GetAsFloat() const override;
    // The user's number form.
    void SetAsFloat(double AValue) override { SetValue(QvGDIValueFloatToStr(AValue)); }
    TQvGDIValueType Type() const override { return qgvtString; }
    void Clear() override;
    void Assign(const TQvGDIValue* AValue) override;
    std::string AsText() const override { return FValue; }

    const std::string& Value() const { return FValue; }
    // Compared exactly; an equal text does nothing.
    void SetValue(const std::string& AValue);
    const std::string& RawValue() const { return FValue; }
    void SetRawValue(std::string AValue) { FValue = std::move(AValue); }
    bool IsBoolean() const { return FValue == "true" || FValue == "false"; }

private:
    std::string FValue;
};

// An 8-bit text (one byte per character, 0-terminated); it never notifies.
class TQvGDIValueZString : public TQvGDIValue {
public:
    explicit TQvGDIValueZString(TQvGDIValueOwner* AOwner);

    bool GetAsBoolean() const override { return ZCompareNC("true"); }
    void SetAsBoolean(bool AValue) override { SetValue(AValue ? "True" : "False"); }
    std::string GetAsString() const override { RaiseTodo(); }
    // Keeps the low byte of each character.
    void SetAsString(const std::string& AText) override { SetValue(AText); }
    int32_t GetAsInteger() const override { RaiseTodo(); }
    void SetAsInteger(int32_t AValue) override { SetValue(std::to_string(AValue)); }
    double GetAsFloat() const override { RaiseTodo(); }
    // Two decimals in the user's number form.
    void SetAsFloat(double AValue) override;
    TQvGDIValueType Type() const override { return qgvtZString; }
    void Clear() override;
    std::string AsText() const override { return {}; }

    // The bytes as characters U+0000..U+00FF (UTF-8 text).
    std::string GetValue() const;
    void SetValue(const std::string& AText);
    std::string Value() const { return GetValue(); }
    // The raw bytes.
    std::string GetAnsiValue() const { return std::string(FValue.data(), FValue.size() - 1); }
    void SetAnsiValue(const std::string& ABytes);
    const char* ZeroValue() const { return FValue.data(); }
    int32_t Length() const { return static_cast<int32_t>(FValue.size() - 1); }
    bool Empty() const { return FValue[0] == 0; }
    bool IsBoolean() const { return ZCompareNC("true") || ZCompareNC("false"); }
    // Same length and equal bytes with ASCII letters folded to lower case.
    bool ZCompareNC(const std::string& AText) const;

private:
    std::vector<char> FValue{0}; // always ends in a 0 byte
};

// ---- Object reference ------------------------------------------------------------------------

class TQvGDIValueObject : public TQvGDIValue {
public:
    explicit TQvGDIValueObject(TQvGDIValueOwner* AOwner) : TQvGDIValue(AOwner) {}

    // The referenced object's id text, or "None".
    std::string GetAsString() const override;
    void SetAsString(const std::string&) override {}
    int32_t GetAsInteger() const override { return 0; }
    void SetAsInteger(int32_t) override {}
    double GetAsFloat() const override { return 0; }
    void SetAsFloat(double) override {}
    TQvGDIValueType Type() const override { return qgvtObject; }
    void Clear() override;
    // The reference is copied without a kind check.
    void Assign(const TQvGDIValue* AValue) override;
    std::string AsText() const override { return "Object: " + GetAsString(); }

    TQvGDIObject* Value() const;
    TQvGDIValueOwner* Reference() const { return FValue; }
    // No drawing steps: stores, raises OnChange, flags assigned.
    void SetValue(TQvGDIValueOwner* AObject);

private:
    TQvGDIValueOwner* FValue = nullptr;
};

// ---- List of texts ---------------------------------------------------------------------------

// Items joined by ";"; an item holding ";" or "'" (or a lone empty item) is quoted with "'".
std::string QvGDIDelimitedText(const std::vector<std::string>& AItems);
std::vector<std::string> QvGDISplitDelimited(const std::string& AText);

class TQvGDIValueStringList : public TQvGDIValue {
public:
    explicit TQvGDIValueStringList(TQvGDIValueOwner* AOwner) : TQvGDIValue(AOwner) {}

    std::string GetAsString() const override { return QvGDIDelimitedText(FItems); }
    void SetAsString(const std::string& AText) override { SetItems(QvGDISplitDelimited(AText)); }
    int32_t GetAsInteger() const override { return 0; }
    void SetAsInteger(int32_t) override {}
    double GetAsFloat() const override { return 0; }
    void SetAsFloat(double) override {}
    TQvGDIValueType Type() const override { return qgvtStringList; }
    // Empties the list (a change when it had items, which flags the value assigned again).
    void Clear() override;
    void Assign(const TQvGDIValue* AValue) override;
    std::string AsText() const override { return GetAsString(); }

    const std::vector<std::string>& Items() const { return FItems; }
    int Count() const { return static_cast<int>(FItems.size()); }
    // Every change of the list marks the drawing dirty (when there is one) and flags the value.
    void SetItems(std::vector<std::string> AItems);
    void Add(const std::string& AItem);

private:
    void Changed();
    std::vector<std::string> FItems;
};
