// Document and template files on the form's side: writing the form's controls and replaying a
// file into the form (reading a file without a form is app/common/ZorvFile).
#include "app/common/ZorvFile.h"

#include "app/common/AppHelpers.h"
#include "app/common/FreightLang.h"
#include "app/documents/ZorvDoc.h"
#include "platform/db/Table.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Utf8.h"
#include "platform/xml/XmlDoc.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

// ---- Writing the form ----

namespace {

// Writes the controls of a form to an XML file and replays such a file into the form.
// ForEachStored decides what counts as form content; the number check, the writer and the
// FormState snapshot go through it and so agree on the fields. SaveToFile refuses bad numbers
// before it builds the XML. LoadFormFile checks version and page before it clears the form, then
// hands the page to the reader for that version. SaveAsDocument joins these steps: check, file,
// table row, new document.
std::string XmlDateNow() {
    const rtl::TDateTime now = rtl::Now();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    rtl::DecodeDate(now, y, mo, d);
    rtl::DecodeTime(now, h, mi, s, ms);
    return rtl::Format("%d-%.2d-%.2dT%.2d:%.2d:%.2dZ", y, mo, d, h, mi, s);
}

} // namespace

void TZorvDoc::ForEachStored(bool asDocument, const TStoredFieldFn& fn) const {
    QWidget* parent = ControlParent();
    if (!parent) return;
    // Only direct children are visited; a control nested inside another widget would not be
    // stored.
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isHidden()) continue; // hidden controls are never stored
        const QString name = w->objectName();
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            const QString text = edit->text();
            // Empty edits leave no node in the file. A template also leaves out the waybill
            // number, so that documents started from it do not repeat it.
            if (text.isEmpty() || (!asDocument && name == "edZorvNr")) continue;
            int col = 0, row = 0;
            // Only the count, weight and volume columns (2, 6 and 7) are numbers: edC6R3 is passed
            // on with column 6, while edC4R3 falls back to 0 and is kept as plain text.
            if (!NameIsRow(name.toStdString(), col, row) || (col != 2 && col != 6 && col != 7))
                col = 0;
            fn(w, col ? "numedit" : "edit", col, text.toStdString());
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
            // Unlike an edit, a memo is passed on even when empty, so callers have to expect an
            // empty text here.
            fn(w, "memo", 0, memo->toPlainText().toStdString());
        } else if (auto* box = qobject_cast<QCheckBox*>(w); box && box->isChecked()) {
            fn(w, "check", 0, "1");
        }
    }
}

std::string TZorvDoc::InvalidField() const {
    std::string problem;
    ForEachStored(true, [&](QWidget* w, const char*, int col, const std::string& text) {
        // The walk cannot be stopped early, so after the first problem the remaining fields are
        // passed over and only that one is reported and marked.
        if (!col || !problem.empty()) return;
        double value = 0;
        const bool number = ReadNumber(text, value);
        // The file keeps at most 15 significant digits: more would be written as another number.
        const bool tooLong = number && TooManyDigits(text);
        // Zero is allowed. Two and a half passes as a weight or volume but not as a count, which
        // must equal its own floor.
        if (number && !tooLong && value >= 0 && (col != 2 || value == std::floor(value))) return;
        int c = 0, row = 0;
        NameIsRow(w->objectName().toStdString(), c, row);
        const std::string field = col == 2   ? LangText("Antal", "Count")
                                  : col == 6 ? LangText("Vikt", "Weight")
                                             : LangText("Volym", "Volume");
        const bool ambiguous = app::IsAmbiguousNumber(text, FFormat);
        // An ambiguous text is explained as such even if it also reads as a negative number, since
        // its message is chosen first.
        if ((number && !tooLong && value < 0) || ambiguous) {
            problem =
                rtl::Format(LangText("%s på rad %d: ", "%s in row %d: "), field.c_str(), row) +
                (ambiguous ? app::AmbiguousNumberText(text, FFormat) : app::NegativeValueText());
            SetEditStyle(w, kEditStyleInvalid);
            return;
        }
        // What is left is too long, a count with a fraction, or no number. The length is asked
        // first because a text that is too long still reads as a number.
        problem = rtl::Format(
            tooLong  ? LangText("%s på rad %d har fler än 15 siffror: \"%s\"",
                                "%s in row %d has more than 15 significant digits: \"%s\"")
            : number ? LangText("%s på rad %d ska vara ett heltal: \"%s\"",
                                "%s in row %d must be a whole number: \"%s\"")
                     : LangText("%s på rad %d är inget tal: \"%s\"",
                                "%s in row %d is not a number: \"%s\""),
            field.c_str(), row, text.c_str());
        SetEditStyle(w, kEditStyleInvalid);
    });
    return problem;
}

