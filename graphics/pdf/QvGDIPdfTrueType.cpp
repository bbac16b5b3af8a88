// TrueType fonts: reading the tables a PDF needs, subsetting, and finding the installed fonts of
// a face. Font files come from outside the program, so every read is checked against the bytes.
#include "graphics/pdf/QvGDIPdfTrueType.h"

#include "platform/rtl/Utf8.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Bounds-checked big-endian reads: a read outside the bytes gives 0 and marks the reader bad.
class TReader {
public:
    // Holds a view, so the bytes must outlive the reader.
    explicit TReader(std::string_view AData) : FData(AData) {}
    bool Has(size_t AAt, size_t ASize) const {
        // Compares by subtraction because AAt + ASize could wrap for huge values. With 10 bytes,
        // Has(8, 2) holds and Has(9, 2) does not.
        return AAt <= FData.size() && ASize <= FData.size() - AAt;
    }
    uint8_t U8(size_t AAt) {
        if (!Has(AAt, 1)) return Fail();
        return static_cast<uint8_t>(FData[AAt]);
    }
    uint16_t U16(size_t AAt) {
        // The whole width is checked first, so a value cut off by the end reads as 0 and not as
        // half a number.
        if (!Has(AAt, 2)) return Fail();
        return static_cast<uint16_t>(U8(AAt) << 8 | U8(AAt + 1));
    }
    int16_t I16(size_t AAt) { return static_cast<int16_t>(U16(AAt)); }
    uint32_t U32(size_t AAt) {
        if (!Has(AAt, 4)) return Fail();
        return static_cast<uint32_t>(U16(AAt)) << 16 | U16(AAt + 2);
    }
    bool Ok() const { return FOk; }
    std::string_view Data() const { return FData; }

private:
    // The bad mark is never cleared, so callers can read a group of fields and test Ok once
    // afterwards.
    uint8_t Fail() {
        FOk = false;
        return 0;
    }
    std::string_view FData;
    bool FOk = true;
};

void PutU16(std::string& AOut, uint32_t AValue) {
    AOut += static_cast<char>((AValue >> 8) & 0xFF);
    AOut += static_cast<char>(AValue & 0xFF);
}

void PutU32(std::string& AOut, uint32_t AValue) {
    PutU16(AOut, AValue >> 16);
    PutU16(AOut, AValue & 0xFFFF);
}

// A write outside the data is dropped, so patching a table that is too short leaves it as it was.
void SetU16(std::string& AData, size_t AAt, uint32_t AValue) {
    if (AAt + 2 > AData.size()) return;
    AData[AAt] = static_cast<char>((AValue >> 8) & 0xFF);
    AData[AAt + 1] = static_cast<char>(AValue & 0xFF);
}

void SetU32(std::string& AData, size_t AAt, uint32_t AValue) {
    SetU16(AData, AAt, AValue >> 16);
    SetU16(AData, AAt + 2, AValue & 0xFFFF);
}

// The table checksum: the sum of the big-endian 32-bit words, the tail padded with zeros.
uint32_t CheckSum(std::string_view AData) {
    uint32_t sum = 0;
    // The sum wraps at 32 bits. The five bytes 00 00 00 01 02 give 1 + 0x02000000.
    for (size_t i = 0; i < AData.size(); i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k)
            word = word << 8 | (i + k < AData.size() ? static_cast<uint8_t>(AData[i + k]) : 0);
        sum += word;
    }
    return sum;
}

// Composite glyph flags.
constexpr uint16_t kArgsAreWords = 0x0001, kHaveScale = 0x0008, kMoreComponents = 0x0020,
                   kHaveXYScale = 0x0040, kHaveTwoByTwo = 0x0080;

