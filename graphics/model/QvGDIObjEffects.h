#pragma once
// The filters of a drawing: each filter an ordered list of primitive items whose parameters are
// typed values; the drawing's table of filters by id, from which an object takes its own copy.
#include "graphics/model/QvGDIValueGeom.h"
#include "graphics/model/QvGDIValues.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TQvGDIBitmap;
class TQvGDIManagerIntf;

enum TQvGDIObjEffectType : uint8_t {
    qgoetBlend,
    qgoetColorMatrix,
    qgoetComponentTransfer,
    qgoetConvolveMatrix,
    qgoetCompositeArithmetic,
    qgoetCompositeOp,
    qgoetDisplacementMap,
    qgoetDistantDiffuse,
    qgoetDistantSpecular,
    qgoetFlood,
    qgoetFuncA,
    qgoetFuncB,
    qgoetFuncG,
    qgoetFuncR,
    qgoetGaussianBlur,
    qgoetImage,
    qgoetMerge,
    qgoetMorphology,
    qgoetOffset,
    qgoetPointDiffuse,
    qgoetPointSpecular,
    qgoetShadow,
    qgoetSpotDiffuse,
    qgoetSpotSpecular,
    qgoetTile,
    qgoetTurbulence
};

enum TQvGDIObjEffectColorMatrixType : uint8_t {
    qgoecmtMatrix,
    qgoecmtSaturate,
    qgoecmtHueRotate,
    qgoecmtLuminanceToAlpha
};

enum TQvGDIEffectCompositeOperator : uint8_t { qgecoOver, qgecoIn, qgecoOut, qgecoATop, qgecoXor };

class TQvGDIObjEffect;

// One primitive: scalar parameters in its value bag, a subregion made on demand.
class TQvGDIObjEffectItem : public TQvGDIValues {
public:
    explicit TQvGDIObjEffectItem(TQvGDIValueOwner* AOwner) : FOwner(AOwner) {}
    virtual TQvGDIObjEffectType Type_() const = 0;
    // Subregion, values by position and id; AFilter is the copy being built (for inputs).
    virtual void AssignItem(const TQvGDIObjEffectItem& AItem, TQvGDIObjEffect& AFilter);
    TQvGDIValueRect* AddCoords();

    TQvGDIValueOwner* Owner() const { return FOwner; }
    // The inputs as the drawing named them ("in", "in2": a result name or a standard input
    // such as "SourceAlpha"); empty when not given. Kept so that writing names them the same.
    std::string In;
    std::string In2;
    const std::string& Id() const { return FId; }
    void SetId(std::string AId) { FId = std::move(AId); }
    TQvGDIValueRect* Coords() const { return FCoords.get(); }

protected:
    TQvGDIValueOwner* FOwner;
    std::string FId;
    std::unique_ptr<TQvGDIValueRect> FCoords;
};

// A primitive with two inputs (earlier items of the filter; nullptr: the source graphic).
class TQvGDIObjEffectComposite : public TQvGDIObjEffectItem {
public:
    using TQvGDIObjEffectItem::TQvGDIObjEffectItem;
    void AssignItem(const TQvGDIObjEffectItem& AItem, TQvGDIObjEffect& AFilter) override;
    TQvGDIObjEffectItem* Input1 = nullptr;
    TQvGDIObjEffectItem* Input2 = nullptr;
};

class TQvGDIObjEffectBlend : public TQvGDIObjEffectComposite {
public:
    explicit TQvGDIObjEffectBlend(TQvGDIValueOwner* AOwner);
    TQvGDIObjEffectType Type_() const override { return qgoetBlend; }
    TQvGDIValueInteger* Mode; // 0 normal, 1 multiply, 2 screen, 3 darken, 4 lighten
};

class TQvGDIObjEffectCompositeOp : public TQvGDIObjEffectComposite {
public:
    explicit TQvGDIObjEffectCompositeOp(TQvGDIValueOwner* AOwner);
    TQvGDIObjEffectType Type_() const override { return qgoetCompositeOp; }
    TQvGDIValueInteger* Operator_;
};

