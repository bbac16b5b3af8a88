// Saved-documents window.
#include "app/shell/frmSavedDocs.h"

#include "app/common/AppHelpers.h"
#include "app/common/FreightLang.h"
#include "app/common/ZorvFile.h"
#include "app/data/DM1.h"
#include "graphics/controls/QvFMXListView.h"
#include "platform/db/Table.h"
#include "platform/gui/Actions.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/XmlDoc.h"
#include "ui_frmSavedDocs.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Joins the document tables with the XML files their records name into one list that can be
// searched, pruned or picked from. Execute fills the list, runs the dialog and then reads the
// focused row. A list row carries what the later steps need: the record's Id as its tag, the
// file's full path in the hidden column kFileColumn, and its kind in FKinds under the row's
// address. An Id is looked up in the table of the row's kind, so tag and kind belong together.
constexpr int kFileColumn = 8;
// The file's elements shown in columns 2 and 4 to 7.
constexpr const char* kReceiverIds[] = {"edMotAdr1", "edMotAdr2", "edMotPostnummer", "edMotOrt",
                                        "edTranspFrtg"};

// A kind other than waybill and CMR note gets the delivery note's word; ReadEntries calls this
// only for kinds that TableOf knows.
const char* KindWord(TZorvDocType kind) {
    switch (kind) {
    case zdtWaybill:
        return "Frakt";
    case zdtCMR:
        return "CMR";
    default:
        return "Följe";
    }
}

