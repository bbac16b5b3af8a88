// Image and path objects.
#include "graphics/model/QvGDIImagePath.h"

#include "graphics/foundation/QvGDIPath.h"
#include "graphics/model/QvGDIManager.h"

#include <cmath>

// Holds the table of bitmap functions and the behaviour of two drawing objects, the image and the
// path. The image reaches its bitmap through the table's functions and tests that a function is
// registered before calling it, so without a registration it has no size or file name to give. The
// path keeps its geometry in the path value FPath; moving, turning, aligning and rounding act on
// the TQvGDIPath behind it. Code that changes that geometry then reports it with MarkDirty or
// Changed, which lead to the manager's evaluation and repaint.
TQvGDIBitmapServices& QvGDIBitmapServices() {
    static TQvGDIBitmapServices services;
    return services;
}

// ---- Image -----------------------------------------------------------------------------------

TQvGDIImageObject::TQvGDIImageObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                                     std::shared_ptr<TQvGDIBitmap> ABitmap)
    : TQvGDIRectObject(AManager, AGroup, qgotImage), FOpacity(AddValueFloat(this, 1)),
      FBMP(std::move(ABitmap)) {}

// Calls the fill object's copy directly, so the rectangle level's own Assign does not run. A
// source that is no image leaves PreserveAspectRatio as it was.
void TQvGDIImageObject::Assign(const TQvGDIValues* AValues) {
    TQvGDIFillObject::Assign(AValues);
    if (auto* src = dynamic_cast<const TQvGDIImageObject*>(AValues))
        PreserveAspectRatio = src->PreserveAspectRatio;
}

TQvGDIValue* TQvGDIImageObject::FindValue(const std::string& AName) {
    if (AName == "opacity") return FOpacity;
    return TQvGDIRectObject::FindValue(AName);
}

std::string TQvGDIImageObject::FindValueName(const TQvGDIValue* AValue) const {
    if (AValue == FOpacity) return "opacity";
    // The fill has an opacity value too, but FindValue answers "opacity" with FOpacity. An empty
    // name here keeps two values from going under one name.
    if (AValue == FFill.Opacity()) return {};
    return TQvGDIRectObject::FindValueName(AValue);
}

// A drawing takes precedence over a bitmap, even when it has no size and the answer is then 0. A
// drawing of 300 x 150 gives 2.
double TQvGDIImageObject::Aspect() {
    if (Drawing) {
        double w = 0, h = 0;
        QvGDIDrawingSize(*Drawing, w, h);
        return w > 0 && h > 0 ? w / h : 0;
    }
    const auto& services = QvGDIBitmapServices();
    if (!FBMP || !services.Info) return 0;
    int32_t w = 0, h = 0;
    std::string name;
    services.Info(*FBMP, w, h, name);
    // The cast comes before the division, so 3 x 2 pixels give 1.5 and not 1.
    return w >= 1 && h >= 1 ? double(w) / h : 0;
}

bool TQvGDIImageObject::GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) {
    AX1 = X(0);
    AY1 = Y(0);
    AX2 = AX1 + FWidth->GetAsFloat();
    AY2 = AY1 + FHeight->GetAsFloat();
    return true;
}

// Keeps a bitmap that is already there. Without a registered Create, FBMP is still null
// afterwards, so callers have to test BMP().
void TQvGDIImageObject::AddBMP() {
    if (!FBMP && QvGDIBitmapServices().Create) FBMP = QvGDIBitmapServices().Create();
}

std::string TQvGDIImageObject::GetFilename() const {
    const auto& services = QvGDIBitmapServices();
    if (!FBMP || !services.Info) return {};
    int32_t w = 0, h = 0;
    std::string name;
    services.Info(*FBMP, w, h, name);
    return name;
}

// ---- Path ------------------------------------------------------------------------------------

TQvGDIPathObject::TQvGDIPathObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDIMarkerObject(AManager, AGroup, qgotPath) {
    // One coordinate point, the position. UpdateValue measures against it, and Move shifts it
    // together with the commands.
    SetCoordSize(1);
    FAlternateFill = AddValueBoolean(this, false);
    FPath = MakeValue<TQvGDIValuePath>(this);
}

