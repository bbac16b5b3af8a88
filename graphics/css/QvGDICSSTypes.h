// The CSS vocabulary: property kinds and value keywords with their names, the classes of
// parsed values, length units, and the grammar that says which values each property takes
// (or, for a shorthand, which properties its values fill). Built once, on first use.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The property list, written once: X(identifier, name). Bracketed names and names beginning
// with "_" or "-" can never be written in a style sheet.
#define QV_CSS_PROPS(X)                                                                            \
    X(qvcpUNDEFINED, "Undefined")                                                                  \
    X(qvcpBACKGROUND, "background")                                                                \
    X(qvcpBACKGROUND_ATTACHMENT, "background-attachment")                                          \
    X(qvcpBACKGROUND_COLOR, "background-color")                                                    \
    X(qvcpBACKGROUND_IMAGE, "background-image")                                                    \
    X(qvcpBACKGROUND_POSITION, "background-position")                                              \
    X(qvcpBACKGROUND_REPEAT, "background-repeat")                                                  \
    X(qvcpBORDER, "border")                                                                        \
    X(qvcpBORDER_ALL_COLOR_1, "[border-ALL-color_1]")                                              \
    X(qvcpBORDER_ALL_COLOR_2, "[border-ALL-color_2]")                                              \
    X(qvcpBORDER_ALL_COLOR_3, "[border-ALL-color_3]")                                              \
    X(qvcpBORDER_ALL_COLOR_4, "[border-ALL-color_4]")                                              \
    X(qvcpBORDER_ALL_STYLE_1, "[border-ALL-style_1]")                                              \
    X(qvcpBORDER_ALL_STYLE_2, "[border-ALL-style_2]")                                              \
    X(qvcpBORDER_ALL_STYLE_3, "[border-ALL-style_3]")                                              \
    X(qvcpBORDER_ALL_STYLE_4, "[border-ALL-style_4]")                                              \
    X(qvcpBORDER_ALL_WIDTH_1, "[border-ALL-width_1]")                                              \
    X(qvcpBORDER_ALL_WIDTH_2, "[border-ALL-width_2]")                                              \
    X(qvcpBORDER_ALL_WIDTH_3, "[border-ALL-width_3]")                                              \
    X(qvcpBORDER_ALL_WIDTH_4, "[border-ALL-width_4]")                                              \
    X(qvcpBORDER_BOTTOM, "border-bottom")                                                          \
    X(qvcpBORDER_BOTTOM_COLOR, "border-bottom-color")                                              \
    X(qvcpBORDER_BOTTOM_STYLE, "border-bottom-style")                                              \
    X(qvcpBORDER_BOTTOM_WIDTH, "border-bottom-width")                                              \
    X(qvcpBORDER_COLOR, "border-color")                                                            \
    X(qvcpBORDER_COLLAPSE, "border-collapse")                                                      \
    X(qvcpBORDER_LEFT, "border-left")                                                              \
    X(qvcpBORDER_LEFT_COLOR, "border-left-color")                                                  \
    X(qvcpBORDER_LEFT_STYLE, "border-left-style")                                                  \
    X(qvcpBORDER_LEFT_WIDTH, "border-left-width")                                                  \
    X(qvcpBORDER_RIGHT, "border-right")                                                            \
    X(qvcpBORDER_RIGHT_COLOR, "border-right-color")                                                \
    X(qvcpBORDER_RIGHT_STYLE, "border-right-style")                                                \
    X(qvcpBORDER_RIGHT_WIDTH, "border-right-width")                                                \
    X(qvcpBORDER_SPACING, "border-spacing")                                                        \
    X(qvcpBORDER_STYLE, "border-style")                                                            \
    X(qvcpBORDER_TOP, "border-top")                                                                \
    X(qvcpBORDER_TOP_COLOR, "border-top-color")                                                    \
    X(qvcpBORDER_TOP_STYLE, "border-top-style")                                                    \
    X(qvcpBORDER_TOP_WIDTH, "border-top-width")                                                    \
    X(qvcpBORDER_WIDTH, "border-width")                                                            \
    X(qvcpBOTTOM, "bottom")                                                                        \
    X(qvcpCAPTION_SIDE, "caption-side")                                                            \
    X(qvcpCLEAR, "clear")                                                                          \
    X(qvcpCLIP, "clip")                                                                            \
    X(qvcpCOLOR, "color")                                                                          \
    X(qvcpCOLUMN_COUNT, "column-count")                                                            \
    X(qvcpCOLUMN_GAP, "column-gap")                                                                \
    X(qvcpCONTENT, "content")                                                                      \
    X(qvcpCOUNTER_INCREMENT, "counter-increment")                                                  \
    X(qvcpCOUNTER_RESET, "counter-reset")                                                          \
    X(qvcpCURSOR, "cursor")                                                                        \
    X(qvcpDIRECTION, "direction")                                                                  \
    X(qvcpDISPLAY, "display")                                                                      \
    X(qvcpEMPTY_CELLS, "empty-cells")                                                              \
    X(qvcpFLOAT, "float")                                                                          \
    X(qvcpFONT, "font")                                                                            \
    X(qvcpFONT_FAMILY, "font-family")                                                              \
    X(qvcpFONT_SIZE, "font-size")                                                                  \
    X(qvcpFONT_STYLE, "font-style")                                                                \
    X(qvcpFONT_VARIANT, "font-variant")                                                            \
    X(qvcpFONT_WEIGHT, "font-weight")                                                              \
    X(qvcpHEIGHT, "height")                                                                        \
    X(qvcpLEFT, "left")                                                                            \
    X(qvcpLETTER_SPACING, "letter-spacing")                                                        \
    X(qvcpLINE_HEIGHT, "line-height")                                                              \
    X(qvcpLIST_STYLE, "list-style")                                                                \
    X(qvcpLIST_STYLE_IMAGE, "list-style-image")                                                    \
    X(qvcpLIST_STYLE_POSITION, "list-style-position")                                              \
    X(qvcpLIST_STYLE_TYPE, "list-style-type")                                                      \
    X(qvcpMARGIN, "margin")                                                                        \
    X(qvcpMARGIN_BOTTOM, "margin-bottom")                                                          \
    X(qvcpMARGIN_LEFT, "margin-left")                                                              \
    X(qvcpMARGIN_RIGHT, "margin-right")                                                            \
    X(qvcpMARGIN_TOP, "margin-top")                                                                \
    X(qvcpMAX_HEIGHT, "max-height")                                                                \
    X(qvcpMAX_WIDTH, "max-width")                                                                  \
    X(qvcpMIN_HEIGHT, "min-height")                                                                \
    X(qvcpMIN_WIDTH, "min-width")                                                                  \
    X(qvcpORPHANS, "orphans")                                                                      \
    X(qvcpOUTLINE, "outline")                                                                      \
    X(qvcpOUTLINE_COLOR, "outline-color")                                                          \
    X(qvcpOUTLINE_STYLE, "outline-style")                                                          \
    X(qvcpOUTLINE_WIDTH, "outline-width")                                                          \
    X(qvcpOVERFLOW, "overflow")                                                                    \
    X(qvcpPADDING, "padding")                                                                      \
    X(qvcpPADDING_BOTTOM, "padding-bottom")                                                        \
    X(qvcpPADDING_LEFT, "padding-left")                                                            \
    X(qvcpPADDING_RIGHT, "padding-right")                                                          \
    X(qvcpPADDING_TOP, "padding-top")                                                              \
    X(qvcpPAGE_BREAK_AFTER, "page-break-after")                                                    \
    X(qvcpPAGE_BREAK_BEFORE, "page-break-before")                                                  \
    X(qvcpPAGE_BREAK_INSIDE, "page-break-inside")                                                  \
    X(qvcpPOSITION, "position")                                                                    \
    X(qvcpQUOTES, "quotes")                                                                        \
    X(qvcpRIGHT, "right")                                                                          \
    X(qvcpTABLE_LAYOUT, "table-layout")                                                            \
    X(qvcpTEXT_ALIGN, "text-align")                                                                \
    X(qvcpTEXT_DECORATION, "text-decoration")                                                      \
    X(qvcpTEXT_INDENT, "text-indent")                                                              \
    X(qvcpTEXT_SHADOW, "text-shadow")                                                              \
    X(qvcpTEXT_TRANSFORM, "text-transform")                                                        \
    X(qvcpTOP, "top")                                                                              \
    X(qvcpUNICODE_BIDI, "unicode-bidi")                                                            \
    X(qvcpVERTICAL_ALIGN, "vertical-align")                                                        \
    X(qvcpVISIBILITY, "visibility")                                                                \
    X(qvcpWHITE_SPACE, "white-space")                                                              \
    X(qvcpWIDOWS, "widows")                                                                        \
    X(qvcpWIDTH, "width")                                                                          \
    X(qvcpWORD_SPACING, "word-spacing")                                                            \
    X(qvcpZ_INDEX, "z-index")                                                                      \
    X(qvcpROTATION, "rotation")                                                                    \
    X(qvcp_XDATA_FONT, "_xdata_font")                                                              \
    X(qvcp_XDATA_BKGPOS_A, "_xdata_bkgpos_a")                                                      \
    X(qvcp_XDATA_BKGPOS_B, "_xdata_bkgpos_b")                                                      \
    X(qvcpFILL, "fill")                                                                            \
    X(qvcpOPACITY, "opacity")                                                                      \
    X(qvcpSTROKE, "stroke")                                                                        \
    X(qvcpSTROKE_WIDTH, "stroke-width")                                                            \
    X(qvcpSTROKE_OPACITY, "stroke-opacity")                                                        \
    X(qvcpMSO_POSITION_HORIZONTAL, "mso-position-horizontal")                                      \
    X(qvcpMSO_POSITION_HORIZONTAL_RELATIVE, "mso-position-horizontal-relative")                    \
    X(qvcpMSO_POSITION_VERTICAL, "mso-position-vertical")                                          \
    X(qvcpMSO_POSITION_VERTICAL_RELATIVE, "mso-position-vertical-relative")                        \
    X(qvcpMSO_LEFT_PERCENT, "mso-left-percent")                                                    \
    X(qvcpMSO_TOP_PERCENT, "mso-top-percent")                                                      \
    X(qvcpMSO_WIDTH_PERCENT, "mso-width-percent")                                                  \
    X(qvcpMSO_HEIGHT_PERCENT, "mso-height-percent")                                                \
    X(qvcpMSO_WIDTH_RELATIVE, "mso-width-relative")                                                \
    X(qvcpMSO_HEIGHT_RELATIVE, "mso-height-relative")                                              \
    X(qvcpMSO_WRAP_STYLE, "mso-wrap-style")                                                        \
    X(qvcpV_TEXT_ANCHOR, "v-text-anchor")                                                          \
    X(qvcpWEBKIT_COLUMN_COUNT, "-moz-column-count")                                                \
    X(qvcpWEBKIT_COLUMN_GAP, "-moz-column-gap")                                                    \
    X(qvcpMOZ_COLUMN_COUNT, "-webkit-column-count")                                                \
    X(qvcpMOZ_COLUMN_GAP, "-webkit-column-gap")                                                    \
    X(qvcpNONE, "none")

