// Print window and page printing.
#include "app/print/frmPrintDoc.h"

#include "app/common/FreightLang.h"
#include "app/settings/IniKeys.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/SysVar.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/qt/QvGDIFmx.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/Printer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/NumText.h"
#include "ui_frmPrintDoc.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPaintDevice>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <initializer_list>

namespace {

namespace Ini = PrintSettingsIni;

// Runs the print dialog from opening to finished job. Execute fills the controls and stored
// choices first, shows the window, asks the print service for its printers and only then enters
// the modal loop. OK and Cancel both end in done, which lets OkClose check the choices, print the
// document, print the labels and store the choices, in that order; a false result keeps the window
// open. While the print server is awaited, its OnWait callback drives ShowSending, and done turns
// an attempt to close into the end of the wait.
QString QS(const std::string& s) {
    return QString::fromStdString(s);
}

// Selects the entry equal to `text`; nothing selected when the text is empty or not offered.
void SelectEntry(QComboBox* combo, const std::string& text) {
    // findText gives -1 for a text that is not in the list, and index -1 clears the selection. A
    // stored printer that has since gone therefore leaves the box without a choice, which Chosen
    // catches on OK.
    combo->setCurrentIndex(text.empty() ? -1 : combo->findText(QS(text), Qt::MatchExactly));
}

// The selected entry's text; "" when none is selected.
std::string Selected(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? std::string() : combo->currentText().toStdString();
}

TMyIniFile OpenIni() {
    return TMyIniFile(ProgDataPath + Ini::File);
}

// The system's reason for a failed connection, in the user's language where it is a common one.
std::string ConnectReason(const gui::EPrintServer& e) {
    switch (e.Errno) {
    case ECONNREFUSED:
        return LangText("anslutningen nekades", "the connection was refused");
    case ENOENT:
        return LangText("den finns inte", "it does not exist");
    case ETIMEDOUT:
        return LangText("ingen kontakt", "no contact");
    // A host and a network without a route read the same to the user, so both codes share one
    // text.
    case EHOSTUNREACH:
    case ENETUNREACH:
        return LangText("nätverket når den inte", "the network does not reach it");
    default:
        return e.Reason;
    }
}

} // namespace

// The drawing's size counts 96 units to the inch, so w * dpi / 96 is its width in device pixels. A
// drawing 800 wide at 600 dpi needs 5000 pixels: a device 4500 wide gives 0.9, which wins over
// 0.95, while one 4900 wide gives 0.98 and 0.95 stays. The smaller of the two directions counts
// for both, which keeps the proportions.
double PrintScale(const TQvGDIManager& form, const QPaintDevice& device, double dpi) {
    double w = 0, h = 0;
    QvGDIDrawingSize(form, w, h);
    double scale = 0.95;
    // A drawing without width or height would divide by zero here, so that direction is left out;
    // with neither, the result is 0.95.
    if (w > 0) scale = std::min(scale, device.width() / (w * dpi / 96.0));
    if (h > 0) scale = std::min(scale, device.height() / (h * dpi / 96.0));
    return scale;
}

std::string PrintServerMessage(const gui::EPrintServer& e) {
    // Borrowed from the exception, so it is valid only while e lives.
    const char* server = e.Server.c_str();
    switch (e.Kind) {
    case gui::EPrintServer::pskUnreachable:
        return rtl::Format(LangText("Skrivarservern %s gick inte att nå: %s.",
                                    "The print server %s could not be reached: %s."),
                           server, ConnectReason(e).c_str());
    case gui::EPrintServer::pskNoAnswer:
        return rtl::Format(
            LangText("Skrivarservern %s svarar inte. Kontrollera att den är igång och att datorn "
                     "når den (eller välj en annan skrivarserver i datorns "
                     "skrivarinställningar) och försök sedan igen.",
                     "The print server %s does not answer. Check that it is running and that "
                     "the computer reaches it (or choose another print server in the computer's "
                     "printer settings), then try again."),
            server);
    case gui::EPrintServer::pskNoPrinter:
        return rtl::Format(LangText("Skrivaren %s finns inte på skrivarservern %s.",
                                    "The printer %s does not exist on the print server %s."),
                           e.Printer.c_str(), server);
    // Leaves the switch for the general text below, which also ends the function for a kind
    // without a case of its own.
    case gui::EPrintServer::pskFailed:
        break;
    }
    return rtl::Format(LangText("Skrivarservern %s kunde inte skriva ut: %s",
                                "The print server %s could not print: %s"),
                       server, e.Reason.c_str());
}

