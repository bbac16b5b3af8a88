// Label-sheet register.
#include "app/registers/frmLabels.h"

#include "app/common/FreightLang.h"
#include "app/data/DM1.h"
#include "platform/db/Table.h"
#include "platform/gui/Actions.h"
#include "platform/rtl/NumText.h"
#include "ui_frmLabels.h"
#include "ui_frmPropsLabel.h"

#include <QPainter>

namespace {

// Uses the user's number format, so 29.7 becomes "29.70" or "29,70" depending on the decimal sign.
// The edits are filled with the same form that the user would type.
std::string TwoDecimals(double v) {
    return rtl::Format(rtl::TFormatSettings::User(), "%.2f", v);
}

} // namespace

// Unlike the goods window, this one loads its rows while being built, so Execute only has to show
// it.
TfrmLabels::TfrmLabels(TDM1& dm, QWidget* parent)
    : TfrmRegister(dm, parent), ui(std::make_unique<Ui::TfrmLabels>()) {
    ui->setupUi(this);
    constexpr auto right = TQvFMXTextAlign::Trailing;
    AddColumns(*ui->List, {{{"Namn", "Name"}, 0},
                           {{"Bredd", "Width"}, 75, right},
                           {{"Höjd", "Height"}, 75, right},
                           {{"Kolumner", "Columns"}, 75, right},
                           {{"Rader", "Rows"}, 75, right}});
    WireRegister<TfrmPropsLabel>(dm.tblLabels, {ui->List, ui->acNew, ui->acEdit, ui->acDelete});
    // -1 matches no column index, so no column is named to sort by.
    FReg->SortColumn = -1;
    // The order follows the columns above. Width and height are formatted to two decimals; the two
    // counts are shown as the table gives them.
    FReg->RowTexts = [](db::TTable& t) {
        return std::vector<std::string>{
            t.FieldByName("Name").AsString(), TwoDecimals(t.FieldByName("Width").AsFloat()),
            TwoDecimals(t.FieldByName("Height").AsFloat()), t.FieldByName("ColCount").AsString(),
            t.FieldByName("RowCount").AsString()};
    };
    gui::ConnectAction(ui->acClose, this, [this] { reject(); });
    // Has to follow the RowTexts assignment, which supplies the texts of the rows.
    FReg->Fill();
}

TfrmLabels::~TfrmLabels() = default;

void TfrmLabels::Execute() {
    exec();
}

void TfrmLabels::acDeleteExecute() {
    FReg->DeleteSelected({"etikettark", "label sheet"});
}

// ------------------------------------------------------------------ edit window

TfrmPropsLabel::TfrmPropsLabel(TDM1& dm, QWidget* parent)
    : TfrmPropsBase(dm, dm.tblLabels,
                    {{"Nytt etikettark", "New label sheet"},
                     {"Redigera etikettark", "Edit label sheet"},
                     {"Kan inte hitta etikettark", "Can not find label sheet"},
                     {"Kan inte hitta etikettarket.", "Can not fins label sheet"},
                     /*ErrorDialogs*/ false,
                     /*NameRequired*/ true,
                     /*UniqueNames*/ true},
                    parent),
      ui(std::make_unique<Ui::TfrmPropsLabel>()) {
    ui->setupUi(this);
    LangText(ui->lblHeading, "Alla mått är i centimeter.", "All units are centimeters");
    LangText(ui->lblName, "Namn", "Name");
    LangText(ui->lblWidth, "Bredd etikett", "Width label");
    LangText(ui->lblHeight, "Höjd etikett", "Height label");
    LangText(ui->lblPaperWidth, "Bredd papper", "Width paper");
    LangText(ui->lblPaperHeight, "Höjd papper", "Height paper");
    LangText(ui->lblColCount, "Antal kolumner", "Columns");
    LangText(ui->lblRowCount, "Antal rader", "Rows");
    LangText(ui->lblColDist, "Avst. kolumner", "Column space");
    LangText(ui->lblRowDist, "Avst. rader", "Row space");
    LangText(ui->lblXOffs, "Förskj. horisontellt", "Horizontal offset");
    LangText(ui->lblYOffs, "Förskj. vertikalt", "Vertical offset");
    // Starting values in centimetres; 21 x 29.7 is A4 upright. On that sheet one column takes 2 +
    // 10 = 12, whereas two would need 2 + 20 + 1 = 23 and fail the width rule in CheckEntry. Two
    // rows need 23 of the 29.7 and fit.
    const std::pair<QLineEdit*, std::string> initial[] = {{ui->Width, "10"},
                                                          {ui->Height, "10"},
                                                          {ui->PaperWidth, TwoDecimals(21)},
                                                          {ui->PaperHeight, TwoDecimals(29.7)},
                                                          {ui->ColDist, "1"},
                                                          {ui->RowDist, "1"},
                                                          {ui->XOffs, "2"},
                                                          {ui->YOffs, "2"}};
    // Each text is set before its signal is connected, so filling the edits asks for no repaint.
    for (auto& [edit, text] : initial) {
        edit->setText(QString::fromStdString(text));
        // update has several overloads, and qOverload<> picks the one without arguments. It only
        // schedules a paint, so a quick run of changes can end in one repaint, which then reads
        // the edits afresh.
        connect(edit, &QLineEdit::textChanged, ui->PBox, qOverload<>(&QWidget::update));
    }
    for (QSpinBox* spin : {ui->ColCount, ui->RowCount})
        connect(spin, &QSpinBox::valueChanged, ui->PBox, qOverload<>(&QWidget::update));
    // The size is asked for at each paint, so the preview follows the box when that is resized.
    ui->PBox->OnPaint = [this](QPainter& p) {
        PaintPreview(p, ui->PBox->width(), ui->PBox->height());
    };
    Wire();
}

