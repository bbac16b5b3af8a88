// The waybill: numbering, the sender block, seek handling, goods picks and totals.
#include "app/documents/ZorvDocWaybill.h"

#include "app/common/FreightLang.h"
#include "app/data/DM1.h"
#include "app/documents/WaybillNumber.h"
#include "app/documents/ZorvDocView.h"
#include "app/settings/IniKeys.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/SysVar.h"
#include "graphics/controls/QvFMXListView.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "platform/db/Table.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/StrUtils.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>

namespace {

// All 20 rows get their total hooks at once, also the ones beyond the 9 that DocMaxRow() allows in
// dangerous-goods mode, so switching that mode needs no new hooks.
constexpr int kGoodsRows = 20;

} // namespace

TZorvDocWaybill::TZorvDocWaybill(std::unique_ptr<TZorvDocView> svg, std::string fileName,
                                 std::string resource)
    : TZorvDoc(std::move(svg), std::move(fileName), std::move(resource)) {
    FGoodsListX = 90.7;
}

// ---- Numbers ----

std::string TZorvDocWaybill::GetCurrNumber() {
    const std::string number = WaybillNumberText(FCurrDocNumber);
    // The 0 that GetNewNumber leaves after a failed draw ends here too, so asking for the number
    // of an unnumbered document shows the message.
    if (number.empty())
        gui::ErrorDialog(LangText("Zorvandsnumret är ogiltigt", "Serial number is invalid"));
    return number;
}

std::string TZorvDocWaybill::GetNewNumber() {
    const std::optional<TWaybillNumber> drawn = DrawWaybillNumber(ProgDataPath);
    if (!drawn) {
        // Without this reset the document would go on carrying the running number of the one
        // before it.
        FCurrDocNumber = 0;
        return {};
    }
    // Both values come from the same draw and must stay a pair, since the parcel ids are built
    // with the organisation number that belongs to this number.
    FCurrDocNumber = drawn->Number;
    FOrgNumber = drawn->OrgNumber;
    return WaybillNumberText(FCurrDocNumber);
}

// Reads the field on the form, not FCurrDocNumber, so the caller gets the text that is shown
// there.
std::string TZorvDocWaybill::DocNumber() const {
    return FindControlDef("edZorvNr");
}

// ---- Kind values ----

std::vector<std::string> TZorvDocWaybill::PageNames() const {
    // The position in this list is the page index, so the order must follow TZorvDocWaybillPage
    // and the length must match PageCount().
    return {"1, Transportinstruktioner", "2, Transportföretagets utlämningskvitto",
            "3, Mottagarens blad", "4, Avsändarens blad"};
}

std::string TZorvDocWaybill::UserName() const {
    return LangText("Zorvand", "Waybill");
}

int TZorvDocWaybill::LabelCount() const {
    return SumOfCounts(FEdsCount);
}

// ---- Life of the shown waybill ----

void TZorvDocWaybill::Show() {
    // Comes before the base Show, because the form is already set up and filled in when that call
    // returns.
    ReadGoodsFont(ZorvandIni::File);
    TZorvDoc::Show(); // ends with NewDoc, which draws the one number of the new document
    SetGoodsColumns({158, 43, 45, 187, 66, 82, 80});
    // The marks for dangerous goods start out hidden, in step with the SetDangerous(false) that
    // ClearDoc has just run through NewDoc.
    if (TQvGDIManager* drawing = Drawing()) {
        drawing->ObjSetVisible("lblFarligt", false);
        drawing->ObjSetVisible("rectDangerous", false);
    }
    if (QWidget* memo = FindControl("memFarligt")) {
        memo->hide();
        // ControlFont works on a copy, and the memo gets it back only if something changed, which
        // spares a needless font change.
        QFont font = memo->font();
        ControlFont(memo, font);
        if (font != memo->font()) memo->setFont(font);
    }
    if (QWidget* button = FindControl("btnSaveDangerous")) button->hide();
    SelectPage(zdwpTi);
}

// Options are read again at each clearing, so a changed setting takes effect with the next new
// document and not only when the form is opened again.
void TZorvDocWaybill::ClearDoc() {
    TZorvDoc::ClearDoc();
    SetDangerous(false);
    ReadOptions();
}

// Clearing has to come first, as the sender block and the number are written into the emptied
// form. If the draw fails, GetNewNumber returns "" and the number field is left empty.
void TZorvDocWaybill::NewDoc() {
    ClearDoc();
    FillSender();
    // Without a form on the view (its template could not be read) no number is spent.
    if (FindControl("edZorvNr")) FindAndSetEdit("edZorvNr", GetNewNumber());
    NewDocDone();
}

