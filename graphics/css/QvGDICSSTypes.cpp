// The CSS property and keyword tables and the grammar of every property.
#include "graphics/css/QvGDICSSTypes.h"

#include "platform/rtl/Exception.h"
#include "platform/xml/AsciiCase.h"

#include <memory>
#include <mutex>

namespace {

// Set once by InitCSS, after the table is complete, and read through G_CSSPropNames.
std::unique_ptr<TQvCSSPropNames> GPropNames;
// Guards the one build of GPropNames, so concurrent first callers wait for it to finish instead of
// building their own.
std::once_flag GInitOnce;

// Shorthands for the grammar below.
using P = TQvCSSProp;
// S and C records list the values a property accepts, while an M record lists the properties a
// shorthand splits into. M therefore goes with AddValuesP, and S and C with AddValuesV.
constexpr TQvCSSPropType S = qvcptSIMPLE, M = qvcptMULTI, C = qvcptCOMPLEX;

// Gives each property its own record with the same values. A property named twice, here or
// elsewhere in the grammar, makes Attach throw.
void AddSame(TQvCSSPropNames& n, std::initializer_list<P> AProps, TQvCSSPropType AType,
             std::initializer_list<TQvCSSValue> AValues) {
    for (P p : AProps)
        n.AddValuesV(p, AType, AValues);
}

// Each property may be attached once only. The order inside an M list matters, because
// MultiValType hands out the components by index; the order of S values does not, since WantThis
// scans them all.
void AddGrammar(TQvCSSPropNames& n, bool AOffice) {
    // Find returns qvcpUNDEFINED for an unknown name, so that id needs a record too: ValType then
    // reports qvcptUNKNOWN instead of the unused state.
    n.AddValuesV(qvcpUNDEFINED, qvcptUNKNOWN, {qvcvNONE});
    n.AddValuesV(qvcpBACKGROUND, C, {qvcvINHERIT, qvcvCOLOR});
    n.AddValuesV(qvcpBACKGROUND_ATTACHMENT, S, {qvcvINHERIT, qvcvSCROLL, qvcvFIXED});
    AddSame(n,
            {qvcpBACKGROUND_COLOR, qvcpBORDER_ALL_COLOR_1, qvcpBORDER_ALL_COLOR_2,
             qvcpBORDER_ALL_COLOR_3, qvcpBORDER_ALL_COLOR_4, qvcpBORDER_BOTTOM_COLOR,
             qvcpBORDER_LEFT_COLOR, qvcpBORDER_RIGHT_COLOR, qvcpBORDER_TOP_COLOR, qvcpCOLOR,
             qvcpFILL, qvcpSTROKE},
            S, {qvcvINHERIT, qvcvCOLOR});
    n.AddValuesV(qvcpBACKGROUND_IMAGE, S, {qvcvINHERIT, qvcvURL, qvcvNONE});
    // The two components are internal ids that tell the axes apart: A accepts left and right, B
    // accepts top and bottom, and both accept center, percentages and lengths. Asking A about top
    // therefore fails.
    n.AddValuesP(qvcpBACKGROUND_POSITION, M, {qvcp_XDATA_BKGPOS_A, qvcp_XDATA_BKGPOS_B});
    n.AddValuesV(qvcp_XDATA_BKGPOS_A, S,
                 {qvcvINHERIT, qvcvLEFT, qvcvRIGHT, qvcvCENTER, qvcvPERCENT, qvcvLENGTH});
    n.AddValuesV(qvcp_XDATA_BKGPOS_B, S,
                 {qvcvINHERIT, qvcvTOP, qvcvBOTTOM, qvcvCENTER, qvcvPERCENT, qvcvLENGTH});
    n.AddValuesV(qvcpBACKGROUND_REPEAT, S,
                 {qvcvINHERIT, qvcvREPEAT, qvcvREPEAT_X, qvcvREPEAT_Y, qvcvNO_REPEAT});
    // The shorthand for all sides fills only the first slot of each width, color and style family.
    // The per-side shorthands below have components of their own.
    n.AddValuesP(qvcpBORDER, M,
                 {qvcpBORDER_ALL_WIDTH_1, qvcpBORDER_ALL_COLOR_1, qvcpBORDER_ALL_STYLE_1});
    n.AddValuesP(qvcpBORDER_BOTTOM, M,
                 {qvcpBORDER_BOTTOM_WIDTH, qvcpBORDER_BOTTOM_STYLE, qvcpBORDER_BOTTOM_COLOR});
    n.AddValuesP(qvcpBORDER_LEFT, M,
                 {qvcpBORDER_LEFT_WIDTH, qvcpBORDER_LEFT_STYLE, qvcpBORDER_LEFT_COLOR});
    n.AddValuesP(qvcpBORDER_RIGHT, M,
                 {qvcpBORDER_RIGHT_WIDTH, qvcpBORDER_RIGHT_STYLE, qvcpBORDER_RIGHT_COLOR});
    n.AddValuesP(qvcpBORDER_TOP, M,
                 {qvcpBORDER_TOP_WIDTH, qvcpBORDER_TOP_STYLE, qvcpBORDER_TOP_COLOR});
    // Four numbered slots, one for each value that may be given: MultiValType(qvcpBORDER_COLOR, 2)
    // is qvcpBORDER_ALL_COLOR_3. The style and width shorthands work the same way.
    n.AddValuesP(qvcpBORDER_COLOR, M,
                 {qvcpBORDER_ALL_COLOR_1, qvcpBORDER_ALL_COLOR_2, qvcpBORDER_ALL_COLOR_3,
                  qvcpBORDER_ALL_COLOR_4});
    n.AddValuesP(qvcpBORDER_STYLE, M,
                 {qvcpBORDER_ALL_STYLE_1, qvcpBORDER_ALL_STYLE_2, qvcpBORDER_ALL_STYLE_3,
                  qvcpBORDER_ALL_STYLE_4});
    n.AddValuesP(qvcpBORDER_WIDTH, M,
                 {qvcpBORDER_ALL_WIDTH_1, qvcpBORDER_ALL_WIDTH_2, qvcpBORDER_ALL_WIDTH_3,
                  qvcpBORDER_ALL_WIDTH_4});
    AddSame(n,
            {qvcpBORDER_ALL_STYLE_1, qvcpBORDER_ALL_STYLE_2, qvcpBORDER_ALL_STYLE_3,
             qvcpBORDER_ALL_STYLE_4, qvcpBORDER_BOTTOM_STYLE, qvcpBORDER_LEFT_STYLE,
             qvcpBORDER_RIGHT_STYLE, qvcpBORDER_TOP_STYLE},
            S,
            {qvcvINHERIT, qvcvNONE, qvcvHIDDEN, qvcvDOTTED, qvcvDASHED, qvcvSOLID, qvcvDOUBLE,
             qvcvGROOVE, qvcvRIDGE, qvcvINSET, qvcvOUTSET});
    AddSame(n,
            {qvcpBORDER_ALL_WIDTH_1, qvcpBORDER_ALL_WIDTH_2, qvcpBORDER_ALL_WIDTH_3,
             qvcpBORDER_ALL_WIDTH_4, qvcpBORDER_BOTTOM_WIDTH, qvcpBORDER_LEFT_WIDTH,
             qvcpBORDER_RIGHT_WIDTH, qvcpBORDER_TOP_WIDTH, qvcpOUTLINE_WIDTH},
            S, {qvcvINHERIT, qvcvTHIN, qvcvMEDIUM, qvcvTHICK, qvcvLENGTH});
    n.AddValuesV(qvcpBORDER_COLLAPSE, S, {qvcvINHERIT, qvcvCOLLAPSE, qvcvSEPARATE});
    // Listing a value twice does not change the lookups: WantThis stops at the first match, and
    // ValCount is 1 for anything but an M record.
    n.AddValuesV(qvcpBORDER_SPACING, C, {qvcvINHERIT, qvcvLENGTH, qvcvLENGTH});
    n.AddValuesV(qvcpBOTTOM, S, {qvcvINHERIT, qvcvAUTO, qvcvLENGTH, qvcvLENGTH});
    n.AddValuesV(qvcpCAPTION_SIDE, S, {qvcvINHERIT, qvcvTOP, qvcvBOTTOM});
    n.AddValuesV(qvcpCLEAR, S, {qvcvINHERIT, qvcvLEFT, qvcvRIGHT, qvcvBOTH, qvcvNONE});
    n.AddValuesV(qvcpCLIP, S, {qvcvINHERIT, qvcvSHAPE, qvcvAUTO});
    n.AddValuesV(qvcpCONTENT, S, {qvcvINHERIT, qvcvNONE, qvcvNORMAL, qvcvSTRING});
    n.AddValuesV(qvcpCURSOR, S,
                 {qvcvINHERIT, qvcvURLLIST, qvcvAUTO, qvcvCROSSHAIR, qvcvDEFAULT, qvcvE_RESIZE,
                  qvcvHELP, qvcvMOVE, qvcvN_RESIZE, qvcvNE_RESIZE, qvcvNW_RESIZE, qvcvPOINTER,
                  qvcvPROGRESS, qvcvS_RESIZE, qvcvSE_RESIZE, qvcvSW_RESIZE, qvcvTEXT, qvcvW_RESIZE,
                  qvcvWAIT});
    n.AddValuesV(qvcpDIRECTION, S, {qvcvINHERIT, qvcvLTR, qvcvRTL});
    n.AddValuesV(qvcpDISPLAY, S,
                 {qvcvINHERIT, qvcvNONE, qvcvBLOCK, qvcvINLINE, qvcvINLINE_BLOCK, qvcvINLINE_TABLE,
                  qvcvLIST_ITEM, qvcvRUN_IN, qvcvTABLE, qvcvTABLE_CAPTION, qvcvTABLE_CELL,
                  qvcvTABLE_COLUMN, qvcvTABLE_COLUMN_GROUP, qvcvTABLE_FOOTER_GROUP,
                  qvcvTABLE_HEADER_GROUP, qvcvTABLE_ROW, qvcvTABLE_ROW_GROUP});
    n.AddValuesV(qvcpEMPTY_CELLS, S, {qvcvINHERIT, qvcvHIDE, qvcvSHOW});
    n.AddValuesV(qvcpFLOAT, S, {qvcvINHERIT, qvcvLEFT, qvcvRIGHT, qvcvNONE});
    // WantThis accepts nothing but none for the shorthand itself, so this record says nothing
    // about its parts. The system font keywords, such as caption and icon, sit under
    // qvcp_XDATA_FONT.
    n.AddValuesV(qvcpFONT, C, {qvcvNONE});
    n.AddValuesV(qvcpFONT_FAMILY, S, {qvcvINHERIT, qvcvSTRING, qvcvSTRINGLIST});
    n.AddValuesV(qvcpFONT_SIZE, S,
                 {qvcvINHERIT, qvcvXX_SMALL, qvcvX_SMALL, qvcvSMALL, qvcvMEDIUM, qvcvLARGE,
                  qvcvX_LARGE, qvcvXX_LARGE, qvcvSMALLER, qvcvLARGER, qvcvLENGTH, qvcvPERCENT});
    n.AddValuesV(qvcpFONT_STYLE, S, {qvcvINHERIT, qvcvNORMAL, qvcvITALIC, qvcvOBLIQUE});
    n.AddValuesV(qvcpFONT_VARIANT, S, {qvcvINHERIT, qvcvNORMAL, qvcvSMALL_CAPS});
    n.AddValuesV(qvcpFONT_WEIGHT, S,
                 {qvcvINHERIT, qvcvNORMAL, qvcvBOLD, qvcvBOLDER, qvcvLIGHTER, qvcv100, qvcv200,
                  qvcv300, qvcv400, qvcv500, qvcv600, qvcv700, qvcv800, qvcv900});
    AddSame(n, {qvcpHEIGHT, qvcpLEFT, qvcpRIGHT, qvcpTOP}, S,
            {qvcvINHERIT, qvcvAUTO, qvcvLENGTH, qvcvLENGTH, qvcvPERCENT, qvcvPERCENT});
    AddSame(n, {qvcpLETTER_SPACING, qvcpWORD_SPACING}, S,
            {qvcvINHERIT, qvcvNORMAL, qvcvLENGTH, qvcvLENGTH});
    n.AddValuesV(
        qvcpLINE_HEIGHT, S,
        {qvcvINHERIT, qvcvNORMAL, qvcvFLOAT, qvcvLENGTH, qvcvLENGTH, qvcvPERCENT, qvcvPERCENT});
    n.AddValuesP(qvcpLIST_STYLE, M,
                 {qvcpLIST_STYLE_TYPE, qvcpLIST_STYLE_POSITION, qvcpLIST_STYLE_IMAGE});
    n.AddValuesV(qvcpLIST_STYLE_IMAGE, S, {qvcvINHERIT, qvcvNONE, qvcvURL});
    n.AddValuesV(qvcpLIST_STYLE_POSITION, S, {qvcvINHERIT, qvcvINSIDE, qvcvOUTSIDE});
    n.AddValuesV(qvcpLIST_STYLE_TYPE, S,
                 {qvcvINHERIT, qvcvNONE, qvcvCIRCLE, qvcvDISC, qvcvSQUARE, qvcvARMENIAN,
                  qvcvDECIMAL, qvcvDECIMAL_LEADING_ZERO, qvcvGEORGIAN, qvcvLOWER_ALPHA,
                  qvcvLOWER_GREEK, qvcvLOWER_LATIN, qvcvLOWER_ROMAN, qvcvUPPER_ALPHA,
                  qvcvUPPER_LATIN, qvcvUPPER_ROMAN});
    // The components follow the CSS box order of top, right, bottom, left, so index 1 is the right
    // margin. Padding below uses the same order; changing it would assign values to the wrong
    // sides.
    n.AddValuesP(qvcpMARGIN, M,
                 {qvcpMARGIN_TOP, qvcpMARGIN_RIGHT, qvcpMARGIN_BOTTOM, qvcpMARGIN_LEFT});
    AddSame(n, {qvcpMARGIN_BOTTOM, qvcpMARGIN_LEFT, qvcpMARGIN_RIGHT, qvcpMARGIN_TOP, qvcpWIDTH}, S,
            {qvcvINHERIT, qvcvAUTO, qvcvLENGTH, qvcvPERCENT});
    AddSame(n, {qvcpMAX_HEIGHT, qvcpMAX_WIDTH, qvcpMIN_HEIGHT, qvcpMIN_WIDTH}, S,
            {qvcvINHERIT, qvcvNONE, qvcvLENGTH, qvcvPERCENT});
    n.AddValuesP(qvcpOUTLINE, M, {qvcpOUTLINE_COLOR, qvcpOUTLINE_STYLE, qvcpOUTLINE_WIDTH});
    n.AddValuesV(qvcpOUTLINE_COLOR, S, {qvcvINHERIT, qvcvINVERT, qvcvCOLOR});
    n.AddValuesV(qvcpOUTLINE_STYLE, S,
                 {qvcvINHERIT, qvcvNONE, qvcvDOTTED, qvcvDASHED, qvcvSOLID, qvcvDOUBLE, qvcvGROOVE,
                  qvcvRIDGE, qvcvINSET, qvcvOUTSET});
    n.AddValuesV(qvcpOVERFLOW, S, {qvcvINHERIT, qvcvVISIBLE, qvcvHIDDEN, qvcvSCROLL, qvcvAUTO});
    n.AddValuesP(qvcpPADDING, M,
                 {qvcpPADDING_TOP, qvcpPADDING_RIGHT, qvcpPADDING_BOTTOM, qvcpPADDING_LEFT});
    AddSame(
        n,
        {qvcpPADDING_BOTTOM, qvcpPADDING_LEFT, qvcpPADDING_RIGHT, qvcpPADDING_TOP, qvcpTEXT_INDENT},
        S, {qvcvINHERIT, qvcvLENGTH, qvcvPERCENT});
    AddSame(n, {qvcpPAGE_BREAK_AFTER, qvcpPAGE_BREAK_BEFORE}, S,
            {qvcvINHERIT, qvcvAUTO, qvcvALWAYS, qvcvAVOID, qvcvLEFT, qvcvRIGHT});
    n.AddValuesV(qvcpPAGE_BREAK_INSIDE, S, {qvcvINHERIT, qvcvAUTO, qvcvAVOID});
    n.AddValuesV(qvcpPOSITION, S,
                 {qvcvINHERIT, qvcvABSOLUTE, qvcvFIXED, qvcvRELATIVE, qvcvSTATIC, qvcvINITIAL});
    n.AddValuesV(qvcpQUOTES, C,
                 {qvcvINHERIT, qvcvNONE, qvcvSTRING, qvcvSTRING, qvcvSTRING, qvcvSTRING});
    n.AddValuesV(qvcpTABLE_LAYOUT, S, {qvcvINHERIT, qvcvAUTO, qvcvFIXED});
    n.AddValuesV(qvcpTEXT_ALIGN, S, {qvcvINHERIT, qvcvLEFT, qvcvRIGHT, qvcvCENTER, qvcvJUSTIFY});
    n.AddValuesV(qvcpTEXT_DECORATION, S,
                 {qvcvINHERIT, qvcvNONE, qvcvUNDERLINE, qvcvOVERLINE, qvcvLINE_THROUGH, qvcvBLINK});
    n.AddValuesV(qvcpTEXT_TRANSFORM, S,
                 {qvcvINHERIT, qvcvNONE, qvcvCAPITALIZE, qvcvUPPERCASE, qvcvLOWERCASE});
    n.AddValuesV(qvcpVERTICAL_ALIGN, S,
                 {qvcvINHERIT, qvcvLENGTH, qvcvLENGTH, qvcvPERCENT, qvcvPERCENT, qvcvBASELINE,
                  qvcvSUB, qvcvSUPER, qvcvTOP, qvcvTEXT_TOP, qvcvMIDDLE, qvcvBOTTOM,
                  qvcvTEXT_BOTTOM});
    n.AddValuesV(qvcpVISIBILITY, S, {qvcvINHERIT, qvcvVISIBLE, qvcvHIDDEN, qvcvCOLLAPSE});
    n.AddValuesV(qvcpWHITE_SPACE, S,
                 {qvcvINHERIT, qvcvNORMAL, qvcvNOWRAP, qvcvPRE, qvcvPRE_LINE, qvcvPRE_WRAP});
    // z-index is accepted as a float, which is why TQvCSSProperties::ZIndex has to round before it
    // returns an int.
    AddSame(n, {qvcpZ_INDEX, qvcpOPACITY, qvcpSTROKE_WIDTH, qvcpSTROKE_OPACITY}, S,
            {qvcvINHERIT, qvcvFLOAT});
    n.AddValuesV(qvcpROTATION, S, {qvcvINHERIT, qvcvSTRING});
    n.AddValuesV(
        qvcp_XDATA_FONT, S,
        {qvcvCAPTION, qvcvICON, qvcvMENU, qvcvMESSAGE_BOX, qvcvSMALL_CAPTION, qvcvSTATUS_BAR});
    // Without the office flag the properties below stay qvcptUNUSED with no items, so WantThis
    // rejects every value for them. Find still knows their names, because the constructor loads
    // the whole name table either way.
    if (!AOffice) return;
    n.AddValuesV(qvcpMSO_POSITION_HORIZONTAL, S, {qvcvABSOLUTE, qvcvLEFT, qvcvCENTER, qvcvRIGHT});
    n.AddValuesV(qvcpMSO_POSITION_HORIZONTAL_RELATIVE, S,
                 {qvcvMargin, qvcvPage, qvcvTEXT, qvcvChar, qvcvLeftMarginArea, qvcvRightMarginArea,
                  qvcvInnerMarginArea, qvcvOuterMarginArea});
    n.AddValuesV(qvcpMSO_POSITION_VERTICAL, S, {qvcvABSOLUTE, qvcvTOP, qvcvCENTER, qvcvBOTTOM});
    n.AddValuesV(
        qvcpMSO_POSITION_VERTICAL_RELATIVE, S,
        {qvcvMargin, qvcvPage, qvcvTEXT, qvcvLine, qvcvTopMarginArea, qvcvBottomMarginArea});
    AddSame(
        n,
        {qvcpMSO_LEFT_PERCENT, qvcpMSO_TOP_PERCENT, qvcpMSO_WIDTH_PERCENT, qvcpMSO_HEIGHT_PERCENT},
        S, {qvcvFLOAT});
    n.AddValuesV(qvcpMSO_WIDTH_RELATIVE, S,
                 {qvcvMargin, qvcvPage, qvcvLeftMarginArea, qvcvRightMarginArea,
                  qvcvInnerMarginArea, qvcvOuterMarginArea});
    n.AddValuesV(qvcpMSO_HEIGHT_RELATIVE, S,
                 {qvcvMargin, qvcvPage, qvcvTopMarginArea, qvcvBottomMarginArea,
                  qvcvInnerMarginArea, qvcvOuterMarginArea});
    n.AddValuesV(qvcpMSO_WRAP_STYLE, S, {qvcvNONE, qvcvSQUARE});
    n.AddValuesV(qvcpV_TEXT_ANCHOR, S,
                 {qvcvTOP, qvcvMIDDLE, qvcvBOTTOM, qvcvTopCenter, qvcvMiddleCenter,
                  qvcvBottomCenter, qvcvTopBaseline, qvcvBottomBaseline, qvcvTopCenterBaseline,
                  qvcvBottomCenterBaseline});
}

} // namespace

