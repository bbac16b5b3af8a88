// A worksheet's drawing as the programmer sees it: typed objects over the anchors of the
// sheet's DrawingML tree (pictures, shapes, text boxes, word art, charts), their two-cell
// positions with fractional offsets, and the conversions between pixels and EMU. The tree
// itself is the model: the objects hold no copies, so what they change is what is saved.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace xdr {
class TCT_Drawing;
class TCT_TwoCellAnchor;
class TCT_OneCellAnchor;
class TCT_Marker_Pos;
class TEG_ObjectChoices;
} // namespace xdr
namespace dml {
class TVRKDocDrawing;
class TCT_TextBody;
class TCT_TextCharacterProperties;
enum TST_ShapeType : std::uint8_t;
} // namespace dml
namespace chart {
class TCT_Chart;
class TCT_ChartSpace;
enum TChartBuildKind : std::uint8_t;
enum TST_MarkerStyle : std::uint8_t;
} // namespace chart
namespace rtl {
class TStream;
}

namespace xls {

class TXc12Manager;
class TXc12GraphicManager;
class TXc12GraphicImage;
class TXLSErrorManager;
class TXLSColumns;
class TXLSRows;
class TXLSDrawing;
struct TXLSSheetEdit;
struct TXLSShapeAnchor;

// EMU per inch.
constexpr std::int64_t XLS_EMU_PER_INCH = 914400;
// APixels at AResolution dots per inch in EMU (truncated), and back.
constexpr std::int64_t PixelsToEMU(std::int64_t AResolution, std::int64_t APixels) {
    return AResolution > 0 ? APixels * XLS_EMU_PER_INCH / AResolution : 0;
}
constexpr std::int64_t EMUToPixels(std::int64_t AResolution, std::int64_t AEmu) {
    return AEmu * AResolution / XLS_EMU_PER_INCH;
}

class TXLSDrawingObject {
public:
    explicit TXLSDrawingObject(TXLSDrawing* AOwner) : FOwner(AOwner) {}
    virtual ~TXLSDrawingObject() = default;
    TXLSDrawingObject(const TXLSDrawingObject&) = delete;
    TXLSDrawingObject& operator=(const TXLSDrawingObject&) = delete;
    TXLSDrawing* Owner() const { return FOwner; }

protected:
    TXLSDrawing* FOwner; // not owned
};

// An object placed by a two-cell anchor of the tree (not owned: the tree keeps it). Columns
// and rows are zero-based; an offset is a fraction 0..1 of the width or height of the cell its
// marker names at that moment, so set a column or row before its offset.
class TXLSDrwTwoPosShape : public TXLSDrawingObject {
public:
    using TXLSDrawingObject::TXLSDrawingObject;
    virtual void SetAnchor(xdr::TCT_TwoCellAnchor* AAnchor) { FAnchor = AAnchor; }
    xdr::TCT_TwoCellAnchor* Anchor() const { return FAnchor; }

