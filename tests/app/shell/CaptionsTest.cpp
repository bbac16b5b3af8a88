// Every caption of the program's windows reads whole where it stands, in Swedish and in English:
// the register, edit, options, picture, folder, import, about and document windows.
#include "app/common/FreightLang.h"
#include "app/data/frmMaintenance.h"
#include "app/data/frmPathDb.h"
#include "app/documents/frmSendEMail.h"
#include "app/print/frmPrintDoc.h"
#include "app/registers/frmAddresses.h"
#include "app/registers/frmDangerous.h"
#include "app/registers/frmImportRec.h"
#include "app/registers/frmItems.h"
#include "app/registers/frmLabels.h"
#include "app/registers/frmReceivers.h"
#include "app/registers/frmSenders.h"
#include "app/settings/frmOptions.h"
#include "app/settings/frmPicture.h"
#include "app/shell/frmAbout.h"
#include "app/shell/frmReportPdf.h"
#include "app/shell/frmSavedDocs.h"
#include "app/shell/frmTemplates.h"
#include "tests/app/RegistersTestEnv.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>

#include "graphics/controls/QvFMXListView.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include <functional>
#include <memory>

namespace {

// Shows the window, lets it lay out, and lists its cut captions under `name`.
std::vector<std::string> Clipped(QWidget& window, const std::string& name) {
    // Widgets get their final sizes once the window is shown and the waiting events are handled;
    // measuring earlier would judge captions against sizes that are not yet the real ones.
    window.show();
    QApplication::processEvents();
    std::vector<std::string> cut;
    for (const std::string& label : apptest::ClippedLabels(window))
        cut.push_back(name + "." + label);
    // Hidden again because the options window comes back here for its next page and has to be
    // shown and laid out anew.
    window.hide();
    return cut;
}

using TMake = std::function<std::unique_ptr<QWidget>(TDM1&)>;

// Every window of the program but the main window (whose captions are Swedish only), made in
// the current language.
const std::vector<std::pair<std::string, TMake>>& Windows() {
    // The list is built once but holds makers, not windows. Windows take their captions in the
    // language set when they are made, so a test sets G_CurrLang first and then calls the makers
    // again for each language. The data module comes in as an argument because the list outlives
    // the fixture of a single test.
    static const std::vector<std::pair<std::string, TMake>> windows = {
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
        {"Mail", [](TDM1& dm) { return std::make_unique<TfrmMail>(dm); }},
        {"ReportPdf", [](TDM1&) { return std::make_unique<TfrmReportPdf>(); }},
        {"PrintDoc",
         [](TDM1&) {
             auto w = std::make_unique<TfrmPrintDoc>();
             w->Prepare({"1"}, "Zorvand", 3, true); // the window takes its captions here
             return w;
         }},
    };
    return windows;
}

} // namespace

TEST_F(RegistersTest, EveryWindowsCaptionsReadWholeInBothLanguages) {
    // The language is a global shared by the whole test program, so it is remembered here and put
    // back at the end; otherwise later tests would start in English.
    const TQvFreightLang old = G_CurrLang;
    for (TQvFreightLang lang : {qflSVE, qflENG}) {
        G_CurrLang = lang;
        std::vector<std::string> cut;
        for (const auto& [name, make] : Windows()) {
            // Made after the language is set and destroyed before the next one is made, so one
            // window at a time exists in this loop.
            std::unique_ptr<QWidget> window = make(*FDM);
            for (const std::string& c : Clipped(*window, name))
                cut.push_back(c);
        }
        // Kept apart from the list because its pages must be stepped through, which needs the real
        // type and not a plain QWidget.
        TfrmOptions options(FDM.get());
        for (int page = 0; page < options.lbPages->count(); ++page) {
            // Each row brings up another page, so the window is measured once per row. The row
            // number goes into the name: a cut caption on the first page is listed under
            // "Options0".
            options.lbPages->setCurrentRow(page);
            for (const std::string& c : Clipped(options, "Options" + std::to_string(page)))
                cut.push_back(c);
        }
        // Comparing with an empty list, not just testing for emptiness, makes a failure print the
        // names of the cut captions.
        EXPECT_EQ(cut, std::vector<std::string>{}) << (lang == qflSVE ? "Swedish" : "English");
    }
    G_CurrLang = old;
}

