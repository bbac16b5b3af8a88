// The document object's base: the live controls by name, their events, the life of a shown
// document (show, new, hide) and the logo.
#include "app/documents/ZorvDoc.h"

#include "app/common/AppHelpers.h"
#include "app/common/FreightLang.h"
#include "app/documents/ZorvDocEvents.h"
#include "app/documents/ZorvDocView.h"
#include "app/settings/IniKeys.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/SysVar.h"
#include "graphics/controls/QvFMXListView.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "platform/rtl/Exception.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOption>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

TZorvDoc::TZorvDoc(std::unique_ptr<TZorvDocView> svg, std::string fileName, std::string resource)
    : FSVG(std::move(svg)), FFilename(std::move(fileName)), FResource(std::move(resource)),
      FEvents(std::make_unique<TZorvDocEvents>(this)) {}

TZorvDoc::~TZorvDoc() = default;

std::string TZorvDoc::GetCurrNumber() {
    return {};
}

std::string TZorvDoc::GetNewNumber() {
    return {};
}

void TZorvDoc::HandleGetPrintLabel(void*, const std::string&, TQvGDIManager*, int) {
    throw rtl::Exception(LangText("Utskrift av etiketter finns inte ännu.",
                                  "Printing labels is not available yet."));
}

std::vector<std::string> TZorvDoc::PageNames() const {
    return {LangText("Sida 1", "Page 1")};
}

void TZorvDoc::BeforeBrint() {
    FCurrLabelRow = 1;
    FCurrLabelPackage = 1;
    FLabelPackage = 1;
}

std::string TZorvDoc::Path() const {
    return app::ITPD(ProgDataPath) + DirName() + "/";
}

// ---- Controls by name ----

QWidget* TZorvDoc::FindControl(const std::string& name) const {
    QWidget* parent = ControlParent();
    if (!parent) return nullptr;
    const QString qname = QString::fromStdString(name);
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w->objectName() == qname) return w;
    }
    return nullptr;
}

std::string TZorvDoc::FindControlDef(const std::string& name) const {
    QWidget* w = FindControl(name);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
    if (auto* box = qobject_cast<QCheckBox*>(w)) return box->isChecked() ? "1" : "0";
    return {};
}

void TZorvDoc::FindAndSetEdit(const std::string& name, const std::string& text) const {
    if (auto* edit = qobject_cast<QLineEdit*>(FindControl(name))) {
        edit->setText(QString::fromStdString(text));
        // A text wider than its field shows its beginning ("Gipsskivor 13 mm", not
        // "osskivor 13 mm"), as the cursor left at its end would scroll it.
        edit->setCursorPosition(0);
    }
}

void TZorvDoc::FindAndSetCheckBox(const std::string& name, bool checked) const {
    if (auto* box = qobject_cast<QCheckBox*>(FindControl(name))) box->setChecked(checked);
}

int TZorvDoc::DocCurrRow() const {
    if (!FCurrEdit) return -1;
    const std::string name = FCurrEdit->objectName().toStdString();
    if (name.size() < 6) return -1;
    const std::string digits = name.substr(5, name.size() == 6 ? 1 : 2);
    int row = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        row = row * 10 + (c - '0');
    }
    return row;
}

// ---- Styles and numbers ----

