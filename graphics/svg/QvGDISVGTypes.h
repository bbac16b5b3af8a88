// The vocabulary of the drawing dialect: every element and attribute kind with the exact name
// that selects it ("" for kinds no document can produce). Readers and the writer use these
// names; the lists are written once here and expand into the enumerations and name tables.
#pragma once

#include <cstdint>
#include <string>

// Each X(id, name) pair ties an enumerator to its document spelling, and its place in the list
// becomes its number: sot__ROOT__ is 0, sotA 2, sotCircle 4. A new kind needs one line here, and
// the enumeration and name table both pick it up. Inserting in the middle renumbers the later
// kinds, which matters wherever raw numbers are kept. The backslash must be the last character of
// a continued line. A // comment among the entries would swallow the rest of the list, because
// lines are joined before comments are removed. The order is not alphabetical, so a binary search
// by name would miss entries.
#define QV_SVG_ELEMENTS(X)                                                                         \
    X(sot__ROOT__, "")                                                                             \
    X(sotNone, "")                                                                                 \
    X(sotA, "a")                                                                                   \
    X(sotAnimate, "animate")                                                                       \
    X(sotCircle, "circle")                                                                         \
    X(sotClipPath, "clipPath")                                                                     \
    X(sotDefault, "")                                                                              \
    X(sotDefs, "defs")                                                                             \
    X(sotEllipse, "ellipse")                                                                       \
    X(setFeBlend, "feBlend")                                                                       \
    X(setFeColorMatrix, "feColorMatrix")                                                           \
    X(setFeComponentTransfer, "feComponentTransfer")                                               \
    X(sotFeComposite, "feComposite")                                                               \
    X(sotFeConvolveMatrix, "feConvolveMatrix")                                                     \
    X(sotFeDiffuseLighting, "feDiffuseLighting")                                                   \
    X(sotFeDisplacementMap, "feDisplacementMap")                                                   \
    X(sotFeDistantLight, "feDistantLight")                                                         \
    X(sotFeDropShadow, "feDropShadow")                                                             \
    X(sotFeFlood, "feFlood")                                                                       \
    X(sotFeFuncA, "feFuncA")                                                                       \
    X(sotFeFuncB, "feFuncB")                                                                       \
    X(sotFeFuncG, "feFuncG")                                                                       \
    X(sotFeFuncR, "feFuncR")                                                                       \
    X(sotFeGaussianBlur, "feGaussianBlur")                                                         \
    X(sotFeImage, "feImage")                                                                       \
    X(sotFeMerge, "feMerge")                                                                       \
    X(sotFeMergeNode, "feMergeNode")                                                               \
    X(sotFeMorphology, "feMorphology")                                                             \
    X(sotFeOffset, "feOffset")                                                                     \
    X(sotFePointLight, "fePointLight")                                                             \
    X(sotFeSpotLight, "feSpotLight")                                                               \
    X(sotFeSpecularLighting, "feSpecularLighting")                                                 \
    X(sotFeTile, "feTile")                                                                         \
    X(sotFeTurbulence, "feTurbulence")                                                             \
    X(sotFilter, "filter")                                                                         \
    X(sotGroup, "g")                                                                               \
    X(sotImage, "image")                                                                           \
    X(sotLine, "line")                                                                             \
    X(sotLinearGradient, "linearGradient")                                                         \
    X(sotPath, "path")                                                                             \
    X(sotPolygon, "polygon")                                                                       \
    X(sotPolyline, "polyline")                                                                     \
    X(sotRadialGradient, "radialGradient")                                                         \
    X(sotRect, "rect")                                                                             \
    X(sotStop, "stop")                                                                             \
    X(sotStyle, "style")                                                                           \
    X(sotSVG, "svg")                                                                               \
    X(sotTestDebug, "testDebug")                                                                   \
    X(sotText, "text")                                                                             \
    X(sotUse, "use")                                                                               \
    X(sotView, "view")                                                                             \
    X(sotDesc, "desc")                                                                             \
    X(sotDiscard, "discard")                                                                       \
    X(sotMarker, "marker")                                                                         \
    X(sotTitle, "title")                                                                           \
    X(sotPattern, "pattern")                                                                       \
    X(sotSymbol, "symbol")                                                                         \
    X(sotTextPath, "textPath")                                                                     \
    X(sotTSpan, "tspan")                                                                           \
    X(sotAnimateMotion, "animateMotion")                                                           \
    X(sotAnimateTransform, "animateTransform")                                                     \
    X(sotMPath, "mpath")                                                                           \
    X(sotSet, "set")                                                                               \
    X(sotQvArc, "qv:arc")                                                                          \
    X(sotQvArcR2, "qv:arcR2")                                                                      \
    X(sotQvClipRect, "qv:ClipRect")                                                                \
    X(sotQvArcScale, "qv:arcScale")                                                                \
    X(sotQvLinScale, "qv:linScale")                                                                \
    X(sotQvPointer, "qv:pointer")                                                                  \
    X(sotQvPointerPath, "qv:pointerPath")                                                          \
    X(sotQvScrollScale, "qv:scrollScale")                                                          \
    X(sotQvTick, "qv:tick")                                                                        \
    X(sotQvFunction, "qv:function")                                                                \
    X(sotQvGrid, "qv:grid")                                                                        \
    X(sotQvRow, "qv:row")                                                                          \
    X(sotQvCell, "qv:cell")                                                                        \
    X(sotQvLayout, "qv:layout")                                                                    \
    X(sotQvBmpGroup, "qv:bmpGroup")                                                                \
    X(sotQvTextRect, "qv:textRect")                                                                \
    X(sotQvRoundedRect, "qv:roundedRect")                                                          \
    X(sotQvControl, "qv:control")                                                                  \
    X(sotQvCtrlButton, "qv:ctrlButton")                                                            \
    X(sotQvCtrlCheckBox, "qv:ctrlCheckBox")                                                        \
    X(sotQvCtrlEdit, "qv:ctrlEdit")                                                                \
    X(sotQvCtrlSpinEdit, "qv:ctrlSpinEdit")                                                        \
    X(sotQvCtrlListBox, "qv:ctrlListBox")                                                          \
    X(sotQvCtrlVListBox, "qv:ctrlVListBox")                                                        \
    X(sotQvCtrlSpinSelect, "qv:ctrlSpinSelect")                                                    \
    X(sotQvCtrlBarCode, "qv:ctrlBarCode")                                                          \
    X(sotQvChart, "qv:chart")                                                                      \
    X(sotQvChartXAxis, "qv:chartXAxis")                                                            \
    X(sotQvChartYAxis, "qv:chartYAxis")                                                            \
    X(sotQvChartAxisValues, "qv:chartAxisValues")                                                  \
    X(sotQvChartLegend, "qv:chartLegend")                                                          \
    X(sotQvChartSerie, "qv:chartSerie")                                                            \
    X(sotQvChartSerieValue, "qv:chartSerieValue")                                                  \
    X(sotQvChartValue, "qv:chartValue")

