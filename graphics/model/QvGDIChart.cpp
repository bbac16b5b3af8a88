// Chart: series, axes with nice steps and the layout calculation.
#include "graphics/model/QvGDIChart.h"

#include "graphics/foundation/QvGDIAbstract.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIManager.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Utf8.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

// ---- Nice steps and labels -------------------------------------------------------------------

double QvGDIGetMan10(double AValue) {
    // The exponent of 0 has no meaning, and infinity and NaN print without an exponent to parse,
    // so these give 1.
    if (!std::isfinite(AValue) || AValue == 0) return 1;
    char buf[64];
    // The exponent is read from the printed form, after rounding to six decimals: 250 prints as
    // 2.500000E+02 and gives 100, while 9.9999999 prints as 1.000000E+01 and gives 10, not 1.
    std::snprintf(buf, sizeof buf, "%E", AValue);
    const char* e = std::strchr(buf, 'E');
    const int exponent = e ? std::atoi(e + 1) : 0;
    return std::pow(10.0, exponent);
}

void QvGDICalculateAxis(double AMin, double AMax, int32_t n, double& AStep, double& AStart) {
    // Fewer than three ticks cannot always span a range (with one step the start, a multiple
    // of the step below the minimum, may never reach a maximum above 0): at least three.
    n = std::max(n, 3);
    // n ticks enclose k = n - 1 steps, so the range is divided by k.
    const int32_t k = n - 1;
    if (!std::isfinite(AMin) || !std::isfinite(AMax)) AMin = AMax = 0;
    double raw = std::fabs(AMax - AMin) / k;
    if (!std::isfinite(raw)) raw = std::fabs(AMax / k - AMin / k); // the difference overflows
    // Below the smallest double the power of ten is 0: such a range counts as empty, as the
    // steps would never grow.
    const double half = QvGDIGetMan10(raw) / 2;
    // The step is the smallest multiple of half a power of ten that is not below the raw step. For
    // 0..100 with n = 5 the raw step is 25 and half is 5, so the step grows 5, 10, 15, 20, 25 and
    // stops.
    double step = 0;
    while (half > 0 && raw > step)
        step += half;
    // An empty range gets whole steps around its value: n / 2 is an integer division, so with n =
    // 5 and AMin = 7 the ticks are 5 to 9 and 7 is in the middle.
    if (step == 0) {
        AStep = 1;
        AStart = AMin - n / 2;
        return;
    }
    auto startFor = [&](double s) {
        // trunc rounds towards zero, which for a negative minimum is above it: for AMin = -7 and s
        // = 5 it gives -5, and one more step down gives -10. The start is thus a multiple of the
        // step, which lets 0 fall on a tick when the range crosses it.
        double start = s * std::trunc(AMin / s);
        if (start > AMin) start -= s;
        return start;
    };
    // Moving the start down to a multiple can leave the last tick short of the maximum. For
    // 20..110 with n = 5 the step is 25 and the start 0, which reaches only 100; the loop widens
    // the step to 30, which reaches 120.
    double start = startFor(step);
    // Each round widens the step by half (at least a twentieth of it), so this ends quickly.
    for (int guard = 0; AMax > start + step * k && guard < 10000; ++guard) {
        step += half;
        start = startFor(step);
    }
    AStep = step;
    AStart = start;
}

