// The CMR note: its copies, its number, the sender and consignee boxes, goods picks, the
// charges and their sums, and its files.
#include "app/documents/ZorvDocCMR.h"

#include "app/common/FreightLang.h"
#include "app/data/DM1.h"
#include "app/documents/CMRNumber.h"
#include "app/settings/IniKeys.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/SysVar.h"
#include "graphics/controls/QvFMXListView.h"
#include "graphics/model/QvGDIManager.h"
#include "platform/db/Table.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumText.h"

#include <QLineEdit>

#include <cmath>
#include <filesystem>

namespace {

constexpr int kGoodsRows = 6;
constexpr int kDeductionsRow = 2; // "edChargSend2", "edChargCons2"
constexpr int kGoodsListWidth = 690;
constexpr const char* kNamePrompt = "Söktext (Namn/Ort)";

} // namespace

double RoundHalfEven(double value) {
    if (std::fabs(value - std::trunc(value)) == 0.5) return 2.0 * std::round(value / 2.0);
    return std::round(value);
}

TZorvDocCMR::TZorvDocCMR(std::unique_ptr<TZorvDocView> svg, std::string fileName,
                         std::string resource)
    : TZorvDoc(std::move(svg), std::move(fileName), std::move(resource)),
      FPageNamesLang1{"1 Original", "2 Avsändarens blad", "3 Mottagarens blad",
                      "4 Fraktbolagets blad", "5 Kopia"},
      FPageNamesLang2{"1 Original", "2 Sender's copy", "3 Consignee's copy", "4 Carrier's copy",
                      "5 Copy"} {
    FGoodsListX = 68;
}

// ---- Number and copies ----

std::string TZorvDocCMR::GetNewNumber() {
    FNumber = TakeCMRNumber(ProgDataPath, rtl::Now()).value_or(std::string());
    return FNumber;
}

std::vector<std::string> TZorvDocCMR::PageNames() const {
    return {FPageNamesLang1.begin(), FPageNamesLang1.end()};
}

void TZorvDocCMR::SelectPage(int page) {
    TQvGDIManager* drawing = Drawing();
    if (!drawing || page < 0 || page >= PageCount()) return;
    TQvGDIUpdateGuard update(*drawing);
    drawing->ObjSetText("lblPageNo", std::to_string(page + 1) + ".");
    drawing->ObjSetText("lblPageNameR1", FPageNamesLang1[std::size_t(page)]);
    drawing->ObjSetText("lblPageNameR2", FPageNamesLang2[std::size_t(page)]);
}

int TZorvDocCMR::LabelCount() const {
    return SumOfCounts(FEdsCount);
}

// ---- Life of the shown note ----

void TZorvDocCMR::Show() {
    ReadGoodsFont(CMRIni::File);
    TZorvDoc::Show(); // ends with NewDoc, which takes the new note's number
    SetGoodsColumns({115, 102, 95, 101, 83, 85, 83});
    if (FGoodsList) FGoodsList->resize(kGoodsListWidth, FGoodsList->height());
    SetLanguages();
    SelectPage(0);
}

void TZorvDocCMR::NewDoc() {
    TZorvDoc::NewDoc();
    ReadOptions();
    FillSender();
    SumCosts(); // the previous note's sums must not stay on the new one
    // Without a form on the view (its template could not be read) no number is spent.
    FNumber.clear();
    if (FindControl("ConsigneeAddr1")) GetNewNumber();
    NewDocDone();
}

void TZorvDocCMR::FillSender() {
    const TMyIniFile sysvar = DataIni(SysVarIni::File);
    FillAddress("SenderAddr", sysvar.Read(SysVarIni::SenderName),
                sysvar.Read(SysVarIni::SenderAddress),
                sysvar.Read(SysVarIni::SenderZip) + " " + sysvar.Read(SysVarIni::SenderCity),
                sysvar.Read(SysVarIni::SenderCountry));
}

void TZorvDocCMR::ReadOptions() {
    ReadDocOptions();
    for (auto [name, on] :
         {std::pair{"SenderAddr1", FSeekSender}, std::pair{"ConsigneeAddr1", FSeekReceiver}})
        if (auto* edit = qobject_cast<QLineEdit*>(FindControl(name)); edit && !on)
            edit->setPlaceholderText({});
}

void TZorvDocCMR::AfterLoadDoc() {
    SetCalc(FEdsCount, 2, kGoodsRows, nullptr);
    CheckLogo(ProgDataPath + CMRIni::File);
}

void TZorvDocCMR::FillAddress(const char* prefix, const std::string& name,
                              const std::string& address, const std::string& zipCity,
                              const std::string& country) const {
    const std::string p = prefix;
    FindAndSetEdit(p + "1", name);
    FindAndSetEdit(p + "2", address);
    FindAndSetEdit(p + "3", zipCity);
    FindAndSetEdit(p + "4", country);
}

