// node sheetjs_read.js FILE.xlsx [RUNS [CELLS]]: SheetJS reading the package (dense sheets, no
// formatted texts: its fast path) and walking its first sheet, RUNS times in this process
// (default 1). Prints the median seconds, the cells, formulas, the sum of the numbers and the
// characters of the texts; with CELLS, every cell's value is written there after the last run
// ("row col value": a number in 17 digits, a text after "'", anything else "#").
const XLSX = require("xlsx");
const fs = require("fs");
const runs = Number(process.argv[3] || 1);
const times = [];
let cells, formulas, sum, chars, ws;
for (let run = 0; run < runs; ++run) {
  const t0 = process.hrtime.bigint();
  const wb = XLSX.read(fs.readFileSync(process.argv[2]), { type: "buffer", dense: true, cellText: false });
  ws = wb.Sheets[wb.SheetNames[0]];
  cells = formulas = sum = chars = 0;
  for (const row of ws) {
    if (!row) continue;
    for (const c of row) {
      if (!c) continue;
      cells++;
      if (c.f) formulas++;
      if (c.t === "n") sum += c.v;
      else if (c.t === "s") chars += Buffer.byteLength(c.v);
    }
  }
  times.push(Number(process.hrtime.bigint() - t0) / 1e9);
}
if (process.argv[4]) {
  const lines = [];
  ws.forEach((row, r) => row && row.forEach((c, col) => {
    if (!c) return;
    const v = c.t === "n" ? c.v.toPrecision(17) : c.t === "s" ? "'" + c.v : "#";
    lines.push(`${r}\t${col}\t${v}`);
  }));
  fs.writeFileSync(process.argv[4], lines.join("\n") + "\n");
}
times.sort((a, b) => a - b);
console.log(times[Math.floor(times.length / 2)].toFixed(3), cells, formulas, sum.toFixed(6), chars);
