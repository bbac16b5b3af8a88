// The transform functions and the transform list.
#include "graphics/model/QvGDITransforms.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIAnimate.h"
#include "graphics/model/QvGDIManagerIntf.h"

#include <cmath>
#include <numbers>

namespace {
// Parameters are kept as doubles; they are narrowed to float only here, when a matrix is built.
float F(const TQvGDIValue* AValue) {
    return static_cast<float>(AValue->GetAsFloat());
}

// Angles are stored in degrees. The conversion is done in double and narrowed last, so 180 becomes
// the float nearest to pi.
float Radians(const TQvGDIValue* AAngle) {
    return static_cast<float>(AAngle->GetAsFloat() * std::numbers::pi / 180.0);
}

// "label" + display text of the value (empty for a number value).
std::string Part(const char* ALabel, const TQvGDIValue* AValue) {
    return ALabel + AValue->AsText();
}

// "X: <x> Y: <y>", the text of a translation or scaling.
std::string PairText(const TQvGDIValue* AX, const TQvGDIValue* AY) {
    return Part("X: ", AX) + Part(" Y: ", AY);
}

// x := first, y := second or, with one number, the first; an empty list changes nothing.
void SetPair(TQvGDIValue* AX, TQvGDIValue* AY, const std::vector<double>& AValues) {
    if (AValues.empty()) return;
    AX->SetAsFloat(AValues[0]);
    AY->SetAsFloat(AValues.size() >= 2 ? AValues[1] : AValues[0]);
}

// A null owner is accepted and gives a null manager, which callers must test before they report an
// error through it.
TQvGDIManagerIntf* ManagerOf(TQvGDIValueOwner* AOwner) {
    return AOwner ? AOwner->OwnerManager() : nullptr;
}
} // namespace

// ---- TQvGDITransform -------------------------------------------------------------------------

TQvGDITransform::TQvGDITransform(TQvGDIValueOwner* AOwner) : FOwner(AOwner) {
    // This body runs before the initializers of the derived kinds call AddParam, so the arena is
    // already set when the first parameter is made.
    if (AOwner) SetValueArena(AOwner->OwnerArena());
}

TQvGDITransform::~TQvGDITransform() {
    // The animation was built with a pointer to this transform, so it goes first, while the
    // parameter values still exist. Left to the member destructors, it would go only after Clear.
    FAnimate.reset();
    Clear();
}

// The kinds keep the returned pointer in their own fields, so it is valid only as long as the bag
// still holds the value.
TQvGDIValue* TQvGDITransform::AddParam(double ADefault) {
    TQvGDIValue* v = AddValueFloat(FOwner, ADefault);
    v->SetCanAnimate(false);
    return v;
}

TQvGDIValue* TQvGDITransform::FindValue(const std::string& AName) {
    // "animate.<name>" is the animation's value of that name ("animate.repeat").
    if (!FAnimate) return nullptr;
    // The bare name is passed on whole, while the next line cuts the eight characters of the
    // prefix: "animate.repeat" arrives at the animation as "repeat".
    if (AName == "animate") return FAnimate->FindValue(AName);
    if (AName.starts_with("animate.")) return FAnimate->FindValue(AName.substr(8));
    return nullptr;
}

// A second call builds a new animation and destroys the former one, so pointers from an earlier
// call or from Animate() must not be kept. Type() is virtual here, so this needs a fully
// constructed transform.
TQvGDIAnimateTransform* TQvGDITransform::AddAnimate() {
    FAnimate = std::make_unique<TQvGDIAnimateTransform>(FOwner, Type(), this);
    return FAnimate.get();
}

void TQvGDITransform::RemoveAnimate() {
    FAnimate.reset();
}

// Only the parsing happens here. The numbers go to the virtual overload, so each kind decides how
// many it needs and what a short list means.
void TQvGDITransform::SetValues(const std::string& AText) {
    TDynDoubleArray values;
    SvgStrToFloatArray(AText, values, 1);
    SetValues(values);
}

// ---- Kinds -----------------------------------------------------------------------------------

