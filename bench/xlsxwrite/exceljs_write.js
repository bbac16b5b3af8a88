// node exceljs_write.js SHEET.tsv OUT.xlsx: ExcelJS's streaming writer writes the bench's sheet
// (rows made from the file before the clock starts; formulas as formulas, shared strings);
// prints the seconds of the write.
const ExcelJS = require('exceljs');
const fs = require('fs');
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n');
if (lines[lines.length - 1] === '') lines.pop();
const rows = lines.map(line => line.split('\t').map(c => {
  if (c === '') return null;
  if (c[0] === '=') return { formula: c.slice(1) };
  const n = Number(c);
  return Number.isNaN(n) ? c : n;
}));
(async () => {
  const t0 = process.hrtime.bigint();
  const wb = new ExcelJS.stream.xlsx.WorkbookWriter({ filename: process.argv[3],
    useSharedStrings: true, useStyles: false });
  const ws = wb.addWorksheet('S');
  for (const r of rows) ws.addRow(r).commit();
  ws.commit();
  await wb.commit();
  console.log((Number(process.hrtime.bigint() - t0) / 1e9).toFixed(3));
})();
