// Kind sets and the unit dictionary.
#include "graphics/model/QvGDIObjectTypes.h"

// A new kind answers false until it is listed here.
bool QvGDIIsGroupKind(TQvGDIObjectType AType) {
    switch (AType) {
    case qgotSvg:
    case qgotGroup:
    case qgotClipRect:
    case qgotClipPath:
    case qgotMarkerDef:
    case qgotSymbol:
    case qgotCell:
    case qgotLayout:
    case qgotBitmapGroup:
        return true;
    default:
        return false;
    }
}

bool QvGDIIsControlKind(TQvGDIObjectType AType) {
    // Both ends count, so qgotCtrlSpinKeyboard (46) and qgotCtrlBarCode (47) answer false.
    return AType >= qgotCtrlButton && AType <= qgotCtrlSpinSelect;
}

const TQvGDINameDictionary<TQvGDIValueUnit>& G_StrToUnit() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const auto units = QvGDIIndexDictionary<TQvGDIValueUnit>(QvGDIValueUnitNames);
    return units;
}