namespace {

// A look of fill-in edits: the panel's fill and its one-pixel border (none when clear).
struct TEditLook {
    const char* Sheet;
    QColor Fill, Border;
};

const TEditLook& EditLook(const QString& style) {
    static const TEditLook normal{
        "background: rgba(235, 242, 255, 160); border: 1px solid #c8d4e8;",
        QColor(235, 242, 255, 160), QColor(0xc8, 0xd4, 0xe8)};
    static const TEditLook focus{"background: #fff8c4; border: 1px solid #4a90d9;",
                                 QColor(0xff, 0xf8, 0xc4), QColor(0x4a, 0x90, 0xd9)};
    static const TEditLook readOnly{"background: transparent; border: none;", Qt::transparent,
                                    Qt::transparent};
    static const TEditLook invalid{"background: #ffd6d6; border: 1px solid #d00000;",
                                   QColor(0xff, 0xd6, 0xd6), QColor(0xd0, 0x00, 0x00)};
    if (style == QLatin1String(kEditStyleFocus)) return focus;
    if (style == QLatin1String(kEditStyleReadOnly)) return readOnly;
    if (style == QLatin1String(kEditStyleInvalid)) return invalid;
    return normal;
}

// Draws the line edits' panels by their style name; one object serves every edit, where a
// style sheet of each edit's own made a style object per edit and took most of the time a
// drawing needs to show its edits. A changed name only needs a repaint.
class TEditLookStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_FrameLineEdit && widget) return; // the panel draws the border
        if (element != PE_PanelLineEdit || !widget)
            return QProxyStyle::drawPrimitive(element, option, painter, widget);
        const TEditLook& look = EditLook(widget->property("styleLookup").toString());
        const QRect& r = option->rect;
        painter->fillRect(r, look.Fill);
        if (look.Border.alpha() == 0 || r.width() < 1 || r.height() < 1) return;
        // The border as four one-pixel strips: a pen's outline of the same pixels would go
        // through the path stroker for every edit.
        const int inner = std::max(0, r.height() - 2);
        painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), look.Border);
        if (r.height() > 1)
            painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), look.Border);
        painter->fillRect(QRect(r.left(), r.top() + 1, 1, inner), look.Border);
        if (r.width() > 1) painter->fillRect(QRect(r.right(), r.top() + 1, 1, inner), look.Border);
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_DefaultFrameWidth && widget)
            return EditLook(widget->property("styleLookup").toString()).Border.alpha() ? 1 : 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// The one look style, owned by the application object.
QStyle* EditLookStyle() {
    static QPointer<TEditLookStyle> style;
    if (!style) {
        style = new TEditLookStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

void TZorvDoc::SetEditStyle(QWidget* edit, const char* style) {
    if (!edit) return;
    const QString name = QString::fromLatin1(style);
    edit->setProperty("styleLookup", name);
    if (!qobject_cast<QLineEdit*>(edit)) { // other edits keep a sheet of their own
        edit->setStyleSheet(QLatin1String(EditLook(name).Sheet));
        return;
    }
    QStyle* look = EditLookStyle();
    if (edit->style() != look) edit->setStyle(look);
    edit->update();
}

bool TZorvDoc::TooManyDigits(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c == 'e' || c == 'E') break;
        if (c >= '0' && c <= '9' && (c != '0' || !digits.empty())) digits += c;
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    return digits.size() > 15;
}

bool TZorvDoc::ReadNumber(const std::string& text, double& value) const {
    return app::ReadTypedNumber(text, value, FFormat);
}

namespace {

// The value rounded to `decimals` places as the clerk reads it: its decimal text at the 15
// significant digits documents keep, rounded with halves away from zero, so 12,5 shows as 13 and
// 2,675 as 2,68 (printf alone would round the binary value, halves to even: 12 and 2,67). A sum or
// product of typed values reads as the decimals added up: 0,15 × 3 is 0,45, not 0,4499999….
double RoundAsTyped(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    char text[512];
    {
        const auto [end, ec] =
            std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14);
        if (ec == std::errc()) std::from_chars(text, end, value);
    }
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (ec != std::errc()) return value;
    const std::string_view digits(text, static_cast<std::size_t>(end - text));
    const std::size_t point = digits.find('.');
    if (point == std::string_view::npos || digits.size() - point - 1 <= std::size_t(decimals))
        return value;
    const std::size_t cut = point + 1 + static_cast<std::size_t>(decimals);
    double kept = 0;
    std::from_chars(digits.data(), digits.data() + (decimals ? cut : point), kept);
    if (digits[cut] >= '5') kept += std::copysign(std::pow(10.0, -decimals), value);
    return kept;
}

} // namespace

std::string TZorvDoc::FormatNumber(double value, int decimals) const {
    decimals = std::clamp(decimals, 0, 15);
    return rtl::Format(FFormat, "%.*f", decimals, RoundAsTyped(value, decimals));
}

// ---- Life of a shown document ----

