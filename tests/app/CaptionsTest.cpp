// Every caption of the program's windows reads whole where it stands, in Swedish and in English:
// the register, edit, options, picture, folder, import, about and document windows.
#include "app/FreightLang.h"
#include "app/documents/frmSendEMail.h"
#include "app/frmAbout.h"
#include "app/frmAddresses.h"
#include "app/frmDangerous.h"
#include "app/frmImportRec.h"
#include "app/frmItems.h"
#include "app/frmLabels.h"
#include "app/frmMaintenance.h"
#include "app/frmOptions.h"
#include "app/frmPathDb.h"
#include "app/frmPicture.h"
#include "app/frmReceivers.h"
#include "app/frmSavedDocs.h"
#include "app/frmSenders.h"
#include "app/frmTemplates.h"
#include "tests/app/RegistersTestEnv.h"

#include <QApplication>
#include <QListWidget>
#include <QStackedWidget>

#include <functional>
#include <memory>

namespace {

// Shows the window, lets it lay out, and lists its cut captions under `name`.
std::vector<std::string> Clipped(QWidget& window, const std::string& name) {
    window.show();
    // The layout work that show() queues is done here; measured earlier, the labels might not have
    // their final sizes yet.
    QApplication::processEvents();
    std::vector<std::string> cut;
    // The prefix tells which window a label belongs to: a label lblName in Senders is listed as
    // "Senders.lblName".
    for (const std::string& label : apptest::ClippedLabels(window))
        cut.push_back(name + "." + label);
    window.hide();
    return cut;
}

} // namespace

// Builds each window anew in each language and gathers the cut captions of all of them, so that
// one run names every failure instead of stopping at the first.
TEST_F(RegistersTest, EveryWindowsCaptionsReadWholeInBothLanguages) {
    using TMake = std::function<std::unique_ptr<QWidget>(TDM1&)>;
    // The list holds factories, not windows, because a window has to be constructed after
    // G_CurrLang is set for its captions to be made in that language. Those that need no data
    // module ignore the argument, which keeps one signature for all.
    const std::vector<std::pair<std::string, TMake>> windows = {
        {"About", [](TDM1&) { return std::make_unique<TfrmAbout>(); }},
        {"PathDb", [](TDM1&) { return std::make_unique<TfrmPathDb>(); }},
        {"Picture", [](TDM1&) { return std::make_unique<TfrmPicture>(); }},
        {"Templates", [](TDM1&) { return std::make_unique<TfrmTemplates>(); }},
        {"Maintenance", [](TDM1& dm) { return std::make_unique<TfrmMaintenance>(dm); }},
        {"Senders", [](TDM1& dm) { return std::make_unique<TfrmSenders>(dm); }},
        {"PropsSender", [](TDM1& dm) { return std::make_unique<TfrmPropsSender>(dm); }},
        {"Receivers", [](TDM1& dm) { return std::make_unique<TfrmReceivers>(dm); }},
        {"PropsReceiver", [](TDM1& dm) { return std::make_unique<TfrmPropsReceiver>(dm); }},
        {"ImportRec", [](TDM1& dm) { return std::make_unique<TfrmImportRec>(dm); }},
        {"Items", [](TDM1& dm) { return std::make_unique<TfrmItems>(dm); }},
        {"PropsItem", [](TDM1& dm) { return std::make_unique<TfrmPropsItem>(dm); }},
        {"Dangerous", [](TDM1& dm) { return std::make_unique<TfrmDangerous>(dm); }},
        {"PropsDangerous", [](TDM1& dm) { return std::make_unique<TfrmPropsDangerous>(dm); }},
        {"Addresses", [](TDM1& dm) { return std::make_unique<TfrmAddresses>(dm); }},
        {"PropsAddress", [](TDM1& dm) { return std::make_unique<TfrmPropsAddress>(dm); }},
        {"Labels", [](TDM1& dm) { return std::make_unique<TfrmLabels>(dm); }},
        {"PropsLabel", [](TDM1& dm) { return std::make_unique<TfrmPropsLabel>(dm); }},
        {"SavedDocs", [](TDM1& dm) { return std::make_unique<TfrmSavedDocs>(dm); }},
        {"SendEMail", [](TDM1& dm) { return std::make_unique<TfrmSendEMail>(dm); }},
    };
    const TQvFreightLang old = G_CurrLang;
    for (TQvFreightLang lang : {qflSVE, qflENG}) {
        G_CurrLang = lang;
        std::vector<std::string> cut;
        for (const auto& [name, make] : windows) {
            // The window is destroyed at the end of each round, before the next one is built.
            std::unique_ptr<QWidget> window = make(*FDM);
            for (const std::string& c : Clipped(*window, name))
                cut.push_back(c);
        }
        // Handled apart from the list because its captions are spread over pages, and labels on a
        // page not showing are skipped by the check. Each row is therefore selected and measured
        // in turn, with names counted from "Options0". A cut label outside the pages would be
        // listed once for every page.
        TfrmOptions options(FDM.get());
        for (int page = 0; page < options.lbPages->count(); ++page) {
            options.lbPages->setCurrentRow(page);
            for (const std::string& c : Clipped(options, "Options" + std::to_string(page)))
                cut.push_back(c);
        }
        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // the names of the cut labels. EXPECT_EQ does not end the test, so the second language is
        // still checked.
        EXPECT_EQ(cut, std::vector<std::string>{}) << (lang == qflSVE ? "Swedish" : "English");
    }
    // The language is a global that later tests in the same process also read, so the value found
    // at the start is put back.
    G_CurrLang = old;
}
