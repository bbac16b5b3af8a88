// Byte-code size table and the built-in function table with its lookup.
#include "graphics/formula/QvGDIFormulaTypes.h"

#include "graphics/foundation/QvGDIUtils.h"

#include <array>
#include <cstdio>
#include <unordered_map>

namespace {

constexpr std::array<int32_t, 256> FillPtgsSizes() {
    std::array<int32_t, 256> s{};
    s.fill(-1);
    auto set = [&s](int lo, int hi, int32_t size) {
        for (int c = lo; c <= hi; ++c)
            s[c] = size;
    };
    set(0x03, 0x0E, 1);
    s[0x0F] = 2;
    set(0x10, 0x16, 1);
    s[0x18] = 2;
    s[0x1C] = s[0x1D] = 2;
    s[0x1E] = 3;
    s[0x1F] = 9;
    // Reference, value and array classes carry the same sizes.
    for (int cls : {0x00, 0x20, 0x40}) {
        s[0x20 + cls] = 8;
        s[0x21 + cls] = 3;
        s[0x22 + cls] = 4;
        s[0x23 + cls] = s[0x24 + cls] = 5;
        s[0x25 + cls] = 9;
        s[0x2A + cls] = s[0x2C + cls] = 5;
        s[0x2B + cls] = s[0x2D + cls] = 9;
        s[0x39 + cls] = s[0x3A + cls] = s[0x3C + cls] = 7;
        s[0x3B + cls] = s[0x3D + cls] = 11;
    }
    s[0x80] = 11;
    s[0x81] = 3;
    s[0x82] = 4;
    s[0x83] = 3;
    s[0x84] = 11;
    s[0x86] = 21;
    s[0x89] = 5;
    s[0xA0] = 2;
    s[0xA2] = 12, s[0xA3] = 13, s[0xA4] = 14, s[0xA5] = 15;
    s[0xA6] = 22, s[0xA7] = 23, s[0xA8] = 24, s[0xA9] = 25;
    s[0xB0] = 12, s[0xB1] = 13, s[0xB2] = 22, s[0xB3] = 23;
    s[0xB8] = 11;
    s[0xBA] = 22;
    s[0xBB] = 11;
    s[0xBC] = 27, s[0xBD] = 26, s[0xBE] = 24;
    s[0xF0] = s[0xF1] = 1;
    s[0xFE] = s[0xFF] = 1;
    return s;
}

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
        for (const auto& f : kFunctions)
            m.emplace(f.Name, f.Id);
        return m;
    }();
    return index;
}

} // namespace

constexpr std::array<int32_t, 256> G_XLSPtgsSize = FillPtgsSizes();

int32_t XLSPtgsTokenSize(const uint8_t* APtgs, std::size_t ARemain) {
    if (ARemain == 0) return -1;
    std::size_t size;
    switch (APtgs[0]) {
    case xptgStr:
        if (ARemain < 3) return -1;
        size = 3 + 2 * std::size_t(XLSReadPtg<uint16_t>(APtgs + 1));
        break;
    case xptgUserFunc:
        if (ARemain < 4) return -1;
        size = 4 + 2 * std::size_t(XLSReadPtg<uint16_t>(APtgs + 2));
        break;
    case xptgObject:
        size = 9;
        break;
    default:
        if (G_XLSPtgsSize[APtgs[0]] < 0) return -1;
        size = std::size_t(G_XLSPtgsSize[APtgs[0]]);
    }
    return size <= ARemain ? static_cast<int32_t>(size) : -1;
}

std::span<const TXc12FuncData> Xc12Functions() {
    return kFunctions;
}

TXLSExcelFuncNames::TXLSExcelFuncNames() : FById(XLS_FUNCID_LAST + 1, nullptr) {
    for (const auto& f : kFunctions)
        FById[f.Id] = &f;
}

int32_t TXLSExcelFuncNames::FindId(std::string_view AName) const {
    const auto& index = NameIndex();
    auto it = index.find(AsciiUpper(AName));
    return it == index.end() ? -1 : it->second;
}

std::string TXLSExcelFuncNames::FindName(int32_t AId) const {
    if (AId < 0 || AId >= Count()) throw QvGDIException("Index out of range");
    return FById[AId] ? FById[AId]->Name : "";
}

const TXc12FuncData& TXLSExcelFuncNames::Row(int32_t AId) const {
    const TXc12FuncData* f = GetItems(AId);
    if (!f) {
        char msg[64];
        std::snprintf(msg, sizeof msg, "Unknown function id \"%d\"", AId);
        throw QvGDIException(msg);
    }
    return *f;
}

bool TXLSExcelFuncNames::ArgCount(int32_t AId, int32_t& AMin, int32_t& AMax) const {
    const TXc12FuncData& f = Row(AId);
    AMin = f.Min;
    AMax = f.Max;
    return AMin == AMax;
}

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
    static const TXLSExcelFuncNames names;
    return names;
}
