// The CMR note's address labels: one per parcel, filled from the note's sender, consignee and
// instruction fields into the chosen layout. The note has no waybill number: its parcel id is
// the running parcel number alone, and the waybill's number fields stay empty.
#include "app/documents/ZorvDocCMR.h"
#include "app/documents/ZorvLabels.h"

namespace {

// Fills one address label per call from the CMR note's own fields. The handler asks NextLabel for
// the data of the next parcel, stops when that reports no parcels, adds the parcel id and picks
// one of four fill functions through a table indexed by layout. Each fill function copies note
// controls into label fields by name pairs, the label's field first and the note's second, and
// then sets or blanks what the note cannot supply. LabelDone comes last, once the label is filled.
void FillA(const TZorvDoc& doc, TZorvLabelWriter& w, const TZorvLabelData& d) {
    w.FromControls(doc, {{"edAvsAdr1", "SenderAddr1"},
                         {"edAvsAdr2", "SenderAddr2"},
                         {"edAvsOrt", "SenderAddr3"},
                         {"edAvsTfn", "SenderAddr4"},
                         {"edMotAdr1", "ConsigneeAddr1"},
                         {"edMotAdr2", "ConsigneeAddr2"},
                         {"edMotPostnummer", "ConsigneeAddr3"},
                         {"edMotOrt", "ConsigneeAddr4"},
                         {"edLevAnv1", "SendersInst1"},
                         {"edLevAnv2", "SendersInst2"}});
    w.Empty({"edZorvNr", "sedSTE_ZorvNr"});
    w.ParcelA(d);
}

void FillB(const TZorvDoc& doc, TZorvLabelWriter& w, const TZorvLabelData& d) {
    // One note field may feed several places on this layout: ConsigneeAddr1 goes to edMotAdr1,
    // edMotAdr1_2 and edMotAdr1_3. A change of source field has to be made in each of its pairs,
    // or the copies on one label disagree.
    w.FromControls(doc, {{"edAvsAdr1", "SenderAddr1"},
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
    w.Empty({"edEfterkravKr", "edGironr", "edZorvNr_1", "edZorvNr_2", "edZorvNr_3", "edMotRef_1",
             "edMotRef_2"});
    // The waybill-number barcodes stay empty; the parcel id stands as on the 100 x 152 label,
    // so that this layout's parcel barcode carries its data too.
    w.Barcode("barSTE_Zorvnr", "");
    w.Barcode("barSTE_AvsGAN", "");
    w.Text("edAvsGAN", "(96)");
    w.ParcelB(d);
}

void FillC(const TZorvDoc& doc, TZorvLabelWriter& w, const TZorvLabelData& d) {
    // Here edMotOrt is filled from PlaceDel1, while the other three layouts take it from
    // ConsigneeAddr4.
    w.FromControls(doc, {{"edAvsAdr1", "SenderAddr1"},
                         {"edAvsAdr2", "SenderAddr2"},
                         {"edAvsAdr3", "SenderAddr3"},
                         {"edMotAdr1", "ConsigneeAddr1"},
                         {"edMotAdr2", "ConsigneeAddr2"},
                         {"edMotPostnummer", "ConsigneeAddr3"},
                         {"edMotOrt", "PlaceDel1"},
                         {"edLevAnv1", "SendersInst1"},
                         {"edLevAnv2", "SendersInst2"}});
    w.Empty({"edZorvNr", "edBestOrt", "_edBestOrtKod", "edAvisering"});
    w.Barcode("barNr", "");
    // This layout calls neither ParcelA nor ParcelB, so the parcel count and weight texts are set
    // one by one.
    w.Text("xedKolli", d.Of);
    w.Text("edWeight", d.RowWeightText);
}

void FillD(const TZorvDoc& doc, TZorvLabelWriter& w, const TZorvLabelData& d) {
    w.FromControls(doc, {{"edAvsAdr1", "SenderAddr1"},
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
    // Leaving here also skips LabelDone, so a call without a drawing does not use up a parcel.
    if (!manager) return;
    TZorvLabelWriter w(*manager);
    TZorvLabelData d = NextLabel("ConsigneeAddr3", CalcWeight());
    if (d.Parcels == 0) return; // every parcel has its label
    // The id has to be in d before the fill, because FillA and FillB hand d on to ParcelA and
    // ParcelB.
    d.Pid = CMRParcelId(FLabelPackage);
    using TFill = void (*)(const TZorvDoc&, TZorvLabelWriter&, const TZorvLabelData&);
    // The value of LabelLayoutOf is used directly as the index, so the order here must follow its
    // layout values, and a further layout needs its own entry.
    static constexpr TFill kFill[] = {FillA, FillB, FillC, FillD};
    kFill[LabelLayoutOf(layoutName)](*this, w, d);
    // Reached only when the fill has returned; an exception on the way leaves this label not
    // reported as done.
    LabelDone(d.Parcels);
}
