// Short bounded runs of random input through every reader of outside text: none may crash,
// hang or read out of bounds (run the ASan build to see the latter).
#include "platform/rtl/Base64.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Utf8.h"

#include <gtest/gtest.h>
#include <random>

using namespace rtl;

namespace {

// Random text drawn mostly from characters that mean something to the readers.
std::string RandomText(std::mt19937& rng) {
    static const std::string alphabet =
        "[]=;,\"' \t\r\n%.-+:/\\$0x19eEaAdDmMyYhHnNsSzZtTcC*\xC3\xA5\xE2\x82\xAC\xFF\x80";
    std::uniform_int_distribution<std::size_t> len(0, 40), pick(0, alphabet.size() - 1),
        byte(0, 255), coin(0, 9);
    std::string s;
    for (std::size_t n = len(rng); n > 0; --n)
        s += coin(rng) == 0 ? static_cast<char>(byte(rng)) : alphabet[pick(rng)];
    return s;
}

TEST(Fuzz, ReadersSurviveRandomText) {
    std::mt19937 rng(20261214);
    TMemIniFile ini("/nonexistent/fuzz.ini");
    for (int i = 0; i < 3000; ++i) {
        std::string s = RandomText(rng);
        TStringList lines;
        lines.SetText(s);
        ini.SetStrings(lines);
        TMemIniFile again("/nonexistent/fuzz.ini");
        TStringList text;
        ini.GetStrings(text);
        again.SetStrings(text);
        EXPECT_EQ(again.ToText(), ini.ToText()) << s; // a written file reads back the same

        TStringList d;
        d.StrictDelimiter = i % 2;
        d.Delimiter = i % 3 ? ',' : ';';
        d.SetDelimitedText(s);
        TStringList back;
        back.StrictDelimiter = d.StrictDelimiter;
        back.Delimiter = d.Delimiter;
        back.SetDelimitedText(d.DelimitedText());
        if (d.Count() > 0 && !(d.Count() == 1 && d[0].empty())) {
            EXPECT_EQ(back.ToVector(), d.ToVector()) << s;
        }

        std::string bytes;
        TryDecodeBase64(s, bytes);
        double v;
        TryStrToFloat(s, v);
        int n;
        TryStrToInt(s, n);
        FormatDateTime(s, 45356.5);
        try {
            Format(s, 1, 2.5, "x");
        } catch (const EConvertError&) {
        }
        EXPECT_TRUE(IsValidUtf8(Cp1252ToUtf8(s)));
        EXPECT_TRUE(IsValidUtf8(UpperCase(Cp1252ToUtf8(s))));
        Utf16Copy(s, i % 7, i % 5);
        SafeFileName(s);
    }
}

} // namespace
