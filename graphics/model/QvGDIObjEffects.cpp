// Filter primitives, filters and the drawing's filter table.
#include "graphics/model/QvGDIObjEffects.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIManagerIntf.h"

// ---- Items -----------------------------------------------------------------------------------

TQvGDIValueRect* TQvGDIObjEffectItem::AddCoords() {
    // A second call returns the rectangle already made, so calling this again neither resets the
    // subregion nor invalidates pointers to it. The rectangle is built on this item's own value
    // list.
    if (!FCoords) FCoords = std::make_unique<TQvGDIValueRect>(*this, FOwner);
    return FCoords.get();
}

// Copies what each primitive has in common. The base version does not use the filter argument, and
// overrides call this one first, then copy the plain members that are not typed values.
void TQvGDIObjEffectItem::AssignItem(const TQvGDIObjEffectItem& AItem, TQvGDIObjEffect&) {
    // The subregion must exist before the values are copied, because it is built on the same value
    // list and the copy goes by position. An item without a subregion leaves none here, which
    // SetTileSize later relies on.
    if (AItem.FCoords) AddCoords();
    TQvGDIValues::Assign(&AItem);
    FId = AItem.FId;
    In = AItem.In;
    In2 = AItem.In2;
}

// The cast needs a source of the same class. TQvGDIObjEffect::Assign ensures that by choosing the
// class of the copy from the source's Type_().
void TQvGDIObjEffectUnsupported::AssignItem(const TQvGDIObjEffectItem& AItem,
                                            TQvGDIObjEffect& AFilter) {
    TQvGDIObjEffectItem::AssignItem(AItem, AFilter);
    MergeInputs = static_cast<const TQvGDIObjEffectUnsupported&>(AItem).MergeInputs;
}

void TQvGDIObjEffectComposite::AssignItem(const TQvGDIObjEffectItem& AItem,
                                          TQvGDIObjEffect& AFilter) {
    TQvGDIObjEffectItem::AssignItem(AItem, AFilter);
    // Inputs are earlier items: TQvGDIObjEffect::Assign points them at the copies by position.
    auto& src = static_cast<const TQvGDIObjEffectComposite&>(AItem);
    // Until Assign remaps them, these pointers still refer to items of the source filter, so they
    // must not be kept or followed as inputs of the copy.
    Input1 = src.Input1;
    Input2 = src.Input2;
}

// The order in which a constructor adds its values fixes their positions in the list. Source and
// copy run the same constructor, so position n means the same parameter in both; members
// initialise in declaration order, so reordering them in the class reorders the values too.
TQvGDIObjEffectBlend::TQvGDIObjEffectBlend(TQvGDIValueOwner* AOwner)
    : TQvGDIObjEffectComposite(AOwner), Mode(AddValueInteger(AOwner, 0)) {}

TQvGDIObjEffectCompositeOp::TQvGDIObjEffectCompositeOp(TQvGDIValueOwner* AOwner)
    : TQvGDIObjEffectComposite(AOwner), Operator_(AddValueInteger(AOwner, qgecoOver)) {}

// Read as the coefficients of SVG's arithmetic operator, these start values simply add the two
// inputs: 0.25 and 0.5 give 0 + 0.25 + 0.5 + 0 = 0.75.
TQvGDIObjEffectCompositeArithmetic::TQvGDIObjEffectCompositeArithmetic(TQvGDIValueOwner* AOwner)
    : TQvGDIObjEffectComposite(AOwner), K1(AddValueFloat(AOwner, 0)), K2(AddValueFloat(AOwner, 1)),
      K3(AddValueFloat(AOwner, 1)), K4(AddValueFloat(AOwner, 0)) {}

void TQvGDIObjEffectCompositeArithmetic::AssignItem(const TQvGDIObjEffectItem& AItem,
                                                    TQvGDIObjEffect& AFilter) {
    TQvGDIObjEffectComposite::AssignItem(AItem, AFilter);
    // A plain flag outside the value list, so the positional copy does not reach it.
    IsDouble = static_cast<const TQvGDIObjEffectCompositeArithmetic&>(AItem).IsDouble;
}