std::vector<uint16_t> GlyphComponents(std::string_view AGlyph) {
    std::vector<uint16_t> out;
    TReader r(AGlyph);
    // A glyph starts with a 10-byte header whose first field is the contour count; a negative
    // count marks a composite. Simple and empty glyphs return no components.
    if (AGlyph.size() < 10 || r.I16(0) >= 0) return out;
    size_t at = 10;
    for (int guard = 0; guard < 1000; ++guard) {
        const uint16_t flags = r.U16(at), glyph = r.U16(at + 2);
        // A record cut off by the end of the glyph stops the walk, and the components found before
        // it are kept.
        if (!r.Ok()) break;
        out.push_back(glyph);
        // The record's length depends on its flags: 4 bytes of flags and glyph id, 2 or 4 of
        // arguments, then up to 8 of scaling. Word arguments with separate x and y scales make 4 +
        // 4 + 4 = 12.
        at += 4 + ((flags & kArgsAreWords) ? 4 : 2);
        if (flags & kHaveScale)
            at += 2;
        else if (flags & kHaveXYScale)
            at += 4;
        else if (flags & kHaveTwoByTwo)
            at += 8;
        if (!(flags & kMoreComponents)) break;
    }
    return out;
}

} // namespace

// ---- Reading ---------------------------------------------------------------------------------

std::shared_ptr<const TPdfTrueTypeFile> TPdfTrueTypeFile::FromBytes(std::string ABytes) {
    auto font = std::shared_ptr<TPdfTrueTypeFile>(new TPdfTrueTypeFile());
    // The bytes move in before parsing because the tables are recorded as offsets into FData.
    font->FData = std::move(ABytes);
    if (!font->Parse()) return nullptr;
    return font;
}