// Defined here because the header only declares TQvGDIValuePath, and the unique_ptr needs the
// complete type to free it.
TQvGDIPathObject::~TQvGDIPathObject() = default;

TQvGDIPath* TQvGDIPathObject::GetPath() const {
    return FPath->Path();
}

// Unlike a bare dirty mark, this also raises the manager's object-changed handler. An object
// without a manager reports nothing.
void TQvGDIPathObject::Changed() {
    if (FManager) FManager->ObjectChanged(this);
}

void TQvGDIPathObject::Assign(const TQvGDIValues* AValues) {
    TQvGDIFillObject::Assign(AValues);
    // Assigning a path to itself must not run the path value's copy with the same value as source
    // and target.
    if (auto* src = dynamic_cast<const TQvGDIPathObject*>(AValues); src && src != this)
        FPath->Assign(src->FPath.get());
}

const TQvGDIProperty<TQvGDIPathObject> TQvGDIPathObject::PropertyTable[] = {
    {"d", QvGDIGet<&TQvGDIPathObject::FPath>},
    // Written as "clip-rule" inside a clip path, where it is not inherited.
    {"fill-rule", QvGDIGet<&TQvGDIPathObject::FAlternateFill>, qpuFile, qpkEnum, 0, true,
     QvGDIFillRuleNames},
};

QVGDI_PROPERTY_LOOKUPS(TQvGDIPathObject, TQvGDIMarkerObject)
QVGDI_SPELLED_PROPERTIES(TQvGDIPathObject, TQvGDIMarkerObject)

void TQvGDIPathObject::InheritedNames(std::vector<std::string>& AOut) {
    QvGDIInheritedNames(PropertyTable, "", AOut);
}

// A new x or y is turned into a shift: with X(0) at 10, setting 30 calls Move(20, 0), so the
// commands keep their place relative to the position point.
bool TQvGDIPathObject::UpdateValue(TQvGDIValue* AValueId, const TQvGDIValue* AValue) {
    if (AValueId == GetCoordX(0)) {
        Move(AValue->GetAsFloat() - X(0), 0);
        return true;
    }
    if (AValueId == GetCoordY(0)) {
        Move(0, AValue->GetAsFloat() - Y(0));
        return true;
    }
    if (AValueId == FPath.get()) {
        FPath->Assign(AValue);
        return true;
    }
    return TQvGDIFillObject::UpdateValue(AValueId, AValue);
}

void TQvGDIPathObject::Move(double ADx, double ADy) {
    TQvGDICoordObject::Move(ADx, ADy);
    TQvGDIPath* path = GetPath();
    // Reported before path->Move, so that an undo handler still finds the old coordinates in the
    // commands. Outside an undo bracket the loop is skipped.
    if (FManager && FManager->UndoActive())
        for (int i = 0; i < path->Count(); ++i)
            FManager->PathCmdChanged(path, path->Items(i), qgetMove, i);
    path->Move(ADx, ADy);
    MarkDirty();
}

void TQvGDIPathObject::MoveAbs(double AX, double AY) {
    GetPath()->MoveAbs(AX, AY);
    MarkDirty();
}