    int32_t Col1() const;
    void SetCol1(int32_t AValue);
    int32_t Row1() const;
    void SetRow1(int32_t AValue);
    int32_t Col2() const;
    void SetCol2(int32_t AValue);
    int32_t Row2() const;
    void SetRow2(int32_t AValue);
    // Reading gives 0 over a column or row of no width or height; writing clamps to 0..1.
    double Col1Offs() const;
    void SetCol1Offs(double AValue);
    double Row1Offs() const;
    void SetRow1Offs(double AValue);
    double Col2Offs() const;
    void SetCol2Offs(double AValue);
    double Row2Offs() const;
    void SetRow2Offs(double AValue);
    // The corners from an area text (B2:D8, a cell, whole columns or rows); the offsets stay.
    // A text that is no area changes nothing, reports warning 3004 and answers false.
    bool SetArea(std::string_view AArea);
    // Col1 <= ACol <= Col2 and Row1 <= ARow <= Row2.
    bool Hit(int32_t ACol, int32_t ARow) const;
    // The corners with their offsets as fractions, as the worksheet's GetShapePixelSize and
    // the drawing's ShapePixelSize take them.
    TXLSShapeAnchor ShapeAnchor() const;

protected:
    xdr::TCT_TwoCellAnchor* FAnchor = nullptr;
};

// ---- The object kinds. Each is a wrapper the drawing makes for an anchor of its kind; the
// operations of each kind live with it (pictures in XLSDrawingImage5.*).
class TXLSDrawingImage;
class TXLSDrawingEditorImage;

// Shapes and text boxes: XLSDrawingShapes5.*.
class TXLSDrawingShape : public TXLSDrwTwoPosShape {
public:
    using TXLSDrwTwoPosShape::TXLSDrwTwoPosShape;
    // The preset of the shape's geometry (a rectangle without one).
    dml::TST_ShapeType ShapeType() const;
    void SetShapeType(dml::TST_ShapeType AValue);
};

class TXLSDrawingTextBox : public TXLSDrwTwoPosShape {
public:
    using TXLSDrwTwoPosShape::TXLSDrwTwoPosShape;
    // The text of the shape's text body, paragraphs joined by carriage returns; "" (and
    // writing does nothing) without a text body.
    std::string PlainText() const;
    void SetPlainText(std::string_view AValue);
};

// Charts: XLSDrawingChart5.*.
class TXLSDrawingChart : public TXLSDrwTwoPosShape {
public:
    using TXLSDrwTwoPosShape::TXLSDrwTwoPosShape;
    // The root of the chart document of the anchor's frame; nullptr without one.
    chart::TCT_ChartSpace* ChartSpace() const;
};

// The base of the editors the drawing hands out; the caller owns them.
class TXLSDrawingEditor {
public:
    TXLSDrawingEditor() = default;
    TXLSDrawingEditor(const TXLSDrawingEditor&) = delete;
    TXLSDrawingEditor& operator=(const TXLSDrawingEditor&) = delete;
    virtual ~TXLSDrawingEditor() = default;
};
class TXLSDrawingEditorShape;
class TXLSDrawingEditorTextBox;
class TXLSDrawingEditorChart;
class TXLSDrwShapeProperies;
class TXLSRelCells;
class TXc12Font;
struct TXc12ColorTables;

// Word art is placed by a one-cell anchor; its two-cell anchor stays unset.
class TXLSDrawingWordArt : public TXLSDrwTwoPosShape {
public:
    using TXLSDrwTwoPosShape::TXLSDrwTwoPosShape;
    virtual void SetOneCellAnchor(xdr::TCT_OneCellAnchor* AAnchor) { FOneCellAnchor = AAnchor; }
    xdr::TCT_OneCellAnchor* OneCellAnchor() const { return FOneCellAnchor; }

protected:
    xdr::TCT_OneCellAnchor* FOneCellAnchor = nullptr;
};

// A list of drawing objects of one kind. It owns the wrappers, never the anchors: deleting a
// wrapper leaves the tree as it is.
template <class T> class TXLSDrawingObjects {
public:
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    T& Items(int32_t AIndex) const { return *FItems.at(static_cast<std::size_t>(AIndex)); }
    T& operator[](int32_t AIndex) const { return Items(AIndex); }
    void Delete(int32_t AIndex) { FItems.erase(FItems.begin() + AIndex); }
    void Clear() { FItems.clear(); }
    // The drawing adds the wrappers it makes.
    T& Add(std::unique_ptr<T> AItem) {
        FItems.push_back(std::move(AItem));
        return *FItems.back();
    }
    // Drops every wrapper for which APred holds.
    template <class P> void RemoveIf(P APred) {
        std::erase_if(FItems, [&](const std::unique_ptr<T>& AItem) { return APred(*AItem); });
    }

private:
    std::vector<std::unique_ptr<T>> FItems;
};

class TXLSDrawingImages : public TXLSDrawingObjects<TXLSDrawingImage> {
public:
    ~TXLSDrawingImages();
    // The first picture whose area holds the cell / whose From corner is the cell; nullptr
    // when none.
    TXLSDrawingImage* Find(int32_t ACol, int32_t ARow) const;
    TXLSDrawingImage* FindTopLeft(int32_t ACol, int32_t ARow) const;
    // The largest Col2 and Row2 of the pictures; 0 and 0 for none.
    void MaxDimension(int32_t& ACol, int32_t& ARow) const;
};
using TXLSDrawingShapes = TXLSDrawingObjects<TXLSDrawingShape>;
using TXLSDrawingTextBoxes = TXLSDrawingObjects<TXLSDrawingTextBox>;

// The charts of a drawing and the builders of new ones (XLSDrawingChart5.*). A builder places a
// chart of 8 x 15 cells with its top left corner at (ACol, ARow), makes the chart's group,
// series and axes over ASrcArea (one series per column; scatter and bubble as the chart model
// makes them) and returns the chart space; a range the kind cannot use raises EXLSError and
// adds nothing.
class TXLSDrawingCharts : public TXLSDrawingObjects<TXLSDrawingChart> {
public:
    explicit TXLSDrawingCharts(TXLSDrawing* AOwner) : FOwner(AOwner) {}
    // The first chart whose area holds the cell; nullptr when none.
    TXLSDrawingChart* Find(int32_t ACol, int32_t ARow) const;
    chart::TCT_ChartSpace* MakeBarChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow,
                                        bool AHasSeriesNames, bool A3D);
    chart::TCT_ChartSpace* MakeAreaChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow,
                                         bool A3D);
    chart::TCT_ChartSpace* MakeLineChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow,
                                         bool A3D, chart::TST_MarkerStyle AMarker);
    chart::TCT_ChartSpace* MakeRadarChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow);
    chart::TCT_ChartSpace* MakeScatterChart(const TXLSRelCells& ASrcArea, int32_t ACol,
                                            int32_t ARow);
    chart::TCT_ChartSpace* MakeDoughnutChart(const TXLSRelCells& ASrcArea, int32_t ACol,
                                             int32_t ARow);
    chart::TCT_ChartSpace* MakePieChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow,
                                        bool A3D);
    chart::TCT_ChartSpace* MakeOfPieChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow);
    chart::TCT_ChartSpace* MakeSurfaceChart(const TXLSRelCells& ASrcArea, int32_t ACol,
                                            int32_t ARow);
    chart::TCT_ChartSpace* MakeBubbleChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow,
                                           bool A3D);
    // A chart text's run properties into a style-sheet font: size, bold and italic added, the
    // latin typeface, a solid fill's colour; what the properties lack stays. On a text body,
    // the default run properties of its first paragraph.
    static void GetChartFont(const dml::TCT_TextCharacterProperties* ARPr, TXc12Font& AFont);
    static void GetChartFont(const dml::TCT_TextBody* ATxt, TXc12Font& AFont);
    // The reverse; black writes no fill. On a text body, the first paragraph's default run
    // properties, made when missing.
    static void SetChartFont(dml::TCT_TextCharacterProperties* ARPr, const TXc12Font& AFont);
    static void SetChartFont(dml::TCT_TextBody* ATxt, const TXc12Font& AFont);

