// Label contents shared by the documents that print address labels: which layout a label name
// stands for, the writer that fills a loaded layout by id, and the texts a label is made of.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

class TQvGDIManager;
class TZorvDoc;

// The label layouts the documents know, chosen by the layout's name.
enum TZorvLabelLayout {
    zllA, // 100 x 152 mm ("…100152STE…", both layouts of that size)
    zllB, // 105 x 297 mm, the two-part label ("…105297STE…")
    zllC, // 130 x 100 mm ("…130100E…")
    zllD  // 66 x 34 mm, and any other name
};
TZorvLabelLayout LabelLayoutOf(const std::string& name);

// What one parcel's label shows besides the document's fields.
struct TZorvLabelData {
    int Parcels = 0;           // the parcels of the label's goods row; 0 when none is left
    std::string Pid;           // the parcel id (layouts A and B)
    std::string Postcode;      // the receiver's postcode, digits only
    std::string Slash;         // "1 / 3"
    std::string Of;            // "1 av 3"
    std::string Weight;        // "row / total", rounded
    std::string RowWeightText; // the row's weight as typed
    std::string Date;          // today, as a label shows it
    double RowWeight = 0;
};

// Fills one label into a loaded layout. An id the layout does not hold is skipped.
class TZorvLabelWriter {
public:
    // Empties every text of the layout that still shows its own id (a layout's placeholder),
    // so that a field the label does not write prints empty.
    explicit TZorvLabelWriter(TQvGDIManager& layout);
    void Text(const std::string& id, const std::string& text);
    // Label objects filled from the document's controls: {label id, control name}.
    void FromControls(const TZorvDoc& doc,
                      std::initializer_list<std::pair<const char*, const char*>> pairs);
    // Label objects filled from the document's controls of the same names.
    void SameNamed(const TZorvDoc& doc, std::initializer_list<const char*> ids);
    // Label objects written empty.
    void Empty(std::initializer_list<const char*> ids);
    // The data a barcode object encodes.
    void Barcode(const std::string& id, const std::string& data);
    // The parcel fields of the 100 x 152 layout: date, parcel id and postcode as texts and
    // Code 39 barcodes ("00" + id, "420" + postcode), "1 / 3", the weights and the pictogram.
    void ParcelA(const TZorvLabelData& d);
    // The same on the two-part 105 x 297 layout, whose parcel texts stand twice.
    void ParcelB(const TZorvLabelData& d);
    // The weight pictogram "grpWeight": above 15 a black box, above 25 also the X; else a
    // white box.
    void WeightPict(double rowWeight);

private:
    TQvGDIManager& FLayout;
};

// The digits and decimal separators of `text`, in order (a postcode "123 45" gives "12345").
std::string StripBlank(const std::string& text, char decimalSeparator);
// A weight rounded to a whole number (halves to even), without decimals.
std::string RoundedWeight(double weight);
// "row / total" of the labels' weight field, both rounded.
std::string WeightText(double rowWeight, double totalWeight);
// The parcel identifier of a waybill's parcel (the data of application identifier 00): the
// organisation number, the five characters before the number's check digit, and the running
// parcel number with at least three digits. "" when the number has fewer than six characters.
std::string WaybillParcelId(const std::string& orgNumber, const std::string& number, int package);
// The CMR note has no number: the running parcel number with at least three digits.
std::string CMRParcelId(int package);
