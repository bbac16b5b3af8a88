// The RTF reader.
#include "spreadsheet/richtext/QVRReadRTF.h"

#include "platform/rtl/Streams.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/XLSUtils5.h"
#include "spreadsheet/richtext/RtfDestination.h"

#include <cstring>

namespace xls {

namespace {

// Reads an RTF stream and builds the document's paragraphs, runs and tables from it. Parse takes
// the input byte by byte: braces save and restore the reader's state, a backslash leads through
// the keyword table to a character, destination or property change, and other bytes become text.
// Text gathers in two stages, undecoded bytes in FBytes and decoded text in FText, and both must
// be emptied before a change of formatting so that text keeps the properties it was read under.
// Each group may start a destination, which can take the text and keywords for itself. Otherwise
// they go to the document, where GetPara picks the paragraph and opens or closes tables.
const std::unordered_map<std::string, const TRtfSymbol*>& SymbolIndex() {
    // Built once, on first use, and kept until the program ends. The map holds pointers into the
    // vector of Symbols(), so that vector must not change after this point.
    static const auto* index = [] {
        auto* m = new std::unordered_map<std::string, const TRtfSymbol*>();
        // When a keyword is listed twice, emplace keeps the first entry and ignores the later one.
        for (const TRtfSymbol& s : TQVRReadRTF::Symbols())
            m->emplace(s.FKeyword, &s);
        return m;
    }();
    return *index;
}

} // namespace

// ParseKeyword turns letters into lower case before the lookup, so a keyword entered in the table
// with a capital letter would not be found.
const std::vector<TRtfSymbol>& TQVRReadRTF::Symbols() {
    static const std::vector<TRtfSymbol> symbols = {
#define RTF_KEYWORD(keyword, def, kind, index) {keyword, def, kind, index},
#include "spreadsheet/richtext/RtfKeywords.inc"
#undef RTF_KEYWORD
    };
    return symbols;
}

// Gives a text for any code: one not listed falls to the default, so the result is not null.
const char* RtfErrorText(int32_t ACode) {
    switch (ACode) {
    case ecOK:
        return "no error";
    case ecStackUnderflow:
        return "a \"}\" closes no open group";
    case ecStackOverflow:
        return "groups are nested too deeply";
    case ecUnmatchedBrace:
        return "the document ends while groups are open";
    case ecInvalidHex:
        return "a hexadecimal escape holds a character that is no hexadecimal digit";
    case ecBadTable:
        return "a keyword of an unknown kind";
    case ecAssertion:
        return "an input state that cannot occur";
    case ecEndOfFile:
        return "the document ends inside a control word";
    case ecTableTooDeep:
        return "tables are nested too deeply";
    case ecBadNumber:
        return "a control word's number is too long or too large";
    case ecBinaryPastEnd:
        return "binary data runs past the end of the document";
    default:
        return "unknown error";
    }
}

// The message carries the number alone; RtfErrorText turns the same code into words.
ERtfReadError::ERtfReadError(int32_t ACode)
    : rtl::Exception("Error while reading RTF document (" + std::to_string(ACode) + ")"),
      FCode(ACode) {}

// ---- Input: the stream read in blocks, with one byte of step back --------------------------

class TQVRReadRTF::TInput {
public:
    explicit TInput(rtl::TStream& AStream) : FStream(AStream) {}
    // The next byte, -1 at the end.
    int Get() {
        // Fill runs only when the buffer is used up. At the end of the stream it reads nothing, so
        // further calls keep returning -1.
        if (FPos == FLen && !Fill()) return -1;
        return FBuf[FPos++];
    }
    // Gives the byte read last back; valid once after a Get that returned a byte.
    void Unget() { --FPos; }
    // Skips ACount bytes; false when the stream ends first.
    bool Skip(int64_t ACount) {
        // Steps through the buffer block by block, so a count larger than the buffer needs no
        // extra memory. A count of zero or less succeeds at once.
        while (ACount > 0) {
            if (FPos == FLen && !Fill()) return false;
            const int64_t n = std::min<int64_t>(ACount, int64_t(FLen - FPos));
            FPos += std::size_t(n);
            ACount -= n;
        }
        return true;
    }

private:
    bool Fill() {
        // Keep the last byte in front so that Unget works across blocks.
        if (FLen > 0) {
            FBuf[0] = FBuf[FLen - 1];
            // The kept byte counts as already read, so the next Get returns the first new byte.
            // After the first block a refill therefore has room for 65535 bytes, not 65536.
            FPos = FLen = 1;
        }
        const std::size_t n = FStream.Read(FBuf + FLen, sizeof(FBuf) - FLen);
        FLen += n;
        return n > 0;
    }

