// Linear barcode encoder: the published element tables of each symbology, check digits and
// the line pattern and module array built from them.
#include "graphics/render/QvGDIBarcode.h"

#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <cmath>

const TBCdata QvGDIBarcodeNames[QvGDIBarcodeTypeCount] = {
    {" Unknown ", true},
    {"2_5_interleaved", true},
    {"2_5_industrial", true},
    {"2_5_matrix", true},
    {"Code39", false},
    {"Code39_Extended", false},
    {"Code128A", false},
    {"Code128B", false},
    {"Code128C", false},
    {"Code93", false},
    {"Code93_Extended", false},
    {"MSI", true},
    {"PostNet", true},
    {"Codebar", false},
    {"EAN8", true},
    {"EAN13", true},
    {"UPC_A", true},
    {"UPC_E0", true},
    {"UPC_E1", true},
    {"UPC_Supp2", true},
    {"UPC_Supp5", true},
    {"EAN128A", false},
    {"EAN128B", false},
    {"EAN128C", true},
    {"QR", false},
};

namespace {

// ---- Published element tables ----

// 2 of 5: the five elements of each digit, '1' wide.
const char* const kTable2of5[10] = {"00110", "10001", "01001", "11000", "00101",
                                    "10100", "01100", "00011", "10010", "01010"};

// Code 39: characters in value order, then the start/stop '*'; nine elements, bar first, '1'
// wide.
constexpr std::string_view kCode39Chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
const char* const kCode39[44] = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000",
    "000100101", "100100100", "001100100", "100001001", "001001001", "101001000", "000011001",
    "100011000", "001011000", "000001101", "100001100", "001001100", "000011100", "100000011",
    "001000011", "101000010", "000010011", "100010010", "001010010", "000000111", "100000110",
    "001000110", "000010110", "110000001", "011000001", "111000000", "010010001", "110010000",
    "011010000", "010000101", "110000100", "011000100", "010101000", "010100010", "010001010",
    "000101010", "010010100"};

// Full ASCII: the Code 39 sequence of each character 0 to 127 ('-' and '.' as /M and /N).
const char* const kFullAscii[128] = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O",
    "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E",
    " ",  "/A", "/B", "/C", "/D", "/E", "/F", "/G", "/H", "/I", "/J", "/K", "/L", "/M", "/N", "/O",
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "/Z", "%F", "%G", "%H", "%I", "%J",
    "%V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "%K", "%L", "%M", "%N", "%O",
    "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O",
    "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T"};

// Code 93: 47 characters, the shifts ($) (%) (/) (+) written [ ] { }; six widths each.
constexpr std::string_view kCode93Chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%[]{}";
const char* const kCode93[47] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114",
    "131211", "141111", "211113", "211212", "211311", "221112", "221211", "231111",
    "112113", "112212", "112311", "122112", "132111", "111123", "111222", "111321",
    "121122", "131121", "212112", "212211", "211122", "211221", "221121", "222111",
    "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211"};

// Code 128: widths of the values 0 to 105 (106 is the stop, written separately).
const char* const kCode128[106] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232"};
constexpr int kFnc1 = 102;
constexpr std::string_view kFnc1Text = "&FNC1;";

// Codabar: 20 characters, seven elements, bar first, '1' wide.
constexpr std::string_view kCodabarChars = "0123456789-$:/.+ABCD";
const char* const kCodabar[20] = {"0000011", "0000110", "0001001", "1100000", "0010010",
                                  "1000010", "0100001", "0100100", "0110000", "1001000",
                                  "0001100", "0011000", "1000101", "1010001", "1010100",
                                  "0010101", "0011010", "0101001", "0001011", "0001110"};

// POSTNET: the five bars of each digit, '1' full height.
const char* const kPostNet[10] = {"11000", "00011", "00101", "00110", "01001",
                                  "01010", "01100", "10001", "10010", "10100"};

