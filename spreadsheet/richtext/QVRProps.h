// Property bags of the rich-text model: character, paragraph and table properties that hold only
// what differs from a one-level master, borders and border groups, integer lists, hyperlinks and
// section properties.
// Lengths are points, line spacing a multiple of single spacing, sizes points; colours are
// 0x00RRGGBB with 0xFF000000 meaning no colour.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

inline constexpr uint32_t QVR_NO_COLOR = 0xFF000000u;

// Anything a bag can hold by reference (a style) or own (a border). An owned object is copied
// with the bag through Clone.
class TQVRObject {
public:
    virtual ~TQVRObject() = default;
    // A copy for a bag that is being copied; objects held by reference return none.
    virtual std::unique_ptr<TQVRObject> Clone() const { return nullptr; }
};

// ST_Border of WordprocessingML in the standard's order: the line styles, then the art borders.
enum TST_Border : uint8_t {
#define QVR_BORDER(name) stb##name,
#include "spreadsheet/richtext/QVRBorderStyles.inc"
#undef QVR_BORDER
};

// One border line.
class TQVRDocPropBorder : public TQVRObject {
public:
    double FWidth = 0;   // points
    uint32_t FColor = 0; // 0x00RRGGBB
    TST_Border FStyle = stbNil;
    double FSpace = 0; // distance to the text, points

    std::unique_ptr<TQVRObject> Clone() const override;
    void Clear();
    void Assign(const TQVRDocPropBorder& ABorder);
    bool Assigned() const { return FStyle != stbNil && FStyle != stbNone; }
    bool Equal(const TQVRDocPropBorder& ABorder) const;
    void SetVals(double AWidth, uint32_t AColor, TST_Border AStyle, double ASpace);
    double Margin() const { return FSpace + FWidth; }
    void ColorRGB(uint8_t R, uint8_t G, uint8_t B) { FColor = (R << 16) | (G << 8) | B; }
};

// The four sides of a box. FOwnsBr: the sides were made with the group and go with it;
// FDestroyBr: the sides present go with it; neither: another object owns them.
class TQVRDocPropBorders {
public:
    TQVRDocPropBorders(bool AOwnsBr, bool ADestroyBr);
    ~TQVRDocPropBorders();
    TQVRDocPropBorders(const TQVRDocPropBorders&) = delete;
    TQVRDocPropBorders& operator=(const TQVRDocPropBorders&) = delete;

    bool FOwnsBr;
    bool FDestroyBr;
    TQVRDocPropBorder* FLeft = nullptr;
    TQVRDocPropBorder* FTop = nullptr;
    TQVRDocPropBorder* FRight = nullptr;
    TQVRDocPropBorder* FBottom = nullptr;

    // Frees the sides present (whoever owned them) and forgets them.
    void Clear();
    void Assign(const TQVRDocPropBorders& ABorders);
    bool Assigned() const { return FLeft || FTop || FRight || FBottom; }
    bool AllAssigned() const { return FLeft && FTop && FRight && FBottom; }
    TQVRDocPropBorder* AddLeft() { return AddSide(FLeft); }
    TQVRDocPropBorder* AddTop() { return AddSide(FTop); }
    TQVRDocPropBorder* AddRight() { return AddSide(FRight); }
    TQVRDocPropBorder* AddBottom() { return AddSide(FBottom); }
    void AddAll();
    void DeleteNil();
    bool AllEqual() const;

private:
    static TQVRDocPropBorder* AddSide(TQVRDocPropBorder*& ASide);
};

// Groups of four borders, one per box (the reader gives every table cell one, in order).
class TQVRDocPropBordersList {
public:
    void Assign(const TQVRDocPropBordersList& AList);
    TQVRDocPropBorders* Add();
    TQVRDocPropBorders* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    TQVRDocPropBorders* GetItems(int32_t AIndex) const;
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    void Clear();
    bool LastAllAssigned() const { return FItems.empty() || FItems.back()->AllAssigned(); }
    TQVRDocPropBorder* AddLeft();
    TQVRDocPropBorder* AddTop();
    TQVRDocPropBorder* AddRight();
    TQVRDocPropBorder* AddBottom();
    TQVRDocPropBorder* GetLastAdded();

