// Failures before the first frame in headless Chromium: a browser without WebGL 2, a wasm the
// browser cannot compile, a browser that cannot unpack the page and damaged content each show
// one plain line on the page, the detail in small print under it and on the console, as a bad
// address does; the game does not start.
'use strict';
const {describe, it, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const {root, pagePath, Launch, OpenPage} = require('./browser');
const {DecodePng} = require('./png');

const shotDir = process.env.POSEWAY_WEB_SHOTS || path.join(root, 'build/web');

// The page with one content file cut in half: the pack is rewritten as app/web/pack.js writes it.
function PageWithCutFile(name, out) {
  const html = fs.readFileSync(pagePath, 'utf8');
  const re = /(<script type="text\/plain" id="poseway-content">)([^<]*)(<\/script>)/;
  const pack = zlib.gunzipSync(Buffer.from(html.match(re)[2], 'base64'));
  const n = pack.readUInt32LE(0);
  const index = JSON.parse(pack.subarray(4, 4 + n).toString('utf8'));
  let at = 4 + n;
  const files = index.map(([file, size]) => {
    const bytes = pack.subarray(at, at + size);
    at += size;
    return [file, file === name ? bytes.subarray(0, size >> 1) : bytes];
  });
  assert.ok(files.some(([file]) => file === name), `the pack holds ${name}`);
  const newIndex = Buffer.from(JSON.stringify(files.map(([file, bytes]) => [file, bytes.length])));
  const head = Buffer.alloc(4);
  head.writeUInt32LE(newIndex.length, 0);
  const packed = zlib.gzipSync(Buffer.concat([head, newIndex, ...files.map(([, bytes]) => bytes)])).toString('base64');
  fs.writeFileSync(out, html.replace(re, (m, open, body, close) => open + packed + close));
}

// [name, the page's line, the detail's start, what else the detail holds, how the page is broken]
const cases = [
  ['no-webgl2', 'This browser cannot draw the game.', 'WebGL 2 context', 'gave none',
    {prepare: (page) => page.evaluateOnNewDocument(() => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
        return type === 'webgl2' ? null : getContext.call(this, type, ...rest);
      };
    })}],
  // The browser's own compiler refuses the module: its first bytes are no longer a wasm's.
  ['wasm', 'This browser cannot run the game.', 'CompileError: WebAssembly.instantiate()', 'magic',
    {prepare: (page) => page.evaluateOnNewDocument(() => {
      const instantiate = WebAssembly.instantiate;
      WebAssembly.instantiate = function (bytes, imports) {
        const spoilt = new Uint8Array(bytes).slice();
        spoilt[0] = 0xff;
        return instantiate.call(WebAssembly, spoilt, imports);
      };
    })}],
  // Safari before 16.4, which cannot unpack what the page carries.
  ['no-decompression', 'This browser cannot run the game.', 'DecompressionStream', 'has none',
    {prepare: (page) => page.evaluateOnNewDocument(() => {
      delete window.DecompressionStream;
    })}],
  ['content', "The game's files are damaged.", 'scenes/game.json: line ', 'expected valid JSON',
    {cut: 'scenes/game.json'}],
];

describe('web page failures', {timeout: 300000}, () => {
  let browser, tmp;
  before(async () => {
    browser = await Launch();
    tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'poseway-errors-'));
  });
  after(async () => {
    if (browser) await browser.close();
    if (tmp) fs.rmSync(tmp, {recursive: true, force: true});
  });

  for (const [name, sentence, start, holds, how] of cases) {
    it(`shows "${sentence}" over the detail when ${name} fails`, async () => {
      let file = pagePath;
      if (how.cut) {
        file = path.join(tmp, `${name}.html`);
        PageWithCutFile(how.cut, file);
      }
      const s = await OpenPage(browser, '', 1, undefined, how.prepare || null, file);
      await s.page.waitForSelector('#loading small', {timeout: 60000});
      await new Promise((r) => setTimeout(r, 300));
      const shown = await s.page.evaluate(() => {
        const el = document.getElementById('loading');
        return {
          line: el.firstChild.textContent,
          detail: el.querySelector('small').textContent,
          lines: el.childNodes.length,
          red: getComputedStyle(el).color,
          visible: getComputedStyle(el).display !== 'none',
          smaller: parseFloat(getComputedStyle(el.querySelector('small')).fontSize) <
            parseFloat(getComputedStyle(el).fontSize),
        };
      });
      assert.equal(shown.line, sentence);
      assert.ok(shown.detail.startsWith(start) && shown.detail.includes(holds), shown.detail);
      // Nothing meant for developers reaches the player.
      assert.doesNotMatch(shown.detail, /Aborted|ASSERTIONS|RuntimeError/);
      assert.deepEqual([shown.lines, shown.red, shown.visible, shown.smaller], [2, 'rgb(255, 138, 128)', true, true]);
      assert.ok(s.lines.some((l) => l.includes(shown.detail)), 'on the console: ' + s.lines.join(' | '));
      assert.equal(await s.page.evaluate('window.poseway.firstFrame'), false);
      assert.deepEqual(s.errors, []);
      const png = Buffer.from(await s.page.screenshot({type: 'png'}));
      fs.mkdirSync(shotDir, {recursive: true});
      fs.writeFileSync(path.join(shotDir, `web-failure-${name}.png`), png);
      // The line stands out from the page's dark background where it is written.
      const img = DecodePng(png);
      const box = await s.page.evaluate(() => {
        const r = document.getElementById('loading').firstChild.parentElement.getBoundingClientRect();
        return {top: r.top, bottom: r.bottom};
      });
      let red = 0;
      for (let y = Math.floor(box.top); y < Math.ceil(box.bottom) && y < img.height; ++y)
        for (let x = 0; x < img.width; ++x) {
          const i = (y * img.width + x) * 4;
          if (img.rgba[i] > 180 && img.rgba[i + 1] < 160) ++red;
        }
      assert.ok(red > 50, `${red} red pixels where the line is`);
      await s.page.close();
    });
  }
});
