// The object model: number and text forms, containers, streams and dates.
#include "graphics/pdf/QvGDIPdfTypes.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// Checks the text that PDF objects turn into, from single numbers and strings up to dictionaries,
// indirect objects, compressed streams and dates. Objects write themselves into a byte buffer,
// which a helper returns for comparison with the exact expected bytes. Containers write their
// direct items in place and numbered objects as references, which a manager resolves again. Number
// formatting and compression are also compared with a reference implementation over many inputs,
// since their results must match it byte for byte.
std::string Written(const TPdfObject& AObject) {
    TPdfBuffer out;
    AObject.WriteToStream(out);
    return out;
}

// A value is scaled by 100, has a half added and is cut toward zero, then is multiplied by 0.75; Y
// is 842 minus that. 10.005 becomes 10.01 and then 7.5075. Below zero the added half moves values
// up: -0.126 gives -12.6 + 0.5 = -12.1, cut to -12, so -0.12 and -0.09. In the same way -40
// becomes -39.99.
TEST(PdfNumbers, CoordinatesRoundToHundredthsThenScale) {
    struct TCase {
        double Value;
        const char* X;
        const char* Y;
    } cases[] = {
        {100, "75", "767"},
        {0, "0", "842"},
        {10.004, "7.5", "834.5"},
        {10.005, "7.5075", "834.4925"},
        {0.125, "0.0975", "841.9025"},
        {-0.126, "-0.09", "842.09"},
        {-0.124, "-0.0825", "842.0825"},
        {1122.67, "842.0025", "-0.0025"},
        {-40, "-29.9925", "871.9925"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(_FloatToStrRX(c.Value), c.X) << c.Value;
        EXPECT_EQ(_FloatToStrRY(c.Value), c.Y) << c.Value;
    }
}

TEST(PdfNumbers, RealsHaveFifteenDigitsAndNoExponent) {
    EXPECT_EQ(_FloatToStrR(192 / 255.0), "0.752941176470588");
    EXPECT_EQ(_FloatToStrR(842), "842");
    EXPECT_EQ(_FloatToStrR(-1.5), "-1.5");
    EXPECT_EQ(_FloatToStrR(0.00001), "0.00001");
    // PDF numbers have no exponent form, so small values are spelled out in full.
    EXPECT_EQ(_FloatToStrR(1e-7), "0.0000001");
    // Large values are cut to 1000000000 instead of being written at full length.
    EXPECT_EQ(_FloatToStrR(1e20), "1000000000");
    EXPECT_EQ(Written(TPdfReal(0.5)), "0.5");
}

// What the general formatter prints at 15 significant digits, where that has no exponent: the
// form every real had before short decimals got a formatter of their own.
std::string GeneralForm(double AValue) {
    char buf[64];
    // to_chars ignores the locale and adds no terminator, so the string is built from the end
    // pointer it returns.
    auto res = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::general, 15);
    return std::string(buf, res.ptr);
}

TEST(PdfNumbers, ShortDecimalsPrintAsTheGeneralFormatterDoes) {
    // These sit at the edges: 1e-4 is the smallest power of ten the general form prints without an
    // exponent, 1e9 is where large values are cut, and 0.9999995 has one decimal more than its
    // neighbour.
    std::vector<double> values = {1e-4,
                                  0.0001000001,
                                  0.00015,
                                  0.001,
                                  0.5,
                                  0.75,
                                  1,
                                  4,
                                  10,
                                  0.1 + 0.2,
                                  1.0 / 3,
                                  2.675,
                                  7.5075,
                                  123456.789,
                                  999999999.999999,
                                  1e9,
                                  0.999999,
                                  0.9999995,
                                  1e9 - 1e-6,
                                  16777216.5};
    for (int i = 0; i < 256; ++i)
        values.push_back(i / 255.0); // colour components
    // Values rounded to a few places, as matrices, dashes and opacities are, and sums and
    // products that are not short decimals.
    std::mt19937_64 random(110);
    std::uniform_real_distribution<double> range(-2e4, 2e4);
    for (int i = 0; i < 200000; ++i) {
        const double v = range(random);
        // The number of decimals runs from 0 to 7. With p = 100, 123.4567 becomes 123.46.
        const double p = std::pow(10.0, i % 8);
        values.push_back(std::round(v * p) / p);
        values.push_back(v * 0.75);
        values.push_back(v / 7e6);
    }
    for (double v : values) {
        for (double value : {v, -v}) {
            const std::string general = GeneralForm(value);
            // Zero is left out because the general form prints negative zero as "-0". Exponent
            // forms are left out because they are not valid in a PDF.
            if (value != 0 && general.find('e') == std::string::npos) {
                // ASSERT stops at the first mismatch; over a million comparisons could otherwise
                // flood the log.
                ASSERT_EQ(_FloatToStrR(value), general);
            }
        }
    }
}