// With the error code a missing or unreachable path gives false instead of an exception.
bool IsFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The page element of a saved file, read into `doc`; null when the file is unreadable.
const TXmlNode* ReadPage(const std::string& file, TXmlDoc& doc) {
    // One broken file must not stop the whole list, so an exception while reading it becomes null
    // and the caller shows a note or no rows.
    try {
        ReadZorvFile(file, doc);
        return ZorvFilePage(doc);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// A missing element and an empty one both give "", so a cell is simply blank in either case.
std::string Text(const TXmlNode& page, const std::string& id) {
    const TXmlNode* node = page.Find(id, {ntElement});
    return node ? rtl::Trim(node->Text) : std::string();
}

} // namespace

// One row of the list before it is shown: sorted by its date value, not by the date's text.
struct TfrmSavedDocs::TEntry {
    TZorvDocType Kind;
    int Id;
    // 0 when the record has no date, which puts it after the dated entries of later years in the
    // newest-first order.
    double Date;
    std::vector<std::string> Texts;
};

TfrmSavedDocs::TfrmSavedDocs(TDM1& dm, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmSavedDocs>()), FDM(dm) {
    ui->setupUi(this);
    Setup();
}

TfrmSavedDocs::~TfrmSavedDocs() = default;

TQvFMXListView* TfrmSavedDocs::Docs() const {
    return ui->lvDocs;
}

TQvFMXListView* TfrmSavedDocs::GoodsRows() const {
    return ui->lvRows;
}

void TfrmSavedDocs::Setup() {
    setWindowTitle(QString::fromStdString(LangText("Sparade dokument", "Saved documents")));
    ui->acClose->setText(QString::fromStdString(LangText("Stäng", "Close")));
    ui->acShow->setText(QString::fromStdString(LangText("Välj", "Select")));
    ui->acDelete->setText(QString::fromStdString(LangText("Radera", "Delete")));
    ui->ToolBar1->addWidget(new QLabel(QStringLiteral("Söktext "), ui->ToolBar1));
    FSearch = new QLineEdit(ui->ToolBar1);
    FSearch->setObjectName("edSearch");
    FSearch->setFixedWidth(180);
    ui->ToolBar1->addWidget(FSearch);
    ui->Splitter1->setSizes({320, 190});

    {
        app::TUpdateScope update(*ui->lvDocs);
        TQvFMXListViewColumns& c = ui->lvDocs->Columns();
        // Other code addresses these columns by number: ReadEntries fills 0 to 8, FitNumberAndDate
        // widens 1, 3 and 5, and the search covers 1 to 7. A column inserted here shifts all of
        // these.
        c.Add("Typ", 50);
        c.Add("Nummer", 100);
        c.Add("Mottagare", 150)->SetAutoSize(true);
        c.Add("Datum", 100)->SetAlignment(TQvFMXTextAlign::Trailing);
        c.Add("Adress", 150);
        c.Add("Postnummer", 75);
        c.Add("Ort", 150);
        c.Add("Transportföretag", 150);
        c.Add("Filnamn", 150)->SetVisible(false);
    }
    {
        app::TUpdateScope update(*ui->lvRows);
        TQvFMXListViewColumns& c = ui->lvRows->Columns();
        // The seven columns stand in the order of the file's elements edC1 to edC7, which FillRows
        // reads by number.
        c.Add("Godsmärkning", 200);
        c.Add("Kolliantal", 75)->SetAlignment(TQvFMXTextAlign::Trailing);
        c.Add("Kollislag", 75);
        c.Add("Varuslag", 150)->SetAutoSize(true);
        c.Add("Varunr.", 100);
        c.Add("Vikt", 50)->SetAlignment(TQvFMXTextAlign::Trailing);
        c.Add("Volym", 50)->SetAlignment(TQvFMXTextAlign::Trailing);
    }
    ui->lvDocs->OnChanged = [this](TQvFMXCustomListView*) {
        gui::Guard([this] { HandleDocsChanged(); });
    };
    ui->lvDocs->OnDblClick = [this](TQvFMXCustomListView*) {
        gui::Guard([this] { acShowExecute(); });
    };
    // textEdited comes only from the user's typing; setting the text from code does not start a
    // search.
    connect(FSearch, &QLineEdit::textEdited, this,
            [this] { gui::Guard([this] { edSearchTyping(); }); });
    gui::ConnectAction(ui->acShow, this, [this] { acShowExecute(); });
    gui::ConnectAction(ui->acDelete, this, [this] { acDeleteExecute(); });
    gui::ConnectAction(ui->acClose, this, [this] { acCloseExecute(); });
}

db::TTable* TfrmSavedDocs::TableOf(TZorvDocType kind) const {
    switch (kind) {
    case zdtWaybill:
        return &FDM.tblWaybill;
    case zdtCMR:
        return &FDM.tblCMR;
    case zdtDeliveryNote:
        return &FDM.tblDeliveryNote;
    default:
        return nullptr;
    }
}

// The row serves only as a key and is not read. Once its entry is erased from FKinds it counts as
// zdtUnknown.
TZorvDocType TfrmSavedDocs::KindOf(const TQvFMXRowItem* row) const {
    const auto it = FKinds.find(row);
    return it == FKinds.end() ? zdtUnknown : it->second;
}

void TfrmSavedDocs::ReadEntries(TZorvDocType kind, const std::string& path,
                                std::vector<TEntry>& entries) {
    db::TTable* table = TableOf(kind);
    // A table that is not open adds no entries, while the other kinds are still listed.
    if (!table || !table->Active()) return;
    const rtl::TFormatSettings user = rtl::TFormatSettings::User();
    // This walk moves the table's own cursor and leaves it at the end, so a caller must not rely
    // on the current record afterwards.
    for (table->First(); !table->Eof(); table->Next()) {
        TEntry e{kind, int(table->FieldByName("Id").AsInteger()), 0, {}};
        const db::TField& date = table->FieldByName("Date");
        if (!date.IsNull()) e.Date = date.AsDateTime();
        // A name from the table is used only as a file name inside the kind's folder.
        const std::string name = rtl::SafeFileName(table->FieldByName("Filename").AsString());
        // Nothing is put between folder and name, so `path` has to end with a delimiter. An empty
        // name stays an empty path and is reported as a file not found.
        const std::string file = name.empty() ? std::string() : path + name;
        TXmlDoc doc;
        const TXmlNode* page = nullptr;
        std::string note;
        if (file.empty() || !IsFile(file))
            note = "[Kan inte hitta filen]";
        else if (!(page = ReadPage(file, doc)))
            note = "[Fel i filen]";
        std::vector<std::string> t(9);
        t[0] = KindWord(kind);
        t[1] = table->FieldByName("Number").AsString();
        // Without a readable page the receiver cell shows the note, so the entry stays visible
        // with its number and date.
        t[2] = page ? Text(*page, kReceiverIds[0]) : note;
        t[3] = date.IsNull() ? std::string() : rtl::FormatDateTime("c", e.Date, user);
        // Columns 4 to 7 come from ids 1 to 4: i = 1 puts edMotAdr2 in column 4, i = 4 puts
        // edTranspFrtg in column 7. Without a page they stay empty.
        for (int i = 1; page && i < 5; ++i)
            t[3 + i] = Text(*page, kReceiverIds[i]);
        // The path is kept even for a missing or broken file; FillRows then just shows an empty
        // lower list.
        t[kFileColumn] = file;
        e.Texts = std::move(t);
        entries.push_back(std::move(e));
    }
}

void TfrmSavedDocs::FillDocs(const std::vector<TZorvDoc*>& docs) {
    std::vector<TEntry> entries;
    for (TZorvDoc* doc : docs)
        if (doc) ReadEntries(doc->Type_(), doc->Path(), entries);
    // Stable, so entries with equal dates keep the order of `docs` and, within a kind, that of the
    // table.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TEntry& a, const TEntry& b) { return a.Date > b.Date; });
    app::TUpdateScope update(*ui->lvDocs);
    ui->lvDocs->Clear();
    // The keys are addresses of the rows just cleared. They must go too, because a new row could
    // get an old address.
    FKinds.clear();
    for (TEntry& e : entries) {
        // Only the texts are moved out of the entry; its Id and Kind are still valid for the two
        // lines below.
        TQvFMXRowItem* row = ui->lvDocs->Add(std::move(e.Texts));
        row->SetTag(e.Id);
        FKinds[row] = e.Kind;
    }
    FitNumberAndDate();
}

// A CMR note's number ("CMR" and 14 digits), a date with its time and the caption
// "Postnummer" are wider than their columns: these columns grow to their widest text, and the
// window with them, so that the receiver column keeps its room.
void TfrmSavedDocs::FitNumberAndDate() {
    constexpr float kPad = 8; // the row's text inset on both sides, and a little air
    const QFontMetrics metrics(ui->lvDocs->font());
    auto textWidth = [&metrics](const std::string& text) {
        return float(metrics.horizontalAdvance(QString::fromStdString(text))) + kPad;
    };
    float grown = 0;
    for (int col : {1, 3, 5}) {
        TQvFMXListViewColumn* column = ui->lvDocs->Columns()[col];
        // Starting from the present width means a column never shrinks and a second call with the
        // same texts adds nothing. Example: at width 100 a text of 118 needs 126 with the padding,
        // so `grown` rises by 26.
        float need = std::max(column->Width(), textWidth(column->Caption()));
        for (int i = 0; i < ui->lvDocs->Rows().Count(); ++i)
            need = std::max(need, textWidth(ui->lvDocs->Rows()[i]->GetText(col)));
        grown += need - column->Width();
        column->SetWidth(need);
    }
    // Only a window not yet shown is resized, so a size the user sees does not change. Rounding
    // up, 26.4 to 27, keeps the receiver column from losing a fraction.
    if (grown > 0 && !isVisible()) resize(width() + int(std::ceil(grown)), height());
}

void TfrmSavedDocs::FillRows(const std::string& fileName) {
    app::TUpdateScope update(*ui->lvRows);
    // Cleared before the file is read, so a file that fails leaves no goods rows of another
    // document behind.
    ui->lvRows->Clear();
    TXmlDoc doc;
    const TXmlNode* page = IsFile(fileName) ? ReadPage(fileName, doc) : nullptr;
    if (!page || page->Name != "page1") return; // version-3 files show no rows
    for (int row = 1; row <= 20; ++row) {
        std::vector<std::string> texts;
        bool any = false;
        for (int col = 1; col <= 7; ++col) {
            // Column 3 of row 12, for example, is the element "edC3R12".
            texts.push_back(Text(*page, "edC" + std::to_string(col) + "R" + std::to_string(row)));
            any = any || !texts.back().empty();
        }
        // Blank rows are left out, so a position in this list is not the row number on the form.
        if (any) ui->lvRows->Add(std::move(texts));
    }
}

void TfrmSavedDocs::HandleDocsChanged() {
    const TQvFMXRowItem* row = ui->lvDocs->Focused();
    ui->acDelete->setEnabled(row != nullptr);
    ui->acShow->setEnabled(row != nullptr);
    if (row) FillRows(row->GetText(kFileColumn));
}

void TfrmSavedDocs::edSearchTyping() {
    // The kind word in column 0 and the hidden path in column 8 are left out; a match in the path
    // would show rows for no visible reason.
    ui->lvDocs->Filter(FSearch->text().toStdString(), {1, 2, 3, 4, 5, 6, 7});
}

void TfrmSavedDocs::acShowExecute() {
    if (ui->lvDocs->Focused()) accept();
}

void TfrmSavedDocs::acCloseExecute() {
    reject();
}

void TfrmSavedDocs::acDeleteExecute() {
    if (!gui::ConfDialog(LangText("Radera dokument?", "Delete document?"))) return;
    // The records are deleted while the rows still exist, since their tags and kinds identify
    // them; DeleteSelected comes last.
    const std::vector<TQvFMXRowItem*> selected = ui->lvDocs->Selected();
    for (const TQvFMXRowItem* row : selected) {
        db::TTable* table = TableOf(KindOf(row));
        // Delete acts on the record FindKey has moved to. Without a hit it must not run, or it
        // would remove whatever record is current. The document's file is not touched here.
        if (table && table->Active() && table->FindKey(row->Tag())) table->Delete();
        FKinds.erase(row);
    }
    ui->lvDocs->DeleteSelected();
    FDelete = true;
}

std::string TfrmSavedDocs::Execute(const std::vector<TZorvDoc*>& docs, TZorvDocType& kind,
                                   bool& deleted) {
    FillDocs(docs);
    const bool picked = exec() == QDialog::Accepted;
    const TQvFMXRowItem* row = ui->lvDocs->Focused();
    kind = picked && row ? KindOf(row) : zdtUnknown;
    // Reported after a plain close as well, so the caller learns that entries are gone even
    // without a pick.
    deleted = FDelete;
    // A kind other than zdtUnknown is set only when `row` is not null, so the row can be read
    // here.
    return kind == zdtUnknown ? std::string() : row->GetText(kFileColumn);
}