// EAN/UPC code A (left, odd parity): widths gap, bar, gap, bar. Code C (right) has the same
// widths starting with a bar; code B (left, even parity) is code C read backwards.
const char* const kEanA[10] = {"3211", "2221", "2122", "1411", "1132",
                               "1231", "1114", "1312", "1213", "3112"};
// EAN-13 parity of digits 2-7 by the first digit ('B' even).
const char* const kEan13Parity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                      "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
// UPC-E, number system 0, by the check digit; positions 2-6 are the 5-digit add-on's parity.
const char* const kUpcEParity[10] = {"BBBAAA", "BBABAA", "BBAABA", "BBAAAB", "BABBAA",
                                     "BAABBA", "BAAABB", "BABABA", "BABAAB", "BAABAB"};

// ---- Helpers ----

int Digit(char c) {
    return c - '0';
}

bool AllDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A bar ('5'..'8') or gap ('0'..'3') of element width w (1 narrow, 2 wide, 3, 4).
char Bar(int w) {
    return static_cast<char>('5' + w - 1);
}
char Gap(int w) {
    return static_cast<char>('0' + w - 1);
}

// Elements alternating bar, gap, ... from a '0'/'1' narrow/wide list.
std::string NarrowWide(std::string_view AElements) {
    std::string out;
    for (size_t i = 0; i < AElements.size(); ++i) {
        int w = AElements[i] == '1' ? 2 : 1;
        out += i % 2 == 0 ? Bar(w) : Gap(w);
    }
    return out;
}

// Appends one EAN/UPC digit in code A, B or C (its four elements in one append).
void AppendEanDigit(std::string& AOut, char ADigit, char ASet) {
    std::string_view w = kEanA[Digit(ADigit)];
    char elements[4];
    for (int i = 0; i < 4; ++i) {
        int width = ASet == 'B' ? w[3 - i] - '0' : w[i] - '0';
        bool bar = ASet == 'C' ? i % 2 == 0 : i % 2 == 1;
        elements[i] = bar ? Bar(width) : Gap(width);
    }
    AOut.append(elements, 4);
}

// Guard, the left half of the digits (sets from ALeftSets, all A without it), centre guard, the
// right half in set C, guard: the layout that EAN-8, EAN-13 and UPC-A share.
std::string EanSymbol(std::string_view ADigits, const char* ALeftSets) {
    const size_t half = ADigits.size() / 2;
    std::string out = "505";
    out.reserve(100);
    for (size_t i = 0; i < half; ++i)
        AppendEanDigit(out, ADigits[i], ALeftSets ? ALeftSets[i] : 'A');
    out += "05050";
    for (size_t i = half; i < ADigits.size(); ++i)
        AppendEanDigit(out, ADigits[i], 'C');
    out += "505";
    return out;
}

// Appends a width list that starts with a bar as line-pattern characters (as Convert).
void AppendWidths(std::string& AOut, std::string_view AWidths) {
    for (size_t i = 0; i < AWidths.size(); ++i)
        AOut += i % 2 == 0 ? static_cast<char>(AWidths[i] + 4) : static_cast<char>(AWidths[i] - 1);
}

std::string RemoveFnc1(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        if (s.substr(i, kFnc1Text.size()) == kFnc1Text) {
            i += kFnc1Text.size();
            continue;
        }
        out += s[i++];
    }
    return out;
}

// The UPC-A form (11 digits) of a UPC-E number in number system ANumberSystem.
std::string ExpandUpcE(std::string_view d, int ANumberSystem) {
    std::string ns(1, static_cast<char>('0' + ANumberSystem));
    std::string m(d.substr(0, 2));
    switch (d[5]) {
    case '0':
    case '1':
    case '2':
        return ns + m + d[5] + "0000" + std::string(d.substr(2, 3));
    case '3':
        return ns + m + d[2] + "00000" + std::string(d.substr(3, 2));
    case '4':
        return ns + m + std::string(d.substr(2, 2)) + "00000" + d[4];
    default:
        return ns + m + std::string(d.substr(2, 3)) + "0000" + d[5];
    }
}

} // namespace

