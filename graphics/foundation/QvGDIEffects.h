/*
 * Stores filter effects as plain data and draws nothing. A producer asks TQvGDIEffects for a
 * record and adds properties through the returned pointer; a consumer walks the records by index,
 * reads Type_ and uses ValueType to choose the class a property is cast to. The chain owns its
 * records and a record owns its properties, so the pointers handed out are borrowed and end with
 * Clear or with the chain. Composite records point at other records by address, which is why
 * records are neither copied nor moved once made.
 */
#pragma once
// The renderer-neutral description of a filter effect: a chain of effect records, each naming an
// effect kind and carrying typed properties; a composite record names up to two earlier records
// of the chain as its inputs (none meaning the source graphic). Back-ends read the kinds and
// properties they support and ignore the rest. Kinds and property ids follow the common set of
// built-in image effects (affine transform, blend, blur, colour matrix, lighting ...).
#include <cstdint>
#include <memory>
#include <vector>

// The chain creates qgetBlend, qgetComposite and qgetArithmeticComposite as TQvGDIEffectComposite,
// and its other kinds as plain TQvGDIEffect. A consumer may therefore cast to the composite class
// by kind, as long as new kinds with inputs are built the same way.
enum TQvGDIEffectType : uint8_t {
    qget2DAffineTransform,
    qget3DPerspectiveTransform,
    qget3DTransform,
    qgetArithmeticComposite,
    qgetAtlas,
    qgetBitmapSource,
    qgetBlend,
    qgetBorder,
    qgetBrightness,
    qgetColorMatrix,
    qgetComposite,
    qgetConvolveMatrix,
    qgetCrop,
    qgetDirectionalBlur,
    qgetDiscreteTransfer,
    qgetDisplacementMap,
    qgetDistantDiffuse,
    qgetDistantSpecular,
    qgetDpiCompensation,
    qgetFlood,
    qgetGammaTransfer,
    qgetGaussianBlur,
    qgetScale,
    qgetHistogram,
    qgetHueRotation,
    qgetLinearTransfer,
    qgetLuminanceToAlpha,
    qgetMorphology,
    qgetOpacityMetadata,
    qgetPerspectiveTransform,
    qgetPointDiffuse,
    qgetPointSpecular,
    qgetPremultiply,
    qgetSaturation,
    qgetShadow,
    qgetSpotDiffuse,
    qgetSpotSpecular,
    qgetTableTransfer,
    qgetTile,
    qgetTurbulence,
    qgetUnPremultiply,
};

// An id tells what a value is for, not how it is stored; the class of the property, seen through
// ValueType, tells that. Nothing checks that an id is paired with a fitting class, so producer and
// consumer have to agree on it.
enum TQvGDIEffectPropType : uint8_t {
    qgeptAlphaAmplitude,
    qgeptAlphaExponent,
    qgeptAlphaOffset,
    qgeptAlphaMode,
    qgeptAlphaDisable,
    qgeptAlphaTable,
    qgeptAlphaSlope,
    qgeptAlphaYIntercep,
    qgeptAngle,
    qgeptArithmeticCoefficients,
    qgeptAzimuth,
    qgeptBaseFrequency,
    qgeptBias,
    qgeptBitmap,
    qgeptBlackPoint,
    qgeptBlendMode,
    qgeptBlueAmplitude,
    qgeptBlueExponent,
    qgeptBlueOffset,
    qgeptBlueDisable,
    qgeptBlueTable,
    qgeptBlueSlope,
    qgeptBlueYIntercep,
    qgeptBorderEdgeModeX,
    qgeptBorderEdgeModeY,
    qgeptBorderMode,
    qgeptCenterPoint,
    qgeptClampOutput,
    qgeptCoefficients,
    qgeptColor,
    qgeptColorMatrix,
    qgeptCompositeMode,
    qgeptConstant,
    qgeptDepth,
    qgeptDivisor,
    qgeptElevation,
    qgeptFocus,
    qgeptGlobalOffset,
    qgeptGreenAmplitude,
    qgeptGreenExponent,
    qgeptGreenOffset,
    qgeptGreenDisable,
    qgeptGreenTable,
    qgeptGreenSlope,
    qgeptGreenYIntercep,
    qgeptHeight,
    qgeptInputDPI,
    qgeptInputPaddingRect,
    qgeptInputOpaqueRect,
    qgeptInputRect,
    qgeptInterpolationMode,
    qgeptKernelMatrix,
    qgeptKernelOffset,
    qgeptKernelSizeX,
    qgeptKernelSizeY,
    qgeptKernelUnitLength,
    qgeptLightPosition,
    qgeptLimitingConeAngle,
    qgeptLocalOffset,
    qgeptMorphologyMode,
    qgeptNoise,
    qgeptNumOctaves,
    qgeptOffset,
    qgeptOptimization,
    qgeptPerspectiveOrigin,
    qgeptPointsAt,
    qgeptPropDepth,
    qgeptPreserveAlpha,
    qgeptRect,
    qgeptRedAmplitude,
    qgeptRedExponent,
    qgeptRedOffset,
    qgeptRedDisable,
    qgeptRedTable,
    qgeptRedSlope,
    qgeptRedYIntercep,
    qgeptRotation,
    qgeptRotationOrigin,
    qgeptSaturation,
    qgeptScale,
    qgeptScaleMode,
    qgeptSeed,
    qgeptSharpness,
    qgeptSize,
    qgeptSpecularExponent,
    qgeptStandardDeviation,
    qgeptStitchable,
    qgeptSurfaceScale,
    qgeptTransformMatrix3x2,
    qgeptTransformMatrix4x4,
    qgeptWidth,
    qgeptWhitePoint,
    qgeptXChannelSelector,
    qgeptYChannelSelector,
};

