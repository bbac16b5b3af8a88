// The CMR note's address labels: one per parcel, filled from the note's sender, consignee and
// instruction fields into the chosen layout. The note has no waybill number: its parcel id is
// the running parcel number alone, and the waybill's number fields stay empty.
#include "app/documents/ZorvDocCMR.h"
#include "app/documents/ZorvLabels.h"
#include "platform/rtl/NumText.h"

namespace {

struct TCMRLabel {
    std::string Pid;      // the parcel id
    std::string Postcode; // the consignee's postcode, digits only
    std::string Slash;    // "1 / 3"
    std::string Of;       // "1 av 3"
    std::string Weight;   // "row / total", rounded
    std::string RowWeightText;
    std::string Date;
    double RowWeight = 0;
};

// Label objects filled from controls of the note: {label id, control name}.
void FromControls(const TZorvDoc& doc, TZorvLabelWriter& w,
                  std::initializer_list<std::pair<const char*, const char*>> pairs) {
    for (auto [id, control] : pairs)
        w.Text(id, doc.FindControlDef(control));
}

void Empty(TZorvLabelWriter& w, std::initializer_list<const char*> ids) {
    for (const char* id : ids)
        w.Text(id, "");
}

void FillA(const TZorvDoc& doc, TZorvLabelWriter& w, const TCMRLabel& d) {
    FromControls(doc, w,
                 {{"edAvsAdr1", "SenderAddr1"},
                  {"edAvsAdr2", "SenderAddr2"},
                  {"edAvsOrt", "SenderAddr3"},
                  {"edAvsTfn", "SenderAddr4"},
                  {"edMotAdr1", "ConsigneeAddr1"},
                  {"edMotAdr2", "ConsigneeAddr2"},
                  {"edMotPostnummer", "ConsigneeAddr3"},
                  {"edMotOrt", "ConsigneeAddr4"},
                  {"edLevAnv1", "SendersInst1"},
                  {"edLevAnv2", "SendersInst2"}});
    w.Text("edUtskriftDat", d.Date);
    Empty(w, {"edZorvNr", "sedSTE_ZorvNr"});
    w.Text("sedSTE_KolliNr", "(00)" + d.Pid);
    w.Barcode("barSTE_KolliNr", "00" + d.Pid);
    w.Text("sedSTE_Postnumm", d.Postcode);
    w.Barcode("barSTE_Postnummer", "420" + d.Postcode);
    w.Text("xedKolli", d.Slash);
    w.Text("edWeight", d.Weight);
    w.WeightPict(d.RowWeight);
}

void FillB(const TZorvDoc& doc, TZorvLabelWriter& w, const TCMRLabel& d) {
    FromControls(doc, w,
                 {{"edAvsAdr1", "SenderAddr1"},
                  {"edAvsAdr2", "SenderAddr2"},
                  {"edAvsOrt", "SenderAddr3"},
                  {"edAvsTfn", "SenderAddr4"},
                  {"edAvsAdr1_2", "SenderAddr1"},
                  {"edAvsAdr2_2", "SenderAddr2"},
                  {"edAvsOrt_2", "SenderAddr3"},
                  {"edMotAdr1", "ConsigneeAddr1"},
                  {"edMotAdr2", "ConsigneeAddr2"},
                  {"edMotPostnummer", "ConsigneeAddr3"},
                  {"edMotOrt", "ConsigneeAddr4"},
                  {"edMotAdr1_2", "ConsigneeAddr1"},
                  {"edMotAdr2_2", "ConsigneeAddr2"},
                  {"edMotPostnr_2", "ConsigneeAddr3"},
                  {"edMotOrt_2", "ConsigneeAddr4"},
                  {"edMotAdr1_3", "ConsigneeAddr1"},
                  {"edLevAnv1", "SendersInst1"},
                  {"edLevAnv2", "SendersInst2"}});
    w.Text("edUtskriftDat", d.Date);
    Empty(w, {"edEfterkravKr", "edGironr", "edZorvNr_1", "edZorvNr_2", "edZorvNr_3", "edMotRef_1",
              "edMotRef_2"});
    // The parcel id as on the 100 x 152 label, so that this layout's parcel barcode carries
    // its data too; the waybill-number barcodes stay empty.
    w.Text("sedSTE_KolliNr1", "(00)" + d.Pid);
    w.Text("sedSTE_KolliNr2", "(00)" + d.Pid);
    w.Barcode("barSTE_KolliNr", "00" + d.Pid);
    w.Barcode("barSTE_Zorvnr", "");
    w.Barcode("barSTE_AvsGAN", "");
    w.Text("edAvsGAN", "(96)");
    w.Text("sedSTE_Postnumm", "(420)" + d.Postcode);
    w.Barcode("barSTE_Postnummer", "420" + d.Postcode);
    for (const char* id : {"xedKolli_1", "xedKolli_2"})
        w.Text(id, d.Slash);
    for (const char* id : {"edWeight_1", "edWeight_2"})
        w.Text(id, d.Weight);
    w.WeightPict(d.RowWeight);
}

void FillC(const TZorvDoc& doc, TZorvLabelWriter& w, const TCMRLabel& d) {
    FromControls(doc, w,
                 {{"edAvsAdr1", "SenderAddr1"},
                  {"edAvsAdr2", "SenderAddr2"},
                  {"edAvsAdr3", "SenderAddr3"},
                  {"edMotAdr1", "ConsigneeAddr1"},
                  {"edMotAdr2", "ConsigneeAddr2"},
                  {"edMotPostnummer", "ConsigneeAddr3"},
                  {"edMotOrt", "PlaceDel1"},
                  {"edLevAnv1", "SendersInst1"},
                  {"edLevAnv2", "SendersInst2"}});
    Empty(w, {"edZorvNr", "edBestOrt", "_edBestOrtKod", "edAvisering"});
    w.Barcode("barNr", "");
    w.Text("xedKolli", d.Of);
    w.Text("edWeight", d.RowWeightText);
}

void FillD(const TZorvDoc& doc, TZorvLabelWriter& w, const TCMRLabel& d) {
    FromControls(doc, w,
                 {{"edAvsAdr1", "SenderAddr1"},
                  {"edMotAdr1", "ConsigneeAddr1"},
                  {"edMotAdr2", "ConsigneeAddr2"},
                  {"edMotPostnummer", "ConsigneeAddr3"},
                  {"edMotOrt", "ConsigneeAddr4"}});
    w.Text("xedKolli", d.Of);
    w.Text("edWeight", d.RowWeightText);
}

} // namespace

