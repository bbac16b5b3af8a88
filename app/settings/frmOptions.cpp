// The options window.
#include "app/settings/frmOptions.h"

#include "app/common/AppHelpers.h"
#include "app/common/FreightLang.h"
#include "app/data/DM1.h"
#include "app/data/frmPathDb.h"
#include "app/settings/IniKeys.h"
#include "app/settings/MailPassword.h"
#include "app/settings/SmtpText.h"
#include "app/settings/SysVar.h"
#include "app/settings/SysVarManager.h"
#include "app/settings/frmOptionsUi.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/mail/SmtpClient.h"
#include "platform/rtl/NumText.h"

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

// How long the SMTP test waits for the server to answer at all.
constexpr int kTestConnectSeconds = 10;

using optui::Heading;
using optui::Text;

// The name is a "Section.Key" text such as "Sender.Zip", by which the settings manager made in the
// constructor loads and stores the control. It is plain text, so a mistyped key still compiles.
template <class T> T* Bound(const char* fieldname, QWidget* parent) {
    auto* c = new T(parent);
    c->Fieldname = fieldname;
    return c;
}

// Blanks at both ends are dropped, so a field holding just spaces counts as empty in TestSmtp,
// Execute and CreateDatabase. The password is read without this helper, since blanks may belong to
// a password.
std::string Trimmed(const QLineEdit* e) {
    return e->text().trimmed().toStdString();
}

} // namespace

