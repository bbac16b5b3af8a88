// The hand-written members of the text classes: plain text in and out of a text body, its
// largest run size, appending runs to a paragraph, switching a run choice between a text run
// and a line break, copying the font part of run properties, and a cell font from them.
#include "spreadsheet/schema/dml/DmlText.h"

#include "spreadsheet/model/Xc12StyleItems5.h"

#include <cmath>
#include <limits>

namespace dml {

// Carries text and font settings between text bodies, plain strings and cell fonts. SetPlainText
// builds one paragraph per line through AppendText, and GetPLainText walks paragraphs and runs
// back into a string. Run sizes are held in hundredths of a point. AssignFont copies unset values
// as well, clearing them in the target, but takes the Latin typeface only when the source names
// one, so the target otherwise keeps its own.
void TCT_TextCharacterProperties::AssignFont(const TCT_TextCharacterProperties& AItem) {
    FSz = AItem.FSz;
    FB = AItem.FB;
    FI = AItem.FI;
    FU = AItem.FU;
    SetUOther(AItem.UOther());
    FStrike = AItem.FStrike;
    SetStrikeOther(AItem.StrikeOther());
    FKern = AItem.FKern;
    FCap = AItem.FCap;
    SetCapOther(AItem.CapOther());
    FSpc = AItem.FSpc;
    FNormalizeH = AItem.FNormalizeH;
    FBaseline = AItem.FBaseline;
    if (AItem.FA_Latin && !AItem.FA_Latin->FTypeface.empty())
        Create_Latin()->FTypeface = AItem.FA_Latin->FTypeface;
}

void TEG_TextRun::ConvertToRun() {
    if (Get_R()) return;
    // The properties are moved out before Clear, which drops the old choice and would take them
    // along; a choice that was not a line break gives a run without properties.
    std::unique_ptr<TCT_TextCharacterProperties> props;
    if (TCT_TextLineBreak* br = Get_Br()) props = std::move(br->FA_RPr);
    Clear();
    Create_R()->FA_RPr = std::move(props);
}

// The run's text is dropped; only its properties carry over to the break.
void TEG_TextRun::ConvertToBreak() {
    if (Get_Br()) return;
    std::unique_ptr<TCT_TextCharacterProperties> props;
    if (TCT_RegularTextRun* r = Get_R()) props = std::move(r->FA_RPr);
    Clear();
    Create_Br()->FA_RPr = std::move(props);
}

TCT_RegularTextRun* TCT_TextParagraph::AppendText(std::string_view AText) {
    TCT_RegularTextRun* run = FA_EG_TextRuns.Add()->Create_R();
    run->FA_T.assign(AText);
    return run;
}

TCT_RegularTextRun* TCT_TextParagraph::AppendText(std::string_view AText, double ASize, bool ABold,
                                                  bool AItalic, bool AUnderline) {
    TCT_RegularTextRun* run = AppendText(AText);
    TCT_TextCharacterProperties* props = run->Create_RPr();
    // Hundredths of a point, halves to the even neighbour (the default rounding mode); a size
    // that does not fit stays unset.
    double sz = std::nearbyint(ASize * 100.0);
    // NaN fails both comparisons and so leaves the size unset too; 10.5 points is stored as 1050.
    if (sz >= std::numeric_limits<std::int32_t>::min() &&
        sz <= std::numeric_limits<std::int32_t>::max())
        props->FSz = static_cast<std::int32_t>(sz);
    props->FB = ABold;
    props->FI = AItalic;
    // Bold and italic are set even when false, while a false AUnderline leaves FU untouched.
    if (AUnderline) props->FU = sttutSng;
    return run;
}

void TCT_TextBody::SetPlainText(std::string_view AText) {
    FA_PVrkList.Clear();
    std::size_t start = 0;
    for (;;) {
        std::size_t end = AText.find_first_of("\r\n", start);
        TCT_TextParagraph* para = FA_PVrkList.Add();
        // An empty rest still makes a paragraph: a, CR LF, b, LF gives the paragraphs a, b and an
        // empty one, and an empty AText gives one empty paragraph.
        para->AppendText(AText.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
        if (AText[end] == '\r' && start < AText.size() && AText[start] == '\n') ++start;
    }
}

// Line breaks and paragraph ends both become a newline, so text sent back through SetPlainText
// turns breaks into paragraphs. Other run kinds add nothing.
std::string TCT_TextBody::GetPLainText() const {
    std::string text;
    bool first = true;
    for (const auto& para : FA_PVrkList) {
        if (!first) text += '\n';
        first = false;
        for (const auto& run : para->FA_EG_TextRuns) {
            if (const TCT_RegularTextRun* r = run->Get_R())
                text += r->FA_T;
            else if (run->Get_Br())
                text += '\n';
        }
    }
    return text;
}

double TCT_TextBody::MaxFontHeight() const {
    std::int32_t most = 0;
    for (const auto& para : FA_PVrkList)
        for (const auto& run : para->FA_EG_TextRuns)
            if (const TCT_RegularTextRun* r = run->Get_R(); r && r->FA_RPr) {
                const std::optional<std::int32_t>& sz = r->FA_RPr->FSz;
                // Sizes of 1000 points and more are passed over, not capped; with no usable size
                // the result is 0.
                if (sz && *sz < 100000 && *sz > most) most = *sz;
            }
    return most / 100.0;
}

} // namespace dml

namespace xls {

void TXc12Font::Assign(const dml::TCT_TextCharacterProperties* ARPr) {
    if (!ARPr) return;
    TXc12RunProperties props;
    props.Sz = ARPr->FSz.value_or(0);
    props.B = ARPr->FB;
    props.I = ARPr->FI;
    // Every underline other than single and double becomes xulNone.
    props.U = ARPr->FU == dml::sttutSng   ? xulSingle
              : ARPr->FU == dml::sttutDbl ? xulDouble
                                          : xulNone;
    if (ARPr->FA_Latin) props.LatinTypeface = ARPr->FA_Latin->FTypeface.str();
    Assign(&props);
}

} // namespace xls
