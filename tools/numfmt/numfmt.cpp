// numfmt CODE VALUE...: prints each value formatted with the number-format code, one per line.
// --user formats with the user's locale instead of the invariant (en-US-like) settings.
#include "platform/rtl/NumText.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSMask5.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    int a = 1;
    const rtl::TFormatSettings* fs = &rtl::TFormatSettings::Invariant();
    if (a < argc && std::strcmp(argv[a], "--user") == 0) fs = &rtl::TFormatSettings::User(), ++a;
    if (argc - a < 2) {
        std::fprintf(stderr, "usage: numfmt [--user] CODE VALUE...\n");
        return 2;
    }
    xls::TExcelMask mask(*fs);
    try {
        mask.SetMask(argv[a]);
    } catch (const xls::EXLSError& e) {
        std::fprintf(stderr, "numfmt: %s\n", e.what());
        return 1;
    }
    int rc = 0;
    for (int i = a + 1; i < argc; ++i) {
        double v;
        if (!rtl::TryStrToFloat(argv[i], v)) {
            std::fprintf(stderr, "numfmt: '%s' is not a number\n", argv[i]);
            rc = 1;
            continue;
        }
        std::printf("%s\n", mask.FormatNumber(v).c_str());
    }
    return rc;
}
