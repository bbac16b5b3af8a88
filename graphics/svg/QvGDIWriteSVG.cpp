// The writer's output primitives, number and colour text, attribute adders, definitions and the
// attribute groups every object kind shares (transform, stroke, fill, font, mouse events).
#include "graphics/svg/QvGDIWriteSVG.h"

#include "graphics/foundation/QvGDIHTMLTypes.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIAnimate.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIGradient.h"
#include "graphics/model/QvGDIPaint.h"
#include "graphics/model/QvGDIProperties.h"
#include "graphics/model/QvGDITransforms.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Streams.h"
#include "platform/xml/XmlDoc.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Lines end in a lone carriage return, which XML readers turn into a line feed. A carriage return
// inside an attribute value is therefore written as a reference, or it would be changed in the
// same way.
constexpr char kLineEnd = '\r';

// The longest number text: 15 digits, sign, point, "0.000" or an exponent.
constexpr size_t kNumberRoom = rtl::kFloatChars;

// Writes AValue in the general form of rtl::XmlFloatToStr into ABuf (kNumberRoom bytes);
// returns the length.
size_t FormatNumber(char* ABuf, double AValue) {
    // FloatToChars returns the position after the last character written, so the difference is the
    // length. Callers work with that length and need no terminating zero.
    return size_t(rtl::FloatToChars(ABuf, AValue) - ABuf);
}

void AppendNumber(std::string& AOut, double AValue) {
    char buf[kNumberRoom];
    AOut.append(buf, FormatNumber(buf, AValue));
}

// The characters AppendEscaped writes as references: in attribute values & < > " and CR, tab
// and line feed; in text content & < > " and the apostrophe.
struct TMarkupTable {
    // Both tables are indexed by the unsigned byte. Bytes from 128 up stay false, so UTF-8
    // sequences pass through whole.
    bool Attribute[256] = {}, Text[256] = {};
    constexpr TMarkupTable() {
        for (unsigned char c : {'&', '<', '>', '"'})
            Attribute[c] = Text[c] = true;
        // The apostrophe is not marked for attributes because this writer puts values in double
        // quotes, where it ends nothing.
        for (unsigned char c : {'\r', '\n', '\t'})
            Attribute[c] = true;
        Text[static_cast<unsigned char>('\'')] = true;
    }
};
// Being constexpr, the tables are filled at compile time and can be used by code that runs before
// other statics are set up.
constexpr TMarkupTable kMarkup;

// Copies a short text (names, numbers, colours) without a call: two overlapping moves of a
// fixed size read and write only the ACount bytes.
inline void CopyShort(char* ATo, const char* AFrom, size_t ACount) {
    if (ACount >= 16) {
        std::memcpy(ATo, AFrom, ACount);
    } else if (ACount >= 8) {
        // For 11 bytes the first move covers bytes 0 to 7 and the second bytes 3 to 10. Bytes 3 to
        // 7 are written twice with the same content, and nothing past byte 10 is touched.
        std::memcpy(ATo, AFrom, 8);
        std::memcpy(ATo + ACount - 8, AFrom + ACount - 8, 8);
    } else if (ACount >= 4) {
        std::memcpy(ATo, AFrom, 4);
        std::memcpy(ATo + ACount - 4, AFrom + ACount - 4, 4);
    } else {
        // At most three bytes get here. With a count of zero neither pointer is read, so an empty
        // view without data is fine.
        for (size_t i = 0; i < ACount; ++i)
            ATo[i] = AFrom[i];
    }
}

// The length of the part of AText before its first markup character.
size_t CleanPrefix(std::string_view AText, const bool* ATable) {
    size_t i = 0;
    // The cast matters where char is signed: a byte above 127 would otherwise index before the
    // table.
    while (i < AText.size() && !ATable[static_cast<unsigned char>(AText[i])])
        ++i;
    // A result equal to the size of AText means there is nothing to escape; callers use that as
    // their fast path.
    return i;
}

} // namespace

// Gives name="value" without the leading blank that the array's own text has before an attribute.
// Value is held unescaped and is escaped here.
std::string TQvGDIWriteSVGAttribute::AsString() const {
    std::string out = Name;
    out += "=\"";
    TQvGDIWriteSVG::AppendEscaped(out, Value, true);
    out += '"';
    return out;
}

// ---- Attribute arrays ----------------------------------------------------------------------

TQvGDIWriteSVGAttributeArray::TQvGDIWriteSVGAttributeArray(
    std::initializer_list<TQvGDIWriteSVGAttribute> AItems) {
    for (const TQvGDIWriteSVGAttribute& a : AItems)
        Add(a.Name, a.Value);
}

// FData points to storage owned by the other array, so it must not simply be taken over. The
// assignment copies the bytes into storage of this array.
TQvGDIWriteSVGAttributeArray::TQvGDIWriteSVGAttributeArray(
    const TQvGDIWriteSVGAttributeArray& AOther) {
    *this = AOther;
}

