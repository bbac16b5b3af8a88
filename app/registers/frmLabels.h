// The label-sheet register (Labels table): the list window and the edit window with a live
// preview of the sheet.
#pragma once

#include "app/common/LabelSheet.h"
#include "app/registers/RegisterWindow.h"

#include <memory>

class QPainter;
class TDM1;
namespace Ui {
class TfrmLabels;
class TfrmPropsLabel;
} // namespace Ui

class TfrmLabels : public TfrmRegister {
    Q_OBJECT
public:
    TfrmLabels(TDM1& dm, QWidget* parent = nullptr);
    ~TfrmLabels() override;
    // Shows the window modally (the list is filled on creation).
    void Execute();

    void acDeleteExecute() override;

private:
    std::unique_ptr<Ui::TfrmLabels> ui;
};

class TfrmPropsLabel : public TfrmPropsBase {
    Q_OBJECT
public:
    TfrmPropsLabel(TDM1& dm, QWidget* parent = nullptr);
    ~TfrmPropsLabel() override;

    // The sheet as the edits hold it; false when an edit holds text that is no number.
    bool ReadSheet(TLabelSheet& sheet) const;
    // Paints the preview into a box of w x h pixels.
    void PaintPreview(QPainter& painter, double w, double h) const;

protected:
    void BeforeLoad() override;
    // The sheet must make sense: at least one column and row, sizes above 0, no negative
    // distances, and its labels must fit on its paper ("Ogiltigt etikettark. …").
    bool CheckEntry() override;

private:
    std::unique_ptr<Ui::TfrmPropsLabel> ui;
};
