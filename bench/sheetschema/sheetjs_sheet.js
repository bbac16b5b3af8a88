// Prints the seconds SheetJS takes to read the package, the cells and formulas of its sheet, and
// the seconds it takes to write the workbook back into a package in the folder given second.
const XLSX = require("xlsx");
const fs = require("fs");
const path = require("path");
const data = fs.readFileSync(process.argv[2]);
let t0 = process.hrtime.bigint();
const wb = XLSX.read(data, { type: "buffer" });
const read = Number(process.hrtime.bigint() - t0) / 1e9;
const ws = wb.Sheets["S"];
let cells = 0, formulas = 0;
for (const k of Object.keys(ws)) {
  if (k[0] === "!") continue;
  cells++;
  if (ws[k].f) formulas++;
}
t0 = process.hrtime.bigint();
fs.writeFileSync(path.join(process.argv[3], "sheetjs.xlsx"), XLSX.write(wb, { type: "buffer", bookType: "xlsx" }));
const write = Number(process.hrtime.bigint() - t0) / 1e9;
console.log(read, cells, formulas, write);
