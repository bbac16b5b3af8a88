// node exceljs_read.js FILE.xlsx [RUNS [CELLS]]: ExcelJS's streaming reader walking the
// package's first sheet, RUNS times in this process (default 1). Prints the median seconds, the
// cells, formulas, the sum of the numbers and the characters of the texts; with CELLS, every
// cell's value (a formula's cached result) is written there after the last run ("row col
// value": a number in 17 digits, a text after "'", anything else "#").
const ExcelJS = require("exceljs");
const fs = require("fs");
const runs = Number(process.argv[3] || 1);
(async () => {
  const times = [];
  let cells, formulas, sum, chars, lines;
  for (let run = 0; run < runs; ++run) {
    const keep = process.argv[4] && run === runs - 1;
    lines = [];
    const t0 = process.hrtime.bigint();
    const reader = new ExcelJS.stream.xlsx.WorkbookReader(process.argv[2], {
      sharedStrings: "cache", hyperlinks: "ignore", styles: "ignore", worksheets: "emit" });
    cells = formulas = sum = chars = 0;
    let first = true;
    for await (const ws of reader) {
      if (!first) break;
      first = false;
      for await (const row of ws) {
        row.eachCell((cell, col) => {
          cells++;
          let v = cell.value;
          if (v && typeof v === "object" && "formula" in v) { formulas++; v = v.result; }
          if (typeof v === "number") sum += v;
          else if (typeof v === "string") chars += Buffer.byteLength(v);
          if (keep) lines.push([row.number - 1, col - 1, v]);
        });
      }
    }
    times.push(Number(process.hrtime.bigint() - t0) / 1e9);
  }
  if (process.argv[4]) {
    fs.writeFileSync(process.argv[4], lines.map(([r, c, v]) => `${r}\t${c}\t${
      typeof v === "number" ? v.toPrecision(17) : typeof v === "string" ? "'" + v : "#"}`).join("\n") + "\n");
  }
  times.sort((a, b) => a - b);
  console.log(times[Math.floor(times.length / 2)].toFixed(3), cells, formulas, sum.toFixed(6), chars);
})();
