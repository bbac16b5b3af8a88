#include "graphics/render/QvGDIFontMapper.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Bounds-checked little-endian reading of a file or block.
class TReader {
public:
    TReader(const uint8_t* AData, size_t ASize, size_t AAt = 0)
        : FData(AData), FSize(ASize), FAt(AAt) {}
    void Need(size_t ACount) const {
        if (FAt > FSize || ACount > FSize - FAt) throw EQvGDIFontError("Font data truncated");
    }
    uint8_t U8() {
        Need(1);
        return FData[FAt++];
    }
    uint16_t U16() {
        Need(2);
        uint16_t v = uint16_t(FData[FAt] | FData[FAt + 1] << 8);
        FAt += 2;
        return v;
    }
    const uint8_t* Take(size_t ACount) {
        Need(ACount);
        const uint8_t* p = FData + FAt;
        FAt += ACount;
        return p;
    }
    size_t At() const { return FAt; }

private:
    const uint8_t* FData;
    size_t FSize, FAt;
};

std::string Lower(std::string AText) {
    for (char& c : AText)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return AText;
}

// The 64-byte name of a head, up to its first zero byte.
std::string HeadName(TReader& AIn) {
    const uint8_t* p = AIn.Take(64);
    return Lower(
        std::string(reinterpret_cast<const char*>(p), size_t(std::find(p, p + 64, 0) - p)));
}

TQvGDITextMetricsFile ReadMetrics(TReader& AIn) {
    TQvGDITextMetricsFile tm;
    tm.Size = AIn.U16(), tm.Style = AIn.U16(), tm.FirstChar = AIn.U16(), tm.LastChar = AIn.U16();
    tm.Ascent = AIn.U16(), tm.Descent = AIn.U16(), tm.AveWidth = AIn.U16();
    if (tm.FirstChar > tm.LastChar) throw EQvGDIFontError("Font character range reversed");
    return tm;
}

std::string Requested(const std::string& AName) {
    std::string name = Lower(AName);
    return name == "sans-serif" ? "arial" : name;
}

int32_t StyleCode(bool ABold, bool AItalic) {
    return (ABold ? 1 : 0) + (AItalic ? 2 : 0);
}

TQvGDIFontDef ParseFile(const std::vector<uint8_t>& AData) {
    TReader in(AData.data(), AData.size());
    TQvGDIFontDef font;
    font.Name = HeadName(in);
    font.Family = in.U16(), font.Style = in.U16();
    uint16_t sizes = in.U16();
    for (uint16_t s = 0; s < sizes; ++s) {
        TQvGDIFontSize size;
        size.TM = ReadMetrics(in);
        for (uint32_t c = size.TM.FirstChar; c <= size.TM.LastChar; ++c) {
            in.Take(7); // Char, Width, Height, X, Y, Space
            uint16_t n = in.U16();
            const uint8_t* bits = in.Take(n);
            size.Glyphs.emplace_back(bits, bits + n);
        }
        font.Sizes.push_back(std::move(size));
    }
    if (in.At() != AData.size()) throw EQvGDIFontError("Font file has trailing data");
    return font;
}

// The optional extension of a font block, after its size sections; the block's last 8 bytes
// are its 32-bit offset and the signature "QVFX". Layout (little-endian, 16-bit values): flags
// (bit 0: half-pixel cells), units per em, kerning pair count, the pairs (left and right
// character 8-bit, value in font units 16-bit signed, ascending by left then right), then per
// size in block order one advance in 1/64 px per character of its range and, with flag 0, each
// glyph's half-pixel cells (TQvGDIFontSize2::Cells) in character order. Kerning is scaled to
// each size on reading.
constexpr char CExtSignature[4] = {'Q', 'V', 'F', 'X'};

int PairKey(const TQvGDIFontKern& AKern) {
    return AKern.Left << 8 | AKern.Right;
}

bool HasExtension(const uint8_t* AData, size_t ASize) {
    return ASize >= 8 && std::equal(CExtSignature, CExtSignature + 4, AData + ASize - 4);
}