void TZorvDocWaybill::AfterLoadDoc() {
    // A changed count redoes all three totals, because the weight and volume sums also take the
    // counts as input. A changed weight or volume redoes just its own total.
    SetCalc(FEdsCount, 2, kGoodsRows, [this] { SumAll(); });
    SetCalc(FEdsWeight, 6, kGoodsRows,
            [this] { SumRows(FEdsWeight, &FEdsCount, Total("fmWeight"), FDecimalsSumWeight); });
    SetCalc(FEdsVolume, 7, kGoodsRows,
            [this] { SumRows(FEdsVolume, &FEdsCount, Total("fmVolume"), FDecimalsSumVolume); });
    if (TQvGDIManager* drawing = Drawing())
        for (const char* id : {"fmCount", "fmWeight", "fmVolume"})
            drawing->ObjSetText(id, "0");
    CheckLogo(ProgDataPath + ZorvandIni::File);
}

void TZorvDocWaybill::ReadOptions() {
    ReadDocOptions();
    // The placeholder is removed only where the seek list is switched off. A missing control gives
    // null from the cast and is skipped.
    if (!FSeekSender)
        if (auto* edit = qobject_cast<QLineEdit*>(FindControl("edAvsAdr1")))
            edit->setPlaceholderText({});
    if (!FSeekReceiver)
        if (auto* edit = qobject_cast<QLineEdit*>(FindControl("edMotAdr1")))
            edit->setPlaceholderText({});
}

void TZorvDocWaybill::FillSender() {
    const TMyIniFile sysvar = DataIni(SysVarIni::File);
    FindAndSetEdit("edUtskriftDat", rtl::FormatDateTime("ddddd", rtl::Date(), FFormat));
    FindAndSetEdit("edAvsAdr1", sysvar.Read(SysVarIni::SenderName));
    FindAndSetEdit("edAvsAdr2", sysvar.Read(SysVarIni::SenderAddress));
    // Trim removes the joining space when one part is missing: an empty zip and "Lund" give
    // "Lund", not " Lund".
    FindAndSetEdit("edAvsOrt", rtl::Trim(sysvar.Read(SysVarIni::SenderZip) + " " +
                                         sysvar.Read(SysVarIni::SenderCity)));
    FindAndSetEdit("edAvsTfn", sysvar.Read(SysVarIni::SenderPhone));
    FindAndSetEdit("edAvsGAN", sysvar.Read(SysVarIni::SenderGAN));
    FindAndSetEdit("edAvsPallregNr", sysvar.Read(SysVarIni::SenderPallregNo));
    FindAndSetEdit("edTranspFrtg", sysvar.Read(SysVarIni::SenderCarrier1));
}

// ---- Hooks of the live controls ----

void TZorvDocWaybill::ControlFont(QWidget* control, QFont& font) const {
    // The base goes first so that the memo's own size has the last word.
    TZorvDoc::ControlFont(control, font);
    if (control->objectName() == QLatin1String("memFarligt"))
        font.setPixelSize(16); // sizes of the templates are pixels at 96 per inch
}

void TZorvDocWaybill::HandleSVGAddControl(QObject* sender) {
    // The memo is no QLineEdit, so it is hooked by itself and returns before the handling of line
    // edits.
    if (sender->objectName() == "memFarligt") {
        if (auto* memo = qobject_cast<QWidget*>(sender)) HookEdit(memo, true);
        return;
    }
    if (QLineEdit* edit = AddedEdit(sender)) {
        const std::string name = edit->objectName().toStdString();
        // The flag is true for the two name fields, the same pair that HandleEditEnter connects to
        // a seek list.
        HookFillInEdit(edit, name == "edAvsAdr1" || name == "edMotAdr1");
    }
}

void TZorvDocWaybill::HandleEditEnter(QWidget* sender) {
    const std::string name = sender->objectName().toStdString();
    auto* edit = qobject_cast<QLineEdit*>(sender);
    // Stays false for the memo, where the cast to QLineEdit gives null.
    const bool empty = edit && edit->text().isEmpty();
    if ((name == "edAvsAdr1" || name == "edMotAdr1") && DM1) {
        const bool sender_ = name == "edAvsAdr1";
        SetEditSearch(sender_ ? sltZorvSender : sltZorvReceiver, sender,
                      sender_ ? DM1->tblSenders : DM1->tblReceivers, {"Name", "City"}, "Id");
        if (FSeekList) {
            // The filter is reset before the rows are counted, so a filter left from earlier
            // typing does not carry over. The list then opens only if its option is on, it has
            // rows and the field is empty; a filled field is not covered on entry.
            FSeekList->Filter("", 0);
            const bool on = sender_ ? FSeekSender : FSeekReceiver;
            FSeekList->setVisible(on && FSeekList->Rows().Count() > 0 && empty);
            if (!FSeekList->isHidden()) FSeekList->raise();
        }
        FEditSeek = sender_ ? sesSender : sesReceiver;
    } else if (name == "memFarligt" && FDangList && FDangList->Rows().Count() > 0) {
        // The stored dangerous-goods texts are offered while the memo has the focus.
        FDangList->show();
        FDangList->raise();
    }
    TZorvDoc::HandleEditEnter(sender);
}

