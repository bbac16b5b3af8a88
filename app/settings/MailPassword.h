// The password of the SMTP login: kept in the desktop keyring (QtKeychain), never in a settings
// file; where no keyring answers, asked for when needed and kept in memory only
// (SYSVAR_Mail_SendPassword) until the program ends.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace mailpw {

enum class TKeyringResult { Found, NotFound, NoKeyring };

// The keyring's entry for an account on a server ("smtp:account@server"), service "Zorvand".
std::string KeyringKey(const std::string& account, const std::string& server);

// Synchronous keyring calls (a local event loop waits for the job; call on the GUI thread).
TKeyringResult ReadKeyring(const std::string& key, std::string& password);
// True when the keyring stored the password.
bool WriteKeyring(const std::string& key, const std::string& password);
void DeleteKeyring(const std::string& key);

// The password for the account on the server: the one in memory, else the keyring's, else asked
// for (a masked input); an answered password is stored in the keyring when one answers and in
// memory in any case. Nothing when the user cancels.
std::optional<std::string> SendPassword(const std::string& account, const std::string& server);
// After the server refused the login: forgets the password in memory and in the keyring, so the
// next send asks again.
void ForgetSendPassword(const std::string& account, const std::string& server);

// Test seam: while set, SendPassword asks this instead of showing the input window; it returns
// nothing for Cancel.
using TPasswordPromptHook = std::function<std::optional<std::string>(const std::string& account)>;
TPasswordPromptHook SetPasswordPromptHook(TPasswordPromptHook hook);

} // namespace mailpw
