// Every settings file of the program with its sections, keys and defaults. Code reads and writes
// keys through these constants, so a key's name and default are written down once.
#pragma once

struct TIniText {
    const char* Section;
    const char* Key;
    const char* Default;
};
struct TIniInt {
    const char* Section;
    const char* Key;
    int Default;
};
struct TIniBool {
    const char* Section;
    const char* Key;
    bool Default;
};
// Stored in the user's number format (logo position and size).
struct TIniFloat {
    const char* Section;
    const char* Key;
    double Default;
};

// The logo keys shared by Zorvand.ini, CMR.ini, UserDoc.ini and Labels.ini.
namespace IniLogotype {
inline constexpr TIniText Filename{"Logotype", "Filename", ""};
inline constexpr TIniFloat Horiz{"Logotype", "Horiz", 1.0};
inline constexpr TIniFloat Vert{"Logotype", "Vert", 1.0};
inline constexpr TIniFloat Width{"Logotype", "Width", 2.0};
inline constexpr TIniFloat Height{"Logotype", "Height", 2.0};
} // namespace IniLogotype

// Goods rows of the documents (Zorvand.ini, CMR.ini, UserDoc.ini).
namespace IniItems {
inline constexpr TIniInt Fontsize{"Items", "Fontsize", 11};
inline constexpr TIniBool FontBold{"Items", "FontBold", true};
} // namespace IniItems

// ZorvLocal.ini, in the settings folder: where the data folder is.
namespace ZorvLocalIni {
inline constexpr const char* File = "ZorvLocal.ini";
// Empty means the settings folder.
inline constexpr TIniText DatabasePath{"Database", "Path", ""};
} // namespace ZorvLocalIni

// SysVar.ini, in the data folder: mail, language, sender, documents, window.
namespace SysVarIni {
inline constexpr const char* File = "SysVar.ini";
inline constexpr TIniText MailSenderName{"Mail", "SenderName", ""};
inline constexpr TIniText MailSenderAddress{"Mail", "SenderAddress", ""};
inline constexpr TIniText MailSendServer{"Mail", "SendServer", ""};
// An integer kept as text; a text that is no integer gives 25.
inline constexpr TIniText MailSmtpPort{"Mail", "SMTP_Port", "25"};
inline constexpr TIniBool MailSendAuth{"Mail", "SendAuth", false};
inline constexpr TIniText MailSendAccount{"Mail", "SendAccount", ""};
// Item index of the security list kept as text: 0 none, 1 implicit TLS, 2 STARTTLS.
inline constexpr TIniText MailSendSecurity{"Mail", "SendSecurity", "Normal"};
// A PEM file of certificate authorities the SMTP connection trusts instead of the system's.
inline constexpr TIniText MailCaFile{"Mail", "CAFile", ""};
inline constexpr TIniText MailReceiveServer{"Mail", "ReceiveServer", ""};
inline constexpr TIniText MailReceiveAccount{"Mail", "ReceiveAccount", ""};
inline constexpr TIniText MailPop3Port{"Mail", "POP3_Port", "110"};
inline constexpr TIniBool MailReceiveGetAll{"Mail", "ReceiveGetAll", false};
// -1 and 1 Swedish, 0 English.
inline constexpr TIniInt Language{"International", "Language", -1};

inline constexpr TIniText SenderName{"Sender", "Name", ""};
inline constexpr TIniText SenderAddress{"Sender", "Address", ""};
inline constexpr TIniText SenderZip{"Sender", "Zip", ""};
inline constexpr TIniText SenderCity{"Sender", "City", ""};
inline constexpr TIniText SenderCountry{"Sender", "Country", ""};
inline constexpr TIniText SenderPhone{"Sender", "Phone", ""};
inline constexpr TIniText SenderFax{"Sender", "Fax", ""};
inline constexpr TIniText SenderEMail{"Sender", "EMail", ""};
inline constexpr TIniText SenderGAN{"Sender", "GAN", ""};
inline constexpr TIniText SenderPallregNo{"Sender", "PallregNo", ""};
inline constexpr TIniText SenderCarrier1{"Sender", "Carrier1", ""};

// A TZorvDocType.
inline constexpr TIniInt DocLast{"Doc", "Last", 1};
inline constexpr TIniBool DocSeekSender{"Doc", "SeekSender", true};
inline constexpr TIniBool DocSeekReceiver{"Doc", "SeekReceiver", true};
inline constexpr TIniBool DocSeekGoods{"Doc", "SeekGoods", true};
inline constexpr TIniInt DocDecimalsWeight{"Doc", "DecimalsWeight", 0};
// Volumes keep two decimals from the first start: 0,05 m³ must not print as 0.
inline constexpr TIniInt DocDecimalsVolume{"Doc", "DecimalsVolume", 2};
inline constexpr TIniInt DocDecimalsSumWeight{"Doc", "DecimalsSumWeight", 0};
inline constexpr TIniInt DocDecimalsSumVolume{"Doc", "DecimalsSumVolume", 2};
inline constexpr TIniBool DocMultWeightVolume{"Doc", "MultWeightVolume", false};

// Default template names without extension.
inline constexpr TIniText DefTemplateWaybill{"DefTemplate", "Waybill", ""};
inline constexpr TIniText DefTemplateCMR{"DefTemplate", "CMR", ""};
inline constexpr TIniText DefTemplateDeliveryNote{"DefTemplate", "DeliveryNote", ""};

// Window geometry; Left and Top default from the screen size (see the main window).
inline constexpr const char* WindowSection = "Window";
inline constexpr TIniInt WindowWidth{"Window", "Width", 1200};
inline constexpr TIniInt WindowHeight{"Window", "Height", 1000};
inline constexpr TIniBool AppFirstRun{"App", "FirstRun", false};

// Check-list value of the e-mail window's pages; every page checked by default.
inline constexpr TIniText EMailIncludePages{"EMail", "IncludePages", ""};
inline constexpr TIniInt DeliveryNoteNumber{"DeliveryNote", "Number", 0};
} // namespace SysVarIni

