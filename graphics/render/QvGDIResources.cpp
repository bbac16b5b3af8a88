// Palette swatches: reading GIMP palette files into G_QvSwatches.
#include "graphics/render/QvGDIResources.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Utf8.h"

#include <charconv>
#include <filesystem>
#include <system_error>

// A successful load replaces the whole table, so references and iterators into it must not be kept
// across one.
std::vector<uint32_t> G_QvSwatches;

namespace {

constexpr std::uintmax_t kMaxFileBytes = 16u << 20; // palettes are a few kB; 16 MB is plenty
constexpr size_t kMaxErrors = 32;                   // messages kept before "... more"
constexpr size_t kMaxQuote = 40;                    // bytes of a bad field quoted back

// Line feeds are absent because the text has already been cut into lines. Plain comparisons keep
// the result independent of the locale.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The fields of a line split at any run of blanks or tabs.
std::vector<std::string_view> SplitFields(std::string_view ALine, size_t AMax) {
    // The fields are views into ALine and hold only as long as the text behind it. Splitting stops
    // after AMax fields, which is how a colour's name gets ignored.
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < ALine.size() && out.size() < AMax) {
        while (i < ALine.size() && IsBlank(ALine[i]))
            ++i;
        size_t start = i;
        while (i < ALine.size() && !IsBlank(ALine[i]))
            ++i;
        // Blanks at the end of the line leave start at the end with nothing after it; the test
        // keeps that from becoming an empty field.
        if (i > start) out.push_back(ALine.substr(start, i - start));
    }
    return out;
}

// A channel 0..255 written as decimal digits only; false for anything else.
bool ParseChannel(std::string_view AField, uint32_t& AValue) {
    // For an unsigned target from_chars takes no sign, blank or prefix. "12a" fails because the
    // end is not reached, "256" by the range test and a number too big for unsigned by the error
    // code. AValue keeps its old content on failure.
    unsigned v = 0;
    auto [end, ec] = std::from_chars(AField.data(), AField.data() + AField.size(), v);
    if (ec != std::errc() || end != AField.data() + AField.size() || v > 255) return false;
    AValue = v;
    return true;
}

std::string Quote(std::string_view AField) {
    if (AField.size() <= kMaxQuote) return "\"" + std::string(AField) + "\"";
    return "\"" + std::string(AField.substr(0, kMaxQuote)) + "...\"";
}

bool StartsWith(std::string_view s, std::string_view p) {
    // substr shortens the count when s is shorter than p, so a short text compares unequal instead
    // of being read past its end.
    return s.substr(0, p.size()) == p;
}

// Collects messages, keeping the first kMaxErrors and counting the rest.
class TErrorSink {
public:
    // Keeps a reference, so the vector must outlive the sink. The closing count is written by the
    // destructor and appears only once the sink goes out of scope.
    explicit TErrorSink(std::vector<std::string>& AOut) : FOut(AOut) {}
    void Add(std::string AMessage) {
        // The limit looks at the vector's total size, so messages already in it count too. The
        // destructor's line comes on top, for 33 entries at most when starting empty.
        if (FOut.size() < kMaxErrors)
            FOut.push_back(std::move(AMessage));
        else
            ++FMore;
    }
    ~TErrorSink() {
        if (FMore > 0) FOut.push_back("... and " + std::to_string(FMore) + " more errors");
    }

private:
    std::vector<std::string>& FOut;
    size_t FMore = 0;
};

// One colour line; reports and returns false when it is not R G B [name].
bool ParseColourLine(std::string_view ALine, int ALineNo, uint32_t& AColour, TErrorSink& AErrors) {
    static const char* const kChannel[3] = {"red", "green", "blue"};
    std::vector<std::string_view> f = SplitFields(ALine, 3);
    std::string where = "line " + std::to_string(ALineNo) + ": ";
    if (f.size() < 3) {
        AErrors.Add(where + "a colour needs three channels (red green blue)");
        return false;
    }
    uint32_t rgb[3];
    // Stops at the first bad channel, so a line adds one message at most, and AColour is written
    // only when all three are good.
    for (int i = 0; i < 3; ++i)
        if (!ParseChannel(f[i], rgb[i])) {
            AErrors.Add(where + kChannel[i] + " channel " + Quote(f[i]) +
                        " is not a whole number from 0 to 255");
            return false;
        }
    // Red goes to the top: "255 128 0" becomes 0xFF8000.
    AColour = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
    return true;
}

} // namespace

TQvSwatchesResult ParseSwatches(std::string_view AText, std::vector<uint32_t>& AColors) {
    TQvSwatchesResult result;
    // The mark would otherwise stay in front of the header text and make the comparison below
    // fail.
    if (StartsWith(AText, "\xEF\xBB\xBF")) // UTF-8 byte order mark
        AText.remove_prefix(3);
    rtl::TStringList lines;
    lines.SetText(AText);
    // The count is tested first, so an empty text never reaches lines[0].
    if (lines.Count() == 0 || rtl::TrimView(lines[0]) != "GIMP Palette") {
        result.Errors.push_back("not a GIMP palette: the first line is not \"GIMP Palette\"");
        return result;
    }
    std::vector<uint32_t> colours;
    {
        // The inner block ends the sink's life before the result is returned, so its closing "more
        // errors" line still gets into result.Errors.
        TErrorSink errors(result.Errors);
        for (int i = 1; i < lines.Count(); ++i) {
            std::string_view line = rtl::TrimView(lines[i]);
            if (line.empty() || line.front() == '#' || StartsWith(line, "Name:") ||
                StartsWith(line, "Columns:"))
                continue;
            uint32_t c = 0;
            // Index 0 is the header, and i + 1 makes the reported numbers count from 1 as an
            // editor does.
            if (ParseColourLine(line, i + 1, c, errors)) colours.push_back(c);
        }
    }
    // The colours are handed over in one go after the loop. Bad lines do not stop this: Loaded can
    // be true alongside errors, and a palette without a usable colour leaves AColors empty.
    AColors = std::move(colours);
    result.Loaded = true;
    return result;
}

TQvSwatchesResult LoadSwatches(const std::string& AFileName) {
    TQvSwatchesResult result;
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing, so it becomes a
    // message in the result.
    std::uintmax_t size = std::filesystem::file_size(AFileName, ec);
    if (ec) {
        result.Errors.push_back("palette not found: " + AFileName);
        return result;
    }
    // Checked before reading, so an over-large file is never pulled into memory. A file of exactly
    // 16 MB still passes.
    if (size > kMaxFileBytes) {
        result.Errors.push_back("palette too large (over 16 MB): " + AFileName);
        return result;
    }
    std::string text;
    try {
        text = rtl::TextFromFileBytes(rtl::ReadFileBytes(AFileName));
    } catch (const std::exception& e) {
        result.Errors.push_back(std::string("palette not readable: ") + e.what());
        return result;
    }
    return ParseSwatches(text, G_QvSwatches);
}