TQvGDITransformTranslate::TQvGDITransformTranslate(TQvGDIValueOwner* AOwner)
    : TQvGDITransform(AOwner), FX(AddParam(0)), FY(AddParam(0)) {}

TQvGDIMatrix TQvGDITransformTranslate::Matrix() const {
    return TQvGDIMatrix::Translation(F(FX), F(FY));
}

// The pointers to members in these rows tie each name to the field that holds its value; a new
// parameter needs a row here as well as its AddParam call.
const TQvGDIProperty<TQvGDITransformTranslate> TQvGDITransformTranslate::PropertyTable[] = {
    {"x", QvGDIGet<&TQvGDITransformTranslate::FX>},
    {"y", QvGDIGet<&TQvGDITransformTranslate::FY>},
};

QVGDI_PROPERTY_LOOKUPS(TQvGDITransformTranslate, TQvGDITransform)

std::string TQvGDITransformTranslate::AsText() const {
    return PairText(FX, FY);
}

// One number fills both axes: "5" gives (5, 5). The named Add of the list treats a single number
// differently and leaves y at 0.
void TQvGDITransformTranslate::SetValues(const std::vector<double>& AValues) {
    SetPair(FX, FY, AValues);
}

TQvGDITransformScale::TQvGDITransformScale(TQvGDIValueOwner* AOwner)
    : TQvGDITransform(AOwner), FScaleX(AddParam(1)), FScaleY(AddParam(1)) {}

TQvGDIMatrix TQvGDITransformScale::Matrix() const {
    return TQvGDIMatrix::Scaling(F(FScaleX), F(FScaleY));
}

// Each parameter has two rows because the spelling marked qpuFind is lower case while the one
// marked qpuName has the capital of the axis. Both rows must point to the same field.
const TQvGDIProperty<TQvGDITransformScale> TQvGDITransformScale::PropertyTable[] = {
    {"scalex", QvGDIGet<&TQvGDITransformScale::FScaleX>, qpuFind},
    {"scaleX", QvGDIGet<&TQvGDITransformScale::FScaleX>, qpuName},
    {"scaley", QvGDIGet<&TQvGDITransformScale::FScaleY>, qpuFind},
    {"scaleY", QvGDIGet<&TQvGDITransformScale::FScaleY>, qpuName},
};

QVGDI_PROPERTY_LOOKUPS(TQvGDITransformScale, TQvGDITransform)

std::string TQvGDITransformScale::AsText() const {
    return PairText(FScaleX, FScaleY);
}

void TQvGDITransformScale::SetValues(const std::vector<double>& AValues) {
    SetPair(FScaleX, FScaleY, AValues);
}

TQvGDITransformRotate::TQvGDITransformRotate(TQvGDIValueOwner* AOwner)
    : TQvGDITransform(AOwner), FAngle(AddParam(0)), FPivX(AddParam(0)), FPivY(AddParam(0)) {}

// Under row vectors the leftmost factor acts first: the pivot moves to the origin, the rotation
// turns about it, and the last factor moves it back. With pivot (10, 0) the point (10, 0) goes to
// (0, 0), stays there under every angle and returns to (10, 0).
TQvGDIMatrix TQvGDITransformRotate::Matrix() const {
    const float px = F(FPivX), py = F(FPivY);
    return TQvGDIMatrix::Translation(-px, -py) * TQvGDIMatrix::Rotation(Radians(FAngle)) *
           TQvGDIMatrix::Translation(px, py);
}

// The pivot is listed as pivx and pivy under qpuFind but as x and y under qpuName, so the two
// spellings are not interchangeable.
const TQvGDIProperty<TQvGDITransformRotate> TQvGDITransformRotate::PropertyTable[] = {
    {"angle", QvGDIGet<&TQvGDITransformRotate::FAngle>},
    {"pivx", QvGDIGet<&TQvGDITransformRotate::FPivX>, qpuFind},
    {"x", QvGDIGet<&TQvGDITransformRotate::FPivX>, qpuName},
    {"pivy", QvGDIGet<&TQvGDITransformRotate::FPivY>, qpuFind},
    {"y", QvGDIGet<&TQvGDITransformRotate::FPivY>, qpuName},
};

