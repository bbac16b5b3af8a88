// The user's texts of the mail layer's errors.
#include "app/settings/SmtpText.h"

#include "app/common/FreightLang.h"

namespace {

using mail::ESmtpError;

std::string SettingText(const ESmtpError& e) {
    const std::string q = "\"" + e.Subject + "\"";
    switch (e.Setting) {
    case ESmtpError::TSetting::ServerName:
        return LangText("Ogiltigt servernamn " + q + ".", "Invalid server name " + q + ".");
    case ESmtpError::TSetting::Port:
        return LangText("Ogiltig port " + e.Subject + ".", "Invalid port " + e.Subject + ".");
    case ESmtpError::TSetting::PlainLogin:
        return LangText("Inloggning över en okrypterad förbindelse nekas: välj TLS eller STARTTLS.",
                        "Login over an unencrypted connection is refused: choose TLS or "
                        "STARTTLS.");
    case ESmtpError::TSetting::Sender:
        return LangText("Ogiltig avsändaradress " + q + ".", "Invalid sender address " + q + ".");
    case ESmtpError::TSetting::Recipient:
        return LangText("Ogiltig mottagaradress " + q + ".",
                        "Invalid recipient address " + q + ".");
    case ESmtpError::TSetting::None:
        break;
    }
    return LangText("Ogiltig inställning för e-post.", "Invalid e-mail setting.");
}

std::string KindText(const ESmtpError& e, const mail::TSmtpSettings& s) {
    const std::string server = s.Host + ":" + std::to_string(s.Port);
    switch (e.Kind) {
    case ESmtpError::TKind::Setting:
        return SettingText(e);
    case ESmtpError::TKind::Connect:
        return LangText("Ingen kontakt med servern " + server + ".",
                        "No contact with the server " + server + ".");
    case ESmtpError::TKind::Timeout:
        // The time waited is the configured one: a server silent at any step (also after the
        // mail's data) is given up once, when it has passed.
        {
            const std::string seconds =
                std::to_string(e.WaitedSeconds > 0 ? e.WaitedSeconds : s.StallTimeoutSeconds);
            return LangText("Servern " + server + " svarade inte inom " + seconds + " sekunder.",
                            "The server " + server + " did not answer within " + seconds +
                                " seconds.");
        }
    case ESmtpError::TKind::Tls:
        return LangText(
            "Ingen säker förbindelse med servern " + server + " (certifikat eller TLS).",
            "No secure connection with the server " + server + " (certificate or TLS).");
    case ESmtpError::TKind::Login:
        return LangText("Servern godtog inte konto och lösenord.",
                        "The server refused the account and password.");
    case ESmtpError::TKind::Refused:
        return LangText("Servern tog inte emot brevet.", "The server did not accept the mail.");
    case ESmtpError::TKind::Aborted:
        return LangText("Avbrutet.", "Cancelled.");
    }
    return {};
}

} // namespace

std::string SmtpErrorText(const ESmtpError& error, const mail::TSmtpSettings& settings) {
    std::string text = KindText(error, settings);
    if (!error.ServerReply.empty())
        text +=
            "\n" + LangText("Servern svarade:", "The server replied:") + "\n" + error.ServerReply;
    return text;
}