TQvGDIWriteSVGAttributeArray&
TQvGDIWriteSVGAttributeArray::operator=(const TQvGDIWriteSVGAttributeArray& AOther) {
    // clear() runs on the target before the copy, so without this test a self-assignment would
    // clear its own source.
    if (this == &AOther) return *this;
    clear();
    // The bytes are already escaped attribute text and are copied as they are; escaping them again
    // would double the references.
    std::memcpy(Reserve(AOther.FSize), AOther.FData, AOther.FSize);
    FSize = AOther.FSize;
    FCount = AOther.FCount;
    FPendingKey = AOther.FPendingKey;
    // The pending position is an offset into the text and not a pointer, so it stays right in the
    // copy.
    FPendingAt = AOther.FPendingAt;
    return *this;
}

void TQvGDIWriteSVGAttributeArray::Grow(size_t ANeeded) {
    // Doubling keeps the number of copies small when attributes come one by one, and the second
    // term covers one long value. With 256 bytes of capacity, 200 used and 1000 needed, max(512,
    // 1200) gives 1200.
    const size_t capacity = std::max(2 * FCapacity, FSize + ANeeded);
    // Room, not text: every byte is written before it is read, so it is not zero-filled.
    auto heap = std::make_unique_for_overwrite<char[]>(capacity);
    // The old text is copied before FHeap is replaced, since FData may point into the block which
    // that assignment frees. If the allocation above throws, the array is unchanged.
    std::memcpy(heap.get(), FData, FSize);
    FHeap = std::move(heap);
    FData = FHeap.get();
    FCapacity = capacity;
}

// ' name="' with room for AValueRoom more bytes and the closing quote.
void TQvGDIWriteSVGAttributeArray::Open(std::string_view AName, size_t AValueRoom) {
    // The 4 stands for the blank, the equals sign and the two quotes. A one-letter name with a
    // value of 3 bytes reserves 8: four for the opening, three for the value and one for the
    // closing quote.
    char* p = Reserve(AName.size() + AValueRoom + 4);
    *p++ = ' ';
    CopyShort(p, AName.data(), AName.size());
    p += AName.size();
    *p++ = '=';
    *p++ = '"';
    // The size covers the opening part only. The caller has to add the value and the closing
    // quote, within the room reserved here, before the text is read or another attribute is
    // opened.
    FSize = size_t(p - FData);
    ++FCount;
}

// Writes the value without looking at it, so it must hold no markup characters: numbers, colours
// or text that is already escaped. It must not point into this array either, because Open may move
// the buffer.
void TQvGDIWriteSVGAttributeArray::AddPlain(std::string_view AName, std::string_view AValue) {
    Open(AName, AValue.size());
    // FData is read again after Open, which may have replaced the buffer through Grow.
    CopyShort(FData + FSize, AValue.data(), AValue.size());
    FSize += AValue.size();
    FData[FSize++] = '"';
}

void TQvGDIWriteSVGAttributeArray::Add(std::string_view AName, std::string_view AValue) {
    // Most of the work is saved for values without markup, which go straight into the buffer. For
    // "a<b" the clean part is 1 long: "a" is copied and only "<b" goes through the escaping.
    const size_t clean = CleanPrefix(AValue, kMarkup.Attribute);
    if (clean == AValue.size()) return AddPlain(AName, AValue);
    std::string escaped(AValue.substr(0, clean));
    TQvGDIWriteSVG::AppendEscaped(escaped, AValue.substr(clean), true);
    AddPlain(AName, escaped);
}

// The attributes are found by their quotes: an escaped value holds none.
TQvGDIWriteSVGAttribute TQvGDIWriteSVGAttributeArray::operator[](size_t AIndex) const {
    const std::string_view text = Text();
    size_t at = 0;
    // Each skipped attribute uses up two quotes, and the position after the second is the blank
    // before the next name. In ' x="1" y="2"' index 1 finds quotes at 3 and 5 and starts at 6.
    for (size_t i = 0; i < AIndex; ++i)
        at = text.find('"', text.find('"', at) + 1) + 1;
    // With the start at 6 in that example, equals is 8, open 9 and close 11, which gives "y" and
    // "2". AIndex must name an existing attribute, and the cost grows with it, as the walk starts
    // from the front.
    const size_t equals = text.find('=', at);
    const size_t open = equals + 1, close = text.find('"', open + 1);
    return {std::string(text.substr(at + 1, equals - at - 1)),
            TXmlDoc::Unescape(text.substr(open + 1, close - open - 1))};
}

TQvGDIWriteSVG::TQvGDIWriteSVG(TQvGDIManager* AManager) : FManager(AManager) {}

TQvGDIWriteSVG::~TQvGDIWriteSVG() = default;