QVGDI_PROPERTY_LOOKUPS(TQvGDITransformRotate, TQvGDITransform)

std::string TQvGDITransformRotate::AsText() const {
    return Part("X: ", FPivX) + Part(" Y: ", FPivY) + Part(" A: ", FAngle);
}

// The numbers are angle, pivot x, pivot y. "45" leaves the pivot as it was, "45 10" puts it at
// (10, 10), and "45 10 20" at (10, 20).
void TQvGDITransformRotate::SetValues(const std::vector<double>& AValues) {
    if (AValues.empty()) return;
    FAngle->SetAsFloat(AValues[0]);
    if (AValues.size() >= 2) {
        FPivX->SetAsFloat(AValues[1]);
        // With three numbers pivot y is stored here first and then overwritten below, so it can go
        // through two change cycles.
        FPivY->SetAsFloat(AValues[1]);
    }
    if (AValues.size() >= 3) FPivY->SetAsFloat(AValues[2]);
}

TQvGDITransformSkew::TQvGDITransformSkew(TQvGDIValueOwner* AOwner, bool AIsY)
    : TQvGDITransform(AOwner), FIsY(AIsY), FAngle(AddParam(0)) {}

// For a row vector, m21 adds a share of y to x and m12 a share of x to y. At 45 degrees the
// tangent is 1, so skewX takes (0, 10) to (10, 10) and skewY takes (10, 0) to (10, 10). The other
// elements are left as constructed, so this relies on a new matrix being the identity.
TQvGDIMatrix TQvGDITransformSkew::Matrix() const {
    TQvGDIMatrix m;
    const float t = std::tan(Radians(FAngle));
    if (FIsY)
        m.m12 = t;
    else
        m.m21 = t;
    return m;
}

const TQvGDIProperty<TQvGDITransformSkew> TQvGDITransformSkew::PropertyTable[] = {
    {"angle", QvGDIGet<&TQvGDITransformSkew::FAngle>},
};

QVGDI_PROPERTY_LOOKUPS(TQvGDITransformSkew, TQvGDITransform)

std::string TQvGDITransformSkew::AsText() const {
    return Part("A: ", FAngle);
}

void TQvGDITransformSkew::SetValues(const std::vector<double>& AValues) {
    if (!AValues.empty()) FAngle->SetAsFloat(AValues[0]);
}

// The parameters are added in the order m11, m12, m21, m22, m31, m32, which the accessors,
// AsMatrix, AsText and SetValues all index by position.
TQvGDITransformMatrix::TQvGDITransformMatrix(TQvGDIValueOwner* AOwner) : TQvGDITransform(AOwner) {
    for (auto& m : Fm)
        m = AddParam(0);
}

// The order is that of the six numbers of the SVG matrix function, with the translation last: 1 0
// 0 1 5 7 moves a point by (5, 7).
TQvGDIMatrix TQvGDITransformMatrix::AsMatrix() const {
    TQvGDIMatrix m;
    m.m11 = F(Fm[0]);
    m.m12 = F(Fm[1]);
    m.m21 = F(Fm[2]);
    m.m22 = F(Fm[3]);
    m.m31 = F(Fm[4]);
    m.m32 = F(Fm[5]);
    return m;
}

std::string TQvGDITransformMatrix::AsText() const {
    // Each label after the first begins with a space, which is the separator when the parts are
    // joined.
    static const char* const labels[] = {"m11: ", " m12: ", " m21: ", " m22: ", " m31: ", " m32: "};
    std::string s;
    for (int i = 0; i < 6; ++i)
        s += Part(labels[i], Fm[i]);
    return s;
}

// Checking the count first keeps a short list from leaving a half-replaced matrix. Numbers after
// the sixth are ignored.
void TQvGDITransformMatrix::SetValues(const std::vector<double>& AValues) {
    if (AValues.size() < 6) return;
    for (int i = 0; i < 6; ++i)
        Fm[i]->SetAsFloat(AValues[i]);
}

