// Barcode encoder: modules against zint's, check digits, refusals of data a symbology cannot
// encode, and the wrong-type errors.
#include "graphics/render/QVRBarcode.h"
#include "graphics/render/QvGDIBarcode.h"

#include "RenderTestUtil.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Checks the barcode encoder without drawing anything. MakeData turns the text into a pattern
// string and decides Valid() and TextCS(), DoLines expands the pattern to one value per module,
// and Encode() joins these steps into a bit string that is compared with zint's dump or measured.
// Type, ratio and text are therefore set before MakeData, and the results are read after it.
// Refusals of data show as an empty pattern with Valid() false, while a wrong type raises
// EQvGDIBarcode.
struct TEncoded {
    bool Valid;
    std::string Bits; // '1' black (full or half), '0' white, without the trailing module
    std::string TextCS;
};

// Bits stays empty for refused data, so a caller has to look at Valid before it draws conclusions
// from the bits.
TEncoded Encode(TQvGDIBarcodeType AType, const std::string& AText, double ARatio = 2.0) {
    TQvGDIBarcode bc;
    bc.SetType(AType);
    bc.SetRatio(ARatio);
    bc.SetText(AText);
    std::string pattern = bc.MakeData();
    TEncoded e{bc.Valid(), {}, bc.TextCS()};
    if (!bc.Valid()) {
        EXPECT_TRUE(pattern.empty());
        return e;
    }
    std::vector<int32_t> lines;
    bc.DoLines(pattern, lines);
    // DoLines adds one white module after the symbol. It has to be there, and the loop below stops
    // short of it, so Bits.size() is the width of the symbol itself.
    EXPECT_EQ(lines.back(), 0);
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        e.Bits += lines[i] ? '1' : '0';
    return e;
}

// zint's --dump row as module bits, trailing padding dropped (every symbol ends in a bar).
std::string ZintBits(const std::string& AArgs) {
    bool ok = false;
    std::string out = zvtest::RunCommand("zint --dump " + AArgs + " 2>&1", &ok);
    EXPECT_TRUE(ok) << AArgs << ": " << out;
    std::string bits;
    for (char c : out) {
        // Each hexadecimal digit of the dump stands for four modules, highest bit first: 'A'
        // becomes 1010. Spaces and line ends give -1 and are passed over.
        int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                            : -1;
        if (v >= 0)
            for (int b = 3; b >= 0; --b)
                bits += (v >> b) & 1 ? '1' : '0';
    }
    // Cuts the zeros that fill up the last digit: "A8" is 10101000 and becomes 10101. Without any
    // '1' find_last_of returns npos, npos + 1 wraps to 0 and the result is empty.
    return bits.substr(0, bits.find_last_of('1') + 1);
}

} // namespace

