// The options window's pages of the document kinds and of labels: the waybill's number series,
// logos, goods font and zoom, the CMR form's languages, the delivery note's template and
// running number, and the label settings. They read their own settings files when the window
// is made and write them when it closes with OK, after the checks passed.
#include "app/common/FreightLang.h"
#include "app/settings/IniKeys.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/Nummerserie.h"
#include "app/settings/SysVar.h"
#include "app/settings/SysVarManager.h"
#include "app/settings/frmOptions.h"
#include "app/settings/frmOptionsUi.h"
#include "app/settings/frmPicture.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/FileDialogs.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumText.h"
#include "spreadsheet/api/Tabulon5.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

namespace fs = std::filesystem;
using optui::Heading;
using optui::Text;

namespace {

constexpr const char* kLanguageBook = "CMRLanguages.xlsx";
constexpr const char* kOldLanguageBook = "CMR_Languages.xls";
// The fourth row of the language workbook holds the language names, from column B on.
constexpr int kLanguageNameRow = 3;

QLineEdit* Edit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// The range is set before a value arrives, and QSpinBox moves each value into its range: with 4 to
// 36, a stored font size of 2 is shown as 4 and goes back to the file as 4 on OK.
QSpinBox* Spin(QWidget* parent, const char* name, int min, int max) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    return s;
}

// True for an empty text, so an optional field such as the organization number passes. The
// characters are compared directly, which refuses signs, blanks and the bytes of non-ASCII letters
// whatever the locale is.
bool OnlyDigits(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Typed(const QLineEdit* e) {
    return e->text().toStdString();
}

// A number text as a whole number; "" counts as 0 (the checks let only digits through).
long long WholeNumber(const std::string& s) {
    return s.empty() ? 0 : rtl::StrToInt64Def(s, 0);
}

bool FileExists(const std::string& file) {
    std::error_code ec;
    return !file.empty() && fs::is_regular_file(file, ec);
}

// Deletes the number cache; the caller holds the number lock.
void DeleteCacheLocked() {
    const std::string cache = ProgDataPath + kNumberCacheFile;
    std::error_code ec;
    // A missing cache is fine, and has to be tested first because remove returns false for it too.
    // A failure is shown, but the caller carries on, as the new series has been written by then.
    if (fs::exists(cache, ec) && (!fs::remove(cache, ec) || ec))
        gui::ErrorDialog(LangText("[int] Kunde inte radera nummer cache.",
                                  "[int] Could not delete number cache."));
}

// Keys and edits are paired by position: LoadKinds and WriteLabels list the edits as horizontal,
// vertical, width, height. A change of order here needs the same change in both.
const TIniFloat kLabelLogoKeys[] = {IniLogotype::Horiz, IniLogotype::Vert, IniLogotype::Width,
                                    IniLogotype::Height};

// In TLanguageList order, because LoadLanguages and WriteCMR use one index for this table and for
// cbLanguages.
const TIniInt kLanguageKeys[] = {CMRIni::LanguageLine1, CMRIni::LanguageLine2,
                                 CMRIni::LanguageCol1,  CMRIni::LanguageCol2,
                                 CMRIni::LanguageCol3,  CMRIni::LanguageCol4};

} // namespace

// The table follows TKind's order. ProgDataPath is read on each call and put before the name as it
// is, so it must end with a separator.
std::string TfrmOptions::KindIniFile(TKind kind) {
    static const char* const files[KindCount] = {ZorvandIni::File, CMRIni::File, UserDocIni::File};
    return ProgDataPath + files[kind];
}

// ---- Pages ----