class TQvGDIObjEffectCompositeArithmetic : public TQvGDIObjEffectComposite {
public:
    explicit TQvGDIObjEffectCompositeArithmetic(TQvGDIValueOwner* AOwner);
    TQvGDIObjEffectType Type_() const override { return qgoetCompositeArithmetic; }
    void AssignItem(const TQvGDIObjEffectItem& AItem, TQvGDIObjEffect& AFilter) override;
    TQvGDIValue *K1, *K2, *K3, *K4;
    bool IsDouble = false;
};

class TQvGDIObjEffectColorMatrix : public TQvGDIObjEffectItem {
public:
    TQvGDIObjEffectColorMatrix(TQvGDIValueOwner* AOwner, TQvGDIObjEffectColorMatrixType AType);
    TQvGDIObjEffectType Type_() const override { return qgoetColorMatrix; }
    void AssignItem(const TQvGDIObjEffectItem& AItem, TQvGDIObjEffect& AFilter) override;
    // Element (0, 0): the single number of a saturate or hue-rotate matrix.
    double Value() const { return Matrix->Values(0, 0)->GetAsFloat(); }
    TQvGDIObjEffectColorMatrixType MatrixType;
    std::unique_ptr<TQvGDIValueMatrix> Matrix; // 4 x 5
};

class TQvGDIObjEffectGaussianBlur : public TQvGDIObjEffectItem {
public:
    explicit TQvGDIObjEffectGaussianBlur(TQvGDIValueOwner* AOwner);
    TQvGDIObjEffectType Type_() const override { return qgoetGaussianBlur; }
    TQvGDIValue* StdDeviation;
};

class TQvGDIObjEffectFlood : public TQvGDIObjEffectItem {
public:
    explicit TQvGDIObjEffectFlood(TQvGDIValueOwner* AOwner);
    TQvGDIObjEffectType Type_() const override { return qgoetFlood; }
    TQvGDIValueColor* Color;
    TQvGDIValue* Opacity;
};

// A picture as a primitive's result: an image file or data URL (decoded into Bitmap when it
// was read), or "#id", an object of the drawing painted in the filtered object's user space.
class TQvGDIObjEffectImage : public TQvGDIObjEffectItem {
public:
    TQvGDIObjEffectImage(TQvGDIValueOwner* AOwner, std::string AImageName);
    TQvGDIObjEffectType Type_() const override { return qgoetImage; }
    void AssignItem(const TQvGDIObjEffectItem& AItem, TQvGDIObjEffect& AFilter) override;
    // The id of the object shown ("#id"), empty for an image file or data URL.
    std::string RefId() const;
    std::string ImageName;
    TQvGDIValue* PreserveAspect; // false: the picture is stretched to the region
    // How the picture fits its region, as an SVG preserveAspectRatio value; empty: SVG's
    // default "xMidYMid meet" (or "none" when PreserveAspect is false).
    std::string PreserveAspectRatio;
    std::shared_ptr<TQvGDIBitmap> Bitmap; // shared by copies; none when it could not be read
    // Sides of the region (bit 0 x, 1 y, 2 width, 3 height) that the file left to the default
    // filter region's.
    uint8_t RegionDefaults = 0;
};

class TQvGDIObjEffectMorphology : public TQvGDIObjEffectItem {
public:
    explicit TQvGDIObjEffectMorphology(TQvGDIValueOwner* AOwner);
    TQvGDIObjEffectType Type_() const override { return qgoetMorphology; }
    TQvGDIValue* Dilate;
    TQvGDIValue* Radius;
};

class TQvGDIObjEffectOffset : public TQvGDIObjEffectItem {
public:
    explicit TQvGDIObjEffectOffset(TQvGDIValueOwner* AOwner);
    TQvGDIObjEffectType Type_() const override { return qgoetOffset; }
    TQvGDIValue *Dx, *Dy;
};

