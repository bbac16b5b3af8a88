// A first start's data folder, made while the main window is being built.
#include "app/shell/FirstStart.h"

#include "app/data/DM1.h"
#include "app/settings/IniKeys.h"
#include "app/settings/Nummerserie.h"
#include "app/settings/SysVar.h"
#include "app/shell/AppHelpers.h"
#include "app/shell/TemplateFiles.h"
#include "platform/rtl/AtomicFile.h"

#include <filesystem>
#include <future>
#include <system_error>

namespace {

struct TFirstStart {
    std::string Folder;
    std::future<void> Made;
};

TFirstStart& State() {
    static TFirstStart state;
    return state;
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

void StartFirstStartFolder() {
    TFirstStart& state = State();
    if (state.Made.valid()) return;
    const std::string folder = app::ITPD(SettingsFolder());
    std::error_code ec;
    for (const char* settings : {ZorvLocalIni::File, SysVarIni::File})
        if (std::filesystem::exists(folder + settings, ec) || ec) return;
    try {
        state.Made = std::async(std::launch::async, [folder] { MakeDataFolder(folder); });
        state.Folder = folder;
    } catch (const std::system_error&) {
        // No thread: the window makes the folder as on every start.
    }
}

bool FinishFirstStartFolder(const std::string& folder) {
    TFirstStart& state = State();
    if (!state.Made.valid()) return false;
    try {
        state.Made.get();
    } catch (...) {
        return false; // made again by the caller, which reports what fails
    }
    return folder == state.Folder;
}