// Gives the exact kind asked for, so Append can copy a matrix transform as a matrix; the list's
// Add by type would turn it into a translation. The caller owns the result, which is in no list
// yet.
std::unique_ptr<TQvGDITransform> QvGDICreateTransform(TQvGDIMatrixType AType,
                                                      TQvGDIValueOwner* AOwner) {
    switch (AType) {
    case qgmtTranslate:
        return std::make_unique<TQvGDITransformTranslate>(AOwner);
    case qgmtScale:
        return std::make_unique<TQvGDITransformScale>(AOwner);
    case qgmtRotate:
        return std::make_unique<TQvGDITransformRotate>(AOwner);
    case qgmtSkewX:
        return std::make_unique<TQvGDITransformSkewX>(AOwner);
    case qgmtSkewY:
        return std::make_unique<TQvGDITransformSkewY>(AOwner);
    case qgmtMatrix:
        return std::make_unique<TQvGDITransformMatrix>(AOwner);
    }
    throw QvGDIException("__TODO__");
}

// ---- TQvGDITransforms ------------------------------------------------------------------------

TQvGDITransforms::TQvGDITransforms(TQvGDIValueOwner* AOwner)
    : TQvGDIObjectList(ManagerOf(AOwner), "Transforms"), FOwner(AOwner) {}

// The base Add must be named in full, since the Add overloads of this class hide it. It returns
// the element type, and the cast back to T holds because the object was made as a T just before.
template <class T> T* TQvGDITransforms::AddKind() {
    return static_cast<T*>(
        TQvGDIObjectList::Add(QvGDIArenaNew<T>(FOwner ? FOwner->OwnerArena() : nullptr, FOwner)));
}

TQvGDITransformTranslate* TQvGDITransforms::AddTranslate() {
    return AddKind<TQvGDITransformTranslate>();
}
TQvGDITransformScale* TQvGDITransforms::AddScale() {
    return AddKind<TQvGDITransformScale>();
}
TQvGDITransformRotate* TQvGDITransforms::AddRotate() {
    return AddKind<TQvGDITransformRotate>();
}
TQvGDITransformSkewX* TQvGDITransforms::AddSkewX() {
    return AddKind<TQvGDITransformSkewX>();
}
TQvGDITransformSkewY* TQvGDITransforms::AddSkewY() {
    return AddKind<TQvGDITransformSkewY>();
}
TQvGDITransformMatrix* TQvGDITransforms::AddMatrix() {
    return AddKind<TQvGDITransformMatrix>();
}

// Matrix falls into the default and becomes a translation, in step with GetTransformType. Callers
// that want a real matrix transform use AddMatrix or the Add by name.
TQvGDITransform* TQvGDITransforms::Add(TQvGDIMatrixType AType) {
    switch (AType) {
    case qgmtScale:
        return AddScale();
    case qgmtRotate:
        return AddRotate();
    case qgmtSkewX:
        return AddSkewX();
    case qgmtSkewY:
        return AddSkewY();
    default:
        return AddTranslate();
    }
}

