// Filter-effect records, their typed properties and the effect chain.
#include "graphics/foundation/QvGDIEffects.h"

#include "graphics/foundation/QvGDIUtils.h"

namespace {
// Shared by the index checks of the matrix property, the record and the chain, so that they raise
// the same exception. It does not return, so the callers need no else branch after it.
[[noreturn]] void OutOfRange() {
    throw QvGDIException("Argument out of range");
}
} // namespace

void TQvGDIEffectPropColor::SetValue(double AR, double AG, double AB, double AA) {
    FR = AR;
    FG = AG;
    FB = AB;
    FA = AA;
}

// MakeARGB takes the opacity first, while SetValue takes it last. Opaque red, set as (1, 0, 0, 1),
// gives 0xFFFF0000.
uint32_t TQvGDIEffectPropColor::ARGB() const {
    return MakeARGB(FA, FR, FG, FB);
}

// Negative sizes count as 0, since a negative int turned into a vector size would become a huge
// number. The cells start at 0: 5 rows by 4 columns hold 20 zeros.
TQvGDIEffectPropMatrix::TQvGDIEffectPropMatrix(TQvGDIEffectPropType AType, int ARows, int AColumns)
    : TQvGDIEffectProp(AType),
      FValues(ARows > 0 ? ARows : 0, std::vector<double>(AColumns > 0 ? AColumns : 0)) {}

double TQvGDIEffectPropMatrix::GetValues(int ARow, int ACol) const {
    // The row tests must stand before the column test, which reads the length of that row; the
    // short circuit keeps FValues[ARow] from being touched with a bad row.
    if (ARow < 0 || ARow >= Rows() || ACol < 0 || ACol >= int(FValues[ARow].size())) OutOfRange();
    return FValues[ARow][ACol];
}

void TQvGDIEffectPropMatrix::SetValues(int ARow, int ACol, double Value) {
    if (ARow < 0 || ARow >= Rows() || ACol < 0 || ACol >= int(FValues[ARow].size())) OutOfRange();
    FValues[ARow][ACol] = Value;
}

// The offset goes into the second row, V21 and V22. The other fields keep what an earlier
// operation left there, so a reader must look at Op first and take just the operands of that
// operation.
void TQvGDIEffectPropMatrix3x2::Translate(double ADX, double ADY) {
    FOp = moTranslate;
    F21 = ADX;
    F22 = ADY;
}

// V11 carries the angle as given, with no sine or cosine taken here; V21 and V22 carry the centre.
void TQvGDIEffectPropMatrix3x2::Rotate(double AAngle, double AX, double AY) {
    FOp = moRotate;
    F11 = AAngle;
    F21 = AX;
    F22 = AY;
}

// The factors sit in V21 and V22, not on the diagonal V11 and V22 where a finished scaling matrix
// would have them.
void TQvGDIEffectPropMatrix3x2::Scale(double ASX, double ASY) {
    FOp = moScale;
    F21 = ASX;
    F22 = ASY;
}

// Uses the same two fields as Translate and Scale; FOp alone tells the three apart.
void TQvGDIEffectPropMatrix3x2::Skew(double AFX, double AFY) {
    FOp = moSkew;
    F21 = AFX;
    F22 = AFY;
}

// The one operation that fills all six fields, so nothing of an earlier operation survives it.
void TQvGDIEffectPropMatrix3x2::Value(double A11, double A12, double A21, double A22, double A31,
                                      double A32) {
    FOp = moValue;
    F11 = A11;
    F12 = A12;
    F21 = A21;
    F22 = A22;
    F31 = A31;
    F32 = A32;
}

// ---- TQvGDIEffect ----------------------------------------------------------------------------

template <typename T> T* TQvGDIEffect::Add(std::unique_ptr<T> AProp) {
    // The plain pointer has to be taken before the move, which empties AProp. It stays good when
    // FProps grows, because the vector moves the owning pointers and not the properties
    // themselves.
    T* p = AProp.get();
    FProps.push_back(std::move(AProp));
    return p;
}