TEST(Barcode, ModulesEqualZint) {
    if (!zvtest::HasTool("zint")) GTEST_SKIP() << "zint not installed";
    struct Case {
        TQvGDIBarcodeType type;
        const char* data;
        // The data can differ from ours where zint wants the frame spelled out: Codabar "40156" is
        // "A40156B" for zint, and UPC-E with number system 1 needs that digit in front, "1123456".
        const char* zint; // arguments of zint for the same symbol
        // Wide to narrow ratio for SetRatio. The interleaved 2 of 5 rows need 3 to match the
        // widths zint draws; the other rows use 2.
        double ratio;
    } cases[] = {
        {qbctEAN13, "400638133393", "-b 13 -d 400638133393", 2},
        {qbctEAN13, "5901234123457", "-b 13 -d 590123412345", 2}, // full length, right check
        {qbctEAN8, "9638507", "-b 13 -d 9638507", 2},
        {qbctUPC_A, "03600029145", "-b 34 -d 03600029145", 2},
        {qbctUPC_E0, "123456", "-b 37 -d 123456", 2},
        {qbctUPC_E0, "654321", "-b 37 -d 654321", 2},
        {qbctUPC_E1, "123456", "-b 37 -d 1123456", 2},
        {qbct128B, "Zorvand-42", "-b 60 -d Zorvand-42", 2},
        {qbct128B, "a b~c{}|", "-b 60 -d 'a b~c{}|'", 2},
        {qbct128C, "12345678", "-b 20 -d 12345678", 2},
        {qbct128C, "00990155", "-b 20 -d 00990155", 2},
        {qbct93, "ABC-93", "-b 25 -d ABC-93", 2},
        {qbct93, "TEST 93/$.+%", "-b 25 -d 'TEST 93/$.+%'", 2},
        {qbctMSI, "1234", "-b 47 --vers=1 -d 1234", 2},
        {qbctMSI, "80523", "-b 47 --vers=1 -d 80523", 2},
        {qbctCodabar, "40156", "-b 18 -d A40156B", 2},
        {qbctCodabar, "31-$:/.+", "-b 18 -d 'A31-$:/.+B'", 2},
        {qbct39, "123456", "-b 8 --vers=1 -d 123456", 2},
        {qbct39, "CODE-39 $/+%.", "-b 8 --vers=1 -d 'CODE-39 $/+%.'", 2},
        {qbct39, "ZORVAND", "-b 8 --vers=1 -d ZORVAND", 2},
        {qbct93Extended, "zorvand 42", "-b 25 -d 'zorvand 42'", 2},
        {qbct93Extended, "Abc!x~", "-b 25 -d 'Abc!x~'", 2},
        {qbct39Extended, "zorvand 42", "-b 9 --vers=1 -d 'zorvand 42'", 2},
        {qbct39Extended, "Abc!x~", "-b 9 --vers=1 -d 'Abc!x~'", 2},
        {qbct2_5_interleaved, "1234567", "-b 3 --vers=1 -d 1234567", 3},
        {qbct2_5_interleaved, "00123456789", "-b 3 --vers=1 -d 00123456789", 3},
    };
    for (const Case& c : cases) {
        TEncoded e = Encode(c.type, c.data, c.ratio);
        ASSERT_TRUE(e.Valid) << c.data;
        EXPECT_EQ(e.Bits, ZintBits(c.zint)) << QvGDIBarcodeNames[c.type].Name << " " << c.data;
    }
    // Add-ons: zint draws them after an EAN-13; the add-on's modules end its row.
    struct AddOn {
        TQvGDIBarcodeType type;
        const char* data;
    } addOns[] = {{qbctUPC_Supp2, "12"},
                  {qbctUPC_Supp2, "07"},
                  {qbctUPC_Supp5, "52495"},
                  {qbctUPC_Supp5, "90000"}};
    for (const AddOn& a : addOns) {
        TEncoded e = Encode(a.type, a.data);
        ASSERT_TRUE(e.Valid) << a.data;
        std::string z = ZintBits(std::string("-b 13 -d 400638133393+") + a.data);
        // Only the tail is compared, because zint's row starts with the EAN-13 symbol that the
        // add-on encoder does not produce.
        EXPECT_TRUE(z.ends_with(e.Bits)) << a.data << "\nours " << e.Bits << "\nzint " << z;
        // Two digits take 4 + 2 * 7 modules and one separator of 2, which is 20; five digits take
        // 4 + 5 * 7 and four separators, which is 47.
        EXPECT_EQ(e.Bits.size(), a.type == qbctUPC_Supp2 ? 20u : 47u);
    }
}

