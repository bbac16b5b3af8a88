#pragma once
// The container of a drawing: owns its children in paint order, caches their union bounds,
// passes geometric operations on to them and lays them out; and its factories for every kind.
#include "graphics/model/QvGDICoordObject.h"

#include <memory>
#include <string>
#include <vector>

class TQvGDIArcObject;
class TQvGDIBitmap;
class TQvGDIArcScaleObject;
class TQvGDIChartObject;
class TQvGDICtrlBarCodeObject;
class TQvGDICtrlButtonObject;
class TQvGDICtrlCheckBoxObject;
class TQvGDICtrlEditObject;
class TQvGDICtrlListBoxObject;
class TQvGDICtrlSpinEditObject;
class TQvGDICtrlSpinKeyboardObject;
class TQvGDICtrlSpinSelectObject;
class TQvGDICtrlVirtualListBoxObject;
class TQvGDIGridObject;
class TQvGDILineScaleObject;
class TQvGDIScrollScaleObject;
class TQvGDIArcR2Object;
class TQvGDICircleObject;
class TQvGDIClipPathObject;
class TQvGDIClipRectObject;
class TQvGDIControlObject;
class TQvGDIEllipseObject;
class TQvGDIFunctionObject;
class TQvGDIImageObject;
class TQvGDILayoutObject;
class TQvGDIBitmapGroupObject;
class TQvGDILineObject;
class TQvGDIMarkerDefObject;
class TQvGDIPathObject;
class TQvGDIPatternObject;
class TQvGDIPolygonObject;
class TQvGDIPolylineObject;
class TQvGDIRectObject;
class TQvGDIRoundRectObject;
class TQvGDISvgObject;
class TQvGDISymbolObject;
class TQvGDITestDebugObject;
class TQvGDITextObject;
class TQvGDITextPathObject;
class TQvGDITextRectObject;
class TQvGDIUseObject;
class TQvGDIZeroTextObject;