TEST(PdfNumbers, ADecimalCommaLocaleChangesNothing) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string it returned.
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "sv_SE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma";
    EXPECT_EQ(_FloatToStrR(0.25), "0.25");
    EXPECT_EQ(_FloatToStrRX(10.005), "7.5075");
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(PdfTexts, LiteralsAreEscapedAndWinAnsi) {
    EXPECT_EQ(Written(TPdfString("a(b)c\\d")), "(a\\(b\\)c\\\\d)");
    EXPECT_EQ(Written(TPdfString("\r\n\t\b\f")), "(\\r\\n\\t\\b\\f)");
    EXPECT_EQ(Written(TPdfString("ä")), "(\xE4)");
    // A letter the code page lacks becomes "?" in a plain string, whereas a text string keeps it
    // as UTF-16.
    EXPECT_EQ(Written(TPdfString("α")), "(?)");
    // Outside the Basic Multilingual Plane: hexadecimal UTF-16 units.
    EXPECT_EQ(Written(TPdfString("\xF0\x9F\x98\x80")), "<D83DDE00>");
    // A text string starts with the byte order mark FEFF and a language tag, "en" between two
    // escape units; then come the surrogates D83D and DE00 for U+1F600.
    EXPECT_EQ(Written(TPdfText("\xF0\x9F\x98\x80")), "<FEFF001B656E001BD83DDE00>");
}

TEST(PdfTexts, TextStringsKeepEveryCharacter) {
    EXPECT_EQ(Written(TPdfText("Åre")), "(\xC5re)");
    // The euro sign and Greek read differently in PDFDocEncoding: UTF-16 instead.
    EXPECT_EQ(Written(TPdfText("5 €")), "<FEFF001B656E001B0035002020AC>");
    EXPECT_EQ(Written(TPdfText("α")), "<FEFF001B656E001B03B1>");
}

TEST(PdfNames, SpecialCharactersAreHexEscaped) {
    EXPECT_EQ(Written(TPdfName("Helvetica-Bold+1")), "/Helvetica-Bold+1");
    // The "#" must be escaped as well, or a reader would take it for the start of an escape.
    EXPECT_EQ(Written(TPdfName("a b#c/d")), "/a#20b#23c#2Fd");
    EXPECT_EQ(Written(TPdfName("x\x7F")), "/x#7F");
    // The letter is first turned into its single code page byte E5, then escaped, so it gives one
    // escape and not two for its UTF-8 bytes.
    EXPECT_EQ(Written(TPdfName("å")), "/#E5");
}

TEST(PdfContainers, ArraysAndDictionariesWriteTheirForms) {
    TPdfArray empty(nullptr);
    EXPECT_EQ(Written(empty), "[]");
    EXPECT_EQ(Written(*TPdfArray::CreateNumArray(nullptr, {0, 0, 596, 842})), "[0 0 596 842 ]");
    TPdfDictionary dict(nullptr);
    EXPECT_EQ(Written(dict), "<<\r\n>>");
    dict.AddNameItem("Type", "Page");
    dict.AddNumberItem("Count", 1);
    // An internal item can be looked up by name but is left out of the written dictionary.
    dict.AddInternalItem("_Font", std::make_unique<TPdfName>("Arial"));
    dict.AddNameItem("Type", "Pages"); // a re-added key moves to the end
    EXPECT_EQ(Written(dict), "<<\r\n/Count 1\r\n/Type /Pages\r\n>>");
    ASSERT_NE(dict.PdfNameByName("_Font"), nullptr);
    EXPECT_EQ(dict.PdfNameByName("_Font")->Value(), "Arial");
    // Lookup checks the type too: the key exists, but it holds a name and not a number.
    EXPECT_EQ(dict.PdfNumberByName("Type"), nullptr);
    EXPECT_THROW(dict.AddItem("X", std::unique_ptr<TPdfObject>()), EPdfInvalidValue);
}