// Works like the element list, but satUnknown has to stay the last entry because the count below
// is derived from it, so new kinds go above it. Spellings cannot be worked out from identifiers:
// satConstant maps to "diffuseConstant", satClipPath to "clip-path" and satClipPathUnits to
// "clipPathUnits". Prefixes such as "qv:", "xlink:" and "inkscape:" are plain text inside the
// name, so "href" and "xlink:href" are two separate kinds, and code that accepts either must check
// for both. Some spellings, such as "filter", "path" and "qv:arc", are also element names, so a
// name identifies a kind only within its own list.
#define QV_SVG_ATTRIBUTES(X)                                                                       \
    X(satXmlnsQv, "xmlns:qv")                                                                      \
    X(satAlign, "align")                                                                           \
    X(satAlignmentBaseline, "alignmentBaseline")                                                   \
    X(satAttributeName, "attributeName")                                                           \
    X(satAttributeType, "attributeType")                                                           \
    X(satAzimuth, "azimuth")                                                                       \
    X(satBaseFrequency, "baseFrequency")                                                           \
    X(satBias, "bias")                                                                             \
    X(satClass, "class")                                                                           \
    X(satClipPath, "clip-path")                                                                    \
    X(satClipPathUnits, "clipPathUnits")                                                           \
    X(satClipRule, "clip-rule")                                                                    \
    X(satColumns, "columns")                                                                       \
    X(satConstant, "diffuseConstant")                                                              \
    X(satCount, "count")                                                                           \
    X(satCx, "cx")                                                                                 \
    X(satCy, "cy")                                                                                 \
    X(satD, "d")                                                                                   \
    X(satDecimals, "decimals")                                                                     \
    X(satDivisor, "divisor")                                                                       \
    X(satDt, "dt")                                                                                 \
    X(satDur, "dur")                                                                               \
    X(satDx, "dx")                                                                                 \
    X(satDy, "dy")                                                                                 \
    X(satEdgeMode, "edgeMode")                                                                     \
    X(satElevation, "elevation")                                                                   \
    X(satFill, "fill")                                                                             \
    X(satFillOpacity, "fill-opacity")                                                              \
    X(satFilter, "filter")                                                                         \
    X(satFloodColor, "flood-color")                                                                \
    X(satFloodOpacity, "flood-opacity")                                                            \
    X(satFontFamily, "font-family")                                                                \
    X(satFontSize, "font-size")                                                                    \
    X(satFontStyle, "font-style")                                                                  \
    X(satFontWeight, "font-weight")                                                                \
    X(satFr, "fr")                                                                                 \
    X(satFrequency, "frequency")                                                                   \
    X(satFrom, "from")                                                                             \
    X(satFx, "fx")                                                                                 \
    X(satFy, "fy")                                                                                 \
    X(satGradientTransform, "gradientTransform")                                                   \
    X(satGradientUnits, "gradientUnits")                                                           \
    X(satHeight, "height")                                                                         \
    X(satHRef, "href")                                                                             \
    X(satId, "id")                                                                                 \
    X(satIn, "in")                                                                                 \
    X(satIn2, "in2")                                                                               \
    X(satK1, "k1")                                                                                 \
    X(satK2, "k2")                                                                                 \
    X(satK3, "k3")                                                                                 \
    X(satK4, "k4")                                                                                 \
    X(satKernelMatrix, "kernelMatrix")                                                             \
    X(satKernelUnitLength, "kernelUnitLength")                                                     \
    X(satLength, "length")                                                                         \
    X(satLightingColor, "lighting-color")                                                          \
    X(satLimitingConeAngle, "limitingConeAngle")                                                   \
    X(satMargin, "margin")                                                                         \
    X(satMode, "mode")                                                                             \
    X(satNumOctaves, "numOctaves")                                                                 \
    X(satOffset, "offset")                                                                         \
    X(satOpacity, "opacity")                                                                       \
    X(satOperator, "operator")                                                                     \
    X(satOrder, "order")                                                                           \
    X(satPoints, "points")                                                                         \
    X(satPointsAtX, "pointsAtX")                                                                   \
    X(satPointsAtY, "pointsAtY")                                                                   \
    X(satPointsAtZ, "pointsAtZ")                                                                   \
    X(satPreserveAlpha, "preserveAlpha")                                                           \
    X(satPreserveAspectRatio, "preserveAspectRatio")                                               \
    X(satR, "r")                                                                                   \
    X(satR1, "r1")                                                                                 \
    X(satR2, "r2")                                                                                 \
    X(satRadius, "radius")                                                                         \
    X(satRepeatCount, "repeatCount")                                                               \
    X(satResult, "result")                                                                         \
    X(satRotate, "rotate")                                                                         \
    X(satRotateText, "rotateText")                                                                 \
    X(satRows, "rows")                                                                             \
    X(satRx, "rx")                                                                                 \
    X(satRy, "ry")                                                                                 \
    X(satScale, "scale")                                                                           \
    X(satSeed, "seed")                                                                             \
    X(satSourceIndex, "sourceIndex")                                                               \
    X(satSpecularExponent, "specularExponent")                                                     \
    X(satSpreadMethod, "spreadMethod")                                                             \
    X(satStartAngle, "startAngle")                                                                 \
    X(satStdDeviation, "stdDeviation")                                                             \
    X(satStitchTiles, "stitchTiles")                                                               \
    X(satStopColor, "stop-color")                                                                  \
    X(satStopOpacity, "stop-opacity")                                                              \
    X(satStroke, "stroke")                                                                         \
    X(satStrokeWidth, "stroke-width")                                                              \
    X(satSurfaceScale, "surfaceScale")                                                             \
    X(satSweepAngle, "sweepAngle")                                                                 \
    X(satTargetX, "targetX")                                                                       \
    X(satTargetY, "targetY")                                                                       \
    X(satTextAnchor, "text-anchor")                                                                \
    X(satTextEnd, "textEnd")                                                                       \
    X(satTextStart, "textStart")                                                                   \
    X(satTextMargin, "textMargin")                                                                 \
    X(satTo, "to")                                                                                 \
    X(satTransform, "transform")                                                                   \
    X(satType, "type")                                                                             \
    X(satValue, "value")                                                                           \
    X(satValues, "values")                                                                         \
    X(satValueInc, "valueInc")                                                                     \
    X(satVerticalAlign, "vertical-align")                                                          \
    X(satViewBox, "viewBox")                                                                       \
    X(satWidth, "width")                                                                           \
    X(satX, "x")                                                                                   \
    X(satX1, "x1")                                                                                 \
    X(satX2, "x2")                                                                                 \
    X(satXChannelSelector, "xChannelSelector")                                                     \
    X(satXLinkHRef, "xlink:href")                                                                  \
    X(satXmlns, "xmlns")                                                                           \
    X(satY, "y")                                                                                   \
    X(satY1, "y1")                                                                                 \
    X(satY2, "y2")                                                                                 \
    X(satYChannelSelector, "yChannelSelector")                                                     \
    X(satZ, "z")                                                                                   \
    X(satColor, "color")                                                                           \
    X(satDisplay, "display")                                                                       \
    X(satFillRule, "fill-rule")                                                                    \
    X(satStrokeOpacity, "stroke-opacity")                                                          \
    X(satStrokeDashArray, "stroke-dasharray")                                                      \
    X(satStrokeDashOffset, "stroke-dashoffset")                                                    \
    X(satStrokeLinecap, "stroke-linecap")                                                          \
    X(satStrokeLineJoin, "stroke-linejoin")                                                        \
    X(satStrokeMiterLimit, "stroke-miterlimit")                                                    \
    X(satVersion, "version")                                                                       \
    X(satVisibility, "visibility")                                                                 \
    X(satFilterUnits, "filterUnits")                                                               \
    X(satMarkerHeight, "markerHeight")                                                             \
    X(satMarkerUnits, "markerUnits")                                                               \
    X(satMarkerWidth, "markerWidth")                                                               \
    X(satOrient, "orient")                                                                         \
    X(satRefX, "refX")                                                                             \
    X(satRefY, "refY")                                                                             \
    X(satMarkerStart, "marker-start")                                                              \
    X(satMarkerMid, "marker-mid")                                                                  \
    X(satMarkerEnd, "marker-end")                                                                  \
    X(satPath, "path")                                                                             \
    X(satBy, "")                                                                                   \
    X(satBegin, "begin")                                                                           \
    X(satTextAlign, "text-align")                                                                  \
    X(satVectorEffect, "")                                                                         \
    X(satEnableBackground, "enable-background")                                                    \
    X(satKeyTimes, "keyTimes")                                                                     \
    X(satkeySplines, "keySplines")                                                                 \
    X(satAdditive, "additive")                                                                     \
    X(satAccumulate, "accumulate")                                                                 \
    X(satOnBegin, "onbegin")                                                                       \
    X(satOnEnd, "onend")                                                                           \
    X(satOnRepeat, "onrepeat")                                                                     \
    X(satOnClick, "onclick")                                                                       \
    X(satOnMouseOver, "onmouseover")                                                               \
    X(satOnMouseOut, "onmouseout")                                                                 \
    X(satOnMouseDown, "onmousedown")                                                               \
    X(satOnMouseUp, "onmouseup")                                                                   \
    X(satOnMouseMove, "onmousemove")                                                               \
    X(satOnFocusIn, "onfocusin")                                                                   \
    X(satOnFocusOut, "onfocusout")                                                                 \
    X(satOnLoad, "onload")                                                                         \
    X(satInkscapeVersion, "inkscape:version")                                                      \
    X(satInkscapeGroupmode, "inkscape:groupmode")                                                  \
    X(satColorInterpolation, "color-interpolation")                                                \
    X(satColorRendering, "color-rendering")                                                        \
    X(satCursor, "cursor")                                                                         \
    X(satShapeRendering, "shape-rendering")                                                        \
    X(satPointerEvents, "")                                                                        \
    X(satQvOutOfScale, "qv:outOfScale")                                                            \
    X(satQvLocalId, "qv:localId")                                                                  \
    X(satQvMarginLeft, "qv:marginLeft")                                                            \
    X(satQvMarginTop, "qv:marginTop")                                                              \
    X(satQvMarginRight, "qv:marginRight")                                                          \
    X(satQvMarginBottom, "qv:marginBottom")                                                        \
    X(satQvAlignLayout, "qv:alignLayout")                                                          \
    X(satQvName, "qv:name")                                                                        \
    X(satQvPivotX, "qv:pivotX")                                                                    \
    X(satQvPivotY, "qv:pivotY")                                                                    \
    X(satQvStartWidth, "qv:startWidth")                                                            \
    X(satQvEndWidth, "qv:endWidth")                                                                \
    X(satQvPointerType, "qv:pointerType")                                                          \
    X(satQvArc, "qv:arc")                                                                          \
    X(satQv360ShowLast, "qv:360ShowLast")                                                          \
    X(satQvSerieKind, "qv:serieKind")                                                              \
    X(satQvSerieMarker, "qv:serieMarker")                                                          \
    X(satQvFontColor, "qv:fontColor")                                                              \
    X(satQvFontColor2, "qv:fontColor2")                                                            \
    X(satQvCaption, "qv:caption")                                                                  \
    X(satQvFill2, "qv:fill2")                                                                      \
    X(satQvText, "qv:text")                                                                        \
    X(satQvChecked, "qv:checked")                                                                  \
    X(satQvTarget, "qv:target")                                                                    \
    X(satQvMin, "qv:min")                                                                          \
    X(satQvMax, "qv:max")                                                                          \
    X(satQvFormat, "qv:format")                                                                    \
    X(satQvEnabled, "qv:enabled")                                                                  \
    X(satQvAutoSize, "qv:autoSize")                                                                \
    X(satLetterSpacing, "letter-spacing")                                                          \
    X(satTextDecoration, "text-decoration")                                                        \
    X(satStartOffset, "startOffset")                                                               \
    X(satUnknown, "")

