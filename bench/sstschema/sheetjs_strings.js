// Prints the seconds SheetJS takes to read the package (its shared strings), the number of
// strings and their total length in bytes of UTF-8.
const XLSX = require("xlsx");
const fs = require("fs");
const data = fs.readFileSync(process.argv[2]);
const t0 = process.hrtime.bigint();
const wb = XLSX.read(data, { type: "buffer" });
const t = Number(process.hrtime.bigint() - t0) / 1e9;
// SheetJS adds an empty entry of its own; the bench part holds no empty string.
const sst = (wb.Strings || []).filter((s) => s && s.t);
let chars = 0;
for (const s of sst) chars += Buffer.byteLength(s.t, "utf8");
console.log(t, sst.length, chars);
