// The program's folders and the system variables read from the settings files at start.
#pragma once

#include <string>

class TDM1;

// Settings folder <Documents>/Quenvo/Zorvand5/Data/; holds ZorvLocal.ini.
extern std::string ProgSysVarPath;
// Data folder: database, settings files, templates, saved documents. Ends in '/'.
extern std::string ProgDataPath;
// Always equal to ProgDataPath (every place that sets one sets the other).
extern std::string ProgDocPath;
// The data module; owned by the main window, set while it exists.
extern TDM1* DM1;

extern std::string SYSVAR_Mail_SenderName;
extern std::string SYSVAR_Mail_SenderAddress;
extern std::string SYSVAR_Mail_SendServer;
extern std::string SYSVAR_Mail_SendAccount;
// Account passwords are never kept in a settings file; these stay empty until the mail
// settings fetch a password from the desktop keyring or ask for it.
extern std::string SYSVAR_Mail_SendPassword;
extern std::string SYSVAR_Mail_ReceiveServer;
extern std::string SYSVAR_Mail_ReceiveAccount;
extern std::string SYSVAR_Mail_ReceivePassword;
extern int SYSVAR_Mail_SendPort;
// 0 no encryption, 1 implicit TLS, 2 STARTTLS.
extern int SYSVAR_Mail_SendSecurity;
extern int SYSVAR_Mail_ReceivePort;
extern bool SYSVAR_Mail_SendAuth;
extern bool SYSVAR_Mail_ReceiveGetAll;
// [Mail] CAFile: certificate authorities for the SMTP connection; empty for the system's.
extern std::string SYSVAR_Mail_CaFile;

// The settings folder under the user's Documents folder (QStandardPaths, else $HOME/Documents).
std::string SettingsFolder();

// Sets ProgDataPath and ProgDocPath from ZorvLocal.ini in ProgSysVarPath (default: the settings
// folder), then reads the mail variables and the interface language from SysVar.ini in the new
// data folder. Missing files and keys give the defaults. A file that exists but cannot be read
// (no permission, a folder) also gives the defaults and is remembered (SettingsReadable); after
// reading everything else, rtl::Exception names it.
void ReadSysvar();
// False for a settings file that ReadSysvar could not read: it is neither read again nor
// written over on closing, so the user's file stays as it is.
bool SettingsReadable(const std::string& fileName);
// Stores ProgDataPath as the data folder in ZorvLocal.ini, making the settings folder when it is
// missing; throws rtl::Exception when the file cannot be written.
void WriteDatabasePath();
