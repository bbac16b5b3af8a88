// Kind sets and the unit dictionary.
#include "graphics/model/QvGDIObjectTypes.h"

#include <iterator>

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
    return AType >= qgotCtrlButton && AType <= qgotCtrlSpinSelect;
}

const TQvGDINameDictionary<TQvGDIValueUnit>& G_StrToUnit() {
    static const TQvGDINameDictionary<TQvGDIValueUnit> units = [] {
        TQvGDINameDictionary<TQvGDIValueUnit> d;
        for (size_t i = 0; i < std::size(QvGDIValueUnitNames); ++i)
            d.emplace(QvGDIValueUnitNames[i], static_cast<TQvGDIValueUnit>(i));
        return d;
    }();
    return units;
}