// The number count is checked before anything is added, so a rejected function leaves the list as
// it was. Names are compared with their case: "skewX" is known, "skewx" is not.
TQvGDITransform* TQvGDITransforms::Add(const std::string& AName, const std::vector<double>& AVals) {
    const size_t n = AVals.size();
    TQvGDIManagerIntf* m = ManagerOf(FOwner);
    // Without a manager no message is sent, and the null result is the only sign of failure.
    auto badCount = [&]() -> TQvGDITransform* {
        if (m)
            m->Error("Invalid number of arguments (" + std::to_string(n) + ") in Transform/" +
                     AName);
        return nullptr;
    };
    if (AName == "rotate") {
        // Two numbers are refused here, although SetValues of a rotation would accept them as an
        // angle and one shared pivot coordinate.
        if (n != 1 && n != 3) return badCount();
        TQvGDITransform* t = AddRotate();
        t->SetValues(AVals);
        return t;
    }
    if (AName == "skewX" || AName == "skewY") {
        if (n != 1) return badCount();
        TQvGDITransform* t = AName == "skewX" ? Add(qgmtSkewX) : Add(qgmtSkewY);
        t->SetValues(AVals);
        return t;
    }
    if (AName == "scale") {
        if (n != 1 && n != 2) return badCount();
        TQvGDITransform* t = AddScale();
        t->SetValues(AVals);
        return t;
    }
    if (AName == "translate") {
        if (n != 1 && n != 2) return badCount();
        // The coordinates are set one by one instead of through SetValues, which would copy a
        // single number to y. So translate(5) moves by (5, 0), as SVG defines it.
        TQvGDITransformTranslate* t = AddTranslate();
        t->X()->SetAsFloat(AVals[0]);
        if (n == 2) t->Y()->SetAsFloat(AVals[1]);
        return t;
    }
    if (AName == "matrix") {
        if (n != 6) return badCount();
        TQvGDITransformMatrix* t = AddMatrix();
        t->SetValues(AVals);
        return t;
    }
    if (m) m->Error("Unknown function " + AName + " in Transform");
    return nullptr;
}

// Looks only among transforms with tag 0, the tag a new transform starts with, so a second call
// finds what the first one added. Asked for a matrix, it finds or adds a translation.
TQvGDITransform* TQvGDITransforms::AddOrGet(TQvGDIMatrixType AType) {
    TQvGDITransform* t = Find(AType, 0);
    return t ? t : Add(AType);
}

// The first match in list order wins. A requested matrix is mapped to translate before the
// comparison, so this lookup does not return matrix transforms; FirstOf compares the exact kind.
TQvGDITransform* TQvGDITransforms::Find(TQvGDIMatrixType AType, int32_t ATag) const {
    const TQvGDIMatrixType kind = GetTransformType(AType);
    for (const auto& t : FItems)
        if (t->Type() == kind && t->Tag() == ATag) return t.get();
    return nullptr;
}

void TQvGDITransforms::Remove(TQvGDIMatrixType AType, int32_t ATag) {
    const TQvGDIMatrixType kind = GetTransformType(AType);
    // Goes backwards because deleting an item shifts the later ones down; counting up would skip
    // the neighbour of each deleted item.
    for (int i = Count() - 1; i >= 0; --i)
        if (FItems[i]->Type() == kind && FItems[i]->Tag() == ATag) Delete(i);
}

void TQvGDITransforms::Remove(TQvGDITransform* ATrans) {
    const int i = IndexOf(ATrans);
    if (i >= 0) Delete(i);
}

void TQvGDITransforms::Assign(const TQvGDITransforms& ATransforms) {
    // Without this test, assigning a list to itself would clear the source before it could be
    // copied.
    if (&ATransforms == this) return;
    Clear();
    Append(ATransforms);
}

// The count is taken once because appending a list to itself makes it grow: three items become six
// and the loop ends, while testing Count() each time would never end. Only the value bag is handed
// over in this loop; the tag is not set here.
void TQvGDITransforms::Append(const TQvGDITransforms& ATransforms) {
    const int n = ATransforms.Count(); // the source may be this list
    for (int i = 0; i < n; ++i) {
        TQvGDITransform* src = ATransforms.Items(i);
        auto t = QvGDICreateTransform(src->Type(), FOwner);
        t->TQvGDIValues::Assign(src);
        TQvGDIObjectList::Add(std::move(t));
    }
}

// The split is at the first dot, so "rotate.animate.repeat" asks the rotation for
// "animate.repeat". Without a dot the whole text is the function name and the rest is empty. Once
// a transform with that name is found its answer is final, even when null.
TQvGDIValue* TQvGDITransforms::FindValue(const std::string& AName) const {
    const size_t dot = AName.find('.');
    const std::string func = AName.substr(0, dot);
    const std::string rest = dot == std::string::npos ? std::string() : AName.substr(dot + 1);
    for (const auto& t : FItems)
        if (t->DisplayName() == func) return t->FindValue(rest);
    return nullptr;
}

