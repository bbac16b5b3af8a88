// Byte-code size table and the built-in function table with its lookup.
#include "graphics/formula/QvGDIFormulaTypes.h"

#include "graphics/foundation/QvGDIUtils.h"

#include <array>
#include <cstdio>
#include <unordered_map>

namespace {

constexpr std::array<int32_t, 256> FillPtgsSizes() {
    std::array<int32_t, 256> s{};
    s.fill(-1);
    auto set = [&s](int lo, int hi, int32_t size) {
        for (int c = lo; c <= hi; ++c)
            s[c] = size;
    };
    set(0x03, 0x0E, 1);
    s[0x0F] = 2;
    set(0x10, 0x16, 1);
    s[0x18] = 2;
    s[0x1C] = s[0x1D] = 2;
    s[0x1E] = 3;
    s[0x1F] = 9;
    // Reference, value and array classes carry the same sizes.
    for (int cls : {0x00, 0x20, 0x40}) {
        s[0x20 + cls] = 8;
        s[0x21 + cls] = 3;
        s[0x22 + cls] = 4;
        s[0x23 + cls] = s[0x24 + cls] = 5;
        s[0x25 + cls] = 9;
        s[0x2A + cls] = s[0x2C + cls] = 5;
        s[0x2B + cls] = s[0x2D + cls] = 9;
        s[0x39 + cls] = s[0x3A + cls] = s[0x3C + cls] = 7;
        s[0x3B + cls] = s[0x3D + cls] = 11;
    }
    s[0x80] = 11;
    s[0x81] = 3;
    s[0x82] = 4;
    s[0x83] = 3;
    s[0x84] = 11;
    s[0x86] = 21;
    s[0x89] = 5;
    s[0xA0] = 2;
    s[0xA2] = 12, s[0xA3] = 13, s[0xA4] = 14, s[0xA5] = 15;
    s[0xA6] = 22, s[0xA7] = 23, s[0xA8] = 24, s[0xA9] = 25;
    s[0xB0] = 12, s[0xB1] = 13, s[0xB2] = 22, s[0xB3] = 23;
    s[0xB8] = 11;
    s[0xBA] = 22;
    s[0xBB] = 11;
    s[0xBC] = 27, s[0xBD] = 26, s[0xBE] = 24;
    s[0xF0] = s[0xF1] = 1;
    s[0xFE] = s[0xFF] = 1;
    return s;
}

constexpr TXc12FuncData kFunctions[] = {
    {xeftNormal, 0, 1, 254, "COUNT"},
    {xeftNormal, 1, 2, 3, "IF"},
    {xeftNormal, 2, 1, 1, "ISNA"},
    {xeftNormal, 3, 1, 1, "ISERROR"},
    {xeftNormal, 4, 1, 254, "SUM"},
    {xeftNormal, 5, 1, 254, "AVERAGE"},
    {xeftNormal, 6, 1, 254, "MIN"},
    {xeftNormal, 7, 1, 254, "MAX"},
    {xeftNormal, 8, 0, 1, "ROW"},
    {xeftNormal, 9, 0, 1, "COLUMN"},
    {xeftNormal, 10, 0, 0, "NA"},
    {xeftNormal, 11, 2, 254, "NPV"},
    {xeftNormal, 12, 1, 254, "STDEV"},
    {xeftNormal, 13, 1, 2, "DOLLAR"},
    {xeftNormal, 14, 1, 3, "FIXED"},
    {xeftNormal, 15, 1, 1, "SIN"},
    {xeftNormal, 16, 1, 1, "COS"},
    {xeftNormal, 17, 1, 1, "TAN"},
    {xeftNormal, 18, 1, 1, "ATAN"},
    {xeftNormal, 19, 0, 0, "PI"},
    {xeftNormal, 20, 1, 1, "SQRT"},
    {xeftNormal, 21, 1, 1, "EXP"},
    {xeftNormal, 22, 1, 1, "LN"},
    {xeftNormal, 23, 1, 1, "LOG10"},
    {xeftNormal, 24, 1, 1, "ABS"},
    {xeftNormal, 25, 1, 1, "INT"},
    {xeftNormal, 26, 1, 1, "SIGN"},
    {xeftNormal, 27, 2, 2, "ROUND"},
    {xeftNormal, 28, 2, 3, "LOOKUP"},
    {xeftNormal, 29, 2, 4, "INDEX"},
    {xeftNormal, 30, 2, 2, "REPT"},
    {xeftNormal, 31, 3, 3, "MID"},
    {xeftNormal, 32, 1, 1, "LEN"},
    {xeftNormal, 33, 1, 1, "VALUE"},
    {xeftNormal, 34, 0, 0, "TRUE"},
    {xeftNormal, 35, 0, 0, "FALSE"},
    {xeftNormal, 36, 1, 254, "AND"},
    {xeftNormal, 37, 1, 254, "OR"},
    {xeftNormal, 38, 1, 1, "NOT"},
    {xeftNormal, 39, 2, 2, "MOD"},
    {xeftNormal, 40, 3, 3, "DCOUNT"},
    {xeftNormal, 41, 3, 3, "DSUM"},
    {xeftNormal, 42, 3, 3, "DAVERAGE"},
    {xeftNormal, 43, 3, 3, "DMIN"},
    {xeftNormal, 44, 3, 3, "DMAX"},
    {xeftNormal, 45, 3, 3, "DSTDEV"},
    {xeftNormal, 46, 1, 254, "VAR"},
    {xeftNormal, 47, 3, 3, "DVAR"},
    {xeftNormal, 48, 2, 2, "TEXT"},
    {xeftNormal, 49, 1, 4, "LINEST"},
    {xeftNormal, 50, 1, 4, "TREND"},
    {xeftNormal, 51, 1, 4, "LOGEST"},
    {xeftNormal, 52, 1, 4, "GROWTH"},
    {xeftNormal, 56, 2, 5, "PV"},
    {xeftNormal, 57, 2, 5, "FV"},
    {xeftNormal, 58, 2, 5, "NPER"},
    {xeftNormal, 59, 3, 5, "PMT"},
    {xeftNormal, 60, 3, 5, "RATE"},
    {xeftNormal, 61, 3, 3, "MIRR"},
    {xeftNormal, 62, 1, 2, "IRR"},
    {xeftNormal, 63, 0, 0, "RAND"},
    {xeftNormal, 64, 2, 3, "MATCH"},
    {xeftNormal, 65, 3, 3, "DATE"},
    {xeftNormal, 66, 3, 3, "TIME"},
    {xeftNormal, 67, 1, 1, "DAY"},
    {xeftNormal, 68, 1, 1, "MONTH"},
    {xeftNormal, 69, 1, 1, "YEAR"},
    {xeftNormal, 70, 1, 2, "WEEKDAY"},
    {xeftNormal, 71, 1, 1, "HOUR"},
    {xeftNormal, 72, 1, 1, "MINUTE"},
    {xeftNormal, 73, 1, 1, "SECOND"},
    {xeftNormal, 74, 0, 0, "NOW"},
    {xeftNormal, 75, 1, 1, "AREAS"},
    {xeftNormal, 76, 1, 1, "ROWS"},
    {xeftNormal, 77, 1, 1, "COLUMNS"},
    {xeftNormal, 78, 2, 5, "OFFSET"},
    {xeftNormal, 82, 2, 3, "SEARCH"},
    {xeftNormal, 83, 1, 1, "TRANSPOSE"},
    {xeftNormal, 86, 1, 1, "TYPE"},
    {xeftNormal, 97, 2, 2, "ATAN2"},
    {xeftNormal, 98, 1, 1, "ASIN"},
    {xeftNormal, 99, 1, 1, "ACOS"},
    {xeftNormal, 100, 2, 254, "CHOOSE"},
    {xeftNormal, 101, 3, 4, "HLOOKUP"},
    {xeftNormal, 102, 3, 4, "VLOOKUP"},
    {xeftNormal, 105, 1, 1, "ISREF"},
    {xeftNormal, 109, 1, 2, "LOG"},
    {xeftNormal, 111, 1, 1, "CHAR"},
    {xeftNormal, 112, 1, 1, "LOWER"},
    {xeftNormal, 113, 1, 1, "UPPER"},
    {xeftNormal, 114, 1, 1, "PROPER"},
    {xeftNormal, 115, 1, 2, "LEFT"},
    {xeftNormal, 116, 1, 2, "RIGHT"},
    {xeftNormal, 117, 2, 2, "EXACT"},
    {xeftNormal, 118, 1, 1, "TRIM"},
    {xeftNormal, 119, 4, 4, "REPLACE"},
    {xeftNormal, 120, 3, 4, "SUBSTITUTE"},
    {xeftNormal, 121, 1, 1, "CODE"},
    {xeftNormal, 124, 2, 3, "FIND"},
    {xeftNormal, 125, 1, 2, "CELL"},
    {xeftNormal, 126, 1, 1, "ISERR"},
    {xeftNormal, 127, 1, 1, "ISTEXT"},
    {xeftNormal, 128, 1, 1, "ISNUMBER"},
    {xeftNormal, 129, 1, 1, "ISBLANK"},
    {xeftNormal, 130, 1, 1, "T"},
    {xeftNormal, 131, 1, 1, "N"},
    {xeftNormal, 140, 1, 1, "DATEVALUE"},
    {xeftNormal, 141, 1, 1, "TIMEVALUE"},
    {xeftNormal, 142, 3, 3, "SLN"},
    {xeftNormal, 143, 4, 4, "SYD"},
    {xeftNormal, 144, 4, 5, "DDB"},
    {xeftNormal, 148, 1, 2, "INDIRECT"},
    {xeftNormal, 162, 1, 1, "CLEAN"},
    {xeftNormal, 163, 1, 1, "MDETERM"},
    {xeftArray, 164, 1, 1, "MINVERSE"},
    {xeftNormal, 165, 2, 2, "MMULT"},
    {xeftNormal, 167, 4, 6, "IPMT"},
    {xeftNormal, 168, 1, 254, "PPMT"},
    {xeftNormal, 169, 1, 254, "COUNTA"},
    {xeftNormal, 183, 1, 254, "PRODUCT"},
    {xeftNormal, 184, 1, 1, "FACT"},
    {xeftNormal, 189, 3, 3, "DPRODUCT"},
    {xeftNormal, 190, 1, 1, "ISNONTEXT"},
    {xeftNormal, 193, 1, 254, "STDEVP"},
    {xeftNormal, 194, 1, 254, "VARP"},
    {xeftNormal, 195, 3, 3, "DSTDEVP"},
    {xeftNormal, 196, 3, 3, "DVARP"},
    {xeftNormal, 197, 1, 2, "TRUNC"},
    {xeftNormal, 198, 1, 1, "ISLOGICAL"},
    {xeftNormal, 199, 3, 3, "DCOUNTA"},
    {xeftNormal, 205, 2, 3, "FINDB"},
    {xeftNormal, 206, 2, 3, "SEARCHB"},
    {xeftNormal, 207, 4, 4, "REPLACEB"},
    {xeftNormal, 208, 1, 2, "LEFTB"},
    {xeftNormal, 209, 1, 2, "RIGHTB"},
    {xeftNormal, 210, 3, 3, "MIDB"},
    {xeftNormal, 211, 1, 1, "LENB"},
    {xeftNormal, 212, 2, 2, "ROUNDUP"},
    {xeftNormal, 213, 2, 2, "ROUNDDOWN"},
    {xeftNormal, 216, 2, 3, "RANK"},
    {xeftNormal, 219, 2, 5, "ADDRESS"},
    {xeftNormal, 220, 1, 254, "DAYS360"},
    {xeftNormal, 221, 0, 0, "TODAY"},
    {xeftNormal, 222, 5, 7, "VDB"},
    {xeftNormal, 227, 1, 254, "MEDIAN"},
    {xeftNormal, 228, 1, 254, "SUMPRODUCT"},
    {xeftNormal, 229, 1, 1, "SINH"},
    {xeftNormal, 230, 1, 1, "COSH"},
    {xeftNormal, 231, 1, 1, "TANH"},
    {xeftNormal, 232, 1, 1, "ASINH"},
    {xeftNormal, 233, 1, 1, "ACOSH"},
    {xeftNormal, 234, 1, 1, "ATANH"},
    {xeftNormal, 235, 3, 3, "DGET"},
    {xeftNormal, 244, 1, 1, "INFO"},
    {xeftNormal, 247, 1, 254, "DB"},
    {xeftNormal, 252, 2, 2, "FREQUENCY"},
    {xeftNormal, 261, 1, 1, "ERROR.TYPE"},
    {xeftNormal, 269, 1, 254, "AVEDEV"},
    {xeftNormal, 270, 3, 5, "BETADIST"},
    {xeftNormal, 271, 1, 1, "GAMMALN"},
    {xeftNormal, 272, 3, 5, "BETAINV"},
    {xeftNormal, 273, 4, 4, "BINOMDIST"},
    {xeftNormal, 274, 2, 2, "CHIDIST"},
    {xeftNormal, 275, 2, 2, "CHIINV"},
    {xeftNormal, 276, 2, 2, "COMBIN"},
    {xeftNormal, 277, 3, 3, "CONFIDENCE"},
    {xeftNormal, 278, 3, 3, "CRITBINOM"},
    {xeftNormal, 279, 1, 1, "EVEN"},
    {xeftNormal, 280, 3, 3, "EXPONDIST"},
    {xeftNormal, 281, 3, 3, "FDIST"},
    {xeftNormal, 282, 3, 3, "FINV"},
    {xeftNormal, 283, 1, 1, "FISHER"},
    {xeftNormal, 284, 1, 1, "FISHERINV"},
    {xeftNormal, 285, 2, 2, "FLOOR"},
    {xeftNormal, 286, 4, 4, "GAMMADIST"},
    {xeftNormal, 287, 3, 3, "GAMMAINV"},
    {xeftNormal, 288, 2, 2, "CEILING"},
    {xeftNormal, 289, 4, 4, "HYPGEOMDIST"},
    {xeftNormal, 290, 3, 3, "LOGNORMDIST"},
    {xeftNormal, 291, 3, 3, "LOGINV"},
    {xeftNormal, 292, 3, 3, "NEGBINOMDIST"},
    {xeftNormal, 293, 4, 4, "NORMDIST"},
    {xeftNormal, 294, 1, 1, "NORMSDIST"},
    {xeftNormal, 295, 3, 3, "NORMINV"},
    {xeftNormal, 296, 1, 1, "NORMSINV"},
    {xeftNormal, 297, 3, 3, "STANDARDIZE"},
    {xeftNormal, 298, 1, 1, "ODD"},
    {xeftNormal, 299, 2, 2, "PERMUT"},
    {xeftNormal, 300, 3, 3, "POISSON"},
    {xeftNormal, 301, 3, 3, "TDIST"},
    {xeftNormal, 302, 4, 4, "WEIBULL"},
    {xeftNormal, 303, 2, 2, "SUMXMY2"},
    {xeftNormal, 304, 2, 2, "SUMX2MY2"},
    {xeftNormal, 305, 2, 2, "SUMX2PY2"},
    {xeftNormal, 306, 2, 2, "CHITEST"},
    {xeftNormal, 307, 2, 2, "CORREL"},
    {xeftNormal, 308, 2, 2, "COVAR"},
    {xeftNormal, 309, 3, 3, "FORECAST"},
    {xeftNormal, 310, 2, 2, "FTEST"},
    {xeftNormal, 311, 2, 2, "INTERCEPT"},
    {xeftNormal, 312, 2, 2, "PEARSON"},
    {xeftNormal, 313, 2, 2, "RSQ"},
    {xeftNormal, 314, 2, 2, "STEYX"},
    {xeftNormal, 315, 2, 2, "SLOPE"},
    {xeftNormal, 316, 4, 4, "TTEST"},
    {xeftNormal, 317, 3, 4, "PROB"},
    {xeftNormal, 318, 1, 254, "DEVSQ"},
    {xeftNormal, 319, 1, 254, "GEOMEAN"},
    {xeftNormal, 320, 1, 254, "HARMEAN"},
    {xeftNormal, 321, 1, 254, "SUMSQ"},
    {xeftNormal, 322, 1, 254, "KURT"},
    {xeftNormal, 323, 1, 254, "SKEW"},
    {xeftNormal, 324, 2, 3, "ZTEST"},
    {xeftNormal, 325, 2, 2, "LARGE"},
    {xeftNormal, 326, 2, 2, "SMALL"},
    {xeftNormal, 327, 2, 2, "QUARTILE"},
    {xeftNormal, 328, 2, 2, "PERCENTILE"},
    {xeftNormal, 329, 2, 3, "PERCENTRANK"},
    {xeftNormal, 330, 1, 254, "MODE"},
    {xeftNormal, 331, 2, 2, "TRIMMEAN"},
    {xeftNormal, 332, 2, 2, "TINV"},
    {xeftNormal, 336, 1, 254, "CONCATENATE"},
    {xeftNormal, 337, 2, 2, "POWER"},
    {xeftNormal, 342, 1, 1, "RADIANS"},
    {xeftNormal, 343, 1, 1, "DEGREES"},
    {xeftNormal, 344, 2, 254, "SUBTOTAL"},
    {xeftNormal, 345, 2, 3, "SUMIF"},
    {xeftNormal, 346, 2, 2, "COUNTIF"},
    {xeftNormal, 347, 1, 1, "COUNTBLANK"},
    {xeftNormal, 350, 4, 4, "ISPMT"},
    {xeftNormal, 354, 1, 2, "ROMAN"},
    {xeftNormal, 359, 1, 2, "HYPERLINK"},
    {xeftNormal, 360, 1, 1, "PHONETIC"},
    {xeftNormal, 361, 1, 254, "AVERAGEA"},
    {xeftNormal, 362, 1, 254, "MAXA"},
    {xeftNormal, 363, 1, 254, "MINA"},
    {xeftNormal, 364, 1, 254, "STDEVPA"},
    {xeftNormal, 365, 1, 254, "VARPA"},
    {xeftNormal, 366, 1, 254, "STDEVA"},
    {xeftNormal, 367, 1, 254, "VARA"},
    {xeftNormal, 368, 1, 1, "BAHTTEXT"},
    {xeftNormal, 369, 1, 1, "THAIDAYOFWEEK"},
    {xeftNormal, 370, 1, 1, "THAIDIGIT"},
    {xeftNormal, 371, 1, 1, "THAIMONTHOFYEAR"},
    {xeftNormal, 372, 1, 1, "THAINUMSOUND"},
    {xeftNormal, 373, 1, 1, "THAINUMSTRING"},
    {xeftNormal, 374, 1, 1, "THAISTRINGLENGTH"},
    {xeftNormal, 375, 1, 1, "ISTHAIDIGIT"},
    {xeftNormal, 376, 1, 1, "ROUNDBAHTDOWN"},
    {xeftNormal, 377, 1, 1, "ROUNDBAHTUP"},
    {xeftNormal, 378, 1, 1, "THAIYEAR"},
    {xeftNormal, 379, 1, 254, "RTD"},
    {xeftNormal, 380, 1, 1, "ISHYPERLINK"},
    {xeftNormal, 381, 2, 2, "QUOTIENT"},
    {xeftNormal, 800, 2, 2, "T.DIST.2T"},
    {xeftNormal, 801, 2, 2, "T.DIST.RT"},
    {xeftNormal, 802, 2, 2, "T.DIST"},
    {xeftNormal, 803, 2, 2, "T.INV"},
    {xeftNormal, 804, 2, 2, "T.INV.2T"},
    {xeftNormal, 805, 2, 2, "CHISQ.INV"},
    {xeftNormal, 806, 2, 2, "CHI.INV.RT"},
    {xeftNormal, 807, 3, 3, "GAMMA.INV"},
    {xeftNormal, 808, 3, 3, "LOGNORM.INV"},
    {xeftNormal, 809, 3, 3, "NORM.INV"},
    {xeftNormal, 810, 1, 1, "NORM.S.INV"},
    {xeftNormal, 811, 3, 3, "F.INV"},
    {xeftNormal, 812, 3, 3, "F.INV.RT"},
    {xeftNormal, 813, 3, 3, "BINOM.INV"},
    {xeftNormal, 814, 3, 3, "LOGNORM.DIST"},
    {xeftNormal, 815, 2, 2, "F.TEST"},
    {xeftNormal, 816, 1, 1, "ERFC"},
    {xeftNormal, 817, 1, 1, "ERFC.PRECISE"},
    {xeftNormal, 818, 3, 254, "AGGREGATE"},
    {xeftNormal, 819, 1, 254, "STDEV.S"},
    {xeftNormal, 820, 1, 254, "STDEV.P"},
    {xeftNormal, 821, 1, 254, "VAR.S"},
    {xeftNormal, 822, 1, 254, "VAR.P"},
    {xeftNormal, 823, 1, 254, "MODE.SNGL"},
    {xeftNormal, 824, 2, 3, "PERCENTILE.INC"},
    {xeftNormal, 825, 2, 3, "QUARTILE.INC"},
    {xeftNormal, 826, 2, 2, "PERCENTILE.EXC"},
    {xeftNormal, 827, 2, 3, "QUARTILE.EXC"},
    {xeftNormal, 828, 2, 3, "AVERAGEIF"},
    {xeftNormal, 829, 2, 254, "AVERAGEIFS"},
    {xeftNormal, 830, 1, 2, "CEILING.PRECISE"},
    {xeftNormal, 831, 3, 3, "CHISQ.DIST"},
    {xeftNormal, 832, 3, 3, "CONFIDENCE.T"},
    {xeftNormal, 833, 2, 254, "COUNTIFS"},
    {xeftNormal, 834, 2, 2, "COVARIANCE.S"},
    {xeftNormal, 835, 1, 1, "ERF.PRECISE"},
    {xeftNormal, 836, 4, 4, "F.DIST"},
    {xeftNormal, 837, 1, 2, "FLOOR.PRECISE"},
    {xeftNormal, 838, 1, 1, "GAMMALN.PRECISE"},
    {xeftNormal, 839, 2, 2, "IFERROR"},
    {xeftNormal, 840, 1, 2, "ISO.CEILING"},
    {xeftNormal, 841, 1, 254, "MODE.MULT"},
    {xeftNormal, 842, 2, 4, "NETWORKDAYS.INTL"},
    {xeftNormal, 843, 2, 3, "PERCENTRANK.EXC"},
    {xeftNormal, 844, 3, 254, "SUMIFS"},
    {xeftNormal, 845, 2, 4, "WORKDAY.INTL"},
    {xeftNormal, 846, 4, 6, "BETA.DIST"},
    {xeftNormal, 847, 3, 5, "BETA.INV"},
    {xeftNormal, 848, 4, 4, "BINOM.DIST"},
    {xeftNormal, 849, 2, 2, "CHISQ.DIST.RT"},
    {xeftNormal, 850, 2, 2, "CHISQ.TEST"},
    {xeftNormal, 851, 3, 3, "CONFIDENCE.NORM"},
    {xeftNormal, 852, 2, 2, "COVARIANCE.P"},
    {xeftNormal, 853, 3, 3, "EXPON.DIST"},
    {xeftNormal, 854, 3, 3, "F.DIST.RT"},
    {xeftNormal, 855, 4, 4, "GAMMA.DIST"},
    {xeftNormal, 856, 5, 5, "HYPGEOM.DIST"},
    {xeftNormal, 857, 4, 4, "NEGBINOM.DIST"},
    {xeftNormal, 858, 4, 4, "NORM.DIST"},
    {xeftNormal, 859, 2, 2, "NORM.S.DIST"},
    {xeftNormal, 860, 2, 3, "PERCENTRANK.INC"},
    {xeftNormal, 861, 3, 3, "POISSON.DIST"},
    {xeftNormal, 862, 2, 3, "RANK.EQ"},
    {xeftNormal, 863, 4, 4, "T.TEST"},
    {xeftNormal, 864, 4, 4, "WEIBULL.DIST"},
    {xeftNormal, 865, 2, 3, "Z.TEST"},
    {xeftNormal, 866, 2, 3, "WORKDAY"},
    {xeftNormal, 867, 2, 3, "NETWORKDAYS"},
    {xeftNormal, 868, 4, 7, "ACCRINT"},
    {xeftNormal, 869, 2, 2, "EOMONTH"},
    {xeftNormal, 870, 2, 3, "YEARFRAC"},
    {xeftNormal, 871, 2, 3, "XIRR"},
    {xeftNormal, 872, 3, 3, "XNPV"},
    {xeftNormal, 873, 2, 2, "EDATE"},
    {xeftNormal, 9000, 2, 2, "FMOD"},
};

std::string AsciiUpper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// Name to id; the names of the table are ASCII, so ASCII upper-casing is the whole folding.
const std::unordered_map<std::string, int32_t>& NameIndex() {
    static const std::unordered_map<std::string, int32_t> index = [] {
        std::unordered_map<std::string, int32_t> m;
        for (const auto& f : kFunctions)
            m.emplace(f.Name, f.Id);
        return m;
    }();
    return index;
}

} // namespace

