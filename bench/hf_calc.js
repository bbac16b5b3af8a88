// node hf_calc.js SHEET.tsv [INPUT RUNS [CELLS]]: HyperFormula on the sheet a benchmark wrote (one row a
// line, cells separated by tabs, "=" starting a formula, numbers as numbers, empty cells null).
// Without INPUT the timed work is buildFromArray (parse and evaluate every formula once); with
// --fill for INPUT (node hf_calc.js SHEET.tsv --fill [CELLS]) the sheet's values are built
// untimed and the timed work is putting every formula into its cell (one batch: each parsed,
// stored and evaluated once), as a benchmark whose own side fills the formulas times it; with
// INPUT (an A1 reference every formula reads) the sheet is built untimed and the input cell is
// set RUNS times, each time recomputing its dependents: the median is printed, the last value
// set being the input's own; one set before the clock is counted, and the run fails unless it
// recomputed every formula cell (so the clock is around the whole recalculation). Prints:
// seconds, formula cells, the sum of their numbers (TRUE 1), the characters of their texts;
// with CELLS, every formula cell's value is written there for cells_compare.py ("row col
// value": a number in 17 digits, TRUE 1, a text after "'", an error "#"). HyperFormula runs
// with useColumnIndex and is resolved from the working folder.
const fs = require('fs');
const { HyperFormula } = require(require.resolve('hyperformula', { paths: [process.cwd()] }));

const rows = fs.readFileSync(process.argv[2], 'utf8').split('\n');
if (rows.length && rows[rows.length - 1] === '') rows.pop();
const sheet = rows.map(l => l.split('\t').map(c => {
  if (c === '') return null;
  if (c[0] === '=') return c;
  const n = Number(c);
  return Number.isNaN(n) ? c : n;
}));
// useColumnIndex: lookups through its column index, its fast path for VLOOKUP and MATCH.
const config = {
  licenseKey: 'gpl-v3', maxRows: 1048576, maxColumns: 16384, useColumnIndex: true,
};
const now = () => Number(process.hrtime.bigint()) / 1e9;
let seconds;
let hf;
const fill = process.argv[3] === '--fill';
if (fill) {
  const formulas = [];
  const values = sheet.map((r, i) => r.map((c, j) => {
    if (typeof c === 'string' && c[0] === '=') {
      formulas.push([i, j, c]);
      return null;
    }
    return c;
  }));
  hf = HyperFormula.buildFromArray(values, config);
  const t0 = now();
  hf.batch(() => {
    for (const [row, col, f] of formulas) hf.setCellContents({ sheet: 0, col, row }, [[f]]);
  });
  seconds = now() - t0;
} else if (process.argv.length > 3) {
  const ref = process.argv[3].match(/^([A-Z]+)([0-9]+)$/);
  const col = [...ref[1]].reduce((n, ch) => n * 26 + ch.charCodeAt(0) - 64, 0) - 1;
  const row = Number(ref[2]) - 1;
  const runs = Number(process.argv[4] || 5);
  hf = HyperFormula.buildFromArray(sheet, config);
  const own = sheet[row][col];
  // Before the clock: how many formulas one set recomputes.
  const formulas = sheet.reduce(
    (n, r) => n + r.filter(c => typeof c === 'string' && c[0] === '=').length, 0);
  const evaluator = hf.evaluator;
  const recompute = evaluator.recomputeFormulaVertexValue; // from the prototype
  let recomputed = 0;
  evaluator.recomputeFormulaVertexValue = function (...args) {
    ++recomputed;
    return recompute.apply(this, args);
  };
  hf.setCellContents({ sheet: 0, col, row }, [[own + runs + 1]]);
  if (recomputed < formulas) {
    console.error(`HyperFormula recomputed ${recomputed} of ${formulas} formulas on a set`);
    process.exit(1);
  }
  delete evaluator.recomputeFormulaVertexValue;
  console.error(`HyperFormula recomputes all ${formulas} formulas on each set of the input`);
  const times = [];
  for (let i = 0; i < runs; ++i) {
    // A new value each time, the input's own last.
    const value = i === runs - 1 ? own : own + 1 + i;
    const t0 = now();
    hf.setCellContents({ sheet: 0, col, row }, [[value]]);
    times.push(now() - t0);
  }
  times.sort((a, b) => a - b);
  seconds = times[Math.floor(times.length / 2)];
} else {
  const t0 = now();
  hf = HyperFormula.buildFromArray(sheet, config);
  seconds = now() - t0;
}
let cells = 0, sum = 0, chars = 0;
const values = hf.getSheetValues(0);
const lines = [];
sheet.forEach((r, i) => r.forEach((c, j) => {
  if (typeof c !== 'string' || c[0] !== '=') return;
  ++cells;
  const v = values[i][j];
  if (typeof v === 'number') sum += v;
  else if (v === true) sum += 1;
  else if (typeof v === 'string') chars += v.length;
  const text = typeof v === 'number' ? v.toPrecision(17)
    : typeof v === 'boolean' ? (v ? '1' : '0')
    : typeof v === 'string' ? "'" + v : '#';
  lines.push(`${i}\t${j}\t${text}`);
}));
const cellsPath = fill ? process.argv[4] : process.argv[5];
if (cellsPath) fs.writeFileSync(cellsPath, lines.join('\n') + '\n');
console.log(`${seconds.toFixed(3)} ${cells} ${sum.toFixed(6)} ${chars}`);
