// Attribute values of the drawing reader: numbers with units, values by kind, colours, url()
// references, transform lists, the folding of line breaks in element text, and inline images.
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDITransforms.h"
#include "graphics/model/QvGDIValueGeom.h"
#include "graphics/model/QvGDIValueKinds.h"
#include "graphics/svg/QvGDIKindCast.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Utf8.h"
#include "platform/xml/AsciiCase.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

bool IsFormula(std::string_view AText) {
    return !AText.empty() && AText[0] == '=';
}

bool IsNumberChar(char c) {
    return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// The lengths whose conversion does not depend on a viewport.
bool IsLengthUnit(TQvGDIValueUnit AUnit) {
    switch (AUnit) {
    case qgvuPx:
    case qgvuIn:
    case qgvuCm:
    case qgvuMm:
    case qgvuPt:
    case qgvuPc:
    case qgvuEm:
    case qgvuEx:
    case qgvuCh:
    case qgvuRem:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- Numbers with units ----------------------------------------------------------------------

bool TQvGDIReadSVG::DoSVGValue(std::string_view AText, double& AValue,
                               TQvGDIValueUnit& AUnit) const {
    std::string_view text = rtl::TrimView(AText);
    if (text.empty()) return false;
    if (text == "Infinity") {
        AValue = 2147483647;
        AUnit = qgvuDefault;
        return false;
    }
    size_t n = 0;
    while (n < text.size() && IsNumberChar(text[n]))
        ++n;
    // An exponent belongs to the number when a digit (or a sign and a digit) follows the "e".
    if (n < text.size() && (text[n] == 'e' || text[n] == 'E')) {
        size_t k = n + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
        if (k < text.size() && text[k] >= '0' && text[k] <= '9') {
            n = k;
            while (n < text.size() && IsNumberChar(text[n]))
                ++n;
        }
    }
    double v = 0;
    if (!XmlTryStrToFloat(text.substr(0, n), v)) return false;
    std::string_view unitText = text.substr(n);
    TQvGDIValueUnit unit = qgvuDefault;
    const auto& units = G_StrToUnit();
    if (auto it = units.find(unitText); it != units.end()) unit = it->second;
    // Font-relative units use the element's font size in pixels ("ex" and "ch" as half an em,
    // "rem" the root's em); a percentage outside a length context is one of that size.
    const double P = FPPIY, F = CurrentFontSize();
    switch (unit) {
    case qgvuPercent:
        v = v / 100 * F;
        break;
    case qgvuIn:
        v *= P;
        break;
    case qgvuCm:
        v = v * P / 2.54;
        break;
    case qgvuMm:
        v = v * P / 25.4;
        break;
    case qgvuPt:
        v = v * P / 72;
        break;
    case qgvuPc:
        v = v * P / 6;
        break;
    case qgvuEm:
        v *= F;
        break;
    case qgvuEx:
    case qgvuCh:
        v = v * F / 2;
        break;
    case qgvuRem:
        v = v * RootFontSize() / 0.75;
        break;
    case qgvuVw:
    case qgvuVh:
    case qgvuVMin:
    case qgvuVMax:
        v /= 100;
        break;
    case qgvuRad:
        v = v * 180 / std::numbers::pi;
        break;
    case qgvuGrad:
        v = v / 400 * 360;
        break;
    case qgvuTurn:
        v *= 360;
        break;
    case qgvuMs:
        v /= 1000;
        break;
    case qgvuMin:
        v *= 60;
        break;
    case qgvuH:
        v *= 3600;
        break;
    default:
        break;
    }
    AValue = v;
    AUnit = unit;
    return true;
}

double TQvGDIReadSVG::DoSVGValue(std::string_view AText, double ADefault) const {
    double v = 0;
    TQvGDIValueUnit unit;
    return DoSVGValue(AText, v, unit) ? v : ADefault;
}

// A text that holds no number leaves the value unchanged.
void TQvGDIReadSVG::DoSVGValue(TQvGDIValue* AValue, std::string_view AText) const {
    double v = 0;
    TQvGDIValueUnit unit = qgvuDefault;
    bool ok = DoSVGValue(AText, v, unit);
    if (!ok && v != 2147483647) return;
    AValue->SetAsFloat(v);
    AValue->SetValPercent(unit == qgvuPercent);
}

// ---- Values by kind --------------------------------------------------------------------------

void TQvGDIReadSVG::DoValue(TQvGDIValue* AValue, std::string_view AText) const {
    if (!AValue) return;
    switch (AValue->Type()) {
    case qgvtBoolean:
        if (AText.empty()) return;
        if (IsFormula(AText))
            AValue->SetExpression(std::string(AText.substr(1)));
        else
            AValue->SetAsBoolean(rtl::LowerCase(AText) == "true");
        return;
    case qgvtInteger: {
        if (AText.empty()) return;
        if (IsFormula(AText)) return AValue->SetExpression(std::string(AText.substr(1)));
        auto* v = QvGDIKindCast<TQvGDIValueInteger>(AValue);
        int32_t i = 0;
        std::string_view t = rtl::TrimView(AText);
        if (!t.empty() && t[0] == '+') t.remove_prefix(1);
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), i);
        if (v && ec == std::errc() && end == t.data() + t.size() && !t.empty()) v->SetValue(i);
        return;
    }
    case qgvtFloat:
        return DoValue(AValue, AText, 0.0);
    case qgvtString:
        if (AText.empty()) return;
        if (IsFormula(AText)) return AValue->SetExpression(std::string(AText.substr(1)));
        if (auto* v = QvGDIKindCast<TQvGDIValueString>(AValue)) v->SetValue(std::string(AText));
        return;
    case qgvtZString:
        if (AText.empty()) return;
        if (IsFormula(AText)) return AValue->SetExpression(std::string(AText.substr(1)));
        AValue->SetAsString(std::string(AText));
        return;
    case qgvtColor:
        if (auto* v = QvGDIKindCast<TQvGDIValueColor>(AValue)) DoColor(v, AText);
        return;
    case qgvtFormula:
        AValue->SetExpression(std::string(AText));
        return;
    case qgvtStringList:
        AValue->SetAsString(std::string(AText));
        return;
    default:
        return;
    }
}

// A plain number; a length with an absolute or font-relative unit is converted to pixels
// (rather than read as no number), any other text gives the default.
void TQvGDIReadSVG::DoValue(TQvGDIValue* AValue, std::string_view AText, double ADefault) const {
    if (AText.empty()) return;
    if (IsFormula(AText)) return AValue->SetExpression(std::string(AText.substr(1)));
    if (AValue->Type() != qgvtFloat) throw QvGDIException("Invalid value type");
    double v = 0;
    if (!XmlTryStrToFloat(AText, v)) {
        TQvGDIValueUnit unit = qgvuDefault;
        if (!DoSVGValue(AText, v, unit) || !IsLengthUnit(unit)) v = ADefault;
    }
    AValue->SetAsFloat(v);
}

// A length in user units: a number, a number with an absolute or font-relative unit, or a
// percentage of the viewport's width (AAxis 0), height (1) or diagonal (2) when it is known.
bool TQvGDIReadSVG::LengthOf(std::string_view AText, int AAxis, double& AValue) const {
    std::string_view text = rtl::TrimView(AText);
    if (text.empty()) return false;
    if (text.back() == '%') {
        if (FInherited.empty()) return false;
        const double w = FInherited.back().ViewWidth, h = FInherited.back().ViewHeight;
        const double base = AAxis == 0 ? w : AAxis == 1 ? h : std::sqrt((w * w + h * h) / 2);
        double v = 0;
        if (!(w > 0 && h > 0) || !XmlTryStrToFloat(text.substr(0, text.size() - 1), v))
            return false;
        AValue = v / 100 * base;
        return true;
    }
    if (XmlTryStrToFloat(text, AValue)) return true;
    TQvGDIValueUnit unit = qgvuDefault;
    return DoSVGValue(text, AValue, unit) && IsLengthUnit(unit);
}

void TQvGDIReadSVG::DoLength(TQvGDIValue* AValue, std::string_view AText, int AAxis) const {
    double v = 0;
    if (!IsFormula(AText) && LengthOf(AText, AAxis, v))
        AValue->SetAsFloat(v);
    else
        DoValue(AValue, AText);
}

// Reads the attributes of the object's kind as its property tables spell them; a missing one
// leaves its value.
void TQvGDIReadSVG::DoProperties(TQvGDIObject* AObject, const TElement* AEl) const {
    // Taken out while in use, so that a nested call gets a list of its own.
    std::vector<TQvGDISpelledProperty> spelled = std::move(FSpelled);
    spelled.clear();
    AObject->SpelledProperties(spelled);
    DoProperties(spelled, AEl);
    FSpelled = std::move(spelled);
}

void TQvGDIReadSVG::DoProperties(const std::vector<TQvGDISpelledProperty>& ASpelled,
                                 const TElement* AEl) const {
    std::array<std::pair<TQvGDIValue*, std::string_view>, 2> radii{}; // x, y with their texts
    for (const TQvGDISpelledProperty& p : ASpelled) {
        TSVGAttributeType attribute;
        if (!TVRKDocSVG::FindAttribute(p.Name, attribute)) continue; // not an SVG attribute
        const std::string_view text = AEl->AttributeValue(attribute);
        if (p.Kind == qpkRadiusX || p.Kind == qpkRadiusY)
            radii[p.Kind == qpkRadiusY] = {p.Value, text};
        else
            DoProperty(p, text,
                       !text.empty() || std::ranges::find(AEl->Attributes(), attribute) !=
                                            AEl->Attributes().end());
    }
    if (radii[0].first && radii[1].first) DoRadii(radii[0], radii[1]);
}

void TQvGDIReadSVG::DoProperty(const TQvGDISpelledProperty& AProperty, std::string_view AText,
                               bool AGiven) const {
    TQvGDIValue* value = AProperty.Value;
    switch (AProperty.Kind) {
    case qpkLengthX:
    case qpkLengthY:
    case qpkLength:
        DoLength(value, AText,
                 AProperty.Kind == qpkLengthX   ? 0
                 : AProperty.Kind == qpkLengthY ? 1
                                                : 2);
        break;
    case qpkRadiusX:
    case qpkRadiusY: // alone, without the pair's fall-back to the other
        if (RadiusGiven(AText)) DoLength(value, AText, AProperty.Kind == qpkRadiusY);
        break;
    case qpkEnum:
        DoValue(value, AText, AProperty.Names);
        break;
    case qpkShare:
        DoValue(value, AText, false);
        break;
    case qpkGiven: // given, even where it equals the start value
        DoValue(value, AText);
        if (!AText.empty()) value->SetAssigned(true);
        break;
    case qpkText:
        if (AText.empty() && AGiven && std::isnan(AProperty.Default))
            value->SetAsString(std::string());
        else
            DoValue(value, AText);
        break;
    case qpkVerbatim:
        if (auto* v = QvGDIKindCast<TQvGDIValueString>(value)) v->SetValue(std::string(AText));
        break;
    default:
        DoValue(value, AText);
        break;
    }
}

// A pair of corner radii: each as given, a missing one (or "auto", or a negative one, which
// is an error) is the other.
void TQvGDIReadSVG::DoRadii(std::pair<TQvGDIValue*, std::string_view> AX,
                            std::pair<TQvGDIValue*, std::string_view> AY) const {
    const bool xGiven = RadiusGiven(AX.second), yGiven = RadiusGiven(AY.second);
    if (xGiven) DoLength(AX.first, AX.second, 0);
    if (yGiven) DoLength(AY.first, AY.second, 1);
    if (!xGiven) AX.first->Assign(AY.first);
    if (!yGiven) AY.first->Assign(AX.first);
}

bool TQvGDIReadSVG::RadiusGiven(std::string_view AText) {
    return !AText.empty() && AText != "auto" && !rtl::TrimView(AText).starts_with('-');
}

// A dash list of lengths separated by commas or blanks; empty when an item is no length. A
// percentage is one of the viewport's diagonal, or of AReference where no viewport is known.
void TQvGDIReadSVG::DashesOf(std::string_view AText, double AReference,
                             std::vector<double>& AValues) const {
    std::vector<double>& values = AValues;
    values.clear();
    size_t i = 0;
    while (i < AText.size()) {
        size_t end = AText.find_first_of(", \t\r\n", i);
        if (end == std::string_view::npos) end = AText.size();
        if (end > i) {
            std::string_view item = AText.substr(i, end - i);
            double v = 0;
            if (!LengthOf(item, 2, v)) {
                if (item.back() != '%' || !XmlTryStrToFloat(item.substr(0, item.size() - 1), v))
                    return values.clear();
                v = v / 100 * AReference;
            }
            values.push_back(v);
        }
        i = end + 1;
    }
}

void TQvGDIReadSVG::DoValue(TQvGDIValue* AValue, std::string_view AText, bool AWithUnits) const {
    if (AText.empty()) return;
    if (IsFormula(AText)) return AValue->SetExpression(std::string(AText.substr(1)));
    if (!AWithUnits && AText.back() == '%') {
        double v = 0;
        if (!XmlTryStrToFloat(std::string_view(AText).substr(0, AText.size() - 1), v))
            v = AValue->GetAsFloat() * 100;
        AValue->SetAsFloat(v / 100);
        AValue->SetValPercent(true);
        return;
    }
    DoSVGValue(AValue, AText);
}

void TQvGDIReadSVG::DoValue(TQvGDIValue* AValue, std::string_view AText, std::string_view ATrue,
                            std::string_view AFalse) const {
    if (AText.empty()) return;
    if (IsFormula(AText)) return AValue->SetExpression(std::string(AText.substr(1)));
    if (AText == ATrue)
        AValue->SetAsBoolean(true);
    else if (AText == AFalse)
        AValue->SetAsBoolean(false);
}

void TQvGDIReadSVG::DoValue(TQvGDIValueInteger* AValue, std::string_view AText,
                            std::initializer_list<const char*> ANames) const {
    DoValue(AValue, AText, std::span(ANames.begin(), ANames.size()));
}

// A member's name may give a second spelling after "|" ("trailing|baseline").
void TQvGDIReadSVG::DoValue(TQvGDIValue* AValue, std::string_view AText,
                            std::span<const char* const> ANames) const {
    if (AText.empty() || !AValue) return;
    if (IsFormula(AText)) return AValue->SetExpression(std::string(AText.substr(1)));
    for (size_t i = 0; i < ANames.size(); ++i) {
        const std::string_view name = ANames[i];
        const size_t bar = name.find('|');
        if (AText == name.substr(0, bar) ||
            (bar != std::string_view::npos && AText == name.substr(bar + 1)))
            return AValue->SetAsInteger(int32_t(i));
    }
}

void TQvGDIReadSVG::DoValue(TQvGDIValueRect* ARect, std::string_view AText) const {
    std::string rest = rtl::Trim(AText);
    if (rest.empty()) return;
    std::string parts[4];
    for (auto& part : parts) {
        part = SplitAtCharZ(", ", rest);
        if (part.empty()) return;
    }
    DoValue(ARect->X(), parts[0]);
    DoValue(ARect->Y(), parts[1]);
    DoValue(ARect->Width(), parts[2]);
    DoValue(ARect->Height(), parts[3]);
}

void TQvGDIReadSVG::DoValue(TQvGDIValueRect* ARect, const TSVGObject* AElement) const {
    DoValue(ARect->X(), AElement->AttributeValue(satX));
    DoValue(ARect->Y(), AElement->AttributeValue(satY));
    DoValue(ARect->Width(), AElement->AttributeValue(satWidth));
    DoValue(ARect->Height(), AElement->AttributeValue(satHeight));
}

void TQvGDIReadSVG::DoValue(TQvGDIValueMatrix* AMatrix, std::string_view AText) const {
    std::string rest(AText);
    for (int r = 0; r < AMatrix->Rows(); ++r) {
        for (int c = 0; c < AMatrix->Columns(); ++c) {
            std::string token = rtl::Trim(SplitAtCharZ(" \n\r", rest));
            rest = rtl::TrimLeft(rest);
            if (token.empty()) break;
            DoValue(AMatrix->Values(r, c), token);
        }
    }
}

void TQvGDIReadSVG::DoValue(TQvGDIValue3dPoint* APoint, const TSVGObject* AElement,
                            bool APointsAt) const {
    DoValue(APoint->X(), AElement->AttributeValue(APointsAt ? satPointsAtX : satX));
    DoValue(APoint->Y(), AElement->AttributeValue(APointsAt ? satPointsAtY : satY));
    DoValue(APoint->Z(), AElement->AttributeValue(APointsAt ? satPointsAtZ : satZ));
}

// ---- Colours ---------------------------------------------------------------------------------

namespace {

// A colour text as the model's parser reads it: blanks around it removed and a functional
// form's name in lower case ("RGB(" reads as "rgb("); empty when the text cannot be a colour
// (the channels of "rgb(" are all numbers or all percentages, never a mix).
std::string SvgColorText(std::string_view AText) {
    std::string text(rtl::TrimView(AText));
    size_t open = text.find('(');
    if (open == std::string::npos) {
        const std::string lower = AsciiLower(text);
        if (lower == "currentcolor") return "currentColor";
        if (lower == "rebeccapurple") return "#663399"; // the one name CSS added since SVG 1.1
        return text;
    }
    std::string name = rtl::LowerCase(rtl::Trim(text.substr(0, open)));
    if (name != "rgb" && name != "rgba" && name != "hsl" && name != "hsla") return text;
    if (text.back() != ')') return {};
    std::string args = text.substr(open + 1, text.size() - open - 2);
    // The newer CSS form: channels between blanks, the alpha after a "/", a hue in "deg".
    std::string alpha;
    if (size_t slash = args.find('/'); slash != std::string::npos) {
        alpha = rtl::Trim(std::string_view(args).substr(slash + 1));
        args.resize(slash);
    }
    std::vector<std::string> parts;
    for (size_t i = 0; i < args.size();) {
        const size_t end = std::min(args.find_first_of(", \t\r\n", i), args.size());
        if (end > i) parts.push_back(args.substr(i, end - i));
        i = end + 1;
    }
    if (name.starts_with("hsl") && !parts.empty() && parts[0].ends_with("deg"))
        parts[0].resize(parts[0].size() - 3);
    if (!alpha.empty()) parts.push_back(alpha);
    // A fourth channel is the alpha, in "rgb(" and "hsl(" as in their "a" forms, as a number or
    // a percentage.
    if (parts.size() == 4) {
        double v = 0;
        std::string& a = parts[3];
        if (!a.empty() && a.back() == '%' &&
            XmlTryStrToFloat(std::string_view(a).substr(0, a.size() - 1), v))
            a = std::to_string(v / 100);
        if (name.back() != 'a') name += 'a';
    }
    args.clear();
    for (const std::string& part : parts)
        args += (args.empty() ? "" : ",") + part;
    if (name.starts_with("rgb")) {
        int percents = 0, channels = 0;
        std::string_view rest = args;
        while (!rest.empty() && channels < 3) {
            size_t end = rest.find_first_of(", \t\r\n");
            std::string_view part = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            if (part.empty()) continue;
            ++channels;
            if (part.back() == '%') ++percents;
        }
        if (percents != 0 && percents != channels) return {};
    }
    return name + "(" + args + ")";
}

} // namespace

namespace {

bool EqualsAsciiNoCase(std::string_view A, std::string_view ALower) {
    if (A.size() != ALower.size()) return false;
    for (size_t i = 0; i < A.size(); ++i) {
        const char c = A[i] >= 'A' && A[i] <= 'Z' ? char(A[i] + 32) : A[i];
        if (c != ALower[i]) return false;
    }
    return true;
}

// Whether the model's parser reads the text as SvgColorText gives it: a name or "#" form
// (not "currentColor" or "rebeccapurple" in any case), or "rgb(" with three comma-separated
// channels / "rgba(" in lower case whose channels hold no percentage and no alpha after a "/"
// (the form that text keeps).
bool IsPlainColorText(std::string_view AText) {
    const size_t open = AText.find('(');
    if (open == std::string_view::npos)
        return !EqualsAsciiNoCase(AText, "currentcolor") &&
               !EqualsAsciiNoCase(AText, "rebeccapurple");
    return ((AText.starts_with("rgb(") && std::count(AText.begin(), AText.end(), ',') == 2) ||
            AText.starts_with("rgba(")) &&
           AText.back() == ')' && AText.find_first_of("%/") == std::string_view::npos;
}

} // namespace

TQvGDIReadSVG::TColorRead TQvGDIReadSVG::ReadColor(std::string_view AText) {
    TColorRead r;
    // Most colours are plain: they are parsed as they stand, without a normalised copy.
    const std::string_view trimmed = rtl::TrimView(AText);
    std::string normal;
    std::string_view text = trimmed;
    if (!IsPlainColorText(trimmed)) {
        normal = SvgColorText(AText);
        text = normal;
    }
    if (text == "currentColor") {
        r.Current = true;
        return r;
    }
    try {
        r.Ok = ParseColorValue(text, r.Color, r.Opacity);
    } catch (const std::exception&) {
        r.Invalid = true;
    }
    return r;
}

// What a colour text read gives the colour value (a formula is handled by the caller).
void TQvGDIReadSVG::SetColor(TQvGDIValueColor* AColor, std::string_view AText,
                             const TColorRead& ARead) const {
    if (ARead.Current) {
        // Remembered unless the element gives the colour itself, for the uses that show it.
        const int depth = FInherited.empty() ? -1 : FInherited.back().ColorDepth;
        if (depth < int(FInherited.size()) - 1)
            FCurrentColors[AColor] =
                depth >= 0 && size_t(depth) < FObjects.size() ? FObjects[size_t(depth)] : nullptr;
        return AColor->SetValue(CurrentColor());
    }
    if (ARead.Invalid) FManager->Error("Invalid colour: " + std::string(AText));
    if (ARead.Ok) AColor->SetValue(ARead.Color);
}

// A "#" text with a character that is no hexadecimal digit is reported and leaves the colour.
void TQvGDIReadSVG::DoColor(TQvGDIValueColor* AColor, std::string_view AText,
                            double& AOpacity) const {
    if (AText.empty()) return;
    if (IsFormula(AText)) {
        AColor->SetExpression(std::string(AText.substr(1)));
    } else {
        const TColorRead parsed = ReadColor(AText);
        SetColor(AColor, AText, parsed);
        if (parsed.Ok) AOpacity = parsed.Opacity;
        if (!parsed.Ok && !parsed.Current) return; // invalid: the paint stays inherited
    }
    AColor->SetAssigned(true);
}

void TQvGDIReadSVG::DoColor(TQvGDIValueColor* AColor, std::string_view AText) const {
    if (AText.empty()) return;
    if (IsFormula(AText)) return AColor->SetExpression(std::string(AText.substr(1)));
    SetColor(AColor, AText, ReadColor(AText));
}

// Whether AText is a colour (or "none"/"currentColor") the reader can paint with.
bool TQvGDIReadSVG::IsColorText(std::string_view AText) {
    const TColorRead parsed = ReadColor(AText);
    return parsed.Ok || parsed.Current;
}

// ---- References and transforms ---------------------------------------------------------------

bool TQvGDIReadSVG::DoURL(std::string& AText) {
    std::string fallback;
    return DoURL(AText, fallback);
}

bool TQvGDIReadSVG::DoURL(std::string& AText, std::string& AFallback) {
    AFallback.clear();
    if (!AText.starts_with("url(")) return false;
    size_t close = AText.find(')', 4);
    std::string t = rtl::Trim(AText.substr(4, close == std::string::npos ? close : close - 4));
    if (close != std::string::npos) AFallback = rtl::Trim(AText.substr(close + 1));
    if (t.size() >= 2 && t.front() == '\'' && t.back() == '\'') {
        std::string inner;
        for (size_t i = 1; i + 1 < t.size(); ++i) {
            inner += t[i];
            if (t[i] == '\'' && i + 2 < t.size() && t[i + 1] == '\'') ++i;
        }
        t = inner;
    }
    if (!t.empty() && t[0] == '#') t.erase(0, 1);
    AText = t;
    return true;
}

TQvGDIClipPathObject* TQvGDIReadSVG::DoClipPathAttribute(std::string_view AText) const {
    std::string id = rtl::Trim(AText);
    if (!DoURL(id)) return nullptr;
    return dynamic_cast<TQvGDIClipPathObject*>(FManager->Find(id, qgotClipPath));
}

// A transform list by the SVG grammar: name "(" numbers ")" with blanks or commas between the
// functions; the numbers need no separator where a sign or a second "." starts the next
// ("translate(0-1036.36)"). One pass over the text.
void TQvGDIReadSVG::DoTransforms(TQvGDITransforms* ATransforms, std::string_view AText) {
    std::string_view rest = AText;
    std::vector<double>& numbers = FNumbers;
    while (!rest.empty()) {
        size_t open = rest.find('(');
        if (open == std::string_view::npos) break;
        size_t close = rest.find(')', open);
        std::string_view name = rtl::TrimView(rest.substr(0, open));
        while (!name.empty() && name.front() == ',')
            name = rtl::TrimView(name.substr(1));
        std::string_view args = rest.substr(
            open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
        rest = close == std::string_view::npos ? std::string_view() : rest.substr(close + 1);
        if (name.empty()) continue;
        // A transform from a style sheet may carry CSS units: "rotate(20deg)",
        // "translate(10px, 5px)"; the numbers are the same without them.
        std::string plain;
        if (args.find_first_of("dp") != std::string_view::npos) {
            plain = std::string(args);
            for (const char* unit : {"deg", "px"})
                for (size_t at = plain.find(unit); at != std::string::npos;
                     at = plain.find(unit, at))
                    if (at > 0 && (std::isdigit(static_cast<unsigned char>(plain[at - 1])) ||
                                   plain[at - 1] == '.'))
                        plain.erase(at, std::strlen(unit));
                    else
                        ++at;
            args = plain;
        }
        SvgStrToFloatArray(args, numbers, 1);
        if (numbers.size() > 10) numbers.resize(10);
        ATransforms->Add(std::string(name), numbers);
    }
    FHasTransforms = true;
}

// ---- Element text ----------------------------------------------------------------------------

std::string TQvGDIReadSVG::SvgSpaces(std::string_view AText, bool APreserve) {
    std::string out;
    for (char c : AText) {
        if ((c == '\r' || c == '\n') && !APreserve) continue;
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
        if (c == ' ' && !APreserve && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return out;
}

// The text folded level by level as line breaks are met: each level's text is, when a break
// stands before its last non-blank character, given one leading blank for its leading blanks,
// and, when a break stands after its first non-blank, one trailing blank for its trailing
// ones; its part up to the first break then keeps its own form and the rest, folded the same
// way, is trimmed and appended. The levels are walked in a loop over views of the text (no
// recursion, no copies per level), so the work grows with the length of the text.
std::string TQvGDIReadSVG::FixupCRLF(std::string_view AText) {
    if (AText.find_first_of("\r\n") == std::string_view::npos) return std::string(AText);
    struct TLevel {
        bool Lead = false;
        std::string_view Body;
        bool Trail = false;
        std::string Content() const {
            return (Lead ? " " : "") + std::string(Body) + (Trail ? " " : "");
        }
    };
    std::vector<std::string> heads; // the fixed first part of every level but the last
    TLevel level{false, AText, false};
    std::string last;
    while (true) {
        std::string_view body = level.Body;
        size_t firstNonBlank = 0;
        while (firstNonBlank < body.size() && IsBlank(body[firstNonBlank]))
            ++firstNonBlank;
        size_t lastNonBlank = body.size();
        while (lastNonBlank > 0 && IsBlank(body[lastNonBlank - 1]))
            --lastNonBlank;
        size_t brk = body.find_first_of("\r\n");
        bool breakBeforeEnd = brk != std::string_view::npos && brk < lastNonBlank;
        size_t brkAfter = firstNonBlank < body.size() ? body.find_first_of("\r\n", firstNonBlank)
                                                      : std::string_view::npos;
        bool breakAfterStart = brkAfter != std::string_view::npos;
        if (breakBeforeEnd) {
            level.Lead = true;
            body = body.substr(firstNonBlank);
        }
        if (breakAfterStart) {
            while (!body.empty() && IsBlank(body.back()))
                body.remove_suffix(1);
            level.Trail = true;
        }
        level.Body = body;
        brk = body.find_first_of("\r\n");
        size_t pos = brk == std::string_view::npos ? brk : brk + (level.Lead ? 1 : 0);
        size_t len = (level.Lead ? 1 : 0) + body.size() + (level.Trail ? 1 : 0);
        if (pos == std::string_view::npos || pos == 0 || pos + 1 == len) {
            last = level.Content();
            break;
        }
        // The first part: the text before the break, which holds no break itself.
        std::string head = (level.Lead ? " " : "") + std::string(body.substr(0, brk));
        std::string_view headTrim = rtl::TrimRightView(head);
        if (rtl::TrimView(head).empty())
            head += body[brk];
        else
            head = std::string(headTrim) + " ";
        heads.push_back(std::move(head));
        level = TLevel{false, body.substr(brk + 1), level.Trail};
    }
    // Every level after the first is trimmed with what follows it.
    std::vector<std::string_view> pieces;
    bool accEmpty = true;
    std::string trimmedLast = rtl::Trim(last);
    if (heads.empty()) return last;
    if (!trimmedLast.empty()) {
        pieces.push_back(trimmedLast);
        accEmpty = false;
    }
    for (size_t k = heads.size(); k-- > 1;) {
        std::string_view p = accEmpty ? rtl::TrimView(heads[k]) : rtl::TrimLeftView(heads[k]);
        if (!p.empty()) {
            pieces.push_back(p);
            accEmpty = false;
        }
    }
    std::string out = heads[0];
    for (size_t k = pieces.size(); k-- > 0;)
        out += pieces[k];
    return out;
}

// ---- Inline images ---------------------------------------------------------------------------

namespace {

// Standard Base64; characters outside the alphabet are skipped, padding is not needed, and a
// last group of two or three characters gives one or two bytes.
std::string DecodeLenientBase64(std::string_view AText) {
    std::string out;
    out.reserve(AText.size() / 4 * 3 + 3);
    uint32_t acc = 0;
    int n = 0;
    for (char c : AText) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else
            continue;
        acc = acc << 6 | uint32_t(v);
        if (++n == 4) {
            out += char(acc >> 16);
            out += char(acc >> 8);
            out += char(acc);
            acc = 0;
            n = 0;
        }
    }
    if (n == 2) out += char(acc >> 4);
    if (n == 3) {
        out += char(acc >> 10);
        out += char(acc >> 2);
    }
    return out;
}

uint32_t BE32(std::string_view s, size_t p) {
    return uint32_t(uint8_t(s[p])) << 24 | uint32_t(uint8_t(s[p + 1])) << 16 |
           uint32_t(uint8_t(s[p + 2])) << 8 | uint8_t(s[p + 3]);
}
uint32_t LE16(std::string_view s, size_t p) {
    return uint32_t(uint8_t(s[p])) | uint32_t(uint8_t(s[p + 1])) << 8;
}
uint32_t LE24(std::string_view s, size_t p) {
    return LE16(s, p) | uint32_t(uint8_t(s[p + 2])) << 16;
}
uint32_t BE16(std::string_view s, size_t p) {
    return uint32_t(uint8_t(s[p])) << 8 | uint8_t(s[p + 1]);
}
int32_t LE32(std::string_view s, size_t p) {
    return int32_t(uint32_t(uint8_t(s[p])) | uint32_t(uint8_t(s[p + 1])) << 8 |
                   uint32_t(uint8_t(s[p + 2])) << 16 | uint32_t(uint8_t(s[p + 3])) << 24);
}

bool JpegSize(std::string_view s, int32_t& AWidth, int32_t& AHeight) {
    size_t p = 2;
    while (p + 4 <= s.size()) {
        if (uint8_t(s[p]) != 0xFF) return false;
        uint8_t marker = uint8_t(s[p + 1]);
        if (marker == 0xFF) {
            ++p;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            p += 2;
            continue;
        }
        uint32_t len = BE16(s, p + 2);
        bool sof =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            if (p + 9 > s.size()) return false;
            AHeight = int32_t(BE16(s, p + 5));
            AWidth = int32_t(BE16(s, p + 7));
            return AWidth > 0 && AHeight > 0;
        }
        if (len < 2) return false;
        p += 2 + len;
    }
    return false;
}

// The canvas size of a WebP file: its first chunk is lossy ("VP8 "), lossless ("VP8L") or
// extended ("VP8X").
bool WebpSize(std::string_view s, int32_t& AWidth, int32_t& AHeight) {
    if (s.size() < 30) return false;
    const std::string_view chunk = s.substr(12, 4);
    if (chunk == "VP8 ") {
        AWidth = int32_t(LE16(s, 26) & 0x3FFF);
        AHeight = int32_t(LE16(s, 28) & 0x3FFF);
    } else if (chunk == "VP8L") {
        const uint32_t bits = uint32_t(LE32(s, 21));
        AWidth = int32_t((bits & 0x3FFF) + 1);
        AHeight = int32_t(((bits >> 14) & 0x3FFF) + 1);
    } else if (chunk == "VP8X") {
        AWidth = int32_t(LE24(s, 24) + 1);
        AHeight = int32_t(LE24(s, 27) + 1);
    } else {
        return false;
    }
    return AWidth > 0 && AHeight > 0;
}

} // namespace

bool QvGDIImageSize(std::string_view ABytes, TQvGDIImageType& AType, int32_t& AWidth,
                    int32_t& AHeight) {
    const std::string_view s = ABytes;
    if (s.size() >= 24 && s.starts_with("\x89PNG\r\n\x1A\n") && s.substr(12, 4) == "IHDR") {
        uint32_t w = BE32(s, 16), h = BE32(s, 20);
        if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
        AType = qgitPNG;
        AWidth = int32_t(w);
        AHeight = int32_t(h);
        return true;
    }
    if (s.size() >= 4 && uint8_t(s[0]) == 0xFF && uint8_t(s[1]) == 0xD8) {
        if (!JpegSize(s, AWidth, AHeight)) return false;
        AType = qgitJPG;
        return true;
    }
    if (s.size() >= 26 && s.starts_with("BM")) {
        int32_t w = LE32(s, 18), h = LE32(s, 22);
        if (w <= 0 || h == 0 || h == INT32_MIN) return false;
        AType = qgitBMP;
        AWidth = w;
        AHeight = h < 0 ? -h : h;
        return true;
    }
    if (s.size() >= 10 && (s.starts_with("GIF87a") || s.starts_with("GIF89a"))) {
        AWidth = int32_t(LE16(s, 6));
        AHeight = int32_t(LE16(s, 8));
        AType = qgitGIF;
        return AWidth > 0 && AHeight > 0;
    }
    if (s.starts_with("RIFF") && s.substr(8, 4) == "WEBP" && WebpSize(s, AWidth, AHeight)) {
        AType = qgitWEBP;
        return true;
    }
    return false;
}

bool TQvGDIReadSVG::DoInlineDrawing(std::string_view AText, std::string& ABytes) {
    if (!AText.starts_with("data:")) return false;
    const size_t comma = AText.find(',');
    if (comma == std::string_view::npos) return false;
    std::string_view mime = AText.substr(5, comma - 5);
    const bool base64 = mime.ends_with(";base64");
    if (base64) mime.remove_suffix(7);
    mime = rtl::TrimView(mime.substr(0, mime.find(';'))); // without a charset
    if (mime != "image/svg+xml") return false;
    const std::string_view body = AText.substr(comma + 1);
    if (base64) {
        ABytes = DecodeLenientBase64(body);
        return true;
    }
    auto hex = [](char C) {
        return C >= '0' && C <= '9'   ? C - '0'
               : C >= 'a' && C <= 'f' ? C - 'a' + 10
               : C >= 'A' && C <= 'F' ? C - 'A' + 10
                                      : -1;
    };
    ABytes.clear();
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '%' && i + 2 < body.size() && hex(body[i + 1]) >= 0 &&
            hex(body[i + 2]) >= 0) {
            ABytes += char(hex(body[i + 1]) * 16 + hex(body[i + 2]));
            i += 2;
        } else {
            ABytes += body[i];
        }
    }
    return true;
}

