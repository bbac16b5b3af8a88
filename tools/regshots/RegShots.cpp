// Screenshots of every register window, its edit window and the main window, filled with
// sample records in a temporary home folder: zv_regshots <output folder>. Run it under an X
// server (xvfb-run -s "-screen 0 1366x768x24") to see the program as a clerk does.
#include "app/data/DM1.h"
#include "app/documents/ZorvDocFactory.h"
#include "app/documents/ZorvDocWaybill.h"
#include "app/registers/frmAddresses.h"
#include "app/registers/frmDangerous.h"
#include "app/registers/frmItems.h"
#include "app/registers/frmLabels.h"
#include "app/registers/frmReceivers.h"
#include "app/registers/frmSenders.h"
#include "app/settings/SysVar.h"
#include "app/shell/frmMain.h"
#include "platform/db/Table.h"
#include "platform/gui/ExceptionGuard.h"

#include <QIcon>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Adds one record to an open table: Insert starts it, the pairs set fields by name, and Post
// stores it. Every value goes in as text, numbers too, such as Weight "36.5".
void Add(db::TTable& t, const std::vector<std::pair<const char*, std::string>>& values) {
    t.Insert();
    for (const auto& [field, value] : values)
        t.FieldByName(field).SetAsString(value);
    t.Post();
}

// Needs the tables open, so main calls OpenTables first. The pictures depend on how many samples
// there are: main highlights sender row 1, counted from 0, which takes at least two senders, and
// later loads entries by number into the edit windows.
void FillSamples(TDM1& dm) {
    Add(dm.tblSenders,
        {{"Name", "Kvist & Co Åkeri AB"}, {"City", "Umeå"}, {"Address", "Storgatan 1"}});
    Add(dm.tblSenders, {{"Name", "Test B"}, {"City", "Luleå"}, {"Address", "Hamngatan 12"}});
    Add(dm.tblSenders, {{"Name", "Test C"}, {"City", "Kiruna"}, {"Address", "Bergsvägen 3"}});
    // The first name is much longer than the rest, so the picture shows what the list does with
    // text wider than its column. The others bring in Å and Ö, and all four share one zip code.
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
    // The text holds a line break, so this sample also covers a description of two lines.
    Add(dm.tblWaybillDan, {{"Name", "UN 1203"}, {"Text", "Bensin\n3, II"}});
}

// Shows the window, lets it lay out and paint, and saves what it shows.
void Shot(QWidget& w, const QString& file) {
    // No event loop runs in this tool, so the events are pumped by hand. Handling one event can
    // post others, as when a layout leads to a repaint, hence several passes before the grab.
    w.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // A picture that cannot be saved is only reported, and the run goes on to the next window.
    if (!w.grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    w.hide();
}

// Focuses a row counted from 0. A list too short for it is left as it is: row 2 needs at least
// three rows.
template <class W> void Highlight(W& w, int row) {
    if (w.List().Rows().Count() > row) w.List().SetFocused(w.List().Rows()[row]);
}

// Replaces what the file held. The stream is a temporary that closes at the end of the statement,
// so the text is on its way to the file system before the caller continues. Binary mode keeps the
// line ends as written.
void WriteFile(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// The main window with the waybill the program carries: a receiver and a goods group picked,
// then the receiver seek list open on a typed text.
void ShotWaybill(const QString& out) {
    // The template and both settings files are put in place before the main window is constructed
    // below. ProgDataPath must end with a separator, since the file names are appended directly. A
    // template already there is kept, while a missing source throws.
    std::filesystem::copy_file(ZV_TEMPLATE_DIR "/QvWaybill.svg", ProgDataPath + "QvWaybill.svg",
                               std::filesystem::copy_options::skip_existing);
    WriteFile(ProgDataPath + "Zorvand.ini",
              "[Nummerserie]\nFörsta=412000000\nAntal=10000\nNuvarande=412000410\n");
    // The sender here has the same name, address and city as the first sample in the sender
    // register.
    WriteFile(ProgDataPath + "SysVar.ini",
              "[Doc]\nLast=1\nDecimalsWeight=1\nDecimalsSumWeight=1\nMultWeightVolume=1\n"
              "[Sender]\nName=Kvist & Co Åkeri AB\nAddress=Storgatan 1\nZip=903 26\n"
              "City=Umeå\nPhone=090-12 34 56\nCarrier1=Nordfrakt\n");
    TfrmMain main(CreateZorvDoc);
    // The cast gives null both when there is no current document and when it is of another kind.
    // The main window is then still saved as it stands, under the usual name.
    auto* doc = dynamic_cast<TZorvDocWaybill*>(main.CurrDoc());
    if (!doc) {
        std::fprintf(stderr, "the waybill did not open\n");
        Shot(main, out + "main.png");
        return;
    }
    auto edit = [doc](const char* name) {
        return qobject_cast<QLineEdit*>(doc->FindControl(name));
    };
    // Does nothing when there is no list or it has too few rows, so the focus stays where it was.
    auto pick = [](TQvFMXListView* list, int row) {
        if (list && list->Rows().Count() > row) list->SetFocused(list->Rows()[row]);
    };
    // The handlers are called directly, in the order a clerk would set them off: enter the field,
    // focus a row, double-click it, leave the field. Rows count from 0, so this picks the third
    // receiver shown, then the first goods row.
    doc->HandleEditEnter(edit("edMotAdr1"));
    pick(doc->SeekList(), 2);
    doc->HandleSeekListDblClick();
    doc->HandleEditExit(edit("edMotAdr1"));
    doc->HandleEditEnter(edit("edC1R1"));
    pick(doc->GoodsList(), 0);
    doc->HandleGoodsListDblClick();
    doc->HandleEditExit(edit("edC1R1"));
    main.show();
    Shot(main, out + "main.png");

    // Shot has hidden the window but the document keeps its state, so the receiver picked above
    // must be cleared before the field is entered again.
    edit("edMotAdr1")->clear();
    doc->HandleEditEnter(edit("edMotAdr1"));
    edit("edMotAdr1")->setText("ö");
    // QLineEdit does not emit textEdited for setText, so the typing handler is called by hand.
    doc->HandleEditTyping(edit("edMotAdr1"));
    Shot(main, out + "waybill-seek.png");
}

} // namespace

int main(int argc, char* argv[]) {
    // Qt needs the application object before any widget is created.
    gui::TGuardedApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zv_regshots <output folder>\n");
        return 2;
    }
    // hicolor is only the fallback icon theme, so it counts here as having no theme.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    // The slash lets file names be appended directly. Saving a picture does not create the folder,
    // so it has to exist.
    const QString out = QString::fromLocal8Bit(argv[1]) + "/";
    QTemporaryDir home;
    // HOME is changed before SettingsFolder is asked, so a path derived from it lies in the
    // temporary folder. That folder is deleted when home goes out of scope at the end of main.
    qputenv("HOME", home.path().toUtf8());
    ProgSysVarPath = SettingsFolder();
    {
        // Declared before the windows that take it, so at the end of the block it is destroyed
        // after them. All of this is gone before ShotWaybill builds the main window.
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
    ShotWaybill(out);
    return 0;
}
