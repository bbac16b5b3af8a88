// node peer.js COUNT IN OUT: HyperFormula's normalizeFormula over the texts of IN ("=TEXT\t..."
// lines as bench_xlsfmla writes them), COUNT texts in all; OUT as bench_xlsfmla writes it.
const fs = require('fs');
const { HyperFormula } = require('hyperformula');
const [count, inFile, outFile] = [Number(process.argv[2]), process.argv[3], process.argv[4]];
const texts = fs.readFileSync(inFile, 'utf8').split('\n').filter(Boolean)
  .map(l => l.split('\t')[0].replace(/\\n/g, '\n').replace(/\\t/g, '\t'));
const hf = HyperFormula.buildEmpty({ licenseKey: 'gpl-v3' });
const outs = new Array(texts.length).fill('');
const t0 = process.hrtime.bigint();
for (let k = 0; k < count; ++k) {
  const i = k % texts.length;
  try { outs[i] = hf.normalizeFormula(texts[i]); } catch (e) { outs[i] = ''; }
}
const s = Number(process.hrtime.bigint() - t0) / 1e9;
console.log(`peer: ${count} texts in ${s.toFixed(3)} s, ${(s * 1e9 / count).toFixed(0)} ns/text`);
fs.writeFileSync(outFile, texts.map((t, i) => `${t.replace(/\n/g, '\\n')}\t${outs[i].replace(/\n/g, '\\n')}`).join('\n') + '\n');