// The record keeps ownership; the caller gets a base pointer and picks the class to cast to from
// ValueType.
TQvGDIEffectProp* TQvGDIEffect::GetProps(int AIndex) const {
    if (AIndex < 0 || AIndex >= PropCount()) OutOfRange();
    return FProps[AIndex].get();
}

// The C++ type of the second argument picks the overload and with it the property class: true
// makes a Boolean, 1 an Integer and 1.0 a Float. Existing properties are not searched, so adding
// an id twice leaves two entries, in the order of the calls.
TQvGDIEffectPropBoolean* TQvGDIEffect::AddProp(TQvGDIEffectPropType AType, bool AValue) {
    auto p = Add(std::make_unique<TQvGDIEffectPropBoolean>(AType));
    p->FValue = AValue;
    return p;
}

// An unsigned 32-bit argument fits the bool, int32_t and double forms equally well and does not
// compile without a cast.
TQvGDIEffectPropInteger* TQvGDIEffect::AddProp(TQvGDIEffectPropType AType, int32_t AValue) {
    auto p = Add(std::make_unique<TQvGDIEffectPropInteger>(AType));
    p->FValue = AValue;
    return p;
}

TQvGDIEffectPropFloat* TQvGDIEffect::AddProp(TQvGDIEffectPropType AType, double AValue) {
    auto p = Add(std::make_unique<TQvGDIEffectPropFloat>(AType));
    p->FValue = AValue;
    return p;
}

TQvGDIEffectPropColor* TQvGDIEffect::AddPropColor(TQvGDIEffectPropType AType, double AR, double AG,
                                                  double AB, double AA) {
    // AddPropColor has a name of its own because four doubles passed to AddProp already mean a
    // vector.
    auto p = Add(std::make_unique<TQvGDIEffectPropColor>(AType));
    p->SetValue(AR, AG, AB, AA);
    return p;
}

TQvGDIEffectPropColor* TQvGDIEffect::AddPropColor(TQvGDIEffectPropType AType, uint32_t AColor,
                                                  double AA) {
    double r, g, b;
    // The colour value brings no opacity of its own, so AA is passed on beside the split
    // components. 0x00FF0000 with AA 0.5 is stored as R 1, G 0, B 0, A 0.5.
    SplitRGB(AColor, r, g, b);
    return AddPropColor(AType, r, g, b, AA);
}

TQvGDIEffectPropPoint2d* TQvGDIEffect::AddProp(TQvGDIEffectPropType AType, double AX, double AY) {
    auto p = Add(std::make_unique<TQvGDIEffectPropPoint2d>(AType));
    p->FX = AX;
    p->FY = AY;
    return p;
}

TQvGDIEffectPropPoint3d* TQvGDIEffect::AddProp(TQvGDIEffectPropType AType, double AX, double AY,
                                               double AZ) {
    auto p = Add(std::make_unique<TQvGDIEffectPropPoint3d>(AType));
    p->FX = AX;
    p->FY = AY;
    p->FZ = AZ;
    return p;
}

// One to four doubles after the id select Float, Point2d, Point3d or Vector, so dropping an
// argument still compiles but changes the class a consumer finds.
TQvGDIEffectPropVector* TQvGDIEffect::AddProp(TQvGDIEffectPropType AType, double AX1, double AY1,
                                              double AX2, double AY2) {
    auto p = Add(std::make_unique<TQvGDIEffectPropVector>(AType));
    p->FX1 = AX1;
    p->FY1 = AY1;
    p->FX2 = AX2;
    p->FY2 = AY2;
    return p;
}

TQvGDIEffectPropInteger* TQvGDIEffect::AddProp(TQvGDIEffectPropInterpolationModeType AValue) {
    // The mode type alone fixes the property id here, which is why the caller passes none;
    // qgepimCubic is stored as the integer 2.
    return AddProp(qgeptInterpolationMode, int32_t(AValue));
}