void TQvGDIWriteSVG::SaveToFile(const std::string& AFileName) {
    rtl::TMemoryStream stream;
    // The document is completed in memory first. If writing it throws, the file has not been
    // touched.
    SaveToStream(stream);
    rtl::WriteFileAtomic(AFileName, stream.DataString());
}

// ---- Numbers and texts ---------------------------------------------------------------------

// Up to 15 significant digits: enough that every number read from a file is written back as
// it was read (rounding to a few decimals moves art drawn under a small scale).
std::string TQvGDIWriteSVG::NiceNumber(double AValue) const {
    char buf[kNumberRoom]; // no "-0": zero of either sign is "0"
    return std::string(buf, FormatNumber(buf, AValue));
}

bool TQvGDIWriteSVG::HasFormula(const TQvGDIValue* AValue) {
    // A formula object with an empty expression counts as no formula, so the plain value is
    // written. AValue itself must not be null.
    return AValue->Formula() && !AValue->Formula()->FExpr.empty();
}

std::string TQvGDIWriteSVG::FormulaText(const TQvGDIValue* AValue) {
    // Call this only after HasFormula, because the formula object is used without a test. The
    // leading "=" tells a formula from a plain value: the expression w/2 is written "=w/2".
    return "=" + AValue->Formula()->FExpr;
}

// A line break or tab inside an attribute would be folded to a blank by every XML reader; as
// references they come back unchanged.
std::string TQvGDIWriteSVG::EscapeAttribute(std::string_view AText) {
    std::string out;
    AppendEscaped(out, AText, true);
    return out;
}

std::string TQvGDIWriteSVG::EscapeText(std::string_view AText) {
    std::string out;
    AppendEscaped(out, AText, false);
    return out;
}

// ---- Attribute adders ----------------------------------------------------------------------

void TQvGDIWriteSVG::AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                             std::string_view AText) {
    AAttrs.Add(AName, AText);
}

namespace {

void AddNumber(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName, double AValue) {
    char buf[kNumberRoom];
    // Number text holds no markup characters, so it can skip the escaping scan.
    AAttrs.AddPlain(AName, {buf, FormatNumber(buf, AValue)});
}

} // namespace

void TQvGDIWriteSVG::AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                             int AIndex, const char* const* ANames, int ACount) {
    // The index is checked before the name table is read, so a value outside the enumeration ends
    // in an exception and not in a read past ANames.
    if (AIndex < 0 || AIndex >= ACount) throw QvGDIException("Index out of range");
    AddAttr(AAttrs, AName, std::string_view(ANames[AIndex]));
}

void TQvGDIWriteSVG::AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                             const TQvGDIValue* AValue) const {
    // The formula comes before the value here and in the other overloads that can carry one.
    // Otherwise only its present result would be written and the formula itself lost.
    if (HasFormula(AValue)) return AddAttr(AAttrs, AName, FormulaText(AValue));
    switch (AValue->Type()) {
    case qgvtBoolean:
        // False, and 0 in the case below, leave no attribute. This overload therefore suits
        // attributes whose absence means just that; use the one with a default, or AddAttrNumber,
        // where a zero has to appear.
        if (AValue->GetAsBoolean()) AAttrs.AddPlain(AName, "true");
        break;
    case qgvtFloat:
        if (const double v = AValue->GetAsFloat(); v != 0) AddNumber(AAttrs, AName, v);
        break;
    default:
        throw QvGDIException("Unhandle value type");
    }
}

void TQvGDIWriteSVG::AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                             const TQvGDIValue* AValue, double ADefault) const {
    if (HasFormula(AValue)) return AddAttr(AAttrs, AName, FormulaText(AValue));
    // A NaN default (no default) always writes.
    if (const double v = AValue->GetAsFloat(); !(v == ADefault)) AddNumber(AAttrs, AName, v);
}

void TQvGDIWriteSVG::AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                             const TQvGDIValueInteger* AValue, int32_t ADefault) {
    if (HasFormula(AValue)) return AddAttr(AAttrs, AName, FormulaText(AValue));
    if (AValue->Value() != ADefault) AddAttrInt(AAttrs, AName, AValue->Value());
}

void TQvGDIWriteSVG::AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                             const TQvGDIValueString* AValue) {
    if (HasFormula(AValue)) return AddAttr(AAttrs, AName, FormulaText(AValue));
    if (!AValue->Value().empty()) AddAttr(AAttrs, AName, AValue->Value());
}

void TQvGDIWriteSVG::AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                             const TQvGDIValueZString* AValue) {
    if (!AValue->Empty()) AddAttr(AAttrs, AName, AValue->GetValue());
}

void TQvGDIWriteSVG::AddAttrNumber(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                                   double AValue) const {
    // Unlike the AddAttr overloads this leaves nothing out, so a zero is written as "0".
    AddNumber(AAttrs, AName, AValue);
}