constexpr std::array<int32_t, 256> G_XLSPtgsSize = FillPtgsSizes();

int32_t XLSPtgsTokenSize(const uint8_t* APtgs, std::size_t ARemain) {
    if (ARemain == 0) return -1;
    std::size_t size;
    switch (APtgs[0]) {
    case xptgStr:
        if (ARemain < 3) return -1;
        size = 3 + 2 * std::size_t(XLSReadPtg<uint16_t>(APtgs + 1));
        break;
    case xptgUserFunc:
        if (ARemain < 4) return -1;
        size = 4 + 2 * std::size_t(XLSReadPtg<uint16_t>(APtgs + 2));
        break;
    case xptgObject:
        size = 9;
        break;
    default:
        if (G_XLSPtgsSize[APtgs[0]] < 0) return -1;
        size = std::size_t(G_XLSPtgsSize[APtgs[0]]);
    }
    return size <= ARemain ? static_cast<int32_t>(size) : -1;
}

std::span<const TXc12FuncData> Xc12Functions() {
    return kFunctions;
}

TXLSExcelFuncNames::TXLSExcelFuncNames() : FById(XLS_FUNCID_LAST + 1, nullptr) {
    for (const auto& f : kFunctions)
        FById[f.Id] = &f;
}

int32_t TXLSExcelFuncNames::FindId(std::string_view AName) const {
    const auto& index = NameIndex();
    auto it = index.find(AsciiUpper(AName));
    return it == index.end() ? -1 : it->second;
}