    rtl::TStream& FStream;
    uint8_t FBuf[65536];
    // FPos is the next byte to hand out and FLen the end of the valid bytes; they are equal when
    // the buffer is used up.
    std::size_t FPos = 0, FLen = 0;
};

// ---- Reader-side bags -----------------------------------------------------------------------

void TRtfCHP::Clear() {
    TQVRCHP::Clear();
    FCurrBorder.reset();
    // -1 means that no font keyword is in force; CurrCodePage then goes by the document's default
    // font.
    FFontNum = -1;
}

void TRtfCHP::Assign(const TRtfCHP& ACHP) {
    // Without this test, assigning a bag to itself would drop its border at the reset below before
    // it could be copied.
    if (&ACHP == this) return;
    TQVRProps::Assign(ACHP);
    FFontNum = ACHP.FFontNum;
    // The border being read belongs to the group, as the other properties do.
    FCurrBorder.reset();
    if (ACHP.FCurrBorder) AddCurrBorder()->Assign(*ACHP.FCurrBorder);
}

TQVRDocPropBorder* TRtfCHP::AddCurrBorder() {
    if (!FCurrBorder) FCurrBorder = std::make_unique<TQVRDocPropBorder>();
    return FCurrBorder.get();
}

bool TRtfCHP::ApplyKeyword(TRtfIPROP AProp, int32_t AValue) {
    // Color keywords pass the master's color along with the index. A bag without a master stands
    // in for its own.
    const TQVRCHP& master = GetMaster() ? *GetMaster() : *this;
    switch (AProp) {
    case ipropBold:
        // Just the value 1 turns the property on; 0 and any other number turn it off.
        SetBold(AValue == 1);
        break;
    case ipropItalic:
        SetItalic(AValue == 1);
        break;
    case ipropStrikeTrough:
        SetStrikeTrough(AValue == 1);
        break;
    case ipropUnderline:
        SetUnderline(AValue == 1 ? qvcuSingle : qvcuNone);
        break;
    case ipropUnderlineNone:
        SetUnderline(qvcuNone);
        break;
    case ipropULType:
        // The enumeration lies one above the keyword's value, so 1 becomes the enumerator with
        // value 2. Values outside 1 to 16 leave the underline as it is, yet the keyword counts as
        // handled.
        if (AValue >= 1 && AValue <= 16) SetUnderline(TQVRChpUnderline(AValue + 1));
        break;
    case ipropUnderlineColor:
        SetUnderlineColor(FColorTable->Color(AValue, master.GetUnderlineColor()));
        break;
    case ipropFontColor:
        SetColor(FColorTable->Color(AValue, master.GetColor()));
        break;
    case ipropChCbPat:
        SetFillColor(FColorTable->Color(AValue, master.GetFillColor()));
        break;
    case ipropFontSize:
        // The value is in half points: 24 gives 12 points, and 23 gives 11.5.
        SetSize(AValue / 2.0);
        break;
    case ipropSub:
        SetSubSuperscript(qvcssSubscript);
        break;
    case ipropSuper:
        SetSubSuperscript(qvcssSuperscript);
        break;
    case ipropNoSuperSub:
        SetSubSuperscript(qvcssNone);
        break;
    case ipropUp:
        // The size of the shift is not kept: a positive value becomes plain superscript, and zero
        // or less ends it.
        SetSubSuperscript(AValue > 0 ? qvcssSuperscript : qvcssNone);
        break;
    case ipropDown:
        SetSubSuperscript(AValue > 0 ? qvcssSubscript : qvcssNone);
        break;
    case ipropFont:
        SetFontName(FFontTable->GetFont(AValue).FName);
        // The number is kept beside the name because CurrCodePage needs it to find the font's code
        // page.
        FFontNum = AValue;
        break;
    default:
        // Tells ApplyPropChange to offer the keyword to the document and table handlers next.
        return false;
    }
    return true;
}

void TRtfPAP::Clear() {
    TQVRPAP::Clear();
    FCurrBorderId = -1;
    // The nesting starts at 1, so a paragraph marked as in a table without a nesting keyword
    // belongs to a table at the top level.
    FTblNesting = 1;
    FInTable = false;
}

void TRtfPAP::Assign(const TRtfPAP& APAP) {
    TQVRProps::Assign(APAP);
    FCurrBorderId = APAP.FCurrBorderId;
    FInTable = APAP.FInTable;
    FTblNesting = APAP.FTblNesting;
}

// Looks the border up by its id on each call. An id, unlike a pointer, stays right after Assign
// copies the properties to another bag, as happens when groups open and close.
TQVRDocPropBorder* TRtfPAP::CurrBorder() const {
    TQVRObject* o = nullptr;
    // A negative id means that no border keyword has come since the last Clear.
    if (FCurrBorderId < 0 || !FindObject(FCurrBorderId, o)) return nullptr;
    return static_cast<TQVRDocPropBorder*>(o);
}

// Adds the border of one side and remembers its id, so that the style, width, color and space
// keywords that follow reach it through CurrBorder. Returns null for any other property.
TQVRDocPropBorder* TRtfPAP::DoBorders(TRtfIPROP AProp) {
    TQVRDocPropBorder* b = nullptr;
    switch (AProp) {
    case ipropBrdrt:
        b = AddBorderTop(), FCurrBorderId = qvpiBorderTop;
        break;
    case ipropBrdrb:
        b = AddBorderBottom(), FCurrBorderId = qvpiBorderBottom;
        break;
    case ipropBrdrl:
        b = AddBorderLeft(), FCurrBorderId = qvpiBorderLeft;
        break;
    case ipropBrdrr:
        b = AddBorderRight(), FCurrBorderId = qvpiBorderRight;
        break;
    default:
        break;
    }
    return b;
}

bool TRtfPAP::ApplyKeyword(TRtfIPROP AProp, int32_t AValue) {
    switch (AProp) {
    case ipropLeftInd:
        // Distances come in twentieths of a point: 720 gives 36 points.
        SetIndentLeft(AValue / 20.0);
        break;
    case ipropRightInd:
        SetIndentRight(AValue / 20.0);
        break;
    case ipropFirstInd:
        // The sign picks the kind of indent: 360 is a first line indent of 18 points, -360 a
        // hanging indent of 18 points. Zero takes the hanging branch and sets 0 there.
        if (AValue > 0)
            SetIndentFirstLine(AValue / 20.0);
        else
            SetIndentHanging(-AValue / 20.0);
        break;
    case ipropJust:
        SetAlignment(TQVRPapTextAlign(uint8_t(AValue)));
        break;
    case ipropSpaceBefore:
        SetSpaceBefore(AValue / 20.0);
        break;
    case ipropSpaceAfter:
        SetSpaceAfter(AValue / 20.0);
        break;
    case ipropLineSpacing:
        // 240 is one line, so 360 gives a spacing of 1.5 lines.
        SetLineSpacing(AValue / 240.0);
        break;
    case ipropParaColor:
        SetColor(FColorTable->Color(AValue, GetColor()));
        break;
    default:
        return false;
    }
    return true;
}

// The copies get the same master and tables through their constructors, because Assign copies the
// properties but not those pointers.
TRTFStackItem::TRTFStackItem(const TRtfCHP& ACHP, const TRtfPAP& APAP)
    : FCHP(ACHP.GetMaster(), ACHP.FColorTable, ACHP.FFontTable),
      FPAP(APAP.GetMaster(), APAP.FColorTable) {
    FCHP.Assign(ACHP);
    FPAP.Assign(APAP);
}

// Empties the row definitions only. FCell stays, as it tells which cell to return to and is no
// part of a definition.
void TRtfTableStackItem::Clear() {
    FCellX.Clear();
    FCellColor.Clear();
    FBorders.Clear();
    FRowHeight = 0;
}

void TRtfTableStackItem::Assign(const TRtfTableStackItem& AItem) {
    FCell = AItem.FCell;
    FCellX.Assign(AItem.FCellX);
    FCellColor.Assign(AItem.FCellColor);
    FBorders.Assign(AItem.FBorders);
    FRowHeight = AItem.FRowHeight;
}

// ---- Reader ---------------------------------------------------------------------------------

TQVRReadRTF::TQVRReadRTF(TQVRLogDocEditor* ADoc)
    : FDoc(ADoc), FFontTable(std::make_unique<TRtfDestFontTable>(this)),
      FColorTable(std::make_unique<TRtfDestColorTable>(this)),
      FCHP(std::make_unique<TRtfCHP>(ADoc->GetMasterCHP(), FColorTable.get(), FFontTable.get())),
      FPAP(std::make_unique<TRtfPAP>(ADoc->GetMasterPAP(), FColorTable.get())) {}

TQVRReadRTF::~TQVRReadRTF() = default;

// Empties the document first, then parses into it. When parsing fails, the exception leaves
// whatever was read up to that point in the document.
void TQVRReadRTF::LoadFromStream(rtl::TStream& AStream) {
    FDoc->Clear();
    FText.clear();
    FCurrPara = nullptr;
    FCurrCell = nullptr;
    FCurrRow = nullptr;
    FCurrTable = nullptr;
    FTableStack.clear();
    TInput in(AStream);
    const int32_t ec = Parse(in);
    // GetPara trims a paragraph when it moves on to another, so the last one has to be trimmed
    // here.
    if (FCurrPara) FCurrPara->FRuns.ShrinkToFit();
    if (ec != ecOK) throw ERtfReadError(ec);
}

void TQVRReadRTF::LoadFromFile(const std::string& AFilename) {
    rtl::TFileStream stream(AFilename, rtl::TFileStream::fmOpenRead);
    LoadFromStream(stream);
}

// Searches from the innermost group outwards. Groups that start no destination belong to the
// nearest one around them, and null means that text goes straight to the document.
void TQVRReadRTF::FindCurrDest() {
    FCurrDest = nullptr;
    for (auto it = FStack.rbegin(); it != FStack.rend(); ++it)
        if ((*it)->FDest) {
            FCurrDest = (*it)->FDest;
            return;
        }
}

// Like FindCurrDest, but passes over the innermost group. ChangeDest uses it to ask what surrounds
// the group that is being given a destination.
TRtfDestination* TQVRReadRTF::EnclosingDest() const {
    if (FStack.size() < 2) return nullptr;
    for (auto it = FStack.rbegin() + 1; it != FStack.rend(); ++it)
        if ((*it)->FDest) return (*it)->FDest;
    return nullptr;
}

// Reads the stream byte by byte; returns an error code (0 when the document is whole).
int32_t TQVRReadRTF::Parse(TInput& AIn) {
    int ch;
    while ((ch = AIn.Get()) >= 0) {
        int32_t ec = ecOK;
        switch (ch) {
        case '{':
            // What was read before the brace must be stored before the state is saved and the
            // group's own keywords change the formatting. Bytes go first, since decoding them adds
            // to the pending text.
            FlushBytes();
            AddText();
            ec = PushState();
            if (ec == ecOK)
                if (TRtfDestination* d = CurrDest()) d->BeginGroup();
            break;
        case '}':
            // The group's last text has to be stored while its formatting is still in force,
            // because PopState brings back the outer one.
            FlushBytes();
            AddText();
            ec = PopState();
            break;
        case '\\':
            ec = ParseKeyword(AIn);
            break;
        case '\r':
        case '\n':
            // Raw line ends in the source only wrap the file and are no text.
            break;
        case ';':
            // In a destination that keeps its text to itself, a semicolon closes an entry. In
            // document text it is an ordinary character.
            if (TRtfDestination* d = CurrDest(); d && !d->HasDocText() && FRDS == rdsNorm) {
                // The entry's last bytes must reach the destination before it is told that the
                // entry is complete.
                FlushBytes();
                d->EndComposedValue();
            } else {
                ParseByte(uint8_t(ch));
            }
            break;
        default:
            ParseByte(uint8_t(ch));
            break;
        }
        if (ec != ecOK) return ec;
    }
    // The end of the stream is a good end only when each opened group has been closed.
    return cGroup > 0 ? ecUnmatchedBrace : ecOK;
}

// Called after the backslash. Reads a hexadecimal escape, a one-character symbol, or a word with
// an optional signed number, and leaves the input at the first byte that belongs to none of them.
int32_t TQVRReadRTF::ParseKeyword(TInput& AIn) {
    int ch = AIn.Get();
    if (ch < 0) return ecEndOfFile;
    const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    if (!letter) {
        if (ch == '\'') {
            // A hexadecimal escape: two digits give one byte of the current code page.
            int hex[2];
            for (int& h : hex) {
                const int c = AIn.Get();
                if (c < 0) return ecEndOfFile;
                // The table gives 0 both for the digit 0 and for characters that are no digits, so
                // '0' needs its own test. The test against 128 comes first to keep the index
                // inside the table.
                if (c >= 128 || (!HexCharTable[c] && c != '0')) return ecInvalidHex;
                h = HexCharTable[c];
            }
            // For example, the digits e9 give 14 * 16 + 9 = 233. In the skip state the digits are
            // still read and checked, but the byte is dropped.
            if (FRDS == rdsNorm) ParseByte(uint8_t(hex[0] * 16 + hex[1]));
            return ecOK;
        }
        return TranslateKeyword(std::string(1, char(ch)), false, 0, AIn);
    }
    std::string keyword;
    while ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) {
        // No keyword is longer than 32 letters: a longer word is unknown, kept short.
        if (keyword.size() <= 32) keyword += char(ch | 0x20);
        ch = AIn.Get();
    }
    bool negative = false, hasParam = false;
    if (ch == '-') {
        negative = true;
        ch = AIn.Get();
    }
    int64_t value = 0;
    int digits = 0;
    while (ch >= '0' && ch <= '9') {
        // Ten digits fit a 64-bit value with room to spare, so the sum cannot overflow before the
        // range check below.
        if (++digits > 10) return ecBadNumber;
        value = value * 10 + (ch - '0');
        ch = AIn.Get();
    }
    if (digits > 0) {
        hasParam = true;
        if (negative) value = -value;
        // Checked after the sign is applied, so -2147483648 is accepted while 2147483648 is an
        // error.
        if (value < INT32_MIN || value > INT32_MAX) return ecBadNumber;
    }
    // One space after a control word is part of it and is swallowed. Any other byte, a brace or
    // backslash for instance, starts something new and must be read again.
    if (ch >= 0 && ch != ' ') AIn.Unget();
    lParam = int32_t(value);
    return TranslateKeyword(keyword, hasParam, int32_t(value), AIn);
}

