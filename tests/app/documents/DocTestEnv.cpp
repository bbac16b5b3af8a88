// The document tests' view, template and fixture.
#include "tests/app/documents/DocTestEnv.h"

#include "app/settings/SysVar.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/services/QvGDIServices.h"
#include "graphics/svg/QvGDIReadSVG.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>

// Builds a waybill form out of real Qt widgets from an SVG template and drives it as a user would.
// The fixture first writes settings files, then the template, then creates the document, which
// takes ownership of the view; FView stays behind as a plain pointer for reading the drawing. The
// view turns the template's control placeholders into widgets, and the typing and reading helpers
// work on those widgets and on the drawing's texts. Settings a document should start with must
// therefore be written before it is shown.
TTestView::TTestView()
    : FWidget(std::make_unique<QWidget>()), FDrawing(std::make_unique<TQvGDIManager>()) {
    FWidget->resize(900, 1300);
}

void TTestView::LoadTemplate(const std::string& fileName) {
    FDrawing->Clear();
    TQvGDIReadSVG reader(FDrawing.get(), 96, 96);
    reader.LoadFromFile(fileName);
}

void TTestView::InsertControls(const std::function<void(QObject*)>& onAdd,
                               const std::function<void(QWidget*, QFont&)>& font) {
    // A placeholder whose value is none of the four kinds below gets no widget and is passed over.
    for (TQvGDIObject* object : FDrawing->Find(qgotControl)) {
        auto* placeholder = dynamic_cast<TQvGDIControlObject*>(object);
        if (!placeholder) continue;
        const std::string kind = placeholder->Control()->Value();
        QWidget* w = nullptr;
        if (kind == "TEdit")
            w = new QLineEdit(FWidget.get());
        else if (kind == "TCheckBox")
            w = new QCheckBox(FWidget.get());
        else if (kind == "TMemo")
            w = new QPlainTextEdit(FWidget.get());
        else if (kind == "TButton")
            w = new QPushButton(FWidget.get());
        if (!w) continue;
        w->setObjectName(QString::fromStdString(placeholder->Id()));
        w->setGeometry(int(placeholder->X(0)), int(placeholder->Y(0)),
                       int(placeholder->Width()->GetAsFloat()),
                       int(placeholder->Height()->GetAsFloat()));
        // The callback edits a copy of the widget's font, which is then set back; buttons keep
        // their default font.
        if (font && kind != "TButton") {
            QFont f = w->font();
            font(w, f);
            w->setFont(f);
        }
        w->show();
        // Called last, so the receiver gets a widget that already has its name, place and font.
        if (onAdd) onAdd(w);
    }
    FDrawing->SetPaintControls(false);
}

void TTestView::RemoveControls() {
    for (QObject* child : FWidget->children())
        if (auto* w = qobject_cast<QWidget*>(child);
            w && (qobject_cast<QLineEdit*>(w) || qobject_cast<QCheckBox*>(w) ||
                  qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QPushButton*>(w)))
            delete w;
}

std::string WriteTestWaybill(const std::string& folder) {
    std::string svg = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                      "xmlns:qv=\"http://www.quenvo.se/svg/qv\" width=\"900\" height=\"1300\">\n";
    int y = 10;
    // Captures y by reference: each call draws at the current row, and the loops below move y on.
    auto control = [&](const std::string& id, const char* kind, int x, int width) {
        svg += "<qv:control id=\"" + id + "\" x=\"" + std::to_string(x) + "\" y=\"" +
               std::to_string(y) + "\" width=\"" + std::to_string(width) +
               "\" height=\"18\" value=\"" + kind + "\"/>\n";
    };
    for (const char* id :
         {"edAvsAdr1",    "edAvsAdr2",      "edAvsPostnummer", "edAvsOrt",     "edAvsTfn",
          "edAvsGAN",     "edAvsPallregNr", "edMotAdr1",       "edMotAdr2",    "edMotPostnummer",
          "edMotOrt",     "edMotGAN",       "edMotTfn",        "edMotRegNr",   "edBestOrt",
          "edLevAnv1",    "edLevAnv2",      "edAvisering",     "edTranspFrtg", "edZorvNr",
          "edUtskriftDat"}) {
        control(id, "TEdit", 20, 300);
        y += 22;
    }
    for (const char* id : {"cbAvisTfn", "cbAvisFax", "cbAvsBet", "cbMotBet", "cbAnnanBet"}) {
        control(id, "TCheckBox", 20, 18);
        y += 22;
    }
    for (const char* id :
         {"btnSaveSender", "btnSaveReceiver", "btnSaveGoods", "btnSaveTemplate", "btnEditDoc"}) {
        control(id, "TButton", 20, 80);
        y += 22;
    }
    // Each column starts 2 after the previous one ends: column 1 at 90, column 2 at 90 + 150 + 2 =
    // 242, column 7 at 657, ending at 737 inside rectGoods.
    const int widths[7] = {150, 40, 45, 180, 60, 80, 80};
    for (int row = 1; row <= 20; ++row, y += 22) {
        int x = 90;
        for (int col = 1; col <= 7; ++col) {
            control("edC" + std::to_string(col) + "R" + std::to_string(row), "TEdit", x,
                    widths[col - 1]);
            x += widths[col - 1] + 2;
        }
    }
    // After 20 rows y is 1132, so the totals stand at 1152, below the last row. A total that is
    // never written reads back as X.
    svg += "<rect id=\"rectGoods\" x=\"85\" y=\"0\" width=\"700\" height=\"24\"/>\n"
           "<text id=\"fmCount\" x=\"300\" y=\"" +
           std::to_string(y + 20) +
           "\">X</text>\n"
           "<text id=\"fmWeight\" x=\"500\" y=\"" +
           std::to_string(y + 20) +
           "\">X</text>\n"
           "<text id=\"fmVolume\" x=\"600\" y=\"" +
           std::to_string(y + 20) + "\">X</text>\n</svg>\n";
    const std::string file = folder + "QvWaybill.svg";
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(file, std::ios::binary) << svg;
    return file;
}

