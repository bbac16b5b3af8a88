// Goods rows and totals: the edits of a column and their sum written into the drawing.
#include "app/documents/ZorvDoc.h"

#include "app/data/DM1.h"
#include "app/documents/ZorvDocEvents.h"
#include "app/settings/IniKeys.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/SysVar.h"
#include "graphics/controls/QvFMXListView.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"

#include "platform/db/Table.h"
#include "platform/rtl/NumText.h"

#include <QFont>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

// Reads and fills the goods cells of a form and writes their sums into the drawing. Cells are
// found by name, edC plus column plus R plus row, with rows counted from 1; SetCalc gathers a
// column's edits into a vector of the kind SumRows and SumOfCounts add up. A pick runs from
// PickGoods through its addRow callback. FillGoodsRow writes one item's fields and ends in
// ShowGoodsNumbers, which uses decimals that ReadDocOptions must have read before.
void TZorvDoc::SetCalc(std::vector<QLineEdit*>& edits, int col, int count,
                       std::function<void()> onTyping) {
    // Slot row - 1 stays null when the form has no edit for that row, so two columns gathered this
    // way pair up by index. A negative count is raised to 0, since the cast to size_t would make
    // it huge.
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
    // A missing edit or unreadable text counts as 0, so a half-typed field does not stop the sum.
    auto number = [this](const QLineEdit* edit) {
        double v = 0;
        if (!edit || !ReadNumber(edit->text().toStdString(), v)) return 0.0;
        return v;
    };
    double sum = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // With FMultWeightVolume on, a row adds its value times its multiplier: weights 10 and 5
        // with counts 2 and 3 give 35, otherwise 15. A row without a readable multiplier then adds
        // nothing.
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

bool TZorvDoc::PickGoods(const std::string& firstColumn, int row,
                         const std::function<void(int, int)>& addRow) {
    const TQvFMXRowItem* focused = FGoodsList ? FGoodsList->Focused() : nullptr;
    if (!focused || !DM1 || row <= 0) return false;
    // The sign, set in FillGoods, tells the two kinds of row apart: above 0 the tag is an item's
    // id, below 0 a group's id negated.
    const int tag = focused->Tag();
    if (tag > 0) {
        addRow(row, tag);
    } else if (DM1->tblItemGroups.FindKey(-tag)) {
        const std::string items = DM1->tblItemGroups.FieldByName("Items").AsString();
        // Items packs each id as eight hex digits, so "0000000A0000000B" fills two rows running
        // with ids 10 and 11; ids beyond the last row are dropped.
        for (std::size_t pos = 0; pos < items.size() && row <= DocMaxRow(); pos += 8, ++row) {
            std::int64_t id = 0;
            if (!rtl::TryStrToInt64("$" + items.substr(pos, 8), id) || id <= 0 || id > 0x7FFFFFFF)
                id = 0x7FFFFFFF; // matches no entry: the row stays as it is
            addRow(row, static_cast<int>(id));
        }
        if (row < DocMaxRow()) --row;
    } else {
        return false;
    }
    if (row < DocMaxRow()) {
        if (QWidget* next = FindControl(firstColumn + std::to_string(row + 1))) next->setFocus();
    } else {
        FGoodsList->hide();
    }
    return true;
}

int TZorvDoc::SumOfCounts(const std::vector<QLineEdit*>& counts) const {
    int labels = 0;
    for (const QLineEdit* edit : counts) {
        double count = 0; // read as every number field reads ("1 000")
        // Takes only whole counts from 1 to a million: fields with 3, 2.5 and nothing give 3. The
        // upper limit also keeps the cast to int in range.
        if (edit && ReadNumber(edit->text().toStdString(), count) && count > 0 &&
            count == std::floor(count) && count <= 1e6)
            labels += int(count);
    }
    return labels;
}

QFont TZorvDoc::GoodsFont(QFont font) const {
    font.setPixelSize(std::max(1, int(std::lround(FFontSize))));
    font.setBold(FFontBold);
    return font;
}

void TZorvDoc::SetGoodsFont(QWidget* edit) const {
    const QFont font = GoodsFont(edit->font());
    if (font != edit->font()) edit->setFont(font);
}

void TZorvDoc::SetUpGoodsEdit(QLineEdit* edit, const std::string& name) const {
    SetGoodsFont(edit);
    int col = 0, row = 0;
    NameIsRow(name, col, row);
    if (col == 2 || col == 6 || col == 7) {
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // HandleEditExit knows a count, weight or volume field by this tag.
        edit->setProperty("tag", col);
    }
}

void TZorvDoc::FillGoodsRow(int row, int itemId) const {
    if (!DM1) return;
    db::TTable& t = DM1->tblItems;
    if (!t.FindKey(itemId)) return;
    auto f = [&](const char* field) { return t.FieldByName(field).AsString(FFormat); };
    const std::string r = "R" + std::to_string(row);
    FindAndSetEdit("edC1" + r, f("PackingMark"));
    FindAndSetEdit("edC2" + r, SkipZeroText(f("Items")));
    FindAndSetEdit("edC3" + r, f("PackingType"));
    FindAndSetEdit("edC4" + r, f("ItemType"));
    FindAndSetEdit("edC5" + r, f("ItemNo"));
    FindAndSetEdit("edC6" + r, SkipZeroText(f("Weight")));
    FindAndSetEdit("edC7" + r, SkipZeroText(f("Volume")));
    // Comes last because it reads the three numbers back from the edits just written, to show them
    // with the document's decimals.
    ShowGoodsNumbers(row);
}

void TZorvDoc::ShowGoodsNumbers(int row) const {
    for (int col : {2, 6, 7})
        if (auto* edit = qobject_cast<QLineEdit*>(
                FindControl("edC" + std::to_string(col) + "R" + std::to_string(row))))
            ShowGoodsNumber(edit, col);
}

void TZorvDoc::ReadDocOptions() {
    const TMyIniFile sysvar = DataIni(SysVarIni::File);
    FDecimalsWeight = sysvar.Read(SysVarIni::DocDecimalsWeight);
    FDecimalsVolume = sysvar.Read(SysVarIni::DocDecimalsVolume);
    FDecimalsSumWeight = sysvar.Read(SysVarIni::DocDecimalsSumWeight);
    FDecimalsSumVolume = sysvar.Read(SysVarIni::DocDecimalsSumVolume);
    FMultWeightVolume = sysvar.Read(SysVarIni::DocMultWeightVolume);
}