int32_t TQVRReadRTF::TranslateKeyword(const std::string& AKeyword, bool AHasParam, int32_t AParam,
                                      TInput& AIn) {
    const auto& index = SymbolIndex();
    auto it = index.find(AKeyword);
    if (it == index.end()) {
        // An unknown keyword right after the mark for optional destinations hides the rest of its
        // group; PopState brings the former state back. Without that mark, the keyword alone is
        // ignored.
        if (fSkipDestIfUnk) FRDS = rdsSkip;
        fSkipDestIfUnk = false;
        if (FUcSkip > 0) --FUcSkip;
        return ecOK;
    }
    const TRtfSymbol& sym = *it->second;
    fSkipDestIfUnk = false;
    if (sym.FKind == kwdSpec && sym.FIndex == ipfnBin) {
        // Binary data is never text: it is stepped over whole, in the skip state too.
        FlushBytes();
        // Without a positive count there is nothing to step over.
        if (!AHasParam || AParam <= 0) return ecOK;
        cbBin = AParam;
        return AIn.Skip(cbBin) ? ecOK : ecBinaryPastEnd;
    }
    if (FUcSkip > 0) {
        // A control word stands for one fallback character of a "u" keyword.
        --FUcSkip;
        return ecOK;
    }
    // Pending bytes must be decoded before the keyword acts, since it may change the font and with
    // it the code page.
    FlushBytes();
    switch (sym.FKind) {
    case kwdChar:
        if (sym.FIndex > 0xFF) {
            // A typographic symbol: a character of its own, in no code page.
            if (FRDS == rdsSkip) return ecOK;
            std::string text;
            rtl::AppendUtf8(text, char32_t(sym.FIndex));
            Deliver(text);
            return ecOK;
        }
        // Goes the way of a raw byte, so a value of 128 or more is decoded in the current code
        // page.
        ParseByte(uint8_t(sym.FIndex));
        return ecOK;
    case kwdDest:
        ChangeDest(TRtfIDEST(sym.FIndex));
        return ecOK;
    case kwdProp:
        // A keyword without a number takes its default from the table, while an explicit number,
        // zero included, wins over it.
        return ApplyPropChange(TRtfIPROP(sym.FIndex), AHasParam ? AParam : sym.FDefault);
    case kwdSpec:
        // Only sets a mark; the next keyword decides. If it is known, the mark is cleared and the
        // keyword works as usual.
        if (sym.FIndex == ipfnSkipDest && FRDS == rdsNorm) fSkipDestIfUnk = true;
        return ecOK;
    }
    return ecBadTable;
}