bool TZorvDoc::CheckFieldsForSaving() const {
    // Shows the problem in a dialog, whereas SaveToFile throws it. Checking here first lets the
    // user correct the field before a file is chosen or written.
    const std::string problem = InvalidField();
    if (problem.empty()) return true;
    gui::ErrorDialog(LangText("Kan inte spara. ", "Cannot save. ") + problem);
    return false;
}

void TZorvDoc::SaveToFile(const std::string& fileName, bool asDocument) {
    // A number that is none would be written as 0: the file is not written at all.
    if (const std::string problem = InvalidField(); !problem.empty()) throw rtl::Exception(problem);
    TXmlDoc doc;
    doc.CreateHeaderNode();
    TXmlNode* formdata = doc.AddChild("metadata")->AddChild("formdata");
    formdata->SetAttr("docType", DocType());
    formdata->SetAttr("appName", kZorvAppName);
    formdata->SetAttr("version", kZorvFileVersion);
    formdata->SetAttr("date", XmlDateNow());
    // The organisation number goes into documents only and is left out altogether when empty, so a
    // template does not carry it.
    if (const std::string org = DocOrgNumber(); asDocument && !org.empty())
        formdata->SetAttr("orgNumber", org);
    TXmlNode& page = *doc.AddChild("page1");
    ForEachStored(asDocument, [&](QWidget* w, const char* type, int col, const std::string& text) {
        TXmlNode* node = page.AddChild(w->objectName().toStdString());
        node->SetAttr("type", type);
        if (!col) {
            node->SetText(text);
            return;
        }
        double value = 0;
        ReadNumber(text, value); // checked above
        // SavedNumberText reads this text back with invariant settings, so the user's own number
        // format must not get into the file.
        node->SetText(rtl::FloatToStr(value));
        // The loader takes the number of decimals from this attribute and not from the control's
        // name.
        node->SetAttr("col", std::to_string(col));
    });
    doc.SaveToFile(fileName); // a temporary file renamed over the old one
}

std::string TZorvDoc::FormState(bool withNumber) const {
    std::string state;
    ForEachStored(true, [&](QWidget* w, const char*, int, const std::string& text) {
        // Without the number, two states that differ only in edZorvNr compare as equal.
        if (text.empty() || (!withNumber && w->objectName() == "edZorvNr")) return;
        state += w->objectName().toStdString();
        state += '=';
        state += text;
        // Memo texts can hold line breaks and equal signs, so a zero byte marks where one field
        // ends and the next begins.
        state += '\0';
    });
    return state;
}

void TZorvDoc::SaveTemplate() {
    // The fields are checked before the user is asked for a file name, so no name is chosen in
    // vain.
    if (!OnChooseTemplateFile || !CheckFieldsForSaving()) return;
    QWidget* parent = ControlParent();
    const std::string file = OnChooseTemplateFile(parent ? parent->window() : nullptr, Path());
    if (file.empty()) return;
    SaveToFile(file, false);
    if (OnTemplateListChanged) OnTemplateListChanged(this);
}

// ---- Replaying a file into the form ----

bool TZorvDoc::LoadFormFile(const std::string& fileName, std::string* orgNumber) {
    std::error_code ec;
    // A missing file returns false without a message; only a file that exists but cannot be used
    // brings up the dialog below. The error code keeps the file test from throwing.
    if (fileName.empty() || !std::filesystem::is_regular_file(fileName, ec)) return false;
    TXmlDoc doc;
    TZorvFileVersion version = TZorvFileVersion::Invalid;
    try {
        ReadZorvFile(fileName, doc);
        version = ZorvFileVersion(doc);
    } catch (const EXmlParseError&) {
        version = TZorvFileVersion::Invalid; // malformed or cut XML is no document file either
    }
    const TXmlNode* page = version == TZorvFileVersion::Invalid ? nullptr : ZorvFilePage(doc);
    // The page's name differs in case between the formats, and the comparison below is exact.
    const char* pageName = version == TZorvFileVersion::V5 ? "page1" : "PAGE1";
    // A damaged file (no page, or cut short) is refused before the form is touched: the work
    // in the form is kept.
    if (!page || page->Name != pageName) {
        gui::ErrorDialog(LangText("Ogiltig fil", "Invalid file"));
        return false;
    }
    // Empty edits and unchecked boxes have no node in the file, so without clearing first the old
    // form's values would show through.
    ClearDoc();
    if (version == TZorvFileVersion::V5) {
        DoLoadVersion5(*page);
        // Filled from version 5 files only; for an older file the caller's text stays as it was.
        if (orgNumber)
            if (const TXmlNode* formdata = ZorvFileTop(doc).FindPath("metadata/formdata"))
                *orgNumber = formdata->GetAttr("orgNumber");
    } else {
        DoLoadVersion3(*page);
    }
    return true;
}