private:
    chart::TCT_Chart* NewChart(const TXLSRelCells& ASrcArea, int32_t ACol, int32_t ARow,
                               chart::TChartBuildKind AKind, bool AFirstIsName);
    TXLSDrawing* FOwner;
};
using TXLSDrawingWordArts = TXLSDrawingObjects<TXLSDrawingWordArt>;

// Raised with the anchor of every inserted picture.
using TAddImageEvent97 = std::function<bool(xdr::TCT_TwoCellAnchor* AAnchor)>;

class TXLSDrawing {
public:
    // ADrw is the sheet's drawing root (not owned; it lives as long as the sheet).
    TXLSDrawing(TXc12Manager* AManager, xdr::TCT_Drawing* ADrw, TXLSErrorManager* AErrors);
    ~TXLSDrawing();
    TXLSDrawing(const TXLSDrawing&) = delete;
    TXLSDrawing& operator=(const TXLSDrawing&) = delete;

    // The worksheet's columns and rows, which every position needs.
    void SetProps(TXLSColumns* ACols, TXLSRows* ARows) {
        FColumns = ACols;
        FRows = ARows;
    }
    // Sorts the anchors of a read tree into the lists and raises the highest shape id.
    void AfterRead();
    // Empties the lists (the tree is emptied by the sheet) and sets the highest id to 1000.
    void Clear();
    // Removes every two-cell anchor lying wholly inside the area, with its wrapper.
    void Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
    // The objects on the area (a two-cell anchor ending inside it or on its far edges, a
    // one-cell anchor starting inside it) copied or moved so that the area's corner lands on
    // (ADestCol, ADestRow); objects placed absolutely stay, and one that would leave the sheet
    // is neither copied nor moved. A copy takes ids no object of the drawing bears, shows the
    // same pictures of the workbook and has charts of its own.
    void Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol,
              int32_t ADestRow);
    void Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol,
              int32_t ADestRow);
    // Before rows or columns are inserted or deleted: measures, in pixels, the size of the
    // objects that move but are not sized with their cells and the place of those that
    // neither move nor size, for SheetEdited to keep.
    void SheetEditing(const TXLSSheetEdit& AEdit);
    // The anchors follow a structure edit of the sheet (the worksheet's edit hook): with
    // inserted or deleted lines, corners at or after them move (offsets kept), objects sized
    // with cells grow and shrink and go when wholly deleted, objects not sized keep their
    // size, absolutely placed ones their place; copies, moves and deletions of cell blocks
    // reach Copy, Move and Delete.
    void SheetEdited(const TXLSSheetEdit& AEdit);
    // The size in pixels of a shape anchored as AShape: from its From corner to its To
    // corner; 0 for corners in reverse order.
    void ShapePixelSize(const TXLSShapeAnchor& AShape, int32_t& AWidth, int32_t& AHeight) const;

    // ---- Pictures (XLSDrawingImage5.cpp). The picture file or stream (named by AImageName,
    // whose extension gives its type) goes into the workbook's picture list (a file already
    // loaded under that name is used again) and is shown with its top left corner in cell
    // (ACol, ARow), moved by the fractions AColOffset and ARowOffset (0..1) of that cell, at
    // AScale times its pixel size. A picture the list cannot take raises EXLSError "Image
    // file is not valid" and adds nothing; every picture inserted gets an id of its own.
    TXLSDrawingImage& InsertImage(const std::string& AFilename, int32_t ACol, int32_t ARow,
                                  double AColOffset = 0, double ARowOffset = 0, double AScale = 1);
    TXLSDrawingImage& InsertImage(const std::string& AImageName, rtl::TStream& AImageStream,
                                  int32_t ACol, int32_t ARow, double AColOffset = 0,
                                  double ARowOffset = 0, double AScale = 1);
    // A size editor on the picture, owned by the caller.
    std::unique_ptr<TXLSDrawingEditorImage> EditImage(TXLSDrawingImage& AImage);

    // The highest shape id met by AfterRead (at least 1000).
    int32_t MaxShapeId() const { return FMaxShapeId; }
    // An id that no object of the drawing bears (one above the highest, groups' members and
    // frames included); objects inserted take theirs from it.
    std::uint32_t NextShapeId() const;

    xdr::TCT_Drawing* Xc12Drw() const { return FDrw; }
    TXLSDrawingImages& Images() { return FImages; }
    TXLSDrawingShapes& Shapes() { return FShapes; }
    TXLSDrawingWordArts& WordArts() { return FWordArts; }
    TXLSDrawingTextBoxes& TextBoxes() { return FTextBoxes; }
    TXLSDrawingCharts& Charts() { return FCharts; }
    TAddImageEvent97 OnAddImage97;

    TXc12Manager* Manager() const { return FManager; }
    TXc12GraphicManager* GrManager() const { return FGrManager; }
    TXLSErrorManager* Errors() const { return FErrors; }
    // The owner document of stand-alone DrawingML objects the drawing makes.
    dml::TVRKDocDrawing* DocBase() const { return FDocBase.get(); }

    // ---- Positions (the sheet's columns and rows at the style sheet's resolution)
    int32_t ResolutionX() const;
    int32_t ResolutionY() const;
    int32_t ColPixels(int32_t ACol) const;
    int32_t RowPixels(int32_t ARow) const;
    // Whether the column or row has a stored size of 0.
    bool ColZero(int32_t ACol) const;
    bool RowZero(int32_t ARow) const;
    // From the From marker's cell and offset, walks APixels to the right (down with ARows) to
    // the To marker: the column (row) reached and the pixels left in it. The walk stops at the
    // sheet's last column (row), which then takes what is left.
    void WalkColumns(int32_t ACol, int64_t APixels, int32_t& AEndCol, int64_t& AEndPixels) const;
    void WalkRows(int32_t ARow, int64_t APixels, int32_t& AEndRow, int64_t& AEndPixels) const;

    // ---- Adding wrappers (for the drawing's own sorting and inserting)
    TXLSDrawingImage& DoAddImage(xdr::TCT_TwoCellAnchor* AAnchor);
    TXLSDrawingShape& DoAddShape(xdr::TCT_TwoCellAnchor* AAnchor);
    TXLSDrawingTextBox& DoAddTextBox(xdr::TCT_TwoCellAnchor* AAnchor);
    TXLSDrawingChart& DoAddChart(xdr::TCT_TwoCellAnchor* AAnchor);
    TXLSDrawingWordArt& DoAddWordArt(xdr::TCT_OneCellAnchor* AAnchor);

    // ---- Shapes, text boxes and charts (XLSDrawingShapes5.cpp, XLSDrawingChart5.cpp)
    // A shape of the preset with the theme's style; the offsets are fractions of their cells.
    TXLSDrawingShape& InsertShape(dml::TST_ShapeType AShapeType, int32_t ACol1, int32_t ARow1,
                                  double ACol1Offset, double ARow1Offset, int32_t ACol2,
                                  int32_t ARow2, double ACol2Offset, double ARow2Offset);
    // A text box over the cells holding AText.
    TXLSDrawingTextBox& InsertTextBox(std::string_view AText, int32_t ACol1, int32_t ARow1,
                                      int32_t ACol2, int32_t ARow2);
    // The same over an area text; a text that is no area adds nothing, reports warning 3004
    // and answers nullptr.
    TXLSDrawingTextBox* InsertTextBox(std::string_view AText, std::string_view AArea);
    // Editors of an object's shape (error 3102 without one) and of its text (error 3101
    // without a text body); nullptr after a reported error.
    std::unique_ptr<TXLSDrawingEditorShape> EditShape(TXLSDrwTwoPosShape& AShape);
    std::unique_ptr<TXLSDrawingEditorTextBox> EditTextBox(TXLSDrwTwoPosShape& ATextBox);
    std::unique_ptr<TXLSDrawingEditorChart> EditChart(TXLSDrawingChart& AChart);
    // Shape properties of no drawing tree, with a line, freed with the wrapper.
    std::unique_ptr<TXLSDrwShapeProperies> CreateShapeProps();
    // The workbook's theme colours (the default theme without a workbook).
    const TXc12ColorTables* ThemeColors() const;

