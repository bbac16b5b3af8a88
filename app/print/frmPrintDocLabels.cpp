// The label side of the print window: the layout and sheet choices, the sheet preview with its
// start position, and label printing on a sheet or one label per page.
#include "app/common/FreightLang.h"
#include "app/data/DM1.h"
#include "app/print/frmPrintDoc.h"
#include "app/settings/SysVar.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/qt/QvGDIFmx.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "platform/db/Table.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Printer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/NumText.h"
#include "ui_frmPrintDoc.h"

#include <QComboBox>
#include <QPainter>

#include <cmath>

namespace {

// Fills the label choices of the print window, draws the sheet preview and prints the labels.
// Preview and printing share FNextLabelOnSheet, the start position: a click sets it, choosing a
// sheet other than the last used resets it to 1, and a finished run on a sheet advances it.
// Painting leaves its rectangles in FPBoxClickRects for the mouse handler to search.
// FillLabelChoices has to run first, as the other methods turn box indexes into layout names and
// table keys.
constexpr uint32_t kNoColor = 0xFF000000; // "none" for the painter's background

// The layouts offered, in this order; each is the file layout + ".svg" of the data folder.
const std::vector<std::string> kLabelFiles = {
    "Label066034E", "Label100152STE", "Label100152STEZorvNr", "Label105297STE", "Label130100E"};

QString QS(const std::string& s) {
    return QString::fromStdString(s);
}

// "Label100152STE" is offered as "Etikett 100 x 152 STE".
std::string LayoutEntry(const std::string& file) {
    // Relies on fixed places in the name: five letters, three digits for each measure, then the
    // rest. "Label105297STE" gives 105, 297 and STE, while "Label066034E" keeps its zeros as 066 x
    // 034 E. A name shorter than 11 characters makes substr throw.
    const std::string s = file.substr(5);
    return rtl::Format(LangText("Etikett %s x %s %s", "Label %s x %s %s"), s.substr(0, 3),
                       s.substr(3, 3), s.substr(6));
}

QRectF Rect(const TPreviewRect& r) {
    return QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom));
}

// The red cross of a sheet that cannot be laid out.
void PaintInvalidSheet(QPainter& canvas, double w, double h) {
    canvas.fillRect(QRectF(0, 0, w, h), Qt::white);
    canvas.setPen(QPen(QColor(0xFF, 0, 0), 3));
    canvas.drawLine(QPointF(0, 0), QPointF(w, h));
    canvas.drawLine(QPointF(w, 0), QPointF(0, h));
}

// Centimetres to device pixels at `dpi`.
double CmToDevice(double cm, double dpi) {
    // At 600 dpi, 2.54 cm is 600 pixels and 10.5 cm about 2480.
    return cm / 2.54 * dpi;
}

} // namespace

void TfrmPrintDoc::FillLabelChoices() {
    // Box and list are filled in the same order, so an index in the box is also an index here;
    // LabelName depends on it.
    FLabelFiles = kLabelFiles;
    ui->cbLabels->clear();
    for (const std::string& file : FLabelFiles)
        ui->cbLabels->addItem(QS(LayoutEntry(file)));
    ui->cbLabelSheets->clear();
    // This entry must stay first: index 0 means no sheet throughout, and only higher indexes have
    // a row in the table.
    ui->cbLabelSheets->addItem(
        QS(LangText("Inget (en etikett per ark)", "None (one label per sheet)")), 0);
    // Without an open table only the entry for no sheet is offered, which still allows one label
    // per page.
    if (!DM1 || !DM1->tblLabels.Active()) return;
    db::TTable& t = DM1->tblLabels;
    for (t.First(); !t.Eof(); t.Next())
        ui->cbLabelSheets->addItem(
            QS(t.FieldByName("Name").AsString()),
            QVariant::fromValue<qlonglong>(t.FieldByName("Id").AsLargeInt()));
}

