// What a failed mail send or connection test tells the user: our own text in the interface
// language, then the server's reply as it came.
#pragma once

#include "platform/mail/SmtpClient.h"

#include <string>

// The text of `error` for the server `settings` name; the server's reply, when it gave one, is
// added verbatim on its own lines after "Servern svarade:" / "The server replied:".
std::string SmtpErrorText(const mail::ESmtpError& error, const mail::TSmtpSettings& settings);