TEST(Barcode, NewEncoderDefaultsAndModules) {
    TQvGDIBarcode bc;
    EXPECT_EQ(bc.Type_(), qbct39);
    EXPECT_EQ(bc.Modul(), 1);
    EXPECT_EQ(bc.Ratio(), 2.0);
    EXPECT_TRUE(bc.Checksum());
    EXPECT_EQ(bc.CheckSumMethod(), csmModulo10);
    EXPECT_FALSE(bc.Valid());
    bc.MakeModules();
    EXPECT_EQ(bc.Modules(), (std::array<int32_t, 4>{1, 2, 3, 4}));
    struct Case {
        TQvGDIBarcodeType type;
        // The ratio asked for and the one in force after the limits of the type: Code 39 lifts 1.5
        // to 2.0, EAN-13 lowers 3.5 to 3.0, and Code 128 keeps 5.
        double ratio, clamped;
        // Width of the second module size, a whole number: a ratio of 2.5 stays 2.5 but gives 2
        // here.
        int32_t wide;
    } cases[] = {{qbct39, 1.5, 2.0, 2},
                 {qbct39, 2.5, 2.5, 2},
                 {qbct128B, 5, 5, 5},
                 {qbct2_5_matrix, 2, 2.25, 2},
                 {qbctEAN13, 3.5, 3.0, 3}};
    // One encoder goes through all rows, so each row also has to replace the ratio and modules
    // left by the row before.
    for (const Case& c : cases) {
        bc.SetType(c.type);
        bc.SetRatio(c.ratio);
        bc.MakeModules();
        EXPECT_EQ(bc.Ratio(), c.clamped) << c.ratio;
        EXPECT_EQ(bc.Modules()[1], c.wide) << c.ratio;
    }
    TQVRBarcode qvr;
    EXPECT_EQ(qvr.Type_(), qbctEAN13);
    EXPECT_STREQ(QVRBarcodeNames[qbct39].Name, "Code39");
}

TEST(Barcode, CheckDigitsAndDisplayText) {
    // Weights 3 and 1 alternate from the right and give the sum 89, so the digit 1 fills it up to
    // 90.
    EXPECT_EQ(CheckSumModulo10("400638133393"), "4006381333931");
    // The final 0 of the argument is only a place for the check digit and is replaced by the last
    // digit of the sum.
    EXPECT_EQ(getSupp("524950"), "524951"); // 3 (5 + 4 + 5) + 9 (2 + 9) = 141
    EXPECT_EQ(quersumme(1234), 10);
    // A gap becomes its width less one and a bar that plus 5, so width 2 gives '6' as a bar and
    // '1' as a gap.
    EXPECT_EQ(Convert("2122"), "6061"); // bar, gap, bar, gap
    struct Case {
        TQvGDIBarcodeType type;
        const char* data;
        // Digits added for EAN, UPC and 2 of 5 show up here, whereas Code 39 and MSI keep their
        // check character out of the text although it is among the modules.
        const char* textCS;
        // A Code 39 character is 12 modules at ratio 2 plus a gap of 1. No gap follows the stop,
        // so "123" with start, check and stop is 6 * 13 - 1 = 77.
        size_t modules;
    } cases[] = {
        {qbctEAN13, "400638133393", "4006381333931", 95},
        {qbctEAN13, " 400638133393 ", "4006381333931", 95}, // trimmed
        {qbctEAN13, "4006381333931", "4006381333931", 95},
        {qbctUPC_A, "036000291452", "036000291452", 95},
        {qbctEAN8, "9638507", "96385074", 67},
        {qbctUPC_E0, "123456", "1234565", 51},
        {qbct2_5_interleaved, "12345", "123457", 4 + 3 * 14 + 4}, // check digit 7 added
        {qbct2_5_interleaved, "1234", "1234", 4 + 2 * 14 + 4},    // even: none added
        {qbct39, "123", "123", 13 * 6 - 1},                       // start, 3, check, stop
        {qbct39, "", "", 13 * 3 - 1},                             // start, check, stop
        {qbct128C, "123456", "123456", 11 * 5 + 13},
        {qbctEAN128C, "010123456789012", "0101234567890127", 11 * 11 + 13}, // mod-10 digit added
        {qbctMSI, "1234", "1234", 3 + 5 * 12 + 4},                          // check digit 4 added
        {qbct93Extended, "a", "a", 9 * 5 + 10},
    };
    for (const Case& c : cases) {
        TEncoded e = Encode(c.type, c.data);
        EXPECT_TRUE(e.Valid) << c.data;
        EXPECT_EQ(e.TextCS, c.textCS) << c.data;
        if (c.modules) {
            EXPECT_EQ(e.Bits.size(), c.modules) << c.data;
        }
    }
    // MSI "1234" ends in the digit 4 (0100) then the stop: ...narrow, wide, narrow, narrow.
    EXPECT_TRUE(Encode(qbctMSI, "1234")
                    .Bits.ends_with("100"
                                    "110"
                                    "100"
                                    "100"
                                    "1001"));
    TQvGDIBarcode bc;
    bc.SetText("12");
    EXPECT_EQ(bc.GetWidth(), bc.GetWidth()); // no check character piles up
}

