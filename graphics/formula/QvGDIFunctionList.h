// The function table of the formula language, written once: each row is
// X(constant, kind, id, fewest arguments, most arguments, name), in ascending id order. It makes
// the table of names and argument counts (QvGDIFormulaTypes.cpp) and the named ids the
// evaluator dispatches on (TXLSFuncId). XLS_ROUTINES below lists the functions computed by a
// routine of the value stack.
#pragma once

// clang-format off
#define XLS_FUNCTIONS(X) \
    X(xfnCOUNT, xeftNormal, 0, 1, 254, "COUNT") \
    X(xfnIF, xeftNormal, 1, 2, 3, "IF") \
    X(xfnISNA, xeftNormal, 2, 1, 1, "ISNA") \
    X(xfnISERROR, xeftNormal, 3, 1, 1, "ISERROR") \
    X(xfnSUM, xeftNormal, 4, 1, 254, "SUM") \
    X(xfnAVERAGE, xeftNormal, 5, 1, 254, "AVERAGE") \
    X(xfnMIN, xeftNormal, 6, 1, 254, "MIN") \
    X(xfnMAX, xeftNormal, 7, 1, 254, "MAX") \
    X(xfnROW, xeftNormal, 8, 0, 1, "ROW") \
    X(xfnCOLUMN, xeftNormal, 9, 0, 1, "COLUMN") \
    X(xfnNA, xeftNormal, 10, 0, 0, "NA") \
    X(xfnNPV, xeftNormal, 11, 2, 254, "NPV") \
    X(xfnSTDEV, xeftNormal, 12, 1, 254, "STDEV") \
    X(xfnDOLLAR, xeftNormal, 13, 1, 2, "DOLLAR") \
    X(xfnFIXED, xeftNormal, 14, 1, 3, "FIXED") \
    X(xfnSIN, xeftNormal, 15, 1, 1, "SIN") \
    X(xfnCOS, xeftNormal, 16, 1, 1, "COS") \
    X(xfnTAN, xeftNormal, 17, 1, 1, "TAN") \
    X(xfnATAN, xeftNormal, 18, 1, 1, "ATAN") \
    X(xfnPI, xeftNormal, 19, 0, 0, "PI") \
    X(xfnSQRT, xeftNormal, 20, 1, 1, "SQRT") \
    X(xfnEXP, xeftNormal, 21, 1, 1, "EXP") \
    X(xfnLN, xeftNormal, 22, 1, 1, "LN") \
    X(xfnLOG10, xeftNormal, 23, 1, 1, "LOG10") \
    X(xfnABS, xeftNormal, 24, 1, 1, "ABS") \
    X(xfnINT, xeftNormal, 25, 1, 1, "INT") \
    X(xfnSIGN, xeftNormal, 26, 1, 1, "SIGN") \
    X(xfnROUND, xeftNormal, 27, 2, 2, "ROUND") \
    X(xfnLOOKUP, xeftNormal, 28, 2, 3, "LOOKUP") \
    X(xfnINDEX, xeftNormal, 29, 2, 4, "INDEX") \
    X(xfnREPT, xeftNormal, 30, 2, 2, "REPT") \
    X(xfnMID, xeftNormal, 31, 3, 3, "MID") \
    X(xfnLEN, xeftNormal, 32, 1, 1, "LEN") \
    X(xfnVALUE, xeftNormal, 33, 1, 1, "VALUE") \
    X(xfnTRUE, xeftNormal, 34, 0, 0, "TRUE") \
    X(xfnFALSE, xeftNormal, 35, 0, 0, "FALSE") \
    X(xfnAND, xeftNormal, 36, 1, 254, "AND") \
    X(xfnOR, xeftNormal, 37, 1, 254, "OR") \
    X(xfnNOT, xeftNormal, 38, 1, 1, "NOT") \
    X(xfnMOD, xeftNormal, 39, 2, 2, "MOD") \
    X(xfnDCOUNT, xeftNormal, 40, 3, 3, "DCOUNT") \
    X(xfnDSUM, xeftNormal, 41, 3, 3, "DSUM") \
    X(xfnDAVERAGE, xeftNormal, 42, 3, 3, "DAVERAGE") \
    X(xfnDMIN, xeftNormal, 43, 3, 3, "DMIN") \
    X(xfnDMAX, xeftNormal, 44, 3, 3, "DMAX") \
    X(xfnDSTDEV, xeftNormal, 45, 3, 3, "DSTDEV") \
    X(xfnVAR, xeftNormal, 46, 1, 254, "VAR") \
    X(xfnDVAR, xeftNormal, 47, 3, 3, "DVAR") \
    X(xfnTEXT, xeftNormal, 48, 2, 2, "TEXT") \
    X(xfnLINEST, xeftNormal, 49, 1, 4, "LINEST") \
    X(xfnTREND, xeftNormal, 50, 1, 4, "TREND") \
    X(xfnLOGEST, xeftNormal, 51, 1, 4, "LOGEST") \
    X(xfnGROWTH, xeftNormal, 52, 1, 4, "GROWTH") \
    X(xfnPV, xeftNormal, 56, 2, 5, "PV") \
    X(xfnFV, xeftNormal, 57, 2, 5, "FV") \
    X(xfnNPER, xeftNormal, 58, 2, 5, "NPER") \
    X(xfnPMT, xeftNormal, 59, 3, 5, "PMT") \
    X(xfnRATE, xeftNormal, 60, 3, 5, "RATE") \
    X(xfnMIRR, xeftNormal, 61, 3, 3, "MIRR") \
    X(xfnIRR, xeftNormal, 62, 1, 2, "IRR") \
    X(xfnRAND, xeftNormal, 63, 0, 0, "RAND") \
    X(xfnMATCH, xeftNormal, 64, 2, 3, "MATCH") \
    X(xfnDATE, xeftNormal, 65, 3, 3, "DATE") \
    X(xfnTIME, xeftNormal, 66, 3, 3, "TIME") \
    X(xfnDAY, xeftNormal, 67, 1, 1, "DAY") \
    X(xfnMONTH, xeftNormal, 68, 1, 1, "MONTH") \
    X(xfnYEAR, xeftNormal, 69, 1, 1, "YEAR") \
    X(xfnWEEKDAY, xeftNormal, 70, 1, 2, "WEEKDAY") \
    X(xfnHOUR, xeftNormal, 71, 1, 1, "HOUR") \
    X(xfnMINUTE, xeftNormal, 72, 1, 1, "MINUTE") \
    X(xfnSECOND, xeftNormal, 73, 1, 1, "SECOND") \
    X(xfnNOW, xeftNormal, 74, 0, 0, "NOW") \
    X(xfnAREAS, xeftNormal, 75, 1, 1, "AREAS") \
    X(xfnROWS, xeftNormal, 76, 1, 1, "ROWS") \
    X(xfnCOLUMNS, xeftNormal, 77, 1, 1, "COLUMNS") \
    X(xfnOFFSET, xeftNormal, 78, 2, 5, "OFFSET") \
    X(xfnSEARCH, xeftNormal, 82, 2, 3, "SEARCH") \
    X(xfnTRANSPOSE, xeftNormal, 83, 1, 1, "TRANSPOSE") \
    X(xfnTYPE, xeftNormal, 86, 1, 1, "TYPE") \
    X(xfnATAN2, xeftNormal, 97, 2, 2, "ATAN2") \
    X(xfnASIN, xeftNormal, 98, 1, 1, "ASIN") \
    X(xfnACOS, xeftNormal, 99, 1, 1, "ACOS") \
    X(xfnCHOOSE, xeftNormal, 100, 2, 254, "CHOOSE") \
    X(xfnHLOOKUP, xeftNormal, 101, 3, 4, "HLOOKUP") \
    X(xfnVLOOKUP, xeftNormal, 102, 3, 4, "VLOOKUP") \
    X(xfnISREF, xeftNormal, 105, 1, 1, "ISREF") \
    X(xfnLOG, xeftNormal, 109, 1, 2, "LOG") \
    X(xfnCHAR, xeftNormal, 111, 1, 1, "CHAR") \
    X(xfnLOWER, xeftNormal, 112, 1, 1, "LOWER") \
    X(xfnUPPER, xeftNormal, 113, 1, 1, "UPPER") \
    X(xfnPROPER, xeftNormal, 114, 1, 1, "PROPER") \
    X(xfnLEFT, xeftNormal, 115, 1, 2, "LEFT") \
    X(xfnRIGHT, xeftNormal, 116, 1, 2, "RIGHT") \
    X(xfnEXACT, xeftNormal, 117, 2, 2, "EXACT") \
    X(xfnTRIM, xeftNormal, 118, 1, 1, "TRIM") \
    X(xfnREPLACE, xeftNormal, 119, 4, 4, "REPLACE") \
    X(xfnSUBSTITUTE, xeftNormal, 120, 3, 4, "SUBSTITUTE") \
    X(xfnCODE, xeftNormal, 121, 1, 1, "CODE") \
    X(xfnFIND, xeftNormal, 124, 2, 3, "FIND") \
    X(xfnCELL, xeftNormal, 125, 1, 2, "CELL") \
    X(xfnISERR, xeftNormal, 126, 1, 1, "ISERR") \
    X(xfnISTEXT, xeftNormal, 127, 1, 1, "ISTEXT") \
    X(xfnISNUMBER, xeftNormal, 128, 1, 1, "ISNUMBER") \
    X(xfnISBLANK, xeftNormal, 129, 1, 1, "ISBLANK") \
    X(xfnT, xeftNormal, 130, 1, 1, "T") \
    X(xfnN, xeftNormal, 131, 1, 1, "N") \
    X(xfnDATEVALUE, xeftNormal, 140, 1, 1, "DATEVALUE") \
    X(xfnTIMEVALUE, xeftNormal, 141, 1, 1, "TIMEVALUE") \
    X(xfnSLN, xeftNormal, 142, 3, 3, "SLN") \
    X(xfnSYD, xeftNormal, 143, 4, 4, "SYD") \
    X(xfnDDB, xeftNormal, 144, 4, 5, "DDB") \
    X(xfnINDIRECT, xeftNormal, 148, 1, 2, "INDIRECT") \
    X(xfnCLEAN, xeftNormal, 162, 1, 1, "CLEAN") \
    X(xfnMDETERM, xeftNormal, 163, 1, 1, "MDETERM") \
    X(xfnMINVERSE, xeftArray, 164, 1, 1, "MINVERSE") \
    X(xfnMMULT, xeftNormal, 165, 2, 2, "MMULT") \
    X(xfnIPMT, xeftNormal, 167, 4, 6, "IPMT") \
    X(xfnPPMT, xeftNormal, 168, 1, 254, "PPMT") \
    X(xfnCOUNTA, xeftNormal, 169, 1, 254, "COUNTA") \
    X(xfnPRODUCT, xeftNormal, 183, 1, 254, "PRODUCT") \
    X(xfnFACT, xeftNormal, 184, 1, 1, "FACT") \
    X(xfnDPRODUCT, xeftNormal, 189, 3, 3, "DPRODUCT") \
    X(xfnISNONTEXT, xeftNormal, 190, 1, 1, "ISNONTEXT") \
    X(xfnSTDEVP, xeftNormal, 193, 1, 254, "STDEVP") \
    X(xfnVARP, xeftNormal, 194, 1, 254, "VARP") \
    X(xfnDSTDEVP, xeftNormal, 195, 3, 3, "DSTDEVP") \
    X(xfnDVARP, xeftNormal, 196, 3, 3, "DVARP") \
    X(xfnTRUNC, xeftNormal, 197, 1, 2, "TRUNC") \
    X(xfnISLOGICAL, xeftNormal, 198, 1, 1, "ISLOGICAL") \
    X(xfnDCOUNTA, xeftNormal, 199, 3, 3, "DCOUNTA") \
    X(xfnFINDB, xeftNormal, 205, 2, 3, "FINDB") \
    X(xfnSEARCHB, xeftNormal, 206, 2, 3, "SEARCHB") \
    X(xfnREPLACEB, xeftNormal, 207, 4, 4, "REPLACEB") \
    X(xfnLEFTB, xeftNormal, 208, 1, 2, "LEFTB") \
    X(xfnRIGHTB, xeftNormal, 209, 1, 2, "RIGHTB") \
    X(xfnMIDB, xeftNormal, 210, 3, 3, "MIDB") \
    X(xfnLENB, xeftNormal, 211, 1, 1, "LENB") \
    X(xfnROUNDUP, xeftNormal, 212, 2, 2, "ROUNDUP") \
    X(xfnROUNDDOWN, xeftNormal, 213, 2, 2, "ROUNDDOWN") \
    X(xfnRANK, xeftNormal, 216, 2, 3, "RANK") \
    X(xfnADDRESS, xeftNormal, 219, 2, 5, "ADDRESS") \
    X(xfnDAYS360, xeftNormal, 220, 1, 254, "DAYS360") \
    X(xfnTODAY, xeftNormal, 221, 0, 0, "TODAY") \
    X(xfnVDB, xeftNormal, 222, 5, 7, "VDB") \
    X(xfnMEDIAN, xeftNormal, 227, 1, 254, "MEDIAN") \
    X(xfnSUMPRODUCT, xeftNormal, 228, 1, 254, "SUMPRODUCT") \
    X(xfnSINH, xeftNormal, 229, 1, 1, "SINH") \
    X(xfnCOSH, xeftNormal, 230, 1, 1, "COSH") \
    X(xfnTANH, xeftNormal, 231, 1, 1, "TANH") \
    X(xfnASINH, xeftNormal, 232, 1, 1, "ASINH") \
    X(xfnACOSH, xeftNormal, 233, 1, 1, "ACOSH") \
    X(xfnATANH, xeftNormal, 234, 1, 1, "ATANH") \
    X(xfnDGET, xeftNormal, 235, 3, 3, "DGET") \
    X(xfnINFO, xeftNormal, 244, 1, 1, "INFO") \
    X(xfnDB, xeftNormal, 247, 1, 254, "DB") \
    X(xfnFREQUENCY, xeftNormal, 252, 2, 2, "FREQUENCY") \
    X(xfnERROR_TYPE, xeftNormal, 261, 1, 1, "ERROR.TYPE") \
    X(xfnAVEDEV, xeftNormal, 269, 1, 254, "AVEDEV") \
    X(xfnBETADIST, xeftNormal, 270, 3, 5, "BETADIST") \
    X(xfnGAMMALN, xeftNormal, 271, 1, 1, "GAMMALN") \
    X(xfnBETAINV, xeftNormal, 272, 3, 5, "BETAINV") \
    X(xfnBINOMDIST, xeftNormal, 273, 4, 4, "BINOMDIST") \
    X(xfnCHIDIST, xeftNormal, 274, 2, 2, "CHIDIST") \
    X(xfnCHIINV, xeftNormal, 275, 2, 2, "CHIINV") \
    X(xfnCOMBIN, xeftNormal, 276, 2, 2, "COMBIN") \
    X(xfnCONFIDENCE, xeftNormal, 277, 3, 3, "CONFIDENCE") \
    X(xfnCRITBINOM, xeftNormal, 278, 3, 3, "CRITBINOM") \
    X(xfnEVEN, xeftNormal, 279, 1, 1, "EVEN") \
    X(xfnEXPONDIST, xeftNormal, 280, 3, 3, "EXPONDIST") \
    X(xfnFDIST, xeftNormal, 281, 3, 3, "FDIST") \
    X(xfnFINV, xeftNormal, 282, 3, 3, "FINV") \
    X(xfnFISHER, xeftNormal, 283, 1, 1, "FISHER") \
    X(xfnFISHERINV, xeftNormal, 284, 1, 1, "FISHERINV") \
    X(xfnFLOOR, xeftNormal, 285, 2, 2, "FLOOR") \
    X(xfnGAMMADIST, xeftNormal, 286, 4, 4, "GAMMADIST") \
    X(xfnGAMMAINV, xeftNormal, 287, 3, 3, "GAMMAINV") \
    X(xfnCEILING, xeftNormal, 288, 2, 2, "CEILING") \
    X(xfnHYPGEOMDIST, xeftNormal, 289, 4, 4, "HYPGEOMDIST") \
    X(xfnLOGNORMDIST, xeftNormal, 290, 3, 3, "LOGNORMDIST") \
    X(xfnLOGINV, xeftNormal, 291, 3, 3, "LOGINV") \
    X(xfnNEGBINOMDIST, xeftNormal, 292, 3, 3, "NEGBINOMDIST") \
    X(xfnNORMDIST, xeftNormal, 293, 4, 4, "NORMDIST") \
    X(xfnNORMSDIST, xeftNormal, 294, 1, 1, "NORMSDIST") \
    X(xfnNORMINV, xeftNormal, 295, 3, 3, "NORMINV") \
    X(xfnNORMSINV, xeftNormal, 296, 1, 1, "NORMSINV") \
    X(xfnSTANDARDIZE, xeftNormal, 297, 3, 3, "STANDARDIZE") \
    X(xfnODD, xeftNormal, 298, 1, 1, "ODD") \
    X(xfnPERMUT, xeftNormal, 299, 2, 2, "PERMUT") \
    X(xfnPOISSON, xeftNormal, 300, 3, 3, "POISSON") \
    X(xfnTDIST, xeftNormal, 301, 3, 3, "TDIST") \
    X(xfnWEIBULL, xeftNormal, 302, 4, 4, "WEIBULL") \
    X(xfnSUMXMY2, xeftNormal, 303, 2, 2, "SUMXMY2") \
    X(xfnSUMX2MY2, xeftNormal, 304, 2, 2, "SUMX2MY2") \
    X(xfnSUMX2PY2, xeftNormal, 305, 2, 2, "SUMX2PY2") \
    X(xfnCHITEST, xeftNormal, 306, 2, 2, "CHITEST") \
    X(xfnCORREL, xeftNormal, 307, 2, 2, "CORREL") \
    X(xfnCOVAR, xeftNormal, 308, 2, 2, "COVAR") \
    X(xfnFORECAST, xeftNormal, 309, 3, 3, "FORECAST") \
    X(xfnFTEST, xeftNormal, 310, 2, 2, "FTEST") \
    X(xfnINTERCEPT, xeftNormal, 311, 2, 2, "INTERCEPT") \
    X(xfnPEARSON, xeftNormal, 312, 2, 2, "PEARSON") \
    X(xfnRSQ, xeftNormal, 313, 2, 2, "RSQ") \
    X(xfnSTEYX, xeftNormal, 314, 2, 2, "STEYX") \
    X(xfnSLOPE, xeftNormal, 315, 2, 2, "SLOPE") \
    X(xfnTTEST, xeftNormal, 316, 4, 4, "TTEST") \
    X(xfnPROB, xeftNormal, 317, 3, 4, "PROB") \
    X(xfnDEVSQ, xeftNormal, 318, 1, 254, "DEVSQ") \
    X(xfnGEOMEAN, xeftNormal, 319, 1, 254, "GEOMEAN") \
    X(xfnHARMEAN, xeftNormal, 320, 1, 254, "HARMEAN") \
    X(xfnSUMSQ, xeftNormal, 321, 1, 254, "SUMSQ") \
    X(xfnKURT, xeftNormal, 322, 1, 254, "KURT") \
    X(xfnSKEW, xeftNormal, 323, 1, 254, "SKEW") \
    X(xfnZTEST, xeftNormal, 324, 2, 3, "ZTEST") \
    X(xfnLARGE, xeftNormal, 325, 2, 2, "LARGE") \
    X(xfnSMALL, xeftNormal, 326, 2, 2, "SMALL") \
    X(xfnQUARTILE, xeftNormal, 327, 2, 2, "QUARTILE") \
    X(xfnPERCENTILE, xeftNormal, 328, 2, 2, "PERCENTILE") \
    X(xfnPERCENTRANK, xeftNormal, 329, 2, 3, "PERCENTRANK") \
    X(xfnMODE, xeftNormal, 330, 1, 254, "MODE") \
    X(xfnTRIMMEAN, xeftNormal, 331, 2, 2, "TRIMMEAN") \
    X(xfnTINV, xeftNormal, 332, 2, 2, "TINV") \
    X(xfnCONCATENATE, xeftNormal, 336, 1, 254, "CONCATENATE") \
    X(xfnPOWER, xeftNormal, 337, 2, 2, "POWER") \
    X(xfnRADIANS, xeftNormal, 342, 1, 1, "RADIANS") \
    X(xfnDEGREES, xeftNormal, 343, 1, 1, "DEGREES") \
    X(xfnSUBTOTAL, xeftNormal, 344, 2, 254, "SUBTOTAL") \
    X(xfnSUMIF, xeftNormal, 345, 2, 3, "SUMIF") \
    X(xfnCOUNTIF, xeftNormal, 346, 2, 2, "COUNTIF") \
    X(xfnCOUNTBLANK, xeftNormal, 347, 1, 1, "COUNTBLANK") \
    X(xfnISPMT, xeftNormal, 350, 4, 4, "ISPMT") \
    X(xfnROMAN, xeftNormal, 354, 1, 2, "ROMAN") \
    X(xfnHYPERLINK, xeftNormal, 359, 1, 2, "HYPERLINK") \
    X(xfnPHONETIC, xeftNormal, 360, 1, 1, "PHONETIC") \
    X(xfnAVERAGEA, xeftNormal, 361, 1, 254, "AVERAGEA") \
    X(xfnMAXA, xeftNormal, 362, 1, 254, "MAXA") \
    X(xfnMINA, xeftNormal, 363, 1, 254, "MINA") \
    X(xfnSTDEVPA, xeftNormal, 364, 1, 254, "STDEVPA") \
    X(xfnVARPA, xeftNormal, 365, 1, 254, "VARPA") \
    X(xfnSTDEVA, xeftNormal, 366, 1, 254, "STDEVA") \
    X(xfnVARA, xeftNormal, 367, 1, 254, "VARA") \
    X(xfnBAHTTEXT, xeftNormal, 368, 1, 1, "BAHTTEXT") \
    X(xfnTHAIDAYOFWEEK, xeftNormal, 369, 1, 1, "THAIDAYOFWEEK") \
    X(xfnTHAIDIGIT, xeftNormal, 370, 1, 1, "THAIDIGIT") \
    X(xfnTHAIMONTHOFYEAR, xeftNormal, 371, 1, 1, "THAIMONTHOFYEAR") \
    X(xfnTHAINUMSOUND, xeftNormal, 372, 1, 1, "THAINUMSOUND") \
    X(xfnTHAINUMSTRING, xeftNormal, 373, 1, 1, "THAINUMSTRING") \
    X(xfnTHAISTRINGLENGTH, xeftNormal, 374, 1, 1, "THAISTRINGLENGTH") \
    X(xfnISTHAIDIGIT, xeftNormal, 375, 1, 1, "ISTHAIDIGIT") \
    X(xfnROUNDBAHTDOWN, xeftNormal, 376, 1, 1, "ROUNDBAHTDOWN") \
    X(xfnROUNDBAHTUP, xeftNormal, 377, 1, 1, "ROUNDBAHTUP") \
    X(xfnTHAIYEAR, xeftNormal, 378, 1, 1, "THAIYEAR") \
    X(xfnRTD, xeftNormal, 379, 1, 254, "RTD") \
    X(xfnISHYPERLINK, xeftNormal, 380, 1, 1, "ISHYPERLINK") \
    X(xfnQUOTIENT, xeftNormal, 381, 2, 2, "QUOTIENT") \
    X(xfnT_DIST_2T, xeftNormal, 800, 2, 2, "T.DIST.2T") \
    X(xfnT_DIST_RT, xeftNormal, 801, 2, 2, "T.DIST.RT") \
    X(xfnT_DIST, xeftNormal, 802, 2, 2, "T.DIST") \
    X(xfnT_INV, xeftNormal, 803, 2, 2, "T.INV") \
    X(xfnT_INV_2T, xeftNormal, 804, 2, 2, "T.INV.2T") \
    X(xfnCHISQ_INV, xeftNormal, 805, 2, 2, "CHISQ.INV") \
    X(xfnCHI_INV_RT, xeftNormal, 806, 2, 2, "CHI.INV.RT") \
    X(xfnGAMMA_INV, xeftNormal, 807, 3, 3, "GAMMA.INV") \
    X(xfnLOGNORM_INV, xeftNormal, 808, 3, 3, "LOGNORM.INV") \
    X(xfnNORM_INV, xeftNormal, 809, 3, 3, "NORM.INV") \
    X(xfnNORM_S_INV, xeftNormal, 810, 1, 1, "NORM.S.INV") \
    X(xfnF_INV, xeftNormal, 811, 3, 3, "F.INV") \
    X(xfnF_INV_RT, xeftNormal, 812, 3, 3, "F.INV.RT") \
    X(xfnBINOM_INV, xeftNormal, 813, 3, 3, "BINOM.INV") \
    X(xfnLOGNORM_DIST, xeftNormal, 814, 3, 3, "LOGNORM.DIST") \
    X(xfnF_TEST, xeftNormal, 815, 2, 2, "F.TEST") \
    X(xfnERFC, xeftNormal, 816, 1, 1, "ERFC") \
    X(xfnERFC_PRECISE, xeftNormal, 817, 1, 1, "ERFC.PRECISE") \
    X(xfnAGGREGATE, xeftNormal, 818, 3, 254, "AGGREGATE") \
    X(xfnSTDEV_S, xeftNormal, 819, 1, 254, "STDEV.S") \
    X(xfnSTDEV_P, xeftNormal, 820, 1, 254, "STDEV.P") \
    X(xfnVAR_S, xeftNormal, 821, 1, 254, "VAR.S") \
    X(xfnVAR_P, xeftNormal, 822, 1, 254, "VAR.P") \
    X(xfnMODE_SNGL, xeftNormal, 823, 1, 254, "MODE.SNGL") \
    X(xfnPERCENTILE_INC, xeftNormal, 824, 2, 3, "PERCENTILE.INC") \
    X(xfnQUARTILE_INC, xeftNormal, 825, 2, 3, "QUARTILE.INC") \
    X(xfnPERCENTILE_EXC, xeftNormal, 826, 2, 2, "PERCENTILE.EXC") \
    X(xfnQUARTILE_EXC, xeftNormal, 827, 2, 3, "QUARTILE.EXC") \
    X(xfnAVERAGEIF, xeftNormal, 828, 2, 3, "AVERAGEIF") \
    X(xfnAVERAGEIFS, xeftNormal, 829, 2, 254, "AVERAGEIFS") \
    X(xfnCEILING_PRECISE, xeftNormal, 830, 1, 2, "CEILING.PRECISE") \
    X(xfnCHISQ_DIST, xeftNormal, 831, 3, 3, "CHISQ.DIST") \
    X(xfnCONFIDENCE_T, xeftNormal, 832, 3, 3, "CONFIDENCE.T") \
    X(xfnCOUNTIFS, xeftNormal, 833, 2, 254, "COUNTIFS") \
    X(xfnCOVARIANCE_S, xeftNormal, 834, 2, 2, "COVARIANCE.S") \
    X(xfnERF_PRECISE, xeftNormal, 835, 1, 1, "ERF.PRECISE") \
    X(xfnF_DIST, xeftNormal, 836, 4, 4, "F.DIST") \
    X(xfnFLOOR_PRECISE, xeftNormal, 837, 1, 2, "FLOOR.PRECISE") \
    X(xfnGAMMALN_PRECISE, xeftNormal, 838, 1, 1, "GAMMALN.PRECISE") \
    X(xfnIFERROR, xeftNormal, 839, 2, 2, "IFERROR") \
    X(xfnISO_CEILING, xeftNormal, 840, 1, 2, "ISO.CEILING") \
    X(xfnMODE_MULT, xeftNormal, 841, 1, 254, "MODE.MULT") \
    X(xfnNETWORKDAYS_INTL, xeftNormal, 842, 2, 4, "NETWORKDAYS.INTL") \
    X(xfnPERCENTRANK_EXC, xeftNormal, 843, 2, 3, "PERCENTRANK.EXC") \
    X(xfnSUMIFS, xeftNormal, 844, 3, 254, "SUMIFS") \
    X(xfnWORKDAY_INTL, xeftNormal, 845, 2, 4, "WORKDAY.INTL") \
    X(xfnBETA_DIST, xeftNormal, 846, 4, 6, "BETA.DIST") \
    X(xfnBETA_INV, xeftNormal, 847, 3, 5, "BETA.INV") \
    X(xfnBINOM_DIST, xeftNormal, 848, 4, 4, "BINOM.DIST") \
    X(xfnCHISQ_DIST_RT, xeftNormal, 849, 2, 2, "CHISQ.DIST.RT") \
    X(xfnCHISQ_TEST, xeftNormal, 850, 2, 2, "CHISQ.TEST") \
    X(xfnCONFIDENCE_NORM, xeftNormal, 851, 3, 3, "CONFIDENCE.NORM") \
    X(xfnCOVARIANCE_P, xeftNormal, 852, 2, 2, "COVARIANCE.P") \
    X(xfnEXPON_DIST, xeftNormal, 853, 3, 3, "EXPON.DIST") \
    X(xfnF_DIST_RT, xeftNormal, 854, 3, 3, "F.DIST.RT") \
    X(xfnGAMMA_DIST, xeftNormal, 855, 4, 4, "GAMMA.DIST") \
    X(xfnHYPGEOM_DIST, xeftNormal, 856, 5, 5, "HYPGEOM.DIST") \
    X(xfnNEGBINOM_DIST, xeftNormal, 857, 4, 4, "NEGBINOM.DIST") \
    X(xfnNORM_DIST, xeftNormal, 858, 4, 4, "NORM.DIST") \
    X(xfnNORM_S_DIST, xeftNormal, 859, 2, 2, "NORM.S.DIST") \
    X(xfnPERCENTRANK_INC, xeftNormal, 860, 2, 3, "PERCENTRANK.INC") \
    X(xfnPOISSON_DIST, xeftNormal, 861, 3, 3, "POISSON.DIST") \
    X(xfnRANK_EQ, xeftNormal, 862, 2, 3, "RANK.EQ") \
    X(xfnT_TEST, xeftNormal, 863, 4, 4, "T.TEST") \
    X(xfnWEIBULL_DIST, xeftNormal, 864, 4, 4, "WEIBULL.DIST") \
    X(xfnZ_TEST, xeftNormal, 865, 2, 3, "Z.TEST") \
    X(xfnWORKDAY, xeftNormal, 866, 2, 3, "WORKDAY") \
    X(xfnNETWORKDAYS, xeftNormal, 867, 2, 3, "NETWORKDAYS") \
    X(xfnACCRINT, xeftNormal, 868, 4, 7, "ACCRINT") \
    X(xfnEOMONTH, xeftNormal, 869, 2, 2, "EOMONTH") \
    X(xfnYEARFRAC, xeftNormal, 870, 2, 3, "YEARFRAC") \
    X(xfnXIRR, xeftNormal, 871, 2, 3, "XIRR") \
    X(xfnXNPV, xeftNormal, 872, 3, 3, "XNPV") \
    X(xfnEDATE, xeftNormal, 873, 2, 2, "EDATE") \
    X(xfnFMOD, xeftNormal, 9000, 2, 2, "FMOD")
