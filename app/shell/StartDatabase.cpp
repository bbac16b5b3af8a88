// The database made and opened while the main window is being built.
#include "app/shell/StartDatabase.h"

#include "app/common/AppHelpers.h"
#include "app/common/TemplateFiles.h"
#include "app/data/DM1.h"
#include "app/settings/IniKeys.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/Nummerserie.h"
#include "app/settings/SysVar.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/FormatSettings.h"

#include <filesystem>
#include <future>
#include <system_error>

namespace fs = std::filesystem;

namespace {

struct TStart {
    std::string Folder;
    std::future<std::unique_ptr<TDM1>> Opened;
};

TStart& State() {
    static TStart state;
    return state;
}

// The data folder as ReadSysvar finds it; "" when ZorvLocal.ini cannot be read (the window
// reports that).
std::string DataFolder(const std::string& settings) {
    const std::string local = settings + ZorvLocalIni::File;
    std::error_code ec;
    if (!fs::exists(local, ec)) return ec ? std::string() : settings;
    try {
        const std::string path = TMyIniFile(local).Read(ZorvLocalIni::DatabasePath);
        return path.empty() ? settings : app::ITPD(path);
    } catch (const std::exception&) {
        return {};
    }
}

std::unique_ptr<TDM1> MakeAndOpen(const std::string& folder, const std::string& settings) {
    std::error_code ec;
    // A data folder kept elsewhere that is missing (an unmounted share) is never made.
    if (folder == settings || fs::is_directory(folder, ec)) MakeDataFolder(folder);
    auto module = std::make_unique<TDM1>();
    if (!module->OpenSound(folder)) return nullptr;
    return module;
}

} // namespace

void MakeDataFolder(const std::string& folder) {
    TDM1::VerifyDatabase(
        folder,
        [&folder](rtl::TNewFileSet& files) {
            AddMissingTemplates(folder, files);
            AddNewNummerserie(folder, files);
        },
        true);
}

void StartOpeningDatabase() {
    TStart& state = State();
    if (state.Opened.valid()) return;
    const std::string settings = app::ITPD(SettingsFolder());
    const std::string folder = DataFolder(settings);
    if (folder.empty()) return;
    // The module's number format is read from the environment, which the application object
    // may change meanwhile (it drops the start-up notice's variable): read it here, first.
    rtl::TFormatSettings::User();
    try {
        state.Opened = std::async(std::launch::async,
                                  [folder, settings] { return MakeAndOpen(folder, settings); });
        state.Folder = folder;
    } catch (const std::system_error&) {
        // No thread: the window makes and opens the database as on every start.
    }
}

std::unique_ptr<TDM1> TakeOpenedDatabase(const std::string& folder) {
    TStart& state = State();
    if (!state.Opened.valid()) return nullptr;
    std::unique_ptr<TDM1> module;
    try {
        module = state.Opened.get();
    } catch (...) {
        return nullptr; // made and opened again by the caller, which reports what fails
    }
    return folder == state.Folder ? std::move(module) : nullptr;
}