QWidget* TfrmOptions::ZorvandPage() {
    auto* page = new QWidget(this);
    auto* g = new QGridLayout(page);
    int r = 0;
    g->addWidget(Heading(Text("Zorvandnummer", "Zorvand number series"), page), r++, 0, 1, 2);
    edFirstNumber = Edit(page, "edFirstNumber");
    edTotalNumbers = Edit(page, "edTotalNumbers");
    edCurrNumber = Edit(page, "edCurrNumber");
    for (const auto& [edit, sve, eng] :
         {std::tuple{edFirstNumber, "Första nummer i serien", "First number in series"},
          std::tuple{edTotalNumbers, "Antal nummer i serien", "Numbers in series"},
          std::tuple{edCurrNumber, "Nuvarande nummer", "Current number"}}) {
        g->addWidget(new QLabel(Text(sve, eng), page), r, 0);
        g->addWidget(edit, r++, 1);
    }
    btnNewSerie = new QPushButton(Text("Skapa ny nummerserie", "Create new number series"), page);
    btnNewSerie->setObjectName(QStringLiteral("btnNewSerie"));
    g->addWidget(btnNewSerie, r++, 1);
    g->addWidget(LogoBox(kZorvand, page), r++, 0, 1, 2);
    auto* mult =
        new TSysVarCheckBox(QStringLiteral("Multiplicera Vikt/Volym med kolliantal"), page);
    // The Fieldname binds this box to SysVar.ini, unlike the rest of the page, so ReadIni and
    // WriteIni deal with it and WriteZorvand does not.
    mult->Fieldname = "Doc.MultWeightVolume";
    g->addWidget(OtherBox(kZorvand, page, mult), r++, 0, 1, 2);
    g->setRowStretch(r, 1);
    connect(btnNewSerie, &QPushButton::clicked, this,
            [this] { gui::Guard([this] { NewNummerserie(); }); });
    return page;
}

QWidget* TfrmOptions::CMRPage() {
    auto* page = new QWidget(this);
    auto* g = new QGridLayout(page);
    g->addWidget(Heading(Text("Språk", "Language"), page), 0, 0, 1, 4);
    g->addWidget(new QLabel(Text("Framsida", "Front"), page), 1, 0, 1, 2);
    g->addWidget(new QLabel(Text("Baksida", "Back"), page), 1, 2, 1, 2);
    static const char* const names[LanguageListCount] = {"cbLine1", "cbLine2", "cbCol1",
                                                         "cbCol2",  "cbCol3",  "cbCol4"};
    for (int i = 0; i < LanguageListCount; ++i) {
        // The first two lists stand on the left under the front heading, the other four on the
        // right under the back heading. For llCol2, i is 3: its number is 3 - 2 + 1 = 2, its row 2
        // + 1 = 3 and its label's column 2, with the list itself in column 3. The back lists reach
        // row 5, so the logo box starts at row 6.
        const bool front = i < llCol1;
        const std::string n = std::to_string(front ? i + 1 : i - llCol1 + 1);
        cbLanguages[i] = new QComboBox(page);
        cbLanguages[i]->setObjectName(QString::fromLatin1(names[i]));
        const int row = 2 + (front ? i : i - llCol1), col = front ? 0 : 2;
        g->addWidget(new QLabel(front ? Text("Språk rad " + n, "Row " + n)
                                      : Text("Språk kolumn " + n, "Column " + n),
                                page),
                     row, col);
        g->addWidget(cbLanguages[i], row, col + 1);
    }
    g->addWidget(LogoBox(kCMR, page), 6, 0, 1, 4);
    g->addWidget(OtherBox(kCMR, page, nullptr), 7, 0, 1, 4);
    g->setRowStretch(8, 1);
    return page;
}

QWidget* TfrmOptions::UserDocPage() {
    auto* page = new QWidget(this);
    auto* g = new QGridLayout(page);
    g->addWidget(Heading(Text("Dokument", "Document"), page), 0, 0, 1, 3);
    edUserDocFilename = Edit(page, "edUserDocFilename");
    btnUserDocFilename = new QPushButton(QStringLiteral("..."), page);
    btnUserDocFilename->setFixedWidth(40);
    btnUserDocFilename->setObjectName(QStringLiteral("btnUserDocFilename"));
    g->addWidget(new QLabel(Text("Dokument filnamn", "Document filename"), page), 1, 0);
    g->addWidget(edUserDocFilename, 1, 1);
    g->addWidget(btnUserDocFilename, 1, 2);
    g->addWidget(LogoBox(kUserDoc, page), 2, 0, 1, 3);
    spUserDocNumber = new TSysVarSpinEdit(page);
    spUserDocNumber->setObjectName(QStringLiteral("spUserDocNumber"));
    // The field has two sources: ReadIni may fill it through this name, then LoadKinds sets the
    // number from UserDoc.ini, which stands because LoadKinds runs later.
    spUserDocNumber->Fieldname = "DeliveryNote.Number";
    spUserDocNumber->setRange(1, 999999);
    g->addWidget(OtherBox(kUserDoc, page, spUserDocNumber), 3, 0, 1, 3);
    g->setRowStretch(4, 1);
    connect(btnUserDocFilename, &QPushButton::clicked, this,
            [this] { gui::Guard([this] { ChooseUserDocFile(); }); });
    return page;
}

