// The writer's output primitives, number and colour text, attribute adders, definitions and the
// attribute groups every object kind shares (transform, stroke, fill, font, mouse events).
#include "graphics/svg/QvGDIWriteSVG.h"

#include "graphics/foundation/QvGDIHTMLTypes.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIAnimate.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIGradient.h"
#include "graphics/model/QvGDIPaint.h"
#include "graphics/model/QvGDITransforms.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Streams.h"
#include "platform/xml/XmlDoc.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

constexpr char kLineEnd = '\r';

// Appends AValue in the general form of rtl::XmlFloatToStr (15 significant digits, fixed
// notation for 1E-4 <= |value| < 1E15, else "1.5E20"). Where the shortest text that reads back
// as the value has at most 15 digits, the value rounded to 15 digits is that text: the double
// lies closer to it than half a step of the 15-digit grid (true for all but subnormal values).
// Those digits are used directly; other values take the general conversion.
void AppendNumber(std::string& AOut, double AValue) {
    if (AValue == 0) {
        AOut += '0';
        return;
    }
    // Whole numbers below 1E15 are written with all their digits, as integers.
    if (std::fabs(AValue) < 1e15 && AValue == std::trunc(AValue)) {
        char digits[24];
        AOut.append(digits, std::to_chars(digits, digits + sizeof digits, int64_t(AValue)).ptr);
        return;
    }
    char buf[48];
    const auto r = std::isnormal(AValue)
                       ? std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::scientific)
                       : std::to_chars_result{buf, std::errc::value_too_large};
    const char* e = r.ec == std::errc() ? std::find(buf, r.ptr, 'e') : r.ptr;
    char digits[24];
    int n = 0;
    for (const char* p = buf; p < e && n < 24; ++p)
        if (*p >= '0' && *p <= '9') digits[n++] = *p;
    int exponent = 0;
    if (e == r.ptr || n > 15 ||
        std::from_chars(e + 1 + (e[1] == '+'), r.ptr, exponent).ec != std::errc()) {
        AOut += rtl::XmlFloatToStr(AValue);
        return;
    }
    while (n > 1 && digits[n - 1] == '0')
        --n;
    if (buf[0] == '-') AOut += '-';
    if (exponent >= -4 && exponent < 15) {
        if (exponent < 0) {
            AOut += "0.";
            AOut.append(size_t(-exponent - 1), '0');
            AOut.append(digits, size_t(n));
        } else if (exponent + 1 >= n) {
            AOut.append(digits, size_t(n));
            AOut.append(size_t(exponent + 1 - n), '0');
        } else {
            AOut.append(digits, size_t(exponent + 1));
            AOut += '.';
            AOut.append(digits + exponent + 1, size_t(n - exponent - 1));
        }
        return;
    }
    AOut += digits[0];
    if (n > 1) {
        AOut += '.';
        AOut.append(digits + 1, size_t(n - 1));
    }
    AOut += 'E';
    char exp[8];
    AOut.append(exp, std::to_chars(exp, exp + sizeof exp, exponent).ptr);
}

} // namespace

std::string TQvGDIWriteSVGAttribute::AsString() const {
    std::string out = Name;
    out += "=\"";
    TQvGDIWriteSVG::AppendEscaped(out, Value, true);
    out += '"';
    return out;
}

TQvGDIWriteSVG::TQvGDIWriteSVG(TQvGDIManager* AManager) : FManager(AManager) {}

void TQvGDIWriteSVG::SaveToFile(const std::string& AFileName) {
    rtl::TMemoryStream stream;
    SaveToStream(stream);
    rtl::WriteFileAtomic(AFileName, stream.DataString());
}

// ---- Numbers and texts ---------------------------------------------------------------------

// Up to 15 significant digits: enough that every number read from a file is written back as
// it was read (rounding to a few decimals moves art drawn under a small scale).
std::string TQvGDIWriteSVG::NiceNumber(double AValue) const {
    std::string text; // no "-0": zero of either sign is "0"
    AppendNumber(text, AValue);
    return text;
}

bool TQvGDIWriteSVG::HasFormula(const TQvGDIValue* AValue) {
    return AValue->Formula() && !AValue->Formula()->FExpr.empty();
}