TfrmPropsLabel::~TfrmPropsLabel() = default;

// Puts the paper edits back to A4 before a record is loaded and leaves the other measures alone.
// The edits are connected by now, so a changed text also asks for a repaint of the preview.
void TfrmPropsLabel::BeforeLoad() {
    ui->PaperWidth->setText(QString::fromStdString(TwoDecimals(21)));
    ui->PaperHeight->setText(QString::fromStdString(TwoDecimals(29.7)));
}

// Tests the rules in turn and reports the first one broken. The counts and signs come before the
// sums, so the two fitting rules only ever see at least one label, positive sizes and no negative
// gaps.
bool TfrmPropsLabel::CheckEntry() {
    TLabelSheet s;
    if (!ReadSheet(s)) return false; // the number check named the field already
    const char* why = nullptr;
    const char* whyEng = nullptr;
    // Binary doubles cannot hold most two-decimal values exactly, so a sheet that fills its paper
    // to the edge could come out a hair too large. The slack absorbs that and is far below the
    // smallest step of 0.01.
    constexpr double slack = 1e-9; // sums of two-decimal centimetres
    if (s.ColCount < 1 || s.RowCount < 1) {
        why = "Antal kolumner och antal rader måste vara minst 1.";
        whyEng = "Columns and rows must be at least 1.";
    } else if (s.Width <= 0 || s.Height <= 0 || s.PaperWidth <= 0 || s.PaperHeight <= 0) {
        why = "Etikettens och papperets bredd och höjd måste vara större än 0.";
        whyEng = "Width and height of label and paper must be above 0.";
    } else if (s.ColDist < 0 || s.RowDist < 0 || s.XOffs < 0 || s.YOffs < 0) {
        why = "Avstånd och förskjutningar kan inte vara negativa.";
        whyEng = "Distances and offsets cannot be negative.";
    } else if (s.XOffs + s.ColCount * s.Width + (s.ColCount - 1) * s.ColDist >
               s.PaperWidth + slack) {
        // n columns have n - 1 gaps between them. With offset 1, width 6 and gap 1, three columns
        // take 1 + 18 + 2 = 21 and just fit paper 21 wide; a fourth makes it 28. No margin is
        // demanded on the right.
        why = "Kolumnerna får inte plats på papperets bredd.";
        whyEng = "The columns do not fit the paper's width.";
    } else if (s.YOffs + s.RowCount * s.Height + (s.RowCount - 1) * s.RowDist >
               s.PaperHeight + slack) {
        why = "Raderna får inte plats på papperets höjd.";
        whyEng = "The rows do not fit the paper's height.";
    }
    // why doubles as the result: null means that no rule was broken. Each branch must set both
    // texts, because whyEng is joined to a string below and may not be null there.
    if (!why) return true;
    Message(LangText(std::string("Ogiltigt etikettark. ") + why,
                     std::string("Invalid label sheet. ") + whyEng));
    return false;
}

// Stops at the first edit that cannot be read, leaving the sheet partly filled, so callers must
// not use it after false. CheckEntry and PaintPreview both read through here and so judge the same
// values.
bool TfrmPropsLabel::ReadSheet(TLabelSheet& s) const {
    s.ColCount = ui->ColCount->value();
    s.RowCount = ui->RowCount->value();
    // Pairs each edit with the field it fills. A new measure needs a line here, or the check and
    // the preview would work with whatever the field held before.
    const std::pair<const QLineEdit*, double*> measures[] = {
        {ui->Width, &s.Width},           {ui->Height, &s.Height},
        {ui->PaperWidth, &s.PaperWidth}, {ui->PaperHeight, &s.PaperHeight},
        {ui->ColDist, &s.ColDist},       {ui->RowDist, &s.RowDist},
        {ui->XOffs, &s.XOffs},           {ui->YOffs, &s.YOffs}};
    for (auto& [edit, value] : measures)
        if (!ReadMeasure(edit->text().toStdString(), *value)) return false;
    return true;
}

// A text that is no number shows the red cross, like a sheet without labels: painting never
// raises.
void TfrmPropsLabel::PaintPreview(QPainter& p, double w, double h) const {
    const QRectF box(0, 0, w, h);
    p.fillRect(box, QColor(0xC0, 0xC0, 0xC0));
    TLabelSheet sheet;
    // When the edits cannot be read, the empty preview takes the place of a layout, so both
    // failures meet in the single Drawable test below.
    const TSheetPreview preview =
        ReadSheet(sheet) ? LayoutSheetPreview(sheet, w, h) : TSheetPreview{};
    if (!preview.Drawable) {
        p.fillRect(box, Qt::white);
        p.setPen(QPen(QColor(0xFF, 0, 0), 3));
        p.drawLine(QPointF(0, 0), QPointF(w, h));
        p.drawLine(QPointF(w, 0), QPointF(0, h));
        return;
    }
    // The page starts in the top left corner; the grey laid down first stays visible around it
    // where the box is larger.
    p.fillRect(QRectF(0, 0, preview.PageWidth, preview.PageHeight), Qt::white);
    // Without a brush the labels are outlines only, and the white page shows through.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0x80), 1));
    for (const TPreviewRect& r : preview.Labels)
        p.drawRect(QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)));
    // Drawn last, so that the dotted guides lie over the label outlines. They end at the page's
    // edge, not at that of the box.
    p.setPen(QPen(QColor(0xFF, 0, 0), 1, Qt::DotLine));
    p.drawLine(QPointF(0, preview.GuideY), QPointF(preview.PageWidth, preview.GuideY));
    p.drawLine(QPointF(preview.GuideX, 0), QPointF(preview.GuideX, preview.PageHeight));
}
