// hyperformula.js CASES.tsv...: HyperFormula's answer to every case, printed as
// "FAMILY/ID[@REF]<TAB>KIND<TAB>VALUE" like values.py (the oracle's third answer).
const fs = require('fs');
const path = require('path');
const { HyperFormula } = require('hyperformula');

function unescape(t) {
  return t.replace(/\\(.)/g, (_, c) => ({ t: '\t', n: '\n', r: '\r' }[c] || c));
}
function splitInputs(t) {
  const items = []; let cur = ''; let q = false;
  for (const c of t) {
    if (c === '"') q = !q;
    if (c === ';' && !q) { items.push(cur); cur = ''; } else cur += c;
  }
  if (cur) items.push(cur);
  return items;
}
function cellOf(ref) {
  const m = /^\$?([A-Z]+)\$?(\d+)$/.exec(ref);
  let col = 0;
  for (const ch of m[1]) col = col * 26 + ch.charCodeAt(0) - 64;
  return { col: col - 1, row: Number(m[2]) - 1 };
}
function refOf(col, row) {
  let s = ''; let c = col + 1;
  while (c > 0) { const r = (c - 1) % 26; s = String.fromCharCode(65 + r) + s; c = Math.floor((c - 1) / 26); }
  return s + (row + 1);
}
function value(text) {
  if (text.length >= 2 && text[0] === '"' && text.endsWith('"')) return text.slice(1, -1).replace(/""/g, '"');
  if (text === 'TRUE' || text === 'FALSE') return text === 'TRUE';
  if (text.startsWith('#')) return text;
  if (text === '') return null; // an empty cell
  return Number(text);
}
function kindValue(v) {
  if (v === null || v === undefined) return ['n', '0'];
  if (typeof v === 'boolean') return ['b', v ? 'TRUE' : 'FALSE'];
  if (typeof v === 'number') return ['n', String(v)];
  if (typeof v === 'object' && v.value) return ['e', v.value];
  return ['s', String(v)];
}
for (const file of process.argv.slice(2)) {
  const family = path.basename(file, '.tsv');
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (!line || line.startsWith('#')) continue;
    const [id, inputs = '', formula = '', area = ''] = line.split('\t').map(unescape);
    try {
      const sheets = { Sheet1: [], Sheet2: [] };
      const names = [];
      for (const item of splitInputs(inputs)) {
        const eq = item.indexOf('=');
        let ref = item.slice(0, eq); const text = item.slice(eq + 1);
        if (ref.startsWith('@')) { names.push([ref.slice(1), text]); continue; }
        let sheet = 'Sheet1';
        if (ref.includes('!')) [sheet, ref] = ref.split('!');
        sheets[sheet] = sheets[sheet] || [];
        const { col, row } = cellOf(ref);
        while (sheets[sheet].length <= row) sheets[sheet].push([]);
        sheets[sheet][row][col] = value(text);
      }
      const hf = HyperFormula.buildFromSheets(sheets, { licenseKey: 'gpl-v3', useArrayArithmetic: true });
      for (const [n, t] of names) hf.addNamedExpression(n, '=' + t);
      const [a1, a2] = (area || 'Z99').split(':');
      const anchor = cellOf(a1);
      const sheet = hf.getSheetId('Sheet1');
      hf.setCellContents({ sheet, col: anchor.col, row: anchor.row }, [['=' + formula.replace(/^=/, '')]]);
      if (a2) {
        const end = cellOf(a2);
        for (let r = anchor.row; r <= end.row; r++)
          for (let c = anchor.col; c <= end.col; c++) {
            const [k, v] = kindValue(hf.getCellValue({ sheet, col: c, row: r }));
            console.log(`${family}/${id}@${refOf(c, r)}\t${k}\t${v}`);
          }
      } else {
        const [k, v] = kindValue(hf.getCellValue({ sheet, col: anchor.col, row: anchor.row }));
        console.log(`${family}/${id}\t${k}\t${v}`);
      }
    } catch (e) {
      console.log(`${family}/${id}\tx\t${String(e.message || e).split('\n')[0]}`);
    }
  }
}