void DocTest::SetUp() {
    RegistersTest::SetUp();
    QvGDIRegisterServices();
    DM1 = FDM.get();
    WriteIni("Zorvand.ini", "[Nummerserie]\nFörsta=200000000\nAntal=10000\n"
                            "Nuvarande=200000000\n");
}

void DocTest::TearDown() {
    // The document goes first, while DM1 and the base fixture's data still exist. FView dangles
    // from here on.
    FDoc.reset();
    DM1 = nullptr;
    RegistersTest::TearDown();
}

// Replaces the whole file, so the text must repeat every section still needed, such as the number
// series when only the organisation number changes.
void DocTest::WriteIni(const std::string& file, const std::string& text) const {
    std::ofstream(ProgDataPath + file, std::ios::binary) << text;
}

void DocTest::ShowWaybill() {
    ShowWaybillFrom(WriteTestWaybill(ProgDataPath));
}

// Returns false without showing anything when the template is not found, so the caller must check
// before using FDoc.
bool DocTest::ShowCarriedWaybill() {
    const char* source = std::getenv("ZV_SOURCE_DIR");
    const std::string file =
        std::string(source ? source : ".") + "/resources/templates/QvWaybill.svg";
    if (!std::filesystem::exists(file)) return false;
    ShowWaybillFrom(file);
    return true;
}

void DocTest::ShowWaybillFrom(const std::string& templateFile) {
    auto view = std::make_unique<TTestView>();
    // Taken before the move empties view; valid only as long as the document keeps its view.
    FView = view.get();
    FDoc = std::make_unique<TZorvDocWaybill>(std::move(view), templateFile, "Waybill");
    // Set before Show, so decimal commas such as 12,5 do not depend on the machine's locale.
    FDoc->FFormat = rtl::TFormatSettings::FromLocale("sv_SE.UTF-8");
    FDoc->Show();
}

QLineEdit* DocTest::Edit(const std::string& name) const {
    auto* edit = qobject_cast<QLineEdit*>(FDoc->FindControl(name));
    // Records a failure but still returns null, so callers must check before dereferencing.
    EXPECT_NE(edit, nullptr) << name;
    return edit;
}

std::string DocTest::TotalText(const char* id) const {
    auto* text = dynamic_cast<TQvGDITextObject*>(FView->Drawing().Find(id));
    // A missing text yields a marker such as <no fmWeight>, which fails a comparison readably.
    return text ? text->GetPlainText() : "<no " + std::string(id) + ">";
}

// Replaces the field's text but does not leave the field, so rounding on exit has not happened
// yet.
void DocTest::Type(const std::string& name, const std::string& text) const {
    QLineEdit* edit = Edit(name);
    if (!edit) return;
    edit->clear();
    // Key by key, through the key handling of seek edits (QTest's clicks know ASCII only).
    for (QChar c : QString::fromStdString(text)) {
        QKeyEvent press(QEvent::KeyPress, c.isLetter() ? Qt::Key_A : Qt::Key_unknown,
                        Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}