// Each value is returned by exactly one property class below, so it is enough to choose a static
// cast from TQvGDIEffectProp. A new property class needs a value of its own here.
enum TQvGDIEffectPropValueType : uint8_t {
    qgepvtBoolean,
    qgepvtInteger,
    qgepvtFloat,
    qgepvtColor,
    qgepvtMatrix3x2,
    qgepvtMatrix4x4,
    qgepvtPoint2d,
    qgepvtPoint3d,
    qgepvtVector,
    qgepvtArray,
    qgepvtMatrix,
    qgepvtBitmap,
};

// The ordinals of this and the following mode enumerations end up in Integer properties, where the
// enumeration type is lost. Inserting or reordering names changes what a consumer reads.
enum TQvGDIEffectPropInterpolationModeType : uint8_t {
    qgepimNearestNeighbor,
    qgepimLinear,
    qgepimCubic,
    qgepimMultiSampleLinear,
    qgepimAnisotropic,
    qgepimHighQualityCubic,
    qgepimFant,
    qgepimMipmapLinear,
};

// Shares the prefix qgepbmt with the blend modes. Both enumerations are unscoped, so their names
// live in one scope and must not collide.
enum TQvGDIEffectPropBorderModeType : uint8_t {
    qgepbmtSoft,
    qgepbmtHard,
};

// Counted from 0 in this order: qgepbmtMultiply is stored as 0, qgepbmtOverlay as 11 and
// qgepbmtDivision as 25.
enum TQvGDIEffectPropBlendModeType : uint8_t {
    qgepbmtMultiply,
    qgepbmtScreen,
    qgepbmtDarken,
    qgepbmtLighten,
    qgepbmtDissolve,
    qgepbmtColorBurn,
    qgepbmtLinearBurn,
    qgepbmtDarkerBolor,
    qgepbmtLighterColor,
    qgepbmtColorDodge,
    qgepbmtLinearDodge,
    qgepbmtOverlay,
    qgepbmtSoftLight,
    qgepbmtHardLight,
    qgepbmtVividLight,
    qgepbmtLinearLight,
    qgepbmtPinLight,
    qgepbmtHardMix,
    qgepbmtDifference,
    qgepbmtExclusion,
    qgepbmtHue,
    qgepbmtSaturation,
    qgepbmtColor,
    qgepbmtLuminosity,
    qgepbmtSubtract,
    qgepbmtDivision,
};

// Used for two ids, qgeptBorderEdgeModeX and qgeptBorderEdgeModeY, so its AddProp form takes the
// id as well.
enum TQvGDIEffectPropBorderEdgeModeType : uint8_t {
    qgepbemtClamp,
    qgepbemtWrap,
    qgepbemtMirror,
};

enum TQvGDIEffectPropAlphaModeType : uint8_t {
    qgepamtPremultiplied,
    qgepamtStraight,
};