namespace {
// The one conversion of a label format: 'd' or 'f' with its decimals; false when the format
// is anything but literal text around exactly one such conversion.
bool ParseLabelFormat(const std::string& AFormat, std::string& APrefix, std::string& ASuffix,
                      char& AConv, int& ADecimals) {
    int conversions = 0;
    // Literal text goes to the prefix until the conversion is found and to the suffix from then
    // on. On failure both may already hold text, so the caller has to clear them.
    std::string* out = &APrefix;
    for (size_t i = 0; i < AFormat.size(); ++i) {
        if (AFormat[i] != '%') {
            *out += AFormat[i];
            continue;
        }
        // This test comes before the conversion is parsed, so a doubled percent sign is not
        // counted as one.
        if (i + 1 < AFormat.size() && AFormat[i + 1] == '%') {
            *out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        // -1 means that no precision was given, which %d requires and which %f turns into the
        // usual 6 decimals of printf.
        int decimals = -1;
        if (j < AFormat.size() && AFormat[j] == '.') {
            ++j;
            size_t digits = 0;
            decimals = 0;
            // At most two digits are taken, so the precision stays below 100. In "%.123f" the
            // third digit is then read as the conversion letter and the format is refused.
            while (j < AFormat.size() && std::isdigit(static_cast<unsigned char>(AFormat[j])) &&
                   digits < 2) {
                decimals = decimals * 10 + (AFormat[j++] - '0');
                ++digits;
            }
            if (digits == 0) return false;
        }
        if (j >= AFormat.size()) return false;
        const char conv = AFormat[j];
        if (conv == 'd' && decimals < 0) {
            AConv = 'd';
        } else if (conv == 'f') {
            AConv = 'f';
            ADecimals = decimals < 0 ? 6 : decimals;
        } else {
            return false;
        }
        if (++conversions > 1) return false;
        out = &ASuffix;
        // j is the conversion letter; the loop's own increment steps past it.
        i = j;
    }
    return conversions == 1;
}
} // namespace

std::string QvGDIFormatAxisLabel(const std::string& AFormat, double AValue) {
    std::string prefix, suffix;
    char conv = 'f';
    int decimals = 0;
    // The caller's text is never passed to snprintf as a format; only its literal parts and the
    // parsed kind and precision are used. A refused format therefore cannot make snprintf read
    // arguments that were not given.
    if (!ParseLabelFormat(AFormat, prefix, suffix, conv, decimals)) {
        prefix.clear();
        suffix.clear();
        conv = 'f';
        decimals = 0;
    }
    char buf[400];
    // This has to come first, as llround has no defined result for NaN or infinity. The clamp in
    // the %d branch keeps huge values inside the range of a 64-bit integer for the same reason.
    if (!std::isfinite(AValue))
        std::snprintf(buf, sizeof buf, "%s",
                      std::isnan(AValue) ? "NAN"
                      : AValue > 0       ? "INF"
                                         : "-INF");
    else if (conv == 'd')
        std::snprintf(buf, sizeof buf, "%lld",
                      static_cast<long long>(std::llround(std::clamp(AValue, -9.2e18, 9.2e18))));
    else
        std::snprintf(buf, sizeof buf, "%.*f", decimals, AValue);
    std::string number = buf;
    // The separator is replaced in the number alone, so dots in the literal text stay: with a
    // comma as separator, "%.1f approx." gives "2,5 approx." for 2.5.
    const char sep = rtl::TFormatSettings::User().DecimalSeparator;
    std::replace(number.begin(), number.end(), '.', sep);
    return prefix + number + suffix;
}

// ---- Series ----------------------------------------------------------------------------------

TQvGDIChartSerie::TQvGDIChartSerie(TQvGDIChartObject* AChart, TQvGDIChartSerieKind AKind)
    : FChart(AChart), FStroke(std::make_unique<TQvGDIStroke>(AChart)),
      FFill(std::make_unique<TQvGDIBrush>(*AChart, AChart)),
      FCaption(
          AChart->AddValueString(AChart, "Serie " + std::to_string(AChart->Series().Count() + 1))),
      FKind(std::make_unique<TQvGDIValueEnumChartSerieKind>(AChart, AKind)),
      FMarker(std::make_unique<TQvGDIValueEnumChartSerieMarkerType>(AChart, qgcsmtNone)) {
    FStroke->Width()->SetAsFloat(2);
}

const TQvGDIProperty<TQvGDIChartSerie> TQvGDIChartSerie::PropertyTable[] = {
    {"caption", QvGDIGet<&TQvGDIChartSerie::FCaption>, qpuFind},
    {"qv:caption", QvGDIGet<&TQvGDIChartSerie::FCaption>, qpuFile, qpkText, NAN},
    {"qv:serieKind", QvGDIGet<&TQvGDIChartSerie::FKind>, qpuFile, qpkEnum, NAN, false,
     QvGDIChartSerieKindNames},
    {"qv:serieMarker", QvGDIGet<&TQvGDIChartSerie::FMarker>, qpuFile, qpkEnum, NAN, false,
     QvGDIChartSerieMarkerTypeName},
};

void TQvGDIChartSerie::SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const {
    QvGDISpelledProperties(std::span<const TQvGDIProperty<TQvGDIChartSerie>>(PropertyTable), *this,
                           AOut);
}

// The fill is asked before the stroke, so a name known to both means the fill's value.
TQvGDIValue* TQvGDIChartSerie::FindValue(const std::string& AName) {
    if (TQvGDIValue* v = FFill->FindValue(AName)) return v;
    if (TQvGDIValue* v = FStroke->FindValue(AName)) return v;
    // This lookup changes the series: it appends a point with y 0 for the caller to fill in, so
    // asking twice leaves two points.
    if (AName == "value") return Add(0)->FY;
    return QvGDIFindProperty(PropertyTable, *this, AName);
}

void TQvGDIChartSerie::SetDefault(bool ASample) {
    // The update bracket holds back the Changed call of each added point, so the chart is marked
    // stale once at the end.
    FChart->BeginUpdate();
    int index = FChart->Series().IndexOf(this);
    // TQvGDIChartSeries::Add calls this before the series is in the list; the count is then the
    // position it is about to take. A later call finds that same position and so keeps the colour.
    if (index < 0) index = FChart->Series().Count();
    // The five colours repeat, so the sixth series has the colour of the first.
    const uint32_t color = QvGDINiceColors[index % 5];
    FStroke->Color()->SetAsInteger(static_cast<int32_t>(color));
    FFill->Color()->SetAsInteger(static_cast<int32_t>(color));
    if (ASample) {
        // The generator has a fixed seed and is shared by all series: each program run gives the
        // same sequence, while successive sample series differ. The values are 0 to 99.
        static std::minstd_rand random(20261214);
        for (int k = 0; k < 10; ++k)
            AddXY(k, static_cast<double>(random() % 100), "");
    }
    FChart->EndUpdate();
}

TQvGDIChartSerieValue* TQvGDIChartSerie::Add(double AY) {
    auto point = std::make_unique<TQvGDIChartSerieValue>();
    // The x is the number of points before this one, so points added to an empty series get 0, 1,
    // 2 and so on.
    point->FX = Count();
    point->FY = FChart->AddValueFloat(FChart, AY);
    // The raw pointer is taken before the move empties the unique_ptr. The point itself lives on
    // the heap, so the pointer stays valid when the vector grows, until the point is removed.
    auto* p = point.get();
    FValues.push_back(std::move(point));
    FChart->Changed();
    return p;
}

int TQvGDIChartSerie::AddXY(double AX, double AY, const std::string&) {
    // Add first gives the point its position as x, which is replaced here.
    Add(AY)->FX = AX;
    return Count() - 1;
}

void TQvGDIChartSerie::AddAndScroll(double AY) {
    if (FValues.empty()) throw QvGDIException("Argument out of range");
    // Going forward reads each right neighbour before it is overwritten. Only the y values move
    // and each x stays: 1, 2, 3 with AY = 4 becomes 2, 3, 4.
    for (int i = 0; i + 1 < Count(); ++i)
        FValues[i]->FY->SetAsFloat(FValues[i + 1]->FY->GetAsFloat());
    FValues.back()->FY->SetAsFloat(AY);
    FChart->Changed();
}

void TQvGDIChartSerie::Update(int AIndex, double AY) {
    // An index out of range is ignored, whereas AddAndScroll raises on an empty series.
    if (AIndex >= 0 && AIndex < Count()) FValues[AIndex]->FY->SetAsFloat(AY);
}

// AIndex must be from 0 to Count() - 1, as erase does not check it. The remaining points keep
// their x, and pointers to the removed point become invalid.
void TQvGDIChartSerie::Remove(int AIndex) {
    FValues.erase(FValues.begin() + AIndex);
    FChart->Changed();
}

void TQvGDIChartSerie::Clear() {
    FValues.clear();
    FChart->Changed();
}

void TQvGDIChartSerie::SetCount(int ACount) {
    // This is a reset and not a resize: the former points are lost, and the new ones have x from 0
    // to ACount - 1 and y 0. A count of 0 or less leaves the series empty.
    Clear();
    for (int i = 0; i < ACount; ++i)
        Add(0);
}

void TQvGDIChartSerie::Zero() {
    for (const auto& p : FValues)
        p->FY->SetAsFloat(0);
}

double TQvGDIChartSerie::GetMinXValue() const {
    // A series without points returns DBL_MAX here and -DBL_MAX from GetMaxXValue, so a minimum
    // above the maximum means that there is no data.
    double v = DBL_MAX;
    for (const auto& p : FValues)
        v = std::min(v, p->FX);
    return v;
}

double TQvGDIChartSerie::GetMaxXValue() const {
    double v = -DBL_MAX;
    for (const auto& p : FValues)
        v = std::max(v, p->FX);
    return v;
}

double TQvGDIChartSerie::GetMinYValue() const {
    // A NaN marks a point without a value and is left out. If no point has a value the result
    // stays DBL_MAX, which BuildYAxis recognises as no data.
    double v = DBL_MAX;
    for (const auto& p : FValues)
        if (!std::isnan(p->FY->GetAsFloat())) v = std::min(v, p->FY->GetAsFloat());
    return v;
}

double TQvGDIChartSerie::GetMaxYValue() const {
    double v = -DBL_MAX;
    for (const auto& p : FValues)
        if (!std::isnan(p->FY->GetAsFloat())) v = std::max(v, p->FY->GetAsFloat());
    return v;
}

TQvGDIChartSeries::TQvGDIChartSeries(TQvGDIChartObject* AChart)
    : TQvGDIObjectList(AChart->Manager(), "Serie"), FChart(AChart) {}

TQvGDIChartSerie* TQvGDIChartSeries::Add(TQvGDIChartSerieKind AKind) {
    auto serie = std::make_unique<TQvGDIChartSerie>(FChart, AKind);
    // The defaults are set before the list takes the series, so the colour comes from the current
    // count.
    serie->SetDefault(false);
    TQvGDIChartSerie* s = TQvGDIObjectList::Add(std::move(serie));
    FChart->Changed();
    return s;
}

TQvGDIChartSerie* TQvGDIChartSeries::AddObj() {
    // Add has already set the colours; the second SetDefault is there for the ten sample points.
    TQvGDIChartSerie* s = Add(Count() ? Items(Count() - 1)->Kind() : qgskBar);
    s->SetDefault(true);
    return s;
}

void TQvGDIChartSeries::RemoveObj(TQvGDIChartSerie* ASerie) {
    TQvGDIObjectList::RemoveObj(ASerie);
    FChart->Changed();
}

// ---- Axis ------------------------------------------------------------------------------------

TQvGDIChartAxis::TQvGDIChartAxis(TQvGDIChartObject* AChart)
    : FTitleFont(std::make_unique<TQvGDIFontColor>(*AChart, AChart)),
      FValueFont(std::make_unique<TQvGDIFontColor>(*AChart, AChart)),
      FStrokeGrid(std::make_unique<TQvGDIStroke>(AChart)) {
    FValueFont->Size()->SetAsFloat(10);
    Title = AddValueString(AChart, "Axis title");
    ShowGrid = AddValueBoolean(AChart, false);
    ShowTitle = AddValueBoolean(AChart, false);
    ShowValues = AddValueBoolean(AChart, true);
    ValueFmt = AddValueString(AChart, "%.0f");
    FmtIsTime = AddValueBoolean(AChart, false);
    Offset = AddValueFloat(AChart, 0);
    // BuildYAxis reads MinVal and MaxVal only while AutoScale is off; otherwise the range comes
    // from the data.
    AutoScale = AddValueBoolean(AChart, true);
    MinVal = AddValueFloat(AChart, 0);
    MaxVal = AddValueFloat(AChart, 100);
    FStrokeGrid->Color()->SetAsInteger(0x404040);
}

const TQvGDIProperty<TQvGDIChartAxis> TQvGDIChartAxis::PropertyTable[] = {
    {"qv:caption", QvGDIGet<&TQvGDIChartAxis::Title>, qpuBoth, qpkText, NAN},
};

void TQvGDIChartAxis::SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const {
    QvGDISpelledProperties(std::span<const TQvGDIProperty<TQvGDIChartAxis>>(PropertyTable), *this,
                           AOut);
}

TQvGDIValue* TQvGDIChartAxis::FindValue(const std::string& AName) {
    // The value font is asked before the grid stroke, so it wins for a name both know. The title
    // font is not searched.
    if (TQvGDIValue* v = FValueFont->FindValue(AName)) return v;
    if (TQvGDIValue* v = FStrokeGrid->FindValue(AName)) return v;
    return QvGDIFindProperty(PropertyTable, *this, AName);
}

TQvGDIChartAxisValue& TQvGDIChartAxis::AddValue(double AValue, double APx, double APy,
                                                std::string AText) {
    // The returned reference is valid only until the next AddValue or ClearValues, as the vector
    // may move its elements.
    FTicks.push_back({AValue, APx, APy, std::move(AText), false});
    return FTicks.back();
}

// ---- Chart -----------------------------------------------------------------------------------

TQvGDIChartObject::TQvGDIChartObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDIRectObject(AManager, AGroup, qgotChart) {
    ++FUpdating; // the start values do not each make the layout stale
    FStrokeLegend = std::make_unique<TQvGDIStroke>(this);
    FStrokeChart = std::make_unique<TQvGDIStroke>(this);
    FStrokeLegend->Color()->SetAsInteger(0);
    FStrokeChart->Color()->SetAsInteger(0);
    FFillChart = std::make_unique<TQvGDIBrush>(*this, this);
    FFillLegend = std::make_unique<TQvGDIBrush>(*this, this);
    FFillChart->Color()->SetValue(0xD6EAF8);
    FFillLegend->Color()->SetValue(0xD6EAF8);
    FXAxis = std::make_unique<TQvGDIChartAxis>(this);
    FYAxis = std::make_unique<TQvGDIChartAxis>(this);
    FTitleFont = std::make_unique<TQvGDIFontColor>(*this, this);
    FTitleFont->Size()->SetAsFloat(14);
    FLegendFont = std::make_unique<TQvGDIFontColor>(*this, this);
    FShowLegend = AddValueBoolean(this, false);
    FShowTitle = AddValueBoolean(this, false);
    FBarMargin = AddValueFloat(this, 0.25);
    FMargins = AddValueFloat(this, 10);
    FTitle = AddValueString(this, "Chart Title");
    FSeries = std::make_unique<TQvGDIChartSeries>(this);
    FStroke.Color()->SetAsInteger(0);
    FStroke.Width()->SetAsFloat(1);
    FFill.Color()->SetValue(0x85C1E9);
    FWidth->SetAsFloat(300);
    FHeight->SetAsFloat(200);
    // The counter is lowered directly instead of through EndUpdate, which would call Changed and
    // mark the drawing dirty from within the constructor; the layout flag is therefore cleared by
    // hand.
    --FUpdating;
    FCalculated = false;
}

const TQvGDIProperty<TQvGDIChartObject> TQvGDIChartObject::PropertyTable[] = {
    QVGDI_BOX_PROPERTIES(TQvGDIChartObject, qpkNumber, qpkNumber, 0),
    // Always written: a missing title is a new chart's.
    {"qv:caption", QvGDIGet<&TQvGDIChartObject::FTitle>, qpuFile, qpkText, NAN},
};

QVGDI_SPELLED_PROPERTIES(TQvGDIChartObject, TQvGDIRectObject)

TQvGDIChartObject::~TQvGDIChartObject() = default;

void TQvGDIChartObject::ValueChanged(TQvGDIValue* AValue) {
    TQvGDIRectObject::ValueChanged(AValue);
    // During an update the flag is left alone, as the outermost EndUpdate clears it through
    // Changed.
    if (FUpdating <= 0) FCalculated = false;
}

void TQvGDIChartObject::EndUpdate() {
    // Updates nest: with two BeginUpdate calls open, only the second EndUpdate brings the counter
    // to 0 and reports the change. Every BeginUpdate needs its EndUpdate, or the layout is never
    // marked stale again.
    if (--FUpdating == 0) Changed();
}

void TQvGDIChartObject::Changed() {
    if (FUpdating > 0) return;
    FCalculated = false;
    MarkDirty();
}

void TQvGDIChartObject::RemoveSerie(TQvGDIChartSerie* ASerie) {
    const int i = FSeries->IndexOf(ASerie);
    if (i >= 0) FSeries->Delete(i);
    Changed();
}

void TQvGDIChartObject::ClearChart() {
    FSeries->Clear();
    // The ticks are dropped at once, so that nobody reads those of the old data before the next
    // layout.
    FXAxis->ClearValues();
    FYAxis->ClearValues();
    FScrollX = 0;
    Changed();
}

void TQvGDIChartObject::SetAxisXOnePerValue(bool AValue) {
    if (AValue == FAxXOnePerValue) return;
    FAxXOnePerValue = AValue;
    Changed();
}

void TQvGDIChartObject::SetFixedXScale(bool AValue) {
    if (AValue == FFixedXScale) return;
    FFixedXScale = AValue;
    Changed();
}

void TQvGDIChartObject::SetMarkerSize(double AValue) {
    if (AValue == FMarkerSize) return;
    FMarkerSize = AValue;
    Changed();
}

void TQvGDIChartObject::SetAxisXScale(double AValue) {
    // The scale divides the tick values for their labels, so 0 is taken as 1. With a scale of 1000
    // the tick at 5000 is labelled 5; the positions do not change.
    if (AValue == 0) AValue = 1;
    if (AValue == FAxisXScale) return;
    FAxisXScale = AValue;
    Changed();
}

void TQvGDIChartObject::SetAxisYScale(double AValue) {
    if (AValue == 0) AValue = 1;
    if (AValue == FAxisYScale) return;
    FAxisYScale = AValue;
    Changed();
}

int TQvGDIChartObject::MaxSeriesCount() const {
    int n = 0;
    for (const auto& s : *FSeries)
        n = std::max(n, s->Count());
    return n;
}

void TQvGDIChartObject::SetScrollX(double AX) {
    // Scrolling applies only when the longest series has more points than FAxisXCount; otherwise
    // the offset returns to 0. The limit uses the plot width of the last layout, so Calculate has
    // to run first.
    const int count = MaxSeriesCount();
    if (FSeries->Count() > 0 && FAxisXCount < count) {
        if (AX < 0) {
            const double width = FRcChart.Width;
            // FAxisXCount points across the width enclose one slot less. For a width of 900, 10
            // visible and 20 points in all, a slot is 100 and the offset goes no lower than -(2000
            // - 900) = -1100.
            const double slot = FAxisXCount > 1 ? width / (FAxisXCount - 1) : width;
            FScrollX = std::max(AX, -(slot * count - width));
        }
    } else {
        FScrollX = 0;
    }
}

std::string TQvGDIChartObject::GetXLabel(double AValue) const {
    // DBL_MAX stands for no value, as in the minimum of an empty series, and is shown as a tilde.
    if (AValue == DBL_MAX) return "~";
    // BuildXAxis has already divided the value by the X scale, so the offset is in label units:
    // 5000 with scale 1000 and offset 2000 is labelled 2005.
    const double v = AValue + FXAxis->Offset->GetAsFloat();
    if (FXAxis->FmtIsTime->GetAsBoolean())
        return rtl::FormatDateTime(FXAxis->ValueFmt->Value(), v, rtl::TFormatSettings::User());
    return QvGDIFormatAxisLabel(FXAxis->ValueFmt->Value(), v);
}

std::string TQvGDIChartObject::GetYLabel(double AValue) const {
    if (AValue == DBL_MAX) return "~";
    if (FYAxis->FmtIsTime->GetAsBoolean())
        return rtl::FormatDateTime(FYAxis->ValueFmt->Value(), AValue, rtl::TFormatSettings::User());
    return QvGDIFormatAxisLabel(FYAxis->ValueFmt->Value(), AValue);
}

// ---- Layout ----------------------------------------------------------------------------------

void TQvGDIChartObject::Calculate(TQvGDIAbstract& ASurface) {
    Calculate([&](const std::string& AText, const TQvGDIFont& AFont, double& AW, double& AH) {
        // The font has to be set and applied before TextSize measures with it. The surface is left
        // with the font of the last text measured.
        ASurface.Font()->SetValues(AFont.Name()->Value(), AFont.Size()->GetAsFloat(),
                                   AFont.Bold()->GetAsBoolean(), AFont.Italic()->GetAsBoolean());
        ASurface.SetFont();
        ASurface.TextSize(AText, AW, AH);
    });
}

void TQvGDIChartObject::Calculate(const TQvGDITextMeasure& AMeasure) {
    // The layout is kept until a change clears the flag. What follows takes room off FRcChart step
    // by step, and each step relies on the ones before it, so their order matters.
    if (FCalculated) return;
    FXAxis->ClearValues();
    FYAxis->ClearValues();
    FRcChart = TQvGDIRectF(X(0), Y(0), FWidth->GetAsFloat(), FHeight->GetAsFloat());
    // The marker size is one percent of the shorter side, rounded and at least 1: a box of 300 by
    // 200 gives 2.
    FMarkerSize =
        std::max(1.0, double(QvGDIRoundEven(0.01 * std::min(FRcChart.Width, FRcChart.Height))));
    const double margin = FMargins->GetAsFloat();
    FRcChart.Infalte(-margin, -margin);

    // A title that is hidden or empty takes no room; the height of 0 also tells the legend step
    // that there is no title to narrow.
    FRcTitle = {};
    if (FShowTitle->GetAsBoolean() && !FTitle->Value().empty()) {
        double w = 0, h = 0;
        AMeasure(FTitle->Value(), *FTitleFont, w, h);
        FRcTitle = TQvGDIRectF(FRcChart.X, FRcChart.Y, FRcChart.Width, h);
        // The plot starts 10 pixels below the title, so a title 20 high takes 30 off the height.
        FRcChart.Y = FRcTitle.Y2() + 10;
        FRcChart.Height -= h + 10;
    }
    // The room below the plot comes from the font sizes, not from measured text: value labels of
    // size 10 take 15 pixels.
    if (FXAxis->ShowTitle->GetAsBoolean())
        FRcChart.Height -= 1.5 * FXAxis->TitleFont()->Size()->GetAsFloat();
    if (FXAxis->ShowValues->GetAsBoolean())
        FRcChart.Height -= 1.5 * FXAxis->ValueFont()->Size()->GetAsFloat();

    // The plot height is final here, but the left edge is not: it depends on the widest tick
    // label, so the ticks must exist first. AdjustYAxis gives them their places once the edge is
    // known.
    BuildYAxis(AMeasure);
    if (FYAxis->ShowTitle->GetAsBoolean()) {
        double w = 0, h = 0;
        // The width of a single W is reserved, whatever the title says.
        AMeasure("W", *FYAxis->TitleFont(), w, h);
        FRcChart.X += w;
        FRcChart.Width -= w;
    }
    if (FYAxis->ShowValues->GetAsBoolean() && FYAxis->Count() > 0) {
        double widest = 0;
        for (const auto& tick : FYAxis->Ticks()) {
            double w = 0, h = 0;
            AMeasure(tick.FText, *FYAxis->ValueFont(), w, h);
            widest = std::max(widest, w);
        }
        FRcChart.X += widest + 2;
        FRcChart.Width -= widest + 2;
    }
    // The title is lined up with the left edge of the plot, which has moved past the Y labels.
    FRcTitle.X = FRcChart.X;
    AdjustYAxis();

    FRcLegend = {};
    if (FShowLegend->GetAsBoolean() && FSeries->Count() > 0) {
        double widest = 0;
        for (const auto& s : *FSeries) {
            std::string caption = s->Caption()->Value();
            size_t start = 0;
            // The caption is measured line by line. The test includes the end, so an empty caption
            // still gives one pass, and the start moves past the size to finish.
            while (start <= caption.size()) {
                size_t nl = caption.find('\n', start);
                if (nl == std::string::npos) nl = caption.size();
                std::string line = caption.substr(start, nl - start);
                // For a line of blanks only, nothing is found and npos erases the whole line. In
                // the next statement npos + 1 wraps to 0, which is harmless on an empty string.
                line.erase(0, line.find_first_not_of(" \r\t"));
                line.erase(line.find_last_not_of(" \r\t") + 1);
                double w = 0, h = 0;
                AMeasure(line, *FLegendFont, w, h);
                widest = std::max(widest, w);
                start = nl + 1;
            }
        }
        // The colour box spans 10..30 and the caption starts at 40 (as the painter draws
        // them): the box is wide enough for the caption to end inside it.
        const double w = widest + 40 + 2;
        const double size = FLegendFont->Size()->GetAsFloat();
        // The legend takes the right end of the plot, so it is placed before the plot is narrowed.
        // Three series at size 10 give a height of 45 + 5 = 50.
        FRcLegend = TQvGDIRectF(FRcChart.X2() - w, FRcChart.Y, w,
                                size * FSeries->Count() * 1.5 + size * 0.5);
        FRcChart.Width -= w + 10;
        if (FRcTitle.Height > 0) FRcTitle.Width = FRcChart.Width;
    }
    // The X slots divide the final width, so this waits until the legend has taken its share, and
    // the points need both axes.
    BuildXAxis();
    CalculateSeries();
    // The flag is set last, so if measuring throws, the next call computes the whole layout again.
    FCalculated = true;
}

void TQvGDIChartObject::BuildYAxis(const TQvGDITextMeasure&) {
    if (FSeries->Count() == 0) return;
    // At least three ticks, so that every plot height (0, tiny, negative) gives an ordered axis
    // that covers the data; at most kMaxYTicks, so that no height from a file makes the axis
    // unbounded (the count is limited before it is narrowed to an integer).
    constexpr int32_t kMaxYTicks = 1000;
    // There is about one step for every 50 pixels: a height of 200 gives 5 rows and, after the
    // subtraction, 4 ticks.
    const double rows = std::clamp(FRcChart.Height / 50 + 1, 0.0, kMaxYTicks + 1.0);
    int32_t n = QvGDIRoundEvenInt32(rows) - 1;
    n = std::clamp(n, 3, kMaxYTicks);
    double step = 10, start = 0;
    if (FYAxis->AutoScale->GetAsBoolean()) {
        double lo = DBL_MAX, hi = -DBL_MAX;
        for (const auto& s : *FSeries) {
            if (s->Count() == 0) continue;
            lo = std::min(lo, s->GetMinYValue());
            hi = std::max(hi, s->GetMaxYValue());
        }
        // No series has a usable y, so the axis falls back to 11 ticks from 0 to 100.
        if (lo > hi) {
            n = 11, step = 10, start = 0;
        } else {
            // Data from 40 to 90 with 4 ticks gives 40, 60, 80, 100; with FZeroYAxis it gives 0,
            // 30, 60, 90. A minimum below 0 is left as it is.
            if (FZeroYAxis && lo > 0) lo = 0;
            QvGDICalculateAxis(lo, hi, n, step, start);
        }
    } else {
        QvGDICalculateAxis(FYAxis->MinVal->GetAsFloat(), FYAxis->MaxVal->GetAsFloat(), n, step,
                           start);
    }
    // The first and last tick take the full height: 4 ticks of step 20 in 200 pixels give 200 /
    // 60, about 3.33 pixels per unit.
    const double scale = FRcChart.Height / (step * std::max(n - 1, 1));
    for (int i = 0; i < n; ++i) {
        const double value = start + step * i;
        // For now the pixel y is the distance from the bottom, here 0, 67, 133 and 200, and the
        // pixel x is 0. FValue stays in data units; only the label is divided by the scale.
        FYAxis->AddValue(value, 0, double(QvGDIRoundEven(step * i * scale)),
                         GetYLabel(value / FAxisYScale));
    }
    FYTranslate.MinValue = start;
    FYTranslate.Scale = scale;
}

// Turns the distances left by BuildYAxis into pixel places: with the bottom at 210, a distance of
// 67 becomes 143. It must run exactly once after each BuildYAxis, as a second run would turn them
// back into distances.
void TQvGDIChartObject::AdjustYAxis() {
    // -1 means that no tick at 0 has been found; the bars then start from the bottom of the plot.
    FYZero = -1;
    const double bottom = FRcChart.Y2();
    for (auto& tick : FYAxis->Ticks()) {
        tick.FPx = FRcChart.X;
        tick.FPy = bottom - tick.FPy;
        if (tick.FValue == 0) FYZero = tick.FPy;
    }
    if (FYZero == -1) FYZero = bottom;
    FYTranslate.Base = QvGDIRoundEvenInt32(bottom);
}

void TQvGDIChartObject::BuildXAxis() {
    if (FSeries->Count() == 0) return;
    // The number of bar series decides the X layout below and later how a slot is shared among the
    // bars.
    FBarCount = 0;
    for (const auto& s : *FSeries)
        if (s->Kind() == qgskBar) ++FBarCount;
    FAxXOnePerValue = true;
    TDynDoubleArray xs;
    for (const auto& s : *FSeries)
        for (int i = 0; i < s->Count(); ++i)
            xs.push_back(s->Items(i)->FX);
    if (xs.empty()) return;
    // Sorting brings equal x values together, so comparing with the last one kept is enough to
    // drop duplicates: 1, 2 and 2, 3 from two series give the ticks 1, 2, 3.
    SortDoubleArray(xs);
    std::vector<double> distinct;
    for (double x : xs)
        if (distinct.empty() || x != distinct.back()) distinct.push_back(x);
    const double c = double(distinct.size());
    // Without bars the first and last tick lie on the plot edges: three ticks in 200 pixels are at
    // 0, 100 and 200. With bars every tick needs a whole slot and stands in its middle: four in
    // 200 pixels are at 25, 75, 125 and 175.
    double slot = 0, half = 0;
    if (FBarCount == 0) {
        slot = c > 1 ? FRcChart.Width / (c - 1) : 0; // one x value: no horizontal spread
    } else {
        slot = FRcChart.Width / c;
        half = double(QvGDIRoundEven(slot / 2));
        FBarWidth = QvGDIRoundEvenInt32(slot);
    }
    for (size_t j = 0; j < distinct.size(); ++j)
        FXAxis->AddValue(distinct[j], FRcChart.X + half + double(QvGDIRoundEven(slot * double(j))),
                         FRcChart.Y2(), GetXLabel(distinct[j] / FAxisXScale));
    // This is minus the distance between the first two ticks, so it takes at least two of them.
    FAnimateX =
        FAnimate && FXAxis->Count() >= 2 ? -(FXAxis->GetValues(1).FPx - FXAxis->First().FPx) : 0;
}

// Needs the ticks of both axes' build steps and the Y translator completed by AdjustYAxis. It sets
// only the pixel place of the point; CalculateSeries derives the rectangle from it.
void TQvGDIChartObject::ChartToClient(TQvGDIChartSerieValue& APoint) const {
    if (FXAxis->Count() > 0) {
        const TQvGDIChartAxisValue& first = FXAxis->First();
        const TQvGDIChartAxisValue& last = FXAxis->Last();
        // With a single x value the span is 0, so the division is skipped and the points stand on
        // that tick.
        const double span = last.FValue - first.FValue;
        APoint.FPx =
            first.FPx + FXTranslate.Base +
            (span != 0 ? (APoint.FX - FXTranslate.MinValue) / span * (last.FPx - first.FPx) : 0);
    }
    // Pixel y grows downwards, so the value is subtracted from the bottom: with the axis starting
    // at 40, Base 210 and 200 / 60 pixels per unit, y = 70 gives 210 - 100 = 110.
    APoint.FPy =
        FYTranslate.Base - (APoint.FY->GetAsFloat() - FYTranslate.MinValue) * FYTranslate.Scale;
}

void TQvGDIChartObject::CalculateSeries() {
    double bar = 0, shift = 0;
    const double barMargin = FBarMargin->GetAsFloat();
    if (FBarCount > 0) {
        // The bar series share the slot, less the margin. For a slot of 50, two series and a
        // margin of 0.25, a bar is 18.75 wide and the shift is (37.5 - 18.75) / 2 = 9.375, so the
        // two bars lie side by side with the pair centred on the tick.
        const double w = double(FBarWidth) / FBarCount;
        bar = (1 - barMargin) * w;
        shift = ((1 - barMargin) * FBarWidth - bar) / 2;
    }
    const double frame = FStrokeChart->Width()->GetAsFloat();
    // k numbers the bar series only, so that the bars of one x stand side by side in its slot
    // whatever line or area series come between them.
    int k = 0;
    for (const auto& s : *FSeries) {
        for (int i = 0; i < s->Count(); ++i) {
            TQvGDIChartSerieValue& p = *s->Items(i);
            // A point without a value is not placed and keeps its former pixel place and
            // rectangle.
            if (std::isnan(p.FY->GetAsFloat())) continue;
            ChartToClient(p);
            if (s->Kind() == qgskBar) {
                // A bar from 0 upwards has its top at the point, a negative one at the zero line.
                if (p.FY->GetAsFloat() >= 0)
                    p.FRc = TQvGDIRectF(p.FPx - bar / 2, p.FPy, bar, FYZero - p.FPy);
                else
                    p.FRc = TQvGDIRectF(p.FPx - bar / 2, FYZero, bar, p.FPy - FYZero);
                p.FRc.Offset(bar * k - shift, -frame);
            } else {
                p.FRc =
                    TQvGDIRectF(p.FPx - FMarkerSize, p.FPy - FMarkerSize, FMarkerSize, FMarkerSize);
            }
        }
        if (s->Kind() == qgskBar) ++k;
    }
}

bool TQvGDIChartObject::ClientToChart(int32_t AX, int32_t AY, double& ADataX,
                                      double& ADataY) const {
    // On false neither output is written. A scale of 0 would make the division below impossible.
    if (!FRcChart.Hit(AX, AY) || FYTranslate.Scale == 0) return false;
    // This reverses the y formula of ChartToClient: pixel 110 in its example gives 70 again.
    ADataY = (FYTranslate.Base - AY) / FYTranslate.Scale + FYTranslate.MinValue;
    if (FAxXOnePerValue) {
        // The x is that of the nearest tick, not one in between; at equal distance the earlier
        // tick wins, as the comparison is strict. Without ticks ADataX is left as it was, so the
        // caller should give it a start value.
        double best = DBL_MAX;
        for (const auto& tick : FXAxis->Ticks())
            if (std::fabs(tick.FPx - AX) < best) {
                best = std::fabs(tick.FPx - AX);
                ADataX = tick.FValue;
            }
    } else if (FXTranslate.Scale != 0) {
        ADataX = (AX - FXTranslate.Base) / FXTranslate.Scale + FXTranslate.MinValue;
    }
    return true;
}
