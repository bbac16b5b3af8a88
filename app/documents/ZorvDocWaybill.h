// The waybill: a ten-digit number from the number series, the sender block from the settings,
// seek lists over senders, receivers and goods, 20 goods rows with their totals, and the logo.
#pragma once

#include "app/documents/ZorvDoc.h"

#include <cstdint>

class QLineEdit;
class TQvGDITextObject;
class TZorvLabelWriter;
struct TZorvLabelData;

// The four copies of the waybill, in printing order.
enum TZorvDocWaybillPage { zdwpTi = 0, zdwpTu = 1, zdwpM = 2, zdwpA = 3 };

class TZorvDocWaybill : public TZorvDoc {
public:
    // The base document with the goods list beside the goods rows.
    TZorvDocWaybill(std::unique_ptr<TZorvDocView> svg, std::string fileName, std::string resource);

    // The number on the form: the running number and its check digit; "" (with the message
    // "Zorvandsnumret är ogiltigt") when the running number has not nine digits.
    std::string GetCurrNumber() override;
    // Draws the next number from the cache or the series. "" when none was drawn (the user
    // gave up waiting for the lock, or the series is exhausted or invalid): the document then
    // has no number, so it cannot be saved over another document's file.
    std::string GetNewNumber() override;
    int DocMaxRow() const override { return FDangerous ? 9 : 20; }
    TZorvDocType Type_() const override { return zdtWaybill; }
    std::vector<std::string> PageNames() const override;
    int PageCount() const override { return 4; }
    // Shows the copy `page` (zdwpTi … zdwpA): its number, margin captions and marks.
    void SelectPage(int page) override;
    // The sum of the whole counts of the goods rows (a count that is no integer counts 0).
    int LabelCount() const override;
    // Fills the next parcel's label into the layout in `manager` (ZorvDocWaybillLabels.cpp).
    // Throws rtl::Exception when the waybill number cannot make a parcel id.
    void HandleGetPrintLabel(void* sender, const std::string& layoutName, TQvGDIManager* manager,
                             int index) override;
    // Refused for a layout with a parcel id while the waybill number is missing or too short
    // for it.
    std::string LabelsRefused(const std::string& layoutName) override;
    void NewDoc() override;
    bool Save() override;
    void LoadFromFile(const std::string& fileName, bool readOnly) override;
    void Show() override;
    std::string DocNumber() const override;
    std::string DirName() const override { return "Zorvand"; }
    std::string DocType() const override { return "waybill"; }
    std::string UserName() const override;
    void SumAll() override;
    // Dangerous-goods mode: 9 goods rows, the memo with its caption and tint
    // (ZorvDocWaybillFile.cpp).
    void SetDangerous(bool dangerous) override;

    void HandleSVGAddControl(QObject* sender) override;
    void ControlFont(QWidget* control, QFont& font) const override;
    void HandleEditEnter(QWidget* sender) override;
    void HandleSeekListDblClick() override;
    void HandleDangerousListDblClick() override;

    // Decimals, the weight multiplier and seek options from the settings (every form, also one
    // loaded from a file).
    void ReadOptions();
    // The sender block, carrier and print date of a new document, from the settings.
    void FillSender() override;

    std::int32_t CurrDocNumber() const { return FCurrDocNumber; }
    const std::string& OrgNumber() const { return FOrgNumber; }

protected:
    void AfterLoadDoc() override;
    void ClearDoc() override;

private:
    void FillSender(db::TTable& t);
    void FillReceiver(db::TTable& t);
    // The drawing's text object that shows a total ("fmCount", "fmWeight", "fmVolume"), looked
    // up at each use since another document's template may have replaced the drawing.
    TQvGDITextObject* Total(const char* id) const;
    // The fields of one label by layout; `no` is the waybill number with its check digit.
    void FillLabelA(TZorvLabelWriter& w, const TZorvLabelData& d, const std::string& no) const;
    void FillLabelB(TZorvLabelWriter& w, const TZorvLabelData& d, const std::string& no) const;
    void FillLabelC(TZorvLabelWriter& w, const TZorvLabelData& d, const std::string& no) const;
    void FillLabelD(TZorvLabelWriter& w, const TZorvLabelData& d, const std::string& no) const;

    std::vector<QLineEdit*> FEdsCount, FEdsWeight, FEdsVolume;
    std::int32_t FCurrDocNumber = 0;
    // The organisation number of the parcel ids: read with the number when it was drawn, and
    // kept in the saved document so that a reprint gives the same ids.
    std::string FOrgNumber;
    std::string DocOrgNumber() const override { return FOrgNumber; }
};
