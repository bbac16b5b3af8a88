// zv_numbers DATAFOLDER COUNT [--yes] [--wait MS]: draws COUNT waybill numbers from the data
// folder's cache and number series, one full number (with check digit) per line on standard
// output, each line written out at once. Dialogs are answered without a window: each message
// goes to standard error, questions are answered No (with --yes: Yes), and a draw that gives
// nothing is retried up to 100 times in a row. --wait sets how long a lock is waited for before
// the question (5000 ms by default).
// zv_numbers DATAFOLDER --hold: takes the number lock, prints "held" and keeps it until killed.
#include "app/common/AppHelpers.h"
#include "app/documents/WaybillNumber.h"
#include "platform/gui/Dialogs.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

namespace {

int Hold(const std::string& folder) {
    TNumberLock lock(folder);
    if (!lock.Held()) return 1;
    std::cout << "held" << std::endl;
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(60));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::cerr << "usage: zv_numbers DATAFOLDER COUNT [--yes] [--wait MS]\n"
                     "       zv_numbers DATAFOLDER --hold\n";
        return 2;
    }
    bool yes = false;
    int waitMs = kNumberLockWaitMs;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--yes") == 0)
            yes = true;
        else if (std::strcmp(argv[i], "--wait") == 0 && i + 1 < argc)
            waitMs = std::atoi(argv[++i]);
    }
    gui::SetMessageDialogHook([yes](gui::TMsgDlgType, const std::string& message,
                                    gui::TMsgDlgButtons buttons, gui::TMsgDlgBtn) {
        std::cerr << "dialog: " << message << "\n";
        if (!buttons.Contains(gui::TMsgDlgBtn::mbNo)) return gui::TMsgDlgBtn::mbOK;
        return yes ? gui::TMsgDlgBtn::mbYes : gui::TMsgDlgBtn::mbNo;
    });
    const std::string folder = app::ITPD(argv[1]);
    if (std::strcmp(argv[2], "--hold") == 0) return Hold(folder);
    const int count = std::atoi(argv[2]);
    int failures = 0;
    for (int i = 0; i < count;) {
        try {
            if (const auto drawn = DrawWaybillNumber(folder, waitMs)) {
                std::cout << WaybillNumberText(drawn->Number) << std::endl;
                ++i;
                failures = 0;
                continue;
            }
        } catch (const std::exception& e) {
            std::cerr << "error: " << e.what() << "\n";
        }
        if (++failures >= 100) return 1;
    }
    return 0;
}