TQvGDIEffectPropInteger* TQvGDIEffect::AddProp(TQvGDIEffectPropBorderModeType AValue) {
    return AddProp(qgeptBorderMode, int32_t(AValue));
}

TQvGDIEffectPropInteger* TQvGDIEffect::AddProp(TQvGDIEffectPropBlendModeType AValue) {
    return AddProp(qgeptBlendMode, int32_t(AValue));
}

TQvGDIEffectPropInteger* TQvGDIEffect::AddProp(TQvGDIEffectPropType AType,
                                               TQvGDIEffectPropBorderEdgeModeType AValue) {
    // The cast is needed: with AValue itself this overload would be the best match again and call
    // itself without end.
    return AddProp(AType, int32_t(AValue));
}

TQvGDIEffectPropInteger* TQvGDIEffect::AddProp(TQvGDIEffectPropAlphaModeType AValue) {
    return AddProp(qgeptAlphaMode, int32_t(AValue));
}

TQvGDIEffectPropInteger* TQvGDIEffect::AddProp(TQvGDIEffectPropScaleModeType AValue) {
    return AddProp(qgeptScaleMode, int32_t(AValue));
}

TQvGDIEffectPropInteger* TQvGDIEffect::AddProp(TQvGDIEffectPropOptimizationType AValue) {
    return AddProp(qgeptOptimization, int32_t(AValue));
}

TQvGDIEffectPropInteger* TQvGDIEffect::AddProp(TQvGDIEffectPropType AType,
                                               TQvGDIEffectPropChannelSelectorType AValue) {
    // Cast for the same reason as the border edge form, to reach the int32_t overload instead of
    // this one.
    return AddProp(AType, int32_t(AValue));
}

TQvGDIEffectPropInteger* TQvGDIEffect::AddProp(TQvGDIEffectPropMorphologyModeType AValue) {
    return AddProp(qgeptMorphologyMode, int32_t(AValue));
}

TQvGDIEffectPropInteger* TQvGDIEffect::AddProp(TQvGDIEffectPropTurbulenceNoiseType AValue) {
    return AddProp(qgeptNoise, int32_t(AValue));
}

TQvGDIEffectPropMatrix* TQvGDIEffect::AddPropColorMatrix(TQvGDIEffectPropType AType, int ARows,
                                                         int AColumns) {
    // The size is fixed from here on; the caller fills the cells through SetValues on the returned
    // pointer.
    return Add(std::make_unique<TQvGDIEffectPropMatrix>(AType, ARows, AColumns));
}

TQvGDIEffectPropBitmap* TQvGDIEffect::AddPropBitmap(TQvGDIEffectPropType AType,
                                                    std::shared_ptr<TQvGDIBitmap> ABitmap) {
    TQvGDIEffectPropBitmap* p = Add(std::make_unique<TQvGDIEffectPropBitmap>(AType));
    // Moving takes over the caller's reference without counting it up and down again. A null
    // pointer is accepted and stored.
    p->FBitmap = std::move(ABitmap);
    return p;
}

TQvGDIEffectPropMatrix3x2* TQvGDIEffect::AddMatrix3x2() {
    // The id is the same for the five operations below; they differ just in the operation and
    // operands set afterwards.
    return Add(std::make_unique<TQvGDIEffectPropMatrix3x2>(qgeptTransformMatrix3x2));
}

// Several such calls leave several matrix properties in call order. Nothing is multiplied together
// here.
TQvGDIEffectPropMatrix3x2* TQvGDIEffect::AddPropTranslate(double ADX, double ADY) {
    auto p = AddMatrix3x2();
    p->Translate(ADX, ADY);
    return p;
}