// Returns null both for a file that cannot be opened and for one that Parse rejects.
std::shared_ptr<const TPdfTrueTypeFile> TPdfTrueTypeFile::FromFile(const std::string& APath) {
    std::ifstream in(APath, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return FromBytes(std::move(bytes).str());
}

// The result is a view into FData, valid while the font lives, and is empty for an absent table.
// Parse has checked each offset and length, so substr cannot throw. Tags are four characters with
// any padding space, as in "cvt ".
std::string_view TPdfTrueTypeFile::Table(const char* ATag) const {
    auto it = FTables.find(ATag);
    if (it == FTables.end()) return {};
    return std::string_view(FData).substr(it->second.Offset, it->second.Length);
}

bool TPdfTrueTypeFile::Parse() {
    TReader r(FData);
    const uint32_t version = r.U32(0);
    // Fonts with CFF outlines and font collections start with other values and are rejected here.
    if (version != 0x00010000 && version != 0x74727565) return false; // 1.0 or "true"
    const uint16_t count = r.U16(4);
    for (uint16_t i = 0; i < count; ++i) {
        // The directory follows a 12-byte header, with 16 bytes a table: tag, checksum, offset,
        // length. The third record is at 12 + 32 = 44.
        const size_t at = 12 + size_t(i) * 16;
        if (!r.Has(at, 16)) return false;
        TTable t{r.U32(at + 8), r.U32(at + 12)};
        if (!r.Has(t.Offset, t.Length)) return false;
        FTables[std::string(FData.data() + at, 4)] = t;
    }
    // Without these tables there are no glyphs to embed. The others (cmap, name, post, OS/2) may
    // be missing.
    for (const char* tag : {"head", "hhea", "maxp", "hmtx", "loca", "glyf"})
        if (!FTables.count(tag)) return false;

    TReader head(Table("head")), hhea(Table("hhea")), maxp(Table("maxp"));
    FUnitsPerEm = head.U16(18);
    XMin = head.I16(36);
    YMin = head.I16(38);
    XMax = head.I16(40);
    YMax = head.I16(42);
    Italic = (head.U16(44) & 2) != 0;
    const int16_t locFormat = head.I16(50);
    Ascender = hhea.I16(4);
    Descender = hhea.I16(6);
    const uint16_t numHMetrics = hhea.U16(34);
    FNumGlyphs = maxp.U16(4);
    // One test covers all the reads above, since a reader stays bad after a failure. The nonzero
    // em size also protects the division in Scale1000, and the nonzero metric count gives Advance
    // a last entry to fall back on.
    if (!head.Ok() || !hhea.Ok() || !maxp.Ok() || FUnitsPerEm < 16 || FUnitsPerEm > 16384 ||
        FNumGlyphs == 0 || numHMetrics == 0 || (locFormat != 0 && locFormat != 1))
        return false;

    TReader hmtx(Table("hmtx"));
    // Each record is an advance and a side bearing, 4 bytes together. There may be fewer records
    // than glyphs; Advance then repeats the last one.
    FAdvances.resize(std::min(numHMetrics, FNumGlyphs));
    for (size_t g = 0; g < FAdvances.size(); ++g)
        FAdvances[g] = hmtx.U16(g * 4);
    if (!hmtx.Ok()) return false;

    TReader loca(Table("loca"));
    const size_t glyfSize = Table("glyf").size();
    // The extra entry gives the end of the last glyph, as a glyph's length is the difference of
    // two neighbouring offsets.
    FLoca.resize(size_t(FNumGlyphs) + 1);
    for (size_t g = 0; g <= FNumGlyphs; ++g) {
        // The short format stores half the offset: 150 means byte 300.
        FLoca[g] = locFormat == 0 ? uint32_t(loca.U16(g * 2)) * 2 : loca.U32(g * 4);
        // Clamping keeps the ranges that Glyph cuts inside the glyf table.
        if (FLoca[g] > glyfSize) FLoca[g] = static_cast<uint32_t>(glyfSize);
    }
    if (!loca.Ok()) return false;

    TReader post(Table("post"));
    if (post.Has(0, 16)) {
        // The angle is a signed 16.16 fixed-point number: 0xFFF40000 is -12 degrees.
        ItalicAngle = static_cast<int32_t>(post.U32(4)) / 65536.0;
        FixedPitch = post.U32(12) != 0;
    }
    TReader os2(Table("OS/2"));
    // The cap height exists from version 2 of OS/2 on. An older or absent table, whose version
    // reads as 0, falls back to the ascender.
    CapHeight = os2.U16(0) >= 2 && os2.Has(88, 2) ? os2.I16(88) : Ascender;
    // Neither of these can fail the parse: a font without a usable cmap loads, but GlyphId gives 0
    // for every character.
    ParseCmap();
    ParseName();
    return true;
}

// The Unicode character map: format 12 (every plane) preferred, else format 4 (the BMP).
void TPdfTrueTypeFile::ParseCmap() {
    TReader r(Table("cmap"));
    const uint16_t count = r.U16(2);
    size_t best = 0;
    int bestRank = 0;
    for (uint16_t i = 0; i < count && r.Ok(); ++i) {
        const size_t rec = 4 + size_t(i) * 8;
        const uint16_t platform = r.U16(rec), encoding = r.U16(rec + 2);
        const uint32_t offset = r.U32(rec + 4);
        const uint16_t format = r.U16(offset);
        // Platform 0 is Unicode; platform 3 is Windows, where encoding 1 is the BMP and 10 the
        // full range.
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        int rank = !unicode ? 0 : format == 12 ? 2 : format == 4 ? 1 : 0;
        // The strict comparison keeps the first of several equally ranked subtables.
        if (rank > bestRank) {
            bestRank = rank;
            best = offset;
        }
    }
    // An offset outside the table, in any record read, marks the reader bad and leaves the map
    // empty.
    if (!r.Ok() || bestRank == 0) return;
    if (bestRank == 2) {
        const uint32_t groups = r.U32(best + 12);
        for (uint32_t g = 0; g < groups && r.Has(best + 16 + size_t(g) * 12, 12); ++g) {
            const size_t at = best + 16 + size_t(g) * 12;
            const uint32_t start = r.U32(at), end = r.U32(at + 4), glyph = r.U32(at + 8);
            // Reversed groups, groups beyond Unicode and those spanning more than 0x10000 are
            // skipped, which bounds the work a malformed table can cause.
            if (end < start || end > 0x10FFFF || end - start > 0x10000) continue;
            // Glyph ids run in step with the characters: a group from 65 with glyph 36 maps 67 to
            // 38. The first mapping of a character wins.
            for (uint32_t c = start; c <= end; ++c)
                if (glyph + (c - start) < FNumGlyphs && !FCmap.count(c))
                    FCmap[c] = static_cast<uint16_t>(glyph + (c - start));
        }
        return;
    }
    const size_t segX2 = r.U16(best + 6);
    // Four parallel arrays follow the 14-byte header, with 2 bytes of padding after the first.
    // With segX2 = 8 the starts are at best + 24, the deltas at best + 32 and the ranges at best +
    // 40.
    const size_t ends = best + 14, starts = ends + segX2 + 2, deltas = starts + segX2,
                 ranges = deltas + segX2;
    for (size_t s = 0; s < segX2 / 2 && r.Ok(); ++s) {
        const uint16_t end = r.U16(ends + s * 2), start = r.U16(starts + s * 2);
        const uint16_t delta = r.U16(deltas + s * 2), range = r.U16(ranges + s * 2);
        if (!r.Ok()) break;
        // The 32-bit counter can pass an end of 0xFFFF, where a 16-bit one would wrap and loop
        // forever. 0xFFFF itself is only the closing segment's marker.
        for (uint32_t c = start; c <= end && c != 0xFFFF; ++c) {
            uint16_t glyph = 0;
            if (range == 0) {
                // The sum is taken modulo 65536, which lets delta act as a negative number: 65 +
                // 65507 gives glyph 36.
                glyph = static_cast<uint16_t>(c + delta);
            } else {
                // The range value is a byte distance from its own place in the array, so that
                // position is part of the sum.
                const size_t at = ranges + s * 2 + range + (c - start) * 2;
                if (!r.Has(at, 2)) break;
                glyph = r.U16(at);
                // A stored 0 means the glyph is missing and must stay 0, so delta is added only to
                // other values.
                if (glyph) glyph = static_cast<uint16_t>(glyph + delta);
            }
            if (glyph && glyph < FNumGlyphs && !FCmap.count(c)) FCmap[c] = glyph;
        }
    }
}

void TPdfTrueTypeFile::ParseName() {
    TReader r(Table("name"));
    const uint16_t count = r.U16(2), strings = r.U16(4);
    for (uint16_t i = 0; i < count && r.Ok(); ++i) {
        const size_t rec = 6 + size_t(i) * 12;
        const uint16_t platform = r.U16(rec), id = r.U16(rec + 6);
        const uint16_t length = r.U16(rec + 8), offset = r.U16(rec + 10);
        // Name id 6 is the PostScript name. A string reaching outside the table is passed over
        // before any of it is read, so the reader stays good for later records.
        if (!r.Ok() || id != 6 || !r.Has(size_t(strings) + offset, length)) continue;
        std::string name;
        const size_t at = size_t(strings) + offset;
        const bool wide = platform == 0 || platform == 3;
        // Platforms 0 and 3 store big-endian 16-bit characters, so only each low byte is taken: 00
        // 41 00 72 gives "Ar". Keeping just letters, digits and hyphens yields a name that needs
        // no escaping in a PDF.
        for (size_t k = wide ? 1 : 0; k < length; k += wide ? 2 : 1) {
            const char c = static_cast<char>(r.U8(at + k));
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') name += c;
        }
        if (!name.empty()) {
            FPostScriptName = name.substr(0, 63);
            return;
        }
    }
}

std::vector<uint16_t> TPdfTrueTypeFile::Components(uint16_t AGlyph) const {
    return GlyphComponents(Glyph(AGlyph));
}

uint16_t TPdfTrueTypeFile::GlyphId(char32_t AChar) const {
    // An unmapped character gives 0, the missing glyph, which TPdfFontFace::Find takes as "try the
    // next font".
    auto it = FCmap.find(AChar);
    return it == FCmap.end() ? 0 : it->second;
}

int TPdfTrueTypeFile::Advance(uint16_t AGlyph) const {
    if (FAdvances.empty()) return 0;
    // Glyphs beyond the stored records share the last advance, as in fixed-pitch fonts that store
    // it once.
    return AGlyph < FAdvances.size() ? FAdvances[AGlyph] : FAdvances.back();
}

// Converts font units to the thousandths of an em that PDF font metrics use: 1229 in a 2048-unit
// em is 600.1, rounded to 600.
int32_t TPdfTrueTypeFile::Scale1000(int AValue) const {
    return static_cast<int32_t>(std::lround(AValue * 1000.0 / FUnitsPerEm));
}

std::string_view TPdfTrueTypeFile::Glyph(uint16_t AGlyph) const {
    // Equal offsets are a glyph without an outline, such as a space. That, descending offsets and
    // an id out of range all give an empty view.
    if (AGlyph >= FNumGlyphs || FLoca[AGlyph + 1] <= FLoca[AGlyph]) return {};
    return Table("glyf").substr(FLoca[AGlyph], FLoca[AGlyph + 1] - FLoca[AGlyph]);
}

// ---- Subsetting ------------------------------------------------------------------------------

std::string TPdfTrueTypeFile::Subset(const std::set<uint16_t>& AGlyphs) const {
    // The glyphs kept: the missing glyph, those asked for and their components, to any depth.
    std::set<uint16_t> keep{0};
    std::vector<uint16_t> todo(AGlyphs.begin(), AGlyphs.end());
    while (!todo.empty()) {
        const uint16_t g = todo.back();
        todo.pop_back();
        // A glyph already kept is not expanded again, so composites that refer to each other
        // cannot loop.
        if (g >= FNumGlyphs || !keep.insert(g).second) continue;
        for (uint16_t part : GlyphComponents(Glyph(g)))
            todo.push_back(part);
    }
    // Glyph 0 is in the set from the start, so the loop above never expands it; its components are
    // added here.
    for (uint16_t part : GlyphComponents(Glyph(0)))
        if (part < FNumGlyphs && keep.insert(part).second)
            for (uint16_t sub : GlyphComponents(Glyph(part)))
                keep.insert(sub);

    std::string glyf, loca;
    std::vector<uint32_t> offsets;
    offsets.reserve(size_t(FNumGlyphs) + 1);
    for (uint16_t g = 0; g < FNumGlyphs; ++g) {
        offsets.push_back(static_cast<uint32_t>(glyf.size()));
        // A glyph left out still gets an offset, equal to the next one, so it has no length. Glyph
        // ids therefore stay unchanged, and composites and text that use them need no renumbering.
        if (!keep.count(g)) continue;
        glyf += Glyph(g);
        // Padding also keeps every offset even, which the short loca format needs because it
        // stores halves.
        while (glyf.size() % 4)
            glyf += '\0';
    }
    offsets.push_back(static_cast<uint32_t>(glyf.size()));
    // Halved offsets must fit 16 bits, so the short form reaches up to byte 131070.
    const bool shortLoca = glyf.size() / 2 <= 0xFFFF;
    for (uint32_t o : offsets)
        shortLoca ? PutU16(loca, o / 2) : PutU32(loca, o);

    // Advance widths and side bearings of the glyphs not kept are zeroed: the PDF gives the
    // widths, and the zeros pack well.
    std::string hmtx(Table("hmtx"));
    const size_t metrics = FAdvances.size();
    for (uint16_t g = 0; g < FNumGlyphs; ++g) {
        if (keep.count(g)) continue;
        // The table holds the full 4-byte records first, then 2-byte side bearings for the
        // remaining glyphs. With 3 records, glyph 5 has its bearing at 12 + 2 * 2 = 16.
        if (g < metrics) {
            SetU32(hmtx, size_t(g) * 4, 0);
        } else {
            SetU16(hmtx, metrics * 4 + (size_t(g) - metrics) * 2, 0);
        }
    }
    std::string head(Table("head"));
    // The field must be zero while both the table's checksum and the whole file's are computed.
    SetU32(head, 8, 0); // checkSumAdjustment, set below
    // Must agree with the width chosen for loca above, or readers would misread every offset.
    SetU16(head, 50, shortLoca ? 0 : 1);
    std::string post(Table("post"));
    if (post.size() >= 32) {
        // Version 3 of post is the 32-byte header alone, so the name data after it is cut off.
        post.resize(32);
        SetU32(post, 0, 0x00030000); // no glyph names
    }

    std::map<std::string, std::string> tables;
    tables["head"] = head;
    tables["hhea"] = Table("hhea");
    tables["maxp"] = Table("maxp");
    tables["hmtx"] = hmtx;
    tables["loca"] = loca;
    tables["glyf"] = glyf;
    // The first three serve the glyphs' hinting instructions. cmap and name are not copied, so the
    // subset has to be addressed by glyph id.
    for (const char* tag : {"cvt ", "fpgm", "prep", "OS/2"})
        if (!Table(tag).empty()) tables[tag] = Table(tag);
    if (!post.empty()) tables["post"] = post;

    std::string out;
    const uint16_t count = static_cast<uint16_t>(tables.size());
    uint16_t power = 1, log2 = 0;
    // Finds the largest power of two within the count, for the header's binary-search fields: 11
    // tables give 8 and 3, hence 128, 3 and 176 - 128 = 48.
    while (power * 2 <= count) {
        power = static_cast<uint16_t>(power * 2);
        ++log2;
    }
    PutU32(out, 0x00010000);
    PutU16(out, count);
    PutU16(out, power * 16u);
    PutU16(out, log2);
    PutU16(out, count * 16u - power * 16u);
    // Table offsets count from the start of the file, so the directory's size is added in advance:
    // 188 for 11 tables.
    size_t offset = 12 + size_t(count) * 16;
    std::string body;
    size_t headAt = 0;
    for (const auto& [tag, data] : tables) { // std::map: sorted by tag, as the format asks
        out += tag;
        PutU32(out, CheckSum(data));
        PutU32(out, static_cast<uint32_t>(offset + body.size()));
        // The length recorded is the one before padding; the zeros added below only align the next
        // table.
        PutU32(out, static_cast<uint32_t>(data.size()));
        if (tag == "head") headAt = offset + body.size();
        body += data;
        while (body.size() % 4)
            body += '\0';
    }
    out += body;
    // Comes last because it covers the finished file. It makes the sum of all words 0xB1B0AFBA, as
    // the format requires.
    SetU32(out, headAt + 8, 0xB1B0AFBA - CheckSum(out));
    return out;
}

// ---- Faces -----------------------------------------------------------------------------------

std::shared_ptr<const TPdfTrueTypeFile> TPdfFontFace::Font(size_t AIndex) {
    // Callers must hold FLock. A file is loaded on first use, and FTried remembers the attempt, so
    // one that failed stays null and is not read again.
    if (FFonts.size() < FPaths.size()) {
        FFonts.resize(FPaths.size());
        FTried.resize(FPaths.size());
    }
    if (!FTried[AIndex]) {
        FTried[AIndex] = true;
        FFonts[AIndex] = TPdfTrueTypeFile::FromFile(FPaths[AIndex]);
    }
    return FFonts[AIndex];
}

bool TPdfFontFace::Find(char32_t AChar, std::shared_ptr<const TPdfTrueTypeFile>& AFont,
                        uint16_t& AGlyph) {
    std::lock_guard lock(FLock);
    // The files are tried in order of preference, and later ones are loaded only when the earlier
    // ones lack the character. When none has it, AFont and AGlyph are left untouched.
    for (size_t i = 0; i < FPaths.size(); ++i) {
        auto font = Font(i);
        if (!font) continue;
        if (uint16_t glyph = font->GlyphId(AChar)) {
            AFont = font;
            AGlyph = glyph;
            return true;
        }
    }
    return false;
}

// The first file that loads, whatever characters it has; null when none does.
std::shared_ptr<const TPdfTrueTypeFile> TPdfFontFace::Primary() {
    std::lock_guard lock(FLock);
    for (size_t i = 0; i < FPaths.size(); ++i)
        if (auto font = Font(i)) return font;
    return nullptr;
}

namespace {

// The font files fontconfig sorts for the family and style, each adding characters the ones
// before it lack; only TrueType outlines (a collection's first font) qualify.
std::vector<std::string> SortedFonts(const char* AFamily, bool ABold, bool AItalic) {
    std::vector<std::string> paths;
    if (!FcInit()) return paths;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(AFamily));
    FcPatternAddInteger(pattern, FC_WEIGHT, ABold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, AItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions must run before sorting: they apply the configured aliases and fill in
    // the properties the pattern leaves open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The FcTrue argument drops fonts that add no characters to those before them.
    FcFontSet* set = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file)
                continue;
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            // The string belongs to the font set, so it is copied before the set is destroyed.
            std::string path(reinterpret_cast<const char*>(file));
            std::string ext = rtl::LowerCase(path.substr(path.size() > 4 ? path.size() - 4 : 0));
            // The extension is only a first filter: an .otf file with CFF outlines passes here and
            // is rejected later by Parse, after which the face moves on to its next file.
            if (index == 0 && (ext == ".ttf" || ext == ".otf") &&
                std::find(paths.begin(), paths.end(), path) == paths.end())
                paths.push_back(path);
        }
        FcFontSetDestroy(set);
    }
    FcPatternDestroy(pattern);
    return paths;
}

} // namespace