// ---- Charges ----

double TZorvDocCMR::SumCharges(const char* prefix) const {
    double sum = 0;
    for (int i = 1; i <= 4; ++i) {
        // Read as every number field reads: "1 250" is 1250, as on the goods rows.
        double value = 0;
        if (!ReadNumber(FindControlDef(prefix + std::to_string(i)), value)) continue;
        // The second row is the deductions ("Avdrag"): they lower the amount to pay whether
        // the clerk types them with a minus or without.
        sum += i == kDeductionsRow ? -std::fabs(value) : value;
    }
    return sum;
}

void TZorvDocCMR::SumCosts() {
    TQvGDIManager* drawing = Drawing();
    if (!drawing) return;
    TQvGDIUpdateGuard update(*drawing);
    drawing->ObjSetValue("lblChargeSend", "text", RoundHalfEven(SumCharges("edChargSend")));
    drawing->ObjSetValue("lblChargeCons", "text", RoundHalfEven(SumCharges("edChargCons")));
}

double TZorvDocCMR::CalcWeight() const {
    double sum = 0;
    for (int row = 1; row <= kGoodsRows; ++row) {
        double value = 0;
        if (ReadNumber(FindControlDef("edC6R" + std::to_string(row)), value)) sum += value;
    }
    return sum;
}

// ---- Files ----

bool TZorvDocCMR::Save() {
    if (!CheckFieldsForSaving()) return false; // before a number is spent
    if (FNumber.empty()) GetNewNumber();       // the lock was given up when the note was started
    if (FNumber.empty()) {
        gui::ErrorDialog(
            LangText("CMR-fraktsedeln har inget nummer", "The CMR note has no number"));
        return false;
    }
    return SaveAsDocument(DM1 ? &DM1->tblCMR : nullptr, FNumber, "ConsigneeAddr1",
                          "ConsigneeAddr3");
}

void TZorvDocCMR::LoadFromFile(const std::string& fileName, bool readOnly) {
    if (!LoadFormFile(fileName)) return;
    SumCosts();
    if (!readOnly) {
        GetNewNumber(); // a note started from a template is a new note
    } else {
        // A saved note is named by its number; saving it again writes the same file and row.
        const std::string stem = std::filesystem::path(fileName).stem().string();
        FNumber = ParseCMRNumber(stem) ? stem : std::string();
        SetReadOnly(true);
    }
    MarkUnchanged();
}

// ---- Hooks of the live controls ----

void TZorvDocCMR::HandleSVGAddControl(QObject* sender) {
    QLineEdit* edit = AddedEdit(sender);
    if (!edit) return;
    const std::string name = edit->objectName().toStdString();
    const bool nameSeek = name == "SenderAddr1" || name == "ConsigneeAddr1";
    HookFillInEdit(edit, nameSeek);
    if (nameSeek) edit->setPlaceholderText(QString::fromUtf8(kNamePrompt));
    if (StartsWith(name, "edChargSend") || StartsWith(name, "edChargCons"))
        edit->setProperty(kNumberEdit, true);
}

void TZorvDocCMR::HandleEditEnter(QWidget* sender) {
    const std::string name = sender->objectName().toStdString();
    if (name == "SenderAddr1" && DM1)
        OpenSeekList(sltZorvSender, sender, DM1->tblSenders, FSeekSender, sesSender);
    else if (name == "ConsigneeAddr1" && DM1)
        OpenSeekList(sltZorvReceiver, sender, DM1->tblReceivers, FSeekReceiver, sesReceiver);
    TZorvDoc::HandleEditEnter(sender);
}

void TZorvDocCMR::HandleEditExit(QWidget* sender) {
    const std::string name = FCurrEdit ? FCurrEdit->objectName().toStdString() : std::string();
    if (StartsWith(name, "edChargSend") || StartsWith(name, "edChargCons")) SumCosts();
    TZorvDoc::HandleEditExit(sender);
}

// ---- Picks from the floating lists ----

void TZorvDocCMR::HandleSeekListDblClick() {
    PickAddress([this](TZorvSearchType target, db::TTable& t) {
        const bool sender = target == sltZorvSender;
        auto f = [&t](const char* field) { return t.FieldByName(field).AsString(); };
        FillAddress(sender ? "SenderAddr" : "ConsigneeAddr", f("Name"), f("Address"),
                    f("Zip") + " " + f("City"), f("Country"));
        if (!sender) {
            FindAndSetEdit("PlaceDel1", f("DestCity"));
            FindAndSetEdit("Note1", f("DeliveryNotes1"));
            FindAndSetEdit("Note2", f("DeliveryNotes2"));
        }
    });
}
