// Formula cases evaluated against small workbooks built in memory. A case is one line of tab-
// separated fields: ID, INPUTS, FORMULA and an optional AREA.
//   INPUTS  items separated by ";" (outside quotes): REF=VALUE with REF an A1 cell, optionally
//           "Sheet!"-qualified (sheets are made on first use after Sheet1), VALUE a number in
//           the run's format settings, "text" ("" for a quote), TRUE, FALSE or an error
//           (#N/A ...), or nothing for an empty cell (REF=); REF==FORMULA for a formula cell (the
//           workbook is recalculated after the values, each formula cell after those it reads);
//           hide=N:M for rows N to M of the first sheet hidden; or @NAME=TEXT for a workbook-level
//           defined name.
//   FORMULA the formula text, with or without "=", in the run's format settings.
//   AREA    empty: the formula stands in Z99; a cell (C5): it stands there as a plain formula;
//           an area (C5:E6, also C5:C5): an array formula over it, anchored at its first cell,
//           every cell reported.
// Lines that are empty or start with "#" are skipped.
#pragma once

#include "platform/rtl/FormatSettings.h"

#include <string>
#include <string_view>
#include <vector>

namespace xlscalc {

struct TCalcCase {
    std::string Id, Inputs, Formula, Area;
    int32_t Line = 0;
};

// One reported value: Key is the id, or "ID@REF" for a cell of an array area. Kind is n, s, b
// or e (the value), or x when the case could not run (Value is the reason).
struct TCalcResult {
    std::string Key;
    char Kind = 'x';
    std::string Value;
};

// False with a message naming the line for a line without a formula field.
bool ParseCases(std::string_view AText, std::vector<TCalcCase>& ACases, std::string& AError);

// Evaluates one case in a fresh workbook; AFormat reads inputs and formula text (the file form
// when it is the invariant settings).
std::vector<TCalcResult> RunCase(const TCalcCase& ACase, const rtl::TFormatSettings& AFormat);

// The shortest text that reads back to the same double, as Python writes a float without a
// trailing ".0": 0.1, 1e-05, 1e+16, 45000.
std::string ShortestNumber(double AValue);
// "\\", TAB, LF and CR escaped.
std::string EscapeText(std::string_view AText);
// "ID<TAB>KIND<TAB>VALUE".
std::string ResultLine(const TCalcResult& AResult);
// The lines of one case's results: a plain formula's value as ResultLine, an array formula's on
// one line "ID<TAB>a<TAB>REF:VALUE;REF:VALUE..." in reading order, a text quoted ("" for a
// quote, escaped as EscapeText), a number, TRUE, FALSE or an error as it stands.
std::vector<std::string> ResultLines(const std::vector<TCalcResult>& AResults);

} // namespace xlscalc