TPdfFontFace& PdfFontFace(TPdfFontFamily AFamily, bool ABold, bool AItalic) {
    static std::mutex lock;
    static std::map<int, std::unique_ptr<TPdfFontFace>> faces;
    static const char* const families[] = {"Liberation Sans", "Liberation Serif",
                                           "Liberation Mono"};
    // The lock guards the map only; each face has its own for loading fonts. Faces are never
    // removed, so the returned reference stays valid after the lock is released.
    std::lock_guard guard(lock);
    // Gives each combination its own key: family 1 in bold italic is 4 + 2 + 1 = 7.
    const int key = AFamily * 4 + (ABold ? 2 : 0) + (AItalic ? 1 : 0);
    auto& face = faces[key];
    if (!face)
        face = std::make_unique<TPdfFontFace>(SortedFonts(families[AFamily], ABold, AItalic));
    return *face;
}

TPdfFontFamily PdfFontFamilyOf(std::string_view AName) {
    const std::string n = rtl::LowerCase(AName);
    auto has = [&](const char* AWord) { return n.find(AWord) != std::string::npos; };
    // The order decides mixed names: fixed-pitch words win over the rest, and "sans" cancels a
    // serif match, so "MS Sans Serif" is sans. Unknown names are sans too.
    if (has("courier") || has("mono") || has("consol") || has("fixed")) return pffMono;
    if ((has("times") || has("serif") || has("georgia") || has("garamond") || has("roman")) &&
        !has("sans"))
        return pffSerif;
    return pffSans;
}

