// Screenshots of every register window, its edit window and the main window, filled with
// sample records in a temporary home folder: zv_regshots <output folder>. Run it under an X
// server (xvfb-run -s "-screen 0 1366x768x24") to see the program as a clerk does.
#include "app/DM1.h"
#include "app/SysVar.h"
#include "app/frmAddresses.h"
#include "app/frmDangerous.h"
#include "app/frmItems.h"
#include "app/frmLabels.h"
#include "app/frmMain.h"
#include "app/frmReceivers.h"
#include "app/frmSenders.h"
#include "platform/db/Table.h"
#include "platform/gui/ExceptionGuard.h"

#include <QIcon>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void Add(db::TTable& t, const std::vector<std::pair<const char*, std::string>>& values) {
    t.Insert();
    for (const auto& [field, value] : values)
        t.FieldByName(field).SetAsString(value);
    t.Post();
}

void FillSamples(TDM1& dm) {
    Add(dm.tblSenders,
        {{"Name", "Kvist & Co Åkeri AB"}, {"City", "Umeå"}, {"Address", "Storgatan 1"}});
    Add(dm.tblSenders, {{"Name", "Test B"}, {"City", "Luleå"}, {"Address", "Hamngatan 12"}});
    Add(dm.tblSenders, {{"Name", "Test C"}, {"City", "Kiruna"}, {"Address", "Bergsvägen 3"}});
    const char* receivers[][3] = {
        {"Mottagare med ett mycket långt namn som inte får plats i kolumnen AB",
         "Industrivägen 145, hus 7, lastkaj 3", "Sundsvall"},
        {"Bergström Bygg", "Box 12", "Östersund"},
        {"Nordfrakt", "Terminalvägen 4", "Gävle"},
        {"Åkesson & Söner", "Kyrkogatan 9", "Örebro"}};
    for (auto& r : receivers)
        Add(dm.tblReceivers, {{"Name", r[0]}, {"Address", r[1]}, {"City", r[2]}, {"Zip", "85231"}});
    Add(dm.tblItems, {{"PackingMark", "Pall 1"},
                      {"Items", "2"},
                      {"PackingType", "EUR-pall"},
                      {"ItemType", "Byggmaterial"},
                      {"ItemNo", "4711"},
                      {"Weight", "450"}});
    Add(dm.tblItems, {{"PackingMark", "Kartong"},
                      {"Items", "12"},
                      {"PackingType", "Kartong"},
                      {"ItemType", "Reservdelar"},
                      {"ItemNo", "A-17"},
                      {"Weight", "36.5"}});
    Add(dm.tblItemGroups, {{"Name", "Veckoleverans"}, {"Items", "0000000100000002"}});
    Add(dm.tblAddresses, {{"Name", "Bo Ek"}, {"EMail", "bo.ek@example.se"}, {"Company", "Ek AB"}});
    Add(dm.tblAddresses,
        {{"Name", "Anna Lind"}, {"EMail", "anna@example.com"}, {"Company", "Nordfrakt"}});
    Add(dm.tblWaybillDan, {{"Name", "UN 1203"}, {"Text", "Bensin\n3, II"}});
}

// Shows the window, lets it lay out and paint, and saves what it shows.
void Shot(QWidget& w, const QString& file) {
    w.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    if (!w.grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    w.hide();
}

template <class W> void Highlight(W& w, int row) {
    if (w.List().Rows().Count() > row) w.List().SetFocused(w.List().Rows()[row]);
}

} // namespace

int main(int argc, char* argv[]) {
    gui::TGuardedApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zv_regshots <output folder>\n");
        return 2;
    }
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    const QString out = QString::fromLocal8Bit(argv[1]) + "/";
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    ProgSysVarPath = SettingsFolder();
    {
        TDM1 dm(ProgSysVarPath);
        dm.VerifyDatabase(ProgDataPath);
        dm.OpenTables(true);
        FillSamples(dm);

        TfrmSenders senders(dm);
        Highlight(senders, 1);
        Shot(senders, out + "register-senders.png");
        TfrmReceivers receivers(dm);
        receivers.FillTree({});
        Highlight(receivers, 0);
        Shot(receivers, out + "register-receivers.png");
        TfrmItems items(dm);
        items.FillList();
        items.FillTree();
        items.Tree().expandAll();
        Shot(items, out + "register-goods.png");
        TfrmLabels labels(dm);
        Highlight(labels, 2);
        Shot(labels, out + "register-labels.png");
        TfrmAddresses addresses(dm);
        addresses.Prepare(false);
        Shot(addresses, out + "register-addresses.png");
        TfrmDangerous dangerous(dm);
        dangerous.Prepare(false);
        Shot(dangerous, out + "register-dangerous.png");

        TfrmPropsSender sender(dm);
        sender.LoadEntry(1);
        Shot(sender, out + "edit-sender.png");
        TfrmPropsReceiver receiver(dm);
        receiver.LoadEntry(1);
        Shot(receiver, out + "edit-receiver.png");
        TfrmPropsItem item(dm);
        item.LoadEntry(2);
        Shot(item, out + "edit-goods.png");
        TfrmPropsLabel label(dm);
        label.LoadEntry(3);
        Shot(label, out + "edit-label.png");
        TfrmPropsAddress address(dm);
        address.LoadEntry(1);
        Shot(address, out + "edit-address.png");
    }
    TfrmMain main;
    Shot(main, out + "main.png");
    return 0;
}