// Keywords (0..134), the colour class (135), the Office positioning keywords (136..152) and
// the classes of parsed values (153..166); every text is also accepted as a keyword.
#define QV_CSS_VALUES(X)                                                                           \
    X(qvcvINHERIT, "inherit")                                                                      \
    X(qvcv100, "100")                                                                              \
    X(qvcv200, "200")                                                                              \
    X(qvcv300, "300")                                                                              \
    X(qvcv400, "400")                                                                              \
    X(qvcv500, "500")                                                                              \
    X(qvcv600, "600")                                                                              \
    X(qvcv700, "700")                                                                              \
    X(qvcv800, "800")                                                                              \
    X(qvcv900, "900")                                                                              \
    X(qvcvABSOLUTE, "absolute")                                                                    \
    X(qvcvALWAYS, "always")                                                                        \
    X(qvcvARMENIAN, "armenian")                                                                    \
    X(qvcvAUTO, "auto")                                                                            \
    X(qvcvAVOID, "avoid")                                                                          \
    X(qvcvBASELINE, "baseline")                                                                    \
    X(qvcvBLINK, "blink")                                                                          \
    X(qvcvBLOCK, "block")                                                                          \
    X(qvcvBOLD, "bold")                                                                            \
    X(qvcvBOLDER, "bolder")                                                                        \
    X(qvcvBOTH, "both")                                                                            \
    X(qvcvBOTTOM, "bottom")                                                                        \
    X(qvcvCAPITALIZE, "capitalize")                                                                \
    X(qvcvCAPTION, "caption")                                                                      \
    X(qvcvCENTER, "center")                                                                        \
    X(qvcvCIRCLE, "circle")                                                                        \
    X(qvcvCOLLAPSE, "collapse")                                                                    \
    X(qvcvCROSSHAIR, "crosshair")                                                                  \
    X(qvcvDASHED, "dashed")                                                                        \
    X(qvcvDECIMAL, "decimal")                                                                      \
    X(qvcvDECIMAL_LEADING_ZERO, "decimal-leading-zero")                                            \
    X(qvcvDEFAULT, "default")                                                                      \
    X(qvcvDISC, "disc")                                                                            \
    X(qvcvDOTTED, "dotted")                                                                        \
    X(qvcvDOUBLE, "double")                                                                        \
    X(qvcvE_RESIZE, "e-resize")                                                                    \
    X(qvcvFIXED, "fixed")                                                                          \
    X(qvcvGEORGIAN, "georgian")                                                                    \
    X(qvcvGROOVE, "groove")                                                                        \
    X(qvcvHELP, "help")                                                                            \
    X(qvcvHIDDEN, "hidden")                                                                        \
    X(qvcvHIDE, "hide")                                                                            \
    X(qvcvICON, "icon")                                                                            \
    X(qvcvINLINE, "inline")                                                                        \
    X(qvcvINLINE_BLOCK, "inline-block")                                                            \
    X(qvcvINLINE_TABLE, "inline-table")                                                            \
    X(qvcvINSET, "inset")                                                                          \
    X(qvcvINSIDE, "inside")                                                                        \
    X(qvcvINVERT, "invert")                                                                        \
    X(qvcvITALIC, "italic")                                                                        \
    X(qvcvJUSTIFY, "justify")                                                                      \
    X(qvcvLARGE, "large")                                                                          \
    X(qvcvLARGER, "larger")                                                                        \
    X(qvcvLEFT, "left")                                                                            \
    X(qvcvLIGHTER, "lighter")                                                                      \
    X(qvcvLINE_THROUGH, "line-through")                                                            \
    X(qvcvLIST_ITEM, "list-item")                                                                  \
    X(qvcvLOWERCASE, "lowercase")                                                                  \
    X(qvcvLOWER_ALPHA, "lower-alpha")                                                              \
    X(qvcvLOWER_GREEK, "lower-greek")                                                              \
    X(qvcvLOWER_LATIN, "lower-latin")                                                              \
    X(qvcvLOWER_ROMAN, "lower-roman")                                                              \
    X(qvcvLTR, "ltr")                                                                              \
    X(qvcvMEDIUM, "medium")                                                                        \
    X(qvcvMENU, "menu")                                                                            \
    X(qvcvMESSAGE_BOX, "message-box")                                                              \
    X(qvcvMIDDLE, "middle")                                                                        \
    X(qvcvMOVE, "move")                                                                            \
    X(qvcvNE_RESIZE, "ne-resize")                                                                  \
    X(qvcvNONE, "none")                                                                            \
    X(qvcvNO_REPEAT, "no-repeat")                                                                  \
    X(qvcvNORMAL, "normal")                                                                        \
    X(qvcvNOWRAP, "nowrap")                                                                        \
    X(qvcvN_RESIZE, "n-resize")                                                                    \
    X(qvcvNW_RESIZE, "nw-resize")                                                                  \
    X(qvcvOBLIQUE, "oblique")                                                                      \
    X(qvcvOUTSET, "outset")                                                                        \
    X(qvcvOUTSIDE, "outside")                                                                      \
    X(qvcvOVERLINE, "overline")                                                                    \
    X(qvcvPOINTER, "pointer")                                                                      \
    X(qvcvPRE, "pre")                                                                              \
    X(qvcvPRE_LINE, "pre-line")                                                                    \
    X(qvcvPRE_WRAP, "pre-wrap")                                                                    \
    X(qvcvPROGRESS, "progress")                                                                    \
    X(qvcvRELATIVE, "relative")                                                                    \
    X(qvcvREPEAT, "repeat")                                                                        \
    X(qvcvREPEAT_X, "repeat-x")                                                                    \
    X(qvcvREPEAT_Y, "repeat-y")                                                                    \
    X(qvcvRIDGE, "ridge")                                                                          \
    X(qvcvRIGHT, "right")                                                                          \
    X(qvcvRTL, "rtl")                                                                              \
    X(qvcvRUN_IN, "run-in")                                                                        \
    X(qvcvSCROLL, "scroll")                                                                        \
    X(qvcvSEPARATE, "separate")                                                                    \
    X(qvcvSE_RESIZE, "se-resize")                                                                  \
    X(qvcvSHOW, "show")                                                                            \
    X(qvcvSMALL, "small")                                                                          \
    X(qvcvSMALL_CAPS, "small-caps")                                                                \
    X(qvcvSMALL_CAPTION, "small-caption")                                                          \
    X(qvcvSMALLER, "smaller")                                                                      \
    X(qvcvSOLID, "solid")                                                                          \
    X(qvcvSQUARE, "square")                                                                        \
    X(qvcvS_RESIZE, "s-resize")                                                                    \
    X(qvcvSTATIC, "static")                                                                        \
    X(qvcvSTATUS_BAR, "status-bar")                                                                \
    X(qvcvSUB, "sub")                                                                              \
    X(qvcvSUPER, "super")                                                                          \
    X(qvcvSW_RESIZE, "sw-resize")                                                                  \
    X(qvcvTABLE, "table")                                                                          \
    X(qvcvTABLE_CAPTION, "table-caption")                                                          \
    X(qvcvTABLE_CELL, "table-cell")                                                                \
    X(qvcvTABLE_COLUMN, "table-column")                                                            \
    X(qvcvTABLE_COLUMN_GROUP, "table-column-group")                                                \
    X(qvcvTABLE_FOOTER_GROUP, "table-footer-group")                                                \
    X(qvcvTABLE_HEADER_GROUP, "table-header-group")                                                \
    X(qvcvTABLE_ROW, "table-row")                                                                  \
    X(qvcvTABLE_ROW_GROUP, "table-row-group")                                                      \
    X(qvcvTEXT, "text")                                                                            \
    X(qvcvTEXT_BOTTOM, "text-bottom")                                                              \
    X(qvcvTEXT_TOP, "text-top")                                                                    \
    X(qvcvTHICK, "thick")                                                                          \
    X(qvcvTHIN, "thin")                                                                            \
    X(qvcvTOP, "top")                                                                              \
    X(qvcvUNDERLINE, "underline")                                                                  \
    X(qvcvUPPER_ALPHA, "upper-alpha")                                                              \
    X(qvcvUPPERCASE, "uppercase")                                                                  \
    X(qvcvUPPER_LATIN, "upper-latin")                                                              \
    X(qvcvUPPER_ROMAN, "upper-roman")                                                              \
    X(qvcvWAIT, "wait")                                                                            \
    X(qvcvVISIBLE, "visible")                                                                      \
    X(qvcvW_RESIZE, "w-resize")                                                                    \
    X(qvcvX_LARGE, "x-large")                                                                      \
    X(qvcvX_SMALL, "x-small")                                                                      \
    X(qvcvXX_LARGE, "xx-large")                                                                    \
    X(qvcvXX_SMALL, "xx-small")                                                                    \
    X(qvcvCOLOR, "color")                                                                          \
    X(qvcvMargin, "margin")                                                                        \
    X(qvcvPage, "page")                                                                            \
    X(qvcvChar, "char")                                                                            \
    X(qvcvLine, "line")                                                                            \
    X(qvcvLeftMarginArea, "left-margin-area")                                                      \
    X(qvcvTopMarginArea, "top-margin-area")                                                        \
    X(qvcvRightMarginArea, "right-margin-area")                                                    \
    X(qvcvBottomMarginArea, "bottom-margin-area")                                                  \
    X(qvcvInnerMarginArea, "inner-margin-area")                                                    \
    X(qvcvOuterMarginArea, "outer-margin-area")                                                    \
    X(qvcvTopCenter, "top-center")                                                                 \
    X(qvcvMiddleCenter, "middle-center")                                                           \
    X(qvcvBottomCenter, "bottom-center")                                                           \
    X(qvcvTopBaseline, "top-baseline")                                                             \
    X(qvcvBottomBaseline, "bottom-baseline")                                                       \
    X(qvcvTopCenterBaseline, "top-center-baseline")                                                \
    X(qvcvBottomCenterBaseline, "bottom-center-baseline")                                          \
    X(qvcvINITIAL, "initial")                                                                      \
    X(qvcvVARSTART, "varstart")                                                                    \
    X(qvcvZERO, "zero")                                                                            \
    X(qvcvLENGTH, "length")                                                                        \
    X(qvcvPERCENT, "percent")                                                                      \
    X(qvcvINTEGER, "integer")                                                                      \
    X(qvcvFLOAT, "float")                                                                          \
    X(qvcvSHAPE, "shape")                                                                          \
    X(qvcvSTRINGLIST, "stringlist")                                                                \
    X(qvcvURL, "url")                                                                              \
    X(qvcvURLLIST, "urllist")                                                                      \
    X(qvcvSTRING, "string")                                                                        \
    X(qvcvBROWSER, "browser")                                                                      \
    X(qvcvDEFAULTVAL, "defaultva")

