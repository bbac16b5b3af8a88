// The output side of a document: the read-only form, the print copy of a page (every live
// fill-in control replaced by static drawing objects) and the PDF pages painted from print
// copies, so that a PDF page shows what a printed one shows (memos and check boxes included).
#include "app/common/FreightLang.h"
#include "app/documents/ZorvDoc.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIControls.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/pdf/QvGDIPDF.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Utf8.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// The highlight frames and editing buttons a print copy hides, in this order.
constexpr const char* kEditingAids[] = {
    "rectSender", "rectReceiver",  "rectGoods",       "rectDangerous", "btnSaveTemplate",
    "btnEditDoc", "btnSaveSender", "btnSaveReceiver", "btnSaveGoods",  "btnSaveDangerous"};

constexpr uint32_t kNoColor = 0xFF000000; // "none" for fills and backgrounds

// A live control that is edited as one line of text: a line edit, a number box or an editable
// combo box.
bool IsEdit(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w);
}

QString EditText(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->text();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    return {};
}

bool AlignedTrailing(const QWidget* w) {
    Qt::Alignment a;
    if (auto* e = qobject_cast<const QLineEdit*>(w)) a = e->alignment();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) a = s->alignment();
    return (a & (Qt::AlignRight | Qt::AlignTrailing)) != 0;
}

// The control's font size in drawing units (pixels at 96 per inch).
double FontPixels(const QWidget* w) {
    const QFont& f = w->font();
    return f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 96.0 / 72.0;
}

// The family of the placeholder's font in the template, else the control's own.
std::string FontFamily(const TQvGDIControlObject* placeholder, const QWidget* w) {
    const std::string name =
        placeholder ? placeholder->Font()->Name()->GetAsString() : std::string();
    return name.empty() ? w->font().family().toStdString() : name;
}

// The box of a live control in drawing units: its placeholder's when the drawing has one
// under the control's name, else the widget's geometry.
struct TBox {
    double X = 0, Y = 0, W = 0, H = 0;
};

TBox BoxOf(const TQvGDIControlObject* placeholder, const QWidget* w) {
    if (placeholder)
        return {placeholder->X(0), placeholder->Y(0), placeholder->Width()->GetAsFloat(),
                placeholder->Height()->GetAsFloat()};
    return {double(w->x()), double(w->y()), double(w->width()), double(w->height())};
}

// A fill-in text as it fits its field: drawn smaller when wider than the box, down to 6 pt
// (8 units at 96 per inch). A text that fits at some size not below that floor is drawn whole
// at the size at which it fills the box; one too long even at the floor is cut after the last
// whole character that fits with "…" after it, and marked as cut. Widths come from the field's
// font at a reference size, unhinted as the renderers draw it: Arial's metrics, which the
// printer's font and the PDF's standard font share.
// The text is bold, as the print copy draws it, and measured on the printed scale: the
// printer's canvas draws a font at a whole number of units (10.67 as 11, 3 % wider), so the
// size is taken as it will be drawn and a shrunk size is a whole one. The PDF pages draw the
// same print copy.
struct TFitted {
    std::string Text;
    double Size = 0;
    bool Cut = false;
};

