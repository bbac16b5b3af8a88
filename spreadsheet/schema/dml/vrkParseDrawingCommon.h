// The DrawingML family: the document base its parts share (picture manager, shape prefix) and
// a document that reads and writes one stand-alone element of the family (a fill, a line, an
// effect list or container, a colour, a picture reference). The element classes are generated
// from tables/ (see tools/schemagen/README.md); their hand-written members are beside them.
#pragma once

#include "spreadsheet/schema/dml/DmlRoot.h"

#include <string>
#include <string_view>

namespace rtl {
class TStream;
}
namespace xls {
class TXc12GraphicManager;
}

namespace dml {

// The base of every DrawingML part document (sheet drawing, chart, fragment).
class TVRKDocDrawing : public TVRKDocBase {
public:
    explicit TVRKDocDrawing(xls::TXc12GraphicManager* AGrManager = nullptr)
        : FGrManager(AGrManager) {}
    const std::string* ElementPrefix() const override { return &FNS; }

    // The workbook's picture manager (not owned); null for elements made without a workbook.
    xls::TXc12GraphicManager* FGrManager;
    // The prefix the sheet drawing's anchors write their names with ("cdr" for the user shapes
    // of a chart).
    std::string FNS = "xdr";
    // The relationship id under which the pictures of the part being read are registered with
    // the picture manager (a sheet's for its drawing, the chart part's for a chart). Empty:
    // the package's current sheet.
    std::string FPictureOwnerId;
    // The top element written binds the prefix "r" to another namespace: the elements that use
    // it (pictures) declare it themselves.
    bool FRelNsLocal = false;
};

// One stand-alone element of the family, read from and written to a stream.
class TVRKDocDrawingFragment : public TVRKDocDrawing {
public:
    explicit TVRKDocDrawingFragment(xls::TXc12GraphicManager* AGrManager = nullptr);
    // Reads the fragment; raises the reader's exception on malformed XML.
    void LoadFromStream(rtl::TStream& AStream);
    void LoadFromString(std::string_view AXml);
    // The fragment written back with the declarations of the namespaces it uses; empty when
    // nothing was read or made.
    std::string SaveToString();

    T__ROOT__& Root() { return FRoot; }

private:
    T__ROOT__ FRoot;
    TVRKReader FReader;
};

} // namespace dml