void TQvGDIPathObject::Rotate(double AAngle, double ACx, double ACy) {
    const float cx = float(ACx), cy = float(ACy);
    // Points are row vectors, so the factors apply from left to right: centre to the origin, turn,
    // centre back. With 180 degrees about (10, 10), the point (20, 10) becomes (10, 0), then (-10,
    // 0), then (0, 10).
    const TQvGDIMatrix m = TQvGDIMatrix::Translation(-cx, -cy) *
                           TQvGDIMatrix::Rotation(float(DegtoRad(AAngle))) *
                           TQvGDIMatrix::Translation(cx, cy);
    auto turn = [&](double& x, double& y) {
        // The new x waits in nx because the line for y still needs the old one.
        const double nx = m.m11 * x + m.m21 * y + m.m31;
        y = m.m12 * x + m.m22 * y + m.m32;
        x = nx;
    };
    for (const auto& cmd : GetPath()->Commands()) {
        std::vector<double>& v = cmd->FValues;
        // Of an arc's seven numbers only the last two are a point; turning the others as pairs
        // would spoil its shape. A shorter list is left alone.
        if (cmd->FCommand == qgpctArcTo) {
            if (v.size() >= 7) turn(v[5], v[6]);
        } else {
            // Written as i + 1 < size so that an empty list, whose size is unsigned, does not wrap
            // around, and a single number left at the end is not read as a pair.
            for (size_t i = 0; i + 1 < v.size(); i += 2)
                turn(v[i], v[i + 1]);
        }
    }
    // The loop wrote into the commands directly, past the path's own methods, so what the path
    // derived from the old points is dropped here.
    GetPath()->ClearResource();
    MarkDirty();
}

void TQvGDIPathObject::Scale(double AScaleX, double AScaleY) {
    GetPath()->Scale(AScaleX, AScaleY);
    MarkDirty();
}

void TQvGDIPathObject::Mirror(double AX1, double AY1, double AX2, double AY2) {
    GetPath()->Mirror(AX1, AY1, AX2, AY2);
}

void TQvGDIPathObject::Matrix(const TQvGDIMatrix& AMatrix) {
    TQvGDIStrokeObject::Matrix(AMatrix);
    GetPath()->Matrix(AMatrix);
}

void TQvGDIPathObject::FlipX(double AX) {
    GetPath()->FlipX(AX);
    Changed();
}

void TQvGDIPathObject::FlipY(double AY) {
    GetPath()->FlipY(AY);
    Changed();
}

bool TQvGDIPathObject::GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) {
    GetPath()->GetBounds(AX1, AY1, AX2, AY2);
    return true;
}

// Places the path in the area without resizing it. Bounds of 40 x 20 centred in an area of 100 x
// 100 at (0, 0) give MoveAbs(30, 40). A path without width or height, such as a horizontal line,
// stays where it is, and the area is handed back unchanged.
void TQvGDIPathObject::ApplyLayout(double& AX, double& AY, double& AWidth, double& AHeight) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    GetPath()->GetBounds(x1, y1, x2, y2);
    const double bw = x2 - x1, bh = y2 - y1;
    if (bw <= 0 || bh <= 0) return;
    switch (Align()->Value()) {
    case qglaLeft:
    case qglaTop:
        GetPath()->MoveAbs(AX, AY);
        break;
    case qglaRight:
        GetPath()->MoveAbs(AX + AWidth - bw, AY);
        break;
    case qglaBottom:
        GetPath()->MoveAbs(AX, AY + AHeight - bh);
        break;
    case qglaCenter:
    case qglaClient:
    case qglaFit:
        GetPath()->MoveAbs(AX + (AWidth - bw) / 2, AY + (AHeight - bh) / 2);
        break;
    default:
        break;
    }
}

void TQvGDIPathObject::Fillet(double ARadius) {
    GetPath()->Fillet(ARadius);
    Changed();
}

void TQvGDIPathObject::Fillet(int AIndex, double ARadius) {
    GetPath()->Fillet(AIndex, ARadius);
    Changed();
}

void TQvGDIPathObject::Chamfer(double ASize) {
    GetPath()->Chamfer(ASize);
    Changed();
}

void TQvGDIPathObject::Chamfer(int AIndex, double ASize) {
    GetPath()->Chamfer(AIndex, ASize);
    Changed();
}

void TQvGDIPathObject::DeleteCommand(TQvGDIPathCmd* ACommand) {
    GetPath()->DeleteCommand(ACommand);
}

// Ownership passes to the caller: the command is freed with the returned pointer unless it is put
// elsewhere.
std::unique_ptr<TQvGDIPathCmd> TQvGDIPathObject::DetachCommand(TQvGDIPathCmd* ACommand) {
    return GetPath()->DetachCommand(ACommand);
}