// ---- Picks from the floating lists ----

void TZorvDocWaybill::HandleSeekListDblClick() {
    // The search type set when the field was entered decides which block the record fills; other
    // types change nothing.
    PickAddress([this](TZorvSearchType target, db::TTable& record) {
        if (target == sltZorvSender) FillSender(record);
        if (target == sltZorvReceiver) FillReceiver(record);
    });
}

void TZorvDocWaybill::FillSender(db::TTable& t) {
    auto f = [&t](const char* field) { return t.FieldByName(field).AsString(); };
    FindAndSetEdit("edAvsGAN", f("CustNo"));
    FindAndSetEdit("edAvsAdr1", f("Name"));
    FindAndSetEdit("edAvsAdr2", f("Address"));
    FindAndSetEdit("edAvsOrt", f("City"));
    FindAndSetEdit("edAvsPostnummer", f("Zip"));
    FindAndSetEdit("edAvsTfn", f("Phone"));
}

void TZorvDocWaybill::FillReceiver(db::TTable& t) {
    auto f = [&t](const char* field) { return t.FieldByName(field).AsString(); };
    FindAndSetEdit("edMotGAN", f("GAN"));
    FindAndSetEdit("edMotAdr1", f("Name"));
    FindAndSetEdit("edMotAdr2", f("Address"));
    FindAndSetEdit("edMotPostnummer", f("Zip"));
    const std::string country = f("Country");
    // City "Oslo" with country "Norge" gives "Oslo, Norge"; without a country the city stands
    // alone, with no trailing comma.
    FindAndSetEdit("edMotOrt", country.empty() ? f("City") : f("City") + ", " + country);
    FindAndSetEdit("edBestOrt", f("DestCity"));
    FindAndSetEdit("edLevAnv1", f("DeliveryNotes1"));
    FindAndSetEdit("edLevAnv2", f("DeliveryNotes2"));
    // Both boxes are written at every pick, so a value other than 1 or 2 clears what an earlier
    // receiver had set. The three payment boxes below work the same way with 1 to 3.
    const int notice = t.FieldByName("Avisering").AsInteger();
    FindAndSetCheckBox("cbAvisTfn", notice == 1);
    FindAndSetCheckBox("cbAvisFax", notice == 2);
    FindAndSetEdit("edAvisering", f("PhoneFax"));
    FindAndSetEdit("edMotTfn", f("PhoneFax"));
    FindAndSetEdit("edMotRegNr", f("PallNr"));
    FindAndSetEdit("edTranspFrtg", f("FreightCo"));
    const int payment = t.FieldByName("Payment").AsInteger();
    FindAndSetCheckBox("cbAvsBet", payment == 1);
    FindAndSetCheckBox("cbMotBet", payment == 2);
    FindAndSetCheckBox("cbAnnanBet", payment == 3);
}

void TZorvDocWaybill::HandleDangerousListDblClick() {
    auto* memo = qobject_cast<QPlainTextEdit*>(FindControl("memFarligt"));
    const TQvFMXRowItem* row = FDangList ? FDangList->Focused() : nullptr;
    // The row's tag is the key of the stored text. FindKey must succeed before the field is read,
    // as it moves the table to that record. The text replaces all that the memo held.
    if (memo && row && DM1 && DM1->tblWaybillDan.FindKey(row->Tag()))
        memo->setPlainText(
            QString::fromStdString(DM1->tblWaybillDan.FieldByName("Text").AsString()));
    // The list closes even when nothing could be picked.
    if (FDangList) FDangList->hide();
}

// ---- Totals ----

void TZorvDocWaybill::SumAll() {
    // Counts are summed by themselves, hence no second list, and shown without decimals.
    SumRows(FEdsCount, nullptr, Total("fmCount"), 0);
    SumRows(FEdsWeight, &FEdsCount, Total("fmWeight"), FDecimalsSumWeight);
    SumRows(FEdsVolume, &FEdsCount, Total("fmVolume"), FDecimalsSumVolume);
}

TQvGDITextObject* TZorvDocWaybill::Total(const char* id) const {
    TQvGDIManager* drawing = Drawing();
    // Null when there is no drawing, or when the id is missing or belongs to an object that is not
    // text.
    return drawing ? dynamic_cast<TQvGDITextObject*>(drawing->Find(id)) : nullptr;
}
