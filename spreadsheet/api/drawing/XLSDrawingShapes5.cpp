// Shapes and text boxes: inserting them with their default content, their preset and text,
// and the editors of their properties and text.
#include "spreadsheet/api/drawing/XLSDrawingShapes5.h"

#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/model/Xc12Utils5.h"
#include "spreadsheet/schema/dml/drawing/vrkParseDrawing.h"

#include <string>

namespace xls {

namespace {

dml::TCT_Shape* ShapeOf(xdr::TCT_TwoCellAnchor* AAnchor) {
    // A null anchor and an anchor holding something other than a shape both give nullptr, so
    // callers need only one test.
    return AAnchor ? AAnchor->FEG_ObjectChoices.Get_Sp() : nullptr;
}

// Gives the shape its non-visual part, with the id and name that identify it in the drawing. The
// id must be taken by the caller beforehand.
dml::TCT_NonVisualDrawingProps* SetIdentity(dml::TCT_Shape& AShape, std::uint32_t AId,
                                            const std::string& AName) {
    dml::TCT_ShapeNonVisual* nv = AShape.Create_NvSpPr();
    dml::TCT_NonVisualDrawingProps* props = nv->Create_CNvPr();
    props->FId = AId;
    props->FName = AName;
    nv->Create_CNvSpPr();
    return props;
}

void SchemeColor(dml::TEG_ColorChoice& AChoice, dml::TST_SchemeColorVal AValue,
                 std::int32_t AShade = -1) {
    dml::TCT_SchemeColor* c = AChoice.Create_SchemeClr();
    c->FVal = AValue;
    // The shade is in 100000ths, so 50000 is half. The default of -1 adds no transform and leaves
    // the plain scheme colour.
    if (AShade >= 0) c->FA_EG_ColorTransform.SetAsInteger("shade", AShade);
}

// The theme references of a new shape: line of the theme's second line style in accent1
// shaded to half, fill of the first fill style in accent1, no effect, the minor font in lt1.
void BuildShapeStyle(dml::TCT_Shape& AShape) {
    dml::TCT_ShapeStyle* style = AShape.Create_Style();
    dml::TCT_StyleMatrixReference* ln = style->Create_LnRef();
    ln->FIdx = 2;
    SchemeColor(ln->FA_EG_ColorChoice, dml::stscvAccent1, 50000);
    dml::TCT_StyleMatrixReference* fill = style->Create_FillRef();
    fill->FIdx = 1;
    SchemeColor(fill->FA_EG_ColorChoice, dml::stscvAccent1);
    dml::TCT_StyleMatrixReference* effect = style->Create_EffectRef();
    effect->FIdx = 0;
    SchemeColor(effect->FA_EG_ColorChoice, dml::stscvAccent1);
    dml::TCT_FontReference* font = style->Create_FontRef();
    font->FIdx = dml::stfciMinor;
    SchemeColor(font->FA_EG_ColorChoice, dml::stscvLt1);
}

// A text box: a white rectangle with a thin grey frame and an empty text body.
void BuildTextBox(dml::TCT_Shape& AShape) {
    // SetIdentity has already made these parts, and InsertTextBox relies on the id and name
    // staying in place while the flag is added.
    AShape.Create_NvSpPr()->Create_CNvSpPr()->FTxBox = true;
    dml::TCT_ShapeProperties* spPr = AShape.Create_SpPr();
    spPr->FA_EG_Geometry.Create_PrstGeom()->FPrst = dml::ststRect;
    SchemeColor(spPr->FA_EG_FillProperties.Create_SolidFill()->FA_EG_ColorChoice, dml::stscvLt1);
    dml::TCT_LineProperties* ln = spPr->Create_Ln();
    // In EMU, 12700 to the point: 9525 is a line of 0.75 points.
    ln->FW = 9525;
    ln->FCmpd = dml::stclSng;
    SchemeColor(ln->FA_EG_FillProperties.Create_SolidFill()->FA_EG_ColorChoice, dml::stscvLt1,
                50000);
    // The body must exist before the text is set, since EditTextBox refuses a shape without one.
    AShape.Create_TxBody()->Create_BodyPr();
}

} // namespace

// --- objects ---

dml::TST_ShapeType TXLSDrawingShape::ShapeType() const {
    const dml::TCT_Shape* sp = ShapeOf(FAnchor);
    const dml::TCT_PresetGeometry2D* geom =
        sp && sp->FSpPr ? sp->FSpPr->FA_EG_Geometry.Get_PrstGeom() : nullptr;
    // A preset beyond the last known one reads as a rectangle, as does a shape with no preset
    // geometry.
    return geom && geom->FPrst <= dml::ststChartPlus ? geom->FPrst : dml::ststRect;
}

void TXLSDrawingShape::SetShapeType(dml::TST_ShapeType AValue) {
    // Missing properties and geometry are made on the way. An anchor without a shape is left
    // alone.
    if (dml::TCT_Shape* sp = ShapeOf(FAnchor))
        sp->Create_SpPr()->FA_EG_Geometry.Create_PrstGeom()->FPrst = AValue;
}

std::string TXLSDrawingTextBox::PlainText() const {
    dml::TCT_Shape* sp = ShapeOf(FAnchor);
    if (!sp || !sp->FTxBody) return {};
    // The wrapper lives for this call only; the text itself is kept in the shape's body.
    return TXLSDrwTextBody(sp->FTxBody.get()).PlainText();
}

void TXLSDrawingTextBox::SetPlainText(std::string_view AValue) {
    dml::TCT_Shape* sp = ShapeOf(FAnchor);
    if (sp && sp->FTxBody) TXLSDrwTextBody(sp->FTxBody.get()).SetPlainText(AValue);
}

// --- inserting ---

TXLSDrawingShape& TXLSDrawing::InsertShape(dml::TST_ShapeType AShapeType, int32_t ACol1,
                                           int32_t ARow1, double ACol1Offset, double ARow1Offset,
                                           int32_t ACol2, int32_t ARow2, double ACol2Offset,
                                           double ARow2Offset) {
    std::uint32_t id = NextShapeId(); // before the new anchor counts
    // DoAddShape must leave a shape in the anchor, because the next line dereferences it without a
    // test. InsertTextBox instead creates the shape itself before handing the anchor over.
    TXLSDrawingShape& shape = DoAddShape(FDrw->Add_TwoCellAnchor());
    dml::TCT_Shape& sp = *shape.Anchor()->FEG_ObjectChoices.Get_Sp();
    SetIdentity(sp, id, "Shape");
    shape.SetShapeType(AShapeType);
    // An offset is a fraction of its own column or row, so each cell is set before the offset that
    // belongs to it.
    shape.SetCol1(ACol1);
    shape.SetCol1Offs(ACol1Offset);
    shape.SetRow1(ARow1);
    shape.SetRow1Offs(ARow1Offset);
    shape.SetCol2(ACol2);
    shape.SetCol2Offs(ACol2Offset);
    shape.SetRow2(ARow2);
    shape.SetRow2Offs(ARow2Offset);
    BuildShapeStyle(sp);
    return shape;
}

TXLSDrawingTextBox& TXLSDrawing::InsertTextBox(std::string_view AText, int32_t ACol1, int32_t ARow1,
                                               int32_t ACol2, int32_t ARow2) {
    std::uint32_t id = NextShapeId();
    // Counted before the new box is added: with two boxes present, the third is named "TextBox 3".
    // The number follows the count, so it is no unique key; the id serves for that.
    std::string name = "TextBox " + std::to_string(FTextBoxes.Count() + 1);
    xdr::TCT_TwoCellAnchor* anchor = FDrw->Add_TwoCellAnchor();
    dml::TCT_Shape* sp = anchor->FEG_ObjectChoices.Create_Sp();
    SetIdentity(*sp, id, name);
    BuildTextBox(*sp);
    TXLSDrawingTextBox& box = DoAddTextBox(anchor);
    box.SetCol1(ACol1);
    box.SetCol1Offs(0);
    box.SetRow1(ARow1);
    box.SetRow1Offs(0);
    box.SetCol2(ACol2);
    box.SetCol2Offs(0);
    box.SetRow2(ARow2);
    box.SetRow2Offs(0);
    // The text goes in through the same editor a caller would use. It is dropped at the end of the
    // call, while the text stays in the body.
    std::unique_ptr<TXLSDrawingEditorTextBox> editor = EditTextBox(box);
    if (editor) editor->Body().SetPlainText(AText);
    return box;
}

TXLSDrawingTextBox* TXLSDrawing::InsertTextBox(std::string_view AText, std::string_view AArea) {
    int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    // The area is parsed before anything is created, so a bad one adds no box. The caller gets
    // nullptr whether or not there is an error manager to take the warning.
    if (!AreaStrToColRow(AArea, c1, r1, c2, r2)) {
        if (FErrors) FErrors->Warning(std::string(AArea), 3004);
        return nullptr;
    }
    return &InsertTextBox(AText, c1, r1, c2, r2);
}

// --- editors ---

TXLSDrawingEditorShape::TXLSDrawingEditorShape(xdr::TCT_TwoCellAnchor* AAnchor,
                                               const TXc12ColorTables* ATheme)
    : FAnchor(AAnchor), FShapeProperies(std::make_unique<TXLSDrwShapeProperies>(
                            AAnchor->FEG_ObjectChoices.Get_Sp()->Create_SpPr(), ATheme)) {}

// The editor refers to the body but does not own it, so the text box must outlive the editor.
TXLSDrawingEditorTextBox::TXLSDrawingEditorTextBox(dml::TCT_TextBody* ABody)
    : FEx12Body(ABody), FBody(std::make_unique<TXLSDrwTextBody>(ABody)) {}

const TXc12ColorTables* TXLSDrawing::ThemeColors() const {
    // Without a manager there is no theme to hand out; the colour wrapper then falls back to its
    // default tables.
    return FManager ? &FManager->StyleSheet().Colors() : nullptr;
}

std::unique_ptr<TXLSDrawingEditorShape> TXLSDrawing::EditShape(TXLSDrwTwoPosShape& AShape) {
    // This test has to come first, because the editor's constructor dereferences the anchor's
    // shape unchecked. An anchor holding a picture, for example, gives nullptr.
    if (!ShapeOf(AShape.Anchor())) {
        if (FErrors) FErrors->Error("", 3102);
        return nullptr;
    }
    return std::make_unique<TXLSDrawingEditorShape>(AShape.Anchor(), ThemeColors());
}

std::unique_ptr<TXLSDrawingEditorTextBox> TXLSDrawing::EditTextBox(TXLSDrwTwoPosShape& ATextBox) {
    dml::TCT_Shape* sp = ShapeOf(ATextBox.Anchor());
    // A shape without a text body cannot be edited as text, and none is created for it here.
    if (!sp || !sp->FTxBody) {
        if (FErrors) FErrors->Error("", 3101);
        return nullptr;
    }
    return std::make_unique<TXLSDrawingEditorTextBox>(sp->FTxBody.get());
}

std::unique_ptr<TXLSDrwShapeProperies> TXLSDrawing::CreateShapeProps() {
    // These properties belong to no shape: the returned wrapper owns them, and the document base
    // is only passed as their owner. The line is created first because the wrapper sets up its
    // line part only when one is present.
    auto spPr = std::make_unique<dml::TCT_ShapeProperties>(FDocBase.get());
    spPr->Create_Ln();
    return std::make_unique<TXLSDrwShapeProperies>(std::move(spPr), ThemeColors());
}

} // namespace xls
