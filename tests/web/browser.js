// Opens the built page in the system's headless Chromium over the DevTools
// protocol (puppeteer-core; nothing downloads a browser), with a phone's
// viewport and touch, and collects the page's console lines.
'use strict';
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '../..');
const pagePath = process.env.POSEWAY_WEB_PAGE || path.join(root, 'build/web/poseway.html');

function FindChromium() {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      try {
        fs.accessSync(p, fs.constants.X_OK);
        return p;
      } catch (e) {}
    }
  }
  throw new Error('no chromium on PATH (./scripts/install-deps web installs it)');
}

async function Launch() {
  // These gave WebGL 2 without a GPU; the sandbox cannot run as root.
  const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: FindChromium(), headless: true, args, protocolTimeout: 240000});
}

// A phone in portrait: 390x844 CSS pixels, touch, the given device pixel ratio.
// `prepare(page)` runs before the page loads (stubs of browser features); `file` is another build of the page.
async function OpenPage(browser, query = '', scale = 1, size = {width: 390, height: 844}, prepare = null,
  file = pagePath) {
  const page = await browser.newPage();
  if (prepare) await prepare(page);
  await page.setViewport({...size, deviceScaleFactor: scale, isMobile: true, hasTouch: true});
  const lines = [];
  const errors = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => errors.push(e.message));
  const url = 'file://' + file + query;
  await page.goto(url, {waitUntil: 'domcontentloaded'});
  return {page, lines, errors};
}

async function WaitForLine(session, text, timeout = 60000) {
  const end = Date.now() + timeout;
  while (!session.lines.includes(text)) {
    if (Date.now() > end) throw new Error(`no "${text}" on the console; saw: ${session.lines.join(' | ')}`);
    if (session.errors.length) throw new Error('page error: ' + session.errors.join(' | '));
    await new Promise((r) => setTimeout(r, 50));
  }
}

// One browser for the tests of a suite (call it in the suite's body): launched before
// them, closed after them, as `suite.browser`.
function SuiteBrowser() {
  const {before, after} = require('node:test');
  const suite = {browser: null};
  before(async () => {
    suite.browser = await Launch();
  });
  after(async () => {
    if (suite.browser) await suite.browser.close();
  });
  return suite;
}

module.exports = {root, pagePath, Launch, OpenPage, SuiteBrowser, WaitForLine};