// Registers the names only; the records stay unused until the grammar is attached.
// CSSPropertyNames must be in enum order, as the index becomes the id. If two names differed only
// in case, emplace would keep the lower id.
TQvCSSPropNames::TQvCSSPropNames() {
    for (int i = 0; i < kCSSPropCount; ++i)
        FByLowerName.emplace(AsciiLower(CSSPropertyNames[i]), TQvCSSProp(i));
}

// Names are matched without regard to ASCII case, by lowering both the table and the query. A miss
// gives qvcpUNDEFINED, which is itself a valid index into the records.
TQvCSSProp TQvCSSPropNames::Find(std::string_view AName) const {
    auto it = FByLowerName.find(AsciiLower(AName));
    return it == FByLowerName.end() ? qvcpUNDEFINED : it->second;
}

// APropId indexes FRecords directly, here and in the methods below, so it must be a real property
// id.
TQvCSSPropType TQvCSSPropNames::ValType(TQvCSSProp APropId) const {
    return FRecords[APropId].Type;
}

// The result is meaningful for M records only, because the items of S and C records are value ids.
// An index outside the list gives qvcpUNDEFINED, so a caller can step through the components until
// that appears.
TQvCSSProp TQvCSSPropNames::MultiValType(TQvCSSProp APropId, int AIndex) const {
    const auto& items = FRecords[APropId].Items;
    return AIndex >= 0 && std::size_t(AIndex) < items.size() ? TQvCSSProp(items[AIndex])
                                                             : qvcpUNDEFINED;
}