void TQvGDIWriteSVG::AddAttrLength(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                                   const TQvGDIValue* AValue, double ADefault) const {
    if (HasFormula(AValue) || !AValue->GetValPercent())
        return AddAttr(AAttrs, AName, AValue, ADefault);
    // A percentage is held as a fraction, so 0.25 becomes "25%". It is written even when it equals
    // ADefault; a caller that wants the default left out has to test for it first.
    AddAttr(AAttrs, AName, NiceNumber(AValue->GetAsFloat() * 100) + "%");
}

void TQvGDIWriteSVG::AddAttrInt(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                                int32_t AValue) {
    char buf[16];
    // The longest 32-bit integer text, "-2147483648", has 11 characters and fits the buffer, so
    // the error code of to_chars is not looked at.
    AAttrs.AddPlain(AName, {buf, size_t(std::to_chars(buf, buf + sizeof buf, AValue).ptr - buf)});
}

std::string TQvGDIWriteSVG::ColorText(uint64_t AColor) {
    // Only the low 32 bits become text. QvGDIColorNone has no text here, so callers deal with it
    // before the call.
    uint32_t low = static_cast<uint32_t>(AColor);
    auto& names = G_QVRHHTMLColorsVal();
    if (auto it = names.find(low); it != names.end()) return it->second;
    // A value above 0xFFFFFF needs more than six digits, and the precision in the format is only a
    // minimum: 0x80FF0000 gives "#80ff0000".
    if (low > 0xFFFFFF) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "#%.6x", low);
        return buf;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text(7, '#');
    // Digits are filled in from the right, one per four bits, so leading zeros come out by
    // themselves: 0x00012C gives "#00012c". Position 0 keeps its "#".
    for (int i = 6; i > 0; --i, low >>= 4)
        text[size_t(i)] = kHex[low & 15];
    return text;
}

void TQvGDIWriteSVG::AddAttrColor(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                                  uint64_t AColor) {
    // No colour means no attribute here. Where "none" must be written out, as in DoStroke, DoFill
    // and DoFontColor, the caller does it.
    if (AColor == QvGDIColorNone) return;
    AAttrs.AddPlain(AName, ColorText(AColor));
}

void TQvGDIWriteSVG::AddAttrColor(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                                  const TQvGDIValueColor* AColor) {
    if (HasFormula(AColor)) return AddAttr(AAttrs, AName, FormulaText(AColor));
    AddAttrColor(AAttrs, AName, AColor->Value());
}

// ---- Output --------------------------------------------------------------------------------

void TQvGDIWriteSVG::WStr(std::string_view AText) {
    FStream->WriteString(AText);
}

// Lines are built one after another in one buffer that the writer keeps: during a save it goes
// to the stream in pieces of about kFlushBytes (and at the end), or whole to an empty memory
// stream; outside a save, line by line.
constexpr size_t kFlushBytes = 64 * 1024;

std::string& TQvGDIWriteSVG::BeginLine(int ALevel) {
    // Two blanks per level. The test keeps a negative level from turning into a huge count in the
    // unsigned conversion. The buffer may still hold earlier lines, so callers may only append to
    // what is returned.
    FLine.append(ALevel > 0 ? 2 * size_t(ALevel) : 0, ' ');
    return FLine;
}

void TQvGDIWriteSVG::EndLine() {
    FLine += kLineEnd;
    // The size is tested only at the end of a line, so a piece sent to the stream consists of
    // whole lines and can be somewhat longer than kFlushBytes. With FWhole set, the text stays in
    // the buffer during the save.
    if (!FSaving || (FLine.size() >= kFlushBytes && !FWhole)) Flush();
}

void TQvGDIWriteSVG::Flush() {
    if (FLine.empty()) return;
    WStr(FLine);
    FLine.clear();
}

// AText goes out as it is, so it must already be valid markup.
void TQvGDIWriteSVG::WLine(int ALevel, std::string_view AText) {
    BeginLine(ALevel) += AText;
    EndLine();
}

void TQvGDIWriteSVG::AppendEscaped(std::string& AOut, std::string_view AText, bool AAttribute) {
    const size_t clean = CleanPrefix(AText, AAttribute ? kMarkup.Attribute : kMarkup.Text);
    AOut.append(AText.data(), clean);
    // The flags must name the same characters as the table used for the prefix. A character known
    // to the flags alone would stay bare before the first marked character and be escaped after
    // it.
    if (clean < AText.size())
        XmlEscapeAppend(AOut, AText.substr(clean), AAttribute ? xeCR | xeTabLF : xeApos);
}

