// E-mail window: building the mail, sending it on a worker thread, logging it.
#include "app/documents/frmSendEMail.h"

#include "app/common/TemplateFiles.h"

#include "app/common/AppHelpers.h"
#include "app/common/FreightLang.h"
#include "app/data/DM1.h"
#include "app/registers/RegisterWindow.h"
#include "app/registers/frmAddresses.h"
#include "app/settings/EmailTemplate.h"
#include "app/settings/MailPassword.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/SmtpText.h"
#include "app/settings/SysVar.h"
#include "platform/db/Table.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"
#include "ui_frmSendEMail.h"

#include <QListWidget>

#include <fstream>
#include <sstream>

using mail::ESmtpError;
using mail::TSmtpStatus;

// What one send needs; the worker thread reads it while the window only waits.
struct TfrmSendEMail::TSendJob {
    mail::TMailMessage Message;
    mail::TSmtpSettings Settings;
    // Made in StartSend on the window's thread and used from both: the worker is inside Send while
    // CancelSend or the destructor calls Abort.
    std::unique_ptr<mail::TSmtpClient> Client;
    std::string ToText; // edTo as sent, for the log
    std::string Subject;
    bool DataEnded = false; // the failed send had handed over the whole mail
};

namespace {

QString QS(const std::string& s) {
    return QString::fromStdString(s);
}

std::string Text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

// The characters between the first `open` and the first `close` of `s`, trimmed (empty when
// `close` comes first), and the text before `open`, trimmed; false when either is missing.
bool Between(const std::string& s, char open, char close, std::string& inner, std::string& before) {
    const size_t o = s.find(open), c = s.find(close);
    if (o == std::string::npos || c == std::string::npos) return false;
    inner = c > o ? rtl::Trim(s.substr(o + 1, c - o - 1)) : std::string();
    before = rtl::Trim(s.substr(0, o));
    return true;
}

// A file that cannot be opened gives false and leaves `text` as it was. An empty file gives true
// with an empty text, so the caller can tell it from an absent one.
bool ReadTextFile(const std::string& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

std::string ErrorText(const std::string& reason) {
    return LangText("FEL. Kunde ej skicka e-post.", "ERROR. Could not send e-mail.") + "\n" +
           reason;
}

} // namespace

// First a quoted name is cut off, then "<>" and "()" are tried on the rest, and last the "@"
// decides which part is the address. For "a@b (Anna)" the loop gives a = "Anna" and n = "a@b", so
// the final branch swaps them. For a bare "a@b" neither pair is found: a stays the whole text and
// the name is empty.
void SplitNameAddress(const std::string& text, std::string& name, std::string& address) {
    std::string s = text, a = text, n;
    if (text.find('"') != std::string::npos) {
        s = text.substr(1);
        const size_t q = s.find('"');
        if (q != std::string::npos) {
            // Cutting the quoted part off here keeps brackets inside the quotes from being taken
            // for the address: "\"Berg (Office)\" <a@b>" leaves only " <a@b>" to search.
            n = rtl::Trim(s.substr(0, q));
            s = s.substr(q + 1);
        }
    }
    std::string inner, before;
    for (const auto& [open, close] : {std::pair{'<', '>'}, std::pair{'(', ')'}}) {
        if (!Between(s, open, close, inner, before)) continue;
        a = inner;
        // A quoted name wins over the text before the bracket, which is used only where no name
        // was found yet.
        if (n.empty()) n = before;
    }
    if (a.find('@') != std::string::npos) {
        name = n;
        address = a;
    } else if (n.find('@') == std::string::npos) {
        address.clear();
        // No "@" in either part: both go into the name, the bracketed one first. "Anna" alone has
        // an empty n, and Trim removes the blank that the joining leaves.
        name = rtl::Trim(a + " " + n);
    } else {
        name = a;
        address = n;
    }
}

std::string MailDocTitle(const std::string& docName, const std::string& docNumber) {
    const QString name = QS(docName), number = QS(docNumber);
    // Letter case is ignored: "Cmr" with "CMR2026" gives "CMR2026", while "Invoice" with "17"
    // gives "Invoice 17".
    if (!name.isEmpty() && number.startsWith(name, Qt::CaseInsensitive)) return docNumber;
    return docName + " " + docNumber;
}

std::string SmtpStatusText(TSmtpStatus status) {
    switch (status) {
    case TSmtpStatus::Resolving:
        return "Söker värd...";
    case TSmtpStatus::Disconnecting:
        return "Kopplar ner...";
    case TSmtpStatus::Connecting:
        return "Ansluter...";
    case TSmtpStatus::Connected:
        return "Ansluten";
    case TSmtpStatus::Transfer:
        return "Sänder...";
    case TSmtpStatus::Disconnected:
        return "Nedkopplad";
    case TSmtpStatus::Ready:
        return "Klar";
    case TSmtpStatus::Aborted:
        return "Avbruten";
    }
    // Reached only by a value outside the cases above; the label is then empty.
    return {};
}

TfrmSendEMail::TfrmSendEMail(TDM1& dm, QWidget* parent)
    : QDialog(parent), FDM(dm), ui(std::make_unique<Ui::TfrmSendEMail>()) {
    ui->setupUi(this);
    FHasTemplate = ReadTextFile(app::ITPD(ProgDataPath) + "email_template.txt", FTemplate);
    LangText(this, "Skicka e-post", "Send e-mail");
    LangText(ui->lblFrom, "Från", "From");
    LangText(ui->btnTo, "Till...", "To...");
    LangText(ui->lblSubject, "Ämne", "Subject");
    LangText(ui->lblPages, "Bifoga dessa sidor", "Include these pages");
    LangText(ui->lblMessage, "Meddelande", "Message");
    LangText(ui->lblSent, "Skickade", "Sent");
    LangText(ui->btnOk, qfbOk);
    LangText(ui->btnCancel, qfbCancel);
    ui->lblStatus->clear();
    ui->lblBytes->clear();
    // QDialog's accept and reject both end in the virtual done, so the override there decides what
    // each button does in the current state.
    connect(ui->btnOk, &QPushButton::clicked, this, [this] { accept(); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(ui->btnTo, &QPushButton::clicked, this,
            [this] { gui::Guard([this] { btnToClick(); }); });
}

TfrmSendEMail::~TfrmSendEMail() {
    // Abort comes before join, or closing would wait for the whole send. StartSend sets FJob
    // before it starts the thread, so a joinable worker has a job. Calls the worker has posted but
    // that have not run are dropped by Qt along with the window.
    if (FWorker.joinable()) {
        FJob->Client->Abort();
        FWorker.join();
    }
}

void TfrmSendEMail::Prepare(const std::vector<std::string>& pageNames,
                            const std::vector<QByteArray>& streams, const std::string& docName,
                            const std::string& docNumber, const std::string& iniFile) {
    ui->clbPages->clear();
    // Row i of the list belongs to FStreams[i]; BuildJob relies on this order. The rows must also
    // exist before the stored check marks are read into them below.
    for (const std::string& page : pageNames) {
        auto* item = new QListWidgetItem(QS(page), ui->clbPages);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    FStreams = streams;
    FDocName = docName;
    FDocNumber = docNumber;
    FIniFile = iniFile;
    std::string senderName;
    {
        TMyIniFile ini(iniFile);
        ini.ReadCheckListBox(ui->clbPages, SysVarIni::EMailIncludePages.Section,
                             SysVarIni::EMailIncludePages.Key, true);
        senderName = ini.Read(SysVarIni::SenderName);
    }
    // The data folder's template is the body; without one, the plain line of old. The carried
    // template is Swedish: in English its English counterpart stands in for it, with the same
    // greeting and signature; a user's own template stays as written.
    const bool carried =
        FHasTemplate && G_CurrLang != qflSVE && FTemplate == CarriedFileText("email_template.txt");
    const std::string docTitle = MailDocTitle(docName, docNumber);
    const TEmailFields fields{docName, docNumber, senderName};
    const std::string body = carried        ? FillEmailTemplate(kEnglishEmailTemplate, fields)
                             : FHasTemplate ? FillEmailTemplate(FTemplate, fields)
                                            : docTitle + LangText(" från ", " from ") + senderName;
    ui->Editor->setPlainText(QS(body));
    ui->edFrom->setText(QS(SYSVAR_Mail_SenderAddress));
    ui->edSubject->setText(QS(docTitle));
    // The columns are added once, also when Prepare runs again on the same window.
    if (ui->lvMails->Columns().Count() == 0) {
        app::TUpdateScope<TQvFMXListView> update(*ui->lvMails);
        AddColumns(*ui->lvMails, {{{"Datum", "Date"}}, {{"Till", "To"}, 0}, {{"Ämne", "Subject"}}});
    }
    FillMails();
}

bool TfrmSendEMail::Execute(const std::vector<std::string>& pageNames,
                            const std::vector<QByteArray>& streams, const std::string& docName,
                            const std::string& docNumber, const std::string& iniFile) {
    Prepare(pageNames, streams, docName, docNumber, iniFile);
    return exec() == QDialog::Accepted;
}

void TfrmSendEMail::FillMails() {
    // Cleared before the table is tested, so a closed table shows an empty list and not old rows.
    ui->lvMails->Clear();
    db::TTable& t = FDM.tblMail;
    if (!t.Active()) return;
    const rtl::TFormatSettings& fs = rtl::TFormatSettings::User();
    app::TUpdateScope<TQvFMXListView> update(*ui->lvMails);
    // Going from the last record to the first puts the latest one in the top row. This moves the
    // table's current record, which is not put back.
    for (t.Last(); !t.Bof(); t.Prior()) {
        db::TField& date = t.FieldByName("Date");
        const std::string when =
            date.IsNull() ? std::string()
                          : rtl::FormatDateTime(fs.ShortDateFormat + " " + fs.ShortTimeFormat,
                                                date.AsDateTime(), fs);
        ui->lvMails->Add(std::vector<std::string>{when, t.FieldByName("To").AsString(),
                                                  t.FieldByName("Subject").AsString()},
                         false);
    }
}

void TfrmSendEMail::btnToClick() {
    const std::string address = TfrmAddresses(FDM, this).Execute(true);
    if (!address.empty()) ui->edTo->setText(QS(address));
}

void TfrmSendEMail::done(int result) {
    // While sending, "Avbryt" (Escape, the window's close button) cancels the send at once and
    // the window stays with what was entered; OK does nothing, nor while the password is
    // fetched.
    if (FSending) {
        if (result != QDialog::Accepted) CancelSend();
        return;
    }
    // A password prompt can let the window handle clicks while BuildJob is still running; without
    // this test a second OK would build and start another send.
    if (FPreparing) return;
    if (result != QDialog::Accepted) {
        QDialog::done(result);
        return;
    }
    // The dialog is not closed here, whatever SendMail returns: SendFinished does that once the
    // mail has gone out.
    gui::Guard([this] { SendMail(); });
}

bool TfrmSendEMail::SendMail() {
    // The job stays local until it is complete, so entries that fail a check leave FJob untouched.
    auto job = std::make_unique<TSendJob>();
    FPreparing = true;
    bool built = false;
    try {
        built = BuildJob(*job);
    } catch (...) {
        // The flag must fall on an exception too, or done would ignore both buttons from then on.
        FPreparing = false;
        throw;
    }
    FPreparing = false;
    if (!built) return false;
    StartSend(std::move(job));
    return true;
}

bool TfrmSendEMail::BuildJob(TSendJob& job) {
    if (rtl::Trim(SYSVAR_Mail_SendServer).empty()) {
        gui::ErrorDialog(LangText("Server för utgående e-post ej angiven",
                                  "Server for sending e-mail is missing"));
        return false;
    }
    for (QLineEdit* edit : {ui->edFrom, ui->edTo, ui->edSubject})
        if (app::CheckEdit(edit)) return false;
    mail::TSmtpSettings& s = job.Settings;
    s.Host = rtl::Trim(SYSVAR_Mail_SendServer);
    s.Port = SYSVAR_Mail_SendPort;
    s.Security = mail::SmtpSecurityOf(SYSVAR_Mail_SendSecurity);
    s.CaFile = SYSVAR_Mail_CaFile;
    s.Auth = SYSVAR_Mail_SendAuth;
    if (s.Auth) {
        // Tested before the password is fetched, so nobody is asked for a password that would not
        // be used.
        if (s.Security == mail::TSmtpSecurity::None) {
            gui::ErrorDialog(ErrorText(
                LangText("Inloggning över en okrypterad förbindelse tillåts inte. Välj TLS eller "
                         "STARTTLS under Säkerhet i inställningarna.",
                         "Logging in over an unencrypted connection is not allowed. Choose TLS or "
                         "STARTTLS under Security in the options.")));
            return false;
        }
        s.Account = SYSVAR_Mail_SendAccount;
        const std::optional<std::string> password = mailpw::SendPassword(s.Account, s.Host);
        // Only a missing value stops the send; an empty password is a value and goes on.
        if (!password) return false; // the user cancelled
        s.Password = *password;
    }
    mail::TMailMessage& m = job.Message;
    SplitNameAddress(Text(ui->edFrom), m.From.Name, m.From.Address);
    // The sender's name of the e-mail settings where the field gives only an address.
    if (m.From.Name.empty()) m.From.Name = rtl::Trim(SYSVAR_Mail_SenderName);
    SplitNameAddress(Text(ui->edTo), m.To.Name, m.To.Address);
    m.Subject = Text(ui->edSubject);
    m.Body = ui->Editor->toPlainText().toStdString();
    for (int i = 0; i < ui->clbPages->count(); ++i) {
        const bool checked = ui->clbPages->item(i)->checkState() == Qt::Checked;
        // A checked page without a PDF is skipped without a message. The file name carries the
        // page's number, not a running count: with pages 1 and 3 checked the names end in "_1.pdf"
        // and "_3.pdf".
        if (!checked || i >= int(FStreams.size()) || FStreams[i].isEmpty()) continue;
        m.Attachments.push_back({FDocName + "_" + std::to_string(i + 1) + ".pdf", "application/pdf",
                                 FStreams[i].toStdString()});
    }
    // The text as typed, since splitting it into name and address loses its form.
    job.ToText = Text(ui->edTo);
    job.Subject = m.Subject;
    return true;
}

void TfrmSendEMail::StartSend(std::unique_ptr<TSendJob> job) {
    // Assigning to a std::thread that is still joinable ends the program, and the old job may be
    // freed only after its worker has ended, so the join precedes both assignments.
    if (FWorker.joinable()) FWorker.join(); // a finished earlier send
    FJob = std::move(job);
    FJob->Client = std::make_unique<mail::TSmtpClient>(FJob->Settings);
    // Status and progress come from the worker: each is posted to the window's thread.
    FJob->Client->OnStatus = [this](TSmtpStatus s) {
        QMetaObject::invokeMethod(
            this, [this, s] { ShowStatus(s); }, Qt::QueuedConnection);
    };
    // Posts only when the whole kB changes: 1500 and 2000 bytes are both 1 kB and give one update.
    // The start value is the largest uint64_t, which no count divided by 1024 reaches, so "0 kB"
    // is shown as well.
    FJob->Client->OnProgress = [this, lastKb = uint64_t(-1)](uint64_t sent, uint64_t) mutable {
        if (sent / 1024 == lastKb) return;
        lastKb = sent / 1024;
        const QString text = QString::number(lastKb) + QStringLiteral(" kB");
        QMetaObject::invokeMethod(
            this, [this, text] { ui->lblBytes->setText(text); }, Qt::QueuedConnection);
    };
    SetSending(true);
    ui->lblStatus->setVisible(true);
    // A plain pointer is enough, as FJob is not replaced until the worker has been joined.
    TSendJob* running = FJob.get();
    FWorker = std::thread([this, running] {
        bool sent = false;
        // Stays in force for a failure that is no ESmtpError. SendFinished then takes neither the
        // login nor the cancel branch and shows the reason in a dialog.
        ESmtpError::TKind kind = ESmtpError::TKind::Refused;
        std::string reason;
        try {
            running->Client->Send(running->Message);
            sent = true;
        } catch (const ESmtpError& e) {
            kind = e.Kind;
            running->DataEnded = e.DataEnded;
            reason = SmtpErrorText(e, running->Settings);
        } catch (const std::exception& e) {
            reason = e.what();
        }
        // The worker's last act. Qt delivers queued calls from one thread to one object in order,
        // so the status and progress calls posted earlier have run before SendFinished.
        QMetaObject::invokeMethod(
            this, [this, sent, kind, reason] { SendFinished(sent, kind, reason); },
            Qt::QueuedConnection);
    });
}

void TfrmSendEMail::CancelSend() {
    // FSending stays true after a cancel until SendFinished has run. If the send had already
    // succeeded by then, the result is still a sent mail, which is logged and closes the window.
    if (!FSending || !FJob) return;
    FJob->Client->Abort(); // the worker ends soon after and reports through SendFinished
    ui->lblStatus->setText(QS(LangText("Avbryter...", "Cancelling...")));
}

void TfrmSendEMail::SendFinished(bool sent, ESmtpError::TKind kind, const std::string& reason) {
    // The worker has posted this call as its last step, so the wait is short. After the join its
    // write to DataEnded can be read here, and the destructor finds nothing to abort.
    FWorker.join();
    SetSending(false);
    if (sent) {
        // The mail is out by now, so logging and saving the check marks have a guard each: a
        // failure in one should neither stop the other nor keep the window open.
        gui::Guard([this] { LogMail(); });
        gui::Guard([this] {
            TMyIniFile ini(FIniFile);
            ini.WriteCheckListBox(ui->clbPages, SysVarIni::EMailIncludePages.Section,
                                  SysVarIni::EMailIncludePages.Key);
            ini.UpdateFile();
        });
        // Calls the base class directly: accept() would come back through the override, find
        // FSending false and send the mail again.
        QDialog::done(QDialog::Accepted);
        return;
    }
    // Account and host come from the job that failed, the same pair the password was fetched with.
    if (kind == ESmtpError::TKind::Login)
        mailpw::ForgetSendPassword(FJob->Settings.Account, FJob->Settings.Host);
    ui->lblBytes->clear();
    // A cancel that sent nothing is told beside the buttons: the clerk asked for it.
    if (kind == ESmtpError::TKind::Aborted && !FJob->DataEnded) {
        ui->lblStatus->setText(QS(reason));
        return;
    }
    // A cancel that came after the whole mail was handed over also ends here: the server may have
    // accepted it, so a dialog tells the user.
    ui->lblStatus->clear();
    gui::ErrorDialog(ErrorText(reason));
}

// Called only after a successful send. Recipient and subject come from the job, so the log shows
// what was sent.
void TfrmSendEMail::LogMail() {
    db::TTable& t = FDM.tblMail;
    t.Insert();
    t.FieldByName("Number").SetAsString(FDocNumber);
    t.FieldByName("Date").SetAsDateTime(rtl::Now());
    t.FieldByName("To").SetAsString(FJob->ToText);
    t.FieldByName("Subject").SetAsString(FJob->Subject);
    t.FieldByName("Status").SetAsInteger(1);
    t.Post();
}

void TfrmSendEMail::SetSending(bool sending) {
    // done and CancelSend go by this flag, not by the enabled state of the buttons. Locking the
    // page list also means that the check marks saved after the send are the ones BuildJob used.
    FSending = sending;
    // "Avbryt" stays: it cancels the send.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->btnOk, ui->btnTo, ui->edFrom, ui->edTo,
                                                      ui->edSubject, ui->clbPages, ui->Editor})
        w->setEnabled(!sending);
}

void TfrmSendEMail::ShowStatus(TSmtpStatus status) {
    ui->lblStatus->setText(QS(SmtpStatusText(status)));
}