// Each identifier in the property list becomes an enumerator numbered by its place, from
// qvcpUNDEFINED = 0 to qvcpNONE = 136. These numbers index CSSPropertyNames and the record array
// and are stored as bytes inside shorthand records, so a property's position in the list is its
// identity. The uint8_t base caps the list at 256 entries, and one more would fail to compile. The
// enum is unscoped, so a property converts to an int index by itself, while going back from a
// number needs a cast.
enum TQvCSSProp : uint8_t {
// Keeps the identifier and drops the name: X(qvcpCOLOR, "color") turns into "qvcpCOLOR," and, as
// the 46th entry, gets the number 45. The comma left after the last entry is legal in an
// enumerator list. QV_X is undefined again after each use, because the name table below defines it
// anew with a different body.
#define QV_X(id, name) id,
    // Passes QV_X in as the list's X, so it is applied once per entry. A property added to
    // QV_CSS_PROPS therefore reaches this enum and the name table together, and neither can be
    // edited out of step with the other.
    QV_CSS_PROPS(QV_X)
#undef QV_X
};

// Keywords and the classes of parsed values share this one numbering, so a record can list both
// side by side: a property may take qvcvAUTO (13) as a keyword and qvcvLENGTH (156) as a whole
// class. Being unscoped, it puts its names in the same scope as the properties, and only the
// prefixes keep qvcvNONE (69) apart from qvcpNONE (136). Comparing a value with a property usually
// compiles but means nothing: "color" is 45 as a property and 135 as a value.
enum TQvCSSValue : uint8_t {
// Same expansion as for the properties, this time giving value identifiers. No numbers are written
// out, so the ranges quoted above the value list (0..134, 135, 136..152, 153..166) hold only while
// the order of the entries stays as it is. One keyword inserted ahead of qvcvCOLOR would move that
// class to 136 and shift everything behind it as well.
#define QV_X(id, name) id,
    // The order inside the list carries meaning in places. The numeric weights directly follow
    // qvcvINHERIT = 0, so qvcv100 is 1 and qvcv900 is 9, and the number times 100 gives the
    // weight: qvcv400 is 4, hence 400.
    QV_CSS_VALUES(QV_X)
#undef QV_X
};