// ---- Functions of the unit ----

namespace {
// The check digit CheckSumModulo10 appends.
char CheckDigitModulo10(std::string_view AText) {
    int sum = 0, weight = 3;
    for (size_t i = AText.size(); i-- > 0;) {
        sum += Digit(AText[i]) * weight;
        weight = 4 - weight;
    }
    int check = ((10 - sum % 10) % 10 + 10) % 10;
    return static_cast<char>('0' + check);
}
} // namespace

std::string CheckSumModulo10(std::string_view AText) {
    std::string out;
    out.reserve(AText.size() + 1);
    out.append(AText);
    out += CheckDigitModulo10(AText);
    return out;
}

std::string Convert(std::string_view AText) {
    std::string out;
    out.reserve(AText.size());
    AppendWidths(out, AText);
    return out;
}

int quersumme(int n) {
    int sum = 0;
    for (; n > 0; n /= 10)
        sum += n % 10;
    return sum;
}

std::string getSupp(std::string_view AText) {
    std::string s(AText.substr(0, AText.empty() ? 0 : AText.size() - 1));
    int sum = 0, weight = 3;
    for (size_t i = s.size(); i-- > 0;) {
        sum += Digit(s[i]) * weight;
        weight = 12 - weight;
    }
    return s + static_cast<char>('0' + (sum % 10 + 10) % 10);
}

// ---- The encoder ----

void TQvGDIBarcode::Assign(const TQvGDIBarcode& ASource) {
    FText = ASource.FText;
    FModul = ASource.FModul;
    FRatio = ASource.FRatio;
    FType = ASource.FType;
    FCheckSum = ASource.FCheckSum;
    FCheckSumMethod = ASource.FCheckSumMethod;
}

void TQvGDIBarcode::MakeModules() {
    auto clamp = [this](double lo, double hi) { FRatio = std::min(std::max(FRatio, lo), hi); };
    switch (FType) {
    case qbct2_5_interleaved:
    case qbct2_5_industrial:
    case qbct39:
    case qbct39Extended:
        clamp(2.0, 3.0);
        break;
    case qbct2_5_matrix:
        clamp(2.25, 3.0);
        break;
    default:
        if (FType >= qbctCodabar && FType <= qbctUPC_Supp5) clamp(2.0, 3.0);
        break;
    }
    FModules[0] = FModul;
    FModules[1] = static_cast<int32_t>(std::nearbyint(FModul * FRatio));
    FModules[2] = FModules[1] * 3 / 2;
    FModules[3] = FModules[1] * 2;
}

std::string TQvGDIBarcode::DoCheckSumming(const std::string& AText) const {
    return FCheckSumMethod == csmModulo10 ? CheckSumModulo10(AText) : AText;
}

bool TQvGDIBarcode::DoChecksum(std::string_view AText, size_t n) {
    FTextCS.assign(AText);
    bool withCheck = FCheckSum && FCheckSumMethod == csmModulo10;
    if (AText.size() == n && withCheck)
        FTextCS += CheckDigitModulo10(AText);
    else if (AText.size() == n + 1) // full length: the given check digit must be right
        FValid = CheckDigitModulo10(AText.substr(0, n)) == AText[n];
    else
        FValid = false;
    if (AText.size() == n && !withCheck) FValid = false; // the symbol needs its check digit
    return FValid;
}

std::string TQvGDIBarcode::Invalid() {
    FValid = false;
    return {};
}

std::string TQvGDIBarcode::MakeData() {
    MakeModules();
    if (FType >= QvGDIBarcodeTypeCount)
        throw EQvGDIBarcode(std::string(FClassName) + ": wrong BarcodeType");
    std::string_view text = FText;
    if (QvGDIBarcodeNames[FType].num) {
        text = rtl::TrimView(text);
        bool ean128 = FType >= qbctEAN128A && FType <= qbctEAN128C;
        if (!(ean128 ? AllDigits(RemoveFnc1(text)) : AllDigits(text))) {
            FTextCS.assign(text);
            return Invalid();
        }
    }
    FTextCS.assign(text);
    FValid = true;
    std::string pattern = Dispatch(text);
    if (!FValid) return {};
    return pattern;
}