// Data a symbology cannot encode is refused, never dropped or changed; a reused encoder that
// encoded good data before reports the refusal.
TEST(Barcode, UnencodableDataIsRefused) {
    // Some rows are wrong only in a detail: '*' is the start and stop character of Code 39, Code
    // 128 C needs digits in pairs, and full-length EAN and UPC data must carry the right check
    // digit, which is 1 and not 2 for 400638133393.
    struct Case {
        TQvGDIBarcodeType type;
        const char* data;
    } cases[] = {
        {qbct39, "abc"},
        {qbct39, "(01)123"},
        {qbct39, "\xC3\xA5\xC3\xA4"},
        {qbct39, "12*3"},
        {qbct39Extended, "\xC3\xB6"},
        {qbct128A, "abc"},
        {qbct128A, "A\tB"},
        {qbct128B, "caf\xC3\xA9"},
        {qbct128B, "a\nb"},
        {qbct128C, "12345"},
        {qbct128C, "12a4"},
        {qbct128C, "1234&FNC1;5"},
        {qbct2_5_interleaved, "1x"},
        {qbct93, "a"},
        {qbctCodabar, "12A3"},
        {qbctCodabar, "12x"},
        {qbctEAN13, "40063813339"},
        {qbctEAN13, "4006381333932"},
        {qbctEAN13, "40063813339312"},
        {qbctUPC_A, "036000291453"},
        {qbctEAN8, "96385075"},
        {qbctUPC_E0, "12345"},
        {qbctUPC_Supp2, "123"},
        {qbctUPC_Supp5, "1234"},
        {qbctEAN128C, "(01)12"},
        {qbctMSI, "12-3"},
        {qbctUnknown, "12a"},
    };
    for (const Case& c : cases) {
        TQvGDIBarcode bc;
        bc.SetType(c.type);
        bc.SetText(c.type == qbctUnknown ? "12" : "");
        // The result is ignored; the call only leaves the encoder in the state after a success, so
        // that a stale Valid() would be caught below. The types from qbctEAN8 on go straight to
        // the refused data.
        if (c.type != qbctUnknown && c.type != qbct2_5_interleaved && c.type < qbctEAN8)
            bc.MakeData(); // a valid symbol first
        bc.SetText(c.data);
        EXPECT_TRUE(bc.MakeData().empty()) << QvGDIBarcodeNames[c.type].Name << " " << c.data;
        EXPECT_FALSE(bc.Valid()) << QvGDIBarcodeNames[c.type].Name << " " << c.data;
    }
    // Interleaved 2 of 5 without its check digit needs an even count of digits.
    TQvGDIBarcode itf;
    itf.SetType(qbct2_5_interleaved);
    // With the check digit on, the same "12345" grows to "123457" and is accepted.
    itf.SetChecksum(false);
    itf.SetText("12345");
    EXPECT_TRUE(itf.MakeData().empty());
    EXPECT_FALSE(itf.Valid());
}

TEST(Barcode, WrongTypesRaise) {
    for (int type : {0, 24, 30, 255}) {
        TQvGDIBarcode bc;
        bc.SetType(static_cast<TQvGDIBarcodeType>(type));
        // The text has to be acceptable digits: "12a" with qbctUnknown is refused in the test
        // above without an exception, so it would not reach the type error.
        bc.SetText("123");
        try {
            bc.MakeData();
            ADD_FAILURE() << type;
        } catch (const EQvGDIBarcode& e) {
            EXPECT_STREQ(e.what(), "TQvGDIBarcode: wrong BarcodeType") << type;
        }
    }
    TQVRBarcode qvr;
    qvr.SetType(qbctQR);
    EXPECT_THROW(
        {
            try {
                qvr.MakeData();
            } catch (const EQvGDIBarcode& e) {
                EXPECT_STREQ(e.what(), "TQVRBarcode: wrong BarcodeType");
                // Passed on after the message check, so EXPECT_THROW still sees the exception and
                // also fails when none is raised.
                throw;
            }
        },
        EQvGDIBarcode);
}