// Saves the state and leaves the current one in force, so an inner group starts with the outer
// group's formatting. At the depth limit it fails before anything is changed.
int32_t TQVRReadRTF::PushState() {
    if (cGroup >= RTF_MAX_GROUP_DEPTH) return ecStackOverflow;
    auto item = std::make_unique<TRTFStackItem>(*FCHP, *FPAP);
    item->FRDS = FRDS;
    item->FRIS = FRIS;
    item->FSEP = FSEP;
    item->FDOP = FDOP;
    item->FUc = FUc;
    FStack.push_back(std::move(item));
    FRIS = risNorm;
    // Skipping of fallback characters does not reach across a brace; PopState resets it as well.
    FUcSkip = 0;
    ++cGroup;
    return ecOK;
}

// The order matters. The destination hears of the group's end while the inner state is in force,
// then the saved state returns, and only then does a destination started by this group finish.
int32_t TQVRReadRTF::PopState() {
    if (FStack.empty()) return ecStackUnderflow;
    if (TRtfDestination* d = CurrDest()) d->EndGroup();
    std::unique_ptr<TRTFStackItem> item = std::move(FStack.back());
    FStack.pop_back();
    FRDS = item->FRDS;
    FRIS = item->FRIS;
    FSEP = item->FSEP;
    FDOP = item->FDOP;
    FUc = item->FUc;
    FUcSkip = 0;
    FCHP->Assign(item->FCHP);
    FPAP->Assign(item->FPAP);
    // Runs after the outer formatting is back, so anything it writes into the document gets the
    // surrounding properties. The item still owns the destination at this point.
    if (item->FDest) item->FDest->EndDest();
    item.reset();
    // FCurrDest may point to the destination that was just destroyed with the item, so it has to
    // be found anew before anything uses it.
    FindCurrDest();
    --cGroup;
    return ecOK;
}

void TQVRReadRTF::ChangeDest(TRtfIDEST ADest) {
    // Inside a skipped group no destination may start, and outside of groups there is no stack
    // item to hold one.
    if (FRDS == rdsSkip || FStack.empty()) return;
    TRtfDestination* enclosing = EnclosingDest();
    std::unique_ptr<TRtfDestination> dest;
    TRtfDestination* taken = nullptr;
    switch (ADest) {
    case idestFontTbl:
        // The font and color tables belong to the reader, not to the group, because they are
        // needed long after their group has closed.
        taken = FFontTable.get();
        break;
    case idestColorTbl:
        taken = FColorTable.get();
        break;
    case idestPict:
        dest = std::make_unique<TRtfDestPict>(this);
        break;
    case idestField:
        dest = std::make_unique<TRtfDestField>(this);
        break;
    case idestFieldInstr:
    case idestFieldResult: {
        // One destination serves the whole field and changes its type from field to instruction to
        // result. A result that follows no instruction, or an instruction outside a field, is
        // skipped.
        const TRtfIDEST from = ADest == idestFieldInstr ? idestField : idestFieldInstr;
        if (enclosing && enclosing->FType == from)
            enclosing->ChangeType(ADest);
        else
            FRDS = rdsSkip;
        return;
    }
    case idestStylesheet:
        dest = std::make_unique<TRtfDestStylesheet>(this);
        break;
    case idestAnnotation:
    case idestAnnStart:
    case idestAnnEnd:
        dest = std::make_unique<TRtfDestComment>(this, ADest, &FComments);
        break;
    case idestAnnRef:
        // Outside an annotation the keyword has no effect, and the group's text goes wherever the
        // surrounding text goes.
        if (!enclosing || enclosing->FType != idestAnnotation) return;
        dest = std::make_unique<TRtfDestStringParam>(this, ADest, enclosing);
        break;
    case idestAnnTime:
    case idestAnnDate:
    case idestAnnAuthor:
    case idestAnnInitials:
    case idestGenerator:
        dest = std::make_unique<TRtfDestStringParam>(this, ADest);
        break;
    case idestBullet:
        dest = std::make_unique<TRftDestListText>(this);
        break;
    case idestNil:
    case idestShpPict:
    case idestNestTableProps:
        // These groups start nothing of their own: their contents are read as part of the
        // surrounding destination.
        return;
    default:
        // Destinations with no handling here are skipped until their group closes.
        FRDS = rdsSkip;
        return;
    }
    TRTFStackItem& top = *FStack.back();
    if (top.FDest) return; // a group starts one destination
    // Null for the two tables, which the group uses through FDest without owning them.
    top.FOwnedDest = std::move(dest);
    top.FDest = taken ? taken : top.FOwnedDest.get();
    top.FDest->BeginDest();
    FCurrDest = top.FDest;
}