// Element kinds (97, one byte).
enum TSVGObjectType : uint8_t {
// QV_X keeps the identifier and drops the name, so X(sotA, "a") becomes "sotA,". The comma has to
// come from here because the list puts nothing but spaces between its entries; the one left after
// the last enumerator is legal C++. The enumeration is unscoped, so its identifiers land in the
// surrounding scope beside those of TSVGAttributeType. The differing prefixes keep pairs like
// sotFilter and satFilter, or sotPath and satPath, from colliding. An identifier that appeared in
// both lists would not compile.
#define QV_X(id, name) id,
    // No enumerator is given an explicit value, so numbering runs from 0 to 96 without gaps, and
    // that is what lets a kind serve directly as an index into SVGObjectTypeNames: sotCircle is 4,
    // and entry 4 there is "circle". Giving one entry a value of its own would break this match
    // for it and the entries after it. The fixed one-byte type holds 0 to 255, leaving room for
    // 159 more kinds; going past 255 is a compile error, not a silent wrap. A zero-initialised
    // TSVGObjectType equals sot__ROOT__, not sotNone.
    QV_SVG_ELEMENTS(QV_X)
#undef QV_X
};

// Attribute kinds (203, one byte); satUnknown stands for every name not in the table.
enum TSVGAttributeType : uint8_t {
// The helper is defined afresh for this list and removed straight after it, as at the other
// expansions. The #undef matters because the name tables need a QV_X with a different body, and
// redefining a live macro with another body is an error. Here X(satCx, "cx") becomes "satCx,".
// Since the lists take the helper as a parameter, further tables can be generated from them in the
// same way, by passing a macro with two arguments that supplies its own separator.
#define QV_X(id, name) id,
    // Values run from satXmlnsQv at 0 to satUnknown at 202; satCx, for example, is 15, the index
    // of "cx" in SVGAttributeTypeNames. One byte leaves 53 free values, far fewer than for
    // elements, so this list is the one that would first need a wider type. Zero is a real
    // attribute kind here, so zeroed memory reads as satXmlnsQv and not as satUnknown; code that
    // wants "not recognised" as its starting state has to assign satUnknown explicitly.
    QV_SVG_ATTRIBUTES(QV_X)
#undef QV_X
};