QWidget* TfrmOptions::LabelPage() {
    auto* page = new QWidget(this);
    auto* g = new QGridLayout(page);
    int r = 0;
    g->addWidget(Heading(Text("Etiketter", "Labels"), page), r++, 0, 1, 3);
    // The company id is shown with the labels but kept in Zorvand.ini, so LoadKinds and
    // WriteZorvand handle it, not WriteLabels.
    edOrgNumber = Edit(page, "edOrgNumber");
    g->addWidget(new QLabel(Text("Organisationsnummer", "Company id"), page), r, 0);
    g->addWidget(edOrgNumber, r, 1);
    g->addWidget(new QLabel(Text("Används i STE-etiketter.", "Used in STE labels."), page), r++, 2);
    cbOneLabelPerRow =
        new QCheckBox(Text("Skriv ut en etikett per rad", "Print one label on each row"), page);
    cbOneLabelPerRow->setObjectName(QStringLiteral("cbOneLabelPerRow"));
    g->addWidget(cbOneLabelPerRow, r++, 1, 1, 2);
    g->addWidget(Heading(Text("Logotype/Bild", "Logotype/Picture"), page), r++, 0, 1, 3);
    edLabelLogo = Edit(page, "edLabelLogo");
    btnLabelLogo = new QPushButton(QStringLiteral("..."), page);
    btnLabelLogo->setFixedWidth(40);
    btnLabelLogo->setObjectName(QStringLiteral("btnLabelLogo"));
    g->addWidget(new QLabel(Text("Filnamn", "Filename"), page), r, 0);
    g->addWidget(edLabelLogo, r, 1);
    g->addWidget(btnLabelLogo, r++, 2);
    edLabelHoriz = Edit(page, "edLabelHoriz");
    edLabelVert = Edit(page, "edLabelVert");
    edLabelWidth = Edit(page, "edLabelWidth");
    edLabelHeight = Edit(page, "edLabelHeight");
    for (const auto& [edit, sve, eng] :
         {std::tuple{edLabelHoriz, "Placering, horisontellt", "Placement, horizontal"},
          std::tuple{edLabelVert, "Placering, vertikalt", "Placement, vertical"},
          std::tuple{edLabelWidth, "Bredd", "Width"},
          std::tuple{edLabelHeight, "Höjd", "Height"}}) {
        g->addWidget(new QLabel(Text(sve, eng), page), r, 0);
        g->addWidget(edit, r, 1);
        g->addWidget(new QLabel(QStringLiteral("cm"), page), r++, 2);
    }
    g->setRowStretch(r, 1);
    connect(btnLabelLogo, &QPushButton::clicked, this,
            [this] { gui::Guard([this] { ChooseLabelLogo(); }); });
    return page;
}

// "Logotype/Bild": the preview with "Välj bild..." and "Ta bort bild", acting at once.
QWidget* TfrmOptions::LogoBox(TKind kind, QWidget* page) {
    auto* box = new QWidget(page);
    auto* g = new QGridLayout(box);
    g->setContentsMargins(0, 0, 0, 0);
    TKindControls& k = Kinds[kind];
    g->addWidget(Heading(Text("Logotype/Bild", "Logotype/Picture"), box), 0, 0, 1, 2);
    k.imgLogo = new QLabel(box);
    k.imgLogo->setObjectName(QStringLiteral("imgLogo"));
    // ShowLogo scales pictures to the label's size, so the size must be fixed before LoadLogo
    // runs, which happens before the window has been laid out.
    k.imgLogo->setFixedSize(160, 100);
    k.imgLogo->setAlignment(Qt::AlignCenter);
    k.imgLogo->setFrameShape(QFrame::Box);
    k.btnPicture = new QPushButton(Text("Välj bild...", "Select picture..."), box);
    k.btnPicture->setObjectName(QStringLiteral("btnPicture"));
    k.btnRemovePicture = new QPushButton(Text("Ta bort bild", "Remove picture"), box);
    k.btnRemovePicture->setObjectName(QStringLiteral("btnRemovePicture"));
    g->addWidget(k.imgLogo, 1, 0, 2, 1);
    g->addWidget(k.btnPicture, 1, 1);
    g->addWidget(k.btnRemovePicture, 2, 1);
    g->setColumnStretch(2, 1);
    connect(k.btnPicture, &QPushButton::clicked, this,
            [this, kind] { gui::Guard([this, kind] { ChoosePicture(kind); }); });
    connect(k.btnRemovePicture, &QPushButton::clicked, this,
            [this, kind] { gui::Guard([this, kind] { RemovePicture(kind); }); });
    return box;
}

