// node sheetjs_write.js SHEET.tsv OUT.xlsx: SheetJS writes the bench's sheet. The file's values
// are read before the clock (numbers parsed, formulas and texts told apart), as ours are; inside
// it the cells are made (their addresses and cell objects), the workbook built and written
// (formulas as formulas; shared strings, deflated, as the others write). Prints the seconds.
const XLSX = require('xlsx');
const fs = require('fs');
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n');
if (lines[lines.length - 1] === '') lines.pop();
const rows = lines.map(line => line.split('\t').map(c => {
  if (c === '') return null;
  if (c[0] === '=') return { formula: c.slice(1) };
  const n = Number(c);
  return Number.isNaN(n) ? c : n;
}));
const t0 = process.hrtime.bigint();
const ws = {};
let cols = 0;
rows.forEach((row, r) => row.forEach((v, k) => {
  if (v === null) return;
  cols = Math.max(cols, k + 1);
  const addr = XLSX.utils.encode_cell({ r, c: k });
  if (typeof v === 'number') ws[addr] = { t: 'n', v };
  else if (typeof v === 'string') ws[addr] = { t: 's', v };
  else ws[addr] = { t: 'n', f: v.formula };
}));
ws['!ref'] = XLSX.utils.encode_range({ s: { r: 0, c: 0 }, e: { r: rows.length - 1, c: cols - 1 } });
const wb = XLSX.utils.book_new();
XLSX.utils.book_append_sheet(wb, ws, 'S');
XLSX.writeFile(wb, process.argv[3], { bookSST: true, compression: true });
console.log((Number(process.hrtime.bigint() - t0) / 1e9).toFixed(3));
