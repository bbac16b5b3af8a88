// Times the import of a receivers workbook through the import window's core (ReadWorkbook, then
// "Spara") into a fresh Receivers table, against openpyxl in read-only mode with sqlite3
// inserting the same rows in one transaction, run by peer_import.py in the same run. Both
// sides report the rows stored and the bytes of their eleven texts, which must agree.
// Target: faster than the peer.
#include "app/data/DM1.h"
#include "app/registers/frmImportRec.h"
#include "app/settings/SysVar.h"
#include "bench/Measure.h"
#include "platform/db/Table.h"
#include "platform/gui/Dialogs.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr int kRuns = 5;
const char* const kFields[] = {"Name",           "Address",        "Zip",      "City", "Country",
                               "DeliveryNotes1", "DeliveryNotes2", "DestCity", "GAN",  "PhoneFax",
                               "PallNr"};

// A fresh data folder with the program's tables, opened.
struct TData {
    QTemporaryDir Dir;
    std::unique_ptr<TDM1> DM;

    TData() {
        const std::string path = Dir.path().toStdString() + "/Data/";
        DM = std::make_unique<TDM1>(path);
        DM->VerifyDatabase(path);
        DM->OpenTables(true);
    }
    std::string TableFile() const { return Dir.path().toStdString() + "/Data/Receivers.dat"; }
};

// The rows stored and the bytes of their texts, as the peer counts them.
std::string Stored(db::TTable& t) {
    long rows = 0, bytes = 0;
    for (t.First(); !t.Eof(); t.Next()) {
        ++rows;
        for (const char* f : kFields)
            bytes += static_cast<long>(t.FieldByName(f).AsString().size());
    }
    return std::to_string(rows) + " rows, " + std::to_string(bytes) + " bytes";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_receiversimport BOOK.xlsx PEER.py\n");
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string book = argv[1];
    // "Importerat n mottagare" is answered without a window.
    gui::SetMessageDialogHook([](gui::TMsgDlgType, const std::string&, gui::TMsgDlgButtons,
                                 gui::TMsgDlgBtn b) { return std::optional<gui::TMsgDlgBtn>(b); });

    bool ok = true;
    std::unique_ptr<TData> data;
    std::string schemaFile;
    const measure::TStats ours = measure::Run(
        "ours", kRuns,
        [&] {
            data.reset();
            data = std::make_unique<TData>();
            DM1 = data->DM.get();
        },
        [&] {
            TfrmImportRec window(*data->DM);
            if (!window.ReadWorkbook(book)) ok = false;
            window.acSaveExecute();
        },
        [&] {
            schemaFile = data->TableFile();
            return Stored(data->DM->tblReceivers);
        },
        ok);

    // The peer creates its table from the schema ours wrote.
    std::istringstream peerOut(measure::Output("/usr/bin/python3 '" + std::string(argv[2]) + "' '" +
                                               book + "' '" + schemaFile + "' " +
                                               std::to_string(kRuns)));
    measure::TStats peer;
    peer.Side = "openpyxl+sqlite3";
    if (!(peerOut >> peer.WallMs >> peer.CpuMs)) {
        std::fprintf(stderr, "the peer did not run\n");
        return 1;
    }
    std::getline(peerOut >> std::ws, peer.Result);
    std::printf("receivers import of %s, medians of %d runs\n", book.c_str(), kRuns);
    measure::Print("import", {ours, peer}, ok);
    std::printf("target: faster than the peer (ours/peer < 1): %s\n",
                ours.WallMs < peer.WallMs ? "met" : "MISSED");
    DM1 = nullptr;
    data.reset();
    return ok ? 0 : 1;
}
