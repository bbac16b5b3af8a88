// The hand-written members of the colour classes: the transform list (kept in document order,
// values optional: a:comp, a:inv, a:gray, a:gamma and a:invGamma carry none), its application
// to an RGB value, and the packed RGB and HSL forms of two colour models.
#include "spreadsheet/model/Xc12Color.h"
#include "spreadsheet/schema/dml/DmlColors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dml {

// Keeps an ordered list of colour transforms, moves it between XML and memory, and evaluates it
// against a packed RGB value. A transform is stored as an index into the name table, so reading,
// writing, the by-name accessors and the evaluation depend on that one table. HandleElement
// appends to the list, Write replays it, and Apply runs through it front to back. The remaining
// functions convert scRGB and HSL components to and from three packed bytes.
const char* const TEG_ColorTransform::Names[] = {
    "tint",     "shade",    "comp",   "inv",     "gray",    "alpha",  "alphaOff",
    "alphaMod", "hue",      "hueOff", "hueMod",  "sat",     "satOff", "satMod",
    "lum",      "lumOff",   "lumMod", "red",     "redOff",  "redMod", "green",
    "greenOff", "greenMod", "blue",   "blueOff", "blueMod", "gamma",  "invGamma"};
static_assert(sizeof(TEG_ColorTransform::Names) / sizeof(TEG_ColorTransform::Names[0]) ==
              TEG_ColorTransform::NameCount);

int TEG_ColorTransform::KindOf(std::string_view AName) {
    for (int i = 0; i < NameCount; ++i)
        if (AName == Names[i]) return i;
    return -1;
}

int TEG_ColorTransform::CheckAssigned() {
    return SetAssigned(0, static_cast<int>(FItems.size()));
}

// Null is returned whether the element was taken or not; a foreign namespace or an unknown name
// leaves before anything is consumed. Repeated transforms are appended as separate entries.
TVRKBase* TEG_ColorTransform::HandleElement(TVRKReader& AReader) {
    if (AReader.Ns() != kNsMain) return nullptr;
    int kind = KindOf(AReader.Local());
    if (kind < 0) return nullptr;
    TTransform t{static_cast<std::uint8_t>(kind), std::nullopt};
    for (const TVrkAttr& a : AReader.Attrs()) {
        if (a.Ns == kVrkNsNone && a.Local == "val")
            t.Val = VrkStrToPercent(a.Value);
        else
            AReader.UnknownAttribute(a);
    }
    FItems.push_back(t);
    // A transform has no children: anything inside is skipped; the attributes are taken.
    AReader.SkipElement();
    AReader.Attributes().Clear();
    return nullptr;
}

void TEG_ColorTransform::Write(TVrkWriteXML& AWriter) const {
    for (const TTransform& t : FItems) {
        if (t.Val) AWriter.AddAttribute("val", VrkIntToStr(*t.Val));
        AWriter.SimpleTag(std::string("a:") + Names[t.Kind]);
    }
}

void TEG_ColorTransform::Clear() {
    FAssigneds = 0;
    FWasRead = false;
    FItems.clear();
}

void TEG_ColorTransform::Assign(const TEG_ColorTransform& ASource) {
    FAssigneds = ASource.FAssigneds;
    FWasRead = ASource.FWasRead;
    FItems = ASource.FItems;
}

// Gives the first entry when a transform is repeated. An unknown name makes kind -1, which no
// stored uint8_t kind equals, so the result is -1 as well.
int TEG_ColorTransform::Find(std::string_view AName) const {
    int kind = KindOf(AName);
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Kind == kind) return static_cast<int>(i);
    return -1;
}

std::int32_t TEG_ColorTransform::GetAsInteger(std::string_view AName) const {
    int i = Find(AName);
    return i >= 0 && FItems[i].Val ? *FItems[i].Val : 0;
}

void TEG_ColorTransform::SetAsInteger(std::string_view AName, std::int32_t AValue) {
    int kind = KindOf(AName);
    if (kind < 0) return; // not a transform of the schema
    int i = Find(AName);
    if (i >= 0)
        FItems[i].Val = AValue;
    else
        FItems.push_back({static_cast<std::uint8_t>(kind), AValue});
}

double TEG_ColorTransform::GetAsDouble(std::string_view AName) const {
    int i = Find(AName);
    if (i < 0) return std::numeric_limits<double>::quiet_NaN();
    return FItems[i].Val ? *FItems[i].Val : 0.0;
}