// Leaves the tag open so that the caller can end it with ">" or "/>". No separator is needed,
// since each attribute in the text starts with its own blank.
void TQvGDIWriteSVG::AppendTag(std::string& AOut, std::string_view AName,
                               const TQvGDIWriteSVGAttributeArray& AAttrs) {
    AOut += '<';
    AOut += AName;
    AOut += AAttrs.Text();
}

std::string TQvGDIWriteSVG::Tag(std::string_view AName,
                                const TQvGDIWriteSVGAttributeArray& AAttrs) {
    std::string t;
    AppendTag(t, AName, AAttrs);
    return t;
}

std::string& TQvGDIWriteSVG::PutTag(int ALevel, std::string_view AName,
                                    const TQvGDIWriteSVGAttributeArray& AAttrs) {
    std::string& line = BeginLine(ALevel);
    AppendTag(line, AName, AAttrs);
    // The position is counted in FLine, so it holds only while this text stays in the buffer, and
    // it must be taken before the caller appends the end of the tag. With 100 bytes in the line,
    // 40 of attribute text and a pending offset of 12, it is 100 - 40 + 12 = 72.
    if (AAttrs.PendingKey())
        FPendingRefs.push_back(
            {AAttrs.PendingKey(), line.size() - AAttrs.Text().size() + AAttrs.PendingAt()});
    return line;
}

void TQvGDIWriteSVG::WBeginElement(int ALevel, std::string_view AName,
                                   const TQvGDIWriteSVGAttributeArray& AAttrs) {
    PutTag(ALevel, AName, AAttrs) += '>';
    EndLine();
}

void TQvGDIWriteSVG::WElement(int ALevel, std::string_view AName,
                              const TQvGDIWriteSVGAttributeArray& AAttrs) {
    PutTag(ALevel, AName, AAttrs) += "/>";
    EndLine();
}

void TQvGDIWriteSVG::WElement(int ALevel, std::string_view AName,
                              const TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AText) {
    // Text and both tags share one line, so no line break or indent becomes part of the element's
    // content.
    PutTag(ALevel, AName, AAttrs) += '>';
    AppendEscaped(FLine, AText, false);
    FLine += "</";
    FLine += AName;
    FLine += '>';
    EndLine();
}

// Leaves the element open after the text; the caller has to close it with WEndElement under the
// same name.
void TQvGDIWriteSVG::WBeginElementUTF8(int ALevel, std::string_view AName,
                                       const TQvGDIWriteSVGAttributeArray& AAttrs,
                                       std::string_view AText) {
    PutTag(ALevel, AName, AAttrs) += '>';
    AppendEscaped(FLine, AText, false);
    EndLine();
}

void TQvGDIWriteSVG::WEndElement(int ALevel, std::string_view AName) {
    std::string& line = BeginLine(ALevel);
    line += "</";
    line += AName;
    line += '>';
    EndLine();
}

// An XML declaration is valid only at the very start of a document, so this must come before any
// other line.
void TQvGDIWriteSVG::DoHeader() {
    WLine(0, R"(<?xml version="1.0" encoding="utf-8"?>)");
}

// ---- Shared attribute groups ---------------------------------------------------------------

std::string TQvGDIWriteSVG::TransformText(const TQvGDIWriteSVG& /*AWriter*/,
                                          const TQvGDITransforms& ATransforms) {
    std::string r;
    // Appends one function with its arguments and a trailing blank, which separates it from the
    // next one. Zeros are written too, so each function keeps its full number of arguments.
    auto piece = [&](const char* AName, std::initializer_list<const TQvGDIValue*> AValues) {
        r += AName;
        r += '(';
        bool first = true;
        for (const TQvGDIValue* v : AValues) {
            if (!first) r += ' ';
            first = false;
            AppendNumber(r, v->GetAsFloat());
        }
        r += ") ";
    };
    // The functions keep the order of the list, which matters because SVG transforms do not
    // commute. The casts below rely on Type() naming the actual class.
    for (const auto& t : ATransforms) {
        switch (t->Type()) {
        case qgmtTranslate: {
            auto* tt = static_cast<const TQvGDITransformTranslate*>(t.get());
            piece("translate", {tt->X(), tt->Y()});
            break;
        }
        case qgmtScale: {
            auto* ts = static_cast<const TQvGDITransformScale*>(t.get());
            piece("scale", {ts->ScaleX(), ts->ScaleY()});
            break;
        }
        case qgmtRotate: {
            auto* tr = static_cast<const TQvGDITransformRotate*>(t.get());
            piece("rotate", {tr->Angle(), tr->PivX(), tr->PivY()});
            break;
        }
        case qgmtSkewX:
        case qgmtSkewY: {
            auto* tk = static_cast<const TQvGDITransformSkew*>(t.get());
            piece(t->Type() == qgmtSkewX ? "skewX" : "skewY", {tk->Angle()});
            break;
        }
        case qgmtMatrix: {
            auto* tm = static_cast<const TQvGDITransformMatrix*>(t.get());
            // This is the order a b c d e f of an SVG matrix, with the shift last: "matrix(1 0 0 1
            // 5 7)" moves by 5 and 7.
            piece("matrix", {tm->m11(), tm->m12(), tm->m21(), tm->m22(), tm->m31(), tm->m32()});
            break;
        }
        }
    }
    return r;
}

