// The waybill's files: saving a document (file and document-table row), loading a saved
// document or a template, and the dangerous-goods mode that a file can switch on.
#include "app/data/DM1.h"
#include "app/documents/WaybillNumber.h"
#include "app/documents/ZorvDocWaybill.h"
#include "app/settings/IniKeys.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/SysVar.h"
#include "graphics/model/QvGDIManager.h"
#include "platform/db/Table.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Paths.h"

#include <QPlainTextEdit>

namespace {

// The running number of a ten-digit waybill number (nine digits and the check digit), or 0
// when the text is no valid waybill number.
std::int32_t RunningNumber(const std::string& text) {
    if (text.size() != 10) return 0;
    std::int32_t number = 0;
    for (std::size_t i = 0; i < 9; ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        number = number * 10 + (text[i] - '0');
    }
    return WaybillNumberText(number) == text ? number : 0;
}

} // namespace

bool TZorvDocWaybill::Save() {
    const std::string number = GetCurrNumber(); // "" has been reported
    if (number.empty()) return false;
    return SaveAsDocument(DM1 ? &DM1->tblWaybill : nullptr, number, "edMotAdr1", "edMotOrt");
}

void TZorvDocWaybill::LoadFromFile(const std::string& fileName, bool readOnly) {
    std::string orgNumber;
    if (!LoadFormFile(fileName, &orgNumber)) return;
    if (readOnly) {
        // The document keeps the number it was saved with, so saving it again writes the
        // same file and row instead of spending a new number on a copy; its parcel ids keep
        // the organisation number stored with it (a file of an older version has none: the
        // settings' is the best there is).
        FCurrDocNumber = RunningNumber(FindControlDef("edZorvNr"));
        FOrgNumber =
            orgNumber.empty() ? DataIni(ZorvandIni::File).Read(ZorvandIni::OrgNumber) : orgNumber;
        SetReadOnly(true); // shown as saved until "btnEditDoc" makes it a new document
    } else {
        FindAndSetEdit("edZorvNr", GetNewNumber());
        FindAndSetEdit("edUtskriftDat", rtl::FormatDateTime("ddddd", rtl::Date(), FFormat));
    }
    SumAll();
    MarkUnchanged();
}

void TZorvDocWaybill::SetDangerous(bool dangerous) {
    if (dangerous == FDangerous) return;
    FDangerous = dangerous;
    if (TQvGDIManager* drawing = Drawing()) {
        drawing->ObjSetVisible("lblFarligt", dangerous);
        drawing->ObjSetVisible("rectDangerous", dangerous);
    }
    auto* memo = qobject_cast<QPlainTextEdit*>(FindControl("memFarligt"));
    if (memo) {
        memo->setVisible(dangerous);
        if (dangerous) {
            memo->setFocus();
            if (DM1 && DM1->tblWaybillDan.Active() && !DM1->tblWaybillDan.IsEmpty())
                memo->setPlainText(
                    QString::fromStdString(DM1->tblWaybillDan.FieldByName("Text").AsString()));
        }
    }
    if (QWidget* button = FindControl("btnSaveDangerous"))
        button->setVisible(dangerous && !FReadOnly);
    for (int row = 10; row <= 20; ++row)
        for (int col = 1; col <= 7; ++col)
            if (QWidget* edit =
                    FindControl("edC" + std::to_string(col) + "R" + std::to_string(row)))
                edit->setVisible(!dangerous);
}
