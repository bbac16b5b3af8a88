// Error texts of the class factory.
#include "spreadsheet/model/XLSClassFactory5.h"

#include "spreadsheet/model/XLSErrorManager.h"

#include <array>

namespace xls {

// Builds the text of class factory failures and throws it as an EXLSError, with the kind's name
// ending the message that CreateAClassAs triggers.
std::string ClassFactoryTypeName(TXLSClassFactoryType AClassType) {
    // Indexed by enum value, so the order must match TXLSClassFactoryType; a missing entry still
    // compiles but leaves a null pointer at the end.
    static constexpr std::array<const char*, XLS_CLASS_FACTORY_KINDS> names = {
        "xcftNames",
        "xcftNamesMember",
        "xcftMergedCells",
        "xcftMergedCellsMember",
        "xcftHyperlinks",
        "xcftHyperlinksMember",
        "xcftDataValidations",
        "xcftDataValidationsMember",
        "xcftConditionalFormat",
        "xcftConditionalFormats",
        "xcftAutofilter",
        "xcftAutofilterColumn",
        "xcftDrawing",
        "xcftVirtualCells"};
    if (AClassType < names.size()) return names[AClassType];
    // Values past the table still get a text: 14 gives "kind 14".
    return "kind " + std::to_string(static_cast<int>(AClassType));
}

void RaiseClassFactoryError(TXLSClassFactoryType AClassType, bool AWrongClass) {
    throw EXLSError(std::string(AWrongClass ? "Class factory made the wrong class for "
                                            : "Class factory made no ") +
                    ClassFactoryTypeName(AClassType));
}

} // namespace xls