void TQvGDIWriteSVG::DoTransform(TQvGDIWriteSVGAttributeArray& AAttrs,
                                 const TQvGDITransforms* ATransforms, const char* AName) {
    if (!ATransforms) return;
    std::string text = TransformText(*this, *ATransforms);
    // Removes the blank that TransformText leaves after the last function. An empty list gives
    // empty text and so no attribute.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    if (!text.empty()) AddAttr(AAttrs, AName, text);
}

std::string TQvGDIWriteSVG::GradientRef(const TQvGDIGradientItem& AItem) const {
    // An empty result stands for no gradient as well as for one without an id yet; callers then
    // write no reference.
    if (!AItem.Gradient()) return {};
    std::string id = DefId(AItem.Gradient());
    // Met in the content's walk before the gradient was numbered (the separate passes may
    // number it from elsewhere).
    if (id.empty() && FCollectInWalk) FWalkFailed = true;
    return id.empty() ? std::string() : "url(#" + id + ")";
}

void TQvGDIWriteSVG::DoStroke(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIStroke& AStroke) {
    // Width, opacity, dashes, caps and join of its own are kept also under a stroke colour the
    // object inherits.
    const bool own = AStroke.Color()->GetAssigned();
    // With a gradient the colour is left out, because the reference at the end is written as
    // "stroke" too and an attribute may appear only once in a tag.
    if (own && !AStroke.Gradient()) {
        // No colour is written "none".
        if (AStroke.Color()->Value() == QvGDIColorNone && !HasFormula(AStroke.Color()))
            AddAttr(AAttrs, "stroke", std::string("none"));
        else
            AddAttrColor(AAttrs, "stroke", AStroke.Color());
    }
    if (own || AStroke.Width()->GetAssigned())
        AddAttr(AAttrs, "stroke-width", AStroke.Width(), 1.0);
    AddAttr(AAttrs, "stroke-opacity", AStroke.Opacity(), 1.0);
    if (const TQvGDIStrokeLine* line = AStroke.Line()) {
        AddAttr(AAttrs, "stroke-miterlimit", line->MiterLimit(), 4.0);
        AddAttr(AAttrs, "stroke-dashoffset", line->Offset());
        // A cap of 0 is written when it was assigned, so that it can override one inherited from a
        // parent element. The join below follows the same rule.
        if (line->StartCap()->Value() != 0 || line->StartCap()->GetAssigned())
            AddAttr(AAttrs, "stroke-linecap", line->StartCap()->EnumAsString());
        if (line->Join()->Value() != 0 || line->Join()->GetAssigned())
            AddAttr(AAttrs, "stroke-linejoin", line->Join()->EnumAsString());
        if (std::string dashes = line->GetAsString(); !dashes.empty())
            AddAttr(AAttrs, "stroke-dasharray", dashes);
    }
    if (std::string ref = GradientRef(AStroke); !ref.empty()) AddAttr(AAttrs, "stroke", ref);
}

void TQvGDIWriteSVG::DoFill(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIBrush& ABrush,
                            bool AWhole) {
    // A pattern is written as one "fill": its reference, then a colour of the brush as the
    // fallback (two "fill" attributes would not be XML).
    const TQvGDIPatternObject* pattern = ABrush.Pattern();
    // Without an id a pattern cannot be referenced, and a gradient takes precedence over it.
    // Clearing the pointer keeps the colour, gradient and pattern branches from writing "fill"
    // twice.
    if (pattern && (pattern->Id().empty() || ABrush.Gradient())) pattern = nullptr;
    if (ABrush.Color()->GetAssigned() && !ABrush.Gradient() && !pattern) {
        if (ABrush.Color()->Value() == QvGDIColorNone)
            AddAttr(AAttrs, "fill", std::string("none"));
        else
            AddAttrColor(AAttrs, "fill", ABrush.Color()->Value());
    }
    // For AWhole the brush's opacity applies to the entire object, its stroke included, and not
    // just to its fill.
    if (ABrush.Opacity()->GetAssigned())
        AddAttr(AAttrs, AWhole ? "opacity" : "fill-opacity", ABrush.Opacity(), 1.0);
    if (std::string ref = GradientRef(ABrush); !ref.empty()) AddAttr(AAttrs, "fill", ref);
    if (pattern) {
        std::string ref = "url(#" + pattern->Id() + ")";
        // Pattern P1 with colour 0x123456 gives "url(#P1) #123456", or "url(#P1) none" for no
        // colour. A formula is not a colour a reader could fall back on, so the reference then
        // stands alone.
        if (ABrush.Color()->GetAssigned() && !HasFormula(ABrush.Color()))
            ref += ABrush.Color()->Value() == QvGDIColorNone
                       ? std::string(" none")
                       : " " + ColorText(ABrush.Color()->Value());
        AddAttr(AAttrs, "fill", ref);
    }
}

