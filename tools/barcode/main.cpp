// Developer driver for the barcode encoder: prints the symbol's modules and bars (with their
// heights, so POSTNET's half bars show) and the human-readable text, or with --dump the
// modules as hexadecimal rows in the layout of zint's --dump, for comparing the two.
// Usage: zv_barcode [--dump] [--ratio R] TYPE DATA
//        (TYPE: a name such as Code39 or EAN13, or 0..24; R: wide-to-narrow ratio, default 2)
#include "graphics/render/QvGDIBarcode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The type named (case as in the names table, letters compared without case) or numbered.
bool FindType(const char* AName, TQvGDIBarcodeType& AType) {
    for (int i = 0; i < QvGDIBarcodeTypeCount; ++i)
        if (strcasecmp(AName, QvGDIBarcodeNames[i].Name) == 0 || std::to_string(i) == AName) {
            AType = static_cast<TQvGDIBarcodeType>(i);
            return true;
        }
    return false;
}

// Modules as zint dumps them: four per hex digit (most significant first), a blank after
// every two digits; the trailing white module of the array is left out.
std::string HexDump(const std::vector<int32_t>& ALines) {
    std::string out;
    size_t n = ALines.size() - 1;
    for (size_t i = 0, digit = 0; i < n; i += 4, ++digit) {
        int v = 0;
        for (size_t j = 0; j < 4; ++j)
            v = v * 2 + (i + j < n && ALines[i + j] != 0 ? 1 : 0);
        if (digit > 0 && digit % 2 == 0) out += ' ';
        out += "0123456789ABCDEF"[v];
    }
    return out;
}

void PrintBars(const std::vector<int32_t>& ALines) {
    std::printf("modules: ");
    for (size_t i = 0; i + 1 < ALines.size(); ++i)
        std::putchar(ALines[i] == 255 ? '1' : ALines[i] == 127 ? 'h' : '0');
    std::printf("\nbars (x width height):\n");
    for (size_t i = 0; i + 1 < ALines.size();) {
        size_t j = i;
        while (j + 1 < ALines.size() && ALines[j] == ALines[i])
            ++j;
        if (ALines[i] != 0)
            std::printf("  %zu %zu %s\n", i, j - i, ALines[i] == 255 ? "full" : "half");
        i = j;
    }
}

} // namespace

int main(int argc, char** argv) {
    bool dump = false;
    double ratio = 2.0;
    int first = 1;
    for (; first < argc && argv[first][0] == '-' && argv[first][1] == '-'; ++first) {
        if (std::strcmp(argv[first], "--dump") == 0)
            dump = true;
        else if (std::strcmp(argv[first], "--ratio") == 0 && first + 1 < argc)
            ratio = std::atof(argv[++first]);
        else
            break;
    }
    if (argc - first != 2) {
        std::fprintf(stderr, "usage: %s [--dump] [--ratio R] TYPE DATA\n", argv[0]);
        return 2;
    }
    TQvGDIBarcode bc;
    bc.SetRatio(ratio);
    TQvGDIBarcodeType type;
    if (!FindType(argv[first], type)) {
        std::fprintf(stderr, "unknown barcode type: %s\n", argv[first]);
        return 2;
    }
    bc.SetType(type);
    bc.SetText(argv[first + 1]);
    std::string pattern;
    try {
        pattern = bc.MakeData();
    } catch (const EQvGDIBarcode& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (!bc.Valid()) {
        std::fprintf(stderr, "INVALID: %s cannot encode \"%s\"\n", QvGDIBarcodeNames[type].Name,
                     argv[first + 1]);
        return 1;
    }
    std::vector<int32_t> lines;
    bc.DoLines(pattern, lines);
    if (dump) {
        std::printf("%s\n", HexDump(lines).c_str());
        return 0;
    }
    int32_t left = 0, right = 0;
    bc.QuietZones(left, right);
    std::printf("type: %s\ntext: %s\nwidth: %zu modules (quiet zones %d and %d)\n",
                QvGDIBarcodeNames[type].Name, bc.TextCS().c_str(), lines.size() - 1, left, right);
    PrintBars(lines);
    return 0;
}