int32_t TQVRReadRTF::ApplyPropChange(TRtfIPROP AProp, int32_t AValue) {
    TRtfDestination* d = CurrDest();
    // A destination that keeps its text gets the keywords too. Only the two Unicode keywords stay
    // with the reader, because they steer how characters are read.
    if (d && !d->HasDocText()) {
        if (FRDS == rdsSkip) return ecOK;
        if (AProp == ipropUnicode)
            PutUnicode(AValue);
        else if (AProp == ipropUnicodeGroup)
            FUc = AValue < 0 ? 0 : AValue;
        else
            d->ApplyKeyword(AProp, AValue);
        return ecOK;
    }
    // Text read so far belongs to the old properties and must become a run before one of them
    // changes.
    AddText();
    if (FRDS == rdsSkip) return ecOK;
    if (AProp == ipropITap && AValue > RTF_MAX_TABLE_NESTING) return ecTableTooDeep;
    // The handlers are asked in turn, paragraph first, and the first one that knows the keyword
    // ends the search.
    if (FPAP->ApplyKeyword(AProp, AValue) || FCHP->ApplyKeyword(AProp, AValue)) return ecOK;
    if (!ApplyDocKeyword(AProp, AValue)) ApplyTableKeyword(AProp, AValue);
    return ecOK;
}

// The same style, width, color and space keywords serve paragraph, character and cell borders.
// FCurrBorderOwner records which kind was named last.
TQVRDocPropBorder* TQVRReadRTF::CurrBorder() const {
    switch (FCurrBorderOwner) {
    case cbPara:
        return FPAP->CurrBorder();
    case cbChar:
        return FCHP->FCurrBorder.get();
    case cbCell:
        return FCurrItem.FBorders.FLastAdded;
    default:
        return nullptr;
    }
}

void TQVRReadRTF::ApplyBorderKeyword(TRtfIPROP AProp, int32_t AValue) {
    TQVRDocPropBorder* b = CurrBorder();
    // Without a border named before them, these keywords have nothing to change and are dropped.
    if (!b) return;
    switch (AProp) {
    case ipropBorderStyle:
        b->FStyle = TST_Border(uint8_t(AValue));
        break;
    case ipropBrdrw:
        b->FWidth = AValue / 20.0;
        break;
    case ipropBrdrcf:
        b->FColor = FColorTable->Color(AValue, b->FColor);
        break;
    case ipropBrsp:
        b->FSpace = AValue / 20.0;
        break;
    default:
        break;
    }
}

// The keywords that change the document or the reader itself; false for the table keywords.
bool TQVRReadRTF::ApplyDocKeyword(TRtfIPROP AProp, int32_t AValue) {
    switch (AProp) {
    case ipropCharRunStyle: {
        auto it = FStyles.find(AValue);
        // An unknown style number, or a style of another kind, leaves the current style alone.
        if (it != FStyles.end() && it->second->Type_() == qstCharRun) FCHP->SetStyle(it->second);
        break;
    }
    case ipropChBrdr:
        FCHP->AddCurrBorder();
        FCurrBorderOwner = cbChar;
        break;
    case ipropBrdrt:
    case ipropBrdrb:
    case ipropBrdrl:
    case ipropBrdrr:
        FPAP->DoBorders(AProp);
        FCurrBorderOwner = cbPara;
        break;
    case ipropBorderStyle:
    case ipropBrdrw:
    case ipropBrdrcf:
    case ipropBrsp:
        ApplyBorderKeyword(AProp, AValue);
        break;
    case ipropTabC:
        FTabAlignment = qtsaCenter;
        break;
    case ipropTabR:
        FTabAlignment = qtsaRight;
        break;
    case ipropTabDec:
        FTabAlignment = qtsaDecimal;
        break;
    case ipropTabLDot:
        FTabLeader = qtslDot;
        break;
    case ipropTabLHyph:
        FTabLeader = qtslHyphen;
        break;
    case ipropTabLULine:
        FTabLeader = qtslUnderscore;
        break;
    case ipropTabLThick:
        FTabLeader = qtslHeavy;
        break;
    case ipropTabPos: {
        // Alignment and leader keywords come before the position they describe. They wait in the
        // two fields and are reset once used, so the next tab stop starts from left alignment and
        // no leader.
        TQVRTabStop* tab = GetPara()->AddTabStops()->Add(AValue / 20.0, FTabAlignment);
        tab->FLeader = FTabLeader;
        FTabAlignment = qtsaLeft;
        FTabLeader = qtslNone;
        break;
    }
    // A tab and a line break keep their character in the run, so plain text holds them.
    case ipropTab:
        AddSpecialRun(GetPara()->FRuns.AddTab(), '\t');
        break;
    case ipropLineBreak:
        AddSpecialRun(GetPara()->FRuns.AddBreak(qcrbtLineBreak), '\n');
        break;
    case ipropPageBreak:
        AddSpecialRun(GetPara()->FRuns.AddBreak(qcrbtPageBreak), 0);
        break;
    case ipropPar:
        FText += '\r';
        break;
    case ipropPard:
        FPAP->Clear();
        // Clear also forgot the current paragraph border, so later border keywords must not look
        // for it there.
        if (FCurrBorderOwner == cbPara) FCurrBorderOwner = cbNone;
        FDoc->FParas->FAutoNumbering = qnstNone;
        FInheritPara = false;
        break;
    case ipropPlain:
        // The defaults of RTF: 12 points in the document's default font.
        FCHP->Clear();
        FCHP->SetSize(12);
        if (const TRtfFont* font = FFontTable->FindFont(FDefFont)) FCHP->SetFontName(font->FName);
        if (FCurrBorderOwner == cbChar) FCurrBorderOwner = cbNone;
        break;
    case ipropSectd:
        FSEP = TRtfSEP();
        break;
    case ipropXaLeft:
        FDoc->FSEP->FMargLeft = AValue / 20.0;
        break;
    case ipropXaRight:
        FDoc->FSEP->FMargRight = AValue / 20.0;
        break;
    case ipropLS:
        FDoc->FParas->FAutoNumbering = qnstBullet;
        break;
    case ipropUnicode:
        PutUnicode(AValue);
        break;
    case ipropFootnoteRef:
        // The mark of an automatically numbered footnote (the note itself is dropped).
        FText += std::to_string(++FFootnotes);
        break;
    case ipropUnicodeGroup:
        // The number of fallback characters cannot be negative. It is saved and restored with the
        // group.
        FUc = AValue < 0 ? 0 : AValue;
        break;
    case ipropAnsiCpg:
        FAnsiCpg = AValue;
        break;
    case ipropDefFont:
        FDefFont = AValue;
        break;
    default:
        return false;
    }
    return true;
}