// The module array agrees with OneBarProps character by character, for every byte (the
// table DoLines reads): a byte outside the pattern raises the internal error.
TEST(Barcode, LinesFollowOneBarProps) {
    TQvGDIBarcode bc;
    // Both sizes are needed, since DoLines takes another path once a narrow module is wider than
    // 1.
    for (int32_t modul : {1, 2}) { // modules 1, 2, 3, 4 and 2, 4, 6, 8 (DoLines' wide path)
        bc.SetModul(modul);
        bc.MakeModules();
        // From 128 on char(b) is negative where char is signed, so these rounds also try bytes
        // that would be a bad table index if used as they are.
        for (int b = 0; b < 256; ++b) {
            // The byte under test stands between a narrow bar and a narrow gap, which show whether
            // it took exactly its own width.
            const std::string pattern = {'5', char(b), '0'};
            std::vector<int32_t> lines;
            int32_t w = 0;
            TQvGDIBarKind kind = white;
            bool known = true;
            try {
                bc.OneBarProps(char(b), w, kind);
            } catch (const EQvGDIBarcode&) {
                known = false;
            }
            if (!known) {
                try {
                    bc.DoLines(pattern, lines);
                    ADD_FAILURE() << b;
                } catch (const EQvGDIBarcode& e) {
                    EXPECT_STREQ(e.what(), "TQvGDIBarcode: internal Error") << b;
                }
                continue;
            }
            bc.DoLines(pattern, lines);
            const int32_t n = bc.Modules()[0];
            // Bar, tested byte, gap and the trailing white module: with n = 2 and w = 4 that is 2
            // * 2 + 4 + 1 = 9.
            ASSERT_EQ(lines.size(), size_t(2 * n + w + 1)) << b;
            // White is 0, a full bar 255, and the half-height kinds share 127.
            const int32_t value = kind == white ? 0 : kind == black ? 255 : 127;
            for (int32_t i = 0; i < w; ++i)
                EXPECT_EQ(lines[size_t(n + i)], value) << b;
            // The last module of the bar in front and the first of the gap behind must be
            // untouched, or the run is shifted or too long.
            EXPECT_EQ(lines[size_t(n - 1)], 255);
            EXPECT_EQ(lines[size_t(n + w)], 0);
        }
    }
}

// Random bytes for every encoded type: no crash, and a pattern exactly when valid.
TEST(Barcode, RandomDataNeverBreaksTheEncoder) {
    // The fixed seed gives the same data on every run, so a failure can be repeated.
    std::mt19937 rng(28);
    const char alphabet[] = "0123456789ABCabc -.$/+%*&FNC1;\t\x80\xC3\xA5";
    for (int type = 1; type < qbctQR; ++type)
        for (int i = 0; i < 300; ++i) {
            std::string data;
            // Lengths run from 0 to 23, so empty text is tried too. The - 1 below keeps the
            // closing zero byte of the array out of the data.
            for (int n = rng() % 24; n > 0; --n)
                data += alphabet[rng() % (sizeof alphabet - 1)];
            TQvGDIBarcode bc;
            bc.SetType(static_cast<TQvGDIBarcodeType>(type));
            bc.SetText(data);
            std::string pattern = bc.MakeData();
            std::vector<int32_t> lines;
            // Also called with the empty pattern of refused data, which DoLines has to accept
            // without raising.
            bc.DoLines(pattern, lines);
            EXPECT_EQ(bc.Valid(), !pattern.empty()) << type << " " << data;
        }
}
