// The function dispatch of the formula evaluator, generated from the function list: each
// built-in function id maps to its implementation, TXLSFuncImpl<Id>::Fn, or to none (#N/A).
// A family source implements a function by listing its Ident in XLS5_IMPLEMENTED_FUNCTIONS
// and defining TXLSFuncImpl<xfn5Ident>::Fn; the table picks it up by id.
#pragma once

#include "spreadsheet/formula/XLSEvaluator5.h"

namespace xls {

// The implementation of a worksheet function: its arguments form the open frame of AArgCount
// values on E.Stack(); it pushes exactly one result (a failing reader has pushed it already).
using TXLSFuncFn = void (*)(TXLSFormulaEvaluator& E, int32_t AArgCount);

template <int32_t Id> struct TXLSFuncImpl { static constexpr TXLSFuncFn Fn = nullptr; };

// clang-format off
#define XLS5_IMPLEMENTED_FUNCTIONS(F) \
    /* inline logical, information, date and time functions */ \
    F(IF) F(ISNA) F(ISERROR) F(ROW) F(COLUMN) F(NA) F(TRUE) F(FALSE) F(NOT) F(NOW) F(ISREF) \
    F(ISERR) F(ISTEXT) F(ISNUMBER) F(ISBLANK) F(N) F(DATEVALUE) F(TIMEVALUE) F(ISNONTEXT) \
    F(ISLOGICAL) F(TODAY) \
    /* information and logical functions of the value stack */ \
    F(AND) F(OR) F(TYPE) F(CELL) F(INFO) F(ERROR_TYPE) F(IFERROR) \
    /* inline mathematical and trigonometric functions */ \
    F(SIN) F(COS) F(TAN) F(ATAN) F(PI) F(SQRT) F(EXP) F(LN) F(LOG10) F(ABS) F(INT) F(SIGN) \
    F(ROUND) F(MOD) F(RAND) F(ATAN2) F(ASIN) F(ACOS) F(LOG) F(SINH) F(COSH) F(TANH) F(ASINH) \
    F(ACOSH) F(ATANH) F(GAMMALN) F(EVEN) \
    /* inline text functions */ \
    F(DOLLAR) F(FIXED) F(REPT) F(MID) F(LEN) F(CHAR) F(LOWER) F(UPPER) F(PROPER) F(LEFT) \
    F(RIGHT) F(EXACT) F(TRIM) F(CODE) F(T) F(LEFTB) F(RIGHTB) F(MIDB) F(LENB) \
    /* references */ \
    F(INDIRECT) \
    /* aggregates and descriptive statistics */ \
    F(SUM) F(AVERAGE) F(MIN) F(MAX) F(AVERAGEA) F(MINA) F(MAXA) F(COUNT) F(COUNTA) \
    F(COUNTBLANK) F(PRODUCT) F(STDEV) F(STDEV_S) F(STDEVP) F(STDEV_P) F(VAR) F(VAR_S) F(VARP) \
    F(VAR_P) F(STDEVA) F(STDEVPA) F(VARA) F(VARPA) F(AVEDEV) F(DEVSQ) F(GEOMEAN) F(HARMEAN) \
    F(SUMSQ) F(KURT) F(SKEW) F(SUMPRODUCT) F(SUMXMY2) F(SUMX2MY2) F(SUMX2PY2) \
    /* criteria */ \
    F(COUNTIF) F(SUMIF) F(AVERAGEIF) F(COUNTIFS) F(SUMIFS) F(AVERAGEIFS) \
    /* lookup and reference */ \
    F(LOOKUP) F(VLOOKUP) F(HLOOKUP) F(MATCH) F(INDEX) F(OFFSET) F(AREAS) F(ROWS) F(COLUMNS) \
    F(TRANSPOSE) F(CHOOSE) F(ADDRESS) F(HYPERLINK) \
    /* order statistics and subtotals */ \
    F(MEDIAN) F(MODE) F(MODE_SNGL) F(MODE_MULT) F(LARGE) F(SMALL) F(PERCENTILE) \
    F(PERCENTILE_INC) F(PERCENTILE_EXC) F(QUARTILE) F(QUARTILE_INC) F(QUARTILE_EXC) F(TRIMMEAN) \
    F(PERCENTRANK) F(PERCENTRANK_INC) F(PERCENTRANK_EXC) F(RANK) F(RANK_EQ) F(FREQUENCY) F(PROB) \
    F(SUBTOTAL) F(AGGREGATE) \
    /* database */ \
    F(DCOUNT) F(DSUM) F(DAVERAGE) F(DMIN) F(DMAX) F(DSTDEV) F(DVAR) F(DPRODUCT) F(DSTDEVP) \
    F(DVARP) F(DCOUNTA) F(DGET) \
    /* text functions of the value stack */ \
    F(VALUE) F(TEXT) F(SEARCH) F(SEARCHB) F(FIND) F(FINDB) F(REPLACE) F(REPLACEB) F(SUBSTITUTE) \
    F(CLEAN) F(PHONETIC) F(ROMAN) F(CONCATENATE) \
    /* date and time functions of the value stack */ \
    F(DATE) F(TIME) F(DAY) F(MONTH) F(YEAR) F(WEEKDAY) F(HOUR) F(MINUTE) F(SECOND) F(DAYS360) \
    F(EDATE) F(EOMONTH) F(YEARFRAC) F(WORKDAY) F(NETWORKDAYS) F(WORKDAY_INTL) \
    F(NETWORKDAYS_INTL) \
    /* mathematical functions of the value stack */ \
    F(FACT) F(TRUNC) F(ROUNDDOWN) F(ROUNDUP) F(QUOTIENT) F(COMBIN) F(PERMUT) F(FLOOR) F(CEILING) \
    F(CEILING_PRECISE) F(FLOOR_PRECISE) F(ISO_CEILING) F(ODD) F(POWER) F(RADIANS) F(DEGREES) \
    /* financial functions of the value stack */ \
    F(NPV) F(PV) F(FV) F(NPER) F(PMT) F(RATE) F(MIRR) F(IRR) F(SLN) F(SYD) F(DDB) F(IPMT) \
    F(PPMT) F(VDB) F(DB) F(ISPMT) F(ACCRINT) F(XIRR) F(XNPV) \
    /* statistical distributions */ \
    F(BETADIST) F(BETA_DIST) F(BETAINV) F(BETA_INV) F(BINOMDIST) F(BINOM_DIST) F(CRITBINOM) \
    F(BINOM_INV) F(CHIDIST) F(CHISQ_DIST_RT) F(CHISQ_DIST) F(CHISQ_INV) F(CHIINV) \
    F(CHISQ_INV_RT) F(CONFIDENCE) F(CONFIDENCE_NORM) F(CONFIDENCE_T) F(EXPONDIST) F(EXPON_DIST) \
    F(F_DIST) F(FDIST) F(F_DIST_RT) F(F_INV) F(FINV) F(F_INV_RT) F(FISHER) F(FISHERINV) \
    F(GAMMADIST) F(GAMMA_DIST) F(GAMMAINV) F(GAMMA_INV) F(GAMMALN_PRECISE) F(HYPGEOMDIST) \
    F(HYPGEOM_DIST) F(LOGNORM_DIST) F(LOGNORMDIST) F(LOGINV) F(LOGNORM_INV) F(NEGBINOMDIST) \
    F(NEGBINOM_DIST) F(NORMDIST) F(NORM_DIST) F(NORMSDIST) F(NORM_S_DIST) F(NORMINV) F(NORM_INV) \
    F(NORMSINV) F(NORM_S_INV) F(POISSON) F(POISSON_DIST) F(STANDARDIZE) F(TDIST) F(T_DIST) \
    F(T_DIST_2T) F(T_DIST_RT) F(T_INV) F(TINV) F(T_INV_2T) F(WEIBULL) F(WEIBULL_DIST) F(ERFC) \
    F(ERFC_PRECISE) F(ERF_PRECISE) \
    /* matrices */ \
    F(MDETERM) F(MINVERSE) F(MMULT) \
    /* correlation and regression */ \
    F(CORREL) F(PEARSON) F(RSQ) F(COVAR) F(COVARIANCE_P) F(COVARIANCE_S) F(SLOPE) F(INTERCEPT) \
    F(FORECAST) F(STEYX) F(LINEST) F(LOGEST) F(TREND) F(GROWTH) \
    /* statistical tests */ \
    F(TTEST) F(T_TEST) F(ZTEST) F(Z_TEST) F(FTEST) F(F_TEST) F(CHITEST) F(CHISQ_TEST)
// clang-format on

#define XLS5_DECLARE_IMPL(Ident)                                                                   \
    template <> struct TXLSFuncImpl<xfn5##Ident> {                                                 \
        static void Fn(TXLSFormulaEvaluator& E, int32_t AArgCount);                                \
    };
XLS5_IMPLEMENTED_FUNCTIONS(XLS5_DECLARE_IMPL)
#undef XLS5_DECLARE_IMPL

// Defines the implementation of Ident as one call of a value-stack method (AArgCount in scope).
#define XLS5_STACK_FN(Ident, Call)                                                                 \
    void TXLSFuncImpl<xfn5##Ident>::Fn(TXLSFormulaEvaluator& E, int32_t AArgCount) {               \
        (void)AArgCount;                                                                           \
        E.Stack().Call;                                                                            \
    }

// The implementation of a function id, nullptr for one without (or an id outside the table).
TXLSFuncFn XLSFunctionImpl(int32_t AFuncId);

} // namespace xls