class TQvGDIObjEffectShadow : public TQvGDIObjEffectItem {
public:
    explicit TQvGDIObjEffectShadow(TQvGDIValueOwner* AOwner);
    TQvGDIObjEffectType Type_() const override { return qgoetShadow; }
    TQvGDIValue *StdDeviation, *XSize, *YSize;
    TQvGDIValueColor* Color;
    TQvGDIValue* Opacity;
};

class TQvGDIObjEffectTile : public TQvGDIObjEffectItem {
public:
    using TQvGDIObjEffectItem::TQvGDIObjEffectItem;
    TQvGDIObjEffectType Type_() const override { return qgoetTile; }
};

// A primitive of a kind the painter does not draw (component transfer, convolution, displacement,
// merge, turbulence): kept without its values so that the filter is known to need it.
class TQvGDIObjEffectUnsupported : public TQvGDIObjEffectItem {
public:
    TQvGDIObjEffectUnsupported(TQvGDIValueOwner* AOwner, TQvGDIObjEffectType AType)
        : TQvGDIObjEffectItem(AOwner), FType(AType) {}
    TQvGDIObjEffectType Type_() const override { return FType; }
    void AssignItem(const TQvGDIObjEffectItem& AItem, TQvGDIObjEffect& AFilter) override;
    // A merge: the input of each of its nodes in order, as named (empty: not given).
    std::vector<std::string> MergeInputs;

private:
    TQvGDIObjEffectType FType;
};

// The lighting primitives: distant, point and spot lights, diffuse or specular.
class TQvGDIObjEffectLighting : public TQvGDIObjEffectItem {
public:
    TQvGDIObjEffectLighting(TQvGDIValueOwner* AOwner, TQvGDIObjEffectType AType);
    TQvGDIObjEffectType Type_() const override { return FType; }
    bool IsDistant() const { return FType == qgoetDistantDiffuse || FType == qgoetDistantSpecular; }
    bool IsSpot() const { return FType == qgoetSpotDiffuse || FType == qgoetSpotSpecular; }
    bool IsSpecular() const;

    TQvGDIValue* Constant;
    TQvGDIValueColor* Color;
    TQvGDIValue* SurfaceScale;
    std::unique_ptr<TQvGDIValue2dPoint> KernelUnitLength;
    TQvGDIValue* Azimuth = nullptr;               // distant lights
    TQvGDIValue* Elevation = nullptr;             // distant lights
    std::unique_ptr<TQvGDIValue3dPoint> LightPos; // point and spot lights
    std::unique_ptr<TQvGDIValue3dPoint> PointsAt; // spot lights
    TQvGDIValue* Focus = nullptr;                 // spot lights
    TQvGDIValue* ConeAngle = nullptr;             // spot lights
    TQvGDIValue* Exponent = nullptr;              // specular lights

private:
    TQvGDIObjEffectType FType;
};

// The lighting kinds share one class; the names of the kinds for readers of filters.
using TQvGDIObjEffectLightingDistant = TQvGDIObjEffectLighting;
using TQvGDIObjEffectLightingPoint = TQvGDIObjEffectLighting;
using TQvGDIObjEffectLightingSpot = TQvGDIObjEffectLighting;
using TQvGDIObjEffectDistantDiffuse = TQvGDIObjEffectLighting;
using TQvGDIObjEffectDistantSpecular = TQvGDIObjEffectLighting;
using TQvGDIObjEffectPointDiffuse = TQvGDIObjEffectLighting;
using TQvGDIObjEffectPointSpecular = TQvGDIObjEffectLighting;
using TQvGDIObjEffectSpotDiffuse = TQvGDIObjEffectLighting;
using TQvGDIObjEffectSpotSpecular = TQvGDIObjEffectLighting;