std::string TQvGDIBarcode::Dispatch(std::string_view AText) {
    switch (FType) {
    case qbct2_5_interleaved:
        return Code_2_5_interleaved(AText);
    case qbct2_5_industrial:
        return Code_2_5_industrial(AText);
    case qbct2_5_matrix:
        return Code_2_5_matrix(AText);
    case qbct39:
        return Code_39(AText);
    case qbct39Extended:
        return Code_39Extended(AText);
    case qbct128A:
    case qbct128B:
    case qbct128C:
    case qbctEAN128A:
    case qbctEAN128B:
    case qbctEAN128C:
        return Code_128(AText);
    case qbct93:
        return Code_93(AText);
    case qbct93Extended:
        return Code_93Extended(AText);
    case qbctMSI:
        return Code_MSI(AText);
    case qbctPostNet:
        return Code_PostNet(AText);
    case qbctCodabar:
        return Code_Codabar(AText);
    case qbctEAN8:
        return Code_EAN8(AText);
    case qbctEAN13:
        return Code_EAN13(AText);
    case qbctUPC_A:
        return Code_UPC_A(AText);
    case qbctUPC_E0:
        return Code_UPC_E(AText, 0);
    case qbctUPC_E1:
        return Code_UPC_E(AText, 1);
    case qbctUPC_Supp2:
        return Code_Supp2(AText);
    case qbctUPC_Supp5:
        return Code_Supp5(AText);
    default:
        throw EQvGDIBarcode(std::string(FClassName) + ": wrong BarcodeType");
    }
}

// Digits in pairs, the bars of the first interleaved with the gaps of the second. An odd
// count takes the check digit when that is on; otherwise it cannot be encoded.
std::string TQvGDIBarcode::Code_2_5_interleaved(std::string_view AData) {
    std::string AText(AData);
    if (FCheckSum && AText.size() % 2 == 1) AText = DoCheckSumming(AText);
    if (AText.size() % 2 == 1) return Invalid();
    FTextCS = AText;
    std::string out = "5050";
    for (size_t i = 0; i < AText.size(); i += 2) {
        const char* a = kTable2of5[Digit(AText[i])];
        const char* b = kTable2of5[Digit(AText[i + 1])];
        for (int j = 0; j < 5; ++j) {
            out += a[j] == '1' ? '6' : '5';
            out += b[j] == '1' ? '1' : '0';
        }
    }
    return out + "605";
}

std::string TQvGDIBarcode::Code_2_5_industrial(std::string_view AText) {
    std::string out = "55055050";
    for (char c : AText)
        for (int j = 0; j < 5; ++j)
            out += kTable2of5[Digit(c)][j] == '1' ? "60" : "50";
    return out + "55050550";
}

std::string TQvGDIBarcode::Code_2_5_matrix(std::string_view AText) {
    std::string out = "705050";
    for (char c : AText) {
        const char* e = kTable2of5[Digit(c)];
        for (int j = 0; j < 5; ++j)
            out += j % 2 == 0 ? (e[j] == '1' ? '6' : '5') : (e[j] == '1' ? '1' : '0');
        out += '0';
    }
    return out + "70505";
}

// Start, each character and its narrow gap, the modulo 43 check character when on, stop.
// A character outside the 43-character set cannot be encoded.
std::string TQvGDIBarcode::Code_39(std::string_view AText) {
    std::string out = NarrowWide(kCode39[43]) + "0";
    int sum = 0;
    for (char c : AText) {
        size_t v = kCode39Chars.find(c);
        if (v == std::string_view::npos || v == 43) return Invalid();
        sum += static_cast<int>(v);
        out += NarrowWide(kCode39[v]) + "0";
    }
    if (FCheckSum) out += NarrowWide(kCode39[sum % 43]) + "0";
    return out + NarrowWide(kCode39[43]);
}

