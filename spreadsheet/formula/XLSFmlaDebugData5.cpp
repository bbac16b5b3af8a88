// The formula debugging record.
#include "spreadsheet/formula/XLSFmlaDebugData5.h"

namespace xls {

// Items are appended under the token's working-buffer offset and completed later through linear
// searches by that key, so Add must come before either update; an update for an unknown token does
// nothing.
void TFmlaDebugItems::Add(int32_t APtgs, int32_t AP1, int32_t AP2) {
    FItems.push_back(std::make_unique<TFmlaDebugItem>(APtgs, AP1, AP2));
}

TFmlaDebugItem* TFmlaDebugItems::Find(int32_t APtgs) const {
    for (auto& i : FItems)
        if (i->FPtgs == APtgs) return i.get();
    return nullptr;
}

TFmlaDebugItem* TFmlaDebugItems::FindOffs(int32_t APtgsOffs) const {
    // Items without a final offset yet hold -1, so a search for -1 returns the first of those.
    for (auto& i : FItems)
        if (i->FPtgsOffs == APtgsOffs) return i.get();
    return nullptr;
}

void TFmlaDebugItems::UpdatePos(int32_t APtgs, int32_t APos) {
    if (TFmlaDebugItem* i = Find(APtgs)) i->FP2 = APos;
}

void TFmlaDebugItems::UpdateOffs(int32_t APtgs, int32_t APtgsOffs, int32_t AIndex) {
    if (TFmlaDebugItem* i = Find(APtgs)) {
        i->FPtgsOffs = APtgsOffs;
        i->FIndex = AIndex;
    }
}

} // namespace xls