    TQVRDocPropBorder* FLastAdded = nullptr; // the side most recently added; in a group

private:
    TQVRDocPropBorders* LastGroup();
    std::vector<std::unique_ptr<TQVRDocPropBorders>> FItems;
};

// A list of signed 32-bit integers; QVR_EMPTY_INT marks an empty entry read from text.
inline constexpr int32_t QVR_EMPTY_INT = 0x70000000;
class TQVRIntegerList {
public:
    int32_t Add(int32_t AValue);
    int32_t GetItems(int32_t AIndex) const;
    void SetItems(int32_t AIndex, int32_t AValue);
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    void Clear() { FItems.clear(); }
    void Assign(const TQVRIntegerList& AList) { FItems = AList.FItems; }
    void SetMinSize(int32_t ACount, int32_t AValue);
    std::string GetAsString() const;
    void SetAsString(std::string AText);

private:
    std::vector<int32_t> FItems;
};

class TQVRHyperlink {
public:
    std::string FURL; // the link target
};

class TQVRHyperlinks {
public:
    TQVRHyperlink* Add(std::string_view AURL);
    TQVRHyperlink* GetItems(int32_t AIndex) const;
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }

private:
    std::vector<std::unique_ptr<TQVRHyperlink>> FItems;
};

enum TQVRPropType : uint8_t {
    qptBoolean,
    qptInteger,
    qptFloat,
    qptString,
    qptObject,
    qptOwnedObject
};

// One property of a bag: an identifier and a value of one kind. A typed accessor of another kind
// raises "Invalid QVR Prop". An object property refers to an object owned elsewhere; an owned
// object property owns its object.
class TQVRProp {
public:
    TQVRProp(int32_t AId, TQVRPropType AType) : FId(AId), FType(AType) {}
    TQVRProp(TQVRProp&&) = default;
    TQVRProp& operator=(TQVRProp&&) = default;

    int32_t FId;
    TQVRPropType Type_() const { return FType; }

    bool GetAsBoolean() const;
    void SetAsBoolean(bool AValue);
    int32_t GetAsInteger() const;
    void SetAsInteger(int32_t AValue);
    double GetAsFloat() const;
    void SetAsFloat(double AValue);
    const std::string& GetAsString() const;
    void SetAsString(std::string_view AValue);
    TQVRObject* GetAsObject() const;
    void SetAsObject(TQVRObject* AValue);
    TQVRObject* GetAsOwnedObject() const;
    // Takes the object over; an object held before is freed.
    void SetAsOwnedObject(std::unique_ptr<TQVRObject> AValue);

    // A copy: an owned object is cloned, a referenced one shared.
    TQVRProp Copy() const;
    bool SameValue(const TQVRProp& AOther) const;

private:
    void Check(TQVRPropType AType) const;

    TQVRPropType FType;
    bool FBool = false;
    int32_t FInt = 0;
    double FFloat = 0;
    std::string FString;
    TQVRObject* FObject = nullptr;
    std::unique_ptr<TQVRObject> FOwned;
};

// A bag of properties, at most one per identifier, in the order first added. A property the bag
// lacks is looked up in its master (one level only), then taken from the getter's default.
class TQVRProps {
public:
    explicit TQVRProps(TQVRProps* AMaster = nullptr) : FMaster(AMaster) {}
    virtual ~TQVRProps() = default;
    TQVRProps(const TQVRProps&) = delete;
    TQVRProps& operator=(const TQVRProps&) = delete;

    TQVRProps* FMaster; // not owned

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    const TQVRProp& GetItems(int32_t AIndex) const;
    virtual void Clear() { FItems.clear(); }
    int32_t Find(int32_t AId) const;
    void Remove(int32_t AId);
    // Copies every property of the source, a style by reference and a border by value; the
    // master stays.
    void Assign(const TQVRProps& ASource);
    // True when both bags hold the same identifiers with equal values (borders by value).
    bool SameProps(const TQVRProps& AOther) const;

    TQVRProp& AddBoolean(int32_t AId, bool AValue);
    TQVRProp& AddInteger(int32_t AId, int32_t AValue);
    TQVRProp& AddFloat(int32_t AId, double AValue);
    TQVRProp& AddString(int32_t AId, std::string_view AValue);
    TQVRProp& AddObject(int32_t AId, TQVRObject* AValue);
    TQVRProp& AddOwnedObject(int32_t AId, std::unique_ptr<TQVRObject> AValue);