bool TQvGDIReadSVG::DoInlineImage(std::string_view AText, TQvGDIInlineImage& AImage) {
    static constexpr std::pair<std::string_view, TQvGDIImageType> types[] = {
        {"", qgitUnknown},       {"image/png", qgitPNG}, {"image/jpeg", qgitJPG},
        {"image/jpg", qgitJPG},  {"image/bmp", qgitBMP}, {"image/gif", qgitGIF},
        {"image/webp", qgitWEBP}};
    if (!AText.starts_with("data:")) return false;
    const size_t comma = AText.find(',');
    if (comma == std::string_view::npos) return false;
    std::string_view mime = AText.substr(5, comma - 5);
    if (!mime.ends_with(";base64")) return false;
    mime.remove_suffix(7);
    auto known = std::find_if(std::begin(types), std::end(types),
                              [&](const auto& t) { return t.first == mime; });
    if (known == std::end(types)) return false;
    AImage = TQvGDIInlineImage();
    AImage.Bytes = DecodeLenientBase64(AText.substr(comma + 1));
    AImage.ImageType = known->second;
    // The bytes say what the image is; a mime type alone gives no size.
    if (!QvGDIImageSize(AImage.Bytes, AImage.ImageType, AImage.Width, AImage.Height))
        AImage.Width = AImage.Height = 0;
    return true;
}
