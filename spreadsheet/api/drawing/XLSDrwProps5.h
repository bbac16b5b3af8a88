// Fill, line and colour of drawing objects and chart elements: thin wrappers over the DrawingML
// elements of a shape's properties (spPr). They keep no values of their own: every read goes to
// the element tree and every write changes it. A wrapper owns only the wrappers below it.
#pragma once

#include "spreadsheet/schema/dml/DmlUnit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dml {
class TEG_ColorChoice;
class TEG_ColorTransform;
class TEG_FillProperties;
class TCT_NoFillProperties;
class TCT_SolidColorFillProperties;
class TCT_GradientFillProperties;
class TCT_GradientStop;
class TCT_GradientStopList;
class TCT_BlipFillProperties;
class TCT_TileInfoProperties;
class TCT_StretchInfoProperties;
class TCT_LineProperties;
class TCT_LineEndProperties;
class TCT_ShapeProperties;
} // namespace dml

namespace xls {

struct TXc12ColorTables;

// Removes item AIndex of an element list, keeping the order of the others; nothing outside
// the list.
template <class TList> void DrwDeleteItem(TList& AList, int AIndex) {
    if (AIndex < 0 || AIndex >= AList.Count()) return;
    for (int i = AIndex; i + 1 < AList.Count(); ++i)
        AList.Exchange(i, i + 1);
    AList.RemoveLast();
}

// The common base of the fill, line, colour and text wrappers.
class TXLSDrwShapeProp {
public:
    TXLSDrwShapeProp() = default;
    TXLSDrwShapeProp(const TXLSDrwShapeProp&) = delete;
    TXLSDrwShapeProp& operator=(const TXLSDrwShapeProp&) = delete;
    virtual ~TXLSDrwShapeProp() = default;
};

enum TXLSDrwFillType : std::uint8_t {
    xdftNone,
    xdftSolid,
    xdftGradient,
    xdftPicture,
    xdftAutomatic
};
enum TXLSDrwColorType : std::uint8_t { xdctRGB, xdctHSL, xdctSystem, xdctScheme, xdctPreset };
enum TXLSDrwGradientFillType : std::uint8_t {
    xdgftLinear,
    xdgftRadial,
    xdgftRectangular,
    xdgftPath
};
enum TXLSDrwGradientFillDirection : std::uint8_t {
    xdgfdNone,
    xdgfdCentre,
    xdgfdTopLeft,
    xdgfdTopRight,
    xdgfdBottomLeft,
    xdgfdBottomRight
};
// By position onto the tile flip none, x, y, xy.
enum TXLSDrwMirrorType : std::uint8_t { xdmtNone, xdmtHorizontal, xdmtVertical, xdmtBoth };
enum TXLSDrwLineJoinType : std::uint8_t { xdljtNone, xdljtRound, xdljtBevel, xdljtMiter };

// A colour choice. Scheme colours take their RGB value from ATheme (the workbook's colour
// tables; the default theme when null). A choice holding no colour becomes scheme accent1.
class TXLSDrwColor : public TXLSDrwShapeProp {
public:
    explicit TXLSDrwColor(dml::TEG_ColorChoice* AColorChoice,
                          const TXc12ColorTables* ATheme = nullptr);

    TXLSDrwColorType ColorType() const;
    // 0 (opaque) .. 1 (invisible), kept as the standard's alpha transform: (1 - t) x 100000.
    // Writing 0 removes the alpha transform.
    double Transparency() const;
    void SetTransparency(double AValue);
    // 0xRRGGBB with the colour's transforms applied.
    std::uint32_t AsRGB() const;
    // Makes the colour an sRGB colour without transforms.
    void SetAsRGB(std::uint32_t AValue);
    // AsRGB with Round(Transparency x 255) in the top byte.
    std::uint32_t AsARGB() const;
    void SetAsARGB(std::uint32_t AValue);
    // Hue << 16 | saturation << 8 | luminance; reading another kind raises "Color is not HSL".
    std::uint32_t AsHSL() const;
    void SetAsHSL(std::uint32_t AValue);
    dml::TST_SystemColorVal AsSystem() const;
    void SetAsSystem(dml::TST_SystemColorVal AValue);
    dml::TST_SchemeColorVal AsScheme() const;
    void SetAsScheme(dml::TST_SchemeColorVal AValue);
    dml::TST_PresetColorVal AsPreset() const;
    void SetAsPreset(dml::TST_PresetColorVal AValue);