void TfrmPrintDoc::cbLabelSheetsChange() {
    const int idx = ui->cbLabelSheets->currentIndex();
    ui->PBox->setVisible(FHasLabels && idx > 0);
    ui->lblTxtCurrLabelSheet->setVisible(FHasLabels && idx > 0);
    // The position is left alone here, so going to no sheet and back to the last used one carries
    // on where it was.
    if (idx <= 0) return;
    TLabelSheet sheet;
    std::string name;
    if (ChosenSheet(sheet, name) && name != FLastUsedLabelSheet) FNextLabelOnSheet = 1;
    ui->PBox->update();
}

std::string TfrmPrintDoc::LabelName() const {
    const int idx = ui->cbLabels->currentIndex();
    return idx >= 0 && idx < int(FLabelFiles.size()) ? FLabelFiles[idx] : std::string();
}

bool TfrmPrintDoc::ChosenSheet(TLabelSheet& s, std::string& name) const {
    const int idx = ui->cbLabelSheets->currentIndex();
    if (idx <= 0 || !DM1 || !DM1->tblLabels.Active()) return false;
    db::TTable& t = DM1->tblLabels;
    // FindKey moves the table's own cursor, and the reads below take their values from that row.
    // The outputs are untouched when the method returns false.
    if (!t.FindKey(ui->cbLabelSheets->itemData(idx).toLongLong())) return false;
    name = t.FieldByName("Name").AsString();
    s.Width = t.FieldByName("Width").AsFloat();
    s.Height = t.FieldByName("Height").AsFloat();
    s.PaperWidth = t.FieldByName("PaperWidth").AsFloat();
    s.PaperHeight = t.FieldByName("PaperHeight").AsFloat();
    s.ColDist = t.FieldByName("ColDist").AsFloat();
    s.RowDist = t.FieldByName("RowDist").AsFloat();
    s.XOffs = t.FieldByName("XOffs").AsFloat();
    s.YOffs = t.FieldByName("YOffs").AsFloat();
    s.ColCount = t.FieldByName("ColCount").AsInteger();
    s.RowCount = t.FieldByName("RowCount").AsInteger();
    return true;
}

void TfrmPrintDoc::LoadLayout(TQvGDIManager& manager, const std::string& name) {
    TQvGDIReadSVG reader(&manager, 96, 96);
    // Joined without a separator, so ProgDataPath has to end with one.
    reader.LoadFromFile(ProgDataPath + name + ".svg");
}

void TfrmPrintDoc::CvtLabels(const std::string& folder) {
    // An empty folder name is kept empty, which makes the file names relative to the current
    // directory.
    const std::string out = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (const std::string& name : kLabelFiles) {
        TQvGDIManager layout;
        LoadLayout(layout, name);
        TQvGDIGroupObject* root = layout.RootSVG();
        {
            // The inner block ends the guard's life before the layout is written.
            TQvGDIUpdateGuard batch(layout);
            // Each replacement goes back in at the same index, which keeps the drawing order and
            // the positions still to be visited.
            for (int i = root->Count() - 1; i >= 0; --i) {
                auto* placeholder = dynamic_cast<TQvGDIControlObject*>(root->Items(i));
                if (!placeholder) continue;
                // Everything needed is read before Delete, after which the placeholder must not be
                // used.
                const std::string id = placeholder->Id();
                const double x = placeholder->X(0);
                const double h = placeholder->Height()->GetAsFloat();
                const double bottom = placeholder->Y(0) + h;
                // A placeholder 20 high gives 15.24, rounded to a size of 15, and the text is
                // placed 0.35 * 15 = 5.25 above its lower edge.
                const double size = std::round(h * 0.762);
                root->Delete(i);
                auto text = std::make_unique<TQvGDITextObject>(&layout, root);
                text->SetCoords(0, x, bottom - 0.35 * size);
                text->Text()->SetValue(id);
                text->Font()->Name()->SetValue("Arial");
                text->Font()->Size()->SetAsFloat(size);
                text->Font()->Bold()->SetAsBoolean(true);
                // Insert takes over ownership and empties the unique_ptr, so the plain pointer is
                // kept for setting the id afterwards.
                TQvGDITextObject* added = text.get();
                root->Insert(i, std::move(text));
                added->SetId(id);
            }
        }
        TQvGDIWriteSVG(&layout).SaveToFile(out + name + ".svg");
    }
}