TQvGDIManager* TZorvDoc::Drawing() const {
    return FSVG ? &FSVG->Drawing() : nullptr;
}

QWidget* TZorvDoc::ControlParent() const {
    return FSVG ? FSVG->Widget() : nullptr;
}

void TZorvDoc::LoadDoc() {
    if (FSVG) FSVG->LoadTemplate(FFilename);
}

void TZorvDoc::UnloadDoc() {
    if (FSVG) FSVG->RemoveControls();
    FCurrEdit = nullptr;
}

void TZorvDoc::Hide() {
    UnloadDoc();
}

TMyIniFile TZorvDoc::DataIni(const char* file) {
    const std::string name = ProgDataPath + file;
    return TMyIniFile(SettingsReadable(name) ? name : std::string());
}

void TZorvDoc::ReadGoodsFont(const char* file) {
    const TMyIniFile ini = DataIni(file);
    FFontSize = static_cast<float>(ini.Read(IniItems::Fontsize));
    FFontBold = ini.Read(IniItems::FontBold);
}

void TZorvDoc::Show() {
    const TMyIniFile sysvar = DataIni(SysVarIni::File);
    FSeekSender = sysvar.Read(SysVarIni::DocSeekSender);
    FSeekReceiver = sysvar.Read(SysVarIni::DocSeekReceiver);
    FSeekGoods = sysvar.Read(SysVarIni::DocSeekGoods);

    FCurrEdit = nullptr;
    LoadDoc();
    // Controls whose font the kind changes get that font as they are made, so each is laid out
    // in its font once.
    if (FSVG)
        FSVG->InsertControls([this](QObject* control) { HandleSVGAddControl(control); },
                             [this](QWidget* control, QFont& font) { ControlFont(control, font); });
    CreateLists();
    FEditSeek = sesNone;
    NewDoc();
    AfterLoadDoc();
}

void TZorvDoc::NewDoc() {
    ClearDoc();
    NewDocDone();
}

void TZorvDoc::SettingsChanged() {
    if (FReadOnly || !IsBlank()) return;
    FillSender();
    NewDocDone(); // the sender is part of what a new document holds
}

void TZorvDoc::ClearDoc() {
    ReadDocOptions(); // a new or reopened form shows numbers with the decimals set now
    QWidget* parent = ControlParent();
    if (FReadOnly) SetReadOnly(false); // a new form is editable
    if (parent) {
        for (QObject* child : parent->children()) {
            if (auto* edit = qobject_cast<QLineEdit*>(child)) {
                edit->clear();
                if (edit->property("styleLookup").toString() == kEditStyleInvalid)
                    SetEditStyle(edit, kEditStyle);
            } else if (auto* memo = qobject_cast<QPlainTextEdit*>(child)) {
                memo->clear();
            } else if (auto* box = qobject_cast<QCheckBox*>(child)) {
                box->setChecked(false);
            }
        }
    }
    if (TQvGDIManager* drawing = Drawing()) {
        TQvGDIUpdateGuard update(*drawing);
        for (const char* id : {"fmCount", "fmWeight", "fmVolume"})
            drawing->ObjSetText(id, "0");
    }
    HideLists();
    FEditSeek = sesNone;
}

void TZorvDoc::ControlFont(QWidget* control, QFont& font) const {
    if (qobject_cast<QLineEdit*>(control) && control->objectName().startsWith(QLatin1String("edC")))
        font = GoodsFont(font);
}

void TZorvDoc::HookEdit(QWidget* edit, bool seek) {
    FEvents->Hook(edit, seek);
}

QLineEdit* TZorvDoc::AddedEdit(QObject* control) {
    auto* widget = qobject_cast<QWidget*>(control);
    if (!widget || HookButton(widget)) return nullptr;
    return qobject_cast<QLineEdit*>(widget);
}

void TZorvDoc::HookFillInEdit(QLineEdit* edit, bool nameSeek) {
    const std::string name = edit->objectName().toStdString();
    const bool goodsSeek = StartsWith(name, FGoodsSearch);
    SetEditStyle(edit, kEditStyle);
    HookEdit(edit, nameSeek || goodsSeek);
    if (goodsSeek && FSeekGoods)
        edit->setPlaceholderText(QStringLiteral("Söktext (Godsm./Varuslag)"));
    if (StartsWith(name, "edC")) SetUpGoodsEdit(edit, name);
}

