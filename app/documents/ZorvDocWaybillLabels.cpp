// The waybill's address labels: one per parcel, filled from the form's fields into the chosen
// layout, with the parcel id and the receiver's postcode as Code 39 barcodes.
#include "app/FreightLang.h"
#include "app/documents/ZorvDocWaybill.h"
#include "app/documents/ZorvLabels.h"
#include "graphics/model/QvGDIText.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/NumText.h"

struct TZorvDocWaybill::TLabelData {
    std::string No;       // the waybill number with its check digit
    std::string Pid;      // the parcel id (layouts A and B)
    std::string Postcode; // the receiver's postcode, digits only
    std::string Slash;    // "1 / 3"
    std::string Of;       // "1 av 3"
    std::string Weight;   // "row / total", rounded
    std::string RowWeightText;
    double RowWeight = 0;
};

namespace {

// Control names whose text goes into the label object of the same name.
void SameNamed(const TZorvDoc& doc, TZorvLabelWriter& w, std::initializer_list<const char*> ids) {
    for (const char* id : ids)
        w.Text(id, doc.FindControlDef(id));
}

// Label objects filled from a control of another name: {label id, control name}.
void Renamed(const TZorvDoc& doc, TZorvLabelWriter& w,
             std::initializer_list<std::pair<const char*, const char*>> pairs) {
    for (auto [id, control] : pairs)
        w.Text(id, doc.FindControlDef(control));
}

} // namespace

std::string TZorvDocWaybill::LabelsRefused(const std::string& layoutName) {
    const TZorvLabelLayout layout = LabelLayoutOf(layoutName);
    if (layout != zllA && layout != zllB) return {}; // no parcel id on the others
    if (!WaybillParcelId(FOrgNumber, FindControlDef("edZorvNr"), 1).empty()) return {};
    return LangText("Zorvandsnumret saknas eller är för kort för kolli-id. Etiketterna kan inte "
                    "skrivas ut.",
                    "The waybill number is missing or too short for the parcel id. The labels "
                    "cannot be printed.");
}

void TZorvDocWaybill::HandleGetPrintLabel(void*, const std::string& layoutName,
                                          TQvGDIManager* manager, int) {
    if (!manager) return;
    const std::string refused = LabelsRefused(layoutName);
    if (!refused.empty()) throw rtl::Exception(refused);
    TZorvLabelWriter w(*manager);
    const int parcels = SeekLabelRow();
    if (parcels == 0) return; // every parcel has its label
    const int row = FCurrLabelRow;
    TLabelData d;
    d.No = FindControlDef("edZorvNr");
    d.Pid = WaybillParcelId(FOrgNumber, d.No, FLabelPackage);
    d.Postcode = StripBlank(FindControlDef("edMotPostnummer"), FFormat.DecimalSeparator);
    d.Slash = rtl::Format("%d / %d", FCurrLabelPackage, parcels);
    d.Of = rtl::Format("%d av %d", FCurrLabelPackage, parcels);
    d.RowWeight = RowWeight(row);
    d.RowWeightText = FindControlDef("edC6R" + std::to_string(row));
    double total = 0;
    if (TQvGDITextObject* sum = Total("fmWeight")) ReadNumber(sum->GetPlainText(), total);
    d.Weight = WeightText(d.RowWeight, total);
    switch (LabelLayoutOf(layoutName)) {
    case zllA:
        FillLabelA(w, d);
        break;
    case zllB:
        FillLabelB(w, d);
        break;
    case zllC:
        FillLabelC(w, d);
        break;
    case zllD:
        FillLabelD(w, d);
        break;
    }
    LabelDone(parcels);
}