TFitted FitToBox(const QString& text, const std::string& family, double size, double width) {
    constexpr int kRef = 100;
    const double floor = std::min(std::round(size), 8.0);
    QFont font(QString::fromStdString(family));
    font.setPixelSize(kRef);
    font.setBold(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF metrics(font);
    const double room = std::max(0.0, width - 2.0); // clear of the box's frame
    auto widthAt = [&](const QString& t, double s) {
        return metrics.horizontalAdvance(t) * s / kRef;
    };
    const double natural = widthAt(text, std::round(size));
    if (natural <= room) return {text.toStdString(), size};
    // The size at which the text fills the box. Not measured again: a rounding error there
    // would cut a character off a text that fits.
    const double fitted = std::floor(std::round(size) * room / natural);
    if (fitted >= floor) return {text.toStdString(), fitted};
    const QString mark = QStringLiteral("\u2026");
    qsizetype lo = 0, hi = text.size(); // the longest beginning that fits with the mark
    while (hi - lo > 1) {
        const qsizetype mid = (lo + hi) / 2;
        (widthAt(text.left(mid) + mark, floor) <= room ? lo : hi) = mid;
    }
    if (lo > 0 && text[lo - 1].isHighSurrogate()) --lo;
    while (lo > 0 && text[lo - 1].isSpace())
        --lo;
    return {(text.left(lo) + mark).toStdString(), floor, true};
}

// The memo's lines as the print copy draws them: one size for every line (the one the widest
// line needs, and the one that fits the lines into the box's height: lines 1.25 sizes apart, a
// quarter size of descent), not below 6 pt; lines that still do not fit are left out, and a
// memo that loses a line or part of one is marked as cut.
struct TFittedLines {
    std::vector<std::string> Lines;
    double Size = 0;
    bool Cut = false;
};

TFittedLines FitMemo(const QString& text, const std::string& family, double size, double fontPx,
                     const TBox& b) {
    const QStringList typed = text.split(QLatin1Char('\n'));
    TFittedLines out;
    double fitted = size;
    for (const QString& line : typed)
        fitted = std::min(fitted, FitToBox(line, family, size, b.W).Size);
    const double first = b.Y + fontPx; // the first line's baseline
    const double room = b.Y + b.H - first;
    const double tall = (double(typed.size()) - 1) * 1.25 + 0.25;
    if (fitted < size) fitted = std::floor(fitted); // drawn at a whole size, as FitToBox
    fitted = std::min(fitted, std::max(8.0, std::floor(room / tall)));
    for (const QString& line : typed) {
        if (double(out.Lines.size()) * 1.25 * fitted + 0.25 * fitted > room) {
            out.Cut = true;
            break;
        }
        const TFitted fit = FitToBox(line, family, fitted, b.W);
        out.Lines.push_back(fit.Text);
        out.Cut = out.Cut || fit.Cut;
    }
    out.Size = fitted;
    return out;
}

// Adds the print objects of one live control to `root`: the static form of what it shows.
void AddPrintObjects(TQvGDIGroupObject& root, const TQvGDIControlObject& placeholder,
                     const QWidget& control) {
    const TBox b = BoxOf(&placeholder, &control);
    const std::string family = FontFamily(&placeholder, &control);
    const double size = FontPixels(&control) * 1.25;
    if (IsEdit(&control)) {
        const QString text = EditText(&control);
        if (text.isEmpty()) return;
        const bool trailing = AlignedTrailing(&control);
        const TFitted fit = FitToBox(text, family, size, b.W);
        TQvGDITextObject* t = root.AddText(trailing ? b.X + b.W : b.X, b.Y + 0.9 * b.H, fit.Text,
                                           family, fit.Size, true, false);
        t->HAlign()->SetValue(trailing ? qgaTrailing : qgaLeading);
    } else if (auto* memo = qobject_cast<const QPlainTextEdit*>(&control)) {
        const QString text = memo->toPlainText();
        if (text.isEmpty()) return;
        const TFittedLines fit = FitMemo(text, family, size, FontPixels(&control), b);
        if (fit.Lines.empty()) return;
        TQvGDITextObject* t =
            root.AddText(b.X, b.Y + FontPixels(&control), "", family, fit.Size, true, false);
        t->SetLines(fit.Lines);
    } else if (auto* box = qobject_cast<const QCheckBox*>(&control)) {
        TQvGDICtrlCheckBoxObject* c = root.AddCtrlCheckBox(b.X + 2, b.Y + 2, b.W - 4, b.H - 4);
        c->Fill()->Color()->SetValue(QvGDIColorNone);
        c->Stroke()->Color()->SetValue(0);
        c->Stroke()->Width()->SetAsFloat(1.0);
        c->Checked()->SetAsBoolean(box->isChecked());
    }
}

// ---- Field names for the clerk ----

// The goods columns by their number (1 to 7).
constexpr std::pair<const char*, const char*> kGoodsColumns[] = {{"Kollimärkning", "Packing mark"},
                                                                 {"Antal", "Count"},
                                                                 {"Kollislag", "Packing type"},
                                                                 {"Varuslag", "Goods type"},
                                                                 {"Varunummer", "Goods number"},
                                                                 {"Vikt", "Weight"},
                                                                 {"Volym", "Volume"}};

// The caption the form prints just above a field whose box spans x to x + width from y down:
// the texts that start within that span (a few units left of it allowed) with their baseline
// at most 12 units above y, in reading order, a box number joined to what follows it ("16
// Fraktförare (namn, adress, land) / Carrier (name, address, country)").
std::string CaptionAbove(const TQvGDIGroupObject& root, double x, double width, double y) {
    std::vector<std::tuple<double, double, std::string>> texts; // x, baseline, text
    for (int i = 0; i < root.Count(); ++i) {
        const auto* t = dynamic_cast<const TQvGDITextObject*>(root.Items(i));
        if (!t || !t->Visible()->GetAsBoolean()) continue;
        const double tx = t->X(0), ty = t->Y(0);
        std::string text = rtl::Trim(t->GetPlainText());
        if (!text.empty() && tx >= x - 4 && tx < x + width && ty <= y && ty >= y - 12)
            texts.emplace_back(tx, ty, std::move(text));
    }
    std::sort(texts.begin(), texts.end());
    std::string caption;
    for (const auto& [tx, ty, text] : texts) {
        const bool number =
            !caption.empty() && std::all_of(caption.begin(), caption.end(),
                                            [](char c) { return c >= '0' && c <= '9'; });
        caption += (caption.empty() ? "" : number ? " " : " / ") + text;
    }
    return caption;
}

// The field of `placeholder` as the clerk knows it (TZorvDoc::CutTexts); `text` is its text.
std::string FieldName(const TQvGDIGroupObject& root, const TQvGDIControlObject& placeholder,
                      const QString& text) {
    int col = 0, row = 0;
    if (NameIsRow(placeholder.Id(), col, row)) {
        const auto& [sve, eng] = kGoodsColumns[col - 1];
        return rtl::Format(LangText("%s på rad %d", "%s in row %d"), LangText(sve, eng).c_str(),
                           row);
    }
    // Climbs over the fields stacked right above it in the same box to the box's caption.
    const TQvGDIControlObject* field = &placeholder;
    for (int line = 1; line <= 8 && field; ++line) {
        const double x = field->X(0), y = field->Y(0);
        if (std::string caption = CaptionAbove(root, x, field->Width()->GetAsFloat(), y);
            !caption.empty())
            return line == 1
                       ? caption
                       : rtl::Format(LangText("%s, rad %d", "%s, line %d"), caption.c_str(), line);
        const TQvGDIControlObject* above = nullptr;
        for (int i = 0; i < root.Count() && !above; ++i) {
            if (root.Items(i)->Type() != qgotControl) continue;
            const auto* c = static_cast<const TQvGDIControlObject*>(root.Items(i));
            const double bottom = c->Y(0) + c->Height()->GetAsFloat();
            if (c != field && c->X(0) <= x + 2 && c->X(0) + c->Width()->GetAsFloat() > x + 2 &&
                bottom <= y && bottom >= y - 4)
                above = c;
        }
        field = above;
    }
    const QString start = text.section(QLatin1Char('\n'), 0, 0);
    return "\"" +
           (start.size() > 30 ? start.left(29) + QStringLiteral("\u2026") : start).toStdString() +
           "\"";
}

// Puts the document back as a PDF run found it, also when painting failed: page 0 shown, the
// read-only state restored.
class TPdfRunGuard {
public:
    explicit TPdfRunGuard(TZorvDoc& doc) : FDoc(doc), FReadOnly(doc.ReadOnly()) {}
    ~TPdfRunGuard() {
        try {
            FDoc.SelectPage(0);
            FDoc.SetReadOnly(FReadOnly);
        } catch (...) { // a destructor must not throw; the painting error is the one to show
        }
    }

private:
    TZorvDoc& FDoc;
    bool FReadOnly;
};

} // namespace