std::string PrintRefusedMessage(const std::string& printer, const std::string& reason) {
    // The longer text would end in a bare colon without a reason.
    if (reason.empty())
        return rtl::Format(LangText("Skrivaren %s tar inte emot utskrifter.",
                                    "The printer %s does not accept print jobs."),
                           printer.c_str());
    return rtl::Format(LangText("Skrivaren %s tog inte emot utskriften: %s",
                                "The printer %s did not accept the print job: %s"),
                       printer.c_str(), reason.c_str());
}

TfrmPrintDoc::TfrmPrintDoc(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmPrintDoc>()),
      FPrinter(std::make_unique<gui::TPrinterService>()) {
    // Creates the child widgets, so it has to come before every other use of ui.
    ui->setupUi(this);
    setFixedSize(615, 416);
    // The label count stands out at 14 pixels; 14 points would not fit beside its check box.
    QFont countFont = ui->lblLabelCount->font();
    countFont.setPixelSize(14);
    ui->lblLabelCount->setFont(countFont);
    SetTexts();
    // QDialog's accept and reject both call the virtual done, so the buttons, Esc and the close
    // button meet the same checks there.
    connect(ui->btnOk, &QPushButton::clicked, this, [this] { accept(); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    // Keeps FCopies in step with the box; printing and WriteIni read the field, not the control.
    connect(ui->sbCopies, &QSpinBox::valueChanged, this, [this](int value) { FCopies = value; });
    // The work runs inside gui::Guard because an exception must not leave a slot and travel
    // through Qt's event loop.
    connect(ui->Button1, &QPushButton::clicked, this,
            [this] { gui::Guard([this] { PageSetup(); }); });
    // This also fires while the box is filled or a stored sheet is selected, not just on the
    // user's choice; ReadIni depends on its order for that reason.
    connect(ui->cbLabelSheets, &QComboBox::currentIndexChanged, this,
            [this] { gui::Guard([this] { cbLabelSheetsChange(); }); });
    // Another layout changes only what the preview draws, so a repaint is enough. qOverload<>
    // picks the update without arguments.
    connect(ui->cbLabels, &QComboBox::currentIndexChanged, ui->PBox, qOverload<>(&QWidget::update));
    ui->PBox->OnPaint = [this](QPainter& canvas) {
        PaintPrintLabel(canvas, ui->PBox->width(), ui->PBox->height());
    };
    ui->PBox->OnMouseDown = [this](double x, double y) { PBoxMouseDown(x, y); };
    // An empty name tells that the wait is over; see ShowSending.
    FPrinter->Server().OnWait = [this](const std::string& server) { ShowSending(server); };
}

void TfrmPrintDoc::ShowSending(const std::string& server) {
    QLabel* label = ui->lblSending;
    if (server.empty()) {
        // Only the controls this method turned off come back on. One that was off before, such as
        // the label check box of a document without labels, stays off.
        for (QWidget* w : FDisabledWhileSending)
            w->setEnabled(true);
        FDisabledWhileSending.clear();
        label->hide();
        return;
    }
    // Direct children are enough, since Qt disables a widget's descendants along with it. The
    // isEnabled test also makes a second call during the same wait harmless: everything is off by
    // then, so nothing is listed twice.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != ui->btnCancel && w != label && w->isEnabled()) {
            w->setEnabled(false);
            FDisabledWhileSending.push_back(w);
        }
    // right() is the last pixel inside the button. With Cancel at x 100 and 75 wide it is 174, so
    // the label starts at 182 and, in a window 335 wide, gets 335 - 182 - 4 = 149 pixels.
    const int x = ui->btnCancel->geometry().right() + 8;
    label->setGeometry(x, ui->btnCancel->y() - 6, width() - x - 4, ui->btnCancel->height() + 12);
    // The same wait serves two purposes: FAsking is set while printers or the page set-up are
    // asked for, and otherwise a job is being sent.
    label->setText(QS(rtl::Format(
        FAsking ? LangText("Frågar skrivarservern %s …", "Asking the print server %s …")
                : LangText("Skickar till skrivarservern %s …", "Sending to the print server %s …"),
        server.c_str())));
    label->setAutoFillBackground(true); // over "Inställningar...", which is disabled meanwhile
    label->show();
    label->raise();
}

// Defined here because the header only forward-declares the types its unique_ptr members own, and
// deleting them needs the full definitions.
TfrmPrintDoc::~TfrmPrintDoc() = default;

// Runs once, from the constructor, so the window keeps the language it was created in. The label
// count is missing here because its text needs the number that PrepareWindow gets.
void TfrmPrintDoc::SetTexts() {
    setWindowTitle(QS(LangText("Utskrift", "Print")));
    ui->cbPrintDoc->setText(QS(LangText("Skriv ut dokument", "Print document")));
    ui->lblTxtDocPrinters->setText(QS(LangText("Skrivare för dokument", "Printer for document")));
    ui->lvlTxtPrintPages->setText(QS(LangText("Skriv ut dessa sidor", "Print these pages")));
    ui->lblCopies->setText(QS(LangText("Antal kopior", "No. of copies")));
    ui->cbPrintLabels->setText(QS(LangText("Skriv ut etiketter", "Print labels")));
    ui->lblTxtLabelPrinters->setText(QS(LangText("Skrivare för etiketter", "Printer for labels")));
    ui->lblTxtLabels->setText(QS(LangText("Etikett", "Label")));
    ui->lblTxtLabelSheets->setText(QS(LangText("Etikettark", "Label sheet")));
    ui->lblTxtCurrLabelSheet->setText(
        QS(LangText("Nästa etikett(er) på arket. Klicka på första oanvända.",
                    "Next label on sheet. Click on first unused.")));
    ui->btnOk->setText(QS(LangText(qfbOk)));
    ui->btnCancel->setText(QS(LangText(qfbCancel)));
}

bool TfrmPrintDoc::Execute(const std::vector<std::string>& pageNames, const std::string& docName,
                           int labelCount, bool hasLabels) {
    PrepareWindow(pageNames, docName, labelCount, hasLabels);
    // The printers are asked for once the window shows: it answers keys and clicks meanwhile,
    // and Esc or "Avbryt" ends the wait together with the window. "asking" tells that the
    // window is not ready for a choice yet.
    setWindowModality(Qt::ApplicationModal);
    setProperty("asking", true);
    // show returns at once, unlike exec, so the window is already visible when FillPrinters starts
    // to wait.
    show();
    const bool asked = FillPrinters();
    setProperty("asking", false);
    if (!asked) {
        // done refuses to close the window during a wait and only cancels it, so the window has to
        // be hidden here.
        hide();
        return false;
    }
    return exec() == QDialog::Accepted;
}

// The same steps as Execute without showing the window. A cancelled wait is not reported to the
// caller.
void TfrmPrintDoc::Prepare(const std::vector<std::string>& pageNames, const std::string& docName,
                           int labelCount, bool hasLabels) {
    PrepareWindow(pageNames, docName, labelCount, hasLabels);
    FillPrinters();
}

// True means that the wait was not cancelled, not that there are printers: after a server error
// the method goes on with empty lists and still returns true. It only appends to the lists, so
// PrepareWindow must have emptied them.
bool TfrmPrintDoc::FillPrinters() {
    std::vector<std::string> printers;
    // OkClose shows this text when the list is empty, so one from an earlier attempt must not
    // linger.
    FServerMessage.clear();
    FAsking = true;
    try {
        printers = FPrinter->PrinterNames();
    } catch (const gui::EPrintServer& e) { // the lists stay empty; OK tells it again
        FAsking = false;
        FServerMessage = PrintServerMessage(e);
        gui::ErrorDialog(FServerMessage);
    } catch (const gui::EPrintCancelled&) {
        FAsking = false;
        return false;
    }
    FAsking = false;
    for (const std::string& name : printers) {
        ui->cbDocPrinter->addItem(QS(name));
        ui->cbLabelPrinter->addItem(QS(name));
    }
    // ReadIni has already tried these two, but against empty lists. Selecting again also undoes
    // Qt's habit of making the first entry added to an empty box the current one, which would pass
    // for a choice.
    const TMyIniFile ini = OpenIni();
    SelectEntry(ui->cbDocPrinter, ini.Read(Ini::DocumentPrinter));
    SelectEntry(ui->cbLabelPrinter, ini.Read(Ini::LabelPrinter));
    return true;
}

void TfrmPrintDoc::PageSetup() {
    // Makes ShowSending say that the server is being asked, as no job is sent here.
    FAsking = true;
    try {
        FPrinter->PageSetup(this);
    } catch (const gui::EPrintServer& e) {
        FAsking = false;
        gui::ErrorDialog(PrintServerMessage(e));
    } catch (const gui::EPrintCancelled&) {
    }
    FAsking = false;
}

void TfrmPrintDoc::PrepareWindow(const std::vector<std::string>& pageNames,
                                 const std::string& docName, int labelCount, bool hasLabels) {
    FDocName = docName;
    FLabelCount = labelCount;
    ui->lblLabelCount->setText(
        QS(rtl::Format(LangText("Antal etiketter: %d st", "Labels: %d st"), labelCount)));
    // Set before the boxes are filled and the stored choices read, because cbLabelSheetsChange and
    // ReadIni both go by it.
    FHasLabels = hasLabels;
    if (!hasLabels) {
        setFixedSize(335, 262);
        ui->btnOk->move(ui->btnOk->x(), 192);
        ui->btnCancel->move(ui->btnCancel->x(), 192);
        // Only the document part shows: the label part would stick out below the buttons.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 ui->cbPrintLabels, ui->lblLabelCount, ui->lblTxtLabelPrinters, ui->cbLabelPrinter,
                 ui->lblTxtLabels, ui->cbLabels, ui->lblTxtLabelSheets, ui->cbLabelSheets,
                 ui->lblTxtCurrLabelSheet, ui->PBox})
            w->hide();
    }
    ui->cbDocPrinter->clear();
    ui->cbLabelPrinter->clear();
    ui->clbPages->clear();
    for (const std::string& name : pageNames) {
        // Giving the list as parent adds the item and hands over its ownership; clear() deletes
        // it.
        auto* item = new QListWidgetItem(QS(name), ui->clbPages);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    // Measures the entries' texts, so it has to follow the loop that adds them.
    WrapPageNames();
    // Must come before ReadIni, which selects stored layouts and sheets by text and can only find
    // entries that are already there.
    FillLabelChoices();
    ReadIni();
    // After ReadIni, which may just have checked the box from the stored choice.
    if (labelCount < 1) {
        ui->cbPrintLabels->setChecked(false);
        ui->cbPrintLabels->setEnabled(false);
    }
    // The default layout is the 100 x 152 STE label, whose entry reads "Etikett 100 x 152 STE"
    // in Swedish and "Label 100 x 152 STE" in English.
    if (ui->cbLabels->currentIndex() < 0) {
        // Taken when no layout is stored or the stored one is not offered. The boxes are filled in
        // the order of FLabelFiles, so a position there is also the entry's index: this name is
        // the second, index 1.
        const auto it = std::find(FLabelFiles.begin(), FLabelFiles.end(), "Label100152STE");
        if (it != FLabelFiles.end()) ui->cbLabels->setCurrentIndex(int(it - FLabelFiles.begin()));
    }
    // If the table has no such sheet the box stays without a choice, and OK asks for one when
    // labels are to be printed.
    if (ui->cbLabelSheets->currentIndex() < 0) SelectEntry(ui->cbLabelSheets, "STE x 2");
    // Selecting an entry that is already current sends no signal, and any signals sent earlier
    // came before the stored position was loaded. This call settles the preview's visibility and
    // the start position with all values in place.
    cbLabelSheetsChange();
}

