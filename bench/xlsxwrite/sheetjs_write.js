// node sheetjs_write.js SHEET.tsv OUT.xlsx: SheetJS writes the bench's sheet (cells made from
// the file before the clock starts; formulas written as formulas; shared strings, deflated, as
// the others write); prints the seconds of the write.
const XLSX = require('xlsx');
const fs = require('fs');
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n');
if (lines[lines.length - 1] === '') lines.pop();
const ws = {};
let cols = 0;
lines.forEach((line, r) => line.split('\t').forEach((c, k) => {
  if (c === '') return;
  cols = Math.max(cols, k + 1);
  const addr = XLSX.utils.encode_cell({ r, c: k });
  if (c[0] === '=') ws[addr] = { t: 'n', f: c.slice(1) };
  else if (Number.isNaN(Number(c))) ws[addr] = { t: 's', v: c };
  else ws[addr] = { t: 'n', v: Number(c) };
}));
ws['!ref'] = XLSX.utils.encode_range({ s: { r: 0, c: 0 }, e: { r: lines.length - 1, c: cols - 1 } });
const t0 = process.hrtime.bigint();
const wb = XLSX.utils.book_new();
XLSX.utils.book_append_sheet(wb, ws, 'S');
XLSX.writeFile(wb, process.argv[3], { bookSST: true, compression: true });
console.log((Number(process.hrtime.bigint() - t0) / 1e9).toFixed(3));