TEST(PdfContainers, IndirectObjectsAreReferencedAndResolved) {
    struct TMgr : TPdfObjectMgr {
        std::vector<std::unique_ptr<TPdfObject>> Objects;
        TPdfObject* AddObject(std::unique_ptr<TPdfObject> AObject) override {
            Objects.push_back(std::move(AObject));
            // Numbers start at 1, so object n sits at index n - 1, which is what GetObject relies
            // on.
            Objects.back()->SetObjectNumber(static_cast<int32_t>(Objects.size()));
            return Objects.back().get();
        }
        TPdfObject* GetObject(int32_t AId) const override {
            return AId >= 1 && AId <= int(Objects.size()) ? Objects[AId - 1].get() : nullptr;
        }
    } mgr;
    auto* font = mgr.Register(std::make_unique<TPdfDictionary>(&mgr));
    TPdfDictionary page(&mgr);
    // The font has an object number, so the page stores a reference to it and not its contents.
    page.AddItem("Font", *font);
    EXPECT_EQ(Written(page), "<<\r\n/Font 1 0 R\r\n>>");
    EXPECT_EQ(page.ValueByName("Font"), font);
    TPdfBuffer top;
    font->WriteValueToStream(top);
    EXPECT_EQ(top, "1 0 obj\r\n<<\r\n>>\r\nendobj\r\n");
    // The page was never registered and has no number, so it cannot be written as an object of its
    // own.
    EXPECT_THROW(page.WriteValueToStream(top), EPdfInvalidOperation);
    TPdfDictionary orphan(nullptr);
    orphan.AddItem("Font", *font);
    // Without a manager there is nothing to resolve the reference with, so the lookup gives null.
    EXPECT_EQ(orphan.ValueByName("Font"), nullptr);
}

// A compressor kept between streams writes what a fresh one writes (zlib's compress2), at
// every level, with the levels interleaved and after an empty stream.
TEST(PdfStreams, DeflatedBytesEqualZlibsOneCall) {
    std::mt19937 random(110);
    std::string noise(300000, '\0');
    for (char& c : noise)
        c = char(random());
    std::string page;
    for (int i = 0; page.size() < 200000; ++i)
        page += "0.25 0.25 0.25 rg\n/F1 6.75 Tf\nBT\n33 " + std::to_string(743 - i % 700) +
                " Td\n(G\xF6teborg Hamn " + std::to_string(i) + ") Tj\nET\n";
    // Empty, tiny, repetitive and random inputs follow one another, so state left over from one
    // stream would show in the next.
    const std::string inputs[] = {"", "x", page.substr(0, 300), page, noise, page + noise + page};
    // In the second round even the first input meets compressors that have already been used.
    for (int round = 0; round < 2; ++round)
        for (const std::string& input : inputs)
            for (int level : {-1, 9, 1, 0, 6}) {
                // The size goes in as the worst-case capacity and comes back as the real length,
                // to which the buffer is then cut.
                uLongf size = compressBound(static_cast<uLong>(input.size()));
                std::string fresh(size, '\0');
                ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(fresh.data()), &size,
                                    reinterpret_cast<const Bytef*>(input.data()),
                                    static_cast<uLong>(input.size()), level),
                          Z_OK);
                fresh.resize(size);
                ASSERT_EQ(PdfDeflate(input, level), fresh) << input.size() << " " << level;
            }
    // Levels run from -1 (zlib's default) to 9; any other gives an empty result, which a real
    // stream never is, since even empty input deflates to some bytes.
    EXPECT_EQ(PdfDeflate("x", 10), "");
}

TEST(PdfStreams, LengthCountsTheDataOnly) {
    TPdfStream stream(nullptr);
    stream.Stream() = "0 0 m\n";
    stream.Attributes().AddNameItem("Subtype", "Form");
    // The line break before endstream is a separator and is not counted: the data is 6 bytes with
    // its own newline.
    EXPECT_EQ(
        Written(stream),
        "<<\r\n/Length 6\r\n/Filter []\r\n/Subtype /Form\r\n>>\r\nstream\r\n0 0 m\n\nendstream");
}

TEST(PdfDates, WrittenAndReadBack) {
    rtl::TDateTime t = rtl::EncodeDate(2026, 2, 1) + rtl::EncodeTime(9, 5, 7, 0);
    EXPECT_EQ(_DateTimeToPdfDate(t), "D:20260201090507");
    EXPECT_DOUBLE_EQ(_PdfDateToDateTime("D:20260201090507"), t);
    // The form has a fixed length, "D:" and 14 digits. One digit short, a sign among the digits
    // and a day that does not exist, 31 February, are all refused.
    EXPECT_THROW(_PdfDateToDateTime("D:2026020109050"), rtl::EConvertError);
    EXPECT_THROW(_PdfDateToDateTime("D:2026!201090507"), rtl::EConvertError);
    EXPECT_THROW(_PdfDateToDateTime("D:20260231090507"), rtl::EConvertError);
}

} // namespace