// The six names match the first six interpolation modes in order and number, so
// qgepsmtHighQualityCubic and qgepimHighQualityCubic are both 5. They are still separate types,
// because the type decides the id the value is stored under.
enum TQvGDIEffectPropScaleModeType : uint8_t {
    qgepsmtNearestNeighbor,
    qgepsmtLinear,
    qgepsmtCubic,
    qgepsmtMultiSampleLinear,
    qgepsmtAnisotropic,
    qgepsmtHighQualityCubic,
};

enum TQvGDIEffectPropOptimizationType : uint8_t {
    qgepotSpeed,
    qgepotBlanced,
    qgepotQuality,
};

// Serves both the X and the Y selector, so the id is passed along with it. The numbers follow R,
// G, B, A, with qgepcstA as 3.
enum TQvGDIEffectPropChannelSelectorType : uint8_t {
    qgepcstR,
    qgepcstG,
    qgepcstB,
    qgepcstA,
};

// qgepmmtDilate has to stay 1, because TQvGDIEffects::Morphology writes that number directly.
enum TQvGDIEffectPropMorphologyModeType : uint8_t {
    qgepmmtErode,
    qgepmmtDilate,
};

enum TQvGDIEffectPropTurbulenceNoiseType : uint8_t {
    qgeptntFractalSum,
    qgeptntTurbulence,
};

// The operation a 3 x 2 matrix property records (the consumer builds the transformation).
enum TMatrixOp : uint8_t { moTranslate, moRotate, moScale, moSkew, moValue, moCurrent };

// Common base that lets a record keep properties of different classes in one list. The id is set
// on construction and has no setter, so a property keeps its meaning while its value may still
// change.
class TQvGDIEffectProp {
public:
    explicit TQvGDIEffectProp(TQvGDIEffectPropType AType) : FType(AType) {}
    // Records delete their properties through this base class, so the destructor must be virtual
    // for vectors and shared bitmaps in derived classes to be released.
    virtual ~TQvGDIEffectProp() = default;
    TQvGDIEffectPropType Type_() const { return FType; }
    // Pure, so a class that forgets to name its storage form cannot be instantiated.
    virtual TQvGDIEffectPropValueType ValueType() const = 0;

protected:
    TQvGDIEffectPropType FType;
};

class TQvGDIEffectPropBoolean : public TQvGDIEffectProp {
public:
    using TQvGDIEffectProp::TQvGDIEffectProp;
    TQvGDIEffectPropValueType ValueType() const override { return qgepvtBoolean; }
    bool FValue = false;
    bool Value() const { return FValue; }
    void SetValue(bool AValue) { FValue = AValue; }
};

// Also carries the mode enumerations as ordinals; the id is then the one clue to which enumeration
// the number belongs.
class TQvGDIEffectPropInteger : public TQvGDIEffectProp {
public:
    using TQvGDIEffectProp::TQvGDIEffectProp;
    TQvGDIEffectPropValueType ValueType() const override { return qgepvtInteger; }
    int32_t FValue = 0;
    int32_t Value() const { return FValue; }
    void SetValue(int32_t AValue) { FValue = AValue; }
};

class TQvGDIEffectPropFloat : public TQvGDIEffectProp {
public:
    using TQvGDIEffectProp::TQvGDIEffectProp;
    TQvGDIEffectPropValueType ValueType() const override { return qgepvtFloat; }
    double FValue = 0;
    double Value() const { return FValue; }
    void SetValue(double AValue) { FValue = AValue; }
};

// Components are fractions from 0 to 1.
class TQvGDIEffectPropColor : public TQvGDIEffectProp {
public:
    using TQvGDIEffectProp::TQvGDIEffectProp;
    TQvGDIEffectPropValueType ValueType() const override { return qgepvtColor; }
    // Starts as fully transparent black until SetValue is called.
    double FR = 0, FG = 0, FB = 0, FA = 0;
    double R() const { return FR; }
    double G() const { return FG; }
    double B() const { return FB; }
    double A() const { return FA; }
    // Stores the components as given, without clamping them to the range.
    void SetValue(double AR, double AG, double AB, double AA);
    // 0xAARRGGBB, each component times 255 rounded.
    uint32_t ARGB() const;
};