// Derived from the last enumerator, 136 + 1, because an enum can't report its own size. This is
// right only while qvcpNONE closes the list. With a property added behind it the count would stay
// at 137 while the name table grew to 138, and FRecords, which is sized by this constant, would
// have no slot for the new property. Put new properties before qvcpNONE.
inline constexpr int kCSSPropCount = qvcpNONE + 1;        // 137
// Works like the property count, with qvcvDEFAULTVAL at 166 as the entry that has to stay last. It
// is the bound for a loop over CSSValueNames: valid indexes run from 0 to kCSSValueCount - 1.
inline constexpr int kCSSValueCount = qvcvDEFAULTVAL + 1; // 167

// Name of each property, indexed by TQvCSSProp. The array takes its length from the initialiser,
// which is the same list that numbers the enum, so entry 45 is "color" just as qvcpCOLOR is 45.
// Letter case is kept as written, and some entries hold capitals ("Undefined",
// "[border-ALL-color_1]"), so comparing a lower-cased name directly with this table would miss
// them. Being inline, the table is a single object however many sources include the header.
inline constexpr const char* CSSPropertyNames[] = {
#define QV_X(id, name) name,
    QV_CSS_PROPS(QV_X)
#undef QV_X
};

// Text of each value, indexed by TQvCSSValue. The entries are string literals and live as long as
// the program, which makes them fit to be viewed by a std::string_view without a copy. All the
// texts are lower case and no two are equal, so a text leads back to exactly one value. Some also
// occur among the property names ("top", "color", "none"), so a bare word has to be looked up in
// the table that suits its place in the declaration.
inline constexpr const char* CSSValueNames[] = {
#define QV_X(id, name) name,
    QV_CSS_VALUES(QV_X)
#undef QV_X
};