    // Own bag only: true and the value when the bag holds the identifier.
    bool FindBoolean(int32_t AId, bool& AValue) const;
    bool FindInteger(int32_t AId, int32_t& AValue) const;
    bool FindFloat(int32_t AId, double& AValue) const;
    bool FindString(int32_t AId, std::string& AValue) const;
    bool FindObject(int32_t AId, TQVRObject*& AValue) const;

    // The bag's value, else its master's, else the default.
    bool FindBooleanDef(int32_t AId, bool ADefault) const;
    int32_t FindIntegerDef(int32_t AId, int32_t ADefault) const;
    double FindFloatDef(int32_t AId, double ADefault) const;
    std::string FindStringDef(int32_t AId, std::string_view ADefault) const;
    TQVRObject* FindObjectDef(int32_t AId, TQVRObject* ADefault) const;

protected:
    const TQVRProp* Holder(int32_t AId) const;
    TQVRProp& Slot(int32_t AId, TQVRPropType AType);

private:
    std::vector<TQVRProp> FItems;
};

enum TQVRChpId : uint8_t {
    qvciBold,
    qvciItalic,
    qvciStrikeTrough,
    qvciHidden,
    qvciShadow,
    qvciOutline,
    qvciEmboss,
    qvciEngrave,
    qvciSmallCaps,
    qvciAllCaps,
    qvciMisspelled,
    qvciRTL,
    qvciColor,
    qvciFillColor,
    qvciUnderline,
    qvciUnderlineColor,
    qvciSubSuperscript,
    qvciColorHLinkHoover,
    qvciColorHLinkVisited,
    qvciSize,
    qvciStyle,
    qvciBorder,
    qvciFontName
};

enum TQVRPapId : uint8_t {
    qvpiContextualSpacing,
    qvpiNoWrap,
    qvpiAlignment,
    qvpiColor,
    qvpiOutlineLevel,
    qvpiLineSpacingType,
    qvpiIndentLeft,
    qvpiIndentRight,
    qvpiIndentFirstLine,
    qvpiIndentHanging,
    qvpiLineSpacing,
    qvpiSpaceBefore,
    qvpiSpaceAfter,
    qvpiStyle,
    qvpiBorderLeft,
    qvpiBorderTop,
    qvpiBorderRight,
    qvpiBorderBottom
};

enum TQVRTapId : uint8_t {
    qvtiAlignment,
    qvtiWidthType,
    qvtiIndent,
    qvtiWidth,
    qvtiCellMargLeft,
    qvtiCellMargTop,
    qvtiCellMargRight,
    qvtiCellMargBottom,
    qvtiStyle,
    qvtiBorderLeft,
    qvtiBorderTop,
    qvtiBorderRight,
    qvtiBorderBottom,
    qvtiBorderInsideVert,
    qvtiBorderInsideHoriz
};

enum TQVRPapTextAlign : uint8_t { qvptaLeft, qvptaCenter, qvptaRight, qvptaJustify };

enum TQVRChpUnderline : uint8_t {
    qvcuNone,
    qvcuSingle,
    qvcuWords,
    qvcuDouble,
    qvcuThick,
    qvcuDotted,
    qvcuDottedHeavy,
    qvcuDash,
    qvcuDashedHeavy,
    qvcuDashLong,
    qvcuDashLongHeavy,
    qvcuDotDash,
    qvcuDashDotHeavy,
    qvcuDotDotDash,
    qvcuDashDotDotHeavy,
    qvcuWave,
    qvcuWavyHeavy,
    qvcuWavyDouble
};

enum TQVRChpSubSuperscript : uint8_t { qvcssNone, qvcssSubscript, qvcssSuperscript };

class TQVRStyle;

// Character properties.
class TQVRCHP : public TQVRProps {
public:
    using TQVRProps::TQVRProps;
    TQVRCHP* GetMaster() const { return static_cast<TQVRCHP*>(FMaster); }