// Gives different spellings of one folder the same text, which is what Execute compares:
// "/srv/db/" and "/srv/db" both come out as "/srv/db", and the root stays "/". weakly_canonical
// resolves links in the part that exists and just tidies the rest, so a folder that does not exist
// yet is no error.
std::string CanonicalFolder(const std::string& path) {
    if (path.empty()) return {};
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) p = fs::absolute(path).lexically_normal();
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// The order matters. The pages are built first, since ReadIni, LoadKinds and LoadPassword fill the
// controls made there; LoadPassword comes last because it looks at the account, server and login
// box that ReadIni has filled. The page list stays empty until Execute calls FillPages. The
// widgets belong to their Qt parents, so the plain pointers need no delete.
TfrmOptions::TfrmOptions(TDM1* dm, QWidget* parent) : QDialog(parent), FDM1(dm) {
    setWindowTitle(Text("Inställningar", "Options"));
    lbPages = new QListWidget(this);
    lbPages->setObjectName(QStringLiteral("lbPages"));
    lbPages->setFixedWidth(140);
    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The pages are added in TPage order, so a page's index in PageControl equals its enum value
    // (tsMail is 2). ShowPage and the numbers set in FillPages rely on this; a new page needs its
    // place in the enum, here and in FillPages' names.
    for (int i = 0; i < PageCount; ++i) {
        QWidget* page = i == tsGeneral   ? GeneralPage()
                        : i == tsDoc     ? DocPage()
                        : i == tsMail    ? MailPage()
                        : i == tsLabel   ? LabelPage()
                        : i == tsPathDb  ? PathDbPage()
                        : i == tsZorvand ? ZorvandPage()
                        : i == tsCMR     ? CMRPage()
                                         : UserDocPage();
        PageControl->addWidget(page);
    }
    btnOk = new QPushButton(QString::fromStdString(LangText(qfbOk)), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QString::fromStdString(LangText(qfbCancel)), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* body = new QHBoxLayout;
    body->addWidget(lbPages);
    body->addWidget(PageControl, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(body);
    top->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The entry carries its page index, so the page follows the entry's data and not its row. A
    // row of -1, meaning that no entry is current, has no item and leaves the page as it is.
    connect(lbPages, &QListWidget::currentRowChanged, this, [this](int row) {
        if (const QListWidgetItem* item = lbPages->item(row))
            PageControl->setCurrentIndex(item->data(Qt::UserRole).toInt());
    });

    PageControl->setCurrentIndex(tsGeneral);
    edPathDb->setText(QString::fromStdString(ProgDataPath));
    SysVarManager = new TSysVarManager(this);
    SysVarManager->IniFileName = ProgDataPath + SysVarIni::File;
    SysVarManager->ReadIni();
    LoadKinds(); // after the bound controls: the kinds' own files win
    LoadPassword();
    lblTestSMTP->hide();
}

TfrmOptions::~TfrmOptions() = default;

QWidget* TfrmOptions::GeneralPage() {
    auto* page = new QWidget(this);
    auto* g = new QGridLayout(page);
    g->addWidget(Heading(Text("Uppgifter om avsändare", "Sender information"), page), 0, 0, 1, 4);
    // One row per line; a second pair on the same line for Zip/City, Phone/Fax, GAN/Pallet No.
    struct TField {
        const char* Sve;
        const char* Eng;
        const char* Key;
    };
    const std::vector<std::vector<TField>> rows = {
        {{"Namn", "Name", "Sender.Name"}},
        {{"Adress", "Street", "Sender.Address"}},
        {{"Postnr.", "Zip", "Sender.Zip"}, {"Ort", "City", "Sender.City"}},
        {{"Land", "Country", "Sender.Country"}},
        {{"Telefon", "Phone", "Sender.Phone"}, {"Fax", "Fax", "Sender.Fax"}},
        {{"E-post", "E-post", "Sender.EMail"}},
        {{"GAN", "GAN", "Sender.GAN"}, {"Pallreg. nr.", "Pallet No.", "Sender.PallregNo"}},
        {{"Transportör", "Conveyor", "Sender.Carrier1"}}};
    int r = 1;
    for (const auto& row : rows) {
        int col = 0;
        for (const TField& f : row) {
            g->addWidget(new QLabel(Text(f.Sve, f.Eng), page), r, col);
            g->addWidget(Bound<TSysVarEdit>(f.Key, page), r, col + 1, 1, row.size() == 1 ? 3 : 1);
            col += 2;
        }
        ++r;
    }
    g->setRowStretch(r, 1);
    return page;
}

QWidget* TfrmOptions::DocPage() {
    auto* page = new QWidget(this);
    auto* g = new QGridLayout(page);
    int r = 0;
    g->addWidget(Heading(Text("Sök i dokument", "Sök i dokument"), page), r++, 0, 1, 3);
    for (const auto& [caption, key] : {std::pair{"Avsändare", "Doc.SeekSender"},
                                       {"Mottagare", "Doc.SeekReceiver"},
                                       {"Gods", "Doc.SeekGoods"}}) {
        auto* cb = Bound<TSysVarCheckBox>(key, page);
        cb->setText(QString::fromUtf8(caption));
        cb->setChecked(true);
        g->addWidget(cb, r++, 0, 1, 3);
    }
    g->addWidget(Heading(Text("Decimaler i dokument", "Decimals in documents"), page), r++, 0, 1,
                 3);
    struct TSpin {
        const char* Sve;
        const char* Eng;
        const char* Key;
        int Default; // shown (and kept) while the settings file has no value
    };
    for (const TSpin& s :
         {TSpin{"Vikt", "Weight", "Doc.DecimalsWeight", SysVarIni::DocDecimalsWeight.Default},
          TSpin{"Summa vikt", "Summa vikt", "Doc.DecimalsSumWeight",
                SysVarIni::DocDecimalsSumWeight.Default},
          TSpin{"Volym", "Volume", "Doc.DecimalsVolume", SysVarIni::DocDecimalsVolume.Default},
          TSpin{"Summa volym", "Summa volym", "Doc.DecimalsSumVolume",
                SysVarIni::DocDecimalsSumVolume.Default}}) {
        auto* spin = Bound<TSysVarSpinEdit>(s.Key, page);
        spin->setRange(0, 5);
        spin->setValue(s.Default);
        g->addWidget(new QLabel(Text(s.Sve, s.Eng), page), r, 0);
        g->addWidget(spin, r++, 1);
    }
    g->addWidget(Heading(Text("Språk", "Language"), page), r++, 0, 1, 3);
    auto* language = Bound<TSysVarComboBox>("International.Language", page);
    language->addItems({QStringLiteral("English"), QStringLiteral("Svenska")});
    // The language in use, which a setting of the file (when there is one) then confirms: the
    // setting's values are the items' indexes, 0 English and 1 Swedish.
    language->setCurrentIndex(G_CurrLang == qflENG ? 0 : 1);
    g->addWidget(language, r, 0, 1, 2);
    g->addWidget(new QLabel(Text("Starta om för att verkställa.", "Restart to execute."), page),
                 r++, 2);
    g->setRowStretch(r, 1);
    return page;
}

QWidget* TfrmOptions::MailPage() {
    auto* page = new QWidget(this);
    auto* g = new QGridLayout(page);
    int r = 0;
    auto row = [&](const char* sve, const char* eng, QWidget* w) {
        g->addWidget(new QLabel(Text(sve, eng), page), r, 0);
        g->addWidget(w, r++, 1, 1, 2);
    };
    g->addWidget(Heading(Text("Uppgifter om avsändare", "Information about sender"), page), r++, 0,
                 1, 3);
    row("Namn", "Name", Bound<TSysVarEdit>("Mail.SenderName", page));
    row("E-post", "E-mail", Bound<TSysVarEdit>("Mail.SenderAddress", page));
    g->addWidget(
        Heading(Text("Server för utgående e-post (SMTP)", "Server for outgoing e-mail (SMTP)"),
                page),
        r++, 0, 1, 3);
    edMailSMTPServer = Bound<TSysVarEdit>("Mail.SendServer", page);
    row("Server namn", "Server name", edMailSMTPServer);
    edMailSMTPPort = Bound<TSysVarEdit>("Mail.SMTP_Port", page);
    // A starting value that ReadIni replaces when a port is stored. It fits the first security
    // entry, selected below, whose port in SecurityChosen is 25 too.
    edMailSMTPPort->setText(QStringLiteral("25"));
    row("Port", "Port", edMailSMTPPort);
    cbMailSMTPLogin = Bound<TSysVarCheckBox>("Mail.SendAuth", page);
    cbMailSMTPLogin->setText(Text("Servern kräver inloggning", "Authentication required"));
    g->addWidget(cbMailSMTPLogin, r++, 1, 1, 2);
    edMailSMTPAccount = Bound<TSysVarEdit>("Mail.SendAccount", page);
    row("Konto", "Account", edMailSMTPAccount);
    edMailSMTPPassword = new QLineEdit(page);
    edMailSMTPPassword->setEchoMode(QLineEdit::Password);
    row("Lösenord", "Password", edMailSMTPPassword);
    cbMailSMTPConnection = Bound<TSysVarComboBox>("Mail.SendSecurity", page);
    // The order carries meaning: the index goes to SmtpSecurityOf in TestSmtp and picks the port
    // in SecurityChosen, so entries that change places need the same change there.
    cbMailSMTPConnection->addItems(
        {Text("Normal", "Regular"), Text("Säker med TLS", "Secure with TLS"),
         Text("Säker med STARTTLS (office 365, gmail)", "Secure with STARTTLS")});
    cbMailSMTPConnection->setCurrentIndex(0);
    row("Säkerhet", "Security", cbMailSMTPConnection);
    btnTestSMTP = new QPushButton(Text("Testa SMTP", "Test SMTP"), page);
    lblTestSMTP = new QLabel(QStringLiteral("Ansluter..."), page);
    g->addWidget(btnTestSMTP, r, 1);
    g->addWidget(lblTestSMTP, r++, 2);
    g->setRowStretch(r, 1);
    // QComboBox sends activated when the user picks an entry, not when code sets the index. With
    // currentIndexChanged, loading the settings could put the usual port over a stored one such as
    // 2525.
    connect(cbMailSMTPConnection, &QComboBox::activated, this,
            [this](int index) { SecurityChosen(index); });
    // Guard wraps the slot's work because an exception must not pass from a slot into Qt's event
    // loop.
    connect(btnTestSMTP, &QPushButton::clicked, this,
            [this] { gui::Guard([this] { TestSmtp(); }); });
    return page;
}

QWidget* TfrmOptions::PathDbPage() {
    auto* page = new QWidget(this);
    auto* g = new QGridLayout(page);
    g->addWidget(Heading(Text("Sökväg till databas", "Path to database"), page), 0, 0, 1, 3);
    lblPathDb = new QLabel(Text("Sökväg", "Path"), page);
    edPathDb = new QLineEdit(page);
    edPathDb->setObjectName(QStringLiteral("edPathDb"));
    btnPathDb = new QPushButton(QStringLiteral("..."), page);
    g->addWidget(lblPathDb, 1, 0);
    g->addWidget(edPathDb, 1, 1);
    g->addWidget(btnPathDb, 1, 2);
    cbPathDb = new QCheckBox(Text("Ange sökväg manuellt", "Enter path manually"), page);
    g->addWidget(cbPathDb, 2, 1, 1, 2);
    auto* help = new QLabel(
        Text(
            "Ändra endast sökvägen om det krävs för speciell installation, t ex på server. För att "
            "den nya sökvägen ska gälla så måste programmet startas om.",
            "Change the path only if a special installation requires it. The change takes "
            "effect the next time the software is started."),
        page);
    help->setWordWrap(true);
    g->addWidget(help, 3, 0, 1, 3);
    btnCreateDb = new QPushButton(QStringLiteral("Skapa ny databas"), page);
    btnCreateDb->setEnabled(FDM1 != nullptr);
    g->addWidget(btnCreateDb, 4, 1);
    g->setRowStretch(5, 1);
    // Matches cbPathDb, which starts unticked: toggled is sent on a change, so the first state has
    // to be set by hand. The three path controls must exist by now.
    EnablePath(false);
    connect(cbPathDb, &QCheckBox::toggled, this, [this](bool on) { EnablePath(on); });
    connect(btnPathDb, &QPushButton::clicked, this,
            [this] { gui::Guard([this] { ChoosePath(); }); });
    connect(btnCreateDb, &QPushButton::clicked, this,
            [this] { gui::Guard([this] { CreateDatabase(); }); });
    return page;
}

// Clears the list first, so a second Execute on the same window does not double the entries. The
// names stand in TPage order, and selecting the first row brings up the General page through the
// constructor's row handler.
void TfrmOptions::FillPages() {
    const std::pair<const char*, const char*> names[PageCount] = {
        {"Allmänt", "General"}, {"Dokument", "Document"},       {"E-post", "E-mail"},
        {"Etikett", "Labels"},  {"Databas", "Database"},        {"Zorvand", "Zorvand"},
        {"CMR", "CMR"},         {"Följesedel", "Delivery note"}};
    lbPages->clear();
    for (int i = 0; i < PageCount; ++i) {
        auto* item = new QListWidgetItem(Text(names[i].first, names[i].second), lbPages);
        item->setData(Qt::UserRole, i);
    }
    lbPages->setCurrentRow(0);
}

// done() has stored the settings by the time exec() returns, while ProgDataPath still named the
// old folder; the new folder is set after that. An emptied path field counts as no change.
bool TfrmOptions::Execute(bool& pathChanged) {
    pathChanged = false;
    FillPages();
    const std::string before = CanonicalFolder(Trimmed(edPathDb));
    if (exec() != QDialog::Accepted) return false;
    const std::string typed = Trimmed(edPathDb);
    if (!typed.empty() && CanonicalFolder(typed) != before) {
        pathChanged = true;
        ProgDocPath = ProgDataPath = app::ITPD(typed);
    }
    return true;
}

// Usable before FillPages too: with an empty list the page changes and the selection is left
// alone. A TPage value serves as row number because FillPages adds the entries in that order.
void TfrmOptions::ShowPage(int page) {
    PageControl->setCurrentIndex(page);
    if (page < lbPages->count()) lbPages->setCurrentRow(page);
}

// OK: the kinds' and labels' checks and files first, then the bound controls, the password
// and the program-wide settings. A failed check or store keeps the window open.
void TfrmOptions::done(int result) {
    if (result == QDialog::Accepted) {
        ShowPage(tsZorvand);
        // Stays false when a check refuses, when the number lock is not given and when a step
        // throws inside Guard, so the one test after the block covers all three.
        bool stored = false;
        gui::Guard([&] {
            if (!CheckKinds() || !StoreKinds()) return;
            SysVarManager->WriteIni();
            StorePassword();
            ReadSysvar();
            LoadQtTranslations(); // Qt's dialogs opened from now on speak the new language
            stored = true;
        });
        if (!stored) return; // the error was shown; the window stays open
    }
    QDialog::done(result);
}

// The password the login will use: the one in memory, else the keyring's for the account.
void TfrmOptions::LoadPassword() {
    std::string password = SYSVAR_Mail_SendPassword;
    const std::string account = Trimmed(edMailSMTPAccount);
    // The keyring is asked just when a login is set and an account is named, since account and
    // server form its key. Whatever comes out, also an empty text, is what StorePassword later
    // compares with.
    if (password.empty() && cbMailSMTPLogin->isChecked() && !account.empty())
        mailpw::ReadKeyring(mailpw::KeyringKey(account, Trimmed(edMailSMTPServer)), password);
    FPasswordShown = password;
    edMailSMTPPassword->setText(QString::fromStdString(password));
}

// A changed password goes to the keyring (when one answers) and to memory; an emptied one is
// forgotten in both. SysVar.ini never holds it.
void TfrmOptions::StorePassword() {
    const std::string password = edMailSMTPPassword->text().toStdString();
    // An untouched field writes nothing, so OK for some other setting causes no keyring access. It
    // also means that an empty field gets past here just when a password was shown before.
    if (password == FPasswordShown) return;
    const std::string account = Trimmed(edMailSMTPAccount);
    const std::string server = Trimmed(edMailSMTPServer);
    if (password.empty()) {
        mailpw::ForgetSendPassword(account, server);
        return;
    }
    SYSVAR_Mail_SendPassword = password;
    // Without an account there is no key to file the password under, so it then lives in memory
    // alone, where LoadPassword looks first.
    if (!account.empty()) mailpw::WriteKeyring(mailpw::KeyringKey(account, server), password);
}

// Puts the usual port of the chosen security into the port field: 0 gives 25, 1 gives 465 and 2
// gives 587, in the order of the list in MailPage. The user can still change it, and an index
// outside the table, such as -1, leaves the port alone.
void TfrmOptions::SecurityChosen(int index) {
    static const char* const ports[] = {"25", "465", "587"};
    if (index >= 0 && index < 3) edMailSMTPPort->setText(QString::fromLatin1(ports[index]));
}

// Works on what the fields hold now, not on the stored settings, so a server can be tried before
// OK. Missing fields are reported one at a time, and account and password are asked for just when
// the login box is ticked.
void TfrmOptions::TestSmtp() {
    const std::string server = Trimmed(edMailSMTPServer);
    const std::string port = Trimmed(edMailSMTPPort);
    if (server.empty())
        return void(gui::ErrorDialog(LangText("Server namn saknas", "Server name is missing")));
    if (port.empty()) return void(gui::ErrorDialog(LangText("Port saknas", "Port is missing")));
    if (cbMailSMTPLogin->isChecked()) {
        if (Trimmed(edMailSMTPAccount).empty())
            return void(gui::ErrorDialog(LangText("Konto saknas", "Account is missing")));
        if (edMailSMTPPassword->text().isEmpty())
            return void(gui::ErrorDialog(LangText("Lösenord saknas", "Password is missing")));
    }
    // The same checks as sending: TLS and the certificate, no login over plain text, and the
    // login itself when one is set; no mail is sent.
    mail::TSmtpSettings s;
    s.Host = server;
    // A port text that is no number becomes 25.
    s.Port = rtl::StrToIntDef(port, 25);
    s.Security = mail::SmtpSecurityOf(cbMailSMTPConnection->currentIndex());
    s.CaFile = SYSVAR_Mail_CaFile;
    s.Auth = cbMailSMTPLogin->isChecked();
    if (s.Auth) {
        s.Account = Trimmed(edMailSMTPAccount);
        s.Password = edMailSMTPPassword->text().toStdString();
    }
    s.ConnectTimeoutSeconds = kTestConnectSeconds;
    s.StallTimeoutSeconds = kTestConnectSeconds;

    lblTestSMTP->show();
    // The worker writes result and the window's thread reads it after join(); finished is set and
    // read on the window's thread alone. So neither needs a lock.
    std::string result;
    bool finished = false;
    QEventLoop loop;
    // The connection is tried on a worker thread so the window keeps painting meanwhile.
    std::thread worker([&] {
        // An exception that left the thread function would end the program, so failures become a
        // text in result, which the window's thread shows afterwards.
        try {
            mail::TSmtpClient(s).TestConnection();
            result = "OK";
        } catch (const mail::ESmtpError& e) {
            result = SmtpErrorText(e, s);
        } catch (const std::exception& e) {
            result = e.what();
        }
        // The loop object lives on the window's thread, so Qt queues this call and runs it there,
        // inside loop.exec(). When it comes before exec() has started, it waits in the queue and
        // is not lost.
        QMetaObject::invokeMethod(&loop, [&] {
            finished = true;
            loop.quit();
        });
    });
    // Something else may end the loop early; repeating it keeps this function, and with it the
    // locals the worker refers to, in place until the worker has reported.
    while (!finished)
        loop.exec();
    worker.join();
    lblTestSMTP->hide();
    if (result == "OK")
        gui::InfoDialog(LangText("Anslutning är Ok", "Connection is Ok"));
    else if (!result.empty())
        gui::ErrorDialog(LangText("Fel: ", "Error: ") + result);
    else
        gui::ErrorDialog(LangText("Fel, kan inte ansluta.", "Error, can not connect."));
}

void TfrmOptions::EnablePath(bool enabled) {
    for (QWidget* w : {static_cast<QWidget*>(lblPathDb), static_cast<QWidget*>(edPathDb),
                       static_cast<QWidget*>(btnPathDb)})
        w->setEnabled(enabled);
}

void TfrmOptions::ChoosePath() {
    TfrmPathDb dialog(this);
    const std::string folder = dialog.Execute(false);
    // The marker is an answer and not a folder. Neither it nor an empty text may reach edPathDb,
    // where Execute would take the text for the new data folder.
    if (!folder.empty() && folder != TDM1::CreateTablesMarker)
        edPathDb->setText(QString::fromStdString(folder));
}

// A new database in the folder of edPathDb. The folder is checked before anything is closed,
// and the tables are opened again whatever happens, so a refusal or a failure leaves the
// program with its tables open.
void TfrmOptions::CreateDatabase() {
    if (!FDM1 || !gui::ConfDialog("All befintlig data kommer att försvinna. Fortsätta?")) return;
    const std::string folder = app::ITPD(Trimmed(edPathDb));
    std::error_code ec;
    // With the error code, is_directory answers false for a folder that cannot be looked up
    // instead of throwing, so such a path gets the same message as a missing one.
    if (Trimmed(edPathDb).empty() || !fs::is_directory(folder, ec)) {
        gui::ErrorDialog("Katalogen \"" + folder + "\" finns inte");
        return;
    }
    FDM1->OpenTables(false);
    // A failure opens the tables again before the exception travels on to the Guard around the
    // button's slot, which ends the attempt.
    try {
        FDM1->CreateDatabase(folder);
    } catch (...) {
        FDM1->OpenTables(true);
        throw;
    }
    FDM1->OpenTables(true);
    gui::InfoDialog("Ny databas skapad");
}
