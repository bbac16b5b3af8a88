// Document and template files: reading them without a form, writing the form's controls and
// replaying a file into the form.
#include "app/documents/ZorvDocFile.h"

#include "app/FreightLang.h"
#include "app/documents/ZorvDoc.h"
#include "app/frmTemplates.h"
#include "graphics/svg/XmlDoc.h"
#include "platform/db/Table.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Utf8.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <filesystem>

// ---- Reading without a form ----

bool ZorvFileIsUtf8(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return true;
    std::string head(bytes.substr(0, 256));
    if (head.empty()) return false;
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return head.find("utf-8", 1) != std::string::npos;
}

namespace {

// The element that holds a file's top-level elements once it is read (see ReadZorvFile).
constexpr const char* kTop = "zorvfile";

const TXmlNode& Top(const TXmlDoc& doc) {
    const TXmlNode* top = doc.ChildNodes().Find(kTop, {ntElement});
    return top ? *top : *doc.Root();
}

} // namespace

void ReadZorvFile(const std::string& fileName, TXmlDoc& doc) {
    const std::string raw = rtl::ReadFileBytes(fileName);
    std::string_view bytes = raw;
    std::string text;
    if (ZorvFileIsUtf8(bytes)) {
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
        text = XmlLenientUtf8(bytes);
    } else {
        text = rtl::Cp1252ToUtf8(bytes);
    }
    // The files hold two top-level elements, which XML itself does not allow: the text after
    // the declaration is read as the content of one enclosing element.
    std::string_view body = text;
    const std::size_t start = body.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos && body.substr(start, 5) == "<?xml") {
        const std::size_t end = body.find("?>", start);
        body.remove_prefix(end == std::string_view::npos ? body.size() : end + 2);
    }
    doc.SetText(std::string("<") + kTop + ">" + std::string(body) + "</" + kTop + ">");
}

TZorvFileVersion ZorvFileVersion(const TXmlDoc& doc) {
    const TXmlNode& top = Top(doc);
    if (const TXmlNode* v3 = top.FindPath("RECORDS/METADATA/FORMDATA");
        v3 && v3->GetAttr("VERSION") == "3.00")
        return TZorvFileVersion::V3;
    if (const TXmlNode* v5 = top.FindPath("metadata/formdata");
        v5 && v5->GetAttr("version") == kZorvFileVersion)
        return TZorvFileVersion::V5;
    return TZorvFileVersion::Invalid;
}

TXmlNode* ZorvFilePage(const TXmlDoc& doc) {
    const TXmlNode& top = Top(doc);
    if (TXmlNode* page = top.Find("page1", {ntElement})) return page;
    if (TXmlNode* records = top.Find("RECORDS", {ntElement}))
        return records->Find("PAGE1", {ntElement});
    return nullptr;
}

// ---- Writing the form ----

namespace {

std::string XmlDateNow() {
    const rtl::TDateTime now = rtl::Now();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    rtl::DecodeDate(now, y, mo, d);
    rtl::DecodeTime(now, h, mi, s, ms);
    return rtl::Format("%d-%.2d-%.2dT%.2d:%.2d:%.2dZ", y, mo, d, h, mi, s);
}

void AddControl(TXmlNode& page, const QString& name, const char* type, std::string text) {
    TXmlNode* node = page.AddChild(name.toStdString());
    node->SetAttr("type", type);
    node->SetText(std::move(text));
}

} // namespace

void TZorvDoc::SaveToFile(const std::string& fileName, bool asDocument) {
    TXmlDoc doc;
    doc.CreateHeaderNode();
    TXmlNode* formdata = doc.AddChild("metadata")->AddChild("formdata");
    formdata->SetAttr("docType", DocType());
    formdata->SetAttr("appName", kZorvAppName);
    formdata->SetAttr("version", kZorvFileVersion);
    formdata->SetAttr("date", XmlDateNow());
    TXmlNode& page = *doc.AddChild("page1");

    if (QWidget* parent = ControlParent()) {
        for (QObject* child : parent->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (!w || w->isHidden()) continue; // hidden controls are never stored
            const QString name = w->objectName();
            if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                const std::string text = edit->text().toStdString();
                if (text.empty() || (!asDocument && name == "edZorvNr")) continue;
                int col = 0, row = 0;
                if (NameIsRow(name.toStdString(), col, row) && (col == 2 || col == 6 || col == 7)) {
                    double value = 0;
                    if (!ReadNumber(text, value)) value = 0;
                    AddControl(page, name, "numedit", rtl::FloatToStr(value));
                    page.LastChild()->SetAttr("col", std::to_string(col));
                } else {
                    AddControl(page, name, "edit", text);
                }
            } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
                AddControl(page, name, "memo", memo->toPlainText().toStdString());
            } else if (auto* box = qobject_cast<QCheckBox*>(w); box && box->isChecked()) {
                AddControl(page, name, "check", "1");
            }
        }
    }
    doc.SaveToFile(fileName); // a temporary file renamed over the old one
}

