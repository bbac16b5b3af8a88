// File and folder choosers on QFileDialog.
#include "platform/gui/FileDialogs.h"

#include <QFileDialog>

#include <utility>

namespace gui {

namespace {

TFileDialogHook& Hook() {
    static TFileDialogHook hook;
    return hook;
}

QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

std::string FilterToQt(const std::string& filter) {
    const QStringList parts = Q(filter).split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString name = parts[i];
        if (i + 1 >= parts.size()) {
            if (!name.isEmpty()) entries << name;
            break;
        }
        QStringList masks = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& m : masks)
            m = m.trimmed();
        entries << QStringLiteral("%1 (%2)").arg(name, masks.join(QLatin1Char(' ')));
    }
    return entries.join(QStringLiteral(";;")).toStdString();
}

std::string RunFileDialog(QWidget* parent, const TFileDialogRequest& request) {
    if (Hook()) return Hook()(request);
    const QString caption = Q(request.Caption);
    const QString start = Q(request.Start);
    const QString filter = Q(FilterToQt(request.Filter));
    QString chosen;
    switch (request.Kind) {
    case TFileDialogKind::fdOpen:
        chosen = QFileDialog::getOpenFileName(parent, caption, start, filter);
        break;
    case TFileDialogKind::fdSave: {
        QFileDialog dlg(parent, caption, start, filter);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(Q(request.DefaultExt));
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            chosen = dlg.selectedFiles().first();
        break;
    }
    case TFileDialogKind::fdFolder:
        chosen = QFileDialog::getExistingDirectory(parent, caption, start);
        break;
    }
    return chosen.toStdString();
}

TFileDialogHook SetFileDialogHook(TFileDialogHook hook) {
    return std::exchange(Hook(), std::move(hook));
}

} // namespace gui
