// Prints the seconds SheetJS takes to read the package (dense sheets, no formatted cell texts:
// its fast path for reading values), the cells and formulas of its sheet, and the seconds it
// takes to write the workbook back into a package in the folder given second: medians of RUNS
// (third argument, default 5), warm (a first read before the clock).
const XLSX = require("xlsx");
const fs = require("fs");
const path = require("path");
const data = fs.readFileSync(process.argv[2]);
const runs = Number(process.argv[4] || 5);
const options = { type: "buffer", dense: true, cellText: false };
const median = v => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];
const seconds = t0 => Number(process.hrtime.bigint() - t0) / 1e9;
let wb = XLSX.read(data, options);
const reads = [], writes = [];
for (let i = 0; i < runs; ++i) {
  let t0 = process.hrtime.bigint();
  wb = XLSX.read(data, options);
  reads.push(seconds(t0));
  t0 = process.hrtime.bigint();
  fs.writeFileSync(path.join(process.argv[3], "sheetjs.xlsx"),
    XLSX.write(wb, { type: "buffer", bookType: "xlsx" }));
  writes.push(seconds(t0));
}
const ws = wb.Sheets["S"];
// A dense sheet keeps its rows in "!data" (or is itself the array of rows in older releases).
const rows = ws["!data"] || (Array.isArray(ws) ? ws : null);
let cells = 0, formulas = 0;
const count = c => {
  if (!c) return;
  cells++;
  if (c.f) formulas++;
};
if (rows) {
  for (const row of rows) if (row) for (const c of row) count(c);
} else {
  for (const k of Object.keys(ws)) if (k[0] !== "!") count(ws[k]);
}
console.log(median(reads), cells, formulas, median(writes));