// ---- Print copy ----

void TZorvDoc::MakePrint(TQvGDIManager& manager) const {
    TQvGDIUpdateGuard update(manager);
    TQvGDIGroupObject* root = manager.RootSVG();
    if (!root) return;
    // The new objects go after every existing one: collect the placeholders first.
    std::vector<TQvGDIControlObject*> placeholders;
    for (int i = 0; i < root->Count(); ++i)
        if (root->Items(i)->Type() == qgotControl)
            placeholders.push_back(static_cast<TQvGDIControlObject*>(root->Items(i)));
    for (TQvGDIControlObject* placeholder : placeholders) {
        placeholder->Visible()->SetAsBoolean(false);
        auto* control = static_cast<QWidget*>(placeholder->Resource);
        // A control the form hides (the dangerous-goods memo outside its mode, the goods rows
        // beyond the ninth in it) is not part of the page.
        if (control && !control->isHidden()) AddPrintObjects(*root, *placeholder, *control);
    }
    for (const char* id : kEditingAids)
        manager.ObjSetVisible(id, false);
}

std::vector<std::string> TZorvDoc::CutTexts() const {
    std::vector<std::string> cut;
    TQvGDIManager* drawing = Drawing();
    TQvGDIGroupObject* root = drawing ? drawing->RootSVG() : nullptr;
    if (!root) return cut;
    for (int i = 0; i < root->Count(); ++i) {
        if (root->Items(i)->Type() != qgotControl) continue;
        auto* placeholder = static_cast<TQvGDIControlObject*>(root->Items(i));
        auto* control = static_cast<const QWidget*>(placeholder->Resource);
        if (!control || control->isHidden()) continue;
        const TBox b = BoxOf(placeholder, control);
        const std::string family = FontFamily(placeholder, control);
        const double size = FontPixels(control) * 1.25;
        QString text;
        bool isCut = false;
        if (IsEdit(control)) {
            text = EditText(control);
            isCut = !text.isEmpty() && FitToBox(text, family, size, b.W).Cut;
        } else if (auto* memo = qobject_cast<const QPlainTextEdit*>(control)) {
            text = memo->toPlainText();
            isCut = !text.isEmpty() && FitMemo(text, family, size, FontPixels(control), b).Cut;
        }
        if (isCut) cut.push_back(FieldName(*root, *placeholder, text));
    }
    return cut;
}

