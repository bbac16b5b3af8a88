// Main window: start-up, closing, document actions and the two document lists.
#include "app/shell/frmMain.h"

#include "app/common/AppHelpers.h"
#include "app/common/FreightLang.h"
#include "app/common/TemplateFiles.h"
#include "app/data/DM1.h"
#include "app/data/frmMaintenance.h"
#include "app/data/frmPathDb.h"
#include "app/documents/frmSendEMail.h"
#include "app/print/frmPrintDoc.h"
#include "app/registers/frmAddresses.h"
#include "app/registers/frmItems.h"
#include "app/registers/frmLabels.h"
#include "app/registers/frmReceivers.h"
#include "app/registers/frmSenders.h"
#include "app/settings/IniKeys.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/Nummerserie.h"
#include "app/settings/SysVar.h"
#include "app/settings/frmOptions.h"
#include "app/shell/StartDatabase.h"
#include "app/shell/frmAbout.h"
#include "app/shell/frmSavedDocs.h"
#include "app/shell/frmTemplates.h"
#include "graphics/controls/QvGDISvgCompsFmx.h"
#include "graphics/model/QvGDIManager.h"
#include "platform/gui/Actions.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/FontConfig.h"
#include "platform/gui/Icons.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Utf8.h"
#include "ui_frmMain.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPdfFilter = "PDF|*.pdf|Alla filer|*.*";
constexpr const char* kNoTemplate = "[Ingen]";
constexpr const char* kTemplateExt = ".tpl";

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

const TIniText& DefTemplateKey(TZorvDocType kind) {
    switch (kind) {
    case zdtCMR:
        return SysVarIni::DefTemplateCMR;
    case zdtDeliveryNote:
        return SysVarIni::DefTemplateDeliveryNote;
    default:
        return SysVarIni::DefTemplateWaybill;
    }
}

constexpr std::array<TZorvDocType, 3> kKinds{zdtWaybill, zdtCMR, zdtDeliveryNote};

// Template names ("*.tpl" directly in the folder, without extension) in the file system's order.
std::vector<std::string> TemplateNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) return names;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const fs::path& p = entry.path();
        if (p.extension() == kTemplateExt && entry.is_regular_file(ec))
            names.push_back(p.stem().string());
    }
    return names;
}

} // namespace

TfrmMain::TfrmMain(TDocFactory docFactory, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TfrmMain>()),
      FDocFactory(std::move(docFactory)) {
    ui->setupUi(this);
    gui::UseThemeIcons(this);
    ConnectActions();
    Setup();
    // Each step reports its own failure and start-up goes on: the window always opens.
    gui::Guard([this] { OpenDatabase(); });
    gui::Guard([] { InstallTemplates(ProgDocPath); }); // a first start puts the templates in place
    gui::WaitForFontConfig(); // the documents' text is laid out from here on
    gui::Guard([this] { CreateDocs(); });
    EnableActions();
    gui::Guard([this] { ReadIni(); });
}

TfrmMain::~TfrmMain() {
    if (!FIniWritten) {
        FIniWritten = true;
        gui::Guard([this] { WriteIni(); });
    }
    FCurrDoc = nullptr;
    FWaybill.reset();
    FCMR.reset();
    FDeliveryNote.reset();
    if (DM1 == FDM1.get()) DM1 = nullptr;
}

void TfrmMain::Setup() {
    ProgSysVarPath = SettingsFolder();
    setWindowTitle(QStringLiteral("Quenvo Zorvand 5"));
    gui::Guard([] { ReadSysvar(); }); // an unreadable settings file is named; defaults apply
    LoadQtTranslations();             // without Qt's catalogue its dialogs speak English

    TQvFMXListViewColumn* name = ui->lvTemplates->Columns().Add();
    name->SetCaption(LangText("Namn", "Name"));
    name->SetAutoSize(true);
    ui->lvTemplates->SetShowColumns(true);

    TQvFMXListViewColumns& saved = ui->lvSaved->Columns();
    saved.Add()->SetCaption(LangText("Mottagare/Ort", "Receiver/City"));
    saved.GetColumn(0)->SetAutoSize(true);
    saved.Add()->SetCaption(LangText("Datum", "Date"));
    saved.GetColumn(1)->SetWidth(75);
    saved.Add()->SetCaption("");
    saved.GetColumn(2)->SetVisible(false); // the document's file name
    ui->lvSaved->SetShowColumns(true);

    ui->mnuRepairDb->setEnabled(false);
    ui->mnuRepairDb->setVisible(false);
    ui->acWaybillDangerous->setEnabled(false);
    ui->acWaybillDangerous->setVisible(false);

    // A click on the document (its floating seek and goods lists, its background) must leave
    // the focus in the field being filled in: the scroll box would take it, and losing it hides
    // the list before a double click can pick from it.
    ui->ScrollBox1->setFocusPolicy(Qt::NoFocus);
}