class TQvGDIEffectPropPoint2d : public TQvGDIEffectProp {
public:
    using TQvGDIEffectProp::TQvGDIEffectProp;
    TQvGDIEffectPropValueType ValueType() const override { return qgepvtPoint2d; }
    // Set directly by TQvGDIEffect::AddProp; the accessors are for readers.
    double FX = 0, FY = 0;
    double X() const { return FX; }
    double Y() const { return FY; }
};

class TQvGDIEffectPropPoint3d : public TQvGDIEffectProp {
public:
    using TQvGDIEffectProp::TQvGDIEffectProp;
    TQvGDIEffectPropValueType ValueType() const override { return qgepvtPoint3d; }
    double FX = 0, FY = 0, FZ = 0;
    double X() const { return FX; }
    double Y() const { return FY; }
    double Z() const { return FZ; }
};

// Four numbers without a fixed role; whether they are two points, a rectangle or something else
// depends on the id and on what producer and consumer agree on.
class TQvGDIEffectPropVector : public TQvGDIEffectProp {
public:
    using TQvGDIEffectProp::TQvGDIEffectProp;
    TQvGDIEffectPropValueType ValueType() const override { return qgepvtVector; }
    double FX1 = 0, FY1 = 0, FX2 = 0, FY2 = 0;
    double X1() const { return FX1; }
    double Y1() const { return FY1; }
    double X2() const { return FX2; }
    double Y2() const { return FY2; }
};

class TQvGDIEffectPropArray : public TQvGDIEffectProp {
public:
    using TQvGDIEffectProp::TQvGDIEffectProp;
    TQvGDIEffectPropValueType ValueType() const override { return qgepvtArray; }
    // Copies the list and replaces the former one, so the caller's vector may change or go away
    // afterwards.
    void SetValues(const std::vector<double>& AValues) { FValues = AValues; }

private:
    std::vector<double> FValues;
};

// Rows of columns of doubles.
class TQvGDIEffectPropMatrix : public TQvGDIEffectProp {
public:
    // The size is settled here; there is no way to resize the matrix later.
    TQvGDIEffectPropMatrix(TQvGDIEffectPropType AType, int ARows, int AColumns);
    TQvGDIEffectPropValueType ValueType() const override { return qgepvtMatrix; }
    int Rows() const { return static_cast<int>(FValues.size()); }
    // The length of the first row, 0 without rows.
    int Columns() const { return FValues.empty() ? 0 : static_cast<int>(FValues[0].size()); }
    // Raise "Argument out of range" outside the rows and columns.
    double GetValues(int ARow, int ACol) const;
    // Indices count from 0, row first: in a matrix of 5 rows and 4 columns the last cell is (4,
    // 3).
    void SetValues(int ARow, int ACol, double Value);

private:
    std::vector<std::vector<double>> FValues;
};

// One operation and its operands instead of a product.
class TQvGDIEffectPropMatrix3x2 : public TQvGDIEffectProp {
public:
    using TQvGDIEffectProp::TQvGDIEffectProp;
    TQvGDIEffectPropValueType ValueType() const override { return qgepvtMatrix3x2; }
    // Decides which fields count. moTranslate, moScale and moSkew use V21 and V22, moRotate uses
    // V11 for the angle with V21 and V22 for the centre, and moValue uses all six. Fields outside
    // the operation may hold leftovers.
    TMatrixOp Op() const { return FOp; }
    double V11() const { return F11; }
    double V12() const { return F12; }
    double V21() const { return F21; }
    double V22() const { return F22; }
    double V31() const { return F31; }
    double V32() const { return F32; }
    void Translate(double ADX, double ADY);
    // Angle in degrees about (AX, AY).
    void Rotate(double AAngle, double AX, double AY);
    void Scale(double ASX, double ASY);
    void Skew(double AFX, double AFY);
    // Takes the values row by row. AddPropMatrix passes AA to AF in the same order, so AE and AF
    // land in V31 and V32.
    void Value(double A11, double A12, double A21, double A22, double A31, double A32);

private:
    // A new property is a translation by (0, 0), which changes nothing, until an operation is
    // recorded.
    TMatrixOp FOp = moTranslate;
    double F11 = 0, F12 = 0, F21 = 0, F22 = 0, F31 = 0, F32 = 0;
};