// clang-format on

// The functions a routine of the value stack computes, in ascending id order: each row is
// X(constant, the call on the stack s, volatile), where n is the argument count and AId the
// function's id. A volatile function marks the formula for evaluation on every pass. It makes
// the evaluator's routine table (CallRoutine); the functions not listed are computed inline.
// clang-format off
#define XLS_ROUTINES(X) \
    X(xfnCOUNT, DoCount(n), false) \
    X(xfnSUM, DoSum(n), false) \
    X(xfnAVERAGE, DoAverage(n), false) \
    X(xfnMIN, DoMin(n), false) \
    X(xfnMAX, DoMax(n), false) \
    X(xfnNPV, DoNPV(n), false) \
    X(xfnSTDEV, DoStDev(n), false) \
    X(xfnVALUE, DoValue(), false) \
    X(xfnAND, DoAND(n), false) \
    X(xfnOR, DoOR(n), false) \
    X(xfnVAR, DoVar(n), false) \
    X(xfnPV, DoAnnuity(AId, n), false) \
    X(xfnFV, DoAnnuity(AId, n), false) \
    X(xfnNPER, DoAnnuity(AId, n), false) \
    X(xfnPMT, DoAnnuity(AId, n), false) \
    X(xfnRATE, DoAnnuity(AId, n), false) \
    X(xfnMIRR, DoMIRR(), false) \
    X(xfnDATE, DoDate(), true) \
    X(xfnTIME, DoTime(), true) \
    X(xfnSEARCH, DoSearch(n, false), false) \
    X(xfnTYPE, DoType(), false) \
    X(xfnCHOOSE, DoChoose(n), false) \
    X(xfnREPLACE, DoReplace(), false) \
    X(xfnSUBSTITUTE, DoSubstitute(n), false) \
    X(xfnFIND, DoSearch(n, true), false) \
    X(xfnSLN, DoSLN(), false) \
    X(xfnSYD, DoSYD(), false) \
    X(xfnDDB, DoDDB(n), false) \
    X(xfnCLEAN, DoClean(), false) \
    X(xfnIPMT, DoIPMT(n), false) \
    X(xfnPPMT, DoPPMT(n), false) \
    X(xfnCOUNTA, DoCountA(n), false) \
    X(xfnPRODUCT, DoProduct(n), false) \
    X(xfnSTDEVP, DoStdevp(n), false) \
    X(xfnVARP, DoVarp(n), false) \
    X(xfnTRUNC, DoTrunc(n), false) \
    X(xfnFINDB, DoSearch(n, true), false) \
    X(xfnSEARCHB, DoSearch(n, false), false) \
    X(xfnREPLACEB, DoReplace(), false) \
    X(xfnROUNDUP, DoRoundUp(), false) \
    X(xfnROUNDDOWN, DoTrunc(2), false) \
    X(xfnVDB, DoVDB(n), false) \
    X(xfnMEDIAN, DoMedian(n), false) \
    X(xfnDB, DoDB(n), false) \
    X(xfnERROR_TYPE, DoError_Type(), false) \
    X(xfnAVEDEV, DoAveDev(n), false) \
    X(xfnFISHER, DoFisher(), false) \
    X(xfnFISHERINV, DoFisherInv(), false) \
    X(xfnFLOOR, DoFloor(), false) \
    X(xfnCEILING, DoCeiling(), false) \
    X(xfnSTANDARDIZE, DoStandardize(), false) \
    X(xfnODD, DoOdd(), false) \
    X(xfnPROB, DoProb(n), false) \
    X(xfnDEVSQ, DoDevSq(n), false) \
    X(xfnGEOMEAN, DoGeomean(n), false) \
    X(xfnHARMEAN, DoHarmean(n), false) \
    X(xfnSUMSQ, DoSumsq(n), false) \
    X(xfnKURT, DoKurt(n), false) \
    X(xfnSKEW, DoSkew(n), false) \
    X(xfnLARGE, DoLarge(), false) \
    X(xfnSMALL, DoSmall(), false) \
    X(xfnQUARTILE, DoQuartile(), false) \
    X(xfnPERCENTILE, DoPercentile(), false) \
    X(xfnMODE, DoMode(n), false) \
    X(xfnTRIMMEAN, DoTrimMean(), false) \
    X(xfnCONCATENATE, DoConcatenate(n), false) \
    X(xfnPOWER, DoPower(), false) \
    X(xfnRADIANS, DoRadians(), false) \
    X(xfnDEGREES, DoDegrees(), false) \
    X(xfnSUBTOTAL, DoSubtotal(n), false) \
    X(xfnISPMT, DoISPMT(), false) \
    X(xfnROMAN, DoRoman(n), false) \
    X(xfnHYPERLINK, DoHyperlink(n), false) \
    X(xfnPHONETIC, DoPhonetic(), false) \
    X(xfnAVERAGEA, DoAveragea(n), false) \
    X(xfnMAXA, DoMaxa(n), false) \
    X(xfnMINA, DoMina(n), false) \
    X(xfnSTDEVPA, DoStdevpa(n), false) \
    X(xfnVARPA, DoVarpa(n), false) \
    X(xfnSTDEVA, DoStdeva(n), false) \
    X(xfnVARA, DoVara(n), false) \
    X(xfnQUOTIENT, DoQuotient(), false) \
    X(xfnAGGREGATE, DoAggregate(n), false) \
    X(xfnSTDEV_S, DoStDev(n), false) \
    X(xfnSTDEV_P, DoStdevp(n), false) \
    X(xfnVAR_S, DoVar(n), false) \
    X(xfnVAR_P, DoVarp(n), false) \
    X(xfnMODE_SNGL, DoMode(n), false) \
    X(xfnPERCENTILE_EXC, DoPercentile_Exc(), false) \
    X(xfnCEILING_PRECISE, DoCeiling_Precise(n), false) \
    X(xfnFLOOR_PRECISE, DoFloor_Precise(n), false) \
    X(xfnIFERROR, DoIferror(), false) \
    X(xfnISO_CEILING, DoCeiling_Precise(n), false) \
    X(xfnWORKDAY, DoWorkday(n), false) \
    X(xfnNETWORKDAYS, DoNetWorkdays(n), false) \
    X(xfnACCRINT, DoAccrInt(n), false)
// clang-format on
