// The options window: the sender's own data, document and language settings, the e-mail
// account with a connection test, and the data folder. Its bound controls read SysVar.ini when
// the window opens and write it when it closes with OK.
#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class TDM1;
class TSysVarCheckBox;
class TSysVarComboBox;
class TSysVarEdit;
class TSysVarManager;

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

    TDM1* FDM1;
    TSysVarManager* SysVarManager = nullptr;
    std::string FPasswordShown; // the password the field showed at the start
};