// Holds finished cells, unlike the 3 x 2 property with its operation and operands.
class TQvGDIEffectPropMatrix4x4 : public TQvGDIEffectProp {
public:
    using TQvGDIEffectProp::TQvGDIEffectProp;
    TQvGDIEffectPropValueType ValueType() const override { return qgepvtMatrix4x4; }
    // Both indices run from 0 to 3, and the caller has to keep them there.
    double Get(int ARow, int ACol) const { return F[ARow][ACol]; }
    void Set(int ARow, int ACol, double AValue) { F[ARow][ACol] = AValue; }

private:
    // Starts as zeros and not as the identity, so a producer has to set the diagonal as well.
    double F[4][4] = {}; // row by row
};

// A forward declaration is enough, since a shared_ptr can hold and release a type that is
// incomplete here. It spares users of this header the bitmap header.
class TQvGDIBitmap;

// A bitmap shown by a bitmap-source record (shared with whoever made it; it may be absent, which
// stands for a transparent picture).
class TQvGDIEffectPropBitmap : public TQvGDIEffectProp {
public:
    using TQvGDIEffectProp::TQvGDIEffectProp;
    TQvGDIEffectPropValueType ValueType() const override { return qgepvtBitmap; }
    // Holding a reference keeps the bitmap alive as long as the record, even after its maker has
    // let go of it.
    std::shared_ptr<TQvGDIBitmap> FBitmap;
    const std::shared_ptr<TQvGDIBitmap>& Bitmap() const { return FBitmap; }
};

using TQvGDIEffectPropList = std::vector<std::unique_ptr<TQvGDIEffectProp>>;
// The property list of a record, as a back-end may hold it.
using TQvGDIEffectProps = TQvGDIEffectPropList;

// One step of the chain: a kind, an ordered list of properties and a slot for the back-end. It
// does not check which properties suit its kind.
class TQvGDIEffect {
public:
    explicit TQvGDIEffect(TQvGDIEffectType AType) : FType(AType) {}
    // Needed because the chain deletes composite records through pointers to this class.
    virtual ~TQvGDIEffect() = default;
    // Copying is ruled out since the record alone owns its properties, and since composite records
    // recognise their inputs by address.
    TQvGDIEffect(const TQvGDIEffect&) = delete;
    TQvGDIEffect& operator=(const TQvGDIEffect&) = delete;

    TQvGDIEffectType Type_() const { return FType; }
    // Room for a back-end to hang its own object on the record; not owned.
    void* Data() const { return FData; }
    // Overwrites the former pointer without freeing it, and destroying the record does not free it
    // either. A back-end has to release its object before the chain is cleared.
    void SetData(void* AData) { FData = AData; }

    // Counts repeated ids separately, so it can exceed the number of different ids.
    int PropCount() const { return static_cast<int>(FProps.size()); }
    // Raises "Argument out of range" outside the list.
    TQvGDIEffectProp* GetProps(int AIndex) const;

