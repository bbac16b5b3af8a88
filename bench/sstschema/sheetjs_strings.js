// Prints the seconds SheetJS takes to read the package (its shared strings), warm in one process
// (a first read before the clock), the median of RUNS (third argument, default 5); then the
// number of strings and their total length in bytes of UTF-8.
const XLSX = require("xlsx");
const fs = require("fs");
const data = fs.readFileSync(process.argv[2]);
const runs = Number(process.argv[3] || 5);
const times = [];
let wb = XLSX.read(data, { type: "buffer" });
for (let i = 0; i < runs; ++i) {
  const t0 = process.hrtime.bigint();
  wb = XLSX.read(data, { type: "buffer" });
  times.push(Number(process.hrtime.bigint() - t0) / 1e9);
}
times.sort((a, b) => a - b);
// SheetJS adds an empty entry of its own; the bench part holds no empty string.
const sst = (wb.Strings || []).filter((s) => s && s.t);
let chars = 0;
for (const s of sst) chars += Buffer.byteLength(s.t, "utf8");
console.log(times[Math.floor(times.length / 2)], sst.length, chars);
