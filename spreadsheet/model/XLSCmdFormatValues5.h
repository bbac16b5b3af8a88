// Formatting commands recorded with their arguments, to be applied to a cell or an area in
// one step later (the pivot report records bold headers, total borders, indents ...).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace xls {

enum TXLSCmdFormatValueType : std::uint8_t {
    xcfvtNone,
    xcfvtBoolean,
    xcfvtInteger,
    xcfvtFloat,
    xcfvtString
};

// The command and, when applied: the fill's background colour (integer RGB); a medium bottom
// border in a colour (integer RGB); the font size (float, points); bold; italic; the horizontal
// indent (integer steps).
enum TXLSCmdFormatCommand : std::uint8_t {
    xcfcCellColor,
    xcfcBorderBottomColor,
    xcfcFontSize,
    xcfcFontBold,
    xcfcFontItalic,
    xcfcIndent
};

// One recorded command. The typed accessors answer only the value's own kind; any other one
// raises EXLSError "Wrong value type" and changes nothing (no conversion between kinds).
class TXLSCmdFormatValue {
public:
    TXLSCmdFormatValue(const TXLSCmdFormatValue&) = delete;
    TXLSCmdFormatValue& operator=(const TXLSCmdFormatValue&) = delete;
    virtual ~TXLSCmdFormatValue() = default;

    TXLSCmdFormatCommand Command() const { return FCommand; }
    void SetCommand(TXLSCmdFormatCommand AValue) { FCommand = AValue; }
    virtual TXLSCmdFormatValueType Type_() const = 0;

    bool GetAsBoolean() const;
    void SetAsBoolean(bool AValue);
    int32_t GetAsInteger() const;
    void SetAsInteger(int32_t AValue);
    double GetAsFloat() const;
    void SetAsFloat(double AValue);
    const std::string& GetAsString() const;
    void SetAsString(std::string AValue);

protected:
    explicit TXLSCmdFormatValue(TXLSCmdFormatCommand ACommand) : FCommand(ACommand) {}
    void Check(TXLSCmdFormatValueType AType) const;

private:
    TXLSCmdFormatCommand FCommand;
};

// The kinds: no argument, or one of the four types.
class TXLSCmdFormatValueNone final : public TXLSCmdFormatValue {
public:
    explicit TXLSCmdFormatValueNone(TXLSCmdFormatCommand ACommand) : TXLSCmdFormatValue(ACommand) {}
    TXLSCmdFormatValueType Type_() const override { return xcfvtNone; }
};

template <class T, TXLSCmdFormatValueType K>
class TXLSCmdFormatValueOf final : public TXLSCmdFormatValue {
public:
    TXLSCmdFormatValueOf(TXLSCmdFormatCommand ACommand, T AValue)
        : TXLSCmdFormatValue(ACommand), FValue(std::move(AValue)) {}
    TXLSCmdFormatValueType Type_() const override { return K; }
    T FValue;
};
using TXLSCmdFormatValueBoolean = TXLSCmdFormatValueOf<bool, xcfvtBoolean>;
using TXLSCmdFormatValueInteger = TXLSCmdFormatValueOf<int32_t, xcfvtInteger>;
using TXLSCmdFormatValueFloat = TXLSCmdFormatValueOf<double, xcfvtFloat>;
using TXLSCmdFormatValueString = TXLSCmdFormatValueOf<std::string, xcfvtString>;

// The commands in the order of recording; it owns them. Nothing is merged: a command recorded
// twice is applied twice, the later one last.
class TXLSCmdFormatValues {
public:
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // Outside the list raises the list's index error.
    TXLSCmdFormatValue* Items(int32_t AIndex) const;
    void Clear() { FItems.clear(); }

    TXLSCmdFormatValue* Add(TXLSCmdFormatCommand ACommand);
    TXLSCmdFormatValue* Add(TXLSCmdFormatCommand ACommand, bool AValue);
    TXLSCmdFormatValue* Add(TXLSCmdFormatCommand ACommand, int32_t AValue);
    TXLSCmdFormatValue* Add(TXLSCmdFormatCommand ACommand, double AValue);
    TXLSCmdFormatValue* Add(TXLSCmdFormatCommand ACommand, std::string AValue);
    TXLSCmdFormatValue* Add(TXLSCmdFormatCommand ACommand, const char* AValue) {
        return Add(ACommand, std::string(AValue));
    }

private:
    TXLSCmdFormatValue* Append(std::unique_ptr<TXLSCmdFormatValue> AValue);
    std::vector<std::unique_ptr<TXLSCmdFormatValue>> FItems;
};

} // namespace xls
