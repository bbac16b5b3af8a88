// SMTP password in the desktop keyring or in memory.
#include "app/settings/MailPassword.h"

#include "app/common/FreightLang.h"
#include "app/settings/SysVar.h"

#include <QApplication>
#include <QEventLoop>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace mailpw {

namespace {

// Supplies the SMTP password from memory, the keyring or the user, in that order. The three
// keyring calls each build a job and pass it to Run, which turns the asynchronous job into a
// blocking call with a time limit. SendPassword joins the sources and leaves its result in
// SYSVAR_Mail_SendPassword, which later calls find first.
const QString kService = QStringLiteral("Zorvand");
// A keyring that has not answered by then counts as absent (its D-Bus calls end sooner).
constexpr int kKeyringWaitMs = 30000;

TPasswordPromptHook& PromptHook() {
    static TPasswordPromptHook hook;
    return hook;
}

// Starts the job and waits for its end; the job's error.
QKeychain::Error Run(QKeychain::Job& job, const std::string& key) {
    // The callers hold their jobs on the stack and may read the result after Run returns, so the
    // job must not delete itself.
    job.setAutoDelete(false);
    job.setInsecureFallback(false); // never a plain-text file in place of a keyring
    job.setKey(QString::fromStdString(key));
    bool done = false;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    // With the loop as its context, the timer's call is dropped once Run has returned. On a
    // timeout done stays false and the result is OtherError.
    QTimer::singleShot(kKeyringWaitMs, &loop, &QEventLoop::quit);
    job.start();
    // If the job finished during start(), quit() came before exec() and would have no effect;
    // waiting now would last until the timer fires.
    if (!done) loop.exec();
    return done ? job.error() : QKeychain::OtherError;
}

std::optional<std::string> AskPassword(const std::string& account) {
    if (PromptHook()) return PromptHook()(account);
    QInputDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(QString::fromStdString(LangText("Lösenord", "Password")));
    dlg.setLabelText(QString::fromStdString(
        LangText("Lösenord för e-postkontot ", "Password of the e-mail account ") + account));
    dlg.setTextEchoMode(QLineEdit::Password);
    // An empty input counts as Cancel, so the dialog never yields an empty password.
    if (dlg.exec() != QDialog::Accepted || dlg.textValue().isEmpty()) return std::nullopt;
    return dlg.textValue().toStdString();
}

} // namespace

std::string KeyringKey(const std::string& account, const std::string& server) {
    return "smtp:" + account + "@" + server;
}

TKeyringResult ReadKeyring(const std::string& key, std::string& password) {
    QKeychain::ReadPasswordJob job(kService);
    switch (Run(job, key)) {
    case QKeychain::NoError:
        password = job.textData().toStdString();
        return TKeyringResult::Found;
    case QKeychain::EntryNotFound:
        return TKeyringResult::NotFound;
    // Every other error, a timeout included, counts as no keyring, which keeps SendPassword from
    // trying to write there.
    default:
        return TKeyringResult::NoKeyring;
    }
}

bool WriteKeyring(const std::string& key, const std::string& password) {
    QKeychain::WritePasswordJob job(kService);
    job.setTextData(QString::fromStdString(password));
    return Run(job, key) == QKeychain::NoError;
}

void DeleteKeyring(const std::string& key) {
    QKeychain::DeletePasswordJob job(kService);
    Run(job, key);
}

std::optional<std::string> SendPassword(const std::string& account, const std::string& server) {
    if (!SYSVAR_Mail_SendPassword.empty()) return SYSVAR_Mail_SendPassword;
    const std::string key = KeyringKey(account, server);
    std::string password;
    const TKeyringResult stored = ReadKeyring(key, password);
    if (stored != TKeyringResult::Found || password.empty()) {
        std::optional<std::string> answer = AskPassword(account);
        if (!answer) return std::nullopt;
        password = *answer;
        // Written only when the keyring answered that it has no entry; after NoKeyring a write
        // could mean another wait of up to 30 seconds. A failed write is ignored, as the copy in
        // memory still serves.
        if (stored == TKeyringResult::NotFound) WriteKeyring(key, password);
    }
    SYSVAR_Mail_SendPassword = password;
    return password;
}

void ForgetSendPassword(const std::string& account, const std::string& server) {
    // Both copies must go: SendPassword would return the one in memory without looking further,
    // and the keyring's would come back at the next program start.
    SYSVAR_Mail_SendPassword.clear();
    DeleteKeyring(KeyringKey(account, server));
}

TPasswordPromptHook SetPasswordPromptHook(TPasswordPromptHook hook) {
    // Returns the previous hook, so a caller can put it back afterwards.
    return std::exchange(PromptHook(), std::move(hook));
}

} // namespace mailpw
