// Simple tags into plain text and font runs.
#include "spreadsheet/richtext/XLSFontRunBuilder.h"

#include "platform/rtl/NumText.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/richtext/XLSFormattedText.h"

#include <cmath>
#include <cstdio>

namespace xls {

// Parses text with bracketed tags into plain text and font runs, and writes such runs back as
// tags. While parsing, each tag changes the formatting fields, and the text between two tags
// becomes a run whose font is built from those fields just before the next tag is applied.
// Formatting and runs outlive a parse, so a builder reused for unrelated text needs Clear first.
// The writer works the other way, from the differences between neighbouring fonts, beginning with
// the default font. Both count run positions in UTF-16 units over UTF-8 text.
TXLSFontRunBuilder::TXLSFontRunBuilder(TXc12Manager* AManager)
    : FManager(AManager), FStyles(&AManager->StyleSheet()) {
    Clear();
}

void TXLSFontRunBuilder::Clear() {
    FRuns.clear();
    FBold = FItalic = FUnderline = false;
    FSize = 0;
    FFontName.clear();
    FColor = XLS_SIMPLETAG_AUTOCOLOR;
}

// With an error manager this can return normally, so callers change no formatting on a path that
// reports an error.
void TXLSFontRunBuilder::TagError(const std::string& AText) {
    if (TXLSErrorManager* errors = FManager->Errors()) {
        errors->Error(AText, XLSERR_INVALID_SIMPLE_TAG);
        return;
    }
    throw EXLSError(TXLSErrorManager::GetErrorText(AText, XLSERR_INVALID_SIMPLE_TAG),
                    XLSERR_INVALID_SIMPLE_TAG);
}

void TXLSFontRunBuilder::DoSimpleTag(std::string_view ATag) {
    if (ATag.empty()) return;
    const std::string bracketed = "<" + std::string(ATag) + ">";
    // The value starts at the third character; the second is a separator of any kind.
    const std::string_view value = ATag.size() > 2 ? ATag.substr(2) : std::string_view();
    switch (ATag[0]) {
    // Only the first character counts for b, i and u, so "bold" acts like "b".
    case 'b':
        FBold = true;
        break;
    case 'i':
        FItalic = true;
        break;
    case 'u':
        FUnderline = true;
        break;
    case '/':
        if (ATag.size() != 2)
            TagError("</>");
        else if (ATag[1] == 'b')
            FBold = false;
        else if (ATag[1] == 'i')
            FItalic = false;
        else if (ATag[1] == 'u')
            FUnderline = false;
        else
            TagError(bracketed);
        break;
    case 'c': {
        int v = 0;
        if (rtl::SameText(value, "auto"))
            FColor = XLS_SIMPLETAG_AUTOCOLOR;
        else if (!value.empty() && value[0] != '$' && rtl::TryStrToInt("$" + std::string(value), v))
            FColor = static_cast<uint32_t>(v) & 0xFFFFFFu;
        else
            TagError(bracketed);
        break;
    }
    case 'f':
        // A blank name is an error; any other is kept as written, spaces included.
        if (rtl::Trim(value).empty())
            TagError(bracketed);
        else
            FFontName = std::string(value);
        break;
    case 's': {
        int v = 0;
        // Zero and negative sizes are accepted, but MakeFont applies only sizes above 0, so "s:0"
        // returns to the default font's size.
        if (rtl::TryStrToInt(value, v))
            FSize = v;
        else
            TagError(bracketed);
        break;
    }
    default:
        break;
    }
}

TXc12Font* TXLSFontRunBuilder::MakeFont() {
    TXc12Fonts& fonts = FStyles->Fonts();
    auto font = std::make_unique<TXc12Font>();
    font->Assign(*fonts.DefaultFont());
    // Bold and italic come from the builder's flags alone, even if the default font has them; its
    // other style bits stay.
    font->Style &= static_cast<TXc12FontStyles>(~(FontStyleBit(xfsBold) | FontStyleBit(xfsItalic)));
    if (FBold) font->Style |= FontStyleBit(xfsBold);
    if (FItalic) font->Style |= FontStyleBit(xfsItalic);
    font->Underline = FUnderline ? xulSingle : xulNone;
    if (!FFontName.empty()) font->Name = FFontName;
    if (FSize > 0) font->Size = FSize;
    // Automatic keeps the default font's colour rather than storing the marker as a colour.
    if (FColor != XLS_SIMPLETAG_AUTOCOLOR) font->Color = CellColorOfRGB(FColor);
    // Looking up first lets runs with equal formatting share one font. A new font passes into the
    // style sheet's ownership, and the use is counted either way.
    TXc12Font* found = fonts.Find(*font);
    if (!found) found = fonts.Add(std::move(font));
    found->IncRef();
    return found;
}

void TXLSFontRunBuilder::AppendRun(int32_t AIndex) {
    FRuns.push_back({AIndex, MakeFont()});
}

// One pass over the text: "<>" is copied as "<"; a "<" with a ">" after it opens a tag that
// ends at that ">"; a "<" without one, and everything after it, stays text.
void TXLSFontRunBuilder::FromSimpleTags(std::string_view AText) {
    // Only the text starts afresh; runs are appended to those already in FRuns.
    FText.clear();
    FText.reserve(AText.size());
    std::size_t runStart = 0; // UTF-16 position where the text since the last tag began
    std::size_t len16 = 0;    // UTF-16 length of FText
    auto append = [&](std::string_view s) {
        FText += s;
        len16 += rtl::Utf16Length(s);
    };
    std::size_t pos = 0;
    while (pos < AText.size()) {
        const std::size_t lt = AText.find('<', pos);
        // Both a missing "<" and a "<" that is never closed end up as npos here, so one test
        // covers the two cases.
        const std::size_t gt = lt == std::string_view::npos ? lt : AText.find('>', lt + 1);
        if (gt == std::string_view::npos) {
            append(AText.substr(pos));
            break;
        }
        append(AText.substr(pos, lt - pos));
        pos = gt + 1;
        // An escaped bracket does not end the run: "a<>b" is the text "a<b" in a single run at 0.
        if (gt == lt + 1) { // "<>"
            append("<");
            continue;
        }
        // The run must be added before the tag is applied, as its font comes from the current
        // fields. "<b>Hi</b> yo" gives a bold run at 0 and a plain one at 2; the first tag adds
        // none because no text precedes it. An ignored tag still splits the text into two runs.
        if (len16 > runStart) AppendRun(static_cast<int32_t>(runStart));
        runStart = len16;
        DoSimpleTag(AText.substr(lt + 1, gt - lt - 1));
    }
    if (len16 > runStart) AppendRun(static_cast<int32_t>(runStart));
}

namespace {

// The tags that turn the formatting of AFrom into that of ATo; the default font's colour is
// "auto", as the builder keeps it for that tag.
void AppendTags(std::string& AOut, const TXc12Font& AFrom, const TXc12Font& ATo,
                const TXc12Font& ADefault) {
    auto flag = [&](bool AWas, bool AIs, const char* ATag) {
        if (AWas != AIs) AOut += std::string(AIs ? "<" : "</") + ATag + ">";
    };
    flag(AFrom.Has(xfsBold), ATo.Has(xfsBold), "b");
    flag(AFrom.Has(xfsItalic), ATo.Has(xfsItalic), "i");
    flag(AFrom.Underline != xulNone, ATo.Underline != xulNone, "u");
    if (!Xc12ColorEqual(AFrom.Color, ATo.Color)) {
        if (ATo.Color.ColorType == exctAuto || Xc12ColorEqual(ATo.Color, ADefault.Color)) {
            AOut += "<c:auto>";
        } else {
            char rgb[8];
            // The mask limits the output to six digits, which with the terminator fit the buffer.
            std::snprintf(rgb, sizeof rgb, "%06X", Xc12ColorToRGB(ATo.Color, 0) & 0xFFFFFFu);
            AOut += std::string("<c:") + rgb + ">";
        }
    }
    // An empty name gets no tag, since the parser would reject it.
    if (AFrom.Name != ATo.Name && !ATo.Name.empty()) AOut += "<f:" + ATo.Name + ">";
    // Sizes are compared after rounding, so going from 10.5 to 11 writes no tag.
    const long size = std::lround(ATo.Size);
    if (std::lround(AFrom.Size) != size && size > 0) AOut += "<s:" + std::to_string(size) + ">";
}

} // namespace

std::string FontRunsToSimpleTags(std::string_view AText, const TXc12DynFontRunArray& ARuns,
                                 const TXc12Font& ADefault) {
    std::string out;
    const TXc12Font* current = &ADefault;
    std::size_t run = 0, pos16 = 0, pos = 0;
    while (pos <= AText.size()) {
        // Runs must be sorted by Index, as the counter only moves forward. Several runs at one
        // position are all applied, and a run without a font leaves the previous formatting in
        // force.
        for (; run < ARuns.size() && static_cast<std::size_t>(ARuns[run].Index) <= pos16; ++run)
            if (ARuns[run].Font) {
                AppendTags(out, *current, *ARuns[run].Font, ADefault);
                current = ARuns[run].Font;
            }
        // The test comes after the run loop so that a run starting exactly at the text's end still
        // writes its tags.
        if (pos == AText.size()) break;
        // One character: its UTF-8 bytes, one or two UTF-16 units.
        const auto lead = static_cast<unsigned char>(AText[pos]);
        // The lead byte gives the length of the character; four-byte characters take two UTF-16
        // units, the others one.
        const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string_view ch = AText.substr(pos, bytes);
        out += ch == "<" ? std::string("<>") : std::string(ch);
        // Advancing by the piece's real size keeps a sequence cut off at the end from stepping
        // past the text, so the loop meets its end test exactly.
        pos += ch.size();
        pos16 += bytes == 4 ? 2 : 1;
    }
    return out;
}

} // namespace xls