namespace {

// Sets an edit's text whole: a saved text longer than the edit takes is not cut. A text wider
// than its field shows its beginning.
void SetWholeText(QLineEdit* edit, const std::string& text) {
    const QString q = QString::fromStdString(text);
    // The limit has to be raised before the text is set, because setText cuts to the limit in
    // force.
    if (q.size() > edit->maxLength()) edit->setMaxLength(int(q.size()));
    edit->setText(q);
    edit->setCursorPosition(0);
}

} // namespace

std::string TZorvDoc::SavedNumberText(const std::string& saved, int col) const {
    double value = 0;
    // A text that is no number is returned unchanged, so the user sees what the file holds; an
    // empty one stays empty.
    if (!rtl::TryStrToFloat(saved, value, rtl::TFormatSettings::Invariant())) return saved;
    // Counts show no decimals, weights and volumes the configured ones, and a number without a
    // known column shows one.
    const int decimals = col == 2 ? 0 : col == 6 ? FDecimalsWeight : col == 7 ? FDecimalsVolume : 1;
    // The configured decimals unless they would change the saved value: loading never rounds.
    std::string shown = FormatNumber(value, decimals);
    double back = 0;
    // The shown text is read back as a test: a weight of 12.345 shown with two decimals would come
    // back as another value, so it is shown in full instead.
    if (!ReadNumber(shown, back) || back != value) shown = rtl::FloatToStr(value, FFormat);
    return shown;
}

void TZorvDoc::DoLoadVersion5(const TXmlNode& page) {
    std::string badCols;
    for (const auto& node : page.ChildNodes) {
        if (node->NodeType != ntElement) continue;
        // Texts come back as saved, blanks included; numbers and marks are read trimmed.
        const std::string text = rtl::Trim(node->Text);
        // A node without a matching control gives null, fails the casts below and is skipped, so a
        // file with unknown fields still loads.
        QWidget* w = FindControl(node->Name);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // The type in the file decides, not the control's name: a goods field saved as plain
            // text comes back as plain text.
            if (node->GetAttr("type") != "numedit") {
                SetWholeText(edit, node->Text);
                continue;
            }
            int col = 0;
            const std::string colText = node->GetAttr("col");
            // Bad columns are collected for one message after the loop. The field itself is still
            // filled, as a number of no known column.
            if (node->HasAttribute("col") && !rtl::TryStrToInt(colText, col))
                badCols += "\n" + node->Name + ": \"" + colText + "\"";
            SetWholeText(edit, SavedNumberText(text, col));
            double value = 0;
            if (!text.empty() && !ReadNumber(edit->text().toStdString(), value))
                SetEditStyle(edit, kEditStyleInvalid); // kept as saved, shown as no number
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
            // Switched on before the memo's text is set, so that the text from the file is the
            // last one written.
            if (node->Name == "memFarligt" && Type_() == zdtWaybill) SetDangerous(true);
            memo->setPlainText(QString::fromStdString(node->Text)); // the file's, not the table's
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            // Both "True" and "1" count as checked; ForEachStored writes "1".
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
        // The older format is read more simply: edit texts are trimmed and shown as they stand,
        // without number formatting, memo nodes are passed over, and only "True" checks a box.
        const std::string text = rtl::Trim(node->Text);
        QWidget* w = FindControl(node->Name);
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            SetWholeText(edit, text);
        else if (auto* box = qobject_cast<QCheckBox*>(w))
            box->setChecked(text == "True");
    }
}

bool TZorvDoc::SaveAsDocument(db::TTable* table, const std::string& number, const char* nameField1,
                              const char* nameField2, const std::string& savedFile) {
    if (!CheckFieldsForSaving()) return false;
    // A blank form is turned away here, before a file or a table row is made for it.
    if (IsBlank()) {
        gui::InfoDialog(LangText("Inget fält är ifyllt; dokumentet sparas inte.",
                                 "No field is filled in; the document is not saved."));
        return false;
    }
    const std::string fileName = savedFile.empty() ? number + ".xml" : savedFile;
    SaveToFile(Path() + fileName, true); // throws on failure: no row, the form stays
    if (table && table->Active()) {
        db::TTable& t = *table;
        // Saving a reopened document again edits the row of its file; inserting would give the
        // same file a second row.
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
    // Reached only when the file and any row are written. It replaces the form's content, so an
    // earlier call would lose work that a failed save must keep.
    NewDoc();
    return true;
}