// Writes the font by its values, whether assigned or not, and leaves out plain weight, style and
// decoration. DoOwnFont is the counterpart for text that inherits from a parent.
void TQvGDIWriteSVG::DoFont(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIFont& AFont) {
    AddAttr(AAttrs, "font-family", AFont.Name()->Value());
    AddAttr(AAttrs, "font-size", AFont.Size());
    if (AFont.Bold()->GetAsBoolean()) AddAttr(AAttrs, "font-weight", std::string("bold"));
    if (AFont.Italic()->GetAsBoolean()) AddAttr(AAttrs, "font-style", std::string("italic"));
    AddAttr(AAttrs, "letter-spacing", AFont.LetterSpacing());
    if (AFont.Decoration()->Value() != 0) AddAttr(AAttrs, "text-decoration", DecorationText(AFont));
}

// "none", or the lines of the font's decoration in the order CSS names them.
std::string TQvGDIWriteSVG::DecorationText(const TQvGDIFont& AFont) {
    if (HasFormula(AFont.Decoration())) return FormulaText(AFont.Decoration());
    const int32_t bits = AFont.Decoration()->Value();
    std::string text;
    const std::pair<int32_t, const char*> lines[] = {{QvGDIDecorationUnderline, "underline"},
                                                     {QvGDIDecorationOverline, "overline"},
                                                     {QvGDIDecorationLineThrough, "line-through"}};
    // Several bits can be set at once: underline with line-through gives "underline line-through".
    // With none set the result is "none", which lets DoOwnFont switch off an inherited decoration.
    for (const auto& [bit, name] : lines)
        if (bits & bit) {
            if (!text.empty()) text += ' ';
            text += name;
        }
    return text.empty() ? "none" : text;
}

// Writes only what the font sets itself, but then also the plain values: "normal" has to appear
// where the parent is bold or italic.
void TQvGDIWriteSVG::DoOwnFont(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIFont& AFont) {
    if (AFont.Name()->GetAssigned()) AddAttr(AAttrs, "font-family", AFont.Name()->Value());
    if (AFont.Size()->GetAssigned() || HasFormula(AFont.Size()))
        AddAttr(AAttrs, "font-size", AFont.Size());
    if (AFont.Bold()->GetAssigned())
        AddAttr(AAttrs, "font-weight",
                std::string(AFont.Bold()->GetAsBoolean() ? "bold" : "normal"));
    if (AFont.Italic()->GetAssigned())
        AddAttr(AAttrs, "font-style",
                std::string(AFont.Italic()->GetAsBoolean() ? "italic" : "normal"));
    // The NaN default makes an assigned spacing of 0 appear, which is needed to cancel an
    // inherited one.
    if (AFont.LetterSpacing()->GetAssigned() || HasFormula(AFont.LetterSpacing()))
        AddAttr(AAttrs, "letter-spacing", AFont.LetterSpacing(), NAN);
    if (AFont.Decoration()->GetAssigned() || HasFormula(AFont.Decoration()))
        AddAttr(AAttrs, "text-decoration", DecorationText(AFont));
}

void TQvGDIWriteSVG::DoFontColor(TQvGDIWriteSVGAttributeArray& AAttrs,
                                 const TQvGDIValueColor* AColor, std::string_view AName) {
    // An unassigned colour writes nothing and so stays inherited, while an assigned empty one is
    // written as "none".
    if (!AColor->GetAssigned()) return;
    if (AColor->Value() == QvGDIColorNone)
        AddAttr(AAttrs, AName, std::string("none"));
    else
        AddAttrColor(AAttrs, AName, AColor->Value());
}

void TQvGDIWriteSVG::DoMouseEvents(TQvGDIWriteSVGAttributeArray& AAttrs,
                                   const TQvGDIMouseEvents* AEvents) {
    if (!AEvents) return;
    AddAttr(AAttrs, "onmousedown", AEvents->Down());
    AddAttr(AAttrs, "onmouseup", AEvents->Up());
    // Entering and leaving have the SVG event names over and out.
    AddAttr(AAttrs, "onmouseover", AEvents->Enter());
    AddAttr(AAttrs, "onmouseout", AEvents->Leave());
}

// ---- Definitions ---------------------------------------------------------------------------