// ---- Preview ----

void TfrmPrintDoc::PaintPrintLabel(QPainter& canvas, double w, double h) {
    // Emptied first, so that the early returns below leave no positions to click on.
    FPBoxClickRects.clear();
    const std::string layout = LabelName();
    if (layout.empty()) return;
    // The layout is kept between repaints and loaded again only when another is chosen, as each
    // click on a position repaints.
    if (!FPreviewLayout || FPreviewLayoutName != layout) {
        FPreviewLayout = std::make_unique<TQvGDIManager>();
        // Noted before loading, so a file that fails is not tried again on every repaint.
        FPreviewLayoutName = layout;
        try {
            LoadLayout(*FPreviewLayout, layout);
        } catch (const std::exception&) {
            // A layout that cannot be read leaves the positions empty here; printing reports
            // the error. A message from a paint event would come back with every repaint.
            FPreviewLayout = std::make_unique<TQvGDIManager>();
        }
    }
    canvas.fillRect(QRectF(0, 0, w, h), QColor(0xC0, 0xC0, 0xC0));
    TLabelSheet sheet;
    std::string name;
    const TSheetPreview preview =
        ChosenSheet(sheet, name) ? LayoutSheetPreview(sheet, w, h) : TSheetPreview{};
    if (!preview.Drawable) {
        PaintInvalidSheet(canvas, w, h);
        canvas.setPen(Qt::black);
        canvas.drawText(QRectF(0, 0, w, h), Qt::AlignCenter,
                        QS(LangText("Ogiltigt etikettark.", "Invalid label sheet.")));
        return;
    }
    canvas.fillRect(QRectF(0, 0, preview.PageWidth, preview.PageHeight), Qt::white);
    FPBoxClickRects = preview.Labels;
    auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(&canvas);
    QFont font = canvas.font();
    font.setPixelSize(36);
    font.setBold(true);
    for (int i = 0; i < int(preview.Labels.size()); ++i) {
        const QRectF r = Rect(preview.Labels[i]);
        canvas.setBrush(Qt::NoBrush);
        canvas.setPen(QPen(QColor(0, 0, 0x80), 1));
        canvas.drawRect(r);
        // With position 3 next, indexes 0 and 1 are crossed out and index 2 is the first free one.
        if (i < FNextLabelOnSheet - 1) { // used already
            canvas.drawLine(r.topLeft(), r.bottomRight());
            canvas.drawLine(r.topRight(), r.bottomLeft());
            continue;
        }
        TQvGDIPaintObjects painter(gdi.get());
        painter.SetBkgColor(kNoColor);
        painter.Paint(r.left(), r.top(), r.width(), r.height(), FPreviewLayout.get(), false, true);
        // The layout was just painted on the same canvas, so font and pen are set again for each
        // number.
        canvas.setFont(font);
        canvas.setPen(Qt::black);
        // Counts from 1 at the start position: with position 3 next, index 2 shows 2 - 3 + 2 = 1
        // and index 3 shows 2.
        canvas.drawText(r, Qt::AlignCenter, QString::number(i - FNextLabelOnSheet + 2));
    }
    canvas.setPen(QPen(QColor(0xFF, 0, 0), 1, Qt::DashLine));
    canvas.drawLine(QPointF(0, preview.GuideY), QPointF(preview.PageWidth, preview.GuideY));
    canvas.drawLine(QPointF(preview.GuideX, 0), QPointF(preview.GuideX, preview.PageHeight));
}

void TfrmPrintDoc::PBoxMouseDown(double x, double y) {
    for (int i = 0; i < int(FPBoxClickRects.size()); ++i) {
        const TPreviewRect& r = FPBoxClickRects[i];
        // Right and bottom edges are left out, so a click on a border shared by two labels hits
        // just one. A click between labels changes nothing.
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) {
            FNextLabelOnSheet = i + 1;
            ui->PBox->update();
            return;
        }
    }
}

// ---- Printing ----