// The page list is narrow ("Antal kopior" stands beside it): a long page name such as
// "2, Transportföretagets utlämningskvitto" wraps onto a second line instead of being cut.
void TfrmPrintDoc::WrapPageNames() {
    QListWidget* list = ui->clbPages;
    list->setWordWrap(true);
    list->setTextElideMode(Qt::ElideNone);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The room beside the check box, counted a little short so the painted text never needs
    // more lines than the row has; taken from the list's own size, as its viewport is laid out
    // only when shown.
    const int width = list->width() - 2 * list->frameWidth();
    const QStyle* style = list->style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    // With a frame of 1, a margin of 3 and a check box 13 wide, a list of 200 pixels leaves 198 -
    // 13 - 12 - 4 = 169 for the text.
    const int room = width - style->pixelMetric(QStyle::PM_IndicatorWidth) - 4 * margin - 4;
    const QFontMetrics metrics(list->font());
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        // The rectangle only limits the width; 10000 is high enough not to matter, and the result
        // has the height of the wrapped text.
        const QRect text =
            metrics.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, item->text());
        // An empty name measures no height, so a row is at least one text line high.
        const int height = std::max(text.height(), metrics.height()) + 2;
        item->setSizeHint(QSize(width, height));
    }
}

void TfrmPrintDoc::ReadIni() {
    const TMyIniFile ini = OpenIni();
    SelectEntry(ui->cbDocPrinter, ini.Read(Ini::DocumentPrinter));
    ui->cbPrintDoc->setChecked(ini.Read(Ini::DocumentPrintDoc));
    ui->cbPrintLabels->setChecked(FHasLabels && ini.Read(Ini::LabelPrintLabel));
    // A hand-edited or damaged value is brought into range: 0 becomes 1 and 250 becomes 99.
    FCopies = std::clamp(ini.Read(Ini::DocumentCopies), 1, 99);
    ui->sbCopies->setValue(FCopies);
    SelectEntry(ui->cbLabelPrinter, ini.Read(Ini::LabelPrinter));
    SelectEntry(ui->cbLabels, ini.Read(Ini::LabelLabel));
    SelectEntry(ui->cbLabelSheets, ini.Read(Ini::LabelSheet));
    // These two reads must follow the sheet's selection. Selecting it runs cbLabelSheetsChange,
    // which still sees the old last-used sheet and may set the position to 1; reading afterwards
    // puts the stored position back.
    FNextLabelOnSheet = ini.Read(Ini::LabelLastOnSheet);
    FLastUsedLabelSheet = ini.Read(Ini::LabelLastUsedSheet);
    // The last sheet is no longer offered, or none was stored, so its position means nothing and
    // counting starts at 1.
    if (ui->cbLabelSheets->findText(QS(FLastUsedLabelSheet), Qt::MatchExactly) < 0) {
        FLastUsedLabelSheet.clear();
        FNextLabelOnSheet = 1;
    }
    for (int i = 0; i < ui->clbPages->count(); ++i) {
        // Pages are stored by position, not by name: the first entry is "Page1". The choice thus
        // carries over to another document's page in the same place.
        const bool on = ini.ReadBool(Ini::PrintPagesSection, "Page" + std::to_string(i + 1),
                                     Ini::PrintPageDefault);
        ui->clbPages->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmPrintDoc::WriteIni() {
    TMyIniFile ini = OpenIni();
    // A box without a choice writes nothing, so a printer that is merely not offered today stays
    // stored for the next time. The label boxes below follow the same rule.
    if (ui->cbDocPrinter->currentIndex() >= 0)
        ini.Write(Ini::DocumentPrinter, Selected(ui->cbDocPrinter));
    ini.Write(Ini::DocumentPrintDoc, ui->cbPrintDoc->isChecked());
    ini.Write(Ini::DocumentCopies, FCopies);
    ini.Write(Ini::LabelPrintLabel, ui->cbPrintLabels->isChecked());
    for (auto [combo, key] :
         {std::pair{ui->cbLabelPrinter, Ini::LabelPrinter},
          std::pair{ui->cbLabels, Ini::LabelLabel}, std::pair{ui->cbLabelSheets, Ini::LabelSheet}})
        if (combo->currentIndex() >= 0) ini.Write(key, Selected(combo));
    // PrintLabels has advanced both values by now, because OkClose stores the choices after
    // printing.
    ini.Write(Ini::LabelLastOnSheet, FNextLabelOnSheet);
    ini.Write(Ini::LabelLastUsedSheet, FLastUsedLabelSheet);
    for (int i = 0; i < ui->clbPages->count(); ++i)
        ini.WriteBool(Ini::PrintPagesSection, "Page" + std::to_string(i + 1),
                      ui->clbPages->item(i)->checkState() == Qt::Checked);
    ini.UpdateFile();
}

// Call it after SetPrinter, since it concerns the active printer, and before BeginDoc.
double TfrmPrintDoc::SetupPrinter() {
    const int dpi = FPrinter->SetResolution(600);
    // Callers divide and scale by this figure, so it must not be zero or negative.
    return dpi > 0 ? dpi : 600;
}

void TfrmPrintDoc::PrintDoc() {
    if (ui->cbDocPrinter->currentIndex() < 0) {
        gui::ErrorDialog(LangText("Ingen skrivare vald", "No printer selected"));
        return;
    }
    // Holds zero-based list positions: with the first and third entries checked it becomes 0 and
    // 2.
    std::vector<int> pages;
    for (int i = 0; i < ui->clbPages->count(); ++i)
        if (ui->clbPages->item(i)->checkState() == Qt::Checked) pages.push_back(i);
    if (pages.empty()) return; // an empty job would still feed a blank sheet
    FPrinter->SetPrinter(Selected(ui->cbDocPrinter));
    try {
        PrintPages(pages);
    } catch (...) {
        // The job is dropped first, then the document is put back, and the error goes on to
        // OkClose, which picks the message.
        FPrinter->Abort();
        if (FDocRestoreEvent) FDocRestoreEvent();
        throw;
    }
    // The document ends up showing its first page (read-only, as printed).
    TQvGDIManager first;
    // The drawing itself is thrown away; the call is made for its effect on the document.
    if (FDocPageEvent) FDocPageEvent(this, FDocName, &first, 0);
}

void TfrmPrintDoc::PrintPages(const std::vector<int>& pages) {
    const double dpi = SetupPrinter();
    FPrinter->SetDocName(FDocName);
    QPainter& canvas = FPrinter->BeginDoc();
    auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(&canvas);
    // BeginDoc already provides the first page, so NewPage comes before each page but the first
    // and no blank sheet ends the job. Two copies of pages 0 and 2 print as 0, 2, 0, 2 with three
    // calls.
    bool printed = false;
    for (int copy = 0; copy < FCopies; ++copy)
        for (int page : pages) {
            if (printed) FPrinter->NewPage();
            // A fresh drawing for each page and copy, so nothing from the page before remains in
            // it.
            TQvGDIManager printCopy;
            if (FDocPageEvent) FDocPageEvent(this, FDocName, &printCopy, page);
            TQvGDIPaintObjects painter(gdi.get());
            // At 600 dpi the first factor is 6.25, and with a page scale of 0.95 the drawing is
            // painted at 5.9375.
            painter.SetScale(dpi / 96.0 * PrintScale(printCopy, *canvas.device(), dpi));
            painter.Paint(0, 0, 1000, 1000, &printCopy, true, false);
            printed = true;
        }
    // It draws through the job's painter, so it is released before EndDoc. When something throws,
    // unwinding destroys it before PrintDoc calls Abort.
    gdi.reset();
    FPrinter->EndDoc();
}

bool TfrmPrintDoc::Chosen(QWidget* combo, const std::string& sve, const std::string& eng) {
    // The cast is unchecked, so callers must pass a QComboBox.
    if (static_cast<QComboBox*>(combo)->currentIndex() >= 0) return true;
    gui::ErrorDialog(LangText(sve, eng));
    combo->setFocus();
    return false;
}

bool TfrmPrintDoc::OkClose() {
    if (ui->cbDocPrinter->count() == 0 && !FServerMessage.empty()) {
        gui::ErrorDialog(FServerMessage); // the server, not a missing printer
        return false;
    }
    if (ui->cbDocPrinter->count() == 0) {
        gui::ErrorDialog(LangText("Ingen skrivare hittades. Lägg till en skrivare i datorns "
                                  "skrivarinställningar och försök sedan igen.",
                                  "No printer was found. Add a printer in the computer's printer "
                                  "settings, then try again."));
        return false;
    }
    if (!Chosen(ui->cbDocPrinter, "Ingen skrivare för dokument angiven.",
                "No printer for document entered."))
        return false;
    const bool labels = ui->cbPrintLabels->isChecked();
    // The tests stop at the first missing choice, so the user gets one message at a time, with the
    // focus on the box concerned.
    if (labels &&
        (!Chosen(ui->cbLabelPrinter, "Ingen skrivare för etiketter angiven.",
                 "No printer for labels entered.") ||
         !Chosen(ui->cbLabels, "Ingen etikett angiven.", "No label entered") ||
         !Chosen(ui->cbLabelSheets, "Inget etikettark angivet.", "No label sheet entered.")))
        return false;
    if (labels && FLabelCount > 0 && FLabelCheckEvent) {
        const std::string refused = FLabelCheckEvent(LabelName());
        if (!refused.empty()) { // before anything is printed
            gui::ErrorDialog(refused);
            return false;
        }
    }
    try {
        if (ui->cbPrintDoc->isChecked()) PrintDoc();
        if (labels && FLabelCount > 0) PrintLabels();
        // Reached only when both jobs went through; a failed or cancelled one leaves the stored
        // choices as they were.
        WriteIni();
    } catch (const gui::EPrintCancelled&) { // the user's own choice: nothing to tell
        return false;
    } catch (const gui::EPrintJobRefused& e) {
        gui::ErrorDialog(PrintRefusedMessage(e.Printer, e.Reason));
        return false;
    } catch (const gui::EPrintServer& e) {
        gui::ErrorDialog(PrintServerMessage(e));
        return false;
    } catch (...) {
        // Takes everything else, including the rtl::Exception that PrintLabels throws for a bad
        // sheet or WriteIni for a file it cannot write.
        gui::ReportException(std::current_exception());
        return false;
    }
    return true;
}

void TfrmPrintDoc::done(int result) {
    // Tested first because clicks are still handled during a wait: done can be entered again while
    // OkClose is still printing further up the stack, and must not start a second job or close the
    // window under it.
    if (FPrinter->Server().Waiting()) { // a second OK is ignored, Cancel ends the wait
        if (result != QDialog::Accepted) FPrinter->Server().Cancel();
        return;
    }
    if (result == QDialog::Accepted && !OkClose()) return; // stays open, choices as they were
    QDialog::done(result);
}