class TQvGDIObjEffect {
public:
    TQvGDIObjEffectBlend* AddBlend(TQvGDIValueOwner* AOwner);
    TQvGDIObjEffectCompositeOp* AddCompositeOp(TQvGDIValueOwner* AOwner);
    TQvGDIObjEffectCompositeArithmetic* AddCompositeArithmetic(TQvGDIValueOwner* AOwner);
    TQvGDIObjEffectColorMatrix* AddColorMatrix(TQvGDIValueOwner* AOwner,
                                               TQvGDIObjEffectColorMatrixType AMatrixType);
    TQvGDIObjEffectLighting* AddDistantDiffuse(TQvGDIValueOwner* AOwner);
    TQvGDIObjEffectLighting* AddDistantSpecular(TQvGDIValueOwner* AOwner);
    TQvGDIObjEffectFlood* AddFlood(TQvGDIValueOwner* AOwner);
    TQvGDIObjEffectGaussianBlur* AddGaussianBlur(TQvGDIValueOwner* AOwner);
    TQvGDIObjEffectImage* AddImage(TQvGDIValueOwner* AOwner, const std::string& AFilename);
    TQvGDIObjEffectMorphology* AddMorphology(TQvGDIValueOwner* AOwner);
    TQvGDIObjEffectOffset* AddOffset(TQvGDIValueOwner* AOwner);
    TQvGDIObjEffectLighting* AddPointDiffuse(TQvGDIValueOwner* AOwner);
    TQvGDIObjEffectLighting* AddPointSpecular(TQvGDIValueOwner* AOwner);
    TQvGDIObjEffectShadow* AddShadow(TQvGDIValueOwner* AOwner);
    TQvGDIObjEffectLighting* AddSpotDiffuse(TQvGDIValueOwner* AOwner);
    TQvGDIObjEffectLighting* AddSpotSpecular(TQvGDIValueOwner* AOwner);
    TQvGDIObjEffectTile* AddTile(TQvGDIValueOwner* AOwner);
    TQvGDIObjEffectUnsupported* AddUnsupported(TQvGDIValueOwner* AOwner, TQvGDIObjEffectType AType);

    // The first item of the id; an empty id names none.
    TQvGDIObjEffectItem* Find(const std::string& AId) const;
    // The position of the item, -1 when it is not one of this filter's.
    int IndexOf(const TQvGDIObjEffectItem* AItem) const;
    // Replaces the items by copies of AFilter's, owned by AOwner.
    void Assign(TQvGDIValueOwner* AOwner, const TQvGDIObjEffect& AFilter);
    void SetTileSize(double AWidth, double AHeight);

    const std::string& Id() const { return FId; }
    void SetId(std::string AId) { FId = std::move(AId); }
    // The filter region and the units of it and of the primitive subregions, as the drawing
    // gave them (empty: not given, SVG's defaults); copied with the filter.
    struct TRegion {
        std::string X, Y, Width, Height, FilterUnits, PrimitiveUnits;
    };
    TRegion Region;
    int Count() const { return static_cast<int>(FItems.size()); }
    TQvGDIObjEffectItem* Items(int AIndex) const { return FItems.at(AIndex).get(); }

private:
    template <class T> T* Append(std::unique_ptr<T> AItem);
    std::string FId;
    std::vector<std::unique_ptr<TQvGDIObjEffectItem>> FItems;
};

// The drawing's filters by id (exact comparison).
class TQvGDIObjEffects {
public:
    explicit TQvGDIObjEffects(TQvGDIManagerIntf* AManager) : FManager(AManager) {}
    // A new empty filter; "Missing filter id" or "Duplicate filter id: <id>" give nullptr.
    TQvGDIObjEffect* Add(const std::string& AId);
    TQvGDIObjEffect* Find(const std::string& AId) const;
    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }

private:
    TQvGDIManagerIntf* FManager;
    std::map<std::string, std::unique_ptr<TQvGDIObjEffect>> FItems;
};