// How a property takes its values.
enum TQvCSSPropType : uint8_t {
    // This is the zero of the enum, so memory that is merely zeroed reads as qvcptUNKNOWN and not
    // as "no record". That is why TRecord names its starting type explicitly.
    qvcptUNKNOWN, // only qvcpUNDEFINED
    // The items of such a record are TQvCSSValue numbers. A listed item may be a single keyword or
    // a class: with qvcvLENGTH in the list, one entry stands for lengths of whatever number and
    // unit, while a keyword has to be listed by itself.
    qvcptSIMPLE,  // one value, which must be listed
    // The items are TQvCSSProp numbers, and their order is part of the grammar. Take a record
    // listing a width, a style and a colour property, where only the style lists qvcvSOLID:
    // "solid" passes over the width and fills the style, and a length that comes after it still
    // goes to the width, which is unfilled. When two sub-properties take the same value, the one
    // listed earlier gets it first, so reordering the items changes the meaning of style sheets.
    qvcptMULTI,   // a shorthand: each value fills the first unfilled sub-property that takes it
    // Here the record alone doesn't describe the syntax. Changing the items of such a property
    // does not by itself change what is accepted; the code that reads it has to be changed along
    // with them.
    qvcptCOMPLEX, // read by code of its own (background, font; border-spacing and quotes ignored)
    // The state of an entry to which nothing has been attached, and the one value HasValues tests
    // against. The property still has its number and its name, so it can be recognised by name and
    // yet carry no grammar.
    qvcptUNUSED   // no value record: declarations are ignored
};

