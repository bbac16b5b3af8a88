// Byte-code size table and the built-in function table with its lookup.
#include "graphics/formula/QvGDIFormulaTypes.h"

#include "graphics/foundation/QvGDIUtils.h"

#include <array>
#include <cstdio>
#include <unordered_map>

namespace {

// The rows are expanded from XLS_FUNCTIONS, whose AConst column is dropped; the rest must keep the
// field order of TXc12FuncData.
constexpr TXc12FuncData kFunctions[] = {
#define XLS_FUNCTION_ROW(AConst, AKind, AId, AMin, AMax, AName) {AKind, AId, AMin, AMax, AName},
    XLS_FUNCTIONS(XLS_FUNCTION_ROW)
#undef XLS_FUNCTION_ROW
};

std::string AsciiUpper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// Name to id; the names of the table are ASCII, so ASCII upper-casing is the whole folding.
const std::unordered_map<std::string, int32_t>& NameIndex() {
    static const std::unordered_map<std::string, int32_t> index = [] {
        std::unordered_map<std::string, int32_t> m;
        // emplace keeps the first row if a name occurs twice.
        for (const auto& f : kFunctions)
            m.emplace(f.Name, f.Id);
        return m;
    }();
    return index;
}

} // namespace

int32_t XLSPtgsTokenSize(const uint8_t* APtgs, std::size_t ARemain) {
    // ARemain is tested before the first byte is read. An object token takes 9 bytes, and a
    // shorter remainder gives -1.
    if (ARemain > 0 && APtgs[0] == xptgObject) return ARemain >= 9 ? 9 : -1;
    return PtgSize(APtgs, ARemain);
}

std::span<const TXc12FuncData> Xc12Functions() {
    return kFunctions;
}

// Indexed by id, with null for ids that have no row. Each id must lie in 0 to XLS_FUNCID_LAST, as
// the loop writes without a check. The pointers stay valid because the table is static.
TXLSExcelFuncNames::TXLSExcelFuncNames() : FById(XLS_FUNCID_LAST + 1, nullptr) {
    for (const auto& f : kFunctions)
        FById[f.Id] = &f;
}

int32_t TXLSExcelFuncNames::FindId(std::string_view AName) const {
    const auto& index = NameIndex();
    auto it = index.find(AsciiUpper(AName));
    return it == index.end() ? -1 : it->second;
}

// An id out of range throws, while an unused id within it gives an empty name.
std::string TXLSExcelFuncNames::FindName(int32_t AId) const {
    if (AId < 0 || AId >= Count()) throw QvGDIException("Index out of range");
    return FById[AId] ? FById[AId]->Name : "";
}

const TXc12FuncData& TXLSExcelFuncNames::Row(int32_t AId) const {
    // GetItems returns null both for an id out of range and for an unused one, so both throw here.
    const TXc12FuncData* f = GetItems(AId);
    if (!f) {
        char msg[64];
        std::snprintf(msg, sizeof msg, "Unknown function id \"%d\"", AId);
        throw QvGDIException(msg);
    }
    return *f;
}

// Returns true when the count is fixed; both limits are set either way.
bool TXLSExcelFuncNames::ArgCount(int32_t AId, int32_t& AMin, int32_t& AMax) const {
    const TXc12FuncData& f = Row(AId);
    AMin = f.Min;
    AMax = f.Max;
    return AMin == AMax;
}

// For a function with a variable count this is only the lower limit.
int32_t TXLSExcelFuncNames::ArgCount(int32_t AId) const {
    return Row(AId).Min;
}

bool TXLSExcelFuncNames::FixedArgs(int32_t AId) const {
    const TXc12FuncData& f = Row(AId);
    return f.Min == f.Max;
}

const TXc12FuncData* TXLSExcelFuncNames::GetItems(int32_t AIndex) const {
    return AIndex >= 0 && AIndex < Count() ? FById[AIndex] : nullptr;
}

const TXLSExcelFuncNames& G_XLSExcelFuncNames() {
    // Built on the first call, then shared by all callers.
    static const TXLSExcelFuncNames names;
    return names;
}