TQvGDIObjEffectColorMatrix::TQvGDIObjEffectColorMatrix(TQvGDIValueOwner* AOwner,
                                                       TQvGDIObjEffectColorMatrixType AType)
    : TQvGDIObjEffectItem(AOwner), MatrixType(AType), Matrix(AddValueMatrix(AOwner, 4, 5)) {
    // Element (0, 0) is the number Value() returns, so a new saturate matrix starts with the
    // amount 0.5. Other matrix types keep the start values of AddValueMatrix.
    if (AType == qgoecmtSaturate) Matrix->Values(0, 0)->SetAsFloat(0.5);
}

void TQvGDIObjEffectColorMatrix::AssignItem(const TQvGDIObjEffectItem& AItem,
                                            TQvGDIObjEffect& AFilter) {
    TQvGDIObjEffectItem::AssignItem(AItem, AFilter);
    // Assign builds each colour matrix as qgoecmtMatrix, so the real type arrives only here; the
    // elements themselves came over with the values.
    MatrixType = static_cast<const TQvGDIObjEffectColorMatrix&>(AItem).MatrixType;
}

TQvGDIObjEffectGaussianBlur::TQvGDIObjEffectGaussianBlur(TQvGDIValueOwner* AOwner)
    : TQvGDIObjEffectItem(AOwner), StdDeviation(AddValueFloat(AOwner, 3)) {}

TQvGDIObjEffectFlood::TQvGDIObjEffectFlood(TQvGDIValueOwner* AOwner)
    : TQvGDIObjEffectItem(AOwner), Color(AddValueColor(AOwner, 0)),
      Opacity(AddValueFloat(AOwner, 1)) {}

TQvGDIObjEffectImage::TQvGDIObjEffectImage(TQvGDIValueOwner* AOwner, std::string AImageName)
    : TQvGDIObjEffectItem(AOwner), ImageName(std::move(AImageName)),
      PreserveAspect(AddValueBoolean(AOwner, true)) {}

// PreserveAspect is a typed value and is copied by the base call; the members below are plain and
// need copying one by one.
void TQvGDIObjEffectImage::AssignItem(const TQvGDIObjEffectItem& AItem, TQvGDIObjEffect& AFilter) {
    TQvGDIObjEffectItem::AssignItem(AItem, AFilter);
    auto& src = static_cast<const TQvGDIObjEffectImage&>(AItem);
    ImageName = src.ImageName;
    PreserveAspectRatio = src.PreserveAspectRatio;
    Bitmap = src.Bitmap;
    RegionDefaults = src.RegionDefaults;
}

std::string TQvGDIObjEffectImage::RefId() const {
    // "#star" gives "star", while "photo.png" and a lone "#" give an empty id. The length test
    // also keeps the index off an empty name.
    return ImageName.size() > 1 && ImageName[0] == '#' ? ImageName.substr(1) : std::string();
}

TQvGDIObjEffectMorphology::TQvGDIObjEffectMorphology(TQvGDIValueOwner* AOwner)
    : TQvGDIObjEffectItem(AOwner), Dilate(AddValueBoolean(AOwner, true)),
      Radius(AddValueFloat(AOwner, 2)) {}

TQvGDIObjEffectOffset::TQvGDIObjEffectOffset(TQvGDIValueOwner* AOwner)
    : TQvGDIObjEffectItem(AOwner), Dx(AddValueFloat(AOwner, 0)), Dy(AddValueFloat(AOwner, 0)) {}

TQvGDIObjEffectShadow::TQvGDIObjEffectShadow(TQvGDIValueOwner* AOwner)
    : TQvGDIObjEffectItem(AOwner), StdDeviation(AddValueFloat(AOwner, 3)),
      XSize(AddValueFloat(AOwner, 5)), YSize(AddValueFloat(AOwner, 5)),
      Color(AddValueColor(AOwner, 0)), Opacity(AddValueFloat(AOwner, 1)) {}