std::string TQvGDIBarcode::Code_39Extended(std::string_view AText) {
    std::string mapped;
    for (unsigned char c : AText) {
        if (c > 127) return Invalid();
        mapped += kFullAscii[c];
    }
    return Code_39(mapped);
}

// Start, characters, check characters C and K, stop with its termination bar.
std::string TQvGDIBarcode::Code_93(std::string_view AText) {
    std::vector<int> values;
    for (char c : AText) {
        size_t v = kCode93Chars.find(c);
        if (v == std::string_view::npos) return Invalid();
        values.push_back(static_cast<int>(v));
    }
    auto check = [&values](int AMaxWeight) {
        int sum = 0;
        for (size_t i = 0; i < values.size(); ++i)
            sum += values[values.size() - 1 - i] * static_cast<int>(i % AMaxWeight + 1);
        return sum % 47;
    };
    values.push_back(check(20));
    values.push_back(check(15));
    std::string widths = "111141";
    for (int v : values)
        widths += kCode93[v];
    return Convert(widths + "1111411");
}

std::string TQvGDIBarcode::Code_93Extended(std::string_view AText) {
    std::string mapped;
    for (unsigned char c : AText) {
        if (c > 127) return Invalid();
        for (const char* p = kFullAscii[c]; *p; ++p) {
            bool shift = p[1] != '\0';
            switch (shift ? *p : '\0') {
            case '$':
                mapped += '[';
                break;
            case '%':
                mapped += ']';
                break;
            case '/':
                mapped += '{';
                break;
            case '+':
                mapped += '}';
                break;
            default:
                mapped += *p;
                break;
            }
        }
    }
    return Code_93(mapped);
}

// Four bits per digit, most significant first, and the modulo 10 check digit.
std::string TQvGDIBarcode::Code_MSI(std::string_view AText) {
    std::string odd, even;
    for (size_t i = 0; i < AText.size(); ++i) // position 1 is the rightmost digit
        ((AText.size() - i) % 2 == 1 ? odd : even) += AText[i];
    int s = 0; // digit sum of the doubled number, the same as summing each digit doubled
    for (char c : odd)
        s += quersumme(2 * Digit(c));
    for (char c : even)
        s += Digit(c);
    std::string digits = std::string(AText) + static_cast<char>('0' + (10 - s % 10) % 10);
    std::string out = "60";
    for (char c : digits)
        for (int bit = 3; bit >= 0; --bit)
            out += (Digit(c) >> bit) & 1 ? "60" : "51";
    return out + "515";
}

std::string TQvGDIBarcode::Code_PostNet(std::string_view AText) {
    std::string out = "51";
    for (char c : AText)
        for (int j = 0; j < 5; ++j) {
            out += kPostNet[Digit(c)][j] == '1' ? '5' : 'A';
            out += '1';
        }
    return out + "5";
}

// Start A, the data characters each with a narrow gap, stop B. The start/stop characters
// A to D cannot stand in the data.
std::string TQvGDIBarcode::Code_Codabar(std::string_view AText) {
    std::string out = NarrowWide(kCodabar[16]) + "0";
    for (char c : AText) {
        size_t v = kCodabarChars.find(c);
        if (v == std::string_view::npos || v >= 16) return Invalid();
        out += NarrowWide(kCodabar[v]) + "0";
    }
    return out + NarrowWide(kCodabar[17]);
}

std::string TQvGDIBarcode::Code_EAN8(std::string_view AText) {
    if (!DoChecksum(AText, 7)) return {};
    return EanSymbol(std::string_view(FTextCS).substr(0, 8), nullptr);
}

std::string TQvGDIBarcode::Code_EAN13(std::string_view AText) {
    if (!DoChecksum(AText, 12)) return {};
    // The first digit is not drawn: it chooses the parity of the left half.
    return EanSymbol(std::string_view(FTextCS).substr(1, 12), kEan13Parity[Digit(FTextCS[0])]);
}

