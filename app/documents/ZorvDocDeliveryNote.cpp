// The delivery note: its counter, letterhead, seek handling, goods picks and files.
#include "app/documents/ZorvDocDeliveryNote.h"

#include "app/common/FreightLang.h"
#include "app/data/DM1.h"
#include "app/settings/IniKeys.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/Nummerserie.h"
#include "app/settings/SysVar.h"
#include "graphics/controls/QvFMXListView.h"
#include "graphics/model/QvGDIManager.h"
#include "platform/db/Table.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumText.h"

#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

// Carries a delivery note from a blank form to a saved file and back. NewDoc fills in the sender,
// the date and a fresh counter number, and Save writes the form under that number. LoadFromFile
// parts two cases: a template becomes a new note with a new number, while a saved note gets its
// old number back and turns read-only. FNumber and FSavedFile hold this state and change together,
// because drawing a number also forgets the reopened file, so the new note is not written over it.
TZorvDocDeliveryNote::TZorvDocDeliveryNote(std::unique_ptr<TZorvDocView> svg, std::string fileName,
                                           std::string resource)
    : TZorvDoc(std::move(svg), std::move(fileName), std::move(resource)) {
    FGoodsSearch = "edC4R";
    FGoodsListX = 56;
    FGoodsLayoutB = true;
}

std::optional<std::int32_t> TakeDeliveryNoteNumber(const std::string& dataFolder, int lockWaitMs) {
    // The lock must cover reading, raising and writing the counter as one step; otherwise two
    // users could read the same value and both get that number.
    TNumberLock lock(dataFolder, lockWaitMs);
    if (!lock.Held()) return std::nullopt;
    TMyIniFile ini(dataFolder + UserDocIni::File);
    const std::int32_t number = ini.Read(UserDocIni::NumberCurrent);
    // The file holds the next free number: with Current at 1000 the caller gets 1000 and the file
    // then says 1001.
    ini.Write(UserDocIni::NumberCurrent, number + 1);
    // Written out before the number is returned, so a failed write hands out no number that could
    // be given again.
    ini.UpdateFile();
    return number;
}

// ---- Number ----

std::string TZorvDocDeliveryNote::NumberText() const {
    // Zero stands for no number and gives an empty text, which Save tests for.
    return FNumber > 0 ? std::to_string(FNumber) : std::string();
}

std::string TZorvDocDeliveryNote::GetCurrNumber() {
    return NumberText();
}

std::string TZorvDocDeliveryNote::GetNewNumber() {
    FSavedFile.clear();
    const std::optional<std::int32_t> number = TakeDeliveryNoteNumber(ProgDataPath);
    // Without the lock the number becomes 0, even if the note had one before; ShowNumber then
    // blanks the label and Save refuses the note.
    FNumber = number.value_or(0);
    ShowNumber();
    return NumberText();
}

void TZorvDocDeliveryNote::ShowNumber() {
    if (TQvGDIManager* drawing = Drawing()) drawing->ObjSetText("lblNummer", NumberText());
}

std::string TZorvDocDeliveryNote::UserName() const {
    return LangText("Följesedel", "Delivery note");
}

int TZorvDocDeliveryNote::LabelCount() const {
    return SumOfCounts(FEdsCount);
}

// ---- Life of the shown note ----

void TZorvDocDeliveryNote::Show() {
    ReadGoodsFont(UserDocIni::File);
    TZorvDoc::Show();
    FillGoods(true);
    // The widths add up to 460 + 148 + 80 = 688, which fits in the list's width of 710 set below.
    SetGoodsColumns({460, 148, 0, 80, 0, 0, 0});
    if (!FGoodsList) return;
    FGoodsList->Columns().GetColumn(3)->SetAlignment(TQvFMXTextAlign::Trailing);
    FGoodsList->resize(710, FGoodsList->height());
}

void TZorvDocDeliveryNote::NewDoc() {
    // The base class prepares the form first, so the sender, date and number are put into the new
    // form; NewDocDone closes the sequence after them.
    TZorvDoc::NewDoc();
    FillSender();
    FindAndSetEdit("edDatum", rtl::FormatDateTime("ddddd", rtl::Date(), FFormat));
    // Without a form on the view (its template could not be read) no number is spent.
    if (Drawing() && Drawing()->Find("lblNummer")) GetNewNumber();
    NewDocDone();
}

void TZorvDocDeliveryNote::FillSender() {
    TQvGDIManager* drawing = Drawing();
    if (!drawing) return;
    const TMyIniFile sysvar = DataIni(SysVarIni::File);
    const std::string name = sysvar.Read(SysVarIni::SenderName);
    // Holds the text changes below together as one update of the drawing, which ends when the
    // function returns.
    TQvGDIUpdateGuard update(*drawing);
    drawing->ObjSetText("lblftgadr1", name);
    drawing->ObjSetText("lblftglogo", name);
    drawing->ObjSetText("lblftgadr2", sysvar.Read(SysVarIni::SenderAddress));
    drawing->ObjSetText("lblftgadr3", sysvar.Read(SysVarIni::SenderZip) + "  " +
                                          sysvar.Read(SysVarIni::SenderCity));
    drawing->ObjSetText("lblftgtelefon", sysvar.Read(SysVarIni::SenderPhone));
    drawing->ObjSetText("lblftgfax", sysvar.Read(SysVarIni::SenderFax));
    drawing->ObjSetText("lblftgepost", sysvar.Read(SysVarIni::SenderEMail));
}

