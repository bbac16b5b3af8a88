#pragma once
// The image object (a rectangle that shows a bitmap with an opacity of its own) and the path
// object (a geometric path in a path value, whose geometric operations act on its commands).
#include "graphics/model/QvGDIShapes.h"

#include <functional>
#include <memory>
#include <string>

class TQvGDIBitmap;
class TQvGDIManager;
class TQvGDIPath;
class TQvGDIPathCmd;

// What the model needs of bitmaps, which live in the GUI layer: the layer that owns the bitmap
// class registers these (the model itself never links it).
struct TQvGDIBitmapServices {
    // A new empty bitmap.
    std::function<std::shared_ptr<TQvGDIBitmap>()> Create;
    // A bitmap loaded from a file (raises on failure).
    std::function<std::shared_ptr<TQvGDIBitmap>(const std::string& AFilename)> Load;
    // Pixel size and file name of a bitmap.
    std::function<void(const TQvGDIBitmap& ABitmap, int32_t& AWidth, int32_t& AHeight,
                       std::string& AFilename)>
        Info;
};
TQvGDIBitmapServices& QvGDIBitmapServices();

class TQvGDIImageObject : public TQvGDIRectObject {
public:
    // An image that takes ABitmap over (or has none).
    TQvGDIImageObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                      std::shared_ptr<TQvGDIBitmap> ABitmap = nullptr);

    // The fill object's copy; the bitmap is not copied.
    void Assign(const TQvGDIValues* AValues) override;
    // "opacity" is the image's own.
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    // Bitmap width / height (a drawing's own width / height); 0 without a bitmap of at least
    // 1 x 1 pixel or a drawing with a size.
    double Aspect() override;
    // (x, y, x + width, y + height), not ordered.
    bool GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) override;

    // An empty owned bitmap when there is none.
    void AddBMP();
    std::string GetFilename() const;
    TQvGDIBitmap* BMP() const { return FBMP.get(); }
    void SetBMP(std::shared_ptr<TQvGDIBitmap> ABitmap) { FBMP = std::move(ABitmap); }
    TQvGDIValue* Opacity() const { return FOpacity; }
    // How the bitmap fits the rectangle, as an SVG preserveAspectRatio value: stretched
    // ("none") unless the drawing says otherwise (the SVG reader keeps what the file says,
    // SVG's "xMidYMid meet" when it says nothing).
    std::string PreserveAspectRatio = "none";
    // The reference as the drawing gave it, kept when no bitmap could be made from it (a
    // missing file), so that writing the drawing gives it back; such an image paints nothing.
    std::string HRef;
    // A drawing shown as the image (an SVG file or inline SVG, its reference kept in HRef): the
    // painter renders it at the resolution it is shown at. Not copied by Assign.
    std::shared_ptr<TQvGDIManager> Drawing;

private:
    TQvGDIValue* FOpacity;
    std::shared_ptr<TQvGDIBitmap> FBMP;
};

class TQvGDIValuePath;

class TQvGDIPathObject : public TQvGDIMarkerObject {
public:
    TQvGDIPathObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    ~TQvGDIPathObject() override;

    void Assign(const TQvGDIValues* AValues) override;
    // "d" is the path value.
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDIPathObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    // The names of the values a group passes on to the paths it holds ("fill-rule").
    static void InheritedNames(std::vector<std::string>& AOut);
    // The position point's x or y moves the whole path; the path value is assigned.
    bool UpdateValue(TQvGDIValue* AValueId, const TQvGDIValue* AValue) override;
    void Move(double ADx, double ADy) override;
    // The path's start goes to (AX, AY); the position point stays.
    void MoveAbs(double AX, double AY) override;
    // End points turned (an arc keeps its radii, rotation and flags); the position stays.
    void Rotate(double AAngle, double ACx, double ACy) override;
    void Scale(double AScaleX, double AScaleY) override;
    void Mirror(double AX1, double AY1, double AX2, double AY2) override;
    void Matrix(const TQvGDIMatrix& AMatrix) override;
    void FlipX(double AX) override;
    void FlipY(double AY) override;
    bool GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) override;
    void ApplyLayout(double& AX, double& AY, double& AWidth, double& AHeight) override;

    TQvGDIPath* GetPath() const;
    TQvGDIValuePath* PathValue() const { return FPath.get(); }
    TQvGDIValue* AlternateFill() const { return FAlternateFill; }
    void Fillet(double ARadius);
    void Fillet(int AIndex, double ARadius);
    void Chamfer(double ASize);
    void Chamfer(int AIndex, double ASize);
    void DeleteCommand(TQvGDIPathCmd* ACommand);
    std::unique_ptr<TQvGDIPathCmd> DetachCommand(TQvGDIPathCmd* ACommand);

private:
    void Changed();
    TQvGDIValue* FAlternateFill;
    std::unique_ptr<TQvGDIValuePath> FPath;
};
