// One application object for test_app, and the temporary-home helper.
#include "tests/app/AppTestEnv.h"

#include "app/common/FreightLang.h"
#include "app/settings/SysVar.h"
#include "platform/gui/ExceptionGuard.h"

#include <QLabel>
#include <QStandardPaths>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

// Gives the whole test run one application object, made before the first test and deleted after
// the last.
class TAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // An application made elsewhere is left alone: app_ stays null, the hook below is not
        // installed, and the delete in TearDown does nothing.
        if (QCoreApplication::instance()) return;
        // Qt keeps referring to argc and argv for as long as the application lives, so they must
        // outlast this call.
        static int argc = 1;
        static char name[] = "test_app";
        static char* argv[] = {name, nullptr};
        app_ = new gui::TGuardedApplication(argc, argv);
        // A dialog that no test expects fails the test instead of waiting for a click.
        gui::SetMessageDialogHook(
            [](gui::TMsgDlgType, const std::string& message, gui::TMsgDlgButtons, gui::TMsgDlgBtn) {
                ADD_FAILURE() << "unexpected dialog: " << message;
                return std::optional<gui::TMsgDlgBtn>();
            });
    }
    void TearDown() override { delete app_; }

private:
    gui::TGuardedApplication* app_ = nullptr;
};

// The initializer registers the environment before main runs. GoogleTest takes ownership of the
// object, so nothing here may delete it.
const auto* kEnv = ::testing::AddGlobalTestEnvironment(new TAppEnvironment);

} // namespace

namespace apptest {

// The old HOME is saved in the initializer list, before the body overwrites it. HOME is then
// changed before SettingsFolder is asked, so that the folder globals follow the temporary home.
TTempHome::TTempHome() : FOldHome(qgetenv("HOME")) {
    qputenv("HOME", FDir.path().toUtf8());
    ProgSysVarPath = SettingsFolder();
    ProgDataPath = ProgSysVarPath;
    ProgDocPath = ProgDataPath;
    G_CurrLang = qflSVE;
}

// FDir is destroyed after this body, so HOME has already left the temporary folder when that
// folder is removed.
TTempHome::~TTempHome() {
    qputenv("HOME", FOldHome);
    G_CurrLang = qflSVE;
}

std::string TTempHome::Path() const {
    return FDir.path().toStdString() + "/";
}

std::string TTempHome::DataFolder() const {
    return Path() + "Documents/Quenvo/Zorvand5/Data/";
}

std::string ReadText(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const std::string& fileName, const std::string& text) {
    // An output stream does not create folders, so missing parents are made first. A file already
    // there is replaced.
    std::filesystem::create_directories(std::filesystem::path(fileName).parent_path());
    std::ofstream(fileName, std::ios::binary) << text;
}

TMessageLog::TMessageLog(gui::TMsgDlgBtn answer, std::function<void()> onMessage) {
    FOld = gui::SetMessageDialogHook(
        [this, answer, onMessage](gui::TMsgDlgType, const std::string& message, gui::TMsgDlgButtons,
                                  gui::TMsgDlgBtn) {
            // Recorded before the callback runs, so onMessage can already find this message in
            // Messages.
            Messages.push_back(message);
            if (onMessage) onMessage();
            return std::optional<gui::TMsgDlgBtn>(answer);
        });
}

TMessageLog::TMessageLog(std::vector<gui::TMsgDlgBtn> answers) {
    FOld = gui::SetMessageDialogHook([this, answers](gui::TMsgDlgType, const std::string& message,
                                                     gui::TMsgDlgButtons, gui::TMsgDlgBtn) {
        // Taken before the push, so the size is the number of earlier messages. With two answers,
        // the messages get indexes 0, 1, 1 and so on. The list needs at least one answer, since
        // at() throws on an empty one.
        const std::size_t i = std::min(Messages.size(), answers.size() - 1);
        Messages.push_back(message);
        return std::optional<gui::TMsgDlgBtn>(answers.at(i));
    });
}

TMessageLog::~TMessageLog() {
    Restore();
}

void TMessageLog::Restore() {
    // A second call does nothing, so the destructor does not undo a hook installed after an
    // explicit Restore. Nested logs have to be restored innermost first.
    if (FActive) gui::SetMessageDialogHook(FOld);
    FActive = false;
}

std::string SourceFile(const std::string& path) {
    const char* source = std::getenv("ZV_SOURCE_DIR");
    return std::string(source ? source : ".") + "/" + path;
}

std::vector<std::string> ClippedLabels(const QWidget& window) {
    std::vector<std::string> clipped;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        // Visibility is asked relative to the window, so a hidden window can be checked too, while
        // labels on a hidden page inside it are left out.
        if (label->text().isEmpty() || !label->isVisibleTo(&window)) continue;
        const QRect room = label->contentsRect();
        const int flags = label->wordWrap() ? int(Qt::TextWordWrap) : 0;
        // A rich-text label (a link) shows its text without the markup.
        QString text = label->text();
        if (label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
            QTextDocument doc;
            doc.setHtml(text);
            text = doc.toPlainText();
        }
        // The height of 10000 leaves wrapped text free to grow downwards. In a room 100 wide and
        // 15 high, text that wraps to a height of 30 is reported; without wrapping, the width is
        // what usually gives a long caption away.
        const QRect need =
            label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000), flags, text);
        if (need.width() > room.width() || need.height() > room.height())
            clipped.push_back(label->objectName().toStdString());
    }
    return clipped;
}

bool MakeWorkbook(const std::string& file, const std::string& cells) {
    // The process id keeps test programs running side by side from overwriting each other's
    // script.
    const std::string script =
        std::filesystem::temp_directory_path() / ("zv_book_" + std::to_string(::getpid()) + ".py");
    // The cells code is pasted in at top level, so its lines must start unindented. The raw triple
    // quotes let backslashes in the path through unchanged.
    WriteText(script, "import openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\n" + cells +
                          "\nws2 = wb.create_sheet('Andra')\nws2['B4'] = 'Fel'\nwb.save(r'''" +
                          file + "''')\n");
    // A script that fails shows its error in the test's output.
    const int rc = std::system(("/usr/bin/python3 '" + script + "'").c_str());
    std::filesystem::remove(script);
    return rc == 0;
}

} // namespace apptest
