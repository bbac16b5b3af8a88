#include "graphics/render/QvGDIBlockFonts.h"

#include "graphics/render/QvGDIFontMapper.h"

#include <cstddef>
#include <cstdint>

namespace {
struct TBlock {
    const uint8_t* Data;
    size_t Size;
};
// CBlocks: the files of resources/fonts as byte arrays (written at build time).
#include "QvGDIBlockFontsData.inc"
} // namespace

void QvGDIAddCarriedFonts(TQvGDIFontMapper& AMapper) {
    for (const TBlock& block : CBlocks)
        AMapper.AddFont(block.Data, block.Size);
}