void TZorvDoc::SaveTemplate() {
    QWidget* parent = ControlParent();
    const std::string file =
        TfrmTemplates(parent ? parent->window() : nullptr).Execute(Path(), false);
    if (file.empty()) return;
    SaveToFile(file, false);
    if (OnTemplateListChanged) OnTemplateListChanged(this);
}

// ---- Replaying a file into the form ----

bool TZorvDoc::LoadFormFile(const std::string& fileName) {
    std::error_code ec;
    if (fileName.empty() || !std::filesystem::is_regular_file(fileName, ec)) return false;
    TXmlDoc doc;
    TZorvFileVersion version = TZorvFileVersion::Invalid;
    try {
        ReadZorvFile(fileName, doc);
        version = ZorvFileVersion(doc);
    } catch (const EXmlParseError&) {
        version = TZorvFileVersion::Invalid; // malformed XML is no document file either
    }
    ClearDoc();
    const TXmlNode* page = ZorvFilePage(doc);
    if (version == TZorvFileVersion::V5 && page && page->Name == "page1")
        DoLoadVersion5(*page);
    else if (version == TZorvFileVersion::V3 && page && page->Name == "PAGE1")
        DoLoadVersion3(*page);
    else if (version == TZorvFileVersion::Invalid)
        gui::ErrorDialog(LangText("Ogiltig fil", "Invalid file"));
    return true;
}

void TZorvDoc::DoLoadVersion5(const TXmlNode& page) {
    std::string badCols;
    for (const auto& node : page.ChildNodes) {
        if (node->NodeType != ntElement) continue;
        const std::string text = rtl::Trim(node->Text);
        QWidget* w = FindControl(node->Name);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (node->GetAttr("type") != "numedit") {
                edit->setText(QString::fromStdString(text));
                continue;
            }
            double value = 0;
            if (!rtl::TryStrToFloat(text, value, rtl::TFormatSettings::Invariant())) value = 0;
            int col = 0, decimals = 1;
            const std::string colText = node->GetAttr("col");
            if (node->HasAttribute("col") && !rtl::TryStrToInt(colText, col))
                badCols += "\n" + node->Name + ": \"" + colText + "\"";
            if (col == 2) decimals = 0;
            if (col == 6) decimals = FDecimalsWeight;
            if (col == 7) decimals = FDecimalsVolume;
            edit->setText(QString::fromStdString(FormatNumber(value, decimals)));
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
            if (node->Name == "memFarligt" && Type_() == zdtWaybill) SetDangerous(true);
            memo->setPlainText(QString::fromStdString(text)); // the file's text, not the table's
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            box->setChecked(text == "True" || text == "1");
        }
    }
    // A bad column number costs only that field its number format; the rest has loaded.
    if (!badCols.empty())
        gui::ErrorDialog(LangText("Ogiltigt kolumnnummer:", "Invalid column number:") + badCols);
}

void TZorvDoc::DoLoadVersion3(const TXmlNode& page) {
    for (const auto& node : page.ChildNodes) {
        if (node->NodeType != ntElement) continue;
        const std::string text = rtl::Trim(node->Text);
        QWidget* w = FindControl(node->Name);
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setText(QString::fromStdString(text));
        else if (auto* box = qobject_cast<QCheckBox*>(w))
            box->setChecked(text == "True");
    }
}

void TZorvDoc::SaveAsDocument(db::TTable* table, const std::string& number, const char* nameField1,
                              const char* nameField2, const std::string& savedFile) {
    const std::string fileName = savedFile.empty() ? number + ".xml" : savedFile;
    SaveToFile(Path() + fileName, true); // throws on failure: no row, the form stays
    if (table && table->Active()) {
        db::TTable& t = *table;
        if (t.Locate("Filename", {fileName}, true))
            t.Edit();
        else
            t.Insert();
        t.FieldByName("Number").SetAsString(number);
        t.FieldByName("Date").SetAsDateTime(rtl::Now());
        t.FieldByName("Filename").SetAsString(fileName);
        t.FieldByName("Name").SetAsString(FindControlDef(nameField1) + "/" +
                                          FindControlDef(nameField2));
        t.Post();
    }
    NewDoc();
}