namespace {

// The Swedish/English pairs of the program: every LangText call of its sources with two text
// literals (adjacent literals joined), and the standard buttons.
std::vector<std::pair<std::string, std::string>> TextPairs() {
    std::vector<std::pair<std::string, std::string>> pairs;
    // One or more quoted strings in a row, with blanks or line breaks between them. A backslash
    // takes the next character along, so an escaped quote does not end the string. The groups do
    // not capture, which keeps the numbering in the next pattern simple.
    const std::string lit = R"x((?:"(?:[^"\\]|\\.)*"\s*)+)x";
    // An optional first argument may stand before the two texts, as in LangText(lang, "Ja",
    // "Yes"). Group 1 is then the Swedish text and group 2 the English one. A call with a variable
    // in place of a text does not match and gives no pair.
    const std::regex call("LangText\\s*\\((?:[^,;()\"]*,\\s*)?(" + lit + "),\\s*(" + lit + ")\\)");
    const std::regex piece(R"x("((?:[^"\\]|\\.)*)")x");
    // Takes the quoted pieces out and puts them together, so "Spara " "som" becomes "Spara som".
    // The two characters \n turn into a real line break, as they would in the running program;
    // other escapes stay as they are written in the source.
    auto join = [&](const std::string& literals) {
        std::string text;
        for (std::sregex_iterator i(literals.begin(), literals.end(), piece), end; i != end; ++i)
            text += (*i)[1].str();
        return std::regex_replace(text, std::regex(R"(\\n)"), "\n");
    };
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(apptest::SourceFile("app"))) {
        if (entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        // Read as one string, not line by line, since a call may run over several lines.
        const std::string code{std::istreambuf_iterator<char>(in), {}};
        for (std::sregex_iterator i(code.begin(), code.end(), call), end; i != end; ++i)
            pairs.emplace_back(join((*i)[1].str()), join((*i)[2].str()));
    }
    // The button texts come from a lookup that follows the current language, so the global is
    // switched for each half of a pair and restored after the loop.
    const TQvFreightLang old = G_CurrLang;
    // Relies on the button values following one another without gaps from qfbOk to qfbHelp.
    for (int b = qfbOk; b <= qfbHelp; ++b) {
        G_CurrLang = qflSVE;
        // Taken as a string of its own before the language changes.
        std::string sv = LangText(TQvFreightButton(b));
        G_CurrLang = qflENG;
        pairs.emplace_back(std::move(sv), LangText(TQvFreightButton(b)));
    }
    G_CurrLang = old;
    return pairs;
}

// Every text the window shows: its title, labels, buttons, group titles, tabs, prompts,
// combo-box entries, actions and list columns (mnemonic marks removed).
std::vector<std::string> ShownTexts(QWidget& window) {
    std::vector<QString> texts{window.windowTitle()};
    // findChildren goes through all levels below the window and also returns hidden widgets, so
    // the window need not be shown for its texts to be collected.
    for (auto* w : window.findChildren<QLabel*>())
        texts.push_back(w->text());
    for (auto* w : window.findChildren<QAbstractButton*>())
        texts.push_back(w->text());
    for (auto* w : window.findChildren<QGroupBox*>())
        texts.push_back(w->title());
    for (auto* w : window.findChildren<QTabWidget*>())
        for (int i = 0; i < w->count(); ++i)
            texts.push_back(w->tabText(i));
    // The prompt is taken and not the content, which is data and not a caption.
    for (auto* w : window.findChildren<QLineEdit*>())
        texts.push_back(w->placeholderText());
    for (auto* w : window.findChildren<QComboBox*>())
        for (int i = 0; i < w->count(); ++i)
            texts.push_back(w->itemText(i));
    for (auto* w : window.findChildren<QListWidget*>())
        for (int i = 0; i < w->count(); ++i)
            texts.push_back(w->item(i)->text());
    for (auto* w : window.findChildren<QAction*>())
        texts.push_back(w->text());
    std::vector<std::string> shown;
    // Column captions go straight into the result; the mnemonic marks are removed from the Qt
    // texts alone.
    for (auto* w : window.findChildren<TQvFMXCustomListView*>())
        for (int i = 0; i < w->Columns().Count(); ++i)
            shown.push_back(w->Columns().GetColumn(i)->Caption());
    // "&Ny" becomes "Ny". The mark is removed in place, hence the reference that is not const.
    for (QString& t : texts)
        shown.push_back(t.remove(QLatin1Char('&')).toStdString());
    return shown;
}

} // namespace

// No window shows a text of a Swedish/English pair in the other language than the one chosen.
TEST_F(RegistersTest, EveryPairedTextFollowsTheChosenLanguage) {
    const auto pairs = TextPairs();
    // With no pairs found, nothing could be called wrong and the test would pass without checking
    // anything, so it stops here instead.
    ASSERT_GT(pairs.size(), 200u) << "the pairs were not found in the sources";
    std::set<std::string> swedish, english;
    // Pairs that read the same in both languages are left out, because such a text says nothing
    // about which language is shown.
    for (const auto& [sv, en] : pairs)
        if (sv != en) {
            swedish.insert(sv);
            english.insert(en);
        }
    const TQvFreightLang old = G_CurrLang;
    for (TQvFreightLang lang : {qflSVE, qflENG}) {
        G_CurrLang = lang;
        const std::set<std::string>& other = lang == qflSVE ? english : swedish;
        // A word can be the Swedish half of one pair and the English half of another. Looking it
        // up here as well lets such a text pass.
        const std::set<std::string>& own = lang == qflSVE ? swedish : english;
        std::vector<std::string> wrong;
        // Texts the windows keep in Swedish in both languages: the register lists' tool bars
        // and captions, the edit windows' captions until they are opened on a record, the
        // saved-documents columns, and single fixed texts.
        const std::set<std::string> registerBar = {"Stäng", "Ny",        "Redigera",  "Radera",
                                                   "Välj",  "Importera", "Etikettark"};
        // The keys are the names given in Windows(), plus "Options". An entry excuses its texts in
        // that window alone, so a changed name there must be changed here too.
        const std::map<std::string, std::set<std::string>> swedishOnly = {
            {"Senders", registerBar},
            {"Receivers", registerBar},
            {"Dangerous", registerBar},
            {"Labels", registerBar},
            {"PropsAddress", {"Adress"}},
            {"PropsItem", {"Gods"}},
            {"PropsLabel", {"Etikett"}},
            {"PropsDangerous", {"Namn", "Avbryt"}},
            {"Options", {"E-post", "Gods"}},
            {"SavedDocs",
             {"Adress", "Datum", "Godsmärkning", "Kolliantal", "Kollislag", "Ort", "Postnummer",
              "Transportföretag", "Varuslag", "Vikt", "Volym"}},
            {"PathDb", {"Välj"}},
            {"Maintenance", {"Stäng"}},
        };
        // The exceptions count in the English pass alone; an English text in the Swedish pass is
        // never excused.
        auto fixed = [&](const std::string& window, const std::string& text) {
            const auto it = swedishOnly.find(window);
            return lang == qflENG && it != swedishOnly.end() && it->second.count(text);
        };
        // A text is wrong if it belongs to the other language, not also to the chosen one, and is
        // not excused. In the English pass "Stäng" is excused in Senders, but in About it would be
        // listed as "About: Stäng" if it is the Swedish half of a pair.
        auto walk = [&](QWidget& window, const std::string& name) {
            for (const std::string& text : ShownTexts(window))
                if (other.count(text) && !own.count(text) && !fixed(name, text))
                    wrong.push_back(name + ": " + text);
        };
        for (const auto& [name, make] : Windows()) {
            std::unique_ptr<QWidget> window = make(*FDM);
            walk(*window, name);
        }
        // One walk covers all pages here, as the texts are collected from hidden widgets too.
        TfrmOptions options(FDM.get());
        walk(options, "Options");
        std::string list;
        // Puts every wrong text on a line of its own in a single message, so one run shows them
        // all.
        for (const std::string& w : wrong)
            list += "\n  " + w;
        EXPECT_TRUE(wrong.empty()) << (lang == qflSVE ? "Swedish:" : "English:") << list;
    }
    G_CurrLang = old;
}
