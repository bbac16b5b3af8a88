// Destinations of the RTF reader.
#include "spreadsheet/richtext/RtfDestination.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/XLSUtils5.h"

namespace xls {

// Collects what stands in the special groups of an RTF document and hands the results to the
// reader. Text gathers in FText, keywords arrive through ApplyKeyword, and FGroupLevel tells a
// destination's own closing brace from that of a nested group. Results are delivered when a group
// or destination ends, or when a field changes from instruction to result. The colour and font
// tables stay available for look-ups by number. An override of EndDest must still call this one,
// which tells the parent while FText is intact.
void TRtfDestination::EndDest() {
    if (FParentDest) FParentDest->ChildEndDest(this);
    FGroupLevel = 0;
}

void TRtfDestination::ParseChar(TRtfRIS ARIS, uint8_t ACh) {
    (void)ARIS;
    // The byte is taken as a code point, so 0xE9 is stored as the two UTF-8 bytes of U+00E9.
    rtl::AppendUtf8(FText, ACh);
}

// ---- Stream, picture ------------------------------------------------------------------------

void TRtfDestStream::ParseChar(TRtfRIS ARIS, uint8_t ACh) {
    if (ARIS != risNorm) return;
    // The bound keeps the table index below 128; higher bytes count as digit 0.
    const uint8_t digit = ACh < 128 ? HexCharTable[ACh] : 0;
    if (FCurrByteUpper) {
        // The first digit of a pair is the upper half and also clears the old lower half: "4"
        // gives 0x40, then "D" makes it 0x4D, which is written.
        FCurrByte = uint8_t(digit << 4);
    } else {
        FCurrByte |= digit;
        FStream.Write(&FCurrByte, 1);
    }
    FCurrByteUpper = !FCurrByteUpper;
}

void TRtfDestStream::EndDest() {
    // The decoded data goes before the parent is told, so ChildEndDest finds an empty stream.
    FStream.Clear();
    TRtfDestination::EndDest();
}

// The constructor relies on this to set the picture fields, which have no initialisers of their
// own; a new field needs its start value here.
void TRtfDestPict::Clear() {
    FPictType = qptUnknown;
    FExData = -1;
    FWidth = FHeight = 0;
    FGoalWidth = FGoalHeight = 0;
    FScaleX = FScaleY = 1;
    FCropLeft = FCropTop = FCropRight = FCropBottom = FTag = 0;
}

void TRtfDestPict::ApplyKeyword(TRtfIPROP AProp, int32_t AValue) {
    switch (AProp) {
    case ipropPicture:
        // The value is used as the ordinal of TQVRPictureType, so the order of that enumeration
        // must agree with the values passed in.
        FPictType = TQVRPictureType(uint8_t(AValue));
        break;
    case ipropPicW:
        FWidth = AValue;
        break;
    case ipropPicH:
        FHeight = AValue;
        break;
    case ipropPicWGoal:
        // Twips to points: 1440 becomes 72. The plain width and height above are stored
        // unconverted.
        FGoalWidth = AValue / 20.0;
        break;
    case ipropPicHGoal:
        FGoalHeight = AValue / 20.0;
        break;
    case ipropPicScaleX:
        // Per cent to a factor: 50 becomes 0.5.
        FScaleX = AValue / 100.0;
        break;
    case ipropPicScaleY:
        FScaleY = AValue / 100.0;
        break;
    case ipropPicCropL:
        FCropLeft = AValue;
        break;
    case ipropPicCropT:
        FCropTop = AValue;
        break;
    case ipropPicCropR:
        FCropRight = AValue;
        break;
    case ipropPicCropB:
        FCropBottom = AValue;
        break;
    case ipropBlipTag:
        FTag = AValue;
        break;
    default:
        break;
    }
}

// ---- Colour and font tables -----------------------------------------------------------------

void TRtfDestColorTable::ApplyKeyword(TRtfIPROP AProp, int32_t AValue) {
    // Only the low eight bits are kept, so 256 would store 0.
    if (AProp == ipropRed) FR = uint8_t(AValue);
    if (AProp == ipropGreen) FG = uint8_t(AValue);
    if (AProp == ipropBlue) FB = uint8_t(AValue);
}

void TRtfDestColorTable::EndComposedValue() {
    // Red 255, green 128 and blue 0 give 0xFF8000. An entry without components is stored too, as
    // 0, because later entries are found by their position.
    FColors.push_back((uint32_t(FR) << 16) | (uint32_t(FG) << 8) | FB);
    FR = FG = FB = 0;
}

uint32_t TRtfDestColorTable::Color(int32_t AIndex, uint32_t ADefault) const {
    return AIndex >= 0 && AIndex < Count() ? FColors[std::size_t(AIndex)] : ADefault;
}

TRtfDestFontTable::TRtfDestFontTable(TQVRReadRTF* AReader)
    : TRtfDestination(AReader, idestFontTbl) {
    FDefaultFont.FName = "Arial";
}

// Text that arrives while no font is current, as after EndComposedValue, is dropped. A name may
// come in several pieces, hence the appending.
void TRtfDestFontTable::ParseText(std::string_view AText) {
    // A font's name stands in its own group or, in some producers' tables, directly in the
    // table after the font number; nested groups hold alternative names.
    if (FCurrFont && FGroupLevel <= 1) FCurrFont->FName += AText;
}

void TRtfDestFontTable::ApplyKeyword(TRtfIPROP AProp, int32_t AValue) {
    if (AProp == ipropFont) {
        auto& font = FFonts[AValue];
        // A number defined again gets a fresh font and the old one is freed, so pointers from
        // FindFont must not be kept across a redefinition. The map holds the fonts by pointer, so
        // adding others does not move them.
        font = std::make_unique<TRtfFont>();
        font->FId = AValue;
        FCurrFont = font.get();
    } else if (FCurrFont && AProp == ipropCharSet) {
        FCurrFont->FCodePage = RtfCharsetCodePage(AValue);
    } else if (FCurrFont && AProp == ipropFontCpg && AValue > 0) {
        // Of a character set and an explicit code page the later keyword wins; a code page of 0 or
        // less is ignored.
        FCurrFont->FCodePage = AValue;
    }
}

// Null lets a caller tell an unknown number from a real font; GetFont hides that difference behind
// the default font.
const TRtfFont* TRtfDestFontTable::FindFont(int32_t ANumber) const {
    auto it = FFonts.find(ANumber);
    return it == FFonts.end() ? nullptr : it->second.get();
}

const TRtfFont& TRtfDestFontTable::GetFont(int32_t ANumber) const {
    const TRtfFont* font = FindFont(ANumber);
    return font ? *font : FDefaultFont;
}

// ---- List text ------------------------------------------------------------------------------

TRftDestListText::TRftDestListText(TQVRReadRTF* AReader) : TRtfDestination(AReader, idestBullet) {
    // Creating the destination is enough to mark the paragraphs' numbering as bullets, before any
    // of the label is read.
    AReader->FDoc->FParas->FAutoNumbering = qnstBullet;
}

void TRftDestListText::ApplyKeyword(TRtfIPROP AProp, int32_t AValue) {
    if (AProp == ipropTab) {
        FText += ' ';
    } else if (AProp == ipropFont) {
        const TRtfFont* font = FReader->FFontTable->FindFont(AValue);
        // An unknown font number falls back to 0, the reader's code page, instead of keeping that
        // of the label's previous font.
        FCodePage = font ? font->FCodePage : 0;
    }
}

void TRftDestListText::EndGroup() {
    TRtfDestination::EndGroup();
    // The level starts at 0 inside the label's own group, so nested groups return to 0 and only
    // the label's own closing brace reaches -1. The label is thus handed over once, whole.
    if (FGroupLevel < 0) FReader->FExText = FText;
}

// ---- Stylesheet -----------------------------------------------------------------------------

void TRtfStyle::AddStyle(TQVRStyle* AStyle) {
    // Save calls this only for a named style, so the number of an unnamed one is not entered. A
    // repeated number points to the later style.
    FReader->FStyles[FId] = AStyle;
}

TRtfCharStyle::TRtfCharStyle(TQVRReadRTF* AReader, int32_t AId)
    : TRtfStyle(AReader, AId),
      FCHPX(AReader->FDoc->GetMasterCHP(), AReader->FColorTable.get(), AReader->FFontTable.get()) {}

void TRtfCharStyle::ApplyKeyword(TRtfIPROP AProp, int32_t AValue) {
    FCHPX.ApplyKeyword(AProp, AValue);
}

void TRtfCharStyle::Save(const std::string& AName) {
    if (AName.empty()) return;
    TQVRStyles& styles = *FReader->FDoc->FStyles;
    // A style that already has this name is reused and its properties are overwritten. The cast
    // relies on the kind passed to the search.
    auto* style = static_cast<TQVRCharStyle*>(styles.FindByName(AName, qstCharRun));
    if (!style) style = styles.AddChar(AName);
    style->FCHPX.Assign(FCHPX);
    AddStyle(style);
}

TRtfParaStyle::TRtfParaStyle(TQVRReadRTF* AReader, int32_t AId)
    : TRtfStyle(AReader, AId),
      FCHPX(AReader->FDoc->GetMasterCHP(), AReader->FColorTable.get(), AReader->FFontTable.get()),
      FPAPX(AReader->FDoc->GetMasterPAP(), AReader->FColorTable.get()) {}

void TRtfParaStyle::ApplyKeyword(TRtfIPROP AProp, int32_t AValue) {
    // Only the three indents reach the paragraph properties; other keywords in the entry are
    // ignored.
    if (AProp == ipropLeftInd || AProp == ipropRightInd || AProp == ipropFirstInd)
        FPAPX.ApplyKeyword(AProp, AValue);
}

void TRtfParaStyle::Save(const std::string& AName) {
    if (AName.empty()) return;
    TQVRStyles& styles = *FReader->FDoc->FStyles;
    auto* style = static_cast<TQVRParaStyle*>(styles.FindByName(AName, qstPara));
    if (!style) style = styles.AddPara(AName);
    style->FPAPX.Assign(FPAPX);
    AddStyle(style);
}

void TRtfDestStylesheet::BeginGroup() {
    TRtfDestination::BeginGroup();
    // Level 1 is an entry's own group directly inside the stylesheet. Deeper groups belong to the
    // entry and must leave it in place.
    if (FGroupLevel == 1) FCurrStyle.reset();
}

void TRtfDestStylesheet::EndGroup() {
    // Tested before the base method lowers the level, so 1 still means that the entry itself is
    // closing.
    if (FGroupLevel == 1 && FCurrStyle) {
        FCurrStyle->Save(rtl::Trim(FText));
        FCurrStyle.reset();
    }
    // Cleared at each closing brace, so that text from a nested group or a finished entry does not
    // run into the next style name.
    FText.clear();
    TRtfDestination::EndGroup();
}

void TRtfDestStylesheet::ApplyKeyword(TRtfIPROP AProp, int32_t AValue) {
    switch (AProp) {
    case ipropParaStyle:
        FCurrStyle = std::make_unique<TRtfParaStyle>(FReader, AValue);
        break;
    case ipropCharRunStyle:
        FCurrStyle = std::make_unique<TRtfCharStyle>(FReader, AValue);
        break;
    case ipropTableStyle:
        // Table and section entries get a handler that ignores keywords and saves nothing, so they
        // pass without adding a style.
        FCurrStyle = std::make_unique<TRtfTableStyle>(FReader, AValue);
        break;
    case ipropSectStyle:
        FCurrStyle = std::make_unique<TRtfSectStyle>(FReader, AValue);
        break;
    default:
        break;
    }
}

// ---- Fields ---------------------------------------------------------------------------------

std::string RtfHyperlinkTarget(std::string_view AArguments) {
    // Takes one word per round. With \o "Tip" "a.htm" the switch and its quoted argument are
    // skipped, and the next round returns a.htm.
    std::string_view s = rtl::TrimView(AArguments);
    while (!s.empty()) {
        std::string word;
        if (s.front() == '"') {
            const std::size_t end = s.find('"', 1);
            // Without a closing quote the whole rest becomes the word and the loop has nothing
            // left.
            word = std::string(s.substr(1, end == std::string_view::npos ? s.npos : end - 1));
            s = end == std::string_view::npos ? std::string_view() : s.substr(end + 1);
        } else {
            const std::size_t end = s.find(' ');
            word = std::string(s.substr(0, end));
            s = end == std::string_view::npos ? std::string_view() : s.substr(end);
            // A switch: "\l" names a place in the document, "\o" a tooltip, "\t" a target frame;
            // the first two take an argument that is no address of their own.
            if (word.size() == 2 && word[0] == '\\') {
                if (word[1] == 'o' || word[1] == 't') {
                    s = rtl::TrimLeftView(s);
                    // The argument ends at its closing quote when quoted, so blanks inside a
                    // tooltip do not cut it short, else at the next blank.
                    const std::size_t close =
                        !s.empty() && s.front() == '"' ? s.find('"', 1) : s.find(' ');
                    s = close == std::string_view::npos ? std::string_view() : s.substr(close + 1);
                }
                s = rtl::TrimLeftView(s);
                continue;
            }
        }
        // No address holds control characters: they are dropped, as the writer drops them.
        std::erase_if(word, [](char ch) { return static_cast<unsigned char>(ch) < 0x20; });
        // An empty pair of quotes, or one holding only control characters, is no target; the
        // search goes on with the next argument.
        if (!word.empty()) return word;
        s = rtl::TrimLeftView(s);
    }
    return {};
}

void TRtfDestField::ChangeType(TRtfIDEST AType) {
    // Leaving the instruction is the moment it is complete, so it is evaluated here, before the
    // result's text arrives.
    if (FType == idestFieldInstr && AType != idestFieldInstr) {
        std::string text = rtl::Trim(FText);
        const std::string word = SplitAtChar(' ', text);
        if (rtl::SameText(word, "HYPERLINK")) {
            const std::string target = RtfHyperlinkTarget(text);
            if (!target.empty()) {
                // The link and run type stay set in the reader for the text of the result, until
                // EndDest resets them. Without a target the result remains ordinary text.
                FReader->FCurrHyperlink = FReader->FDoc->FHyperlinks->Add(target);
                FReader->FCharRunType = qcrtHyperlink;
            }
        }
        // Whatever type follows the instruction is taken as the result, which makes HasDocText
        // true and sends the text to the document.
        AType = idestFieldResult;
    }
    TRtfDestination::ChangeType(AType);
}

void TRtfDestField::EndDest() {
    // Without this reset the text after the field would still be marked as part of the link.
    FReader->FCharRunType = qcrtText;
    FReader->FCurrHyperlink = nullptr;
    TRtfDestination::EndDest();
}

void TRtfDestField::ParseText(std::string_view AText) {
    // Once the field data keyword has been met, further text is not part of the instruction and
    // would spoil its arguments.
    if (!FInstrDone) FText += AText;
}

void TRtfDestField::ApplyKeyword(TRtfIPROP AProp, int32_t AValue) {
    (void)AValue;
    if (AProp == ipropDataField) FInstrDone = true;
}

// ---- Annotations, strings -------------------------------------------------------------------

void TRtfDestComment::ApplyKeyword(TRtfIPROP AProp, int32_t AValue) {
    (void)AValue;
    // A paragraph end inside the annotation is kept as a CR in its text.
    if (AProp == ipropPar) FText += '\r';
}

void TRtfDestStringParam::EndDest() {
    // Only the generator's text is stored in the reader. Other string groups just offer theirs to
    // the parent through the base call, as when an annotation copies it into FRef.
    if (FType == idestGenerator) FReader->FGenerator = FText;
    TRtfDestination::EndDest();
}

} // namespace xls