    bool GetBold() const { return FindBooleanDef(qvciBold, false); }
    void SetBold(bool AValue) { AddBoolean(qvciBold, AValue); }
    bool GetItalic() const { return FindBooleanDef(qvciItalic, false); }
    void SetItalic(bool AValue) { AddBoolean(qvciItalic, AValue); }
    bool GetStrikeTrough() const { return FindBooleanDef(qvciStrikeTrough, false); }
    void SetStrikeTrough(bool AValue) { AddBoolean(qvciStrikeTrough, AValue); }
    uint32_t GetColor() const { return uint32_t(FindIntegerDef(qvciColor, 0)); }
    void SetColor(uint32_t AValue) { AddInteger(qvciColor, int32_t(AValue)); }
    uint32_t GetFillColor() const { return uint32_t(FindIntegerDef(qvciFillColor, 0xFFFFFF)); }
    void SetFillColor(uint32_t AValue) { AddInteger(qvciFillColor, int32_t(AValue)); }
    TQVRChpUnderline GetUnderline() const {
        return TQVRChpUnderline(uint8_t(FindIntegerDef(qvciUnderline, qvcuNone)));
    }
    void SetUnderline(TQVRChpUnderline AValue) { AddInteger(qvciUnderline, AValue); }
    uint32_t GetUnderlineColor() const { return uint32_t(FindIntegerDef(qvciUnderlineColor, 0)); }
    void SetUnderlineColor(uint32_t AValue) { AddInteger(qvciUnderlineColor, int32_t(AValue)); }
    TQVRChpSubSuperscript GetSubSuperscript() const {
        return TQVRChpSubSuperscript(uint8_t(FindIntegerDef(qvciSubSuperscript, qvcssNone)));
    }
    void SetSubSuperscript(TQVRChpSubSuperscript AValue) { AddInteger(qvciSubSuperscript, AValue); }
    double GetSize() const { return FindFloatDef(qvciSize, 10); }
    void SetSize(double AValue) { AddFloat(qvciSize, AValue); }
    std::string GetFontName() const { return FindStringDef(qvciFontName, "Arial"); }
    void SetFontName(std::string_view AValue) { AddString(qvciFontName, AValue); }
    // The bag's own style (the master is not consulted); none removes it.
    TQVRStyle* GetStyle() const;
    void SetStyle(TQVRStyle* AStyle);
    // The bag's own border, added as a single line when absent.
    TQVRDocPropBorder* AddBorder();
};

// Paragraph properties.
class TQVRPAP : public TQVRProps {
public:
    using TQVRProps::TQVRProps;
    TQVRPAP* GetMaster() const { return static_cast<TQVRPAP*>(FMaster); }

    TQVRPapTextAlign GetAlignment() const {
        return TQVRPapTextAlign(uint8_t(FindIntegerDef(qvpiAlignment, qvptaLeft)));
    }
    void SetAlignment(TQVRPapTextAlign AValue) { AddInteger(qvpiAlignment, AValue); }
    uint32_t GetColor() const { return uint32_t(FindIntegerDef(qvpiColor, 0xFFFFFF)); }
    void SetColor(uint32_t AValue) { AddInteger(qvpiColor, int32_t(AValue)); }
    double GetIndentLeft() const { return FindFloatDef(qvpiIndentLeft, 0); }
    void SetIndentLeft(double AValue) { AddFloat(qvpiIndentLeft, AValue); }
    double GetIndentRight() const { return FindFloatDef(qvpiIndentRight, 0); }
    void SetIndentRight(double AValue) { AddFloat(qvpiIndentRight, AValue); }
    double GetIndentFirstLine() const { return FindFloatDef(qvpiIndentFirstLine, 0); }
    void SetIndentFirstLine(double AValue) { AddFloat(qvpiIndentFirstLine, AValue); }
    double GetIndentHanging() const { return FindFloatDef(qvpiIndentHanging, 0); }
    void SetIndentHanging(double AValue) { AddFloat(qvpiIndentHanging, AValue); }
    double GetLineSpacing() const { return FindFloatDef(qvpiLineSpacing, 1); }
    void SetLineSpacing(double AValue) { AddFloat(qvpiLineSpacing, AValue); }
    double GetSpaceBefore() const { return FindFloatDef(qvpiSpaceBefore, 0); }
    void SetSpaceBefore(double AValue) { AddFloat(qvpiSpaceBefore, AValue); }
    double GetSpaceAfter() const { return FindFloatDef(qvpiSpaceAfter, 0); }
    void SetSpaceAfter(double AValue) { AddFloat(qvpiSpaceAfter, AValue); }
    TQVRStyle* GetStyle() const;
    void SetStyle(TQVRStyle* AStyle);
    // The bag's own border of the side, added as a single line when absent.
    TQVRDocPropBorder* AddBorderLeft() { return AddSide(qvpiBorderLeft); }
    TQVRDocPropBorder* AddBorderTop() { return AddSide(qvpiBorderTop); }
    TQVRDocPropBorder* AddBorderRight() { return AddSide(qvpiBorderRight); }
    TQVRDocPropBorder* AddBorderBottom() { return AddSide(qvpiBorderBottom); }
    TQVRDocPropBorder* GetBorderLeft() const { return Side(qvpiBorderLeft); }
    TQVRDocPropBorder* GetBorderTop() const { return Side(qvpiBorderTop); }
    TQVRDocPropBorder* GetBorderRight() const { return Side(qvpiBorderRight); }
    TQVRDocPropBorder* GetBorderBottom() const { return Side(qvpiBorderBottom); }

private:
    TQVRDocPropBorder* AddSide(TQVRPapId AId);
    TQVRDocPropBorder* Side(TQVRPapId AId) const;
};

