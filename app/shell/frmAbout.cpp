// The About window.
#include "app/shell/frmAbout.h"

#include "app/common/FreightLang.h"
#include "platform/gui/Actions.h"
#include "platform/gui/ExceptionGuard.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The maker's logo: its name in a coloured box, with the tag line in the user's language.
QLabel* Logo(QWidget* parent, const char* name, const QString& tagLine) {
    QPixmap pix(150, 56);
    pix.fill(QColor(0x1f, 0x4e, 0x8c));
    QPainter p(&pix);
    p.setPen(Qt::white);
    QFont big(QStringLiteral("Arial"), 20, QFont::Bold);
    p.setFont(big);
    // The name's box covers y 2 to 35 and the tag line's 34 to 53, both inside the 56 pixel
    // height.
    p.drawText(QRect(0, 2, 150, 34), Qt::AlignCenter, QStringLiteral("Quenvo"));
    p.setFont(QFont(QStringLiteral("Arial"), 8));
    p.drawText(QRect(0, 34, 150, 20), Qt::AlignCenter, tagLine);
    // Painting must end before the label takes its copy of the pixmap.
    p.end();
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setPixmap(pix);
    return label;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Om Quenvo Zorvand"));
    auto* top = new QHBoxLayout(this);
    auto* logos = new QVBoxLayout;
    QLabel* sve = Logo(this, "imgSVE", QStringLiteral("Fraktsedlar och etiketter"));
    QLabel* eng = Logo(this, "imgENG", QStringLiteral("Waybills and labels"));
    // One logo shows: the one of the user's language.
    (G_CurrLang == qflSVE ? eng : sve)->hide();
    // Both logos join the layout, but a hidden widget takes no room there, so the visible one sits
    // at the top.
    logos->addWidget(sve);
    logos->addWidget(eng);
    logos->addStretch();
    top->addLayout(logos);

    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one grid row and moves row on. With a caption the value goes in column 1; without one
    // it spans both columns from column 0. The version takes row 0, the four address lines rows 1
    // to 4, and the telephone row 5.
    auto line = [&](const QString& caption, QLabel* value) {
        if (!caption.isEmpty()) grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(value, row++, caption.isEmpty() ? 0 : 1, 1, caption.isEmpty() ? 2 : 1);
    };
    // Stays empty until Execute fills it in.
    lblVer = new QLabel(this);
    lblVer->setObjectName(QStringLiteral("lblVer"));
    line(QStringLiteral("Version:"), lblVer);
    for (const char* text : {"Quenvo AB", "Hamngatan 12", "903 26 Umeå", "Sverige"})
        line({}, new QLabel(QString::fromUtf8(text), this));
    line(QStringLiteral("Telefon:"), new QLabel(QStringLiteral("070-174 06 05"), this));
    lblWeb = new QLabel(QStringLiteral("<a href=\"%1\">www.quenvo.se</a>").arg(HomePage), this);
    lblWeb->setObjectName(QStringLiteral("lblWeb"));
    lblWeb->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // QLabel emits linkActivated because opening external links by itself is off by default; Guard
    // reports a failure to open the page instead of letting it escape into Qt's event handling.
    connect(lblWeb, &QLabel::linkActivated, this,
            [](const QString& url) { gui::Guard([&] { gui::OpenURL(url.toStdString()); }); });
    line(QStringLiteral("Hemsida:"), lblWeb);
    line(QStringLiteral("E-post:"), new QLabel(QStringLiteral("support@quenvo.se"), this));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::reject); // the cancel button
    // The empty row 8 takes the spare height and pushes the button in row 9 to the bottom.
    grid->setRowStretch(row++, 1);
    grid->addWidget(ok, row, 1, Qt::AlignRight);
    top->addLayout(grid, 1);

    setFixedSize(426, 234);
    // Needs the final size set first: half of 426 by 234 is the offset (212, 116) from the middle
    // of the usable screen area.
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

// Blocks until the window closes; the dialog's result is dropped, so OK and Esc both give true.
bool TfrmAbout::Execute() {
    lblVer->setText(QString::fromLatin1(Version));
    exec();
    return true;
}