// "Annat": `first` (the waybill's multiplication box, the delivery note's serial number; null
// for none), the goods font's size and boldness, and the zoom on screen.
QWidget* TfrmOptions::OtherBox(TKind kind, QWidget* page, QWidget* first) {
    auto* box = new QWidget(page);
    auto* g = new QGridLayout(box);
    g->setContentsMargins(0, 0, 0, 0);
    TKindControls& k = Kinds[kind];
    int r = 0;
    g->addWidget(Heading(Text("Annat", "Other"), box), r++, 0, 1, 3);
    // The delivery note must hand in a control, as it gets a caption beside it and is added
    // without a null test. For the other kinds the control brings its own text or is null. Adding
    // it to the grid moves it from the page into this box.
    if (kind == kUserDoc) {
        g->addWidget(new QLabel(Text("Serienummer", "Serial number"), box), r, 0);
        g->addWidget(first, r++, 1);
    } else if (first) {
        g->addWidget(first, r++, 0, 1, 3);
    }
    k.spFontsize = Spin(box, "spFontsize", 4, 36);
    k.cbFontBold = new QCheckBox(Text("Fetstil", kind == kZorvand ? "Bold" : "Fetstil"), box);
    k.cbFontBold->setObjectName(QStringLiteral("cbFontBold"));
    g->addWidget(
        new QLabel(Text("Storlek typsnitt godsrader",
                        kind == kZorvand ? "Typeface size in goods" : "Storlek typsnitt godsrader"),
                   box),
        r, 0);
    g->addWidget(k.spFontsize, r, 1);
    g->addWidget(k.cbFontBold, r++, 2);
    k.spZoom = Spin(box, "spZoom", 10, 400);
    k.spZoom->setSuffix(QStringLiteral(" %"));
    g->addWidget(
        new QLabel(Text("Förstoring/förminskning på skärmen", "Zoom of document on screen"), box),
        r, 0);
    g->addWidget(k.spZoom, r++, 1);
    return box;
}

// ---- Loading ----

void TfrmOptions::LoadKinds() {
    // Sizes are shown in the user's number format, the one CheckKinds and WriteLabels read them
    // back with; with a decimal comma 2.5 appears as "2,5".
    const auto& user = rtl::TFormatSettings::User();
    LoadSeries();
    {
        // The braces end this reader before LoadLogo opens the same file on its own and perhaps
        // writes it.
        const TMyIniFile ini(KindIniFile(kZorvand));
        edOrgNumber->setText(QString::fromStdString(ini.Read(ZorvandIni::OrgNumber)));
        Kinds[kZorvand].spZoom->setValue(ini.Read(ZorvandIni::Zoom));
        Kinds[kZorvand].spFontsize->setValue(ini.Read(IniItems::Fontsize));
        Kinds[kZorvand].cbFontBold->setChecked(ini.Read(IniItems::FontBold));
    }
    for (TKind kind : {kZorvand, kCMR, kUserDoc})
        LoadLogo(kind);
    // LoadLogo has just switched the button off for a kind without a picture, so this must follow
    // the loop. The waybill's button stays usable in that case too.
    Kinds[kZorvand].btnRemovePicture->setEnabled(true);
    {
        const TMyIniFile ini(ProgDataPath + LabelsIni::File);
        edLabelLogo->setText(QString::fromStdString(ini.Read(IniLogotype::Filename)));
        QLineEdit* edits[] = {edLabelHoriz, edLabelVert, edLabelWidth, edLabelHeight};
        for (int i = 0; i < 4; ++i)
            edits[i]->setText(
                QString::fromStdString(rtl::FloatToStr(ini.Read(kLabelLogoKeys[i]), user)));
        cbOneLabelPerRow->setChecked(ini.Read(LabelsIni::OneLabelPerRow));
    }
    {
        const TMyIniFile ini(KindIniFile(kCMR));
        Kinds[kCMR].spZoom->setValue(ini.Read(CMRIni::Zoom));
        Kinds[kCMR].spFontsize->setValue(ini.Read(IniItems::Fontsize));
        Kinds[kCMR].cbFontBold->setChecked(ini.Read(IniItems::FontBold));
    }
    LoadLanguages();
    {
        const TMyIniFile ini(KindIniFile(kUserDoc));
        Kinds[kUserDoc].spFontsize->setValue(ini.Read(IniItems::Fontsize));
        Kinds[kUserDoc].cbFontBold->setChecked(ini.Read(IniItems::FontBold));
        // The delivery note's zoom is not read from its file, nor does WriteUserDoc store it; each
        // new window starts at 100 %.
        Kinds[kUserDoc].spZoom->setValue(100);
        edUserDocFilename->setText(QString::fromStdString(ini.Read(UserDocIni::DocFilename)));
        spUserDocNumber->setValue(ini.Read(UserDocIni::NumberCurrent));
        // Taken from the field and not from the file, so that the range counts: a stored 0 shows
        // as 1 and is remembered as 1. Otherwise WriteUserDoc would see a change the user had not
        // made.
        FUserDocNumber = spUserDocNumber->value();
    }
}