bool PdfWinAnsiChar(char32_t AChar) {
    // In these ranges the code point equals the byte. Only 0x80 to 0x9F differ in code page 1252,
    // so other characters qualify when they convert to a byte there, as U+20AC does to 0x80.
    if (AChar < 0x80 || (AChar >= 0xA0 && AChar <= 0xFF)) return true;
    std::string text;
    rtl::AppendUtf8(text, AChar);
    const std::string code = rtl::Utf8ToCp1252(text);
    return code.size() == 1 && code[0] != '?' && static_cast<uint8_t>(code[0]) >= 0x80 &&
           static_cast<uint8_t>(code[0]) <= 0x9F;
}

bool PdfWinAnsiBytes(std::string_view AText, std::string& AOut) {
    // AOut is cleared first and filled as the text is read, so after a false return it holds the
    // part converted so far.
    AOut.clear();
    AOut.reserve(AText.size());
    for (size_t pos = 0; pos < AText.size();) {
        const auto byte = static_cast<unsigned char>(AText[pos]);
        if (byte < 0x80) {
            AOut += char(byte);
            ++pos;
            continue;
        }
        // NextCodePoint moves pos past the character, so its start is kept for cutting out the
        // same bytes below. The two bytes C3 A9 decode to U+00E9 and become the single byte E9.
        const size_t start = pos;
        const char32_t c = rtl::NextCodePoint(AText, pos);
        if (c >= 0xA0 && c <= 0xFF) {
            AOut += char(c);
        } else if (PdfWinAnsiChar(c)) {
            AOut += rtl::Utf8ToCp1252(AText.substr(start, pos - start));
        } else {
            return false;
        }
    }
    return true;
}