std::string TQvGDITransforms::FindValueName(const TQvGDIValue*) const {
    return {};
}

// A plain sum in degrees that leaves pivots out of account and does not wrap: 350 and 20 give 370.
double TQvGDITransforms::GetRotate() const {
    double sum = 0;
    for (const auto& t : FItems)
        if (t->Type() == qgmtRotate)
            sum += static_cast<TQvGDITransformRotate*>(t.get())->Angle()->GetAsFloat();
    return sum;
}

// The tag tells several rotations in one list apart: a known tag is updated in place, a new one is
// added at the end. The pivot is overwritten too, so the overload with only an angle resets it to
// (0, 0) on the rotation with tag 0.
TQvGDITransformRotate* TQvGDITransforms::Rotate(double AAngle, double APivX, double APivY,
                                                int32_t ATag) {
    auto* t = static_cast<TQvGDITransformRotate*>(Find(qgmtRotate, ATag));
    if (!t) {
        t = AddRotate();
        t->SetTag(ATag);
    }
    t->Angle()->SetAsFloat(AAngle);
    t->PivX()->SetAsFloat(APivX);
    t->PivY()->SetAsFloat(APivY);
    return t;
}

namespace {
// Ignores tags and compares the kind without the mapping used by Find. The cast is unchecked, so T
// must be a class that reports AType.
template <class T> T* FirstOf(const TQvGDITransforms& AList, TQvGDIMatrixType AType) {
    for (const auto& t : AList)
        if (t->Type() == AType) return static_cast<T*>(t.get());
    return nullptr;
}
} // namespace

void TQvGDITransforms::SkewX(double AAngle) {
    auto* t = FirstOf<TQvGDITransformSkew>(*this, qgmtSkewX);
    (t ? t : AddSkewX())->Angle()->SetAsFloat(AAngle);
}

void TQvGDITransforms::SkewY(double AAngle) {
    auto* t = FirstOf<TQvGDITransformSkew>(*this, qgmtSkewY);
    (t ? t : AddSkewY())->Angle()->SetAsFloat(AAngle);
}

// An existing scale is changed where it stands, which keeps its place in the composition; only a
// missing one is added at the end.
void TQvGDITransforms::Scale(double AScaleX, double AScaleY) {
    auto* t = FirstOf<TQvGDITransformScale>(*this, qgmtScale);
    if (!t) t = AddScale();
    t->ScaleX()->SetAsFloat(AScaleX);
    t->ScaleY()->SetAsFloat(AScaleY);
}

void TQvGDITransforms::Translate(double AX, double AY) {
    auto* t = FirstOf<TQvGDITransformTranslate>(*this, qgmtTranslate);
    if (!t) t = AddTranslate();
    t->X()->SetAsFloat(AX);
    t->Y()->SetAsFloat(AY);
}

void TQvGDITransforms::Matrix(double Am11, double Am12, double Am21, double Am22, double Am31,
                              double Am32) {
    // The vector type is written out to select the number overload of SetValues, as there is one
    // for text too.
    if (auto* t = FirstOf<TQvGDITransformMatrix>(*this, qgmtMatrix))
        t->SetValues(std::vector<double>{Am11, Am12, Am21, Am22, Am31, Am32});
}

// Each matrix is multiplied on the left, so later functions reach a point earlier. For
// translate(10, 0) scale(2) on an identity matrix, the point (3, 0) is first scaled to (6, 0) and
// then moved to (16, 0). Swapping the factors would give (26, 0).
void TQvGDITransforms::Apply(TQvGDIMatrix& AMatrix) const {
    for (const auto& t : FItems)
        AMatrix = t->Matrix() * AMatrix;
}

TQvGDIMatrix TQvGDITransforms::AsMatrix() const {
    // The start must be the identity for the result to be the list's matrix alone.
    TQvGDIMatrix m;
    Apply(m);
    return m;
}