// The drawing's buttons sit in boxes sized for the drawing's small font; the application's
// font would not fit "Spara som mall" or "Spara" in them. Family and weight stay the
// application's, as with the fill-in edits.
void TZorvDoc::SetButtonFont(QPushButton* button, const std::string& name) const {
    TQvGDIManager* drawing = Drawing();
    const auto* placeholder =
        drawing ? dynamic_cast<const TQvGDIControlObject*>(drawing->Find(name)) : nullptr;
    if (!placeholder || !placeholder->Font()) return;
    const double size = placeholder->Font()->Size()->GetAsFloat();
    if (!(size > 0)) return;
    QFont font = button->font();
    font.setPixelSize(std::clamp(int(std::lround(size)), 6, 72));
    button->setFont(font);
}

bool TZorvDoc::HookButton(QWidget* control) {
    auto* button = qobject_cast<QPushButton*>(control);
    if (!button) return false;
    const std::string name = button->objectName().toStdString();
    SetButtonFont(button, name);
    std::function<void()> handler;
    if (name == "btnSaveTemplate") handler = [this] { HandleSaveTemplateClick(); };
    if (name == "btnSaveSender") handler = [this] { HandleSaveSenderClick(); };
    if (name == "btnSaveReceiver") handler = [this] { HandleSaveReceiverClick(); };
    if (name == "btnSaveGoods") {
        handler = [this] { HandleSaveGoodsClick(); };
        FBtnSaveGoods = button;
    }
    if (name == "btnSaveDangerous") handler = [this] { HandleSaveDangerousClick(); };
    if (name == "btnEditDoc") {
        handler = [this] { HandleEditDocClick(); };
        button->hide(); // shown only while a document is read-only
    }
    if (!handler) return false;
    FEvents->HookClick(button, std::move(handler));
    return true;
}

// ---- Logo ----

void TZorvDoc::CheckLogo(const std::string& iniFileName) {
    const TMyIniFile ini(iniFileName);
    const std::string file = ini.Read(IniLogotype::Filename);
    const double values[4] = {ini.Read(IniLogotype::Horiz), ini.Read(IniLogotype::Vert),
                              ini.Read(IniLogotype::Width), ini.Read(IniLogotype::Height)};
    TQvGDIManager* drawing = Drawing();
    auto* logo = drawing ? dynamic_cast<TQvGDIImageObject*>(drawing->Find("imgLogo")) : nullptr;
    if (!logo) return;
    std::error_code ec;
    std::shared_ptr<TQvGDIBitmap> bitmap;
    if (!file.empty() && fs::is_regular_file(file, ec) && QvGDIBitmapServices().Load)
        bitmap = QvGDIBitmapServices().Load(file);
    if (!bitmap) {
        logo->Visible()->SetAsBoolean(false);
        return;
    }
    // Centimetres at 96 units per inch, the unit of every template and of printing.
    auto units = [](double cm) { return cm / 2.54 * 96.0; };
    logo->SetBMP(std::move(bitmap));
    logo->FindValue("x")->SetAsFloat(units(values[0]));
    logo->FindValue("y")->SetAsFloat(units(values[1]));
    logo->Width()->SetAsFloat(units(values[2]));
    logo->Height()->SetAsFloat(units(values[3]));
    logo->Visible()->SetAsBoolean(true);
}

// ---- Goods-row names ----

bool NameIsRow(const std::string& name, int& col, int& row) {
    col = -1;
    row = -1;
    if (name.size() < 5 || name.compare(0, 3, "edC") != 0) return false;
    if (name[3] < '1' || name[3] > '7' || name[4] != 'R') return false;
    col = name[3] - '0';
    int value = 0;
    if (!rtl::TryStrToInt(name.substr(5), value) || name.size() == 5) value = -1;
    row = value;
    return col > 0 && row > 0;
}

std::string SkipZeroText(const std::string& text) {
    return text == "0" ? std::string() : text;
}