private:
    // Where an absolutely placed corner at or after the edit's first line goes: Pixels after
    // the start of line Line once the lines changed, less the pixels of the inserted lines
    // when Back (the corner's own line and offset, counted back over them); Line -1 for a
    // corner that stays.
    struct TKeptCorner {
        int64_t Line = -1, Pixels = 0;
        bool Back = false;
    };
    // What SheetEditing measured of one anchor (pixels along the edited axis).
    struct TKeptPlace {
        int64_t Size = 0; // an object not sized with cells, spanning the edit: its size
        TKeptCorner From, To;
    };
    void RaiseShapeId(const xdr::TEG_ObjectChoices& AObject);
    // Along columns, or rows with ARows.
    int64_t LinePixels(bool ARows, int64_t ALine) const;
    int64_t OffsetPixels(bool ARows, int64_t AEmu) const;
    int64_t Distance(bool ARows, int64_t AFrom, int64_t ALine, int64_t AOffset) const;
    void PlaceAt(bool ARows, int64_t AFrom, int64_t APixels, int64_t& ALine,
                 int64_t& AOffset) const;
    void PlaceKept(bool ARows, int32_t AFirst, int64_t AInserted, const TKeptCorner& ACorner,
                   int64_t& ALine, int64_t& AOffset) const;
    void FollowLines(bool ARows, int32_t AFirst, int32_t ALast, bool AInsert);
    void CopyMove(bool AMove, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                  int32_t ADestCol, int32_t ADestRow);
    // Wraps the copy (an anchor of the tree) like the wrapper of ASource, if it has one.
    void WrapLike(const void* ASource, xdr::TCT_TwoCellAnchor* ATwoCell,
                  xdr::TCT_OneCellAnchor* AOneCell);
    TXLSDrawingImage& AddPicture(TXc12GraphicImage* AImage, int32_t ACol, int32_t ARow,
                                 double AColOffset, double ARowOffset, double AScale);
    // Drops the wrappers whose anchors are no longer in the tree.
    void DropOrphans();

    int32_t FMaxShapeId = 1000;
    TXc12Manager* FManager;
    xdr::TCT_Drawing* FDrw;
    TXc12GraphicManager* FGrManager;
    TXLSErrorManager* FErrors;
    TXLSColumns* FColumns = nullptr;
    TXLSRows* FRows = nullptr;
    TXLSDrawingImages FImages;
    TXLSDrawingShapes FShapes;
    TXLSDrawingWordArts FWordArts;
    TXLSDrawingTextBoxes FTextBoxes;
    TXLSDrawingCharts FCharts{this};
    std::unique_ptr<dml::TVRKDocDrawing> FDocBase;
    std::unordered_map<const void*, TKeptPlace> FKept; // by anchor, SheetEditing to SheetEdited
};

} // namespace xls