std::string TXLSExcelFuncNames::FindName(int32_t AId) const {
    if (AId < 0 || AId >= Count()) throw QvGDIException("Index out of range");
    return FById[AId] ? FById[AId]->Name : "";
}

const TXc12FuncData& TXLSExcelFuncNames::Row(int32_t AId) const {
    const TXc12FuncData* f = GetItems(AId);
    if (!f) {
        char msg[64];
        std::snprintf(msg, sizeof msg, "Unknown function id \"%d\"", AId);
        throw QvGDIException(msg);
    }
    return *f;
}

bool TXLSExcelFuncNames::ArgCount(int32_t AId, int32_t& AMin, int32_t& AMax) const {
    const TXc12FuncData& f = Row(AId);
    AMin = f.Min;
    AMax = f.Max;
    return AMin == AMax;
}

int32_t TXLSExcelFuncNames::ArgCount(int32_t AId) const {
    return Row(AId).Min;
}

bool TXLSExcelFuncNames::FixedArgs(int32_t AId) const {
    const TXc12FuncData& f = Row(AId);
    return f.Min == f.Max;
}

const TXc12FuncData* TXLSExcelFuncNames::GetItems(int32_t AIndex) const {
    return AIndex >= 0 && AIndex < Count() ? FById[AIndex] : nullptr;
}

const TXLSExcelFuncNames& G_XLSExcelFuncNames() {
    static const TXLSExcelFuncNames names;
    return names;
}
