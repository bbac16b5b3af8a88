// The waybill's address labels: one per parcel, filled from the form's fields into the chosen
// layout, with the parcel id and the receiver's postcode as Code 39 barcodes.
#include "app/common/FreightLang.h"
#include "app/documents/ZorvDocWaybill.h"
#include "app/documents/ZorvLabels.h"
#include "graphics/model/QvGDIText.h"
#include "platform/rtl/Exception.h"

// Prints the waybill's address labels, one per call: the print handler refuses a waybill without a
// usable parcel id, asks NextLabel for the parcel that is due, has the fill method of the chosen
// layout write the fields, and moves the counters on with LabelDone. The refusal covers only
// layouts A and B, whose labels carry the parcel id. It tests with package 1, because whether the
// id comes out empty depends on the waybill number's length and not on the package.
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
    // Refusing comes before the writer and the counters are touched, so a refused label leaves the
    // layout as loaded and the same parcel still due.
    const std::string refused = LabelsRefused(layoutName);
    if (!refused.empty()) throw rtl::Exception(refused);
    TZorvLabelWriter w(*manager);
    double total = 0;
    if (TQvGDITextObject* sum = Total("fmWeight")) ReadNumber(sum->GetPlainText(), total);
    TZorvLabelData d = NextLabel("edMotPostnummer", total);
    if (d.Parcels == 0) return; // every parcel has its label
    const std::string no = FindControlDef("edZorvNr");
    // FLabelPackage runs on across the goods rows, unlike the count within the row shown as "1 /
    // 3", so parcels of different rows get different ids.
    d.Pid = WaybillParcelId(FOrgNumber, no, FLabelPackage);
    using TFill = void (TZorvDocWaybill::*)(TZorvLabelWriter&, const TZorvLabelData&,
                                            const std::string&) const;
    // Indexed by TZorvLabelLayout, so the entries must stand in the order zllA to zllD; a new
    // layout needs its entry here too.
    static constexpr TFill kFill[] = {&TZorvDocWaybill::FillLabelA, &TZorvDocWaybill::FillLabelB,
                                      &TZorvDocWaybill::FillLabelC, &TZorvDocWaybill::FillLabelD};
    (this->*kFill[LabelLayoutOf(layoutName)])(w, d, no);
    // Moved on only after the label is filled: the texts and the id above are made from the
    // counters as they stood.
    LabelDone(d.Parcels);
}

void TZorvDocWaybill::FillLabelA(TZorvLabelWriter& w, const TZorvLabelData& d,
                                 const std::string& no) const {
    w.SameNamed(*this, {"edAvsAdr1", "edAvsAdr2", "edAvsOrt", "edAvsTfn", "edMotAdr1", "edMotAdr2",
                        "edMotPostnummer", "edMotOrt", "edLevAnv1", "edLevAnv2", "edZorvNr"});
    w.ParcelA(d);
    w.Text("sedSTE_ZorvNr", no);
}

void TZorvDocWaybill::FillLabelB(TZorvLabelWriter& w, const TZorvLabelData& d,
                                 const std::string& no) const {
    w.SameNamed(*this, {"edAvsAdr1", "edAvsAdr2", "edAvsOrt", "edAvsTfn", "edMotAdr1", "edMotAdr2",
                        "edMotPostnummer", "edMotOrt", "edEfterkravKr", "edGironr", "edLevAnv1",
                        "edLevAnv2"});
    w.FromControls(*this, {{"edAvsAdr1_2", "edAvsAdr1"},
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
    w.Text("edZorvNr_2", "(93)" + no);
    w.Barcode("barSTE_Zorvnr", "93" + no); // the waybill number, as its caption says
    const std::string gan = FindControlDef("edAvsGAN");
    w.Text("edAvsGAN", "(96)" + gan);
    // The brackets round 93 and 96 belong to the readable texts only; the barcode gets bare
    // digits, so number 1234567890 and GAN 55 give "9312345678909655".
    w.Barcode("barSTE_AvsGAN", "93" + no + "96" + gan);
    w.ParcelB(d);
}

void TZorvDocWaybill::FillLabelC(TZorvLabelWriter& w, const TZorvLabelData& d,
                                 const std::string& no) const {
    w.SameNamed(*this, {"edAvsAdr1", "edAvsAdr2", "edAvsGAN", "edTranspFrtg", "edMotAdr1",
                        "edMotAdr2", "edMotPostnummer", "edMotOrt", "edMotGAN", "edBestOrt",
                        "edLevAnv1", "edLevAnv2", "edAvisering", "edZorvNr"});
    w.FromControls(*this, {{"edAvsAdr3", "edAvsOrt"}});
    // The barcode gets only the digits and decimal separators of the number, while edZorvNr shows
    // it as typed.
    w.Barcode("barNr", StripBlank(no, FFormat.DecimalSeparator));
    w.Text("xedKolli", d.Of);
    w.Text("edWeight", d.RowWeightText);
}

// The number is unnamed because this layout does not print it; the parameter stays so that the
// method fits kFill's type.
void TZorvDocWaybill::FillLabelD(TZorvLabelWriter& w, const TZorvLabelData& d,
                                 const std::string&) const {
    w.SameNamed(*this, {"edAvsAdr1", "edMotAdr1", "edMotAdr2", "edMotPostnummer", "edMotOrt"});
    w.Text("xedKolli", d.Of);
    w.Text("edWeight", d.RowWeightText);
}
