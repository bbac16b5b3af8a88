// Rich text between the rich-text document and one cell's text and font runs.
#include "spreadsheet/richtext/XLSDocConverter.h"

#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/richtext/QVRLogDocEditor.h"
#include "spreadsheet/richtext/XLSFormattedText.h"

namespace xls {

// Converts a rich-text document into font runs for one cell, and a cell's text and font runs into
// one document paragraph. Towards the cell, the paragraphs and nested table cells are walked in
// order with one running position in UTF-16 units, and the properties of the text become cell
// fonts found in or added to the style sheet. Towards the document, the text is cut at the run
// indexes and each piece gets its font's properties. Text without properties of its own resolves
// to the document's master ones here, while the other direction leaves them unset. The two
// directions share just the manager and document pointers.
const TQVRCHP& TXLSDocConverter::RunCHP(const TQVRCharRun& ARun, const TQVRLogDocEditor& ADoc) {
    return ARun.FCHPX ? *ARun.FCHPX : *const_cast<TQVRLogDocEditor&>(ADoc).GetMasterCHP();
}

TXLSDocConverter::TXLSDocConverter(TXc12Manager* AManager, TQVRLogDocEditor* ADoc)
    : FManager(AManager), FDoc(ADoc) {}

void TXLSDocConverter::CHPXToFont(const TQVRCHP& ACHP, TXc12Font& AFont) {
    // The style bits below are only ever added, so a reused font must start empty.
    AFont.Clear();
    AFont.Name = ACHP.GetFontName();
    AFont.Size = ACHP.GetSize();
    if (ACHP.GetBold()) AFont.Style |= FontStyleBit(xfsBold);
    if (ACHP.GetItalic()) AFont.Style |= FontStyleBit(xfsItalic);
    const TQVRChpUnderline u = ACHP.GetUnderline();
    // Underline kinds other than none and double all become single.
    if (u != qvcuNone) AFont.Underline = u == qvcuDouble ? xulDouble : xulSingle;
    const uint32_t color = ACHP.GetColor();
    // "No colour" is the automatic colour, not a colour value.
    AFont.Color = color >= QVR_NO_COLOR ? MakeXc12ColorAuto(0) : CellColorOfRGB(color);
}

// The use is taken on both paths, found or added, so the caller holds exactly one more use and has
// to give it back.
TXc12Font* TXLSDocConverter::UseFont(const TXc12Font& AFont) {
    TXc12Fonts& fonts = FManager->StyleSheet().Fonts();
    TXc12Font* font = fonts.Find(AFont);
    if (!font) {
        font = fonts.Add();
        font->Assign(AFont);
    }
    font->IncRef();
    return font;
}

// ---- Document to font runs ------------------------------------------------------------------

// Runs of one paragraph from APos on; equal neighbours share a run; nothing at or past AEnd.
void TXLSDocConverter::ParaToDynFontRuns(const TQVRLogPara& APara, TXc12DynFontRunArray& ARuns,
                                         int32_t& APos, int32_t AEnd) {
    // One scratch font serves all runs; a style sheet font is looked up only when the formatting
    // changes.
    TXc12Font scratch;
    for (int32_t k = 0; k < APara.FRuns.Count(); ++k) {
        const TQVRCharRun& run = *APara.FRuns.GetItems(k);
        const auto len = static_cast<int32_t>(rtl::Utf16Length(run.FText.View()));
        if (len > 0 && APos < AEnd) {
            CHPXToFont(RunCHP(run, *FDoc), scratch);
            // The last run may come from an earlier paragraph or table cell, so equal formatting
            // continues across those borders.
            if (ARuns.empty() || !ARuns.back().Font->Equal(scratch))
                ARuns.push_back({APos, UseFont(scratch)});
        }
        // Skipped runs advance the position too, otherwise later indexes would shift. The indexes
        // fit the cell text as long as the run texts add up to the document's plain text.
        APos += len;
    }
}

void TXLSDocConverter::ParasToRuns(const TQVRLogParas& AParas, TXc12DynFontRunArray& ARuns,
                                   int32_t& APos, int32_t AEnd) {
    for (int32_t i = 0; i < AParas.Count(); ++i) {
        const TQVRLogParaItem* item = AParas.GetItems(i);
        if (item->Type_() == qlptPara) {
            ParaToDynFontRuns(*static_cast<const TQVRLogPara*>(item), ARuns, APos, AEnd);
            continue;
        }
        // Whatever is not a paragraph is taken as a table, and its cells are walked row by row
        // with the same position and run list.
        const auto& table = *static_cast<const TQVRTable*>(item);
        for (int32_t r = 0; r < table.Count(); ++r)
            for (int32_t c = 0; c < table.GetItems(r)->Count(); ++c)
                ParasToRuns(*table.GetItems(r)->GetCells(c)->FParas, ARuns, APos, AEnd);
    }
}

void TXLSDocConverter::ToDynFontRuns(TXc12DynFontRunArray& ARuns) {
    ARuns.clear();
    int32_t pos = 0;
    // The cell text lacks the last paragraph end, so a run starting there gets no font run: with
    // "ab" and a final CR the end is 2, and a run at 2 is left out.
    const auto end = static_cast<int32_t>(rtl::Utf16Length(QVRDocToCellText(*FDoc)));
    ParasToRuns(*FDoc->FParas, ARuns, pos, end);
}

// ---- Cell to document -----------------------------------------------------------------------

void TXLSDocConverter::ToDoc(std::string_view AText, const TXc12FontRun* ARuns, int32_t ACount) {
    TQVRLogPara* para = FDoc->FParas->AppendPara();
    // Without runs the whole text becomes the head piece below.
    if (!ARuns) ACount = 0;
    const std::size_t len16 = rtl::Utf16Length(AText);
    std::size_t pos = 0; // bytes
    // Cuts the text from the last cut up to a UTF-16 index. The index is clamped to the text, and
    // the end never lies before the last cut, so unsorted indexes give empty pieces. In "é€x"
    // index 2 is byte 5, which leaves "x" for the next piece.
    auto piece = [&](int32_t AIndex) {
        const std::size_t idx = std::min<std::size_t>(std::max<int32_t>(AIndex, 0), len16);
        const std::size_t end = std::max(pos, rtl::Utf16PosToByte(AText, idx));
        std::string_view s = AText.substr(pos, end - pos);
        pos = end;
        return s;
    };
    // Text before the first run has the cell's font, which the document does not know: a run
    // without character properties takes the document's.
    std::string_view head = piece(ACount > 0 ? ARuns[0].Index : static_cast<int32_t>(len16));
    if (!head.empty()) para->FRuns.Add()->FText = head;
    for (int32_t k = 0; k < ACount; ++k) {
        // A run reaches to the start of the next one, the last run to the end of the text.
        std::string_view s =
            piece(k + 1 < ACount ? ARuns[k + 1].Index : static_cast<int32_t>(len16));
        const TXc12Font* font = ARuns[k].Font;
        TQVRCharRun* run = para->FRuns.Add();
        run->FText = s;
        if (!font) continue;
        TQVRCHP* chp = run->AddCHPX();
        chp->SetFontName(font->Name);
        chp->SetSize(font->Size);
        chp->SetBold(font->Has(xfsBold));
        chp->SetItalic(font->Has(xfsItalic));
        chp->SetColor(Xc12ColorToRGB(font->Color, 0));
        // Accounting underlines lose their kind here: double accounting becomes double, single
        // accounting becomes single.
        if (font->Underline == xulDouble || font->Underline == xulDoubleAccount)
            chp->SetUnderline(qvcuDouble);
        else if (font->Underline != xulNone)
            chp->SetUnderline(qvcuSingle);
    }
}

// ---- Unit functions -------------------------------------------------------------------------

std::string QVRDocToCellText(const TQVRLogDocEditor& ADoc) {
    std::string text = ADoc.GetPLainText();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // One byte replaces one byte, so positions counted in the plain text stay valid.
    for (char& c : text)
        if (c == '\r') c = '\n';
    return text;
}

void QVRDocToDynFontRuns(TXc12Manager* AManager, TQVRLogDocEditor* ADoc,
                         TXc12DynFontRunArray& ARuns) {
    TXLSDocConverter(AManager, ADoc).ToDynFontRuns(ARuns);
}

// The paragraph is added after whatever the document already holds; nothing is cleared first.
void FontRunsToQVRDoc(TXc12Manager* AManager, std::string_view AText, const TXc12FontRun* ARuns,
                      int32_t ACount, TQVRLogDocEditor* ADoc) {
    TXLSDocConverter(AManager, ADoc).ToDoc(AText, ARuns, ACount);
}

} // namespace xls
