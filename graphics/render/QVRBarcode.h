// The barcode encoder under its second name: the same encoder, starting with EAN-13.
#pragma once

#include "graphics/render/QvGDIBarcode.h"

using TQVRBarcodeType = TQvGDIBarcodeType;
inline constexpr const TBCdata (&QVRBarcodeNames)[QvGDIBarcodeTypeCount] = QvGDIBarcodeNames;

class TQVRBarcode : public TQvGDIBarcode {
public:
    TQVRBarcode() : TQvGDIBarcode("TQVRBarcode") { SetType(qbctEAN13); }
};