bool TQVRReadRTF::ApplyTableKeyword(TRtfIPROP AProp, int32_t AValue) {
    switch (AProp) {
    case ipropIntbl:
        FPAP->FInTable = true;
        break;
    case ipropITap:
        FPAP->FTblNesting = AValue;
        // A nesting of 0 takes the paragraph out of the table; a positive one puts it in without a
        // separate keyword.
        FPAP->FInTable = AValue > 0;
        break;
    case ipropTrowD:
        // A new row definition starts empty. Without this keyword a row uses the definitions of
        // the one before, since ending a row does not clear them.
        FCurrItem.Clear();
        FCurrBorderOwner = cbNone;
        break;
    case ipropCellX:
        FCurrItem.FCellX.Add(AValue);
        break;
    case ipropCellColor:
        FCurrItem.FCellColor.Add(AValue);
        break;
    case ipropCellNoShading:
        // Holds the cell's place, so the colors after it stay in step with their cells; ApplyOnRow
        // passes over negative entries.
        FCurrItem.FCellColor.Add(-1);
        break;
    case ipropRowHeight:
        FCurrItem.FRowHeight = AValue / 20.0;
        break;
    case ipropCellBorderL:
    case ipropCellBorderT:
    case ipropCellBorderR:
    case ipropCellBorderB:
        if (AProp == ipropCellBorderL) FCurrItem.FBorders.AddLeft();
        if (AProp == ipropCellBorderT) FCurrItem.FBorders.AddTop();
        if (AProp == ipropCellBorderR) FCurrItem.FBorders.AddRight();
        if (AProp == ipropCellBorderB) FCurrItem.FBorders.AddBottom();
        FCurrBorderOwner = cbCell;
        break;
    case ipropTblCellMargL:
    case ipropTblCellMargT:
    case ipropTblCellMargR:
    case ipropTblCellMargB:
        if (FCurrTable) {
            TQVRTAP& tap = FCurrTable->FTAPX;
            if (AProp == ipropTblCellMargL) tap.SetCellMargLeft(AValue / 20.0);
            if (AProp == ipropTblCellMargT) tap.SetCellMargTop(AValue / 20.0);
            if (AProp == ipropTblCellMargR) tap.SetCellMargRight(AValue / 20.0);
            if (AProp == ipropTblCellMargB) tap.SetCellMargBottom(AValue / 20.0);
        }
        break;
    case ipropCellVAlign:
        if (FCurrCell) FCurrCell->FAlignVert = TQVRTableCellAlignVert(uint8_t(AValue));
        break;
    case ipropCell:
    case ipropNestCell:
        // A cell's end may be the first sign of the cell, so the table, row and cell are made if
        // needed. An empty cell thus still takes its place in the row.
        CheckTable();
        CheckCell();
        // Only marks the cell as ended. The next one is made when text or another cell end calls
        // for it, so the last cell of a row leaves no extra cell behind.
        FCurrCell = nullptr;
        break;
    case ipropRow:
    case ipropNestRow:
        // Definitions are applied when the row ends, once its cells exist, so they may stand
        // before or after the cells' text.
        if (FCurrRow) ApplyOnRow(FCurrRow);
        FCurrCell = nullptr;
        FCurrRow = nullptr;
        break;
    default:
        return false;
    }
    return true;
}

// ---- Characters and text --------------------------------------------------------------------

int32_t TQVRReadRTF::CurrCodePage() const {
    // The code page is looked for in three places: a destination that keeps its text and names
    // one, then the current or default font, then the document's own setting.
    if (TRtfDestination* d = CurrDest(); d && !d->HasDocText() && d->CodePage() > 0)
        return d->CodePage();
    const TRtfFont* font = FFontTable->FindFont(FCHP->FFontNum >= 0 ? FCHP->FFontNum : FDefFont);
    return font && font->FCodePage > 0 ? font->FCodePage : FAnsiCpg;
}

// One byte of text (raw or from a hexadecimal escape), in the current code page.
void TQVRReadRTF::ParseByte(uint8_t AByte) {
    // Zero bytes are dropped as well, so they cannot end up in the text.
    if (FRDS == rdsSkip || AByte == 0) return;
    // Raw bytes and hexadecimal escapes both count as one fallback character after a Unicode
    // keyword.
    if (FUcSkip > 0) {
        --FUcSkip;
        return;
    }
    TRtfDestination* d = CurrDest();
    if (d && !d->HasDocText() && d->WantsBytes()) {
        d->ParseChar(FRIS, AByte);
        return;
    }
    // ASCII goes straight on only when nothing is waiting. Otherwise it may be the second half of
    // a two-byte character, as 5C is after 83 in code page 932, and must be decoded together with
    // the first.
    if (AByte < 128 && FBytes.empty()) {
        const char c = char(AByte);
        Deliver(std::string_view(&c, 1));
        return;
    }
    const int32_t cp = CurrCodePage();
    // Bytes of different code pages cannot be decoded in one go.
    if (!FBytes.empty() && cp != FBytesCodePage) FlushBytes();
    FBytesCodePage = cp;
    FBytes += char(AByte);
}