TQvGDIEffectPropMatrix3x2* TQvGDIEffect::AddPropRotate(double AAngle, double AX, double AY) {
    auto p = AddMatrix3x2();
    p->Rotate(AAngle, AX, AY);
    return p;
}

TQvGDIEffectPropMatrix3x2* TQvGDIEffect::AddPropScale(double ASX, double ASY) {
    auto p = AddMatrix3x2();
    p->Scale(ASX, ASY);
    return p;
}

TQvGDIEffectPropMatrix3x2* TQvGDIEffect::AddPropSkew(double AFX, double AFY) {
    auto p = AddMatrix3x2();
    p->Skew(AFX, AFY);
    return p;
}

TQvGDIEffectPropMatrix3x2* TQvGDIEffect::AddPropMatrix(double AA, double AB, double AC, double AD,
                                                       double AE, double AF) {
    auto p = AddMatrix3x2();
    p->Value(AA, AB, AC, AD, AE, AF);
    return p;
}

// ---- TQvGDIEffects ---------------------------------------------------------------------------

TQvGDIEffect* TQvGDIEffects::GetItems(int AIndex) const {
    // The check also turns away -1, which Last relies on.
    if (AIndex < 0 || AIndex >= Count()) OutOfRange();
    return FEffects[AIndex].get();
}

TQvGDIEffect* TQvGDIEffects::Last() const {
    // An empty chain asks for index -1, so GetItems raises the exception.
    return GetItems(Count() - 1);
}

TQvGDIEffect* TQvGDIEffects::Add(TQvGDIEffectType AType) {
    // The record lives on the heap, so the returned pointer outlasts later additions that make the
    // vector reallocate.
    FEffects.push_back(std::make_unique<TQvGDIEffect>(AType));
    return FEffects.back().get();
}

TQvGDIEffectComposite* TQvGDIEffects::AddBlend(TQvGDIEffect* AIn1, TQvGDIEffect* AIn2) {
    // Built here and not through Add, which creates a plain TQvGDIEffect with no place for inputs.
    auto e = std::make_unique<TQvGDIEffectComposite>(qgetBlend, AIn1, AIn2);
    TQvGDIEffectComposite* p = e.get();
    FEffects.push_back(std::move(e));
    return p;
}

TQvGDIEffectComposite* TQvGDIEffects::AddComposite(TQvGDIEffect* AIn1, TQvGDIEffect* AIn2,
                                                   bool AArithmetic) {
    // The flag chooses just the kind. The coefficients of the arithmetic form or the mode of the
    // plain one are left for the caller to add as properties.
    auto e = std::make_unique<TQvGDIEffectComposite>(
        AArithmetic ? qgetArithmeticComposite : qgetComposite, AIn1, AIn2);
    TQvGDIEffectComposite* p = e.get();
    FEffects.push_back(std::move(e));
    return p;
}

TQvGDIEffect* TQvGDIEffects::GaussianBlur(double AStandardDeviation) {
    TQvGDIEffect* e = Add(qgetGaussianBlur);
    // The double argument makes this a Float property.
    e->AddProp(qgeptStandardDeviation, AStandardDeviation);
    return e;
}

TQvGDIEffect* TQvGDIEffects::Morphology(int32_t AWidth, int32_t AHeight, bool AErode) {
    TQvGDIEffect* e = Add(qgetMorphology);
    e->AddProp(qgeptWidth, AWidth);
    e->AddProp(qgeptHeight, AHeight);
    // The 1 is the ordinal of qgepmmtDilate. Erosion writes no mode at all, so a missing mode has
    // to be read as erosion: (3, 5, false) leaves width 3, height 5 and mode 1, while (3, 5, true)
    // leaves just the two sizes.
    if (!AErode) e->AddProp(qgeptMorphologyMode, int32_t(1));
    return e;
}

TQvGDIEffect* TQvGDIEffects::Shadow(double, double, double) {
    return Add(qgetShadow);
}
