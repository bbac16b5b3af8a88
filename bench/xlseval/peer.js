// node peer.js SHEET: HyperFormula builds the bench's sheet as bench_xlseval wrote it (parse and
// evaluate every formula) and sums the formulas' values: numbers, and TRUE as 1.
const fs = require('fs');
const { HyperFormula } = require('hyperformula');
const rows = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter(Boolean)
  .map(l => l.split('\t').map((c, i) => (i === 0 ? Number(c) : c)));
const count = rows.reduce((n, r) => n + r.length - 2, 0);
const t0 = process.hrtime.bigint();
const hf = HyperFormula.buildFromArray(rows, { licenseKey: 'gpl-v3' });
const s = Number(process.hrtime.bigint() - t0) / 1e9;
let sum = 0;
for (const row of hf.getSheetValues(0))
  for (const v of row.slice(2)) sum += typeof v === 'number' ? v : v === true ? 1 : 0;
console.log(`peer: ${count} formulas in ${s.toFixed(3)} s, sum ${sum.toFixed(6)}`);