// Unit of a parsed length; 10..13 are never produced.
enum TQvCSSUnit : uint8_t {
    // Zero, so a unit field that is value-initialised starts out as "no unit".
    qvcuNone,
    // Not a length in itself: in CSS a percentage is taken of some other size, and which one
    // depends on the property. It can't be turned into pixels until that reference size is known.
    qvcuPercent,
    // First of the absolute units, which have fixed ratios in CSS: 1in = 2.54cm = 25.4mm = 72pt =
    // 6 picas = 96px. They convert into each other without knowledge of the element or its font.
    qvcuIN,
    qvcuCM,
    qvcuMM,
    // Relative to a font size, so the number means nothing until the font is settled: 1.5em is
    // 18pt with a 12pt font and 15pt with a 10pt one. A conversion made before the font is known
    // would have to be repeated when the font changes.
    qvcuEM,
    // Also relative to the font, but to its x-height rather than its size, so two fonts of equal
    // size can give different results.
    qvcuEX,
    qvcuPT,
    // Written "pc" in CSS, and equal to 12 points: 2pc is 24pt, a third of an inch.
    qvcuPica,
    // Number 9, the last unit that a parsed length can carry. A test for a real unit is therefore
    // the range qvcuPercent to qvcuPX, 1..9, as long as no unit is added out of place.
    qvcuPX,
    // From here to qvcuHex the entries name ways of writing a colour rather than lengths. They
    // still take up numbers, so a switch over the units meets them as enumerators even though a
    // parsed length doesn't carry them. A new length unit placed before this line would renumber
    // all four.
    qvcuColorName,
    qvcuRGB,
    qvcuRGBPercent,
    qvcuHex
};