std::string TQvGDIBarcode::Code_UPC_A(std::string_view AText) {
    if (!DoChecksum(AText, 11)) return {};
    return EanSymbol(std::string_view(FTextCS).substr(0, 12), nullptr);
}

// Six digits; the check digit of the expanded UPC-A number selects the parity (number
// system 1 the complement of system 0) and is shown, not written.
std::string TQvGDIBarcode::Code_UPC_E(std::string_view AText, int ANumberSystem) {
    if (AText.size() != 6 || !FCheckSum) return Invalid();
    char check = CheckSumModulo10(ExpandUpcE(AText, ANumberSystem)).back();
    FTextCS = std::string(AText) + check;
    const char* parity = kUpcEParity[Digit(check)];
    std::string out = "505";
    out.reserve(100);
    for (int i = 0; i < 6; ++i) {
        char set = parity[i];
        if (ANumberSystem == 1) set = set == 'A' ? 'B' : 'A';
        AppendEanDigit(out, AText[i], set);
    }
    return out + "050505";
}

std::string TQvGDIBarcode::Code_Supp2(std::string_view AText) {
    if (AText.size() != 2) return Invalid();
    static const char* const kParity[4] = {"AA", "AB", "BA", "BB"};
    const char* parity = kParity[(Digit(AText[0]) * 10 + Digit(AText[1])) % 4];
    std::string out = "506";
    AppendEanDigit(out, AText[0], parity[0]);
    out += "05";
    AppendEanDigit(out, AText[1], parity[1]);
    return out;
}

std::string TQvGDIBarcode::Code_Supp5(std::string_view AText) {
    if (AText.size() != 5) return Invalid();
    std::string t = getSupp(std::string(AText) + "0");
    const char* parity = kUpcEParity[Digit(t[5])] + 1;
    std::string out = "506";
    for (int i = 0; i < 5; ++i) {
        if (i > 0) out += "05";
        AppendEanDigit(out, AText[i], parity[i]);
    }
    return out;
}

// Code 128 and EAN-128: start, (FNC1,) the symbols of the code set, check symbol, stop.
// Characters outside the set, digits that do not pair up, and non-digit pairs in set C
// cannot be encoded.
std::string TQvGDIBarcode::Code_128(std::string_view AText) {
    const bool ean = FType >= qbctEAN128A;
    const int set = ean ? FType - qbctEAN128A : FType - qbct128A; // 0 A, 1 B, 2 C
    std::string checked;
    if (ean && FCheckSum && FCheckSumMethod == csmModulo10) {
        checked = std::string(AText) + CheckSumModulo10(RemoveFnc1(AText)).back();
        AText = checked;
        FTextCS = checked;
    }
    std::string out;
    out.reserve((AText.size() + 4) * 6 + 7);
    int sum = 0, pos = 0;
    auto add = [&](int AValue) { // every symbol weighs its value by its position
        sum += AValue * (pos == 0 ? 1 : pos);
        ++pos;
        AppendWidths(out, kCode128[AValue]);
    };
    add(103 + set);
    if (ean) add(kFnc1);
    for (size_t i = 0; i < AText.size();) {
        if (AText.substr(i, kFnc1Text.size()) == kFnc1Text) {
            add(kFnc1);
            i += kFnc1Text.size();
        } else if (set == 2) {
            if (i + 1 >= AText.size() || !AllDigits(AText.substr(i, 2))) return Invalid();
            add(Digit(AText[i]) * 10 + Digit(AText[i + 1]));
            i += 2;
        } else {
            unsigned char c = static_cast<unsigned char>(AText[i++]);
            if (c < ' ' || c > (set == 0 ? '_' : '~')) return Invalid();
            add(c - ' ');
        }
    }
    add(sum % 103);
    AppendWidths(out, "2331112");
    return out;
}

