/*
 * Keeps a single list of object kinds and expands it twice, into the enumeration and into the
 * array of type names, so that a kind's code is also the index of its name. The two predicates
 * sort kinds in different ways: the group test names its members one by one, while the control
 * test compares codes against a range and so depends on the order of the list. The unit dictionary
 * stands apart from the kinds; it is built from a name table on first use, and later calls share
 * that one instance.
 */
#pragma once
// The kinds of graphic objects with the type names that form the stem of generated ids, and the
// dictionary of value units the SVG reader looks unit texts up in.
#include "graphics/foundation/QvGDIHTMLTypes.h"
#include "graphics/foundation/QvGDITypes.h"

#include <cstdint>

// The position of a row is the kind's code, so inserting or moving a row renumbers the ones after
// it, and a row placed between CtrlButton and CtrlSpinSelect becomes a control kind without any
// other change. The text need not match the word before it: ClipPath is named "ClipGroup" and
// CtrlVListBox "CtrlVirtualListBox", so changing a text changes the stem of generated ids but not
// the enumerator. Rows are joined by their trailing backslashes before comments are removed, so a
// line comment inside the list would swallow the rows below it.
#define QV_OBJECT_TYPES(X)                                                                         \
    X(None, "NONE")                                                                                \
    X(Svg, "Svg")                                                                                  \
    X(Use, "Use")                                                                                  \
    X(Group, "Group")                                                                              \
    X(ClipRect, "ClipRect")                                                                        \
    X(ClipPath, "ClipGroup")                                                                       \
    X(Brush, "Brush")                                                                              \
    X(Line, "Line")                                                                                \
    X(Rect, "Rect")                                                                                \
    X(RoundRect, "RoundRect")                                                                      \
    X(Ellipse, "Ellipse")                                                                          \
    X(TestDebug, "TestDebug")                                                                      \
    X(Circle, "Circle")                                                                            \
    X(Arc, "Arc")                                                                                  \
    X(ArcR2, "ArcR2")                                                                              \
    X(Polyline, "Polyline")                                                                        \
    X(Polygon, "Polygon")                                                                          \
    X(Path, "Path")                                                                                \
    X(Text, "Text")                                                                                \
    X(ZeroText, "ZeroText")                                                                        \
    X(TextSpan, "TextSpan")                                                                        \
    X(TextPath, "TextPath")                                                                        \
    X(Image, "Image")                                                                              \
    X(Function, "Function")                                                                        \
    X(MarkerDef, "MarkerDef")                                                                      \
    X(Symbol, "Symbol")                                                                            \
    X(Pattern, "Pattern")                                                                          \
    X(View, "View")                                                                                \
    X(ArcScale, "ArcScale")                                                                        \
    X(LineScale, "LineScale")                                                                      \
    X(ScrollScale, "ScrollScale")                                                                  \
    X(Chart, "Chart")                                                                              \
    X(Cell, "Cell")                                                                                \
    X(Row, "Row")                                                                                  \
    X(Grid, "Grid")                                                                                \
    X(Layout, "Layout")                                                                            \
    X(BitmapGroup, "BitmapGroup")                                                                  \
    X(Control, "Control")                                                                          \
    X(TextRect, "TextRect")                                                                        \
    X(CtrlButton, "CtrlButton")                                                                    \
    X(CtrlCheckBox, "CtrlCheckBox")                                                                \
    X(CtrlEdit, "CtrlEdit")                                                                        \
    X(CtrlSpinEdit, "CtrlSpinEdit")                                                                \
    X(CtrlListBox, "CtrlListBox")                                                                  \
    X(CtrlVListBox, "CtrlVirtualListBox")                                                          \
    X(CtrlSpinSelect, "CtrlSpinSelect")                                                            \
    X(CtrlSpinKeyboard, "CtrlSpinKeyboard")                                                        \
    X(CtrlBarCode, "CtrlBarCode")                                                                  \
    X(Temp, "__temp__")

// The kind of an object as its Type answers it (49 kinds, codes 0 to 48).
enum TQvGDIObjectType : uint8_t {
// Pastes the first argument onto qgot and drops the text, so X(Rect, "Rect") becomes qgotRect with
// the implicit value 8. The name array below defines QV_X again to keep the text instead, which is
// why each use ends with #undef. Since both expansions walk the same rows,
// QvGDIObjectTypeName[qgotRect] is "Rect" with no table to keep in step. The underlying uint8_t
// leaves room for codes up to 255.
#define QV_X(w, n) qgot##w,
    QV_OBJECT_TYPES(QV_X)
#undef QV_X
};

// The type name of each kind; lower-cased it is the stem of generated ids ("rect7").
inline constexpr const char* QvGDIObjectTypeName[] = {
#define QV_X(w, n) n,
    QV_OBJECT_TYPES(QV_X)
#undef QV_X
};

// The kinds whose children belong to the searchable tree.
bool QvGDIIsGroupKind(TQvGDIObjectType AType);
// The kinds of in-drawing controls the document view replaces (codes 39 to 45).
bool QvGDIIsControlKind(TQvGDIObjectType AType);

// Unit text -> unit ("px", "%", "pix" for the default, "???" for unknown); exact comparison.
const TQvGDINameDictionary<TQvGDIValueUnit>& G_StrToUnit();