    // The transform list of the current colour element.
    dml::TEG_ColorTransform& ColorTransform() const;

private:
    dml::TEG_ColorChoice* FColorChoice;
    const TXc12ColorTables* FTheme;
};

class TXLSDrwFill : public TXLSDrwShapeProp {
public:
    virtual TXLSDrwFillType GetFillType() const = 0;
    TXLSDrwFillType FillType() const { return GetFillType(); }
};

class TXLSDrwFillNone : public TXLSDrwFill {
public:
    explicit TXLSDrwFillNone(dml::TCT_NoFillProperties* AFill) : FFill(AFill) {}
    TXLSDrwFillType GetFillType() const override { return xdftNone; }

private:
    dml::TCT_NoFillProperties* FFill;
};

class TXLSDrwFillSolid : public TXLSDrwFill {
public:
    TXLSDrwFillSolid(dml::TCT_SolidColorFillProperties* AFill, const TXc12ColorTables* ATheme);
    TXLSDrwFillType GetFillType() const override { return xdftSolid; }
    TXLSDrwColor& Color() { return *FColor; }

private:
    std::unique_ptr<TXLSDrwColor> FColor;
    dml::TCT_SolidColorFillProperties* FFill;
};

class TXLSDrwFillGradientStop : public TXLSDrwShapeProp {
public:
    TXLSDrwFillGradientStop(dml::TCT_GradientStop* AStop, const TXc12ColorTables* ATheme);
    // pos / 100000; writing is not clamped.
    double StopPosition() const;
    void SetStopPosition(double AValue);
    TXLSDrwColor& Color() { return *FColor; }
    double Transparency() const { return FColor->Transparency(); }
    void SetTransparency(double AValue) { FColor->SetTransparency(AValue); }

private:
    dml::TCT_GradientStop* FStop;
    std::unique_ptr<TXLSDrwColor> FColor;
};

class TXLSDrwFillGradientStops : public TXLSDrwShapeProp {
public:
    // A list of fewer than two stops is cleared to the two default stops.
    TXLSDrwFillGradientStops(dml::TCT_GradientStopList* AGSList, const TXc12ColorTables* ATheme);
    // Leaves the default stops: 0 with 0x0000FF and 1 with 0xA0A0FF.
    void Clear();
    TXLSDrwFillGradientStop* Add();
    // Out of range: nothing happens.
    void Remove(int AIndex);
    int Count() const { return static_cast<int>(FItems.size()); }
    TXLSDrwFillGradientStop* Items(int AIndex) const { return FItems.at(AIndex).get(); }

private:
    std::vector<std::unique_ptr<TXLSDrwFillGradientStop>> FItems;
    dml::TCT_GradientStopList* FGSList;
    const TXc12ColorTables* FTheme;
};

class TXLSDrwFillGradient : public TXLSDrwFill {
public:
    TXLSDrwFillGradient(dml::TCT_GradientFillProperties* AFill, const TXc12ColorTables* ATheme);
    TXLSDrwFillType GetFillType() const override { return xdftGradient; }
    TXLSDrwFillGradientStops& Stops() { return *FStops; }
    bool RotateWithShape() const;
    void SetRotateWithShape(bool AValue);
    // Reading a gradient without shade makes a linear one.
    TXLSDrwGradientFillType GradientType();
    void SetGradientType(TXLSDrwGradientFillType AValue);
    TXLSDrwGradientFillDirection Direction() const;
    void SetDirection(TXLSDrwGradientFillDirection AValue);
    // Degrees of a linear shade; 0 (and writing does nothing) without one.
    double Angle() const;
    void SetAngle(double AValue);

private:
    dml::TCT_GradientFillProperties* FFill;
    std::unique_ptr<TXLSDrwFillGradientStops> FStops;
};

class TXLSDrwFillPictStretchOpts : public TXLSDrwShapeProp {
public:
    explicit TXLSDrwFillPictStretchOpts(dml::TCT_StretchInfoProperties* AStretch)
        : FStretch(AStretch) {}
    // The fill rectangle's edges as fractions (100000ths in the file).
    double OffsetLeft() const { return Edge(0); }
    void SetOffsetLeft(double AValue) { SetEdge(0, AValue); }
    double OffsetRight() const { return Edge(1); }
    void SetOffsetRight(double AValue) { SetEdge(1, AValue); }
    double OffsetTop() const { return Edge(2); }
    void SetOffsetTop(double AValue) { SetEdge(2, AValue); }
    double OffsetBottom() const { return Edge(3); }
    void SetOffsetBottom(double AValue) { SetEdge(3, AValue); }

private:
    double Edge(int AEdge) const;
    void SetEdge(int AEdge, double AValue);
    dml::TCT_StretchInfoProperties* FStretch;
};

class TXLSDrwFillPictTileOpts : public TXLSDrwShapeProp {
public:
    explicit TXLSDrwFillPictTileOpts(dml::TCT_TileInfoProperties* ATile) : FTile(ATile) {}
    // Points (EMU in the file).
    double OffsetX() const;
    void SetOffsetX(double AValue);
    double OffsetY() const;
    void SetOffsetY(double AValue);
    // Fractions (100000ths in the file).
    double ScaleX() const;
    void SetScaleX(double AValue);
    double ScaleY() const;
    void SetScaleY(double AValue);
    void SetScale(double AValue);
    dml::TST_RectAlignment Alignment() const;
    void SetAlignment(dml::TST_RectAlignment AValue);
    TXLSDrwMirrorType MirrorType() const;
    void SetMirrorType(TXLSDrwMirrorType AValue);

private:
    dml::TCT_TileInfoProperties* FTile;
};

class TXLSDrwFillPicture : public TXLSDrwFill {
public:
    explicit TXLSDrwFillPicture(dml::TCT_BlipFillProperties* ABlip);
    ~TXLSDrwFillPicture() override;
    TXLSDrwFillType GetFillType() const override { return xdftPicture; }

