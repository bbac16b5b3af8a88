// zv_numbers DATAFOLDER COUNT: draws COUNT waybill numbers from the data folder's cache and
// number series, one full number (with check digit) per line on standard output. Dialogs are
// answered without a window: each message goes to standard error, questions are answered No
// (a lock is never broken) and a draw that gives nothing is retried up to 100 times in a row.
#include "app/AppHelpers.h"
#include "app/documents/WaybillNumber.h"
#include "platform/gui/Dialogs.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: zv_numbers DATAFOLDER COUNT\n";
        return 2;
    }
    gui::SetMessageDialogHook([](gui::TMsgDlgType, const std::string& message,
                                 gui::TMsgDlgButtons buttons, gui::TMsgDlgBtn) {
        std::cerr << "dialog: " << message << "\n";
        return buttons.Contains(gui::TMsgDlgBtn::mbNo) ? gui::TMsgDlgBtn::mbNo
                                                       : gui::TMsgDlgBtn::mbOK;
    });
    const std::string folder = app::ITPD(argv[1]);
    const int count = std::atoi(argv[2]);
    int failures = 0;
    for (int i = 0; i < count;) {
        try {
            if (const auto drawn = DrawWaybillNumber(folder)) {
                std::cout << WaybillNumberText(drawn->Number) << '\n';
                ++i;
                failures = 0;
                continue;
            }
        } catch (const std::exception& e) {
            std::cerr << "error: " << e.what() << "\n";
        }
        if (++failures >= 100) return 1;
    }
    std::cout.flush();
    return 0;
}