// Adds the values common to all lights first, then only those the kind needs. Pointers of the
// other kinds stay nullptr, so callers must test the kind or the pointer before using them.
TQvGDIObjEffectLighting::TQvGDIObjEffectLighting(TQvGDIValueOwner* AOwner,
                                                 TQvGDIObjEffectType AType)
    : TQvGDIObjEffectItem(AOwner), Constant(AddValueFloat(AOwner, 1)),
      Color(AddValueColor(AOwner, 0xFFFFFF)), SurfaceScale(AddValueFloat(AOwner, 1)),
      KernelUnitLength(AddValue2dPoint(AOwner, 1, 1)), FType(AType) {
    // FType is already set when the body runs, so the kind tests work here. A spot specular light
    // gets LightPos, PointsAt, Focus, ConeAngle and Exponent; a point diffuse light gets only
    // LightPos.
    if (IsDistant()) {
        Azimuth = AddValueFloat(AOwner, 0);
        Elevation = AddValueFloat(AOwner, 0);
    } else {
        LightPos = AddValue3dPoint(AOwner);
        if (IsSpot()) {
            PointsAt = AddValue3dPoint(AOwner);
            Focus = AddValueFloat(AOwner, 1);
            ConeAngle = AddValueFloat(AOwner, 90);
        }
    }
    if (IsSpecular()) Exponent = AddValueFloat(AOwner, 1);
}

bool TQvGDIObjEffectLighting::IsSpecular() const {
    return FType == qgoetDistantSpecular || FType == qgoetPointSpecular ||
           FType == qgoetSpotSpecular;
}

// ---- TQvGDIObjEffect -------------------------------------------------------------------------

template <class T> T* TQvGDIObjEffect::Append(std::unique_ptr<T> AItem) {
    // The pointer is taken before the move empties AItem. The filter owns the item, and the
    // pointer stays valid while the vector grows, because only the owning pointers move.
    T* p = AItem.get();
    FItems.push_back(std::move(AItem));
    return p;
}

