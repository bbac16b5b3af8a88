// Prints the seconds SheetJS takes to read the package and walk its first sheet, the cells,
// formulas, the sum of the numbers and the characters of the texts.
const XLSX = require("xlsx");
const fs = require("fs");
const t0 = process.hrtime.bigint();
const wb = XLSX.read(fs.readFileSync(process.argv[2]), { type: "buffer" });
const ws = wb.Sheets[wb.SheetNames[0]];
let cells = 0, formulas = 0, sum = 0, chars = 0;
for (const k of Object.keys(ws)) {
  if (k[0] === "!") continue;
  const c = ws[k];
  cells++;
  if (c.f) formulas++;
  if (c.t === "n") sum += c.v;
  else if (c.t === "s") chars += Buffer.byteLength(c.v);
}
console.log(Number(process.hrtime.bigint() - t0) / 1e9, cells, formulas, sum.toFixed(6), chars);