void ReadExtension(const uint8_t* AData, size_t ASize, std::vector<TQvGDIFontSize2>& ASizes) {
    size_t end = ASize - 8;
    TReader at(AData, ASize, end);
    size_t start = size_t(at.U16()) | size_t(at.U16()) << 16;
    if (start > end) throw EQvGDIFontError("Font extension offset out of range");
    TReader in(AData, end, start);
    uint16_t flags = in.U16(), upem = in.U16(), count = in.U16();
    if (upem == 0) throw EQvGDIFontError("Font extension without units per em");
    std::vector<TQvGDIFontKern> pairs(count);
    for (size_t i = 0; i < pairs.size(); ++i) {
        TQvGDIFontKern& k = pairs[i];
        k.Left = in.U8(), k.Right = in.U8(), k.Value = int16_t(in.U16());
        if (i > 0 && PairKey(k) <= PairKey(pairs[i - 1]))
            throw EQvGDIFontError("Font kerning pairs not ascending");
    }
    for (TQvGDIFontSize2& size : ASizes) {
        for (size_t i = 0; i < size.Glyphs.size(); ++i)
            size.Advances64.push_back(in.U16());
        for (const TQvGDIFontGlyph2& g : size.Glyphs)
            if (flags & 1) size.Cells.push_back(in.Take(size_t(g.Height) * ((g.Width + 1u) / 2u)));
        for (TQvGDIFontKern k : pairs) {
            // Halves round up, as the canvas's text engine rounds them.
            k.Value = int16_t(std::floor(double(k.Value) * size.TM.Size * 64 / upem + 0.5));
            if (k.Value) size.Kerning.push_back(k);
        }
    }
    if (in.At() != end) throw EQvGDIFontError("Font extension has trailing data");
}

} // namespace

const TQvGDIFontGlyph2* TQvGDIFontSize2::Glyph(uint32_t AChar) const {
    if (AChar < TM.FirstChar || AChar > TM.LastChar) return nullptr;
    return &Glyphs[AChar - TM.FirstChar];
}

int32_t TQvGDIFontSize2::Advance64(uint8_t AChar) const {
    const TQvGDIFontGlyph2* g = Glyph(AChar);
    if (!g) return TM.AveWidth * 64;
    if (!Advances64.empty()) return Advances64[AChar - TM.FirstChar];
    return (g->Width + g->Space) * 64;
}

int32_t TQvGDIFontSize2::Kerning64(uint8_t ALeft, uint8_t ARight) const {
    auto it = std::lower_bound(
        Kerning.begin(), Kerning.end(), ALeft << 8 | ARight,
        [](const TQvGDIFontKern& AKern, int APair) { return PairKey(AKern) < APair; });
    return it != Kerning.end() && it->Left == ALeft && it->Right == ARight ? it->Value : 0;
}

void TQvGDIFontMapper::ReadFile(const std::string& AFilename) {
    std::ifstream in(AFilename, std::ios::binary);
    if (!in) throw EQvGDIFontError("Cannot open font file " + AFilename);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
    try {
        FFonts.push_back(ParseFile(data));
    } catch (const EQvGDIFontError& e) {
        throw EQvGDIFontError(std::string(e.what()) + ": " + AFilename);
    }
}

void TQvGDIFontMapper::ReadFiles(const std::string& ADir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(ADir, ec)) return;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(ADir, ec))
        if (entry.is_regular_file(ec)) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    FFonts.clear();
    for (const std::string& file : files) {
        try {
            ReadFile(file);
        } catch (const EQvGDIFontError&) {
            // not a font file: skipped
        }
    }
}

