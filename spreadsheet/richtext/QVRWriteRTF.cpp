// The RTF writer.
#include "spreadsheet/richtext/QVRWriteRTF.h"

#include "platform/rtl/Streams.h"
#include "platform/rtl/Utf8.h"

#include <cmath>

namespace xls {

namespace {

// A measure as an RTF integer: the nearest integer, halves to the even neighbour.
int64_t RtfInt(double AValue) {
    // The comparison is written negated so that NaN lands here too and becomes 0. Real values are
    // clamped to two thousand million either way, which keeps every keyword number within the 32
    // bits and 10 digits that the reader accepts.
    if (!(AValue > -2e9)) return AValue != AValue ? 0 : -2000000000;
    if (AValue > 2e9) return 2000000000;
    // nearbyint follows the current rounding mode, so the halves-to-even rule holds under the
    // default one: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int64_t>(std::nearbyint(AValue));
}

// Tells DoParas whether the paragraph's text already produces a closing "\par". Only the last run
// is looked at, and only the two kinds whose text DoCharRun sends through WStrUC, where a trailing
// CR or LF turns into "\par". A paragraph without runs, or one that ends in a tab or break, counts
// as not ended.
bool EndsWithLineEnd(const TQVRLogPara& APara) {
    const int32_t n = APara.FRuns.Count();
    if (n == 0) return false;
    const TQVRCharRun& run = *APara.FRuns.GetItems(n - 1);
    if (run.Type_() != qcrtText && run.Type_() != qcrtHyperlink) return false;
    return !run.FText.empty() && (run.FText.back() == '\r' || run.FText.back() == '\n');
}

// Null means no line at all; DoBorder then writes "brdrnil" in place of a style keyword.
const char* BorderStyleKeyword(TST_Border AStyle) {
    switch (AStyle) {
    case stbNil:
    case stbNone:
        return nullptr;
    case stbThick:
        return "brdrth";
    case stbDouble:
        return "brdrdb";
    case stbDotted:
        return "brdrdot";
    case stbDashed:
        return "brdrdash";
    case stbDotDash:
        return "brdrdashd";
    case stbDotDotDash:
        return "brdrdashdd";
    case stbTriple:
        return "brdrtriple";
    case stbThinThickSmallGap:
        return "brdrthtnsg";
    case stbThickThinSmallGap:
        return "brdrtnthsg";
    case stbThinThickThinSmallGap:
        return "brdrtnthtnsg";
    case stbThinThickMediumGap:
        return "brdrthtnmg";
    case stbThickThinMediumGap:
        return "brdrtnthmg";
    case stbThinThickThinMediumGap:
        return "brdrtnthtnmg";
    case stbThinThickLargeGap:
        return "brdrthtnlg";
    case stbThickThinLargeGap:
        return "brdrtnthlg";
    case stbThinThickThinLargeGap:
        return "brdrtnthtnlg";
    case stbWave:
        return "brdrwavy";
    case stbDoubleWave:
        return "brdrwavydb";
    case stbDashSmallGap:
        return "brdrdashsm";
    case stbOutset:
        return "brdroutset";
    case stbInset:
        return "brdrinset";
    default:
        return "brdrs"; // single, the 3-D kinds and the art borders
    }
}

const char* UnderlineKeyword(TQVRChpUnderline AKind) {
    // Indexed by the numeric value of the underline kind, so the order here must follow that
    // enumeration. Entry 0 is null and writes nothing; a value past the end falls back to a plain
    // "ul".
    static const char* const names[] = {
        nullptr,     "ul",       "ulw",        "uldb",    "ulth",      "uld",
        "ulthd",     "uldash",   "ulthdash",   "ulldash", "ulthldash", "uldashd",
        "ulthdashd", "uldashdd", "ulthdashdd", "ulwave",  "ulhwave",   "ululdbwave"};
    return AKind < std::size(names) ? names[AKind] : "ul";
}

// Default width of a cell whose width was never set, so that no cell collapses.
constexpr double DEFAULT_CELL_WIDTH = 72;

} // namespace

// ---- Output ---------------------------------------------------------------------------------

void TQVRWriteRTF::Flush() {
    if (FOut.empty()) return;
    FStream->WriteBuffer(FOut.data(), FOut.size());
    FOut.clear();
}

// The size is tested after the append, so 65536 is a threshold for flushing and not a limit: one
// long piece may take the buffer beyond it. Whatever stays below the threshold waits for the final
// Flush in SaveToStream.
void TQVRWriteRTF::WStr(std::string_view AText) {
    FOut += AText;
    if (FOut.size() >= 65536) Flush();
}

// No delimiter follows the keyword. That is fine before another backslash or a brace, but a caller
// that goes on with text must write a blank first, or the text's first letters or digits would be
// read as part of the keyword.
void TQVRWriteRTF::WProp(std::string_view AName) {
    FOut += '\\';
    WStr(AName);
}

void TQVRWriteRTF::WProp(std::string_view AName, int64_t AValue) {
    FOut += '\\';
    FOut += AName;
    WStr(std::to_string(AValue));
}

// A twip is a twentieth of a point, so 36.5 points are written as 730. Rounding and clamping
// happen after the multiplication.
void TQVRWriteRTF::WPropTwips(std::string_view AName, double APoints) {
    WProp(AName, RtfInt(APoints * 20));
}

// Turns UTF-8 into pure ASCII RTF. With AInTableEntry the text is a name or address inside a table
// or field instruction, where a semicolon ends an entry and a "\par" has no place; without it the
// text is body text and line ends and tabs become keywords.
void TQVRWriteRTF::WStrUC(std::string_view AText, bool AInTableEntry) {
    for (std::size_t pos = 0; pos < AText.size();) {
        const char32_t c = rtl::NextCodePoint(AText, pos);
        // Must come before the switch, which would otherwise turn a line end or tab in a font or
        // style name into "\par" or "\tab". A zero character is dropped.
        if (AInTableEntry && c < 0x20) {
            if (c) FOut += "\\u" + std::to_string(uint32_t(c)) + "?";
            continue;
        }
        switch (c) {
        case '\\':
        case '{':
        case '}':
            FOut += '\\';
            FOut += char(c);
            continue;
        case ';':
            // A bare semicolon would end the font or style entry early, so it goes out as a
            // hexadecimal escape there.
            FOut += AInTableEntry ? "\\'3b" : ";";
            continue;
        case '\r':
        case '\n':
            // CR LF counts as one line end: "a", CR, LF, "b" becomes "a\par b". The blank after
            // "\par" belongs to the keyword and is not read as text.
            if (c == '\r' && pos < AText.size() && AText[pos] == '\n') ++pos;
            FOut += "\\par ";
            continue;
        case '\t':
            FOut += "\\tab ";
            continue;
        case 0:
            continue;
        default:
            break;
        }
        if (c >= 0x20 && c < 0x80) {
            FOut += char(c);
        } else if (c < 0x20) {
            FOut += "\\u" + std::to_string(uint32_t(c)) + "?";
        } else {
            char32_t units[2] = {c, 0};
            if (c > 0xFFFF) {
                units[0] = 0xD800 + ((c - 0x10000) >> 10);
                units[1] = 0xDC00 + ((c - 0x10000) & 0x3FF);
            }
            for (char32_t u : units)
                if (u)
                    FOut +=
                        "\\u" + std::to_string(u > 32767 ? int32_t(u) - 65536 : int32_t(u)) + "?";
        }
        if (FOut.size() >= 65536) Flush();
    }
}

void TQVRWriteRTF::WBeginField(const TQVRHyperlink* ALink) {
    // The address is quoted, so a blank or a switch in it stays part of it.
    std::string address;
    // A null link yields an empty address. A quote becomes %22, since it would end the quoted
    // argument, and control characters are dropped. The cast to unsigned matters where char is
    // signed: without it the bytes of non-ASCII characters would compare as negative and be lost.
    for (char c : ALink ? ALink->FURL : std::string()) {
        if (c == '"')
            address += "%22";
        else if (static_cast<unsigned char>(c) >= 0x20)
            address += c;
    }
    // Leaves two groups open, the field and its result, so the caller must write "}}" after the
    // last run of the link.
    WStr("{\\field{\\*\\fldinst HYPERLINK \"");
    WStrUC(address, true);
    WStr("\"}{\\fldrslt ");
}

// ---- Collecting pass ------------------------------------------------------------------------

void TQVRWriteRTF::AddFont(const std::string& AName) {
    // The number is taken from the table's size before the name is added, so it equals the name's
    // position in FFontTable. Names are compared without regard to case: "Arial" and "ARIAL" share
    // one entry, in the spelling met first.
    if (FFontIndex.emplace(rtl::LowerCase(AName), int32_t(FFontTable.size())).second)
        FFontTable.push_back(AName);
}

int32_t TQVRWriteRTF::FontNumber(const std::string& AName) const {
    auto it = FFontIndex.find(rtl::LowerCase(AName));
    // An unknown name falls back to font 0, which is the master's font because DoMainDocument adds
    // that one first.
    return it == FFontIndex.end() ? 0 : it->second;
}

void TQVRWriteRTF::AddColor(uint32_t AColor) {
    // Colour 0 is left out because ColorNumber answers 0 for it anyway, the number of the empty
    // first entry in the written table. A colour already listed is not added again.
    if (AColor == 0 || AColor == QVR_NO_COLOR || ColorNumber(AColor) > 0) return;
    FColorTable.push_back(AColor);
}

int32_t TQVRWriteRTF::ColorNumber(uint32_t AColor) const {
    // Numbers start at 1, since entry 0 of the written table is the empty one: the first colour
    // collected is number 1. A result of 0 means black, no colour or a colour that was never
    // collected.
    for (std::size_t i = 0; i < FColorTable.size(); ++i)
        if (FColorTable[i] == AColor) return int32_t(i) + 1;
    return 0;
}

// Walks paragraphs and tables in document order and recurses through CollectTableData into the
// cells. Everything the writing pass can name must be met here, because the font and colour tables
// are written before the body and cannot grow afterwards.
void TQVRWriteRTF::CollectParasData(const TQVRLogParas& AParas) {
    for (int32_t i = 0; i < AParas.Count(); ++i) {
        const TQVRLogParaItem* item = AParas.GetItems(i);
        if (item->Type_() == qlptTable) {
            CollectTableData(*static_cast<const TQVRTable*>(item));
            continue;
        }
        const auto* para = static_cast<const TQVRLogPara*>(item);
        if (para->FPAPX) CollectPAPXData(*para->FPAPX);
        for (int32_t r = 0; r < para->FRuns.Count(); ++r)
            if (const TQVRCHP* chp = para->FRuns.GetItems(r)->FCHPX.get()) CollectCHPXData(*chp);
    }
}

void TQVRWriteRTF::CollectCHPXData(const TQVRCHP& ACHP) {
    AddFont(ACHP.GetFontName());
    AddColor(ACHP.GetColor());
    AddColor(ACHP.GetUnderlineColor());
    // White is treated as no fill, and DoCHPX leaves it out by the same test; the two must agree.
    if (ACHP.GetFillColor() != 0xFFFFFF) AddColor(ACHP.GetFillColor());
    TQVRObject* border = nullptr;
    if (ACHP.FindObject(qvciBorder, border))
        CollectBorderData(static_cast<TQVRDocPropBorder*>(border));
}

void TQVRWriteRTF::CollectPAPXData(const TQVRPAP& APAP) {
    AddColor(APAP.GetColor());
    CollectBorderData(APAP.GetBorderLeft());
    CollectBorderData(APAP.GetBorderTop());
    CollectBorderData(APAP.GetBorderRight());
    CollectBorderData(APAP.GetBorderBottom());
}

void TQVRWriteRTF::CollectBorderData(const TQVRDocPropBorder* ABorder) {
    if (ABorder) AddColor(ABorder->FColor);
}

void TQVRWriteRTF::CollectTableData(const TQVRTable& ATable) {
    const TQVRTAP& tap = ATable.FTAPX;
    // The outer and inside borders are both needed, since DoRowDefs falls back on either when a
    // cell has no border of its own.
    for (const TQVRDocPropBorder* b :
         {tap.GetBorderLeft(), tap.GetBorderTop(), tap.GetBorderRight(), tap.GetBorderBottom(),
          tap.GetBorderInsideVert(), tap.GetBorderInsideHoriz()})
        CollectBorderData(b);
    for (int32_t r = 0; r < ATable.Count(); ++r) {
        const TQVRTableRow& row = *ATable.GetItems(r);
        for (int32_t c = 0; c < row.Count(); ++c) {
            const TQVRTableCell& cell = *row.GetCells(c);
            // A cell may have no properties, and any of its borders may be null; CollectBorderData
            // accepts null.
            if (const TQVRTableCellProps* p = cell.FProps.get())
                for (const TQVRDocPropBorder* b :
                     {p->FBorders.FLeft, p->FBorders.FTop, p->FBorders.FRight, p->FBorders.FBottom,
                      p->FBorderInsideH, p->FBorderInsideV, p->FBorderTl2br, p->FBorderTr2bl})
                    CollectBorderData(b);
            // Content of a cell can hold further tables, which are collected by the same
            // recursion.
            CollectParasData(*cell.FParas);
        }
    }
}

void TQVRWriteRTF::CollectStylesData() {
    // The position in this list serves as the RTF style number, both in DoStyles and in DoCHPX, so
    // the list must not change between here and the end of the body.
    FStyles = FDoc->FStyles->GetAllStyles();
    for (const auto& [id, style] : FStyles) {
        if (style->Type_() == qstPara) CollectPAPXData(static_cast<TQVRParaStyle*>(style)->FPAPX);
        if (style->Type_() == qstCharRun)
            CollectCHPXData(static_cast<TQVRCharStyle*>(style)->FCHPX);
    }
}

// ---- Writing pass ---------------------------------------------------------------------------

void TQVRWriteRTF::SaveToStream(rtl::TStream& AStream) {
    FStream = &AStream;
    // The stream pointer must be set before this call, as the buffer is flushed into it whenever
    // it passes the threshold.
    DoMainDocument();
    Flush();
}

void TQVRWriteRTF::SaveToFile(const std::string& AFilename) {
    rtl::TMemoryStream stream;
    // The document is built in memory first, so an exception while writing it leaves the target
    // file untouched.
    SaveToStream(stream);
    stream.SaveToFile(AFilename);
}

void TQVRWriteRTF::DoMainDocument() {
    // Has to be the first font added: it gets number 0, which "\deff0" in the header names and
    // FontNumber falls back on. The collecting calls then complete both tables before anything
    // refers to them by number.
    AddFont(FDoc->GetMasterCHP()->GetFontName());
    CollectParasData(*FDoc->FParas);
    CollectStylesData();
    DoHeader();
    WStr("{\\*\\ftnsep\\pard\\plain\\chftnsep }{\\*\\ftnsepc\\pard\\plain\\chftnsepc}");
    DoFontTable();
    DoColorTable();
    // Styles name fonts and colours, so they come after those two tables, and before the body
    // whose runs refer to them.
    DoStyles();
    WStr("{\\*\\generator ");
    WStr(RTF_GENERATOR);
    WStr("}");
    DoParas(*FDoc->FParas, 0);
    // Closes the group that DoHeader opened.
    WStr("}");
}

void TQVRWriteRTF::DoHeader() {
    WStr("{\\rtf1\\fbidis\\ansi\\ansicpg1252\\uc1\\deff0\\fet2");
    WCR();
}

void TQVRWriteRTF::DoFontTable() {
    WStr("{\\fonttbl");
    WCR();
    for (std::size_t i = 0; i < FFontTable.size(); ++i) {
        // A font's number is its position in FFontTable, giving for example "{\f0\fnil\fcharset0
        // Arial;}".
        WStr("{\\f" + std::to_string(i) + "\\fnil\\fcharset0 ");
        WStrUC(FFontTable[i], true);
        WStr(";}");
        WCR();
    }
    WStr("}");
    WCR();
}

void TQVRWriteRTF::DoColorTable() {
    // Without a table every colour number written later is 0, so nothing refers to a missing
    // entry.
    if (FColorTable.empty()) return;
    // The semicolon at once ends an empty entry 0, the automatic colour. This is why ColorNumber
    // adds 1.
    WStr("{\\colortbl;");
    for (uint32_t c : FColorTable) {
        // Red sits in the highest of the three bytes: 0xFF8000 becomes "\red255\green128\blue0;".
        WProp("red", (c >> 16) & 0xFF);
        WProp("green", (c >> 8) & 0xFF);
        WProp("blue", c & 0xFF);
        WStr(";");
        WCR();
    }
    WStr("}");
    WCR();
}

void TQVRWriteRTF::DoStyles() {
    if (FStyles.empty()) return;
    WStr("{\\stylesheet");
    WCR();
    for (std::size_t n = 0; n < FStyles.size(); ++n) {
        const TQVRStyle* style = FStyles[n].second;
        // Only character styles are written, but n counts all styles, so the numbers may have
        // gaps. They still match the "cs" that DoCHPX writes, which counts over the same list.
        if (style->Type_() != qstCharRun) continue;
        WStr("{\\*");
        WProp("cs", int64_t(n));
        WStr(" ");
        DoCHPX(nullptr, &static_cast<const TQVRCharStyle*>(style)->FCHPX);
        // Ends the font keyword that DoCHPX wrote last. Without the blank a style name such as
        // "1st" would run into its number.
        WStr(" ");
        WStrUC(style->FName, true);
        WStr(";}");
        WCR();
    }
    WStr("}");
}

// A paragraph's text holds its RTF paragraphs' ends (written as "\par"); "\par" is added only
// between two paragraphs whose first does not end so. Before a table, at the end of a cell
// and at the end of the document none is added: the reader would read it as one more line end.
void TQVRWriteRTF::DoParas(const TQVRLogParas& AParas, int32_t ADepth) {
    for (int32_t i = 0; i < AParas.Count(); ++i) {
        const TQVRLogParaItem* item = AParas.GetItems(i);
        if (item->Type_() == qlptTable) {
            // Depth is the table nesting: 0 for the body, 1 for a top-level table and its cells'
            // paragraphs, 2 for a table inside such a cell.
            DoTable(*static_cast<const TQVRTable*>(item), ADepth + 1);
            continue;
        }
        const auto& para = *static_cast<const TQVRLogPara*>(item);
        DoPara(para, ADepth);
        if (i < AParas.Count() - 1 && AParas.GetItems(i + 1)->Type_() == qlptPara &&
            !EndsWithLineEnd(para))
            WProp("par");
    }
}

void TQVRWriteRTF::DoPara(const TQVRLogPara& APara, int32_t ADepth) {
    // Resets the paragraph properties, table membership included, so it must precede "intbl" and
    // everything DoPAPX writes. That reset also lets DoPAPX leave out measures that are zero.
    WProp("pard");
    WCR();
    if (ADepth > 0) WProp("intbl");
    // "intbl" alone means nesting level 1, so the level is spelled out only from 2 upward.
    if (ADepth > 1) WProp("itap", ADepth);
    DoPAPX(APara);
    const TQVRHyperlink* open = nullptr;
    // Kept apart from the link pointer because a hyperlink run may carry a null link, which must
    // still open and close a field.
    bool inField = false;
    for (int32_t i = 0; i < APara.FRuns.Count(); ++i) {
        const TQVRCharRun& run = *APara.FRuns.GetItems(i);
        if (run.Type_() == qcrtHyperlink) {
            const TQVRHyperlink* link = static_cast<const TQVRCharRunHyperlink&>(run).FHyperlink;
            // Neighbouring runs with the same link object share one field, so a link with mixed
            // formatting stays whole. Runs with links A, A, B give two fields. Links are compared
            // by pointer, not by address text.
            if (inField && link != open) WStr("}}");
            if (!inField || link != open) WBeginField(link);
            open = link;
            inField = true;
        } else if (inField) {
            WStr("}}");
            inField = false;
        }
        DoCharRun(&APara, run);
    }
    // A field still open at the paragraph's end is closed here, or its two groups would swallow
    // the paragraphs that follow.
    if (inField) WStr("}}");
}

void TQVRWriteRTF::DoPAPX(const TQVRLogPara& APara) {
    TQVRParaData pd;
    APara.SetupParaData(pd);
    static const char* const align[] = {"ql", "qc", "qr", "qj"};
    // An alignment outside the four known values is written as left.
    WProp(pd.FAlignment < 4 ? align[pd.FAlignment] : "ql");
    // Colour 0 of the table stands for no shading to other readers; it is not written.
    if (const int32_t shading = ColorNumber(pd.FColor)) WProp("cbpat", shading);
    if (pd.FIndentLeft) WPropTwips("li", pd.FIndentLeft);
    if (pd.FIndentRight) WPropTwips("ri", pd.FIndentRight);
    if (pd.FIndentFirstLine) WPropTwips("fi", pd.FIndentFirstLine);
    // RTF has no keyword for a hanging indent; it is a negative first-line indent, so 18 points
    // become "\fi-360". It comes after the first-line indent, and the later keyword wins when both
    // are set.
    if (pd.FIndentHanging) WPropTwips("fi", -pd.FIndentHanging);
    if (pd.FLineSpacing) {
        // With "slmult1" the value counts in 240ths of a line, so a spacing of 1.5 is written as
        // 360.
        WProp("sl", RtfInt(pd.FLineSpacing * 240));
        WProp("slmult", 1);
    }
    if (pd.FSpaceBefore) WPropTwips("sb", pd.FSpaceBefore);
    if (pd.FSpaceAfter) WPropTwips("sa", pd.FSpaceAfter);
    if (pd.FBorders.FLeft) DoBorder("brdrl", *pd.FBorders.FLeft);
    if (pd.FBorders.FTop) DoBorder("brdrt", *pd.FBorders.FTop);
    if (pd.FBorders.FRight) DoBorder("brdrr", *pd.FBorders.FRight);
    if (pd.FBorders.FBottom) DoBorder("brdrb", *pd.FBorders.FBottom);
}

void TQVRWriteRTF::DoBorder(const char* AName, const TQVRDocPropBorder& ABorder) {
    // The name selects the side or the character border; the style, width, space and colour
    // keywords after it apply to that selection, so it has to come first.
    WProp(AName);
    if (const char* style = BorderStyleKeyword(ABorder.FStyle))
        WProp(style);
    else
        WProp("brdrnil");
    WPropTwips("brdrw", ABorder.FWidth);
    WPropTwips("brsp", ABorder.FSpace);
    WProp("brdrcf", ColorNumber(ABorder.FColor));
}

// Each run is a group of its own, so no formatting reaches the next one whatever a reader
// resets at "\plain".
void TQVRWriteRTF::DoCharRun(const TQVRLogPara* APara, const TQVRCharRun& ARun) {
    const TQVRCharRunType kind = ARun.Type_();
    WStr("{");
    // Resets the character properties and must stand before DoCHPX, whose keywords it would
    // otherwise wipe out.
    if (kind == qcrtText || kind == qcrtHyperlink || kind == qcrtSimpleField) WProp("plain");
    DoCHPX(APara, ARun.FCHPX.get());
    switch (kind) {
    case qcrtText:
    case qcrtHyperlink:
        // Ends the last formatting keyword. Without it a text beginning with digits would lengthen
        // the font number: "\f0" and "12" would read as font 12.
        WStr(" ");
        WStrUC(ARun.FText);
        break;
    case qcrtTab:
        WProp("tab");
        break;
    case qcrtBreak:
        switch (static_cast<const TQVRCharRunBreak&>(ARun).FBreakType) {
        case qcrbtLineBreak:
            WProp("line");
            break;
        case qcrbtPageBreak:
            WProp("page");
            break;
        case qcrbtColumn:
            WProp("column");
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    WStr("}");
}

// Character keywords: the run's properties over the master's; every run names its font and
// size, so no run depends on the reader's defaults.
void TQVRWriteRTF::DoCHPX(const TQVRLogPara* APara, const TQVRCHP* ACHP) {
    const TQVRCHP& master = *FDoc->GetMasterCHP();
    const TQVRCHP& eff = ACHP ? *ACHP : master;
    // A run without properties in a styled paragraph takes the long path below, with the master's
    // values, and not the short one.
    const bool paraStyle = APara && APara->FPAPX && APara->FPAPX->GetStyle();
    if (!ACHP && !paraStyle) {
        WProp("f", FontNumber(master.GetFontName()));
        // "fs" counts in half points, so 10.5 points are written as 21.
        WProp("fs", RtfInt(master.GetSize() * 2));
        return;
    }
    TQVRFontDataDoc fd;
    fd.Apply(master);
    // Applied second so that the run's settings override the master's.
    if (ACHP) fd.Apply(*ACHP);
    if (fd.FBold) WProp("b");
    if (fd.FItalic) WProp("i");
    if (fd.FStrikeOut) WProp("strike");
    WProp("cf", ColorNumber(fd.FColor));
    if (const char* ul = UnderlineKeyword(fd.FUnderline)) WProp(ul);
    WProp("ulc", ColorNumber(fd.FULColor));
    // White stands for no fill and is left out, as in CollectCHPXData.
    if (eff.GetFillColor() != 0xFFFFFF) WProp("chcbpat", ColorNumber(eff.GetFillColor()));
    TQVRObject* border = nullptr;
    if (ACHP && ACHP->FindObject(qvciBorder, border))
        DoBorder("chbrdr", *static_cast<TQVRDocPropBorder*>(border));
    if (fd.FSubSuperscript == qvcssSubscript) WProp("sub");
    if (fd.FSubSuperscript == qvcssSuperscript) WProp("super");
    // The size before a sub- or superscript shrinks it: the keyword shrinks it again.
    WProp("fs", RtfInt(eff.GetSize() * 2));
    if (const TQVRStyle* style = ACHP ? ACHP->GetStyle() : nullptr) {
        int64_t n = -1;
        // Finds the style's position in FStyles, the number DoStyles gave it in the stylesheet.
        for (std::size_t i = 0; i < FStyles.size(); ++i)
            if (FStyles[i].second == style) n = int64_t(i);
        WProp("cs", n);
    }
    WProp("f", FontNumber(eff.GetFontName()));
}

// ---- Tables ---------------------------------------------------------------------------------

// A top-level table writes each row as a group with its definitions first; a nested one writes
// its cells, then the row's definitions in "nesttableprops", as RTF readers expect them.
void TQVRWriteRTF::DoTable(const TQVRTable& ATable, int32_t ADepth) {
    for (int32_t r = 0; r < ATable.Count(); ++r) {
        const TQVRTableRow& row = *ATable.GetItems(r);
        // At the top level the definitions come before the cells, so a reader knows the column
        // edges when the first cell arrives.
        if (ADepth == 1) {
            WStr("{");
            WProp("pard");
            WProp("intbl");
            DoRowDefs(ATable, r);
        }
        for (int32_t c = 0; c < row.Count(); ++c) {
            DoParas(*row.GetCells(c)->FParas, ADepth);
            DoCellEnd(*row.GetCells(c), ADepth);
        }
        if (ADepth == 1) {
            WProp("row");
            WCR();
            WStr("}");
        } else {
            // The "\*" mark lets a reader that doesn't know nested tables skip the whole group.
            WStr("{\\*\\nesttableprops");
            DoRowDefs(ATable, r);
            WProp("nestrow");
            // For readers without nested tables, which see a paragraph end in place of the row
            // end; others ignore this group.
            WStr("}{\\nonesttables\\par}");
            WCR();
        }
    }
}

void TQVRWriteRTF::DoCellEnd(const TQVRTableCell& ACell, int32_t ADepth) {
    // Null for an empty cell. No paragraph was written then, so the paragraph reset and table
    // marks must come from here, just as after a nested table.
    const TQVRLogParaItem* last = ACell.FParas->_Last();
    if (!last || last->Type_() == qlptTable) {
        // After a nested table the cell's end must stand at the cell's own nesting.
        WProp("pard");
        WProp("intbl");
        if (ADepth > 1) WProp("itap", ADepth);
    }
    WProp(ADepth == 1 ? "cell" : "nestcell");
}

// The row's definitions: height, then per cell its four borders (the cell's own, else the
// table's outer or inside border for that side), merge marks and width.
void TQVRWriteRTF::DoRowDefs(const TQVRTable& ATable, int32_t ARow) {
    const TQVRTableRow& row = *ATable.GetItems(ARow);
    const TQVRTAP& tap = ATable.FTAPX;
    const int32_t rows = ATable.Count(), cells = row.Count();
    // Drops the definitions of the previous row, so each row has to state all of its cells again.
    WProp("trowd");
    WProp("trftsWidth", 3);
    // Without a height the keyword is left out and the row's height is automatic.
    if (row.FAHeight > 0) WPropTwips("trrh", row.FAHeight);
    double right = 0;
    for (int32_t c = 0; c < cells; ++c) {
        const TQVRTableCell& cell = *row.GetCells(c);
        const TQVRTableCellProps* p = cell.FProps.get();
        // An own border wins merely by being present. If it is present but not assigned,
        // DoCellBorder writes "brdrnil", so a cell can switch off the table's border on one side.
        auto side = [&](TQVRDocPropBorder* own, const TQVRDocPropBorder* table) {
            return own ? own : table;
        };
        // In a row of three cells, cell 0 takes the table's left border and cell 2 its right one;
        // the edges between them take the inside vertical border. The last cell is judged by this
        // row's own count, so rows may differ in length.
        DoCellBorder("clbrdrl", side(p ? p->FBorders.FLeft : nullptr,
                                     c == 0 ? tap.GetBorderLeft() : tap.GetBorderInsideVert()));
        DoCellBorder("clbrdrt", side(p ? p->FBorders.FTop : nullptr,
                                     ARow == 0 ? tap.GetBorderTop() : tap.GetBorderInsideHoriz()));
        DoCellBorder("clbrdrr",
                     side(p ? p->FBorders.FRight : nullptr,
                          c == cells - 1 ? tap.GetBorderRight() : tap.GetBorderInsideVert()));
        DoCellBorder("clbrdrb",
                     side(p ? p->FBorders.FBottom : nullptr,
                          ARow == rows - 1 ? tap.GetBorderBottom() : tap.GetBorderInsideHoriz()));
        // The root flag is tested first, so a cell that also carries a merged flag is written as
        // the start of the merge.
        if (cell.FFlags & qtcfMergedRoot)
            WProp("clvmgf");
        else if (cell.FFlags & (qtcfMerged | qtcfMergedLast))
            WProp("clvmrg");
        const double width = cell.FWidth > 0 ? cell.FWidth : DEFAULT_CELL_WIDTH;
        // "cellx" is the cell's right edge, not its width. The sum is kept in points and rounded
        // only on output, so rounding errors don't add up: widths of 72, unset and 100 give edges
        // of 1440, 2880 and 4880 twips.
        right += width;
        WProp("clftsWidth", 3);
        WPropTwips("clwWidth", width);
        // Completes the definition of this cell, so it must follow the cell's borders, merge mark
        // and width.
        WPropTwips("cellx", right);
    }
}

void TQVRWriteRTF::DoCellBorder(const char* AName, const TQVRDocPropBorder* ABorder) {
    // A missing or unassigned border is written out as "brdrnil", so each cell states all four
    // sides.
    if (ABorder && ABorder->Assigned()) {
        DoBorder(AName, *ABorder);
    } else {
        WProp(AName);
        WProp("brdrnil");
    }
}

} // namespace xls