// The property names with their value records. Look-ups by name ignore letter case.
class TQvCSSPropNames {
public:
    // Every entry of FRecords begins as qvcptUNUSED through TRecord's member default, so a
    // property has no grammar until a record is attached to it. The object is large, with 137
    // records that each own a vector plus a hash map of names, so pass it by reference and avoid
    // copying it.
    TQvCSSPropNames();

    // The answer for an unknown name is a valid enumerator with number 0, so it can be used as an
    // index without harm but must be compared with qvcpUNDEFINED before the declaration is treated
    // as known. Don't test against qvcpNONE for that: it is an ordinary list entry whose name is
    // "none". A known name says nothing about a grammar either; HasValues answers that separately.
    TQvCSSProp Find(std::string_view AName) const; // qvcpUNDEFINED when unknown
    // Ask for the type before reading items, since it tells what the item bytes stand for. Only
    // with qvcptMULTI does walking the items through MultiValType make sense.
    TQvCSSPropType ValType(TQvCSSProp APropId) const;
    // Item AIndex of the record read as a property: the AIndex-th sub-property of a shorthand.
    TQvCSSProp MultiValType(TQvCSSProp APropId, int AIndex) const;
    // The upper bound for AIndex when going through a shorthand with MultiValType. It isn't the
    // length of the list for other types: a simple property listing five keywords still reports 1,
    // as it takes one value and not five. Use WantThis to ask about the keywords.
    int ValCount(TQvCSSProp APropId) const; // the item count of a shorthand, else 1
    // AValue is either a keyword or the class that a parsed value belongs to, so the caller
    // classifies first: for "12px" the question is about qvcvLENGTH, for "auto" about qvcvAUTO.
    // This is the test that lets a shorthand decide which sub-property a value belongs to.
    bool WantThis(TQvCSSProp APropId, TQvCSSValue AValue) const;
    // Looks at the type alone and not at Items, so a record attached with an empty list still
    // counts as present, and so does one of type qvcptUNKNOWN. A true result therefore doesn't
    // prove that the property is a known one. The index isn't checked: APropId must be below
    // kCSSPropCount, which holds for the named enumerators but not for an arbitrary byte cast to
    // TQvCSSProp.
    bool HasValues(TQvCSSProp APropId) const { return FRecords[APropId].Type != qvcptUNUSED; }

