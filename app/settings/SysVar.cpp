// Folder globals and ReadSysvar.
#include "app/settings/SysVar.h"

#include "app/common/AppHelpers.h"
#include "app/common/FreightLang.h"
#include "app/settings/IniKeys.h"
#include "app/settings/MyIniFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/NumText.h"

#include <QDir>
#include <QStandardPaths>

#include <filesystem>
#include <set>

std::string ProgSysVarPath;
std::string ProgDataPath;
std::string ProgDocPath;
TDM1* DM1 = nullptr;

std::string SYSVAR_Mail_SenderName;
std::string SYSVAR_Mail_SenderAddress;
std::string SYSVAR_Mail_SendServer;
std::string SYSVAR_Mail_SendAccount;
std::string SYSVAR_Mail_SendPassword;
std::string SYSVAR_Mail_ReceiveServer;
std::string SYSVAR_Mail_ReceiveAccount;
std::string SYSVAR_Mail_ReceivePassword;
int SYSVAR_Mail_SendPort = 25;
int SYSVAR_Mail_SendSecurity = 0;
int SYSVAR_Mail_ReceivePort = 110;
bool SYSVAR_Mail_SendAuth = false;
bool SYSVAR_Mail_ReceiveGetAll = false;
std::string SYSVAR_Mail_CaFile;

std::string SettingsFolder() {
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty()) docs = QDir::homePath() + QStringLiteral("/Documents");
    return app::ITPD(docs.toStdString()) + "Quenvo/Zorvand5/Data/";
}

namespace {

void ReadMail(TMyIniFile& ini) {
    using namespace SysVarIni;
    SYSVAR_Mail_SenderName = ini.Read(MailSenderName);
    SYSVAR_Mail_SenderAddress = ini.Read(MailSenderAddress);
    SYSVAR_Mail_SendServer = ini.Read(MailSendServer);
    SYSVAR_Mail_SendPort = rtl::StrToIntDef(ini.Read(MailSmtpPort), 25);
    SYSVAR_Mail_SendAuth = ini.Read(MailSendAuth);
    SYSVAR_Mail_SendAccount = ini.Read(MailSendAccount);
    SYSVAR_Mail_SendSecurity = rtl::StrToIntDef(ini.Read(MailSendSecurity), 0);
    SYSVAR_Mail_ReceiveServer = ini.Read(MailReceiveServer);
    SYSVAR_Mail_ReceiveAccount = ini.Read(MailReceiveAccount);
    SYSVAR_Mail_ReceivePort = rtl::StrToIntDef(ini.Read(MailPop3Port), 110);
    SYSVAR_Mail_ReceiveGetAll = ini.Read(MailReceiveGetAll);
    SYSVAR_Mail_CaFile = ini.Read(MailCaFile);
}

void ReadLanguage(TMyIniFile& ini) {
    switch (ini.Read(SysVarIni::Language)) {
    case -1:
    case 1:
        G_CurrLang = qflSVE;
        break;
    case 0:
        G_CurrLang = qflENG;
        break;
    default:
        break; // unknown values leave the language as it is
    }
}

} // namespace

namespace {

std::set<std::string> UnreadableSettings;

// Runs `read` on the settings file; when the file cannot be read, remembers it and adds a line
// naming it to `failed`.
template <class F> void ReadSettings(const std::string& fileName, std::string& failed, F read) {
    try {
        TMyIniFile ini(fileName);
        UnreadableSettings.erase(fileName);
        read(ini);
    } catch (const rtl::Exception&) {
        UnreadableSettings.insert(fileName);
        failed +=
            LangText("Kan inte läsa inställningsfilen \"", "Cannot read the settings file \"") +
            fileName + LangText("\". Standardvärden används.\n", "\". Defaults are used.\n");
    }
}

} // namespace

bool SettingsReadable(const std::string& fileName) {
    return UnreadableSettings.count(fileName) == 0;
}

void ReadSysvar() {
    std::string failed;
    // An empty or unreadable value counts as missing: the settings folder is the data folder
    // (an empty one must not make the file system root the data folder).
    ProgDocPath = ProgDataPath = app::ITPD(ProgSysVarPath);
    ReadSettings(ProgSysVarPath + ZorvLocalIni::File, failed, [](TMyIniFile& local) {
        const std::string path = local.Read(ZorvLocalIni::DatabasePath);
        if (!path.empty()) ProgDocPath = ProgDataPath = app::ITPD(path);
    });
    ReadSettings(ProgDataPath + SysVarIni::File, failed, [](TMyIniFile& sysvar) {
        ReadMail(sysvar);
        ReadLanguage(sysvar);
    });
    if (!failed.empty()) {
        failed.pop_back();
        throw rtl::Exception(failed);
    }
}

void WriteDatabasePath() {
    std::error_code ec; // a folder that cannot be made shows as the file that cannot be written
    std::filesystem::create_directories(ProgSysVarPath, ec);
    TMyIniFile local(ProgSysVarPath + ZorvLocalIni::File);
    local.Write(ZorvLocalIni::DatabasePath, ProgDataPath);
    local.UpdateFile();
}