TQvGDIObjEffectBlend* TQvGDIObjEffect::AddBlend(TQvGDIValueOwner* AOwner) {
    return Append(std::make_unique<TQvGDIObjEffectBlend>(AOwner));
}
TQvGDIObjEffectCompositeOp* TQvGDIObjEffect::AddCompositeOp(TQvGDIValueOwner* AOwner) {
    return Append(std::make_unique<TQvGDIObjEffectCompositeOp>(AOwner));
}
TQvGDIObjEffectCompositeArithmetic*
TQvGDIObjEffect::AddCompositeArithmetic(TQvGDIValueOwner* AOwner) {
    return Append(std::make_unique<TQvGDIObjEffectCompositeArithmetic>(AOwner));
}
TQvGDIObjEffectColorMatrix*
TQvGDIObjEffect::AddColorMatrix(TQvGDIValueOwner* AOwner,
                                TQvGDIObjEffectColorMatrixType AMatrixType) {
    return Append(std::make_unique<TQvGDIObjEffectColorMatrix>(AOwner, AMatrixType));
}
TQvGDIObjEffectLighting* TQvGDIObjEffect::AddDistantDiffuse(TQvGDIValueOwner* AOwner) {
    return Append(std::make_unique<TQvGDIObjEffectLighting>(AOwner, qgoetDistantDiffuse));
}
TQvGDIObjEffectLighting* TQvGDIObjEffect::AddDistantSpecular(TQvGDIValueOwner* AOwner) {
    return Append(std::make_unique<TQvGDIObjEffectLighting>(AOwner, qgoetDistantSpecular));
}
TQvGDIObjEffectFlood* TQvGDIObjEffect::AddFlood(TQvGDIValueOwner* AOwner) {
    return Append(std::make_unique<TQvGDIObjEffectFlood>(AOwner));
}
TQvGDIObjEffectGaussianBlur* TQvGDIObjEffect::AddGaussianBlur(TQvGDIValueOwner* AOwner) {
    return Append(std::make_unique<TQvGDIObjEffectGaussianBlur>(AOwner));
}
TQvGDIObjEffectImage* TQvGDIObjEffect::AddImage(TQvGDIValueOwner* AOwner,
                                                const std::string& AFilename) {
    return Append(std::make_unique<TQvGDIObjEffectImage>(AOwner, AFilename));
}
TQvGDIObjEffectMorphology* TQvGDIObjEffect::AddMorphology(TQvGDIValueOwner* AOwner) {
    return Append(std::make_unique<TQvGDIObjEffectMorphology>(AOwner));
}
TQvGDIObjEffectOffset* TQvGDIObjEffect::AddOffset(TQvGDIValueOwner* AOwner) {
    return Append(std::make_unique<TQvGDIObjEffectOffset>(AOwner));
}
TQvGDIObjEffectLighting* TQvGDIObjEffect::AddPointDiffuse(TQvGDIValueOwner* AOwner) {
    return Append(std::make_unique<TQvGDIObjEffectLighting>(AOwner, qgoetPointDiffuse));
}
TQvGDIObjEffectLighting* TQvGDIObjEffect::AddPointSpecular(TQvGDIValueOwner* AOwner) {
    return Append(std::make_unique<TQvGDIObjEffectLighting>(AOwner, qgoetPointSpecular));
}
TQvGDIObjEffectShadow* TQvGDIObjEffect::AddShadow(TQvGDIValueOwner* AOwner) {
    return Append(std::make_unique<TQvGDIObjEffectShadow>(AOwner));
}
TQvGDIObjEffectLighting* TQvGDIObjEffect::AddSpotDiffuse(TQvGDIValueOwner* AOwner) {
    return Append(std::make_unique<TQvGDIObjEffectLighting>(AOwner, qgoetSpotDiffuse));
}
TQvGDIObjEffectLighting* TQvGDIObjEffect::AddSpotSpecular(TQvGDIValueOwner* AOwner) {
    return Append(std::make_unique<TQvGDIObjEffectLighting>(AOwner, qgoetSpotSpecular));
}
TQvGDIObjEffectTile* TQvGDIObjEffect::AddTile(TQvGDIValueOwner* AOwner) {
    return Append(std::make_unique<TQvGDIObjEffectTile>(AOwner));
}

TQvGDIObjEffectUnsupported* TQvGDIObjEffect::AddUnsupported(TQvGDIValueOwner* AOwner,
                                                            TQvGDIObjEffectType AType) {
    return Append(std::make_unique<TQvGDIObjEffectUnsupported>(AOwner, AType));
}

TQvGDIObjEffectItem* TQvGDIObjEffect::Find(const std::string& AId) const {
    // Items without an id hold an empty one, so a search for it would otherwise return the first
    // unnamed item.
    if (AId.empty()) return nullptr;
    for (const auto& item : FItems)
        if (item->Id() == AId) return item.get();
    return nullptr;
}

// Compares addresses, not ids, so equal ids do not confuse it. A null pointer gives -1, since no
// stored item is null.
int TQvGDIObjEffect::IndexOf(const TQvGDIObjEffectItem* AItem) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == AItem) return static_cast<int>(i);
    return -1;
}

