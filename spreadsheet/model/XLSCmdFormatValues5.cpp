// Recorded formatting commands and their typed arguments.
#include "spreadsheet/model/XLSCmdFormatValues5.h"

#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSUtils5.h"

namespace xls {

// Gives typed access to the argument of a recorded command and fills the list that owns such
// commands. Each accessor first compares the object's virtual kind tag with the kind it needs; the
// static_cast down to the concrete class relies on that check, so it has to come first. The Add
// overloads choose the concrete class from the argument's C++ type and share one append step.
void TXLSCmdFormatValue::Check(TXLSCmdFormatValueType AType) const {
    if (Type_() != AType) throw EXLSError("Wrong value type");
}

bool TXLSCmdFormatValue::GetAsBoolean() const {
    Check(xcfvtBoolean);
    return static_cast<const TXLSCmdFormatValueBoolean*>(this)->FValue;
}
void TXLSCmdFormatValue::SetAsBoolean(bool AValue) {
    Check(xcfvtBoolean);
    static_cast<TXLSCmdFormatValueBoolean*>(this)->FValue = AValue;
}
int32_t TXLSCmdFormatValue::GetAsInteger() const {
    Check(xcfvtInteger);
    return static_cast<const TXLSCmdFormatValueInteger*>(this)->FValue;
}
void TXLSCmdFormatValue::SetAsInteger(int32_t AValue) {
    Check(xcfvtInteger);
    static_cast<TXLSCmdFormatValueInteger*>(this)->FValue = AValue;
}
double TXLSCmdFormatValue::GetAsFloat() const {
    Check(xcfvtFloat);
    return static_cast<const TXLSCmdFormatValueFloat*>(this)->FValue;
}
void TXLSCmdFormatValue::SetAsFloat(double AValue) {
    Check(xcfvtFloat);
    static_cast<TXLSCmdFormatValueFloat*>(this)->FValue = AValue;
}
// The reference points into this object, so it must not be used once the list has been cleared.
const std::string& TXLSCmdFormatValue::GetAsString() const {
    Check(xcfvtString);
    return static_cast<const TXLSCmdFormatValueString*>(this)->FValue;
}
void TXLSCmdFormatValue::SetAsString(std::string AValue) {
    Check(xcfvtString);
    static_cast<TXLSCmdFormatValueString*>(this)->FValue = std::move(AValue);
}

TXLSCmdFormatValue* TXLSCmdFormatValues::Items(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[static_cast<std::size_t>(AIndex)].get();
}

TXLSCmdFormatValue* TXLSCmdFormatValues::Append(std::unique_ptr<TXLSCmdFormatValue> AValue) {
    FItems.push_back(std::move(AValue));
    // The pointer addresses the heap object and not the vector slot, so it survives later growth
    // of the vector; Clear ends its life.
    return FItems.back().get();
}

TXLSCmdFormatValue* TXLSCmdFormatValues::Add(TXLSCmdFormatCommand ACommand) {
    return Append(std::make_unique<TXLSCmdFormatValueNone>(ACommand));
}
TXLSCmdFormatValue* TXLSCmdFormatValues::Add(TXLSCmdFormatCommand ACommand, bool AValue) {
    return Append(std::make_unique<TXLSCmdFormatValueBoolean>(ACommand, AValue));
}
TXLSCmdFormatValue* TXLSCmdFormatValues::Add(TXLSCmdFormatCommand ACommand, int32_t AValue) {
    return Append(std::make_unique<TXLSCmdFormatValueInteger>(ACommand, AValue));
}
// The C++ type at the call fixes the kind: 12.0 lands here, while 12 takes the int32_t overload
// and GetAsFloat on that value raises.
TXLSCmdFormatValue* TXLSCmdFormatValues::Add(TXLSCmdFormatCommand ACommand, double AValue) {
    return Append(std::make_unique<TXLSCmdFormatValueFloat>(ACommand, AValue));
}
TXLSCmdFormatValue* TXLSCmdFormatValues::Add(TXLSCmdFormatCommand ACommand, std::string AValue) {
    return Append(std::make_unique<TXLSCmdFormatValueString>(ACommand, std::move(AValue)));
}

} // namespace xls