std::string TQvGDIWriteSVG::FormulaText(const TQvGDIValue* AValue) {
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

void TQvGDIWriteSVG::AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string AName,
                             std::string AText) {
    if (AAttrs.capacity() == 0) AAttrs.reserve(16); // room for most elements at once
    AAttrs.push_back({std::move(AName), std::move(AText)});
}

void TQvGDIWriteSVG::AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string AName, int AIndex,
                             const char* const* ANames, int ACount) {
    if (AIndex < 0 || AIndex >= ACount) throw QvGDIException("Index out of range");
    AddAttr(AAttrs, std::move(AName), std::string(ANames[AIndex]));
}

void TQvGDIWriteSVG::AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string AName,
                             const TQvGDIValue* AValue) const {
    if (HasFormula(AValue)) return AddAttr(AAttrs, std::move(AName), FormulaText(AValue));
    switch (AValue->Type()) {
    case qgvtBoolean:
        if (AValue->GetAsBoolean()) AddAttr(AAttrs, std::move(AName), std::string("true"));
        break;
    case qgvtFloat:
        if (AValue->GetAsFloat() != 0)
            AddAttr(AAttrs, std::move(AName), NiceNumber(AValue->GetAsFloat()));
        break;
    default:
        throw QvGDIException("Unhandle value type");
    }
}

void TQvGDIWriteSVG::AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string AName,
                             const TQvGDIValue* AValue, double ADefault) const {
    if (HasFormula(AValue)) return AddAttr(AAttrs, std::move(AName), FormulaText(AValue));
    // A NaN default (no default) always writes.
    if (!(AValue->GetAsFloat() == ADefault))
        AddAttr(AAttrs, std::move(AName), NiceNumber(AValue->GetAsFloat()));
}

void TQvGDIWriteSVG::AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string AName,
                             const TQvGDIValueInteger* AValue, int32_t ADefault) {
    if (HasFormula(AValue)) return AddAttr(AAttrs, std::move(AName), FormulaText(AValue));
    if (AValue->Value() != ADefault) AddAttrInt(AAttrs, std::move(AName), AValue->Value());
}

void TQvGDIWriteSVG::AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string AName,
                             const TQvGDIValueString* AValue) {
    if (HasFormula(AValue)) return AddAttr(AAttrs, std::move(AName), FormulaText(AValue));
    if (!AValue->Value().empty()) AddAttr(AAttrs, std::move(AName), AValue->Value());
}

void TQvGDIWriteSVG::AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string AName,
                             const TQvGDIValueZString* AValue) {
    if (!AValue->Empty()) AddAttr(AAttrs, std::move(AName), AValue->GetValue());
}

void TQvGDIWriteSVG::AddAttrNumber(TQvGDIWriteSVGAttributeArray& AAttrs, std::string AName,
                                   double AValue) const {
    AddAttr(AAttrs, std::move(AName), NiceNumber(AValue));
}

void TQvGDIWriteSVG::AddAttrLength(TQvGDIWriteSVGAttributeArray& AAttrs, std::string AName,
                                   const TQvGDIValue* AValue, double ADefault) const {
    if (HasFormula(AValue) || !AValue->GetValPercent())
        return AddAttr(AAttrs, std::move(AName), AValue, ADefault);
    AddAttr(AAttrs, std::move(AName), NiceNumber(AValue->GetAsFloat() * 100) + "%");
}

void TQvGDIWriteSVG::AddAttrInt(TQvGDIWriteSVGAttributeArray& AAttrs, std::string AName,
                                int32_t AValue) {
    AddAttr(AAttrs, std::move(AName), std::to_string(AValue));
}

std::string TQvGDIWriteSVG::ColorText(uint64_t AColor) {
    uint32_t low = static_cast<uint32_t>(AColor);
    auto& names = G_QVRHHTMLColorsVal();
    if (auto it = names.find(low); it != names.end()) return it->second;
    if (low > 0xFFFFFF) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "#%.6x", low);
        return buf;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text(7, '#');
    for (int i = 6; i > 0; --i, low >>= 4)
        text[size_t(i)] = kHex[low & 15];
    return text;
}

