// The user's texts of the mail layer's errors.
#include "app/settings/SmtpText.h"

#include "app/common/FreightLang.h"

namespace {

using mail::ESmtpError;

// KindText calls this when the fault lies in a setting. The offending value, e.Subject, stands in
// quotes in the name and address texts and bare in the port text; the refused login names no
// value, since the choice of encryption is at fault there.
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
    // No value names the setting, so this leaves the switch for the general text below, as does a
    // value outside the enumeration.
    case ESmtpError::TSetting::None:
        break;
    }
    return LangText("Ogiltig inställning för e-post.", "Invalid e-mail setting.");
}

// The advice after a send whose outcome is not known.
std::string AskFirstText() {
    // The leading space lets the advice follow a finished sentence directly; KindText appends it
    // in just the two cases where the mail may have gone out.
    return LangText(" Fråga mottagaren innan du skickar det igen.",
                    " Ask the recipient before you send it again.");
}

// Gives our own sentence for the kind of error, without the server's reply. The server is shown as
// host and port: host "mail" with port 25 reads "mail:25".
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
            // A positive wait recorded in the error wins; zero or less falls back to the
            // configured limit. With WaitedSeconds 0 and StallTimeoutSeconds 30 the text says 30
            // seconds.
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
    // Unlike Timeout, this text tells of an answer that was not finished in time, and its number
    // comes from the error alone.
    case ESmtpError::TKind::Slow:
        return LangText("Servern " + server +
                            " svarar för långsamt: den hann inte svara färdigt inom " +
                            std::to_string(e.WaitedSeconds) + " sekunder.",
                        "The server " + server +
                            " answers too slowly: it did not finish its "
                            "answer within " +
                            std::to_string(e.WaitedSeconds) + " seconds.");
    // The outcome is unknown here, so the text must not claim a failure: a user who simply sends
    // again could deliver the mail twice.
    case ESmtpError::TKind::Unconfirmed:
        return LangText("Servern " + server +
                            " stängde förbindelsen innan den bekräftade brevet, så brevet kanske "
                            "inte har skickats.",
                        "The server " + server +
                            " closed the connection before confirming the mail, so the mail may "
                            "not have been sent.") +
               AskFirstText();
    case ESmtpError::TKind::Aborted:
        // DataEnded decides what may be promised. Once the whole mail has been handed over,
        // cancelling cannot call it back, so the text leaves the outcome open and adds the advice;
        // otherwise it says that nothing was sent.
        if (e.DataEnded)
            return LangText("Avbrutet sedan hela brevet lämnats till servern, så brevet kan ha "
                            "skickats.",
                            "Cancelled after the whole mail was handed to the server, so the mail "
                            "may have been sent.") +
                   AskFirstText();
        return LangText("Avbrutet. Inget skickades.", "Cancelled. Nothing was sent.");
    }
    // Reached only by a kind without a case above; SmtpErrorText then returns just the reply part,
    // or an empty text when there is no reply.
    return {};
}

} // namespace

// Puts the KindText sentence first and the reply after it, so the user meets an explanation in the
// interface language before the server's own wording.
std::string SmtpErrorText(const ESmtpError& error, const mail::TSmtpSettings& settings) {
    std::string text = KindText(error, settings);
    // Without a reply the heading is left out too. With the reply "550 No such user" the text gets
    // two more lines: the heading, then the reply.
    if (!error.ServerReply.empty())
        text +=
            "\n" + LangText("Servern svarade:", "The server replied:") + "\n" + error.ServerReply;
    return text;
}