// Tells how many component properties a shorthand has, not how many keywords are allowed:
// qvcpMARGIN gives 4, while qvcpWIDTH gives 1 although its record lists four accepted values.
int TQvCSSPropNames::ValCount(TQvCSSProp APropId) const {
    const TRecord& r = FRecords[APropId];
    return r.Type == qvcptMULTI ? int(r.Items.size()) : 1;
}

// Meant for S and C records. The items of an M record are property ids, which could equal a value
// id by chance, so resolve a shorthand through MultiValType first.
bool TQvCSSPropNames::WantThis(TQvCSSProp APropId, TQvCSSValue AValue) const {
    bool zeroFits = false;
    for (uint8_t item : FRecords[APropId].Items) {
        if (item == AValue) return true;
        if (item == qvcvLENGTH || item == qvcvPERCENT) zeroFits = true;
    }
    // A zero needs no unit in CSS, so it passes wherever a length or percentage would. qvcpWIDTH
    // lists both and accepts qvcvZERO; qvcpBORDER_COLLAPSE lists only keywords and refuses it.
    return AValue == qvcvZERO && zeroFits;
}

void TQvCSSPropNames::Attach(TQvCSSProp APropId, TQvCSSPropType AType,
                             std::vector<uint8_t> AItems) {
    TRecord& r = FRecords[APropId];
    // The type doubles as the "already filled" mark, so AType must not be qvcptUNUSED. Throwing on
    // a second attach exposes a duplicate grammar line the first time the table is built, instead
    // of letting the later line win silently.
    if (r.Type != qvcptUNUSED)
        throw rtl::Exception("CSS Prop " + std::to_string(int(APropId)) + " allready has values");
    r.Type = AType;
    r.Items = std::move(AItems);
}