void TQvGDIWriteSVG::AddAttrColor(TQvGDIWriteSVGAttributeArray& AAttrs, std::string AName,
                                  uint64_t AColor) {
    if (AColor == QvGDIColorNone) return;
    AddAttr(AAttrs, std::move(AName), ColorText(AColor));
}

void TQvGDIWriteSVG::AddAttrColor(TQvGDIWriteSVGAttributeArray& AAttrs, std::string AName,
                                  const TQvGDIValueColor* AColor) {
    if (HasFormula(AColor)) return AddAttr(AAttrs, std::move(AName), FormulaText(AColor));
    AddAttrColor(AAttrs, std::move(AName), AColor->Value());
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
    FLine.append(ALevel > 0 ? 2 * size_t(ALevel) : 0, ' ');
    return FLine;
}

void TQvGDIWriteSVG::EndLine() {
    FLine += kLineEnd;
    if (!FSaving || (FLine.size() >= kFlushBytes && !FWhole)) Flush();
}

void TQvGDIWriteSVG::Flush() {
    if (FLine.empty()) return;
    WStr(FLine);
    FLine.clear();
}

void TQvGDIWriteSVG::WLine(int ALevel, std::string_view AText) {
    BeginLine(ALevel) += AText;
    EndLine();
}

void TQvGDIWriteSVG::AppendEscaped(std::string& AOut, std::string_view AText, bool AAttribute) {
    XmlEscapeAppend(AOut, AText, AAttribute ? xeCR | xeTabLF : xeApos);
}

void TQvGDIWriteSVG::AppendTag(std::string& AOut, std::string_view AName,
                               const TQvGDIWriteSVGAttributeArray& AAttrs) {
    AOut += '<';
    AOut += AName;
    for (const auto& a : AAttrs) {
        AOut += ' ';
        AOut += a.Name;
        AOut += "=\"";
        AppendEscaped(AOut, a.Value, true);
        AOut += '"';
    }
}

std::string TQvGDIWriteSVG::Tag(std::string_view AName,
                                const TQvGDIWriteSVGAttributeArray& AAttrs) {
    std::string t;
    AppendTag(t, AName, AAttrs);
    return t;
}

void TQvGDIWriteSVG::WBeginElement(int ALevel, std::string_view AName,
                                   const TQvGDIWriteSVGAttributeArray& AAttrs) {
    AppendTag(BeginLine(ALevel), AName, AAttrs);
    FLine += '>';
    EndLine();
}

void TQvGDIWriteSVG::WElement(int ALevel, std::string_view AName,
                              const TQvGDIWriteSVGAttributeArray& AAttrs) {
    AppendTag(BeginLine(ALevel), AName, AAttrs);
    FLine += "/>";
    EndLine();
}

void TQvGDIWriteSVG::WElement(int ALevel, std::string_view AName,
                              const TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AText) {
    AppendTag(BeginLine(ALevel), AName, AAttrs);
    FLine += '>';
    AppendEscaped(FLine, AText, false);
    FLine += "</";
    FLine += AName;
    FLine += '>';
    EndLine();
}