// The count comes from the last element kind: sotQvChartValue is 96, so this gives 97. It holds
// only while that entry ends the list. If a kind were appended after it and this line left alone,
// the count would stay at 97 while SVGObjectTypeNames, whose size follows from its initialisers,
// grew to 98, and loops bounded by the count would skip the new kind. Numbers cast to
// TSVGObjectType need checking against this bound before they index the names, since the one-byte
// type can also hold 97 to 255.
inline constexpr int kSVGObjectTypeCount = sotQvChartValue + 1;
// Derived in the same way from satUnknown: 202 + 1 = 203, which matches the number of entries in
// SVGAttributeTypeNames. Because satUnknown closes the list, attributes added above it raise this
// count with no edit here. The count includes satUnknown itself, so a loop over the real attribute
// kinds should stop one earlier, at satUnknown. Both counts are int, so an int loop counter
// compares with them without a signedness mismatch; turning that counter back into a kind takes an
// explicit cast.
inline constexpr int kSVGAttributeTypeCount = satUnknown + 1;

// Name of each element kind, indexed by TSVGObjectType.
inline constexpr const char* SVGObjectTypeNames[] = {
#define QV_X(id, name) name,
    QV_SVG_ELEMENTS(QV_X)
#undef QV_X
};

// Name of each attribute kind, indexed by TSVGAttributeType (satConstant also answers to
// "specularConstant").
inline constexpr const char* SVGAttributeTypeNames[] = {
#define QV_X(id, name) name,
    QV_SVG_ATTRIBUTES(QV_X)
#undef QV_X
};

// One attribute of an element: its kind and its value text.
struct TSVGAttribute {
    // Says how Val is to be read and, through SVGAttributeTypeNames, which name belongs to it. It
    // has no default value, so a TSVGAttribute declared without an initialiser holds an
    // indeterminate kind until one is assigned, while one created with empty braces starts as
    // satXmlnsQv. The struct is an aggregate, so TSVGAttribute{satCx, "12"} fills the members in
    // declaration order, and swapping the two members would break such code. With satUnknown the
    // original attribute name is not kept anywhere in the struct, so it cannot be recovered from
    // here.
    TSVGAttributeType Attr;
    // Held as text whatever the kind: a satCx of "12" is the two characters, not a number, so code
    // that needs a number, colour or list has to parse it and deal with malformed text itself. The
    // string owns its characters, so an attribute can outlive the buffer it was filled from, and
    // copying a TSVGAttribute copies the text too. An empty Val means empty text; the struct has
    // no separate flag to mark an attribute as absent.
    std::string Val;
};