void TfrmMain::OpenDatabase() {
    // Made and opened while the window came up (main starts it); else as below.
    FDM1 = TakeOpenedDatabase(ProgDataPath);
    const bool opened = FDM1 != nullptr;
    if (opened)
        FDM1->SetDataPath(ProgDataPath);
    else
        FDM1 = std::make_unique<TDM1>(ProgDataPath);
    DM1 = FDM1.get();
    FDM1->FOnAskPath = [this](bool showMessage) { return AskDatabasePath(showMessage); };
    if (opened) return;
    // The settings folder is made on a first start; a data folder configured elsewhere that is
    // missing (an unmounted share) is asked for below, never made and filled with empty tables.
    std::error_code ec;
    if (ProgDataPath == app::ITPD(ProgSysVarPath) || fs::is_directory(ProgDataPath, ec))
        gui::Guard([] { MakeDataFolder(ProgDataPath); });

    while (!fs::is_directory(ProgDataPath, ec)) {
        gui::Guard([] { ReadSysvar(); });
        if (fs::is_directory(ProgDataPath, ec)) break;
        if (AskDatabasePath(true).empty()) break;
    }
    FDM1->SetDataPath(ProgDataPath);
    FDM1->OpenTables(false);
    FDM1->OpenTables(true);
}

std::string TfrmMain::AskDatabasePath(bool showMessage) {
    TfrmPathDb dialog(this);
    return dialog.Execute(showMessage);
}

void TfrmMain::CreateDocs() {
    if (!FDocFactory) return;
    QWidget* view = ui->SVGImage;
    FWaybill = FDocFactory(zdtWaybill, view, ProgDocPath + "QvWaybill.svg", "Waybill");
    FCMR = FDocFactory(zdtCMR, view, ProgDocPath + "QvCMR.svg", "CMR");

    // The delivery-note template named in UserDoc.ini, reduced to its file name (a folder part
    // written with '/' or '\' goes) and looked up in the data folder; the standard one when that
    // file is missing.
    TMyIniFile userDoc(ProgDataPath + UserDocIni::File);
    const std::string name = rtl::SafeFileName(userDoc.Read(UserDocIni::DocFilename));
    std::string templateFile = ProgDocPath + name;
    std::error_code ec;
    if (name.empty() || !fs::is_regular_file(templateFile, ec))
        templateFile = ProgDocPath + UserDocIni::DocFilename.Default;
    FDeliveryNote = FDocFactory(zdtDeliveryNote, view, templateFile, "DeliveryNote");

    for (TZorvDoc* doc : {FWaybill.get(), FCMR.get(), FDeliveryNote.get()})
        if (doc) {
            doc->OnTemplateListChanged = [this](TZorvDoc* sender) { HandleFillTemplates(sender); };
            doc->OnChooseTemplateFile = [](QWidget* parent, const std::string& folder) {
                return TfrmTemplates(parent).Execute(folder, false);
            };
        }
}

void TfrmMain::EnableActions() {
    const bool open = FDM1 && FDM1->FIsOpen;
    gui::SetActionsEnabled({ui->acDocNewWaybill, ui->acDocNewCMR, ui->acDocNewDeliveryNote,
                            ui->acDocNew, ui->acDocSendMail, ui->acFileAddresses,
                            ui->acFileReceivers, ui->acFileGoods, ui->acFileSenders,
                            ui->acFileLabelSheets, ui->acFileMail, ui->acWaybillDangerous},
                           open);
    // Without document objects the document actions have nothing to act on, and the actions
    // whose windows the program does not have yet would do nothing: they stay greyed out.
    if (!FWaybill)
        gui::SetActionsEnabled({ui->acDocNewWaybill, ui->acDocNewCMR, ui->acDocNewDeliveryNote,
                                ui->acDocNew, ui->acDocSave, ui->acDocSavePdf, ui->acDocSendMail},
                               false);
    ui->acDocSaved->setEnabled(FWaybill && open);
    ui->acDocPrint->setEnabled(FWaybill != nullptr);
}