    // The Add functions return the new property for further changes; it still belongs to the
    // record and must not be deleted by the caller.
    TQvGDIEffectPropBoolean* AddProp(TQvGDIEffectPropType AType, bool AValue);
    TQvGDIEffectPropInteger* AddProp(TQvGDIEffectPropType AType, int32_t AValue);
    TQvGDIEffectPropFloat* AddProp(TQvGDIEffectPropType AType, double AValue);
    TQvGDIEffectPropColor* AddPropColor(TQvGDIEffectPropType AType, double AR, double AG, double AB,
                                        double AA);
    // R, G, B from the bytes of a 0x00RRGGBB colour, A = AA.
    TQvGDIEffectPropColor* AddPropColor(TQvGDIEffectPropType AType, uint32_t AColor, double AA);
    // The points are told from Float by the number of doubles alone.
    TQvGDIEffectPropPoint2d* AddProp(TQvGDIEffectPropType AType, double AX, double AY);
    TQvGDIEffectPropPoint3d* AddProp(TQvGDIEffectPropType AType, double AX, double AY, double AZ);
    TQvGDIEffectPropVector* AddProp(TQvGDIEffectPropType AType, double AX1, double AY1, double AX2,
                                    double AY2);
    // The mode forms store the ordinal of the mode as an Integer property.
    TQvGDIEffectPropInteger* AddProp(TQvGDIEffectPropInterpolationModeType AValue);
    // Stored under qgeptBorderMode, apart from the two edge mode ids, which have their own
    // overload.
    TQvGDIEffectPropInteger* AddProp(TQvGDIEffectPropBorderModeType AValue);
    TQvGDIEffectPropInteger* AddProp(TQvGDIEffectPropBlendModeType AValue);
    TQvGDIEffectPropInteger* AddProp(TQvGDIEffectPropType AType,
                                     TQvGDIEffectPropBorderEdgeModeType AValue);
    TQvGDIEffectPropInteger* AddProp(TQvGDIEffectPropAlphaModeType AValue);
    TQvGDIEffectPropInteger* AddProp(TQvGDIEffectPropScaleModeType AValue);
    TQvGDIEffectPropInteger* AddProp(TQvGDIEffectPropOptimizationType AValue);
    TQvGDIEffectPropInteger* AddProp(TQvGDIEffectPropType AType,
                                     TQvGDIEffectPropChannelSelectorType AValue);
    TQvGDIEffectPropInteger* AddProp(TQvGDIEffectPropMorphologyModeType AValue);
    TQvGDIEffectPropInteger* AddProp(TQvGDIEffectPropTurbulenceNoiseType AValue);
    // A matrix of zeros, filled by the caller.
    TQvGDIEffectPropMatrix* AddPropColorMatrix(TQvGDIEffectPropType AType, int ARows, int AColumns);
    // Shares the bitmap and does not copy its pixels, so later changes by its maker show here too.
    TQvGDIEffectPropBitmap* AddPropBitmap(TQvGDIEffectPropType AType,
                                          std::shared_ptr<TQvGDIBitmap> ABitmap);
    // This and the next four add a property under qgeptTransformMatrix3x2 with one operation
    // recorded. Their operands go to different fields, which a reader finds through Op.
    TQvGDIEffectPropMatrix3x2* AddPropTranslate(double ADX, double ADY);
    TQvGDIEffectPropMatrix3x2* AddPropRotate(double AAngle, double AX, double AY);
    TQvGDIEffectPropMatrix3x2* AddPropScale(double ASX, double ASY);
    TQvGDIEffectPropMatrix3x2* AddPropSkew(double AFX, double AFY);
    TQvGDIEffectPropMatrix3x2* AddPropMatrix(double AA, double AB, double AC, double AD, double AE,
                                             double AF);

private:
    TQvGDIEffectType FType;
    // Kept in the order of the calls; nothing removes a single property again.
    TQvGDIEffectPropList FProps;
    void* FData = nullptr;

    // Private and defined in the .cpp file, where its callers are too. A call from another file
    // would find no definition to link with.
    template <typename T> T* Add(std::unique_ptr<T> AProp);
    TQvGDIEffectPropMatrix3x2* AddMatrix3x2();
};

// A record with up to two inputs: earlier records of the same chain, not owned; nullptr stands
// for the source graphic.
class TQvGDIEffectComposite : public TQvGDIEffect {
public:
    // Takes the inputs as they come; that they belong to the same chain and stand before this
    // record is up to the caller. An input from another chain would dangle once that chain is
    // cleared.
    TQvGDIEffectComposite(TQvGDIEffectType AType, TQvGDIEffect* AIn1, TQvGDIEffect* AIn2)
        : TQvGDIEffect(AType), FInput1(AIn1), FInput2(AIn2) {}
    TQvGDIEffect* Input1() const { return FInput1; }
    TQvGDIEffect* Input2() const { return FInput2; }
    // Public, so an input can be redirected after the record has been made.
    TQvGDIEffect* FInput1;
    TQvGDIEffect* FInput2;
};

// The chain of a drawing surface. Simplify tells producers that the consumer draws a drop
// shadow as one shadow record carrying offset, colour and opacity.
class TQvGDIEffects {
public:
    // Fixed for the life of the chain; Clear empties the records but leaves this setting as it is.
    explicit TQvGDIEffects(bool ASimplify) : FSimplify(ASimplify) {}
    TQvGDIEffects(const TQvGDIEffects&) = delete;
    TQvGDIEffects& operator=(const TQvGDIEffects&) = delete;