void TfrmPrintDoc::PrintLabels() {
    // Unlike OkClose, which shows a dialog for a missing choice, these checks throw, so the method
    // also holds when called on its own.
    if (ui->cbLabelPrinter->currentIndex() < 0)
        throw rtl::Exception(
            LangText("Ingen skrivare för etiketter angiven.", "No printer for labels entered."));
    const std::string layoutName = LabelName();
    if (layoutName.empty())
        throw rtl::Exception(LangText("Ingen etikett angiven.", "No label entered."));
    if (ui->cbLabelSheets->currentIndex() < 0)
        throw rtl::Exception(LangText("Inget etikettark angivet.", "No label sheet selected."));
    TQvGDIManager layout;
    // Loaded before any job begins, so an unreadable file throws with nothing started.
    LoadLayout(layout, layoutName);
    FPrinter->SetPrinter(ui->cbLabelPrinter->currentText().toStdString());
    if (ui->cbLabelSheets->currentIndex() == 0) { // one label per page, at the paper's corner
        std::vector<TLabelPlace> places;
        // Three labels become pages 0, 1 and 2, each at the corner. FNextLabelOnSheet plays no
        // part here and stays as it is.
        for (int n = 0; n < FLabelCount; ++n)
            places.push_back({n, 0, 0});
        PrintLabelJob(layout, places);
        return;
    }
    TLabelSheet sheet;
    std::string sheetName;
    if (!ChosenSheet(sheet, sheetName))
        throw rtl::Exception(LangText("Kan inte hitta etikettark.", "Can not find label sheet."));
    // A sheet without rows or columns has no position to plan a run on.
    if (sheet.RowCount < 1 || sheet.ColCount < 1)
        throw rtl::Exception(LangText("Ogiltigt etikettark.", "Invalid label sheet."));
    const TLabelRun run = PlanLabelRun(sheet, FNextLabelOnSheet, FLabelCount);
    // Told before the job begins, while the paper can still be changed.
    if (run.NewSheet)
        gui::ErrorDialog(
            LangText("FEL. Sätt in ett nytt etikettark.", "Error. Insert a new label sheet."));
    PrintLabelJob(layout, run.Places);
    // Advanced only after the job went through; when it throws, the old position stays for another
    // try.
    FNextLabelOnSheet = run.NextLabelOnSheet;
    FLastUsedLabelSheet = sheetName;
}

void TfrmPrintDoc::PrintLabelJob(TQvGDIManager& layout, const std::vector<TLabelPlace>& places) {
    const double dpi = SetupPrinter();
    // Remembered so that both the normal and the failing way out can put it back, as the document
    // is printed through the same service.
    const bool fullPage = FPrinter->FullPage();
    FPrinter->SetFullPage(true); // device pixels then count from the paper's corner
    FPrinter->SetDocName(FDocName);
    const std::string layoutName = LabelName();
    try {
        QPainter& canvas = FPrinter->BeginDoc();
        auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(&canvas);
        int page = 0;
        for (int n = 0; n < int(places.size()); ++n) {
            // Moves on until the label's page is reached: labels on pages 0, 0 and 1 cause one
            // NewPage, before the third. The places must come in page order, since there is no way
            // back to an earlier page.
            for (; page < places[n].Page; ++page)
                FPrinter->NewPage();
            // The same layout object is filled again for each label, with n + 1 as the label's
            // number in the run.
            if (FLabelPageEvent) FLabelPageEvent(this, layoutName, &layout, n + 1);
            TQvGDIPaintObjects painter(gdi.get());
            painter.SetBkgColor(kNoColor); // a label must not paint over its neighbours
            // Full size, without the reduction documents get from PrintScale, because the
            // positions on a label sheet are fixed.
            painter.SetScale(dpi / 96.0);
            painter.Paint(CmToDevice(places[n].X, dpi), CmToDevice(places[n].Y, dpi), 1000, 1000,
                          &layout, true, false);
        }
        // Released before EndDoc because it draws through the job's painter.
        gdi.reset();
        FPrinter->EndDoc();
    } catch (...) {
        // The job is dropped and the page setting restored before the error goes on to OkClose.
        FPrinter->Abort();
        FPrinter->SetFullPage(fullPage);
        throw;
    }
    FPrinter->SetFullPage(fullPage);
}
