// Label contents: layouts, the label writer, the label texts and the documents' label counters.
#include "app/documents/ZorvLabels.h"

#include "app/documents/ZorvDoc.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/StrUtils.h"

#include <cmath>

// Turns a document's goods rows into the contents of address labels and writes them into a loaded
// layout by object id. The state is in the document's counters: the current row, the parcel within
// it and the running parcel number. NextLabel finds the parcel that is due and builds its texts,
// the writer puts them into the layout, and LabelDone then steps on; without that step the same
// label would come again. A layout is recognised by a part of its name, and a name without a known
// part gets zllD.
TZorvLabelLayout LabelLayoutOf(const std::string& name) {
    if (name.find("100152STE") != std::string::npos) return zllA;
    if (name.find("105297STE") != std::string::npos) return zllB;
    if (name.find("130100E") != std::string::npos) return zllC;
    return zllD;
}

TZorvLabelWriter::TZorvLabelWriter(TQvGDIManager& layout) : FLayout(layout) {
    // Only texts that still equal their id are emptied, so fixed captions survive; this has to
    // happen before the fields are written.
    for (TQvGDIObject* object : FLayout.Find(qgotText)) {
        auto* text = static_cast<TQvGDITextObject*>(object);
        if (!text->Id().empty() && text->GetPlainText() == text->Id()) text->SetPlainText("");
    }
}

void TZorvLabelWriter::Text(const std::string& id, const std::string& text) {
    FLayout.ObjSetText(id, text);
}

void TZorvLabelWriter::FromControls(
    const TZorvDoc& doc, std::initializer_list<std::pair<const char*, const char*>> pairs) {
    for (auto [id, control] : pairs)
        Text(id, doc.FindControlDef(control));
}

void TZorvLabelWriter::SameNamed(const TZorvDoc& doc, std::initializer_list<const char*> ids) {
    for (const char* id : ids)
        Text(id, doc.FindControlDef(id));
}

void TZorvLabelWriter::Empty(std::initializer_list<const char*> ids) {
    for (const char* id : ids)
        Text(id, "");
}

void TZorvLabelWriter::Barcode(const std::string& id, const std::string& data) {
    FLayout.ObjSetValue(id, "value", data);
}

void TZorvLabelWriter::ParcelA(const TZorvLabelData& d) {
    Text("edUtskriftDat", d.Date);
    Text("sedSTE_KolliNr", "(00)" + d.Pid);
    Barcode("barSTE_KolliNr", "00" + d.Pid);
    Text("sedSTE_Postnumm", d.Postcode);
    Barcode("barSTE_Postnummer", "420" + d.Postcode);
    Text("xedKolli", d.Slash);
    Text("edWeight", d.Weight);
    WeightPict(d.RowWeight);
}

void TZorvLabelWriter::ParcelB(const TZorvLabelData& d) {
    Text("edUtskriftDat", d.Date);
    for (const char* id : {"sedSTE_KolliNr1", "sedSTE_KolliNr2"})
        Text(id, "(00)" + d.Pid);
    Barcode("barSTE_KolliNr", "00" + d.Pid);
    Text("sedSTE_Postnumm", "(420)" + d.Postcode);
    Barcode("barSTE_Postnummer", "420" + d.Postcode);
    for (const char* id : {"xedKolli_1", "xedKolli_2"})
        Text(id, d.Slash);
    for (const char* id : {"edWeight_1", "edWeight_2"})
        Text(id, d.Weight);
    WeightPict(d.RowWeight);
}

// Goes by the weight of the whole goods row, not of one parcel. Both limits are exclusive: 15
// stays white, 25 is black without the X, 25.5 has the X. Box and bars are set each time, so a
// refilled layout keeps nothing of the previous label.
void TZorvLabelWriter::WeightPict(double rowWeight) {
    const bool heavy = rowWeight > 15;
    FLayout.ObjSetValueLI("grpWeight.rectBox", "fill", std::int32_t(heavy ? 0 : 0xFFFFFF));
    for (const char* bar : {"grpWeight.polyX1", "grpWeight.polyX2"})
        FLayout.ObjSetValueLI(bar, "visibility", heavy && rowWeight > 25);
}