void TZorvDocDeliveryNote::AfterLoadDoc() {
    // Collects the count edits of column 2 for the 21 goods rows. No handler is passed, since this
    // form shows no running total; LabelCount adds the edits up when asked.
    SetCalc(FEdsCount, 2, 21, nullptr);
    CheckLogo(ProgDataPath + UserDocIni::File);
}

// ---- Files ----

bool TZorvDocDeliveryNote::Save() {
    const std::string number = NumberText();
    if (number.empty()) {
        gui::ErrorDialog(
            LangText("Följesedeln har inget nummer", "The delivery note has no number"));
        return false;
    }
    // FSavedFile is empty for a new note, which gives "<number>.xml"; a reopened note is written
    // back to its own file. Without a data module the table is null and only the file is written.
    return SaveAsDocument(DM1 ? &DM1->tblDeliveryNote : nullptr, number, "edMotAdr1", "edMotAdr2",
                          FSavedFile);
}

void TZorvDocDeliveryNote::LoadFromFile(const std::string& fileName, bool readOnly) {
    // A refused file leaves the number, the saved file name and the form as they were.
    if (!LoadFormFile(fileName)) return; // no number is drawn for a load
    // The letterhead consists of drawing texts, which are not stored in the file, so it is filled
    // from the current settings.
    FillSender();
    if (!readOnly) {
        GetNewNumber(); // a note started from a template is a new note
        MarkUnchanged();
        return;
    }
    // The file does not hold the number; its table row does (found by the file's name). Without
    // a row the file's name gives it. Saved again, the note keeps its file: files of older
    // versions are named one above their number.
    FNumber = 0;
    // Only the name without its folder is kept, because the table row is found by it and
    // SaveAsDocument puts the document folder in front again.
    FSavedFile = std::filesystem::path(fileName).filename().string();
    if (DM1 && DM1->tblDeliveryNote.Active() &&
        DM1->tblDeliveryNote.Locate("Filename", {FSavedFile}, true))
        rtl::TryStrToInt(DM1->tblDeliveryNote.FieldByName("Number").AsString(), FNumber);
    else
        rtl::TryStrToInt(std::filesystem::path(fileName).stem().string(), FNumber);
    ShowNumber();
    SetReadOnly(true);
    // Comes last, so that filling in the letterhead and number does not count as the user's
    // change.
    MarkUnchanged();
}

// ---- Hooks of the live controls ----

void TZorvDocDeliveryNote::HandleSVGAddControl(QObject* sender) {
    if (QLineEdit* edit = AddedEdit(sender)) {
        const std::string name = edit->objectName().toStdString();
        HookFillInEdit(edit, name == "edAvsAdr1" || name == "edMotAdr1");
    }
}

void TZorvDocDeliveryNote::HandleEditEnter(QWidget* sender) {
    // Only the consignee's name field opens the receiver register; the base handler still runs for
    // this field and for the others.
    if (sender->objectName() == "edMotAdr1" && DM1)
        OpenSeekList(sltZorvReceiver, sender, DM1->tblReceivers, FSeekReceiver, sesReceiver);
    TZorvDoc::HandleEditEnter(sender);
}

// ---- Picks from the floating lists ----

void TZorvDocDeliveryNote::HandleSeekListDblClick() {
    PickAddress([this](TZorvSearchType target, db::TTable& t) {
        // A pick meant for another kind of list must not overwrite the addresses.
        if (target != sltZorvReceiver) return;
        auto f = [&t](const char* field) { return t.FieldByName(field).AsString(); };
        FindAndSetEdit("edMotAdr1", f("Name"));
        FindAndSetEdit("edMotAdr2", f("Address"));
        FindAndSetEdit("edMotPostnummer", f("Zip"));
        FindAndSetEdit("edMotOrt", f("City"));
        // The same receiver also becomes the buyer, so a pick replaces whatever buyer was typed
        // before.
        FindAndSetEdit("edBuyer", f("Name"));
        FindAndSetEdit("edBestAdr1", f("Address"));
        FindAndSetEdit("edBestPostnr", f("Zip"));
        FindAndSetEdit("edBestOrt", f("City"));
    });
}

void TZorvDocDeliveryNote::AddGoodsRow(int row, int itemId) {
    if (!DM1) return;
    db::TTable& t = DM1->tblItems;
    // An item that is no longer in the table leaves the row untouched.
    if (!t.FindKey(itemId)) return;
    // Goods edits are named by column and row: row 3 gives edC1R3, edC2R3 and edC4R3.
    const std::string r = "R" + std::to_string(row);
    FindAndSetEdit("edC1" + r, t.FieldByName("PackingMark").AsString());
    FindAndSetEdit("edC2" + r, SkipZeroText(t.FieldByName("Items").AsString()));
    FindAndSetEdit("edC4" + r, t.FieldByName("ItemType").AsString());
    ShowGoodsNumbers(row);
}
