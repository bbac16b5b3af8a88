// The CMR international consignment note: five copies with captions in two languages, a number
// made from the date and time (fixed once per note), the CMR sender and consignee boxes, six
// goods rows and the charges paid by the sender and by the consignee with their two sums.
#pragma once

#include "app/documents/ZorvDoc.h"

#include <array>

class QLineEdit;

class TZorvDocCMR : public TZorvDoc {
public:
    // The base document with the copy captions in Swedish and English.
    TZorvDocCMR(std::unique_ptr<TZorvDocView> svg, std::string fileName, std::string resource);

    // The note's own number ("CMR" + 14 digits), taken once; "" before it has one.
    std::string GetCurrNumber() override { return FNumber; }
    // Takes a new number for this note and returns it; "" when the user gave up waiting for the
    // number lock (the note keeps no number then).
    std::string GetNewNumber() override;
    int DocMaxRow() const override { return 6; }
    TZorvDocType Type_() const override { return zdtCMR; }
    int PageCount() const override { return 5; }
    // The copy captions of the first caption language, whatever the interface language.
    std::vector<std::string> PageNames() const override;
    // Shows copy `page` (0 to 4): its number and its captions in the two languages.
    void SelectPage(int page) override;
    // The sum of the whole parcel counts of the goods rows (one label per parcel).
    int LabelCount() const override;
    // Fills the next parcel's label into the layout in `manager` (ZorvDocCMRLabels.cpp).
    void HandleGetPrintLabel(void* sender, const std::string& layoutName, TQvGDIManager* manager,
                             int index) override;
    void NewDoc() override;
    // Saves as "CMR/<number>.xml" with a row in the CMR table, then starts a new note. A note
    // without a number is not saved (an error dialog says so).
    bool Save() override;
    // A saved note keeps the number of its file; a template starts a new note with a new number.
    void LoadFromFile(const std::string& fileName, bool readOnly) override;
    void Show() override;
    // The note's number, so that mail subject, mail log and file name agree.
    std::string DocNumber() const override { return FNumber; }
    std::string DocType() const override { return "cmr"; }
    std::string DirName() const override { return "CMR"; }
    std::string UserName() const override { return "CMR"; }

    void HandleSVGAddControl(QObject* sender) override;
    void HandleEditEnter(QWidget* sender) override;
    void HandleEditExit(QWidget* sender) override;
    void HandleSeekListDblClick() override;
    void HandleDangerousListDblClick() override {}

    // Decimals and the weight-volume switch; the name prompts go when their search is off.
    void ReadOptions();
    // Recomputes the sums of the sender's and the consignee's charges into the drawing.
    void SumCosts();
    // The sum of the weights of the goods rows (a text that is no number counts 0).
    double CalcWeight() const;
    // Writes the captions of the two chosen languages ("CMR.ini" [Languages] Line1, Line2) from
    // "CMRLanguages.xlsx" of the data folder into the drawing ("lbl<key>R1", "lbl<key>R2") and
    // into the copy captions; without the workbook the template's and the constructor's stay.
    // A workbook that cannot be read throws (the drawing's batch of changes is ended).
    void SetLanguages();

    // Copy captions by copy (0 to 4) in the first and the second caption language.
    std::array<std::string, 5> FPageNamesLang1;
    std::array<std::string, 5> FPageNamesLang2;

protected:
    void AfterLoadDoc() override;
    // The sender's four edits of a new note, from the settings.
    void FillSender() override;

private:
    // The amount to pay of the charge edits `prefix` + 1 … 4 read in the user's number format:
    // the deductions of the second row taken off, the other rows added.
    double SumCharges(const char* prefix) const;
    // Fills the name, address, "zip city" and country edits `prefix` + 1 … 4 from the current
    // record of the senders or receivers table.
    void FillAddress(const char* prefix, const std::string& name, const std::string& address,
                     const std::string& zipCity, const std::string& country) const;

    std::vector<QLineEdit*> FEdsCount;
    std::string FNumber; // this note's number; "" for none
};

// Rounds to the nearest whole number, a half to the even neighbour (22.5 gives 22).
double RoundHalfEven(double value);
