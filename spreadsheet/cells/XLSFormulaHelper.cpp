// The formula work record and the encoding of formula items.
#include "spreadsheet/cells/XLSFormulaHelper.h"

#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/XLSErrorManager.h"

#include <cstring>

namespace xls {

namespace {

// Must match the constants in XLSCellMMU5Formulas.cpp, which reads the same codes straight from
// stored cells.
constexpr std::uint8_t kFloatResult = 20, kStringResult = 21, kBooleanResult = 22,
                       kErrorResult = 23;
constexpr int32_t kRefBytes = 10;   // Col u16 + Row u64
constexpr int32_t kAreaBytes = 20;  // Col1 u16, Row1 u64, Col2 u16, Row2 u64
// One option byte and two references of 10 bytes each make 21.
constexpr int32_t kTableBytes = 21; // options + two references
// The item begins with its size as a 16 bit number, which sets this limit.
constexpr int32_t kMaxItemData = 0xFFFF;

bool IsAscii(std::string_view S) {
    for (char c : S)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Writes little-endian fields into room made beforehand.
struct TWriter {
    std::uint8_t* P;
    template <class T> void Put(T v) {
        std::memcpy(P, &v, sizeof v);
        P += sizeof v;
    }
    void Bytes(const void* p, std::size_t n) {
        // An empty block may come with a null pointer, which memcpy does not accept even for zero
        // bytes.
        if (n) std::memcpy(P, p, n);
        P += n;
    }
    // Ten bytes in all. A column of -1 is cut to 0xFFFF, the value that RefText shows as an empty
    // reference.
    void Ref(const TXLSFormulaRef& R) {
        Put(static_cast<uint16_t>(R.Col));
        Put(static_cast<uint64_t>(R.Row));
    }
    // UTF-8 text as UTF-16 units: an ASCII text's bytes widened, another text converted.
    void Units16(std::string_view S) {
        if (IsAscii(S)) {
            for (char c : S)
                Put(static_cast<uint16_t>(static_cast<unsigned char>(c)));
            return;
        }
        const std::u16string w = rtl::Utf8ToUtf16(S);
        Bytes(w.data(), 2 * w.size());
    }
};

struct TReader {
    // Every read moves P forward, so fields have to be taken in exactly the order in which Encode
    // writes them.
    const std::uint8_t* P;
    template <class T> T Get() {
        T v;
        std::memcpy(&v, P, sizeof v);
        P += sizeof v;
        return v;
    }
    TXLSFormulaRef Ref() {
        TXLSFormulaRef r;
        r.Col = Get<uint16_t>();
        r.Row = static_cast<int32_t>(Get<uint64_t>());
        return r;
    }
};

// Tells whether each UTF-16 unit fits in one byte, so that the text can be stored at half the
// size.
bool Is8Bit(const std::u16string& S) {
    for (char16_t c : S)
        if (c > 0xFF) return false;
    return true;
}

std::string Latin1ToUtf8(const std::uint8_t* p, std::size_t n) {
    const std::string_view bytes(reinterpret_cast<const char*>(p), n);
    if (IsAscii(bytes)) return std::string(bytes);
    std::string out;
    // A code point up to 0xFF takes at most two bytes in UTF-8, so 2 * n is enough for the whole
    // text.
    out.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i)
        rtl::AppendUtf8(out, p[i]);
    return out;
}

std::u16string Utf16(std::string_view S) {
    return rtl::Utf8ToUtf16(S);
}

// Meant for the child types only; one that is neither of the two array children gets 0xBB. Decode
// skips this byte and takes the type from the kind byte.
std::uint8_t ChildTokenId(TXLSCellFormulaType AType) {
    return AType == xcftArrayChild ? 0xB8 : AType == xcftArrayChild97 ? 0xB9 : 0xBB;
}

} // namespace

// Has to run before the other setters, since it resets position, style, formula and flags. With
// the cell type at xctNone, XLate and Encode throw until a result is set.
void TXLSFormulaHelper::Clear() {
    FCol = FRow = -1;
    FFormula.clear();
    FFmlaIs8Bit = false;
    SetPtgs(nullptr);
    FPtgsSize = -1;
    FCellType = xctNone;
    FResult = 0;
    FStrResult.clear();
    FStyle = 0;
    FFormulaType = xcftNormal;
    FHasApply = false;
    FIsTABLE = false;
    FOptions = 0;
    FR1 = FR2 = TXLSFormulaRef{};
}

// Copies the tokens into the record's own buffer, so the source may go away afterwards. FPtgs has
// to be set again after each change of FOwned, because the vector may move its storage.
void TXLSFormulaHelper::AllocPtgs(const std::uint8_t* APtgs, int32_t APtgsSize) {
    FOwned.assign(APtgs, APtgs + APtgsSize);
    FPtgs = FOwned.data();
    FPtgsSize = APtgsSize;
}

// The leading 0xFF is counted in the size: 5 bytes of tokens give an FPtgsSize of 6.
void TXLSFormulaHelper::AllocPtgs97(const std::uint8_t* APtgs, int32_t APtgsSize) {
    FOwned.assign(1, 0xFF);
    FOwned.insert(FOwned.end(), APtgs, APtgs + APtgsSize);
    FPtgs = FOwned.data();
    FPtgsSize = APtgsSize + 1;
}

// APtgs must hold the tokens with the array constants directly behind them. The constants' size
// goes into two bytes, low byte first, hence the range check: 10 bytes of tokens with 300 of
// constants begin with 0xFE 0x2C 0x01 and take 313 bytes.
void TXLSFormulaHelper::AllocPtgsArrayConsts97(const std::uint8_t* APtgs, int32_t APtgsSize,
                                               int32_t AArrayConstsSize) {
    if (AArrayConstsSize < 0 || AArrayConstsSize > 0xFFFF)
        throw EXLSError("Invalid array constants size");
    FOwned.assign({0xFE, static_cast<std::uint8_t>(AArrayConstsSize),
                   static_cast<std::uint8_t>(AArrayConstsSize >> 8)});
    FOwned.insert(FOwned.end(), APtgs, APtgs + APtgsSize + AArrayConstsSize);
    FPtgs = FOwned.data();
    FPtgsSize = static_cast<int32_t>(FOwned.size());
}

// Stores the corners only. Encode writes the area when FHasApply is set, and that flag is left as
// it is here.
void TXLSFormulaHelper::SetTargetRef(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    FTargetRef = {ACol1, ARow1, ACol2, ARow2};
}

std::string TXLSFormulaHelper::StrTargetRef() const {
    return AreaToRefStr(FTargetRef.Col1, FTargetRef.Row1, FTargetRef.Col2, FTargetRef.Row2);
}

void TXLSFormulaHelper::SetStrTargetRef(std::string_view A) {
    if (A.empty()) {
        FHasApply = false;
        return;
    }
    // Parsed into a local area, so a text that is refused leaves the earlier area and flag in
    // place.
    TXLSFormulaArea a;
    if (!AreaStrToColRow(A, a.Col1, a.Row1, a.Col2, a.Row2))
        throw EXLSError("Invalid area \"" + std::string(A) + "\"");
    FTargetRef = a;
    FHasApply = true;
}

// FResult holds the bits of the double, not a converted number, so the value means something only
// for a float result.
double TXLSFormulaHelper::AsFloat() const {
    double d;
    std::memcpy(&d, &FResult, sizeof d);
    return d;
}

TXc12CellError TXLSFormulaHelper::AsError() const {
    std::uint8_t e = ErrorByte();
    return e <= XLS_LAST_CELL_ERROR ? static_cast<TXc12CellError>(e) : errUnknown;
}

void TXLSFormulaHelper::SetAsFloat(double A) {
    std::memcpy(&FResult, &A, sizeof A);
    FCellType = xctFloatFormula;
}

void TXLSFormulaHelper::SetAsBoolean(bool A) {
    FResult = A ? 1 : 0;
    FCellType = xctBooleanFormula;
}

void TXLSFormulaHelper::SetAsString(std::string_view A) {
    FStrResult = A;
    FCellType = xctStringFormula;
}

// Keeps unknown errors from being set by a caller. Decode does not pass through here, so a stored
// unknown error byte can still be in the record, and AsError maps it to errUnknown.
void TXLSFormulaHelper::SetAsError(TXc12CellError A) {
    if (A == errUnknown || A > XLS_LAST_CELL_ERROR) throw EXLSError("Invalid error value");
    FResult = A;
    FCellType = xctErrorFormula;
}

// Going through AsError keeps an unknown stored byte from being used as an index into the name
// table.
std::string TXLSFormulaHelper::AsErrorStr() const {
    return Xc12CellErrorNames[AsError()];
}

void TXLSFormulaHelper::SetAsErrorStr(std::string_view A) {
    SetAsError(ErrorTextToCellError(A));
}

std::string TXLSFormulaHelper::RefText(const TXLSFormulaRef& R) {
    return R.Col == 0xFFFF ? std::string() : ColRowToRefStr(R.Col, R.Row);
}

// The first reference also marks the record as a table, which makes Encode append the table block.
// Setting the second reference does not do so by itself.
void TXLSFormulaHelper::SetStrR1(std::string_view A) {
    if (!RefStrToColRow(A, FR1.Col, FR1.Row))
        throw EXLSError("Invalid reference \"" + std::string(A) + "\"");
    FIsTABLE = true;
}

void TXLSFormulaHelper::SetStrR2(std::string_view A) {
    if (!RefStrToColRow(A, FR2.Col, FR2.Row))
        throw EXLSError("Invalid reference \"" + std::string(A) + "\"");
}

void TXLSFormulaHelper::SetRef(std::string_view A) {
    if (!RefStrToColRow(A, FCol, FRow))
        throw EXLSError("Invalid reference \"" + std::string(A) + "\"");
}

// ---- The item -------------------------------------------------------------------------------

int32_t TXLSFormulaHelper::ResultSize() const {
    switch (FCellType) {
    case xctFloatFormula:
        return 8;
    case xctStringFormula:
        // Counts UTF-16 units, not bytes of UTF-8: "abc" takes 2 + 6 = 8 bytes, and a character
        // outside the basic plane takes two units.
        return 2 + 2 * static_cast<int32_t>(IsAscii(FStrResult) ? FStrResult.size()
                                                                : rtl::Utf16Length(FStrResult));
    case xctBooleanFormula:
    case xctErrorFormula:
        return 1;
    default:
        throw EXLSError("Invalid formula cell type");
    }
}

// For a text formula PrepareText must have run first, as it sets the unit count and width used
// here. The 3 bytes in each case are the 16 bit length and the marker. A data table gives 25 and a
// child formula 14.
int32_t TXLSFormulaHelper::FormulaFieldSize() const {
    switch (FFormulaType) {
    case xcftNormal:
    case xcftArray:
        if (IsCompiled()) return 3 + FPtgsSize;
        return 3 + (FFmlaIs8Bit ? 1 : 2) * static_cast<int32_t>(FTextUnits);
    case xcftDataTable:
        return 3 + 1 + 1 + 2 * kRefBytes;
    default:
        return 3 + 1 + kRefBytes;
    }
}

// Chooses the narrowest storage for the text and keeps the results for FormulaFieldSize and
// Encode. "SUM(A1)" is ASCII with 7 units, "é" fits one byte as 0xE9, and "Ω" (0x03A9) needs
// UTF-16. For ASCII text FWideText is not refreshed, so FTextAscii has to be tested before it is
// used.
void TXLSFormulaHelper::PrepareText() {
    FTextAscii = IsAscii(FFormula);
    if (FTextAscii) {
        FTextUnits = FFormula.size();
        FFmlaIs8Bit = true;
        return;
    }
    FWideText = Utf16(FFormula);
    FTextUnits = FWideText.size();
    FFmlaIs8Bit = Is8Bit(FWideText);
}

int32_t TXLSFormulaHelper::AllocSize() {
    if (!IsCompiled() && (FFormulaType == xcftNormal || FFormulaType == xcftArray)) PrepareText();
    // The leading 1 is the kind byte; the two byte size prefix is not counted. A styled float
    // formula "SUM(A1)" gives 1 + 2 + 8 + 3 + 7 = 21.
    int64_t n = 1 + (FStyle != 0 ? 2 : 0) + int64_t(ResultSize()) + FormulaFieldSize();
    if (FHasApply) n += kAreaBytes;
    if (FIsTABLE) n += kTableBytes;
    // This limit also ensures that the 16 bit unit counts and token length written by Encode do
    // not overflow.
    if (n > kMaxItemData)
        throw EXLSError("Formula cell too large: " + std::to_string(n) + " bytes (at most " +
                        std::to_string(kMaxItemData) + ")");
    return static_cast<int32_t>(n);
}

std::uint8_t TXLSFormulaHelper::XLate() const {
    std::uint8_t code;
    switch (FCellType) {
    case xctFloatFormula:
        code = kFloatResult;
        break;
    case xctStringFormula:
        code = kStringResult;
        break;
    case xctBooleanFormula:
        code = kBooleanResult;
        break;
    case xctErrorFormula:
        code = kErrorResult;
        break;
    default:
        throw EXLSError("Invalid formula cell type");
    }
    // 0x40 says that a style word is present and 0x80 marks a formula. A styled float gives 0xD4
    // and an unstyled boolean 0x96.
    return static_cast<std::uint8_t>(code | (FStyle != 0 ? 0x40 : 0) | 0x80);
}

// The returned reference is to a buffer that the next call fills again, so the bytes must be
// copied out before then, as StoreFormula does.
const std::vector<std::uint8_t>& TXLSFormulaHelper::Encode() {
    XLate(); // refuses a result type that is no formula's
    const int32_t size = AllocSize();
    FItem.resize(static_cast<std::size_t>(size) + 2);
    TWriter w{FItem.data()};
    w.Put(static_cast<uint16_t>(size));
    w.Put(static_cast<std::uint8_t>(FFormulaType | (FHasApply ? XLS_FMLA_HAS_AREA : 0) |
                                    (FIsTABLE ? XLS_FMLA_HAS_TABLE : 0)));
    if (FStyle != 0) w.Put(static_cast<uint16_t>(FStyle));
    if (FCellType == xctFloatFormula) {
        w.Put(FResult);
    } else if (FCellType == xctStringFormula) {
        // Turns the byte size back into the number of units: 8 bytes for "abc" give 3.
        w.Put(static_cast<uint16_t>((ResultSize() - 2) / 2));
        w.Units16(FStrResult);
    } else {
        w.Put(static_cast<std::uint8_t>(FResult));
    }
    if (FFormulaType == xcftDataTable) {
        // The token id, the option byte and two references: 1 + 1 + 20. FormulaFieldSize has to
        // agree with this number.
        w.Put(uint16_t(22));
        w.Put(XLS_FMLA_MARKER_PTGS);
        w.Put(std::uint8_t(0xBA));
        w.Put(FTableOptions);
        w.Ref(FR1);
        w.Ref(FR2);
    } else if (FFormulaType >= xcftArrayChild) {
        // Token id and parent reference, 1 + 10. The test above relies on the child types being
        // numbered from xcftArrayChild upwards.
        w.Put(uint16_t(11));
        w.Put(XLS_FMLA_MARKER_PTGS);
        w.Put(ChildTokenId(FFormulaType));
        w.Ref({FParentCol, FParentRow});
    } else if (IsCompiled()) {
        w.Put(static_cast<uint16_t>(FPtgsSize));
        w.Put(XLS_FMLA_MARKER_PTGS);
        w.Bytes(FPtgs, static_cast<std::size_t>(FPtgsSize));
    } else {
        w.Put(static_cast<uint16_t>(FTextUnits));
        w.Put(FFmlaIs8Bit ? XLS_FMLA_MARKER_8BIT : XLS_FMLA_MARKER_UTF16);
        if (FTextAscii)
            w.Bytes(FFormula.data(), FFormula.size());
        else if (FFmlaIs8Bit)
            for (char16_t c : FWideText)
                w.Put(static_cast<std::uint8_t>(c));
        else
            w.Bytes(FWideText.data(), 2 * FWideText.size());
    }
    if (FHasApply) {
        w.Ref({FTargetRef.Col1, FTargetRef.Row1});
        w.Ref({FTargetRef.Col2, FTargetRef.Row2});
    }
    if (FIsTABLE) {
        w.Put(FTableOptions);
        w.Ref(FR1);
        w.Ref(FR2);
    }
    // The size was computed separately by AllocSize, so a change to what is written here needs the
    // same change in the size methods.
    if (w.P != FItem.data() + FItem.size()) throw EXLSError("Formula item size mismatch");
    return FItem;
}

// Column and row are not part of the item and stay at -1 after this. If an exception is thrown,
// the record is left partly filled.
void TXLSFormulaHelper::Decode(const std::uint8_t* AItem, std::uint8_t AXLate) {
    Clear();
    switch (AXLate & 0x1F) {
    case kFloatResult:
        FCellType = xctFloatFormula;
        break;
    case kStringResult:
        FCellType = xctStringFormula;
        break;
    case kBooleanResult:
        FCellType = xctBooleanFormula;
        break;
    case kErrorResult:
        FCellType = xctErrorFormula;
        break;
    default:
        throw EXLSError("Invalid XLate code");
    }
    // Skips the 16 bit size, as the fields themselves tell where each part ends.
    TReader r{AItem + 2};
    std::uint8_t kind = r.Get<std::uint8_t>();
    FFormulaType = static_cast<TXLSCellFormulaType>(kind & 0x1F);
    if (FFormulaType > xcftDataTableChild) throw EXLSError("Invalid stored formula");
    FStyle = (AXLate & 0x40) ? r.Get<uint16_t>() : 0;
    if (FCellType == xctFloatFormula) {
        FResult = r.Get<uint64_t>();
    } else if (FCellType == xctStringFormula) {
        std::u16string s(r.Get<uint16_t>(), u'\0');
        std::memcpy(s.data(), r.P, 2 * s.size());
        r.P += 2 * s.size();
        FStrResult = rtl::Utf16ToUtf8(s);
    } else {
        FResult = r.Get<std::uint8_t>(); // kept as stored: an unknown error reads as errUnknown
        if (FCellType == xctBooleanFormula) FResult = FResult ? 1 : 0;
    }
    uint16_t len = r.Get<uint16_t>();
    std::uint8_t marker = r.Get<std::uint8_t>();
    if (FFormulaType == xcftDataTable) {
        // A second reader starts behind the token id, while r moves on by the stored length, so
        // the trailing blocks are found whatever the body holds.
        TReader t{r.P + 1};
        FTableOptions = t.Get<std::uint8_t>();
        FR1 = t.Ref();
        FR2 = t.Ref();
        r.P += len;
    } else if (FFormulaType >= xcftArrayChild) {
        TReader t{r.P + 1};
        TXLSFormulaRef p = t.Ref();
        SetParent(p.Col, p.Row);
        r.P += len;
    } else if (marker == XLS_FMLA_MARKER_PTGS) {
        AllocPtgs(r.P, len);
        r.P += len;
    } else if (marker == XLS_FMLA_MARKER_8BIT) {
        FFormula = Latin1ToUtf8(r.P, len);
        r.P += len;
    } else if (marker == XLS_FMLA_MARKER_UTF16) {
        std::u16string s(len, u'\0');
        std::memcpy(s.data(), r.P, 2u * len);
        FFormula = rtl::Utf16ToUtf8(s);
        // The length counts UTF-16 units, so the body is twice as many bytes.
        r.P += 2 * len;
    } else {
        throw EXLSError("Invalid stored formula");
    }
    // The area comes before the table block, as in Encode; with both flags set, the table block is
    // found only after the area has been read.
    FHasApply = kind & XLS_FMLA_HAS_AREA;
    if (FHasApply) {
        TXLSFormulaRef a = r.Ref(), b = r.Ref();
        FTargetRef = {a.Col, a.Row, b.Col, b.Row};
    }
    FIsTABLE = kind & XLS_FMLA_HAS_TABLE;
    if (FIsTABLE) {
        FTableOptions = r.Get<std::uint8_t>();
        FR1 = r.Ref();
        FR2 = r.Ref();
    }
}

} // namespace xls