void TQvGDIBarcode::OneBarProps(char ACode, int32_t& AWidth, TQvGDIBarKind& AKind) const {
    if (ACode >= '0' && ACode <= '3') {
        AWidth = FModules[ACode - '0'];
        AKind = white;
    } else if (ACode >= '5' && ACode <= '8') {
        AWidth = FModules[ACode - '5'];
        AKind = black;
    } else if (ACode >= 'A' && ACode <= 'D') {
        AWidth = FModules[ACode - 'A'];
        AKind = black_half;
    } else {
        throw EQvGDIBarcode(std::string(FClassName) + ": internal Error");
    }
}

namespace {
// Per line-pattern character: its width (0 narrow .. 3 twice wide; -1 for a character outside
// the pattern) and its module value.
struct TPatternElement {
    int8_t Width;
    uint8_t Value;
};
constexpr std::array<TPatternElement, 128> kPatternElements = [] {
    // Filled explicitly: GCC 12 at -O2 read zero for default member initializers here.
    std::array<TPatternElement, 128> t{};
    for (TPatternElement& e : t)
        e = {-1, 0};
    for (int k = 0; k < 4; ++k) {
        t[size_t('0' + k)] = {int8_t(k), 0};
        t[size_t('5' + k)] = {int8_t(k), 255};
        t[size_t('A' + k)] = {int8_t(k), 127};
    }
    return t;
}();
} // namespace

void TQvGDIBarcode::DoLines(std::string_view AData, std::vector<int32_t>& ALines) const {
    const int32_t width[4] = {std::max(FModules[0], 0), std::max(FModules[1], 0),
                              std::max(FModules[2], 0), std::max(FModules[3], 0)};
    size_t n = 0;
    for (char c : AData) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 128 || kPatternElements[u].Width < 0) // as OneBarProps
            throw EQvGDIBarcode(std::string(FClassName) + ": internal Error");
        n += static_cast<size_t>(width[kPatternElements[u].Width]);
    }
    const int32_t widest = *std::max_element(FModules.begin(), FModules.end());
    if (widest > 4) {
        ALines.resize(n + 1);
        int32_t* out = ALines.data();
        for (char c : AData) {
            const TPatternElement e = kPatternElements[static_cast<unsigned char>(c)];
            out = std::fill_n(out, width[e.Width], int32_t(e.Value));
        }
        *out = 0;
        return;
    }
    // Elements of at most 4 modules: write 4 entries each and move on by the width (the next
    // element overwrites the excess), with 4 spare entries at the end.
    ALines.resize(n + 4);
    int32_t* out = ALines.data();
    for (char c : AData) {
        const TPatternElement e = kPatternElements[static_cast<unsigned char>(c)];
        const int32_t v = e.Value;
        out[0] = out[1] = out[2] = out[3] = v;
        out += width[e.Width];
    }
    *out = 0;
    ALines.resize(n + 1);
}

int32_t TQvGDIBarcode::GetWidth() {
    std::string data = MakeData();
    int32_t sum = 0;
    for (char c : data) {
        int32_t w = 0;
        TQvGDIBarKind kind = white;
        OneBarProps(c, w, kind);
        sum += w;
    }
    return sum;
}

// Quiet zones in narrow modules as the symbologies' specifications give them.
void TQvGDIBarcode::QuietZones(int32_t& ALeft, int32_t& ARight) const {
    switch (FType) {
    case qbctEAN8:
        ALeft = ARight = 7;
        break;
    case qbctEAN13:
        ALeft = 11, ARight = 7;
        break;
    case qbctUPC_A:
        ALeft = ARight = 9;
        break;
    case qbctUPC_E0:
    case qbctUPC_E1:
        ALeft = 9, ARight = 7;
        break;
    case qbctUPC_Supp2:
    case qbctUPC_Supp5:
        ALeft = 7, ARight = 5;
        break;
    case qbctMSI:
        ALeft = ARight = 12;
        break;
    case qbctPostNet:
        ALeft = ARight = 6;
        break;
    default:
        ALeft = ARight = 10;
        break;
    }
}