// The three number-series texts of Zorvand.ini into their edits, remembered as loaded.
void TfrmOptions::LoadSeries() {
    const TMyIniFile ini(KindIniFile(kZorvand));
    const char* s = ZorvandIni::SeriesSection;
    // Read as text, with "" for a missing key, so leading zeros survive and a missing number
    // differs from 0. SeriesChanged compares the edits with these copies, so both must be set
    // together.
    FFirstNumber = ini.ReadString(s, ZorvandIni::SeriesFirst.Key, "");
    FTotalNumbers = ini.ReadString(s, ZorvandIni::SeriesCount.Key, "");
    FCurrNumber = ini.ReadString(s, ZorvandIni::SeriesCurrent.Key, "");
    edFirstNumber->setText(QString::fromStdString(FFirstNumber));
    edTotalNumbers->setText(QString::fromStdString(FTotalNumbers));
    edCurrNumber->setText(QString::fromStdString(FCurrNumber));
}

// A kind's stored logo into its preview; a picture file that exists but cannot be loaded is
// forgotten at once.
void TfrmOptions::LoadLogo(TKind kind) {
    Kinds[kind].btnRemovePicture->setEnabled(false);
    TMyIniFile ini(KindIniFile(kind));
    const std::string file = ini.Read(IniLogotype::Filename);
    // The name stays in the settings file when the picture is missing at the moment, so the logo
    // comes back once its file does.
    if (!FileExists(file)) return;
    if (QPixmap(QString::fromStdString(file)).isNull()) {
        ini.Write(IniLogotype::Filename, "");
        ini.UpdateFile();
        return;
    }
    ShowLogo(kind, QString::fromStdString(file));
}

