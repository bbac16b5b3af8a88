// Report window for PDF output.
#include "app/shell/frmReportPdf.h"

#include "ui_frmReportPdf.h"

// A bare modal dialog: the constructor builds the form, and Execute ignores the result of exec().
TfrmReportPdf::TfrmReportPdf(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmReportPdf>()) {
    ui->setupUi(this);
}

TfrmReportPdf::~TfrmReportPdf() = default;

bool TfrmReportPdf::Execute() {
    exec();
    return true;
}
