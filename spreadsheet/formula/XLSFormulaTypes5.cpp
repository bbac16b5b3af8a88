// The function tables built from the one list, their name look-up, and token sizing.
#include "spreadsheet/formula/XLSFormulaTypes5.h"

#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/XLSErrorManager.h"

#include <algorithm>

namespace xls {

namespace {

// Expands XLS5_FUNCTION_LIST at compile time into two constant tables and serves look-ups by id
// and by name over them. One letter of a class string becomes one argument class, a whole string
// becomes an argument row, and each function row points at the argument row made from its own
// string. At run time TXLSExcelFuncNames indexes the function rows, by id in FRows and by name in
// FByName and FSorted; its constructor fills all three and the look-ups only read them. PtgString
// stands apart and decodes the text held in a token.
constexpr TXLSExcelFuncArgType ArgClass(char c) {
    switch (c) {
    case 'R':
        return xefatRef;
    case 'A':
        return xefatArea;
    case 'G':
        return xefatRange;
    case 'V':
        return xefatValue;
    default:
        return xefatNone;
    }
}

// "V:VRR" -> {FuncId, 3, V, {V, R, R}}; "V:*" -> ArgCount 255.
constexpr TXLSExcelFuncArgs MakeArgs(int32_t AId, const char* AText) {
    // AText[0] is the result class and AText[1] the colon, so the argument letters start at offset
    // 2.
    TXLSExcelFuncArgs a{AId, 0, ArgClass(AText[0]), {}};
    const char* p = AText + 2;
    if (*p == '*') {
        a.ArgCount = 255;
        return a;
    }
    // Args has 11 slots. The table is built in a constant expression, so a string with twelve
    // argument letters stops the build instead of writing past the array.
    for (; *p; ++p)
        a.Args[a.ArgCount++] = ArgClass(*p);
    return a;
}

// The rows with a class string, in list order.
constexpr std::array<TXLSExcelFuncArgs, XLS_FUNCTION_ARGS_COUNT> MakeArgRows() {
    std::array<TXLSExcelFuncArgs, XLS_FUNCTION_ARGS_COUNT> r{};
    int n = 0;
#define XLS5_ARGROW(Ident, Id, Name, Min, Max, Kind, Prefix, Args, Volatile, Impl, ArrayArgs)      \
    if (Args != nullptr) r[n++] = MakeArgs(Id, Args);
    XLS5_FUNCTION_LIST(XLS5_ARGROW)
#undef XLS5_ARGROW
    return r;
}

// Case-blind ordering of ASCII names (every function name is ASCII).
int CompareAsciiText(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // Folding must go to upper case: FSorted is in plain byte order, where '_' comes after
        // 'Z'. Folding to lower case would put '_' before the letters and upset the binary search.
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return x < y ? -1 : 1;
    }
    // With an equal common part the shorter name comes first, so "SUM" sorts before "SUMIF".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

[[noreturn]] void RaiseUnknownFunction(int32_t AId) {
    throw EXLSError("Unknown function id \"" + std::to_string(AId) + "\"");
}

} // namespace

constexpr std::array<TXLSExcelFuncArgs, XLS_FUNCTION_ARGS_COUNT> Xc12FunctionArgs = MakeArgRows();

namespace {
// The rows in id order, each linked to its argument-class row.
constexpr std::array<TXc12FuncData, XLS_FUNCTION_COUNT> MakeFuncRows() {
    std::array<TXc12FuncData, XLS_FUNCTION_COUNT> r{};
    // k moves on only for rows with a class string, the same test and order as in MakeArgRows, so
    // it stays in step with that table. If only the first and third rows have strings, they get
    // entries 0 and 1 and the second gets nullptr.
    int n = 0, k = 0;
#define XLS5_ROW(Ident, Id, Name, Min, Max, Kind, Prefix, Args, Volatile, Impl, ArrayArgs)         \
    r[n++] = {Kind, Args != nullptr ? &Xc12FunctionArgs[k++] : nullptr, Id, Min, Max, Name, Prefix};
    XLS5_FUNCTION_LIST(XLS5_ROW)
#undef XLS5_ROW
    return r;
}
} // namespace

constexpr std::array<TXc12FuncData, XLS_FUNCTION_COUNT> Xc12Functions = MakeFuncRows();

TXLSExcelFuncNames::TXLSExcelFuncNames() {
    // Sized by the last row, which has the highest id. Ids 0, 1 and 4 would give five slots, with
    // 2 and 3 left nullptr.
    FRows.assign(Xc12Functions.back().Id + 1, nullptr);
    for (auto& r : Xc12Functions) {
        FRows[r.Id] = &r;
        FSorted.emplace_back(std::string(r.Name), r.Id);
    }
    // Pairs compare by name and then by id, so among rows sharing a name the lowest id comes
    // first. Both the emplace below and the binary search in FindId rely on that.
    std::sort(FSorted.begin(), FSorted.end());
    FByName.reserve(FSorted.size());
    for (const auto& [name, id] : FSorted) // the first id of a name, as the search finds
        FByName.emplace(std::string_view(FRows[id]->Name), id);
}

int32_t TXLSExcelFuncNames::FindId(std::string_view AName) const {
    // Letters folded into a buffer and hashed; a name longer than the buffer is searched.
    char upper[64];
    if (AName.size() <= sizeof upper) {
        for (std::size_t i = 0; i < AName.size(); ++i) {
            const char c = AName[i];
            upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        }
        const auto it = FByName.find(std::string_view(upper, AName.size()));
        return it == FByName.end() ? -1 : it->second;
    }
    auto it = std::lower_bound(
        FSorted.begin(), FSorted.end(), AName,
        [](const auto& e, std::string_view n) { return CompareAsciiText(e.first, n) < 0; });
    // lower_bound stops at the first name not below AName, which may be a different, later name,
    // hence the second comparison.
    if (it != FSorted.end() && CompareAsciiText(it->first, AName) == 0) return it->second;
    return -1;
}

std::string TXLSExcelFuncNames::FindName(int32_t AId) const {
    if (AId < 0 || AId >= Count())
        throw EXLSError("List index out of bounds (" + std::to_string(AId) + ")");
    return FRows[AId] ? std::string(FRows[AId]->Name) : std::string();
}

const TXc12FuncData* TXLSExcelFuncNames::GetItems(int32_t AId) const {
    return AId >= 0 && AId < Count() ? FRows[AId] : nullptr;
}

const TXc12FuncData& TXLSExcelFuncNames::Row(int32_t AId) const {
    const TXc12FuncData* r = GetItems(AId);
    if (!r) RaiseUnknownFunction(AId);
    return *r;
}

bool TXLSExcelFuncNames::ArgCount(int32_t AId, int32_t& AMin, int32_t& AMax) const {
    const TXc12FuncData& r = Row(AId);
    AMin = r.Min;
    AMax = r.Max;
    return AMin == AMax;
}

int32_t TXLSExcelFuncNames::ArgCount(int32_t AId) const {
    // Min is the exact count only where FixedArgs is true; otherwise it is just the lower limit.
    return Row(AId).Min;
}

bool TXLSExcelFuncNames::FixedArgs(int32_t AId) const {
    const TXc12FuncData& r = Row(AId);
    return r.Min == r.Max;
}

const TXLSExcelFuncNames& G_XLSExcelFuncNames() {
    static const TXLSExcelFuncNames names;
    return names;
}

std::string PtgString(const std::uint8_t* P) {
    // The length follows the id directly in xptgStr (offset 1), while a user function has its
    // argument count in between (offset 2). With xptgStr and n = 3 the units fill bytes 3 to 8.
    // The record must be complete, as no end is passed in to check against.
    std::size_t off = P[0] == xptgStr ? 1 : 2;
    std::uint16_t n = ReadU16(P + off);
    std::u16string s(n, u'\0');
    std::memcpy(s.data(), P + off + 2, 2u * n);
    return rtl::Utf16ToUtf8(s);
}

} // namespace xls