    bool Simplify() const { return FSimplify; }
    // Destroys the records with their properties. Pointers from the Add functions, GetItems, Last
    // and the composite inputs are invalid afterwards, so producers and back-ends must have
    // dropped them.
    void Clear() { FEffects.clear(); }
    int Count() const { return static_cast<int>(FEffects.size()); }
    // Raise "Argument out of range" outside the list (Last on an empty chain).
    TQvGDIEffect* GetItems(int AIndex) const;
    // The record added latest, handy as the input of the next composite.
    TQvGDIEffect* Last() const;

    // These shortcuts set just the kind and append at the end, so the order of the calls is the
    // order of the chain. The record comes back without properties for the caller to fill.
    TQvGDIEffect* Add2DAffineTransform() { return Add(qget2DAffineTransform); }
    // A picture of its own (no input): a bitmap placed in a rectangle of user space.
    TQvGDIEffect* AddBitmapSource() { return Add(qgetBitmapSource); }
    TQvGDIEffect* AddColorMatrix() { return Add(qgetColorMatrix); }
    TQvGDIEffect* AddCrop() { return Add(qgetCrop); }
    TQvGDIEffect* AddDistantDiffuse() { return Add(qgetDistantDiffuse); }
    TQvGDIEffect* AddDistantSpecular() { return Add(qgetDistantSpecular); }
    TQvGDIEffect* AddGammaTransfer() { return Add(qgetGammaTransfer); }
    TQvGDIEffect* AddHueRotate() { return Add(qgetHueRotation); }
    TQvGDIEffect* AddFlood() { return Add(qgetFlood); }
    // Leaves the deviation to the caller, where GaussianBlur below records it at once.
    TQvGDIEffect* AddGaussianBlur() { return Add(qgetGaussianBlur); }
    TQvGDIEffect* AddLuminanceToAlpha() { return Add(qgetLuminanceToAlpha); }
    // Records neither sizes nor mode, unlike Morphology below.
    TQvGDIEffect* AddMorphology() { return Add(qgetMorphology); }
    TQvGDIEffect* AddPointDiffuse() { return Add(qgetPointDiffuse); }
    TQvGDIEffect* AddPointSpecular() { return Add(qgetPointSpecular); }
    TQvGDIEffect* AddSaturation() { return Add(qgetSaturation); }
    // Where Simplify is true, a producer can put offset, colour and opacity on this one record
    // instead of building the shadow from several.
    TQvGDIEffect* AddShadow() { return Add(qgetShadow); }
    TQvGDIEffect* AddSpotDiffuse() { return Add(qgetSpotDiffuse); }
    TQvGDIEffect* AddSpotSpecular() { return Add(qgetSpotSpecular); }
    TQvGDIEffect* AddTile() { return Add(qgetTile); }
    TQvGDIEffect* AddTurbulence() { return Add(qgetTurbulence); }
    // Either input may be nullptr for the source graphic. The blend mode is not set here and has
    // to be added to the returned record.
    TQvGDIEffectComposite* AddBlend(TQvGDIEffect* AIn1, TQvGDIEffect* AIn2);
    // AArithmetic true gives qgetArithmeticComposite, false gives qgetComposite; both are returned
    // as the same class.
    TQvGDIEffectComposite* AddComposite(TQvGDIEffect* AIn1, TQvGDIEffect* AIn2, bool AArithmetic);

    // Appends a blur with its standard deviation as a Float property and returns it, so more
    // properties can follow.
    TQvGDIEffect* GaussianBlur(double AStandardDeviation);
    // Width and height as Integer properties; a dilation (AErode false) adds mode 1.
    TQvGDIEffect* Morphology(int32_t AWidth, int32_t AHeight, bool AErode);
    // A shadow record; the sizes and opacity are not recorded (nothing reads them).
    TQvGDIEffect* Shadow(double AXSize, double AYSize, double AOpacity);
    // Yields the same kind of record as AddDistantDiffuse, without light properties.
    TQvGDIEffect* DiffuseLighting() { return Add(qgetDistantDiffuse); }
    TQvGDIEffect* SpecularLighting() { return Add(qgetSpotSpecular); }

private:
    // Sole owner of the records. Holding them by pointer keeps their addresses fixed while the
    // vector grows, which composite inputs and callers depend on.
    std::vector<std::unique_ptr<TQvGDIEffect>> FEffects;
    bool FSimplify;

    // Private, so outside callers go through the named functions and cannot append a composite
    // kind as a plain record that lacks inputs.
    TQvGDIEffect* Add(TQvGDIEffectType AType);
};