void TQvGDIWriteSVG::WBeginElementUTF8(int ALevel, std::string_view AName,
                                       const TQvGDIWriteSVGAttributeArray& AAttrs,
                                       std::string_view AText) {
    AppendTag(BeginLine(ALevel), AName, AAttrs);
    FLine += '>';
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

void TQvGDIWriteSVG::DoHeader() {
    WLine(0, R"(<?xml version="1.0" encoding="utf-8"?>)");
}

// ---- Shared attribute groups ---------------------------------------------------------------

std::string TQvGDIWriteSVG::TransformText(const TQvGDIWriteSVG& /*AWriter*/,
                                          const TQvGDITransforms& ATransforms) {
    std::string r;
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
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    if (!text.empty()) AddAttr(AAttrs, AName, text);
}

std::string TQvGDIWriteSVG::GradientRef(const TQvGDIGradientItem& AItem) const {
    if (!AItem.Gradient()) return {};
    std::string id = DefId(AItem.Gradient());
    return id.empty() ? std::string() : "url(#" + id + ")";
}

void TQvGDIWriteSVG::DoStroke(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIStroke& AStroke) {
    // Width, opacity, dashes, caps and join of its own are kept also under a stroke colour the
    // object inherits.
    const bool own = AStroke.Color()->GetAssigned();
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
    if (pattern && (pattern->Id().empty() || ABrush.Gradient())) pattern = nullptr;
    if (ABrush.Color()->GetAssigned() && !ABrush.Gradient() && !pattern) {
        if (ABrush.Color()->Value() == QvGDIColorNone)
            AddAttr(AAttrs, "fill", std::string("none"));
        else
            AddAttrColor(AAttrs, "fill", ABrush.Color()->Value());
    }
    if (ABrush.Opacity()->GetAssigned())
        AddAttr(AAttrs, AWhole ? "opacity" : "fill-opacity", ABrush.Opacity(), 1.0);
    if (std::string ref = GradientRef(ABrush); !ref.empty()) AddAttr(AAttrs, "fill", ref);
    if (pattern) {
        std::string ref = "url(#" + pattern->Id() + ")";
        if (ABrush.Color()->GetAssigned() && !HasFormula(ABrush.Color()))
            ref += ABrush.Color()->Value() == QvGDIColorNone
                       ? std::string(" none")
                       : " " + ColorText(ABrush.Color()->Value());
        AddAttr(AAttrs, "fill", ref);
    }
}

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
    for (const auto& [bit, name] : lines)
        if (bits & bit) {
            if (!text.empty()) text += ' ';
            text += name;
        }
    return text.empty() ? "none" : text;
}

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
    if (AFont.LetterSpacing()->GetAssigned() || HasFormula(AFont.LetterSpacing()))
        AddAttr(AAttrs, "letter-spacing", AFont.LetterSpacing(), NAN);
    if (AFont.Decoration()->GetAssigned() || HasFormula(AFont.Decoration()))
        AddAttr(AAttrs, "text-decoration", DecorationText(AFont));
}

void TQvGDIWriteSVG::DoFontColor(TQvGDIWriteSVGAttributeArray& AAttrs,
                                 const TQvGDIValueColor* AColor, std::string AName) {
    if (!AColor->GetAssigned()) return;
    if (AColor->Value() == QvGDIColorNone)
        AddAttr(AAttrs, std::move(AName), std::string("none"));
    else
        AddAttrColor(AAttrs, std::move(AName), AColor->Value());
}

void TQvGDIWriteSVG::DoMouseEvents(TQvGDIWriteSVGAttributeArray& AAttrs,
                                   const TQvGDIMouseEvents* AEvents) {
    if (!AEvents) return;
    AddAttr(AAttrs, "onmousedown", AEvents->Down());
    AddAttr(AAttrs, "onmouseup", AEvents->Up());
    AddAttr(AAttrs, "onmouseover", AEvents->Enter());
    AddAttr(AAttrs, "onmouseout", AEvents->Leave());
}

// ---- Definitions ---------------------------------------------------------------------------

std::string TQvGDIWriteSVG::AddDef(const std::string& APrefix, const void* AObject) {
    if (FDefs.count(AObject)) throw QvGDIException("Duplicate definition");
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
    AddAttr(a, "id", AddDef("Gradient", &AGradient));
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
        coord("y1", g.Y1(), level ? 0.5 : NAN);
        coord("x2", g.X2(), 1.0);
        coord("y2", g.Y2(), level ? 0.5 : NAN);
        name = "linearGradient";
    }
    if (AGradient.Transform())
        AddAttr(a, "gradientTransform", TransformText(*this, *AGradient.Transform()));
    WBeginElement(2, name, a);
    DoGradientStops(3, AGradient);
    WEndElement(2, name);
}

void TQvGDIWriteSVG::DoGradientStops(int ALevel, const TQvGDIGradient& AGradient) {
    for (const auto& stop : AGradient.Stops()) {
        TQvGDIWriteSVGAttributeArray a;
        AddAttr(a, "offset", stop->Offset());
        AddAttrColor(a, "stop-color", stop->Color());
        AddAttr(a, "stop-opacity", stop->Opacity(), 1.0);
        WElement(ALevel, "stop", a);
    }
}