std::string StripBlank(const std::string& text, char decimalSeparator) {
    std::string kept;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == decimalSeparator) kept += c;
    return kept;
}

std::string RoundedWeight(double weight) {
    return rtl::Format("%.0f", std::nearbyint(weight)); // the default rounding: halves to even
}

// For example, 12.5 and 40.6 give "12 / 41".
std::string WeightText(double rowWeight, double totalWeight) {
    return RoundedWeight(rowWeight) + " / " + RoundedWeight(totalWeight);
}

std::string WaybillParcelId(const std::string& orgNumber, const std::string& number, int package) {
    // Without this check size() - 6 would wrap round. Number 1234567890 and package 7 give the
    // organisation number followed by 56789 and 007; the last digit, 0, is left out.
    if (number.size() < 6) return {};
    return orgNumber + number.substr(number.size() - 6, 5) + CMRParcelId(package);
}

std::string CMRParcelId(int package) {
    // Three is a minimum: 7 gives 007, and 1000 keeps its four digits.
    return rtl::Format("%.3d", package);
}

// ---- The documents' label counters ----

int TZorvDoc::RowParcels(int row) const {
    int count = 0;
    const std::string text = FindControlDef("edC2R" + std::to_string(row));
    // Empty or unreadable text counts as no parcels, which makes SeekLabelRow pass over the row.
    return rtl::TryStrToInt(rtl::Trim(text), count) ? count : 0;
}

double TZorvDoc::RowWeight(int row) const {
    double weight = 0;
    return ReadNumber(FindControlDef("edC6R" + std::to_string(row)), weight) ? weight : 0;
}

// Moves the counters to the next parcel due and returns its row's parcel count. Rows that are used
// up or have no parcels are passed, and the next one starts at parcel 1. The first row number
// without a control ends the search; the row counter stays there, so a further call gives 0 again.
int TZorvDoc::SeekLabelRow() {
    for (; FindControl("edC2R" + std::to_string(FCurrLabelRow)); ++FCurrLabelRow) {
        const int parcels = RowParcels(FCurrLabelRow);
        if (parcels > 0 && FCurrLabelPackage <= parcels) return parcels;
        FCurrLabelPackage = 1;
    }
    return 0;
}

// The count within the row restarts but FLabelPackage does not: with counters starting at 1, rows
// of 2 and 1 parcels give 1 / 2, 2 / 2, 1 / 1 and the running numbers 1, 2, 3.
void TZorvDoc::LabelDone(int parcels) {
    ++FCurrLabelPackage;
    ++FLabelPackage;
    if (FCurrLabelPackage > parcels) {
        FCurrLabelPackage = 1;
        ++FCurrLabelRow;
    }
}

TZorvLabelData TZorvDoc::NextLabel(const std::string& postcodeControl, double totalWeight) {
    TZorvLabelData d;
    d.Parcels = SeekLabelRow();
    if (d.Parcels == 0) return d;
    const std::string row = std::to_string(FCurrLabelRow);
    d.Postcode = StripBlank(FindControlDef(postcodeControl), FFormat.DecimalSeparator);
    d.Slash = rtl::Format("%d / %d", FCurrLabelPackage, d.Parcels);
    d.Of = rtl::Format("%d av %d", FCurrLabelPackage, d.Parcels);
    d.RowWeight = RowWeight(FCurrLabelRow);
    d.RowWeightText = FindControlDef("edC6R" + row);
    d.Weight = WeightText(d.RowWeight, totalWeight);
    d.Date = LabelDate();
    return d;
}

std::string TZorvDoc::LabelDate() const {
    return rtl::FormatDateTime("ddddd", rtl::Date(), FFormat);
}