void TQvGDIFontMapper::AddFont(const uint8_t* AData, size_t ASize) {
    TReader head(AData, ASize);
    TQvGDIFontDef2 font;
    font.Name = HeadName(head);
    font.Family = head.U16(), font.Style = head.U16();
    uint16_t sizes = head.U16();
    for (uint16_t s = 0; s < sizes; ++s) {
        TReader in(AData, ASize, head.U16());
        TQvGDIFontSize2 size;
        size.TM = ReadMetrics(in);
        size_t data = in.At();
        std::vector<uint16_t> offsets;
        for (uint32_t c = size.TM.FirstChar; c <= size.TM.LastChar; ++c)
            offsets.push_back(in.U16());
        for (uint16_t offset : offsets) {
            TReader g(AData, ASize, data + offset);
            TQvGDIFontGlyph2 glyph;
            glyph.Width = g.U8(), glyph.Height = g.U8();
            glyph.X = int8_t(g.U8()), glyph.Y = int8_t(g.U8()), glyph.Space = int8_t(g.U8());
            glyph.Bits = g.Take(size_t(glyph.Height) * ((glyph.Width + 3u) / 4u));
            size.Glyphs.push_back(glyph);
        }
        if (!font.Sizes.empty() && size.TM.Size < font.Sizes.back().TM.Size)
            throw EQvGDIFontError("Font block sizes not ascending");
        font.Sizes.push_back(std::move(size));
    }
    if (HasExtension(AData, ASize)) ReadExtension(AData, ASize, font.Sizes);
    // One block holds at most 64 KiB of sizes: a face may come in several blocks, whose
    // sizes join the face added first.
    auto same = std::find_if(FFonts2.begin(), FFonts2.end(), [&](const TQvGDIFontDef2& AFont) {
        return AFont.Name == font.Name && AFont.Style == font.Style;
    });
    if (same == FFonts2.end()) return FFonts2.push_back(std::move(font));
    for (TQvGDIFontSize2& size : font.Sizes)
        same->Sizes.push_back(std::move(size));
    std::stable_sort(same->Sizes.begin(), same->Sizes.end(),
                     [](const auto& A, const auto& B) { return A.TM.Size < B.TM.Size; });
}

// Sizes ascending: the equal size, else the largest smaller one, else the smallest.
const TQvGDIFontSize2* TQvGDIFontMapper::FindFont2(const std::string& AName, int32_t ASize,
                                                   bool ABold, bool AItalic) const {
    std::string name = Requested(AName);
    int32_t style = StyleCode(ABold, AItalic);
    auto nearest = [ASize](const TQvGDIFontDef2& AFont) {
        const TQvGDIFontSize2* best = nullptr;
        for (const TQvGDIFontSize2& size : AFont.Sizes) {
            if (size.TM.Size == ASize) return &size;
            if (size.TM.Size > ASize) break;
            best = &size;
        }
        return best ? best : &AFont.Sizes.front();
    };
    for (const TQvGDIFontDef2& font : FFonts2)
        if (font.Name == name && font.Style == style && !font.Sizes.empty()) return nearest(font);
    // A face or style the fonts lack: the first font in the size asked for, not its smallest.
    for (const TQvGDIFontDef2& font : FFonts2)
        if (!font.Sizes.empty()) return nearest(font);
    return nullptr;
}

// Sizes descending: the equal size, else the smallest larger one, else the largest smaller.
const TQvGDIFontSize* TQvGDIFontMapper::FindFont(const std::string& AName, int32_t ASize,
                                                 bool ABold, bool AItalic) const {
    std::string name = Requested(AName);
    int32_t style = StyleCode(ABold, AItalic);
    for (const TQvGDIFontDef& font : FFonts) {
        if (font.Name != name || font.Style != style || font.Sizes.empty()) continue;
        const TQvGDIFontSize* larger = nullptr;
        for (const TQvGDIFontSize& size : font.Sizes) {
            if (size.TM.Size == ASize) return &size;
            if (size.TM.Size < ASize) return larger ? larger : &size;
            larger = &size;
        }
        return &font.Sizes.back();
    }
    for (const TQvGDIFontDef& font : FFonts)
        if (!font.Sizes.empty()) return &font.Sizes.front();
    return nullptr;
}
