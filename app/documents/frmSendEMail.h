// The e-mail window: sends the chosen pages of a document as PDF attachments in one mail,
// lists the mails sent so far and logs each sent mail in the Mail table. The mail goes out on a
// worker thread while the window stays responsive.
#pragma once

#include "platform/mail/SmtpClient.h"

#include <QByteArray>
#include <QDialog>

#include <memory>
#include <string>
#include <thread>
#include <vector>

class TDM1;
namespace Ui {
class TfrmSendEMail;
}

// Splits a recipient text into a display name and an address: "Name <a@b>", "\"Name, X\" <a@b>",
// "a@b (Name)" and a bare "a@b"; a text without "@" gives a name and an empty address.
void SplitNameAddress(const std::string& text, std::string& name, std::string& address);

// The document as the subject and the plain body line name it: its kind and number, or the
// number alone when it begins with the kind's name ("CMR2026…", not "CMR CMR2026…").
std::string MailDocTitle(const std::string& docName, const std::string& docNumber);

// The window's text for an SMTP status ("Ansluter...", "Klar" ...), in Swedish only.
std::string SmtpStatusText(mail::TSmtpStatus status);

class TfrmSendEMail : public QDialog {
    Q_OBJECT

public:
    // Loads the message template of the data folder and sets the texts (FormCreate).
    explicit TfrmSendEMail(TDM1& dm, QWidget* parent = nullptr);
    // Aborts and joins a running send first: nothing the sending thread uses is freed under it.
    ~TfrmSendEMail() override;

    // Fills the window and shows it modally; true when it closed after a successful send. The
    // window keeps its own copy of the page PDFs.
    bool Execute(const std::vector<std::string>& pageNames, const std::vector<QByteArray>& streams,
                 const std::string& docName, const std::string& docNumber,
                 const std::string& iniFile);
    // What Execute does before showing the window.
    void Prepare(const std::vector<std::string>& pageNames, const std::vector<QByteArray>& streams,
                 const std::string& docName, const std::string& docNumber,
                 const std::string& iniFile);

    // Fills lvMails from the Mail table, newest first.
    void FillMails();
    void btnToClick();
    // Checks the entries and starts sending on the worker thread; false (with the message shown)
    // when something is missing or the user cancelled the password. The result arrives later:
    // the window closes with OK after a successful send, or shows the error and stays open.
    bool SendMail();
    bool Sending() const { return FSending; }

    // OK starts the send and keeps the window open. While sending, OK does nothing, and Cancel
    // (also Escape and closing the window) cancels the send at once (CancelSend): the window
    // stays open with what was entered.
    void done(int result) override;
    // Drops the running send: the server's connection is shut before the mail's data ends, so
    // nothing is sent, and the window says so once the worker has ended.
    void CancelSend();

private:
    struct TSendJob;
    // Builds the message and the connection settings from the window and the settings.
    bool BuildJob(TSendJob& job);
    void StartSend(std::unique_ptr<TSendJob> job);
    // On the GUI thread, after the worker ended.
    void SendFinished(bool sent, mail::ESmtpError::TKind kind, const std::string& reason);
    void LogMail();
    void SetSending(bool sending);
    void ShowStatus(mail::TSmtpStatus status);

    TDM1& FDM;
    std::unique_ptr<Ui::TfrmSendEMail> ui;
    std::string FTemplate; // email_template.txt of the data folder, empty when absent
    bool FHasTemplate = false;
    std::string FDocName;
    std::string FDocNumber;
    std::string FIniFile;
    std::vector<QByteArray> FStreams; // one PDF per page, in page order
    bool FSending = false;
    bool FPreparing = false;        // BuildJob runs (the keyring or the password prompt may wait)
    std::unique_ptr<TSendJob> FJob; // what the worker uses; freed only after it is joined
    std::thread FWorker;
};