    // Attach a record; raise rtl::Exception "CSS Prop %d allready has values" for a second.
    void AddValuesV(TQvCSSProp APropId, TQvCSSPropType AType,
                    std::initializer_list<TQvCSSValue> AValues);
    // Counterpart of AddValuesV for lists of properties. The separate element type keeps the
    // compiler on guard: a keyword slipped into a list of sub-properties doesn't compile, although
    // both end up as plain bytes. The list is only a view of a temporary array that ends with the
    // call, so its contents have to be copied into the record. The order given here is the order
    // in which a shorthand offers its values.
    void AddValuesP(TQvCSSProp APropId, TQvCSSPropType AType,
                    std::initializer_list<TQvCSSProp> AProps);
    // Changes the object, so it can't be called through the const reference that G_CSSPropNames
    // returns; the same goes for the two AddValues methods. Users of the shared tables can
    // therefore read the grammar but not alter it.
    void FreeValues();

private:
    // The grammar of one property. Type and Items belong together, because the bytes can't be
    // understood without the type.
    struct TRecord {
        // Must be given explicitly: qvcptUNUSED is 4, and without this default a value-initialised
        // record would hold 0, which is qvcptUNKNOWN, and HasValues would report a record for
        // every property that never got one.
        TQvCSSPropType Type = qvcptUNUSED;
        // One byte per item is enough, since both enums have uint8_t as their base. The byte
        // doesn't say which enum it came from: 18 is qvcvBOLD in a list of values and
        // qvcpBORDER_ALL_WIDTH_3 in a list of properties. Cast an item back according to the
        // record's type. If either enum ever gets a wider base, this element type has to grow with
        // it, or numbers above 255 would be cut off.
        std::vector<uint8_t> Items; // TQvCSSValue or, for a shorthand, TQvCSSProp
    };
    // Takes the items already reduced to bytes, so one routine can serve lists of values and lists
    // of properties alike. The difference between them is gone by this point, and AType has to
    // match what the bytes are. The vector is passed by value, so a caller can hand over a
    // temporary and the record can keep it without a second copy.
    void Attach(TQvCSSProp APropId, TQvCSSPropType AType, std::vector<uint8_t> AItems);
    // Indexed directly by TQvCSSProp, with one slot for each enumerator, including qvcpUNDEFINED
    // at 0 and the bracketed internal names. Reaching a record needs no search and no test for
    // absence; an entry without a grammar is marked by its type instead.
    TRecord FRecords[kCSSPropCount];
    // Keys are the property names in lower case, which is how look-ups can ignore letter case: a
    // name has to be folded in the same way before it is searched for, or "Color" would miss
    // "color". The keys are std::string and own their text, because the folded form differs from
    // the literal in CSSPropertyNames wherever that one has capitals. A std::string_view can't be
    // searched for directly with this map's default hash, so a look-up needs a std::string built
    // from it.
    std::unordered_map<std::string, TQvCSSProp> FByLowerName;
};

// Builds the tables once; with AOffice the Office positioning properties get records too.
// The flag of the first call decides for the rest of the run.
void InitCSS(bool AOffice);
// The tables (InitCSS(true) first when they are not built yet).
const TQvCSSPropNames& G_CSSPropNames();
// Text to value. Unlike the property look-up, this map compares exactly, so fold the text to lower
// case before searching. Use find and compare with end(): there is no "undefined" value to fall
// back on, as number 0 is qvcvINHERIT. The keys don't own their characters and depend on text that
// outlives the map. Bind the result to a reference, since plain auto would copy the whole map. If
// this is the first use of the tables, they are built with the Office records, so a program that
// wants them left out must call InitCSS(false) earlier.
const std::unordered_map<std::string_view, TQvCSSValue>& G_CSSValNames();
// The reverse of Find, for showing a property to a person or writing it out. The name comes back
// with the capitals of the list.
inline std::string CSSGetPropName(TQvCSSProp AProp) {
    // Makes a new string from the literal, so the caller owns the result. There is no range check:
    // qvcpUNDEFINED gives "Undefined", but a number above 136, possible only through a cast, would
    // read past the end of the table.
    return CSSPropertyNames[AProp];
}