// Properties of a whole table.
class TQVRTAP : public TQVRProps {
public:
    using TQVRProps::TQVRProps;

    double GetCellMargLeft() const { return FindFloatDef(qvtiCellMargLeft, 5.6); }
    void SetCellMargLeft(double AValue) { AddFloat(qvtiCellMargLeft, AValue); }
    double GetCellMargTop() const { return FindFloatDef(qvtiCellMargTop, 0); }
    void SetCellMargTop(double AValue) { AddFloat(qvtiCellMargTop, AValue); }
    double GetCellMargRight() const { return FindFloatDef(qvtiCellMargRight, 5.6); }
    void SetCellMargRight(double AValue) { AddFloat(qvtiCellMargRight, AValue); }
    double GetCellMargBottom() const { return FindFloatDef(qvtiCellMargBottom, 0); }
    void SetCellMargBottom(double AValue) { AddFloat(qvtiCellMargBottom, AValue); }
    // The bag's own border of the side, added (style nil) when absent.
    TQVRDocPropBorder* AddBorderLeft() { return DoAddBorder(qvtiBorderLeft); }
    TQVRDocPropBorder* AddBorderTop() { return DoAddBorder(qvtiBorderTop); }
    TQVRDocPropBorder* AddBorderRight() { return DoAddBorder(qvtiBorderRight); }
    TQVRDocPropBorder* AddBorderBottom() { return DoAddBorder(qvtiBorderBottom); }
    TQVRDocPropBorder* GetBorderLeft() const { return Side(qvtiBorderLeft); }
    TQVRDocPropBorder* GetBorderTop() const { return Side(qvtiBorderTop); }
    TQVRDocPropBorder* GetBorderRight() const { return Side(qvtiBorderRight); }
    TQVRDocPropBorder* GetBorderBottom() const { return Side(qvtiBorderBottom); }
    TQVRDocPropBorder* GetBorderInsideVert() const { return Side(qvtiBorderInsideVert); }
    TQVRDocPropBorder* GetBorderInsideHoriz() const { return Side(qvtiBorderInsideHoriz); }
    // Four single black borders of 0.5 points.
    void SetDefaultBorders();

private:
    TQVRDocPropBorder* DoAddBorder(TQVRTapId AId);
    TQVRDocPropBorder* Side(TQVRTapId AId) const;
};

// Section properties; every field zero when created.
class TQVRSEP {
public:
    int32_t FPageCode = 0;
    double FPageWidth = 0, FPageHeight = 0; // points
    double FMargLeft = 0, FMargTop = 0, FMargRight = 0, FMargBottom = 0;
    double FMargHeader = 0, FMargFooter = 0, FMargWeb = 0, FGutter = 0;
    bool FTitlePg = false;

    bool GetLandscape() const { return FPageWidth > FPageHeight; }
    // Swaps width and height when the page does not have the asked orientation.
    void SetLandscape(bool AValue);
    void Clear() { *this = TQVRSEP(); }
};

} // namespace xls
