// Goods rows and totals: the edits of a column and their sum written into the drawing.
#include "app/documents/ZorvDoc.h"

#include "app/documents/ZorvDocEvents.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"

#include <QLineEdit>

void TZorvDoc::SetCalc(std::vector<QLineEdit*>& edits, int col, int count,
                       std::function<void()> onTyping) {
    edits.assign(static_cast<std::size_t>(std::max(count, 0)), nullptr);
    for (int row = 1; row <= count; ++row) {
        auto* edit = qobject_cast<QLineEdit*>(
            FindControl("edC" + std::to_string(col) + "R" + std::to_string(row)));
        if (!edit) continue;
        edits[static_cast<std::size_t>(row - 1)] = edit;
        FEvents->HookTyping(edit, onTyping);
    }
}

void TZorvDoc::SumRows(const std::vector<QLineEdit*>& values,
                       const std::vector<QLineEdit*>* multipliers, TQvGDITextObject* target,
                       int decimals) {
    auto number = [this](const QLineEdit* edit) {
        double v = 0;
        if (!edit || !ReadNumber(edit->text().toStdString(), v)) return 0.0;
        return v;
    };
    double sum = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (multipliers && FMultWeightVolume) {
            const QLineEdit* m = i < multipliers->size() ? (*multipliers)[i] : nullptr;
            sum += number(values[i]) * number(m);
        } else {
            sum += number(values[i]);
        }
    }
    TQvGDIManager* drawing = Drawing();
    if (!target || !drawing) return;
    TQvGDIUpdateGuard update(*drawing);
    target->SetPlainText(FormatNumber(sum, decimals));
}
