// The shipped wasm on older phones: it holds no tail-call instruction (browsers without
// tail calls refuse the whole module), and a long chain of awaits still completes in it.
'use strict';
const {describe, it} = require('node:test');
const assert = require('node:assert/strict');
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const {pagePath, OpenPage, SuiteBrowser} = require('./browser');

// The wasm as the page carries it: base64 of its gzip in a text script.
function ShippedWasm() {
  const html = fs.readFileSync(pagePath, 'utf8');
  const m = html.match(/<script type="text\/plain" id="poseway-wasm">([^<]*)<\/script>/);
  assert.ok(m, 'the page holds its wasm');
  return zlib.gunzipSync(Buffer.from(m[1], 'base64'));
}

describe('web page wasm', {timeout: 300000}, () => {
  it('keeps the whole page within 3 MB, and its fonts cut to what the game shows', () => {
    assert.ok(fs.statSync(pagePath).size <= 3000000, `${fs.statSync(pagePath).size} bytes`);
    const html = fs.readFileSync(pagePath, 'utf8');
    const m = html.match(/<script type="text\/plain" id="poseway-content">([^<]*)<\/script>/);
    assert.ok(m, 'the page holds its content');
    const pack = zlib.gunzipSync(Buffer.from(m[1], 'base64'));
    const index = JSON.parse(pack.subarray(4, 4 + pack.readUInt32LE(0)).toString('utf8'));
    const fonts = index.filter(([file]) => file.endsWith('.ttf'));
    assert.equal(fonts.length, 2);
    for (const [file, size] of fonts) assert.ok(size < 100000, `${file}: ${size} bytes`);
    assert.ok(!index.some(([file]) => file === 'README.md'), 'the authors\' guide stays out');
  });
  it('holds no tail-call instruction and validates without tail calls', () => {
    const wasm = ShippedWasm();
    const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'poseway-wasm-'));
    const file = path.join(tmp, 'poseway.wasm');
    fs.writeFileSync(file, wasm);
    try {
      const code = execFileSync('wasm-objdump', ['-d', file], {encoding: 'utf8', maxBuffer: 1 << 30});
      assert.ok(/\bcall\b/.test(code), 'the disassembly holds the code');
      const tail = code.split('\n').filter((l) => /\breturn_call(_indirect)?\b/.test(l));
      assert.deepEqual(tail.slice(0, 3), [], `${tail.length} tail calls`);
      // Node's engine with tail calls off, as in the browsers of older phones.
      const valid = execFileSync(process.execPath, ['--no-experimental-wasm-return-call', '-e',
        'process.stdout.write(String(WebAssembly.validate(require("fs").readFileSync(process.argv[1]))))', file],
      {encoding: 'utf8'});
      assert.equal(valid, 'true');
    } finally {
      fs.rmSync(tmp, {recursive: true, force: true});
    }
  });

  describe('in the browser', () => {
    const suite = SuiteBrowser();

    it('awaits a chain of 100,000 tasks, each awaiting the next, without running out of stack', async () => {
      const s = await OpenPage(suite.browser);
      await s.page.waitForFunction('window.poseway && window.poseway.firstFrame', {timeout: 60000});
      assert.equal(await s.page.evaluate('window.poseway.taskChain(100000)'), 100000);
      assert.deepEqual(s.errors, []);
      await s.page.close();
    });
  });
});
