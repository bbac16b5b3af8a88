// The read-only state of a form: a document opened from its file, or copied for printing, is
// shown without editing; its fill-in controls take no input and the editing aids (highlight
// frames, register buttons) are hidden, while "btnEditDoc" offers to edit it as a new document.
#include "app/documents/ZorvDoc.h"

#include "graphics/model/QvGDIManager.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cmath>

namespace {

// Stops the view repainting while the controls change; restores the previous state.
class TWidgetUpdateGuard {
public:
    explicit TWidgetUpdateGuard(QWidget* widget)
        : FWidget(widget), FWas(widget && widget->updatesEnabled()) {
        if (FWidget) FWidget->setUpdatesEnabled(false);
    }
    ~TWidgetUpdateGuard() {
        if (FWidget) FWidget->setUpdatesEnabled(FWas);
    }
    TWidgetUpdateGuard(const TWidgetUpdateGuard&) = delete;
    TWidgetUpdateGuard& operator=(const TWidgetUpdateGuard&) = delete;

private:
    QWidget* FWidget;
    bool FWas;
};

void SetFocusable(QWidget* control, bool focusable) {
    control->setFocusPolicy(focusable ? Qt::StrongFocus : Qt::NoFocus);
    if (!focusable && control->hasFocus()) control->clearFocus();
}

} // namespace

void TZorvDoc::SetReadOnly(bool readOnly) {
    FReadOnly = readOnly;
    QWidget* parent = ControlParent();
    TWidgetUpdateGuard update(parent);
    const char* style = readOnly ? kEditStyleReadOnly : kEditStyle;
    if (parent) {
        for (QObject* child : parent->children()) {
            if (auto* edit = qobject_cast<QLineEdit*>(child)) {
                SetEditStyle(edit, style);
                if (edit->objectName().startsWith(QLatin1String("edC"))) SetGoodsFont(edit);
                edit->setReadOnly(readOnly);
                SetFocusable(edit, !readOnly);
            } else if (auto* memo = qobject_cast<QPlainTextEdit*>(child)) {
                SetEditStyle(memo, style);
                memo->setReadOnly(readOnly);
                SetFocusable(memo, !readOnly);
            } else if (auto* box = qobject_cast<QCheckBox*>(child)) {
                box->setAttribute(Qt::WA_TransparentForMouseEvents, readOnly);
                SetFocusable(box, !readOnly);
            } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
                const QString name = button->objectName();
                if (name == QLatin1String("btnEditDoc"))
                    button->setVisible(readOnly);
                else if (name == QLatin1String("btnSaveDangerous"))
                    button->setVisible(!readOnly && FDangerous); // belongs to the memo's mode
                else
                    button->setVisible(!readOnly);
            }
        }
    }
    if (TQvGDIManager* drawing = Drawing()) {
        TQvGDIUpdateGuard guard(*drawing);
        for (const char* id : {"rectSender", "rectReceiver", "rectGoods"})
            drawing->ObjSetVisible(id, !readOnly);
        drawing->ObjSetVisible("rectDangerous", FDangerous && !readOnly);
    }
}