void TfrmOptions::ShowLogo(TKind kind, const QString& file) {
    QLabel* preview = Kinds[kind].imgLogo;
    const QPixmap pix(file);
    // The picture keeps its proportions within the label's 160 by 100: one of 400 by 200 becomes
    // 160 by 80, and smaller ones are enlarged.
    if (pix.isNull())
        preview->clear();
    else
        preview->setPixmap(
            pix.scaled(preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Kinds[kind].btnRemovePicture->setEnabled(true);
}

// The six language lists from the fourth row of the workbook's first sheet. Without a workbook
// that yields names (none there, or one that cannot be read, such as the old .xls format) the
// front rows get "German" and "English" alone and the back columns stay empty.
void TfrmOptions::LoadLanguages() {
    std::string book = ProgDataPath + kLanguageBook;
    if (!FileExists(book)) book = ProgDataPath + kOldLanguageBook;
    QStringList names;
    if (FileExists(book)) {
        try {
            auto component = std::make_unique<xls::TTabulon5>();
            component->SetFilename(book);
            component->Read();
            // A workbook without a worksheet (the old .xls format) offers no names.
            if (component->Count() > 0) {
                xls::TXLSWorksheet& sheet = *component->Items(0);
                sheet.CalcDimensions();
                // Columns count from 0, so 1 is column B. Empty cells are left out, and a list
                // index counts the names found, starting at 0.
                for (int col = 1; col <= sheet.LastCol(); ++col)
                    if (std::string name = sheet.GetAsString(col, kLanguageNameRow); !name.empty())
                        names << QString::fromStdString(name);
            }
        } catch (const std::exception&) {
            // Drops what was read before the failure; a list cut short would otherwise pass for
            // the whole book, and the stored indexes would be checked against it.
            names.clear();
        }
    }
    for (QComboBox* list : cbLanguages)
        list->clear();
    FLanguagesFromBook = !names.isEmpty();
    if (!FLanguagesFromBook) {
        cbLanguages[llLine1]->addItem(QStringLiteral("German"));
        cbLanguages[llLine2]->addItem(QStringLiteral("English"));
        cbLanguages[llLine1]->setCurrentIndex(0);
        cbLanguages[llLine2]->setCurrentIndex(0);
        return;
    }
    const TMyIniFile ini(KindIniFile(kCMR));
    for (int i = 0; i < LanguageListCount; ++i) {
        cbLanguages[i]->addItems(names);
        const int index = ini.Read(kLanguageKeys[i]);
        // An index past the end selects nothing instead of a wrong language: with 12 names, 11 is
        // the last valid value and 12 gives -1.
        cbLanguages[i]->setCurrentIndex(index < names.size() ? index : -1);
    }
}

// ---- Buttons that act at once ----

void TfrmOptions::ChoosePicture(TKind kind) {
    TfrmPicture picture(this);
    const std::string file = picture.Execute(KindIniFile(kind));
    if (!file.empty()) ShowLogo(kind, QString::fromStdString(file));
}

// Writes the file at once, so Cancel does not bring the logo back. A later OK does not either:
// StoreKinds reads Zorvand.ini and UserDoc.ini afresh, WriteCMR opens its own file afresh, and
// none of the Write methods for these files sets the logo key.
void TfrmOptions::RemovePicture(TKind kind) {
    Kinds[kind].imgLogo->clear();
    TMyIniFile ini(KindIniFile(kind));
    ini.Write(IniLogotype::Filename, "");
    ini.UpdateFile();
    Kinds[kind].btnRemovePicture->setEnabled(false);
}

void TfrmOptions::NewNummerserie() {
    // The LoadSeries that follows shows the series now in the file and makes it the state to
    // compare with, so OK does not write it a second time. Text typed into the three fields before
    // is replaced.
    CreateNummerserie();
    LoadSeries();
}

// The template must lie in the data folder, where the main window looks for it by its name:
// one chosen there goes in as its bare name, one elsewhere is refused.
void TfrmOptions::ChooseUserDocFile() {
    const std::string current = Typed(edUserDocFilename);
    // A bare name is turned into a path in the data folder for the dialog to start from; an
    // absolute path or an empty text goes to it unchanged.
    const std::string start =
        current.empty() || fs::path(current).is_absolute() ? current : ProgDataPath + current;
    const std::string file = gui::OpenFileDialog(
        this, LangText("Följesedel", "Delivery note"),
        LangText("Följesedel|*.svg|Alla filer|*.*", "Delivery note|*.svg|Alla filer|*.*"), start);
    if (file.empty()) return;
    std::error_code ec;
    const fs::path chosen = fs::weakly_canonical(file, ec);
    // Both sides are made canonical, so a data folder reached through a link still matches.
    // parent_path takes the trailing separator off ProgDataPath: "/data/" gives "/data", the same
    // form as the parent of "/data/note.svg".
    if (chosen.parent_path() != fs::weakly_canonical(fs::path(ProgDataPath).parent_path(), ec)) {
        gui::ErrorDialog(LangText("Dokumentet måste ligga i databasens katalog \"",
                                  "The document must be in the database folder \"") +
                         ProgDataPath + "\".");
        return;
    }
    // For "/data/note.svg" the field gets "note.svg", so the setting still fits after the data
    // folder has been moved.
    edUserDocFilename->setText(QString::fromStdString(chosen.filename().string()));
}

void TfrmOptions::ChooseLabelLogo() {
    const std::string file = gui::OpenFileDialog(this, LangText("Bild", "Picture"),
                                                 "Bitmap filer (*.bmp)|*.bmp", Typed(edLabelLogo));
    if (!file.empty()) edLabelLogo->setText(QString::fromStdString(file));
}

// ---- Checks on OK ----

bool TfrmOptions::Refuse(QWidget* field, int page, const std::string& sve, const std::string& eng) {
    // The page is brought up first, so the field can be seen behind the message, and the focus is
    // set after the message has closed, since the message takes it. The false returned lets
    // CheckKinds end with this call.
    ShowPage(page);
    gui::ErrorDialog(LangText(sve, eng));
    field->setFocus();
    return false;
}

// Runs before StoreKinds, so a refusal comes before OK has written a file. Digits are checked
// first, then lengths, then amounts, as each step builds on the one before: WholeNumber expects
// digits.
bool TfrmOptions::CheckKinds() {
    const std::string first = Typed(edFirstNumber), count = Typed(edTotalNumbers),
                      current = Typed(edCurrNumber), org = Typed(edOrgNumber);
    const char* digitsSve = "Nummer får bara innehålla siffror.";
    const char* digitsEng = "Number can only have digits.";
    // Without a first number the series checks are skipped here and below, so the window can be
    // closed with OK when no series is set up.
    if (!first.empty())
        for (QLineEdit* e : {edFirstNumber, edTotalNumbers, edCurrNumber})
            if (!OnlyDigits(Typed(e))) return Refuse(e, tsZorvand, digitsSve, digitsEng);
    if (!OnlyDigits(org)) return Refuse(edOrgNumber, tsLabel, digitsSve, digitsEng);
    if (!first.empty()) {
        // The length of the text counts, not its value: "012345678" passes and "12345678" does
        // not.
        if (first.size() != 9)
            return Refuse(edFirstNumber, tsZorvand, "Nummer måste innehålla 9 siffror.",
                          "Number must have 9 digits.");
        if (count.size() > 8)
            return Refuse(edTotalNumbers, tsZorvand, "För många siffror.", "Too many digits.");
        // The length checks above keep the sum at 999999999 + 99999999 = 1099999998 at most, well
        // inside long long. An empty count or current number counts as 0.
        if (WholeNumber(current) > WholeNumber(first) + WholeNumber(count))
            return Refuse(edCurrNumber, tsZorvand, "Nuvarande nummer för stort.",
                          "Current number greater than last number.");
    }
    if (!org.empty() && org.size() != 10)
        return Refuse(edOrgNumber, tsLabel, "Organisationsnummer måste ha 10 siffror.",
                      "Organization number must have 10 digits.");
    // The label logo's place and size: a text that is no number would be stored as 0 and the
    // logo would vanish from the labels without a word.
    for (QLineEdit* e : {edLabelHoriz, edLabelVert, edLabelWidth, edLabelHeight}) {
        double value = 0;
        // Parsed with the same trimming and number format as in WriteLabels, so what passes here
        // is stored as the same value.
        if (!rtl::TryStrToFloat(e->text().trimmed().toStdString(), value,
                                rtl::TFormatSettings::User())) {
            ShowPage(tsLabel);
            gui::ErrorDialog(LangText("Ogiltigt tal: \"", "Invalid number: \"") + Typed(e) + "\"");
            e->setFocus();
            return false;
        }
    }
    return true;
}

// ---- Storing on OK ----

bool TfrmOptions::SeriesChanged() const {
    // Compares with the texts loaded into this window, not with the file: a number drawn elsewhere
    // meanwhile is no change, while "007" against "7" is one.
    return Typed(edFirstNumber) != FFirstNumber || Typed(edTotalNumbers) != FTotalNumbers ||
           Typed(edCurrNumber) != FCurrNumber;
}

// Zorvand.ini's keys of these pages; the number series only when `series` (the user changed
// it), so a number another instance has drawn meanwhile is never put back.
void TfrmOptions::WriteZorvand(TMyIniFile& ini, bool series) const {
    // StoreKinds calls this method twice, on a trial copy to learn whether anything differs and on
    // a fresh copy to be saved, so it sets the keys and leaves UpdateFile to the caller.
    if (series) {
        const char* s = ZorvandIni::SeriesSection;
        ini.WriteString(s, ZorvandIni::SeriesFirst.Key, Typed(edFirstNumber));
        ini.WriteString(s, ZorvandIni::SeriesCount.Key, Typed(edTotalNumbers));
        ini.WriteString(s, ZorvandIni::SeriesCurrent.Key, Typed(edCurrNumber));
    }
    ini.Write(ZorvandIni::OrgNumber, Typed(edOrgNumber));
    ini.Write(ZorvandIni::Zoom, Kinds[kZorvand].spZoom->value());
    ini.Write(IniItems::Fontsize, Kinds[kZorvand].spFontsize->value());
    ini.Write(IniItems::FontBold, Kinds[kZorvand].cbFontBold->isChecked());
}

// UserDoc.ini's keys; the running number only when the user changed it (the delivery note
// draws from it under the number lock).
void TfrmOptions::WriteUserDoc(TMyIniFile& ini) const {
    ini.Write(IniItems::Fontsize, Kinds[kUserDoc].spFontsize->value());
    ini.Write(IniItems::FontBold, Kinds[kUserDoc].cbFontBold->isChecked());
    ini.Write(UserDocIni::DocFilename, Typed(edUserDocFilename));
    // Say the field showed 41 and another instance has drawn up to 43: an untouched field writes
    // nothing and 43 stands, where writing 41 back would hand out numbers twice.
    if (spUserDocNumber->value() != FUserDocNumber)
        ini.Write(UserDocIni::NumberCurrent, spUserDocNumber->value());
}

void TfrmOptions::WriteLabels() const {
    TMyIniFile ini(ProgDataPath + LabelsIni::File);
    ini.Write(IniLogotype::Filename, Typed(edLabelLogo));
    const QLineEdit* edits[] = {edLabelHoriz, edLabelVert, edLabelWidth, edLabelHeight};
    for (int i = 0; i < 4; ++i) {
        double value = 0; // CheckKinds let only numbers through
        rtl::TryStrToFloat(edits[i]->text().trimmed().toStdString(), value,
                           rtl::TFormatSettings::User());
        ini.Write(kLabelLogoKeys[i], value);
    }
    ini.Write(LabelsIni::OneLabelPerRow, cbOneLabelPerRow->isChecked());
    ini.UpdateFile();
}

// CMR.ini; the language choices only when the lists came from the workbook: the German and
// English stand-ins are no columns of it, and would replace the stored choices.
void TfrmOptions::WriteCMR() const {
    TMyIniFile ini(KindIniFile(kCMR));
    ini.Write(CMRIni::Zoom, Kinds[kCMR].spZoom->value());
    ini.Write(IniItems::Fontsize, Kinds[kCMR].spFontsize->value());
    ini.Write(IniItems::FontBold, Kinds[kCMR].cbFontBold->isChecked());
    if (FLanguagesFromBook)
        for (int i = 0; i < LanguageListCount; ++i)
            ini.Write(kLanguageKeys[i], cbLanguages[i]->currentIndex());
    ini.UpdateFile();
}

// Zorvand.ini and UserDoc.ini hold the numbers other instances draw under the number lock, so
// they are read afresh and written under that lock, and only when something in them changes.
bool TfrmOptions::StoreKinds() {
    const bool series = SeriesChanged();
    // Trial copies: the values are set in them to ask Modified(), and UpdateFile is not called on
    // either.
    TMyIniFile zorvand(KindIniFile(kZorvand)), userDoc(KindIniFile(kUserDoc));
    WriteZorvand(zorvand, series);
    WriteUserDoc(userDoc);
    // Stays empty when neither file changes, so OK does not wait for the lock then. Once taken, it
    // is held to the end of the method and so covers both fresh copies and the cache.
    std::optional<TNumberLock> lock;
    if (zorvand.Modified() || userDoc.Modified() || series) {
        lock.emplace(ProgDataPath, LockWaitMs);
        // Comes before the first UpdateFile of this method; done() sees the false and keeps the
        // window open with its fields as typed.
        if (!lock->Held()) return false; // the user would not break the lock: nothing written
        // The trial copy may be out of date by now, as another instance can draw a number while
        // this one waits for the lock. Reading again under the lock keeps that number, unless the
        // user changed the series.
        TMyIniFile fresh(KindIniFile(kZorvand));
        WriteZorvand(fresh, series);
        fresh.UpdateFile();
        // A cache made for the old series must not be used after the change, so it goes while the
        // lock is still held.
        if (series) DeleteCacheLocked();
    }
    WriteLabels();
    WriteCMR();
    // The lock is taken for a change in either file, so UserDoc.ini may be rewritten with equal
    // values; without the lock there was nothing to change in it.
    if (lock) {
        TMyIniFile fresh(KindIniFile(kUserDoc));
        WriteUserDoc(fresh);
        fresh.UpdateFile();
    }
    return true;
}