class TQvGDIGroupObject : public TQvGDIFontObject {
public:
    TQvGDIGroupObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                      TQvGDIObjectType AKind = qgotGroup);
    ~TQvGDIGroupObject() override;

    // ---- Children ----
    // Makes the object the last child (parent set, cache dropped, OnObjectAdded raised).
    TQvGDIObject* Add(std::unique_ptr<TQvGDIObject> AObject);
    template <class T> T* AddNew(std::unique_ptr<T> AObject) {
        return static_cast<T*>(Add(std::move(AObject)));
    }
    void Insert(int AIndex, std::unique_ptr<TQvGDIObject> AObject);
    // Frees a child and marks the drawing dirty; a stranger changes nothing.
    void Delete(TQvGDIObject* AObject);
    void Delete(int AIndex);
    // Takes a child out without freeing it (dirty, OnObjectDeleted); the caller owns it.
    std::unique_ptr<TQvGDIObject> Remove(TQvGDIObject* AObject);
    // Frees all children; nothing else.
    void ClearItems();
    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises "Index out of range" outside the list.
    TQvGDIObject* GetItems(int AIndex) const;
    TQvGDIObject* Items(int AIndex) const { return GetItems(AIndex); }
    TQvGDIObject* First() const { return FItems.empty() ? nullptr : FItems.front().get(); }
    TQvGDIObject* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    int Find(const TQvGDIObject* AObject) const;
    void MoveUp(TQvGDIObject* AObject);
    void MoveDown(TQvGDIObject* AObject);
    // Children of the kind, searching plain groups without testing them.
    void Find(TQvGDIObjectType AType, std::vector<TQvGDIObject*>& AList) const;
    // A path of local ids separated by ".".
    TQvGDIObject* FindLocal(const std::string& ALocalId) const;
    void CollectAnimations(TQvGDIAnimateList& AList) override;
    void CollectTransformAnimations(TQvGDIAnimateTransformList& AList) const;
    bool IsLayer() const { return FIsLayer; }
    void SetIsLayer(bool AValue) { FIsLayer = AValue; }
    void InvalidateBounds() { FBCalced = false; }

    // ---- Object operations ----
    // Children removed, the values copied, then clones of the source's children added.
    void Assign(const TQvGDIValues* AValues) override;
    void Move(double ADx, double ADy) override;
    void MoveAbs(double AX, double AY) override;
    void Rotate(double AAngle, double ACx, double ACy) override;
    void Scale(double AScaleX, double AScaleY) override;
    void Matrix(const TQvGDIMatrix& AMatrix) override;
    // Mirrors and flips act on the children (a group has no points of its own); a flip turns
    // about the group's bounds, or about AX / AY when that is not DBL_MAX.
    void Mirror(double AX1, double AY1, double AX2, double AY2) override;
    void FlipX(double AX) override;
    void FlipY(double AY) override;
    void Position(double& AX, double& AY) override;
    // The cached union of the children's bounds, each through its own transform list.
    bool GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) override;
    void ApplyLayout(double& AX, double& AY, double& AWidth, double& AHeight) override;
    // Passes the change to the parent group.
    virtual void ChildChanged(TQvGDIValue* AValue);
    // The accumulated transform of AObject inside this group; true when it was found.
    virtual bool ApplyTransforms(TQvGDIMatrix& AMatrix, const TQvGDIObject* AObject);
    virtual bool CanPaint() { return true; }

    // ---- Factories: each makes the kind in this group's manager and adds it last ----
    TQvGDIGroupObject* AddGroup();
    TQvGDISvgObject* AddSvg();
    TQvGDIClipRectObject* AddClipRect();
    TQvGDIClipPathObject* AddClipPath();
    TQvGDILineObject* AddLine();
    TQvGDILineObject* AddLine(double AX1, double AY1, double AX2, double AY2);
    TQvGDILineObject* AddLine(double AX1, double AY1, double AX2, double AY2, uint32_t AStroke,
                              double AStrokeWidth);
    TQvGDIRectObject* AddRect();
    TQvGDIRectObject* AddRect(double AX, double AY, double AWidth, double AHeight);
    TQvGDIRectObject* AddRect(double AX, double AY, double AWidth, double AHeight, uint32_t AFill,
                              uint32_t AStroke, double AStrokeWidth);
    TQvGDIRoundRectObject* AddRoundedRect();
    TQvGDIRoundRectObject* AddRoundedRect(double AX, double AY, double AWidth, double AHeight,
                                          double ARx, double ARy);
    TQvGDIRoundRectObject* AddRoundedRect(double AX, double AY, double AWidth, double AHeight,
                                          double ARadius, uint32_t AFill, uint32_t AStroke,
                                          double AStrokeWidth);
    TQvGDICircleObject* AddCircle();
    TQvGDICircleObject* AddCircle(double ACx, double ACy, double AR);
    TQvGDICircleObject* AddCircle(double ACx, double ACy, double AR, uint32_t AFill,
                                  uint32_t AStroke, double AStrokeWidth);
    TQvGDICircleObject* AddStrokeCircle(double ACx, double ACy, double AR, uint32_t AColor);
    TQvGDIEllipseObject* AddEllipse();
    TQvGDIEllipseObject* AddEllipse(double ACx, double ACy, double ARx, double ARy);
    TQvGDITestDebugObject* AddTestDebug();
    TQvGDIArcObject* AddArc();
    TQvGDIArcObject* AddArc(double ACx, double ACy, double AR, double AStart, double ASweep);
    TQvGDIArcR2Object* AddArcR2();
    TQvGDIArcR2Object* AddArcR2(double ACx, double ACy, double AR1, double AR2, double AStart,
                                double ASweep);
    TQvGDIPathObject* AddPath();
    TQvGDIPathObject* AddPath(double AX, double AY);
    TQvGDIPolylineObject* AddPolyline(int ASize);
    TQvGDIPolylineObject* AddPolyline(const std::vector<double>& AValues);
    TQvGDIPolylineObject* AddPolylineStar(double ACx, double ACy, double AR1, double AR2, int n);
    TQvGDIPolygonObject* AddPolygon(int ASize);
    TQvGDIPolygonObject* AddPolygon(const std::vector<double>& AValues);
    TQvGDIPolygonObject* AddPolygonStar(double ACx, double ACy, double AR1, double AR2, int n);
    TQvGDIPolygonObject* AddPolygonNSides(double ACx, double ACy, double AR, int ASides);
    TQvGDIPatternObject* AddPattern();
    TQvGDITextObject* AddText();
    TQvGDITextObject* AddText(double AX, double AY, const std::string& AText);
    TQvGDITextObject* AddText(double AX, double AY, const std::string& AText,
                              const std::string& AFontName, double AFontSize, bool ABold,
                              bool AItalic);
    TQvGDITextObject* AddText(double AX, double AY, const std::string& AText,
                              const std::string& AFontName, double AFontSize, uint32_t AColor,
                              bool ABold, bool AItalic, TQvGDIAlign AHorz, TQvGDIVertAlign AVert);
    TQvGDIZeroTextObject* AddZeroText();
    TQvGDITextPathObject* AddTextPath();
    TQvGDITextRectObject* AddTextRect();
    TQvGDIFunctionObject* AddFunction();
    TQvGDIUseObject* AddUse();
    TQvGDIViewObject* AddView();
    TQvGDILayoutObject* AddLayout();
    TQvGDILayoutObject* AddLayout(double AX, double AY, double AWidth, double AHeight);
    TQvGDIBitmapGroupObject* AddBitmapGroup();
    TQvGDIBitmapGroupObject* AddBitmapGroup(double AX, double AY, double AWidth, double AHeight);
    TQvGDIBrushObject* AddBrush();
    TQvGDIControlObject* AddControl();
    TQvGDIControlObject* AddControl(double AX, double AY, double AWidth, double AHeight);
    TQvGDIMarkerDefObject* AddMarker(const std::string& AId);
    TQvGDISymbolObject* AddSymbol(const std::string& AId);
    TQvGDIImageObject* AddImage();
    // An image showing ABitmap (taken over).
    TQvGDIImageObject* AddImage(std::shared_ptr<TQvGDIBitmap> ABitmap);
    // An image of a bitmap loaded from the file, sized to its pixels. Raises when the file
    // cannot be loaded (or no bitmap services are registered); nothing is added then.
    TQvGDIImageObject* AddImage(double AX, double AY, const std::string& AFilename);
    // Gauges: black strokes of width 1; arc and line scales with one pointer "Pointer #1".
    TQvGDIArcScaleObject* AddArcScale();
    TQvGDIArcScaleObject* AddArcScale(double ACx, double ACy, double AR, double AStart,
                                      double ASweep);
    TQvGDILineScaleObject* AddLineScale();
    TQvGDILineScaleObject* AddLineScale(double AX, double AY, double AWidth, double AHeight);
    TQvGDIScrollScaleObject* AddScrollScale();
    TQvGDIScrollScaleObject* AddScrollScale(double AX, double AY, double AWidth, double AHeight);
    // The kinds below with x, y, width and height set after they were added.
    TQvGDIChartObject* AddChart(double AX = 0, double AY = 0, double AWidth = 300,
                                double AHeight = 200);
    TQvGDICtrlButtonObject* AddCtrlButton(double AX = 0, double AY = 0, double AWidth = 0,
                                          double AHeight = 0);
    TQvGDICtrlCheckBoxObject* AddCtrlCheckBox(double AX = 0, double AY = 0, double AWidth = 0,
                                              double AHeight = 0);
    TQvGDICtrlEditObject* AddCtrlEdit(double AX = 0, double AY = 0, double AWidth = 0,
                                      double AHeight = 0);
    TQvGDICtrlSpinEditObject* AddCtrlSpinEdit(double AX = 0, double AY = 0, double AWidth = 0,
                                              double AHeight = 0);
    TQvGDICtrlListBoxObject* AddCtrlListBox(double AX = 0, double AY = 0, double AWidth = 0,
                                            double AHeight = 0);
    TQvGDICtrlVirtualListBoxObject* AddCtrlVirtualListBox(double AX = 0, double AY = 0,
                                                          double AWidth = 0, double AHeight = 0);
    TQvGDICtrlBarCodeObject* AddCtrlBarCode(double AX = 0, double AY = 0, double AWidth = 0,
                                            double AHeight = 0);
    TQvGDICtrlSpinSelectObject* AddCtrlSpinSelect(double AX = 0, double AY = 0, double AWidth = 0,
                                                  double AHeight = 0);
    TQvGDICtrlSpinKeyboardObject* AddCtrlSpinKeyboard();
    // A grid of 4 rows and 6 columns.
    TQvGDIGridObject* AddGrid(double AX = 0, double AY = 0, double AWidth = 0, double AHeight = 0);

    const std::vector<std::unique_ptr<TQvGDIObject>>& ItemList() const { return FItems; }

protected:
    double FX1 = 0, FY1 = 0, FX2 = 0, FY2 = 0; // cached union bounds
    bool FBCalced = false;
    bool FIsLayer = false;
    std::vector<std::unique_ptr<TQvGDIObject>> FItems;
};