void TQvGDIObjEffect::Assign(TQvGDIValueOwner* AOwner, const TQvGDIObjEffect& AFilter) {
    // Clearing the items below would destroy the source if both were the same filter.
    if (&AFilter == this) return;
    // Frees the old items, so pointers handed out earlier by the Add methods or Find end here. The
    // filter's own id is left as it was.
    FItems.clear();
    Region = AFilter.Region;
    for (const auto& src : AFilter.FItems) {
        TQvGDIObjEffectItem* item = nullptr;
        // The class made must be the source's class, since AssignItem casts to it without a check.
        // A new primitive class needs its own case here, or it falls to the default and is cast
        // wrongly.
        switch (src->Type_()) {
        case qgoetBlend:
            item = AddBlend(AOwner);
            break;
        case qgoetCompositeOp:
            item = AddCompositeOp(AOwner);
            break;
        case qgoetCompositeArithmetic:
            item = AddCompositeArithmetic(AOwner);
            break;
        case qgoetColorMatrix:
            item = AddColorMatrix(AOwner, qgoecmtMatrix);
            break;
        case qgoetGaussianBlur:
            item = AddGaussianBlur(AOwner);
            break;
        case qgoetFlood:
            item = AddFlood(AOwner);
            break;
        case qgoetImage:
            item = AddImage(AOwner, "");
            break;
        case qgoetMorphology:
            item = AddMorphology(AOwner);
            break;
        case qgoetOffset:
            item = AddOffset(AOwner);
            break;
        case qgoetShadow:
            item = AddShadow(AOwner);
            break;
        case qgoetTile:
            item = AddTile(AOwner);
            break;
        case qgoetDistantDiffuse:
        case qgoetDistantSpecular:
        case qgoetPointDiffuse:
        case qgoetPointSpecular:
        case qgoetSpotDiffuse:
        case qgoetSpotSpecular:
            // The kind is passed on so that the constructor makes the same optional values, in the
            // same positions, as the source has.
            item = Append(std::make_unique<TQvGDIObjEffectLighting>(AOwner, src->Type_()));
            break;
        // Kinds without a class of their own, such as merge or turbulence, keep their type and,
        // for a merge, the input names.
        default:
            item = AddUnsupported(AOwner, src->Type_());
            break;
        }
        item->AssignItem(*src, *this);
        if (auto* comp = dynamic_cast<TQvGDIObjEffectComposite*>(item)) {
            // Maps an input to the copy at the same position. For a composite at position 2,
            // Count() is 3: an input at position 0 becomes the new item 0, while one at position 4
            // is not copied yet and becomes nullptr. A null input gives -1 and stays nullptr, the
            // source graphic.
            auto copyOf = [&](const TQvGDIObjEffectItem* AInput) -> TQvGDIObjEffectItem* {
                const int i = AFilter.IndexOf(AInput);
                return i >= 0 && i < Count() ? Items(i) : nullptr;
            };
            comp->Input1 = copyOf(comp->Input1);
            comp->Input2 = copyOf(comp->Input2);
        }
    }
}

// Gives the size only to tiles that have no subregion. The first call creates one, so a later call
// with another size leaves those tiles unchanged, as it does a tile copied with its subregion.
void TQvGDIObjEffect::SetTileSize(double AWidth, double AHeight) {
    for (const auto& item : FItems)
        if (item->Type_() == qgoetTile && !item->Coords()) {
            TQvGDIValueRect* r = item->AddCoords();
            r->Width()->SetAsFloat(AWidth);
            r->Height()->SetAsFloat(AHeight);
        }
}

// ---- TQvGDIObjEffects ------------------------------------------------------------------------

TQvGDIObjEffect* TQvGDIObjEffects::Add(const std::string& AId) {
    if (AId.empty()) {
        // Without a manager the failure shows only in the nullptr result.
        if (FManager) FManager->Error("Missing filter id");
        return nullptr;
    }
    // The filter already stored under the id is kept, so pointers to it remain valid.
    if (FItems.contains(AId)) {
        if (FManager) FManager->Error("Duplicate filter id: " + AId);
        return nullptr;
    }
    auto filter = std::make_unique<TQvGDIObjEffect>();
    // The filter carries the same id as its key in the table. Calling SetId on it later does not
    // move it to another key.
    filter->SetId(AId);
    // The table owns the filter; the returned pointer lasts until Clear or the end of the table.
    return (FItems[AId] = std::move(filter)).get();
}

// Looks up without inserting, so an unknown id leaves no empty entry behind. An empty id finds
// nothing, because Add refuses it.
TQvGDIObjEffect* TQvGDIObjEffects::Find(const std::string& AId) const {
    auto it = FItems.find(AId);
    return it == FItems.end() ? nullptr : it->second.get();
}