void TZorvDocCMR::HandleGetPrintLabel(void*, const std::string& layoutName, TQvGDIManager* manager,
                                      int) {
    if (!manager) return;
    TZorvLabelWriter w(*manager);
    const int parcels = SeekLabelRow();
    if (parcels == 0) return; // every parcel has its label
    const int row = FCurrLabelRow;
    TCMRLabel d;
    d.Pid = CMRParcelId(FLabelPackage);
    d.Postcode = StripBlank(FindControlDef("ConsigneeAddr3"), FFormat.DecimalSeparator);
    d.Slash = rtl::Format("%d / %d", FCurrLabelPackage, parcels);
    d.Of = rtl::Format("%d av %d", FCurrLabelPackage, parcels);
    d.RowWeight = RowWeight(row);
    d.RowWeightText = FindControlDef("edC6R" + std::to_string(row));
    d.Weight = WeightText(d.RowWeight, CalcWeight());
    d.Date = LabelDate();
    switch (LabelLayoutOf(layoutName)) {
    case zllA:
        FillA(*this, w, d);
        break;
    case zllB:
        FillB(*this, w, d);
        break;
    case zllC:
        FillC(*this, w, d);
        break;
    case zllD:
        FillD(*this, w, d);
        break;
    }
    LabelDone(parcels);
}