void TQVRReadRTF::FlushBytes() {
    if (FBytes.empty()) return;
    const std::string text = FDecoder.Decode(FBytes, FBytesCodePage);
    FBytes.clear();
    Deliver(text);
}

// A "u" keyword: one UTF-16 code unit; a surrogate pair from two of them is one character.
void TQVRReadRTF::PutUnicode(int32_t AValue) {
    // The keyword's number is signed, and the mask recovers the code unit: -4064 becomes 61472, or
    // F020 in hexadecimal.
    const char16_t unit = char16_t(AValue & 0xFFFF);
    // The fallback characters that follow are for readers without Unicode. With a count of 1, only
    // the first one is dropped.
    FUcSkip = FUc;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (FHighSurrogate) Deliver("\xEF\xBF\xBD");
        // The first half is held until the next unit arrives, since it is no character alone.
        FHighSurrogate = unit;
        return;
    }
    std::string s;
    if (unit >= 0xDC00 && unit <= 0xDFFF && FHighSurrogate) {
        // For example, D83D and DE00 give 10000 + (3D << 10) + 200 = 1F600, all in hexadecimal.
        rtl::AppendUtf8(s, 0x10000 + ((char32_t(FHighSurrogate) - 0xD800) << 10) + (unit - 0xDC00));
        FHighSurrogate = 0;
    } else if (unit != 0) {
        rtl::AppendUtf8(s, unit);
    }
    Deliver(s);
}

// Decoded text to the current destination, or to the document's pending text.
void TQVRReadRTF::Deliver(std::string_view AText) {
    if (FHighSurrogate && !AText.empty()) {
        // A high surrogate not followed by its low half.
        FHighSurrogate = 0;
        Deliver("\xEF\xBF\xBD");
    }
    if (AText.empty()) return;
    TRtfDestination* d = CurrDest();
    if (d && !d->HasDocText()) {
        d->ParseText(AText);
        return;
    }
    // A tab character is a tab run and a line feed a paragraph's end, as their keywords are.
    for (char ch : AText) {
        if (ch == '\t') {
            // Text before the tab has to be stored first, or it would land behind the tab's run.
            AddText();
            AddSpecialRun(GetPara()->FRuns.AddTab(), '\t');
        } else {
            FText += ch == '\n' ? '\r' : ch;
        }
    }
}

namespace {

// Finds a border held by the bag itself and returns null if there is none.
TQVRDocPropBorder* OwnBorder(const TQVRCHP& ACHP) {
    TQVRObject* o = nullptr;
    return ACHP.FindObject(qvciBorder, o) ? static_cast<TQVRDocPropBorder*>(o) : nullptr;
}

// True when two bags format text alike, whichever of them holds what.
bool SameFormatting(const TQVRCHP& A, const TQVRCHP& B) {
    const TQVRDocPropBorder* ba = OwnBorder(A);
    const TQVRDocPropBorder* bb = OwnBorder(B);
    return A.GetBold() == B.GetBold() && A.GetItalic() == B.GetItalic() &&
           A.GetStrikeTrough() == B.GetStrikeTrough() && A.GetColor() == B.GetColor() &&
           A.GetFillColor() == B.GetFillColor() && A.GetUnderline() == B.GetUnderline() &&
           A.GetUnderlineColor() == B.GetUnderlineColor() &&
           A.GetSubSuperscript() == B.GetSubSuperscript() && A.GetSize() == B.GetSize() &&
           A.GetFontName() == B.GetFontName() && A.GetStyle() == B.GetStyle() &&
           (ba && bb ? ba->Equal(*bb) : ba == bb);
}

} // namespace

// Stores the pending text as a run of the current paragraph with the current properties; it
// joins the paragraph's last run when that has the same kind and formats text alike.
void TQVRReadRTF::AddText() {
    if (FText.empty()) return;
    TQVRLogPara* para = GetPara();
    if (TQVRDocPropBorder* border = FCHP->FCurrBorder.get()) {
        // A character border is stored as a single line, whatever style was read; the other values
        // are kept.
        border->FStyle = stbSingle;
        FCHP->AddBorder()->Assign(*border);
    }
    if (!FExText.empty()) {
        // FExText goes in front of the next stored text and is used once.
        FText.insert(0, FExText);
        FExText.clear();
    }
    const bool link = FCharRunType == qcrtHyperlink && FCurrHyperlink;
    TQVRCharRuns& runs = para->FRuns;
    TQVRCharRun* last = runs.Count() ? runs.GetItems(runs.Count() - 1) : nullptr;
    const bool joins =
        last && last->Type_() == (link ? qcrtHyperlink : qcrtText) &&
        (!link || static_cast<TQVRCharRunHyperlink*>(last)->FHyperlink == FCurrHyperlink) &&
        SameFormatting(last->FCHPX ? *last->FCHPX : *FDoc->GetMasterCHP(), *FCHP);
    if (joins) {
        // The longer run keeps the bag it already has, so no new one is needed.
        last->FText += FText;
    } else {
        TQVRCharRun* run = link ? runs.AddHyperlink(nullptr, FCurrHyperlink) : runs.Add();
        run->FText = FText;
        run->FCHPX = SharedCHPX();
    }
    FText.clear();
}

// A tab or break run with the current character properties.
void TQVRReadRTF::AddSpecialRun(TQVRCharRun* ARun, char ACh) {
    if (ACh) ARun->FText.push_back(ACh);
    ARun->FCHPX = SharedCHPX();
}