void TZorvDocWaybill::FillLabelA(TZorvLabelWriter& w, const TLabelData& d) const {
    SameNamed(*this, w,
              {"edAvsAdr1", "edAvsAdr2", "edAvsOrt", "edAvsTfn", "edMotAdr1", "edMotAdr2",
               "edMotPostnummer", "edMotOrt", "edLevAnv1", "edLevAnv2", "edZorvNr"});
    w.Text("edUtskriftDat", LabelDate());
    w.Text("sedSTE_KolliNr", "(00)" + d.Pid);
    w.Barcode("barSTE_KolliNr", "00" + d.Pid);
    w.Text("sedSTE_ZorvNr", d.No);
    w.Text("sedSTE_Postnumm", d.Postcode);
    w.Barcode("barSTE_Postnummer", "420" + d.Postcode);
    w.Text("xedKolli", d.Slash);
    w.Text("edWeight", d.Weight);
    w.WeightPict(d.RowWeight);
}

void TZorvDocWaybill::FillLabelB(TZorvLabelWriter& w, const TLabelData& d) const {
    SameNamed(*this, w,
              {"edAvsAdr1", "edAvsAdr2", "edAvsOrt", "edAvsTfn", "edMotAdr1", "edMotAdr2",
               "edMotPostnummer", "edMotOrt", "edEfterkravKr", "edGironr", "edLevAnv1",
               "edLevAnv2"});
    Renamed(*this, w,
            {{"edAvsAdr1_2", "edAvsAdr1"},
             {"edAvsAdr2_2", "edAvsAdr2"},
             {"edAvsOrt_2", "edAvsOrt"},
             {"edMotAdr1_2", "edMotAdr1"},
             {"edMotAdr2_2", "edMotAdr2"},
             {"edMotPostnr_2", "edMotPostnummer"},
             {"edMotOrt_2", "edMotOrt"},
             {"edMotAdr1_3", "edMotAdr1"},
             {"edZorvNr_1", "edZorvNr"},
             {"edZorvNr_3", "edZorvNr"},
             {"edMotRef_1", "edMotRef"},
             {"edMotRef_2", "edMotRef"}});
    w.Text("edUtskriftDat", LabelDate());
    w.Text("edZorvNr_2", "(93)" + d.No);
    w.Barcode("barSTE_Zorvnr", "93" + d.No); // the waybill number, as its caption says
    w.Text("sedSTE_KolliNr1", "(00)" + d.Pid);
    w.Text("sedSTE_KolliNr2", "(00)" + d.Pid);
    w.Barcode("barSTE_KolliNr", "00" + d.Pid);
    const std::string gan = FindControlDef("edAvsGAN");
    w.Text("edAvsGAN", "(96)" + gan);
    w.Barcode("barSTE_AvsGAN", "93" + d.No + "96" + gan);
    w.Text("sedSTE_Postnumm", "(420)" + d.Postcode);
    w.Barcode("barSTE_Postnummer", "420" + d.Postcode);
    for (const char* id : {"xedKolli_1", "xedKolli_2"})
        w.Text(id, d.Slash);
    for (const char* id : {"edWeight_1", "edWeight_2"})
        w.Text(id, d.Weight);
    w.WeightPict(d.RowWeight);
}

void TZorvDocWaybill::FillLabelC(TZorvLabelWriter& w, const TLabelData& d) const {
    SameNamed(*this, w,
              {"edAvsAdr1", "edAvsAdr2", "edAvsGAN", "edTranspFrtg", "edMotAdr1", "edMotAdr2",
               "edMotPostnummer", "edMotOrt", "edMotGAN", "edBestOrt", "edLevAnv1", "edLevAnv2",
               "edAvisering", "edZorvNr"});
    Renamed(*this, w, {{"edAvsAdr3", "edAvsOrt"}});
    w.Barcode("barNr", StripBlank(d.No, FFormat.DecimalSeparator));
    w.Text("xedKolli", d.Of);
    w.Text("edWeight", d.RowWeightText);
}

void TZorvDocWaybill::FillLabelD(TZorvLabelWriter& w, const TLabelData& d) const {
    SameNamed(*this, w, {"edAvsAdr1", "edMotAdr1", "edMotAdr2", "edMotPostnummer", "edMotOrt"});
    w.Text("xedKolli", d.Of);
    w.Text("edWeight", d.RowWeightText);
}