void TZorvDoc::HandleGetPrintPage(void*, const std::string&, TQvGDIManager* manager, int index) {
    if (!manager) return;
    TQvGDIManager* drawing = Drawing();
    if (!drawing || !drawing->RootSVG() || !manager->RootSVG())
        throw rtl::Exception(
            LangText("Dokumentet har inget formulär.", "The document has no form."));
    manager->SetAssignIds(true);
    SelectPage(index);
    SetReadOnly(true);
    manager->RootSVG()->Assign(drawing->RootSVG());
    MakePrint(*manager);
}

// ---- PDF output ----

std::string TZorvDoc::PdfOfPages(const std::vector<int>& pages, int copies) {
    const int count = PageCount();
    if (pages.empty() || copies < 1)
        throw rtl::Exception(LangText("Ingen sida vald.", "No page selected."));
    for (int page : pages)
        if (page < 0 || page >= count)
            throw rtl::Exception(LangText("Sidan finns inte: ", "There is no page ") +
                                 std::to_string(page + 1));
    auto pdf = TQvGDIAbstract::Create<TQvGDIPDF>();
    TPdfRunGuard guard(*this);
    bool first = true;
    for (int copy = 0; copy < copies; ++copy)
        for (int page : pages) {
            if (!first) pdf->NewPage();
            first = false;
            TQvGDIManager printCopy;
            HandleGetPrintPage(this, UserName(), &printCopy, page);
            // The print copy holds no live control: its manager paints any placeholder left
            // (one inside a group) itself, so no control-paint callback is needed.
            TQvGDIPaintObjects painter(pdf.get());
            painter.SetBkgColor(kNoColor);
            painter.Paint(0, 0, 1000, 1000, &printCopy, false, false);
        }
    FPdfReplaced = pdf->ReplacedCharacters();
    return pdf->SaveToString();
}

void TZorvDoc::SavePagesToFilePDF(const std::string& fileName, const std::vector<int>& pages,
                                  int copies) {
    rtl::WriteFileAtomic(fileName, PdfOfPages(pages, copies));
}

void TZorvDoc::SaveToStreamPDF(rtl::TStream& stream, int page) {
    const std::string bytes = PdfOfPages({page});
    stream.Write(bytes.data(), bytes.size());
}

std::vector<QByteArray> TZorvDoc::SaveToStreamPDF() {
    std::vector<QByteArray> streams;
    std::string replaced; // over all the pages, each character once
    for (int page = 0; page < PageCount(); ++page) {
        const std::string bytes = PdfOfPages({page});
        streams.emplace_back(bytes.data(), qsizetype(bytes.size()));
        for (size_t pos = 0; pos < FPdfReplaced.size();) {
            const size_t at = pos;
            rtl::NextCodePoint(FPdfReplaced, pos);
            const std::string ch = FPdfReplaced.substr(at, pos - at);
            if (replaced.find(ch) == std::string::npos) replaced += ch;
        }
    }
    FPdfReplaced = replaced;
    return streams;
}

void TZorvDoc::SaveToFilePDF(const std::string& fileName) {
    SavePagesToFilePDF(fileName, {0});
}
