// Small layout helpers shared by the options window's source files.
#pragma once

#include "app/common/FreightLang.h"

#include <QFont>
#include <QLabel>
#include <QString>

#include <string>

namespace optui {

// The text of the interface language.
inline QString Text(const std::string& sve, const std::string& eng) {
    return QString::fromStdString(LangText(sve, eng));
}

// A bold heading over a group of controls.
inline QLabel* Heading(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace optui
