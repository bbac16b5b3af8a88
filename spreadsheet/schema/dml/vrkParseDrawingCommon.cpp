// The DrawingML fragment document.
#include "spreadsheet/schema/dml/vrkParseDrawingCommon.h"

#include "platform/rtl/Streams.h"

#include <cstring>

namespace dml {

namespace {

// Reads one stand-alone DrawingML element into a tree and writes it back as text with its
// namespace declarations. A load clears the tree, parses, then sets FNS from the namespace the
// root met. Saving declares the prefix held in FNS, and VrkDocName builds element names from that
// same field, so names and declaration agree.
constexpr const char* kMainUri = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* kRelUri =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kSheetDrawingUri =
    "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
constexpr const char* kChartDrawingUri =
    "http://schemas.openxmlformats.org/drawingml/2006/chartDrawing";
constexpr const char* kChartUri = "http://schemas.openxmlformats.org/drawingml/2006/chart";

} // namespace

TVrkDocName::TVrkDocName(std::string_view APrefix, std::string_view ALocal) {
    const std::size_t size = APrefix.size() + 1 + ALocal.size();
    // Names up to kInline characters avoid the heap: xdr:from needs 3 + 1 + 4 = 8. Longer ones
    // live in FLong, and FLen is set only for the buffer.
    if (size > kInline) {
        FLong.reserve(size);
        FLong.append(APrefix).append(1, ':').append(ALocal);
        return;
    }
    std::memcpy(FBuf, APrefix.data(), APrefix.size());
    FBuf[APrefix.size()] = ':';
    std::memcpy(FBuf + APrefix.size() + 1, ALocal.data(), ALocal.size());
    FLen = size;
}

TVrkDocName VrkDocName(const TVRKDocBase* AOwner, std::string_view ALocal) {
    // Asked of every shape element written: a virtual call rather than a cast.
    const std::string* prefix = AOwner ? AOwner->ElementPrefix() : nullptr;
    // Elements without an owner fall back to xdr.
    return {prefix ? std::string_view(*prefix) : std::string_view("xdr"), ALocal};
}

TVRKBase* T__ROOT__::HandleElement(TVRKReader& AReader) {
    TVRKBase* r = HandleElementGenerated(AReader);
    // kNsSd stands for both drawing namespaces here, so the URI itself has to tell chartDrawing
    // from spreadsheetDrawing.
    if (r && AReader.Ns() == kNsSd)
        FUserShapes = AReader.NsUri().find("chartDrawing") != std::string_view::npos;
    return r;
}

TVRKDocDrawingFragment::TVRKDocDrawingFragment(xls::TXc12GraphicManager* AGrManager)
    : TVRKDocDrawing(AGrManager), FRoot(this), FReader(&FErrors, &FRoot, &kDmlNamespaces) {}

void TVRKDocDrawingFragment::LoadFromStream(rtl::TStream& AStream) {
    FRoot.Clear();
    FReader.Reset(&FRoot);
    FReader.LoadFromStream(&AStream, false);
    // Must follow the parse, which is what sets FUserShapes.
    FNS = FRoot.FUserShapes ? "cdr" : "xdr";
}

void TVRKDocDrawingFragment::LoadFromString(std::string_view AXml) {
    rtl::TMemoryStream stream{std::string(AXml)};
    LoadFromStream(stream);
}

std::string TVRKDocDrawingFragment::SaveToString() {
    // Besides detecting an empty fragment, this call brings the assigned marks up to date for the
    // Write below.
    if (FRoot.CheckAssigned() == 0) return {};
    rtl::TMemoryStream stream;
    TVrkWriteXML writer;
    writer.SaveToStream(&stream);
    // The declarations go on the fragment's element (the first one the root writes).
    writer.AddAttribute("xmlns:a", kMainUri);
    writer.AddAttribute("xmlns:r", kRelUri);
    // The shape and chart namespaces where the fragment is a shape's or a chart's element.
    if (FRoot.FXdr_TxBody || FRoot.FXdr_Sp || FRoot.FXdr_SpPr || FRoot.FXdr_GrpSpPr ||
        FRoot.FXdr_Style)
        writer.AddAttribute("xmlns:" + FNS, FNS == "cdr" ? kChartDrawingUri : kSheetDrawingUri);
    if (FRoot.FC_Rich || FRoot.FC_TxPr || FRoot.FC_SpPr) writer.AddAttribute("xmlns:c", kChartUri);
    FRoot.Write(writer);
    // Flushed before the stream is read, or text still held by the writer would be missing.
    writer.Flush();
    return stream.DataString();
}

} // namespace dml
