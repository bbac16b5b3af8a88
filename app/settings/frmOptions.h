// The options window: the sender's own data, document and language settings, the e-mail
// account with a connection test, the data folder, and the pages of the document kinds and of
// labels. Its bound controls read SysVar.ini when the window opens and write it when it closes
// with OK; the kinds' and labels' pages read and write their own settings files.
#pragma once

#include "app/settings/Nummerserie.h"

#include <QDialog>

#include <array>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class TDM1;
class TMyIniFile;
class TSysVarCheckBox;
class TSysVarComboBox;
class TSysVarEdit;
class TSysVarManager;
class TSysVarSpinEdit;

// `path` made absolute and canonical as far as it exists, without a trailing '/'; "" for "".
// Letter case counts (Linux file names are case-sensitive).
std::string CanonicalFolder(const std::string& path);

class TfrmOptions : public QDialog {
    Q_OBJECT

public:
    // `dm` is the data module "Skapa ny databas" works on (may be null: the button is disabled).
    explicit TfrmOptions(TDM1* dm, QWidget* parent = nullptr);
    ~TfrmOptions() override;

    // Shows the window modally; true when it was closed with OK. `pathChanged` is set when the
    // data folder in edPathDb then differs from the one shown at the start (canonical paths);
    // the data folder then becomes that folder.
    bool Execute(bool& pathChanged);

    // The SMTP test of the e-mail page: checks the fields, connects, greets and leaves again
    // (no login, nothing sent), and reports the result in a message.
    void TestSmtp();

    void done(int result) override;

    // Page indexes of lbPages' entries.
    enum TPage {
        tsGeneral,
        tsDoc,
        tsMail,
        tsLabel,
        tsPathDb,
        tsZorvand,
        tsCMR,
        tsUserDoc,
        PageCount
    };

    QListWidget* lbPages = nullptr;
    QStackedWidget* PageControl = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    TSysVarEdit* edMailSMTPServer = nullptr;
    TSysVarEdit* edMailSMTPPort = nullptr;
    TSysVarCheckBox* cbMailSMTPLogin = nullptr;
    TSysVarEdit* edMailSMTPAccount = nullptr;
    // Masked; its password lives in the keyring (and in memory), never in SysVar.ini.
    QLineEdit* edMailSMTPPassword = nullptr;
    TSysVarComboBox* cbMailSMTPConnection = nullptr;
    QPushButton* btnTestSMTP = nullptr;
    QLabel* lblTestSMTP = nullptr;
    QLabel* lblPathDb = nullptr;
    QLineEdit* edPathDb = nullptr;
    QPushButton* btnPathDb = nullptr;
    QCheckBox* cbPathDb = nullptr;
    QPushButton* btnCreateDb = nullptr;

    // The document kinds with a page of their own, and their settings files.
    enum TKind { kZorvand, kCMR, kUserDoc, KindCount };
    // What every kind's page holds: the logo with its buttons, the goods font and the zoom.
    struct TKindControls {
        QLabel* imgLogo = nullptr;
        QPushButton* btnPicture = nullptr;       // "Välj bild..."
        QPushButton* btnRemovePicture = nullptr; // "Ta bort bild"
        QSpinBox* spFontsize = nullptr;
        QCheckBox* cbFontBold = nullptr;
        QSpinBox* spZoom = nullptr;
    };
    std::array<TKindControls, KindCount> Kinds;
    // Waybill page: the number series.
    QLineEdit* edFirstNumber = nullptr;
    QLineEdit* edTotalNumbers = nullptr;
    QLineEdit* edCurrNumber = nullptr;
    QPushButton* btnNewSerie = nullptr;
    // CMR page: the languages of the form's front rows 1 and 2 and back columns 1 to 4.
    enum TLanguageList { llLine1, llLine2, llCol1, llCol2, llCol3, llCol4, LanguageListCount };
    std::array<QComboBox*, LanguageListCount> cbLanguages{};
    // Delivery-note page.
    QLineEdit* edUserDocFilename = nullptr;
    QPushButton* btnUserDocFilename = nullptr;
    TSysVarSpinEdit* spUserDocNumber = nullptr;
    // Label page.
    QLineEdit* edOrgNumber = nullptr;
    QCheckBox* cbOneLabelPerRow = nullptr;
    QLineEdit* edLabelLogo = nullptr;
    QPushButton* btnLabelLogo = nullptr;
    QLineEdit* edLabelHoriz = nullptr;
    QLineEdit* edLabelVert = nullptr;
    QLineEdit* edLabelWidth = nullptr;
    QLineEdit* edLabelHeight = nullptr;

    // How long OK waits for the number lock before asking whether to break it.
    int LockWaitMs = kNumberLockWaitMs;

    // The settings file of a kind in the data folder.
    static std::string KindIniFile(TKind kind);

private:
    QWidget* GeneralPage();
    QWidget* DocPage();
    QWidget* MailPage();
    QWidget* PathDbPage();
    void FillPages();
    void LoadPassword();
    void StorePassword();
    void SecurityChosen(int index);
    void EnablePath(bool enabled);
    void ChoosePath();
    void CreateDatabase();
    void ShowPage(int page);

    // The kinds' and labels' pages (frmOptionsKinds.cpp).
    QWidget* ZorvandPage();
    QWidget* CMRPage();
    QWidget* UserDocPage();
    QWidget* LabelPage();
    QWidget* LogoBox(TKind kind, QWidget* page);
    QWidget* OtherBox(TKind kind, QWidget* page, QWidget* first);
    void LoadKinds();
    void LoadSeries();
    void LoadLogo(TKind kind);
    void LoadLanguages();
    void ShowLogo(TKind kind, const QString& file);
    void ChoosePicture(TKind kind);
    void RemovePicture(TKind kind);
    void NewNummerserie();
    void ChooseUserDocFile();
    void ChooseLabelLogo();
    // The checks of OK: false after the first failure, shown with the focus in its field.
    bool CheckKinds();
    bool Refuse(QWidget* field, int page, const std::string& sve, const std::string& eng);
    // Stores the pages' files; false (nothing written) when the number lock was not given.
    bool StoreKinds();
    bool SeriesChanged() const;
    void WriteZorvand(TMyIniFile& ini, bool series) const;
    void WriteUserDoc(TMyIniFile& ini) const;
    void WriteLabels() const;
    void WriteCMR() const;

    TDM1* FDM1;
    TSysVarManager* SysVarManager = nullptr;
    std::string FPasswordShown; // the password the field showed at the start
    // The number-series texts as loaded (or as a new series set them).
    std::string FFirstNumber, FTotalNumbers, FCurrNumber;
    int FUserDocNumber = 0; // the delivery note's running number as shown at the start
    // The language lists were filled from the workbook (not the German/English stand-ins).
    bool FLanguagesFromBook = false;
};