void TEG_ColorTransform::SetAsDouble(std::string_view AName, double AValue) {
    double r = std::nearbyint(AValue); // halves to the even neighbour
    r = std::clamp(r, -2147483648.0, 2147483647.0);
    // NaN passes through the clamp and is caught here, because casting it to an integer is
    // undefined; it is stored as 0. In range, 2.5 becomes 2 and 3.5 becomes 4.
    SetAsInteger(AName, std::isnan(r) ? 0 : static_cast<std::int32_t>(r));
}

std::uint32_t TEG_ColorTransform::Apply(std::uint32_t ARGB) const {
    double h = 0, l = 0, s = 0;
    xls::RGBToHLS(ARGB, h, l, s);
    constexpr double kTurn = 21600000.0; // a hue of 360 degrees in 60000ths
    constexpr double kWhole = 100000.0;  // 100 % in 100000ths
    // Order changes the result: from a luminance of 0.5, lumMod 75000 then lumOff 25000 gives
    // 0.375 and then 0.625, while the reverse gives 0.75 and then 0.5625.
    for (const TTransform& t : FItems) {
        if (!t.Val) continue;
        double v = *t.Val;
        std::string_view n = Names[t.Kind];
        if (n == "hue")
            h = v / kTurn;
        else if (n == "hueOff")
            h += v / kTurn;
        else if (n == "hueMod")
            h *= v / kWhole;
        else if (n == "sat")
            s = v / kWhole;
        else if (n == "satOff")
            s += v / kWhole;
        else if (n == "satMod")
            s *= v / kWhole;
        else if (n == "lum")
            l = v / kWhole;
        else if (n == "lumOff")
            l += v / kWhole;
        else if (n == "lumMod")
            l *= v / kWhole;
        else
            continue;
        // The hue turns around; saturation and luminance stay within 0..1.
        h -= std::floor(h);
        // Limiting after each step, not once at the end, is part of the result: luminance 0.8 with
        // lumMod 200000 stops at 1.0, so a following lumMod 50000 gives 0.5 and not 0.8.
        s = std::clamp(s, 0.0, 1.0);
        l = std::clamp(l, 0.0, 1.0);
    }
    return xls::HLSToRGB(h, l, s);
}

// A missing component counts as 0, and values outside 0..100000 are held to the byte range. 50000
// gives 127.5, which rounds to 128.
std::uint32_t TCT_ScRgbColor::GetRGB() const {
    auto byte = [](const std::optional<std::int32_t>& v) -> std::uint32_t {
        double b = std::nearbyint((v ? *v : 0) / 100000.0 * 255.0);
        return static_cast<std::uint32_t>(std::clamp(b, 0.0, 255.0));
    };
    return byte(FR) << 16 | byte(FG) << 8 | byte(FB);
}

void TCT_ScRgbColor::SetRGB(std::uint32_t AValue) {
    auto part = [](std::uint32_t b) {
        // The mask drops whatever lies above the byte, so bits 24 to 31 of AValue are ignored. 128
        // becomes 50196, which GetRGB turns back into 128.
        return static_cast<std::int32_t>(std::nearbyint((b & 0xFF) * 100000.0 / 255.0));
    };
    FR = part(AValue >> 16);
    FG = part(AValue >> 8);
    FB = part(AValue);
}

namespace {

// The packed HSL form: each component a byte of its full range (hue a turn, the others 100 %).
constexpr double kHueTurn = 21600000.0;
constexpr double kPercent = 100000.0;

std::uint32_t ToHslByte(double AValue, double AFull) {
    double b = std::nearbyint(AValue / AFull * 255.0);
    return static_cast<std::uint32_t>(std::clamp(b, 0.0, 255.0));
}

// Inverse of ToHslByte to within rounding: byte 85 of a hue turn is 7200000, and that gives 85
// again.
std::int32_t FromHslByte(std::uint32_t AByte, double AFull) {
    return static_cast<std::int32_t>(std::nearbyint((AByte & 0xFF) * AFull / 255.0));
}

} // namespace

std::uint32_t TCT_HslColor::GetHSL() const {
    double hue = FHue ? *FHue : 0;
    // Brings the hue into one turn before scaling, for negative values too: -5400000 becomes
    // 16200000 and then byte 191.
    hue -= std::floor(hue / kHueTurn) * kHueTurn;
    return ToHslByte(hue, kHueTurn) << 16 | ToHslByte(FSat ? *FSat : 0, kPercent) << 8 |
           ToHslByte(FLum ? *FLum : 0, kPercent);
}

void TCT_HslColor::SetHSL(std::uint32_t AValue) {
    FHue = FromHslByte(AValue >> 16, kHueTurn);
    FSat = FromHslByte(AValue >> 8, kPercent);
    FLum = FromHslByte(AValue, kPercent);
}

} // namespace dml