std::string TQvGDIWriteSVG::AddDef(const std::string& APrefix, const void* AObject) {
    // Objects are known by their address, so they must stay alive as long as FDefs is used. A
    // second definition would give one object two ids, hence the exception.
    if (FDefs.count(AObject)) throw QvGDIException("Duplicate definition");
    // One counter serves all prefixes, so a number is never used twice: after "Gradient1" a
    // definition with another prefix gets 2.
    std::string id = APrefix + std::to_string(++FDefsCount);
    FDefs.emplace(AObject, id);
    return id;
}

std::string TQvGDIWriteSVG::DefId(const void* AObject) const {
    auto it = FDefs.find(AObject);
    return it == FDefs.end() ? std::string() : it->second;
}

void TQvGDIWriteSVG::DoGradient(const TQvGDIGradient& AGradient) {
    TQvGDIWriteSVGAttributeArray a;
    // AddDef registers the gradient, and from then on GradientRef can find its id.
    AddAttr(a, "id", AddDef("Gradient", &AGradient));
    // Bounding box units are the default of SVG, so only the other choice is written. The same
    // goes for the spread, where a value other than 1 or 2 leaves the default.
    if (!AGradient.BoundingBoxUnits()->GetAsBoolean())
        AddAttr(a, "gradientUnits", std::string("userSpaceOnUse"));
    int spread = AGradient.Spread()->Value();
    if (spread == 1)
        AddAttr(a, "spreadMethod", std::string("reflect"));
    else if (spread == 2)
        AddAttr(a, "spreadMethod", std::string("repeat"));
    // Coordinates are written unless they hold the start value a new gradient of the reader
    // has, so that 0 is not lost where that start value is not 0; a percentage as one.
    auto coord = [&](const char* AName, const TQvGDIValue* AValue, double ADefault) {
        // AddAttrLength writes a percentage even at the default, so the default is tested here
        // first: a cx of 25 percent gives "25%", one of 50 percent is left out. A NaN default
        // differs from every value and is always written.
        if (!HasFormula(AValue) && AValue->GetValPercent() && AValue->GetAsFloat() != ADefault)
            AddAttrLength(a, AName, AValue, ADefault);
        else
            AddAttr(a, AName, AValue, ADefault);
    };
    const char* name;
    if (AGradient.Type() == qggtRadial) {
        auto& g = static_cast<const TQvGDIRadialGradient&>(AGradient);
        coord("cx", g.CX(), 0.5);
        coord("cy", g.CY(), 0.5);
        coord("r", g.R(), 0.5);
        // A focus that is not set, or set on the centre, follows the centre (the reader clears
        // a focus read on the centre); any other is written as it is.
        bool onCentre = std::fabs(g.FX()->GetAsFloat() - g.CX()->GetAsFloat()) < 1e-5 &&
                        std::fabs(g.FY()->GetAsFloat() - g.CY()->GetAsFloat()) < 1e-5;
        bool focus = HasFormula(g.FX()) || HasFormula(g.FY()) ||
                     ((g.FX()->GetAssigned() || g.FY()->GetAssigned()) && !onCentre);
        // Both coordinates are written even when only one was set, so that the reader does not
        // have to fill in the other.
        if (focus) {
            coord("fx", g.FX(), NAN);
            coord("fy", g.FY(), NAN);
        }
        coord("fr", g.FR(), 0.0);
        name = "radialGradient";
    } else {
        auto& g = static_cast<const TQvGDILinearGradient&>(AGradient);
        // Both heights or neither: the reader puts a missing one at 0 when the other is given.
        const bool level = g.Y1()->GetAsFloat() == 0.5 && g.Y2()->GetAsFloat() == 0.5 &&
                           !HasFormula(g.Y1()) && !HasFormula(g.Y2());
        coord("x1", g.X1(), 0.0);
        // With both heights at 0.5 the default matches and neither is written. With 0.5 and 1 the
        // NaN default writes both, as y1="0.5" and y2="1".
        coord("y1", g.Y1(), level ? 0.5 : NAN);
        coord("x2", g.X2(), 1.0);
        coord("y2", g.Y2(), level ? 0.5 : NAN);
        name = "linearGradient";
    }
    if (AGradient.Transform())
        AddAttr(a, "gradientTransform", TransformText(*this, *AGradient.Transform()));
    // The levels are fixed: gradients stand at level 2 with their stops one level below.
    WBeginElement(2, name, a);
    DoGradientStops(3, AGradient);
    WEndElement(2, name);
}

void TQvGDIWriteSVG::DoGradientStops(int ALevel, const TQvGDIGradient& AGradient) {
    for (const auto& stop : AGradient.Stops()) {
        // A new array for each stop keeps the attributes of one stop out of the next.
        TQvGDIWriteSVGAttributeArray a;
        AddAttr(a, "offset", stop->Offset());
        AddAttrColor(a, "stop-color", stop->Color());
        AddAttr(a, "stop-opacity", stop->Opacity(), 1.0);
        WElement(ALevel, "stop", a);
    }
}