// Zorvand.ini, in the data folder: the waybill's settings and its number series.
namespace ZorvandIni {
inline constexpr const char* File = "Zorvand.ini";
inline constexpr const char* SeriesSection = "Nummerserie";
// A series that Zorvand.ini lacks starts at 100000000 with 1000 numbers; the current number
// defaults to the first.
inline constexpr TIniInt SeriesFirst{"Nummerserie", "Första", 100000000};
inline constexpr TIniInt SeriesCount{"Nummerserie", "Antal", 1000};
inline constexpr TIniInt SeriesCurrent{"Nummerserie", "Nuvarande", 100000000};
inline constexpr TIniText OrgNumber{"Organisationsnummer", "Nummer", ""};
inline constexpr TIniInt Zoom{"General", "Zoom", 100};
} // namespace ZorvandIni

// CMR.ini, in the data folder: [General], [Items] and [Logotype] as in Zorvand.ini, and the
// languages of the CMR form.
namespace CMRIni {
inline constexpr const char* File = "CMR.ini";
inline constexpr TIniInt Zoom{"General", "Zoom", 100};
inline constexpr TIniInt LanguageLine1{"Languages", "Line1", 1};
inline constexpr TIniInt LanguageLine2{"Languages", "Line2", 0};
inline constexpr TIniInt LanguageCol1{"Languages", "Col1", 2};
inline constexpr TIniInt LanguageCol2{"Languages", "Col2", 3};
inline constexpr TIniInt LanguageCol3{"Languages", "Col3", 4};
inline constexpr TIniInt LanguageCol4{"Languages", "Col4", 5};
// The last CMR number handed out ("CMR" + 14 digits), so that no two notes share one.
inline constexpr TIniText NumberLast{"Number", "Last", ""};
} // namespace CMRIni

// UserDoc.ini, in the data folder: the delivery note's template and running number; [Items]
// and [Logotype] as in Zorvand.ini.
namespace UserDocIni {
inline constexpr const char* File = "UserDoc.ini";
inline constexpr TIniText DocFilename{"Doc", "Filename", "QvDeliveryNote.svg"};
inline constexpr TIniInt NumberCurrent{"Number", "Current", 1000};
} // namespace UserDocIni

// Labels.ini, in the data folder: [Logotype] of the label logo and one print switch.
namespace LabelsIni {
inline constexpr const char* File = "Labels.ini";
inline constexpr TIniBool OneLabelPerRow{"Utskrift", "EnEtikettPerRad", false};
} // namespace LabelsIni

// PrintSettings.ini, in the data folder: the print window's last choices.
namespace PrintSettingsIni {
inline constexpr const char* File = "PrintSettings.ini";
inline constexpr TIniText DocumentPrinter{"Document", "Printer", ""};
inline constexpr TIniBool DocumentPrintDoc{"Document", "PrintDoc", true};
inline constexpr TIniInt DocumentCopies{"Document", "Copies", 1};
inline constexpr TIniText LabelPrinter{"Label", "Printer", ""};
inline constexpr TIniText LabelLabel{"Label", "Label", ""};
inline constexpr TIniText LabelSheet{"Label", "Sheet", ""};
inline constexpr TIniBool LabelPrintLabel{"Label", "PrintLabel", true};
inline constexpr TIniInt LabelLastOnSheet{"Label", "LastOnSheet", 1};
inline constexpr TIniText LabelLastUsedSheet{"Label", "LastUsedSheet", ""};
inline constexpr TIniBool OtherUsePrinterSelect{"Other", "UsePrinterSelect", false};
// One Boolean per page name, true by default.
inline constexpr const char* PrintPagesSection = "PrintPages";
inline constexpr bool PrintPageDefault = true;
} // namespace PrintSettingsIni