void TfrmMain::FitToScreen() {
    const QScreen* s = screen();
    if (!s) return;
    const QRect avail = s->availableGeometry();
    // The frame is not known before the window is shown: leave room for a title bar.
    const int title = std::max(24, style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QSize size(std::min(width(), avail.width()), std::min(height(), avail.height() - title));
    const int left = std::clamp(x(), avail.left(), avail.right() + 1 - size.width());
    const int top = std::clamp(y(), avail.top(), avail.bottom() + 1 - size.height() - title);
    resize(size);
    move(left, top);
}

void TfrmMain::ReadIni() {
    if (SettingsReadable(ProgSysVarPath + ZorvLocalIni::File)) {
        TMyIniFile local(ProgSysVarPath + ZorvLocalIni::File);
        const std::string path = local.Read(ZorvLocalIni::DatabasePath);
        if (!path.empty()) {
            ProgDataPath = app::ITPD(path);
            ProgDocPath = ProgDataPath;
        }
    }
    // A first start in a data folder makes a number series; one that Zorvand.ini holds is never
    // replaced (SysVar.ini may be missing after a session that did not close normally).
    std::error_code ec;
    const bool open = FDM1 && FDM1->FIsOpen; // no series for a database that is not there
    if (open && !fs::exists(ProgDataPath + SysVarIni::File, ec))
        gui::Guard([] {
            if (!HasNummerserie()) CreateNummerserie();
        });

    // A SysVar.ini that could not be read is not read again: its defaults apply.
    const std::string sysvarFile = ProgDataPath + SysVarIni::File;
    TMyIniFile sysvar(SettingsReadable(sysvarFile) ? sysvarFile : std::string());
    const int kind = sysvar.Read(SysVarIni::DocLast);
    for (TZorvDocType k : kKinds)
        FDefTempates[k] = sysvar.Read(DefTemplateKey(k));

    const QRect screenRect = screen() ? screen()->geometry() : QRect(0, 0, 1200, 1200);
    const int defLeft = std::max(0, int(std::lround(screenRect.width() / 2.0 - 600)));
    const int defTop = std::max(0, int(std::lround(screenRect.height() / 2.0 - 600)));
    move(sysvar.ReadInteger(SysVarIni::WindowSection, "Left", defLeft),
         sysvar.ReadInteger(SysVarIni::WindowSection, "Top", defTop));
    resize(sysvar.Read(SysVarIni::WindowWidth), sysvar.Read(SysVarIni::WindowHeight));
    FitToScreen(); // a stored or default size larger than the screen is reduced

    // The stored kind comes from a settings file: one outside the enumeration is no kind.
    const TZorvDocType last =
        kind >= 0 && kind < kZorvDocTypeCount ? static_cast<TZorvDocType>(kind) : zdtUnknown;
    FillTemplates(last);
    FillSaved(last);
    switch (last) {
    case zdtWaybill:
        gui::ExecuteAction(ui->acDocNewWaybill);
        break;
    case zdtCMR:
        gui::ExecuteAction(ui->acDocNewCMR);
        break;
    case zdtDeliveryNote:
        gui::ExecuteAction(ui->acDocNewDeliveryNote);
        break;
    default:
        break;
    }
}

void TfrmMain::WriteIni() {
    // A settings file that could not be read at start is left as it is, not written over.
    if (SettingsReadable(ProgSysVarPath + ZorvLocalIni::File)) WriteDatabasePath();
    if (!SettingsReadable(ProgDataPath + SysVarIni::File)) return;
    // A data folder that is missing (never found, or a share gone) is not created for it.
    std::error_code ec;
    if (!fs::is_directory(ProgDataPath, ec)) return;

    TMyIniFile sysvar(ProgDataPath + SysVarIni::File);
    // With no current document there is no kind to store; the previous value stays.
    if (FCurrDoc) sysvar.Write(SysVarIni::DocLast, FCurrDoc->Type_());
    for (TZorvDocType k : kKinds)
        sysvar.Write(DefTemplateKey(k), FDefTempates[k]);
    sysvar.WriteInteger(SysVarIni::WindowSection, "Left", x());
    sysvar.WriteInteger(SysVarIni::WindowSection, "Top", y());
    sysvar.Write(SysVarIni::WindowWidth, width());
    sysvar.Write(SysVarIni::WindowHeight, height());
    sysvar.Write(SysVarIni::AppFirstRun, false);
    sysvar.UpdateFile();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (!AskSaveChanges()) {
        event->ignore();
        return;
    }
    // Written once on closing; a failure is reported and the window closes all the same.
    if (!FIniWritten) {
        FIniWritten = true;
        gui::Guard([this] { WriteIni(); });
    }
    QMainWindow::closeEvent(event);
}

void TfrmMain::ConnectActions() {
    gui::ConnectAction(ui->acFileClose, this, [this] { close(); });
    gui::ConnectAction(ui->acDocNewWaybill, this, [this] { ShowDoc(FWaybill.get()); });
    gui::ConnectAction(ui->acDocNewCMR, this, [this] { ShowDoc(FCMR.get()); });
    gui::ConnectAction(ui->acDocNewDeliveryNote, this, [this] { ShowDoc(FDeliveryNote.get()); });
    gui::ConnectAction(ui->acDocNew, this, [this] { NewDocument(); });
    gui::ConnectAction(ui->acDocSave, this, [this] {
        if (!FCurrDoc) return;
        FCurrDoc->Save();
        FillSaved(FCurrDoc->Type_());
    });
    gui::ConnectAction(ui->acDocSavePdf, this, [this] { DocSavePdf(); });
    gui::ConnectAction(ui->acDocPrint, this, [this] { DocPrint(); });
    gui::ConnectAction(ui->acDocSendMail, this, [this] { DocSendMail(); });
    gui::ConnectAction(ui->acDocSaved, this, [this] { OpenSavedDocs(); });
    // Registers: each window is created on demand and shown modally.
    gui::ConnectAction(ui->acFileAddresses, this,
                       [this] { TfrmAddresses(*FDM1, this).Execute(false); });
    gui::ConnectAction(ui->acFileReceivers, this, [this] { TfrmReceivers(*FDM1, this).Execute(); });
    gui::ConnectAction(ui->acFileGoods, this, [this] { TfrmItems(*FDM1, this).Execute(); });
    gui::ConnectAction(ui->acFileSenders, this, [this] { TfrmSenders(*FDM1, this).Execute(); });
    gui::ConnectAction(ui->acFileLabelSheets, this, [this] { TfrmLabels(*FDM1, this).Execute(); });
    gui::ConnectAction(ui->acFileMail, this, [this] { TfrmMail(*FDM1, this).Execute(); });
    gui::ConnectAction(ui->acHelpAbout, this, [this] { TfrmAbout(this).Execute(); });
    gui::ConnectAction(ui->acFileRepairDb, this, [this] {
        if (FDM1->RepairDatabase())
            gui::InfoDialog("Det verkar som om reparationen gick bra!");
        else
            gui::ErrorDialog("Det gick inte att reparera databasen fullständigt.");
    });
    gui::ConnectAction(ui->acFileOptions, this, [this] { RunOptions(); });
    gui::ConnectAction(ui->acFileUpgrade, this, [this] {
        TfrmMaintenance(*FDM1, this).Execute();
        EnableActions();
    });

    // Clicking the "Nytt" entry itself (not one of its kinds) starts a new document.
    ui->mnuDocument->installEventFilter(this);

    ui->lvTemplates->OnDblClick = [this](TQvFMXCustomListView*) {
        gui::Guard([this] { TemplatesDoubleClicked(); });
    };
    ui->lvSaved->OnDblClick = [this](TQvFMXCustomListView*) {
        gui::Guard([this] { SavedDoubleClicked(); });
    };
    connect(ui->cbTemplateDefault, &QComboBox::activated, this,
            [this](int index) { gui::Guard([this, index] { TemplateDefaultChosen(index); }); });
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->mnuDocument && event->type() == QEvent::MouseButtonRelease) {
        const auto* me = static_cast<QMouseEvent*>(event);
        if (ui->mnuDocument->actionAt(me->position().toPoint()) == ui->mnuDocNew->menuAction()) {
            ui->mnuDocument->close();
            gui::Guard([this] { NewDocument(); });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// The options window; with OK and a new data folder the window settings go to the new folder and
// the tables are opened there. The document being filled in is left as it is.
void TfrmMain::RunOptions() {
    bool pathChanged = false;
    if (!TfrmOptions(FDM1.get(), this).Execute(pathChanged)) return;
    if (pathChanged) {
        WriteIni();
        FDM1->OpenTables(false);
        FDM1->OpenTables(true);
        EnableActions();
    }
    if (!FCurrDoc) return;
    FCurrDoc->SettingsChanged(); // a form as new shows the sender just set (the first start's)
    FillTemplates(FCurrDoc->Type_());
    FillSaved(FCurrDoc->Type_());
}

void TfrmMain::HandleFillTemplates(TZorvDoc*) {
    if (FCurrDoc) FillTemplates(FCurrDoc->Type_());
}

TZorvDoc* TfrmMain::DocOfKind(int kind) const {
    switch (kind) {
    case zdtWaybill:
        return FWaybill.get();
    case zdtCMR:
        return FCMR.get();
    case zdtDeliveryNote:
        return FDeliveryNote.get();
    default:
        return nullptr;
    }
}

bool TfrmMain::AskSaveChanges() {
    if (!FCurrDoc || !FCurrDoc->Modified()) return true;
    using gui::TMsgDlgBtn;
    std::string name = FCurrDoc->UserName();
    if (const std::string number = FCurrDoc->DocNumber(); !number.empty()) name += " " + number;
    const std::optional<TMsgDlgBtn> answer = gui::MessageDialog(
        gui::TMsgDlgType::mtConfirmation,
        LangText("Spara ändringar i ", "Save changes to ") + name + "?",
        TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbYes);
    if (answer == TMsgDlgBtn::mbNo) return true;
    if (answer != TMsgDlgBtn::mbYes) return false;
    bool saved = false;
    gui::Guard([this, &saved] { saved = FCurrDoc->Save(); }); // a failure is told; the form stays
    if (saved) FillSaved(FCurrDoc->Type_());
    return saved;
}

void TfrmMain::NewDocument() {
    if (!FCurrDoc) return;
    const bool modified = FCurrDoc->Modified();
    if (!AskSaveChanges()) return;
    // Saved on the question's Ja: the new form has followed already.
    if (!modified || FCurrDoc->Modified()) FCurrDoc->NewDoc();
}

void TfrmMain::ShowDoc(TZorvDoc* doc) {
    if (doc && AskSaveChanges()) SwitchDoc(doc);
}

void TfrmMain::SwitchDoc(TZorvDoc* doc) {
    if (!doc) return;
    if (FCurrDoc) FCurrDoc->Hide();
    FCurrDoc = doc;
    const TZorvDocType kind = FCurrDoc->Type_();
    FillSaved(kind);
    FillTemplates(kind);
    FCurrDoc->Show();
    // The stored name comes from a settings file: only its file-name part is used.
    const std::string name = rtl::SafeFileName(FDefTempates[kind]);
    if (!name.empty()) FCurrDoc->LoadFromFile(FCurrDoc->Path() + name + kTemplateExt, false);
}

void TfrmMain::FillTemplates(TZorvDocType kind) {
    const TZorvDoc* doc = DocOfKind(kind);
    const std::vector<std::string> names = TemplateNames(doc ? doc->Path() : std::string());

    ui->lvTemplates->Clear();
    ui->cbTemplateDefault->clear();
    ui->cbTemplateDefault->addItem(QString::fromUtf8(kNoTemplate));
    ui->cbTemplateDefault->setCurrentIndex(0);

    {
        app::TUpdateScope update(*ui->lvTemplates);
        for (const std::string& n : names) {
            ui->lvTemplates->Add(n);
            ui->cbTemplateDefault->addItem(Q(n)); // folder order
        }
    }
    ui->lvTemplates->SortRows(0, true);

    if (kind < zdtWaybill || kind > zdtDeliveryNote) return;
    const QString def = Q(FDefTempates[kind]);
    for (int i = 1; i < ui->cbTemplateDefault->count(); ++i)
        if (QString::compare(ui->cbTemplateDefault->itemText(i), def, Qt::CaseInsensitive) == 0) {
            ui->cbTemplateDefault->setCurrentIndex(i);
            break;
        }
}

void TfrmMain::FillSaved(TZorvDocType kind) {
    ui->lvSaved->Clear();
    db::TTable* table = nullptr;
    if (FDM1 && FDM1->FIsOpen) {
        if (kind == zdtWaybill) table = &FDM1->tblWaybill;
        if (kind == zdtCMR) table = &FDM1->tblCMR;
        if (kind == zdtDeliveryNote) table = &FDM1->tblDeliveryNote;
    }
    if (table && table->Active()) {
        // Newest first: from the last record (in Id order) back to the first.
        app::TUpdateScope update(*ui->lvSaved);
        for (table->Last(); !table->Bof(); table->Prior()) {
            const db::TField& date = table->FieldByName("Date");
            std::string shown;
            if (!date.IsNull())
                shown =
                    rtl::FormatDateTime("ddddd", date.AsDateTime(), rtl::TFormatSettings::User());
            ui->lvSaved->Add({table->FieldByName("Name").AsString(), shown,
                              table->FieldByName("Filename").AsString()},
                             false);
        }
    }
    update();
}

// Before printing, saving as PDF or mailing: the fields whose texts are too long for them even
// at the smallest size are named, and the clerk chooses whether to go on with them cut; true to
// go on.
bool ConfirmCutTexts(const TZorvDoc& doc) {
    const std::vector<std::string> cut = doc.CutTexts();
    if (cut.empty()) return true;
    std::string listed;
    for (const std::string& field : cut)
        listed += "\n\u2022 " + field;
    const std::string message =
        LangText("Texten i dessa fält är för lång och kortas av med \"…\":",
                 "The text of these fields is too long and is cut with \"…\":") +
        listed + "\n\n" + LangText("Vill du fortsätta ändå?", "Do you want to continue anyway?");
    return gui::MessageDialog(gui::TMsgDlgType::mtWarning, message,
                              gui::TMsgDlgBtn::mbYes | gui::TMsgDlgBtn::mbNo,
                              gui::TMsgDlgBtn::mbYes) == gui::TMsgDlgBtn::mbYes;
}

void TfrmMain::DocSavePdf() {
    if (!FCurrDoc || !ConfirmCutTexts(*FCurrDoc)) return;
    std::string file =
        gui::SaveFileDialog(this, {}, kPdfFilter, PdfFolder() + SuggestedPdfName(*FCurrDoc), "pdf");
    if (file.empty()) return;
    // A name chosen without an extension gets ".pdf": the file must open as what it is. A dot
    // inside the name ("Kund A.B 12") makes no extension.
    const std::string ext = fs::path(file).extension().string();
    if (ext.size() < 2 || ext.size() > 6 ||
        !std::all_of(ext.begin() + 1, ext.end(), [](unsigned char c) { return std::isalnum(c); }))
        file += ".pdf";
    FCurrDoc->SaveToFilePDF(file);
    FPdfFolder = app::ITPD(fs::path(file).parent_path().string());
    TellReplacedCharacters(FCurrDoc->PdfReplacedCharacters());
}

// One message for the characters of a PDF output that no installed font has.
void TellReplacedCharacters(const std::string& characters) {
    if (characters.empty()) return;
    std::string listed;
    for (size_t pos = 0; pos < characters.size();) {
        const size_t at = pos;
        rtl::NextCodePoint(characters, pos);
        listed += (listed.empty() ? "" : " ") + characters.substr(at, pos - at);
    }
    gui::MessageDialog(gui::TMsgDlgType::mtWarning,
                       LangText("Inget installerat typsnitt har dessa tecken, så de visas som "
                                "\"?\" i PDF: ",
                                "No installed font has these characters, so they show as \"?\" "
                                "in the PDF: ") +
                           listed,
                       gui::TMsgDlgBtn::mbOK, gui::TMsgDlgBtn::mbOK);
}

std::string TfrmMain::PdfFolder() const {
    if (!FPdfFolder.empty()) return FPdfFolder;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return docs.isEmpty() ? std::string() : app::ITPD(docs.toStdString());
}

std::string SuggestedPdfName(const TZorvDoc& doc) {
    std::string name = doc.UserName();
    if (const std::string number = doc.DocNumber(); !number.empty()) name += " " + number;
    return rtl::SafeFileName(name + ".pdf");
}

void TfrmMain::DocPrint() {
    TZorvDoc* doc = FCurrDoc;
    if (!doc || !ConfirmCutTexts(*doc)) return;
    TfrmPrintDoc window(this);
    window.FDocPageEvent = [doc](void* sender, const std::string& name, TQvGDIManager* manager,
                                 int page) {
        doc->HandleGetPrintPage(sender, name, manager, page);
    };
    window.FLabelPageEvent = [doc](void* sender, const std::string& name, TQvGDIManager* manager,
                                   int index) {
        doc->HandleGetPrintLabel(sender, name, manager, index);
    };
    window.FLabelCheckEvent = [doc](const std::string& layout) {
        return doc->LabelsRefused(layout);
    };
    window.FDocRestoreEvent = [doc, readOnly = doc->ReadOnly()] {
        doc->SelectPage(0);
        doc->SetReadOnly(readOnly);
    };
    doc->BeforeBrint();
    TQvGDIUpdateGuard update(*ui->SVGImage->SVG());
    window.Execute(doc->PageNames(), doc->UserName(), doc->LabelCount(),
                   doc->Type_() != zdtDeliveryNote);
}

void TfrmMain::DocSendMail() {
    if (!FCurrDoc || !FDM1 || !ConfirmCutTexts(*FCurrDoc)) return;
    const std::vector<QByteArray> streams = FCurrDoc->SaveToStreamPDF();
    TellReplacedCharacters(FCurrDoc->PdfReplacedCharacters());
    TfrmSendEMail(*FDM1, this)
        .Execute(FCurrDoc->PageNames(), streams, FCurrDoc->UserName(), FCurrDoc->DocNumber(),
                 app::ITPD(ProgDataPath) + SysVarIni::File);
}

void TfrmMain::OpenSavedDocs() {
    if (!FDM1) return;
    TZorvDocType kind = zdtUnknown;
    bool deleted = false;
    const std::string file =
        TfrmSavedDocs(*FDM1, this)
            .Execute({FWaybill.get(), FCMR.get(), FDeliveryNote.get()}, kind, deleted);
    if (deleted && FCurrDoc) FillSaved(FCurrDoc->Type_());
    TZorvDoc* doc = DocOfKind(kind);
    if (file.empty() || !doc || !AskSaveChanges()) return;
    if (doc != FCurrDoc) SwitchDoc(doc);
    doc->LoadFromFile(file, true);
}

void TfrmMain::TemplatesDoubleClicked() {
    const TQvFMXRowItem* row = ui->lvTemplates->Focused();
    if (!FCurrDoc || !row || !AskSaveChanges()) return;
    FCurrDoc->LoadFromFile(FCurrDoc->Path() + row->GetText(0) + kTemplateExt, false);
}

void TfrmMain::SavedDoubleClicked() {
    const TQvFMXRowItem* row = ui->lvSaved->Focused();
    if (!FCurrDoc || !row) return;
    // Only the bare file name is joined to the kind folder.
    const std::string name = rtl::SafeFileName(row->GetText(2));
    if (!name.empty() && AskSaveChanges()) FCurrDoc->LoadFromFile(FCurrDoc->Path() + name, true);
}

void TfrmMain::TemplateDefaultChosen(int index) {
    if (!FCurrDoc) return;
    const TZorvDocType kind = FCurrDoc->Type_();
    FDefTempates[kind] =
        index < 1 ? std::string() : ui->cbTemplateDefault->itemText(index).toStdString();
}