    const std::string& Filename() const { return FFilename; }
    void SetFilename(const std::string& AValue) { FFilename = AValue; }
    bool LoadPicture() { return LoadPicture(FFilename); }
    // A picture of the package by its file id, else a JPEG or PNG file loaded through the
    // picture manager of the blip's document; the blip then shows it. False when there is no
    // manager or the file is no picture (the manager's warning); a file that cannot be opened
    // raises the platform's file error.
    bool LoadPicture(const std::string& APictureName);
    bool TilePicture() const { return FTile != nullptr; }
    void SetTilePicture(bool AValue);
    bool RorateWithShape() const;
    void SetRorateWithShape(bool AValue);
    // 0 (opaque) .. 1, kept as the blip's alphaModFix amt = (1 - t) x 100000; 0 removes it.
    double Transparency() const;
    void SetTransparency(double AValue);
    double Brightness() const;
    void SetBrightness(double AValue);
    double Contrast() const;
    void SetContrast(double AValue);
    TXLSDrwFillPictTileOpts* Tile() const { return FTile.get(); }
    TXLSDrwFillPictStretchOpts* Stretch() const { return FStretch.get(); }

private:
    void SetLum(bool ABright, double AValue);
    std::string FFilename;
    dml::TCT_BlipFillProperties* FBlip;
    std::unique_ptr<TXLSDrwFillPictTileOpts> FTile;
    std::unique_ptr<TXLSDrwFillPictStretchOpts> FStretch;
};

class TXLSDrwFillAutomatic : public TXLSDrwFill {
public:
    TXLSDrwFillType GetFillType() const override { return xdftAutomatic; }
};

// The fill of a shape or chart element: none, solid, gradient, picture or automatic (no fill
// element; pattern and group fills read as automatic too).
class TXLSDrwFillChoice : public TXLSDrwShapeProp {
public:
    explicit TXLSDrwFillChoice(dml::TEG_FillProperties* AFillChoice,
                               const TXc12ColorTables* ATheme = nullptr);
    ~TXLSDrwFillChoice() override;
    TXLSDrwFillType FillType() const { return FFill->FillType(); }
    // A new kind replaces the fill element; wrappers of the old kind become invalid.
    void SetFillType(TXLSDrwFillType AValue);
    TXLSDrwFillNone& AsNone() const;
    TXLSDrwFillSolid& AsSolid() const;
    TXLSDrwFillGradient& AsGradient() const;
    TXLSDrwFillPicture& AsPicture() const;
    // 0xFE000000 for no fill, the colour of a solid fill, else ADefault.
    std::uint32_t RGB_(std::uint32_t ADefault) const;

private:
    void Wrap();
    dml::TEG_FillProperties* FFillChoice;
    const TXc12ColorTables* FTheme;
    std::unique_ptr<TXLSDrwFill> FFill;
};

// The fill of a line: none, solid or gradient. A line fill of another kind becomes none.
class TXLSDrwLineFillChoice : public TXLSDrwShapeProp {
public:
    explicit TXLSDrwLineFillChoice(dml::TEG_FillProperties* AFillChoice,
                                   const TXc12ColorTables* ATheme = nullptr);
    ~TXLSDrwLineFillChoice() override;
    TXLSDrwFillType FillType() const { return FFill->FillType(); }
    // Picture raises "Lines can not have picture fill"; automatic makes no fill (a line has no
    // automatic kind).
    void SetFillType(TXLSDrwFillType AValue);
    TXLSDrwFillNone& AsNone() const;
    TXLSDrwFillSolid& AsSolid() const;
    TXLSDrwFillGradient& AsGradient() const;

private:
    void Wrap();
    dml::TEG_FillProperties* FFillChoice;
    const TXc12ColorTables* FTheme;
    std::unique_ptr<TXLSDrwFill> FFill;
};

class TXLSDrwLineEndStyle : public TXLSDrwShapeProp {
public:
    explicit TXLSDrwLineEndStyle(dml::TCT_LineEndProperties* AStyle) : FStyle(AStyle) {}
    dml::TST_LineEndType EndType() const;
    void SetEndType(dml::TST_LineEndType AValue);
    dml::TST_LineEndWidth Size() const;
    void SetSize(dml::TST_LineEndWidth AValue);
    dml::TST_LineEndLength Len() const;
    void SetLen(dml::TST_LineEndLength AValue);

private:
    dml::TCT_LineEndProperties* FStyle;
};

class TXLSDrwLineStyle : public TXLSDrwShapeProp {
public:
    // Fill is null while the line holds a:noFill. Arrow heads already present are not wrapped.
    TXLSDrwLineStyle(dml::TCT_LineProperties* ALineStyle, bool AIsOpenLine,
                     const TXc12ColorTables* ATheme = nullptr);
    ~TXLSDrwLineStyle() override;
    // Points (EMU in the file).
    double Width() const;
    void SetWidth(double AValue);
    dml::TST_CompoundLine CompoundType() const;
    void SetCompoundType(dml::TST_CompoundLine AValue);
    dml::TST_LineCap CapType() const;
    void SetCapType(dml::TST_LineCap AValue);
    dml::TST_PresetLineDashVal DashType() const;
    void SetDashType(dml::TST_PresetLineDashVal AValue);
    TXLSDrwLineJoinType JoinType() const;
    void SetJoinType(TXLSDrwLineJoinType AValue);
    bool CanHaveArrows() const { return FIsOpenLine; }
    bool HasBeginArrow() const { return FBeginArrow != nullptr; }
    void SetHasBeginArrow(bool AValue);
    bool HasEndArrow() const { return FEndArrow != nullptr; }
    void SetHasEndArrow(bool AValue);
    std::uint32_t RGB_(std::uint32_t ADefault) const;
    TXLSDrwFillChoice* Fill() const { return FFill.get(); }
    TXLSDrwLineEndStyle* BeginArrow() const { return FBeginArrow.get(); }
    TXLSDrwLineEndStyle* EndArrow() const { return FEndArrow.get(); }

private:
    void SetArrow(bool ABegin, bool AValue);
    std::unique_ptr<TXLSDrwFillChoice> FFill;
    dml::TCT_LineProperties* FLineStyle;
    bool FIsOpenLine;
    std::unique_ptr<TXLSDrwLineEndStyle> FBeginArrow, FEndArrow;
};

// A shape's properties: its fill and its line.
class TXLSDrwShapeProperies : public TXLSDrwShapeProp {
public:
    // Properties of an element tree (not owned).
    explicit TXLSDrwShapeProperies(dml::TCT_ShapeProperties* ASpPr,
                                   const TXc12ColorTables* ATheme = nullptr);
    // Free-standing properties, freed with the wrapper.
    explicit TXLSDrwShapeProperies(std::unique_ptr<dml::TCT_ShapeProperties> ASpPr,
                                   const TXc12ColorTables* ATheme = nullptr);
    ~TXLSDrwShapeProperies() override;
    bool Assigned() const;
    bool HasLine() const { return FLine != nullptr; }
    void SetHasLine(bool AValue);
    std::uint32_t FillRGB(std::uint32_t ADefault) const { return FFill->RGB_(ADefault); }
    TXLSDrwLineStyle* Line() const { return FLine.get(); }
    TXLSDrwFillChoice& Fill() const { return *FFill; }
    dml::TCT_ShapeProperties* SpPr() const { return FSpPr; }

private:
    std::unique_ptr<dml::TCT_ShapeProperties> FOwnedSpPr; // free-standing properties, or null
    dml::TCT_ShapeProperties* FSpPr;
    const TXc12ColorTables* FTheme;
    std::unique_ptr<TXLSDrwLineStyle> FLine;
    std::unique_ptr<TXLSDrwFillChoice> FFill;
};

} // namespace xls
