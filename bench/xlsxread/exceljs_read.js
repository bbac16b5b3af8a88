// Prints the seconds ExcelJS's streaming reader takes to walk the package's first sheet, the
// cells, formulas, the sum of the numbers and the characters of the texts.
const ExcelJS = require("exceljs");
(async () => {
  const t0 = process.hrtime.bigint();
  const reader = new ExcelJS.stream.xlsx.WorkbookReader(process.argv[2], {
    sharedStrings: "cache", hyperlinks: "ignore", styles: "ignore", worksheets: "emit" });
  let cells = 0, formulas = 0, sum = 0, chars = 0, first = true;
  for await (const ws of reader) {
    if (!first) break;
    first = false;
    for await (const row of ws) {
      row.eachCell((cell) => {
        cells++;
        let v = cell.value;
        if (v && typeof v === "object" && "formula" in v) { formulas++; v = v.result; }
        if (typeof v === "number") sum += v;
        else if (typeof v === "string") chars += Buffer.byteLength(v);
      });
    }
  }
  console.log(Number(process.hrtime.bigint() - t0) / 1e9, cells, formulas, sum.toFixed(6), chars);
})();
