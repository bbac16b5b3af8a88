// The delivery note ("Följesedel"): a one-page form with 21 goods rows, the sender's letterhead
// as drawing texts, the receiver register filling consignee and buyer, and its own running
// number in UserDoc.ini, taken under the data folder's lock.
#pragma once

#include "app/documents/ZorvDoc.h"

#include <cstdint>
#include <optional>

class QLineEdit;

class TZorvDocDeliveryNote : public TZorvDoc {
public:
    // The base document with the goods search on column 4 and the goods list in layout B.
    TZorvDocDeliveryNote(std::unique_ptr<TZorvDocView> svg, std::string fileName,
                         std::string resource);

    // The document's own number as shown ("lblNummer"); "" before it has one.
    std::string GetCurrNumber() override;
    // Takes the next number of the counter for this document, shows it and returns it; "" when
    // the user gave up waiting for the lock (the document keeps no number then).
    std::string GetNewNumber() override;
    int DocMaxRow() const override { return 21; }
    TZorvDocType Type_() const override { return zdtDeliveryNote; }
    void HandleGetPrintLabel(void*, const std::string&, TQvGDIManager*, int) override {}
    // The sum of the whole parcel counts of the goods rows.
    int LabelCount() const override;
    void NewDoc() override;
    // Saves as "Eget/<number>.xml" with a row in the delivery-note table, then starts a new
    // note. A note without a number is not saved (an error dialog says so).
    bool Save() override;
    // A saved note keeps the number of its table row (of its file name without one) and its
    // file; a template gets a new number.
    void LoadFromFile(const std::string& fileName, bool readOnly) override;
    void Show() override;
    std::string DocNumber() const override { return NumberText(); }
    std::string DocType() const override { return "deliveryNote"; }
    std::string DirName() const override { return "Eget"; }
    std::string UserName() const override;

    void HandleSVGAddControl(QObject* sender) override;
    void HandleEditEnter(QWidget* sender) override;
    void HandleSeekListDblClick() override;
    // A goods pick fills packing mark, parcel count and goods type.
    void AddGoodsRow(int row, int itemId) override;
    void HandleDangerousListDblClick() override {}

    std::int32_t Number() const { return FNumber; }

protected:
    void AfterLoadDoc() override;

private:
    std::string NumberText() const;
    void ShowNumber();
    // The sender block of the drawing, from the settings.
    void FillSender() override;

    std::vector<QLineEdit*> FEdsCount;
    std::int32_t FNumber = 0; // this document's number; 0 for none
    std::string FSavedFile;   // the file of a reopened saved note; "" for a new note
};

// Takes the next delivery-note number from "UserDoc.ini" [Number] Current (1000 when absent) of
// the data folder under its lock, storing the next one; nothing when the user gave up waiting
// for the lock. A file that cannot be written throws rtl::Exception (the counter unchanged).
std::optional<std::int32_t> TakeDeliveryNoteNumber(const std::string& dataFolder,
                                                   int lockWaitMs = 5000);