// Value ids are stored as single bytes, as property ids are in AddValuesP, so both enums have to
// stay below 256 or the items would be cut to a different id.
void TQvCSSPropNames::AddValuesV(TQvCSSProp APropId, TQvCSSPropType AType,
                                 std::initializer_list<TQvCSSValue> AValues) {
    Attach(APropId, AType, std::vector<uint8_t>(AValues.begin(), AValues.end()));
}

void TQvCSSPropNames::AddValuesP(TQvCSSProp APropId, TQvCSSPropType AType,
                                 std::initializer_list<TQvCSSProp> AProps) {
    Attach(APropId, AType, std::vector<uint8_t>(AProps.begin(), AProps.end()));
}

// Puts every record back to unused, after which a grammar can be attached again. The name index is
// kept, so Find goes on working.
void TQvCSSPropNames::FreeValues() {
    for (TRecord& r : FRecords)
        r = TRecord();
}

// Only the first successful call has an effect, and its AOffice holds for the rest of the process:
// after InitCSS(false), a later InitCSS(true) does not add the office properties.
void InitCSS(bool AOffice) {
    std::call_once(GInitOnce, [AOffice] {
        // Built in a local and published last. If the grammar throws, GPropNames stays null, the
        // half-filled table is freed, and call_once lets the next caller try again.
        auto names = std::make_unique<TQvCSSPropNames>();
        AddGrammar(*names, AOffice);
        GPropNames = std::move(names);
    });
}

// Builds the table with the office properties if nothing has called InitCSS before. A program that
// wants them left out must therefore call InitCSS(false) ahead of the first use.
const TQvCSSPropNames& G_CSSPropNames() {
    InitCSS(true);
    return *GPropNames;
}

// Unlike property names, keywords are matched exactly as CSSValueNames spells them, so the caller
// has to supply that spelling.
const std::unordered_map<std::string_view, TQvCSSValue>& G_CSSValNames() {
    // Built on first use; C++ makes other threads wait until a local static is initialized. The
    // keys are views into CSSValueNames, not copies, so that table must stay alive and unchanged.
    static const auto map = [] {
        std::unordered_map<std::string_view, TQvCSSValue> m;
        for (int i = 0; i < kCSSValueCount; ++i)
            m.emplace(CSSValueNames[i], TQvCSSValue(i));
        return m;
    }();
    return map;
}
