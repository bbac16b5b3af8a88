// Ini-bound controls and their manager.
#include "app/settings/SysVarManager.h"

#include "platform/rtl/IniFile.h"
#include "platform/rtl/NumText.h"

#include <QWidget>

#include <cmath>
#include <unordered_set>

// The window is also the QObject parent, so it deletes the manager with itself. It must not be
// null, as ForEachBound searches its children.
TSysVarManager::TSysVarManager(QWidget* owner) : QObject(owner), FOwner(owner) {}

// Only the first dot splits: "A.B.C" gives section "A" here and key "B.C" in GetFld.
std::string TSysVarManager::GetSect(const std::string& fieldName) {
    const auto dot = fieldName.find('.');
    return dot == std::string::npos ? std::string("X") : fieldName.substr(0, dot);
}

std::string TSysVarManager::GetFld(const std::string& fieldName) {
    const auto dot = fieldName.find('.');
    return dot == std::string::npos ? fieldName : fieldName.substr(dot + 1);
}

// The search is recursive, so controls inside group boxes or tabs are found too. The cast goes
// sideways from QWidget to the link base and gives null for unbound widgets. Labels are passed on
// as well; the callers' type tests skip them.
void TSysVarManager::ForEachBound(const std::function<void(QWidget*, const std::string& sect,
                                                           const std::string& key)>& fn) const {
    for (QWidget* w : FOwner->findChildren<QWidget*>())
        if (auto* link = dynamic_cast<TSysVarLink*>(w))
            fn(w, GetSect(link->Fieldname), GetFld(link->Fieldname));
}

void TSysVarManager::ReadIni() {
    rtl::TMemIniFile ini(IniFileName);
    ForEachBound([&ini](QWidget* w, const std::string& sect, const std::string& key) {
        if (auto* e = qobject_cast<TSysVarEdit*>(w)) {
            e->setText(QString::fromStdString(ini.ReadString(sect, key, e->text().toStdString())));
        } else if (auto* c = qobject_cast<TSysVarCheckBox*>(w)) {
            c->setChecked(ini.ReadBool(sect, key, c->isChecked()));
        } else if (auto* s = qobject_cast<TSysVarSpinEdit*>(w)) {
            // The spin box clamps to its own range: a stored 500 with a maximum of 99 shows 99,
            // which WriteIni would then store.
            s->setValue(ini.ReadInteger(sect, key, s->value()));
        } else if (auto* d = qobject_cast<TSysVarComboBox*>(w)) {
            // An index outside the list clears the selection: a stored 5 with three items becomes
            // -1.
            const int index = ini.ReadInteger(sect, key, d->currentIndex());
            d->setCurrentIndex(index >= 0 && index < d->count() ? index : -1);
        }
    });
}

void TSysVarManager::WriteIni() {
    rtl::TMemIniFile ini(IniFileName);
    ForEachBound([&ini](QWidget* w, const std::string& sect, const std::string& key) {
        if (auto* e = qobject_cast<TSysVarEdit*>(w))
            ini.WriteString(sect, key, e->text().toStdString());
        else if (auto* c = qobject_cast<TSysVarCheckBox*>(w))
            ini.WriteBool(sect, key, c->isChecked());
        else if (auto* s = qobject_cast<TSysVarSpinEdit*>(w))
            ini.WriteInteger(sect, key, s->value());
        else if (auto* d = qobject_cast<TSysVarComboBox*>(w))
            ini.WriteInteger(sect, key, d->currentIndex());
    });
    // Saved once after the loop, so one write covers all the controls.
    ini.UpdateFile();
}

void TSysVarManager::EnableLinkedCtrl(QWidget* control, bool enabled) {
    std::unordered_set<QWidget*> seen;
    // The set ends a ring: A to B to A switches each once. A null start does nothing.
    while (control && seen.insert(control).second) {
        control->setEnabled(enabled);
        auto* link = dynamic_cast<TSysVarLink*>(control);
        // A plain widget is still switched but ends the chain.
        control = link ? link->LinkedCtrl : nullptr;
    }
}
