// The report window for PDF output: an empty modal window that no part of the program opens
// yet; it holds the place of a report view.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmReportPdf;
}

class TfrmReportPdf : public QDialog {
    Q_OBJECT

public:
    explicit TfrmReportPdf(QWidget* parent = nullptr);
    ~TfrmReportPdf() override;

    // Shows the window modally; true whichever way it was closed.
    bool Execute();

private:
    std::unique_ptr<Ui::TfrmReportPdf> ui;
};