// A copy of the current character properties for a run, none when they are empty. The bags
// made last are kept and shared by the runs they fit: a document's runs take turns among a few
// formats, and a bag per run would cost several times the text.
std::shared_ptr<const TQVRCHP> TQVRReadRTF::SharedCHPX() {
    // AddText reads a missing bag as the master's formatting.
    if (FCHP->Count() == 0) return nullptr;
    for (const auto& bag : FRecentCHPX)
        if (bag && bag->SameProps(*FCHP)) return bag;
    // The run needs a copy, since the current properties go on changing while the run's must stay
    // as they are.
    auto bag = std::make_shared<TQVRCHP>(FDoc->GetMasterCHP());
    bag->Assign(*FCHP);
    // The slots are refilled in turn. Replacing one does no harm to earlier runs, which hold
    // shares of their bags.
    FRecentCHPX[FRecentNext] = bag;
    FRecentNext = (FRecentNext + 1) % FRecentCHPX.size();
    return bag;
}

// ---- Paragraphs and tables ------------------------------------------------------------------

TQVRLogPara* TQVRReadRTF::GetPara() {
    TQVRLogParas* list;
    // CheckTable brings the open tables in line with the paragraph's nesting and makes sure that a
    // cell is there to take the text.
    if (FPAP->FInTable && CheckTable() == ecOK && FCurrCell) {
        list = FCurrCell->FParas.get();
    } else {
        list = FDoc->FParas.get();
        // Text outside a table ends all open ones, so a later table paragraph starts a new table.
        FTableStack.clear();
        FCurrTable = nullptr;
        FCurrRow = nullptr;
        FCurrCell = nullptr;
    }
    const TQVRLogParaItem* last = list->_Last();
    // The list's last paragraph is used again only when nothing follows it. After a nested table,
    // text in the outer cell gets a new paragraph behind that table.
    TQVRLogPara* para = FCurrPara && last && last->Type_() == qlptPara ? list->Last() : nullptr;
    // The paragraph left behind is complete: its lists give back the room they grew for more.
    if (FCurrPara && FCurrPara != para) FCurrPara->FRuns.ShrinkToFit();
    if (para) return FCurrPara = para;
    FCurrPara = list->AppendPara();
    FInheritPara = true;
    // The properties are copied when the paragraph is made; an empty bag leaves it without any of
    // its own.
    if (FPAP->Count() > 0) FCurrPara->AddPAPX()->Assign(*FPAP);
    return FCurrPara;
}

void TQVRReadRTF::PopTableEntry() {
    std::unique_ptr<TRtfTableStackItem> entry = std::move(FTableStack.back());
    FTableStack.pop_back();
    // The entry holds the cell that was open around the inner table, and row and table follow from
    // it. The outermost entry has no cell, so all three become null.
    FCurrCell = entry->FCell;
    FCurrRow = FCurrCell ? FCurrCell->FRow : nullptr;
    FCurrTable = FCurrRow ? FCurrRow->Table() : nullptr;
    // Brings back the outer table's row definitions, which were put aside when the inner table
    // opened.
    FCurrItem.Assign(*entry);
    if (FCurrBorderOwner == cbCell) FCurrBorderOwner = cbNone;
}

// Opens or closes tables until as many are open as the paragraph's nesting asks.
int32_t TQVRReadRTF::CheckTable() {
    const int32_t nesting = std::min(FPAP->FTblNesting, RTF_MAX_TABLE_NESTING);
    auto cellList = [this] {
        TQVRTableCell* cell = FCurrTable ? FCurrTable->LastCell() : nullptr;
        return cell ? cell->FParas.get() : FDoc->FParas.get();
    };
    while (int32_t(FTableStack.size()) < nesting)
        AddTable(cellList());
    // The test for an empty stack matters when the nesting is negative, where even a size of 0 is
    // larger.
    while (int32_t(FTableStack.size()) > nesting && !FTableStack.empty())
        PopTableEntry();
    if (!FCurrTable) AddTable(cellList());
    CheckCell();
    return ecOK;
}

// Puts the current cell and row definitions on the stack, then opens a table with one row and one
// cell. The stack's size thus tells how many tables are open.
void TQVRReadRTF::AddTable(TQVRLogParas* AList) {
    // An outer table that has just ended a cell or row needs a new cell to hold the inner table.
    CheckCell();
    auto entry = std::make_unique<TRtfTableStackItem>();
    entry->Assign(FCurrItem);
    entry->FCell = FCurrCell;
    FTableStack.push_back(std::move(entry));
    if (FCurrTable) {
        // A nested table starts with definitions of its own; a table at the top keeps those
        // that came before its first cell.
        FCurrItem.Clear();
        if (FCurrBorderOwner == cbCell) FCurrBorderOwner = cbNone;
        if (TQVRTableCell* cell = FCurrTable->LastCell()) AList = cell->FParas.get();
    }
    FCurrTable = AList->AddTable();
    FCurrTable->FTAPX.SetDefaultBorders();
    FCurrRow = FCurrTable->Add();
    FCurrCell = FCurrRow->Add();
}

// Makes the row and cell that are lacking in the current table. With no table open it does
// nothing.
void TQVRReadRTF::CheckCell() {
    if (FCurrTable && !FCurrRow) {
        FCurrRow = FCurrTable->Add();
        FCurrCell = nullptr;
    }
    if (FCurrRow && !FCurrCell) FCurrCell = FCurrRow->Add();
}

void TQVRReadRTF::ApplyOnRow(TQVRTableRow* ARow) {
    const TRtfTableStackItem& defs = FCurrItem;
    // Stops at the shorter of the two lists: definitions without a cell are ignored, and cells
    // without a definition keep their width.
    for (int32_t i = 0; i < defs.FCellX.Count() && i < ARow->Count(); ++i) {
        TQVRTableCell* cell = ARow->GetCells(i);
        // The definitions give each cell's right edge in twentieths of a point, and the width is
        // the distance to the edge before. Edges at 2000 and 5000 give widths of 100 and 150
        // points.
        cell->FWidth =
            defs.FCellX.GetItems(i) / 20.0 - (i ? defs.FCellX.GetItems(i - 1) / 20.0 : 0);
        if (i < defs.FCellColor.Count() && defs.FCellColor.GetItems(i) >= 0)
            cell->AddProps()->FFillColor =
                FColorTable->Color(defs.FCellColor.GetItems(i), QVR_NO_COLOR);
        if (i < defs.FBorders.Count() && defs.FBorders.GetItems(i)->Assigned())
            cell->AddProps()->FBorders.Assign(*defs.FBorders.GetItems(i));
    }
    // Zero or a negative height leaves the row's height as it was.
    if (defs.FRowHeight > 0) ARow->FAHeight = defs.FRowHeight;
}

} // namespace xls
